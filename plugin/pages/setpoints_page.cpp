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

// ---- Control word (193-198) ---------------------------------------------------------------

void SPModeChange(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 193);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int item = combo->ItemIndex();
    if (item < 0 || item > ModePID || !wordRead(c, 193 + k) || !wordRead(c, 775 + k)) return;
    c.ActiveComboBox = combo;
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
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 193);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int item = combo->ItemIndex();
    if (item < 0 || item > 4 || !wordRead(c, 193 + k)) return;
    c.ActiveComboBox = combo;
    CheckBox* inverted = invertedBoxes(c)[size_t(k)];
    c.ActiveCheckBox = inverted;
    // One Shot, Pulse and Repeat have inverted functions (item + 3).
    const int timer = item > 1 && inverted->Checked() ? item + 3 : item;
    writeControlWord(c, k, (c.SetpointControl[size_t(k)] & 248) | timer);
}

void SPDelayInvertChange(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int k = setpointOf(box, 193);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn || !wordRead(c, 193 + k)) return;
    c.ActiveCheckBox = box;
    ComboBox* timerCombo = timerCombos(c)[size_t(k)];
    c.ActiveComboBox = timerCombo;
    // A timer combo with no item selected stands for the timer of the cached word.
    int item = timerCombo->ItemIndex();
    if (item < 0) item = timerItemOfWord(c.SetpointControl[size_t(k)]);
    int timer = box->Checked() ? 3 : 0;
    if (item > 1) {
        box->setEnabled(true);
        timer += item;
    } else {
        box->setEnabled(false);
        timer = 0;
    }
    writeControlWord(c, k, (c.SetpointControl[size_t(k)] & 248) | timer);
}

void SPFlashClick(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int k = setpointOf(box, 193);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn || !wordRead(c, 193 + k)) return;
    c.ActiveCheckBox = box;
    writeControlWord(c, k, (c.SetpointControl[size_t(k)] & 247) | (box->Checked() ? 8 : 0));
}

void ChangeTimerResolution(TChild& c, Component* sender) {
    auto* group = dynamic_cast<RadioGroup*>(sender);
    const int k = setpointOf(group, 193);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int item = group->ItemIndex();
    if (item < 0 || item > 1 || !wordRead(c, 193 + k)) return;
    writeControlWord(c, k, (item * 64) | (c.SetpointControl[size_t(k)] & 0xBF));
}

// ---- Flag text (142-147) ------------------------------------------------------------------

void SPActivationChange(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 142);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int item = combo->ItemIndex();
    if (item < 0 || item > 1 || !wordRead(c, 142 + k)) return;
    c.ActiveComboBox = combo;
    QString flags = flagText(c, k);
    flags[0] = withBit(flags[0], 0, item == 1);  // "Below" / "Outside Band"
    writeFlagText(c, k, flags);
}

// Unguarded: runs while another handler holds Updating.
void SPInhibitClick(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int k = setpointOf(box, 142);
    if (k < 0) return;
    Turn turn(c, Turn::Unguarded);
    if (!turn || !wordRead(c, 142 + k)) return;
    c.ActiveCheckBox = box;
    QString flags = flagText(c, k);
    flags[0] = withBit(flags[0], 1, box->Checked());
    writeFlagText(c, k, flags);
}

// Digit 3: "0" none, "1" latch ON, "2" none with manual relay reset, "3" latch ON with manual
// relay reset, "4" latch OFF (no manual relay reset).
QChar latchDigit(int latchItem, bool manualReset) {
    if (latchItem == LatchOff) return '4';
    return QChar('0' + (manualReset ? 2 : 0) + latchItem);
}

void SPLatchChange(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 142);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int item = combo->ItemIndex();
    if (item < 0 || item > LatchOff || !wordRead(c, 142 + k)) return;
    c.ActiveComboBox = combo;
    CheckBox* manual = manualResetBoxes(c)[size_t(k)];
    c.ActiveCheckBox = manual;
    QString flags = flagText(c, k);
    flags[2] = latchDigit(item, manual->Checked());
    writeFlagText(c, k, flags);
}

void SPLatchClick(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int k = setpointOf(box, 142);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn || !wordRead(c, 142 + k)) return;
    c.ActiveCheckBox = box;
    ComboBox* latch = latchCombos(c)[size_t(k)];
    c.ActiveComboBox = latch;
    QString flags = flagText(c, k);
    // A latching combo with no item selected stands for the cached latching digit.
    int item = latch->ItemIndex();
    if (item < 0 || item > LatchOff) item = latchItemOfDigit(flags[2]);
    if (item < 0) return;
    if (item == LatchOff) box->setChecked(false);  // no manual relay reset with latch OFF
    flags[2] = latchDigit(item, box->Checked());
    writeFlagText(c, k, flags);
}

// ---- Tracking (164-169) -------------------------------------------------------------------

void SPTrackingChange(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 164);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    const int item = combo->ItemIndex();
    if (item < 0 || item > 6) return;
    c.ActiveComboBox = combo;
    c.WriteRegister(QString::number(combo->Tag()), QString::number(item));
}

// ---- Trigger and reset word (775-780) -----------------------------------------------------

void SPTrackingResetClick(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int k = setpointOf(box, 775);
    if (k < 0) return;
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

void SPPrintClick(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int k = setpointOf(box, 775);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn || !wordRead(c, 775 + k)) return;
    c.ActiveCheckBox = box;
    writeResetWord(c, k, (c.SetpointReset[size_t(k)] & 127) | (box->Checked() ? 128 : 0));
}

void SPLogClick(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int k = setpointOf(box, 775);
    if (k < 0) return;
    Turn turn(c, Turn::Guarded);
    if (!turn || !wordRead(c, 775 + k)) return;
    c.ActiveCheckBox = box;
    writeResetWord(c, k, (c.SetpointReset[size_t(k)] & 191) | (box->Checked() ? 64 : 0));
}

// Unguarded: runs while another handler holds Updating.
void ResetValueChange(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 775);
    if (k < 0) return;
    Turn turn(c, Turn::Unguarded);
    if (!turn) return;
    const int item = combo->ItemIndex();
    if (item < 0 || item > 3 || !wordRead(c, 775 + k)) return;
    c.ActiveComboBox = combo;
    writeResetWord(c, k, (c.SetpointReset[size_t(k)] & 0xE7) + item * 8);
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
    edit("SPFlashClick", SPFlashClick);
    edit("ChangeTimerResolution", ChangeTimerResolution);
    edit("SPActivationChange", SPActivationChange);
    edit("SPInhibitClick", SPInhibitClick);
    edit("SPLatchChange", SPLatchChange);
    edit("SPLatchClick", SPLatchClick);
    edit("SPTrackingChange", SPTrackingChange);
    edit("SPTrackingResetClick", SPTrackingResetClick);
    edit("SPPrintClick", SPPrintClick);
    edit("SPLogClick", SPLogClick);
    edit("ResetValueChange", ResetValueChange);
    // The first Display Flash box is bound by the form description as well.
    child.publishHandler(QStringLiteral("SPFlashClick"),
                         platform::NotifyEvent([c](Component* sender) { SPFlashClick(*c, sender); }));
    setpoints::installSetpointSourceHandlers(child);
}

}  // namespace plugin
