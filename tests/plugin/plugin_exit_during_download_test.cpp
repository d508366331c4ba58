// File, Exit and the main window's close box while a Download is still writing the meter ask
// first: No lets the Download run on to its end; Yes stops it, with the meter's temporary
// settings put back (the series window's closing write of register 160, which clears the bit
// it set for the download), before the program ends. In every kind of window: the
// series, the older family and the generic one.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>

#include "platform/application.h"
#include "tests/plugin/all_deliverables.h"
#include "tests/plugin/deliverable_fixture.h"

namespace {

const QString kQuestion = QStringLiteral("A download is still writing the meter");

class PluginExitDuringDownload : public plugintest::DeliverableEndToEndTest {
  protected:
    void SetUp() override {
        DeliverableEndToEndTest::SetUp();
        // The close box's test closes the program's only window: the test goes on.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        platform::resetTerminated();
        previousTerminate_ = platform::setTerminateHandler([this] { ++terminations; });
    }
    void TearDown() override {
        platform::setTerminateHandler(previousTerminate_);
        platform::resetTerminated();
        DeliverableEndToEndTest::TearDown();
    }

    QStringList questions() {
        QStringList out;
        for (const auto& m : dialogs->messages)
            if (m.text.startsWith(kQuestion)) out << m.text;
        return out;
    }

    // The user's Download of the configuration, under way: the meter has taken some of its
    // writes and many are left.
    void startDownload() {
        pages()->setActivePageIndex(1);
        sim.clearTraffic();
        frame->Download(nullptr);
        ASSERT_TRUE(waitFor([&] { return writes().size() >= 20; }, 60000));
        ASSERT_GT(frame->SendQueueCount(), 100);
    }

    int terminations = 0;

  private:
    std::function<void()> previousTerminate_;
};

TEST_P(PluginExitDuringDownload, ExitAndCloseBoxAskAndYesPutsTheMeterBack) {
    const bool series = GetParam().family == plugintest::Family::Series;
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    const QString flags = sim.registerValue(160);

    // File, Exit, No: the program goes on and so does the Download, to its end.
    ASSERT_NO_FATAL_FAILURE(startDownload());
    dialogs->answers = {platform::Answer::No};
    frame->Exit(nullptr);
    ASSERT_EQ(questions().size(), 1);
    EXPECT_TRUE(questions()[0].contains(QStringLiteral("part-written"))) << qPrintable(questions()[0]);
    EXPECT_EQ(terminations, 0);
    ASSERT_NO_FATAL_FAILURE(settle());
    const qsizetype whole = writes().size();
    // The download's closing write clears the bit it set in register 160 (bit 4).
    const QByteArray closing = "SW160," + QByteArray::number(flags.toInt() & ~16) + '*';
    if (series) {
        EXPECT_EQ(writes().back(), closing);
    }

    // The main window's close box, Yes: the Download stops and the meter's flags go back
    // before the window closes. (File, Close is greyed while a command is in flight.)
    ASSERT_NO_FATAL_FAILURE(startDownload());
    dialogs->answers = {platform::Answer::Yes};
    frame->window()->close();
    EXPECT_EQ(questions().size(), 2) << qPrintable(messageTexts().join('\n'));
    EXPECT_FALSE(frame->window()->isVisible());
    EXPECT_EQ(frame->SendQueueCount(), 0);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_LT(writes().size(), whole) << "the rest of the Download was not sent";
    if (series) {
        EXPECT_EQ(writes().back(), closing);
        EXPECT_EQ(sim.registerValue(160), QString::number(flags.toInt() & ~16));
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowKind, PluginExitDuringDownload,
                         ::testing::ValuesIn(plugintest::oneWindowOfEachFamily()),
                         plugintest::deliverableRowName);

}  // namespace
