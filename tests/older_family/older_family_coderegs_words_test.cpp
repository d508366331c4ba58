// The older family's packed registers as the user sees them: the code registers of the
// input, display, logging and pin pages, the setpoint flag digits, the setpoint reset and
// control words. A case keeps the meter's word before it moves a control, so a handler the
// move raises finds the meter's word, and the meter receives nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "tests/older_family/older_family_coderegs_fixture.h"

namespace {

using coderegstest::CodeRegsTest;
using older_family::Model;
using T = older_family::TChild;

// ---- Code registers 129-138 ------------------------------------------------------------

TEST_F(CodeRegsTest, TheResultRegisterSelectsMathAndTableAndKeepsTheMetersText) {
    // The reply index is the register plus 32, as the CodeText(136) check for reply 168 shows.
    // Digits "01" of "013" pick table 1, which is item 3 of the result combo. They also tick
    // CheckBox133. Digit 3 selects the math item 3.
    open(Model::Alder);
    receive("168*013");
    EXPECT_EQ(child->ComboBox27->ItemIndex(), 3);
    EXPECT_EQ(child->ComboBox30->ItemIndex(), 3);
    EXPECT_TRUE(child->CheckBox133->Checked());
    // The cache holds what the meter sent: the result math digit is not lost.
    EXPECT_EQ(child->CodeText(136), "013");
}

// Digits 1-2 of register 132 pick channel 1's processing. "10" is item 1, and "01" is table 1,
// which is item 3 with CheckBox2 ticked.
TEST_F(CodeRegsTest, ChannelOneProcessingKeepsTheMetersThirdDigitInTheCache) {
    open(Model::Alder);
    // Digit 3 of register 132 is the serial mode: a later edit of the processing digits
    // writes it back as the meter holds it.
    receive("164*107");
    EXPECT_EQ(child->ComboBox14->ItemIndex(), 1);  // "100": square root
    EXPECT_EQ(child->CodeText(132), "107");
    // A two-digit reply is padded with a leading zero before it is cached and shown, so "13" reads
    // as "013".
    receive("164*13");
    EXPECT_EQ(child->ComboBox14->ItemIndex(), 3);
    EXPECT_TRUE(child->CheckBox2->Checked());
    EXPECT_EQ(child->CodeText(132), "013");
}

// One processing value fed to both register 132 (reply 164) and register 136 (reply 168). Only
// digits 1-2 count: "0n" for table n from 1 to 6 gives item n+2 and box n-1. "10" gives item 1 and
// "20" gives item 2, with no box.
struct ProcessingCase {
    const char* value;
    int channel1Item;  // ComboBox14
    int channel1Box;   // 0-5: CheckBox2, 138, 145, 152, 148, 137; -1 none checked
    int resultItem;    // ComboBox30
};

// gtest prints only the value for a failing case, which names it well enough.
void PrintTo(const ProcessingCase& c, std::ostream* os) {
    *os << c.value;
}

class OlderFamilyCodeRegsProcessing : public CodeRegsTest,
                                      public ::testing::WithParamInterface<ProcessingCase> {};

TEST_P(OlderFamilyCodeRegsProcessing, TheProcessingNumberSelectsItemAndTableBox) {
    const ProcessingCase& c = GetParam();
    open(Model::Alder);
    // The same digits go to both registers, so one row checks that channel 1 and the result decode
    // them alike.
    receive(QStringLiteral("164*") + c.value);
    receive(QStringLiteral("168*") + c.value);
    EXPECT_EQ(child->ComboBox14->ItemIndex(), c.channel1Item);
    EXPECT_EQ(child->ComboBox30->ItemIndex(), c.resultItem);
    // Channel 1's table boxes in the order of their table number, 1 to 6.
    const std::array<platform::CheckBox*, 6> boxes = {child->CheckBox2,   child->CheckBox138,
                                                      child->CheckBox145, child->CheckBox152,
                                                      child->CheckBox148, child->CheckBox137};
    // Exactly the box at channel1Box is ticked, and every other one is clear. With -1, none is
    // ticked.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(boxes[i]->Checked(), i == c.channel1Box) << "box " << i;
    // Showing a reply sends nothing to the meter.
    EXPECT_TRUE(writes().isEmpty());
}

// "070" shows the two combos part on an unknown table: channel 1 falls to item -1, while the
// result shows item 0. The third digits 2, 1, 3 show that digit 3 does not matter.
INSTANTIATE_TEST_SUITE_P(Table, OlderFamilyCodeRegsProcessing,
                         ::testing::Values(ProcessingCase{"000", 0, -1, 0}, ProcessingCase{"012", 3, 0, 3},
                                           ProcessingCase{"020", 4, 1, 4}, ProcessingCase{"031", 5, 2, 5},
                                           ProcessingCase{"040", 6, 3, 6}, ProcessingCase{"053", 7, 4, 7},
                                           ProcessingCase{"060", 8, 5, 8}, ProcessingCase{"101", 1, -1, 1},
                                           ProcessingCase{"200", 2, -1, 2},
                                           ProcessingCase{"070", -1, -1, 0}));

// Register 129 arrives as reply 161 and register 138 as reply 170. Digit 2 of 129 being 1 means a
// program button, and digit 3 picks the input's box. The boxes are CheckBox68, 1, 71, 74, 77 for
// digits 0 to 4, so "011" ticks CheckBox1.
TEST_F(CodeRegsTest, ProgramButtonRegisterChecksOneInputsBoxAndShowsItsTareOptions) {
    open(Model::Alder);
    // Digit 2 of register 138 is the hold pin's item and digit 3 the lock pin's item. Here 5 is
    // "Clear Tare" and 6 is "Set Tare", matching the next test.
    receive("170*056");  // hold pin "Clear Tare", lock pin "Set Tare"
    receive("161*011");  // program button on Channel 1
    EXPECT_FALSE(child->CheckBox68->Checked());
    EXPECT_TRUE(child->CheckBox1->Checked());
    EXPECT_FALSE(child->CheckBox71->Checked());
    EXPECT_TRUE(child->Label28->Enabled());
    EXPECT_FALSE(child->Label19->Enabled());
    EXPECT_TRUE(child->Label438->Visible());
    EXPECT_FALSE(child->Label436->Visible());
    // These tare boxes follow the pins only because register 138 arrived before the program button
    // was chosen, which shows the order of replies does not matter.
    EXPECT_TRUE(child->CheckBox163->Checked());  // clear tare from the hold pin
    EXPECT_FALSE(child->CheckBox164->Checked());
    EXPECT_FALSE(child->CheckBox6->Checked());  // the hold pin does not set the tare
    // The padded code "021" has digit 2 equal to 2, so all five input boxes clear and the tare
    // label hides.
    receive("161*021");                         // digit 2 is not 1: no program button
    for (platform::CheckBox* b :
         {child->CheckBox68, child->CheckBox1, child->CheckBox71, child->CheckBox74, child->CheckBox77})
        EXPECT_FALSE(b->Checked());
    EXPECT_FALSE(child->Label438->Visible());
    EXPECT_TRUE(writes().isEmpty());
}

// The replies come in the reverse order from the test above. Channel 4's tare box CheckBox79 still
// ticks once the hold pin reads "Set Tare".
TEST_F(CodeRegsTest, HoldPinSetTareTicksTheProgramButtonInputsTareBox) {
    open(Model::Alder);
    receive("161*014");  // Channel 4
    receive("170*265");  // test 2, hold "Set Tare", lock "Clear Tare"
    // For "265", digit 1 goes to RadioGroup3, digit 2 to RadioGroup1 (hold) and digit 3 to
    // RadioGroup2 (lock).
    EXPECT_EQ(child->RadioGroup3->ItemIndex(), 2);
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 6);
    EXPECT_EQ(child->RadioGroup2->ItemIndex(), 5);
    EXPECT_TRUE(child->CheckBox79->Checked());
    EXPECT_FALSE(child->CheckBox6->Checked());
    EXPECT_TRUE(child->CheckBox170->Checked());  // clear tare from the lock pin
    EXPECT_TRUE(child->CheckBox170->Visible());
    // Unlike most combos here, an out-of-range lock digit clears the group to -1 rather than
    // leaving it.
    receive("170*29");  // "029": lock pin digit 9 is no item
    EXPECT_EQ(child->RadioGroup2->ItemIndex(), -1);
}

TEST_F(CodeRegsTest, DisplaySettingsRegisterSelectsAnnunciatorsAndDisplayMode) {
    open(Model::Alder);
    // Rows are the line, the annunciator item from digit 1 and the mode item from digit 2. A mode
    // digit of 5 or 9 shows item 0. "53" is padded to "053".
    const std::tuple<const char*, int, int> rows[] = {
        {"162*310", 3, 1}, {"162*020", 0, 2}, {"162*53", 0, 0}, {"162*090", 0, 0}};
    for (const auto& [line, annunciators, mode] : rows) {
        receive(QString::fromLatin1(line));
        EXPECT_EQ(child->ComboBox79->ItemIndex(), annunciators) << line;
        EXPECT_EQ(child->ComboBox91->ItemIndex(), mode) << line;
    }
}

// In register 131, digit 1 is the rejection, digit 2 the input type item, and digit 3 the range
// button. Digit d checks RadioButton(11+d), so 4 checks RadioButton15.
TEST_F(CodeRegsTest, ChannelOneTypeShowsItsRangeButtons) {
    open(Model::Alder);
    receive("163*144");  // rejection 1, frequency, button 5
    EXPECT_EQ(child->ComboBox1->ItemIndex(), 1);
    EXPECT_EQ(child->ComboBox11->ItemIndex(), 4);
    EXPECT_EQ(child->GroupBox11->Caption(), "Frequency");
    EXPECT_EQ(child->RadioButton11->Caption(), "0.040Hz - 99.999Hz");
    EXPECT_EQ(child->RadioButton18->Caption(), "10Hz - 655.35kHz");
    EXPECT_TRUE(child->RadioButton18->Visible());
    EXPECT_TRUE(child->RadioButton15->Checked());
    EXPECT_FALSE(child->Label47->Visible());

    // For the counter type (6), the captions are rewritten, button 2 hides and the prescaler
    // labels show. Digit 3 being 0 checks RadioButton11.
    receive("163*060");  // counter: button 2 hidden, the prescaler shown, button 1 checked
    EXPECT_EQ(child->RadioButton11->Caption(), "Counter && 16 bit Prescaler");
    EXPECT_FALSE(child->RadioButton12->Visible());
    EXPECT_EQ(child->RadioButton13->Caption(), "Prescaler with Debounce");
    EXPECT_TRUE(child->Label47->Visible());
    EXPECT_TRUE(child->Label263->Visible());
    EXPECT_TRUE(child->RadioButton11->Checked());

    // Voltage / current shows three buttons, so RadioButton14 hides. The prescaler label hides
    // again.
    receive("163*000");  // voltage / current: three buttons
    EXPECT_EQ(child->RadioButton13->Caption(), "Pressure with Auto Cal");
    EXPECT_FALSE(child->RadioButton14->Visible());
    EXPECT_FALSE(child->Label47->Visible());
    EXPECT_TRUE(writes().isEmpty());
}

// In register 133, digits 1-2 together code the type and range button. "14" gives thermocouple
// item 2 with RadioButton25. Digit 3 is the table: 3 gives combo item 3 and ticks CheckBox151.
TEST_F(CodeRegsTest, ChannelTwoCodeSelectsTypeRangeAndProcessing) {
    open(Model::Alder);
    receive("165*143");  // thermocouple, "4": button 5 (T Type), processing 3
    EXPECT_EQ(child->ComboBox21->ItemIndex(), 2);
    EXPECT_TRUE(child->RadioButton25->Checked());
    EXPECT_EQ(child->RadioButton25->Caption(), "T Type");
    EXPECT_EQ(child->ComboBox24->ItemIndex(), 3);
    EXPECT_TRUE(child->CheckBox151->Checked());
    EXPECT_FALSE(child->Label264->Visible());

    // "35" is period item 5 with RadioButton22. Table 1 moves the tick from CheckBox151 to
    // CheckBox134.
    receive("165*351");  // period "5": button 2, table 1
    EXPECT_EQ(child->ComboBox21->ItemIndex(), 5);
    EXPECT_TRUE(child->RadioButton22->Checked());
    EXPECT_EQ(child->RadioButton22->Caption(), "99.999 mS");
    EXPECT_FALSE(child->RadioButton23->Visible());
    EXPECT_TRUE(child->CheckBox134->Checked());
    EXPECT_FALSE(child->CheckBox151->Checked());

    // "36" is counter item 6. Digit 3 of 9 has no item, so the combo drops to -1, but CheckBox134
    // keeps its tick.
    receive("165*369");  // counter; processing 9 is no item, boxes stay
    EXPECT_EQ(child->ComboBox21->ItemIndex(), 6);
    EXPECT_TRUE(child->Label264->Visible());
    EXPECT_TRUE(child->Label266->Visible());
    EXPECT_TRUE(child->RadioButton21->Checked());
    EXPECT_EQ(child->RadioButton21->Caption(), "Up / Down with prescaler");
    EXPECT_EQ(child->ComboBox24->ItemIndex(), -1);
    EXPECT_TRUE(child->CheckBox134->Checked());

    // "99" codes no type, so the combo and the group caption keep the counter.
    receive("165*990");  // no type: the type stays
    EXPECT_EQ(child->ComboBox21->ItemIndex(), 6);
    EXPECT_EQ(child->GroupBox21->Caption(), "Counter");
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(CodeRegsTest, ChannelsThreeAndFourCheckTheirButtonByDigitThree) {
    open(Model::Alder);
    // In register 134, digit 1 is processing item 3 with CheckBox146, and digit 2 is type item 4.
    // Digit 3 of 3 checks RadioButton34, counting from RadioButton31 at 0.
    receive("166*343");  // processing 3, real time clock, button 4
    EXPECT_EQ(child->ComboBox15->ItemIndex(), 4);
    EXPECT_EQ(child->ComboBox18->ItemIndex(), 3);
    EXPECT_TRUE(child->CheckBox146->Checked());
    EXPECT_EQ(child->GroupBox20->Caption(), "Real Time Clock");
    EXPECT_TRUE(child->RadioButton34->Checked());
    EXPECT_EQ(child->RadioButton34->Caption(), "Down Timer (1 second)");
    EXPECT_FALSE(child->RadioButton35->Visible());

    // In register 135, digit 1 of 0 leaves CheckBox157 clear. Digit 3 of 7 lies past the three
    // buttons, so none is checked, yet the captions are still set.
    receive("167*017");  // voltage / current with digit 3 beyond its three buttons
    EXPECT_EQ(child->ComboBox19->ItemIndex(), 1);
    EXPECT_FALSE(child->CheckBox157->Checked());
    for (platform::RadioButton* b : {child->RadioButton41, child->RadioButton42, child->RadioButton43})
        EXPECT_FALSE(b->Checked());
    EXPECT_EQ(child->RadioButton43->Caption(), "Inverse");
}

TEST_F(CodeRegsTest, LoggingRegisterSelectsBufferStampAndTrigger) {
    open(Model::Alder);
    using RB = platform::RadioButton* T::*;
    // In register 137, digit 1 is the buffer item. Digit 2 of 6 ticks single and gives stamp 2,
    // while 3 leaves single clear with stamp 3. Digit 3 of d checks RadioButton(d+1), except 9,
    // which checks RadioButton1 rather than keeping RadioButton6.
    const std::tuple<const char*, int, bool, int, RB> rows[] = {
        {"169*264", 2, true, 2, &T::RadioButton5},
        {"169*131", 1, false, 3, &T::RadioButton2},
        {"169*005", 0, false, 0, &T::RadioButton6},
        {"169*009", 0, false, 0, &T::RadioButton1},
    };
    for (const auto& [line, buffer, single, stamp, trigger] : rows) {
        receive(QString::fromLatin1(line));
        EXPECT_EQ(child->ComboBox89->ItemIndex(), buffer) << line;
        EXPECT_EQ(child->CheckBox69->Checked(), single) << line;
        EXPECT_EQ(child->ComboBox90->ItemIndex(), stamp) << line;
        EXPECT_TRUE(((*child).*trigger)->Checked()) << line;
    }
}

// ---- Setpoint flag digits -----------------------------------------------------------

TEST_F(CodeRegsTest, FlagDigitsSetDirectionInhibitAndLatch) {
    open(Model::Alder);
    // Setpoint n's flags are register 141+n, arriving as reply 173+n. Here, digit 1 of 3 gives
    // direction item 1 and ticks the inhibit box. Digit 3 of 3 ticks CheckBox25 with latch item 1.
    receive("179*303");  // setpoint 6: direction 1, inhibit, latch "3"
    EXPECT_EQ(child->ComboBox54->ItemIndex(), 1);
    EXPECT_TRUE(child->CheckBox160->Checked());
    EXPECT_TRUE(child->CheckBox25->Checked());
    EXPECT_EQ(child->ComboBox78->ItemIndex(), 1);  // "Latch ON"
    // The padded "012" is cached as it is. Digit 1 of 0 clears direction and inhibit, and digit 3
    // of 2 ticks CheckBox23 with latch item 0.
    receive("177*12");                             // setpoint 4: padded to "012"
    EXPECT_EQ(child->CodeText(145), "012");
    EXPECT_EQ(child->ComboBox52->ItemIndex(), 0);
    EXPECT_FALSE(child->CheckBox156->Checked());
    EXPECT_TRUE(child->CheckBox23->Checked());
    EXPECT_EQ(child->ComboBox76->ItemIndex(), 0);
    // A latch digit of 4 unticks CheckBox23 and shows item 2.
    receive("177*004");
    EXPECT_FALSE(child->CheckBox23->Checked());
    EXPECT_EQ(child->ComboBox76->ItemIndex(), 2);  // "Latch OFF"
    receive("177*009");                            // no latch for 9: unchanged
    EXPECT_EQ(child->ComboBox76->ItemIndex(), 2);
}

// ---- Setpoint reset words ---------------------------------------------------------

TEST_F(CodeRegsTest, ResetWordShowsSourceEdgesLogAndResetValue) {
    open(Model::Alder);
    // 138 = 128 + 8 + 2. The low bits give source 2, 8 is Make and 128 is Log. Bits 32 and 64
    // carry the value type, which is 0 here, so ComboBox80 shows item 0.
    receive("196*138");  // 0x8A: source 2, Make, Log, value type 0
    EXPECT_EQ(child->ComboBox32->ItemIndex(), 2);
    EXPECT_TRUE(child->CheckBox32->Checked());
    EXPECT_FALSE(child->CheckBox38->Checked());
    EXPECT_FALSE(child->CheckBox26->Checked());
    EXPECT_TRUE(child->CheckBox50->Checked());
    EXPECT_TRUE(child->CheckBox72->Checked());
    EXPECT_EQ(child->ComboBox80->ItemIndex(), 0);
    EXPECT_TRUE(child->Label200->Visible());

    // 64 is value type 2 with neither Make nor Break, which ticks the level box CheckBox27.
    receive("197*64");  // type 2, neither edge: "Level"
    EXPECT_TRUE(child->CheckBox27->Checked());
    EXPECT_EQ(child->ComboBox81->ItemIndex(), 2);
    EXPECT_FALSE(child->CheckBox80->Checked());

    // Setpoint 3, type 3: the constant (register 117) names the source by its low byte.
    receive("149*65529");  // 0xFFF9: low byte 249, "Totalisator 1"
    // 96 is value type 3 for setpoint 3. With a source named by register 117, the combo shows item
    // 3 + 6 = 9, and the raw word is cached at index 2.
    receive("198*96");
    EXPECT_EQ(child->Label202->Caption(), "249");
    EXPECT_FALSE(child->Label202->Visible());
    EXPECT_EQ(child->ComboBox82->ItemIndex(), 3 + 6);
    EXPECT_EQ(child->SetpointReset[2], 96);
}

TEST_F(CodeRegsTest, SetpointOneInPidModeShowsNoResetValue) {
    open(Model::Alder);
    // 32 puts setpoint 1 in PID mode. Its reset value combo then shows no item whatever the reset
    // word holds.
    receive("225*32");  // mode PID
    receive("196*0");
    EXPECT_EQ(child->ComboBox80->ItemIndex(), -1);
}

// ---- Setpoint control words ---------------------------------------------------------

TEST_F(CodeRegsTest, SetpointOneControlWordSetsModeActionAndDelayCaptions) {
    open(Model::Alder);
    // Register 142 arrives as reply 174. Its direction digit of 1 becomes "Outside Band" once the
    // control word selects deviation.
    receive("174*100");  // direction digit 1
    // Register 193 arrives as reply 225. 145 = 128 + 16 + 1: timer bits 1 give item 1, 16 gives
    // deviation mode item 1, and 128 ticks print.
    receive("225*145");  // 0x91: deviation, action bits 1, print
    EXPECT_EQ(child->ComboBox43->ItemIndex(), 1);
    EXPECT_EQ(child->ComboBox67->ItemIndex(), 1);
    EXPECT_TRUE(child->CheckBox44->Checked());
    EXPECT_TRUE(child->CheckBox86->Checked());
    EXPECT_FALSE(child->CheckBox62->Checked());
    EXPECT_EQ(child->ComboBox49->Items(), QStringList({"Inside Band", "Outside Band"}));
    EXPECT_EQ(child->ComboBox49->ItemIndex(), 1);
    EXPECT_EQ(child->Label182->Caption(), "Make delay");
    EXPECT_EQ(child->Label403->Caption(), "Min ON Time");
    EXPECT_FALSE(child->Setpoint1PID);
    EXPECT_TRUE(child->CheckBox131->Enabled());
    EXPECT_TRUE(child->CheckBox56->Enabled());
    EXPECT_FALSE(child->Label207->Enabled());

    // 40 = 32 + 8: 32 is PID mode item 2 and 8 ticks flash. The timer drops to -1, and both delay
    // captions read "P.I.D" while the timer controls disable.
    receive("225*40");  // 0x28: PID, flash
    EXPECT_EQ(child->ComboBox43->ItemIndex(), 2);
    EXPECT_EQ(child->ComboBox67->ItemIndex(), -1);
    EXPECT_TRUE(child->CheckBox62->Checked());
    EXPECT_EQ(child->ComboBox49->Items(), QStringList({"Above", "Below"}));
    EXPECT_EQ(child->Label182->Caption(), "P.I.D");
    EXPECT_EQ(child->Label403->Caption(), "P.I.D");
    EXPECT_TRUE(child->Setpoint1PID);
    EXPECT_FALSE(child->CheckBox131->Enabled());
    EXPECT_FALSE(child->ComboBox80->Enabled());
    EXPECT_FALSE(child->CheckBox56->Enabled());
    EXPECT_TRUE(child->Label207->Enabled());
    EXPECT_TRUE(child->Label242->Enabled());

    // With no mode bits the mode is hysteresis. Bits 6 give "Repeat", and the delay labels then
    // read OFF Time and ON Time.
    receive("225*6");  // hysteresis, action bits 6: "Repeat"
    EXPECT_EQ(child->ComboBox67->ItemIndex(), 3);
    EXPECT_EQ(child->Label182->Caption(), "OFF Time");
    EXPECT_EQ(child->Label403->Caption(), "ON Time");
}

TEST_F(CodeRegsTest, InvertedDelayCaptionsFollowTheInvertedTimerOfTheWord) {
    open(Model::Alder);
    // Bits 5 are "Pulse" inverted. Inverting swaps the captions to Max OFF Time and Break delay.
    receive("225*5");  // "Pulse", inverted
    EXPECT_TRUE(child->CheckBox56->Checked());
    EXPECT_EQ(child->Label182->Caption(), "Max OFF Time");
    EXPECT_EQ(child->Label403->Caption(), "Break delay");
    receive("225*2");  // "Pulse"
    EXPECT_FALSE(child->CheckBox56->Checked());
    EXPECT_EQ(child->Label182->Caption(), "Make delay");
    EXPECT_EQ(child->Label403->Caption(), "Max ON Time");
    EXPECT_TRUE(writes().isEmpty());
}

// The timer bits of every setpoint's control word as the timer handlers write them: the
// timer item, plus 3 when inverted. Setpoint 1 lists "Normal", "One Shot", "Pulse",
// "Repeat", setpoints 2-6 "Normal", "Repeat", "Pulse", "One Shot": the item is what counts.
TEST_F(CodeRegsTest, EverySetpointShowsTheTimerItemAndInvertedBoxItsWordHolds) {
    // Setpoint n's control word arrives as reply 224+n. Index n-1 of both arrays is its timer
    // combo and inverted box.
    open(Model::Alder);
    const std::array<platform::ComboBox*, 6> timers = {child->ComboBox67, child->ComboBox68,
                                                       child->ComboBox69, child->ComboBox70,
                                                       child->ComboBox71, child->ComboBox72};
    const std::array<platform::CheckBox*, 6> inverted = {child->CheckBox56, child->CheckBox57,
                                                         child->CheckBox58, child->CheckBox59,
                                                         child->CheckBox60, child->CheckBox61};
    // Bits 1-3 give item 1-3, and bits 4-6 give the same items inverted. Bits 0 and 7 both give
    // item 0 with the box clear, and the box is enabled only when the item is not 0.
    const struct {
        int bits;
        int item;
        bool inverted;
    } words[] = {{1, 1, false}, {4, 1, true}, {2, 2, false}, {5, 2, true},
                 {3, 3, false}, {6, 3, true}, {0, 0, false}, {7, 0, false}};
    for (int n = 1; n <= 6; ++n) {
        for (const auto& w : words) {
            receive(QStringLiteral("%1*%2").arg(224 + n).arg(w.bits));
            EXPECT_EQ(timers[n - 1]->ItemIndex(), w.item) << "setpoint " << n << ", bits " << w.bits;
            EXPECT_EQ(inverted[n - 1]->Checked(), w.inverted) << "setpoint " << n << ", bits " << w.bits;
            EXPECT_EQ(inverted[n - 1]->Enabled(), w.item != 0) << "setpoint " << n << ", bits " << w.bits;
        }
    }
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(CodeRegsTest, SetpointsTwoToSixControlWordsSetActionFlashModeAndPrint) {
    open(Model::Alder);
    // 155 = 128 + 16 + 8 + 3: print, deviation, flash and timer bits 3. Deviation swaps setpoint
    // 6's direction items to band names.
    receive("230*155");  // setpoint 6: 0x9B: action 3, flash, deviation, print
    EXPECT_EQ(child->ComboBox72->ItemIndex(), 3);
    EXPECT_TRUE(child->CheckBox67->Checked());
    EXPECT_EQ(child->ComboBox48->ItemIndex(), 1);
    EXPECT_TRUE(child->CheckBox49->Checked());
    EXPECT_TRUE(child->CheckBox87->Checked());
    EXPECT_EQ(child->ComboBox54->Items(), QStringList({"Inside Band", "Outside Band"}));
    EXPECT_TRUE(child->CheckBox61->Enabled());
    EXPECT_EQ(child->Label432->Caption(), "OFF Time");
    EXPECT_EQ(child->Label430->Caption(), "ON Time");

    // Setpoint 3's word 0 is timer item 0. Its inverted box disables and the captions return to
    // the delays.
    receive("227*0");  // setpoint 3: normal
    EXPECT_EQ(child->ComboBox69->ItemIndex(), 0);
    EXPECT_FALSE(child->CheckBox58->Enabled());
    EXPECT_EQ(child->Label414->Caption(), "Make delay");
    EXPECT_EQ(child->Label412->Caption(), "Break delay");
    EXPECT_TRUE(writes().isEmpty());
}

// ---- A reply never writes, and a raised handler sees the meter's word -----------------

// A handler that the case's move raises: it records the cached word it would build on and
// asks to write it.
struct RaisedCase {
    // name labels the generated test. control picks the widget the line should move, cache reads
    // the word a handler would build on, and expected is the meter's word.
    const char* name;
    Model model;
    const char* line;
    std::function<platform::Control*(T&)> control;
    std::function<QString(T&)> cache;
    const char* expected;  // the cached word the raised handler finds
};

void PrintTo(const RaisedCase& c, std::ostream* os) {
    *os << c.line;
}

class OlderFamilyCodeRegsRaised : public CodeRegsTest, public ::testing::WithParamInterface<RaisedCase> {};

// The hooked handler captures the cache at the moment the move raises it. So the check fails
// unless the window stores the meter's word before moving the control.
TEST_P(OlderFamilyCodeRegsRaised, AHandlerRaisedByACaseFindsTheMetersWordAndWritesNothing) {
    const RaisedCase& c = GetParam();
    open(c.model);
    QStringList seen;
    platform::Control* control = c.control(*child);
    control->OnClick = [&](platform::Component*) {
        const QString word = c.cache(*child);
        seen << word;
        // Register 999 is the test's own. Whatever this tries to send must not reach host.sent
        // while a reply is being shown.
        child->SendCommand(QStringLiteral("SW999,") + word);
    };
    receive(QString::fromLatin1(c.line));
    // Without a raised handler the word checks would pass on nothing, so the case must move its
    // control.
    ASSERT_FALSE(seen.isEmpty()) << "the case did not move the control";
    for (const QString& word : seen) EXPECT_EQ(word, QString::fromLatin1(c.expected));
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
}

// The Birch rows check that the second model keeps the same order. Reset words are read from
// SetpointReset[reply-196] and control words from SetpointControl[reply-225].
INSTANTIATE_TEST_SUITE_P(
    Table, OlderFamilyCodeRegsRaised,
    ::testing::Values(RaisedCase{"PinGroups", Model::Alder, "170*123", [](T& c) { return c.RadioGroup3; },
                                 [](T& c) { return c.CodeText(138); }, "123"},
                      RaisedCase{"LockPinGroup", Model::Birch, "170*123", [](T& c) { return c.RadioGroup2; },
                                 [](T& c) { return c.CodeText(138); }, "123"},
                      RaisedCase{"LoggingStamp", Model::Alder, "169*150", [](T& c) { return c.CheckBox69; },
                                 [](T& c) { return c.CodeText(137); }, "150"},
                      RaisedCase{"LoggingTrigger", Model::Alder, "169*103",
                                 [](T& c) { return c.RadioButton4; }, [](T& c) { return c.CodeText(137); },
                                 "103"},
                      RaisedCase{"ResetMake", Model::Alder, "196*8", [](T& c) { return c.CheckBox32; },
                                 [](T& c) { return QString::number(c.SetpointReset[0]); }, "8"},
                      RaisedCase{"ResetLog", Model::Birch, "201*128", [](T& c) { return c.CheckBox55; },
                                 [](T& c) { return QString::number(c.SetpointReset[5]); }, "128"},
                      RaisedCase{"ControlPrint", Model::Alder, "225*128", [](T& c) { return c.CheckBox44; },
                                 [](T& c) { return QString::number(c.SetpointControl[0]); }, "128"},
                      RaisedCase{"ControlFlash", Model::Alder, "228*8", [](T& c) { return c.CheckBox65; },
                                 [](T& c) { return QString::number(c.SetpointControl[3]); }, "8"},
                      RaisedCase{"Inhibit", Model::Alder, "175*200", [](T& c) { return c.CheckBox141; },
                                 [](T& c) { return c.CodeText(143); }, "200"},
                      RaisedCase{"ProgramButton", Model::Alder, "161*012", [](T& c) { return c.CheckBox71; },
                                 [](T& c) { return c.CodeText(129); }, "012"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
