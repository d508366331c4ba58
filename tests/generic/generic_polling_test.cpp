// The generic window's live values and meter clock: the poll cycle of the Display page, the
// timers by page, and setting the meter clock from the PC's.
#include "generic_fixture.h"

namespace {

using generictest::GenericWindowTest;

// Each test starts from a window that is live with its edit handlers bound; goLiveWithHandlers has
// already cleared what the start-up sent, so host.sent holds only what the test itself causes.
class GenericPolling : public GenericWindowTest {
  protected:
    void SetUp() override {
        GenericWindowTest::SetUp();
        goLiveWithHandlers();
    }
    platform::CheckBox* box(const char* name) { return control<platform::CheckBox>(name); }
};

// A tick reads the ticked boxes' registers first (SR2 for CheckBox7, SR13 for CheckBox3) and then
// always ends with SR163 and SR152. Until replies arrive, the labels of the ticked values still
// show dashes.
TEST_F(GenericPolling, ACycleReadsTheTickedValuesThenAnnunciatorsAndInputs) {
    box("CheckBox7")->setChecked(true);
    box("CheckBox3")->setChecked(true);  // Valley
    host.sent.clear();
    child->Timer1->fire();
    EXPECT_EQ(sent(), (QStringList{"SR2", "SR13", "SR163", "SR152"}));
    EXPECT_EQ(control<platform::Label>("Label20")->Caption(), "-----");
    EXPECT_EQ(control<platform::Label>("Label116")->Caption(), "-----");
}

TEST_F(GenericPolling, NoBoxTickedReadsOnlyTheStatesAndEveryLabelShowsDashes) {
    // The value of register 34 arrives, but no box is ticked, so every live label below must still
    // show dashes.
    receive("34*12345");  // shown only while its box is ticked
    child->Timer1->fire();
    EXPECT_EQ(sent(), (QStringList{"SR163", "SR152"}));
    for (const char* label : {"Label107", "Label108", "Label111", "Label112", "Label113", "Label114",
                              "Label115", "Label116", "Label20", "Label21"})
        EXPECT_EQ(control<platform::Label>(label)->Caption(), "-----") << label;
}

TEST_F(GenericPolling, EveryTickFollowsTheHostsLiveFlagWhateverTheBacklog) {
    // Even a send backlog of 50 neither skips the poll nor stops the timer. Only the host's live
    // flag going false turns Timer1 off, and it does so at the next tick.
    host.backlog = 50;
    child->Timer1->setEnabled(true);
    child->Timer1->fire();
    EXPECT_TRUE(child->Timer1->Enabled());
    EXPECT_EQ(sent(), (QStringList{"SR163", "SR152"}));
    host.live = false;
    child->Timer1->fire();
    EXPECT_FALSE(child->Timer1->Enabled());
}

TEST_F(GenericPolling, ABoundPollBoxStartsPolling) {
    // With handlers bound, ticking a poll box only starts Timer1. Nothing is read until the timer
    // fires.
    child->Timer1->setEnabled(false);
    box("CheckBox9")->Click();
    EXPECT_TRUE(child->Timer1->Enabled());
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(GenericPolling, TheCalibrationPageRunsTheClockAndReadsTheMeterTime) {
    // Selecting the clock page swaps the timers: Timer1 stops and Timer2 starts. It also reads the
    // seven clock registers 213 to 219 once.
    child->PageControl1->userSelect(generic::TChild::ClockPage);
    EXPECT_FALSE(child->Timer1->Enabled());
    EXPECT_TRUE(control<platform::Timer>("Timer2")->Enabled());
    EXPECT_EQ(sent(), (QStringList{"SR213", "SR214", "SR215", "SR216", "SR217", "SR218", "SR219"}));
    host.sent.clear();
    // Now is pinned so that the caption can be checked. Each Timer2 tick shows the PC's time and
    // reads only register 213.
    child->Now = [] { return QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)); };
    control<platform::Timer>("Timer2")->fire();
    EXPECT_EQ(control<platform::Label>("Label270")->Caption(), "23:59:59 Thursday, 31 Dec 2009");
    EXPECT_EQ(sent(), QStringList{"SR213"});
    child->PageControl1->userSelect(0);
    EXPECT_FALSE(control<platform::Timer>("Timer2")->Enabled());
    EXPECT_TRUE(child->Timer1->Enabled());
}

TEST_F(GenericPolling, SetMeterTimeWritesThePcClockThenReadsItBack) {
    // 23:59:59 on Thursday, 31 Dec 2009 goes out as seconds 59 to 213, minutes 59 to 214, hour 23
    // to 215, 5 to 216 for the Thursday, day 31 to 217, month 12 to 218 and the year as 9 to 219.
    // All seven registers are then read back in the same order.
    child->Now = [] { return QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)); };
    control<platform::Button>("Button8")->Click();
    EXPECT_EQ(sent(),
              (QStringList{"SW213,59", "SW214,59", "SW215,23", "SW216,5", "SW217,31", "SW218,12", "SW219,9",
                           "SR213", "SR214", "SR215", "SR216", "SR217", "SR218", "SR219"}));
}

}  // namespace
