// The Setpoints page's handlers of the flag texts (registers 142-147: activation, startup
// inhibit, latching and manual relay reset) and of the control words (registers 193-198:
// timer, inverted timer, display flash), and the "Setpoint Source" grid of the "Digital
// Inputs" page, which sets a setpoint's source to a pin or digital input.
//
// Each handler builds the whole flag text or word from the last value the meter reported,
// changes its own field, writes it and reads it back. A flag text or word the meter never
// reported is not rebuilt from nothing: nothing is written. The written value becomes the
// cached one at once, so that a second change before the read-back arrives keeps the first.
#include <array>

#include "platform/dialogs.h"
#include "plugin/older_family/core_handlers.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using core::Turn;
using platform::CheckBox;
using platform::ComboBox;
using platform::Component;

namespace {

constexpr int FlagRegister = 142;     // 142-147: flag text of setpoint 1-6
constexpr int ControlRegister = 193;  // 193-198: control word of setpoint 1-6
constexpr int FlagCache = 10;         // CodeTexts[10 + k] holds register 142 + k

template <class T, size_t N>
int indexOf(const std::array<T*, N>& controls, const Component* sender) {
    for (size_t k = 0; k < N; ++k)
        if (controls[k] && controls[k] == sender) return int(k);
    return -1;
}

bool registerRead(const TChild& c, int reg) {
    return !c.imageCell(reg + 32).trimmed().isEmpty();
}

// The flag text of setpoint k as last reported, padded; empty when never reported.
QString flagText(const TChild& c, int k) {
    const QString& cached = c.CodeTexts[size_t(FlagCache + k)];
    if (cached.isEmpty() && !registerRead(c, FlagRegister + k)) return {};
    return core::padded(cached.isEmpty() ? c.imageCell(FlagRegister + k + 32).trimmed() : cached);
}

void writeFlagText(TChild& c, int k, const QString& text) {
    if (core::writeAndRead(c, QString::number(FlagRegister + k), text))
        c.CodeTexts[size_t(FlagCache + k)] = text;
}

// Whether the control word of setpoint k has been reported (it is rebuilt from its cache).
bool controlWordKnown(const TChild& c, int k) {
    return registerRead(c, ControlRegister + k);
}

void writeControlWord(TChild& c, int k, int word) {
    if (core::writeAndRead(c, QString::number(ControlRegister + k), QString::number(word)))
        c.SetpointControl[size_t(k)] = word;
}

}  // namespace

std::array<ComboBox*, 6> TChild::activationCombos() const {
    return {ComboBox49, ComboBox50, ComboBox51, ComboBox52, ComboBox53, ComboBox54};
}
std::array<CheckBox*, 6> TChild::inhibitBoxes() const {
    return {CheckBox131, CheckBox141, CheckBox155, CheckBox156, CheckBox159, CheckBox160};
}
std::array<ComboBox*, 6> TChild::latchCombos() const {
    return {ComboBox73, ComboBox74, ComboBox75, ComboBox76, ComboBox77, ComboBox78};
}
std::array<CheckBox*, 6> TChild::relayResetBoxes() const {
    return {CheckBox19, CheckBox20, CheckBox22, CheckBox23, CheckBox24, CheckBox25};
}
std::array<ComboBox*, 6> TChild::timerCombos() const {
    return {ComboBox67, ComboBox68, ComboBox69, ComboBox70, ComboBox71, ComboBox72};
}
std::array<CheckBox*, 6> TChild::invertedBoxes() const {
    return {CheckBox56, CheckBox57, CheckBox58, CheckBox59, CheckBox60, CheckBox61};
}
std::array<CheckBox*, 6> TChild::flashBoxes() const {
    return {CheckBox62, CheckBox63, CheckBox64, CheckBox65, CheckBox66, CheckBox67};
}
std::array<ComboBox*, 6> TChild::sourceCombos() const {
    return {ComboBox31, ComboBox33, ComboBox34, ComboBox35, ComboBox36, ComboBox37};
}

// ---- Flag texts (registers 142-147) -----------------------------------------------------

// Activation combo: item 0 ("Above" / "Inside Band") clears bit 0 of digit 1, item 1 sets it.
void TChild::SPActivationChange(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    const int k = indexOf(activationCombos(), Sender);
    if (k < 0) return;
    const int item = activationCombos()[size_t(k)]->ItemIndex();
    QString text = flagText(*this, k);
    if (item < 0 || text.isEmpty()) return;
    core::setDigitBit(text, 1, 0, item == 1);
    writeFlagText(*this, k, text);
}

// "Startup Inhibit": bit 1 of digit 1 (no Updating guard).
void TChild::SPInhibitClick(Component* Sender) {
    Turn turn(*this, Turn::Unguarded);
    if (!turn) return;
    const int k = indexOf(inhibitBoxes(), Sender);
    if (k < 0) return;
    QString text = flagText(*this, k);
    if (text.isEmpty()) return;
    core::setDigitBit(text, 1, 1, inhibitBoxes()[size_t(k)]->Checked());
    writeFlagText(*this, k, text);
}

// Digit 3 from the latching combo ("None", "Latch ON", "Latch OFF") and the "Manual Relay
// Reset" box: "4" for "Latch OFF", else 2 with manual relay reset + the combo's item.
void TChild::SPLatchChange(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    const int k = indexOf(latchCombos(), Sender);
    if (k < 0) return;
    const int item = latchCombos()[size_t(k)]->ItemIndex();
    QString text = flagText(*this, k);
    if (item < 0 || text.isEmpty()) return;
    if (item == 2)
        core::setDigit(text, 3, 4);
    else
        core::setDigit(text, 3, (relayResetBoxes()[size_t(k)]->Checked() ? 2 : 0) + item);
    writeFlagText(*this, k, text);
}

// The same from the box's side; with "Latch OFF" chosen the box cannot be checked.
void TChild::SPLatchClick(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    const int k = indexOf(relayResetBoxes(), Sender);
    if (k < 0) return;
    CheckBox* box = relayResetBoxes()[size_t(k)];
    const int item = latchCombos()[size_t(k)]->ItemIndex();
    QString text = flagText(*this, k);
    if (item < 0 || text.isEmpty()) return;
    if (item == 2) {
        core::setDigit(text, 3, 4);
        box->setChecked(false);
    } else {
        core::setDigit(text, 3, (box->Checked() ? 2 : 0) + item);
    }
    writeFlagText(*this, k, text);
}

// ---- Control words (registers 193-198) ---------------------------------------------------

// The timer combo: bits 0-2 are its item, + 3 for an inverted timer (every item but the first,
// which runs no timer).
void TChild::SPDelayChange(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    const int k = indexOf(timerCombos(), Sender);
    if (k < 0 || !controlWordKnown(*this, k)) return;
    const int item = timerCombos()[size_t(k)]->ItemIndex();
    if (item < 0) return;
    int value = item;
    if (item != 0 && invertedBoxes()[size_t(k)]->Checked()) value += 3;
    writeControlWord(*this, k, (SetpointControl[size_t(k)] & 248) | value);
}

// "Inverted": enabled for every timer item but the first; the timer bits are the item + 3
// when checked, the item alone when not, 0 when no timer runs.
void TChild::SPDelayInvertChange(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    const int k = indexOf(invertedBoxes(), Sender);
    if (k < 0 || !controlWordKnown(*this, k)) return;
    CheckBox* box = invertedBoxes()[size_t(k)];
    const int item = timerCombos()[size_t(k)]->ItemIndex();
    int value = box->Checked() ? 3 : 0;
    if (item > 0) {
        box->setEnabled(true);
        value += item;
    } else {
        box->setEnabled(false);
        value = 0;
    }
    writeControlWord(*this, k, (SetpointControl[size_t(k)] & 248) | value);
}

// "Display Flash": bit 3.
void TChild::SPFlashClick(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    const int k = indexOf(flashBoxes(), Sender);
    if (k < 0 || !controlWordKnown(*this, k)) return;
    const int flash = flashBoxes()[size_t(k)]->Checked() ? 8 : 0;
    writeControlWord(*this, k, (SetpointControl[size_t(k)] & 247) | flash);
}

// ---- "Setpoint Source" grid of the Digital Inputs page ------------------------------------

// Boxes CheckBox171-CheckBox206: six rows (Lock Pin, Hold Pin, Capture Pin, Digital Input 1-3),
// each with one box per setpoint. A checked box makes its row's pin or input the setpoint's
// source (the row's group carries that source's item in the source lists); an unchecked one
// turns the source off. A setpoint that has another source already asks first.
void TChild::SPActivation(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box) return;
    const std::array<platform::GroupBox*, 6> rows = {GroupBox41, GroupBox42, GroupBox43,
                                                     GroupBox44, GroupBox45, GroupBox46};
    int position = -1;
    for (int i = 0; i < 36 && position < 0; ++i)
        if (FindComponent(QStringLiteral("CheckBox%1").arg(171 + i)) == box) position = i;
    if (position < 0) return;
    const int row = position / 6, k = position % 6;
    ComboBox* source = sourceCombos()[size_t(k)];
    const int item = source->ItemIndex();
    const int lastAsked = Birch ? 15 : 13;  // the sources before the pins
    if (box->Checked() && item >= 1 && item <= lastAsked) {
        QString question = QStringLiteral("Setpoint source is currently  \r\nDo you want to change ?");
        question.insert(29, item >= 0 ? source->Items().value(item) : QStringLiteral("set"));
        if (platform::messageBox(platform::MsgKind::Warning, question, platform::Buttons::YesNo) !=
            platform::Answer::Yes) {
            box->setChecked(false);
            return;
        }
    }
    source->setItemIndex(box->Checked() ? rows[size_t(row)]->Tag() : 0);
    Updating = false;  // the source handler is guarded: it runs as on the user's own choice
    SPSourceChange(source);
    Updating = true;
}

// OnExit of the "Reset Value" combos: nothing.
void TChild::ResetValueExit(Component*) {}

}  // namespace older_family
