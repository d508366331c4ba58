#pragma once
// A command as it waits in the send queue, read once: "S", an optional meter address of
// digits, "R" (read) or "W" (write) in either case, the register, for a write "," and the
// value, then "*" ("SR160*", "SW12,5*", "SWX,ab*", "S12r2*"). A register is a decimal number
// or a capital letter (a text register); its index in the plug-in's register image is the
// letter's place from "A" (A = 0 ... Z = 25) or the number + 32. Anything else (the
// resynchronising bytes, a text naming no register) is of no kind the link knows: it names
// no register and its answer goes nowhere.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace host {

class Command {
  public:
    enum class Kind { Read, Write, Other };

    Command() = default;
    explicit Command(QStringView text);

    // The command as queued.
    const QString& text() const { return text_; }
    Kind kind() const { return kind_; }
    bool isRead() const { return kind_ == Kind::Read; }
    bool isWrite() const { return kind_ == Kind::Write; }
    // The register as the command names it ("160", "12", "X"); empty for any other text.
    const QString& registerText() const { return register_; }
    // A write's value: from the comma after the register to the final "*" ("5", "ab"); empty
    // for a read, a write without a value and any other text.
    const QString& value() const { return value_; }
    // The register's index in the plug-in's register image ("A" -> 0, "160" -> 192); none when
    // the command names no register, or one that is neither a letter nor a number.
    std::optional<int> registerIndex() const;
    // The received line for the plug-in that the meter's answer to a read makes:
    // "<index>*<answer>" ("SR160*" answered "5" -> "192*5"); none for a write (its answer is
    // consumed) and for any other text.
    std::optional<QString> receivedLine(const QString& answer) const;
    // Whether the meter takes the text as a command of its own and answers it: anything
    // beginning with "S", known or not; the resynchronising bytes are not.
    bool isForMeter() const;

  private:
    QString text_;
    Kind kind_ = Kind::Other;
    QString register_;
    QString value_;
};

// How many of `commands` are writes.
int countWrites(const QStringList& commands);

// The index in the register image of a register text: a first character from "A" to "Z"
// gives 0..25, a decimal number n gives n + 32; none for anything else.
std::optional<int> registerIndex(QStringView registerText);

}  // namespace host
