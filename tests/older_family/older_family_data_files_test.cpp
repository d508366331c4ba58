// The older family's data files as they are written and read: the configuration file the
// host opens again, the one-table linearization file, and Alder's macro source and compiled
// code; each kind written, read back and written again gives the same bytes.
#include <gtest/gtest.h>

#include "host/config_reader.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "tests/older_family/older_family_editfiles_fixture.h"

namespace {

using editfilestest::FamilyWindow;
using editfilestest::WrittenFile;
using older_family::Model;

// Parameterized over both models. The two helpers give table 1 a known state and build the exact
// one-table file that state should save, so the tests compare whole files rather than single
// fields.
class OlderFamilyDataFiles : public ::testing::TestWithParam<Model> {
  protected:
    // Table 1 in the image and its grid, as a read leaves them: x = row x 100, y = row x 10.
    static void fillTable1(FamilyWindow& w) {
        // Cells 743 and 747 are table 1's date and serial number. They come out as the "0712,123"
        // line that table1File puts right after the marker.
        w.cells({{743, "0712"}, {747, "123"}});
        for (int row = 0; row < 32; ++row) {
            // Table 1's x values live in image cells 289 to 320 and its y values in 321 to 352,
            // one per row: row 31 puts "3100" in cell 320 and "310" in cell 352.
            w.child->setImageCell(289 + row, QString::number(row * 100));
            w.child->setImageCell(321 + row, QString::number(row * 10));
            // The grid gets the same values, x in column 1 and y in column 2. The table save
            // writes what the grid shows, so the grid must agree with the image for the file to
            // match.
            w.child->StringGrid3->setCell(1, row, QString::number(row * 100));
            w.child->StringGrid3->setCell(2, row, QString::number(row * 10));
        }
    }
    // Builds the expected text of a one-table file: header line, marker, the date and serial line,
    // then 32 "x,y" lines, each ending in CR LF. With editedRow 5 and editedX "555", row 5 reads
    // "555,50". The default -1 matches no row, so every x stays row x 100.
    static QString table1File(int editedRow = -1, const QString& editedX = {}) {
        // The header keeps two spaces between its words and one space before its CR LF. A save
        // that differs by a single space fails the byte comparison.
        QString text = QStringLiteral("Quarnel AL-5  1.07  Linearization \r\nDATA START\r\n0712,123\r\n");
        for (int row = 0; row < 32; ++row)
            text += QStringLiteral("%1,%2\r\n")
                        .arg(row == editedRow ? editedX : QString::number(row * 100))
                        .arg(row * 10);
        return text;
    }
};

// ---- Configuration ---------------------------------------------------------------------------

TEST_P(OlderFamilyDataFiles, AConfigurationFileHoldsTheHeaderTheNotesAndEveryRowThatHoldsAnything) {
    FamilyWindow w(GetParam());
    w.loadModel();
    w.child->Memo1->addLine(QStringLiteral("First note"));
    w.child->Memo1->addLine(QStringLiteral("Second note, with a comma"));
    // A configuration row r holds cells 8r to 8r+7 after its index. Cell 0 is row 0's first field,
    // cell 23 is row 2's last and cell 63 is row 7's last. Row 23 appears because cells 185 and
    // 186 hold the model and version that loadModel set.
    w.cells({{0, "NAME"}, {23, "AB\n\rCD\r\nEF"}, {63, "5"}});
    WrittenFile file;
    // The callback receives the file descriptor, and write returns the bytes that reached the
    // file.
    const QByteArray bytes = file.write([&](int fd) { w.child->SaveConfiguration(fd); });
    const QByteArray expected =
        "Quarnel AL-5  1.07  Configuration \r\n"
        "First note\r\n"
        "Second note, with a comma\r\n"
        "DATA START\r\n"
        "0,NAME,,,,,,,\r\n"
        "2,,,,,,,,AB\aCD\aEF\r\n"  // a line break, in either order, is one BEL
        "7,,,,,,,,5\r\n"           // a row with only its last cell set
        "23,,AL-5,1.07,,,,,\r\n";
    // Rows with no set cell are left out and the rest follow in ascending index order. The notes
    // lines sit between the header and the marker.
    EXPECT_EQ(bytes, expected);

    // Only the print string (X) travels with line breaks: a file holding one in another text
    // register could never be downloaded, and the save says so.
    w.cells({{22, "EF\r\nGH"}});
    WrittenFile refused;
    EXPECT_THROW(refused.write([&](int fd) { w.child->SaveConfiguration(fd); }), platform::Error);
    // The refusal comes before any byte is written, so no part of a file is left behind.
    EXPECT_TRUE(refused.bytes().isEmpty());
}

// A file written, fed back through the host's reader into a fresh window and written again must
// match byte for byte, notes included.
TEST_P(OlderFamilyDataFiles, AConfigurationFileOpenedByTheHostAndSavedAgainIsTheSameFile) {
    FamilyWindow first(GetParam());
    first.loadModel();
    first.child->Memo1->addLine(QStringLiteral("Calibrated 12/03, by J. Doe"));
    // An empty notes line must come back as its own line.
    first.child->Memo1->addLine(QString());
    first.child->Memo1->addLine(QStringLiteral("Second line"));
    // The cells are spread over rows 0, 2, 4, 22 and 87, including a negative value. Cell 23 uses
    // the "\n\r" order, which is the form the check below expects back.
    first.cells({{0, "TANK 1"}, {23, "LINE 1\n\rLINE 2"}, {33, "12345"}, {181, "3"}, {700, "-17"}});
    WrittenFile file;
    const QByteArray saved = file.write([&](int fd) { first.child->SaveConfiguration(fd); });

    // The host's reader feeds the file as received lines; the notes lines go to the notes.
    FamilyWindow second(GetParam());
    const QString text = platform::fileText(saved);
    const host::FileHeader header = host::readFileHeader(text);
    ASSERT_EQ(host::fileKind(header), host::FileKind::Configuration);
    EXPECT_EQ(header.words[1], "AL-5");
    EXPECT_EQ(header.words[2], "1.07");
    host::readConfigBody(header.end, text, [&](const QString& line) {
        // A notes line arrives as "-1*", then its text, then its CR LF. Every other line goes
        // through receive, the same path a meter reply takes.
        if (line.startsWith(QLatin1String("-1*"))) {
            QString note = line.mid(3);
            note.chop(2);  // its CR LF
            second.child->Memo1->addLine(note);
        } else {
            second.receive(line);
        }
    });
    // The BEL written for the line break comes back as "\n\r" in cell 23.
    EXPECT_EQ(second.child->imageCell(23), "LINE 1\n\rLINE 2");
    WrittenFile again;
    // Equality with the first save shows that the header, every notes line (the empty one too) and
    // every row were restored.
    EXPECT_EQ(again.write([&](int fd) { second.child->SaveConfiguration(fd); }), saved);
}

// Each bad text goes into a fresh window at cell 3, with cell 33 set so another row also has
// content. Each save must throw and leave the file empty.
TEST_P(OlderFamilyDataFiles, ATextTheFileCouldNotGiveBackIsRefusedAndNothingIsWritten) {
    // A comma would move the row's later cells; a control character would make the host
    // refuse the file; a character no byte holds would come back as "?".
    for (const QString& text :
         {QStringLiteral("A,B"), QStringLiteral("A\x01B"), QStringLiteral("A\u20acB")}) {
        FamilyWindow w(GetParam());
        w.loadModel();
        w.child->setImageCell(3, text);
        w.child->setImageCell(33, QStringLiteral("1"));
        WrittenFile file;
        EXPECT_THROW(file.write([&](int fd) { w.child->SaveConfiguration(fd); }), platform::Error);
        EXPECT_TRUE(file.bytes().isEmpty());
    }
}

TEST_P(OlderFamilyDataFiles, AModelOrVersionTheHeaderCannotCarryRefusesEveryFile) {
    // The header is made of words split by spaces. An empty model, an empty version or a model
    // containing a space cannot be written into it, so both the configuration save and the table
    // save throw in each case.
    for (const auto& [model, version] :
         {std::pair{"", "1.07"}, std::pair{"AL-5", ""}, std::pair{"AL 5", "1.07"}}) {
        FamilyWindow w(GetParam());
        w.loadModel(QString::fromUtf8(model), QString::fromUtf8(version));
        fillTable1(w);
        // SingleTable makes the table save write table 1 without asking which table to save.
        w.child->SingleTable = true;
        WrittenFile file;
        EXPECT_THROW(file.write([&](int fd) { w.child->SaveConfiguration(fd); }), platform::Error) << model;
        EXPECT_THROW(file.write([&](int fd) { w.child->SaveLinTable(fd); }), platform::Error) << model;
        // Both throwing writes go to the same file, which is still empty afterwards.
        EXPECT_TRUE(file.bytes().isEmpty());
    }
}

// ---- Linearization ---------------------------------------------------------------------------

TEST_P(OlderFamilyDataFiles, ATableFileHoldsTheDateSerialAndThePointsAsTheGridShowsThem) {
    FamilyWindow w(GetParam());
    w.loadModel();
    w.child->SingleTable = true;
    fillTable1(w);
    // Only the grid holds "555"; image cell 294 (289 + 5) still holds "500". The file therefore
    // shows that the grid, not the image, is what gets saved.
    w.child->StringGrid3->setCell(1, 5, QStringLiteral("555"));  // edited, not yet downloaded
    WrittenFile file;
    EXPECT_EQ(platform::fileText(file.write([&](int fd) { w.child->SaveLinTable(fd); })),
              table1File(5, "555"));
}

// Table 1 is saved, then loaded into table 3. SelectLinTables returns a bit mask with bit n-1 for
// table n: 1 picks table 1, 4 picks table 3, and 2|8 later ticks tables 2 and 4.
TEST_P(OlderFamilyDataFiles, ATableFileWrittenReadIntoAnotherTableAndWrittenAgainIsTheSame) {
    FamilyWindow w(GetParam());
    w.loadModel();
    fillTable1(w);
    w.child->SelectLinTables = [] { return 1; };
    WrittenFile file;
    const QByteArray saved = file.write([&](int fd) { w.child->SaveLinTable(fd); });

    platform::ScopedScriptedDialogs dialogs;
    w.child->SelectLinTables = [] { return 4; };  // table 3
    w.child->LoadLinTable(platform::fileText(saved));
    EXPECT_TRUE(dialogs->messages.empty());
    // Loading a table file switches to page 9.
    EXPECT_EQ(w.child->PageControl1->ActivePageIndex(), 9);
    // Table n keeps its date in cell 742+n and its serial number in 746+n, so table 3 uses 745 and
    // 749.
    EXPECT_EQ(w.child->imageCell(745), "0712");
    EXPECT_EQ(w.child->imageCell(749), "123");
    // Table 3's x values start at 417 and its y values at 449, 128 cells above table 1's, since
    // each table takes 64 cells.
    for (int row = 0; row < 32; ++row) {
        EXPECT_EQ(w.child->imageCell(417 + row), QString::number(row * 100));
        EXPECT_EQ(w.child->imageCell(449 + row), QString::number(row * 10));
        EXPECT_EQ(w.child->StringGrid5->Cell(1, row), QString::number(row * 100));
    }
    WrittenFile again;
    // The selection still names table 3, yet the second save equals the first, so the file carries
    // no table number.
    EXPECT_EQ(again.write([&](int fd) { w.child->SaveLinTable(fd); }), saved);
}

// chop(2) drops the last CR LF, leaving "3100,310" unterminated. Its y still lands in cell 352
// (321 + 31).
TEST_P(OlderFamilyDataFiles, TheLastValueOfAFileWithoutAFinalLineEndIsRead) {
    FamilyWindow w(GetParam());
    w.loadModel();
    platform::ScopedScriptedDialogs dialogs;
    w.child->SelectLinTables = [] { return 1; };
    QString text = table1File();
    text.chop(2);
    w.child->LoadLinTable(text);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(w.child->imageCell(352), "310");
}

// Seven broken variants of a good file. Each must give the single warning, never ask which table
// to use, and leave cells 289 and 743 as they were.
TEST_P(OlderFamilyDataFiles, AFileThatIsNoWholeTableIsRefusedAndFeedsNothing) {
    QString shortFile = table1File();
    // Cuts the file before the line "3100,310", so only 31 points remain.
    shortFile.truncate(shortFile.lastIndexOf(QLatin1String("3100,")));
    QString badToken = table1File();
    // Puts the letter O in place of a zero in row 5's y value.
    badToken.replace(QLatin1String("\r\n500,50\r\n"), QLatin1String("\r\n500,5O\r\n"));
    QString badDate = table1File();
    // "07." is no number, so the date line fails.
    badDate.replace(QLatin1String("0712,123"), QLatin1String("07.,123"));
    QString noMarker = table1File();
    // The marker must match in upper case.
    noMarker.replace(QLatin1String("DATA START"), QLatin1String("data start"));
    // A line with one value too many would shift every later pair by one and lose the last y.
    QString valueTooMany = table1File();
    valueTooMany.replace(QLatin1String("\r\n500,50\r\n"), QLatin1String("\r\n500,50,7\r\n"));
    QString pairSplit = table1File();
    // Each point must sit on one line; an x and y split over two lines are refused.
    pairSplit.replace(QLatin1String("\r\n500,50\r\n"), QLatin1String("\r\n500\r\n50\r\n"));
    // A 33rd point is one too many.
    const QString pointTooMany = table1File() + QStringLiteral("3200,320\r\n");
    for (const QString& text :
         {shortFile, badToken, badDate, noMarker, valueTooMany, pairSplit, pointTooMany}) {
        FamilyWindow w(GetParam());
        w.loadModel();
        // A sentinel: had anything been fed, cell 289 would no longer hold "7".
        w.child->setImageCell(289, QStringLiteral("7"));
        platform::ScopedScriptedDialogs dialogs;
        bool asked = false;
        // The flag stays false because a bad file is rejected before any table is chosen.
        w.child->SelectLinTables = [&] {
            asked = true;
            return 1;
        };
        w.child->LoadLinTable(text);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, "Error reading Linearization table file.");
        EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
        EXPECT_FALSE(asked);
        EXPECT_EQ(w.child->imageCell(289), "7");
        EXPECT_EQ(w.child->imageCell(743), "");
    }
}

// A table's date and serial number take one range when a file is read and when it is saved:
// a file that opens saves again the same, and one whose date or serial number the save would
// refuse does not open.
TEST_P(OlderFamilyDataFiles, ADateOrSerialNumberOpensOnlyWhenTheSaveTakesItToo) {
    // The date and serial number each accept 0 to 65535 and may be empty. 70000, 65536, -1 and -5
    // fail, and so does 8388607, although it lies within CheckNumberText's range.
    const struct {
        const char* date;
        const char* serial;
        bool opens;
    } cases[] = {
        {"0712", "123", true},    {"65535", "0", true},    {"", "", true},       {"70000", "123", false},
        {"0712", "65536", false}, {"8388607", "1", false}, {"-1", "123", false}, {"0712", "-5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + "," + c.serial);
        QString text = table1File();
        // Only the date and serial line differs between the cases.
        text.replace(QLatin1String("0712,123"), QStringLiteral("%1,%2").arg(c.date, c.serial));
        FamilyWindow w(GetParam());
        w.loadModel();
        w.child->SingleTable = true;
        platform::ScopedScriptedDialogs dialogs;
        w.child->SelectLinTables = [] { return 1; };
        w.child->LoadLinTable(text);
        if (!c.opens) {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].text, "Error reading Linearization table file.");
            EXPECT_EQ(w.child->imageCell(743), "");
            continue;
        }
        EXPECT_TRUE(dialogs->messages.empty());
        WrittenFile again;
        EXPECT_NO_THROW(again.write([&](int fd) { w.child->SaveLinTable(fd); }));
        // A file that opens saves back to the same text, an empty date and serial number included.
        EXPECT_EQ(platform::fileText(again.bytes()), text);
    }
}

TEST_P(OlderFamilyDataFiles, SavingTablesSavesTheLowestTickedAndSaysSoAndNoneTickedSavesNothing) {
    FamilyWindow w(GetParam());
    w.loadModel();
    // Tables 2 and 4 get dates and serial numbers (744/748 and 746/750). Grid 4 holds table 2's
    // points, x from 0 to 31 and y from 0 to -31.
    w.cells({{744, "0801"}, {748, "77"}, {746, "0901"}, {750, "78"}});
    for (int row = 0; row < 32; ++row) {
        w.child->StringGrid4->setCell(1, row, QString::number(row));
        w.child->StringGrid4->setCell(2, row, QString::number(-row));
    }
    platform::ScopedScriptedDialogs dialogs;
    // Tables 2 and 4 are ticked. Only the lowest, table 2, is written, and one message names it.
    w.child->SelectLinTables = [] { return 2 | 8; };
    WrittenFile file;
    const QString text = platform::fileText(file.write([&](int fd) { w.child->SaveLinTable(fd); }));
    // The file starts with table 2's date line "0801,77" and its first points.
    EXPECT_TRUE(text.startsWith(
        QLatin1String("Quarnel AL-5  1.07  Linearization \r\nDATA START\r\n0801,77\r\n0,0\r\n1,-1\r\n")));
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n31,-31\r\n")));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.contains(QLatin1String("Linearization Table 2 was saved")));

    // With no table ticked the save throws and writes nothing.
    w.child->SelectLinTables = [] { return 0; };
    WrittenFile none;
    EXPECT_THROW(none.write([&](int fd) { w.child->SaveLinTable(fd); }), platform::Error);
    EXPECT_TRUE(none.bytes().isEmpty());
}

TEST_P(OlderFamilyDataFiles, ATablePointThatIsNoNumberRefusesTheSave) {
    FamilyWindow w(GetParam());
    w.loadModel();
    w.child->SingleTable = true;
    fillTable1(w);
    // "12a" in row 7's y column is no number, so the save throws and the file stays empty.
    w.child->StringGrid3->setCell(2, 7, QStringLiteral("12a"));
    WrittenFile file;
    EXPECT_THROW(file.write([&](int fd) { w.child->SaveLinTable(fd); }), platform::Error);
    EXPECT_TRUE(file.bytes().isEmpty());
}

// Accepted: an optional leading minus, then digits with an optional fraction that needs at least
// one digit after the point (".5" passes, "5." fails). A plus sign, exponent, hex prefix, space or
// second point is refused. -8388608 and 8388607 are accepted; one past either is not.
TEST(OlderFamilyDataFilesNumbers, CheckNumberTextTakesDecimalNumbersWithinTheTableRange) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"0", true},      {"-12", true},     {".5", true},       {"-.5", true},
                 {"12.25", true},  {"8388607", true}, {"-8388608", true}, {"", false},
                 {"-", false},     {"5.", false},     {"1e3", false},     {"+5", false},
                 {"1.2.3", false}, {"12 ", false},    {"8388608", false}, {"-8388609", false},
                 {"0x10", false},  {".", false}};
    for (const auto& c : cases)
        EXPECT_EQ(older_family::FamilyChild::CheckNumberText(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// ---- Macro source and compiled code (Alder) --------------------------------------------------

TEST(OlderFamilyDataFilesCode, EachCodeFileWrittenReadAndWrittenAgainIsTheSame) {
    // Each case pairs a save with the memo it writes from, and a load with the memo it fills, plus
    // the inner page that load shows. The third case saves Memo5 under the "Compiled" kind, which
    // LoadCompiled then reads into Memo4.
    const struct {
        const char* kind;
        void (older_family::TChild::*save)(int);
        platform::Memo* older_family::TChild::*from;
        void (older_family::TChild::*load)(const QString&);
        platform::Memo* older_family::TChild::*into;
        int innerPage;
    } cases[] = {
        {"Source", &older_family::TChild::SaveSource, &older_family::TChild::Memo3,
         &older_family::TChild::LoadSource, &older_family::TChild::Memo3, 0},
        {"Compiled", &older_family::TChild::SaveCompiled, &older_family::TChild::Memo4,
         &older_family::TChild::LoadCompiled, &older_family::TChild::Memo4, 1},
        {"Compiled", &older_family::TChild::SaveLoadedCode, &older_family::TChild::Memo5,
         &older_family::TChild::LoadCompiled, &older_family::TChild::Memo4, 1},
    };
    for (const auto& c : cases) {
        // One code ends with CR LF; the other has an empty line and no final line end. Both must
        // be copied after the marker unchanged.
        for (const char* code : {"LOAD R1, 5\r\nADD R1, R2\r\n", "LOAD R1, 5\r\n\r\nSTORE R1, 700"}) {
            FamilyWindow w(Model::Alder);
            w.loadModel();
            (w.child.get()->*c.from)->setText(QString::fromUtf8(code));
            WrittenFile file;
            const QByteArray saved = file.write([&](int fd) { (w.child.get()->*c.save)(fd); });
            EXPECT_EQ(saved, QByteArray("Quarnel AL-5  1.07  ") + c.kind + " \r\nDATA START\r\n" + code);

            // A second file replaces what the memo held.
            (w.child.get()->*c.into)->setText(QStringLiteral("OLD LINE\r\n"));
            (w.child.get()->*c.load)(platform::fileText(saved));
            // Either load shows page 12, with inner page 0 for source and 1 for compiled code.
            EXPECT_EQ(w.child->PageControl1->ActivePageIndex(), 12);
            EXPECT_EQ(w.child->PageControl2->ActivePageIndex(), c.innerPage);
            // The memo holds exactly the file's code; "OLD LINE" is gone, not kept above it.
            EXPECT_EQ((w.child.get()->*c.into)->Text(), QString::fromUtf8(code));
            // A second save can only be compared where the load fills the same memo the save read
            // from. The third case loads into a different memo.
            if (c.into == c.from) {
                WrittenFile again;
                EXPECT_EQ(again.write([&](int fd) { (w.child.get()->*c.save)(fd); }), saved);
            }
        }
    }
}

// Every test of the suite runs once per model and is named by modelName.
INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyDataFiles, ::testing::Values(Model::Alder, Model::Birch),
                         [](const auto& info) { return editfilestest::modelName(info.param); });

}  // namespace
