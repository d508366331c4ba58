// The case groups of the reference dispatcher that a profile shows another way: what the
// controls show for the same replies under the reference form and the group's other forms,
// on the CedarB window with the profile item changed.
#include <gtest/gtest.h>

#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

namespace {

class PluginDispatcherCaseForms : public plugintest::ChildTest {
  protected:
    void SetUp() override {}

    // The CedarB window with one case group in another form, live.
    void openWith(const char* group, const char* form) {
        plugin::ModelProfile profile = plugintest::cedarBProfile();
        profile.dispatcherCases.forms[QString::fromLatin1(group)] = QString::fromLatin1(form);
        open(profile);
        completeRead();
        host.sent.clear();
    }

    QStringList captions(std::initializer_list<platform::RadioButton*> buttons) const {
        QStringList out;
        for (platform::RadioButton* b : buttons) out << (b->Visible() ? b->Caption() : QString());
        return out;
    }
};

// A "Real Time Clock" on channel 3 (register 134 digit 2 = 4): the timers form shows four
// buttons and checks them by digits 0-3; the reference shows buttons 1, 2, 5 and 6.
TEST_F(PluginDispatcherCaseForms, ClockTimersShowFourButtonsCheckedByDigit) {
    const struct {
        const char* form;
        QStringList shown;
        int checkedBy3;  // the button that sub-type digit 3 checks (0: none)
    } cases[] = {
        {"timers", {"Hrs:Min:Sec", "Hrs:Min", "Up Timer (1 second)", "Down Timer (1 second)", "", ""}, 4},
        {"reference", {"Hrs:Min:Sec", "Hrs:Min", "", "", "Up Timer (1 second)", "Down Timer (1 second)"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        openWith("clock_timers", c.form);
        receive("166*043");
        ASSERT_EQ(child->ComboBox15->ItemIndex(), 4);
        EXPECT_EQ(captions({child->RadioButton31, child->RadioButton32, child->RadioButton33,
                            child->RadioButton34, child->RadioButton35, child->RadioButton36}),
                  c.shown);
        platform::RadioButton* buttons[] = {child->RadioButton31, child->RadioButton32, child->RadioButton33,
                                            child->RadioButton34};
        for (int b = 0; b < 4; ++b) EXPECT_EQ(buttons[b]->Checked(), b + 1 == c.checkedBy3) << b + 1;
        EXPECT_TRUE(host.sent.isEmpty());
    }
}

// The display and output sources: "name_only" leaves the combo to the intake.
TEST_F(PluginDispatcherCaseForms, SourcesNameOnlyLeavesTheCombo) {
    openWith("sources", "name_only");
    child->SetSourceCombo(child->ComboBox2, "255");
    const int before = child->ComboBox2->ItemIndex();
    receive("202*253");
    EXPECT_EQ(child->ComboBox2->ItemIndex(), before);
    EXPECT_EQ(child->Label490->Caption(), "Channel 1");

    openWith("sources", "reference");
    receive("202*253");
    EXPECT_EQ(child->ComboBox2->Text(), "Channel 1");
    EXPECT_EQ(child->Label490->Caption(), "Channel 1");
}

// The totaliser sources: "enabling_only" enables by the combo the intake set; "no_reformat"
// sets the combo and enables; neither touches the cut-off shown.
TEST_F(PluginDispatcherCaseForms, TotaliserSourceFormsKeepTheCutOff) {
    const struct {
        const char* form;
        bool comboFollows;  // the combo shows the reply's source
        bool enabled;       // the sample and cut-off after "Channel 1" was shown and "0" arrives
    } cases[] = {{"enabling_only", false, true}, {"no_reformat", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        openWith("totaliser_sources", c.form);
        child->SetSourceCombo(child->ComboBox87, "253");
        child->Label39->setCaption("12.5x");
        receive("208*0");
        EXPECT_EQ(child->ComboBox87->ItemIndex() == 0, c.comboFollows);
        EXPECT_EQ(child->Label509->Enabled(), c.enabled);
        EXPECT_EQ(child->Label39->Enabled(), c.enabled);
        EXPECT_EQ(child->Label39->Caption(), "12.5x");
    }
}

// The logged registers: "enabling_only" leaves the combo as the intake set it.
TEST_F(PluginDispatcherCaseForms, LoggedRegistersEnablingOnlyLeavesTheCombo) {
    openWith("logged_registers", "enabling_only");
    child->SetSourceCombo(child->ComboBox57, "0");
    ASSERT_EQ(child->ComboBox57->ItemIndex(), 0);
    child->dispatcher().run(756, QStringLiteral("255"));  // the case alone, without the intake
    EXPECT_EQ(child->ComboBox57->ItemIndex(), 0);
    EXPECT_TRUE(host.sent.isEmpty());
}

}  // namespace
