// The generic window's own handlers: the access boxes, the annunciator mode, the log buttons,
// the source combos and the numeric editor's set-up, by the commands the meter receives.
#include "generic_fixture.h"
#include "plugin/pages/calibrate_analog.h"

namespace {

using generictest::GenericWindowTest;

class GenericHandlers : public GenericWindowTest {
  protected:
    void SetUp() override {
        GenericWindowTest::SetUp();
        goLiveWithHandlers();
    }
    void click(const char* box) { control<platform::CheckBox>(box)->Click(); }
};

TEST_F(GenericHandlers, ViewModeBoxesWriteRegister707OverItsFixedBits) {
    struct Case {
        std::vector<const char*> ticked;
        const char* write;
    } cases[] = {
        {{"CheckBox112"}, "SW707,30841"},
        {{"CheckBox112", "CheckBox113"}, "SW707,31097"},
        {{"CheckBox116"}, "SW707,30844"},
        {{"CheckBox117"}, "SW707,31864"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        open();
        goLiveWithHandlers();
        for (const char* box : c.ticked) {
            host.sent.clear();
            click(box);
        }
        EXPECT_EQ(sent(), (QStringList{c.write, "SR707"}));
    }
}

TEST_F(GenericHandlers, VisibleBoxesWriteRegister705WithCode10) {
    click("CheckBox130");  // Lock Up
    EXPECT_EQ(sent(), (QStringList{"SW705,7", "SR705"}));
    host.sent.clear();
    click("CheckBox129");  // Code 10
    EXPECT_EQ(sent(), (QStringList{"SW705,8199", "SR705"}));
}

TEST_F(GenericHandlers, ValueEditableForASetpointWithoutSourceGivesItSourceCode1First) {
    receive("211*255");
    receive("213*0");
    host.sent.clear();
    click("CheckBox108");  // setpoint 3, no source
    EXPECT_EQ(sent(), (QStringList{"SW181,1", "SR181", "SW706,8", "SR706"}));
    host.sent.clear();
    click("CheckBox106");  // setpoint 1 has a source
    EXPECT_EQ(sent(), (QStringList{"SW181,1", "SR181", "SW706,10", "SR706"}));
}

TEST_F(GenericHandlers, BoxesClickedBeforeTheHandlersAreBoundWriteNothing) {
    open();
    goLive();
    click("CheckBox112");
    click("CheckBox119");
    child->TrackBar1->setPosition(4);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(GenericHandlers, AUsersBrightnessMoveWritesOnceAndReadsBack) {
    child->TrackBar1->setPosition(3);
    EXPECT_EQ(sent(), (QStringList{"SW148,3", "SR148"}));
}

TEST_F(GenericHandlers, AnnunciatorModeEditsThePaddedCodeText) {
    struct Case {
        const char* cell;  // the image's text of register 130; null for none
        int item;
        QStringList commands;
    } cases[] = {
        {"012", 2, {"SW130,212", "SR130"}},
        {"12", 2, {"SW130,212", "SR130"}},
        {"305", 0, {"SW130,005", "SR130"}},
        {"5", 3, {"SW130,305", "SR130"}},
        {nullptr, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell ? c.cell : "no value");
        open();
        goLiveWithHandlers();
        if (c.cell) receive(QStringLiteral("162*") + c.cell);
        host.sent.clear();
        control<platform::ComboBox>("ComboBox79")->userSelect(c.item);
        EXPECT_EQ(sent(), c.commands);
    }
}

TEST_F(GenericHandlers, LogUploadEmptiesTheMemoBeforeTheDump) {
    receive("759*old line");
    host.sent.clear();
    control<platform::Button>("Button9")->Click();
    EXPECT_TRUE(child->Memo2->Lines().isEmpty() || child->Memo2->Text().isEmpty());
    EXPECT_EQ(sent(), QStringList{"SR727"});
}

TEST_F(GenericHandlers, LogResetClearsTheLogCounters) {
    control<platform::Button>("Button11")->Click();
    EXPECT_EQ(sent(), (QStringList{"SW721,0", "SW720,0"}));
}

TEST_F(GenericHandlers, ChoosingANamedSourceWritesItsCode) {
    struct Case {
        const char* combo;
        int item;
        QStringList commands;
    } cases[] = {
        {"ComboBox2", 11, {"SW170,245", "SR170"}},
        {"ComboBox2", 0, {"SW170,0", "SR170"}},
        {"ComboBox9", 1, {"SW174,255", "SR174"}},
        {"ComboBox10", 6, {"SW175,250", "SR175"}},
        {"ComboBox10", 12, {}},  // "Register: " waits for the typed number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        host.sent.clear();
        control<platform::ComboBox>(c.combo)->userSelect(c.item);
        EXPECT_EQ(sent(), c.commands);
    }
}

TEST_F(GenericHandlers, ATypedRegisterIsWrittenOnExit) {
    struct Case {
        const char* text;
        QStringList commands;
    } cases[] = {
        {"Register: 7", {"SW170,7", "SR170"}},
        {"Register: 300", {"SW170,244", "SR170"}},
        {"Register: ", {"SW170,2", "SR170"}},
        {"Register: 1x", {}},
    };
    auto* combo = control<platform::ComboBox>("ComboBox2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        combo->setItemIndex(12);
        combo->userType(QLatin1String(c.text));
        host.sent.clear();
        child->SourceExit(combo);
        EXPECT_EQ(sent(), c.commands);
    }
    // A named source is written on change, not on exit.
    combo->setItemIndex(3);
    host.sent.clear();
    child->SourceExit(combo);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(GenericHandlers, TheNumericEditorIsSetUpByTheEditedRegister) {
    receive("238*37");  // trailing character of the primary display (register 206): "%"
    struct Case {
        const char* label;
        int maxLength;
        int tag;
    } cases[] = {
        {"Label5", 8, 37},   // setpoint 1, five display digits
        {"Label60", 8, 0},   // scale factor
        {"Label93", 6, 0},   // analog output zero
        {"Label17", 3, 0},   // code register
        {"Label23", 3, 0},   // meter address
        {"Label248", 4, 0},  // table date
        {"Label250", 5, 0},  // table serial number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        child->Edit7->setMaxLength(99);
        child->Edit7->setTag(-1);
        child->Edit7->OnExit = nullptr;
        child->EditedLabel = control<platform::Label>(c.label);
        child->SetUpNumericEdit();
        EXPECT_EQ(child->Edit7->MaxLength(), c.maxLength);
        EXPECT_EQ(child->Edit7->Tag(), c.tag);
        EXPECT_TRUE(bool(child->Edit7->OnExit));
        EXPECT_TRUE(bool(child->Edit7->OnKeyPress));
    }
}

// The trailing character register holds a character code in its low byte: a wider or a
// negative number names the character of its low byte ("%" for 293 and -219), and one whose
// low byte is 0 names none. The setpoint editor takes it as the character its values end with.
TEST_F(GenericHandlers, AWideOrNegativeTrailingCodeNamesTheCharacterOfItsLowByte) {
    const struct {
        const char* reply;  // register 206, the primary display's trailing character
        int tag;
    } cases[] = {{"238*37", 37},    {"238*293", 37}, {"238*-219", 37},
                 {"238*65573", 37}, {"238*256", 0},  {"238*-256", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        receive(c.reply);
        child->EditedLabel = control<platform::Label>("Label5");  // setpoint 1
        child->Edit7->setTag(-1);
        ASSERT_TRUE(child->SetUpNumericEdit());
        EXPECT_EQ(child->Edit7->Tag(), c.tag);
    }
}

TEST_F(GenericHandlers, TheCodeRegistersTakeOctalDigitsOnly) {
    child->EditedLabel = control<platform::Label>("Label17");
    child->SetUpNumericEdit();
    for (char key : {'8', '9'}) {
        char k = key;
        child->ValidateOctal(child->Edit7, k);
        EXPECT_EQ(k, 0) << key;
    }
}

// The "Calibrate Analog Output" button of the Calibration page's second output opens the
// calibration dialog for that output; closing it reads the calibration registers back and
// writes the outputs' sources again from their combos.
TEST_F(GenericHandlers, TheSecondOutputsButtonOpensTheCalibrationDialog) {
    goLiveWithHandlers();
    receive(QStringLiteral("206*253"));
    receive(QStringLiteral("207*251"));
    receive(QStringLiteral("63*-7450"));
    receive(QStringLiteral("65*28350"));
    host.sent.clear();
    int low = 0, high = 0;
    dialogs->onModal = [&](platform::Form& form) {
        auto& d = static_cast<plugin::TCalibrateAnalog&>(form);
        low = d.TrackBar1->Position();
        high = d.TrackBar2->Position();
        return 0;
    };
    auto* button = control<platform::Button>("Button2");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Enabled());
    button->Click();
    EXPECT_EQ(dialogs->modalForms, std::vector<QString>{"TCalibrateAnalog"});
    EXPECT_EQ(low, -7450);
    EXPECT_EQ(high, 28350);
    const QStringList commands = sent();
    ASSERT_GE(commands.size(), 5);
    EXPECT_EQ(commands.first(), "SW175,35");
    EXPECT_TRUE(commands.contains("SR30") && commands.contains("SR33")) << commands.join(' ').toStdString();
}

// A double click on the print string opens its editor; Enter writes the lines with CR LF
// between them and reads the string back.
TEST_F(GenericHandlers, ThePrintStringIsEditedInItsMemoAndWrittenOnEnter) {
    auto* label = control<platform::Label>("Label35");
    auto* memo = control<platform::Memo>("Memo6");
    ASSERT_TRUE(label && memo);
    label->DblClick();
    EXPECT_TRUE(memo->Visible());
    memo->setText(QStringLiteral("AB\r\nCD"));
    char key = '\r';
    child->MemoKeyPress(memo, key);
    EXPECT_EQ(sent(), QStringList({"SWX,AB\r\nCD", "SRX"}));
    EXPECT_FALSE(memo->Visible());
}

}  // namespace
