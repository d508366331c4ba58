// Setpoints page handlers: a change in a setpoint column becomes a write of the setpoint's
// control word (registers 193-198: timer, display flash, mode, timer resolution), its flag
// text (142-147: activation, startup inhibit, latching and manual relay reset), its
// tracking register (164-169) or its trigger-and-reset word (775-780: make, break, level,
// reset value type, log, print), each followed by a read of the same register, so that the
// reply dispatcher alone sets the controls from the meter's answer.
//
// Each word is rebuilt from the window's cached word. The cache takes the new word as soon as
// the write is queued, so two quick edits of one word both reach the meter. A combo or group
// with no item selected writes nothing (a word is never built from "no selection"), and a
// control that the dispatcher moved writes nothing and changes nothing.
#include "plugin/pages/setpoints_page.h"

#include <array>
#include <optional>
#include <string_view>

#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

using platform::CheckBox;
using platform::ComboBox;
using platform::Component;
using platform::RadioGroup;

namespace setpoints {

int setpointOf(const Component* control, int first) {
    if (!control) return -1;
    const int k = control->Tag() - first;
    return k >= 0 && k < 6 ? k : -1;
}

Turn::Turn(TChild& child, Kind kind) : child_(child) {
    if (child.ShowingReply()) return;
    if (kind == Guarded) {
        if (child.Updating) return;
        child.Updating = true;
        holds_ = true;
    }
    mayAct_ = true;
}

Turn::~Turn() {
    if (holds_) child_.Updating = false;
}

bool wordRead(const TChild& child, int reg) {
    return !child.imageCell(reg + 32).trimmed().isEmpty();
}

bool writeControlWord(TChild& child, int k, int word) {
    if (!child.WriteRegister(QString::number(193 + k), QString::number(word))) return false;
    child.SetpointControl[size_t(k)] = word;
    child.SetpointMode[size_t(k)] = (word >> 4) & 3;
    child.SetpointPID[size_t(k)] = child.SetpointMode[size_t(k)] == 3;
    return true;
}

bool writeResetWord(TChild& child, int k, int word) {
    if (!child.WriteRegister(QString::number(775 + k), QString::number(word))) return false;
    child.SetpointReset[size_t(k)] = word;
    child.ResetType[size_t(k)] = (word >> 3) & 3;
    return true;
}

bool writeFlagText(TChild& child, int k, const QString& flags) {
    if (!child.WriteRegister(QString::number(142 + k), flags)) return false;
    child.CodeTexts[size_t(11 + k)] = flags;
    return true;
}

QString flagText(const TChild& child, int k) {
    return PadZeros(child.CodeTexts[size_t(11 + k)]);
}

}  // namespace setpoints

namespace {

using namespace setpoints;

// The controls of the six setpoint columns.
std::array<ComboBox*, 6> timerCombos(const TChild& c) {
    return {c.ComboBox67, c.ComboBox68, c.ComboBox69, c.ComboBox70, c.ComboBox71, c.ComboBox72};
}
std::array<CheckBox*, 6> invertedBoxes(const TChild& c) {
    return {c.CheckBox56, c.CheckBox57, c.CheckBox58, c.CheckBox59, c.CheckBox60, c.CheckBox61};
}
std::array<ComboBox*, 6> latchCombos(const TChild& c) {
    return {c.ComboBox73, c.ComboBox74, c.ComboBox75, c.ComboBox76, c.ComboBox77, c.ComboBox78};
}
std::array<CheckBox*, 6> manualResetBoxes(const TChild& c) {
    return {c.CheckBox19, c.CheckBox20, c.CheckBox22, c.CheckBox23, c.CheckBox24, c.CheckBox25};
}
std::array<CheckBox*, 6> makeBoxes(const TChild& c) {
    return {c.CheckBox32, c.CheckBox33, c.CheckBox34, c.CheckBox35, c.CheckBox36, c.CheckBox37};
}
std::array<CheckBox*, 6> breakBoxes(const TChild& c) {
    return {c.CheckBox38, c.CheckBox39, c.CheckBox40, c.CheckBox41, c.CheckBox42, c.CheckBox43};
}
std::array<CheckBox*, 6> levelBoxes(const TChild& c) {
    return {c.CheckBox26, c.CheckBox27, c.CheckBox28, c.CheckBox29, c.CheckBox30, c.CheckBox31};
}

constexpr int ModePID = 3;
constexpr int LatchOff = 2;

// A flag digit with bit b of its value set or cleared. The digits "0".."7" carry their value
// in the low three bits of the character, so this is the character's bit.
QChar withBit(QChar digit, int bit, bool on) {
    int v = digit >= '0' && digit <= '9' ? digit.unicode() - '0' : 0;
    v = on ? v | (1 << bit) : v & ~(1 << bit);
    if (v > 9) v &= 7;
    return QChar('0' + v);
}

// The latching item a cached latching digit shows ("Latch OFF" for "4"); -1 for a digit
// without meaning.
int latchItemOfDigit(QChar digit) {
    switch (digit.unicode()) {
        case '0':
        case '2':
            return 0;
        case '1':
        case '3':
            return 1;
        case '4':
            return LatchOff;
        default:
            return -1;
    }
}

// The timer item bits 0-2 of a control word show (the inverted functions as their item).
int timerItemOfWord(int word) {
    const int bits = word & 7;
    return bits <= 4 ? bits : bits - 3;
}

// The setpoint column of a handler's sender: the control as the kind the handler takes and
// its setpoint k (0..5), or no control when the sender is another kind or outside the run of
// six registers from `first` on.
template <class T>
struct Sender {
    T* control = nullptr;
    int k = -1;
    Sender(Component* sender, int first) {
        auto* c = dynamic_cast<T*>(sender);
        const int setpoint = setpointOf(c, first);
        if (setpoint < 0) return;
        control = c;
        k = setpoint;
    }
    explicit operator bool() const { return control != nullptr; }
};

// ---- Controls that set bits of a setpoint's word ------------------------------------------

// What a control's value changes.
enum class Target {
    ControlWord,  // bits of the control word (193-198)
    ResetWord,    // bits of the trigger-and-reset word (775-780)
    FlagDigit,    // a bit of the flag text's first digit (142-147)
    Register,     // the whole register: the item index as it stands (164-169)
};

// A control whose value (a box's tick as 0 or 1, a combo's or group's item index up to
// `most`) becomes some bits of its setpoint's cached word: (word AND keep) OR (value << shift).
// A flag digit takes the tick or the item 1 as bit `shift`.
struct BitsControl {
    const char* handler;
    int first;  // the register of setpoint 1
    Target target;
    Turn::Kind turn;
    int keep;
    int shift;
    int most;
};

constexpr BitsControl kBitsControls[] = {
    // "Display Flash" boxes: bit 3 of the control word.
    {"SPFlashClick", 193, Target::ControlWord, Turn::Guarded, 247, 3, 1},
    // "Resolution" groups, "100 mS" or "1 mS": bit 6.
    {"ChangeTimerResolution", 193, Target::ControlWord, Turn::Guarded, 0xBF, 6, 1},
    // "Print" and "Log" boxes: bits 7 and 6 of the reset word.
    {"SPPrintClick", 775, Target::ResetWord, Turn::Guarded, 127, 7, 1},
    {"SPLogClick", 775, Target::ResetWord, Turn::Guarded, 191, 6, 1},
    // "Reset Value" combos: the reset value type, bits 3-4. Unguarded: runs while another
    // handler holds Updating.
    {"ResetValueChange", 775, Target::ResetWord, Turn::Unguarded, 0xE7, 3, 3},
    // Activation combos, "Above" or "Below" ("Inside Band" or "Outside Band"): bit 0 of the
    // first flag digit. "Startup Inhibit" boxes: its bit 1 (unguarded, as above).
    {"SPActivationChange", 142, Target::FlagDigit, Turn::Guarded, 0, 0, 1},
    {"SPInhibitClick", 142, Target::FlagDigit, Turn::Unguarded, 0, 1, 1},
    // "Tracking" combos: OFF or the setpoint 1..6 tracked.
    {"SPTrackingChange", 164, Target::Register, Turn::Guarded, 0, 0, 6},
};

// The value a box, combo or group shows; nullopt for another kind of control.
std::optional<int> valueOf(const Component* sender) {
    if (auto* box = dynamic_cast<const CheckBox*>(sender)) return box->Checked() ? 1 : 0;
    if (auto* combo = dynamic_cast<const ComboBox*>(sender)) return combo->ItemIndex();
    if (auto* group = dynamic_cast<const RadioGroup*>(sender)) return group->ItemIndex();
    return std::nullopt;
}

void writeBits(TChild& c, const BitsControl& b, Component* sender) {
    const int k = setpointOf(sender, b.first);
    if (k < 0) return;
    const std::optional<int> shown = valueOf(sender);
    if (!shown) return;
    Turn turn(c, b.turn);
    if (!turn) return;
    const int value = *shown;
    if (value < 0 || value > b.most) return;
    if (b.target != Target::Register && !wordRead(c, b.first + k)) return;
    if (auto* box = dynamic_cast<CheckBox*>(sender)) c.ActiveCheckBox = box;
    if (auto* combo = dynamic_cast<ComboBox*>(sender)) c.ActiveComboBox = combo;
    switch (b.target) {
        case Target::ControlWord:
            writeControlWord(c, k, (c.SetpointControl[size_t(k)] & b.keep) | (value << b.shift));
            break;
        case Target::ResetWord:
            writeResetWord(c, k, (c.SetpointReset[size_t(k)] & b.keep) | (value << b.shift));
            break;
        case Target::FlagDigit: {
            QString flags = flagText(c, k);
            flags[0] = withBit(flags[0], b.shift, value == 1);
            writeFlagText(c, k, flags);
            break;
        }
        case Target::Register:
            c.WriteRegister(QString::number(b.first + k), QString::number(value));
            break;
    }
}

// ---- Control word (193-198) ---------------------------------------------------------------

void SPModeChange(TChild& c, Component* sender) {
    const Sender<ComboBox> combo(sender, 193);
    if (!combo) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int k = combo.k;
    const int item = combo.control->ItemIndex();
    if (item < 0 || item > ModePID || !wordRead(c, 193 + k) || !wordRead(c, 775 + k)) return;
    c.ActiveComboBox = combo.control;
    int word = (c.SetpointControl[size_t(k)] & 0xCF) | (item << 4);
    int reset = c.SetpointReset[size_t(k)];
    if (item == ModePID) {
        word &= 248;    // timer off
        reset &= 0xF8;  // no make, break or level trigger
    }
    if (!writeControlWord(c, k, word)) return;
    writeResetWord(c, k, reset);
    c.ReadSetpointRegisters(179 + k);
}

void SPDelayChange(TChild& c, Component* sender) {
    const Sender<ComboBox> combo(sender, 193);
    if (!combo) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int k = combo.k;
    const int item = combo.control->ItemIndex();
    if (item < 0 || item > 4 || !wordRead(c, 193 + k)) return;
    c.ActiveComboBox = combo.control;
    CheckBox* inverted = invertedBoxes(c)[size_t(k)];
    c.ActiveCheckBox = inverted;
    // One Shot, Pulse and Repeat have inverted functions (item + 3).
    const int timer = item > 1 && inverted->Checked() ? item + 3 : item;
    writeControlWord(c, k, (c.SetpointControl[size_t(k)] & 248) | timer);
}

void SPDelayInvertChange(TChild& c, Component* sender) {
    const Sender<CheckBox> box(sender, 193);
    if (!box) return;
    Turn turn(c, Turn::Guarded);
    const int k = box.k;
    if (!turn || !wordRead(c, 193 + k)) return;
    c.ActiveCheckBox = box.control;
    ComboBox* timerCombo = timerCombos(c)[size_t(k)];
    c.ActiveComboBox = timerCombo;
    // A timer combo with no item selected stands for the timer of the cached word.
    int item = timerCombo->ItemIndex();
    if (item < 0) item = timerItemOfWord(c.SetpointControl[size_t(k)]);
    int timer = box.control->Checked() ? 3 : 0;
    if (item > 1) {
        box.control->setEnabled(true);
        timer += item;
    } else {
        box.control->setEnabled(false);
        timer = 0;
    }
    writeControlWord(c, k, (c.SetpointControl[size_t(k)] & 248) | timer);
}

// ---- Flag text (142-147) ------------------------------------------------------------------

// Digit 3: "0" none, "1" latch ON, "2" none with manual relay reset, "3" latch ON with manual
// relay reset, "4" latch OFF (no manual relay reset).
QChar latchDigit(int latchItem, bool manualReset) {
    if (latchItem == LatchOff) return '4';
    return QChar('0' + (manualReset ? 2 : 0) + latchItem);
}

void SPLatchChange(TChild& c, Component* sender) {
    const Sender<ComboBox> combo(sender, 142);
    if (!combo) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int k = combo.k;
    const int item = combo.control->ItemIndex();
    if (item < 0 || item > LatchOff || !wordRead(c, 142 + k)) return;
    c.ActiveComboBox = combo.control;
    CheckBox* manual = manualResetBoxes(c)[size_t(k)];
    c.ActiveCheckBox = manual;
    QString flags = flagText(c, k);
    flags[2] = latchDigit(item, manual->Checked());
    writeFlagText(c, k, flags);
}

void SPLatchClick(TChild& c, Component* sender) {
    const Sender<CheckBox> box(sender, 142);
    if (!box) return;
    Turn turn(c, Turn::Guarded);
    const int k = box.k;
    if (!turn || !wordRead(c, 142 + k)) return;
    c.ActiveCheckBox = box.control;
    ComboBox* latch = latchCombos(c)[size_t(k)];
    c.ActiveComboBox = latch;
    QString flags = flagText(c, k);
    // A latching combo with no item selected stands for the cached latching digit.
    int item = latch->ItemIndex();
    if (item < 0 || item > LatchOff) item = latchItemOfDigit(flags[2]);
    if (item < 0) return;
    if (item == LatchOff) box.control->setChecked(false);  // no manual relay reset with latch OFF
    flags[2] = latchDigit(item, box.control->Checked());
    writeFlagText(c, k, flags);
}

// ---- Trigger and reset word (775-780) -----------------------------------------------------

void SPTrackingResetClick(TChild& c, Component* sender) {
    const Sender<CheckBox> clicked(sender, 775);
    if (!clicked) return;
    const int k = clicked.k;
    CheckBox* box = clicked.control;
    CheckBox* make = makeBoxes(c)[size_t(k)];
    CheckBox* brk = breakBoxes(c)[size_t(k)];
    CheckBox* level = levelBoxes(c)[size_t(k)];
    if (box != make && box != brk && box != level) return;
    Turn turn(c, Turn::Guarded);
    if (!turn || !wordRead(c, 775 + k)) return;
    c.ActiveCheckBox = box;
    // Level excludes make and break.
    if (box->Checked()) {
        if (box == level) {
            make->setChecked(false);
            brk->setChecked(false);
        } else {
            level->setChecked(false);
        }
    }
    int word = c.SetpointReset[size_t(k)] & 0xF8;
    if (make->Checked()) word += 1;
    if (brk->Checked()) word += 2;
    if (level->Checked()) word += 4;
    if (k < 2 && c.SetpointPID[size_t(k)]) word = 0;
    if (!writeResetWord(c, k, word)) return;
    c.SendCommand(QStringLiteral("SR%1").arg(185 + k));  // the reset destination
    c.SendCommand(QStringLiteral("SR%1").arg(115 + k));  // the reset constant
}

}  // namespace

void installSetpointPageHandlers(TChild& child) {
    TChild* c = &child;
    auto edit = [c](const char* name, void (*fn)(TChild&, Component*)) {
        c->registerEditHandler(QLatin1String(name), [c, fn](Component* sender) { fn(*c, sender); });
    };
    edit("SPModeChange", SPModeChange);
    edit("SPDelayChange", SPDelayChange);
    edit("SPDelayInvertChange", SPDelayInvertChange);
    edit("SPLatchChange", SPLatchChange);
    edit("SPLatchClick", SPLatchClick);
    edit("SPTrackingResetClick", SPTrackingResetClick);
    for (const BitsControl& b : kBitsControls) {
        const platform::NotifyEvent handler([c, &b](Component* sender) { writeBits(*c, b, sender); });
        c->registerEditHandler(QLatin1String(b.handler), handler);
        // The first Display Flash box is bound by the form description as well.
        if (std::string_view(b.handler) == "SPFlashClick")
            c->publishHandler(QLatin1String(b.handler), handler);
    }
    setpoints::installSetpointSourceHandlers(child);
}

}  // namespace plugin
