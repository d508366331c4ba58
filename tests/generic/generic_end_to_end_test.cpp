// The generic plug-in end to end: the real program window on a copy of the build tree's
// settings (which map the simulated meter of a model no other plug-in knows to libDefault.so)
// uploads the meter, goes live, polls its live values without writing, shows the map's values
// on its pages, downloads without touching the registers it must not write, and renders every
// page to <build>/pages/Default/<page index>-<caption>.png for people to look at.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>

#include "plugin/generic/generic_child.h"
#include "tests/plugin/end_to_end_fixture.h"
#include "tests/support/polls.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::buildDir;
using plugintest::readControl;
using plugintest::Shown;
using plugintest::sourcePath;

constexpr double kPollTimeScale = 0.5;
constexpr int kPollCycles = 5;  // each read of the cycle goes out this often

class GenericEndToEnd : public plugintest::EndToEndTest {
  protected:
    GenericEndToEnd() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QStringLiteral("tests/support/maps/default.map"));
    }

    generic::TChild* window() const { return dynamic_cast<generic::TChild*>(childForm()); }

    // The read-all the first reply queues, in order.
    static QList<QByteArray> readAll() {
        QList<QByteArray> out;
        const auto read = [&out](int from, int to) {
            for (int r = from; r <= to; ++r) out << "SR" + QByteArray::number(r) + '*';
        };
        for (char c = 'A'; c <= 'X'; ++c) out << QByteArray("SR") + c + '*';
        out << "SR142*"
            << "SR193*"
            << "SR225*";
        read(199, 205);
        read(142, 147);
        read(170, 184);
        for (int r = 1; r <= 729; ++r)
            if (r != 722 && r != 727) out << "SR" + QByteArray::number(r) + '*';
        read(2049, 2144);
        return out;
    }

    // Connects and uploads: the identification, the window's one read, then its read-all.
    void upload() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        const int expected = 3 + int(readAll().size());
        ASSERT_TRUE(metersim::MeterSim::waitUntil(
            [&] { return sim.commandCount() >= expected && frame->SendQueueCount() == 0; }, 60000))
            << sim.commandCount() << " of " << expected << " commands";
        metersim::MeterSim::pump(100);
    }

    QString shows(const char* name, Shown what) const {
        auto* c = control<platform::Component>(QLatin1String(name));
        return c ? readControl(c, what) : QStringLiteral("<no control %1>").arg(QLatin1String(name));
    }
};

// A caption as a file name: "Display Settings" gives "Display_Settings".
QString fileNameOf(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral(" and "));
    caption.remove(QLatin1Char('&'));
    caption.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return caption;
}

TEST_F(GenericEndToEnd, UploadReadsTheAddressThenTheReadAllAndGoesLiveWithTheMapsValues) {
    ASSERT_NO_FATAL_FAILURE(upload());
    EXPECT_TRUE(frame->LoadedPackage.endsWith("/libDefault.so")) << qPrintable(frame->LoadedPackage);
    // Exactly one command after the window opened; its reply queued the read-all, and nothing
    // else went to the meter.
    const QList<QByteArray> expected = QList<QByteArray>{"SR153*", "SR154*", "SR150*"} + readAll();
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), expected);
    generic::TChild* child = window();
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_TRUE(child->EditHandlersAttached());
    EXPECT_EQ(child->VersionNumber, 203);
    EXPECT_EQ(childWindow()->windowTitle(), "G5-SIM  2.03");

    const struct {
        const char* control;
        Shown what;
        const char* expected;
    } pages[] = {
        {"TrackBar1", Shown::Position, "5"},
        {"Image6", Shown::Visible, "1"},
        {"Image5", Shown::Visible, "0"},
        {"Image4", Shown::Visible, "1"},
        {"Label273", Shown::Enabled, "1"},
        {"Label278", Shown::Enabled, "0"},
        {"Label276", Shown::Enabled, "1"},
        {"Label5", Shown::Caption, "1000"},
        {"Label10", Shown::Caption, "6000"},
        {"Label35", Shown::Caption, "Quarnel Corvane\n\rLevel report"},
        {"Label17", Shown::Caption, "102"},
        {"Label1", Shown::Caption, "112"},
        {"ComboBox79", Shown::Item, "1"},
        {"ComboBox2", Shown::Text, "Channel 1"},
        {"CheckBox112", Shown::Checked, "1"},
        {"CheckBox113", Shown::Checked, "0"},
        {"CheckBox119", Shown::Checked, "1"},
        {"CheckBox118", Shown::Checked, "1"},
        {"Label23", Shown::Caption, "12"},
        {"Label60", Shown::Caption, "1.5000"},
        {"Label67", Shown::Caption, "-20"},
        {"Label94", Shown::Caption, "9000"},
        {"ComboBox9", Shown::Text, "Channel 4"},
        {"ComboBox10", Shown::Text, "Register: 7"},
        {"Label272", Shown::Caption, "10:15:30"},
        {"Label275", Shown::Caption, "Friday, 12 Jun 2026"},
        {"Label248", Shown::Caption, "2624"},
        {"Label355", Shown::Caption, "1235"},
        {"Panel15", Shown::Enabled, "1"},
    };
    for (const auto& p : pages) EXPECT_EQ(shows(p.control, p.what), p.expected) << p.control;
    EXPECT_EQ(child->StringGrid3->Cell(1, 2), "200");
    EXPECT_EQ(child->StringGrid3->Cell(2, 2), "230");
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(GenericEndToEnd, PollingWritesNothingAndRendersEveryPage) {
    ASSERT_NO_FATAL_FAILURE(upload());
    QWidget* shown = childWindow();
    ASSERT_NE(shown, nullptr);
    QTabBar* tabs = shown->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 7);

    // The user ticks every "Current Value" box; the window polls, cycle after cycle.
    platform::Timer::setTimeScale(kPollTimeScale);
    sim.clearTraffic();
    const char* boxes[] = {"CheckBox7",  "CheckBox8",  "CheckBox9",  "CheckBox10", "CheckBox12",
                           "CheckBox13", "CheckBox14", "CheckBox15", "CheckBox1",  "CheckBox3"};
    for (const char* name : boxes) {
        auto* box = control<platform::CheckBox>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        box->Click();
    }
    const QList<QByteArray> cycle = {"SR2*",  "SR3*",  "SR4*",  "SR5*",  "SR39*",  "SR40*",
                                     "SR16*", "SR17*", "SR12*", "SR13*", "SR163*", "SR152*"};
    EXPECT_TRUE(testsupport::waitUntilPolled(sim, cycle, kPollCycles));
    platform::Timer::setTimeScale(1.0);
    QMap<QByteArray, int> times;
    for (const QByteArray& c : testsupport::windowCommands(sim.commands())) {
        EXPECT_TRUE(c.startsWith("SR")) << c.constData();
        ++times[c];
    }
    for (const QByteArray& read : cycle)
        EXPECT_GE(times.value(read), kPollCycles) << read.constData() << " was polled too seldom";
    EXPECT_EQ(times.value("SR151*"), 0);
    EXPECT_EQ(times.value("SR148*"), 0);
    EXPECT_EQ(shows("Label107", Shown::Caption), "12345");
    EXPECT_EQ(shows("Label20", Shown::Caption), "13000");
    EXPECT_EQ(shows("Label115", Shown::Caption), "99000");
    EXPECT_EQ(shows("Label91", Shown::Enabled), "1");
    EXPECT_EQ(shows("Label89", Shown::Enabled), "0");

    // Every page at the window's 800 x 600 design size.
    QMdiSubWindow* sub = subWindow();
    QDir folder(buildDir() + QStringLiteral("/pages/Default"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const QFileInfo& old : folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files))
        QFile::remove(old.filePath());
    const QSize designSize(800, 600);
    sub->resize(sub->size() + designSize - shown->size());
    QApplication::processEvents();
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        tabs->setCurrentIndex(i);
        metersim::MeterSim::pump(20);
        const QString path =
            folder.filePath(QStringLiteral("%1-%2.png").arg(i).arg(fileNameOf(tabs->tabText(i))));
        ASSERT_TRUE(shown->grab().toImage().save(path));
        EXPECT_FALSE(QImage(path).isNull());
    }
    EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), 7);
    ASSERT_TRUE(metersim::MeterSim::waitUntil([&] { return frame->SendQueueCount() == 0; }, 10000));
    metersim::MeterSim::pump(50);
    EXPECT_EQ(writes(), QList<QByteArray>());
}

TEST_F(GenericEndToEnd, DownloadWritesTheConfigurationButNeverTheRegistersItMustKeep) {
    ASSERT_NO_FATAL_FAILURE(upload());
    generic::TChild* child = window();
    ASSERT_NE(child, nullptr);
    child->PageControl1->userSelect(1);
    sim.clearTraffic();
    frame->Download(nullptr);
    ASSERT_TRUE(metersim::MeterSim::waitUntil(
        [&] { return sim.commandCount() > 48 && frame->SendQueueCount() == 0; }, 60000));
    metersim::MeterSim::pump(100);
    QSet<int> written;
    int letters = 0;
    for (const QByteArray& c : writes()) {
        const QByteArray reg = c.mid(2, c.indexOf(',') - 2);
        if (reg.size() == 1 && reg[0] >= 'A' && reg[0] <= 'X')
            ++letters;
        else
            written.insert(reg.toInt());
    }
    EXPECT_EQ(letters, 24);
    for (int r : {153, 154, 213, 214, 215, 216, 217, 218, 219, 722, 727})
        EXPECT_FALSE(written.contains(r)) << "SW" << r;
    for (int r = 731; r <= 770; ++r) EXPECT_FALSE(written.contains(r)) << "SW" << r;
    for (int r : {6, 24, 130, 150, 170, 257, 705, 707, 711}) EXPECT_TRUE(written.contains(r)) << "SW" << r;
    // The meter's print string went back whole.
    EXPECT_EQ(sim.registerValue(QStringLiteral("X")), "Quarnel Corvane\r\nLevel report");
}

// A download whose register 149 sets the meter to another baud rate and parity: the port
// follows the meter at once, with no reply timeout and no hunt, and the meter holds the
// configuration at its new setting.
TEST_F(GenericEndToEnd, ADownloadAcrossABaudAndParityChangeFollowsTheMeterAtOnce) {
    ASSERT_NO_FATAL_FAILURE(upload());
    generic::TChild* child = window();
    ASSERT_NE(child, nullptr);
    child->PageControl1->userSelect(1);
    // Each download answers at the setting the one before left, none left unanswered.
    for (const plugintest::SerialChange& c : plugintest::kSerialChanges) {
        SCOPED_TRACE(c.value);
        child->StringGrid1->setCell((149 + 32) % 8, (149 + 32) / 8, QString::fromLatin1(c.value));
        ASSERT_TRUE(downloadFollowingTheMeter()) << "the meter was lost: " << sim.resyncCount() << " resyncs";
        expectBothAtTheSetting(c);
        EXPECT_EQ(sim.registerValue(150), child->StringGrid1->Cell((150 + 32) % 8, (150 + 32) / 8));
        EXPECT_EQ(sim.registerValue(QStringLiteral("X")), "Quarnel Corvane\r\nLevel report");
        EXPECT_TRUE(dialogs->messages.empty());
    }
}

}  // namespace
