// The activation combos of the Setpoints page, relabelled by mode.
#include "plugin/pages/setpoint_activation.h"

namespace plugin {

namespace {

constexpr int ModeDeviation = 2;
constexpr int ModePID = 3;

}  // namespace

void FillActivationItems(platform::ComboBox* modeCombo, platform::ComboBox* activationCombo) {
    QString first = QStringLiteral("Above"), second = QStringLiteral("Below");
    switch (modeCombo->ItemIndex()) {
        case ModeDeviation:
            first = QStringLiteral("Inside Band");
            second = QStringLiteral("Outside Band");
            break;
        case ModePID:
            first = second = QStringLiteral("PID");
            break;
        default:
            break;
    }
    // The form gives every activation combo its two items; a list that lost them is refilled.
    if (activationCombo->ItemCount() < 2) {
        activationCombo->setItems({first, second});
        return;
    }
    activationCombo->setItem(0, first);
    activationCombo->setItem(1, second);
}

}  // namespace plugin
