// The meter's three digital inputs share hardware with the input channels: they are usable
// only while channel 1 measures voltage or current and channels 2-4 are off. Whenever the
// dispatcher shows a channel's input type, the controls that depend on the inputs follow.
// And the display brightness of the Display page's track bar.
#include "plugin/core/child.h"
#include "plugin/dispatch/dispatcher.h"

namespace plugin {

namespace {

// Positions of the digital inputs in the setpoint source lists, and the list's sizes with
// and without them.
constexpr int FirstDigitalInput = 23;
constexpr int DigitalInputs = 3;

}  // namespace

void TChild::UpdateDigitalInputs() {
    const bool usable = ComboBox11->ItemIndex() == 0 && ComboBox21->ItemIndex() == 0 &&
                        ComboBox15->ItemIndex() == 0 && ComboBox19->ItemIndex() == 0;
    platform::CheckBox* setpointBoxes[] = {
        CheckBox189, CheckBox190, CheckBox191, CheckBox192, CheckBox193, CheckBox194,
        CheckBox195, CheckBox196, CheckBox197, CheckBox198, CheckBox199, CheckBox200,
        CheckBox201, CheckBox202, CheckBox203, CheckBox204, CheckBox205, CheckBox206,
    };
    CheckBox136->setEnabled(usable);
    CheckBox137->setEnabled(usable);
    for (platform::CheckBox* box : setpointBoxes) box->setEnabled(usable);

    platform::ComboBox* sources[] = {ComboBox31, ComboBox33, ComboBox34, ComboBox35, ComboBox36, ComboBox37};
    if (usable) {
        if (ComboBox31->ItemCount() > 24) return;  // the inputs are still in the lists
        for (platform::ComboBox* combo : sources) {
            const int item = combo->ItemIndex();
            QStringList items = combo->Items();
            for (int k = 0; k < DigitalInputs; ++k)
                items.insert(FirstDigitalInput + k, QStringLiteral("Digital%1").arg(k + 1));
            combo->setItems(items);  // a typed "Register: " text stays as it is
            if (item >= FirstDigitalInput) combo->setItemIndex(item + DigitalInputs);
        }
        return;
    }
    if (ComboBox31->ItemCount() < 26) return;  // already without the inputs
    // A setpoint driven by a digital input shows "OFF" (in the window only); one whose source
    // is a register read directly keeps showing it.
    for (platform::ComboBox* combo : sources) {
        const int item = combo->ItemIndex();
        if (item >= FirstDigitalInput && item < FirstDigitalInput + DigitalInputs) combo->setItemIndex(0);
    }
    for (platform::ComboBox* combo : sources) {
        const int item = combo->ItemIndex();
        const QString text = combo->Text();
        QStringList items = combo->Items();
        for (int k = DigitalInputs - 1; k >= 0; --k) items.removeAt(FirstDigitalInput + k);
        combo->setItems(items);
        if (item >= FirstDigitalInput + DigitalInputs)
            combo->setItemIndex(item - DigitalInputs);
        else if (item < 0)
            combo->setText(text);
    }
    for (platform::CheckBox* box : setpointBoxes) box->setChecked(false);
}

// The brightness the user chose; no read-back. A position the dispatcher has just shown is
// the meter's own value: it is not written back.
void TChild::Brightness(platform::Component*) {
    if (profile_.brightnessGuarded && Updating) return;
    if (dispatcher_->busy()) return;
    const bool before = Updating;
    Updating = true;
    SendCommand(QStringLiteral("SW148,%1").arg(TrackBar1->Position()));
    Updating = before && !profile_.brightnessGuarded;
}

}  // namespace plugin
