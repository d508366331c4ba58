// The handlers the window publishes for its form description, and the run-time tables of
// the numeric editor (limit handlers and key filters by name).
#include "platform/errors.h"
#include "plugin/core/child.h"

namespace plugin {

using platform::Component;

// Keyed by name, so a later registration under the same name replaces the earlier one.
// checkNumericEditors looks rules up here by rule.limit.
void TChild::registerLimitHandler(const QString& name, platform::NotifyEvent handler) {
    limitHandlers_[name] = std::move(handler);
}

// Looked up by rule.filter in checkNumericEditors; a repeated name keeps only the last filter.
void TChild::registerKeyFilter(const QString& name, platform::KeyPressEvent filter) {
    keyFilters_[name] = std::move(filter);
}

// Kept by name, like the limit handlers and key filters; a second step under the same name
// replaces the first.
void TChild::registerRescaleStep(const QString& name, RescaleStep step) {
    rescaleSteps_[name] = std::move(step);
}

// The constructor calls this before load, so the form description finds these names when it binds
// them. It also calls it before checkNumericEditors, which reads the tables filled here.
void TChild::publishHandlers() {
    // Published only when the deliverable has the handler, so that a form description naming
    // one it lacks fails to load.
    auto notify = [this](const char* name, void (TChild::*fn)(Component*)) {
        // Each helper wraps a member function pointer in the matching event type, capturing this,
        // and skips names the profile does not publish.
        if (profile_.publishes(QLatin1String(name)))
            publish(QLatin1String(name), platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); }));
    };
    auto keyPress = [this](const char* name, void (TChild::*fn)(Component*, char&)) {
        if (profile_.publishes(QLatin1String(name)))
            publish(QLatin1String(name),
                    platform::KeyPressEvent([this, fn](Component* s, char& k) { (this->*fn)(s, k); }));
    };
    auto keyDown = [this](const char* name, void (TChild::*fn)(Component*, unsigned short&, unsigned)) {
        if (profile_.publishes(QLatin1String(name)))
            publish(QLatin1String(name),
                    platform::KeyEvent(
                        [this, fn](Component* s, unsigned short& k, unsigned sh) { (this->*fn)(s, k, sh); }));
    };

    // Source selectors.
    notify("SourceChange", &TChild::SourceChange);
    notify("SourceExit", &TChild::SourceExit);
    notify("SPSourceChange", &TChild::SPSourceChange);
    notify("SPSourceExit", &TChild::SPSourceExit);
    keyDown("TrapDel", &TChild::TrapDel);
    keyPress("IgnoreKeys", &TChild::IgnoreKeys);
    // In-place editors.
    notify("OnDblClickNumericEdit", &TChild::OnDblClickNumericEdit);
    keyDown("EditTrapDel", &TChild::EditTrapDel);
    notify("DblClickTextEdit", &TChild::DblClickTextEdit);
    keyPress("TextLabelKeyPress", &TChild::TextLabelKeyPress);
    notify("LabelEditExit", &TChild::LabelEditExit);
    notify("DblClickDelayTime", &TChild::DblClickDelayTime);
    keyDown("TimeLabelKeyDown", &TChild::TimeLabelKeyDown);
    keyPress("TimeLabelKeyPress", &TChild::TimeLabelKeyPress);
    notify("TimeLabelExit", &TChild::TimeLabelExit);
    notify("DblClickPrintString", &TChild::DblClickPrintString);
    keyPress("MemoKeyPress", &TChild::MemoKeyPress);
    notify("MemoExit", &TChild::MemoExit);
    notify("EnterCheckBox", &TChild::EnterCheckBox);
    notify("ExitCheckBox", &TChild::ExitCheckBox);
    keyPress("Tab", &TChild::Tab);
    notify("Brightness", &TChild::Brightness);

    // The numeric editor's key filters and limit handlers: published, and kept by name for
    // the editor's table.
    const struct {
        const char* name;
        void (TChild::*fn)(Component*, char&);
    } filters[] = {{"ValidateOctal", &TChild::ValidateOctal},
                   {"ValidatePos", &TChild::ValidatePos},
                   {"ValidateFloat", &TChild::ValidateFloat}};
    for (const auto& f : filters) {
        if (!profile_.publishes(QLatin1String(f.name))) continue;
        // ValidateOctal is left out when the profile has no octal editor, even if the profile
        // publishes it. A numeric editor rule naming it then fails checkNumericEditors.
        if (f.fn == &TChild::ValidateOctal && profile_.octalEditor == OctalEditor::Absent) continue;
        // The same member function is reached two ways: through the form by its published name,
        // and through keyFilters_ for the numeric editor's table.
        keyPress(f.name, f.fn);
        registerKeyFilter(QLatin1String(f.name),
                          [this, fn = f.fn](Component* s, char& k) { (this->*fn)(s, k); });
    }
    const struct {
        const char* name;
        void (TChild::*fn)(Component*);
    } limits[] = {
        {"ConstrainByte", &TChild::ConstrainByte},     {"ConstrainOctal", &TChild::ConstrainOctal},
        {"ConstrainWord", &TChild::ConstrainWord},     {"ConstrainLong", &TChild::ConstrainLong},
        {"ConstrainInt", &TChild::ConstrainInt},       {"ConstrainFloat", &TChild::ConstrainFloat},
        {"ConstrainWindup", &TChild::ConstrainWindup}, {"ConstrainCycleTime", &TChild::ConstrainCycleTime},
        {"ConstrainPD", &TChild::ConstrainPD},         {"ConstrainI", &TChild::ConstrainI},
        {"ConstrainWeek", &TChild::ConstrainWeek}};
    for (const auto& l : limits) {
        if (!profile_.publishes(QLatin1String(l.name))) continue;
        // ConstrainOctal follows the same rule as ValidateOctal: with no octal editor it is
        // neither published nor kept for the table.
        if (l.fn == &TChild::ConstrainOctal && profile_.octalEditor == OctalEditor::Absent) continue;
        notify(l.name, l.fn);
        // Only handlers registered here pass the limitHandlers_ check in checkNumericEditors.
        registerLimitHandler(QLatin1String(l.name), [this, fn = l.fn](Component* s) { (this->*fn)(s); });
    }

    // Handlers bound when the initial read completes.
    registerEditHandler("Brightness", [this](Component* s) { Brightness(s); });
    // These three go into editHandlers_ whatever the profile publishes. PendingEditHandlers
    // reports only binding handlers missing from that table.
    registerEditHandler("SourceChange", [this](Component* s) { SourceChange(s); });
    registerEditHandler("SPSourceChange", [this](Component* s) { SPSourceChange(s); });
}

// Every rule of the numeric editor's table names a limit handler and key filter this window
// has, and controls its form holds.
void TChild::checkNumericEditors() const {
    // Throws on the first mismatch, so one bad rule stops the check and the constructor. The
    // message reads, for example, "TChild: the numeric editor of tag 5 names the limit handler
    // ConstrainWord, which is not part of this build".
    auto fail = [this](const QString& what) {
        throw platform::Error(QStringLiteral("%1: the numeric editor %2").arg(className(), what));
    };
    for (const NumericEditorRule& rule : numericEditors_) {
        // The rule's first tag names it in every error message below.
        const int tag = *rule.tags.begin();
        if (!limitHandlers_.count(rule.limit))
            fail(QStringLiteral("of tag %1 names the limit handler %2, which is not part of this build")
                     .arg(tag)
                     .arg(rule.limit));
        if (!keyFilters_.count(rule.filter))
            fail(QStringLiteral("of tag %1 names the key filter %2, which is not part of this build")
                     .arg(tag)
                     .arg(rule.filter));
        // An empty combo name means the trailing character comes from no combo and is accepted.
        // Any other name must find a ComboBox on the built form.
        auto checkCombo = [&](const TrailingSource& t) {
            if (!t.combo.isEmpty() && !dynamic_cast<platform::ComboBox*>(FindComponent(t.combo)))
                fail(QStringLiteral("of tag %1 takes its trailing character from %2, which the form lacks")
                         .arg(tag)
                         .arg(t.combo));
        };
        checkCombo(rule.trailing);
        // Per-tag trailing sources are checked by the same rule as the rule's own trailing source.
        for (const auto& [t, source] : rule.trailingByTag) checkCombo(source);
        // Each caption a rule moves must be a Label the form holds, reported with the tag that
        // moves it.
        for (const auto& [t, name] : rule.captionByTag)
            if (!dynamic_cast<platform::Label*>(FindComponent(name)))
                fail(QStringLiteral("of tag %1 moves the caption %2, which the form lacks").arg(t).arg(name));
    }
}

}  // namespace plugin
