// The base-model window's start, reply intake, offline answering and brightness bar.
#include <QFile>
#include <QTemporaryFile>

#include "plugin_base_model_fixture.h"

namespace {

using plugintest::BaseModelTest;
using plugintest::OfflineBaseModelTest;

// Three fixtures that differ only in name, grouping the tests by subject; the offline one closes
// the host's port and clears its live flag before the base-model window opens.
class PluginBaseModelRead : public BaseModelTest {};
class PluginBaseModelIntake : public BaseModelTest {};
class PluginBaseModelOffline : public OfflineBaseModelTest {};

// Passing true to openBaseModel keeps the start-up commands in host.sent, so the whole initial
// read can be compared with the list built here.
TEST_F(PluginBaseModelRead, TheInitialReadAsksForTheTextRegistersThenOneTo799WithoutTheLogDump) {
    openBaseModel(true);
    QStringList expected;
    for (char c = 'A'; c <= 'X'; ++c) expected << QStringLiteral("SR%1*").arg(QChar(c));
    for (int r = 1; r <= 799; ++r)
        if (r != 722 && r != 727) expected << QStringLiteral("SR%1*").arg(r);
    // The 24 letters A to X, plus 799 numbers less the two skipped (722 and 727), give 24 + 797 =
    // 821; checking this first proves the expected list itself before it is compared.
    ASSERT_EQ(expected.size(), 821);
    EXPECT_EQ(host.sent, expected);
}

TEST_F(PluginBaseModelRead, TheTableGridsKeepTheFormLayoutWithoutPointNumbers) {
    for (platform::StringGrid* grid :
         {child->StringGrid3, child->StringGrid4, child->StringGrid5, child->StringGrid6}) {
        EXPECT_EQ(grid->Cell(0, 0), "");
        EXPECT_EQ(grid->Cell(0, 5), "");
        EXPECT_EQ(grid->Cell(1, 5), "");
    }
    for (platform::StringGrid* grid :
         {child->StringGrid7, child->StringGrid8, child->StringGrid9, child->StringGrid10})
        EXPECT_EQ(grid->Cell(1, 0), "");
}

// The replies carry the index, not the register: register 781 comes back at index 813, as register
// 131 does at 163, so a numbered register's index is 32 above it.
TEST_F(PluginBaseModelRead, TheWindowGoesLiveWithTheReplyForRegister781) {
    // Before the completing index arrives, each reply waits in ReplyQueue; "813*0" sets DataLoaded
    // and empties the queue, and later replies are stored and dispatched without queuing.
    receive("812*3");
    EXPECT_FALSE(child->DataLoaded);
    EXPECT_EQ(child->ReplyQueue->Count(), 1);
    receive("813*0");
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    // Again while live: only stored and dispatched.
    receive("813*1");
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_EQ(cell(813), "1");
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

// Cells sit 8 to a row, so 700 shown rows hold indexes 0 to 5599; 5600 to 6176 are still stored
// past the grid, and 6177 and 99999 are refused.
TEST_F(PluginBaseModelIntake, IndexesBeyondTheShownRowsAreKeptUpTo6176AndNoFurther) {
    receive("5600*11");
    receive("6176*12");
    receive("6177*13");
    receive("99999*14");
    EXPECT_EQ(child->StringGrid1->RowCount(), plugintest::BaseModelImageRows);
    EXPECT_EQ(cell(5600), "11");
    EXPECT_EQ(cell(6176), "12");
    EXPECT_EQ(cell(6177), "");
    // Index 99999 would fall at column 99999 % 8 = 7 and row 12499, far past the 700 rows; the
    // test only checks that the grid's cell there stays empty.
    EXPECT_EQ(child->StringGrid1->Cell(13 % 8, 99999 / 8), "");
    // The refused lines reach neither the image nor the queue.
    EXPECT_EQ(child->ReplyQueue->Count(), 2);
}

// "40*" has an empty value, so it is queued but leaves cell 40 at "5"; the other lines have no
// index or a bad one and reach neither the image nor the queue.
TEST_F(PluginBaseModelIntake, MalformedLinesAndEmptyValuesLeaveImageAndQueueAlone) {
    receive("40*5");
    for (const char* line : {"40*", "no star", "x4*2", "-2*7", "*3"}) receive(line);
    EXPECT_EQ(cell(40), "5");
    EXPECT_EQ(child->ReplyQueue->Count(), 2);  // "40*5" and "40*"
}

// Index -1 carries free text, which goes into Memo1 and not into row 0 of the image.
TEST_F(PluginBaseModelIntake, ANotesLineGoesToTheMemoOnly) {
    receive("-1*Pump station 3");
    EXPECT_EQ(child->Memo1->Lines(), QStringList({"Pump station 3"}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(child->StringGrid1->Cell(i, 0), "");
}

TEST_F(PluginBaseModelIntake, TheVersionTextBeforeTheReadCompletesIsOnlyStored) {
    const QString caption = child->Label473->Caption();
    const int digits = child->DisplayDigits;
    receive("185*PM5");
    receive("186*5.2");
    EXPECT_EQ(cell(186), "5.2");
    EXPECT_EQ(child->Label473->Caption(), caption);
    EXPECT_EQ(child->DisplayDigits, digits);
}

// The version text sets the display digits at once (the caption waits for the dispatcher):
// a scale factor read before it, dispatched from the backlog when the read completes, is
// laid out for the meter's own display.
TEST_F(PluginBaseModelIntake, TheDisplayDigitsAreTakenInBeforeTheBacklogShowsTheScaleFactors) {
    // Cedar's shipped intake index set is used so that index 185 is taken in on arrival, rather
    // than by the fixture profile's rules.
    plugin::ModelProfile cedar = plugintest::baseModelProfile();
    cedar.intakeIndexes =
        plugin::loadModelProfile(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/Cedar/profile.yaml"))
            .intakeIndexes;
    const struct {
        const char* model;
        int digits;
        const char* scaleFactor;
    } rows[] = {{"C6-SIM", 6, "1.50000"}, {"C5-SIM", 5, "1.5000"}};
    // The digit count decides the decimals: a 6-digit meter shows 1.5 as "1.50000" and a 5-digit
    // meter as "1.5000".
    for (const auto& r : rows) {
        SCOPED_TRACE(r.model);
        open(cedar);
        child->StringGrid1->setRowCount(plugintest::BaseModelImageRows);
        const QString caption = child->Label473->Caption();
        // The scale factor arrives before the version text, so it sits in the backlog until
        // completeRead dispatches it, after the digits are already known.
        receive("56*1.5");
        receive(QStringLiteral("185*%1").arg(r.model));
        receive("186*1.00");
        EXPECT_EQ(child->DisplayDigits, r.digits);
        EXPECT_EQ(child->Label473->Caption(), caption);
        // The window caption is set only by the dispatcher, so it must not yet show the model and
        // version.
        EXPECT_NE(child->Caption(), QStringLiteral("%1  1.00").arg(r.model));
        completeRead();
        EXPECT_EQ(child->Label60->Caption(), r.scaleFactor);
        EXPECT_EQ(child->Label518->Caption(), r.scaleFactor);
    }
}

TEST_F(PluginBaseModelIntake, TheMeterAddressAndCutOffsAreNotActedOnAtIntake) {
    const QString address = child->Label590->Caption();
    const QString cutOff = child->Label39->Caption();
    receive("182*17");
    receive("795*250");
    EXPECT_EQ(child->Label590->Caption(), address);
    EXPECT_EQ(child->Label39->Caption(), cutOff);
    EXPECT_EQ(cell(182), "17");
    EXPECT_EQ(cell(795), "250");
}

// Index 255 holds register 223, the log memory: 8 gives a WorkValue of 32 (32K) and opens tables 2
// to 4, while 7 (28K) falls below the threshold.
TEST_F(PluginBaseModelIntake, LogMemorySetsTheTablesTwoToFour) {
    receive("255*8");
    EXPECT_TRUE(child->TablesTwoToFour);
    EXPECT_EQ(child->WorkValue, 32);
    receive("255*7");
    EXPECT_FALSE(child->TablesTwoToFour);
}

// Index 192 decides the macro page and the baud list; only value 0 asks for the macro registers,
// SR2049 to SR2145, which is 2145 - 2049 + 1 = 97 reads.
TEST_F(PluginBaseModelIntake, OptionFlagsShowTheMacroPiecesAndLeaveTheTableBoxes) {
    const bool enabled[4] = {child->CheckBox146->Enabled(), child->CheckBox150->Enabled(),
                             child->CheckBox153->Enabled(), child->CheckBox157->Enabled()};
    receive("192*1");
    EXPECT_FALSE(child->PageControl1->Pages(13)->TabVisible());
    EXPECT_EQ(child->ComboBox93->Items().value(7), "19200");
    EXPECT_TRUE(host.sent.isEmpty());

    receive("192*16");
    EXPECT_TRUE(child->PageControl1->Pages(13)->TabVisible());
    EXPECT_EQ(child->ComboBox93->Items().value(0), "600");
    EXPECT_EQ(child->Label470->Caption(), "Macro's Disabled");
    EXPECT_FALSE(child->Label472->Visible());
    EXPECT_TRUE(host.sent.isEmpty());

    receive("192*0");
    EXPECT_EQ(child->Label470->Caption(), "Macro running in Meter");
    ASSERT_EQ(host.sent.size(), 97);
    EXPECT_EQ(host.sent.first(), "SR2049*");
    EXPECT_EQ(host.sent.last(), "SR2145*");

    EXPECT_EQ(child->CheckBox146->Enabled(), enabled[0]);
    EXPECT_EQ(child->CheckBox150->Enabled(), enabled[1]);
    EXPECT_EQ(child->CheckBox153->Enabled(), enabled[2]);
    EXPECT_EQ(child->CheckBox157->Enabled(), enabled[3]);
}

// CodeTexts are filled from index 161 upward and padded to three digits: 179 - 161 = 16, so "42"
// becomes CodeTexts[16] = "042".
TEST_F(PluginBaseModelIntake, CodeTextsSetpointAndResetWordsAreTakenIn) {
    receive("161*7");
    receive("179*42");
    receive("211*3");
    receive("226*48");
    receive("808*24");
    EXPECT_EQ(child->CodeTexts[0], "007");
    EXPECT_EQ(child->CodeTexts[16], "042");
    EXPECT_TRUE(child->SetpointActive[0]);
    EXPECT_EQ(child->SetpointControl[1], 48);
    EXPECT_EQ(child->SetpointMode[1], 3);
    EXPECT_TRUE(child->SetpointPID[1]);
    EXPECT_EQ(child->SetpointReset[1], 24);
    EXPECT_EQ(child->ResetType[1], 3);
}

// Before any file is loaded there is no image to answer from, so the write to register 131 (index
// 163) changes nothing and queues nothing.
TEST_F(PluginBaseModelOffline, CommandsBeforeTheImageIsLoadedAreDropped) {
    child->SendCommand("SW131,012");
    EXPECT_EQ(cell(163), "");
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

// Offline, each command is answered from the image at register + 32: SR500 reads the empty index
// 532 and returns "532*", and nothing is sent to the host.
TEST_F(PluginBaseModelOffline, AWriteAndItsReadBackPassThroughTheIntake) {
    loadFile({"23*Z7", "813*0"});
    recordQueue();
    child->SendCommand("SW131,012");
    child->SendCommand("SR131");
    child->SendCommand("SRX");
    child->SendCommand("SR781");
    child->SendCommand("SR500");  // an empty cell
    EXPECT_EQ(recorded(), QStringList({"163*012", "163*012", "23*Z7", "813*0", "532*"}));
    EXPECT_EQ(cell(163), "012");
    EXPECT_EQ(cell(532), "");
    EXPECT_TRUE(host.sent.isEmpty());
}

// Text registers are addressed by letter, counting from A = 0, so a write to B is answered and
// stored at index 1.
TEST_F(PluginBaseModelOffline, AWriteOfATextRegisterIsAnsweredAtItsLetter) {
    loadFile({"813*0"});
    recordQueue();
    child->SendCommand("SWB,Tank");
    EXPECT_EQ(recorded(), QStringList({"1*Tank"}));
    EXPECT_EQ(cell(1), "Tank");
}

// With no port the image holds the clock cells: a file whose seconds and minutes are 0 asks
// the image for no roll-over read, so no answer re-enters the intake while the file's backlog
// is dispatched, and every later case is shown.
TEST_F(PluginBaseModelOffline, AFileWithTheClockAtZeroReadsNoRollOverFromTheImage) {
    // The BaseModel dispatcher is chosen so that the clock cells (indexes 245 to 248) are handled
    // by its case, and not by the fixture profile's default.
    plugin::ModelProfile profile = plugintest::baseModelProfile();
    profile.dispatcher = plugin::DispatcherKind::BaseModel;
    open(profile);
    child->StringGrid1->setRowCount(plugintest::BaseModelImageRows);
    loadFile({"247*0", "246*0", "245*0", "248*0", "255*8", "813*0"});
    EXPECT_EQ(child->Label272->Caption(), "00:00:00");
    EXPECT_EQ(child->Label366->Caption(), "32K");
    // The seconds at 0 again, as an offline answer brings them: only that line is dispatched.
    recordQueue();
    receive("245*0");
    EXPECT_EQ(recorded(), QStringList({"245*0"}));
    EXPECT_TRUE(host.sent.isEmpty());
}

// The first move to 2 takes the bar off its starting position, so the move to 5 has something to
// change; only the write SW148 is sent, with no read back.
TEST_F(PluginBaseModelRead, BrightnessWritesOnceWithNoReadBack) {
    completeRead();
    child->TrackBar1->setPosition(2);
    host.sent.clear();
    child->TrackBar1->setPosition(5);
    EXPECT_EQ(host.sent, QStringList({"SW148,5*"}));
    // No Updating test in this line's handler.
    child->Updating = true;
    child->TrackBar1->setPosition(6);
    EXPECT_EQ(host.sent, QStringList({"SW148,5*", "SW148,6*"}));
    child->Updating = false;
}

}  // namespace

namespace {

// A configuration file written from a base-model image holds the cells kept beyond the 700
// shown rows.
class PluginBaseModelConfiguration : public OfflineBaseModelTest {};

// SaveFile writes to the open file handle; the bytes are then read back through a second QFile by
// name, before the temporary file is removed at the end of this function.
QByteArray savedBytes(plugin::TChild& child) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    child.SaveFile(int(file.handle()));
    file.flush();
    QFile back(file.fileName());
    EXPECT_TRUE(back.open(QIODevice::ReadOnly));
    return back.readAll();
}

// At 8 cells a row, index 5600 starts row 5600 / 8 = 700 and index 6176 starts row 772, so both
// rows are written even though the grid shows only 700 rows.
TEST_F(PluginBaseModelConfiguration, AConfigurationFileHoldsTheCellsBeyondTheShownRows) {
    loadFile({"185*HZ5", "186*H1.00", "5600*21", "6176*-4"});
    const QByteArray bytes = savedBytes(*child);
    EXPECT_TRUE(bytes.contains("\r\n700,21,,,,,,,\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.endsWith("\r\n772,-4,,,,,,,\r\n")) << bytes.constData();
}

}  // namespace
