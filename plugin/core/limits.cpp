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
#include "plugin/core/value_format.h"

namespace plugin {

using platform::Component;

namespace {

bool isDigit(QChar c) {
    return c >= '0' && c <= '9';
}

// The number formed by a text's digits with its leading sign ("-12.5" gives -125); a run of
// digits longer than any register's value saturates.
qint64 signedDigits(const QString& text) {
    qint64 v = 0;
    for (QChar c : text) {
        if (!isDigit(c)) continue;
        if (v < 100000000000000000LL) v = v * 10 + (c.unicode() - '0');
    }
    return text.startsWith('-') ? -v : v;
}

QString oneDecimal(float v) {
    return platform::floatToStrFixed(double(v), 1);
}

}  // namespace

// ---- Key filters --------------------------------------------------------------------------------

// Before every key: a selection reaching the end of the text stops before the trailing
// character, and a caret after it goes before it, so that typing never replaces it. Enter
// moves the focus on, which runs the limit handler.
void TChild::keyFilterPrologue(char& key) {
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
    const QString text = Edit7->Text();
    const int caret = Edit7->SelStart();
    const QChar before = caret > 0 && caret <= text.size() ? text[caret - 1] : QChar();
    if (Key == '+' || Key == '-') {
        // At the start, or as the exponent's sign.
        if (caret == 0 || before == 'e' || before == 'E') return;
    } else if (Key == '.') {
        if (!text.contains('.') && isDigit(before)) return;
    }
    Key = 0;
}

// ---- Number repair ------------------------------------------------------------------------------

bool TChild::NormaliseNumber() {
    NumberValid = false;
    QString s = Edit7->Text();
    // The trailing character ends the text; a text pasted over it lacks it and keeps all of
    // its digits.
    if (Edit7->Tag() != 0 && s.endsWith(QChar(Edit7->Tag() & 0xFF))) s.chop(1);
    for (;;) {
        if (s.isEmpty() || s == "-") return false;
        const int j = s.startsWith('-') ? 1 : 0;
        if (j < s.size() && s[j] == '.') {
            s.insert(j, '0');  // "." -> "0.", "-.5" -> "-0.5"
            continue;
        }
        break;
    }
    int i = s.startsWith('-') ? 1 : 0;
    const int n = int(s.size());
    auto exponentValid = [&](int e) {
        // The exponent letter at e: a sign or digit must follow, then only digits, and at
        // least one digit in all.
        int k = e + 1;
        if (k >= n) return false;
        if (s[k] == '+' || s[k] == '-') ++k;
        if (k >= n) return false;
        for (; k < n; ++k)
            if (!isDigit(s[k])) return false;
        return true;
    };
    while (i < n && isDigit(s[i])) ++i;
    bool valid = false;
    if (i == n) {
        valid = true;
    } else if (s[i] == '.') {
        if (i == n - 1) s += '0';
        int k = i + 1;
        while (k < s.size() && isDigit(s[k])) ++k;
        if (k == s.size())
            valid = true;
        else if (s[k] == 'e' || s[k] == 'E')
            valid = exponentValid(k);
    } else if (s[i] == 'e' || s[i] == 'E') {
        valid = i > (s.startsWith('-') ? 1 : 0) && exponentValid(i);
    }
    if (!valid) return false;
    Edit7->setText(s);
    PadDecimals();
    NumberValid = true;
    return true;
}

// The edited number gets as many decimals as the value shown in the label.
void TChild::PadDecimals() {
    const QString caption = EditedLabel ? EditedLabel->Caption() : QString();
    int shownLength = int(caption.size());
    if (Edit7->Tag() != 0) --shownLength;
    const int point = int(caption.indexOf('.'));
    QString text = Edit7->Text();
    if (point >= 0) {
        const int wanted = shownLength - (point + 1);
        for (int guard = 0; guard < 64; ++guard) {
            const int p = int(text.indexOf('.'));
            if (p < 0) {
                text += QStringLiteral(".0");
                continue;
            }
            const int decimals = int(text.size()) - p - 1;
            if (decimals == wanted) break;
            if (decimals < wanted)
                text += '0';
            else
                text.chop(1);
        }
    } else {
        while (text.contains('.')) text.chop(1);
    }
    Edit7->setText(text);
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
    if (NormaliseNumber()) {
        QString text = Edit7->Text();
        qint64 v = signedDigits(text);
        if (negativeAsAbsolute && v < 0) {
            v = -v;
            text = QString::number(v);
        }
        if (v < low) text = QString::number(low);
        if (v > high) text = QString::number(high);
        commitNumber(text);
    }
    closeEditor(Edit7);
}

// Registers holding a number with a point: the text read as a single-precision number.
void TChild::constrainReal(float low, float high) {
    if (NormaliseNumber()) {
        if (const auto value = platform::tryStrToFloat(Edit7->Text())) {
            const float v = float(*value);
            QString text = Edit7->Text();
            if (v < low) text = QString::number(qint64(low));
            if (v > high) text = QString::number(qint64(high));
            commitNumber(text);
        }
    }
    closeEditor(Edit7);
}

// The PID terms: the value clamped and written with one decimal; the editor text stays and
// no trailing character is added.
void TChild::constrainTerm(float low, float belowLow, float high) {
    if (NormaliseNumber()) {
        if (const auto value = platform::tryStrToFloat(Edit7->Text())) {
            float v = float(*value);
            if (v < low) v = belowLow;
            if (v > high) v = high;
            WriteRegister(QString::number(registerOfEditedLabel()), oneDecimal(v));
        }
    }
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
    QString text = Edit7->Text();
    while (text.size() <= 3) text.prepend('0');
    if (text.size() == 4 && std::all_of(text.begin(), text.end(), isDigit)) {
        if (text.mid(2, 2).toInt() > 52) text = text.left(2) + QStringLiteral("52");
        Edit7->setText(text);
        WriteRegister(QString::number(registerOfEditedLabel()), text);
        closeEditor(Edit7);
        SelectNext();
        return;
    }
    closeEditor(Edit7);  // no date of four digits: nothing is written
}

}  // namespace plugin
