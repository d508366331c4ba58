// Live-value polling, the meter clock, and the page changes that start and stop them.
#include <gtest/gtest.h>

#include <QDateTime>

#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

const QStringList StatusReads = {"SR163*", "SR151*", "SR152*", "SR148*"};

class PluginPolling : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        // Completing the initial read first leaves the window as it is after a read; clearing sent
        // right after keeps that read's commands out of every test's expectations.
        completeRead();
        host.sent.clear();
    }
    // Fires Timer1 by hand for exactly one poll cycle, so the tests never wait on the real
    // interval.
    void tick() { child->Timer1->fire(); }
};

// After the initial read both timers hold a 500 ms interval but stay disabled until a box or a
// page change starts them.
TEST_F(PluginPolling, OpeningTheWindowDoesNotStartPolling) {
    EXPECT_FALSE(child->Timer1->Enabled());
    EXPECT_FALSE(child->Timer2->Enabled());
    EXPECT_EQ(child->Timer1->Interval(), 500);
    EXPECT_EQ(child->Timer2->Interval(), 500);
    EXPECT_EQ(child->PageControl1->ActivePageIndex(), 0);
}

// Click toggles the box, and either way the timer is enabled; nothing goes to the host until the
// timer fires.
TEST_F(PluginPolling, TickingABoxStartsPolling) {
    child->CheckBox9->Click();
    EXPECT_TRUE(child->Timer1->Enabled());
    child->Timer1->setEnabled(false);
    child->CheckBox9->Click();  // unticking starts it as well
    EXPECT_TRUE(child->Timer1->Enabled());
    EXPECT_TRUE(host.sent.isEmpty());
}

// Each case sets which boxes are ticked and lists the reads one cycle sends: the ticked values
// first, then the four status reads.
TEST_F(PluginPolling, ACycleReadsTheTickedValuesThenTheStatus) {
    const struct {
        std::vector<platform::CheckBox*> ticked;
        QStringList reads;
    } cases[] = {
        {{}, {}},
        {{child->CheckBox7}, {"SR2*"}},
        {{child->CheckBox208, child->CheckBox12, child->CheckBox8},  // read in the table's order
         {"SR3*", "SR39*", "SR13*"}},
        {{child->CheckBox7, child->CheckBox8, child->CheckBox9, child->CheckBox10, child->CheckBox12,
          child->CheckBox13, child->CheckBox14, child->CheckBox15, child->CheckBox207, child->CheckBox208},
         {"SR2*", "SR3*", "SR4*", "SR5*", "SR39*", "SR40*", "SR16*", "SR17*", "SR12*", "SR13*"}},
    };
    platform::Label* labels[] = {child->Label107, child->Label108, child->Label111, child->Label112,
                                 child->Label113, child->Label114, child->Label115, child->Label116,
                                 child->Label158, child->Label290};
    // boxes[i] and labels[i] belong together; the check below pairs them by index, so both arrays
    // must keep the same order.
    platform::CheckBox* boxes[] = {
        child->CheckBox7,  child->CheckBox8,  child->CheckBox9,  child->CheckBox10,  child->CheckBox12,
        child->CheckBox13, child->CheckBox14, child->CheckBox15, child->CheckBox207, child->CheckBox208};
    for (const auto& c : cases) {
        for (auto* b : boxes) b->setChecked(false);
        // Every label is set to "123" so the cycle's effect shows: a ticked label keeps it until
        // an answer arrives, and an unticked one is blanked to "-----".
        for (auto* l : labels) l->setCaption("123");
        for (auto* b : c.ticked) b->setChecked(true);
        host.sent.clear();
        tick();
        // Reads follow the table's order, not the order the boxes were ticked: ticking 208, 12, 8
        // sends SR3, SR39, SR13.
        EXPECT_EQ(host.sent, c.reads + StatusReads);
        for (int i = 0; i < 10; ++i) {
            const bool ticked = std::find(c.ticked.begin(), c.ticked.end(), boxes[i]) != c.ticked.end();
            EXPECT_EQ(labels[i]->Caption(), ticked ? "123" : "-----") << i;
        }
    }
}

// A backlog above 20 skips the cycle and doubles the interval; 20 or less polls at the
// interval reached, which only grows, and stops growing at 64 s.
TEST_F(PluginPolling, BacklogThrottlesPolling) {
    // Enabled first so each step can check that throttling never stops the timer.
    child->Timer1->setEnabled(true);
    const struct {
        int backlog;
        bool sent;
        int interval;
    } steps[] = {{20, true, 500},    {21, false, 1000},  {100, false, 2000}, {0, true, 2000},
                 {20, true, 2000},   {21, false, 4000},  {21, false, 8000},  {21, false, 16000},
                 {21, false, 32000}, {21, false, 64000}, {21, false, 64000}, {3, true, 64000}};
    // Traced: backlog 21 at 500 ms skips the cycle and sets 1000, then 100 sets 2000; backlog 0
    // polls and keeps 2000; doubling from 32000 gives 64000, and one more skip leaves 64000.
    for (const auto& s : steps) {
        host.backlog = s.backlog;
        host.sent.clear();
        tick();
        EXPECT_EQ(host.sent.isEmpty(), !s.sent) << s.backlog;
        EXPECT_EQ(child->Timer1->Interval(), s.interval) << s.backlog;
        EXPECT_TRUE(child->Timer1->Enabled());
    }
}

// With pollIntervalReset, two skipped ticks at backlog 50 raise 500 to 1000 and then 2000, and the
// next tick that polls, at backlog 4, drops it back to 500.
TEST_F(PluginPolling, SeriesMResetsTheIntervalWhenItPolls) {
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.pollIntervalReset = true;
    open(profile);
    host.backlog = 50;
    tick();
    tick();
    EXPECT_EQ(child->Timer1->Interval(), 2000);
    host.backlog = 4;
    tick();
    EXPECT_EQ(child->Timer1->Interval(), 500);
    // Only the status reads are sent, since no box is ticked and the skipped ticks sent nothing.
    EXPECT_EQ(host.sent, StatusReads);
}

// Not live (a file opened with no port): ticking a box starts the timer, the first tick
// stops it and still sends one cycle, answered from the image.
TEST_F(PluginPolling, WithoutALiveMeterTheFirstTickStopsPolling) {
    // portOpen and live both false put the window in the state of a file opened with no port;
    // open() makes a fresh window under that host.
    host.portOpen = false;
    host.live = false;
    open(plugintest::cedarBProfile());
    // SR2 is answered from image index 34, so 777 stands as register 2's stored value.
    receive("34*777");  // register 2 in the image
    completeRead();
    child->Label107->setCaption("?");
    child->CheckBox7->Click();
    ASSERT_TRUE(child->Timer1->Enabled());
    QStringList answered;
    // These dispatcher cases are replaced so the test records what the cycle answers from the
    // image instead of running the usual handlers.
    for (int index : {34, 195, 183, 184, 180})
        child->dispatcher().setCase(index, [&answered, index](plugin::TChild&, const QString& v) {
            answered << QStringLiteral("%1*%2").arg(index).arg(v);
        });
    tick();
    EXPECT_FALSE(child->Timer1->Enabled());
    // The ticked value comes back as 777 and the status indexes come back empty, all from the
    // image; the host gets no command.
    EXPECT_EQ(answered, QStringList({"34*777", "195*", "183*", "184*", "180*"}));
    EXPECT_TRUE(host.sent.isEmpty());
}

// Pins the window's Now so clock writes and the shown time do not depend on the PC clock.
class PluginClock : public PluginPolling {
  protected:
    void SetUp() override {
        PluginPolling::SetUp();
        child->Now = [] { return QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)); };
    }
};

TEST_F(PluginClock, SetClockWritesThePcTimeThenReadsItBack) {
    child->Button8->Click();
    // Seven writes go out, seconds to year, then the same seven registers are read back; 31 Dec
    // 2009 is a Thursday, written as weekday 5, and the year is written as 9.
    EXPECT_EQ(host.sent, QStringList({"SW213,59*", "SW214,59*", "SW215,23*", "SW216,5*", "SW217,31*",
                                      "SW218,12*", "SW219,9*", "SR213*", "SR214*", "SR215*", "SR216*",
                                      "SR217*", "SR218*", "SR219*"}));
}

TEST_F(PluginClock, WeekdaysAndYearsAsTheMeterCountsThem) {
    const struct {
        QDate date;
        QTime time;
        QStringList writes;
    } cases[] = {
        {{2012, 1, 1},
         {0, 0, 0},
         {"SW213,0*", "SW214,0*", "SW215,0*", "SW216,1*", "SW217,1*", "SW218,1*", "SW219,12*"}},
        {{2000, 6, 3},
         {7, 5, 9},
         {"SW213,9*", "SW214,5*", "SW215,7*", "SW216,7*", "SW217,3*", "SW218,6*", "SW219,0*"}},
    };
    for (const auto& c : cases) {
        // Capturing c by reference is fine here because SetClock calls Now before the loop moves
        // on.
        child->Now = [&] { return QDateTime(c.date, c.time); };
        host.sent.clear();
        child->SetClock(nullptr);
        // Only the first seven commands, the writes, are checked; the read-backs follow them.
        EXPECT_EQ(host.sent.mid(0, 7), c.writes) << c.date.toString().toStdString();
    }
}

// A Timer2 tick always shows the PC time in Label270, but sends SR213 only when the meter is live.
TEST_F(PluginClock, ClockTickShowsThePcTimeAndAsksTheMeter) {
    const struct {
        bool live;
        QStringList reads;
    } cases[] = {{true, {"SR213*"}}, {false, {}}};
    for (const auto& c : cases) {
        host.live = c.live;
        host.sent.clear();
        child->Label270->setCaption("");
        child->Timer2->fire();
        EXPECT_EQ(child->Label270->Caption(), "23:59:59 Thursday, 31 Dec 2009");
        EXPECT_EQ(host.sent, c.reads);
    }
}

// Page 12 runs only the clock and reads all seven clock registers when live; page 0 runs only
// polling; with no live meter neither timer runs, and pages 10, 5 and 15 stop both.
TEST_F(PluginClock, PageChangesStartAndStopTheTimers) {
    const QStringList clockReads = {"SR213*", "SR214*", "SR215*", "SR216*", "SR217*", "SR218*", "SR219*"};
    const struct {
        int page;
        bool live;
        bool poll, clock;
        QStringList reads;
    } cases[] = {
        {12, true, false, true, clockReads}, {0, true, true, false, {}},   {12, false, false, true, {}},
        {0, false, false, false, {}},        {10, true, false, false, {}}, {5, true, false, false, {}},
        {15, true, false, false, {}},
    };
    for (const auto& c : cases) {
        // Both timers start enabled in each case, so a stop made by the page change shows.
        child->Timer1->setEnabled(true);
        child->Timer2->setEnabled(true);
        host.live = c.live;
        host.sent.clear();
        child->PageControl1->userSelect(c.page);
        SCOPED_TRACE(c.page);
        EXPECT_EQ(child->PageControl1->ActivePageIndex(), c.page);
        EXPECT_EQ(child->Timer1->Enabled(), c.poll);
        EXPECT_EQ(child->Timer2->Enabled(), c.clock);
        EXPECT_EQ(host.sent, c.reads);
    }
}

// Showing the logging page, also from code (which raises no page change), stops both timers.
TEST_F(PluginClock, ShowingTheLoggingPageStopsBothTimers) {
    const struct { int from; } cases[] = {{0}, {12}, {15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        host.live = true;
        child->PageControl1->setActivePageIndex(c.from);
        child->Timer1->setEnabled(true);
        child->Timer2->setEnabled(true);
        host.sent.clear();
        // Setting the page from code raises no page change, yet both timers stop, so showing page
        // 10 stops them on its own.
        child->PageControl1->setActivePageIndex(10);
        EXPECT_EQ(child->PageControl1->ActivePageIndex(), 10);
        EXPECT_FALSE(child->Timer1->Enabled());
        EXPECT_FALSE(child->Timer2->Enabled());
        EXPECT_TRUE(host.sent.isEmpty());
    }
    // Another page shown from code raises nothing: the timers stay as they are.
    child->Timer1->setEnabled(true);
    child->PageControl1->setActivePageIndex(5);
    EXPECT_TRUE(child->Timer1->Enabled());
}

TEST_F(PluginClock, LeavingTheLoggingPageStopsTheClock) {
    child->Timer2->setEnabled(true);
    child->Timer1->setEnabled(true);
    // Asserted first because calling an empty OnExit handler would throw instead of failing the
    // test.
    ASSERT_TRUE(child->TabSheet10->OnExit);
    child->TabSheet10->OnExit(child->TabSheet10);
    // Leaving the logging page stops the clock timer only; polling keeps running.
    EXPECT_FALSE(child->Timer2->Enabled());
    EXPECT_TRUE(child->Timer1->Enabled());
}

}  // namespace
