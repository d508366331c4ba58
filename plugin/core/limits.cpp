// Input validation and limits of the numeric editor Edit7: key filters admit the keys a value
// can hold, and the limit handler (the editor's exit handler) repairs the number, matches
// its decimals to the value shown, clamps it to the register's range and writes it with a
// read-back. While the value has a trailing character (Edit7's Tag holds its code), that
// character is the last of the text and stays there.
#include <algorithm>
#include <cmath>

#include "platform/application.h"
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/number_text.h"
#include "plugin/core/value_format.h"

namespace plugin {

using platform::Component;

// ---- Key filters --------------------------------------------------------------------------------

// Before every key: a selection reaching the end of the text stops before the trailing
// character, and a caret after it goes before it, so that typing never replaces it. Enter
// moves the focus on, which runs the limit handler; Escape closes the editor without it.
void TChild::keyFilterPrologue(char& key) {
    if (escapeAbandons(key)) return;
    if (Edit7->Tag() != 0) {
        const int length = int(Edit7->Text().size());
        const int start = Edit7->SelStart(), selected = Edit7->SelLength();
        if (length > 0 && start + selected == length) {
            if (selected > 0)
                Edit7->setSelLength(selected - 1);
            else
                Edit7->setSelStart(length - 1);
        }
    }
    if (key == '\r') {
        key = 0;
        SelectNext();
    }
}

void TChild::ValidateOctal(Component*, char& Key) {
    keyFilterPrologue(Key);
    if (Key == 0 || Key == '\b' || Key == '.' || (Key >= '0' && Key <= '7')) return;
    Key = 0;
}

void TChild::ValidatePos(Component*, char& Key) {
    keyFilterPrologue(Key);
    if (Key == 0 || Key == '\b' || Key == '.' || (Key >= '0' && Key <= '9')) return;
    Key = 0;
}

void TChild::ValidateFloat(Component*, char& Key) {
    keyFilterPrologue(Key);
    if (Key == 0 || Key == '\b' || (Key >= '0' && Key <= '9')) return;
    if (!floatSignOrPointAdmitted(Key, Edit7->Text(), Edit7->SelStart())) Key = 0;
}

// ---- Number repair ------------------------------------------------------------------------------

bool TChild::NormaliseNumber() {
    NumberValid = false;
    QString s = Edit7->Text();
    // The trailing character ends the text; a text pasted over it lacks it and keeps all of
    // its digits.
    if (Edit7->Tag() != 0 && s.endsWith(QChar(Edit7->Tag() & 0xFF))) s.chop(1);
    const auto repaired = repairNumber(s);
    if (!repaired) return false;
    Edit7->setText(*repaired);
    PadDecimals();
    NumberValid = true;
    return true;
}

// The edited number gets as many decimals as the value the label showed when the editor
// opened.
void TChild::PadDecimals() {
    const QString caption = !EditedLabel                         ? QString()
                            : EditedLabel == EditedCaption.label ? EditedCaption.caption
                                                                 : EditedLabel->Caption();
    Edit7->setText(padDecimalsTo(Edit7->Text(), caption, Edit7->Tag() != 0));
}

qint64 TChild::ParseBase(const QString& text, int base) {
    return parseBase(text, base);
}

// ---- Limit handlers -----------------------------------------------------------------------------

// The number written: the repaired editor text, or the bound it passed as a bare integer;
// then the trailing character.
void TChild::commitNumber(const QString& text) {
    QString out = text;
    if (out != Edit7->Text()) Edit7->setText(out);
    if (Edit7->Tag() != 0) {
        out += QChar(Edit7->Tag() & 0xFF);
        Edit7->setText(out);
    }
    WriteRegister(QString::number(registerOfEditedLabel()), out);
}

// Whole-number registers: the value of the text's digits with its sign, clamped. A negative
// entry for a register without a sign is taken as its absolute value, which is clamped too:
// nothing beyond the register's range reaches the meter.
void TChild::constrainInteger(qint64 low, qint64 high, bool negativeAsAbsolute) {
    if (NormaliseNumber()) commitNumber(clampWholeNumber(Edit7->Text(), low, high, negativeAsAbsolute));
    closeEditor(Edit7);
}

// Registers holding a number with a point: the text read as a single-precision number.
void TChild::constrainReal(float low, float high) {
    if (NormaliseNumber())
        if (const auto text = clampRealNumber(Edit7->Text(), low, high)) commitNumber(*text);
    closeEditor(Edit7);
}

// The PID terms: the value clamped and written with one decimal; the editor text stays and
// no trailing character is added.
void TChild::constrainTerm(float low, float belowLow, float high) {
    if (NormaliseNumber())
        if (const auto text = clampTerm(Edit7->Text(), low, belowLow, high))
            WriteRegister(QString::number(registerOfEditedLabel()), *text);
    closeEditor(Edit7);
}

void TChild::ConstrainByte(Component*) {
    constrainInteger(0, 255, true);
}
void TChild::ConstrainWord(Component*) {
    constrainInteger(0, 65535, true);
}
void TChild::ConstrainLong(Component*) {
    constrainInteger(-10000000, 10000000, false);
}
void TChild::ConstrainInt(Component*) {
    constrainReal(-32768.0f, 32767.0f);
}
void TChild::ConstrainFloat(Component*) {
    constrainReal(-10000000.0f, 10000000.0f);
}
void TChild::ConstrainWindup(Component*) {
    constrainTerm(0.0f, 0.1f, 100.0f);
}
void TChild::ConstrainCycleTime(Component*) {
    constrainTerm(0.0f, 0.0f, 1000.0f);
}
void TChild::ConstrainPD(Component*) {
    constrainTerm(0.0f, 0.0f, 999.9f);
}
void TChild::ConstrainI(Component*) {
    constrainTerm(0.0f, 0.0f, 65535.0f);
}

// Octal registers (at most 255): the text's octal digits, or in the deliverables that read
// it so, the text as a decimal number.
void TChild::ConstrainOctal(Component*) {
    if (NormaliseNumber()) {
        qint64 v = 0;
        if (profile_.octalEditor == OctalEditor::Decimal) {
            v = qint64(std::trunc(platform::tryStrToFloat(Edit7->Text()).value_or(0.0)));
        } else {
            v = ParseBase(Edit7->Text(), 8);
        }
        if (v < 0) v = -v;
        WriteRegister(QString::number(registerOfEditedLabel()), QString::number(std::min<qint64>(v, 255)));
    }
    closeEditor(Edit7);
}

// A table date YYWW: four digits, the week (characters 3-4) at most 52. Moves on to the
// next control.
void TChild::ConstrainWeek(Component*) {
    if (const auto text = weekText(Edit7->Text())) {
        Edit7->setText(*text);
        WriteRegister(QString::number(registerOfEditedLabel()), *text);
        closeEditor(Edit7);
        SelectNext();
        return;
    }
    closeEditor(Edit7);  // no date of four digits: nothing is written
}

}  // namespace plugin
