// Showing the tare options of the five input pages (see tare_options.h).
#include "plugin/pages/tare_options.h"

#include "plugin/core/child.h"

namespace plugin {

namespace {

// "Hold Pin" and "Lock Pin" items of the pin groups.
constexpr int ClearTareItem = 5;
constexpr int SetTareItem = 6;

}  // namespace

void ShowClearTareOptions(TChild& c) {
    // The controls of one input's "Tare" group; only the label is shown or hidden without being
    // checked.
    struct TareGroup {
        platform::CheckBox* programButton;
        platform::CheckBox* setFromHold;
        platform::Label* clearLabel;
        platform::CheckBox* clearFromHold;
        platform::CheckBox* clearFromLock;
    };
    const TareGroup groups[] = {
        {c.CheckBox68, c.CheckBox70, c.Label436, c.CheckBox161, c.CheckBox162},  // Result
        {c.CheckBox1, c.CheckBox6, c.Label438, c.CheckBox163, c.CheckBox164},    // Channel 1
        {c.CheckBox71, c.CheckBox73, c.Label439, c.CheckBox165, c.CheckBox166},  // Channel 2
        {c.CheckBox74, c.CheckBox76, c.Label441, c.CheckBox167, c.CheckBox168},  // Channel 3
        {c.CheckBox77, c.CheckBox79, c.Label442, c.CheckBox169, c.CheckBox170},  // Channel 4
    };
    // Read once, before any box is set: the boxes set below raise click handlers that may move
    // these groups, so every input takes the values the groups had on entry.
    const bool holdSets = c.RadioGroup1->ItemIndex() == SetTareItem;
    const bool holdClears = c.RadioGroup1->ItemIndex() == ClearTareItem;
    const bool lockClears = c.RadioGroup2->ItemIndex() == ClearTareItem;
    for (const TareGroup& g : groups) {
        const bool onDemand = g.programButton->Checked();
        // With "Hold Pin" at item 6 and only Channel 2's program button checked, only Channel 2's
        // box is checked and the other four are cleared.
        g.setFromHold->setChecked(onDemand && holdSets);
        g.clearLabel->setVisible(onDemand);
        // Checked from the pin groups alone, even while hidden, so every input shows the same
        // clear state.
        g.clearFromHold->setChecked(holdClears);
        g.clearFromHold->setVisible(onDemand);
        g.clearFromLock->setChecked(lockClears);
        g.clearFromLock->setVisible(onDemand);
    }
}

}  // namespace plugin
