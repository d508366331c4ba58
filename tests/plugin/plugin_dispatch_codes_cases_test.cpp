// The code registers 129-138 as the window shows them: one digit per setting, the combos,
// radio groups, sub-type buttons and boxes each digit moves, and what a reply that moves a
// control with a writing handler sends (nothing).
#include <gtest/gtest.h>

#include <vector>

#include "plugin_fixture.h"

using plugintest::ChildTest;
using plugintest::OfflineChildTest;

namespace {

// Fixture for the code registers 129-138. Each test starts from a window whose initial read is
// done and sends replies through reply. It reads the outcome back through helpers that fold a
// group of buttons or boxes into one string, so a row of a case table compares one value per
// group.
class PluginDispatchCodes : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        // completeRead runs after ChildTest::SetUp, so each test begins with the initial read
        // finished before its first reply arrives.
        completeRead();
    }
    // A reply for a register (index = register + 32).
    void reply(int reg, const QString& value) { receive(QStringLiteral("%1*%2").arg(reg + 32).arg(value)); }

    // The sub-type buttons of an input as "caption" for a shown button, "-" for a hidden one,
    // and "*" in front of the checked one.
    static QString buttons(std::initializer_list<platform::RadioButton*> list) {
        // One entry per button in the order given, so position i of the result is always the i-th
        // button of the list. A hidden button shows as "-" even if it is checked.
        QStringList out;
        for (platform::RadioButton* b : list)
            out << (b->Visible() ? (b->Checked() ? "*" : "") + b->Caption() : QStringLiteral("-"));
        // With captions A, B and C, where B is checked and C is hidden, the result is "A|*B|-".
        return out.join('|');
    }
    // Channel 1's eight buttons in the order the case strings list their captions. Types with
    // fewer than eight sub-types pad the tail with "-".
    QString channel1Buttons() const {
        auto& c = *child;
        return buttons({c.RadioButton11, c.RadioButton12, c.RadioButton13, c.RadioButton14, c.RadioButton15,
                        c.RadioButton16, c.RadioButton17, c.RadioButton18});
    }
    // The same eight-button layout for channel 2. The "085" case shows that all eight can be
    // unchecked while the type stays shown.
    QString channel2Buttons() const {
        auto& c = *child;
        return buttons({c.RadioButton21, c.RadioButton22, c.RadioButton23, c.RadioButton24, c.RadioButton25,
                        c.RadioButton26, c.RadioButton27, c.RadioButton28});
    }
    // Channel 3's buttons. Register 134 cases show hidden slots inside the row too, as with the
    // third and fourth Real Time Clock buttons.
    QString channel3Buttons() const {
        auto& c = *child;
        return buttons({c.RadioButton31, c.RadioButton32, c.RadioButton33, c.RadioButton34, c.RadioButton35,
                        c.RadioButton36, c.RadioButton37, c.RadioButton38});
    }
    // Channel 4's buttons, read by the same cases as channel 3 when the register is 135.
    QString channel4Buttons() const {
        auto& c = *child;
        return buttons({c.RadioButton41, c.RadioButton42, c.RadioButton43, c.RadioButton44, c.RadioButton45,
                        c.RadioButton46, c.RadioButton47, c.RadioButton48});
    }
    // Check boxes as a string of "1" (checked) and "0".
    static QString states(std::initializer_list<platform::CheckBox*> boxes) {
        QString out;
        // One character per box in argument order, so "10000" from tareBoxes means only CheckBox68
        // is checked. An empty list gives "".
        for (platform::CheckBox* b : boxes) out += b->Checked() ? '1' : '0';
        return out;
    }
    // The order follows the inputs of register 129's cases: "010" (Result) sets the first box,
    // "013" (Channel 3) the fourth and "014" (Channel 4) the fifth.
    QString tareBoxes() const {
        auto& c = *child;
        return states({c.CheckBox68, c.CheckBox1, c.CheckBox71, c.CheckBox74, c.CheckBox77});
    }
    // Six boxes in table order. The register 132 cases set the first for Linearization Table 1
    // ("010"), the fifth for the combined tables ("050") and the sixth for External Table
    // selection ("060").
    QString channel1Tables() const {
        auto& c = *child;
        return states(
            {c.CheckBox2, c.CheckBox138, c.CheckBox145, c.CheckBox152, c.CheckBox148, c.CheckBox137});
    }
    // The result's six boxes, in the same order as channel 1's: "043" (Linearization Table 4) sets
    // the fourth.
    QString resultTables() const {
        auto& c = *child;
        return states(
            {c.CheckBox133, c.CheckBox140, c.CheckBox147, c.CheckBox154, c.CheckBox142, c.CheckBox136});
    }
    // Five boxes with no external-table box: Tables 1 to 4, then the combined tables. For example,
    // "352" (Table 2) gives "01000" and "145" gives "00001".
    QString channel2Tables() const {
        auto& c = *child;
        return states({c.CheckBox134, c.CheckBox144, c.CheckBox151, c.CheckBox158, c.CheckBox149});
    }
};

// In register 131 the first digit fixes rejection and rate, the second the type, and the third the
// checked sub-type, counted from 0: "332" checks the third button. "532" leaves the rate combo
// empty because 5 has no rate. The rows share one window, so "019" expects J Type checked: 9 has
// no button, and the check the "000" row left on the first button stays.
TEST_F(PluginDispatchCodes, Channel1InputFromRegister131) {
    const struct {
        QString code;
        QString rejection, rate, type, buttons;
    } cases[] = {
        {"332", "50 Hz rejection", "10mS", "RTD 2 / 4 Wire",
         "Resistance|RTD 385|*RTD 392|RTD 120|Cu 10|-|-|-"},
        {"532", "50 Hz rejection", "", "RTD 2 / 4 Wire", "Resistance|RTD 385|*RTD 392|RTD 120|Cu 10|-|-|-"},
        {"000", "60 Hz rejection", "100mS", "Voltage / Current",
         "*Direct|with Peak Detect|with Pressure and Auto Cal|-|-|-|-|-"},
        {"019", "60 Hz rejection", "100mS", "Thermocouple",
         "*J Type|K Type|R Type|S Type|T Type|B Type|N Type|Linearization Table 1"},
        {"047", "60 Hz rejection", "100mS", "Frequency",
         "0.040Hz - 99.999Hz|2.000Hz - 99.999Hz|0.04Hz - 999.99Hz|2.00Hz - 999.99Hz|0.1Hz - 9999.9Hz|2.0Hz - "
         "9999.9Hz|1Hz - 99kHz|*10Hz - 655.35kHz"},
        {"053", "60 Hz rejection", "100mS", "Period", "32.766 S|9.9999 S|999.99 mS|*99.999 mS|-|-|-|-"},
        {"062", "60 Hz rejection", "100mS", "Counter",
         "Counter && 16 bit Prescaler|-|*Counter with Debounce|Up / Down Counter with Prescaler|0.1s Timer "
         "with "
         "Prescaler|-|External 24 hour clock|Internal 24 hour clock"},
        {"176", "50 Hz rejection", "100mS", "Smart Input Module",
         "Output Register 1 (refer datasheet)|Output Register 2|Output Register 3|Output Register 4|Output "
         "Register "
         "5|Output Register 6|*Output Register 7|-"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the row's code, since all rows run in one loop.
        SCOPED_TRACE(c.code.toStdString());
        reply(131, c.code);
        // Label681 echoes the raw code text, whatever the digits select.
        EXPECT_EQ(child->Label681->Caption(), c.code);
        EXPECT_EQ(child->ComboBox1->Text(), c.rejection);
        EXPECT_EQ(child->ComboBox55->Text(), c.rate);
        EXPECT_EQ(child->ComboBox11->Text(), c.type);
        // The group box caption repeats the type name, so both change together.
        EXPECT_EQ(child->GroupBox11->Caption(), c.type);
        EXPECT_EQ(channel1Buttons(), c.buttons);
        // Counter and smart-module labels show only for their own type. The "176" row therefore
        // also checks that the counter labels shown by "062" are hidden again.
        const bool counter = c.type == "Counter", smart = c.type == "Smart Input Module";
        EXPECT_EQ(child->Label47->Visible(), counter);
        EXPECT_EQ(child->Label263->Visible(), counter);
        EXPECT_EQ(child->Label254->Visible(), smart);
        EXPECT_EQ(child->Label259->Visible(), smart);
    }
}

// Register 133 takes its type from the code divided by 10 ("021" gives 2, "223" gives 22). Its
// processing comes from the third digit: 1 to 4 pick a table and set its box, 5 the combined
// tables, 0 "No processing". 9 ("369") has no entry and leaves the boxes as the row before left
// them. A quotient with no type (8, 145) keeps the previous row's type, so the row order matters.
TEST_F(PluginDispatchCodes, Channel2InputAndProcessingFromRegister133) {
    const struct {
        QString code;
        QString type, buttons, processing, tables;
    } cases[] = {
        {"145", "Thermocouple", "J Type|K Type|R Type|S Type|*T Type|B Type|N Type|Linearization Table 1",
         "Linearization Tables Combined", "00001"},
        // 85 div 10 = 8: the type stays, the buttons follow it; 8 is no thermocouple's value
        {"085", "Thermocouple", "J Type|K Type|R Type|S Type|T Type|B Type|N Type|Linearization Table 1",
         "Linearization Tables Combined", "00001"},
        {"021", "Voltage / Current", "Direct|*Square Root|Inverse|-|-|-|-|-", "Linearization Table 1",
         "10000"},
        {"000", "Disabled", "-|-|-|-|-|-|-|-", "No processing", "00000"},
        {"223", "RTD 3 Wire", "Resistance|RTD 385|*RTD 392|RTD 120|Cu 10|-|-|-", "Linearization Table 3",
         "00100"},
        {"334", "Frequency", "0.040Hz - 99.999Hz|0.04Hz - 999.99Hz|1Hz - 99.999kHz|*10Hz - 500kHz|-|-|-|-",
         "Linearization Table 4", "00010"},
        {"352", "Period", "9.9999 S|*99.999 mS|-|-|-|-|-|-", "Linearization Table 2", "01000"},
        {"369", "Counter", "*Up / Down with Prescaler|-|-|-|-|-|-|-", "", "01000"},
        {"070", "Smart Input Module",
         "Output Register 1 (refer datasheet)|Output Register 2|Output Register 3|*Output Register 4|-|-|-|-",
         "No processing", "00000"},
        // the whole code divided by 10 is 145: no type, so it stays; digits 2 and 3 still count
        {"1450", "Smart Input Module",
         "*Output Register 1 (refer datasheet)|Output Register 2|Output Register 3|Output Register 4|-|-|-|-",
         "Linearization Tables Combined", "00001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        reply(133, c.code);
        EXPECT_EQ(child->Label688->Caption(), c.code);
        EXPECT_EQ(child->ComboBox21->Text(), c.type);
        EXPECT_EQ(child->GroupBox21->Caption(), c.type);
        EXPECT_EQ(channel2Buttons(), c.buttons);
        EXPECT_EQ(child->ComboBox24->Text(), c.processing);
        EXPECT_EQ(channel2Tables(), c.tables);
        // The counter labels show only on the "369" row and must hide again on the rows that
        // follow it.
        EXPECT_EQ(child->Label264->Visible(), c.type == "Counter");
        EXPECT_EQ(child->Label266->Visible(), c.type == "Counter");
    }
}

// Channels 3 and 4 share one table, and the register picks which set of controls is read. The rows
// cover these cases: a processing table checking the channel's table box; a hidden button inside a
// type ("342" checks none, because the third Real Time Clock button is hidden); a code with no
// type entry ("163": empty type, every button hidden); and module labels shown only for Smart
// Input Module.
TEST_F(PluginDispatchCodes, Channel3And4InputsFromRegisters134And135) {
    const struct {
        int reg;
        QString code;
        QString processing, type, buttons;
        bool tableBox, module;
    } cases[] = {
        {134, "231", "Inverse", "RTD 2 / 4  Wire", "Resistance|*RTD 385|RTD 392|RTD 120|Cu 10|-|-|-", false,
         false},
        {134, "345", "Linearization Table 3", "Real Time Clock",
         "Hrs:Min:Sec|Hrs:Min|-|-|Up Timer (1 second)|*Down Timer (1 second)|-|-", true, false},
        {134, "342", "Linearization Table 3", "Real Time Clock",
         "Hrs:Min:Sec|Hrs:Min|-|-|Up Timer (1 second)|Down Timer (1 second)|-|-", true, false},
        {134, "076", "No processing", "Smart Input Module",
         "Output Register 1 (refer datasheet)|Output Register 2|Output Register 3|Output Register 4|Output "
         "Register "
         "5|Output Register 6|*Output Register 7|-",
         false, true},
        {134, "163", "Square root", "", "-|-|-|-|-|-|-|-", false, false},
        {135, "310", "Linearization Table 4", "Voltage/Current", "*Direct|Square Root|Inverse|-|-|-|-|-",
         true, false},
        {135, "057", "No processing", "Smart Input Module",
         "Output Register 1 (refer datasheet)|Output Register 2|Output Register 3|Output Register 4|Output "
         "Register "
         "5|Output Register 6|Output Register 7|-",
         false, true},
        {135, "027", "No processing", "Thermocouple",
         "J Type|K Type|R Type|S Type|T Type|B Type|N Type|*Linearization Table 1", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(c.reg).arg(c.code).toStdString());
        reply(c.reg, c.code);
        // Only 134 and 135 occur, so three is false exactly for the channel 4 rows.
        const bool three = c.reg == 134;
        auto& w = *child;
        EXPECT_EQ((three ? w.Label693 : w.Label698)->Caption(), c.code);
        EXPECT_EQ((three ? w.ComboBox18 : w.ComboBox26)->Text(), c.processing);
        EXPECT_EQ((three ? w.ComboBox15 : w.ComboBox19)->Text(), c.type);
        EXPECT_EQ((three ? w.GroupBox20 : w.GroupBox23)->Caption(), c.type);
        EXPECT_EQ(three ? channel3Buttons() : channel4Buttons(), c.buttons);
        // The table box is checked only on rows whose processing is a linearization table.
        EXPECT_EQ((three ? w.CheckBox146 : w.CheckBox157)->Checked(), c.tableBox);
        EXPECT_EQ((three ? w.Label255 : w.Label256)->Visible(), c.module);
        EXPECT_EQ((three ? w.Label262 : w.Label265)->Visible(), c.module);
    }
}

// Before each reply the six boxes are preset from before, so each row shows whether the reply
// rewrote them. A first digit of 0 rewrites all six from the second digit: one box per table, none
// for "000". First digits 1, 2, 3 and 9 return the preset unchanged, even "990" on 136, whose
// combo reads "No processing".
TEST_F(PluginDispatchCodes, ProcessingOfChannel1AndResultSetsTheTableBoxes) {
    const struct {
        int reg;
        QString code;
        QString before;  // the boxes before the reply
        QString processing, tables;
    } cases[] = {
        {132, "010", "000000", "Linearization Table 1", "100000"},
        {132, "050", "111111", "Linearization Tables Combined", "000010"},
        {132, "060", "000000", "External Table selection", "000001"},
        {132, "000", "111111", "No processing", "000000"},
        {132, "100", "101010", "Square root", "101010"},
        {132, "200", "010101", "Inverse", "010101"},
        {132, "300", "110011", "", "110011"},
        {136, "013", "000000", "Linearization Table 1", "100000"},
        {136, "043", "000000", "Linearization Table 4", "000100"},
        {136, "102", "111000", "Square root", "111000"},
        {136, "990", "011000", "No processing", "011000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(c.reg).arg(c.code).toStdString());
        auto& w = *child;
        const bool result = c.reg == 136;
        // The vector order matches channel1Tables and resultTables, so before and tables index the
        // same boxes.
        std::vector<platform::CheckBox*> boxes =
            result ? std::vector<platform::CheckBox*>{w.CheckBox133, w.CheckBox140, w.CheckBox147,
                                                      w.CheckBox154, w.CheckBox142, w.CheckBox136}
                   : std::vector<platform::CheckBox*>{w.CheckBox2,   w.CheckBox138, w.CheckBox145,
                                                      w.CheckBox152, w.CheckBox148, w.CheckBox137};
        // Presets are mixed patterns such as "101010", so an untouched group and a rewritten one
        // give different strings.
        for (int b = 0; b < 6; ++b) boxes[b]->setChecked(c.before[b] == '1');
        reply(c.reg, c.code);
        EXPECT_EQ((result ? w.ComboBox30 : w.ComboBox14)->Text(), c.processing);
        EXPECT_EQ(result ? resultTables() : channel1Tables(), c.tables);
    }
}

TEST_F(PluginDispatchCodes, ResultMathAndTheCachedCodeOfRegister136) {
    // One code sets both the result processing (ComboBox30) and the math (ComboBox27).
    reply(136, "013");
    EXPECT_EQ(child->ComboBox30->Text(), "Linearization Table 1");
    EXPECT_EQ(child->ComboBox27->Text(), "Ch 1 + Ch 2");
    EXPECT_EQ(child->Label703->Caption(), "013");
    // CodeTexts is indexed from register 129, so slot 136 - 129 = 7 holds register 136's text.
    // Moving both combos must leave it at "013".
    EXPECT_EQ(child->CodeTexts[136 - 129], "013") << "the handlers write back the unchanged digits";
}

// Register 132's third digit is RadioGroup4's item index for 0 to 5. 6 and 7 give -1, no item,
// even right after "015" selected item 5, so the earlier selection is not kept.
TEST_F(PluginDispatchCodes, SerialModeFromDigit3OfRegister132) {
    const struct {
        QString code;
        int item;
    } cases[] = {{"000", 0}, {"001", 1}, {"013", 3}, {"015", 5}, {"016", -1}, {"007", -1}};
    for (const auto& c : cases) {
        reply(132, c.code);
        EXPECT_EQ(child->RadioGroup4->ItemIndex(), c.item) << c.code.toStdString();
    }
}

// The second digit picks the program-button function (0 No Function, 1 Tare, 2 Single Point
// Calibration) and the third its input (0 Result, 3 Channel 3, 4 Channel 4). Tare boxes are set
// only for Tare with a known input. "023" and "019" (input 9, empty combo) both leave all five
// clear.
TEST_F(PluginDispatchCodes, ProgramButtonFunctionAndTareBoxesFromRegister129) {
    const struct {
        QString code;
        QString tare, function, input;
    } cases[] = {
        {"013", "00010", "Tare", "Channel 3"},     {"023", "00000", "Single Point Calibration", "Channel 3"},
        {"010", "10000", "Tare", "Result"},        {"014", "00001", "Tare", "Channel 4"},
        {"000", "00000", "No Function", "Result"}, {"019", "00000", "Tare", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        reply(129, c.code);
        EXPECT_EQ(tareBoxes(), c.tare);
        EXPECT_EQ(child->ComboBox103->Text(), c.function);
        EXPECT_EQ(child->ComboBox104->Text(), c.input);
        // Label539 echoes the code text for every row.
        EXPECT_EQ(child->Label539->Caption(), c.code);
        // The "Clear Tare from:" options show on the page of the input the button tares.
        platform::Label* clearLabels[] = {child->Label436, child->Label438, child->Label439, child->Label441,
                                          child->Label442};
        // Label i shows exactly when tare box i is checked, so the labels follow the order of
        // tareBoxes.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(clearLabels[i]->Visible(), c.tare[i] == '1') << i;
    }
}

TEST_F(PluginDispatchCodes, PinFunctionsFromRegister138ShowTheTareOptions) {
    // "011" first makes the program button tare Channel 1. In "165" the first digit is
    // RadioGroup3's item, the second RadioGroup1's and the third RadioGroup2's.
    reply(129, "011");
    reply(138, "165");
    EXPECT_EQ(child->Label707->Caption(), "165");
    EXPECT_EQ(child->RadioGroup3->ItemIndex(), 1);
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 6);  // "Set Tare"
    EXPECT_EQ(child->RadioGroup2->ItemIndex(), 5);  // "Clear Tare"
    // Channel 1 is tared from the program button: its "Set Tare from:" Hold Pin box follows the
    // hold pin, its "Clear Tare from:" boxes show; the other inputs' stay hidden.
    EXPECT_TRUE(child->CheckBox6->Checked());
    EXPECT_FALSE(child->CheckBox70->Checked());
    EXPECT_TRUE(child->CheckBox163->Visible());
    EXPECT_FALSE(child->CheckBox163->Checked());
    EXPECT_TRUE(child->CheckBox164->Visible());
    EXPECT_TRUE(child->CheckBox164->Checked());
    EXPECT_FALSE(child->CheckBox161->Visible());
    EXPECT_FALSE(child->CheckBox168->Visible());
    EXPECT_FALSE(child->Updating) << "the held case clears the guard";

    reply(138, "054");  // Hold Pin "Clear Tare", Lock Pin "Reset Channel 4"
    // The hold pin moving from Set Tare to Clear Tare moves the check from CheckBox6 to
    // CheckBox163. The lock pin leaving Clear Tare unchecks CheckBox164.
    EXPECT_FALSE(child->CheckBox6->Checked());
    EXPECT_TRUE(child->CheckBox163->Checked());
    EXPECT_FALSE(child->CheckBox164->Checked());
}

// The first digit picks the annunciator setting and the second the display mode (1 Manual Loader,
// 2 Fast, 3 Normal). "490" has no annunciator entry for 4, so that combo reads empty.
TEST_F(PluginDispatchCodes, AnnunciatorAndDisplayModeFromRegister130) {
    const struct {
        QString code;
        QString annunciators, mode;
    } cases[] = {
        {"110", "Annunciators On - Relay OFF", "Manual Loader Mode"},
        {"320", "Annunciators show tendency", "Fast Display Mode"},
        {"035", "Annunciators On - Relay ON", "Normal Display Mode"},
        {"490", "", "Normal Display Mode"},
    };
    for (const auto& c : cases) {
        reply(130, c.code);
        EXPECT_EQ(child->ComboBox79->Text(), c.annunciators) << c.code.toStdString();
        EXPECT_EQ(child->ComboBox91->Text(), c.mode) << c.code.toStdString();
        EXPECT_EQ(child->Label541->Caption(), c.code);
    }
}

TEST_F(PluginDispatchCodes, LoggingSettingsAndWhatTheLoggingPageEnablesFromRegister137) {
    // Register 137's first digit picks the buffer (1 Cyclic, 2 Linear, 0 no logging). Its third
    // digit picks the trigger: 0 and 9 check RadioButton1, and 1 to 5 check RadioButton2 to
    // RadioButton6. Beyond the code, the page's enabled state also depends on TablesTwoToFour, the
    // setpoint arrays and the logged registers 723 and 724.
    auto& w = *child;
    // Without this flag the page stays disabled even with logging on, as the last reply of the
    // test shows.
    w.TablesTwoToFour = true;
    // Setpoint 1 logs (a reset word with a log bit, active, not PID); setpoint 2 is PID,
    // setpoint 3 inactive, setpoint 4 without log bits.
    w.SetpointReset = {1, 2, 4, 8, 0, 0};
    w.SetpointActive = {true, true, false, true, false, false};
    w.SetpointPID = {false, true, false, false, false, false};

    reply(137, "152");
    EXPECT_EQ(w.ComboBox89->Text(), "Cyclic Buffer");
    EXPECT_TRUE(w.CheckBox69->Checked());
    EXPECT_EQ(w.ComboBox90->ItemIndex(), 1);
    EXPECT_TRUE(w.RadioButton3->Checked());  // "F1 Button"
    EXPECT_EQ(w.Label705->Caption(), "152");
    EXPECT_TRUE(w.ComboBox56->Enabled());
    EXPECT_TRUE(w.ComboBox57->Enabled());
    EXPECT_TRUE(w.ComboBox90->Enabled());
    EXPECT_TRUE(w.CheckBox69->Enabled());
    EXPECT_FALSE(w.ComboBox58->Enabled()) << "a time stamp takes the room of registers 3 and 4";
    EXPECT_FALSE(w.ComboBox59->Enabled());
    QString logEnabled;
    // One character per setpoint's log box, setpoints 1 to 6.
    for (platform::CheckBox* b :
         {w.CheckBox50, w.CheckBox51, w.CheckBox52, w.CheckBox53, w.CheckBox54, w.CheckBox55})
        logEnabled += b->Enabled() ? '1' : '0';
    EXPECT_EQ(logEnabled, "100000");
    EXPECT_TRUE(w.CheckBox72->Enabled());
    EXPECT_FALSE(w.CheckBox80->Enabled());

    // "200" is a Linear buffer without the time stamp, so slots 3 and 4 open again.
    reply(137, "200");
    EXPECT_EQ(w.ComboBox89->Text(), "Linear Buffer");
    EXPECT_FALSE(w.CheckBox69->Checked());
    EXPECT_TRUE(w.RadioButton1->Checked());  // "No External Trigger"
    EXPECT_TRUE(w.ComboBox58->Enabled());
    EXPECT_TRUE(w.ComboBox59->Enabled());

    const struct {
        QString code;
        platform::RadioButton* trigger;
    } triggers[] = {{"001", w.RadioButton2},
                    {"003", w.RadioButton4},
                    {"004", w.RadioButton5},
                    {"005", w.RadioButton6},
                    {"009", w.RadioButton1}};
    // Each of these codes has a first digit of 0, so besides the trigger the whole page is
    // expected disabled.
    for (const auto& t : triggers) {
        reply(137, t.code);
        EXPECT_TRUE(t.trigger->Checked()) << t.code.toStdString();
        // No logging: nothing of the page can be changed.
        EXPECT_FALSE(w.ComboBox56->Enabled());
        EXPECT_FALSE(w.ComboBox58->Enabled());
        EXPECT_FALSE(w.CheckBox50->Enabled());
    }

    // The logged registers follow one rule, whichever reply arrives last: a slot is usable
    // only while every slot before it logs something.
    reply(137, "200");
    // With the first slot OFF it stays usable and every later slot closes. Turning 723 back on and
    // setting 724 to "0" moves the limit one slot on.
    reply(723, "0");  // Log No. 1 OFF
    EXPECT_TRUE(w.ComboBox56->Enabled());
    EXPECT_FALSE(w.ComboBox57->Enabled());
    EXPECT_FALSE(w.ComboBox58->Enabled());
    reply(723, "255");
    reply(724, "0");
    EXPECT_TRUE(w.ComboBox57->Enabled());
    EXPECT_FALSE(w.ComboBox58->Enabled());
    // Re-sending the logging code applies the same rule and does not reopen slot 3.
    reply(137, "200");
    EXPECT_FALSE(w.ComboBox58->Enabled()) << "the logging code applies the same rule";
    reply(724, "253");
    EXPECT_TRUE(w.ComboBox58->Enabled());

    w.TablesTwoToFour = false;
    // With TablesTwoToFour false, even a logging code ("100", cyclic) leaves ComboBox56 disabled.
    reply(137, "100");
    EXPECT_FALSE(w.ComboBox56->Enabled()) << "a meter without the log memory";
}

// The digital inputs are usable only while no input needs them: each input-type register
// re-evaluates them.
TEST_F(PluginDispatchCodes, InputTypesReEvaluateTheDigitalInputs) {
    // All four input registers start at "000", which enables CheckBox189. Each register then takes
    // "010" while the other three stay at "000", so the disabled box can only come from that
    // register. "000" must enable it again.
    for (int reg : {131, 133, 134, 135}) reply(reg, "000");
    EXPECT_TRUE(child->CheckBox189->Enabled());
    for (int reg : {131, 133, 134, 135}) {
        SCOPED_TRACE(reg);
        reply(reg, "010");
        EXPECT_FALSE(child->CheckBox189->Enabled());
        reply(reg, "000");
        EXPECT_TRUE(child->CheckBox189->Enabled());
    }
}

// The checked cases show nothing while a handler holds the guard; the held ones run anyway.
TEST_F(PluginDispatchCodes, CheckedCasesWaitWhileAHandlerUpdates) {
    // Index 5 is preset so an untouched type combo can be recognized. With Updating set, the
    // checked cases 131 and 136 change nothing: their labels read "888" and the combo stays at 5.
    // 137 is a held case, so it shows its code and clears the guard, after which 131 is handled
    // again.
    child->ComboBox11->setItemIndex(5);
    child->Updating = true;
    reply(131, "332");
    reply(136, "013");
    EXPECT_EQ(child->Label681->Caption(), "888");
    EXPECT_EQ(child->ComboBox11->ItemIndex(), 5);
    EXPECT_EQ(child->Label703->Caption(), "888");
    reply(137, "152");
    EXPECT_EQ(child->Label705->Caption(), "152");
    EXPECT_FALSE(child->Updating);
    reply(131, "332");
    EXPECT_EQ(child->ComboBox11->Text(), "RTD 2 / 4 Wire");
}

TEST_F(PluginDispatchCodes, AGarbledCodeIsAbandonedAndTheGuardCleared) {
    child->ComboBox11->setItemIndex(5);
    // "3x2" breaks at its second character, the type digit, so ComboBox11 keeps the index 5 set
    // above. The guard must be clear so that "332" right after is handled and shows the RTD type.
    reply(131, "3x2");
    EXPECT_FALSE(child->Updating);
    EXPECT_EQ(child->ComboBox11->ItemIndex(), 5) << "nothing past the bad digit is shown";
    reply(131, "332");
    EXPECT_EQ(child->ComboBox11->Text(), "RTD 2 / 4 Wire");
}

// A reply moves controls whose handlers write their register when a person changes them:
// those handlers run (as a user's change would raise them) but nothing reaches the meter.
TEST_F(PluginDispatchCodes, AReplyThatMovesWritingControlsSendsNothing) {
    // Each listed control gets a handler that counts itself and sends a write and a read of its
    // register, as a user change would. The replies below move those controls both ways. The test
    // expects the handlers to run and host.sent to stay empty, while a real Click afterwards must
    // send.
    auto& w = *child;
    int raised = 0;
    auto writer = [&](const QString& reg) {
        // [&, reg] copies reg into the handler because writer's parameter is gone once writer
        // returns. raised and w are taken by reference and outlive every call in this test.
        return [&, reg](platform::Component*) {
            ++raised;
            w.SendCommand(QStringLiteral("SW%1,0").arg(reg));
            w.SendCommand(QStringLiteral("SR%1").arg(reg));
        };
    };
    // The tare boxes, in tareBoxes order, all write register 129.
    for (platform::CheckBox* b : {w.CheckBox68, w.CheckBox1, w.CheckBox71, w.CheckBox74, w.CheckBox77})
        b->OnClick = writer("129");
    // The pin-related Set and Clear Tare boxes also write register 129, and the 138 replies below
    // move them.
    for (platform::CheckBox* b :
         {w.CheckBox70, w.CheckBox6, w.CheckBox161, w.CheckBox162, w.CheckBox163, w.CheckBox164})
        b->OnClick = writer("129");
    w.RadioGroup4->OnClick = writer("132");
    for (platform::RadioButton* b :
         {w.RadioButton1, w.RadioButton2, w.RadioButton3, w.RadioButton4, w.RadioButton5, w.RadioButton6})
        b->OnClick = writer("137");
    for (platform::RadioGroup* g : {w.RadioGroup1, w.RadioGroup2, w.RadioGroup3}) g->OnClick = writer("138");
    w.CheckBox2->OnClick = writer("132");

    reply(129, "011");
    reply(129, "000");
    reply(129, "010");
    // "013" selects RadioGroup4 item 3 and checks CheckBox2 (Table 1). "051" then clears CheckBox2
    // for the combined tables.
    reply(132, "013");
    reply(132, "051");
    // "103" checks RadioButton4 and "005" checks RadioButton6, each through a reply.
    reply(137, "103");
    reply(137, "005");
    reply(138, "165");
    reply(138, "050");
    // More than ten handler calls show that the replies did move the controls, so the empty send
    // list does not come from idle handlers.
    EXPECT_GT(raised, 10) << "the handlers ran";
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));

    // The same handler on a person's click writes.
    w.CheckBox1->Click();
    // Each command gains a trailing "*", as the expected list shows.
    EXPECT_EQ(host.sent, QStringList({"SW129,0*", "SR129*"}));
}

// With no port open a write is answered from the register image: a write asked for by a
// control that a reply moved would change the image; it is dropped instead.
class PluginDispatchCodesOffline : public OfflineChildTest {};

TEST_F(PluginDispatchCodesOffline, AReplyThatMovesWritingControlsLeavesTheImageAlone) {
    // Cells use the reply offset of 32, so 161, 164 and 169 are registers 129, 132 and 137. Each
    // received code moves one control whose writer would put "000" or "100" back. The cells must
    // keep the received codes, and only the later Click reaches the image.
    loadFile({"161*000", "164*000", "169*100"});
    auto& w = *child;
    int raised = 0;
    auto writer = [&](const QString& command) {
        return [&, command](platform::Component*) {
            ++raised;
            w.SendCommand(command);
        };
    };
    w.CheckBox74->OnClick = writer("SW129,000");
    w.RadioGroup4->OnClick = writer("SW132,000");
    w.RadioButton4->OnClick = writer("SW137,100");
    // "013" checks CheckBox74, the fourth tare box (Channel 3). "003" sets RadioGroup4 to item 3,
    // and "103" checks RadioButton4.
    receive("161*013");
    receive("164*003");
    receive("169*103");
    // One call per reply shows that each writer ran.
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(cell(161), "013");
    EXPECT_EQ(cell(164), "003");
    EXPECT_EQ(cell(169), "103");
    EXPECT_TRUE(w.CheckBox74->Checked());
    EXPECT_EQ(w.RadioGroup4->ItemIndex(), 3);
    EXPECT_TRUE(host.sent.isEmpty());

    // A person's click writes into the image.
    w.CheckBox74->Click();
    // The click's "SW129,000" replaces the "013" held in cell 161.
    EXPECT_EQ(cell(161), "000");
}

}  // namespace
