// The page handlers: a change of a combo, check box, radio group or edit on the pages
// becomes a register write and a read-back; the dispatcher then shows the meter's value.
//
// Every handler does nothing while a reply is being shown: a control the dispatcher moves
// raises its handler as a user's change would, and only a person's change writes. The
// handlers build the new register value from the last value the meter sent (the cached code
// texts and setpoint words, or the register image) and never change those caches
// themselves; the read-back refreshes them.
#include <QChar>
#include <algorithm>

#include "platform/application.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/value_format.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using platform::CheckBox;
using platform::ComboBox;
using platform::Component;
using plugin::PadZeros;

namespace {

// The registers of the source combos written on their own: not the setpoint sources
// (179-184), whose source goes with the setpoint's flag text.
bool plainSourceRegister(int reg) {
    return reg > 0 && !(reg >= 179 && reg <= 184);
}

const QString RegisterPrefix = QStringLiteral("Register: ");
constexpr int RegisterPrefixLength = 10;
constexpr int TypedRegisterMax = 244;

// The codes of the source list's items 0-13: OFF, the built-in sources (display, result,
// channels 1-4, totalisers 1-2, peak, valley, tare) and the PID outputs.
constexpr int ListCodes[14] = {0, 255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 50, 51};

// The codes of the Reset Value items 3-15 ("Display" .. "PID 2"); items 0-2 are the
// constant types and write no code.
constexpr int ResetValueCodes[13] = {255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 50, 51};

// The position of a control among the six of one setpoint row; -1 when it is none of them.
template <class T>
int setpointOf(const Component* c, std::initializer_list<T*> row) {
    int k = 0;
    for (T* item : row) {
        if (item && item == c) return k;
        ++k;
    }
    return -1;
}

// A word with the bits of mask replaced by value (already shifted into place).
int32_t withBits(int32_t word, int32_t mask, int32_t value) {
    return (word & ~mask) | (value & mask);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A three-character code text whose digit (1-3) is replaced; the text is padded first.
QString withDigit(const QString& text, int digit, QChar value) {
    QString t = PadZeros(text);
    t[digit - 1] = value;
    return t;
}

}  // namespace

// ---- Shared with Default: source combos and trailing characters ---------------------------

int FamilyChild::SourceItemCode(int item) const {
    if (item < 0 || item > 13) return -1;
    return ListCodes[item];
}

void FamilyChild::SourceChange(Component* Sender) {
    if (ShowingReply()) return;
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    if (!combo) return;
    ActiveComboBox = combo;
    if (!plainSourceRegister(combo->Tag())) return;
    const int code = SourceItemCode(combo->ItemIndex());
    if (code < 0) return;  // "Register: " and a typed register are written on the exit
    const QString reg = QString::number(combo->Tag());
    if (SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(code))) SendCommand(QStringLiteral("SR") + reg);
}

void FamilyChild::SourceExit(Component* Sender) {
    if (ShowingReply()) return;
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    if (!combo) return;
    if (!plainSourceRegister(combo->Tag())) return;
    ActiveComboBox = combo;
    // Passing through a combo the user did not change writes nothing.
    if (!combo->Modified()) return;
    // Only "Register: " (the last item) or a text typed after that prefix names a register;
    // a combo left with any other item, or with nothing chosen and no such text (as before
    // the meter's value is shown), writes nothing.
    const int item = combo->ItemIndex();
    const bool lastItem = item >= 0 && item == combo->ItemCount() - 1;
    const QString text = combo->Text();
    if (!lastItem && !(item == -1 && text.startsWith(RegisterPrefix))) {
        // Free text that names no register ("Register:12" with the prefix's blank taken out
        // among it): the combo shows the meter's source again.
        if (item == -1 && !text.isEmpty()) refuseTypedSource(combo);
        return;
    }
    // At most three characters after the prefix; "2" when none were typed.
    QString typed = text.startsWith(RegisterPrefix) ? text.mid(RegisterPrefixLength, 3) : QString();
    if (typed.isEmpty()) typed = QStringLiteral("2");
    const std::optional<int> n = platform::tryStrToInt(typed);
    if (!n) {
        // Not a register number: nothing of it may reach the meter, and the combo shows the
        // meter's source again.
        refuseTypedSource(combo);
        return;
    }
    const int value = std::clamp(*n, 0, TypedRegisterMax);
    const QString reg = QString::number(combo->Tag());
    if (SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(value))) SendCommand(QStringLiteral("SR") + reg);
}

void FamilyChild::CharacterSend(Component* Sender) {
    if (ShowingReply()) return;
    auto* edit = dynamic_cast<platform::Edit*>(Sender);
    if (!edit) return;
    const int reg = edit->Tag();
    if (!((reg >= 206 && reg <= 212) || reg == 226)) return;
    ActiveEdit = edit;
    // Passing through the edit writes nothing: only a character the user changed is sent.
    if (!edit->Modified()) return;
    const QString text = edit->Text();
    // An empty edit before the meter's values are shown does not show the meter's character
    // yet: leaving it clears nothing.
    if (text.isEmpty() && !DataLoaded) return;
    // The meter keeps a one-byte character; one beyond Latin-1 would come back as another: the
    // user is told, as by every text editor.
    if (plugin::TChild::RefuseCharacters(text)) return;
    const int code = text.isEmpty() ? 0 : int(text.at(0).unicode());
    if (!SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(code))) return;
    SendCommand(QStringLiteral("SR%1").arg(reg));
    RereadScaled();
}

void FamilyChild::RereadScaled() {
    QStringList reads = {QStringLiteral("27"), QStringLiteral("28"), QStringLiteral("29"),
                         QStringLiteral("104"), QStringLiteral("105")};
    for (int r = 6; r <= 11; ++r) reads << QString::number(r);
    for (int r = 65; r <= 70; ++r) reads << QString::number(r);
    for (int r = 115; r <= 120; ++r) reads << QString::number(r);
    for (int r = 30; r <= 37; ++r) reads << QString::number(r);
    for (const QString& r : reads) SendCommand(QStringLiteral("SR") + r);
}

void FamilyChild::refuseTypedSource(ComboBox* combo) {
    platform::beep();
    ShowHeldSource(combo);
}

// The register's reply case shows the image's value; setting a combo from code writes
// nothing.
void FamilyChild::ShowHeldSource(ComboBox* combo) {
    const int index = combo->Tag() + 32;
    const QString held = imageCell(index);
    if (held.isEmpty()) {
        combo->setItemIndex(-1);
        return;
    }
    platform::guarded([&] { DispatchReply(index, held); });
}

// Delete cannot take the "Register: " prefix apart; Escape puts back the source the meter
// holds.
void FamilyChild::TrapDel(Component* Sender, unsigned short& Key, unsigned) {
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    if (!combo) return;
    if (!ShowingReply()) ActiveComboBox = combo;
    if (Key == platform::Key::Delete && combo->SelStart() < RegisterPrefixLength) Key = 0;
    if (Key == platform::Key::Escape && !ShowingReply() && plainSourceRegister(combo->Tag())) {
        Key = 0;
        ShowHeldSource(combo);
    }
}

void FamilyChild::IgnoreKeys(Component* Sender, char& Key) {
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    if (!combo) return;
    if (!ShowingReply()) ActiveComboBox = combo;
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
    if (combo->SelStart() < RegisterPrefixLength) {
        combo->setSelection(RegisterPrefixLength, 5);
        if (!isDigit(Key)) Key = 0;
        return;
    }
    // Backspace right after the prefix would take its blank.
    if (Key == '\b' && combo->SelLength() == 0 && combo->SelStart() <= RegisterPrefixLength) {
        Key = 0;
        return;
    }
    if (Key != '\b' && !isDigit(Key)) Key = 0;
}

// ---- The older family's own ---------------------------------------------------------------

// Birch's lists hold "Display 2" and "Display 3" (codes 171 and 172) after the first source;
// every later item is two further on.
int TChild::SourceItemCode(int item) const {
    if (!Birch) return FamilyChild::SourceItemCode(item);
    if (item == 2) return 171;
    if (item == 3) return 172;
    if (item < 2) return FamilyChild::SourceItemCode(item);
    return FamilyChild::SourceItemCode(item - 2);
}

void TChild::RGroupOnClick(Component*) {
    if (ShowingReply()) return;
    const int test = RadioGroup3->ItemIndex(), hold = RadioGroup1->ItemIndex(),
              lock = RadioGroup2->ItemIndex();
    // A pin without a function shown would write a digit the meter never sent.
    if (test < 0 || hold < 0 || lock < 0 || test > 9 || hold > 9 || lock > 9) return;
    WorkValue = test * 100 + hold * 10 + lock;
    if (SendCommand(QStringLiteral("SW138,%1").arg(WorkValue))) SendCommand(QStringLiteral("SR138"));
}

// The setpoint source combos list, by position: the sources (0-13; Birch 0-15), the pins
// "Lock Pin", "Hold Pin", "Capture Pin", the three digital inputs while they are usable, and
// last "Register: ". The item is read by the list as it stands: with the digital inputs
// removed, the item after the pins is "Register: ", which writes nothing here.
std::optional<TChild::SetpointSource> TChild::SetpointSourceOfItem(const ComboBox* combo, int item) const {
    const int firstPin = Birch ? 16 : 14;
    const bool digitalInputs = combo->ItemCount() >= firstPin + 7;  // pins, inputs, "Register: "
    if (item >= 0 && item < firstPin) return SetpointSource{SourceItemCode(item), QLatin1Char('0')};
    if (item >= firstPin && item < firstPin + 3)
        return SetpointSource{0, QLatin1Char("762"[item - firstPin])};
    if (digitalInputs && item >= firstPin + 3 && item < firstPin + 6)
        return SetpointSource{0, QChar('3' + (item - firstPin - 3))};
    return std::nullopt;  // "Register: " or nothing chosen
}

void TChild::SPSourceChange(Component* Sender) {
    if (ShowingReply()) return;
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    const int k = setpointOf<ComboBox>(
        Sender, {ComboBox31, ComboBox33, ComboBox34, ComboBox35, ComboBox36, ComboBox37});
    if (!combo || k < 0) return;
    ActiveComboBox = combo;
    const QString cached = CodeTexts[size_t(10 + k)];
    // Without the meter's flag text the other digits of the setpoint would be overwritten.
    if (cached.isEmpty()) return;
    const std::optional<SetpointSource> choice = SetpointSourceOfItem(combo, combo->ItemIndex());
    if (!choice) return;
    SendSetpointSource(withDigit(cached, 2, choice->pin), QString::number(choice->code));
}

namespace {

struct FormatPair {
    int reg;
    ComboBox* format;
    ComboBox* rounding;
};

}  // namespace

// A format or rounding combo: the format register with the combo's part replaced (the
// format code for a format combo, digit 1 for a rounding combo) and the other part as the
// meter last sent it; written, read back, and every value shown in a format read again.
// Every format register, the Result's (225) too, holds its three decimal digits as the
// dispatcher, the value formatting and the configuration files read them.
void TChild::FormatDisplay(Component* Sender) {
    if (ShowingReply()) return;
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    if (!combo || combo->ItemIndex() < 0) return;
    const FormatPair pairs[] = {{199, ComboBox5, ComboBox8},   {200, ComboBox12, ComboBox13},
                                {201, ComboBox22, ComboBox23}, {202, ComboBox16, ComboBox17},
                                {203, ComboBox20, ComboBox25}, {204, ComboBox4, ComboBox3},
                                {205, ComboBox7, ComboBox6},   {225, ComboBox28, ComboBox29}};
    const FormatPair* pair = nullptr;
    for (const FormatPair& p : pairs)
        if (p.format == combo || p.rounding == combo) pair = &p;
    if (!pair) return;
    ActiveComboBox = combo;
    const QString cell = imageCell(pair->reg + 32).trimmed();
    // Before the meter's format is known the other part of the register is unknown too.
    if (cell.isEmpty() || !platform::tryStrToInt(cell)) return;
    QString text = PadZeros(cell).right(3);
    if (combo == pair->format) {
        const QString code = plugin::formatCodeOfItem(combo->ItemIndex());
        if (code.isEmpty()) return;
        text.replace(1, 2, code);
    } else {
        if (combo->ItemIndex() > 9) return;
        text[0] = QChar('0' + combo->ItemIndex());
    }
    if (!SendCommand(QStringLiteral("SW%1,%2").arg(pair->reg).arg(text))) return;
    SendCommand(QStringLiteral("SR%1").arg(pair->reg));
    FamilyChild::RereadScaled();
}

// Register 136: digit 1 square root (1) or inverse (2), digit 2 the table (1-4), the
// combined tables (5) or the external selection (6); digit 3, the result math, stays.
void TChild::ResultProcessing(Component* Sender) {
    if (ShowingReply()) return;
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    if (!combo || combo != ComboBox30) return;
    ActiveComboBox = combo;
    const int item = combo->ItemIndex();
    if (item < 0 || item > 8) return;
    const QString cell = imageCell(136 + 32).trimmed();
    // Without the meter's text the result math digit would be lost.
    if (cell.isEmpty()) return;
    QString text = PadZeros(cell);
    if (item == 1 || item == 2) {
        text[0] = QChar('0' + item);
        text[1] = '0';
    } else if (item >= 3) {
        text[0] = '0';
        text[1] = QChar('0' + (item - 2));
    } else {
        text[0] = '0';
        text[1] = '0';
    }
    if (SendCommand(QStringLiteral("SW136,") + text)) SendCommand(QStringLiteral("SR136"));
}

// Register 137, digit 2: the time stamp item, plus 4 for one line per sample.
void TChild::LogStampChange(Component*) {
    if (ShowingReply()) return;
    const int item = ComboBox90->ItemIndex();
    if (item < 0 || item > 3) return;
    const QString cached = CodeTexts[8];
    if (cached.isEmpty()) return;
    WorkValue = item + (CheckBox69->Checked() ? 4 : 0);
    WorkText = withDigit(cached, 2, QChar('0' + WorkValue));
    if (SendCommand(QStringLiteral("SW137,") + WorkText)) SendCommand(QStringLiteral("SR137"));
}

// The guarded handlers: nothing while a handler of the page is moving controls itself, and
// the guard held while they send.
namespace {

class Guard {
  public:
    explicit Guard(bool& flag) : flag_(flag), owner_(!flag) { flag_ = true; }
    ~Guard() {
        if (owner_) flag_ = false;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool owner() const { return owner_; }

  private:
    bool& flag_;
    bool owner_;
};

}  // namespace

// Control word 193+k, bits 4-5: the mode item (Hysteresis, Deviation, PID).
void TChild::SPModeChange(Component* Sender) {
    if (ShowingReply() || Updating) return;
    Guard guard(Updating);
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    const int k = setpointOf<ComboBox>(
        Sender, {ComboBox43, ComboBox44, ComboBox45, ComboBox46, ComboBox47, ComboBox48});
    if (!combo || k < 0) return;
    ActiveComboBox = combo;
    const int item = combo->ItemIndex();
    if (item < 0 || item > 3) return;
    WorkValue = withBits(SetpointControl[size_t(k)], 0x30, item << 4);
    const int reg = 193 + k;
    if (SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(WorkValue)))
        SendCommand(QStringLiteral("SR%1").arg(reg));
}

// Reset word 164+k, bits 0-2: the setpoint whose reset resets this one (0 none).
void TChild::SPTrackingChange(Component* Sender) {
    if (ShowingReply() || Updating) return;
    Guard guard(Updating);
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    const int k = setpointOf<ComboBox>(
        Sender, {ComboBox32, ComboBox38, ComboBox39, ComboBox40, ComboBox41, ComboBox42});
    if (!combo || k < 0) return;
    ActiveComboBox = combo;
    const int item = combo->ItemIndex();
    if (item < 0 || item > 7) return;
    WorkValue = withBits(SetpointReset[size_t(k)], 0x07, item);
    const int reg = 164 + k;
    if (SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(WorkValue)))
        SendCommand(QStringLiteral("SR%1").arg(reg));
}

// Reset word 164+k, bits 5-6: the reset value type (a source item is type 3, the source's
// code going to the constant register 115+k first).
void TChild::ResetValueChange(Component* Sender) {
    if (ShowingReply()) return;
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    const int k = setpointOf<ComboBox>(
        Sender, {ComboBox80, ComboBox81, ComboBox82, ComboBox83, ComboBox84, ComboBox85});
    if (!combo || k < 0) return;
    ActiveComboBox = combo;
    const int item = combo->ItemIndex();
    if (item < 0 || item == combo->ItemCount() - 1) return;  // "Register: " or nothing
    if (item > 15) return;
    const int type = std::min(item, 3);
    const int32_t word = withBits(SetpointReset[size_t(k)], 0x60, type << 5);
    platform::Label* constants[] = {Label200, Label201, Label202, Label203, Label204, Label205};
    EditedLabel = constants[k];
    if (item >= 3) {
        const int constantReg = 115 + k;
        if (!SendCommand(QStringLiteral("SW%1,%2").arg(constantReg).arg(ResetValueCodes[item - 3]))) return;
        SendCommand(QStringLiteral("SR%1").arg(constantReg));
    }
    const int reg = 164 + k;
    if (SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(word)))
        SendCommand(QStringLiteral("SR%1").arg(reg));
}

// Reset word 164+k: "Make" bit 3, "Break" bit 4 ("Level" is neither: checking it clears
// both), "Log" bit 7. Unchecking "Level" leaves the word as it is and writes nothing.
void TChild::SPTrackingResetClick(Component* Sender) {
    if (ShowingReply() || Updating) return;
    Guard guard(Updating);
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box) return;
    const int level = setpointOf<CheckBox>(
        Sender, {CheckBox26, CheckBox27, CheckBox28, CheckBox29, CheckBox30, CheckBox31});
    const int make = setpointOf<CheckBox>(
        Sender, {CheckBox32, CheckBox33, CheckBox34, CheckBox35, CheckBox36, CheckBox37});
    const int brk = setpointOf<CheckBox>(
        Sender, {CheckBox38, CheckBox39, CheckBox40, CheckBox41, CheckBox42, CheckBox43});
    const int log = setpointOf<CheckBox>(
        Sender, {CheckBox50, CheckBox51, CheckBox52, CheckBox53, CheckBox54, CheckBox55});
    const int k = std::max({level, make, brk, log});
    if (k < 0) return;
    ActiveCheckBox = box;
    const bool on = box->Checked();
    int32_t word = SetpointReset[size_t(k)];
    if (level >= 0) {
        if (!on) return;
        word = withBits(word, 0x18, 0);
    } else if (make >= 0) {
        word = withBits(word, 0x08, on ? 0x08 : 0);
    } else if (brk >= 0) {
        word = withBits(word, 0x10, on ? 0x10 : 0);
    } else {
        word = withBits(word, 0x80, on ? 0x80 : 0);
    }
    WorkValue = word;
    const int reg = 164 + k;
    if (SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(WorkValue)))
        SendCommand(QStringLiteral("SR%1").arg(reg));
}

// "Print" of setpoint k+1: bit 7 of the control word 193+k. Only that bit changes: neither
// the reset word nor the "Log" box is touched.
void TChild::SPPrintClick(Component* Sender) {
    if (ShowingReply() || Updating) return;
    Guard guard(Updating);
    auto* box = dynamic_cast<CheckBox*>(Sender);
    const int k = setpointOf<CheckBox>(
        Sender, {CheckBox44, CheckBox45, CheckBox46, CheckBox47, CheckBox48, CheckBox49});
    if (!box || k < 0) return;
    ActiveCheckBox = box;
    WorkValue = withBits(SetpointControl[size_t(k)], 0x80, box->Checked() ? 0x80 : 0);
    const int reg = 193 + k;
    if (SendCommand(QStringLiteral("SW%1,%2").arg(reg).arg(WorkValue)))
        SendCommand(QStringLiteral("SR%1").arg(reg));
}

}  // namespace older_family
