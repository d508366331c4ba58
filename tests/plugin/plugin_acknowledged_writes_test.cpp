// A write that the window sends without a read-back (the brightness bar, a download's closing
// write of register 160) is what the meter holds once the meter has answered it: the register
// image keeps it, so a configuration saved afterwards, and a Download of it, hold the value
// the meter acknowledged rather than the one it had before.
#include <gtest/gtest.h>

#include <QFile>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

class PluginAcknowledgedWrites : public plugintest::EndToEndTest {
  protected:
    PluginAcknowledgedWrites() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QStringLiteral("tests/support/maps/cedar.map"));
    }

    // File, Save with the first page in view; the cells of the saved file.
    std::map<int, QString> save(const QString& name) {
        const QString path = tmp.filePath(name);
        saveFile(path);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return plugintest::configurationCells(f.readAll());
    }
};

TEST_F(PluginAcknowledgedWrites, SavedFileAndDownloadHoldWhatTheMeterAcknowledged) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_EQ(sim.registerValue(148), "5");

    // One step of the brightness bar: written with no read-back.
    sim.clearTraffic();
    child()->PageControl1->userSelect(0);
    child()->TrackBar1->setPosition(6);
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_EQ(testsupport::windowCommands(sim.commands()), QList<QByteArray>({"SW148,6*"}));
    ASSERT_EQ(sim.registerValue(148), "6");
    EXPECT_EQ(save(QStringLiteral("bright.cfg"))[148 + 32], "6");

    // A Download writes the brightness the meter holds, and ends with the write that clears
    // the download's flag in register 160: a save right after holds that value too.
    ASSERT_NO_FATAL_FAILURE(downloadFromPage(1));
    EXPECT_TRUE(wrote("SW148,6*"));
    EXPECT_FALSE(wrote("SW148,5*"));
    const QList<QByteArray> written = writes();
    ASSERT_FALSE(written.isEmpty());
    ASSERT_TRUE(written.back().startsWith("SW160,")) << written.back().constData();
    const QString flags = sim.registerValue(160);
    EXPECT_EQ(written.back(), "SW160," + flags.toLatin1() + '*');
    EXPECT_EQ(save(QStringLiteral("downloaded.cfg"))[160 + 32], flags);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
