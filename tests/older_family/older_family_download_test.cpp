// Download to the meter: on "Linearization" the tables chosen, each with its date, serial
// number and points as the page shows them; nothing on "Macro Control"; the configuration on
// every other page, without the registers the meter keeps for itself and without the clock.
#include <gtest/gtest.h>

#include "tests/older_family/older_family_editfiles_fixture.h"

namespace {

using editfilestest::FamilyWindow;
using older_family::Model;

// Each test builds its own window of the model under test. The static helpers build the command
// lists expected in the host's send queue. In those lists every write is followed at once by a
// read of the same register.
class OlderFamilyDownload : public ::testing::TestWithParam<Model> {
  protected:
    // A register written appears as the pair "SW<reg>,<value>*" then "SR<reg>*". For example, (1,
    // "7") gives "SW1,7*" and "SR1*".
    static QStringList writesAndReads(int reg, const QString& value) {
        return {QStringLiteral("SW%1,%2*").arg(reg).arg(value), QStringLiteral("SR%1*").arg(reg)};
    }
    // Table t's grid holding x = 1000t + row, y = -row.
    static void fillGrid(FamilyWindow& w, int table) {
        // Column 1 holds x and column 2 holds y for all 32 rows. For example, table 2, row 3 holds
        // x = 2003 and y = -3.
        for (int row = 0; row < 32; ++row) {
            w.child->linTableGrid(table)->setCell(1, row, QString::number(1000 * table + row));
            w.child->linTableGrid(table)->setCell(2, row, QString::number(-row));
        }
    }
    // Table t goes as: the date register 710+t, then the serial register 714+t, then the 32 x
    // points from 193+64t, then the 32 y points from 225+64t. For table 1 that is 711, 715,
    // 257..288 and 289..320, which makes 132 strings in all.
    static QStringList tableCommands(int table, const QString& date, const QString& serial) {
        QStringList out = writesAndReads(710 + table, date) + writesAndReads(714 + table, serial);
        for (int row = 0; row < 32; ++row)
            out += writesAndReads(193 + 64 * table + row, QString::number(1000 * table + row));
        for (int row = 0; row < 32; ++row)
            out += writesAndReads(225 + 64 * table + row, QString::number(-row));
        return out;
    }
};

// Image cell 0 is letter A and cell 23 is X. Numeric register r sits in cell r+32, so cell 33 is
// register 1 and cell 802 is register 770. Cell 2100 lies beyond anything the expected list holds.
TEST_P(OlderFamilyDownload, TheConfigurationGoesLettersFirstThenEveryRegisterTheImageHolds) {
    FamilyWindow w(GetParam());
    w.loadModel();
    w.cells({{0, "NAME"},
             {23, "AB\n\rCD"},  // the print string travels with CR LF
             {33, "7"},         // register 1
             {37, ""},          // register 5: empty, not written
             {192, "1"},        // register 160 like any other
             {245, "30"},       // the clock, 213-219: never written
             {246, "12"},
             {251, "26"},
             {754, "3"},   // register 722: the log dump trigger
             {759, "9"},   // register 727: the log dump
             {802, "44"},  // register 770: the last one written
             {803, "45"},  // register 771: beyond the configuration
             {2100, "1"}});
    // The configuration goes from any page other than Linearization (index 9) and Macro Control
    // (index 12).
    w.child->PageControl1->setActivePageIndex(13);  // "Calibration"
    EXPECT_TRUE(w.child->DownloadToMeter());

    QStringList expected;
    // Each of the 24 letters A..X is written and then read, even when its value is empty. X's
    // "\n\r" in the image is expected on the line as "\r\n".
    for (char c = 'A'; c <= 'X'; ++c) {
        const QString value = c == 'A'   ? QStringLiteral("NAME")
                              : c == 'X' ? QStringLiteral("AB\r\nCD")
                                         : QString();
        expected << QStringLiteral("SW%1,%2*").arg(QLatin1Char(c)).arg(value)
                 << QStringLiteral("SR%1*").arg(QLatin1Char(c));
    }
    // Numeric registers follow the letters in ascending order, and only those whose cell holds a
    // value. Register 5 (empty), the clock, 722, 727 and 771 are left out.
    expected += writesAndReads(1, "7");
    expected += writesAndReads(160, "1");
    expected += writesAndReads(770, "44");
    EXPECT_EQ(w.host.sent, expected);
    // The order check alone cannot show a register missing from the middle of the list. This loop
    // also rejects any write to these registers wherever it falls.
    for (const QString& command : w.host.sent)
        for (int reg : {153, 154, 213, 214, 219, 722, 727, 771})
            EXPECT_FALSE(command.startsWith(QStringLiteral("SW%1,").arg(reg))) << command.toStdString();
}

// Page 12 sends nothing, even though register 1 holds a value that other pages would send.
TEST_P(OlderFamilyDownload, TheMacroPageDownloadsNothing) {
    FamilyWindow w(GetParam());
    w.loadModel();
    w.cells({{33, "7"}});
    w.child->PageControl1->setActivePageIndex(12);
    EXPECT_TRUE(w.child->DownloadToMeter());
    EXPECT_TRUE(w.host.sent.isEmpty());
}

TEST_P(OlderFamilyDownload, OneTableGoesAsTheGridShowsItWithTheImagesDateAndSerial) {
    FamilyWindow w(GetParam());
    w.loadModel();
    // With SingleTable set, the selector's answer of 8 would pick table 4. The expected commands
    // hold table 1 only.
    w.child->SingleTable = true;
    w.child->SelectLinTables = [] { return 8; };  // not asked: the meter has one table
    // Cell 743 is date register 711 and cell 747 is serial register 715. Cell 289 is register 257,
    // table 1's row 0 x, set to "0". The expected "1000" shows that points come from the grid, not
    // the image.
    w.cells({{743, "0712"}, {747, "123"}, {289, "0"}});
    fillGrid(w, 1);
    w.child->StringGrid3->setCell(1, 4, QStringLiteral("4321"));  // an edit that never reached the image
    w.child->PageControl1->setActivePageIndex(9);
    EXPECT_TRUE(w.child->DownloadToMeter());
    QStringList expected = tableCommands(1, "0712", "123");
    // Entries 0–1 are the date and 2–3 the serial. Row r's x write is at 4+2r, so entry 12 is row
    // 4's x, register 193+64+4 = 261, carrying the grid's "4321".
    expected[2 * 4 + 4] = QStringLiteral("SW261,4321*");
    EXPECT_EQ(w.host.sent, expected);
}

TEST_P(OlderFamilyDownload, TheTablesTickedGoOneAfterTheOtherInAscendingOrder) {
    const struct {
        int mask;
        std::vector<int> tables;
    } cases[] = {{0, {}}, {1 | 4, {1, 3}}, {8 | 2, {2, 4}}, {15, {1, 2, 3, 4}}};
    for (const auto& c : cases) {
        FamilyWindow w(GetParam());
        w.loadModel();
        for (int t = 1; t <= 4; ++t) {
            fillGrid(w, t);
            // Date cell 742+t is register 710+t and serial cell 746+t is register 714+t. For t = 3
            // the date is "0803" and the serial is "103".
            w.child->setImageCell(742 + t, QStringLiteral("08%1").arg(t, 2, 10, QLatin1Char('0')));
            w.child->setImageCell(746 + t, QString::number(100 + t));
        }
        const int mask = c.mask;
        // The lambda captures the mask by value, so each case's window sees only its own mask.
        w.child->SelectLinTables = [mask] { return mask; };
        w.child->PageControl1->setActivePageIndex(9);
        EXPECT_TRUE(w.child->DownloadToMeter());
        QStringList expected;
        for (int t : c.tables)
            expected += tableCommands(t, QStringLiteral("08%1").arg(t, 2, 10, QLatin1Char('0')),
                                      QString::number(100 + t));
        EXPECT_EQ(w.host.sent, expected) << "mask " << c.mask;
    }
}

TEST_P(OlderFamilyDownload, ATableWithAPointThatIsNoNumberIsNotSentAtAll) {
    FamilyWindow w(GetParam());
    w.loadModel();
    fillGrid(w, 1);
    fillGrid(w, 2);
    // Mask 3 selects tables 1 and 2. Only table 2 has a bad point, yet nothing at all is sent,
    // table 1 included. All selected tables are checked before any command goes out.
    w.child->StringGrid4->setCell(2, 30, QString());
    w.child->SelectLinTables = [] { return 3; };
    w.child->PageControl1->setActivePageIndex(9);
    // Messages are recorded rather than shown, so the test can count them and read their text.
    platform::ScopedScriptedDialogs dialogs;
    EXPECT_TRUE(w.child->DownloadToMeter());
    EXPECT_TRUE(w.host.sent.isEmpty());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(QLatin1String("Table 2, row 30")));
}

TEST_P(OlderFamilyDownload, AValueTheLineCannotCarryStopsTheWholeConfiguration) {
    FamilyWindow w(GetParam());
    w.loadModel();
    // Cell 3 is letter D. Every command shown ends in "*", and D's value "A*B" holds one. Register
    // 1 is valid but is not sent either: one bad value stops the whole configuration.
    w.cells({{33, "7"}, {3, "A*B"}});
    w.child->PageControl1->setActivePageIndex(0);
    platform::ScopedScriptedDialogs dialogs;
    EXPECT_TRUE(w.child->DownloadToMeter());
    EXPECT_TRUE(w.host.sent.isEmpty());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.contains(QLatin1String("register D")));
}

// Every test runs once per model. modelName gives the instance suffixes "Alder" and "Birch".
INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyDownload, ::testing::Values(Model::Alder, Model::Birch),
                         [](const auto& info) { return editfilestest::modelName(info.param); });

}  // namespace
