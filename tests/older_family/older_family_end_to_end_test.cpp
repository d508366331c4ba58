// Alder and Birch end to end: the real program window, run on the build tree's settings,
// loads the model's module for its simulated meter, reads the meter with the family's initial
// read, goes live at index 770 without a beep, polls the Display page's live values (each read
// five times) without writing to the meter, and renders every page to
// <build>/pages/<Name>/<page index>-<caption>.png for people to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <functional>
#include <ostream>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "plugin/older_family/older_child.h"
#include "tests/plugin/end_to_end_fixture.h"
#include "tests/support/polls.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::buildDir;
using plugintest::sourcePath;

struct Deliverable {
    const char* name;
    const char* map;
};

void PrintTo(const Deliverable& d, std::ostream* os) {
    *os << d.name;
}

const Deliverable kDeliverables[] = {{"Alder", "tests/support/maps/alder.map"},
                                     {"Birch", "tests/support/maps/birch.map"}};

// The initial read as the meter receives it, after the host's identification.
QList<QByteArray> familyRead() {
    QList<QByteArray> read{"SR153*", "SR154*"};
    auto reads = [&read](int from, int to) {
        for (int r = from; r <= to; ++r) read << "SR" + QByteArray::number(r) + '*';
    };
    for (char c = 'A'; c <= 'X'; ++c) read << QByteArray("SR") + c + '*';
    read << "SR142*"
         << "SR193*"
         << "SR225*";
    reads(199, 205);
    reads(142, 147);
    reads(170, 184);
    for (int r = 1; r <= 779; ++r)
        if (r != 722 && r != 727) read << "SR" + QByteArray::number(r) + '*';
    reads(2049, 2144);
    return read;
}

// A caption as a file name: "Clock && Data Logging" gives "Clock_and_Data_Logging".
QString fileNameOf(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral(" and "));
    caption.remove(QLatin1Char('&'));
    caption.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return caption;
}

constexpr double kPollTimeScale = 0.5;
constexpr int kPollCycles = 5;  // each read of the cycle goes out this often

class OlderFamilyEndToEnd : public plugintest::EndToEndTest,
                            public ::testing::WithParamInterface<Deliverable> {
  protected:
    OlderFamilyEndToEnd() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }
    older_family::TChild* window() const { return static_cast<older_family::TChild*>(childForm()); }

    // Connect, Upload, and every command of the initial read answered.
    void uploadAll() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        ASSERT_TRUE(
            waitFor([&] { return sim.commandCount() >= 930 && frame->SendQueueCount() == 0; }, 60000));
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(window()->DataLoaded);
    }
    // The commands the meter receives for a user's action once everything is answered.
    QList<QByteArray> commandsFor(const std::function<void()>& act) {
        sim.clearTraffic();
        act();
        settle();
        return testsupport::windowCommands(sim.commands());
    }
    // File, Save with the Display page shown.
    void save(const QString& path) {
        window()->PageControl1->userSelect(0);
        metersim::MeterSim::pump(20);
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
    }
    // The user's Download with the page shown: what the window sent after the host's check of
    // the meter's model and version.
    QList<QByteArray> download(int page = 0) {
        window()->PageControl1->userSelect(page);
        metersim::MeterSim::pump(20);
        QList<QByteArray> sent = commandsFor([this] { frame->Download(nullptr); });
        EXPECT_EQ(sent.mid(0, 2), (QList<QByteArray>{"SR153*", "SR154*"}));
        return sent.mid(2);
    }
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return f.readAll();
    }
};

TEST_P(OlderFamilyEndToEnd, UploadsGoesLiveWithoutABeepPollsWithoutWritingAndRendersEveryPage) {
    const QString name = QLatin1String(GetParam().name);
    const QString model = sim.registerValue(153);
    const QString version = sim.registerValue(154);
    const int beeps = platform::beepCount();

    // Connect and Upload: the host identifies the meter and loads the model's module.
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
    EXPECT_TRUE(frame->LoadedPackage.endsWith("/lib" + name + ".so")) << qPrintable(frame->LoadedPackage);
    QMdiSubWindow* sub = subWindow();
    ASSERT_NE(sub, nullptr);
    QWidget* shown = sub->widget();
    // The family's modules do not print: the host keeps Print off.
    EXPECT_EQ(frame->_PrintPage, nullptr);
    EXPECT_FALSE(frame->Print1->Enabled());

    // The meter receives the identification and then exactly the family's initial read.
    const QList<QByteArray> expected = familyRead();
    ASSERT_EQ(expected.size(), 930);
    ASSERT_TRUE(
        waitFor([&] { return sim.commandCount() >= expected.size() && frame->SendQueueCount() == 0; }, 60000))
        << sim.commandCount() << " of " << expected.size() << " commands";
    metersim::MeterSim::pump(100);
    const QList<QByteArray> received = testsupport::windowCommands(sim.commands());
    EXPECT_EQ(received.mid(0, expected.size()), expected);
    for (const QByteArray& c : received.mid(expected.size()))
        EXPECT_TRUE(c.startsWith("SR")) << c.constData() << " after the initial read";

    // Live at index 770, the backlog shown, and no beep.
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->DataLoaded);
    EXPECT_EQ(window()->ReplyQueue->Count(), 0);
    EXPECT_EQ(platform::beepCount(), beeps);
    EXPECT_EQ(shown->windowTitle(), model + "  " + version);
    EXPECT_EQ(window()->StringGrid1->Cell(185 % 8, 185 / 8), model);
    EXPECT_EQ(window()->StringGrid1->Cell(186 % 8, 186 / 8), version);

    // The Display page: the user ticks every live value and comes back to the page.
    QTabBar* tabs = shown->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QList<QByteArray> ticked;
    const struct {
        const char* box;
        const char* read;
    } polled[] = {{"CheckBox7", "SR2*"},   {"CheckBox8", "SR3*"},   {"CheckBox9", "SR4*"},
                  {"CheckBox10", "SR5*"},  {"CheckBox12", "SR39*"}, {"CheckBox13", "SR40*"},
                  {"CheckBox14", "SR16*"}, {"CheckBox15", "SR17*"}};
    platform::Timer::setTimeScale(kPollTimeScale);
    sim.clearTraffic();
    tabs->setCurrentIndex(1);
    for (const auto& p : polled) {
        auto* box = control<platform::CheckBox>(p.box);
        ASSERT_NE(box, nullptr) << p.box;
        box->setChecked(true);
        ticked << p.read;
    }
    tabs->setCurrentIndex(0);
    const QList<QByteArray> cycle = ticked + QList<QByteArray>{"SR163*", "SR152*"};
    EXPECT_TRUE(testsupport::waitUntilPolled(sim, cycle, kPollCycles));
    tabs->setCurrentIndex(1);
    platform::Timer::setTimeScale(1.0);
    QMap<QByteArray, int> times;
    for (const QByteArray& c : testsupport::windowCommands(sim.commands())) {
        EXPECT_TRUE(c.startsWith("SR")) << c.constData();
        ++times[c];
    }
    for (const QByteArray& read : cycle)
        EXPECT_GE(times.value(read), kPollCycles) << read.constData() << " was polled too seldom";
    EXPECT_EQ(times.value("SR148*"), 0) << "the family's poll reads no brightness";
    EXPECT_EQ(times.value("SR151*"), 0) << "the family's poll reads no buttons";

    // Every page at the window's 800 x 600 design size, as a user's tab click shows it.
    QDir folder(buildDir() + QStringLiteral("/pages/") + name);
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const QFileInfo& old : folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files))
        QFile::remove(old.filePath());
    const QSize designSize(800, 600);
    sub->resize(sub->size() + designSize - shown->size());
    QApplication::processEvents();
    ASSERT_EQ(tabs->count(), 16);
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        tabs->setCurrentIndex(i);
        metersim::MeterSim::pump(20);
        const QString path =
            folder.filePath(QStringLiteral("%1-%2.png").arg(i).arg(fileNameOf(tabs->tabText(i))));
        ASSERT_TRUE(shown->grab().toImage().save(path));
        EXPECT_FALSE(QImage(path).isNull()) << path.toStdString();
    }

    // Whatever the window read, polled or showed, nothing was written to the meter.
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 10000));
    metersim::MeterSim::pump(50);
    for (const QByteArray& c : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(c.startsWith("SW")) << c.constData();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

TEST_P(OlderFamilyEndToEnd, AConfigurationFileOpenedOfflineFillsTheImageWithItsCellsAndNoOthers) {
    const QString model = sim.registerValue(153);
    const QString version = sim.registerValue(154);
    // The meter clock's cells at their roll-over values: showing them reads the next register
    // of the clock, answered at once from the image, and the file still opens.
    const std::map<int, QString> first{{0, "Tank 1"}, {23, "Line 1\aLine 2"},
                                       {37, "5"},     {180, "3"},
                                       {185, model},  {186, version},
                                       {245, "0"},    {246, "0"},
                                       {247, "0"},    {248, "31"},
                                       {250, "12"},   {251, "24"},
                                       {770, "0"},    {801, "400"}};
    const std::map<int, QString> second{{0, "Tank 9"}, {185, model}, {186, version}, {770, "0"}, {790, "7"}};
    const QString firstPath = tmp.filePath(QStringLiteral("first.cfg"));
    const QString secondPath = tmp.filePath(QStringLiteral("second.cfg"));
    for (const auto& [path, cells] : {std::make_pair(firstPath, first), std::make_pair(secondPath, second)}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plugintest::configurationFile(model, version, "A note", cells));
    }
    for (const auto& [path, cells] : {std::make_pair(firstPath, first), std::make_pair(secondPath, second)}) {
        SCOPED_TRACE(path.toStdString());
        const int beeps = platform::beepCount();
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
        const int last = cells.rbegin()->first;
        const QString lastValue = cells.rbegin()->second;
        ASSERT_TRUE(waitFor(
            [&] { return window() && window()->StringGrid1->Cell(last % 8, last / 8) == lastValue; }, 10000));
        metersim::MeterSim::pump(50);
        EXPECT_TRUE(window()->DataLoaded);
        EXPECT_EQ(platform::beepCount(), beeps);
        // Every cell is the file's: what the window showed wrote nothing into the image.
        for (int index = 0; index < 5600; ++index) {
            const auto it = cells.find(index);
            QString expected = it == cells.end() ? QString() : it->second;
            expected.replace(QChar(7), QStringLiteral("\n\r"));
            ASSERT_EQ(window()->StringGrid1->Cell(index % 8, index / 8), expected) << "index " << index;
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// File, Save from the meter's window; the file opens with no port and saves again byte for
// byte; Download writes the letter registers first, then every numeric register that holds a
// value, never the identity, log or clock registers nor any above 770, and the opened file
// downloads exactly what the meter's own window downloaded.
TEST_P(OlderFamilyEndToEnd, ASavedFileOpensSavesAgainByteForByteAndDownloadsAsTheMeterImage) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    const QByteArray model = sim.registerValue(153).toLatin1();
    const QByteArray version = sim.registerValue(154).toLatin1();
    const QString first = tmp.filePath(QStringLiteral("meter.cfg"));
    const QString second = tmp.filePath(QStringLiteral("again.cfg"));
    ASSERT_NO_FATAL_FAILURE(save(first));
    const QByteArray saved = fileBytes(first);
    EXPECT_TRUE(saved.startsWith("Quarnel " + model + "  " + version + "  Configuration \r\n"))
        << saved.left(80).constData();
    EXPECT_TRUE(saved.contains("\r\nDATA START\r\n"));

    const QList<QByteArray> live = download();
    ASSERT_GT(live.size(), 48);
    for (int i = 0; i < 24; ++i) {
        const QByteArray letter(1, char('A' + i));
        EXPECT_TRUE(live[2 * i].startsWith("SW" + letter + ",")) << live[2 * i].constData();
        EXPECT_EQ(live[2 * i + 1], "SR" + letter + "*");
    }
    int numericWrites = 0;
    for (int i = 48; i < live.size(); ++i) {
        const QByteArray& c = live[i];
        if (!c.startsWith("SW")) continue;
        ++numericWrites;
        const int reg = c.mid(2, c.indexOf(',') - 2).toInt();
        EXPECT_TRUE(reg >= 1 && reg <= 770) << c.constData();
        EXPECT_FALSE(reg == 153 || reg == 154 || reg == 722 || reg == 727) << c.constData();
        EXPECT_FALSE(reg >= 213 && reg <= 219) << c.constData() << " would set the meter's clock back";
        EXPECT_FALSE(c.endsWith(",*")) << c.constData() << ": an empty numeric cell was written";
        ASSERT_LT(i + 1, live.size());
        EXPECT_EQ(live[i + 1], "SR" + QByteArray::number(reg) + "*");
    }
    int filled = 0;
    for (int reg = 1; reg <= 770; ++reg) {
        if (reg == 153 || reg == 154 || reg == 722 || reg == 727 || (reg >= 213 && reg <= 219)) continue;
        const int index = reg + 32;
        if (!window()->StringGrid1->Cell(index % 8, index / 8).isEmpty()) ++filled;
    }
    EXPECT_EQ(numericWrites, filled);
    EXPECT_GT(numericWrites, 300);

    dialogs->openAnswers.push_back(first);
    frame->Open1Click(nullptr);
    ASSERT_FALSE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return window() && window()->DataLoaded; }, 10000));
    metersim::MeterSim::pump(50);
    sim.clearTraffic();
    ASSERT_NO_FATAL_FAILURE(save(second));
    EXPECT_EQ(fileBytes(second), saved);
    metersim::MeterSim::pump(50);
    EXPECT_EQ(sim.commandCount(), 0) << "nothing went to the meter";

    ASSERT_NO_FATAL_FAILURE(connect());
    const QList<QByteArray> reopened = download();
    EXPECT_EQ(reopened, live);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// On the "Linearization" page the user's edit of a table point is what Download sends; the
// table is chosen in the table dialog unless the meter has one fixed table.
TEST_P(OlderFamilyEndToEnd, AnEditedTablePointIsWhatTheTableDownloadSends) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    window()->PageControl1->userSelect(9);
    window()->StringGrid3->setCell(1, 4, QStringLiteral("4321"));
    dialogs->onModal = [](platform::Form& form) {
        auto* box = dynamic_cast<platform::CheckBox*>(form.FindComponent(QStringLiteral("CheckBox1")));
        auto* ok = dynamic_cast<platform::Button*>(form.FindComponent(QStringLiteral("Button1")));
        if (box && ok) {
            box->Click();
            ok->Click();
        }
        return 0;
    };
    const bool single = window()->SingleTable;
    const QList<QByteArray> sent = download(9);
    if (single)
        EXPECT_TRUE(dialogs->modalForms.empty());
    else
        EXPECT_EQ(dialogs->modalForms, std::vector<QString>{"TDLGForm"});
    const QList<QByteArray> table = sent.mid(0, 4);
    ASSERT_EQ(table.size(), 4);
    EXPECT_TRUE(table[0].startsWith("SW711,")) << table[0].constData();
    EXPECT_EQ(table[1], "SR711*");
    EXPECT_TRUE(table[2].startsWith("SW715,")) << table[2].constData();
    EXPECT_EQ(table[3], "SR715*");
    EXPECT_EQ(sent.size(), 4 + 128);
    const qsizetype at = sent.indexOf("SW261,4321*");
    ASSERT_GE(at, 0) << "the edited point was not sent";
    EXPECT_EQ(sent.value(at + 1), "SR261*");
    for (const QByteArray& c : sent) {
        if (!c.startsWith("SW")) continue;
        const int reg = c.mid(2, c.indexOf(',') - 2).toInt();
        EXPECT_TRUE(reg == 711 || reg == 715 || (reg >= 257 && reg <= 320)) << c.constData();
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyEndToEnd, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<Deliverable>& info) {
                             return std::string(info.param.name);
                         });

// A download whose register 149 sets the meter to another baud rate and parity: the port
// follows the meter at once, with no reply timeout and no hunt, and the meter holds the
// configuration at its new setting.
TEST_P(OlderFamilyEndToEnd, ADownloadAcrossABaudAndParityChangeFollowsTheMeterAtOnce) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    window()->PageControl1->userSelect(0);
    // Each download answers at the setting the one before left, none left unanswered.
    for (const plugintest::SerialChange& c : plugintest::kSerialChanges) {
        SCOPED_TRACE(c.value);
        window()->StringGrid1->setCell((149 + 32) % 8, (149 + 32) / 8, QString::fromLatin1(c.value));
        ASSERT_TRUE(downloadFollowingTheMeter()) << "the meter was lost: " << sim.resyncCount() << " resyncs";
        expectBothAtTheSetting(c);
        for (int reg = 1; reg <= 770; ++reg) {
            if (reg == 153 || reg == 154 || reg == 722 || reg == 727 || (reg >= 213 && reg <= 219)) continue;
            const QString cell = window()->StringGrid1->Cell((reg + 32) % 8, (reg + 32) / 8);
            if (!cell.isEmpty()) {
                EXPECT_EQ(sim.registerValue(reg), cell) << reg;
            }
        }
        EXPECT_TRUE(dialogs->messages.empty());
    }
}

// Birch has no macro pages: File, Save on its "Macro Control" page is refused, the host says
// so, and no file is left behind.
class OlderFamilyBirchEndToEnd : public OlderFamilyEndToEnd {};

TEST_P(OlderFamilyBirchEndToEnd, SavingTheMacroControlPageLeavesNoFileAndSaysSo) {
    const QString model = sim.registerValue(153);
    const QString version = sim.registerValue(154);
    const QString config = tmp.filePath(QStringLiteral("birch.cfg"));
    {
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plugintest::configurationFile(model, version, "", {{0, "Tank 1"}, {770, "0"}}));
    }
    dialogs->openAnswers.push_back(config);
    frame->Open1Click(nullptr);
    ASSERT_TRUE(waitFor([&] { return window() && window()->DataLoaded; }, 10000));
    window()->PageControl1->userSelect(12);
    const QString path = tmp.filePath(QStringLiteral("macro.txt"));
    dialogs->saveAnswers.push_back(path);
    frame->Save1Click(nullptr);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(errors, QStringList{"The \"Macro Control\" page has nothing to save."});
    // No half-written file is left behind either.
    EXPECT_EQ(QDir(tmp.path()).entryList({"*macro*"}, QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(BirchOnly, OlderFamilyBirchEndToEnd, ::testing::Values(kDeliverables[1]),
                         [](const ::testing::TestParamInfo<Deliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
