// The generic window's download: the configuration from the register image, or one
// linearization table as the page shows it.
#include <QSet>

#include "generic_fixture.h"
#include "platform/dialogs.h"

namespace {

using generictest::GenericWindowTest;

// SetUp takes the window live before each test body runs, so every download goes to an open, live
// meter.
class GenericDownload : public GenericWindowTest {
  protected:
    void SetUp() override {
        GenericWindowTest::SetUp();
        goLive();
    }
    // The registers the download wrote, in order.
    QStringList writtenRegisters() const {
        QStringList out;
        for (const QString& c : sent())
            if (c.startsWith("SW")) out << c.mid(2, c.indexOf(',') - 2);
        return out;
    }
};

// Reply r + 32 fills register r, so 37* empties register 5. Page 0 selects the configuration
// download. The 24 texts A to X come first as 48 commands, then 730 - 11 - 1 = 718 register writes
// with their reads, which gives 48 + 1436 commands in all.
TEST_F(GenericDownload, TheConfigurationWritesTextsThenTheRegistersTheImageHoldsWithReadBacks) {
    // Every register 1-800 holds a value (the start-up read put 153 and 154 there too).
    for (int r = 1; r <= 800; ++r) receive(QStringLiteral("%1*%2").arg(r + 32).arg(r));
    receive("37*");  // register 5 empty
    host.sent.clear();
    child->PageControl1->setActivePageIndex(0);
    EXPECT_TRUE(child->DownloadToMeter());
    const QStringList commands = sent();
    // The 24 text registers first, each with its read, empty ones too.
    ASSERT_GE(commands.size(), 48);
    EXPECT_EQ(commands[0], "SWA,");
    EXPECT_EQ(commands[1], "SRA");
    EXPECT_EQ(commands[46], "SWX,");
    EXPECT_EQ(commands[47], "SRX");
    const QStringList registers = writtenRegisters().mid(24);
    QSet<int> written;
    for (const QString& r : registers) written.insert(r.toInt());
    for (int r : {5, 153, 154, 213, 214, 215, 216, 217, 218, 219, 722, 727, 731, 750, 770})
        EXPECT_FALSE(written.contains(r)) << "SW" << r;
    for (int r : {1, 4, 6, 152, 155, 160, 212, 220, 721, 730}) EXPECT_TRUE(written.contains(r)) << "SW" << r;
    // 730 registers, less the nine never written, less the empty one; each with its read.
    EXPECT_EQ(commands.size(), 48 + 2 * (730 - 11 - 1));
    // Each write is followed by its read-back.
    for (int i = 48; i + 1 < commands.size(); i += 2) {
        ASSERT_TRUE(commands[i].startsWith("SW")) << commands[i].toStdString();
        EXPECT_EQ(commands[i + 1], "SR" + commands[i].mid(2, commands[i].indexOf(',') - 2));
    }
}

// The stored text separates its lines with "\n\r", but the download sends text X with "\r\n"
// between them.
TEST_F(GenericDownload, AMultiLinePrintStringTravelsWithCrLfLineBreaks) {
    child->PageControl1->setActivePageIndex(0);
    receive("23*Quarnel Corvane\n\rLevel report");
    host.sent.clear();
    child->DownloadToMeter();
    EXPECT_TRUE(sent().contains("SWX,Quarnel Corvane\r\nLevel report"));
}

// 192*1 makes this a one-table meter, so SelectLinTables is never called. The date (743, register
// 711), the serial (747, register 715) and then the 64 points (registers 257-320) are written,
// each followed by its read.
TEST_F(GenericDownload, ATableOnAMeterWithOneTableWritesDateSerialAndItsPoints) {
    receive("192*1");
    receive("743*2624");
    receive("747*1234");
    for (int i = 289; i <= 352; ++i) receive(QStringLiteral("%1*%2").arg(i).arg(i * 10));
    host.sent.clear();
    child->PageControl1->setActivePageIndex(generic::TChild::LinearizationPage);
    child->SelectLinTables = [] { return 8; };  // not asked: the meter has one table
    EXPECT_TRUE(child->DownloadToMeter());
    QStringList expected{"SW711,2624", "SR711", "SW715,1234", "SR715"};
    for (int i = 289; i <= 352; ++i)
        expected << QStringLiteral("SW%1,%2").arg(i - 32).arg(i * 10) << QStringLiteral("SR%1").arg(i - 32);
    EXPECT_EQ(sent(), expected);
}

// Table 2 occupies reply indexes 353-416. Cell (1,3) is reply 356, which is register 324, and the
// edited 777 replaces 356 there. Cell (2,31) is reply 416, register 384. Point 2 keeps its
// received 355.
TEST_F(GenericDownload, AnEditedTablePointIsWhatTheMeterGets) {
    for (int i = 353; i <= 416; ++i) receive(QStringLiteral("%1*%2").arg(i).arg(i));
    child->StringGrid4->setCell(1, 3, "777");   // x of point 3 of table 2
    child->StringGrid4->setCell(2, 31, "-12");  // y of point 31
    host.sent.clear();
    child->PageControl1->setActivePageIndex(generic::TChild::LinearizationPage);
    child->SelectLinTables = [] { return 2; };
    child->DownloadToMeter();
    const QStringList commands = sent();
    EXPECT_TRUE(commands.contains("SW324,777"));
    EXPECT_FALSE(commands.contains("SW324,356"));
    EXPECT_TRUE(commands.contains("SW384,-12"));
    EXPECT_TRUE(commands.contains("SW323,355"));
}

// The mask 1 | 4 selects tables 1 and 3. Each table is 66 writes (date, serial and 64 points), so
// table 3 starts at index 66 with date register 713 (745 - 32), and its first point is 385 (417 -
// 32). A mask of 0 returns false and sends nothing.
TEST_F(GenericDownload, ChosenTablesGoInAscendingOrderAndNoChoiceWritesNothing) {
    // Dates, serial numbers and points of tables 1 and 3 as the meter reported them.
    for (const char* reply : {"743*2624", "747*11", "745*2625", "749*33"}) receive(reply);
    for (int i : {289, 417})
        for (int k = 0; k < 64; ++k) receive(QStringLiteral("%1*%2").arg(i + k).arg(k));
    child->PageControl1->setActivePageIndex(generic::TChild::LinearizationPage);
    child->SelectLinTables = [] { return 1 | 4; };
    child->DownloadToMeter();
    const QStringList registers = writtenRegisters();
    ASSERT_EQ(registers.size(), 2 * 66);
    EXPECT_EQ(registers[0], "711");
    EXPECT_EQ(registers[66], "713");
    EXPECT_EQ(registers[68], "385");
    host.sent.clear();
    child->SelectLinTables = [] { return 0; };
    EXPECT_FALSE(child->DownloadToMeter());
    EXPECT_TRUE(host.sent.isEmpty());
}

// A single bad cell must stop the table before any command goes out, with exactly one message.
TEST_F(GenericDownload, ATablePointThatIsNoNumberStopsTheTableDownload) {
    child->PageControl1->setActivePageIndex(generic::TChild::LinearizationPage);
    child->SelectLinTables = [] { return 1; };
    child->StringGrid3->setCell(1, 0, "12*3");
    EXPECT_FALSE(child->DownloadToMeter());
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(dialogs->messages.size(), 1);
}

// With no 743 or 747 replies, registers 711 and 715 stay unwritten, and only the 64 points go out.
TEST_F(GenericDownload, ATableDateOrSerialTheMeterNeverReportedIsNotWritten) {
    for (int i = 289; i <= 352; ++i) receive(QStringLiteral("%1*%2").arg(i).arg(i));
    child->PageControl1->setActivePageIndex(generic::TChild::LinearizationPage);
    child->SelectLinTables = [] { return 1; };
    EXPECT_TRUE(child->DownloadToMeter());
    const QStringList registers = writtenRegisters();
    EXPECT_FALSE(registers.contains("711"));
    EXPECT_FALSE(registers.contains("715"));
    EXPECT_EQ(registers.size(), 64);
}

// The value check runs before any write, so even the 24 texts, which would go first, are not sent.
TEST_F(GenericDownload, AConfigurationValueTheLineCannotCarryStopsTheWholeDownload) {
    receive("37*1\x07");
    host.sent.clear();
    child->PageControl1->setActivePageIndex(0);
    EXPECT_FALSE(child->DownloadToMeter());
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(dialogs->messages.size(), 1);
}

}  // namespace
