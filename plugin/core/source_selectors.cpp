// Source codes and the source selectors: the combos that choose where a meter function takes
// its input, and the translation between their items, typed "Register: " numbers and the
// source codes the meter keeps.
//
// Source code: 0 off, 255..245 the built-in sources (primary display, result, channels 1-4,
// totalisers 1-2, peak, valley, tare), 6..11 setpoint values, 50 and 51 the PID outputs, any
// other number a register read directly. When a code is shown, the live-value registers the
// polling reads count as their sources.
#include "platform/application.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/core/value_format.h"

namespace plugin {

using platform::Component;

namespace {

const QString Prefix = QStringLiteral("Register: ");
constexpr int PrefixLength = 10;

// The codes of the general list's items 0..19 (list C's first 20 items are the same).
constexpr int GeneralCodes[20] = {0,   255, 254, 253, 252, 251, 250, 249, 248, 247,
                                  246, 245, 6,   7,   8,   9,   10,  11,  50,  51};

// The built-in sources in list order (1 "Primary Display" .. 11 "Tare"): their code and the
// live-value register the polling reads for them.
constexpr struct {
    int code, live;
} BuiltIn[11] = {{255, 2},  {254, 3},  {253, 4},  {252, 5},  {251, 39}, {250, 40},
                 {249, 16}, {248, 17}, {247, 12}, {246, 13}, {245, 14}};

// The built-in source a code (or a live-value register) names: its position in the general
// list; 0 for none.
int builtInPosition(qint64 v) {
    for (int i = 0; i < 11; ++i)
        if (v == BuiltIn[i].code || v == BuiltIn[i].live) return i + 1;
    return 0;
}

// A source register's value: a register word; nothing for any other value, which leaves the
// control that shows it as it was.
std::optional<qint64> sourceCode(const QString& text) {
    return registerNumber(text, 0, RegisterWordMax);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// What leaving a source combo does with its text.
enum class Typed {
    Nothing,   // a named item is chosen (its change wrote it), or nothing chosen and no text
    Register,  // "Register: " (the last item) is chosen or the text was typed after it
    Refused,   // any other free text
};

// Leaving a source combo writes a typed register number only when "Register: " (the last
// item) is chosen or the text was typed after that prefix. A combo left with nothing chosen
// and no text (as before the meter's value is shown) writes nothing; any other free text
// ("Register:12" with the prefix's blank taken out among it) is refused.
Typed typedKind(platform::ComboBox* combo) {
    const int item = combo->ItemIndex();
    if (item >= 0 && item == combo->ItemCount() - 1) return Typed::Register;
    if (item != -1) return Typed::Nothing;
    const QString text = combo->Text();
    if (text.startsWith(Prefix)) return Typed::Register;
    return text.isEmpty() ? Typed::Nothing : Typed::Refused;
}

}  // namespace

// ---- Writing --------------------------------------------------------------------------------

void TChild::SourceChange(Component* Sender) {
    auto* combo = dynamic_cast<platform::ComboBox*>(Sender);
    if (!combo) return;
    ActiveComboBox = combo;
    // The item's position decides the code, on the logging list too; "Register: " and a
    // typed text wait for the exit.
    const int item = combo->ItemIndex();
    if (item < 0 || item > 19) return;
    WriteRegister(QString::number(combo->Tag()), QString::number(GeneralCodes[item]));
}

// The register number typed after "Register: ": digits only (leading zeros kept), "2" when
// none was typed, the profile's clamp for a larger number. A text that is no register
// number gives nothing: it must not reach the meter as part of a command.
QString TChild::typedRegister(platform::ComboBox* combo, bool* ok) const {
    *ok = false;
    const QString text = combo->Text();
    if (!text.startsWith(Prefix)) return {};
    QString digits = text.mid(PrefixLength);
    if (digits.isEmpty()) digits = QStringLiteral("2");
    for (QChar c : digits)
        if (c < '0' || c > '9') return {};
    *ok = true;
    QString trimmed = digits;
    while (trimmed.size() > 1 && trimmed.startsWith('0')) trimmed.remove(0, 1);
    const int clamp = profile_.typedRegisterClamp;
    if (trimmed.size() > 9 || trimmed.toLongLong() > clamp) return QString::number(clamp);
    return digits;
}

void TChild::SourceExit(Component* Sender) {
    auto* combo = dynamic_cast<platform::ComboBox*>(Sender);
    if (!combo) return;
    ActiveComboBox = combo;
    // Passing through a combo the user did not change writes nothing.
    if (!combo->Modified()) return;
    const Typed kind = typedKind(combo);
    if (kind == Typed::Nothing) return;
    bool ok = false;
    const QString n = kind == Typed::Register ? typedRegister(combo, &ok) : QString();
    if (!ok) {
        refuseTypedSource(combo);
        return;
    }
    WriteRegister(QString::number(combo->Tag()), n);
}

// A text that names no register is not sent: the combo shows again the source the meter
// holds, so that it never shows a value the meter was not sent.
void TChild::refuseTypedSource(platform::ComboBox* combo) {
    platform::beep();
    ShowHeldSource(combo);
}

void TChild::SPSourceChange(Component* Sender) {
    auto* combo = dynamic_cast<platform::ComboBox*>(Sender);
    if (!combo) return;
    ActiveComboBox = combo;
    const int k = combo->Tag() - 179;
    if (k < 0 || k > 5) return;
    QString flag = PadZeros(CodeTexts[11 + k]);
    const int item = combo->ItemIndex();
    QString code = QStringLiteral("0");
    QChar input = '0';
    if (item >= 0 && item <= 19) {
        code = QString::number(GeneralCodes[item]);
    } else if (item == 20) {
        input = '7';  // lock pin
    } else if (item == 21) {
        input = '6';  // hold pin
    } else if (item == 22) {
        input = '2';  // capture pin
    } else if (item >= 23 && item <= 25) {
        // The digital inputs only while channel 1 measures voltage or current and channels
        // 2-4 are off.
        if (!CheckBox189->Enabled()) return;
        input = QChar('3' + (item - 23));
    } else {
        return;  // "Register: " waits for the exit; no selection writes nothing
    }
    flag[1] = input;
    SendSetpointSource(flag, code);
}

void TChild::SPSourceExit(Component* Sender) {
    auto* combo = dynamic_cast<platform::ComboBox*>(Sender);
    if (!combo) return;
    ActiveComboBox = combo;
    if (!combo->Modified()) return;
    const Typed kind = typedKind(combo);
    if (kind == Typed::Nothing) return;
    const int k = combo->Tag() - 179;
    if (k < 0 || k > 5) return;
    QString flag = PadZeros(CodeTexts[11 + k]);
    flag[1] = '0';
    bool ok = false;
    const QString n = kind == Typed::Register ? typedRegister(combo, &ok) : QString();
    if (!ok) {
        refuseTypedSource(combo);
        return;
    }
    SendSetpointSource(flag, n);
}

// A setpoint's source and its flag digits, then every register of the setpoint again. A
// setpoint without a source loses the front panel's "Value Editable" right.
void TChild::SendSetpointSource(const QString& flag, const QString& code) {
    if (!ActiveComboBox) return;
    const int t = ActiveComboBox->Tag();
    const int k = t - 179;
    if (k < 0 || k > 5) return;
    if (!CommandSafe(WriteCommand(QString::number(t), code)) ||
        !CommandSafe(WriteCommand(QString::number(t - 37), flag)))
        return;
    if (platform::tryStrToInt(code).value_or(-1) == 0) {
        platform::CheckBox* editable[] = {CheckBox106, CheckBox107, CheckBox108,
                                          CheckBox109, CheckBox110, CheckBox111};
        editable[k]->setChecked(false);
    }
    WriteRegister(QString::number(t), code, false);
    // The cached flag text takes the queued one at once: an edit of its other digits before
    // the read-back arrives starts from it.
    if (WriteRegister(QString::number(t - 37), flag, false)) CodeTexts[size_t(11 + k)] = flag;
    ReadSetpointRegisters(t);
}

void TChild::ReadSetpointRegisters(int sourceRegister) {
    const int k = sourceRegister - 179;
    if (k < 0 || k > 5) return;
    const QString reads[] = {QString::number(142 + k), QString::number(179 + k), QString::number(6 + k),
                             QString(QChar('L' + k)),  QString::number(193 + k), QString::number(775 + k),
                             QString::number(65 + k),  QString::number(71 + k),  QString::number(77 + k),
                             QString::number(164 + k), QString::number(185 + k), QString::number(115 + k)};
    for (const QString& r : reads) SendCommand(QStringLiteral("SR") + r);
    if (k == 0) {
        SendCommand(QStringLiteral("SR754"));
        SendCommand(QStringLiteral("SR756"));
    } else if (k == 1) {
        SendCommand(QStringLiteral("SR755"));
        SendCommand(QStringLiteral("SR757"));
    }
}

// ---- Typing into a source combo --------------------------------------------------------------

// Delete cannot take the "Register: " prefix apart. Escape puts back the source the meter
// holds: what was typed is dropped.
void TChild::TrapDel(Component* Sender, unsigned short& Key, unsigned) {
    auto* combo = dynamic_cast<platform::ComboBox*>(Sender);
    if (!combo) return;
    ActiveComboBox = combo;
    if (Key == platform::Key::Delete && combo->SelStart() < PrefixLength) Key = 0;
    if (Key == platform::Key::Escape) {
        Key = 0;
        ShowHeldSource(combo);
    }
}

// After "Register: " only a register number can be typed; Enter moves on, which writes it.
void TChild::IgnoreKeys(Component* Sender, char& Key) {
    auto* combo = dynamic_cast<platform::ComboBox*>(Sender);
    if (!combo) return;
    ActiveComboBox = combo;
    if (Key == '\r') {
        Key = 0;
        SelectNext();
        return;
    }
    const int item = combo->ItemIndex();
    if (item != combo->ItemCount() - 1 && item != -1) {
        Key = 0;
        return;
    }
    if (combo->SelStart() < PrefixLength) {
        combo->setSelection(PrefixLength, 5);
        if (!isDigit(Key)) Key = 0;
        return;
    }
    // Backspace right after the prefix would take its blank.
    if (Key == '\b' && combo->SelLength() == 0 && combo->SelStart() <= PrefixLength) {
        Key = 0;
        return;
    }
    if (Key != '\b' && !isDigit(Key)) Key = 0;
}

// ---- Showing ----------------------------------------------------------------------------------

void TChild::SetSourceCombo(platform::ComboBox* combo, const QString& text) {
    const auto code = sourceCode(text);
    if (!code) return;
    const qint64 v = *code;
    int item = -1;
    if (v == 0)
        item = 0;
    else if (const int p = builtInPosition(v))
        item = p;
    else if (v >= 6 && v <= 11)
        item = int(v) + 6;
    else if (v == 50)
        item = 18;
    else if (v == 51)
        item = 19;
    // A code whose item the list lacks (the shorter logging list) shows as its number.
    if (item >= 0 && item < combo->ItemCount())
        combo->setItemIndex(item);
    else
        combo->setText(Prefix + text.trimmed());
}

void TChild::SetResetCombo(platform::ComboBox* combo, const QString& text) {
    if (profile_.resetConstantCombos == ResetConstantCombos::Absent) return;
    if (profile_.resetConstantCombos == ResetConstantCombos::Variant) {
        SetResetComboVariant(combo, text);
        return;
    }
    const auto code = sourceCode(DigitsOnly(text, true, false));
    if (!code) return;
    const qint64 n = *code;
    int item = -1;
    if (n >= 245 && n <= 255)
        item = int(255 - n);
    else if (n == 50)
        item = 11;
    else if (n == 51)
        item = 12;
    if (item >= 0)
        combo->setItemIndex(item);
    else
        combo->setText(Prefix + QString::number(n));
}

// The B and C variants of series H, L and M: a register number keeps the text as received
// (leading zeros included); a value without a register number leaves the combo as it was.
void TChild::SetResetComboVariant(platform::ComboBox* combo, const QString& text) {
    const auto n = sourceCode(DigitsOnly(text, true, false));
    if (!n) return;
    int item = -1;
    if (*n >= 245 && *n <= 255)
        item = int(255 - *n);
    else if (*n == 50)
        item = 11;
    else if (*n == 51)
        item = 12;
    if (item >= 0)
        combo->setItemIndex(item);
    else
        combo->setText(Prefix + text);
}

int TChild::SourceCodeToIndex(const QString& text) const {
    const auto v = platform::tryStrToInt(text);
    int index = 0;
    if (v) {
        if (const int p = builtInPosition(*v))
            index = p;
        else if (*v == 50)
            index = 12;
        else if (*v == 51)
            index = 13;
    }
    // The shifted lists have no "OFF": Primary Display is 0, an unknown code -1.
    return profile_.sourceLists == SourceListMapping::Shifted ? index - 1 : index;
}

void TChild::ShowSourceName(platform::Label* label, const QString& text) {
    const auto code = sourceCode(text);
    if (!code) return;
    const qint64 v = *code;
    if (v == 0 || v > 244) {
        int item = SourceCodeToIndex(text);
        if (profile_.sourceLists == SourceListMapping::Shifted) ++item;
        label->setCaption(ComboBox9->Items().value(item));
    } else {
        label->setCaption(text);
    }
}

// The logged registers arrive before the dispatcher runs: their combos are set at once.
void TChild::IntakeLogSource(int index, const QString& value) {
    platform::ComboBox* combos[] = {ComboBox56, ComboBox57, ComboBox58, ComboBox59};
    SetSourceCombo(combos[index - 755], value);
}

}  // namespace plugin
