// The Setpoints page end to end: the real program window with the CedarB module and the
// simulated meter. Each row is a user's action on a setpoint column (or on the Setpoint
// Source grid of the Digital Inputs page), the exact commands the meter receives, and what
// the control shows once the meter's read-back has been dispatched. The rows run in order on
// one meter: each starts from the words the rows before it left.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <map>

#include "end_to_end_fixture.h"
#include "platform/application.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;

class PluginSetpointsPage : public plugintest::EndToEndTest {
  protected:
    template <class T>
    T* ctl(const QString& name) {
        T* c = control<T>(name);
        EXPECT_NE(c, nullptr) << qPrintable(name);
        return c;
    }

    // A user's click on a tab of the window's pages (the page change stops the polling).
    void showPage(int index) {
        child()->PageControl1->userSelect(index);
        metersim::MeterSim::pump(20);
    }

    // Moves the focus to a control on the shown page, as a click into it would.
    void focus(platform::WinControl* c) { ASSERT_TRUE(child()->setActiveControl(c)); }
};

// Every read setpoint 1 gets after its mode or source changed.
QList<QByteArray> setpoint1Reads() {
    return {"SR142*", "SR179*", "SR6*",   "SRL*",   "SR193*", "SR775*", "SR65*",
            "SR71*",  "SR77*",  "SR164*", "SR185*", "SR115*", "SR754*", "SR756*"};
}

TEST_F(PluginSetpointsPage, EachChangeWritesItsWordAndShowsTheReadBack) {
    // Setpoint 1 as the map has it: flag text "001" (latch ON), control word 16 (hysteresis,
    // timer OFF), reset word 24 (reset value "Register", no trigger), tracking 2.
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    ASSERT_NO_FATAL_FAILURE(showPage(7));
    metersim::MeterSim::pump(100);
    sim.clearTraffic();

    auto combo = [this](const char* name) { return ctl<platform::ComboBox>(name); };
    auto box = [this](const char* name) { return ctl<platform::CheckBox>(name); };
    auto choose = [combo](const char* name, int item) { return [=] { combo(name)->userSelect(item); }; };
    auto click = [box](const char* name) { return [=] { box(name)->Click(); }; };

    const struct Row {
        const char* what;
        std::function<void()> action;
        QList<QByteArray> commands;
        const char* control;
        Shown shown;
        const char* value;
    } rows[] = {
        {"SPFlashClick", click("CheckBox62"), {"SW193,24*", "SR193*"}, "CheckBox62", Shown::Checked, "1"},
        {"SPDelayChange: Pulse",
         choose("ComboBox67", 3),
         {"SW193,27*", "SR193*"},
         "ComboBox67",
         Shown::Item,
         "3"},
        {"SPDelayInvertChange: Pulse inverted",
         click("CheckBox56"),
         {"SW193,30*", "SR193*"},
         "CheckBox56",
         Shown::Checked,
         "1"},
        {"ChangeTimerResolution: 1 mS",
         [this] { ctl<platform::RadioGroup>("RadioGroup5")->userSelect(1); },
         {"SW193,94*", "SR193*"},
         "RadioGroup5",
         Shown::Item,
         "1"},
        {"SPModeChange: Deviation", choose("ComboBox43", 2),
         QList<QByteArray>({"SW193,110*", "SR193*", "SW775,24*", "SR775*"}) + setpoint1Reads(), "ComboBox49",
         Shown::Text, "Inside Band"},
        {"SPActivationChange: Outside Band",
         choose("ComboBox49", 1),
         {"SW142,101*", "SR142*"},
         "ComboBox49",
         Shown::Text,
         "Outside Band"},
        {"SPInhibitClick",
         click("CheckBox131"),
         {"SW142,301*", "SR142*"},
         "CheckBox131",
         Shown::Checked,
         "1"},
        {"SPLatchChange: Latch OFF",
         choose("ComboBox73", 2),
         {"SW142,304*", "SR142*"},
         "ComboBox73",
         Shown::Item,
         "2"},
        {"SPLatchClick with Latch OFF: no manual reset",
         click("CheckBox19"),
         {"SW142,304*", "SR142*"},
         "CheckBox19",
         Shown::Checked,
         "0"},
        {"SPLatchChange: None",
         choose("ComboBox73", 0),
         {"SW142,300*", "SR142*"},
         "ComboBox73",
         Shown::Item,
         "0"},
        {"SPLatchClick: manual relay reset",
         click("CheckBox19"),
         {"SW142,302*", "SR142*"},
         "CheckBox19",
         Shown::Checked,
         "1"},
        {"SPTrackingChange: Setpoint 3",
         choose("ComboBox32", 3),
         {"SW164,3*", "SR164*"},
         "ComboBox32",
         Shown::Item,
         "3"},
        {"SPTrackingResetClick: Make",
         click("CheckBox32"),
         {"SW775,25*", "SR775*", "SR185*", "SR115*"},
         "CheckBox32",
         Shown::Checked,
         "1"},
        {"SPTrackingResetClick: Level clears Make",
         click("CheckBox26"),
         {"SW775,28*", "SR775*", "SR185*", "SR115*"},
         "CheckBox32",
         Shown::Checked,
         "0"},
        {"SPPrintClick", click("CheckBox44"), {"SW775,156*", "SR775*"}, "CheckBox44", Shown::Checked, "1"},
        {"SPLogClick", click("CheckBox50"), {"SW775,220*", "SR775*"}, "CheckBox50", Shown::Checked, "1"},
        {"ResetConstChange: Peak",
         choose("ComboBox97", 8),
         {"SW115,247*", "SR115*"},
         "ComboBox97",
         Shown::Text,
         "Peak"},
        {"ResetConstChange: a typed register, written on leaving",
         [=, this] {
             platform::ComboBox* c = combo("ComboBox97");
             focus(c);
             c->userSelect(13);
             c->typeText("42");
             child()->SelectNext();
         },
         {"SW115,42*", "SR115*", "SR115*"},
         "ComboBox97",
         Shown::Text,
         "Register: 42"},
        {"ResetValueChange: Input - SP + Const.",
         choose("ComboBox80", 1),
         {"SW775,204*", "SR775*"},
         "ComboBox80",
         Shown::Item,
         "1"},
        {"SPActivation: Hold Pin for setpoint 1 (asks, Yes)",
         [this] {
             showPage(11);
             dialogs->answers.push_back(platform::Answer::Yes);
             ctl<platform::CheckBox>("CheckBox177")->Click();
         },
         QList<QByteArray>({"SW179,0*", "SW142,362*"}) + setpoint1Reads(), "ComboBox31", Shown::Text,
         "Hold Pin"},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        sim.clearTraffic();
        row.action();
        ASSERT_TRUE(waitFor(
            [&] { return sim.replyCount() >= row.commands.size() && frame->SendQueueCount() == 0; }, 10000))
            << "commands received: " << sim.commandCount();
        metersim::MeterSim::pump(50);
        EXPECT_EQ(testsupport::windowCommands(sim.commands()), row.commands);
        EXPECT_EQ(plugintest::readControl(child()->FindComponent(row.control), row.shown), row.value);
    }

    // The question of the Setpoint Source grid named the source the setpoint had.
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages.back().text, "Setpoint source is currently set \r\nDo you want to change ?");
    // The meter holds every change.
    EXPECT_EQ(sim.registerValue(142), "362");
    EXPECT_EQ(sim.registerValue(193), "110");
    EXPECT_EQ(sim.registerValue(775), "204");
    EXPECT_EQ(sim.registerValue(164), "3");
    EXPECT_EQ(sim.registerValue(115), "42");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// With no port open a configuration file fills the image; choosing a setpoint's source then
// stores its value in the new source's format (as the meter would now answer it), and a
// trailing character added to that source reaches the value and the reset constant.
TEST_F(PluginSetpointsPage, ASourceChosenOfflineRescalesTheImage) {
    // index -> value: primary display two decimals, channel 1 three; setpoint 1 on the
    // primary display with the value 12.50 and a constant reset into channel 1.
    const std::map<int, QString> cells = {{38, "12.50"},  {147, "-0.750"}, {174, "000"}, {185, "CB5-SIM"},
                                          {186, "B1.00"}, {211, "255"},    {217, "253"}, {225, "16"},
                                          {231, "005"},   {232, "004"},    {238, "0"},   {239, "0"},
                                          {807, "1"},     {813, "1"}};
    const QByteArray file = plugintest::configurationFile(kModel, kVersion, QString(), cells);
    const QString path = tmp.filePath("setpoints.cfg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    const int beeps = platform::beepCount();
    dialogs->openAnswers.push_back(path);
    frame->Open1Click(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_FALSE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 5000));
    plugin::TChild* window = child();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Label48->Caption(), "12.50");

    window->PageControl1->userSelect(7);
    window->ComboBox31->userSelect(3);  // Channel 1
    EXPECT_EQ(window->imageCell(211), "253");
    EXPECT_EQ(window->imageCell(38), "1.250");
    EXPECT_EQ(window->Label48->Caption(), "1.250");

    window->SendCommand("SW207,67");  // channel 1's trailing character "C"
    EXPECT_EQ(window->imageCell(38), "1.250C");
    EXPECT_EQ(window->imageCell(147), "-0.750C");
    EXPECT_EQ(sim.commandCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
