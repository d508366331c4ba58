// The edit handlers the window binds in code once the meter's values have arrived (at the
// model ID entry of the macro table, index 2082; Birch 2083), so that the replies of the
// initial read set the controls without anything being written back. The form description
// binds the rest (editors, source combos, format combos, trailing characters).
#include "plugin/core/edit_bindings.h"

#include "platform/form.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using plugin::controlNames;
using plugin::EditBinding;
using plugin::EditEvent;

namespace {

constexpr auto ClickEvent = EditEvent::OnClick;
constexpr auto ChangeEvent = EditEvent::OnChange;
constexpr auto ExitEvent = EditEvent::OnExit;

}  // namespace

// The core window's table with the family's differences: no polling boxes 207 and 208, no
// sample rate on ComboBox55 (Birch's Display 2 source), no auto-zero, reset-constant,
// on-demand, serial-port, timer-resolution or source-combo bindings; the setpoints' "Log"
// boxes take the reset-word handler, the logged-register boxes LogRegister, and the "Print"
// boxes the family's own print handler (bit 7 of the control word).
const std::vector<EditBinding>& TChild::EditBindings() {
    static const std::vector<EditBinding> table = {
        // front-panel access matrix
        {"Reg705", ClickEvent, controlNames("CheckBox", 119, 130)},
        {"Reg706", ClickEvent, controlNames("CheckBox", 100, 111) + controlNames("CheckBox", {118})},
        {"Reg707", ClickEvent,
         controlNames("CheckBox", {18}) + controlNames("CheckBox", 93, 99) +
             controlNames("CheckBox", 112, 117)},
        // display brightness
        {"Brightness", ChangeEvent, {"TrackBar1"}},
        // live-value polling
        {"PollEnable", ClickEvent, controlNames("CheckBox", 7, 10) + controlNames("CheckBox", 12, 15)},
        // digital input pins
        {"RGroupOnClick", ClickEvent, controlNames("RadioGroup", 1, 3)},
        // input pages
        {"Chnl1Processing", ChangeEvent, {"ComboBox14"}},
        {"Chnl1MeasurementChange", ChangeEvent, {"ComboBox11"}},
        {"Chnl1MeasurementChange", ClickEvent, controlNames("RadioButton", 11, 18)},
        {"Chnl2Processing", ChangeEvent, {"ComboBox24"}},
        {"Chnl2MeasurementChange", ChangeEvent, {"ComboBox21"}},
        {"Chnl2MeasurementChange", ClickEvent, controlNames("RadioButton", 21, 28)},
        {"Chnl3Processing", ChangeEvent, {"ComboBox18"}},
        {"Chnl3MeasurementChange", ChangeEvent, {"ComboBox15"}},
        {"Chnl3MeasurementChange", ClickEvent, controlNames("RadioButton", 31, 38)},
        {"Chnl4Processing", ChangeEvent, {"ComboBox26"}},
        {"Chnl4MeasurementChange", ChangeEvent, {"ComboBox19"}},
        {"Chnl4MeasurementChange", ClickEvent, controlNames("RadioButton", 41, 48)},
        {"SampleRateChange", ChangeEvent, {"ComboBox1"}},
        {"LinTableResult", ClickEvent, controlNames("CheckBox", {133, 136, 140, 142, 147, 154})},
        {"LinTableChnl1", ClickEvent, controlNames("CheckBox", {2, 137, 138, 145, 148, 152})},
        {"LinTableChnl2", ClickEvent, controlNames("CheckBox", {134, 144, 149, 151, 158})},
        // (channels 3 and 4 have one table box each here: the core's disabled boxes are absent)
        {"LinTableChnl3", ClickEvent, {"CheckBox146"}},
        {"LinTableChnl4", ClickEvent, {"CheckBox157"}},
        // data logging and printing
        {"LogBufferChange", ChangeEvent, {"ComboBox89"}},
        {"LogStampChange", ChangeEvent, {"ComboBox90"}},
        {"LogStampChange", ClickEvent, {"CheckBox69"}},
        {"LogTrigger", ClickEvent, controlNames("RadioButton", 1, 6)},
        {"LogRegister", ClickEvent, controlNames("CheckBox", {5, 90, 91, 92})},
        // display rounding of each source (the format combos are bound by the form)
        {"FormatDisplay", ChangeEvent, controlNames("ComboBox", {8, 13, 23, 17, 25, 3, 6, 29})},
        // setpoints page
        {"SPSourceChange", ChangeEvent, controlNames("ComboBox", {31, 33, 34, 35, 36, 37})},
        {"SPModeChange", ChangeEvent, controlNames("ComboBox", 43, 48)},
        {"SPActivationChange", ChangeEvent, controlNames("ComboBox", 49, 54)},
        {"SPInhibitClick", ClickEvent, controlNames("CheckBox", {131, 141, 155, 156, 159, 160})},
        {"SPDelayChange", ChangeEvent, controlNames("ComboBox", 67, 72)},
        {"SPDelayInvertChange", ClickEvent, controlNames("CheckBox", 56, 61)},
        {"SPTrackingChange", ChangeEvent, controlNames("ComboBox", {32, 38, 39, 40, 41, 42})},
        {"SPTrackingResetClick", ClickEvent,
         controlNames("CheckBox", 26, 43) + controlNames("CheckBox", 50, 55)},
        {"PrintLogClick", ClickEvent,
         controlNames("CheckBox", {72, 75, 78, 80, 81, 82, 84, 85, 86, 87, 88, 89})},
        {"SPPrintClick", ClickEvent, controlNames("CheckBox", 44, 49)},
        {"SPFlashClick", ClickEvent, controlNames("CheckBox", 62, 67)},
        {"SPLatchChange", ChangeEvent, controlNames("ComboBox", 73, 78)},
        {"SPLatchClick", ClickEvent, controlNames("CheckBox", {19, 20, 22, 23, 24, 25})},
        {"ResetValueChange", ChangeEvent, controlNames("ComboBox", 80, 85)},
        {"ResetValueExit", ExitEvent, controlNames("ComboBox", 80, 85)},
    };
    return table;
}

// Binding sets each control's event to the handler: binding again (the entry arrives on
// every read) replaces the handler with itself, so a control never carries it twice.
bool TChild::AttachEditHandlers() {
    for (const EditBinding& b : EditBindings()) {
        const platform::Handler* h = PublishedHandler(b.handler);
        if (!h || !std::holds_alternative<platform::NotifyEvent>(*h)) continue;
        const auto& handler = std::get<platform::NotifyEvent>(*h);
        for (const QString& name : b.controls) plugin::bindEditHandler(*this, name, b.event, handler);
    }
    return true;
}

QStringList TChild::PendingEditHandlers() const {
    QStringList pending;
    for (const EditBinding& b : EditBindings()) {
        const platform::Handler* h = PublishedHandler(b.handler);
        if ((!h || !std::holds_alternative<platform::NotifyEvent>(*h)) && !pending.contains(b.handler))
            pending << b.handler;
    }
    return pending;
}

}  // namespace older_family
