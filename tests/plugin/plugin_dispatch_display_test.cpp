// CedarB end to end, display group: the real program window uploads the simulated CedarB
// meter, and each control of the display values, texts and display settings shows what the
// meter's registers hold.
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;

// The program window with the CedarB module registered for the simulated meter, connected
// to the simulator and uploaded.
class PluginDispatchDisplay : public plugintest::EndToEndTest {};

// One expected reading: after the upload, the control named control, read as what, must equal
// expected. index only labels the trace.
struct Row {
    int index;  // the register index whose reply sets the control
    const char* control;
    Shown what;
    QString expected;
};

// The expected texts are the simulated meter's register contents as the window shows them. The
// test only reads controls, so a reply routed to the wrong control shows up as a mismatch against
// this table.
TEST_F(PluginDispatchDisplay, EveryControlShowsTheMetersValue) {
    // The controls are read only after the initial read of the meter has finished.
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    // Readings of Enabled, Checked and Visible come back as "1" or "0", so rows compare them with
    // these two strings.
    const QString on = QStringLiteral("1"), off = QStringLiteral("0");
    // These rows follow the same rules as the cases tests. Register 231 shows rounding 1, format 5
    // and "102": the leading digit and the last two digits "02", as in the "1002" case. Register
    // 233 was sent as "6" and read as "006".
    const Row rows[] = {
        // Text registers
        {7, "Label1", Shown::Caption, "SP-1"},
        {8, "Label2", Shown::Caption, "SP-2"},
        {9, "Label3", Shown::Caption, "Total"},
        {9, "Label41", Shown::Caption, "Total"},
        {10, "Label4", Shown::Caption, "Batch"},
        {10, "Label46", Shown::Caption, "Batch"},
        {11, "Label5", Shown::Caption, "Hi Alm"},
        {11, "Label166", Shown::Caption, "Hi Alm"},
        {11, "Label166", Shown::Enabled, on},  // setpoint 1 has a source
        {12, "Label6", Shown::Caption, "Lo Alm"},
        {12, "Label167", Shown::Caption, "Lo Alm"},
        {12, "Label167", Shown::Enabled, on},
        {13, "Label7", Shown::Caption, "Pump"},
        {13, "Label168", Shown::Enabled, on},
        {14, "Label169", Shown::Caption, "Valve"},
        {14, "Label169", Shown::Enabled, off},  // setpoint 4 has no source
        {15, "Label9", Shown::Caption, "Heat"},
        {16, "Label171", Shown::Caption, "Cool"},
        {17, "Label20", Shown::Caption, "Over"},
        {18, "Label30", Shown::Caption, "Under"},
        {19, "Label31", Shown::Caption, "Flow"},
        {19, "Label11", Shown::Caption, "Flow"},
        {20, "Label32", Shown::Caption, "Chan 2"},
        {20, "Label21", Shown::Caption, "Chan 2"},
        {21, "Label118", Shown::Caption, "Level"},
        {22, "Label131", Shown::Caption, "Temp"},
        {23, "Label35", Shown::Caption, "Quarnel Corvane\n\rLevel report"},
        {23, "Label288", Shown::Caption, "Quarnel Corvane\n\rLevel report"},
        // Live values: no box is checked yet
        {34, "Label107", Shown::Caption, "-----"},
        {49, "Label116", Shown::Caption, "-----"},
        // Brightness, buttons, digital inputs, lamps
        {180, "TrackBar1", Shown::Position, "5"},
        {183, "Label273", Shown::Enabled, off},
        {183, "Label284", Shown::Enabled, off},
        {183, "CheckBox83", Shown::Checked, off},
        {184, "Label89", Shown::Enabled, off},
        {184, "Label91", Shown::Enabled, on},  // CAPTURE
        {184, "Label99", Shown::Enabled, off},
        {195, "Image6", Shown::Visible, on},
        {195, "Image5", Shown::Visible, on},
        {195, "Image4", Shown::Visible, off},
        {195, "Image1", Shown::Visible, off},
        // Sources
        {202, "ComboBox2", Shown::Text, "Primary Display"},
        {202, "Label490", Shown::Caption, "Primary Display"},
        {203, "ComboBox92", Shown::Text, "Result"},
        {203, "Label511", Shown::Caption, "Result"},
        {204, "ComboBox60", Shown::Text, "OFF"},
        {204, "Label508", Shown::Caption, "OFF"},
        {205, "ComboBox86", Shown::Text, "Channel 1"},
        {205, "Label505", Shown::Caption, "Channel 1"},
        {206, "ComboBox9", Shown::Text, "Channel 4"},
        {206, "Label502", Shown::Caption, "Channel 4"},
        {207, "ComboBox10", Shown::Text, "Register: 120"},
        {207, "Label629", Shown::Caption, "120"},
        // Display formats: rounding, format, summary
        {231, "ComboBox8", Shown::Item, "1"},
        {231, "ComboBox5", Shown::Item, "5"},
        {231, "Label663", Shown::Caption, "102"},
        {232, "ComboBox13", Shown::Item, "2"},
        {232, "ComboBox12", Shown::Item, "5"},
        {232, "Label647", Shown::Caption, "202"},
        {233, "ComboBox23", Shown::Item, "0"},
        {233, "ComboBox22", Shown::Item, "1"},
        {233, "Label648", Shown::Caption, "6"},  // as sent; read as "006"
        {234, "ComboBox17", Shown::Item, "3"},
        {234, "ComboBox16", Shown::Item, "9"},
        {234, "Label653", Shown::Caption, "311"},
        {235, "ComboBox25", Shown::Item, "0"},
        {235, "ComboBox20", Shown::Item, "7"},
        {235, "Label654", Shown::Caption, "025"},
        {236, "ComboBox3", Shown::Item, "1"},
        {236, "ComboBox4", Shown::Item, "3"},
        {236, "Label662", Shown::Caption, "104"},
        {237, "ComboBox6", Shown::Item, "0"},
        {237, "ComboBox7", Shown::Item, "8"},
        {237, "Label661", Shown::Caption, "035"},
        {257, "ComboBox29", Shown::Item, "2"},
        {257, "ComboBox28", Shown::Item, "10"},
        {257, "Label644", Shown::Caption, "231"},
        // Trailing characters
        {238, "Edit3", Shown::Text, ""},
        {238, "Label679", Shown::Caption, "OFF"},
        {239, "Edit11", Shown::Text, ""},
        {239, "Label667", Shown::Caption, "OFF"},
        {241, "Edit4", Shown::Text, "%"},
        {241, "Label671", Shown::Caption, "%"},
        {242, "Label672", Shown::Caption, "C"},
        {243, "Edit1", Shown::Text, ""},
        {243, "Label678", Shown::Caption, "OFF"},
        {258, "Label665", Shown::Caption, "OFF"},
        // Access matrix
        {737, "CheckBox130", Shown::Checked, on},
        {737, "CheckBox119", Shown::Checked, on},
        {737, "CheckBox120", Shown::Checked, on},
        {737, "CheckBox121", Shown::Checked, off},
        {737, "CheckBox122", Shown::Checked, on},
        {738, "CheckBox118", Shown::Checked, on},
        {738, "CheckBox106", Shown::Checked, on},
        {738, "CheckBox107", Shown::Checked, off},
        {738, "CheckBox100", Shown::Checked, on},
        {738, "CheckBox102", Shown::Checked, on},
        {738, "CheckBox101", Shown::Checked, off},
        {739, "CheckBox113", Shown::Checked, on},
        {739, "CheckBox4", Shown::Checked, on},
        {739, "CheckBox97", Shown::Checked, on},
        {739, "CheckBox112", Shown::Checked, on},
        {739, "CheckBox11", Shown::Checked, on},
        {739, "CheckBox18", Shown::Checked, on},
        {739, "CheckBox3", Shown::Checked, off},
        {739, "CheckBox96", Shown::Checked, off},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.index << " " << row.control);
        // Controls are looked up by object name, so a name missing from the window fails the
        // ASSERT rather than reading some other control.
        platform::Component* c = control<platform::Component>(QString::fromLatin1(row.control));
        ASSERT_NE(c, nullptr);
        // readControl turns the control's state into text for the kind of reading named in the
        // row.
        EXPECT_EQ(plugintest::readControl(c, row.what), row.expected);
    }
    // errors collects what the window reported during the run, and it must stay empty.
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// A live value shows once its box is checked: the poll reads it and the reply is shown.
TEST_F(PluginDispatchDisplay, ACheckedLiveValueShowsThePolledValue) {
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    platform::Timer::setTimeScale(0.1);
    // The upload's traffic is dropped here, so the check for writes below covers only what follows
    // the click.
    sim.clearTraffic();
    auto* display = control<platform::CheckBox>("CheckBox7");
    ASSERT_NE(display, nullptr);
    // Checking the box turns the live value on; until then Label107 shows "-----", per the first
    // test.
    display->Click();
    auto* label = control<platform::Label>("Label107");
    ASSERT_NE(label, nullptr);
    // Waits up to 5000 for the polled reply to reach the label, and prints the caption on failure.
    ASSERT_TRUE(metersim::MeterSim::waitUntil([&] { return label->Caption() == "12345"; }, 5000))
        << qPrintable(label->Caption());
    // The poll also reads the brightness: the reply moves the track bar and writes nothing.
    ASSERT_TRUE(metersim::MeterSim::waitUntil(
        [&] { return testsupport::windowCommands(sim.commands()).contains("SR148*"); }, 5000));
    // Events are pumped a while longer so that any write the brightness reply caused would have
    // reached the simulator before the check.
    metersim::MeterSim::pump(100);
    // No command from the window may start with "SW": neither the click nor the polled replies
    // write a register.
    for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(command.startsWith("SW")) << command.data();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
