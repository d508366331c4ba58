// The generic window's start-up and reply intake: the one read after Init, the read-all its
// reply queues, the immediate actions on the meter address and version, and the backlog that
// the window works off once register 688 has arrived.
#include <QTemporaryFile>

#include "generic_fixture.h"

namespace {

using generictest::GenericWindowTest;

// The read-all, in order.
QStringList readAll() {
    // The read-all, with no trailing "*", holds 878 reads: 24 letters, 3 single reads, 7 + 6 + 15
    // in the three ranges, 727 of registers 1 to 729, and 96 of 2049 to 2144. Registers such as
    // 142, 170 to 184 and 199 to 205 are therefore read more than once, and the order matters to
    // the comparison.
    QStringList out;
    const auto read = [&out](int from, int to) {
        for (int r = from; r <= to; ++r) out << QStringLiteral("SR%1").arg(r);
    };
    for (char c = 'A'; c <= 'X'; ++c) out << QStringLiteral("SR") + QLatin1Char(c);
    out << "SR142"
        << "SR193"
        << "SR225";
    read(199, 205);
    read(142, 147);
    read(170, 184);
    // Registers 722 and 727 are left out of the sweep. Each of the other 727 registers is read
    // once here.
    for (int r = 1; r <= 729; ++r)
        if (r != 722 && r != 727) out << QStringLiteral("SR%1").arg(r);
    read(2049, 2144);
    return out;
}

// open(true) keeps the start-up commands. Init sends the single read of register 150, and the
// pages stay disabled while the caption reads "Loading data...".
TEST_F(GenericWindowTest, InitReadsOnlyTheMeterAddress) {
    open(/*keepStartUp=*/true);
    EXPECT_EQ(sent(), QStringList{"SR150"});
    EXPECT_EQ(child->Caption(), "Loading data...");
    EXPECT_FALSE(child->PageControl1->Enabled());
}

// Any first reply, here register 182, queues the whole read-all. Later start-up replies must not
// queue it a second time, so the count stays at 878.
TEST_F(GenericWindowTest, TheFirstReplyQueuesTheReadAllOfEightHundredSeventyEightReads) {
    receive("182*12");
    EXPECT_EQ(sent().size(), 878);
    EXPECT_EQ(sent(), readAll());
    // Later replies during the start-up queue nothing more.
    receive("0*Tank 1");
    receive("1*Tank 2");
    EXPECT_EQ(sent().size(), 878);
}

// Register 182 reaches its label at once, even though DataLoaded is still false and other values
// wait in the backlog.
TEST_F(GenericWindowTest, TheMeterAddressShowsAsSoonAsItArrives) {
    receive("182*12");
    EXPECT_FALSE(child->DataLoaded);
    EXPECT_EQ(control<platform::Label>("Label23")->Caption(), "12");
}

// In these cases a G5 model gives five digits with the range -19999 to 99999, while G6 or no model
// gives six. The version number is taken from its digits ("2.03" gives 203 and "1:10" gives 110),
// but a leading letter, as in "B1.00", gives 0. The caption is the model, two spaces, then the
// version.
TEST_F(GenericWindowTest, TheVersionGivesDigitsCaptionAndVersionNumber) {
    struct Case {
        const char* model;
        const char* version;
        int digits;
        int max;
        int min;
        int versionNumber;
        const char* caption;
    } cases[] = {
        {"G5-SIM", "2.03", 5, 99999, -19999, 203, "G5-SIM  2.03"},
        {"G6-SIM", "2.02", 6, 999999, -199999, 202, "G6-SIM  2.02"},
        {"", "1:10", 6, 999999, -199999, 110, "  1:10"},
        {"G5", "B1.00", 5, 99999, -19999, 0, "G5  B1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        open();
        receive(QStringLiteral("185*") + c.model);
        receive(QStringLiteral("186*") + c.version);
        EXPECT_EQ(child->DisplayDigits, c.digits);
        EXPECT_EQ(child->DisplayMax, c.max);
        EXPECT_EQ(child->DisplayMin, c.min);
        EXPECT_EQ(child->VersionNumber, c.versionNumber);
        EXPECT_EQ(child->Caption(), c.caption);
    }
}

// An empty reply overwrites the cell instead of keeping its old value.
TEST_F(GenericWindowTest, AnEmptyReplyClearsItsImageCell) {
    receive("37*2250");
    EXPECT_EQ(child->imageCell(37), "2250");
    receive("37*");
    EXPECT_EQ(child->imageCell(37), "");
}

// Replies before "720*0" wait in ReplyQueue, so the setpoint shows dashes and the memo stays
// empty. When 720 arrives the queue is worked off in arrival order, so 1500 replaces 1000, the
// "-1" line goes to Memo1, and the queue ends empty.
TEST_F(GenericWindowTest, TheBacklogIsShownOnceInArrivalOrderWhenRegister688Arrives) {
    receive("182*12");
    receive("38*1000");
    receive("38*1500");
    receive("-1*First note");
    auto* setpoint1 = control<platform::Label>("Label5");
    EXPECT_EQ(setpoint1->Caption(), "-----");
    EXPECT_TRUE(child->Memo1->Lines().isEmpty());
    receive("720*0");
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_EQ(setpoint1->Caption(), "1500");
    EXPECT_EQ(child->Memo1->Lines(), QStringList{"First note"});
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    // From now on every line shows on arrival.
    receive("38*1750");
    EXPECT_EQ(setpoint1->Caption(), "1750");
}

// "192*1" sets SingleTable and disables all ten controls for tables 2 to 4 and the log, and
// "192*0" enables them again.
TEST_F(GenericWindowTest, TablesTwoToFourAndTheLogFollowTheMetersTableOption) {
    const char* controls[] = {"GroupBox39",  "Panel15",     "Panel16", "Panel17",  "StringGrid4",
                              "StringGrid5", "StringGrid6", "Button9", "Button11", "Memo2"};
    goLive();
    for (const char* name : controls) EXPECT_TRUE(control<platform::Control>(name)->Enabled()) << name;
    // The option flags arrive after the version in the read-all: the controls follow at once.
    receive("192*1");
    EXPECT_TRUE(child->SingleTable);
    for (const char* name : controls) EXPECT_FALSE(control<platform::Control>(name)->Enabled()) << name;
    receive("192*0");
    for (const char* name : controls) EXPECT_TRUE(control<platform::Control>(name)->Enabled()) << name;
}

// With the port closed and the host not live, Init sends nothing. Replies fed as if from a file
// still fill the labels and the memo once 720 has arrived.
TEST_F(GenericWindowTest, OfflineTheStartUpReadIsDroppedAndAFileFillsTheImage) {
    host.portOpen = false;
    host.live = false;
    open(/*keepStartUp=*/true);
    EXPECT_TRUE(host.sent.isEmpty());
    receive("-1*Notes of the file");
    receive("38*1000");
    receive("720*0");
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(control<platform::Label>("Label5")->Caption(), "1000");
    EXPECT_EQ(child->Memo1->Lines(), QStringList{"Notes of the file"});
}

// Away from the linearization page, a refresh repeats the full read-all and the window stays
// loaded.
TEST_F(GenericWindowTest, RefreshOffTheLinearizationPageRunsTheReadAllAgainAndStaysLive) {
    goLive();
    child->PageControl1->setActivePageIndex(0);
    EXPECT_TRUE(child->UploadFromMeter());
    EXPECT_EQ(sent(), readAll());
    EXPECT_TRUE(child->DataLoaded);
}

// Table t is chosen by bit 1 << (t - 1), so 2 | 8 means tables 2 and 4. Each chosen table reads
// 710 + t, 714 + t and then 64 registers from 193 + 64t (321 to 384 for table 2), which makes 66
// reads per table.
TEST_F(GenericWindowTest, RefreshOnTheLinearizationPageReadsTheChosenTables) {
    goLive();
    child->PageControl1->setActivePageIndex(generic::TChild::LinearizationPage);
    child->SelectLinTables = [] { return 2 | 8; };  // tables 2 and 4
    child->UploadFromMeter();
    QStringList expected;
    for (int t : {2, 4}) {
        expected << QStringLiteral("SR%1").arg(710 + t) << QStringLiteral("SR%1").arg(714 + t);
        for (int r = 193 + 64 * t; r < 257 + 64 * t; ++r) expected << QStringLiteral("SR%1").arg(r);
    }
    EXPECT_EQ(sent(), expected);
    // Nothing chosen reads nothing; a meter with one table reads table 1 without asking.
    host.sent.clear();
    child->SelectLinTables = [] { return 0; };
    child->UploadFromMeter();
    EXPECT_TRUE(host.sent.isEmpty());
    // With a single-table meter the choice of 8 is ignored and only table 1's 66 reads go out:
    // 711, 715, then 257 onward.
    receive("192*1");
    child->SelectLinTables = [] { return 8; };
    child->UploadFromMeter();
    ASSERT_EQ(sent().size(), 66);
    EXPECT_EQ(sent().mid(0, 3), (QStringList{"SR711", "SR715", "SR257"}));
}

TEST_F(GenericWindowTest, SavingOnTheDataLoggingPageWritesTheLogText) {
    goLive();
    receive("759*06/12/26 10:00:00  12345");
    receive("759*06/12/26 10:01:00  12350");
    child->PageControl1->setActivePageIndex(generic::TChild::LoggingPage);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // The file is written through its descriptor, so it is flushed before it is reopened by name.
    // Each log line is expected to end with CR LF.
    child->SaveFile(int(file.handle()));
    file.flush();
    QFile back(file.fileName());
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("06/12/26 10:00:00  12345\r\n06/12/26 10:01:00  12350\r\n"));
}

}  // namespace
