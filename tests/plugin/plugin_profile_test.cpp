// Model profiles: the CedarB profile as shipped, the differences other deliverables carry,
// and the binding table of the edit handlers.
#include <gtest/gtest.h>

#include <QFile>
#include <set>

#include "platform/errors.h"
#include "plugin/core/edit_bindings.h"
#include "plugin_fixture.h"

namespace {

// Reads the shipped CedarB profile as UTF-8 text for the tests that edit it. A file that does not
// open records a failure, and the empty text then also fails every replaceOnce on it.
QString cedarBText() {
    QFile f(plugintest::cedarBProfilePath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// Replaces the one occurrence of a piece of the profile text; a piece that is not there (or
// is there more than once) fails the test, so an edit of the shipped profile cannot leave
// a case untested.
void replaceOnce(QString& text, const QString& piece, const QString& by) {
    // The count check records a failure but does not stop the test. The replace still runs, so a
    // piece found twice is changed in both places, and a piece not found leaves the text
    // unchanged.
    EXPECT_EQ(text.count(piece), 1) << "in the profile text: " << piece.toStdString();
    text.replace(piece, by);
}

// Checks the profile the fixture loads from the shipped file, item by item. A change to any value
// in that file fails here first.
TEST(PluginProfile, CedarBAsShipped) {
    const plugin::ModelProfile& p = plugintest::cedarBProfile();
    EXPECT_EQ(p.deliverable, "CedarB");
    EXPECT_EQ(p.series, QChar('C'));
    EXPECT_EQ(p.variant, plugin::Variant::B);
    EXPECT_EQ(p.codeLine, plugin::CodeLineKind::CedarB);
    EXPECT_EQ(p.dispatcher, plugin::DispatcherKind::Reference);
    EXPECT_EQ(p.readCompleteIndex, 813);
    EXPECT_EQ(p.highestIndex, 6176);
    EXPECT_EQ(p.typedRegisterClamp, 255);
    EXPECT_EQ(p.downloadBound, 806);
    EXPECT_EQ(p.brightnessCaption, "Brightness");
    EXPECT_EQ(p.brightnessMax, 7);
    EXPECT_EQ(p.printStringEditorWidth, 250);
    EXPECT_EQ(p.helpFile, "Cedar.hlp");
    EXPECT_FALSE(p.pollIntervalReset);
    EXPECT_TRUE(p.dataTableGrows);
    EXPECT_TRUE(p.pieces.linFileRunsOn);
    EXPECT_EQ(p.serialAddressLabel, "Label515");
    EXPECT_TRUE(p.formPath.endsWith("/TChild.yaml"));
    // The number of read commands the profile yields for the initial read. It depends on the read
    // ranges and the skip list, so a change to either changes this count.
    EXPECT_EQ(p.initialReadCommands().size(), 949);
}

// Items of other deliverables the profile must be able to carry.
TEST(PluginProfile, OtherDeliverablesDifferences) {
    // Builds a profile that differs in every item another deliverable may change. Each item is a
    // single textual edit of the shipped CedarB text, parsed under a MapleA path.
    QString text = cedarBText();
    replaceOnce(text, "deliverable: CedarB", "deliverable: MapleA");
    replaceOnce(text, "series: C", "series: M");
    replaceOnce(text, "variant: B", "variant: A");
    replaceOnce(text, "code_line: cedarb", "code_line: series_variant");
    replaceOnce(text, "typed_register_clamp: 255", "typed_register_clamp: 244");
    replaceOnce(text, "download_bound: 806", "download_bound: 803");
    replaceOnce(text, "{caption: Brightness, max: 7, guarded: true}",
                "{caption: Brightness, max: 3, guarded: false}");
    replaceOnce(text, "{width: 250, height: 160}", "{width: 240, height: 160}");
    replaceOnce(text, "poll_interval_reset: false", "poll_interval_reset: true");
    replaceOnce(text, "data_table_grows: true", "data_table_grows: false");
    replaceOnce(text, "serial_address_label: Label515", "serial_address_label: Label724");
    replaceOnce(text, "  bargraph: false", "  bargraph: true");
    // Removes one read-range entry with its newline, so no blank list item is left behind.
    // Together with the register clamp, this gives the 853 read commands checked below.
    replaceOnce(text, "  - {from: 2049, to: 2144}\n", "");
    // A range such as 202-209 stands for every index from 202 to 209.
    replaceOnce(text, "intake_indexes: {add: [], remove: []}",
                "intake_indexes: {add: [131, 132, 202-209, 238-244, 252, 258], remove: [795, 796]}");
    replaceOnce(text, "dispatcher_indexes: {add: [], remove: []}",
                "dispatcher_indexes: {add: [131-133, 171, 252], remove: [238-244, 258, 758, 845]}");
    replaceOnce(
        text, "handlers: {add: [], lack: []}",
        "handlers: {add: [BargraphDisplay, BargraphScaling, ChangeSegmentColor, ConstrainCentreZero], "
        "lack: [AutoZeroManual, ResetConstChange]}");
    replaceOnce(
        text, "edit_bindings: {add: [], remove: []}",
        "edit_bindings:\n  add:\n    - {handler: ResetValueExit, event: OnExit, controls: [ComboBox80]}\n"
        "    - {handler: BargraphScaling, event: OnChange, controls: [ComboBox95]}\n"
        "  remove:\n    - {handler: OnDemandChange, controls: [ComboBox103]}\n");
    replaceOnce(text, "source_lists: reference", "source_lists: shifted");
    replaceOnce(text, "reset_constant_combos: reference", "reset_constant_combos: absent");
    replaceOnce(text, "octal_editor: octal", "octal_editor: decimal");
    // The length "digits+1" parses to lengthFromDigits set with a length of 1. A trailing value is
    // either a combo name or a per-tag map of source numbers, such as {763: 7}.
    replaceOnce(text, "numeric_editors: {remove: [], set: []}",
                "numeric_editors:\n  remove: [150, 758-762]\n  set:\n"
                "    - {tags: [99, 100], limit: ConstrainLong, filter: ValidateFloat, length: digits+1, "
                "trailing: ComboBox92}\n"
                "    - {tags: [763, 764], limit: ConstrainWord, filter: ValidatePos, length: 5, trailing: "
                "{763: 7}}\n");
    // The form path is resolved in the profile's own directory: "/x/MapleA/profile.yaml" gives
    // "/x/MapleA/TChild.yaml".
    const plugin::ModelProfile p = plugin::parseModelProfile(text, "/x/MapleA/profile.yaml");
    EXPECT_EQ(p.series, QChar('M'));
    EXPECT_EQ(p.variant, plugin::Variant::A);
    EXPECT_EQ(p.codeLine, plugin::CodeLineKind::SeriesVariant);
    EXPECT_EQ(p.typedRegisterClamp, 244);
    EXPECT_EQ(p.downloadBound, 803);
    EXPECT_EQ(p.brightnessMax, 3);
    EXPECT_FALSE(p.brightnessGuarded);
    EXPECT_EQ(p.printStringEditorWidth, 240);
    EXPECT_EQ(p.sourceLists, plugin::SourceListMapping::Shifted);
    EXPECT_EQ(p.resetConstantCombos, plugin::ResetConstantCombos::Absent);
    EXPECT_EQ(p.octalEditor, plugin::OctalEditor::Decimal);
    // The range 758-762 is expanded to its five indexes and joined with the single index 150.
    EXPECT_EQ(p.numericEditors.remove, std::set<int>({150, 758, 759, 760, 761, 762}));
    ASSERT_EQ(p.numericEditors.set.size(), 2u);
    EXPECT_EQ(p.numericEditors.set[0].tags, std::set<int>({99, 100}));
    EXPECT_TRUE(p.numericEditors.set[0].lengthFromDigits);
    EXPECT_EQ(p.numericEditors.set[0].length, 1);
    EXPECT_EQ(p.numericEditors.set[0].trailing.combo, "ComboBox92");
    EXPECT_EQ(p.numericEditors.set[1].limit, "ConstrainWord");
    EXPECT_EQ(p.numericEditors.set[1].length, 5);
    EXPECT_EQ(p.numericEditors.set[1].trailingByTag.at(763).source, 7);
    EXPECT_TRUE(p.pollIntervalReset);
    EXPECT_FALSE(p.dataTableGrows);
    EXPECT_TRUE(p.pieces.bargraph);
    EXPECT_EQ(p.formPath, "/x/MapleA/TChild.yaml");
    EXPECT_EQ(p.initialReadCommands().size(), 853);  // SRA..SRX, SR1..SR831 without 722 and 727
    // 205 falls in the added range 202-209, and 795 is in the remove list. 161 is in neither list
    // and still applies when the second argument is true.
    EXPECT_TRUE(p.intakeIndexes.applies(205, false));
    EXPECT_FALSE(p.intakeIndexes.applies(795, true));
    EXPECT_TRUE(p.intakeIndexes.applies(161, true));
    // 240 lies in the removed dispatcher range 238-244.
    EXPECT_FALSE(p.dispatcherIndexes.applies(240, true));
    EXPECT_TRUE(p.publishes("BargraphScaling", false));
    EXPECT_FALSE(p.publishes("AutoZeroManual"));

    // The deliverable table is the reference table with the profile's lacking handlers and
    // removals taken out and its additions appended. ComboBox103 is removed from OnDemandChange,
    // which leaves only ComboBox104, and the last addition, BargraphScaling, ends the table.
    const std::vector<plugin::EditBinding> table = plugin::deliverableEditBindings(p);
    std::set<QString> handlers;
    QStringList onDemand;
    for (const auto& b : table) {
        handlers.insert(b.handler);
        if (b.handler == "OnDemandChange") onDemand += b.controls;
    }
    EXPECT_FALSE(handlers.count("AutoZeroManual"));
    EXPECT_FALSE(handlers.count("ResetConstChange"));
    EXPECT_TRUE(handlers.count("ResetValueExit"));
    EXPECT_EQ(onDemand, QStringList({"ComboBox104"}));
    EXPECT_EQ(table.back().handler, "BargraphScaling");
}

// Each case breaks the shipped text with a single edit. The parser must throw a platform::Error
// whose text contains the expected message and starts with the path passed in, followed by a
// colon, so a fault always names its file.
TEST(PluginProfile, FaultsNameTheItem) {
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"series: C", "series: Q", "series must be C, H, L or M"},
        {"variant: B", "variant: D", "variant must be A, B, C or base"},
        {"code_line: cedarb", "code_line: other", "code_line must be"},
        {"code_line: cedarb", "code_line: cedarb\ndispatcher: sideways",
         "dispatcher must be reference or base_model"},
        {"download_bound: 806", "download_bound: lots", "'download_bound' must be a whole number"},
        {"help_file: Cedar.hlp\n", "", "'help_file' is missing"},
        {"data_table_grows: true", "data_table_grows: maybe", "must be true or false"},
        {"lin_file_runs_on: true", "lin_file_runs_on: often", "must be true or false"},
        {"{from: 2049, to: 2144}", "{from: 2049, to: X}",
         "a read range runs from a register up to one of its kind"},
        {"skip: [722, 727]", "skip: [727-722]", "bad index or range '727-722'"},
        {"highest_index: 6176", "highest_index: 6176\nspare: 1", "unknown item 'spare'"},
        {"edit_bindings: {add: [], remove: []}",
         "edit_bindings: {add: [{handler: X, event: OnHover, controls: [A]}]}", "unknown event 'OnHover'"},
        {"source_lists: reference", "source_lists: sideways", "source_lists must be reference or shifted"},
        {"octal_editor: octal", "octal_editor: hex", "octal_editor must be octal, decimal or absent"},
        {"numeric_editors: {remove: [], set: []}",
         "numeric_editors: {set: [{tags: [6], limit: ConstrainLong, filter: ValidateFloat, length: "
         "digits+x}]}",
         "'length' is a number or digits+<number>"},
        {"numeric_editors: {remove: [], set: []}",
         "numeric_editors: {set: [{tags: [6], limit: ConstrainLong, filter: ValidateFloat, length: 3, "
         "trailing: 12}]}",
         "12 is not a source number"},
        {"highest_index: 6176", "highest_index: 6176\nform_names: [ComboBox95]",
         "form_names must map reference names to form names"},
        {"highest_index: 6176",
         "highest_index: 6176\nform_names: {ComboBox95: ComboBox96, ComboBox97: ComboBox96}",
         "form_names: ComboBox96 given twice"},
    };
    for (const auto& c : cases) {
        QString text = cedarBText();
        replaceOnce(text, c.from, c.to);
        try {
            plugin::parseModelProfile(text, "CedarB/profile.yaml");
            // ADD_FAILURE records the failure without stopping, so every remaining case still
            // runs.
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const platform::Error& e) {
            EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
            EXPECT_TRUE(e.text().startsWith("CedarB/profile.yaml:")) << e.text().toStdString();
        }
    }
}

// Without a dispatcher item, the dispatcher follows the code line: cedarb gives Reference and
// base_model gives BaseModel. An explicit dispatcher item overrides this in either direction.
TEST(PluginProfile, TheDispatcherFollowsTheCodeLineUnlessNamed) {
    const struct {
        const char* to;
        plugin::DispatcherKind kind;
    } rows[] = {
        {"code_line: cedarb", plugin::DispatcherKind::Reference},
        {"code_line: base_model", plugin::DispatcherKind::BaseModel},
        {"code_line: cedarb\ndispatcher: base_model", plugin::DispatcherKind::BaseModel},
        {"code_line: base_model\ndispatcher: reference", plugin::DispatcherKind::Reference},
    };
    for (const auto& r : rows) {
        QString text = cedarBText();
        replaceOnce(text, "code_line: cedarb", r.to);
        EXPECT_EQ(plugin::parseModelProfile(text, "CedarB/profile.yaml").dispatcher, r.kind) << r.to;
    }
}

// The reference binding table: 46 handlers on 268 control events (the "Resolution" groups of
// all six setpoints among them), every control on the CedarB form.
TEST(PluginBindings, ReferenceTable) {
    // Each control of a binding counts as one event, so summing the controls over all bindings
    // gives the 268 events.
    const auto& table = plugin::referenceEditBindings();
    std::set<QString> handlers;
    int events = 0;
    for (const auto& b : table) {
        handlers.insert(b.handler);
        events += b.controls.size();
    }
    EXPECT_EQ(handlers.size(), 46u);
    EXPECT_EQ(events, 268);
    // The shipped CedarB profile adds and removes nothing, so its table must match the reference
    // table binding for binding, in the same order.
    const auto cedarB = plugin::deliverableEditBindings(plugintest::cedarBProfile());
    ASSERT_EQ(cedarB.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(cedarB[i].controls, table[i].controls);
}

class PluginBindingsOnForm : public plugintest::ChildTest {};

// Before the read completes only the form's own bindings exist: a poll box sends nothing
// and starts nothing; afterwards it starts polling.
TEST_F(PluginBindingsOnForm, HandlersAreBoundWhenTheReadCompletes) {
    // Clicking the poll box before the read completes must leave the timer off, because the edit
    // handlers are not bound yet. CheckBox19 having no OnClick confirms that.
    child->CheckBox207->Click();
    EXPECT_FALSE(child->Timer1->Enabled());
    EXPECT_FALSE(child->CheckBox19->OnClick);
    // completeRead binds the handlers, so the same click now enables the timer. Starting polling
    // still queues nothing for the host.
    completeRead();
    child->CheckBox207->Click();
    EXPECT_TRUE(child->Timer1->Enabled());
    EXPECT_TRUE(host.sent.isEmpty());
}

// Every handler of the binding table is registered by its page, and a handler registered
// again is bound by the next completion (a re-read binds again).
TEST_F(PluginBindingsOnForm, EveryHandlerIsBoundAndARereadBindsAgain) {
    completeRead();
    // After a completion, no registered handler is left waiting to be bound.
    EXPECT_EQ(child->PendingEditHandlers(), QStringList());
    for (const auto& [control, bound] : std::vector<std::pair<platform::Control*, bool>>{
             {child->CheckBox119, bool(child->CheckBox119->OnClick)},
             {child->ComboBox43, bool(child->ComboBox43->OnChange)},
             {child->ComboBox93, bool(child->ComboBox93->OnChange)},
             {child->RadioGroup4, bool(child->RadioGroup4->OnClick)}})
        EXPECT_TRUE(bound) << qPrintable(control->Name());

    int clicks = 0;
    // Registering a counting handler under an existing name takes effect only at the next
    // completion. UploadFromMeter starts the re-read that completeRead then finishes.
    child->registerEditHandler("SPInhibitClick", [&](platform::Component*) { ++clicks; });
    child->UploadFromMeter();
    completeRead();
    child->CheckBox131->Click();
    child->CheckBox141->Click();
    // CheckBox131 and CheckBox141 are both bound to SPInhibitClick, so each click counts once,
    // giving 2.
    EXPECT_EQ(clicks, 2);
}

// The fixture's default profile sets the bar maximum to 7. Reopening with an edited profile must
// apply the new maximum to the bar and the caption to its parent group box.
TEST_F(PluginBindingsOnForm, ProfileAppliesBrightnessSteps) {
    EXPECT_EQ(child->TrackBar1->Max(), 7);
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.brightnessMax = 3;
    profile.brightnessCaption = "Contrast";
    open(profile);
    EXPECT_EQ(child->TrackBar1->Max(), 3);
    auto* group = dynamic_cast<platform::GroupBox*>(child->TrackBar1->Parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Caption(), "Contrast");
}

// An added binding naming ComboBox105, which the form does not have, must make open throw an error
// that names the control.
TEST_F(PluginBindingsOnForm, ABindingToAControlTheFormLacksIsALoadError) {
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.bindingAdditions.push_back({"OnDemandChange", plugin::EditEvent::OnChange, {"ComboBox105"}});
    try {
        open(profile);
        ADD_FAILURE() << "loaded";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.text().contains("ComboBox105")) << e.text().toStdString();
    }
}

}  // namespace
