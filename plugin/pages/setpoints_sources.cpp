// Where the setpoints take their values from: the "Setpoint Source" grid of the Digital
// Inputs page (a pin or digital input as a setpoint's source), the "Reset Constant" combos of
// the Setpoints page (the source a reset takes its constant from), and the offline
// re-formatting of the setpoint values and reset values when the format of their source
// changes.
#include <array>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "plugin/core/child.h"
#include "plugin/pages/setpoints_page.h"

namespace plugin::setpoints {

namespace {

using platform::CheckBox;
using platform::ComboBox;
using platform::Component;

std::array<ComboBox*, 6> sourceCombos(const TChild& c) {
    return {c.ComboBox31, c.ComboBox33, c.ComboBox34, c.ComboBox35, c.ComboBox36, c.ComboBox37};
}

// ---- Setpoint Source grid -----------------------------------------------------------------

// The grid's boxes: Tag the setpoint (1-6), parent group's Tag the item of the pin or digital
// input in the setpoint source list (20 "Lock Pin" .. 25 "Digital Input 3").
constexpr int FirstPinItem = 20;
constexpr int LastInputItem = 25;

void SPActivation(TChild& c, Component* sender) {
    auto* box = dynamic_cast<CheckBox*>(sender);
    if (!box || !box->Parent()) return;
    const int n = box->Tag();
    const int pinItem = box->Parent()->Tag();
    if (n < 1 || n > 6 || pinItem < FirstPinItem || pinItem > LastInputItem) return;
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    c.ActiveCheckBox = box;
    ComboBox* source = sourceCombos(c)[size_t(n - 1)];
    c.ActiveComboBox = source;
    const bool checked = box->Checked();
    // A digital input that the source list lacks (the inputs are not usable) is no choice.
    if (checked && pinItem >= source->ItemCount() - 1) {
        box->setChecked(false);
        return;
    }
    // The source's input digit goes into the setpoint's flag text: while that was never read
    // (the grid is bound by the form, before the first values arrive) its other digits are
    // unknown, and nothing is written.
    if (!wordRead(c, 142 + n - 1)) {
        if (checked) box->setChecked(false);
        return;
    }
    const int item = source->ItemIndex();
    if (checked && item != 0 && item < FirstPinItem) {
        QString question = QStringLiteral("Setpoint source is currently  \r\nDo you want to change ?");
        question.insert(29, item < 0 ? QStringLiteral("set") : source->Items().value(item));
        if (platform::messageBox(platform::MsgKind::Warning, question, platform::Buttons::YesNo) !=
            platform::Answer::Yes) {
            box->setChecked(false);
            return;
        }
    }
    source->setItemIndex(checked ? pinItem : 0);
    c.SPSourceChange(source);
}

// ---- Reset Constant combos (115-120) ------------------------------------------------------

const QString RegisterPrefix = QStringLiteral("Register: ");
constexpr int RegisterItem = 13;
// Codes of the items "Display" .. "Tare", "PID 1", "PID 2".
constexpr int ResetConstantCodes[RegisterItem] = {255, 254, 253, 252, 251, 250, 249,
                                                  248, 247, 246, 245, 50,  51};

// A choice from the list is written at once; "Register: " waits for the number typed after
// it, which is written when the combo is left.
void ResetConstChange(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 115);
    if (k < 0) return;
    Turn turn(c, Turn::Unguarded);
    if (!turn) return;
    c.ActiveComboBox = combo;
    const int item = combo->ItemIndex();
    if (item < 0 || item >= RegisterItem) return;
    c.WriteRegister(QString::number(combo->Tag()), QString::number(ResetConstantCodes[item]));
}

// The register typed after "Register: ": digits only, "2" when none was typed, 255 for any
// larger number. Empty when the text is no register number.
QString typedResetRegister(const QString& text) {
    if (!text.startsWith(RegisterPrefix)) return {};
    QString digits = text.mid(RegisterPrefix.size());
    if (digits.isEmpty()) return QStringLiteral("2");
    for (QChar ch : digits)
        if (ch < '0' || ch > '9') return {};
    QString trimmed = digits;
    while (trimmed.size() > 1 && trimmed.startsWith('0')) trimmed.remove(0, 1);
    if (trimmed.size() > 3 || trimmed.toInt() > 255) return QStringLiteral("255");
    return digits;
}

// Leaving the combo: "Register: " chosen with nothing typed reads the meter's value again; a
// typed register is written and read back twice. A list item was written when chosen.
void ResetConstExit(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 115);
    if (k < 0) return;
    Turn turn(c, Turn::Unguarded);
    if (!turn) return;
    c.ActiveComboBox = combo;
    // Passing through a combo the user did not change writes nothing.
    if (!combo->Modified()) return;
    const QString reg = QString::number(combo->Tag());
    const int item = combo->ItemIndex();
    if (item == RegisterItem) {
        c.SendCommand(QStringLiteral("SR") + reg);
        return;
    }
    if (item != -1 || combo->Text().isEmpty()) return;
    const QString n = typedResetRegister(combo->Text());
    if (n.isEmpty()) {
        platform::beep();
        return;
    }
    if (c.WriteRegister(reg, n)) c.SendCommand(QStringLiteral("SR") + reg);
}

// ---- Offline re-formatting ------------------------------------------------------------------

std::array<platform::Label*, 6> valueLabels(const TChild& c) {
    return {c.Label48, c.Label172, c.Label173, c.Label174, c.Label175, c.Label176};
}
std::array<platform::Label*, 6> resetValueLabels(const TChild& c) {
    return {c.Label200, c.Label201, c.Label202, c.Label203, c.Label204, c.Label205};
}

// The source number a source register names in the register image (as the offline answering
// reckons the source of a written format).
int sourceNumberOf(const TChild& c, int reg) {
    return c.SourceCodeToIndex(c.imageCell(reg + 32));
}

// Each value is read back in the format it was shown in (sign, point, trailing character,
// clock, time and octal layouts) and stored in the source's present format; a value that
// does not read back leaves its label and cell alone.
void RescaleSetpointValues(TChild& c, int source, const ShownBefore& before) {
    for (int k = 0; k < 6; ++k) {
        if (sourceNumberOf(c, 179 + k) != source) continue;
        platform::Label* label = valueLabels(c)[size_t(k)];
        if (c.ReformatLabelIntoImage(label, source, before.ofSourceRegister(179 + k)))
            label->setCaption(c.imageCell(6 + k + 32));
    }
}

// A reset of type "Register" keeps a source code in register 115-120, and a PID setpoint its
// span: neither is a value of the destination, and neither is re-formatted.
void RescaleResetValues(TChild& c, int source, const ShownBefore& before) {
    for (int k = 0; k < 6; ++k) {
        if (sourceNumberOf(c, 185 + k) != source) continue;
        if (c.ResetType[size_t(k)] == 3 || (k < 2 && c.SetpointPID[size_t(k)])) continue;
        platform::Label* label = resetValueLabels(c)[size_t(k)];
        if (c.ReformatLabelIntoImage(label, source, before.ofSourceRegister(185 + k)))
            label->setCaption(c.imageCell(115 + k + 32));
    }
}

}  // namespace

void installSetpointSourceHandlers(TChild& child) {
    TChild* c = &child;
    auto notify = [c](void (*fn)(TChild&, Component*)) {
        return platform::NotifyEvent([c, fn](Component* sender) { fn(*c, sender); });
    };
    child.publishHandler(QStringLiteral("SPActivation"), notify(SPActivation));
    child.registerEditHandler(QStringLiteral("ResetConstChange"), notify(ResetConstChange));
    // The form binds the reset constant combos' exit under the same name: the leaving half.
    child.publishHandler(QStringLiteral("ResetConstChange"), notify(ResetConstExit));
    // HazelB and HazelC carry the same handler under the name ResetConstantChange.
    if (child.profile().publishes(QStringLiteral("ResetConstantChange"), false)) {
        child.registerEditHandler(QStringLiteral("ResetConstantChange"), notify(ResetConstChange));
        child.publishHandler(QStringLiteral("ResetConstantChange"), notify(ResetConstExit));
    }
    // Leaving a reset value combo does nothing.
    child.publishHandler(QStringLiteral("ResetValueExit"), platform::NotifyEvent([](Component*) {}));
    child.registerRescaleStep(
        QStringLiteral("RescaleSetpointValues"),
        [c](int source, const ShownBefore& before) { RescaleSetpointValues(*c, source, before); });
    child.registerRescaleStep(
        QStringLiteral("RescaleResetValues"),
        [c](int source, const ShownBefore& before) { RescaleResetValues(*c, source, before); });
}

}  // namespace plugin::setpoints
