// The front-panel access matrix of the "Display Settings" page and the "View Mode" boxes of
// the channel and totaliser pages: what a click writes to registers 705, 706 and 707 (and a
// setpoint's source), and what the grid shows once the meter's values are read back. End to
// end through the program window and the simulated meter, then on a window whose host
// records what it sends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "end_to_end_fixture.h"
#include "plugin_fixture.h"

namespace {

using plugintest::Shown;

using plugintest::Shows;
using plugintest::Step;

using PluginAccessMatrixEndToEnd = plugintest::EndToEndTest;

// The map: 705 = 92 (Lock Up, Calibration, Code 1, Code 3 visible); 706 = 643 (Lock Down,
// setpoint 1's value, the controls of setpoints 1 and 3 editable); 707 = 8465 (view mode of
// setpoints 1 and 2, totaliser 2, channel 1). Setpoint 4 has no source (register 182 = 0).
TEST_F(PluginAccessMatrixEndToEnd, GridClicksWriteTheMasksAndShowTheReadBack) {
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    const Step steps[] = {
        {"uncheck \"Lock Up\" visible",
         [](plugin::TChild& c) { c.CheckBox130->Click(); },
         {"SW705,91*", "SR705*"},
         {{"CheckBox130", Shown::Checked, "0"},
          {"CheckBox119", Shown::Checked, "1"},
          {"CheckBox122", Shown::Checked, "1"}}},
        {"check \"Code 9\" visible",
         [](plugin::TChild& c) { c.CheckBox128->Click(); },
         {"SW705,4187*", "SR705*"},
         {{"CheckBox128", Shown::Checked, "1"}, {"CheckBox120", Shown::Checked, "1"}}},
        {"make setpoint 4's value editable: it has no source",
         [](plugin::TChild& c) { c.CheckBox109->Click(); },
         {"SW182,255*", "SR182*", "SW706,659*", "SR706*"},
         {{"CheckBox109", Shown::Checked, "1"},
          {"CheckBox106", Shown::Checked, "1"},
          {"CheckBox118", Shown::Checked, "1"}}},
        {"setpoint 3's controls no longer editable",
         [](plugin::TChild& c) { c.CheckBox102->Click(); },
         {"SW706,147*", "SR706*"},
         {{"CheckBox102", Shown::Checked, "0"}, {"CheckBox109", Shown::Checked, "1"}}},
        {"check \"View Mode Enabled\" on the Channel 2 page",
         [](plugin::TChild& c) { c.CheckBox21->Click(); },
         {"SW707,8497*", "SR707*"},
         {{"CheckBox93", Shown::Checked, "1"},
          {"CheckBox21", Shown::Checked, "1"},
          {"CheckBox18", Shown::Checked, "1"}}},
        {"uncheck channel 1's view mode in the grid",
         [](plugin::TChild& c) { c.CheckBox18->Click(); },
         {"SW707,305*", "SR707*"},
         {{"CheckBox18", Shown::Checked, "0"}, {"CheckBox11", Shown::Checked, "0"}}},
        {"check setpoint 6's view mode",
         [](plugin::TChild& c) { c.CheckBox117->Click(); },
         {"SW707,309*", "SR707*"},
         {{"CheckBox117", Shown::Checked, "1"},
          {"CheckBox113", Shown::Checked, "1"},
          {"CheckBox97", Shown::Checked, "1"}}},
    };
    for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_EQ(sim.registerValue(705), "4187");
    EXPECT_EQ(sim.registerValue(706), "147");
    EXPECT_EQ(sim.registerValue(707), "309");
    EXPECT_EQ(sim.registerValue(182), "255");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

class PluginAccessMatrix : public plugintest::ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
    }
    QStringList sent() {
        QStringList out = host.sent;
        host.sent.clear();
        return out;
    }
};

// Each handler reads every box of its register, not only the one clicked.
TEST_F(PluginAccessMatrix, AClickWritesTheWholeMaskOfItsRegister) {
    const struct {
        const char* does;
        const char* shown;  // the meter's mask first (index*value)
        std::function<void(plugin::TChild&)> act;
        QStringList commands;
    } cases[] = {
        {"every \"Visible\" box unchecked",
         "737*4",
         [](plugin::TChild& c) { c.CheckBox130->Click(); },
         {"SW705,3*", "SR705*"}},
        {"only Code 1 and Lock Up visible",
         "737*4",
         [](plugin::TChild& c) { c.CheckBox120->Click(); },
         {"SW705,23*", "SR705*"}},
        {"the hidden Code 10 keeps the meter's bit",
         "737*16383",
         [](plugin::TChild& c) { c.CheckBox119->Click(); },
         {"SW705,16375*", "SR705*"}},
        {"the hidden Code 10 stays clear when the meter's bit is",
         "737*8191",
         [](plugin::TChild& c) { c.CheckBox120->Click(); },
         {"SW705,8175*", "SR705*"}},
        {"Lock Down alone",
         "738*0",
         [](plugin::TChild& c) { c.CheckBox118->Click(); },
         {"SW706,1*", "SR706*"}},
        {"setpoint 6's controls",
         "738*1",
         [](plugin::TChild& c) { c.CheckBox105->Click(); },
         {"SW706,4097*", "SR706*"}},
        {"view mode of setpoint 1 and channel 1",
         "739*8192",
         [](plugin::TChild& c) { c.CheckBox112->Click(); },
         {"SW707,8448*", "SR707*"}},
        {"bit 7 is written as 0",
         "739*32767",
         [](plugin::TChild& c) { c.CheckBox94->Click(); },
         {"SW707,16255*", "SR707*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.does);
        receive(c.shown);
        EXPECT_EQ(sent(), QStringList());
        c.act(*child);
        EXPECT_EQ(sent(), c.commands);
    }
}

// A setpoint whose value is made editable while it has no source gets the primary display
// as its source first; a setpoint with a source keeps it.
TEST_F(PluginAccessMatrix, EditableValueOfASetpointWithoutSourceGivesItThePrimaryDisplay) {
    receive("213*0");  // setpoint 3: no source
    receive("214*6");  // setpoint 4: setpoint 1's value
    receive("738*0");
    sent();
    child->CheckBox108->Click();
    EXPECT_EQ(sent(), QStringList({"SW181,255*", "SR181*", "SW706,8*", "SR706*"}));
    child->CheckBox109->Click();
    EXPECT_EQ(sent(), QStringList({"SW181,255*", "SR181*", "SW706,24*", "SR706*"}));
    receive("213*255");
    receive("738*24");
    EXPECT_TRUE(child->CheckBox108->Checked());
    child->CheckBox100->Click();
    EXPECT_EQ(sent(), QStringList({"SW706,152*", "SR706*"}));
}

// A page's "View Mode" box mirrors into the grid and writes register 707 once; the meter's
// value moving the page and grid boxes writes nothing.
TEST_F(PluginAccessMatrix, ViewModeBoxesOfThePagesMirrorIntoTheGrid) {
    receive("739*0");
    EXPECT_EQ(sent(), QStringList());
    const struct {
        platform::CheckBox* page;
        platform::CheckBox* grid;
        int bit;
    } boxes[] = {
        {child->CheckBox11, child->CheckBox18, 13}, {child->CheckBox21, child->CheckBox93, 5},
        {child->CheckBox16, child->CheckBox94, 14}, {child->CheckBox17, child->CheckBox95, 6},
        {child->CheckBox3, child->CheckBox96, 12},  {child->CheckBox4, child->CheckBox97, 4},
    };
    int mask = 0;
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.bit);
        b.page->Click();
        mask |= 1 << b.bit;
        EXPECT_TRUE(b.grid->Checked());
        EXPECT_EQ(sent(), QStringList({QStringLiteral("SW707,%1*").arg(mask), "SR707*"}));
    }
    receive("739*8465");
    EXPECT_EQ(sent(), QStringList());
    EXPECT_TRUE(child->CheckBox11->Checked());
    EXPECT_TRUE(child->CheckBox18->Checked());
    EXPECT_FALSE(child->CheckBox21->Checked());
    EXPECT_FALSE(child->CheckBox93->Checked());
    EXPECT_TRUE(child->CheckBox97->Checked());
    EXPECT_TRUE(child->CheckBox113->Checked());
    EXPECT_TRUE(child->CheckBox112->Checked());
}

// Until the read completes the grid is not bound: a click, or a page box mirrored into the
// grid, writes nothing.
TEST_F(PluginAccessMatrix, NothingIsWrittenBeforeTheReadCompletes) {
    open(plugintest::cedarBProfile());
    child->CheckBox119->Click();
    child->CheckBox106->Click();
    child->CheckBox21->Click();
    EXPECT_TRUE(child->CheckBox93->Checked());
    EXPECT_EQ(sent(), QStringList());
}

}  // namespace
