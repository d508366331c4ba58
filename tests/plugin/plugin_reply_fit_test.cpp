// Only the meter's answer to the command in flight is taken, through the real program window
// and the simulated meter, for a window of the series (CedarB) and the generic one (Default):
// - noise on the line during an Upload (a burst with a line end between two replies or inside
//   one, a burst without one glued to a reply, printable or not) leaves every value of the
//   window equal to the meter's, with no write and no box;
// - writes the meter refuses during a Download ("?", "ERR 3 value refused") leave the window
//   holding what the meter holds, one box at the end names them, and the saved file holds no
//   refusal;
// - a print string with a line break, echoed by the meter over two lines, leaves every later
//   value right.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <map>
#include <tuple>

#include "all_deliverables.h"
#include "end_to_end_fixture.h"
#include "host/value_forms.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

// The window of a deliverable against its simulated meter, and what its saved file holds.
class WindowAndMeter : public plugintest::EndToEndTest {
  protected:
    explicit WindowAndMeter(const char* window) {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(plugintest::deliverableNamed(window).map));
    }

    // File, Save with the first page shown: the register image as the file holds it.
    std::map<int, QString> savedCells() {
        auto* pages = control<platform::PageControl>(QStringLiteral("PageControl1"));
        EXPECT_NE(pages, nullptr);
        if (!pages) return {};
        pages->userSelect(0);
        metersim::MeterSim::pump(20);
        const QString path = tmp.filePath(QStringLiteral("saved.cfg"));
        QFile::remove(path);
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(messageTexts().join('\n'));
        const QByteArray bytes = file.readAll();
        lastSaved = bytes;
        return plugintest::configurationCells(bytes);
    }

    // Every cell of the file that holds a register the meter was asked for, as the meter holds
    // it (texts without line breaks; a file writes those its own way). After a download the
    // window keeps its own value of register 160, whose bit 4 brackets the download.
    QStringList cellsNotTheMetersOwn(const std::map<int, QString>& cells, bool afterDownload = false) const {
        QSet<QByteArray> asked;
        for (const QByteArray& c : testsupport::windowCommands(sim.commands()))
            if (c.startsWith("SR") && c != "SR727*") asked << c.mid(2, c.size() - 3);
        QStringList out;
        for (const auto& [index, value] : cells) {
            const QString reg = index < 26 ? QString(QChar('A' + index)) : QString::number(index - 32);
            if (!asked.contains(reg.toLatin1()) || (afterDownload && reg == QLatin1String("160"))) continue;
            QString meter = sim.registerValue(reg);
            if (meter.contains('\n') || meter.contains('\r')) continue;
            // A number is kept without the blanks and the "+" around it.
            if (index >= 26 && index - 32 != 153 && index - 32 != 154)
                meter = host::meterNumber(meter).value_or(meter);
            if (value != meter)
                out << QStringLiteral("%1: window \"%2\", meter \"%3\"").arg(reg, value, meter);
        }
        return out;
    }

    QByteArray lastSaved;
};

class PluginReplyFit : public WindowAndMeter, public ::testing::WithParamInterface<const char*> {
  protected:
    PluginReplyFit() : WindowAndMeter(GetParam()) {}
};

// Registers both windows read as numbers, with values of more than one digit, so that noise
// in the middle of a reply lands among its digits.
const std::pair<int, const char*> kNumbers[] = {{125, "4520"}, {140, "1234"}, {210, "987"},
                                                {400, "31"},   {401, "77"},   {402, "-12"}};

TEST_P(PluginReplyFit, NoiseDuringAnUploadLeavesEveryValueTheMetersOwn) {
    for (const auto& [reg, value] : kNumbers) sim.setRegister(reg, QLatin1String(value));
    struct Noise {
        const char* command;
        QByteArray bytes;
        bool inside;
    };
    const Noise noises[] = {
        {"SR125*", "x7#\r\nq!", false},         // a line of noise, and noise glued to the reply
        {"SR140*", "5Tu&)f.Pl'b=$-Y", false},   // glued to the reply, no line end
        {"SR210*", "a%\r\nb", true},            // a line end inside the reply
        {"SR400*", "Zz", true},                 // inside the reply, no line end
        {"SR401*", "\r\n", false},              // a bare line end: an empty line first
        {"SR402*", "\x01\x9f\xfe\x80", false},  // binary noise glued to the reply
    };
    for (const Noise& n : noises) sim.noiseWithReply(n.bytes, n.inside, 1, n.command);

    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));

    const std::map<int, QString> cells = savedCells();
    ASSERT_GT(cells.size(), 500u);
    EXPECT_EQ(cellsNotTheMetersOwn(cells), QStringList());
    for (const auto& [reg, value] : kNumbers) EXPECT_EQ(cells.at(reg + 32), QLatin1String(value)) << reg;
}

TEST_P(PluginReplyFit, WritesTheMeterRefusesLeaveItsValuesShownAndAreNamedInOneBoxAtTheEnd) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    // The meter's values change behind the window's back; four of the download's writes are
    // refused, and the meter keeps those values.
    for (const auto& [reg, value] : kNumbers) sim.setRegister(reg, QLatin1String(value));
    sim.setRegister(QStringLiteral("H"), QStringLiteral("Kept"));
    const QByteArray refusal =
        QLatin1String(GetParam()) == QLatin1String("CedarB") ? "?" : "ERR 3 value refused";
    sim.refuseWrites({"125", "140", "210", "H"}, refusal);
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    const QList<QByteArray> written = writes();
    for (const char* reg : {"SW125,", "SW140,", "SW210,", "SWH,"})
        ASSERT_TRUE(std::any_of(written.begin(), written.end(),
                                [&](const QByteArray& w) { return w.startsWith(reg); }))
            << "the download did not write " << reg;

    EXPECT_EQ(messageTexts(),
              QStringList{"The meter refused the writes to registers H, 125, 140, 210 and kept its own "
                          "values.\r\nThe window shows what the meter holds."});
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));

    const std::map<int, QString> cells = savedCells();
    EXPECT_EQ(cells.at(125 + 32), "4520");
    EXPECT_EQ(cells.at(140 + 32), "1234");
    EXPECT_EQ(cells.at(210 + 32), "987");
    EXPECT_EQ(cells.at(7), "Kept");
    EXPECT_EQ(cellsNotTheMetersOwn(cells, true), QStringList());
    EXPECT_FALSE(lastSaved.contains(refusal)) << lastSaved.constData();
}

TEST_P(PluginReplyFit, APrintStringEchoedOverTwoLinesLeavesEveryLaterValueRight) {
    sim.setRegister(QStringLiteral("X"), QStringLiteral("Line one\nLine two"));
    for (const auto& [reg, value] : kNumbers) sim.setRegister(reg, QLatin1String(value));
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    sim.setEchoBreaksAsLines(true);
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    const auto received = sim.exchanges();
    const bool echoedOverTwoLines = std::any_of(received.begin(), received.end(), [](const auto& e) {
        return e.command.startsWith("SWX,") && e.reply == "Line one\r\nLine two\r\n";
    });
    ASSERT_TRUE(echoedOverTwoLines);
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));

    const std::map<int, QString> cells = savedCells();
    EXPECT_EQ(cellsNotTheMetersOwn(cells, true), QStringList());
    for (const auto& [reg, value] : kNumbers) EXPECT_EQ(cells.at(reg + 32), QLatin1String(value)) << reg;
    // The print string itself is read back whole.
    EXPECT_TRUE(cells.at(23).startsWith(QStringLiteral("Line one"))) << qPrintable(cells.at(23));
}

// The forms in which a meter writes its numbers (a trailing character, an exponent, an empty
// register, a sign, blanks or zeros before the digits) are each taken at the first asking: an
// upload of them asks every register as often as an upload of plain values does.
TEST_P(PluginReplyFit, AnUploadOfTheMetersOwnFormsAsksNoRegisterMoreOftenThanPlainValues) {
    QList<std::pair<QString, QString>> forms;
    for (int r = 6; r <= 11; ++r) forms << std::pair{QString::number(r), QStringLiteral("12.5C")};
    for (int r = 30; r <= 37; ++r) forms << std::pair{QString::number(r), QStringLiteral("250F")};
    for (int r = 65; r <= 82; ++r) forms << std::pair{QString::number(r), QStringLiteral("45%")};
    for (int r : {24, 25, 26, 102, 103}) forms << std::pair{QString::number(r), QStringLiteral("1.5E+02")};
    forms << std::pair{QStringLiteral("163"), QString()}
          << std::pair{QStringLiteral("125"), QStringLiteral("+3984")}
          << std::pair{QStringLiteral("140"), QStringLiteral("  3984")}
          << std::pair{QStringLiteral("210"), QStringLiteral("003984")};
    const auto timesAsked = [&] {
        std::map<QString, int> n;
        for (const QByteArray& c : testsupport::windowCommands(sim.commands()))
            for (const auto& [reg, value] : forms)
                if (c == "SR" + reg.toLatin1() + "*") ++n[reg];
        return n;
    };
    for (const auto& [reg, value] : forms) sim.setRegister(reg, QStringLiteral("7"));
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    const std::map<QString, int> plain = timesAsked();
    ASSERT_EQ(plain.size(), size_t(forms.size()));

    for (const auto& [reg, value] : forms) sim.setRegister(reg, value);
    sim.clearTraffic();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(sim.waitWhileTalking([&] {
        return sim.commandCount() >= 800 && frame->SendQueueCount() == 0;
    })) << sim.commandCount()
        << " commands";
    ASSERT_NO_FATAL_FAILURE(settle(300));
    EXPECT_EQ(timesAsked(), plain);
    EXPECT_EQ(sim.resyncCount(), 0);
    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// Lines beyond one answer per command: stray value lines after three replies (a few ms after
// them, when the next command is on its way), every reply twice, an adapter that echoes what
// the program writes, printable noise ahead of text answers. The meter is identified as
// itself, and every value ends as the meter's.
struct ExtraLines {
    const char* name;
    std::function<void(metersim::MeterSim&)> arrange;
};

void PrintTo(const ExtraLines& c, std::ostream* os) {
    *os << c.name;
}

const ExtraLines kExtraLines[] = {
    {"StrayLines",
     [](metersim::MeterSim& sim) {
         sim.strayLineAfter(40, "7", 2);
         sim.strayLineAfter(300, "7", 5);
         sim.strayLineAfter(600, "7", 2);
     }},
    {"DoubledAnswers", [](metersim::MeterSim& sim) { sim.answerTwice(2); }},
    {"EchoingAdapter", [](metersim::MeterSim& sim) { sim.echoReceived(true); }},
    // Printable noise ahead of text answers: glued to A's text before the link has shown any
    // other sign of noise, a burst longer than any text ahead of C's, a line of its own ahead
    // of H's, glued ahead of R's and inside U's.
    {"NoiseAheadOfTexts",
     [](metersim::MeterSim& sim) {
         QByteArray burst;
         for (int i = 0; i < 200; ++i) burst += char('!' + (i * 37) % 90);
         sim.noiseWithReply("q7", false, 1, "SRA*");
         sim.noiseWithReply(burst, false, 1, "SRC*");
         sim.noiseWithReply("Zk3\r\n", false, 1, "SRH*");
         sim.noiseWithReply("5Tu&", false, 1, "SRR*");
         sim.noiseWithReply("Qw", true, 1, "SRU*");
     }},
};

using ExtraLinesCase = std::tuple<const char*, ExtraLines>;

class PluginExtraLines : public WindowAndMeter, public ::testing::WithParamInterface<ExtraLinesCase> {
  protected:
    PluginExtraLines() : WindowAndMeter(std::get<0>(GetParam())) {}
};

TEST_P(PluginExtraLines, TheMeterIsIdentifiedAsItselfAndEveryValueEndsAsItsOwn) {
    std::get<1>(GetParam()).arrange(sim);
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    EXPECT_EQ(frame->MeterModel, sim.registerValue(153));
    EXPECT_EQ(frame->MeterVersion, sim.registerValue(154));
    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    const std::map<int, QString> cells = savedCells();
    ASSERT_GT(cells.size(), 500u);
    EXPECT_EQ(cellsNotTheMetersOwn(cells), QStringList());
}

// The same accidents on a line that brings the meter's bytes at the wire's speed (9600 baud,
// about a millisecond a byte), where a line nobody asked for comes after the next command went
// out: one stray value, one printed reading, every answer twice, printable noise glued to a text,
// a stray line at the identification. The upload ends with every value the meter's, and a
// Download of what the window holds, with the same accident on the line, changes no register of
// the meter and shows no box.
const ExtraLines kPacedAccidents[] = {
    {"StrayLine", [](metersim::MeterSim& sim) { sim.strayLineAfter(150, "7", 3); }},
    {"PrintedReading", [](metersim::MeterSim& sim) { sim.strayLineAfter(60, "  123.4", 3); }},
    {"DoubledAnswers", [](metersim::MeterSim& sim) { sim.answerTwice(3); }},
    {"TextNoise",
     [](metersim::MeterSim& sim) {
         sim.noiseWithReply("~#q7", false, 1, "SRT*");
         sim.noiseWithReply("~#q7", false, 1, "SR154*");
     }},
    {"StrayAtIdentification", [](metersim::MeterSim& sim) { sim.strayLineAfter(1, "7", 3); }},
};

class PluginPacedLine : public WindowAndMeter, public ::testing::WithParamInterface<ExtraLinesCase> {
  protected:
    PluginPacedLine() : WindowAndMeter(std::get<0>(GetParam())) {}
};

TEST_P(PluginPacedLine, EveryValueIsTheMetersOwnAndADownloadOfThemChangesNothing) {
    sim.paceAtLineSpeed(9600);
    const auto& accident = std::get<1>(GetParam());
    accident.arrange(sim);
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    EXPECT_EQ(frame->MeterModel, sim.registerValue(153));
    EXPECT_EQ(frame->MeterVersion, sim.registerValue(154));
    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_EQ(messageTexts(), QStringList());
    const std::map<int, QString> cells = savedCells();
    ASSERT_GT(cells.size(), 500u);
    EXPECT_EQ(cellsNotTheMetersOwn(cells), QStringList());

    const std::map<QString, QString> before = meterRegisters();
    sim.clearLinkFaults();
    sim.clearFaults();
    accident.arrange(sim);
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_EQ(changedRegisters(before, meterRegisters()), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, PluginPacedLine,
                         ::testing::Combine(::testing::Values("CedarB", "Default", "Alder"),
                                            ::testing::ValuesIn(kPacedAccidents)),
                         [](const ::testing::TestParamInfo<ExtraLinesCase>& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// What proving the answers costs on a paced line: a plain meter's upload asks at most 6 % more
// than the window's own reads and the identification (2,072 for CedarB with its macro program),
// checks and texts asked twice together; after one stray line, the next upload on the connection costs at
// most 5 % more than a plain one, the link having become plain again.
class PluginLinkCost : public WindowAndMeter {
  protected:
    PluginLinkCost() : WindowAndMeter("CedarB") {}

    int uploadAgain() {
        sim.clearTraffic();
        frame->UpLoad(nullptr);
        EXPECT_TRUE(sim.waitWhileTalking([&] {
            return sim.commandCount() >= 900 && frame->SendQueueCount() == 0;
        })) << sim.commandCount();
        settle();
        return sim.commandCount();
    }
};

TEST_F(PluginLinkCost, ProvingTheAnswersCostsAFewPerCentOfAnUpload) {
    const int kWindowReads = uploadExchanges();
    sim.paceAtLineSpeed(38400);
    ASSERT_NO_FATAL_FAILURE(connect());
    sim.clearTraffic();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_TRUE(
        sim.waitWhileTalking([&] { return sim.commandCount() >= 900 && frame->SendQueueCount() == 0; }));
    settle();
    const int plain = sim.commandCount();
    EXPECT_GT(plain, kWindowReads) << "the link proves what it takes";
    EXPECT_LE(plain, kWindowReads * 106 / 100);

    sim.strayLineAfter(150, "7", 3);
    const int withStray = uploadAgain();
    EXPECT_GT(withStray, plain) << "what was taken around the stray line was asked again";
    const int after = uploadAgain();
    EXPECT_LE(after, plain * 105 / 100) << "plain " << plain << ", with the stray line " << withStray;
    EXPECT_EQ(cellsNotTheMetersOwn(savedCells()), QStringList());
    EXPECT_EQ(messageTexts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Windows, PluginExtraLines,
                         ::testing::Combine(::testing::Values("CedarB", "Default", "Alder"),
                                            ::testing::ValuesIn(kExtraLines)),
                         [](const ::testing::TestParamInfo<ExtraLinesCase>& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Windows, PluginReplyFit, ::testing::Values("CedarB", "Default"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
