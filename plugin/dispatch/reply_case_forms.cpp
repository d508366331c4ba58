// The cases of the reference dispatcher that a deliverable's profile shows another way
// (ModelProfile::dispatcherCases): the base models' forms of some groups, and the variant C
// forms of the logging cases. As everywhere, a reply never writes and a case keeps its
// working values in locals.
#include <QTime>

#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/dispatch/reply_cases.h"

namespace plugin {

namespace {

const QString BaseModel = QStringLiteral("base_model");

// The meter time as the clock cells give it, or nothing when they make no time.
bool cellsMakeTime(const TChild& c) {
    const auto h = platform::tryStrToInt(c.imageCell(247));
    const auto m = platform::tryStrToInt(c.imageCell(246));
    const auto s = platform::tryStrToInt(c.imageCell(245));
    return h && m && s && QTime(*h, *m, *s).isValid();
}

// Variant C's logging code: the buffer item alone makes the logging controls usable (no
// memory test), and each logged-register combo is usable as the one before it (no
// time-stamp rule).
void variantCLogSlots(TChild& c) {
    const bool logging = c.ComboBox89->ItemIndex() > 0;
    for (platform::Control* control : std::initializer_list<platform::Control*>{
             c.ComboBox90, c.CheckBox69, c.ComboBox56, c.ComboBox57, c.ComboBox58, c.ComboBox59})
        control->setEnabled(logging);
    reply::showSetpointLogBoxes(c, logging);
}

}  // namespace

void installCaseForms(TChild& child, ReplyDispatcher& d) {
    const DispatcherCaseForms& forms = child.profile().dispatcherCases;

    if (forms.is("reset_words", BaseModel))
        installBaseModelCaseGroup(child, d, BaseModelCaseGroup::ResetWords);
    if (forms.is("destinations", BaseModel))
        installBaseModelCaseGroup(child, d, BaseModelCaseGroup::Destinations);
    if (forms.is("log_memory", BaseModel)) installBaseModelCaseGroup(child, d, BaseModelCaseGroup::LogMemory);
    if (forms.is("capture_band", BaseModel))
        installBaseModelCaseGroup(child, d, BaseModelCaseGroup::CaptureBand);
    if (forms.is("buttons", QStringLiteral("function_three")))
        installBaseModelCaseGroup(child, d, BaseModelCaseGroup::Buttons);

    if (forms.is("seconds", BaseModel)) {
        installBaseModelCaseGroup(child, d, BaseModelCaseGroup::Seconds);
        // Once the hours are in, a time the cells do not make shows a placeholder instead of
        // the last time shown.
        ReplyDispatcher::Body base = d.caseOf(245);
        d.setCase(245, [base](TChild& c, const QString& v) {
            if (!c.imageCell(247).isEmpty() && !cellsMakeTime(c))
                c.Label272->setCaption(QStringLiteral("--:--:--"));
            base(c, v);
        });
    }

    if (forms.is("log_buffer", QStringLiteral("variant_c")) && d.caseOf(169)) {
        ReplyDispatcher::Body reference = d.caseOf(169);
        d.setCase(169, [reference](TChild& c, const QString& v) {
            reference(c, v);
            variantCLogSlots(c);
        });
    }

    const QString logged = forms.of("logged_registers");
    if (logged == QLatin1String("enabling_only")) {
        installBaseModelCaseGroup(child, d, BaseModelCaseGroup::LoggedRegisterEnabling);
    } else if (logged == QLatin1String("combos_only")) {
        const struct {
            int index;
            platform::ComboBox* TChild::*combo;
        } loggedSlots[] = {{755, &TChild::ComboBox56},
                           {756, &TChild::ComboBox57},
                           {757, &TChild::ComboBox58},
                           {758, &TChild::ComboBox59}};
        // The fourth logged register, which enables nothing after it, takes the same form.
        for (const auto& s : loggedSlots)
            if (d.caseOf(s.index))
                d.setCase(s.index,
                          [combo = s.combo](TChild& c, const QString& v) { c.SetSourceCombo(c.*combo, v); });
    }

    if (forms.is("memory", QStringLiteral("capacity_label")) && d.caseOf(845)) {
        ReplyDispatcher::Body reference = d.caseOf(845);
        d.setCase(845, [reference](TChild& c, const QString& v) {
            reference(c, v);
            if (reply::integer(v) == 0) return;
            if (c.MemoryRowLabel) c.MemoryRowLabel->setCaption(QStringLiteral("Logging Capacity"));
        });
    }
}

}  // namespace plugin
