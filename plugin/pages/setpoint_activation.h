#pragma once
// The Setpoints page's activation combos are relabelled by the setpoint's mode.
#include "platform/controls.h"

namespace plugin {

// Relabels items 0 and 1 of a setpoint's activation combo from its mode combo: "Inside Band"
// and "Outside Band" for a deviation setpoint, "PID" twice for a PID setpoint, "Above" and
// "Below" for any other mode. Shows only: nothing is written, and the selected item stays.
void FillActivationItems(platform::ComboBox* modeCombo, platform::ComboBox* activationCombo);

}  // namespace plugin
