// The window's data files: the configuration, linearization and log files it writes (byte
// for byte), the linearization and compiled macro files it reads, and the files it refuses.
// The first suites use the window on a fake host; the last one the real program, the
// simulated meter and files on disk, from a live meter to a window with no port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <set>

#include "end_to_end_fixture.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::OfflineChildTest;

// The bytes of a file, shown as text when a test fails.
struct Bytes : QByteArray {
    // Left implicit so that functions declared to return Bytes can return a QByteArray directly,
    // as savedBytes and fileBytes do.
    Bytes(const QByteArray& b) : QByteArray(b) {}
};
// GoogleTest finds this overload by argument-dependent lookup and prints a failing Bytes value
// with it. Each byte becomes one Latin-1 character, so 0xB0 prints as a degree sign, while CR, LF
// and BEL are shown escaped so that line ends stay visible.
inline void PrintTo(const Bytes& b, std::ostream* os) {
    *os << '"'
        << QString::fromLatin1(b).replace('\r', "\\r").replace('\n', "\\n").replace('\a', "\\a").toStdString()
        << '"';
}

// The bytes a writer of the window puts into a new file.
Bytes savedBytes(plugin::TChild& child) {
    // The temporary file is removed when it goes out of scope, after its bytes have been read
    // back.
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    child.SaveFile(int(file.handle()));
    file.flush();
    // SaveFile gets only the raw descriptor, so the bytes are read through a second QFile opened
    // by name, which starts at offset zero whatever the shared descriptor's position.
    QFile back(file.fileName());
    EXPECT_TRUE(back.open(QIODevice::ReadOnly));
    return back.readAll();
}

// Fixture for the window without a meter: tests fill the window's image from cell lines, drive its
// load and save, and read back what the scripted dialogs recorded.
class PluginDataFiles : public OfflineChildTest {
  protected:
    // Records the message boxes the window shows; tests clear it before each case so that
    // messageTexts returns only that case's messages.
    platform::ScopedScriptedDialogs dialogs;
    // Holds the files written by writeFile; they are removed with the fixture.
    QTemporaryDir tmp;

    // The model and version of the header line, and what else the test needs.
    void loadImage(const QStringList& lines) {
        // Lines take the form cell*value. Cells 185 and 186 give the model and version that head
        // each saved file, as in "Quarnel CB5 B1.00 Configuration".
        QStringList all = {"185*CB5", "186*B1.00"};
        loadFile(all + lines);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        // Truncate lets cases reuse one name, such as bad.csv, without bytes left over from a
        // longer earlier file.
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }

    // The texts of the recorded message boxes, in the order they were shown.
    QStringList messageTexts() {
        QStringList out;
        for (const auto& m : dialogs->messages) out << m.text;
        return out;
    }

    // A table grid's 32 points as "x,y" texts.
    static QStringList points(const platform::StringGrid* grid) {
        QStringList out;
        // Column 1 holds x and column 2 holds y; column 0 is not compared.
        for (int r = 0; r < 32; ++r) out << grid->Cell(1, r) + "," + grid->Cell(2, r);
        return out;
    }
};

// ---- Configuration file ------------------------------------------------------------------------

TEST_F(PluginDataFiles, ConfigurationFileHoldsTheHeaderNotesAndEveryRowThatHoldsAnything) {
    // A configuration row holds eight cells: row r takes cells 8r to 8r+7, so cell 9 lands in row
    // 1 field 1 and cell 2176 in row 272 field 0. Notes lines use cell -1.
    loadImage({"-1*Pump station 3\r\n", "-1*second line\r\n", "0*Tank 1", "2* Valve",
               // A text register with a line break, as the intake keeps it (LF CR).
               QStringLiteral("23*Quarnel\n\rLevel report"), "39*99", "9*25\u00B0C", "2176*65535"});
    // Rows with no value are left out. The text cell's LF CR pair is written as one BEL, and the
    // degree sign as its single Latin-1 byte 0xB0. Row 101 appears even when only the header is
    // loaded, as the next test shows.
    const QByteArray expected =
        "Quarnel CB5 B1.00 Configuration\r\n"
        "Pump station 3\r\nsecond line\r\n"
        "DATA START\r\n"
        "0,Tank 1,, Valve,,,,,\r\n"
        "1,,25\xB0"
        "C,,,,,,\r\n"
        "2,,,,,,,,Quarnel\aLevel report\r\n"
        "4,,,,,,,,99\r\n"
        "23,,CB5,B1.00,,,,,\r\n"
        "101,,,,,,0,,\r\n"
        "272,65535,,,,,,,\r\n";
    EXPECT_EQ(savedBytes(*child), expected);
}

// Even with no notes, one empty line stands between the header and DATA START.
TEST_F(PluginDataFiles, EmptyNotesGiveAnEmptyLineBeforeDataStart) {
    loadImage({});
    EXPECT_EQ(savedBytes(*child), QByteArray("Quarnel CB5 B1.00 Configuration\r\n\r\nDATA START\r\n"
                                             "23,,CB5,B1.00,,,,,\r\n101,,,,,,0,,\r\n"));
}

// A value the file could not keep refuses the save with an error that names it; nothing is
// written, and the host keeps the old file.
TEST_F(PluginDataFiles, ASaveThatCannotKeepAValueIsRefusedAndWritesNothing) {
    // Error texts name cells below 32 by letter (cell 1 is B, cell 23 is X) and other cells by the
    // cell minus 32, so cell 132 is register 100.
    struct Case {
        const char* what;
        QStringList lines;
        QString notes;
        QString error;
    };
    // In the quoted text a DEL or other control character shows as a space while its code is
    // named. A text register's LF CR line break also shows as a single space, as in "Level A,B".
    const Case cases[] = {
        {"a comma in a name from the meter",
         {"1*Tank,1"},
         {},
         "Register B holds the text \"Tank,1\", whose comma a configuration file cannot keep. "
         "Nothing was saved."},
        {"a comma in a print string line",
         {QStringLiteral("23*Level\n\rA,B")},
         {},
         "Register X holds the text \"Level A,B\", whose comma a configuration file cannot keep. "
         "Nothing was saved."},
        {"a comma in a numeric register",
         {"132*1,5"},
         {},
         "Register 100 holds the text \"1,5\", whose comma a configuration file cannot keep. "
         "Nothing was saved."},
        {"a character a file cannot keep in a name",
         {QStringLiteral("3*Tank \u20AC1")},
         {},
         QStringLiteral("Register D holds the text \"Tank \u20AC1\", whose character \"\u20AC\" a "
                        "configuration file cannot keep. Nothing was saved.")},
        {"a character a file cannot keep in the notes",
         {},
         QStringLiteral("Pump house\r\nNorth \u2013 east"),
         QStringLiteral("The notes hold the character \"\u2013\", which a configuration file cannot keep. "
                        "Nothing was saved.")},
        {"DEL in a text register",
         {QStringLiteral("2*Ab\x7f")},
         {},
         QStringLiteral("Register C holds the text \"Ab \", whose control character 127 a configuration file "
                        "cannot keep. Nothing was saved.")},
        {"a control character in a text register",
         {QStringLiteral("2*x\x01y")},
         {},
         QStringLiteral("Register C holds the text \"x y\", whose control character 1 a configuration file "
                        "cannot keep. Nothing was saved.")},
        {"DEL at the start of the notes",
         {},
         QStringLiteral("\x7fPump house"),
         QStringLiteral("The notes hold the control character 127, which a configuration file cannot keep. "
                        "Nothing was saved.")},
        {"notes that would end early",
         {},
         "Pump\r\nDATA START here",
         "The notes cannot hold the words \"DATA START\". Nothing was saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens the window anew with the profile before loading its own lines and notes.
        open(plugintest::cedarBProfile());
        loadImage(c.lines);
        child->Memo1->setText(c.notes);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        try {
            child->SaveFile(int(file.handle()));
            // Reached only if SaveFile returned without throwing.
            ADD_FAILURE() << "saved";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.text(), c.error);
        }
        // The file handed in stays empty: the refusal comes before any byte is written.
        EXPECT_EQ(QFileInfo(file.fileName()).size(), 0);
    }
}

// ---- Linearization file ------------------------------------------------------------------------

class PluginDataFilesTables : public PluginDataFiles {
  protected:
    // Table t's points x = 1000t + r, y = -(1000t + r), its date 24t and serial 700 + t.
    QStringList tableLines() const {
        // Cells sit 32 above registers, so cell 192 is register 160. A 0 there marks the option
        // fitted and a 1 marks it absent, as the MacroFitted checks show.
        QStringList lines = {"192*0"};  // register 160: the custom programming option is fitted
        for (int t = 1; t <= 4; ++t) {
            for (int r = 0; r < 32; ++r) {
                // Table t's x points are in registers 193+64t+r and its y points 32 registers
                // further on. For t = 1 and r = 0 that is registers 257 and 289, which are cells
                // 289 and 321.
                lines << QStringLiteral("%1*%2").arg(193 + 64 * t + r + 32).arg(1000 * t + r);
                lines << QStringLiteral("%1*%2").arg(225 + 64 * t + r + 32).arg(-(1000 * t + r));
            }
            // The date is in register 710+t and the serial in register 714+t, so table 1 gets 2401
            // and 701.
            lines << QStringLiteral("%1*%2").arg(710 + t + 32).arg(2400 + t);
            lines << QStringLiteral("%1*%2").arg(714 + t + 32).arg(700 + t);
        }
        return lines;
    }
    // One table as the file holds it: 32 lines of x,y ending in CR LF, such as "1000,-1000" for
    // table 1 row 0.
    static QByteArray block(int t) {
        QByteArray out;
        for (int r = 0; r < 32; ++r)
            out += QByteArray::number(1000 * t + r) + "," + QByteArray::number(-(1000 * t + r)) + "\r\n";
        return out;
    }
    // A linearization file has no notes: DATA START follows the header line directly.
    static QByteArray linFile(const QByteArray& data) {
        return "Quarnel CB5 B1.00 Linearization\r\nDATA START\r\n" + data;
    }
};

TEST_F(PluginDataFilesTables, LinearizationFileHoldsTheDateAndSerialOfTheLowestTableAndEachTableChosen) {
    loadImage(tableLines());
    ASSERT_TRUE(child->MacroFitted);
    // The saved file's kind follows the page shown, so the linearization page must be active for
    // these saves.
    child->PageControl1->setActivePageIndex(plugin::TChild::LinearizationPage);
    struct Case {
        int mask;
        QByteArray data;
    };
    // Bit t-1 of the mask picks table t. Mask 10 is binary 1010, tables 2 and 4, so the single
    // line before the points holds table 2's date 2402 and serial 702. The tables then follow in
    // rising order.
    const Case cases[] = {
        {1, "2401,701\r\n" + block(1)},
        {10, "2402,702\r\n" + block(2) + block(4)},
        {15, "2401,701\r\n" + block(1) + block(2) + block(3) + block(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // The lambda captures c by reference, so each pass installs its own chooser before it
        // saves.
        child->SelectLinTables = [&] { return c.mask; };
        EXPECT_EQ(savedBytes(*child), linFile(c.data));
    }
    // No table chosen (the dialog closed): the save is abandoned rather than emptying the file.
    child->SelectLinTables = [] { return 0; };
    try {
        savedBytes(*child);
        ADD_FAILURE() << "saved";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.text(), "No linearization table was chosen. Nothing was saved.");
    }
    // Without the option, table 1 without asking.
    child->SelectLinTables = [] { return 8; };
    // The chooser's 8 would mean table 4, so finding table 1 in the output shows the mask is
    // ignored.
    child->MacroFitted = false;
    EXPECT_EQ(savedBytes(*child), linFile("2401,701\r\n" + block(1)));
}

TEST_F(PluginDataFilesTables, ATablePointThatIsNotANumberRefusesTheSave) {
    QStringList lines = tableLines();
    lines << "300*12a";  // register 268: point 11 of table 1
    loadImage(lines);
    child->PageControl1->setActivePageIndex(plugin::TChild::LinearizationPage);
    child->SelectLinTables = [] { return 1; };
    try {
        savedBytes(*child);
        ADD_FAILURE() << "saved";
    } catch (const platform::Error& e) {
        // Register 268 is named by its number because it lies above the lettered cells.
        EXPECT_EQ(e.text(),
                  "Register 268 holds \"12a\", which a linearization file cannot keep as a table "
                  "value. Nothing was saved.");
    }
}

TEST_F(PluginDataFilesTables, LinearizationFileFillsTheTablesChosen) {
    // The points a grid is expected to hold when the file fills nothing there: x = y = 10000r, the
    // values these tests expect after loadImage.
    const QStringList identity = [] {
        QStringList p;
        for (int r = 0; r < 32; ++r) p << QStringLiteral("%1,%1").arg(r * 10000);
        return p;
    }();
    const auto blockPoints = [](int t) {
        QStringList p;
        for (int r = 0; r < 32; ++r) p << QStringLiteral("%1,%2").arg(1000 * t + r).arg(-(1000 * t + r));
        return p;
    };
    QStringList tenPairs;
    QByteArray tenLines;
    // Ten points are written with a space after the comma, showing that such lines are read. The
    // 22 rows after them are expected to repeat the last pair, 9,18.
    for (int r = 0; r < 10; ++r) {
        tenPairs << QStringLiteral("%1,%2").arg(r).arg(r * 2);
        tenLines += QByteArray::number(r) + ", " + QByteArray::number(r * 2) + "\r\n";
    }
    for (int r = 10; r < 32; ++r) tenPairs << "9,18";

    struct Case {
        const char* what;
        int mask;
        QByteArray data;
        QStringList tables[4];
        QString dates[4];
        QStringList messages;
    };
    // A file's one table fills every chosen table (mask 5), and its tables fill the chosen ones in
    // turn (mask 3). A table past the last chosen one runs on into the next table (mask 2: the
    // second fills table 3, whose date goes unchecked). With mask 8 the second table has no place
    // left and is dropped with a message.
    const Case cases[] = {
        {"one table into tables 1 and 3",
         5,
         "2401,701\r\n" + block(1),
         {blockPoints(1), identity, blockPoints(1), identity},
         {"2401", "", "2401", ""},
         {}},
        {"two tables back into tables 1 and 2",
         3,
         "2401,701\r\n" + block(1) + block(2),
         {blockPoints(1), blockPoints(2), identity, identity},
         {"2401", "2401", "", ""},
         {}},
        {"two tables into table 2 run on into table 3",
         2,
         "2402,702\r\n" + block(2) + block(4),
         {identity, blockPoints(2), blockPoints(4), identity},
         {"", "2402", "", ""},
         {}},
        {"ten pairs repeat the last one",
         1,
         "2401,701\r\n" + tenLines,
         {tenPairs, identity, identity, identity},
         {"2401", "", "", ""},
         {}},
        {"more than the tables take",
         8,
         "2401,701\r\n" + block(1) + block(2),
         {identity, identity, identity, blockPoints(1)},
         {"", "", "", "2401"},
         {"Linearization Table too long.\r\n File truncated."}},
        {"no last line end, lower-case kind, empty date",
         1,
         ",\r\n" + block(1).chopped(2),
         {blockPoints(1), identity, identity, identity},
         {"", "", "", ""},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(plugintest::cedarBProfile());
        // Only the option cell is set, so every grid holds the identity points before the file is
        // loaded.
        loadImage({"192*0"});
        // Clears the messages from loading the image, so only the file load's own messages are
        // compared.
        dialogs->messages.clear();
        child->SelectLinTables = [&] { return c.mask; };
        QByteArray bytes = linFile(c.data);
        // The kind word in the header is matched whatever its case; only this case changes it.
        if (QByteArray(c.what).contains("lower-case")) bytes.replace("Linearization", "linearization");
        // Loading a linearization file switches the window to the linearization page, which the
        // next line checks.
        child->LoadFile(writeFile("table.csv", bytes));
        EXPECT_EQ(child->PageControl1->ActivePageIndex(), plugin::TChild::LinearizationPage);
        const platform::StringGrid* grids[] = {child->StringGrid3, child->StringGrid4, child->StringGrid5,
                                               child->StringGrid6};
        const platform::Label* dates[] = {child->Label248, child->Label354, child->Label457, child->Label560};
        for (int t = 0; t < 4; ++t) {
            SCOPED_TRACE(t + 1);
            EXPECT_EQ(points(grids[t]), c.tables[t]);
            // An empty expected date means the label goes unchecked, not that it must be empty.
            if (!c.dates[t].isEmpty()) {
                EXPECT_EQ(dates[t]->Caption(), c.dates[t]);
            }
        }
        EXPECT_EQ(messageTexts(), c.messages);
    }
}

// A file that is not what it claims is refused with a message; the tables, their labels and
// the page shown stay as they were, and no table is asked for.
TEST_F(PluginDataFilesTables, ABadLinearizationFileChangesNothing) {
    // A valid header and DATA START, followed by 200 bytes of a repeating pattern that starts with
    // a NUL and holds other control bytes.
    QByteArray binary = "Quarnel CB5 B1.00 Linearization\r\nDATA START\r\n";
    for (int i = 0; i < 200; ++i) binary += char((i * 37) & 0xFF);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString why;
    };
    const Case cases[] = {
        {"truncated before its data", "Quarnel CB5 B1.00 Linearization\r\nDA",
         "it has no \"DATA START\" line."},
        {"only a header", "Quarnel CB5 B1.00", "it is not a linearization file."},
        {"binary", binary, "it is not a text file."},
        {"wrong header", "Quarnel CB5 B1.00 Configuration\r\nDATA START\r\n1,2\r\n3,4\r\n",
         "it is not a linearization file."},
        {"huge", linFile("1,1\r\n" + QByteArray(70000, '7')),
         "it is larger than a linearization file can be."},
        {"a value that is not a number", linFile("1,1\r\n0,0\r\n10,1O\r\n"),
         "line 5 (\"10,1O\") is not a pair of table values from -8388608 to 8388607."},
        {"a value out of range", linFile("1,1\r\n0,0\r\n8388608,1\r\n"),
         "line 5 (\"8388608,1\") is not a pair of table values from -8388608 to 8388607."},
        {"three values on a line", linFile("1,1\r\n0,0,0\r\n"),
         "line 4 (\"0,0,0\") is not a pair of table values from -8388608 to 8388607."},
        {"a date that is not a number", linFile("24W1,1\r\n0,0\r\n"),
         "line 3 (\"24W1,1\") is not the table's date and serial number."},
        {"no points", linFile("1,1\r\n"), "it holds no table points."},
    };
    // Cell 743 is register 711, table 1's date, so Label248 shows 2401 before any case runs.
    loadImage({"192*0", "743*2401"});
    const QStringList before = points(child->StringGrid3);
    child->PageControl1->setActivePageIndex(0);
    int asked = 0;
    // The comma operator counts the call and still returns mask 1. asked must stay 0, because a
    // refused file is turned down before any table is chosen.
    child->SelectLinTables = [&] { return ++asked, 1; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        const QString path = writeFile("bad.csv", c.bytes);
        child->LoadFile(path);
        EXPECT_EQ(messageTexts(),
                  QStringList({QStringLiteral("The file \"%1\" was not loaded: %2").arg(path, c.why)}));
        EXPECT_EQ(points(child->StringGrid3), before);
        EXPECT_EQ(child->Label248->Caption(), "2401");
        EXPECT_EQ(child->PageControl1->ActivePageIndex(), 0);
        EXPECT_EQ(asked, 0);
    }
}

TEST_F(PluginDataFilesTables, ASaveThatCannotWriteSaysSo) {
    loadImage(tableLines());
    child->SelectLinTables = [] { return 1; };
    // /dev/full opens but fails every write for lack of space, so each save must report its failed
    // write.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    // Pages 0, 9 and 10 save the configuration, the linearization and the log memo, as the .cfg,
    // .csv and .txt saves in the end-to-end test show. Memo2 gets a line so the log has bytes to
    // write.
    for (int page : {0, 9, 10}) {
        SCOPED_TRACE(page);
        child->Memo2->setText("log line");
        child->PageControl1->setActivePageIndex(page);
        try {
            child->SaveFile(full);
            ADD_FAILURE() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_TRUE(e.text().startsWith("Cannot write the file")) << qPrintable(e.text());
        }
    }
    ::close(full);
}

// ---- Compiled macro file -----------------------------------------------------------------------

class PluginDataFilesCompiled : public PluginDataFiles {
  protected:
    // A compiled file: its header padded to 32 bytes, then the words high byte first.
    static QByteArray compiled(const std::vector<int>& words, const QByteArray& kind = "Compiled") {
        // The header is padded with spaces to 32 bytes, and each word follows high byte first, so
        // 65280 becomes FF 00.
        QByteArray out = "Quarnel CB5 B1.00 " + kind;
        out += QByteArray(32 - out.size(), ' ');
        for (int w : words) out += char((w >> 8) & 0xFF) + QByteArray(1, char(w & 0xFF));
        return out;
    }
    // An entry table with the macros of the entries given present, then program words.
    static std::vector<int> program(const std::set<int>& present, int length) {
        // The first 96 words are 32 entries of three. An entry's third word is 10+e when its macro
        // is present and 65535 when it is absent. Program words follow, 256 first and then k, so
        // with length 4 word 96 is 256 and word 99 is 3.
        std::vector<int> words;
        for (int e = 0; e < 32; ++e) {
            words.push_back(255);
            words.push_back(65280);
            words.push_back(present.count(e) ? 10 + e : 65535);
        }
        for (int k = 0; k < length; ++k) words.push_back(k == 0 ? 256 : k);
        return words;
    }
    QStringList boxes() const {
        QStringList on;
        // Captions are collected in the order listed, so the expected lists follow that order.
        for (platform::CheckBox* b : {child->CheckBox210, child->CheckBox211, child->CheckBox212,
                                      child->CheckBox213, child->CheckBox214, child->CheckBox215,
                                      child->CheckBox216, child->CheckBox217, child->CheckBox218})
            if (b->Checked()) on << b->Caption();
        return on;
    }
};

TEST_F(PluginDataFilesCompiled, CompiledFileFillsTheCodeGridAndTheMacroBoxes) {
    loadImage({"192*0"});
    ASSERT_TRUE(child->MacroFitted);
    // Label472's caption sets CheckBox219's caption: "No" gives "Add" here, and "Yes" gives
    // "Replace with" below.
    child->Label472->setCaption("No");
    // 100 words: the entry table and 4 program words.
    child->LoadFile(writeFile("prog.out", compiled(program({1, 17, 20}, 4))));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(child->PageControl1->ActivePageIndex(), plugin::TChild::CustomProgrammingPage);
    EXPECT_EQ(child->PageControl2->ActivePageIndex(), 0);
    // The grid shows nine words per row. 100 words need ceil(100/9) = 12 rows; word 96 sits at row
    // 10 column 6 and word 99 at row 11 column 0.
    EXPECT_EQ(child->StringGrid2->RowCount(), 12);
    EXPECT_EQ(child->StringGrid2->Cell(0, 0), "255");
    EXPECT_EQ(child->StringGrid2->Cell(1, 0), "65280");
    EXPECT_EQ(child->StringGrid2->Cell(2, 0), "65535");  // bytes FF FF
    // Word 5 is entry 1's third word, 10+1.
    EXPECT_EQ(child->StringGrid2->Cell(5, 0), "11");
    EXPECT_EQ(child->StringGrid2->Cell(6, 10), "256");  // word 96, bytes 01 00
    EXPECT_EQ(child->StringGrid2->Cell(0, 11), "3");    // word 99, the last
    EXPECT_EQ(child->StringGrid2->Cell(1, 11), "");
    EXPECT_EQ(child->CompiledLength, 4);
    // The present entries 1, 17 and 20 check these three boxes.
    EXPECT_EQ(boxes(), QStringList({"Main Macro", "F1 Macro", "Reset Macro"}));
    EXPECT_TRUE(child->StringGrid2->Visible());
    EXPECT_TRUE(child->CheckBox219->Visible());
    EXPECT_EQ(child->CheckBox219->Caption(), "Add");
    EXPECT_TRUE(child->Label475->Visible());

    // A second file empties the grid (its rows stay) and sets every box anew.
    child->Label472->setCaption("Yes");
    // The trailing single byte makes no whole word, yet the file loads as its 96 words with
    // CompiledLength 0.
    child->LoadFile(writeFile("two.out", compiled(program({0, 18, 19}, 0)) + "\x01"));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(child->StringGrid2->RowCount(), 12);
    EXPECT_EQ(child->StringGrid2->Cell(6, 10), "");
    EXPECT_EQ(child->CompiledLength, 0);
    EXPECT_EQ(boxes(), QStringList({"Customer ID Macro", "F2 Macro", "F3 Macro"}));
    EXPECT_EQ(child->CheckBox219->Caption(), "Replace with");
}

TEST_F(PluginDataFilesCompiled, ABadCompiledFileChangesNothing) {
    QByteArray binary;
    // 600 bytes of a pattern that is not text; even with the "Quarnel " prefix there is no valid
    // header.
    for (int i = 0; i < 600; ++i) binary += char((i * 91 + 7) & 0xFF);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString why;
    };
    // The truncated case keeps the 32-byte header and 95 words. The huge case holds 96 + 1953 =
    // 2049 words.
    const Case cases[] = {
        {"truncated: fewer than 96 words", compiled(program({}, 0)).left(32 + 2 * 95),
         "it holds 95 words; a compiled macro program has 96 to 2048."},
        {"truncated in its header", "Quarnel CB5 B1.00 Com", "it is not a compiled macro file."},
        {"binary", "Quarnel " + binary, "it is not a compiled macro file."},
        {"wrong header", compiled(program({}, 10), "Linearization"), "it is not a compiled macro file."},
        {"huge: more than 2048 words", compiled(program({}, 2048 - 96 + 1)),
         "it holds more than 2048 words, more than the meter can take."},
    };
    loadImage({"192*0"});
    child->PageControl1->setActivePageIndex(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        const QString path = writeFile("bad.out", c.bytes);
        child->LoadFile(path);
        EXPECT_EQ(messageTexts(),
                  QStringList({QStringLiteral("The file \"%1\" was not loaded: %2").arg(path, c.why)}));
        EXPECT_EQ(child->PageControl1->ActivePageIndex(), 0);
        EXPECT_FALSE(child->StringGrid2->Visible());
        EXPECT_EQ(child->StringGrid2->Cell(0, 0), "");
        EXPECT_EQ(child->CompiledLength, 0);
    }
    // The largest program the meter takes loads.
    dialogs->messages.clear();
    // 96 + 1952 = 2048 words, the upper bound, is accepted.
    child->LoadFile(writeFile("full.out", compiled(program({}, 2048 - 96))));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(child->CompiledLength, 2048 - 96);
}

TEST_F(PluginDataFilesCompiled, AMeterWithoutTheOptionTakesNoCompiledFile) {
    loadImage({"192*1"});
    ASSERT_FALSE(child->MacroFitted);
    const QString path = writeFile("prog.out", compiled(program({1}, 4)));
    child->LoadFile(path);
    EXPECT_EQ(messageTexts(), QStringList({QStringLiteral("The file \"%1\" was not loaded: this meter has no "
                                                          "custom programming option.")
                                               .arg(path)}));
    EXPECT_FALSE(child->StringGrid2->Visible());
}

// ---- End to end: the real program, the simulated meter, files on disk ---------------------------

class PluginDataFilesEndToEnd : public plugintest::EndToEndTest {
  protected:
    Bytes fileBytes(const QString& path) const {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return f.readAll();
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // A user's click on a page's tab.
    void showPage(int index) {
        // Pumping afterwards lets the simulator run before the test goes on.
        child()->PageControl1->userSelect(index);
        metersim::MeterSim::pump(20);
    }
    // File, Save with the page shown.
    void save(int page, const QString& path) {
        showPage(page);
        // The scripted save dialog answers with path, and Save1Click writes the kind of file for
        // the page shown.
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
    }
    void open(const QString& path) {
        // The scripted open dialog answers with path; the file's header decides what the window
        // does with it.
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
    }
    // Waits until the meter answered every command queued.
    void settle() {
        // Waits up to 20 seconds for the send queue to empty, then pumps once more so the last
        // answers reach the window.
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 20000));
        metersim::MeterSim::pump(50);
    }
    // Types into the in-place editor of a name label and presses Enter.
    void typeName(platform::Label* label, const QString& text) {
        // Walks up the label's parents to the tab sheet of PageControl1 that holds it, and shows
        // that sheet before the double-click.
        for (platform::Container* p = label->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p);
                sheet && sheet->pageControl() == child()->PageControl1)
                child()->PageControl1->setActivePage(sheet);
        // The double-click opens the editor Edit7 for the label; Return commits the typed text.
        label->DblClick();
        child()->Edit7->setText(text);
        child()->Edit7->typeKey(platform::Key::Return, '\r');
    }
    static QStringList points(const platform::StringGrid* grid) {
        QStringList out;
        for (int r = 0; r < 32; ++r) out << grid->Cell(1, r) + "," + grid->Cell(2, r);
        return out;
    }
    QStringList meterPoints(int table) const {
        QStringList out;
        // A table's points as the meter holds them, read from the same registers that tableLines
        // fills.
        for (int r = 0; r < 32; ++r)
            out << sim.registerValue(193 + 64 * table + r) + "," + sim.registerValue(225 + 64 * table + r);
        return out;
    }
};

TEST_F(PluginDataFilesEndToEnd, FilesSavedFromALiveMeterOpenWithNoPortAndSaveAgainByteForByte) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    // The log dump fills the log memo.
    child()->SendCommand("SR727");
    ASSERT_TRUE(waitFor([&] { return child()->Memo2->Lines().size() >= 4; }, 10000));
    ASSERT_NO_FATAL_FAILURE(settle());
    // Notes of two lines, typed by the user.
    child()->Memo1->setText("Plant 7\r\nPump house, north");
    // A name with a comma is refused with a box; the name without it is written.
    typeName(child()->Label1, "T,3");
    EXPECT_EQ(messageTexts(),
              QStringList({"A text cannot hold a comma (\",\"): a configuration file could not keep it."}));
    typeName(child()->Label1, "T 3");
    ASSERT_NO_FATAL_FAILURE(settle());
    // Register H holds the typed text behind two spaces, and Label1 shows the same caption after
    // the file is reopened.
    EXPECT_EQ(sim.registerValue("H"), "  T 3");
    dialogs->messages.clear();

    const QString cfg = tmp.filePath("plant.cfg");
    const QString csv = tmp.filePath("plant.csv");
    const QString log = tmp.filePath("plant.txt");
    // Mask 3 saves tables 1 and 2.
    child()->SelectLinTables = [] { return 3; };
    ASSERT_NO_FATAL_FAILURE(save(0, cfg));
    ASSERT_NO_FATAL_FAILURE(save(9, csv));
    ASSERT_NO_FATAL_FAILURE(save(10, log));
    // errors collects the texts of the errors the program reports; none are expected here.
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('\n'));

    const Bytes config = fileBytes(cfg);
    EXPECT_TRUE(
        config.startsWith("Quarnel CB5-SIM B1.00 Configuration\r\nPlant 7\r\nPump house, north\r\n"
                          "DATA START\r\n0,Tank 1,Tank 2,"))
        << config.left(200).constData();
    EXPECT_TRUE(config.contains(",  T 3\r\n1,"));                          // register H, as typed
    EXPECT_TRUE(config.contains(",Quarnel Corvane\aLevel report\r\n4,"));  // register X, two lines
    // The macro entry table (entry 1 present) and register 6144, the image's last cell.
    EXPECT_TRUE(config.contains("\r\n260,,255,65280,65535,768,49157,40,255\r\n"));
    // Row 772 starts at cell 6176, register 6144, and is the last row written.
    EXPECT_TRUE(config.endsWith("\r\n772,4660,,,,,,,\r\n"));
    EXPECT_TRUE(
        fileBytes(csv).startsWith("Quarnel CB5-SIM B1.00 Linearization\r\nDATA START\r\n2401,17\r\n0,"));
    // The header, DATA START, the date line, and 64 point lines for the two tables.
    EXPECT_EQ(fileBytes(csv).count("\r\n"), 2 + 1 + 64);
    // The log memo as it holds the lines of the dump, its end line included.
    EXPECT_EQ(fileBytes(log),
              QByteArray("31/12/09 23:00:00  12345  1500\r\n31/12/09 23:15:00  12401  1512\r\n"
                         "31/12/09 23:30:00  12456  1523\r\nEnd Of Log Data\r\n"));

    // A name from the meter with a comma: the save is refused naming the register, and the
    // file saved before stays as it was.
    sim.setRegister("R", "Over,run");
    child()->SendCommand("SRR");
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_NO_FATAL_FAILURE(save(0, cfg));
    // A refused save is reported through errors, not through a message box.
    EXPECT_EQ(errors, QStringList({"Register R holds the text \"Over,run\", whose comma a configuration file "
                                   "cannot keep. Nothing was saved."}));
    EXPECT_EQ(fileBytes(cfg), config);
    // No temporary or hidden file is left beside plant.cfg, so the refusal wrote nothing anywhere
    // in the folder.
    EXPECT_EQ(QDir(tmp.path()).entryList({"*.cfg*", ".*.cfg*"}, QDir::Files | QDir::Hidden),
              QStringList({"plant.cfg"}));
    errors.clear();

    // With no port: the configuration file opened fills a new window, which saves the same bytes.
    sim.clearTraffic();
    // The beep count is read before opening; a rise afterwards marks that the load has finished.
    const int beeps = platform::beepCount();
    ASSERT_NO_FATAL_FAILURE(open(cfg));
    // The configuration file opens into a window with no port; commandCount at the end shows
    // nothing was sent.
    ASSERT_FALSE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 5000));
    EXPECT_EQ(child()->Memo1->Lines(), QStringList({"Plant 7", "Pump house, north"}));
    EXPECT_EQ(child()->Label1->Caption(), "  T 3");
    EXPECT_EQ(child()->imageCell(23), QStringLiteral("Quarnel Corvane\n\rLevel report"));
    EXPECT_EQ(child()->Label450->Caption(), "Yes");  // Main Macro
    EXPECT_EQ(child()->Label463->Caption(), "Yes");  // F1 Macro
    EXPECT_EQ(child()->Label467->Caption(), "Yes");  // Reset Macro
    EXPECT_EQ(child()->Label464->Caption(), "No");   // F2 Macro
    child()->SelectLinTables = [] { return 3; };
    ASSERT_NO_FATAL_FAILURE(save(0, tmp.filePath("again.cfg")));
    ASSERT_NO_FATAL_FAILURE(save(9, tmp.filePath("again.csv")));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    // The round trip: a file read with no meter saves byte for byte as the live window's save did.
    EXPECT_EQ(fileBytes(tmp.filePath("again.cfg")), config);
    EXPECT_EQ(fileBytes(tmp.filePath("again.csv")), fileBytes(csv));
    EXPECT_EQ(sim.commandCount(), 0);

    // The linearization file into table 3: its first table there, its second running on
    // into table 4, each with the meter's points; table 3 takes the file's date and serial.
    child()->SelectLinTables = [] { return 4; };
    showPage(0);
    ASSERT_NO_FATAL_FAILURE(open(csv));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('\n'));
    EXPECT_EQ(child()->PageControl1->ActivePageIndex(), plugin::TChild::LinearizationPage);
    // The file's first table, the meter's table 1, fills grid 5 (table 3), and its second, the
    // meter's table 2, runs on into grid 6. Grid 3 still holds table 1 from the upload.
    EXPECT_EQ(points(child()->StringGrid5), meterPoints(1));
    EXPECT_EQ(points(child()->StringGrid6), meterPoints(2));
    EXPECT_EQ(points(child()->StringGrid3), meterPoints(1));
    EXPECT_EQ(child()->Label457->Caption(), "2401");
    EXPECT_EQ(child()->Label458->Caption(), "17");

    // The meter's own program as a compiled file: the boxes of the macros present agree with
    // the labels of the meter's entry table.
    QByteArray out = "Quarnel CB5-SIM B1.00 Compiled";
    out += QByteArray(32 - out.size(), ' ');
    for (int reg = 2049; reg <= 2241; ++reg) {
        const int w = sim.registerValue(reg).toInt();
        out += char(w >> 8);
        out += char(w & 0xFF);
    }
    ASSERT_NO_FATAL_FAILURE(open(writeFile("plant.out", out)));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('\n'));
    EXPECT_EQ(child()->PageControl1->ActivePageIndex(), plugin::TChild::CustomProgrammingPage);
    EXPECT_EQ(child()->CompiledLength, 97);
    // Word 96 is the first program word, read from register 2049 + 96 = 2145.
    EXPECT_EQ(child()->StringGrid2->Cell(6, 10), "17");  // word 96: register 2145
    EXPECT_EQ(child()->CheckBox219->Caption(), "Replace with");
    const std::pair<platform::CheckBox*, platform::Label*> macros[] = {
        {child()->CheckBox210, child()->Label445}, {child()->CheckBox211, child()->Label450},
        {child()->CheckBox212, child()->Label451}, {child()->CheckBox213, child()->Label453},
        {child()->CheckBox214, child()->Label454}, {child()->CheckBox215, child()->Label463},
        {child()->CheckBox216, child()->Label464}, {child()->CheckBox217, child()->Label466},
        {child()->CheckBox218, child()->Label467}};
    // Each box must be checked exactly when its label reads "Yes".
    for (const auto& [box, label] : macros) {
        SCOPED_TRACE(box->Caption().toStdString());
        EXPECT_EQ(box->Checked(), label->Caption() == "Yes");
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// A bad file of each kind the window reads is refused with a message naming it; the window
// keeps its page, its tables and its code grid.
TEST_F(PluginDataFilesEndToEnd, ABadFileOfEachKindLeavesTheWindowAsItWas) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    child()->SelectLinTables = [] { return 15; };
    QByteArray noise;
    // 3000 bytes of a pattern that is not text.
    for (int i = 0; i < 3000; ++i) noise += char((i * 131 + 3) & 0xFF);
    QByteArray header = "Quarnel CB5-SIM B1.00 Compiled";
    header += QByteArray(32 - header.size(), ' ');
    struct Case {
        const char* name;
        QByteArray bytes;
        QString why;
    };
    const QByteArray cfgHeader = "Quarnel CB5-SIM B1.00 Configuration\r\n";
    // Each kind of file gets a truncated, a non-text, a wrong-kind and an oversized case: 9 MiB
    // for the configuration file and 1 MiB for the others. kind.cfg's misspelt maker word gives
    // its own message.
    const Case cases[] = {
        {"cut.cfg", cfgHeader + "Notes\r\nDATA", "it has no \"DATA START\" line."},
        {"noise.cfg", cfgHeader + "DATA START\r\n" + noise, "it is not a text file."},
        {"kind.cfg", "Quarnell CB5-SIM B1.00 Configuration\r\nDATA START\r\n0,Tank\r\n",
         "it is not a Quarnel data file."},
        {"huge.cfg", cfgHeader + "DATA START\r\n" + QByteArray(9 << 20, ' '),
         "it is larger than any Quarnel data file."},
        {"cut.csv", "Quarnel CB5-SIM B1.00 Linearization\r\nDATA ST", "it has no \"DATA START\" line."},
        {"noise.csv", "Quarnel CB5-SIM B1.00 Linearization\r\nDATA START\r\n" + noise,
         "it is not a text file."},
        {"kind.csv", "Quarnel CB5-SIM B1.00 Compiled\r\nDATA START\r\n1,1\r\n2,2\r\n",
         "it is not a linearization file."},
        {"huge.csv", "Quarnel CB5-SIM B1.00 Linearization\r\nDATA START\r\n" + QByteArray(1 << 20, ' '),
         "it is larger than a linearization file can be."},
        {"cut.out", header + QByteArray(2 * 50, '\1'),
         "it holds 50 words; a compiled macro program has 96 to 2048."},
        {"noise.out", "Quarnel " + noise, "it is not a compiled macro file."},
        {"kind.out", "Quarnel CB5-SIM B1.00 Linearization  " + QByteArray(400, '\0'),
         "it is not a compiled macro file."},
        {"huge.out", header + QByteArray(1 << 20, '\1'),
         "it holds more than 2048 words, more than the meter can take."},
    };
    // Page 2 is shown before the opens, so a refused file must leave the window on page 2.
    showPage(2);
    // The window pointer and cell 0 are kept so the loop can show that no new window replaced this
    // one.
    plugin::TChild* const window = child();
    const QString name = child()->imageCell(0);
    const QStringList tables[] = {points(child()->StringGrid3), points(child()->StringGrid4),
                                  points(child()->StringGrid5), points(child()->StringGrid6)};
    // Clears the recorded traffic so the check after the loop sees only the commands sent while
    // the bad files were opened.
    sim.clearTraffic();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->messages.clear();
        const QString path = writeFile(c.name, c.bytes);
        ASSERT_NO_FATAL_FAILURE(open(path));
        EXPECT_EQ(messageTexts(),
                  QStringList({QStringLiteral("The file \"%1\" was not loaded: %2").arg(path, c.why)}));
        EXPECT_EQ(child()->PageControl1->ActivePageIndex(), 2);
        EXPECT_EQ(points(child()->StringGrid3), tables[0]);
        EXPECT_EQ(points(child()->StringGrid4), tables[1]);
        EXPECT_EQ(points(child()->StringGrid5), tables[2]);
        EXPECT_EQ(points(child()->StringGrid6), tables[3]);
        EXPECT_FALSE(child()->StringGrid2->Visible());
        // The port stays open: a refused configuration file does not bring up a window without a
        // port.
        EXPECT_TRUE(frame->PortOpen());
        EXPECT_EQ(child(), window);
        EXPECT_EQ(child()->imageCell(0), name);
    }
    // The meter was written nothing.
    for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(command.startsWith("SW")) << command.constData();
    // No error may have been reported through errors; every refusal came as a message box.
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
