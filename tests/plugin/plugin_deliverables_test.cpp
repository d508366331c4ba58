// Every deliverable of series C, H, L and M end to end, one row each: the real program window,
// run on the build tree's settings, loads the deliverable's module for its simulated meter,
// reads the meter with the deliverable's initial read, polls the live values of the Display
// page as a user ticking every "Current Value" box would, and never writes to the meter. Each
// page of the window is then rendered to <build>/pages/<Name>/<page index>-<caption>.png for
// people to look at (the test checks that each page renders, not what it looks like).
// A new deliverable is one more row in tests/plugin/all_deliverables.h.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <optional>
#include <ostream>
#include <vector>

#include "all_deliverables.h"
#include "end_to_end_fixture.h"
#include "plugin/core/profile.h"
#include "tests/support/polls.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::AnyDeliverable;

// The deliverables of series C, H, L and M: the rows of the table of every deliverable that
// are built on the series window (the older family and the generic plug-in have suites of
// their own).
std::vector<AnyDeliverable> seriesDeliverables() {
    std::vector<AnyDeliverable> out;
    for (const AnyDeliverable& d : plugintest::kAllDeliverables)
        if (d.family == plugintest::Family::Series) out.push_back(d);
    return out;
}

using plugintest::buildDir;
using plugintest::sourcePath;

// A caption as a file name: "Data Logging && Printing" gives "Data_Logging_and_Printing".
QString fileNameOf(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral(" and "));
    caption.remove(QLatin1Char('&'));
    caption.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    while (caption.startsWith(QLatin1Char('_'))) caption.remove(0, 1);
    while (caption.endsWith(QLatin1Char('_'))) caption.chop(1);
    return caption;
}

// The number of distinct colours in the picture, counted up to a few.
int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < 8; y += 3)
        for (int x = 0; x < image.width() && seen.size() < 8; x += 3) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// The window polls its live values every 500 ms, on the platform timers' half time scale
// here; the test waits until every read of the cycle has gone out five times.
constexpr double kPollTimeScale = 0.5;
constexpr int kPollCycles = 5;

// The program runs on a copy of the build tree's own settings (they map each deliverable's
// simulated meter to its module); the simulator runs on the deliverable's map.
class PluginDeliverables : public plugintest::EndToEndTest,
                           public ::testing::WithParamInterface<AnyDeliverable> {
  protected:
    PluginDeliverables() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }
};

TEST_P(PluginDeliverables, UploadsPollsWithoutWritingAndRendersEveryPage) {
    const AnyDeliverable& d = GetParam();
    const QString name = QLatin1String(d.name);
    const QString model = sim.registerValue(153);
    const QString version = sim.registerValue(154);
    ASSERT_FALSE(model.isEmpty());
    ASSERT_FALSE(version.isEmpty());
    const plugin::ModelProfile profile = plugin::loadModelProfile(sourcePath(d.profile));

    // Connect and Upload: the host identifies the meter and loads the deliverable's module. The
    // upload counts every command: a loaded machine's late reply must not be resent.
    std::optional<plugintest::SlowTimers> slow;
    slow.emplace();
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
    EXPECT_TRUE(frame->LoadedPackage.endsWith("/lib" + name + ".so")) << qPrintable(frame->LoadedPackage);
    QMdiSubWindow* sub = subWindow();
    ASSERT_NE(sub, nullptr);
    QWidget* window = sub->widget();

    // The meter receives the identification and then exactly the profile's initial read.
    QList<QByteArray> expected{"SR153*", "SR154*"};
    for (const QString& read : profile.initialReadCommands()) expected << read.toLatin1() + '*';
    ASSERT_TRUE(metersim::MeterSim::waitUntil(
        [&] {
            return testsupport::windowCommands(sim.commands()).size() >= expected.size() &&
                   frame->SendQueueCount() == 0;
        },
        60000))
        << sim.commandCount() << " of " << expected.size() << " commands";
    metersim::MeterSim::pump(50);
    slow.reset();
    // A meter with the custom programming option fitted is then asked for its macro program:
    // reads of the macro areas only (and Maple's reads of its bar's nominal point).
    const QList<QByteArray> received = testsupport::windowCommands(sim.commands());
    EXPECT_EQ(received.mid(0, expected.size()), expected);
    // Maple reads its bar's nominal point again after each range end it shows.
    const bool rereadsNominal =
        profile.pieces.bargraph && profile.codeLine == plugin::CodeLineKind::BaseModel;
    for (const QByteArray& c : received.mid(expected.size())) {
        if (rereadsNominal && c == "SR220*") continue;
        const int reg = c.startsWith("SR") ? c.mid(2, c.size() - 3).toInt() : -1;
        EXPECT_TRUE(reg >= 2049 && reg <= 6144) << c.constData() << " after the initial read";
    }
    EXPECT_EQ(window->windowTitle(), model + "  " + version);

    // The Display page: the user ticks every "Current Value" box and the window polls.
    QTabBar* tabs = window->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->currentIndex(), 0);
    QGroupBox* current = nullptr;
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->title() == QStringLiteral("Current Value")) current = g;
    ASSERT_NE(current, nullptr);
    const QList<QCheckBox*> boxes = current->findChildren<QCheckBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    platform::Timer::setTimeScale(kPollTimeScale);
    sim.clearTraffic();
    for (QCheckBox* box : boxes) {
        ASSERT_FALSE(box->isChecked()) << qPrintable(box->text());
        box->click();
        EXPECT_TRUE(box->isChecked()) << qPrintable(box->text());
    }
    EXPECT_TRUE(testsupport::waitUntilEveryCommandPolled(sim, boxes.size(), kPollCycles));
    platform::Timer::setTimeScale(1.0);
    // Only reads went out, cycle after cycle: each ticked box's value has a read of its own,
    // and every read of the cycle is repeated.
    const QList<QByteArray> polled = testsupport::windowCommands(sim.commands());
    QMap<QByteArray, int> times;
    for (const QByteArray& c : polled) {
        EXPECT_TRUE(c.startsWith("SR")) << c.constData();
        ++times[c];
    }
    EXPECT_GE(times.size(), boxes.size()) << polled.size() << " commands polled";
    for (auto it = times.cbegin(); it != times.cend(); ++it)
        EXPECT_GE(it.value(), kPollCycles) << it.key().constData() << " was polled too seldom";

    // Every page at the window's 800 x 600 design size, as a user's tab click shows it.
    QDir folder(buildDir() + QStringLiteral("/pages/") + name);
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const QFileInfo& old : folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files))
        QFile::remove(old.filePath());
    const QSize designSize(800, 600);
    sub->resize(sub->size() + designSize - window->size());
    QApplication::processEvents();
    ASSERT_EQ(window->size(), designSize);
    ASSERT_GT(tabs->count(), 1);
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        tabs->setCurrentIndex(i);
        metersim::MeterSim::pump(20);
        const QString path =
            folder.filePath(QStringLiteral("%1-%2.png").arg(i).arg(fileNameOf(tabs->tabText(i))));
        ASSERT_TRUE(window->grab().toImage().save(path));
        QImage written(path);
        ASSERT_FALSE(written.isNull()) << path.toStdString();
        EXPECT_EQ(written.size(), designSize);
        EXPECT_GT(colours(written), 1) << "a page of one flat colour: " << path.toStdString();
    }
    EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), tabs->count());

    // Whatever the window read, polled or showed, nothing was written to the meter.
    ASSERT_TRUE(metersim::MeterSim::waitUntil([&] { return frame->SendQueueCount() == 0; }, 10000));
    metersim::MeterSim::pump(50);
    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginDeliverables, ::testing::ValuesIn(seriesDeliverables()),
                         [](const ::testing::TestParamInfo<AnyDeliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
