// The dispatcher's cases, by page group. Each group's file installs the cases of its
// registers; the profile of a deliverable decides which of them apply (hasCase).
#include "plugin/pages/reply_cases.h"

#include <climits>
#include <cstdlib>

#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/register_value.h"

namespace plugin {

// Fills the one dispatcher with the cases of all seven page groups, one install call each.
void installReplyCases(TChild& child, ReplyDispatcher& dispatcher) {
    installDisplayCases(child, dispatcher);
    installCodeRegisterCases(child, dispatcher);
    installScalingCases(child, dispatcher);
    installSetpointValueCases(child, dispatcher);
    installSetpointWordCases(child, dispatcher);
    installClockLogTableCases(child, dispatcher);
    installMacroCases(child, dispatcher);
}

}  // namespace plugin

namespace plugin::reply {

// Null entries are skipped, so plainCase can pass a summary-only value with its page label null.
void plain(std::initializer_list<platform::Label*> labels, const QString& value) {
    for (platform::Label* label : labels)
        if (label) label->setCaption(value);
}

int digitsValue(const TChild& child, const QString& value) {
    // The digits alone hold no sign; a run of them longer than a number is no value.
    const auto number = registerNumber(child.DigitsOnly(value, true, false), 0, INT_MAX);
    if (!number) throw platform::Error(QStringLiteral("'%1' is not a register value").arg(value));
    // The range given to registerNumber keeps the number within int.
    return int(*number);
}

int integer(const QString& value) {
    return requireRegisterWord(value);
}

void live(TChild& child, platform::CheckBox* box, platform::Label* label, const QString& value) {
    // The font is refitted after every caption change, dashes included.
    label->setCaption(box->Checked() ? value : QStringLiteral("-----"));
    child.FitLabelFont(label);
}

QString formatted(const TChild& child, const QString& value, int source) {
    // The trailing-character flag is set only when the source has one, so it is dropped before
    // formatting.
    const QString digits = child.DigitsOnly(value, true, child.TrailingChar(source) != 0);
    QString shown = child.FormatValue(digits, source);
    // A text with both a colon and an 'A' is taken as a 12-hour clock; chop(1) removes its last
    // character.
    if (shown.contains(':') && shown.contains('A')) shown.chop(1);
    return shown;
}

QString tenths(const QString& value, int precision) {
    const auto number = registerNumber(value, INT_MIN, INT_MAX);
    if (!number) throw platform::Error(QStringLiteral("'%1' is not a register value").arg(value));
    const int n = int(*number);
    // E.g. '123' gives 12.3; with precision 2, n / 10 is 12, two digits, so '12.3' is returned.
    const double v = n * 0.1;
    // More whole digits than the precision holds: shown in exponent form, as a fixed-point
    // text of that precision cannot carry it.
    if (QString::number(std::abs(n / 10)).size() > precision) return QString::number(v, 'E', precision - 1);
    return QString::number(v, 'f', 1);
}

QString offWhenZero(const QString& value, const QString& shown) {
    // Text that is no integer, an empty one included, keeps the shown text instead of OFF.
    const auto v = platform::tryStrToInt(value);
    return v && *v == 0 ? QStringLiteral("OFF") : shown;
}

QString noWhen65535(const QString& value) {
    return requireRegisterWord(value) == 65535 ? QStringLiteral("No") : QStringLiteral("Yes");
}

void bitLabels(std::initializer_list<platform::Label*> labels, int value) {
    // Bits follow list order from bit 0; a null label still uses its bit, so value 5 enables the
    // first and third.
    int bit = 0;
    for (platform::Label* label : labels) {
        if (label) label->setEnabled((value >> bit) & 1);
        ++bit;
    }
}

void showLogSlots(TChild& child) {
    const QString code = child.CodeTexts[169 - 161];
    const auto digit = [&code](int n) {
        // A missing or non-digit character counts as 0, so an empty code text leaves logging off.
        return n < code.size() && code[n].isDigit() ? code[n].digitValue() : 0;
    };
    const bool logging = digit(0) != 0 && child.TablesTwoToFour;
    // Only bits 0-1 count: a second digit of 4 means no time stamp, one of 5 does not.
    const bool noStamp = (digit(1) & 3) == 0;
    // Each slot's use chains on the one before, so OFF (item 0) at Log No. 1 disables Nos. 2-4.
    const bool used1 = child.ComboBox56->ItemIndex() != 0;
    const bool used2 = used1 && child.ComboBox57->ItemIndex() != 0;
    const bool used3 = used2 && child.ComboBox58->ItemIndex() != 0;
    child.ComboBox90->setEnabled(logging);
    child.CheckBox69->setEnabled(logging);
    child.ComboBox56->setEnabled(logging);
    child.ComboBox57->setEnabled(logging && used1);
    child.ComboBox58->setEnabled(logging && used2 && noStamp);
    child.ComboBox59->setEnabled(logging && used3 && noStamp);
}

void showSetpointLogBoxes(TChild& c, bool logging) {
    platform::CheckBox* logBoxes[] = {c.CheckBox50, c.CheckBox51, c.CheckBox52,
                                      c.CheckBox53, c.CheckBox54, c.CheckBox55};
    platform::CheckBox* triggerBoxes[] = {c.CheckBox72, c.CheckBox80, c.CheckBox81,
                                          c.CheckBox75, c.CheckBox78, c.CheckBox82};
    for (int sp = 0; sp < 6; ++sp) {
        // E.g. a reset word of 8 has bits 0-2 clear, so both of that setpoint's boxes are
        // disabled.
        const bool canLog =
            logging && (c.SetpointReset[sp] & 7) != 0 && c.SetpointActive[sp] && !c.SetpointPID[sp];
        logBoxes[sp]->setEnabled(canLog);
        triggerBoxes[sp]->setEnabled(canLog);
    }
}

}  // namespace plugin::reply
