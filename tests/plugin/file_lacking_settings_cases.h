#pragma once
// A configuration file that lacks some of its model's settings (cut short, or written by an
// earlier version), opened through the real program window and downloaded to the simulated
// meter: opening it says how many settings it lacks and that those are not downloaded, and the
// download leaves the meter's own values of those registers alone. A whole file opens without
// a word; a file cut inside a cell does not give the cut cell. The cases run in the suite of
// each code family, each instantiating them with its own deliverables.
#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "tests/plugin/all_deliverables.h"
#include "tests/plugin/end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace plugintest {

// The deliverables of the names given, from the table of every deliverable.
inline std::vector<AnyDeliverable> deliverablesNamed(std::initializer_list<const char*> names) {
    std::vector<AnyDeliverable> rows;
    for (const char* name : names)
        for (const AnyDeliverable& d : kAllDeliverables)
            if (std::string(d.name) == name) rows.push_back(d);
    return rows;
}

inline std::string deliverableName(const ::testing::TestParamInfo<AnyDeliverable>& info) {
    return std::string(info.param.name);
}

// The data lines the cut file leaves out: row 2 (text registers Q to X) and row 5 (registers
// 8 to 15), sixteen settings every model reads and downloads.
const QList<QByteArray> kRowsLeftOut = {"2,", "5,"};
const QStringList kTextsLeftOut = {"Q", "R", "S", "T", "U", "V", "W", "X"};
constexpr int kFirstNumberLeftOut = 8;
constexpr int kLastNumberLeftOut = 15;

class PluginFileLackingSettings : public plugintest::EndToEndTest,
                                  public ::testing::WithParamInterface<AnyDeliverable> {
  protected:
    PluginFileLackingSettings() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(GetParam().map));
    }

    void save(const QString& path) {
        auto* pages = control<platform::PageControl>(QStringLiteral("PageControl1"));
        ASSERT_NE(pages, nullptr);
        pages->userSelect(0);
        metersim::MeterSim::pump(20);
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
    }

    // File, Open with the port closed; the event loop then runs until the window has taken
    // the file (its messages, if any, come when the whole file is in).
    void open(const QString& path) {
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
        metersim::MeterSim::pump(200);
    }

    static QByteArray readFile(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return f.readAll();
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
};

TEST_P(PluginFileLackingSettings, OpeningSaysHowManySettingsTheFileLacksAndTheDownloadLeavesThemAlone) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    const QString whole = tmp.filePath(QStringLiteral("whole.cfg"));
    ASSERT_NO_FATAL_FAILURE(save(whole));
    ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    const QByteArray saved = readFile(whole);

    // The whole file opens without a word.
    dialogs->messages.clear();
    ASSERT_NO_FATAL_FAILURE(open(whole));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('|'));

    // The same file without two of its data lines.
    QList<QByteArray> lines = saved.split('\n');
    const qsizetype dataStart = lines.indexOf(QByteArray("DATA START\r"));
    ASSERT_GE(dataStart, 0);
    int leftOut = 0;
    for (qsizetype i = lines.size() - 1; i > dataStart; --i)
        for (const QByteArray& row : kRowsLeftOut)
            if (lines[i].startsWith(row)) {
                lines.removeAt(i);
                ++leftOut;
            }
    ASSERT_EQ(leftOut, 2) << "the whole file holds rows 2 and 5";
    const QString cut = tmp.filePath(QStringLiteral("cut.cfg"));
    ASSERT_NO_FATAL_FAILURE(writeFile(cut, lines.join('\n')));

    dialogs->messages.clear();
    ASSERT_NO_FATAL_FAILURE(open(cut));
    ASSERT_EQ(dialogs->messages.size(), 1u) << qPrintable(messageTexts().join('|'));
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
    const QString& text = dialogs->messages[0].text;
    EXPECT_TRUE(text.startsWith(QLatin1String("The file lacks 16 of the "))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String("earlier version"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String("The settings it lacks are not downloaded"))) << qPrintable(text);

    // The meter's own values of the registers the file lacks stay as they are.
    for (const QString& reg : kTextsLeftOut) sim.setRegister(reg, QStringLiteral("own ") + reg);
    for (int reg = kFirstNumberLeftOut; reg <= kLastNumberLeftOut; ++reg)
        sim.setRegister(reg, QString::number(900 + reg));
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(settle());
    auto* pages = control<platform::PageControl>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    pages->setActivePageIndex(0);
    dialogs->messages.clear();
    sim.clearTraffic();
    frame->Download(nullptr);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('|'));

    const QList<QByteArray> received = testsupport::windowCommands(sim.commands());
    EXPECT_TRUE(received.contains("SWA," + sim.registerValue("A").toLatin1() + '*'))
        << "the settings the file holds are downloaded";
    for (const QByteArray& command : received) {
        for (const QString& reg : kTextsLeftOut)
            EXPECT_FALSE(command.startsWith("SW" + reg.toLatin1() + ',')) << command.constData();
        for (int reg = kFirstNumberLeftOut; reg <= kLastNumberLeftOut; ++reg)
            EXPECT_FALSE(command.startsWith("SW" + QByteArray::number(reg) + ',')) << command.constData();
    }
    for (const QString& reg : kTextsLeftOut) EXPECT_EQ(sim.registerValue(reg), QStringLiteral("own ") + reg);
    for (int reg = kFirstNumberLeftOut; reg <= kLastNumberLeftOut; ++reg)
        EXPECT_EQ(sim.registerValue(reg), QString::number(900 + reg));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// A file cut in the middle of a line (the first bytes of a saved file): the cell the cut ends
// is not taken, and it counts among the settings the file lacks, as the cells after it do;
// the whole cells before it on its line are taken.
TEST_P(PluginFileLackingSettings, AFileCutInTheMiddleOfALineLacksTheCutCell) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    const QString whole = tmp.filePath(QStringLiteral("whole.cfg"));
    ASSERT_NO_FATAL_FAILURE(save(whole));
    const QByteArray saved = readFile(whole);

    // Row 5 (registers 8 to 15, settings of every model): the cut falls inside its first
    // cell of two or more characters.
    const qsizetype rowStart = saved.indexOf("\n5,") + 1;
    ASSERT_GT(rowStart, 0);
    const QList<QByteArray> cells = saved.mid(rowStart, saved.indexOf('\r', rowStart) - rowStart).split(',');
    ASSERT_EQ(cells.size(), 9) << "the row number and eight cells";
    int column = 0;
    while (column < 8 && cells[column + 1].size() < 2) ++column;
    ASSERT_LT(column, 8) << "row 5 holds a value of two characters or more";
    qsizetype cutAt = rowStart + 2;  // past "5,"
    for (int c = 0; c < column; ++c) cutAt += cells[c + 1].size() + 1;
    const QByteArray part = cells[column + 1].left(1);

    const auto lacking = [&](const QByteArray& bytes) {
        const QString path = tmp.filePath(QStringLiteral("cut.cfg"));
        writeFile(path, bytes);
        dialogs->messages.clear();
        open(path);
        if (dialogs->messages.size() != 1u) {
            ADD_FAILURE() << qPrintable(messageTexts().join('|'));
            return -1;
        }
        const QString& text = dialogs->messages[0].text;
        EXPECT_TRUE(text.startsWith(QLatin1String("The file lacks "))) << qPrintable(text);
        return text.section(QLatin1Char(' '), 3, 3).toInt();
    };
    // Cut at the start of the row, and inside its cell.
    const int beforeRow = lacking(saved.left(rowStart));
    ASSERT_GT(beforeRow, 8);
    const QByteArray cutFile = saved.left(cutAt) + part;
    ASSERT_TRUE(cutFile.endsWith("," + part)) << cutFile.right(40).constData();
    // The whole cells before the cut are taken; the cut one counts among those the file lacks.
    EXPECT_EQ(lacking(cutFile), beforeRow - column);

    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace plugintest
