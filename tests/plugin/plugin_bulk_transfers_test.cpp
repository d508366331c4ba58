// The downloads of the configuration, the linearization tables and the macro program: the
// commands the meter receives, in order, what they refuse, and how an interrupted download is
// reported. First on a fake host (the commands queued), then through the real program window
// and the simulated meter.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "end_to_end_fixture.h"
#include "host/answer_proof.h"
#include "plugin_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::ChildTest;

// The PC clock the downloads set the meter to: Wednesday 2026-12-09 14:05:33.
QDateTime fixedNow() {
    return QDateTime(QDate(2026, 12, 9), QTime(14, 5, 33));
}
// The clock writes and read-backs for that time, without "*".
QStringList clockCommands() {
    return {"SW213,33", "SW214,5", "SW215,14", "SW216,4", "SW217,9", "SW218,12", "SW219,26",
            "SR213",    "SR214",   "SR215",    "SR216",   "SR217",   "SR218",    "SR219"};
}

bool neverWritten(int reg) {
    return reg == 153 || reg == 154 || reg == 223 || (reg >= 513 && reg <= 704) || reg == 722 || reg == 727;
}

QStringList withStars(const QStringList& commands) {
    QStringList out;
    for (const QString& c : commands) out << c + '*';
    return out;
}

class PluginBulkTransfers : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        child->Now = fixedNow;
        completeRead();
        host.sent.clear();
    }

    // A register image cell, by register index.
    void setImage(int index, const QString& value) {
        if (child->StringGrid1->RowCount() <= index / 8) child->StringGrid1->setRowCount(index / 8 + 1);
        child->StringGrid1->setCell(index % 8, index / 8, value);
    }
    void setRegister(int reg, const QString& value) { setImage(reg + 32, value); }

    // Every text register and every numeric register up to 805 holds a value.
    void fillImage() {
        for (int i = 0; i < 24; ++i) setImage(i, QStringLiteral("T%1").arg(QChar('A' + i)));
        for (int r = 1; r <= 805; ++r) setRegister(r, QString::number(r * 3));
    }

    // The configuration download's commands for a filled image, without "*".
    static QStringList filledConfiguration(int bound, int flags) {
        QStringList out{QStringLiteral("SW160,%1").arg(flags | 16)};
        for (int i = 0; i < 24; ++i) {
            const QChar l('A' + i);
            out << QStringLiteral("SW%1,T%1").arg(l) << QStringLiteral("SR%1").arg(l);
        }
        for (int r = 1; r < bound; ++r)
            if (!neverWritten(r))
                out << QStringLiteral("SW%1,%2").arg(r).arg(r * 3) << QStringLiteral("SR%1").arg(r);
        out << clockCommands();
        out << QStringLiteral("SW160,%1").arg(flags & ~16);
        return out;
    }

    std::optional<QString> onlyMessage(const platform::ScriptedDialogs& d) const {
        if (d.messages.size() != 1) return std::nullopt;
        return d.messages[0].text;
    }
};

// The whole configuration: the register 160 bracket, the text registers, every numeric
// register the image holds up to the deliverable's bound less those never written, then the
// clock. 2 + 48 + 2 * 608 + 14 = 1280 commands for CedarB; 1274 with the bound 803.
TEST_F(PluginBulkTransfers, ConfigurationDownloadSendsTheImageInOrder) {
    const struct {
        int bound;
        int count;
    } cases[] = {{806, 1280}, {803, 1274}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        plugin::ModelProfile profile = plugintest::cedarBProfile();
        profile.downloadBound = c.bound;
        open(profile);
        child->Now = fixedNow;
        completeRead();
        fillImage();
        child->OptionFlags = 17;
        host.sent.clear();
        platform::ScopedScriptedDialogs dialogs;
        EXPECT_TRUE(child->DownloadToMeter());
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_EQ(host.sent.size(), c.count);
        EXPECT_EQ(host.sent, withStars(filledConfiguration(c.bound, 17)));
    }
}

// Only bit 4 of the option flags is set for the download and cleared after it; every other
// flag, also one above bit 7, goes back as it was.
TEST_F(PluginBulkTransfers, TheBracketChangesOnlyBitFourOfTheOptionFlags) {
    const struct {
        int flags;
        QString first, last;
    } cases[] = {
        {0, "SW160,16*", "SW160,0*"},      {16, "SW160,16*", "SW160,0*"},
        {17, "SW160,17*", "SW160,1*"},     {300, "SW160,316*", "SW160,300*"},
        {272, "SW160,272*", "SW160,256*"}, {255, "SW160,255*", "SW160,239*"},
    };
    fillImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        child->OptionFlags = c.flags;
        host.sent.clear();
        child->DownloadConfiguration(806);
        ASSERT_FALSE(host.sent.isEmpty());
        EXPECT_EQ(host.sent.first(), c.first);
        EXPECT_EQ(host.sent.last(), c.last);
    }
}

// With a macro program in the meter both macro areas go back first, without read-backs; a
// word the image does not hold is not written (no "65535" over the meter's own word).
TEST_F(PluginBulkTransfers, TheMacroAreasGoBackWithoutTheWordsTheImageLacks) {
    fillImage();
    child->MacroLength = 10;
    child->OptionFlags = 0;
    QStringList expected{"SW160,16*"};
    for (int r = 2049; r <= 2155; ++r)
        if (r != 2050 && r != 2100) {
            setRegister(r, QString::number(r - 2000));
            expected << QStringLiteral("SW%1,%2*").arg(r).arg(r - 2000);
        }
    for (int r = 5121; r <= 6144; ++r)
        if (r != 6000) {
            setRegister(r, QString::number(r % 7));
            expected << QStringLiteral("SW%1,%2*").arg(r).arg(r % 7);
        }
    child->DownloadConfiguration(806);
    ASSERT_GE(host.sent.size(), expected.size() + 1);
    EXPECT_EQ(host.sent.mid(0, expected.size()), expected);
    EXPECT_EQ(host.sent[expected.size()], "SWA,TA*");
    EXPECT_EQ(expected.size(), 1 + 105 + 1023);
    EXPECT_FALSE(host.sent.join(' ').contains("65535"));
}

// An empty text register is still written and read back; an empty numeric register is not
// written at all; the print string's line breaks travel as CR LF.
TEST_F(PluginBulkTransfers, EmptyCellsAndThePrintString) {
    fillImage();
    setImage(0, QString());
    setRegister(5, QString());
    setImage(23, "Line one\n\rLine two");
    child->DownloadConfiguration(806);
    EXPECT_EQ(host.sent.mid(1, 2), QStringList({"SWA,*", "SRA*"}));
    EXPECT_TRUE(host.sent.contains("SWX,Line one\r\nLine two*"));
    EXPECT_TRUE(host.sent.contains("SRX*"));
    EXPECT_FALSE(host.sent.contains("SW5,*"));
    EXPECT_FALSE(host.sent.contains("SR5*"));
    EXPECT_TRUE(host.sent.contains("SW6,18*"));
}

// A download that cannot reach a live meter, or whose image is still being read, or that
// holds a value that cannot travel, sends nothing at all and says why.
TEST_F(PluginBulkTransfers, ADownloadThatCannotGoWhollySendsNothingAndSaysWhy) {
    const QString noMeter = "No meter is connected.\r\nNothing was downloaded.";
    const struct {
        const char* name;
        std::function<void()> setUp;
        int page;
        QString shown;
    } cases[] = {
        {"port closed", [this] { host.portOpen = false; }, 0, noMeter},
        {"meter not identified", [this] { host.live = false; }, 0, noMeter},
        {"tables, port closed", [this] { host.portOpen = false; }, 9, noMeter},
        {"still reading", [this] { child->DataLoaded = false; }, 0,
         "The meter's settings are still being read.\r\nNothing was downloaded."},
        {"a star in a text", [this] { setImage(22, "A*B"); }, 0,
         "The configuration cannot be downloaded: register W holds a \"*\" or a control character, which "
         "cannot be sent to the meter.\r\nNothing was downloaded."},
        {"a control character", [this] { setRegister(40, "1\x1b"); }, 0,
         "The configuration cannot be downloaded: register 40 holds a \"*\" or a control character, which "
         "cannot be sent to the meter.\r\nNothing was downloaded."},
        {"a star in a table", [this] { child->StringGrid3->setCell(2, 4, "4*"); }, 9,
         "Table 1, row 4 holds \"4*\" as its output, which is no table value.\r\nNothing was downloaded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(plugintest::cedarBProfile());
        host.portOpen = true;
        host.live = true;
        completeRead();
        fillImage();
        child->SelectLinTables = [] { return 1; };
        c.setUp();
        host.sent.clear();
        child->PageControl1->setActivePageIndex(c.page);
        platform::ScopedScriptedDialogs dialogs;
        EXPECT_FALSE(child->DownloadToMeter());
        EXPECT_TRUE(host.sent.isEmpty());
        EXPECT_EQ(onlyMessage(*dialogs), c.shown);
        EXPECT_FALSE(child->DownloadPending());
    }
}

// The tables chosen in the table dialog, in table order, from the page: 132 commands a table,
// the labels that show a date or serial number (not "-----", which the meter never
// reported: the meter keeps its own), the cells as they stand.
TEST_F(PluginBulkTransfers, TheChosenTablesAreSentFromThePage) {
    child->Label248->setCaption("-----");
    child->Label250->setCaption("1234");
    child->Label457->setCaption("2403");
    child->Label458->setCaption("77");
    for (int r = 0; r < 32; ++r) {
        child->StringGrid3->setCell(1, r, QString::number(r * 5));
        child->StringGrid3->setCell(2, r, QString::number(-r));
        child->StringGrid5->setCell(1, r, QString::number(r * 7));
        child->StringGrid5->setCell(2, r, QString::number(r * 70));
    }
    const auto table = [](int t, const QString& date, const QString& serial, int xStep, int yStep) {
        QStringList out;
        if (date != "-----")
            out << QStringLiteral("SW%1,%2*").arg(710 + t).arg(date) << QStringLiteral("SR%1*").arg(710 + t);
        out << QStringLiteral("SW%1,%2*").arg(714 + t).arg(serial) << QStringLiteral("SR%1*").arg(714 + t);
        for (int r = 0; r < 32; ++r) {
            const int x = 193 + 64 * t + r, y = 225 + 64 * t + r;
            out << QStringLiteral("SW%1,%2*").arg(x).arg(r * xStep) << QStringLiteral("SR%1*").arg(x)
                << QStringLiteral("SW%1,%2*").arg(y).arg(r * yStep) << QStringLiteral("SR%1*").arg(y);
        }
        return out;
    };
    const QStringList table1 = table(1, "-----", "1234", 5, -1);
    const QStringList table3 = table(3, "2403", "77", 7, 70);
    ASSERT_EQ(table1.size(), 130);
    ASSERT_EQ(table3.size(), 132);
    const struct {
        std::optional<int> mask;  // none: no table dialog
        QStringList sent;
    } cases[] = {
        {std::nullopt, table1}, {1, table1}, {4, table3}, {5, table1 + table3}, {0, {}},
    };
    child->PageControl1->setActivePageIndex(9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask.value_or(-1));
        child->SelectLinTables = nullptr;
        int asked = 0;
        if (c.mask) child->SelectLinTables = [&] { return ++asked, *c.mask; };
        host.sent.clear();
        platform::ScopedScriptedDialogs dialogs;
        EXPECT_EQ(child->DownloadToMeter(), !c.sent.isEmpty());
        EXPECT_EQ(host.sent, c.sent);
        EXPECT_EQ(asked, c.mask ? 1 : 0);
        EXPECT_TRUE(dialogs->messages.empty());
        // No register 160 bracket.
        EXPECT_FALSE(host.sent.join(' ').contains("SW160"));
    }
}

// A chosen table with a point that is no number (a cell emptied, or half typed) is not sent:
// the user is told which, and nothing of any table goes.
TEST_F(PluginBulkTransfers, ATableWithAPointThatIsNoNumberIsNotSent) {
    for (platform::StringGrid* grid : {child->StringGrid3, child->StringGrid4})
        for (int r = 0; r < 32; ++r) {
            grid->setCell(1, r, QString::number(r * 5));
            grid->setCell(2, r, QString::number(r));
        }
    child->Label248->setCaption("2401");
    child->Label250->setCaption("17");
    child->PageControl1->setActivePageIndex(9);
    child->SelectLinTables = [] { return 3; };
    const struct {
        int column, row;
        const char* text;
        const char* shown;
    } cases[] = {
        {1, 4, "", "Table 2, row 4 holds \"\" as its input, which is no table value."},
        {2, 31, "-", "Table 2, row 31 holds \"-\" as its output, which is no table value."},
        {2, 0, "1O", "Table 2, row 0 holds \"1O\" as its output, which is no table value."},
        {1, 9, "8388608", "Table 2, row 9 holds \"8388608\" as its input, which is no table value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString kept = child->StringGrid4->Cell(c.column, c.row);
        child->StringGrid4->setCell(c.column, c.row, c.text);
        host.sent.clear();
        platform::ScopedScriptedDialogs dialogs;
        EXPECT_FALSE(child->DownloadToMeter());
        EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
        EXPECT_EQ(onlyMessage(*dialogs), QString(c.shown) + "\r\nNothing was downloaded.");
        child->StringGrid4->setCell(c.column, c.row, kept);
    }
    // Mended, both tables go.
    host.sent.clear();
    EXPECT_TRUE(child->DownloadToMeter());
    EXPECT_EQ(host.sent.size(), 132 + 128);
}

// The program download writes the code grid's words between the bracket and reads back one
// word per word of the loaded file; cells without a word are not written. Unticked, nothing
// is sent and nothing is said.
TEST_F(PluginBulkTransfers, TheProgramGoesFromTheCodeGrid) {
    child->PageControl1->setActivePageIndex(13);
    child->OptionFlags = 17;
    child->StringGrid2->setRowCount(3);
    for (int c = 0; c < 9; ++c) child->StringGrid2->setCell(c, 0, QString::number(100 + c));
    for (int c = 0; c < 4; ++c) child->StringGrid2->setCell(c, 1, QString::number(200 + c));
    child->CompiledLength = 13 - 96;  // 13 words in the file
    setRegister(2200, "5");
    ASSERT_GT(child->StringGrid1->RowCount(), 260);

    {
        platform::ScopedScriptedDialogs dialogs;
        child->CheckBox219->setChecked(false);
        EXPECT_FALSE(child->DownloadToMeter());
        EXPECT_TRUE(host.sent.isEmpty());
        EXPECT_TRUE(dialogs->messages.empty());
    }

    child->CheckBox219->setChecked(true);
    QStringList expected{"SW160,17*"};
    for (int c = 0; c < 9; ++c) expected << QStringLiteral("SW%1,%2*").arg(2049 + c).arg(100 + c);
    for (int c = 0; c < 4; ++c) expected << QStringLiteral("SW%1,%2*").arg(2058 + c).arg(200 + c);
    expected << "SW160,1*";
    for (int r = 2049; r <= 2061; ++r) expected << QStringLiteral("SR%1*").arg(r);
    platform::ScopedScriptedDialogs dialogs;
    EXPECT_TRUE(child->DownloadToMeter());
    EXPECT_EQ(host.sent, expected);
    EXPECT_TRUE(dialogs->messages.empty());
    // The image's old macro area is gone until the read-backs fill it again.
    EXPECT_EQ(child->StringGrid1->RowCount(), 260);
    EXPECT_EQ(cell(2232), QString());
}

// A queued download is watched: it ends quietly when the meter has answered its last command,
// and when the port closes before that the user is told how many of its commands the meter
// never answered. Commands the window queued after the download wait behind it.
TEST_F(PluginBulkTransfers, AnInterruptedDownloadSaysSo) {
    const auto interrupted = [](int n, bool waiting = true) {
        QString text =
            QStringLiteral(
                "The download of the configuration was interrupted: the meter has not answered %1 of "
                "its 1280 commands.\r\nThe meter may hold only part of the configuration.")
                .arg(n);
        if (waiting)
            text +=
                "\r\nThe commands still waiting are sent when the port is opened again and the meter on it "
                "is identified. A meter of another model gets none of them: they are dropped. A meter of "
                "this model gets their writes only if you say so when asked.";
        else
            text +=
                "\r\nThe commands that were still waiting were dropped: nothing more of the configuration is "
                "sent.";
        return text;
    };
    const struct {
        const char* name;
        int queueAtLastLook;  // -1: no look while the port was open
        int queueNow;
        int queuedAfter;  // commands the window queued after the download
        bool portOpen;
        std::optional<QString> shown;
        bool pending;
    } cases[] = {
        {"under way", -1, 900, 0, true, std::nullopt, true},
        {"done", -1, 0, 0, true, std::nullopt, false},
        {"done, later reads waiting", -1, 5, 5, true, std::nullopt, false},
        {"port closed", -1, 300, 0, false, interrupted(300), false},
        {"port closed, later reads waiting", -1, 305, 5, false, interrupted(300), false},
        {"queue emptied with the port", 40, 0, 0, false, interrupted(40, false), false},
        {"port closed after the end", 0, 0, 0, false, std::nullopt, false},
    };
    fillImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.portOpen = true;
        host.queueCount = 0;
        host.sent.clear();
        ASSERT_TRUE(child->DownloadConfiguration(806));
        ASSERT_EQ(host.sent.size(), 1280);
        host.sent.clear();
        host.queueCount = 1280;
        EXPECT_TRUE(child->DownloadPending());
        for (int i = 0; i < c.queuedAfter; ++i) child->SendCommand("SR1");
        platform::ScopedScriptedDialogs dialogs;
        if (c.queueAtLastLook >= 0) {
            host.queueCount = c.queueAtLastLook;
            child->CheckDownload();
        }
        host.queueCount = c.queueNow;
        host.portOpen = c.portOpen;
        child->CheckDownload();
        EXPECT_EQ(onlyMessage(*dialogs), c.shown);
        if (!c.shown) {
            EXPECT_TRUE(dialogs->messages.empty());
        }
        EXPECT_EQ(child->DownloadPending(), c.pending);
        // Told once.
        child->CheckDownload();
        EXPECT_LE(dialogs->messages.size(), 1u);
        // The next download starts a new watch.
        host.portOpen = true;
        host.queueCount = 0;
        child->CheckDownload();
    }
}

// ---- Through the program window and the simulated meter ----------------------------------

class PluginBulkTransfersEndToEnd : public plugintest::EndToEndTest {
  protected:
    // Line breaks compared as one kind.
    static QString oneBreak(QString text) {
        text.replace("\r\n", "\n");
        text.replace("\n\r", "\n");
        return text;
    }
    static QByteArray bytes(const QString& command) { return command.toLatin1() + '*'; }

    // Starts the download with the user's Download and waits until the host's queue is
    // empty, noting the largest backlog the progress bar showed and its last position.
    void downloadAndWait(int timeoutMs) {
        sim.clearTraffic();
        barMax = 0;
        frame->Download(nullptr);
        ASSERT_TRUE(waitFor(
            [&] {
                barMax = std::max(barMax, frame->ProgressBar1->Max());
                if (frame->ProgressBar1->Position() > 0) barShown = true;
                return frame->SendQueueCount() == 0;
            },
            timeoutMs));
        metersim::MeterSim::pump(50);
    }

    // The commands the meter received: the identification, then the download's.
    QList<QByteArray> received(int count) const {
        return testsupport::windowCommands(sim.commands()).mid(0, count);
    }

    int barMax = 0;
    bool barShown = false;
};

// The configuration: the identification, the register 160 bracket around the macro areas,
// the text registers, the numeric registers 1-805 less those never written and the clock;
// afterwards the meter holds what the register image holds, and the progress bar showed the
// backlog going down.
TEST_F(PluginBulkTransfersEndToEnd, ConfigurationDownloadWritesTheImageBack) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    c->Now = fixedNow;
    c->PageControl1->setActivePageIndex(1);
    ASSERT_EQ(c->MacroLength, kProgramLength);
    const int flags = c->OptionFlags;

    QList<QByteArray> expected{"SR153*", "SR154*", bytes(QStringLiteral("SW160,%1").arg(flags | 16))};
    for (int r = 2049; r <= 2145 + kProgramLength; ++r)
        expected << bytes(QStringLiteral("SW%1,%2").arg(r).arg(c->imageCell(r + 32)));
    for (int r = 5121; r <= 6144; ++r)
        expected << bytes(QStringLiteral("SW%1,%2").arg(r).arg(c->imageCell(r + 32)));
    for (char l = 'A'; l <= 'X'; ++l) {
        QString value = c->imageCell(l - 'A');
        if (l == 'X') value = oneBreak(value).replace("\n", "\r\n");
        expected << bytes(QStringLiteral("SW%1,%2").arg(QChar(l)).arg(value))
                 << bytes(QStringLiteral("SR%1").arg(QChar(l)));
    }
    int numeric = 0;
    for (int r = 1; r <= 805; ++r) {
        if (neverWritten(r) || c->imageCell(r + 32).isEmpty()) continue;
        expected << bytes(QStringLiteral("SW%1,%2").arg(r).arg(c->imageCell(r + 32)))
                 << bytes(QStringLiteral("SR%1").arg(r));
        ++numeric;
    }
    EXPECT_EQ(numeric, 608);
    for (const QString& command : clockCommands()) expected << bytes(command);
    expected << bytes(QStringLiteral("SW160,%1").arg(flags & ~16));

    ASSERT_NO_FATAL_FAILURE(downloadAndWait(120000));
    EXPECT_EQ(received(expected.size()), expected);
    // Each command went out only after the reply to the one before it.
    EXPECT_EQ(sim.repliesOvertaken(), 0);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    // The progress bar showed the download's backlog, and is empty at its end.
    EXPECT_TRUE(barShown);
    EXPECT_GE(barMax, expected.size() - 3);
    EXPECT_EQ(frame->ProgressBar1->Position(), 0);
    EXPECT_FALSE(c->DownloadPending());

    // The meter now holds the image.
    for (char l = 'A'; l <= 'X'; ++l)
        EXPECT_EQ(oneBreak(sim.registerValue(QString(QChar(l)))), oneBreak(c->imageCell(l - 'A'))) << l;
    for (int r = 1; r <= 805; ++r) {
        if (neverWritten(r) || r == 160 || (r >= 213 && r <= 219) || c->imageCell(r + 32).isEmpty()) continue;
        EXPECT_EQ(sim.registerValue(r), c->imageCell(r + 32)) << r;
    }
    for (int r = 2049; r <= 2145 + kProgramLength; ++r)
        EXPECT_EQ(sim.registerValue(r), c->imageCell(r + 32)) << r;
    for (int r = 5121; r <= 6144; ++r) EXPECT_EQ(sim.registerValue(r), c->imageCell(r + 32)) << r;
    EXPECT_EQ(sim.registerValue(160), QString::number(flags & ~16));
    EXPECT_EQ(sim.registerValue(215), "14");
    EXPECT_EQ(sim.registerValue(219), "26");
}

// A configuration file opened with no port open, then downloaded to the meter: the file's
// cells go, in order, and nothing the file does not hold is written (opening it said how many
// settings it lacks), not even an empty text; the meter then holds the file.
TEST_F(PluginBulkTransfersEndToEnd, AConfigurationFileIsDownloadedAsItStands) {
    QByteArray file = "Quarnel " + kModel.toLatin1() + " " + kVersion.toLatin1() + " Configuration\r\n";
    file += "Pump station 3\r\nDATA START\r\n";
    file += "0,Tank 1,Tank 2,,,,,,\r\n";   // registers A, B
    file += "4,,11,22.5,,,,,\r\n";         // registers 1, 2
    file += "23,,CB5-SIM,B1.00,,,,,\r\n";  // registers 153, 154: never written
    file += "24,17,,,,,,,\r\n";            // register 160
    file += "41,7,,,,,,,\r\n";             // register 296
    file += "101,,,,,,5,,\r\n";            // register 781: completes the read
    const QString path = tmp.filePath("download.cfg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    dialogs->openAnswers.push_back(path);
    frame->Open1Click(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(waitFor([&] { return c->DataLoaded; }, 5000));
    ASSERT_TRUE(waitFor([&] { return !dialogs->messages.empty(); }, 5000));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(QLatin1String("The file lacks ")))
        << qPrintable(dialogs->messages[0].text);
    dialogs->messages.clear();
    c->Now = fixedNow;
    c->PageControl1->setActivePageIndex(1);
    EXPECT_EQ(c->OptionFlags, 17);
    sim.setRegister(QStringLiteral("I"), QStringLiteral("Meter's own"));
    ASSERT_NO_FATAL_FAILURE(connect());

    // Row 0 holds A to H (C to H empty); the file holds no text register from I on.
    QList<QByteArray> expected{"SR153*", "SR154*", "SW160,17*", "SWA,Tank 1*", "SRA*", "SWB,Tank 2*", "SRB*"};
    for (char l = 'C'; l <= 'H'; ++l) expected << QByteArray("SW") + l + ",*" << QByteArray("SR") + l + "*";
    expected << "SW1,11*"
             << "SR1*"
             << "SW2,22.5*"
             << "SR2*"
             << "SW160,17*"
             << "SR160*"
             << "SW296,7*"
             << "SR296*"
             << "SW781,5*"
             << "SR781*";
    for (const QString& command : clockCommands()) expected << bytes(command);
    expected << "SW160,1*";

    ASSERT_NO_FATAL_FAILURE(downloadAndWait(30000));
    // (After it the clock's read-backs may make the window read the clock once more.)
    EXPECT_EQ(QString::fromLatin1(received(expected.size()).join(' ')),
              QString::fromLatin1(expected.join(' ')));
    EXPECT_FALSE(testsupport::windowCommands(sim.commands()).join(' ').contains("SW3,"));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(sim.registerValue("A"), "Tank 1");
    EXPECT_EQ(sim.registerValue("B"), "Tank 2");
    EXPECT_EQ(sim.registerValue(1), "11");
    EXPECT_EQ(sim.registerValue(2), "22.5");
    EXPECT_EQ(sim.registerValue(296), "7");
    EXPECT_EQ(sim.registerValue(781), "5");
    EXPECT_EQ(sim.registerValue(160), "1");
    EXPECT_EQ(sim.registerValue(153), kModel);
    EXPECT_EQ(sim.registerValue("I"), "Meter's own");
}

// Tables 1 and 3 chosen in the table dialog: 132 commands each, from the page; the meter then
// holds the page's points, dates and serial numbers.
TEST_F(PluginBulkTransfersEndToEnd, LinearizationTablesAreWrittenFromThePage) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    c->PageControl1->setActivePageIndex(9);
    c->SelectLinTables = [] { return 5; };
    c->Label248->setCaption("2611");
    c->Label250->setCaption("4711");
    c->Label457->setCaption("2612");
    c->Label458->setCaption("815");
    for (int r = 0; r < 32; ++r) {
        c->StringGrid3->setCell(1, r, QString::number(r * 250));
        c->StringGrid3->setCell(2, r, QString::number(r * 300 - 1000));
        c->StringGrid5->setCell(1, r, QString::number(r * 11));
        c->StringGrid5->setCell(2, r, QString::number(r * 13));
    }
    QList<QByteArray> expected{"SR153*", "SR154*"};
    for (int t : {1, 3})
        for (const QString& command : c->DownloadLinTable(t)) expected << bytes(command);
    ASSERT_EQ(expected.size(), 2 + 264);
    EXPECT_EQ(expected[2], "SW711,2611*");

    ASSERT_NO_FATAL_FAILURE(downloadAndWait(60000));
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), expected);
    EXPECT_TRUE(dialogs->messages.empty());
    for (int r = 0; r < 32; ++r) {
        EXPECT_EQ(sim.registerValue(257 + r), QString::number(r * 250));
        EXPECT_EQ(sim.registerValue(289 + r), QString::number(r * 300 - 1000));
        EXPECT_EQ(sim.registerValue(385 + r), QString::number(r * 11));
        EXPECT_EQ(sim.registerValue(417 + r), QString::number(r * 13));
    }
    EXPECT_EQ(sim.registerValue(711), "2611");
    EXPECT_EQ(sim.registerValue(715), "4711");
    EXPECT_EQ(sim.registerValue(713), "2612");
    EXPECT_EQ(sim.registerValue(717), "815");
    // The read-backs show the meter's values on the page and in the image.
    EXPECT_EQ(c->StringGrid5->Cell(2, 31), QString::number(31 * 13));
    EXPECT_EQ(c->imageCell(417 + 31 + 32), QString::number(31 * 13));
}

// A compiled program of 20 words after its entry table, in a code grid with rows left over
// from a longer file: the words go between the bracket, one read-back for each word of the
// file follows, and the reply for register 2144 reads the program back from the meter.
TEST_F(PluginBulkTransfersEndToEnd, TheProgramIsWrittenFromTheCodeGrid) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    c->PageControl1->setActivePageIndex(13);
    const int flags = c->OptionFlags;
    // Entry 0 starts at 200 and is 40 long: the meter's program is 25 words long.
    QStringList words;
    for (int e = 0; e < 32; ++e)
        words << (e == 0 ? "0" : "65535") << (e == 0 ? "51200" : "65535") << (e == 0 ? "40" : "65535");
    for (int k = 0; k < 20; ++k) words << QString::number(1000 + k);
    c->StringGrid2->setRowCount(15);
    for (int row = 0; row < 15; ++row)
        for (int col = 0; col < 9; ++col) c->StringGrid2->setCell(col, row, words.value(row * 9 + col));
    c->CompiledLength = 20;
    c->CheckBox219->setChecked(true);

    QList<QByteArray> expected{"SR153*", "SR154*", bytes(QStringLiteral("SW160,%1").arg(flags | 16))};
    for (int k = 0; k < words.size(); ++k)
        expected << bytes(QStringLiteral("SW%1,%2").arg(2049 + k).arg(words[k]));
    expected << bytes(QStringLiteral("SW160,%1").arg(flags & ~16));
    expected += reads(2049, 2049 + 20 + 95);
    // The program upload the last word of the entry table starts.
    expected += reads(2145, 2170) + reads(5121, 6144);

    ASSERT_NO_FATAL_FAILURE(downloadAndWait(60000));
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), expected);
    EXPECT_TRUE(dialogs->messages.empty());
    for (int k = 0; k < words.size(); ++k) EXPECT_EQ(sim.registerValue(2049 + k), words[k]) << k;
    EXPECT_EQ(sim.registerValue(160), QString::number(flags & ~16));
    EXPECT_EQ(c->MacroLength, 25);
    EXPECT_EQ(c->imageCell(2049 + 100 + 32), words[100]);
}

// A linearization file and a compiled macro file opened from disk and downloaded: the meter
// receives exactly the file's values, in order, and holds them afterwards; the code grid's
// rows beyond the file's words, left from the meter's own program, send nothing.
TEST_F(PluginBulkTransfersEndToEnd, OpenedTableAndProgramFilesReachTheMeterAsTheyStand) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    const auto writeFile = [&](const QString& name, const QByteArray& bytes) {
        const QString path = tmp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    };
    const auto open = [&](const QString& path) {
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        metersim::MeterSim::pump(20);
    };

    // Table 2 from a file whose last line has no line end.
    QByteArray csv = "Quarnel " + kModel.toLatin1() + " " + kVersion.toLatin1() + " Linearization\r\n";
    csv += "DATA START\r\n2552,903\r\n";
    QStringList xs, ys;
    for (int r = 0; r < 32; ++r) {
        xs << QString::number(r * 1234 - 5000);
        ys << QString::number(-r * 77);
        csv += (xs.last() + "," + ys.last()).toLatin1();
        if (r < 31) csv += "\r\n";
    }
    c->SelectLinTables = [] { return 2; };
    open(writeFile("table2.csv", csv));
    EXPECT_TRUE(dialogs->messages.empty());
    ASSERT_EQ(c->PageControl1->ActivePageIndex(), plugin::TChild::LinearizationPage);
    QList<QByteArray> expected{"SR153*", "SR154*", "SW712,2552*", "SR712*", "SW716,903*", "SR716*"};
    for (int r = 0; r < 32; ++r)
        expected << bytes(QStringLiteral("SW%1,%2").arg(321 + r).arg(xs[r]))
                 << bytes(QStringLiteral("SR%1").arg(321 + r))
                 << bytes(QStringLiteral("SW%1,%2").arg(353 + r).arg(ys[r]))
                 << bytes(QStringLiteral("SR%1").arg(353 + r));
    ASSERT_NO_FATAL_FAILURE(downloadAndWait(60000));
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), expected);
    for (int r = 0; r < 32; ++r) {
        EXPECT_EQ(sim.registerValue(321 + r), xs[r]) << r;
        EXPECT_EQ(sim.registerValue(353 + r), ys[r]) << r;
    }
    EXPECT_EQ(sim.registerValue(712), "2552");
    EXPECT_EQ(sim.registerValue(716), "903");

    // A compiled program of 20 words after its entry table (entry 0 starts at 200, 40 long).
    const int flags = c->OptionFlags;
    QByteArray out = "Quarnel " + kModel.toLatin1() + " " + kVersion.toLatin1() + " Compiled";
    out += QByteArray(32 - out.size(), ' ');
    QList<int> words;
    for (int e = 0; e < 32; ++e)
        words << (e == 0 ? 0 : 65535) << (e == 0 ? 51200 : 65535) << (e == 0 ? 40 : 65535);
    for (int k = 0; k < 20; ++k) words << 3000 + k * 7;
    for (int w : words) out += char(w >> 8), out += char(w & 0xFF);
    open(writeFile("program.out", out));
    EXPECT_TRUE(dialogs->messages.empty());
    ASSERT_EQ(c->PageControl1->ActivePageIndex(), plugin::TChild::CustomProgrammingPage);
    ASSERT_EQ(c->CompiledLength, 20);
    c->CheckBox219->setChecked(true);
    expected = {"SR153*", "SR154*", bytes(QStringLiteral("SW160,%1").arg(flags | 16))};
    for (int k = 0; k < words.size(); ++k)
        expected << bytes(QStringLiteral("SW%1,%2").arg(2049 + k).arg(words[k]));
    expected << bytes(QStringLiteral("SW160,%1").arg(flags & ~16));
    expected += reads(2049, 2049 + 20 + 95);
    expected += reads(2145, 2170) + reads(5121, 6144);
    ASSERT_NO_FATAL_FAILURE(downloadAndWait(60000));
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), expected);
    for (int k = 0; k < words.size(); ++k)
        EXPECT_EQ(sim.registerValue(2049 + k), QString::number(words[k])) << k;
    EXPECT_EQ(sim.registerValue(160), QString::number(flags & ~16));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// A configuration download the port closes under, or that the meter stops answering until
// the host gives up looking for it, is reported as interrupted with the number of commands
// the meter never answered.
TEST_F(PluginBulkTransfersEndToEnd, AnInterruptedDownloadSaysSo) {
    const struct {
        const char* name;
        bool silent;  // else the user disconnects
    } cases[] = {{"port closed", false}, {"meter silent", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        sim.clearFaults();
        platform::Timer::setTimeScale(1.0);
        if (!frame->PluginLoaded) {
            ASSERT_NO_FATAL_FAILURE(uploadAll());
        } else {
            // Connected again, the host asks whether the writes left waiting go to this meter
            // of the same model; on Yes it sends the rest of the download, down to its last
            // command.
            sim.clearTraffic();
            dialogs->answers.push_back(platform::Answer::Yes);
            ASSERT_NO_FATAL_FAILURE(connect());
            ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 60000));
            EXPECT_TRUE(testsupport::windowCommands(sim.commands())
                            .contains(bytes(QStringLiteral("SW160,%1").arg(child()->OptionFlags & ~16))));
        }
        plugin::TChild* c = child();
        ASSERT_NE(c, nullptr);
        c->PageControl1->setActivePageIndex(1);
        dialogs->messages.clear();
        sim.clearTraffic();
        const qint64 before = c->CommandsQueued();
        frame->Download(nullptr);
        const int total = int(c->CommandsQueued() - before);
        ASSERT_GT(total, 2000) << [&] {
            QStringList texts;
            for (const auto& m : dialogs->messages) texts << m.text;
            return texts.join("\n--\n").toStdString();
        }();
        ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 300; }, 30000));
        if (k.silent) {
            sim.setSilent(true);
            dialogs->answers.push_back(platform::Answer::No);  // "Cannot contact meter": give up
            platform::Timer::setTimeScale(0.0005);
        } else {
            frame->ToogleConnection(nullptr);
        }
        ASSERT_TRUE(waitFor(
            [&] {
                return !frame->PortOpen() && !dialogs->messages.empty() &&
                       dialogs->messages.back().text.startsWith("The download");
            },
            30000));
        platform::Timer::setTimeScale(1.0);
        const QString shown = dialogs->messages.back().text;
        const QRegularExpression pattern(
            "^The download of the configuration was interrupted: the meter has not answered (\\d+) of its "
            "(\\d+) commands.\r\nThe meter may hold only part of the configuration.\r\nThe commands still "
            "waiting are sent when the port is opened again and the meter on it is identified. A meter of "
            "another model gets none of them: they are dropped. A meter of this model gets their writes only "
            "if you say so when asked.$");
        const QRegularExpressionMatch m = pattern.match(shown);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(shown);
        EXPECT_EQ(m.captured(2).toInt(), total);
        // What the meter answered of the download (after the identification, and besides the
        // link's own reads) is not counted, unless the link's next check had still to prove it:
        // that much is asked again.
        const int linkOwn = int(sim.commands().size() - testsupport::windowCommands(sim.commands()).size());
        const int answered = sim.replyCount() - 2 - linkOwn;
        EXPECT_GE(m.captured(1).toInt(), total - answered);
        EXPECT_LE(m.captured(1).toInt(), total - answered + 1 + host::AnswerProof::kCheckEvery);
        EXPECT_GT(m.captured(1).toInt(), 0);
        EXPECT_FALSE(c->DownloadPending());
        // Told once.
        metersim::MeterSim::pump(300);
        EXPECT_EQ(std::count_if(dialogs->messages.begin(), dialogs->messages.end(),
                                [](const auto& m) { return m.text.startsWith("The download"); }),
                  1);
    }
}

// The line goes away in the middle of a download (the device is gone): the program reports
// the port error, closes the window and drops every command that waited. No box promises
// that those commands still go to the meter; the download's own box says they were dropped.
TEST_F(PluginBulkTransfersEndToEnd, ADownloadCutByAFailedPortPromisesNothing) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    c->PageControl1->setActivePageIndex(1);
    dialogs->messages.clear();
    sim.clearTraffic();
    // The port error box runs its own event loop until the user closes it: the window's
    // timers run meanwhile.
    dialogs->onMessage =
        [](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text.startsWith(QStringLiteral("Error using COM port"))) metersim::MeterSim::pump(1000);
        return std::nullopt;
    };
    frame->Download(nullptr);
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 300; }, 30000));
    sim.stop();  // the other end of the line goes away
    ASSERT_TRUE(waitFor([&] { return !frame->PluginLoaded; }, 30000));
    QStringList texts;
    for (const auto& m : dialogs->messages) texts << m.text;
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const QString& t) {
        return t.startsWith(QStringLiteral("Error using COM port")) &&
               t.contains(QStringLiteral("\r\nThe device ") + sim.devicePath() +
                          QStringLiteral(" is no longer there: ")) &&
               t.endsWith(QStringLiteral("\r\nPlug the adapter in again, then choose Connect."));
    })) << qPrintable(texts.join("\n--\n"));
    const auto download = std::find_if(texts.begin(), texts.end(),
                                       [](const QString& t) { return t.startsWith("The download"); });
    ASSERT_NE(download, texts.end()) << qPrintable(texts.join("\n--\n"));
    EXPECT_TRUE(download->endsWith(QStringLiteral(
        "\r\nThe commands that were still waiting were dropped: nothing more of the configuration is sent.")))
        << qPrintable(*download);
    EXPECT_EQ(frame->SendQueueCount(), 0);
}

// A download whose register 149 sets the meter to another baud rate or parity: the meter
// answers that write at the old setting and from then on listens only at the new one. The
// port follows it at once, so the download goes on without a reply timeout or a hunt, and
// takes about as long as one that keeps the setting; the meter ends holding the image.
TEST_F(PluginBulkTransfersEndToEnd, ADownloadAcrossABaudAndParityChangeFollowsTheMeterAtOnce) {
    using metersim::LineParity;
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    c->Now = fixedNow;
    c->PageControl1->setActivePageIndex(1);
    const struct {
        const char* what;
        const char* value;  // register 149: parity index * 16 + baud index
        int baud;
        LineParity parity;
    } cases[] = {
        {"the map's 9600 baud, even parity (the port opened at no parity)", "37", 9600, LineParity::Even},
        {"no change", "37", 9600, LineParity::Even},
        {"19200 baud, even parity", "38", 19200, LineParity::Even},
        {"1200 baud, odd parity", "18", 1200, LineParity::Odd},
        {"38400 baud, no parity", "7", 38400, LineParity::None},
    };
    qint64 unchangedMs = -1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        c->StringGrid1->setCell((149 + 32) % 8, (149 + 32) / 8, QString::fromLatin1(k.value));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(downloadFollowingTheMeter()) << "the meter was lost: " << sim.resyncCount() << " resyncs";
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(frame->ApdComPort->baud(), k.baud);
        EXPECT_EQ(int(frame->ApdComPort->parity()), int(k.parity));
        EXPECT_EQ(sim.lineBaud(), k.baud);
        EXPECT_EQ(sim.lineParity(), k.parity);
        EXPECT_EQ(frame->link().pendingBaud(), 0);
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
        EXPECT_EQ(sim.registerValue(149), QString::fromLatin1(k.value));
        for (int r = 1; r <= 805; ++r) {
            if (neverWritten(r) || r == 160 || (r >= 213 && r <= 219) || c->imageCell(r + 32).isEmpty())
                continue;
            EXPECT_EQ(sim.registerValue(r), c->imageCell(r + 32)) << r;
        }
        // About the time of the download that keeps the setting: no reply timeout (some
        // seconds each) was waited out.
        if (unchangedMs < 0 && QByteArray(k.what) == "no change") unchangedMs = ms;
        if (unchangedMs >= 0) {
            EXPECT_LT(ms, 3 * unchangedMs + 3000) << ms << " ms against " << unchangedMs;
        }
    }
}

}  // namespace
