// The edit handlers the window binds in code once the meter's values have arrived (at the
// model ID entry of the macro table, index 2082; Birch 2083), so that the replies of the
// initial read set the controls without anything being written back. The form description
// binds the rest (editors, source combos, format combos, trailing characters).
#include "plugin/core/edit_bindings.h"

#include "platform/form.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using plugin::EditBinding;
using plugin::EditEvent;

namespace {

QStringList names(const char* prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return out;
}

QStringList names(const char* prefix, std::initializer_list<int> numbers) {
    QStringList out;
    for (int i : numbers) out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return out;
}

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
        {"Reg705", ClickEvent, names("CheckBox", 119, 130)},
        {"Reg706", ClickEvent, names("CheckBox", 100, 111) + names("CheckBox", {118})},
        {"Reg707", ClickEvent,
         names("CheckBox", {18}) + names("CheckBox", 93, 99) + names("CheckBox", 112, 117)},
        // display brightness
        {"Brightness", ChangeEvent, {"TrackBar1"}},
        // live-value polling
        {"PollEnable", ClickEvent, names("CheckBox", 7, 10) + names("CheckBox", 12, 15)},
        // digital input pins
        {"RGroupOnClick", ClickEvent, names("RadioGroup", 1, 3)},
        // input pages
        {"Chnl1Processing", ChangeEvent, {"ComboBox14"}},
        {"Chnl1MeasurementChange", ChangeEvent, {"ComboBox11"}},
        {"Chnl1MeasurementChange", ClickEvent, names("RadioButton", 11, 18)},
        {"Chnl2Processing", ChangeEvent, {"ComboBox24"}},
        {"Chnl2MeasurementChange", ChangeEvent, {"ComboBox21"}},
        {"Chnl2MeasurementChange", ClickEvent, names("RadioButton", 21, 28)},
        {"Chnl3Processing", ChangeEvent, {"ComboBox18"}},
        {"Chnl3MeasurementChange", ChangeEvent, {"ComboBox15"}},
        {"Chnl3MeasurementChange", ClickEvent, names("RadioButton", 31, 38)},
        {"Chnl4Processing", ChangeEvent, {"ComboBox26"}},
        {"Chnl4MeasurementChange", ChangeEvent, {"ComboBox19"}},
        {"Chnl4MeasurementChange", ClickEvent, names("RadioButton", 41, 48)},
        {"SampleRateChange", ChangeEvent, {"ComboBox1"}},
        {"LinTableResult", ClickEvent, names("CheckBox", {133, 136, 140, 142, 147, 154})},
        {"LinTableChnl1", ClickEvent, names("CheckBox", {2, 137, 138, 145, 148, 152})},
        {"LinTableChnl2", ClickEvent, names("CheckBox", {134, 144, 149, 151, 158})},
        // (channels 3 and 4 have one table box each here: the core's disabled boxes are absent)
        {"LinTableChnl3", ClickEvent, {"CheckBox146"}},
        {"LinTableChnl4", ClickEvent, {"CheckBox157"}},
        // data logging and printing
        {"LogBufferChange", ChangeEvent, {"ComboBox89"}},
        {"LogStampChange", ChangeEvent, {"ComboBox90"}},
        {"LogStampChange", ClickEvent, {"CheckBox69"}},
        {"LogTrigger", ClickEvent, names("RadioButton", 1, 6)},
        {"LogRegister", ClickEvent, names("CheckBox", {5, 90, 91, 92})},
        // setpoints page
        {"SPSourceChange", ChangeEvent, names("ComboBox", {31, 33, 34, 35, 36, 37})},
        {"SPModeChange", ChangeEvent, names("ComboBox", 43, 48)},
        {"SPActivationChange", ChangeEvent, names("ComboBox", 49, 54)},
        {"SPInhibitClick", ClickEvent, names("CheckBox", {131, 141, 155, 156, 159, 160})},
        {"SPDelayChange", ChangeEvent, names("ComboBox", 67, 72)},
        {"SPDelayInvertChange", ClickEvent, names("CheckBox", 56, 61)},
        {"SPTrackingChange", ChangeEvent, names("ComboBox", {32, 38, 39, 40, 41, 42})},
        {"SPTrackingResetClick", ClickEvent, names("CheckBox", 26, 43) + names("CheckBox", 50, 55)},
        {"PrintLogClick", ClickEvent, names("CheckBox", {72, 75, 78, 80, 81, 82, 84, 85, 86, 87, 88, 89})},
        {"SPPrintClick", ClickEvent, names("CheckBox", 44, 49)},
        {"SPFlashClick", ClickEvent, names("CheckBox", 62, 67)},
        {"SPLatchChange", ChangeEvent, names("ComboBox", 73, 78)},
        {"SPLatchClick", ClickEvent, names("CheckBox", {19, 20, 22, 23, 24, 25})},
        {"ResetValueChange", ChangeEvent, names("ComboBox", 80, 85)},
        {"ResetValueExit", ExitEvent, names("ComboBox", 80, 85)},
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
