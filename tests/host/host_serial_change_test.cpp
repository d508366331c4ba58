// The port follows the meter's serial setting: after the write that changes the meter's baud
// rate and parity, the meter listens only at the new setting, and the port must be there
// before the next command goes.
#include <QFile>

#include "host_test_support.h"
#include "tests/support/simulated_adapter.h"

namespace hosttest {
namespace {

using metersim::LineParity;
using HostSerialChange = HostTest;

// The meter takes the write of its serial setting (19200 baud, even parity), but its answer
// is lost, or comes only after the write's reply timeout. At that timeout the port follows
// the meter: what goes after it (the write asked again, the read-back) goes at the new
// setting and is answered, with no hunt; no command reaches the meter at a setting it does
// not listen at.
TEST_F(HostSerialChange, AtTheWritesReplyTimeoutThePortFollowsTheMeter) {
    enum class Answer { Lost, Late };
    const struct {
        const char* what;
        Answer answer;
        QStringList commands;  // what the meter receives from the write on, the link's check last
    } cases[] = {
        {"the answer comes after the timeout", Answer::Late, {"SW149,38*", "SR149*", "SR153*"}},
        // Last: from here on the timeouts are run by hand.
        {"the answer is lost", Answer::Lost, {"SW149,38*", "SW149,38*", "SR149*", "SR153*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host::TMainFrame& f = makeFrame();
        ASSERT_NO_FATAL_FAILURE(connectAndUpload());
        ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }));
        const int baud = f.ApdComPort->baud();
        ASSERT_EQ(f.ApdComPort->parity(), platform::Parity::None);
        sim.answerOnlyAt(baud, LineParity::None);  // from the write on: register 149's setting
        sim.clearTraffic();
        const qsizetype before = plugin.received().size();
        if (c.answer == Answer::Lost) {
            sim.dropReply(1, "SW149,38*");
            stepTimeoutsByHand();
        } else {
            sim.delayReply(3000, 1, "SW149,38*");
            platform::Timer::setTimeScale(1000.0);  // the timeout below is the only one
        }
        plugin.host()->SendQueueAdd("SW149,38*");
        plugin.host()->SetPendingBaud(19200);
        plugin.host()->SetPendingParity(2);
        plugin.host()->SendQueueAdd("SR149*");
        if (c.answer == Answer::Late) {
            // The write's reply timeout runs out while the meter still works on its answer.
            ASSERT_TRUE(sim.waitForCommands(1));
            ASSERT_EQ(sim.replyCount(), 0);
            f.Timer2->fire();
        }
        ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }, 60000))
            << sim.commandCount() << " commands, " << sim.resyncCount() << " resyncs";
        pump(50);
        EXPECT_EQ(sim.commands(), bytesList(c.commands));
        const std::vector<metersim::Exchange> exchanges = sim.exchanges();
        ASSERT_EQ(exchanges.size(), size_t(c.commands.size()));
        EXPECT_EQ(exchanges[0].baud, baud);
        EXPECT_EQ(exchanges[0].parity, LineParity::None);
        for (size_t i = 1; i < exchanges.size(); ++i) {
            SCOPED_TRACE(exchanges[i].command.constData());
            EXPECT_EQ(exchanges[i].baud, 19200);
            EXPECT_EQ(exchanges[i].parity, LineParity::Even);
            EXPECT_TRUE(exchanges[i].answered) << qPrintable(exchanges[i].why);
        }
        EXPECT_EQ(sim.resyncCount(), 1);  // the timeout's resynchronising bytes, and no hunt
        EXPECT_EQ(f.ApdComPort->baud(), 19200);
        EXPECT_EQ(f.ApdComPort->parity(), platform::Parity::Even);
        EXPECT_EQ(sim.lineBaud(), 19200);
        EXPECT_EQ(sim.lineParity(), LineParity::Even);
        EXPECT_EQ(f.link().pendingBaud(), 0);
        EXPECT_EQ(plugin.received().mid(before), QStringList{QStringLiteral("181*38")});
        EXPECT_TRUE(dialogs->messages.empty());

        // The next case starts from a fresh window and a meter at its first setting.
        frame.reset();
        plugin.reset();
        sim.clearFaults();
        sim.stop();
        sim.setRegister(149, QStringLiteral("0"));
        sim.start();
        platform::Timer::setTimeScale(1.0);
    }
}

// The port does not take parity (as a pseudo-terminal does, and some USB adapters). A Download
// sets the meter to 19200 baud, even parity: the port goes to 19200 baud and stays at no
// parity, which it answers; the traffic log never says it is at even parity; during the
// Download one box names the port and the parity it refused. The hunt that follows spends no
// sending on a parity the port cannot take.
TEST_F(HostSerialChange, ADownloadToAParityThePortRefusesIsToldOnceAndNotLoggedAsSet) {
    testsupport::PortAsTheDriverHoldsIt driver;
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }));
    ASSERT_EQ(f.ApdComPort->parity(), platform::Parity::None);
    plugin.setDownloadCommands(QStringLiteral("SW1,5*\nSW149,38*\nSR149*\nSR1*"));
    const QString refusal =
        QStringLiteral("The port ") + sim.devicePath() + QStringLiteral(" does not take even parity");
    int waitingAtRefusal = -1;
    int baudAtRefusal = 0;
    platform::Parity parityAtRefusal = platform::Parity::Even;
    dialogs->onMessage =
        [&](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text.startsWith(refusal)) {
            waitingAtRefusal = f.SendQueueCount();
            baudAtRefusal = f.ApdComPort->baud();
            parityAtRefusal = f.ApdComPort->parity();
        }
        if (shown.buttons == platform::Buttons::YesNoRetry) return platform::Answer::No;  // the hunt ends
        return std::nullopt;
    };
    stepTimeoutsByHand();
    sim.clearTraffic();
    rearmStepper();
    f.Download(nullptr);
    // The Download ends in the hunt's Quit/Retry box, whose No closes the port.
    ASSERT_TRUE(waitFor([&] { return !f.PortOpen() || f.SendQueueCount() == 0; }, 120000))
        << sim.commandCount() << " commands; " << qPrintable(messageTexts().join("\n--\n"));

    const QStringList texts = messageTexts();
    const auto refusals =
        std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(refusal); });
    EXPECT_EQ(refusals, 1) << qPrintable(texts.join("\n--\n"));
    EXPECT_GT(waitingAtRefusal, 0) << "shown while the Download's commands wait";
    EXPECT_EQ(baudAtRefusal, 19200);
    EXPECT_EQ(parityAtRefusal, platform::Parity::None);
    EXPECT_EQ(sim.registerValue(149), QStringLiteral("38"));
    EXPECT_FALSE(f.PortOpen());

    // Every command went at no parity: the Download's identification (asked twice) and writes at 9600 baud,
    // the read-back at 19200 baud, sent and resent twice, then twice at each baud rate of the
    // hunt, with no sending spent on a parity the port refused.
    QStringList expected{"SR153* 9600", "SR154* 9600", "SR153* 9600",
                         "SR154* 9600", "SW1,5* 9600", "SW149,38* 9600"};
    for (int i = 0; i < 3; ++i) expected << "SR149* 19200";
    for (int baud = 38400; baud >= 600; baud /= 2)
        expected << QString("SR149* %1").arg(baud) << QString("SR149* %1").arg(baud);
    QStringList sent;
    for (const metersim::Exchange& e : sim.exchanges()) {
        sent << QString::fromLatin1(e.command) + QString(" %1").arg(e.baud);
        EXPECT_EQ(e.parity, LineParity::None) << e.command.constData() << " at " << e.baud;
    }
    EXPECT_EQ(sent, expected);

    QFile log(tmpPath(QStringLiteral("data/Utility.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_FALSE(text.contains("parity even")) << text.constData();
    EXPECT_FALSE(text.contains("parity odd")) << text.constData();
    EXPECT_TRUE(text.contains("--- baud 19200\n")) << text.constData();
    EXPECT_TRUE(text.contains("refused by the port: even parity")) << text.constData();
}

}  // namespace
}  // namespace hosttest
