// The "Resolution" groups of the timers of setpoints 3-6 (RadioGroup7-RadioGroup10) end to
// end: the real program window with the CedarB module and the simulated meter. A reply of a
// control word sets its column's group from bit 6 (enabled for Pulse and Repeat of an active
// setpoint, "100 mS" and disabled otherwise) and writes nothing; a user's choice writes the
// word with bit 6 changed, and the read-back shows it.
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;
using plugintest::Step;

class PluginSetpointResolution : public plugintest::EndToEndTest {};

TEST_F(PluginSetpointResolution, TheGroupsOfSetpointsThreeToSixShowBitSixAndWriteIt) {
    // Setpoints 3-6 active (source Display), hysteresis: setpoint 3 Pulse, setpoint 4 Repeat,
    // setpoint 5 Repeat at 1 mS, setpoint 6 One Shot with bit 6 set, which does not apply.
    const struct {
        int reg;
        const char* value;
    } words[] = {{181, "1"},  {182, "1"},  {183, "1"},  {184, "1"},
                 {195, "19"}, {196, "20"}, {197, "84"}, {198, "82"}};
    for (const auto& w : words) sim.setRegister(w.reg, QString::fromLatin1(w.value));
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(command.startsWith("SW")) << "the upload wrote " << command.constData();

    const struct {
        const char* group;
        const char* item;
        const char* enabled;
    } read[] = {{"RadioGroup7", "0", "1"},
                {"RadioGroup8", "0", "1"},
                {"RadioGroup9", "1", "1"},
                {"RadioGroup10", "0", "0"}};
    for (const auto& r : read) {
        SCOPED_TRACE(r.group);
        auto* group = control<platform::RadioGroup>(QString::fromLatin1(r.group));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Caption(), "Resolution");
        EXPECT_EQ(group->Items(), (QStringList{"100 mS", "1 mS"}));
        EXPECT_EQ(plugintest::readControl(group, Shown::Item), QString::fromLatin1(r.item));
        EXPECT_EQ(plugintest::readControl(group, Shown::Enabled), QString::fromLatin1(r.enabled));
    }

    child()->PageControl1->userSelect(7);
    metersim::MeterSim::pump(100);
    const Step steps[] = {
        {"1 mS for setpoint 3",
         [](plugin::TChild& c) { c.RadioGroup7->userSelect(1); },
         {"SW195,83*", "SR195*"},
         {{"RadioGroup7", Shown::Item, "1"}, {"RadioGroup7", Shown::Enabled, "1"}}},
        {"100 mS for setpoint 5",
         [](plugin::TChild& c) { c.RadioGroup9->userSelect(0); },
         {"SW197,20*", "SR197*"},
         {{"RadioGroup9", Shown::Item, "0"}, {"RadioGroup9", Shown::Enabled, "1"}}},
        {"setpoint 4's timer to One Shot: its resolution no longer applies",
         [](plugin::TChild& c) { c.ComboBox70->userSelect(2); },
         {"SW196,18*", "SR196*"},
         {{"RadioGroup8", Shown::Item, "0"}, {"RadioGroup8", Shown::Enabled, "0"}}},
        {"setpoint 6's timer to Pulse: the meter's bit 6 shows",
         [](plugin::TChild& c) { c.ComboBox72->userSelect(3); },
         {"SW198,83*", "SR198*"},
         {{"RadioGroup10", Shown::Item, "1"}, {"RadioGroup10", Shown::Enabled, "1"}}},
        {"100 mS for setpoint 6",
         [](plugin::TChild& c) { c.RadioGroup10->userSelect(0); },
         {"SW198,19*", "SR198*"},
         {{"RadioGroup10", Shown::Item, "0"}, {"RadioGroup7", Shown::Item, "1"}}},
    };
    for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_EQ(sim.registerValue(195), "83");
    EXPECT_EQ(sim.registerValue(198), "19");
}

}  // namespace
