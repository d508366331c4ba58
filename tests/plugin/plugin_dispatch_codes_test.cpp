// CedarB end to end, code registers and scaling: the real program window uploads the
// simulated meter through the CedarB module of the build tree; each control of the code
// registers 129-138 and of the scaling, analog output, auto zero, averaging, smart module,
// serial port and totaliser values shows the map's value, and nothing is written back.
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

// What a row reads of its control.
using Shows = plugintest::Shown;

// One check of the window after the upload: the named control, the property read from it and the
// text expected, with the register kept for the failure trace.
struct Row {
    int reg;  // the register whose value the control shows
    // The component name passed to FindComponent. A name missing from the form stops the test.
    const char* control;
    // The property readControl reads. A control may appear in several rows with different values,
    // as RadioButton11 does with its caption and its check.
    Shows shows;
    // The expected value as text: "1" or "0" for Checked, Visible and Enabled, and the item number
    // for Item.
    QString expected;
};

// Has no members of its own: the upload, sim, errors and childForm all come from EndToEndTest.
class PluginDispatchCodesEndToEnd : public plugintest::EndToEndTest {};

// Rows are grouped by register but read in one pass after the whole upload, so rows of different
// registers may read the same control. Label47 is hidden under 131 and carries 1250 under 97, and
// ComboBox96 is disabled under 177 and reads "10 Hour" under 804. "006" leaves channel 2's
// processing empty, and "102" (No Function) leaves CheckBox71 and Label439 off.
const Row Rows[] = {
    // 129: no program button function, input "Channel 2"
    {129, "Label539", Shows::Text, "102"},
    {129, "ComboBox103", Shows::Text, "No Function"},
    {129, "ComboBox104", Shows::Text, "Channel 2"},
    {129, "CheckBox71", Shows::Checked, "0"},
    {129, "Label439", Shows::Visible, "0"},
    // 130: annunciators and display mode
    {130, "Label541", Shows::Text, "110"},
    {130, "ComboBox79", Shows::Text, "Annunciators On - Relay OFF"},
    {130, "ComboBox91", Shows::Text, "Manual Loader Mode"},
    // 131: channel 1 input
    {131, "Label681", Shows::Text, "000"},
    {131, "ComboBox1", Shows::Text, "60 Hz rejection"},
    {131, "ComboBox55", Shows::Text, "100mS"},
    {131, "ComboBox11", Shows::Text, "Voltage / Current"},
    {131, "GroupBox11", Shows::Text, "Voltage / Current"},
    {131, "RadioButton11", Shows::Text, "Direct"},
    {131, "RadioButton11", Shows::Checked, "1"},
    {131, "RadioButton13", Shows::Text, "with Pressure and Auto Cal"},
    {131, "RadioButton14", Shows::Visible, "0"},
    {131, "Label47", Shows::Visible, "0"},
    // 132: channel 1 processing, serial mode
    {132, "Label686", Shows::Text, "010"},
    {132, "ComboBox14", Shows::Text, "Linearization Table 1"},
    {132, "CheckBox2", Shows::Checked, "1"},
    {132, "CheckBox148", Shows::Checked, "0"},
    {132, "RadioGroup4", Shows::Item, "0"},
    // 133: channel 2 disabled, processing digit out of the list
    {133, "Label688", Shows::Text, "006"},
    {133, "ComboBox21", Shows::Text, "Disabled"},
    {133, "RadioButton21", Shows::Visible, "0"},
    {133, "ComboBox24", Shows::Text, ""},
    // 134: channel 3 disabled
    {134, "Label693", Shows::Text, "003"},
    {134, "ComboBox15", Shows::Text, "Disabled"},
    {134, "ComboBox18", Shows::Text, "No processing"},
    {134, "RadioButton31", Shows::Visible, "0"},
    {134, "CheckBox146", Shows::Checked, "0"},
    // 135: channel 4 smart input module, square root, output register 2
    {135, "Label698", Shows::Text, "151"},
    {135, "ComboBox26", Shows::Text, "Square root"},
    {135, "ComboBox19", Shows::Text, "Smart Input Module"},
    {135, "GroupBox23", Shows::Text, "Smart Input Module"},
    {135, "RadioButton42", Shows::Text, "Output Register 2"},
    {135, "RadioButton42", Shows::Checked, "1"},
    {135, "RadioButton47", Shows::Visible, "1"},
    {135, "RadioButton48", Shows::Visible, "0"},
    {135, "Label256", Shows::Visible, "1"},
    {135, "Label265", Shows::Visible, "1"},
    {135, "CheckBox157", Shows::Checked, "0"},
    // 136: result processing table 1, math "Ch 1 + Ch 2"
    {136, "Label703", Shows::Text, "013"},
    {136, "ComboBox30", Shows::Text, "Linearization Table 1"},
    {136, "CheckBox133", Shows::Checked, "1"},
    {136, "ComboBox27", Shows::Text, "Ch 1 + Ch 2"},
    // 137: cyclic buffer, date stamp, no trigger
    {137, "Label705", Shows::Text, "120"},
    {137, "ComboBox89", Shows::Text, "Cyclic Buffer"},
    {137, "ComboBox90", Shows::Text, "Day - Month - Year  Hours:Minutes:Seconds"},
    {137, "CheckBox69", Shows::Checked, "0"},
    {137, "RadioButton1", Shows::Checked, "1"},
    // 138: pins
    {138, "Label707", Shows::Text, "165"},
    {138, "RadioGroup3", Shows::Item, "1"},
    {138, "RadioGroup1", Shows::Item, "6"},
    {138, "RadioGroup2", Shows::Item, "5"},
    {138, "CheckBox164", Shows::Visible, "0"},
    // Scale factors (five display digits), offsets
    {24, "Label60", Shows::Text, "1.5000"},
    {24, "Label153", Shows::Text, "1.5000"},
    {24, "Label518", Shows::Text, "1.5000"},
    {25, "Label68", Shows::Text, "2.0000"},
    {26, "Label76", Shows::Text, "0.2500"},
    {102, "Label127", Shows::Text, "10.000"},
    {103, "Label530", Shows::Text, "-1.500"},
    {27, "Label63", Shows::Text, "17"},
    {27, "Label156", Shows::Text, "17"},
    {27, "Label517", Shows::Text, "17"},
    {28, "Label71", Shows::Text, "-250"},
    {29, "Label523", Shows::Text, "3.5"},
    {104, "Label83", Shows::Text, "0"},
    {105, "Label143", Shows::Text, "12"},
    // Analog outputs
    {30, "Label532", Shows::Text, "100"},
    {31, "Label536", Shows::Text, "200"},
    {32, "Label533", Shows::Text, "4000"},
    {33, "Label538", Shows::Text, "3900"},
    {34, "Label93", Shows::Text, "0"},
    {35, "Label573", Shows::Text, "-100"},
    {36, "Label94", Shows::Text, "10000"},
    {37, "Label103", Shows::Text, "5000"},
    // Prescalers, serial port
    {97, "Label47", Shows::Text, "1250"},
    {97, "Label684", Shows::Text, "1250"},
    {98, "Label264", Shows::Text, "16"},
    {149, "ComboBox93", Shows::Text, "9600"},
    {149, "ComboBox94", Shows::Text, "Even"},
    {149, "Label566", Shows::Text, "9600"},
    {149, "Label557", Shows::Text, "Even"},
    // Auto zero: capture band, rate of change, aperture window
    {734, "CheckBox5", Shows::Checked, "1"},
    {734, "CheckBox222", Shows::Checked, "0"},
    {734, "Label136", Shows::Text, "5"},
    {734, "Label554", Shows::Text, "5"},
    {735, "CheckBox90", Shows::Checked, "1"},
    {735, "CheckBox223", Shows::Checked, "1"},
    {735, "Label120", Shows::Visible, "0"},
    {735, "Label28", Shows::Visible, "0"},
    {736, "CheckBox91", Shows::Checked, "0"},
    {736, "Label25", Shows::Text, "OFF"},
    {737, "Label16", Shows::Text, "12"},
    {738, "Label593", Shows::Text, "OFF"},
    {739, "Label123", Shows::Text, "3"},
    {739, "Label556", Shows::Visible, "1"},
    {741, "Label19", Shows::Text, "5"},
    {741, "Label550", Shows::Visible, "0"},
    {743, "Label594", Shows::Text, "7"},
    {766, "Label125", Shows::Text, "100"},
    {766, "Label618", Shows::Text, "100"},
    {770, "Label363", Shows::Text, "500"},
    {770, "Label624", Shows::Visible, "0"},
    // Averaging
    {744, "Label347", Shows::Text, "50"},
    {746, "Label150", Shows::Text, "0"},
    {748, "Label611", Shows::Text, "40"},
    {749, "Label348", Shows::Text, "OFF"},
    {749, "Label599", Shows::Visible, "0"},
    {750, "Label260", Shows::Text, "8"},
    {750, "Label600", Shows::Visible, "1"},
    {753, "Label609", Shows::Text, "16"},
    // Smart input module values
    {758, "Label254", Shows::Text, "111"},
    {759, "Label696", Shows::Text, "222"},
    {760, "Label256", Shows::Text, "333"},
    {760, "Label265", Shows::Text, "Smart Module Setup 3"},
    // Totalisers
    {176, "ComboBox87", Shows::Text, "Channel 1"},
    {176, "Label638", Shows::Text, "Channel 1"},
    {176, "Label509", Shows::Enabled, "1"},
    {177, "ComboBox88", Shows::Text, "OFF"},
    {177, "Label641", Shows::Text, "OFF"},
    {177, "Label512", Shows::Enabled, "0"},
    {177, "ComboBox96", Shows::Enabled, "0"},
    {177, "Label45", Shows::Enabled, "0"},
    {761, "Label40", Shows::Text, "2.5"},
    {762, "Label612", Shows::Text, "10"},
    {763, "Label39", Shows::Text, "12.5"},
    {763, "Label615", Shows::Text, "12.5"},
    {764, "Label44", Shows::Text, "3"},
    {803, "ComboBox95", Shows::Text, "  1 Minute"},
    {803, "CheckBox220", Shows::Checked, "0"},
    {804, "ComboBox96", Shows::Text, "10 Hour"},
    {804, "CheckBox221", Shows::Checked, "0"},
};

// Uploads everything, checks every row against the form, then checks that the window sent no
// write.
TEST_F(PluginDispatchCodesEndToEnd, EachControlShowsTheMetersValueAndNothingIsWritten) {
    // Ends the test if the upload helper fails an assertion, so no row is read against a window
    // that did not finish loading.
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    // Errors gathered during the upload, one per line in the failure message.
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    platform::Form* form = childForm();
    ASSERT_NE(form, nullptr);
    for (const Row& row : Rows) {
        // The trace names the register and the simulator's value for it, so a failing row shows
        // both the map's value and the control that misread it.
        SCOPED_TRACE(testing::Message()
                     << "register " << row.reg << " ("
                     << qPrintable(sim.registerValue(QString::number(row.reg))) << "), " << row.control);
        platform::Component* component = form->FindComponent(QString::fromLatin1(row.control));
        // Stops at the first missing name, leaving the later rows unchecked.
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(plugintest::readControl(component, row.shows), row.expected);
    }
    // Any command starting with "SW" among those windowCommands returns counts as a write and
    // fails the test. Reads are allowed.
    for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(command.startsWith("SW")) << command.constData();
}

}  // namespace
