// The setpoint columns of the Setpoints page as the reply dispatcher shows them: values in
// their source's format, delay times and PID terms, dashes for what the mode does not use,
// flags, tracking, sources, and the control and reset words; and that a reply that moves the
// page's boxes never writes.
#include <gtest/gtest.h>

#include "plugin/dispatch/dispatcher.h"
#include "plugin/pages/setpoint_activation.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginDispatchSetpointsCases : public ChildTest {
  protected:
    // The registers every setpoint case reads besides its own: the trailing characters of
    // the primary display and of channel 1, and the display format registers of both.
    void SetUp() override {
        ChildTest::SetUp();
        for (const char* line : {"238*0", "239*0", "231*000", "232*000"}) receive(line);
    }

    // Lines of the initial read, then the reply that completes it.
    void read(const QStringList& lines) {
        for (const QString& l : lines) receive(l);
        completeRead();
    }

    QStringList sent() const { return host.sent; }
};

// ---- Values shown in their source's format ----------------------------------------------------

// The band and the value arrive before the setpoint's source and the source's format in the
// initial read; once the read is in they show in the format of that source as the meter holds
// it, not in the primary display's.
TEST_F(PluginDispatchSetpointsCases, BandAndValueShowInTheFormatOfTheSourceReadAfterThem) {
    child->ComboBox5->setItemIndex(0);   // primary display: "No decimal point"
    child->ComboBox12->setItemIndex(2);  // channel 1: "X . XX"
    read({"38*12345", "97*12345", "174*001", "211*253", "225*16", "232*005"});
    EXPECT_EQ(child->ComboBox31->Text(), "Channel 1");
    EXPECT_EQ(child->Label191->Caption(), "123.45");
    EXPECT_EQ(child->Label1069->Caption(), "123.45");
    EXPECT_EQ(child->Label214->Caption(), "-----");
    EXPECT_EQ(child->Label48->Caption(), "12345");
}

TEST_F(PluginDispatchSetpointsCases, AValueOfAnOctalSourceGetsALeadingZero) {
    child->ComboBox12->setItemIndex(11);  // channel 1: "Octal"
    read({"38*17", "174*001", "211*253", "232*070"});
    EXPECT_EQ(child->Label48->Caption(), "017");
    EXPECT_EQ(child->Label1058->Caption(), "017");
    // With rounding the code is no longer "070": the value shows as it came.
    receive("232*170");
    receive("38*17");
    EXPECT_EQ(child->Label48->Caption(), "17");
}

// ---- Delay times and PID terms ------------------------------------------------------------------

// The delay and PID registers hold plain numbers: the primary display's trailing character
// takes nothing off them.
TEST_F(PluginDispatchSetpointsCases, DelayTimesKeepTheirLastDigitWhateverThePrimaryDisplayShows) {
    read({"211*255", "225*16", "238*67"});
    receive("103*125");
    EXPECT_EQ(child->Label183->Caption(), "12.5");
    EXPECT_EQ(child->Label1079->Caption(), "12.5");
    EXPECT_EQ(child->Label221->Caption(), "-----");

    // The delay editor opens with that time and Enter writes the same tenths back.
    child->DblClickDelayTime(child->Label183);
    EXPECT_EQ(child->MaskEdit1->Text(), "0:00:12.5");
    char enter = '\r';
    child->TimeLabelKeyPress(child->MaskEdit1, enter);
    EXPECT_EQ(sent(), QStringList({"SW71,125*", "SR71*"}));

    receive("225*48");  // PID
    receive("103*125");
    EXPECT_EQ(child->Label183->Caption(), "-----");
    EXPECT_EQ(child->Label221->Caption(), "12.5");
    EXPECT_EQ(child->Label1071->Caption(), "12.5");
}

// ---- Dashes for what the mode does not use --------------------------------------------------------

TEST_F(PluginDispatchSetpointsCases, ValuesTheModeDoesNotUseShowDashes) {
    const struct {
        const char* controlWord;  // setpoint 1 (index 225) or 2 (index 226)
        const char* line;
        platform::Label* plugin::TChild::*label;
        const char* expected;
    } cases[] = {
        // Hysteresis: band, delays, reset constant; the PID rows show dashes.
        {"225*16", "97*250", &plugin::TChild::Label191, "250"},
        {"225*16", "97*250", &plugin::TChild::Label214, "-----"},
        {"225*16", "109*30", &plugin::TChild::Label165, "3.0"},
        {"225*16", "109*30", &plugin::TChild::Label228, "-----"},
        {"225*16", "147*253", &plugin::TChild::Label200, "253"},
        {"225*16", "147*253", &plugin::TChild::Label207, "-----"},
        {"225*16", "786*40", &plugin::TChild::Label235, "-----"},
        {"225*16", "788*7", &plugin::TChild::Label242, "-----"},
        // PID: proportional, integral, derivative, span, windup, cycle time; the others dash.
        {"225*48", "97*250", &plugin::TChild::Label191, "-----"},
        {"225*48", "97*250", &plugin::TChild::Label214, "25.0"},
        {"225*48", "97*250", &plugin::TChild::Label1070, "25.0"},
        {"225*48", "109*30", &plugin::TChild::Label165, "-----"},
        {"225*48", "109*30", &plugin::TChild::Label228, "3.0"},
        {"225*48", "109*30", &plugin::TChild::Label1072, "3.0"},
        {"225*48", "147*253", &plugin::TChild::Label200, "-----"},
        {"225*48", "147*253", &plugin::TChild::Label207, "253"},
        {"225*48", "147*253", &plugin::TChild::Label1069, "253"},
        {"225*48", "786*40", &plugin::TChild::Label235, "40"},
        {"225*48", "786*40", &plugin::TChild::Label1073, "40"},
        {"225*48", "788*7", &plugin::TChild::Label242, "7"},
        {"226*48", "110*45", &plugin::TChild::Label229, "4.5"},
        {"226*48", "110*45", &plugin::TChild::Label177, "-----"},
        {"226*16", "787*9", &plugin::TChild::Label236, "-----"},
        // Setpoints 3-6 have no PID mode: the span always shows dashes.
        {"227*32", "149*250", &plugin::TChild::Label202, "250"},
        {"227*32", "149*250", &plugin::TChild::Label209, "-----"},
    };
    read({"211*255", "212*255", "213*255"});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.controlWord << " " << c.line);
        receive(c.controlWord);
        receive(c.line);
        EXPECT_EQ(((*child).*(c.label))->Caption(), c.expected);
    }
}

TEST_F(PluginDispatchSetpointsCases, TheBandOfASetpointThatIsOffIsDisabledButShown) {
    read({"211*255", "225*0", "97*250"});
    EXPECT_FALSE(child->Label191->Enabled());
    EXPECT_EQ(child->Label191->Caption(), "250");
}

// ---- Flags, tracking, sources, destinations ---------------------------------------------------------

TEST_F(PluginDispatchSetpointsCases, FlagDigitsSetInhibitLatchingAndManualReset) {
    const struct {
        const char* flags;
        bool inhibit;
        bool manual;
        const char* latching;
    } cases[] = {
        {"203", true, true, "Latch ON"},
        {"000", false, false, "None"},
        {"001", false, false, "Latch ON"},
        {"002", false, true, "None"},
        {"004", false, false, "Latch OFF"},
        {"009", false, false, "Latch OFF"},  // a digit without meaning leaves both
    };
    read({"211*255"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        receive(QStringLiteral("174*") + c.flags);
        EXPECT_EQ(child->Label1061->Caption(), c.flags);
        EXPECT_EQ(child->CheckBox131->Checked(), c.inhibit);
        EXPECT_EQ(child->CheckBox19->Checked(), c.manual);
        EXPECT_EQ(child->ComboBox73->Text(), c.latching);
    }
    EXPECT_TRUE(sent().isEmpty()) << "the boxes a reply moves write nothing";
}

TEST_F(PluginDispatchSetpointsCases, TrackingTakesTheValueModuloSeven) {
    read({"227*16"});
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {{"198*7", "OFF"}, {"198*14", "Setpoint 6"}, {"198*3", "Setpoint 3"}};
    for (const auto& c : cases) {
        receive(c.line);
        EXPECT_EQ(child->ComboBox39->Text(), c.shown) << c.line;
        EXPECT_EQ(child->Label1136->Caption(), c.shown) << c.line;
    }
}

TEST_F(PluginDispatchSetpointsCases, TheInputDigitOfTheFlagsChoosesPinsAndDigitalInputs) {
    const struct {
        const char* flags;
        const char* source;
        const char* shown;
    } cases[] = {
        {"060", "253", "Hold Pin"},      {"070", "0", "Lock Pin"},    {"020", "0", "Capture Pin"},
        {"040", "0", "Digital Input 2"}, {"000", "253", "Channel 1"}, {"010", "8", "Setpoint 3"},
        {"090", "253", "OFF"},
    };
    read({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        receive(QStringLiteral("175*") + c.flags);
        receive(QStringLiteral("212*") + c.source);
        EXPECT_EQ(child->ComboBox33->Text(), c.shown);
    }
}

// While channel 1 does not measure voltage or current the digital inputs are not usable and
// the source lists lack them: a setpoint driven by one shows "OFF" in the window only, and
// leaving its combo writes nothing (the item at the inputs' place is "Register: ").
TEST_F(PluginDispatchSetpointsCases, ADigitalInputSourceWhileTheInputsAreUnusableShowsOffAndWritesNothing) {
    child->ComboBox11->setItemIndex(1);  // channel 1: "Thermocouple"
    child->UpdateDigitalInputs();
    ASSERT_FALSE(child->CheckBox189->Enabled());
    ASSERT_EQ(child->ComboBox31->ItemCount(), 24);
    receive("211*0");  // the source register of a setpoint driven by an input
    read({"174*030"});
    EXPECT_EQ(child->ComboBox31->ItemIndex(), 0);
    EXPECT_EQ(child->ComboBox31->Text(), "OFF");
    child->SPSourceExit(child->ComboBox31);
    EXPECT_TRUE(sent().isEmpty()) << sent().join(' ').toStdString();
    EXPECT_EQ(cell(211), "0");
    EXPECT_EQ(cell(174), "030");
}

TEST_F(PluginDispatchSetpointsCases, TheResetModeFollowsItsOwnDestination) {
    read({"221*0", "222*254"});
    EXPECT_FALSE(child->ComboBox84->Enabled()) << "setpoint 5 has no destination";
    EXPECT_TRUE(child->ComboBox85->Enabled());
    EXPECT_EQ(child->ComboBox66->Text(), "Result");
    EXPECT_EQ(child->Label1214->Caption(), "Result");
}

// ---- Control words ---------------------------------------------------------------------------------

TEST_F(PluginDispatchSetpointsCases, ControlWordTimerFunctions) {
    const struct {
        int word;
        const char* timer;
        bool inverted;
        const char* make;
        const char* brk;
        const char* summary;
    } cases[] = {
        {16 + 0, "OFF", false, "OFF", "OFF", "OFF"},
        {16 + 1, "Normal", false, "Make delay", "Break delay", "Normal"},
        {16 + 2, "One Shot", false, "Make delay", "Min ON Time", "One Shot"},
        {16 + 3, "Pulse", false, "Make delay", "Max ON Time", "Pulse"},
        {16 + 4, "Repeat", false, "OFF Time", "ON Time", "Repeat"},
        {16 + 5, "One Shot", true, "Min OFF Time", "Break delay", "- One Shot"},
        {16 + 6, "Pulse", true, "Max OFF Time", "Break delay", "- Pulse"},
        {16 + 7, "Repeat", true, "OFF Time", "ON Time", "- Repeat"},
    };
    read({"213*255", "176*000"});
    const int resolution = child->RadioGroup5->ItemIndex();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        receive(QStringLiteral("227*%1").arg(c.word));
        EXPECT_EQ(child->ComboBox69->Text(), c.timer);
        EXPECT_EQ(child->CheckBox58->Checked(), c.inverted);
        EXPECT_EQ(child->CheckBox58->Enabled(), (c.word & 7) >= 2);
        EXPECT_EQ(child->Label414->Caption(), c.make);
        EXPECT_EQ(child->Label412->Caption(), c.brk);
        EXPECT_EQ(child->Label1130->Caption(), c.summary);
        EXPECT_EQ(child->Label185->Visible(), (c.word & 7) != 0);
        EXPECT_EQ(child->RadioGroup5->ItemIndex(), resolution) << "no other column's resolution changes";
    }
}

TEST_F(PluginDispatchSetpointsCases, ResolutionShowsBitSixOnlyForPulseAndRepeat) {
    read({"211*255", "174*000"});
    receive("225*83");  // hysteresis, pulse, 1 mS
    EXPECT_EQ(child->RadioGroup5->ItemIndex(), 1);
    EXPECT_TRUE(child->RadioGroup5->Enabled());
    EXPECT_EQ(child->Label1078->Caption(), "1 mS");
    EXPECT_TRUE(child->Label1078->Visible());
    receive("225*82");  // one shot: the resolution does not apply
    EXPECT_EQ(child->RadioGroup5->ItemIndex(), 0);
    EXPECT_FALSE(child->RadioGroup5->Enabled());
    EXPECT_EQ(child->Label1078->Caption(), "100 mS");
    EXPECT_FALSE(child->Label1078->Visible());
}

TEST_F(PluginDispatchSetpointsCases, ModeRelabelsTheActivationAndPIDDisablesTheTimerControls) {
    read({"211*255", "174*100"});
    receive("225*32");  // deviation
    EXPECT_EQ(child->ComboBox43->Text(), "Deviation");
    EXPECT_EQ(child->Label1068->Caption(), "Deviation");
    EXPECT_EQ(child->ComboBox49->Text(), "Outside Band");
    EXPECT_TRUE(child->ComboBox49->Enabled());
    EXPECT_FALSE(child->Label1072->Visible());

    receive("807*7");
    receive("225*48");  // PID
    receive("807*7");
    EXPECT_EQ(child->ComboBox49->Items(), QStringList({"PID", "PID"}));
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             child->ComboBox49, child->CheckBox62, child->ComboBox67, child->CheckBox32, child->CheckBox38,
             child->CheckBox26, child->ComboBox61})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    for (platform::Label* l : {child->Label207, child->Label214, child->Label221, child->Label228,
                               child->Label235, child->Label242})
        EXPECT_TRUE(l->Enabled()) << l->Name().toStdString();
    EXPECT_EQ(child->ComboBox80->ItemIndex(), -1);
    EXPECT_EQ(child->Label1077->Caption(), "OFF");
    EXPECT_EQ(child->Label1081->Caption(), "OFF");
    EXPECT_TRUE(child->Label1072->Visible());
}

TEST_F(PluginDispatchSetpointsCases, FillActivationItemsRelabelsByModeOnly) {
    const struct {
        int mode;
        QStringList items;
    } cases[] = {{0, {"Above", "Below"}},
                 {1, {"Above", "Below"}},
                 {2, {"Inside Band", "Outside Band"}},
                 {3, {"PID", "PID"}}};
    child->ComboBox50->setItemIndex(1);
    for (const auto& c : cases) {
        child->ComboBox44->setItemIndex(c.mode);
        plugin::FillActivationItems(child->ComboBox44, child->ComboBox50);
        EXPECT_EQ(child->ComboBox50->Items(), c.items) << c.mode;
        EXPECT_EQ(child->ComboBox50->ItemIndex(), 1);
    }
    EXPECT_TRUE(sent().isEmpty());
}

// ---- Reset words ---------------------------------------------------------------------------------------

TEST_F(PluginDispatchSetpointsCases, ResetWordWithoutTriggerDisablesTheResetControls) {
    read({"213*255", "227*16", "219*254"});
    receive("809*192");  // log and print, no trigger
    for (platform::Control* c :
         std::initializer_list<platform::Control*>{child->ComboBox63, child->ComboBox82, child->ComboBox99,
                                                   child->Label202, child->CheckBox46, child->CheckBox52})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    for (platform::Label* l :
         {child->Label1121, child->Label1122, child->Label1123, child->Label1125, child->Label1126})
        EXPECT_FALSE(l->Visible()) << l->Name().toStdString();
    EXPECT_TRUE(child->CheckBox46->Checked());
    EXPECT_TRUE(child->CheckBox84->Checked());
    EXPECT_EQ(child->Label1125->Caption(), "ON");

    receive("809*1");  // make, constant
    EXPECT_TRUE(child->ComboBox63->Enabled());
    EXPECT_TRUE(child->ComboBox82->Enabled());
    EXPECT_EQ(child->ComboBox82->Text(), "Constant");
    EXPECT_EQ(child->Label1120->Caption(), "Make");
    EXPECT_EQ(child->Label1122->Caption(), "Const");
    EXPECT_TRUE(child->Label202->Visible());
    EXPECT_FALSE(child->ComboBox99->Visible());
    EXPECT_TRUE(child->Label1121->Visible());

    receive("809*26");  // break, reset type "Register"
    EXPECT_TRUE(child->ComboBox99->Visible());
    EXPECT_FALSE(child->Label202->Visible());
    EXPECT_EQ(child->Label1122->Caption(), "Reg");
    EXPECT_EQ(child->Label1120->Caption(), "Break");
    EXPECT_FALSE(child->Updating);
}

// ---- A reply never writes ----------------------------------------------------------------------------

// The page's handlers of the timer, inversion, flash and resolution controls, as the user's
// changes run them: each rebuilds the control word from the cached word and writes it.
class PluginDispatchSetpointsWrites : public PluginDispatchSetpointsCases {
  protected:
    void SetUp() override {
        PluginDispatchSetpointsCases::SetUp();
        plugin::TChild& c = *child;
        auto write = [&c](int word) {
            c.SendCommand(QStringLiteral("SW193,%1").arg(word));
            c.SendCommand(QStringLiteral("SR193"));
        };
        c.registerEditHandler("SPDelayInvertChange", [&c, write](platform::Component*) {
            int timer = c.CheckBox56->Checked() ? 3 : 0;
            if (c.ComboBox67->ItemIndex() > 1) {
                c.CheckBox56->setEnabled(true);
                timer += c.ComboBox67->ItemIndex();
            } else {
                c.CheckBox56->setEnabled(false);
                timer = 0;
            }
            write((c.SetpointControl[0] & 248) | timer);
        });
        c.registerEditHandler("ChangeTimerResolution", [&c, write](platform::Component*) {
            write((c.RadioGroup5->ItemIndex() * 64) | (c.SetpointControl[0] & 0xBF));
        });
        c.registerEditHandler("SPFlashClick", [&c, write](platform::Component*) {
            write((c.SetpointControl[0] & 247) | (c.CheckBox62->Checked() ? 8 : 0));
        });
    }
};

// From an inverted pulse with the 1 mS resolution to "Normal": the inversion box is cleared
// and the resolution goes back to "100 mS" on the page, and the meter's word stays as read
// (no write ends the timer as OFF or keeps bit 6).
TEST_F(PluginDispatchSetpointsWrites, ControlWordRepliesMoveTheBoxesWithoutWriting) {
    read({"211*255", "174*000"});
    receive("225*94");  // hysteresis, flash, pulse inverted, 1 mS
    EXPECT_TRUE(child->CheckBox56->Checked());
    EXPECT_EQ(child->RadioGroup5->ItemIndex(), 1);
    EXPECT_TRUE(child->CheckBox62->Checked());
    receive("225*17");  // hysteresis, normal
    EXPECT_EQ(child->ComboBox67->Text(), "Normal");
    EXPECT_FALSE(child->CheckBox56->Checked());
    EXPECT_FALSE(child->CheckBox56->Enabled());
    EXPECT_EQ(child->RadioGroup5->ItemIndex(), 0);
    EXPECT_FALSE(child->CheckBox62->Checked());
    EXPECT_TRUE(sent().isEmpty()) << sent().join(' ').toStdString();
    EXPECT_EQ(child->SetpointControl[0], 17);

    // The same handlers write for a user's click.
    child->CheckBox62->Click();
    EXPECT_EQ(sent(), QStringList({"SW193,25*", "SR193*"}));
}

}  // namespace
