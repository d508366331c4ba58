#pragma once
// Whether a line from the meter can be its answer to the command in flight. A read is
// answered by a value of the register's kind: a number ("-12", "4520", "12.5") where the
// register holds a number, printable text where it holds text. A write is answered by the
// value written, the same text or the same number in the meter's own form ("0012" -> "12");
// a value with line breaks comes back as one line with a BEL for each break or as one line
// for each of its lines. Anything else (noise, a refusal such as "?") is not the answer.
#include <QString>
#include <QStringView>
#include <vector>

namespace host {

// Which registers hold text. The letter registers always do; numbered ones as the plug-in
// says (the model and version texts, 153 and 154, until it has said anything).
class RegisterKinds {
  public:
    RegisterKinds();
    // A list separated by commas of registers and ranges of registers that hold text
    // ("A-X,153,154"): the numbered ones among them replace those known before. Entries that
    // name no register are skipped.
    void setTextRegisters(QStringView list);
    bool holdsText(QStringView reg) const;

  private:
    std::vector<bool> textNumbers_;
};

enum class ReplyFit {
    Answer,    // the answer to the command
    EchoPart,  // one line of a written value's echo over several lines: more follow
    Not,       // cannot be the answer
};

// How `line` fits the command (as queued, "*" included) given that `echoLines` lines of a
// written value's echo have come already. *echoLines grows by the lines this one matched.
ReplyFit fitReply(QStringView command, QStringView line, const RegisterKinds& kinds, int* echoLines);

// The register of a read or write command ("SR160*" -> "160", "SWX,ab*" -> "X"); empty for
// anything else.
QStringView commandRegister(QStringView command);

// True for a write command ("SW...").
bool isWriteCommand(QStringView command);

}  // namespace host
