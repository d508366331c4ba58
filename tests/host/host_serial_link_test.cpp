// The serial link with the meter simulator: one command in flight, the received lines the
// plug-in gets, the backlog bar, the log dump, and closing and reopening the port.
#include <atomic>
#include <thread>

#include "host_test_support.h"
#include "tests/support/second_reader.h"

namespace hosttest {
namespace {

using HostSerialLink = HostTest;

TEST_F(HostSerialLink, RepliesToReadsBecomeReceivedLinesAndRepliesToWritesAreConsumed) {
    sim.setRegister(QStringLiteral("A"), QStringLiteral("X"));
    sim.setRegister(160, QStringLiteral("5"));
    sim.setRegister(1, QStringLiteral("Line one\nLine two"));
    slowTimers();
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    const int before = plugin.received().size();

    struct Case {
        QString command;
        QString line;  // empty: nothing reaches the plug-in
    };
    const Case cases[] = {
        {"SRA*", "0*X"},
        {"SR160*", "192*5"},
        {"SW160,1*", ""},
        {"SR160*", "192*1"},
        {"SR1*", QStringLiteral("33*Line one\aLine two")},
        {"Sr2*", "34*0"},  // the command letter counts in either case
    };
    QStringList commands;
    QStringList expected;
    for (const Case& c : cases) {
        commands << c.command;
        if (!c.line.isEmpty()) expected << c.line;
    }
    plugin.setRefreshCommands(commands.join('\n'));
    frame->UpLoad(nullptr);  // with the plug-in up: its _Refresh queues the commands
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    EXPECT_EQ(plugin.received().mid(before), expected);

    // Exactly these bytes, one command at a time: no command went out before the reply to
    // the one before it. Each text is asked twice, and the model text proves the answers before
    // any reaches the plug-in.
    EXPECT_EQ(sim.commands(),
              bytesList(identification() + confirmed("SRA*") + QStringList{"SR160*", "SW160,1*", "SR160*"} +
                        confirmed("SR1*") + confirmed("Sr2*") + check()));
    const auto exchanges = sim.exchanges();
    for (size_t i = 0; i < exchanges.size(); ++i) EXPECT_TRUE(exchanges[i].answered) << i;
    EXPECT_EQ(sim.repliesOvertaken(), 0);
    EXPECT_EQ(sim.resyncCount(), 0);
    EXPECT_EQ(frame->Timer2->Enabled(), false);
    EXPECT_EQ(frame->StatusBar1->PanelText(0), QStringLiteral("Data loaded from COM port"));
}

TEST_F(HostSerialLink, LineThePluginFailsOnIsReportedAndNotOfferedAgain) {
    sim.setRegister(1, QStringLiteral("bad"));
    sim.setRegister(2, QStringLiteral("good"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    plugin.setReceiveFailsOn(QStringLiteral("33*bad"));
    plugin.setRefreshCommands(QStringLiteral("SR1*\nSR2*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    EXPECT_EQ(plugin.received(), QStringList({QStringLiteral("33*bad"), QStringLiteral("34*good")}));
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(frame->ReceiveQueue->Count(), 0);
}

// A box that the plug-in shows while it handles a received line (its own warning, or an
// error report) runs an event loop until it is closed. The meter's next replies are taken
// meanwhile: the link goes on to the end with no resend, no resynchronising bytes and no
// hunt, and the plug-in gets every line once, in order, after the box has closed.
TEST_F(HostSerialLink, BoxShownWhileALineIsHandledDoesNotStopTheLink) {
    enum class Box { PluginWarning, ErrorReport };
    for (const Box box : {Box::PluginWarning, Box::ErrorReport}) {
        SCOPED_TRACE(box == Box::PluginWarning ? "a warning box" : "an error report");
        QStringList commands;
        QStringList lines;
        for (int r = 1; r <= 30; ++r) {
            sim.setRegister(r, QStringLiteral("v%1").arg(r));
            commands << QStringLiteral("SR%1*").arg(r);
            lines << QStringLiteral("%1*v%2").arg(r + 32).arg(r);
        }
        makeFrame();
        ASSERT_NO_FATAL_FAILURE(connectAndUpload());
        const int before = plugin.received().size();
        // A reply timeout of seconds: a loaded machine's slow reply is no resend, while a
        // reply the link fails to take while the box is up still is one.
        platform::Timer::setTimeScale(10.0);

        // The box stays up until the link has no command left, or something went wrong.
        std::vector<bool> drainedWhileUp;
        const auto holdBox = [&] {
            drainedWhileUp.push_back(waitFor(
                                         [&] {
                                             return frame->SendQueueCount() == 0 || sim.resyncCount() > 0 ||
                                                    !frame->PortOpen();
                                         },
                                         30000) &&
                                     frame->SendQueueCount() == 0 && sim.resyncCount() == 0);
        };
        const QString boxed = lines[4];
        if (box == Box::PluginWarning) {
            plugin.setReceiveShowsBoxOn(boxed);
            dialogs->onMessage =
                [&](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
                if (shown.text == QStringLiteral("The test plug-in shows ") + boxed) holdBox();
                return std::nullopt;
            };
        } else {
            plugin.setReceiveFailsOn(boxed);
            platform::setErrorReporter([&](const QString& m) {
                errors << m;
                holdBox();
            });
        }
        sim.clearTraffic();
        plugin.setRefreshCommands(commands.join('\n'));
        frame->UpLoad(nullptr);
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && frame->ReceiveQueue->Count() == 0; },
                            30000));

        EXPECT_EQ(drainedWhileUp, std::vector<bool>{true});
        EXPECT_EQ(sim.commands(), bytesList(confirmed(commands) + check()))
            << "every command once (a text twice), nothing resent";
        EXPECT_EQ(sim.resyncCount(), 0);
        EXPECT_EQ(sim.lineBaud(), 9600);
        EXPECT_EQ(sim.lineParity(), metersim::LineParity::None);
        EXPECT_EQ(plugin.received().mid(before), lines);
        EXPECT_FALSE(messageTexts().join('\n').contains(QStringLiteral("Cannot contact meter")));
        EXPECT_NE(frame->StatusBar1->PanelText(1), QStringLiteral("Meter Not Found."));
        EXPECT_TRUE(frame->PortOpen());

        platform::Timer::setTimeScale(1.0);
        platform::setErrorReporter([this](const QString& m) { errors << m; });
        dialogs->onMessage = nullptr;
        plugin.reset();
        frame.reset();
        sim.clearTraffic();
    }
}

TEST_F(HostSerialLink, BacklogBarGrowsWithTheQueueAndReturnsToTen) {
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    sim.setReplyDelay(30);
    host::HostInterface* host = plugin.host();
    ASSERT_NE(host, nullptr);
    for (int i = 101; i <= 115; ++i)
        host->SendQueueAdd(QStringLiteral("SR%1*").arg(i).toLatin1().constData());
    // The first went out at once; the others only extend the backlog.
    EXPECT_EQ(host->SendQueueCount(), 15);
    EXPECT_EQ(frame->link().lastCommand(), QStringLiteral("SR101*"));
    EXPECT_EQ(frame->ProgressBar1->Max(), 10);
    ASSERT_TRUE(waitFor([&] { return frame->link().lastCommand() == QStringLiteral("SR102*"); }));
    EXPECT_EQ(frame->ProgressBar1->Max(), 14);
    EXPECT_EQ(host->ProgressPosition(), 14);
    EXPECT_FALSE(frame->ToolBar2->Enabled());
    EXPECT_FALSE(frame->Open1->Enabled());
    ASSERT_TRUE(waitFor([&] { return host->SendQueueCount() == 0; }));
    EXPECT_EQ(frame->ProgressBar1->Max(), 10);
    EXPECT_EQ(host->ProgressPosition(), 0);
    EXPECT_TRUE(frame->ToolBar2->Enabled());
    EXPECT_TRUE(frame->Open1->Enabled());
}

TEST_F(HostSerialLink, LogDumpOfManyLinesReachesThePluginLineByLine) {
    QStringList log;
    for (int i = 0; i < 600; ++i) log << QStringLiteral("%1,12:00:%2,%3").arg(i).arg(i % 60).arg(i * 7);
    sim.setLogLines(log);
    sim.setRegister(1, QStringLiteral("after"));
    slowTimers();
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    const int before = plugin.received().size();
    plugin.setRefreshCommands(QStringLiteral("SR727*\nSR1*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));

    QStringList expected;
    for (const QString& l : log) expected << QStringLiteral("759*") + l;
    expected << QStringLiteral("759*End Of Log Data\n") << QStringLiteral("33*after");
    EXPECT_EQ(plugin.received().mid(before), expected);
    // Nothing was sent while the dump ran: no resend, no resynchronising bytes.
    EXPECT_EQ(sim.commands(),
              bytesList(identification() + QStringList{"SR727*"} + confirmed("SR1*") + check()));
    EXPECT_EQ(sim.resyncCount(), 0);
}

// The plug-in shows a box on the first line of a log dump that arrives in pieces: the lines
// that were already read behind it and those that arrive while the box is up each reach the
// plug-in whole, once and in order.
TEST_F(HostSerialLink, LogDumpArrivingWhileABoxIsUpReachesThePluginLineByLine) {
    QStringList log;
    for (int i = 0; i < 60; ++i) log << QStringLiteral("%1,12:00:%2,%3").arg(i).arg(i % 60).arg(i * 7);
    sim.setLogLines(log);
    sim.setRegister(1, QStringLiteral("after"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    const int before = plugin.received().size();
    const QString boxed = QStringLiteral("759*") + log[0];
    plugin.setReceiveShowsBoxOn(boxed);
    // The box stays up until the meter has sent the whole dump.
    dialogs->onMessage =
        [&](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text == QStringLiteral("The test plug-in shows ") + boxed) {
            waitFor(
                [&] {
                    // The dump's last byte is out (the next command may have followed it).
                    const auto ex = sim.exchanges();
                    return std::any_of(ex.begin(), ex.end(),
                                       [](const auto& e) { return e.command == "SR727*" && e.answered; });
                },
                30000);
            pump(100);
        }
        return std::nullopt;
    };
    sim.splitReply(12, 15, 1, "SR727*");
    plugin.setRefreshCommands(QStringLiteral("SR727*\nSR1*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(
        waitFor([&] { return frame->SendQueueCount() == 0 && frame->ReceiveQueue->Count() == 0; }, 30000));

    QStringList expected;
    for (const QString& l : log) expected << QStringLiteral("759*") + l;
    expected << QStringLiteral("759*End Of Log Data\n") << QStringLiteral("33*after");
    EXPECT_EQ(plugin.received().mid(before), expected);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("The test plug-in shows ") + boxed});
}

TEST_F(HostSerialLink, LineAfterTheEndOfALogDumpIsALogLineAndHoldsNothingUp) {
    sim.setLogLines({QStringLiteral("only line")});
    sim.setRegister(1, QStringLiteral("after"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    const int before = plugin.received().size();
    plugin.setRefreshCommands(QStringLiteral("SR727*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return plugin.received().size() == before + 2; }));
    ASSERT_EQ(frame->SendQueueCount(), 0);

    // The dump was the last command sent: a line that comes now still counts as a log line.
    sim.sendRaw("late line\r\n");
    ASSERT_TRUE(waitFor([&] { return plugin.received().size() == before + 3; }));
    EXPECT_EQ(plugin.received().last(), QStringLiteral("759*late line"));
    // And the next command goes out and is answered as usual.
    plugin.host()->SendQueueAdd("SR1*");
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    EXPECT_EQ(plugin.received().mid(before),
              QStringList({QStringLiteral("759*only line"), QStringLiteral("759*End Of Log Data\n"),
                           QStringLiteral("759*late line"), QStringLiteral("33*after")}));
}

TEST_F(HostSerialLink, LogDumpWithoutItsEndLineEndsAfterTenSecondsOfSilence) {
    sim.setRegister(1, QStringLiteral("next"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    // 10 s of silence become 3 s: long enough for the lines below to arrive on a busy machine.
    platform::Timer::setTimeScale(0.3);
    const int before = plugin.received().size();
    sim.dropReply(1, "SR727*");
    plugin.setRefreshCommands(QStringLiteral("SR727*\nSR1*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(sim.waitForCommands(5));
    sim.sendRaw("first\r\nsecond\r\n");
    ASSERT_TRUE(waitFor([&] { return plugin.received().size() == before + 2; }));
    pump(100);
    EXPECT_EQ(frame->SendQueueCount(), 2) << "the dump is still running";
    EXPECT_EQ(sim.commandCount(), 5);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    EXPECT_EQ(
        plugin.received().mid(before),
        QStringList({QStringLiteral("759*first"), QStringLiteral("759*second"), QStringLiteral("33*next")}));
    EXPECT_EQ(sim.commands().mid(4), bytesList(QStringList{"SR727*"} + confirmed("SR1*") + check()));
}

TEST_F(HostSerialLink, ClosingThePortStopsTheTimeoutAndReconnectingSendsTheHeadAgain) {
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    // The reply timeout stretched, so that a busy machine still closes the port before the
    // first timeout would fire.
    slowTimers();
    sim.setRegister(9, QStringLiteral("99"));
    sim.setSilent(true);
    sim.clearTraffic();
    plugin.host()->SendQueueAdd("SR9*");
    plugin.host()->SendQueueAdd("SR10*");
    ASSERT_TRUE(sim.waitForCommands(1));
    frame->ToogleConnection(nullptr);
    EXPECT_FALSE(frame->Timer2->Enabled());
    // Back at the program's own timing (a timer still running restarts at it), the time of
    // two reply timeouts goes by: a timer of the same interval, started after, fires twice.
    platform::Timer::setTimeScale(1.0);
    int probeTicks = 0;
    platform::Timer probe;
    probe.setInterval(frame->Timer2->Interval());
    probe.OnTimer = [&](platform::Component*) { ++probeTicks; };
    ASSERT_TRUE(waitFor([&] { return probeTicks >= 2; }));
    probe.setEnabled(false);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(frame->SendQueueCount(), 2);
    EXPECT_EQ(sim.received(), QByteArray("SR9*"));

    sim.setSilent(false);
    slowTimers();
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    // The meter on the reopened port is identified before the commands left go to it.
    EXPECT_EQ(sim.commands(), bytesList(QStringList{"SR9*"} + identification() + confirmed("SR9*") +
                                        confirmed("SR10*") + check()));
    EXPECT_EQ(plugin.received().mid(plugin.received().size() - 2),
              QStringList({QStringLiteral("41*99"), QStringLiteral("42*0")}));
}

// The device goes away (unplugged; here the simulator closes its end of the line), idle
// or with a command in flight: the window reports at once, once, that the device is no
// longer there, closes the plug-in and shows Disconnected. The box runs the event loop while it is up, as a
// real one does: neither the reply timeout nor a command the plug-in queues meanwhile reports it again.
TEST_F(HostSerialLink, DeviceThatGoesAwayIsOnePortErrorAtOnce) {
    const struct {
        const char* what;
        bool commandInFlight;
    } cases[] = {{"idle", false}, {"command in flight", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makeFrame();
        ASSERT_NO_FATAL_FAILURE(connectAndUpload());
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
        if (c.commandInFlight) {
            sim.setSilent(true);
            sim.clearTraffic();
            plugin.host()->SendQueueAdd("SR1*");
            plugin.host()->SendQueueAdd("SR2*");
            ASSERT_TRUE(sim.waitForCommands(1));
            ASSERT_TRUE(frame->Timer2->Enabled());
        }
        QString statusDuringBox;
        bool timeoutRunningDuringBox = true;
        dialogs->onMessage = [&](const platform::ScriptedDialogs::Shown&) -> std::optional<platform::Answer> {
            timeoutRunningDuringBox = frame->Timer2->Enabled();
            frame->SendQueueAdd("SR3*");  // the plug-in polls on while the box is up
            pump(500);                    // more than two reply timeouts
            statusDuringBox = frame->StatusBar1->PanelText(1);
            return std::nullopt;
        };
        sim.stop();
        ASSERT_TRUE(waitFor([&] { return !dialogs->messages.empty(); }, 3000));
        dialogs->onMessage = nullptr;
        EXPECT_FALSE(timeoutRunningDuringBox);
        // The caption once, under it that the device is gone with the reason the system gave
        // (what the line says now, not the text of an older call), then what to do.
        ASSERT_EQ(messageTexts().size(), 1);
        const QStringList lines = messageTexts()[0].split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 3) << qPrintable(messageTexts()[0]);
        EXPECT_EQ(lines[0], QStringLiteral("Error using COM port"));
        const QString gone =
            QStringLiteral("The device ") + sim.devicePath() + QStringLiteral(" is no longer there: ");
        EXPECT_TRUE(lines[1].startsWith(gone)) << qPrintable(lines[1]);
        EXPECT_GT(lines[1].size(), gone.size() + 1) << "the system's reason";
        EXPECT_EQ(lines[2], QStringLiteral("Plug the adapter in again, then choose Connect."));
        EXPECT_FALSE(lines[1].contains(QStringLiteral("Resource temporarily unavailable")))
            << qPrintable(lines[1]);
        EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Plain);
        EXPECT_EQ(dialogs->messages[0].buttons, platform::Buttons::OK);
        EXPECT_FALSE(frame->PortOpen());
        EXPECT_FALSE(frame->PluginLoaded);
        EXPECT_EQ(plugin.calls().last(), QStringLiteral("_KillChild"));
        EXPECT_EQ(frame->SendQueueCount(), 0);
        EXPECT_EQ(frame->StatusBar1->PanelText(1), QStringLiteral("Disconnected"));
        EXPECT_EQ(frame->ToolButton2->Hint(), QStringLiteral("Disconnected... Click to connect"));
        EXPECT_FALSE(frame->Upload1->Enabled());
        EXPECT_TRUE(frame->Image1->Visible());
        EXPECT_FALSE(frame->Timer2->Enabled());
        EXPECT_NE(statusDuringBox, QStringLiteral("Disconnected")) << "the plug-in closes after the box";
        pump(500);
        EXPECT_EQ(dialogs->messages.size(), 1u) << "nothing goes on after the error";
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
        // The next Connect does not open the vanished device again: it offers the chooser.
        const size_t chooserShown = dialogs->portRequests.size();
        frame->ToogleConnection(nullptr);
        EXPECT_EQ(dialogs->portRequests.size(), chooserShown + 1);
        EXPECT_FALSE(frame->PortOpen());
        EXPECT_EQ(dialogs->messages.size(), 1u);

        // The next case starts from a fresh window and line.
        frame.reset();
        dialogs->messages.clear();
        plugin.reset();
        sim.setSilent(false);
        sim.start();
    }
}

// What passes is no port failure: a meter that sends a burst of 10,000 short lines of its
// own, and a second program that reads from the same device for a moment (the program then
// finds no bytes where it was woken for some: "Resource temporarily unavailable"). The port
// stays open, no box is shown, and the next upload reaches the plug-in exactly: every value
// once, in order.
TEST_F(HostSerialLink, PassingConditionsLeaveThePortOpenAndTheUploadExact) {
    QStringList commands;
    QStringList lines;
    for (int r = 1; r <= 60; ++r) {
        sim.setRegister(r, QString::number(1000 + r));
        commands << QStringLiteral("SR%1*").arg(r);
        lines << QStringLiteral("%1*%2").arg(r + 32).arg(1000 + r);
    }
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    // Ten thousand lines nobody asked for are what a meter in print mode sends: the program
    // may ask about print mode, and the user retries.
    const QString printQuestion = QStringLiteral(
        "Cannot contact meter.\r\nPlease ensure meter is NOT in PRINT mode.\r\n\r\nDo you want to Quit or "
        "Retry communications");
    dialogs->onMessage =
        [&](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text == printQuestion) return platform::Answer::Retry;
        return std::nullopt;
    };
    const auto otherMessages = [&] {
        QStringList other = messageTexts();
        other.removeAll(printQuestion);
        return other;
    };
    qint64 received = 0;
    QObject::connect(frame->ApdComPort.get(), &platform::ComPort::dataReceived,
                     [&](const QByteArray& bytes) { received += bytes.size(); });

    // The burst goes from a thread of its own: the meter waits while the program's input is
    // full, and the program reads on this thread.
    QByteArray burst;
    for (int i = 0; i < 10000; ++i) burst += "L" + QByteArray::number(i) + "\r\n";
    {
        std::atomic<bool> sent{false};
        std::thread meter([&] {
            sim.sendRaw(burst);
            sent = true;
        });
        const bool all = waitFor([&] { return sent && received >= burst.size(); }, 120000);
        meter.join();
        ASSERT_TRUE(all) << received << " of " << burst.size() << " bytes";
    }
    EXPECT_TRUE(frame->PortOpen());

    // A second program reads the device for a moment while the meter sends.
    {
        testsupport::SecondReader second(sim.devicePath());
        ASSERT_TRUE(second.reading());
        std::atomic<bool> sent{false};
        std::thread meter([&] {
            for (int i = 0; i < 200; ++i) {
                sim.sendRaw("N" + QByteArray::number(i) + "\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            sent = true;
        });
        waitFor([&] { return sent.load(); }, 60000);
        meter.join();
        pump(100);
        EXPECT_GT(second.taken(), 0);
    }
    pump(100);
    EXPECT_TRUE(frame->PortOpen());
    EXPECT_TRUE(otherMessages().isEmpty()) << qPrintable(otherMessages().join("\n--\n"));

    // Upload: every value reaches the plug-in once, in order.
    slowTimers();
    sim.clearTraffic();
    const qsizetype before = plugin.received().size();
    plugin.setRefreshCommands(commands.join('\n'));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && frame->ReceiveQueue->Count() == 0; }))
        << frame->SendQueueCount() << " commands waiting after " << sim.commands().join(' ').constData();
    EXPECT_EQ(plugin.received().mid(before), lines);
    // Every command once, in order; a link made careful by the burst also checks its alignment
    // with reads of the model text.
    QList<QByteArray> sent = sim.commands();
    sent.removeAll(QByteArrayLiteral("SR153*"));
    EXPECT_EQ(sent, bytesList(confirmed(commands)));
    EXPECT_TRUE(frame->PortOpen());
    EXPECT_TRUE(frame->PluginLoaded);
    EXPECT_TRUE(otherMessages().isEmpty()) << qPrintable(otherMessages().join("\n--\n"));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// A port failure the send step reports itself is not reported a second time when the
// port's own report of the same failure arrives while the first box is up.
TEST_F(HostSerialLink, FailureTheResendReportsIsNotReportedTwice) {
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    sim.setSilent(true);
    plugin.host()->SendQueueAdd("SR1*");
    ASSERT_TRUE(sim.waitForCommands(3));
    // The port is gone under the link without a report yet: the next timeout, which would
    // resynchronise, finds it closed and reports the failure.
    frame->ApdComPort->close();
    dialogs->onMessage = [&](const platform::ScriptedDialogs::Shown&) -> std::optional<platform::Answer> {
        emit frame->ApdComPort->closedOnError(QStringLiteral("Input/output error"));
        pump(50);
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return !dialogs->messages.empty(); }, 3000));
    dialogs->onMessage = nullptr;
    pump(300);
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_EQ(messageTexts()[0], QStringLiteral("Error using COM port,   Error using COM port\r\nPort ") +
                                     sim.devicePath() + QStringLiteral(": the port is not open."))
        << qPrintable(messageTexts()[0]);
    EXPECT_FALSE(frame->PluginLoaded);
    EXPECT_EQ(plugin.count(QStringLiteral("_KillChild")), 1);
    EXPECT_EQ(frame->StatusBar1->PanelText(1), QStringLiteral("Disconnected"));
}

TEST_F(HostSerialLink, PortThatCannotBeOpenedAgainForACommandClosesThePlugin) {
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    // The port was closed under the window without a report, and the device is gone.
    frame->ApdComPort->close();
    sim.stop();
    pump(100);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(frame->Download1->Enabled()) << "the window has not noticed";
    frame->Download(nullptr);
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(
        messageTexts()[0].startsWith(QStringLiteral("Error using COM port,   Error using COM port\r\nPort ") +
                                     sim.devicePath() + QStringLiteral(": No such file or directory")))
        << qPrintable(messageTexts()[0]);
    EXPECT_FALSE(frame->PluginLoaded);
    EXPECT_EQ(plugin.count(QStringLiteral("_Download")), 0);
    EXPECT_EQ(frame->StatusBar1->PanelText(1), QStringLiteral("Disconnected"));
    EXPECT_TRUE(frame->Image1->Visible());
}

TEST_F(HostSerialLink, SilentMeterGetsResynchronisingBytesAndResendsInTurn) {
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    sim.clearTraffic();
    sim.dropReply(1, "SR105*");
    sim.dropReply(2, "SR105*");
    plugin.host()->SendQueueAdd("SR105*");
    // Sent, then ESC LF CR, then sent again (dropped once more), ESC LF CR, and the third
    // sending is answered; the check of the model text follows, once the line has settled.
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && sim.received().endsWith("SR153*"); }))
        << sim.received().constData();
    EXPECT_EQ(sim.received(), QByteArray("SR105*\x1b\n\rSR105*\x1b\n\rSR105*SR153*"));
    EXPECT_EQ(plugin.received().last(), QStringLiteral("137*0"));
}

// A meter slow to answer one command answers it and then its resend too: the first answer is
// that command's, the second is not taken for the next command's, and each read reaches the
// plug-in once with its own value. The reply timeouts are run by hand while the meter is busy.
TEST_F(HostSerialLink, MeterThatAnswersACommandAndItsResendGivesEachCommandItsOwnReply) {
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    sim.setRegister(105, QStringLiteral("55"));
    sim.setRegister(106, QStringLiteral("66"));
    platform::Timer::setTimeScale(1000.0);  // no reply timeout runs out by itself
    sim.clearTraffic();
    const qsizetype before = plugin.received().size();
    // The meter works on its first SR105 until both timeouts have gone out.
    sim.delayReply(1000, 1, "SR105*");
    plugin.host()->SendQueueAdd("SR105*");
    plugin.host()->SendQueueAdd("SR106*");
    ASSERT_TRUE(waitFor([&] { return sim.received() == "SR105*"; }));
    frame->Timer2->fire();  // ESC LF CR
    frame->Timer2->fire();  // SR105 again
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && sim.replyCount() >= 4; }, 30000));
    pump(100);
    EXPECT_EQ(sim.received(), QByteArray("SR105*\x1b\n\rSR105*SR106*SR153*"));
    EXPECT_EQ(sim.replyCount(), 4) << "the meter answered SR105, its resend and the check";
    EXPECT_EQ(plugin.received().mid(before),
              (QStringList{QStringLiteral("137*55"), QStringLiteral("138*66")}));
}

}  // namespace
}  // namespace hosttest
