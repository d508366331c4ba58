// Quick edits of one shared code word while the meter's replies come in between: a reply to a
// read of the word queued before a later write of it is stale and moves neither the cached
// word nor the controls, so every edit starts from the newest word and the meter ends with
// all of them. The window never waits for a read-back that cannot come: it takes every reply
// again once the host's queue is empty, the port is closed or an upload starts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "end_to_end_fixture.h"
#include "plugin_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;

class PluginQuickEdits : public plugintest::EndToEndTest {
  protected:
    // Setpoint 1's control word (register 193, 16 in the map: Hysteresis, timer OFF): the
    // timer to Pulse, the display flash on.
    void pickPulse() { control<platform::ComboBox>("ComboBox67")->userSelect(3); }
    void clickFlash() { control<platform::CheckBox>("CheckBox62")->Click(); }

    std::function<void()> choose(const char* combo, int item) {
        return [=, this] { control<platform::ComboBox>(combo)->userSelect(item); };
    }
    std::function<void()> pick(const char* group, int item) {
        return [=, this] { control<platform::RadioGroup>(group)->userSelect(item); };
    }
    std::function<void()> click(const char* box) {
        return [=, this] { control<platform::CheckBox>(box)->Click(); };
    }

    QString shown(const char* name, Shown what) {
        return plugintest::readControl(childForm()->FindComponent(name), what);
    }

    // Waits until the host has nothing left to send.
    bool settled() {
        return waitFor([&] { return frame->SendQueueCount() == 0; }, 10000);
    }
};

struct ShownValue {
    const char* control;
    Shown what;
    const char* text;
};

TEST_F(PluginQuickEdits, ThreeEditsOfOneWordAllReachTheMeterWhateverTheRepliesTiming) {
    const QList<QByteArray> controlWord = {"SW193,19*", "SR193*",    "SW193,27*",
                                           "SR193*",    "SW193,91*", "SR193*"};
    const struct {
        const char* what;
        int reg;
        const char* mapValue;  // the word before the edits
        std::function<void()> edits[3];
        int replyDelayMs;  // every reply of the meter waits this long
        int dropNth;       // the nth read of the word from the edits on gets no reply (0: none)
        // The third edit is made once the host's queue holds no more than this many commands
        // (2: the first read-back, with the first word, has been taken in).
        int queueBeforeThird;
        QList<QByteArray> received;  // the meter's commands from the first edit on
        const char* meterWord;
        std::vector<ShownValue> shownAfter;
    } cases[] = {
        // Setpoint 1's control word: the timer to Pulse, the display flash on, the timer
        // resolution to 1 mS.
        {"control word, the first read-back between the second and third edit",
         193,
         "16",
         {choose("ComboBox67", 3), click("CheckBox62"), pick("RadioGroup5", 1)},
         0,
         0,
         2,
         controlWord,
         "91",
         {{"ComboBox67", Shown::Item, "3"},
          {"CheckBox62", Shown::Checked, "1"},
          {"RadioGroup5", Shown::Item, "1"}}},
        {"control word, all three queued before any reply",
         193,
         "16",
         {choose("ComboBox67", 3), click("CheckBox62"), pick("RadioGroup5", 1)},
         0,
         0,
         6,
         controlWord,
         "91",
         {{"ComboBox67", Shown::Item, "3"},
          {"CheckBox62", Shown::Checked, "1"},
          {"RadioGroup5", Shown::Item, "1"}}},
        {"control word, late replies, the first read-back in between",
         193,
         "16",
         {choose("ComboBox67", 3), click("CheckBox62"), pick("RadioGroup5", 1)},
         60,
         0,
         2,
         controlWord,
         "91",
         {{"ComboBox67", Shown::Item, "3"},
          {"CheckBox62", Shown::Checked, "1"},
          {"RadioGroup5", Shown::Item, "1"}}},
        // The host asks again for the lost reply: the read is received twice.
        {"control word, the first read-back lost and asked for again",
         193,
         "16",
         {choose("ComboBox67", 3), click("CheckBox62"), pick("RadioGroup5", 1)},
         0,
         1,
         2,
         {"SW193,19*", "SR193*", "SR193*", "SW193,27*", "SR193*", "SW193,91*", "SR193*"},
         "91",
         {{"ComboBox67", Shown::Item, "3"},
          {"CheckBox62", Shown::Checked, "1"},
          {"RadioGroup5", Shown::Item, "1"}}},
        // Setpoint 1's reset word (24 in the map): print, log, then a reset on break (which
        // reads the reset destination and constant again).
        {"reset word, the first read-back between the second and third edit",
         775,
         "24",
         {click("CheckBox44"), click("CheckBox50"), click("CheckBox38")},
         0,
         0,
         2,
         {"SW775,152*", "SR775*", "SW775,216*", "SR775*", "SW775,218*", "SR775*", "SR185*", "SR115*"},
         "218",
         {{"CheckBox44", Shown::Checked, "1"},
          {"CheckBox50", Shown::Checked, "1"},
          {"CheckBox38", Shown::Checked, "1"}}},
        // Channel 1's input code (register 131, "000" in the map): 50 Hz rejection, the
        // 10 ms rate, then the input type.
        {"code text, the first read-back between the second and third edit",
         131,
         "000",
         {choose("ComboBox1", 1), choose("ComboBox55", 1), choose("ComboBox11", 1)},
         0,
         0,
         2,
         {"SW131,100*", "SR131*", "SW131,300*", "SR131*", "SW131,310*", "SR131*"},
         "310",
         {{"ComboBox1", Shown::Item, "1"},
          {"ComboBox55", Shown::Item, "1"},
          {"ComboBox11", Shown::Item, "1"}}},
    };
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reg = QString::number(c.reg);
        // The word back to the map's value, as the window shows it.
        child()->SendCommand(QStringLiteral("SW%1,%2").arg(reg, QLatin1String(c.mapValue)));
        child()->SendCommand(QStringLiteral("SR") + reg);
        ASSERT_TRUE(settled());
        sim.clearTraffic();
        sim.setReplyDelay(c.replyDelayMs);
        if (c.dropNth) sim.dropReply(c.dropNth, "SR" + reg.toLatin1() + '*');

        c.edits[0]();
        c.edits[1]();
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() <= c.queueBeforeThird; }, 10000));
        c.edits[2]();
        ASSERT_TRUE(settled());
        metersim::MeterSim::pump(50);
        sim.clearFaults();

        EXPECT_EQ(testsupport::windowCommands(sim.commands()), c.received);
        EXPECT_EQ(sim.registerValue(c.reg), c.meterWord);
        for (const ShownValue& v : c.shownAfter) EXPECT_EQ(shown(v.control, v.what), v.text) << v.control;
    }
}

// A read of the word long after the edits is the meter's word again, whatever happened to
// the edits' read-backs.
TEST_F(PluginQuickEdits, AfterALostReadBackTheWindowStillTakesTheMetersWord) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    sim.dropReply(2, "SR193*");  // the second edit's read-back, asked for again by the host
    pickPulse();
    clickFlash();
    ASSERT_TRUE(settled());
    EXPECT_EQ(sim.registerValue(193), "27");

    sim.setRegister(193, QStringLiteral("16"));  // changed at the meter's keys
    child()->SendCommand(QStringLiteral("SR193"));
    ASSERT_TRUE(settled());
    metersim::MeterSim::pump(50);
    EXPECT_EQ(plugintest::readControl(control<platform::ComboBox>("ComboBox67"), Shown::Item), "0");
    EXPECT_EQ(plugintest::readControl(control<platform::CheckBox>("CheckBox62"), Shown::Checked), "0");
    EXPECT_EQ(child()->SetpointControl[0], 16);
}

// The record of stale reads on a fake host, whose queue count the test sets.
class PluginQuickEditsRecord : public plugintest::ChildTest {};

TEST_F(PluginQuickEditsRecord, AReadBackOvertakenByALaterWriteIsStaleUntilNothingIsWaiting) {
    const struct {
        const char* what;
        std::function<void(plugintest::FakeHost&, plugin::TChild&)> between;  // after the two edits
        int shownAfterFirstReply;  // the cached control word once the first read-back is in
    } cases[] = {
        {"the host still sends: the first read-back is stale", [](auto& h, auto&) { h.queueCount = 3; }, 27},
        {"the host's queue is empty: every reply is taken", [](auto& h, auto&) { h.queueCount = 0; }, 19},
        {"the port closed", [](auto& h, auto&) { h.queueCount = 3, h.portOpen = false; }, 19},
        {"an upload started", [](auto& h, auto& c) { h.queueCount = 3, c.Init(nullptr), c.Updating = false; },
         19},
        {"a file loaded", [](auto& h, auto& c) { h.queueCount = 3, c.LoadFile(QStringLiteral("none.txt")); },
         19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(plugintest::cedarBProfile());
        for (const char* line : {"211*1", "225*16"}) receive(line);
        completeRead();
        child->ComboBox67->userSelect(3);  // 19
        child->CheckBox62->Click();        // 27
        ASSERT_EQ(child->SetpointControl[0], 27);
        c.between(host, *child);
        receive("225*19");
        EXPECT_EQ(child->SetpointControl[0], c.shownAfterFirstReply);
        // A re-read shows nothing until it completes.
        if (child->DataLoaded) {
            EXPECT_EQ(child->CheckBox62->Checked(), c.shownAfterFirstReply == 27);
        }
        host.queueCount = 1;
        receive("225*27");  // the second read-back is always taken
        EXPECT_EQ(child->SetpointControl[0], 27);
        if (child->DataLoaded) {
            EXPECT_TRUE(child->CheckBox62->Checked());
        }
        host.portOpen = true;
        host.queueCount = 0;
    }
}

}  // namespace
