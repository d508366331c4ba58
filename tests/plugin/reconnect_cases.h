#pragma once
// The real program window and its plug-ins across a closed and reopened port, end to end over
// the simulated meters: the fixture that uploads, downloads and cuts the line, and the cases
// of the ticked live values, which go on updating once the meter is live again and do not pile
// up while it is silent. Each code family's suite instantiates the live-value cases with its
// own deliverables (PluginReconnectLiveValues, plugintest::familyName).
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "tests/plugin/end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace plugintest {

inline QList<QByteArray> writesOf(const QList<QByteArray>& commands) {
    QList<QByteArray> out;
    for (const QByteArray& c : commands)
        if (c.startsWith("SW")) out << c;
    return out;
}

inline int countOf(const QList<QByteArray>& commands, const QByteArray& command) {
    return int(commands.count(command));
}

class PluginReconnect : public plugintest::EndToEndTest {
  protected:
    PluginReconnect() { settings = Settings::BuildTree; }

    // A CedarB window uploads its meter and starts File, Download; after some 150 writes the
    // meter falls silent (the cable pulled) and the user disconnects. With pagesLocked, the
    // meter falls silent only once the read-backs reaching the window have locked its pages
    // (the macro areas go first, without read-backs). Returns what was left in the host's
    // queue.
    QStringList interruptDownload(bool pagesLocked = false) {
        [&] { ASSERT_NO_FATAL_FAILURE(uploadAll()); }();
        if (HasFatalFailure()) return {};
        sim.clearTraffic();
        frame->Download(nullptr);
        [&] {
            ASSERT_TRUE(waitFor(
                [&] {
                    return writesOf(testsupport::windowCommands(sim.commands())).size() >= 150 &&
                           (!pagesLocked || !child()->PageControl1->Enabled());
                },
                60000));
            sim.setSilent(true);
            ASSERT_TRUE(waitFor(
                [&] {
                    const auto ex = sim.exchanges();
                    return !ex.empty() && ex.back().why == QStringLiteral("silent");
                },
                30000));
            frame->ToogleConnection(nullptr);
            ASSERT_FALSE(frame->PortOpen());
            // The window tells the user the download was cut off.
            ASSERT_TRUE(waitFor(
                [&] {
                    return !dialogs->messages.empty() &&
                           dialogs->messages.back().text.startsWith("The download");
                },
                30000));
        }();
        sim.setSilent(false);
        return frame->SendQueue->list();
    }

    // After a disconnect the reply timeout is short (100 ms): lengthened, so that a loaded
    // machine's late reply is not resent and the meter receives each command once.
    static void slowReplyTimeout() { platform::Timer::setTimeScale(20.0); }
};

// One deliverable of each code family.
struct Family {
    const char* name;
    const char* map;
};

inline void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

class PluginReconnectLiveValues : public PluginReconnect, public ::testing::WithParamInterface<Family> {
  protected:
    PluginReconnectLiveValues() { mapFile = sourcePath(QLatin1String(GetParam().map)); }

    // Upload, and every command of the window's read answered.
    void uploadRead() {
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_TRUE(waitFor([&] { return sim.commandCount() > 800 && frame->SendQueueCount() == 0; }, 120000))
            << sim.commandCount() << " commands";
    }

    // Ticks the Display live value (CheckBox7) and waits until the meter has been read for it
    // twice and its label (Label107) shows a value; `shown` receives that caption.
    void tickDisplay(QString* shown) {
        auto* box = control<platform::CheckBox>(QStringLiteral("CheckBox7"));
        auto* label = control<platform::Label>(QStringLiteral("Label107"));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(label, nullptr);
        sim.clearTraffic();
        box->setChecked(false);
        box->Click();
        ASSERT_TRUE(box->Checked());
        ASSERT_TRUE(waitFor([&] { return countOf(testsupport::windowCommands(sim.commands()), "SR2*") >= 2; },
                            30000));
        ASSERT_TRUE(waitFor([&] { return label->Caption() != QStringLiteral("-----"); }, 30000));
        *shown = label->Caption();
    }

    // With the Display value ticked and shown (`before`), File, Disconnect until the polling
    // waits; the meter's display moves on; File, Connect.
    void tickDisconnectAndConnect(QString* before) {
        sim.setRegister(2, QStringLiteral("1234"));
        ASSERT_NO_FATAL_FAILURE(connect());
        ASSERT_NO_FATAL_FAILURE(uploadRead());
        ASSERT_NO_FATAL_FAILURE(tickDisplay(before));
        ASSERT_NO_FATAL_FAILURE(disconnectUntilThePollWaits());
        sim.setRegister(2, QStringLiteral("4321"));
        sim.clearTraffic();
        slowReplyTimeout();
        ASSERT_NO_FATAL_FAILURE(connect());
    }

    // File, Disconnect, and the next poll finds no live meter: the polling waits.
    void disconnectUntilThePollWaits() {
        auto* pollTimer = control<platform::Timer>(QStringLiteral("Timer1"));
        ASSERT_NE(pollTimer, nullptr);
        frame->ToogleConnection(nullptr);
        ASSERT_FALSE(frame->PortOpen());
        ASSERT_TRUE(waitFor([&] { return !pollTimer->Enabled(); }, 30000));
    }
};

// File, Disconnect, File, Connect and Upload with the window still up: the ticked value is
// read again and again, and its label follows the meter.
TEST_P(PluginReconnectLiveValues, TickedValueKeepsUpdatingAfterTheMeterIsConnectedAgain) {
    QString before;
    ASSERT_NO_FATAL_FAILURE(tickDisconnectAndConnect(&before));
    EXPECT_TRUE(frame->LoadedPackage.endsWith(QStringLiteral("/lib%1.so").arg(GetParam().name)))
        << qPrintable(frame->LoadedPackage);
    auto* label = control<platform::Label>(QStringLiteral("Label107"));

    // Upload with the window still up.
    platform::Timer::setTimeScale(1.0);
    ASSERT_NO_FATAL_FAILURE(uploadRead());
    const int readsAfterUpload = countOf(testsupport::windowCommands(sim.commands()), "SR2*");
    ASSERT_TRUE(waitFor(
        [&] { return countOf(testsupport::windowCommands(sim.commands()), "SR2*") >= readsAfterUpload + 3; },
        30000))
        << "the ticked value was read "
        << countOf(testsupport::windowCommands(sim.commands()), "SR2*") - readsAfterUpload
        << " times after the upload";
    EXPECT_TRUE(waitFor([&] { return label->Caption() != before; }, 30000)) << qPrintable(label->Caption());
    EXPECT_EQ(testsupport::windowCommands(sim.commands()).mid(0, 2), (QList<QByteArray>{"SR153*", "SR154*"}));
    EXPECT_EQ(writesOf(testsupport::windowCommands(sim.commands())), QList<QByteArray>());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// File, Disconnect, File, Connect to the same meter and nothing else: once it is identified,
// the ticked value is read again and its label follows the meter.
TEST_P(PluginReconnectLiveValues, TickedValueIsReadAgainOnceTheSameMeterIsIdentifiedAgain) {
    QString before;
    ASSERT_NO_FATAL_FAILURE(tickDisconnectAndConnect(&before));
    auto* label = control<platform::Label>(QStringLiteral("Label107"));
    ASSERT_TRUE(waitFor([&] { return frame->MeterLive; }, 60000));
    platform::Timer::setTimeScale(1.0);
    ASSERT_TRUE(
        waitFor([&] { return countOf(testsupport::windowCommands(sim.commands()), "SR2*") >= 3; }, 30000))
        << "the ticked value was read " << countOf(testsupport::windowCommands(sim.commands()), "SR2*")
        << " times after Connect";
    EXPECT_TRUE(waitFor([&] { return label->Caption() != before; }, 30000)) << qPrintable(label->Caption());
    EXPECT_EQ(testsupport::windowCommands(sim.commands()).mid(0, 2), (QList<QByteArray>{"SR153*", "SR154*"}));
    // The meter's display moves on once more: the polling, not a read left from before the
    // disconnect, brings it to the window.
    const QString reconnected = label->Caption();
    const int readsSoFar = countOf(testsupport::windowCommands(sim.commands()), "SR2*");
    sim.setRegister(2, QStringLiteral("2468"));
    EXPECT_TRUE(waitFor(
        [&] {
            return countOf(testsupport::windowCommands(sim.commands()), "SR2*") > readsSoFar &&
                   label->Caption() != reconnected;
        },
        30000))
        << qPrintable(label->Caption());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// While the meter is silent the host resends and hunts; the live values add no read while
// the reads of their last poll still wait, so no pile of reads goes out when the meter is
// back: the queue the user watches never holds more than one poll's reads, and the meter,
// answering again, receives the ticked value's read at most once and then once a poll.
TEST_P(PluginReconnectLiveValues, LiveReadsDoNotPileUpWhileTheMeterIsSilent) {
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(uploadRead());
    auto* box = control<platform::CheckBox>(QStringLiteral("CheckBox7"));
    auto* pollTimer = control<platform::Timer>(QStringLiteral("Timer1"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(pollTimer, nullptr);
    // Every tick of the poll timer counted, the window's own handler run as before.
    const auto ticks = std::make_shared<int>(0);
    const platform::NotifyEvent poll = pollTimer->OnTimer;
    ASSERT_TRUE(bool(poll));
    pollTimer->OnTimer = [ticks, poll](platform::Component* sender) {
        ++*ticks;
        poll(sender);
    };
    sim.clearTraffic();
    box->setChecked(false);
    box->Click();
    ASSERT_TRUE(box->Checked());
    ASSERT_TRUE(
        waitFor([&] { return countOf(testsupport::windowCommands(sim.commands()), "SR2*") >= 3; }, 30000));
    // One poll's reads: the ticked value's and the page's own, from one read of the ticked
    // value to the next.
    const int perPoll = [&] {
        const QList<QByteArray> all = testsupport::windowCommands(sim.commands());
        const qsizetype last = all.lastIndexOf("SR2*");
        return int(last - all.lastIndexOf("SR2*", last - 1));
    }();
    ASSERT_GT(perPoll, 0);

    // The meter falls silent for a dozen poll ticks: the hunt is still far from giving up.
    sim.setSilent(true);
    constexpr int kSilentTicks = 12;
    const int ticksBefore = *ticks;
    int most = 0;
    const bool ticked = waitFor(
        [&] {
            most = std::max(most, frame->SendQueueCount());
            return *ticks - ticksBefore >= kSilentTicks;
        },
        60000);
    ASSERT_TRUE(ticked) << "the poll timer ticked " << *ticks - ticksBefore
                        << " times while the meter was silent";
    const int waiting = frame->SendQueueCount();
    const int waitingReads = countOf(
        [&] {
            QList<QByteArray> queued;
            for (const QString& c : frame->SendQueue->list()) queued << c.toLatin1();
            return queued;
        }(),
        "SR2*");
    EXPECT_LE(most, perPoll) << "live reads piled up in the queue while the meter was silent";
    EXPECT_LE(waitingReads, 1) << waiting << " commands waited";

    // The meter answers again: until the queue is empty it receives the ticked value's read
    // at most once for what waited and once for each poll tick since.
    sim.setSilent(false);
    sim.clearTraffic();
    const int ticksBack = *ticks;
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && sim.replyCount() > 0; }, 60000));
    const int reads = countOf(testsupport::windowCommands(sim.commands()), "SR2*");
    EXPECT_LE(reads, 1 + (*ticks - ticksBack)) << "a burst of live reads reached the meter once it answered";
    // Polling goes on at its pace.
    EXPECT_TRUE(waitFor(
        [&] { return countOf(testsupport::windowCommands(sim.commands()), "SR2*") >= reads + 3; }, 60000));
    pollTimer->OnTimer = poll;
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

inline std::string familyName(const ::testing::TestParamInfo<Family>& info) {
    return std::string(info.param.name);
}

}  // namespace plugintest
