#pragma once
// Whether a line from the meter can be its answer to the command in flight. A read is
// answered by a value of the register's kind: a number in one of the meter's forms ("-12",
// "  3984", "12.5C", "1.5E+02"; value_forms.h) where the register holds a number, printable
// text where it holds text; anything else (noise, an error text) is not the answer. No text
// register holds more than kLongestText characters: a longer line is noise. Printable noise
// ahead of a text cannot be told from the text by its shape: once the link has shown noise or
// lines beyond one answer per command, a text is taken only when a second asking agrees. A write
// is answered by any line (its echo in any form, the value the meter now holds, an
// acknowledgement): what the meter holds is told by the read-back. Only a value with line
// breaks echoed as one line for each of its lines is waited for to its last line.
#include <QString>
#include <QStringView>
#include <optional>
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

// The most characters a text register holds (the print string, its line breaks one each).
constexpr qsizetype kLongestText = 32;

enum class ReplyFit {
    Answer,     // the answer to the command
    Candidate,  // a text that is the answer when a second asking gives the same line
    EchoPart,   // one line of a written value's echo over several lines: more follow
    Not,        // cannot be the answer
};

// How `line` fits the command (as queued, "*" included) given that `echoLines` lines of a
// written value's echo have come already. *echoLines grows by the lines this one matched.
// With `confirmTexts` a text read's answer is only a Candidate.
ReplyFit fitReply(QStringView command, QStringView line, const RegisterKinds& kinds, int* echoLines,
                  bool confirmTexts = false);

// The answer to `command` as the program keeps it: a numeric read's number in the meter's
// canonical form (value_forms.h), anything else as it came; nothing for a text read's line
// longer than any text register holds (taken only because the meter was asked often enough),
// which leaves the register as the program had it.
std::optional<QString> keptAnswer(QStringView command, const QString& line, const RegisterKinds& kinds);

}  // namespace host
