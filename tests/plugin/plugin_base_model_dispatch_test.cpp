// The base models' reply dispatcher, fed offline: what the window shows for each reply, and
// that no reply makes the window write to the meter.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "plugin/core/child.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

namespace {

// Starts from the Cedar B profile and turns it into a base model of the given series: 'L' gives
// Larch, 'H' gives Hazel and any other letter gives Cedar. It also selects the base-model
// dispatcher, so the child's replies go through the dispatcher these tests exercise.
plugin::ModelProfile baseModelProfile(QChar series) {
    plugin::ModelProfile p = plugintest::cedarBProfile();
    p.deliverable = series == 'L' ? "Larch" : series == 'H' ? "Hazel" : "Cedar";
    p.series = series;
    p.variant = plugin::Variant::Base;
    p.dispatcher = plugin::DispatcherKind::BaseModel;
    return p;
}

// Every test starts with a Cedar window whose initial read is complete and whose sent list is
// empty. As a result, writes() sees only commands caused by the test's own replies.
class BaseModelDispatch : public plugintest::ChildTest {
  protected:
    void SetUp() override { openAs('C'); }
    // The tests call this again to reopen the window as another series, repeating the same read
    // and clearing steps.
    void openAs(QChar series) {
        open(baseModelProfile(series));
        // No trailing characters on the display sources.
        for (int index : {238, 239, 240, 241, 242, 243, 244, 258}) receive(QStringLiteral("%1*0").arg(index));
        // The read is completed only after the display sources hold 0, so the window goes live
        // with known sources.
        completeRead();
        // The initial read's commands are dropped here; without this, writes() would also report
        // them.
        host.sent.clear();
    }
    // Keeps only the sent commands containing "SW", which are writes; "SR" reads are ignored.
    QStringList writes() const {
        QStringList out;
        for (const QString& c : host.sent)
            if (c.contains(QLatin1String("SW"))) out << c;
        return out;
    }
};

// These twenty replies reach cases that select items, move bars or tick boxes. Showing any of them
// must never turn into a write to the meter.
TEST_F(BaseModelDispatch, RepliesToTheCasesThatMoveControlsSendNoWrite) {
    const QStringList lines = {"161*123", "164*012", "174*010", "175*001", "176*100", "177*011", "178*000",
                               "179*010", "180*9",   "225*9",   "226*17",  "227*66",  "228*0",   "229*130",
                               "230*7",   "766*15",  "767*0",   "768*255", "769*3",   "770*40"};
    for (const QString& line : lines) receive(line);
    // All twenty replies together must leave the write list empty.
    EXPECT_EQ(writes(), QStringList());
    // The meter's brightness above the bar's maximum is shown at the maximum, not written back.
    EXPECT_EQ(child->TrackBar1->Position(), 7);
}

TEST_F(BaseModelDispatch, MeterAddressIsShownAsANumber) {
    // The reply "07" is shown without its leading zero, and MeterAddress keeps the same text.
    receive("182*07");
    EXPECT_EQ(child->Label590->Caption(), "7");
    EXPECT_EQ(child->MeterAddress, "7");
}

// The model text sets the display's range: PM5A gives 5 digits and 99999 to -19999, PM6A gives 6
// digits and 999999 to -199999. The captions read model, two spaces, then version.
TEST_F(BaseModelDispatch, VersionSetsDisplayDigitsAndCaptionFromTheModelText) {
    struct Row {
        const char* model;
        int digits, max, min;
    } rows[] = {{"PM5A", 5, 99999, -19999}, {"PM6A", 6, 999999, -199999}};
    for (const Row& r : rows) {
        receive(QStringLiteral("185*%1").arg(r.model));
        // The version reply comes second, and the caption checks only run after it has been
        // received.
        receive("186*V2.01");
        const QString caption = QString(r.model) + "  V2.01";
        EXPECT_EQ(child->DisplayDigits, r.digits) << r.model;
        EXPECT_EQ(child->DisplayMax, r.max) << r.model;
        EXPECT_EQ(child->DisplayMin, r.min) << r.model;
        EXPECT_EQ(child->Label473->Caption(), caption);
        EXPECT_EQ(child->Label708->Caption(), caption);
        EXPECT_EQ(child->Caption(), caption);
    }
}

// The user has opened Edit7 over Label48 and typed into it. Replies arriving meanwhile may update
// other labels, such as Label1064 showing 180, but must not steal focus, hide the editor or change
// its text.
TEST_F(BaseModelDispatch, SourceRepliesWhileTheUserEditsASetpointLeaveTheEditorAlone) {
    child->Label48->setCaption("0");
    showPageOf(child->Label48);
    child->Label48->DblClick();
    ASSERT_EQ(child->ActiveControl(), child->Edit7);
    child->Edit7->setText("1234");
    for (const char* line : {"174*010", "211*180", "202*0", "217*0", "208*254"}) receive(line);
    EXPECT_EQ(child->Label1064->Caption(), "180");
    EXPECT_EQ(child->EditedLabel, child->Label48);
    EXPECT_TRUE(child->Edit7->Visible());
    EXPECT_EQ(child->ActiveControl(), child->Edit7);
    EXPECT_EQ(child->Edit7->Text(), "1234");
    host.sent.clear();
    // Leaving the editor commits it, so the first command sent is the write of the typed value.
    child->SelectNext();
    ASSERT_FALSE(host.sent.isEmpty());
    EXPECT_TRUE(host.sent[0].startsWith("SW6,1234")) << host.sent[0].toStdString();
}

// After 211*180 the summary shows 180. Switching the source with 174*030 and then sending 211*181
// must not replace it.
TEST_F(BaseModelDispatch, SetpointSourceOfAPinKindKeepsTheSummary) {
    receive("174*010");
    receive("211*180");
    receive("174*030");
    receive("211*181");
    EXPECT_EQ(child->Label1064->Caption(), "180");
    // Item 23 is checked only when the combo has more than 23 items.
    if (child->ComboBox31->ItemCount() > 23) {
        EXPECT_EQ(child->ComboBox31->ItemIndex(), 23);
    }
}

// Each unit of register 255 counts as 4K: 8 gives "32K" and 7 gives "28K". StringGrid4 is enabled
// at 8, and StringGrid6 is disabled at 7.
TEST_F(BaseModelDispatch, LogMemoryIsShownInKAndEnablesTablesTwoToFour) {
    receive("255*8");
    EXPECT_EQ(child->Label366->Caption(), "32K");
    EXPECT_TRUE(child->StringGrid4->Enabled());
    receive("255*7");
    EXPECT_EQ(child->Label366->Caption(), "28K");
    EXPECT_FALSE(child->StringGrid6->Enabled());
}

// The replies for 835 and 845 must leave both the period combo and the memory label as they were.
TEST_F(BaseModelDispatch, TotaliserPeriodAndMegabyteRepliesChangeNothing) {
    receive("255*8");
    const int period = child->ComboBox95->ItemIndex();
    receive("835*3");
    receive("845*2");
    EXPECT_EQ(child->ComboBox95->ItemIndex(), period);
    EXPECT_EQ(child->Label366->Caption(), "32K");
}

TEST_F(BaseModelDispatch, ResetValueComboFollowsTheResetTypeAndForRegisterTypeTheCode) {
    child->ComboBox80->setItems(plugintest::resetValueItemsA());
    struct Row {
        const char* constant;
        const char* word;
        int item;
        bool labelShown;
    } rows[] = {{"147*100", "807*1", 0, true},   {"147*100", "807*9", 1, true},
                {"147*100", "807*17", 2, true},  {"147*253", "807*25", 5, false},
                {"147*50", "807*25", 14, false}, {"147*245", "807*25", 13, false}};
    // The constant is sent before and after the reset word. The second copy arrives once the reset
    // type is known, so the combo shows the item for that pair.
    for (const Row& r : rows) {
        receive(r.constant);
        receive(r.word);
        receive(r.constant);
        EXPECT_EQ(child->ComboBox80->ItemIndex(), r.item) << r.constant << " " << r.word;
        // Label200 is shown for the first three rows and hidden for the register type rows
        // (807*25).
        EXPECT_EQ(child->Label200->Visible(), r.labelShown) << r.constant << " " << r.word;
    }
    EXPECT_EQ(writes(), QStringList());
}

// Each built-in source code of the register type names its own source in the combo.
struct ResetSourceCase {
    int code;
    const char* source;
};

// Runs the same check once for each code in kResetSources.
class BaseModelResetSource : public BaseModelDispatch,
                             public ::testing::WithParamInterface<ResetSourceCase> {};

TEST_P(BaseModelResetSource, RegisterTypeShowsTheSourceTheCodeNames) {
    child->ComboBox80->setItems(plugintest::resetValueItemsA());
    // For example, code 253 gives "147*253".
    const QString constant = QStringLiteral("147*%1").arg(GetParam().code);
    receive(constant);
    receive("807*25");  // reset type 3: a register
    receive(constant);
    EXPECT_EQ(child->ComboBox80->Text(), GetParam().source);
    EXPECT_FALSE(child->Label200->Visible());
    EXPECT_EQ(writes(), QStringList());
}

// Eleven codes, from 255 down to 245, each naming one source.
const ResetSourceCase kResetSources[] = {
    {255, "Display"},   {254, "Result"},    {253, "Channel 1"},     {252, "Channel 2"},
    {251, "Channel 3"}, {250, "Channel 4"}, {249, "Totalisator 1"}, {248, "Totalisator 2"},
    {247, "Peak"},      {246, "Valley"},    {245, "Tare"},
};

INSTANTIATE_TEST_SUITE_P(Codes, BaseModelResetSource, ::testing::ValuesIn(kResetSources),
                         [](const ::testing::TestParamInfo<ResetSourceCase>& info) {
                             // Test names become "Code255" through "Code245".
                             return "Code" + std::to_string(info.param.code);
                         });

// Here the reset type comes first. The constant's caption is still set to 250, but the label stays
// hidden.
TEST_F(BaseModelDispatch, RegisterTypeConstantIsShownButHidden) {
    child->ComboBox80->setItems(plugintest::resetValueItemsA());
    receive("807*25");
    receive("147*250");
    EXPECT_EQ(child->Label200->Caption(), "250");
    EXPECT_FALSE(child->Label200->Visible());
}

// A band of 0 clears CheckBox5 and shows "OFF" on both labels; 15 ticks the box and shows "15".
TEST_F(BaseModelDispatch, CaptureBandShowsOffForZeroWithoutManualCapture) {
    receive("766*0");
    EXPECT_FALSE(child->CheckBox5->Checked());
    EXPECT_EQ(child->Label136->Caption(), "OFF");
    EXPECT_EQ(child->Label554->Caption(), "OFF");
    receive("766*15");
    EXPECT_TRUE(child->CheckBox5->Checked());
    EXPECT_EQ(child->Label136->Caption(), "15");
}

// With ComboBox28 at item 7, Hazel shows "OFF" even for 15. Its dispatcher has no case for 758.
TEST_F(BaseModelDispatch, HazelShowsOffForAnInputInAClockFormat) {
    openAs('H');
    child->ComboBox28->setItemIndex(7);
    receive("766*15");
    EXPECT_FALSE(child->CheckBox5->Checked());
    EXPECT_EQ(child->Label136->Caption(), "OFF");
    EXPECT_FALSE(child->dispatcher().hasCase(758));
}

// With the macro fitted, reply 2176 still completes the load, and Cedar sends no read of its
// program.
TEST_F(BaseModelDispatch, CedarMeasuresNoProgramByReading) {
    child->MacroFitted = true;
    receive("2176*0");
    EXPECT_TRUE(child->DataLoaded);
    for (const QString& c : host.sent) EXPECT_FALSE(c.contains(QLatin1String("SR"))) << c.toStdString();
}

// 165*010 selects item 1, and 165*040 leaves it at item 1. 166*070 leaves ComboBox15 with no
// selection and hides Label255.
TEST_F(BaseModelDispatch, InputTypeCodesOfTheModuleSelectNoModuleItem) {
    receive("165*010");
    ASSERT_EQ(child->ComboBox21->ItemIndex(), 1);
    receive("165*040");
    EXPECT_EQ(child->ComboBox21->ItemIndex(), 1);
    receive("166*070");
    EXPECT_EQ(child->ComboBox15->ItemIndex(), -1);
    EXPECT_FALSE(child->Label255->Visible());
}

// Cells that make no time show the form's placeholder; none is repaired.
TEST_F(BaseModelDispatch, ClockCellsAreShownAsTheyAreAndNotRepaired) {
    // Registers 247, 246 and 245 give hours, minutes and seconds: 12, 34 and 56 show as
    // "12:34:56".
    receive("247*12");
    receive("246*34");
    receive("245*56");
    EXPECT_EQ(child->Label272->Caption(), "12:34:56");
    const struct {
        const char* line;
        const char* shown;
    } rows[] = {{"246*75", "--:--:--"}, {"246*3", "12:03:10"}, {"247*ab", "--:--:--"}, {"247*9", "09:03:10"}};
    for (const auto& r : rows) {
        receive(r.line);
        receive("245*10");
        EXPECT_EQ(child->Label272->Caption(), r.shown) << r.line;
    }
    receive("246*75");
    receive("245*10");
    // The out-of-range minute stays in the cell as "75", and no write repairs it.
    EXPECT_EQ(cell(246), "75");
    EXPECT_EQ(writes(), QStringList());
}

// On Larch's own window: bit 7 of register 183 enables its "Function 3" label.
TEST_F(BaseModelDispatch, LarchEnablesFunctionThreeAndLeavesTheDisableBox) {
    // The form with the lamp picture beside it, as the module's resources hold them.
    QTemporaryDir dir;
    // The form and its lamp picture are copied side by side into a temporary folder, so the form
    // finds the picture next to it.
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/Larch/TChild.yaml"),
                            dir.filePath("TChild.yaml")));
    ASSERT_TRUE(QFile::copy(plugintest::cedarBFolder() + "/lamp.png", dir.filePath("lamp.png")));
    plugin::ModelProfile larch =
        plugin::loadModelProfile(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/Larch/profile.yaml"));
    // The profile is pointed at the copied form rather than the one in the source tree.
    larch.formPath = dir.filePath("TChild.yaml");
    open(larch);
    // Repeats the fixture's open steps, because the window was reopened with Larch's own profile.
    for (int index : {238, 239, 240, 241, 242, 243, 244, 258}) receive(QStringLiteral("%1*0").arg(index));
    completeRead();
    host.sent.clear();
    ASSERT_NE(child->FunctionThreeLabel, nullptr);
    const bool before = child->CheckBox83->Checked();
    // 128 sets only bit 7: the label becomes enabled, and CheckBox83 keeps its earlier state.
    receive("183*128");
    EXPECT_EQ(child->CheckBox83->Checked(), before);
    EXPECT_TRUE(child->FunctionThreeLabel->Enabled());
    // Clearing the bit disables the label again, and still nothing is written.
    receive("183*0");
    EXPECT_FALSE(child->FunctionThreeLabel->Enabled());
    EXPECT_EQ(writes(), QStringList());
}

}  // namespace
