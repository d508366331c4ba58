/*
 * Builds the tables that tie named edit handlers to control events, and sets those handlers on a
 * form. referenceEditBindings holds the fixed table; deliverableEditBindings filters it by the
 * profile, renames its controls for this form and appends the profile's additions;
 * checkEditBindings verifies every listed control exists and carries the event; AttachEditHandlers
 * then copies each registered handler into the event member of its controls. eventOf decides which
 * component types carry which event, so checking and binding accept the same controls.
 */
#include "plugin/core/edit_bindings.h"

#include "platform/errors.h"
#include "platform/form.h"
#include "plugin/core/child.h"

namespace plugin {

// The range is inclusive: ("CheckBox", 119, 130) gives CheckBox119 to CheckBox130, twelve names;
// from greater than to gives an empty list.
QStringList controlNames(const char* prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return out;
}

// Names come in the listed order, and a repeated number gives a repeated name.
QStringList controlNames(const char* prefix, std::initializer_list<int> numbers) {
    QStringList out;
    for (int i : numbers) out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return out;
}

namespace {

constexpr auto Click = EditEvent::OnClick;
constexpr auto Change = EditEvent::OnChange;

}  // namespace

// The handlers are registered with the window by the code of their pages; a handler that is
// not registered leaves its controls unbound (TChild::PendingEditHandlers lists such
// handlers). The comment over each group names the page's code.
const std::vector<EditBinding>& referenceEditBindings() {
    // Built once on the first call as a function-local static, so the returned reference stays
    // valid for the rest of the program. A handler may have several rows, one per event kind, as
    // Chnl1MeasurementChange has for ComboBox11's OnChange and the RadioButtons' OnClick.
    static const std::vector<EditBinding> table = {
        // front-panel access matrix
        {"Reg705", Click, controlNames("CheckBox", 119, 130)},
        {"Reg706", Click, controlNames("CheckBox", 100, 111) + controlNames("CheckBox", {118})},
        {"Reg707", Click,
         controlNames("CheckBox", {18}) + controlNames("CheckBox", 93, 99) +
             controlNames("CheckBox", 112, 117)},
        // display brightness
        {"Brightness", Change, {"TrackBar1"}},
        // live-value polling
        {"PollEnable", Click,
         controlNames("CheckBox", 7, 10) + controlNames("CheckBox", 12, 15) +
             controlNames("CheckBox", {207, 208})},
        // digital input pins
        {"RGroupOnClick", Click, controlNames("RadioGroup", 1, 3)},
        // input pages
        {"Chnl1Processing", Change, {"ComboBox14"}},
        {"Chnl1MeasurementChange", Change, {"ComboBox11"}},
        {"Chnl1MeasurementChange", Click, controlNames("RadioButton", 11, 18)},
        {"Chnl2Processing", Change, {"ComboBox24"}},
        {"Chnl2MeasurementChange", Change, {"ComboBox21"}},
        {"Chnl2MeasurementChange", Click, controlNames("RadioButton", 21, 28)},
        {"Chnl3Processing", Change, {"ComboBox18"}},
        {"Chnl3MeasurementChange", Change, {"ComboBox15"}},
        {"Chnl3MeasurementChange", Click, controlNames("RadioButton", 31, 38)},
        {"Chnl4Processing", Change, {"ComboBox26"}},
        {"Chnl4MeasurementChange", Change, {"ComboBox19"}},
        {"Chnl4MeasurementChange", Click, controlNames("RadioButton", 41, 48)},
        {"SampleRateChange", Change, {"ComboBox1", "ComboBox55"}},
        {"LinTableResult", Click, controlNames("CheckBox", {133, 136, 140, 142, 147, 154})},
        {"LinTableChnl1", Click, controlNames("CheckBox", {2, 137, 138, 145, 148, 152})},
        {"LinTableChnl2", Click, controlNames("CheckBox", {134, 144, 149, 151, 158})},
        {"LinTableChnl3", Click, controlNames("CheckBox", {132, 139, 146, 150})},
        {"LinTableChnl4", Click, controlNames("CheckBox", {135, 143, 153, 157})},
        // data logging and printing
        {"LogBufferChange", Change, {"ComboBox89"}},
        {"LogStampChange", Change, {"ComboBox90"}},
        {"LogStampChange", Click, {"CheckBox69"}},
        {"LogTrigger", Click, controlNames("RadioButton", 1, 6)},
        // source selectors
        {"SourceChange", Change, controlNames("ComboBox", 56, 59)},
        {"SPSourceChange", Change, controlNames("ComboBox", {31, 33, 34, 35, 36, 37})},
        // setpoints page
        {"SPModeChange", Change, controlNames("ComboBox", 43, 48)},
        {"SPActivationChange", Change, controlNames("ComboBox", 49, 54)},
        {"SPInhibitClick", Click, controlNames("CheckBox", {131, 141, 155, 156, 159, 160})},
        {"SPDelayChange", Change, controlNames("ComboBox", 67, 72)},
        {"ChangeTimerResolution", Click, controlNames("RadioGroup", 5, 10)},
        {"SPDelayInvertChange", Click, controlNames("CheckBox", 56, 61)},
        {"SPTrackingChange", Change, controlNames("ComboBox", {32, 38, 39, 40, 41, 42})},
        {"SPTrackingResetClick", Click, controlNames("CheckBox", 26, 43)},
        {"SPLogClick", Click, controlNames("CheckBox", 50, 55)},
        // data logging and printing
        {"PrintLogClick", Click, controlNames("CheckBox", {72, 75, 78, 80, 81, 82, 84, 85, 86, 87, 88, 89})},
        // setpoints page
        {"SPPrintClick", Click, controlNames("CheckBox", 44, 49)},
        {"SPFlashClick", Click, controlNames("CheckBox", 62, 67)},
        {"SPLatchChange", Change, controlNames("ComboBox", 73, 78)},
        {"SPLatchClick", Click, controlNames("CheckBox", {19, 20, 22, 23, 24, 25})},
        {"ResetValueChange", Change, controlNames("ComboBox", 80, 85)},
        {"ResetConstChange", Change, controlNames("ComboBox", 97, 102)},
        // input pages
        {"AutoZeroEnabled", Click, controlNames("CheckBox", {5, 90, 91, 92, 209})},
        {"AutoZeroManual", Click, controlNames("CheckBox", 222, 226)},
        // serial port settings
        {"RadioGroup4Click", Click, {"RadioGroup4"}},
        {"CommsChange", Change, {"ComboBox93", "ComboBox94"}},
        // program button
        {"OnDemandChange", Change, {"ComboBox103", "ComboBox104"}},
    };
    return table;
}

std::vector<EditBinding> deliverableEditBindings(const ModelProfile& profile) {
    std::vector<EditBinding> out;
    // Each row is taken by value, so removals and renaming change only the copy, never the shared
    // reference table.
    for (EditBinding b : referenceEditBindings()) {
        // A handler the profile does not publish loses all its rows here, before any removal is
        // looked at.
        if (!profile.publishes(b.handler)) continue;
        for (const BindingRemoval& removal : profile.bindingRemovals) {
            if (removal.handler != b.handler) continue;
            // A removal is matched by handler alone, not by event: an empty control list empties
            // every row of that handler, and a listed control leaves each of its rows.
            if (removal.controls.isEmpty()) b.controls.clear();
            for (const QString& c : removal.controls) b.controls.removeAll(c);
        }
        // The table names the reference form's controls; the binding follows this form.
        for (QString& c : b.controls) c = profile.formName(c);
        // A row emptied by removals is dropped, so the later check and attach never meet a row
        // without controls.
        if (!b.controls.isEmpty()) out.push_back(b);
    }
    // Additions are appended as they stand: the publishes test, the removals and formName are not
    // applied to them.
    for (const EditBinding& b : profile.bindingAdditions) out.push_back(b);
    return out;
}

namespace {

// The event member a binding sets, or null when the component has no such event.
platform::NotifyEvent* eventOf(platform::Component* c, EditEvent event) {
    // OnClick is accepted on any Control; OnChange only on a ComboBox, TrackBar or Edit, tried in
    // that order; OnExit on any WinControl. A null component fails every dynamic_cast and so gives
    // null.
    switch (event) {
        case EditEvent::OnClick:
            if (auto* control = dynamic_cast<platform::Control*>(c)) return &control->OnClick;
            return nullptr;
        case EditEvent::OnChange:
            if (auto* combo = dynamic_cast<platform::ComboBox*>(c)) return &combo->OnChange;
            if (auto* bar = dynamic_cast<platform::TrackBar*>(c)) return &bar->OnChange;
            if (auto* edit = dynamic_cast<platform::Edit*>(c)) return &edit->OnChange;
            return nullptr;
        case EditEvent::OnExit:
            if (auto* win = dynamic_cast<platform::WinControl*>(c)) return &win->OnExit;
            return nullptr;
    }
    // Reached only for a value outside the three enumerators.
    return nullptr;
}

const char* eventName(EditEvent e) {
    switch (e) {
        case EditEvent::OnClick:
            return "OnClick";
        case EditEvent::OnChange:
            return "OnChange";
        case EditEvent::OnExit:
            return "OnExit";
    }
    return "";
}

}  // namespace

void checkEditBindings(const platform::Form& form, const std::vector<EditBinding>& bindings) {
    for (const EditBinding& b : bindings) {
        for (const QString& name : b.controls) {
            // The check stops at the first failure, so one error names one control even when
            // several are wrong.
            platform::Component* c = form.FindComponent(name);
            if (!c)
                throw platform::Error(
                    QStringLiteral("%1: the handler %2 is bound to %3, which the form lacks")
                        .arg(form.className(), b.handler, name));
            // The control exists but its type lacks the event, e.g. an OnChange row naming a
            // CheckBox.
            if (!eventOf(c, b.event))
                throw platform::Error(QStringLiteral("%1: %2 (%3) has no %4 event for the handler %5")
                                          .arg(form.className(), name, c->kind(),
                                               QLatin1String(eventName(b.event)), b.handler));
        }
    }
}

void bindEditHandler(const platform::Form& form, const QString& control, EditEvent event,
                     const std::function<void(platform::Component*)>& handler) {
    // A control the form lacks gives a null component, for which eventOf returns null, so nothing
    // is set. Otherwise the assignment replaces whatever handler the event held.
    if (platform::NotifyEvent* slot = eventOf(form.FindComponent(control), event)) *slot = handler;
}

// ---- TChild ---------------------------------------------------------------------------------

bool TChild::AttachEditHandlers() {
    // A binding whose handler is not in editHandlers_ is skipped, leaving its controls without a
    // handler; running this again rebinds the same handlers.
    for (const EditBinding& b : bindings_) {
        auto it = editHandlers_.find(b.handler);
        if (it == editHandlers_.end()) continue;
        for (const QString& name : b.controls) bindEditHandler(*this, name, b.event, it->second);
    }
    // The result is true whether or not any handler was bound.
    return true;
}

}  // namespace plugin
