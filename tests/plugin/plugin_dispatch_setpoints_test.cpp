// The Setpoints page and its summary after an upload of the simulated CedarB meter through
// the real program: every setpoint control shows what the meter's registers hold.
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;

// The program with the CedarB module registered for the simulated meter, connected to it.
class PluginDispatchSetpoints : public plugintest::EndToEndTest {};

// What a control shows: a box's "checked"/"unchecked", else its text.
QString shownBy(platform::Component* c) {
    if (dynamic_cast<platform::CheckBox*>(c))
        return plugintest::readControl(c, Shown::Checked) == "1" ? "checked" : "unchecked";
    return plugintest::readControl(c, Shown::Text);
}

// A scaled value's digits: the source's display format may add a point, leading zeros or a
// trailing character, but not change the digits.
QString digitsOf(const QString& text) {
    QString d;
    for (QChar ch : text)
        if (ch.isDigit()) d += ch;
    while (d.size() > 1 && d.startsWith('0')) d.remove(0, 1);
    return d;
}

TEST_F(PluginDispatchSetpoints, EverySetpointControlShowsTheMetersValue) {
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    enum Match { Exact, Digits };
    const struct {
        int reg;
        const char* control;
        const char* expected;
        Match match;
    } cases[] = {
        // Values (in their source's format) and their summaries.
        {6, "Label48", "1500", Digits},
        {6, "Label1058", "1500", Digits},
        {7, "Label172", "250", Digits},
        {8, "Label173", "17", Digits},
        {9, "Label174", "9999", Digits},
        {10, "Label175", "12", Digits},
        {11, "Label1239", "300", Digits},
        // Bands; setpoint 2 is in PID mode: its proportional term instead.
        {65, "Label191", "25", Digits},
        {65, "Label214", "-----", Exact},
        {66, "Label192", "-----", Exact},
        {66, "Label215", "12.5", Exact},
        {66, "Label1107", "12.5", Exact},
        {67, "Label193", "100", Digits},
        {67, "Label1134", "100", Digits},
        {70, "Label196", "2", Digits},
        // Delay times in tenths of seconds; setpoint 2's integral and derivative terms.
        {71, "Label183", "12.5", Exact},
        {71, "Label1079", "12.5", Exact},
        {71, "Label221", "-----", Exact},
        {72, "Label184", "-----", Exact},
        {72, "Label222", "30.0", Exact},
        {72, "Label1108", "30.0", Exact},
        {73, "Label185", "1.5", Exact},
        {74, "Label186", "0.0", Exact},
        {75, "Label187", "3600.0", Exact},
        {76, "Label188", "0.1", Exact},
        {77, "Label165", "5.0", Exact},
        {77, "Label1080", "5.0", Exact},
        {78, "Label229", "4.5", Exact},
        {78, "Label1112", "4.5", Exact},
        {79, "Label178", "60.0", Exact},
        {82, "Label181", "6553.5", Exact},
        // Reset constants; setpoint 2's span.
        {115, "Label200", "253", Exact},
        {115, "ComboBox97", "Channel 1", Exact},
        {115, "Label207", "-----", Exact},
        {116, "Label201", "-----", Exact},
        {116, "Label208", "500", Exact},
        {116, "Label1102", "500", Exact},
        {117, "ComboBox99", "PID 1", Exact},
        {118, "ComboBox100", "Tare", Exact},
        {119, "ComboBox101", "Register: 100", Exact},
        {120, "ComboBox102", "Display", Exact},
        // Flag digits.
        {142, "Label1061", "001", Exact},
        {144, "Label1145", "203", Exact},
        {144, "CheckBox155", "checked", Exact},
        {144, "CheckBox22", "checked", Exact},
        {144, "ComboBox75", "Latch ON", Exact},
        {146, "ComboBox77", "Latch OFF", Exact},
        {146, "CheckBox24", "unchecked", Exact},
        // Tracking.
        {164, "ComboBox32", "Setpoint 2", Exact},
        {164, "Label1071", "Setpoint 2", Exact},
        {165, "ComboBox38", "OFF", Exact},
        {165, "Label1117", "OFF", Exact},
        {166, "ComboBox39", "Setpoint 6", Exact},
        {167, "ComboBox40", "OFF", Exact},
        {168, "ComboBox41", "Setpoint 1", Exact},
        {169, "ComboBox42", "Setpoint 3", Exact},
        // Sources (a pin by the flag digits) and destinations.
        {179, "ComboBox31", "Register: 1", Exact},
        {179, "Label1064", "1", Exact},
        {180, "ComboBox33", "Totaliser 2", Exact},
        {180, "Label1101", "Totalisator 2", Exact},
        {181, "ComboBox34", "Channel 1", Exact},
        {182, "ComboBox35", "Hold Pin", Exact},
        {183, "ComboBox36", "Primary Display", Exact},
        {184, "ComboBox37", "Setpoint 1", Exact},
        {184, "Label1235", "6", Exact},
        {185, "ComboBox61", "Result", Exact},
        {185, "Label1082", "Result", Exact},
        {187, "ComboBox63", "Channel 1", Exact},
        {189, "ComboBox65", "Peak", Exact},
        {190, "ComboBox66", "Register: 100", Exact},
        {190, "Label1214", "100", Exact},
        // Control words: mode, activation, timer, inversion, flash.
        {193, "ComboBox43", "Hysteresis", Exact},
        {193, "Label1068", "Hysteresis", Exact},
        {193, "ComboBox49", "Above", Exact},
        {193, "ComboBox67", "OFF", Exact},
        {194, "ComboBox44", "PID", Exact},
        {194, "ComboBox50", "PID", Exact},
        {195, "ComboBox45", "Deviation", Exact},
        {195, "ComboBox51", "Inside Band", Exact},
        {195, "ComboBox69", "One Shot", Exact},
        {195, "CheckBox58", "checked", Exact},
        {195, "Label414", "Min OFF Time", Exact},
        {195, "Label412", "Break delay", Exact},
        {195, "Label1130", "- One Shot", Exact},
        {196, "ComboBox70", "Repeat", Exact},
        {196, "Label417", "OFF Time", Exact},
        {196, "Label415", "ON Time", Exact},
        {197, "ComboBox71", "One Shot", Exact},
        {197, "CheckBox66", "checked", Exact},
        {197, "Label1200", "ON", Exact},
        {197, "Label418", "Min ON Time", Exact},
        {198, "ComboBox48", "OFF", Exact},
        {198, "ComboBox54", "Below", Exact},
        // Reset words: trigger, reset type, print and log.
        {777, "CheckBox34", "checked", Exact},
        {777, "CheckBox46", "checked", Exact},
        {777, "Label1120", "Make", Exact},
        {777, "Label1125", "ON", Exact},
        {779, "CheckBox42", "checked", Exact},
        {779, "CheckBox48", "checked", Exact},
        {779, "CheckBox54", "checked", Exact},
        {779, "Label1198", "Reg", Exact},
        {780, "CheckBox31", "checked", Exact},
        {780, "Label1213", "Level", Exact},
        // PID limits of setpoint 2; setpoint 1 is not in PID mode.
        {754, "Label235", "-----", Exact},
        {755, "Label236", "12", Exact},
        {755, "Label1113", "12", Exact},
        {757, "Label243", "15", Exact},
        {757, "Label1116", "15", Exact},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "register " << c.reg << " " << c.control);
        platform::Control* found = control<platform::Control>(QString::fromLatin1(c.control));
        ASSERT_NE(found, nullptr);
        const QString shown = shownBy(found);
        EXPECT_EQ(c.match == Digits ? digitsOf(shown) : shown, QString::fromLatin1(c.expected))
            << shown.toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // Showing the meter's values wrote nothing back.
    for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(command.startsWith("SW")) << command.toStdString();
}

}  // namespace
