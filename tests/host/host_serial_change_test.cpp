// The port follows the meter's serial setting: after the write that changes the meter's baud
// rate and parity, the meter listens only at the new setting, and the port must be there
// before the next command goes.
#include "host_test_support.h"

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
        EXPECT_EQ(f.PendingBaud, 0);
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

}  // namespace
}  // namespace hosttest
