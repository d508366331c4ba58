// File, Exit and File, Close while a Download is still writing the meter ask first: No lets the
// Download run on to its end; Yes stops it, with the meter's temporary settings put back (the
// series window's closing write of register 160, which clears the bit it set for the
// download), before the program ends or the window closes. In every kind of window: the
// series, the older family and the generic one.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "tests/plugin/all_deliverables.h"
#include "tests/plugin/deliverable_fixture.h"

namespace {

const QString kQuestion = QStringLiteral("A download is still writing the meter");

class PluginExitDuringDownload : public plugintest::DeliverableEndToEndTest {
  protected:
    void SetUp() override {
        DeliverableEndToEndTest::SetUp();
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

TEST_P(PluginExitDuringDownload, ExitAndCloseAskAndYesPutsTheMeterBack) {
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
    if (series) {
        EXPECT_EQ(writes().back(), "SW160," + flags.toLatin1() + '*');
    }

    // File, Close, Yes: the Download stops, the meter's flags go back, the window closes.
    ASSERT_NO_FATAL_FAILURE(startDownload());
    dialogs->answers = {platform::Answer::Yes};
    frame->Close1->Click();
    EXPECT_EQ(questions().size(), 2);
    EXPECT_FALSE(frame->PluginLoaded);
    EXPECT_EQ(frame->SendQueueCount(), 0);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_LT(writes().size(), whole) << "the rest of the Download was not sent";
    EXPECT_EQ(sim.registerValue(160), flags);
    if (series) {
        EXPECT_EQ(writes().back(), "SW160," + flags.toLatin1() + '*');
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// With no Download under way, Exit ends the program with no question about one.
TEST_P(PluginExitDuringDownload, ExitWithNoDownloadAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    frame->Exit(nullptr);
    EXPECT_TRUE(questions().isEmpty());
    EXPECT_EQ(terminations, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryWindowKind, PluginExitDuringDownload,
                         ::testing::ValuesIn(plugintest::oneWindowOfEachFamily()),
                         plugintest::deliverableRowName);

}  // namespace
