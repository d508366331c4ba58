// The eight sub-type buttons under an input's type (a thermocouple's types, a frequency
// range, ...): the caption lists that every code family shows on them, and how a list is
// shown and a button checked.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "platform/controls.h"

namespace plugin::sub_type {

using Buttons = std::array<platform::RadioButton*, 8>;

// Captions of buttons 1..8 of a sub-type list; an empty caption is a hidden button.
using Captions = std::vector<QString>;

inline const Captions VoltageOther = {"Direct", "Square Root", "Inverse"};
inline const Captions Thermocouple = {"J Type", "K Type", "R Type", "S Type",
                                      "T Type", "B Type", "N Type", "Linearization Table 1"};
inline const Captions Rtd = {"Resistance", "RTD 385", "RTD 392", "RTD 120", "Cu 10"};
inline const Captions FrequencyChannel1 = {"0.040Hz - 99.999Hz", "2.000Hz - 99.999Hz", "0.04Hz - 999.99Hz",
                                           "2.00Hz - 999.99Hz",  "0.1Hz - 9999.9Hz",   "2.0Hz - 9999.9Hz",
                                           "1Hz - 99kHz",        "10Hz - 655.35kHz"};
inline const Captions FrequencyChannel2 = {"0.040Hz - 99.999Hz", "0.04Hz - 999.99Hz", "1Hz - 99.999kHz",
                                           "10Hz - 500kHz"};
inline const Captions PeriodChannel1 = {"32.766 S", "9.9999 S", "999.99 mS", "99.999 mS"};
inline const Captions PeriodChannel2 = {"9.9999 S", "99.999 mS"};

// Captions the buttons of a list and shows them; the others are hidden (all eight for no
// list).
inline void showButtons(const Buttons& buttons, const Captions* captions) {
    for (size_t k = 0; k < buttons.size(); ++k) {
        const bool shown = captions && k < captions->size() && !(*captions)[k].isEmpty();
        if (shown) buttons[k]->setCaption((*captions)[k]);
        buttons[k]->setVisible(shown);
    }
}
inline void showButtons(const Buttons& buttons, const Captions& captions) {
    showButtons(buttons, &captions);
}

// Checks button `checked` (0-based; -1 for none) and unchecks every other button.
inline void checkButton(const Buttons& buttons, int checked) {
    for (int k = 0; k < int(buttons.size()); ++k)
        if (k != checked) buttons[size_t(k)]->setChecked(false);
    if (checked >= 0 && checked < int(buttons.size())) buttons[size_t(checked)]->setChecked(true);
}

}  // namespace plugin::sub_type
