// A line is taken as the reply only when it can be the meter's answer to the command in
// flight, through the real main window, the test plug-in and the meter simulator: noise before
// or inside a reply, with or without a line end, is asked again and never reaches the plug-in;
// the same odd answer twice is the meter's own; a refused write is told in one box; a written
// text echoed over two lines is one answer.
#include "host_test_support.h"

namespace hosttest {
namespace {

using HostReplyTaking = HostTest;

TEST_F(HostReplyTaking, NoiseDuringTheIdentificationIsAskedAgainAndTheMeterIsFound) {
    sim.noiseWithReply(QByteArray("\x01\x9f\r\n", 4), false, 1, "SR153*");
    sim.noiseWithReply("\x02", true, 1, "SR154*");
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    EXPECT_EQ(frame->MeterModel, kModel);
    EXPECT_EQ(frame->MeterVersion, kVersion);
    EXPECT_TRUE(messageTexts().isEmpty()) << qPrintable(messageTexts().join('\n'));
}

TEST_F(HostReplyTaking, ReadsTakeOnlyValuesOfTheirKind) {
    sim.setRegister(100, QStringLiteral("4520"));
    sim.setRegister(101, QStringLiteral("31"));
    sim.setRegister(102, QStringLiteral("-7"));
    sim.setRegister(103, QStringLiteral("12 A"));  // the meter's own odd value
    sim.setRegister(104, QStringLiteral("9"));
    sim.setRegister(QStringLiteral("B"), QStringLiteral("Tank 2"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    const int before = plugin.received().size();

    sim.noiseWithReply("ab\r\nc", false, 1, "SR100*");  // a line of noise, then noise glued on
    sim.noiseWithReply("zz", true, 1, "SR101*");        // glued inside, no line end
    sim.noiseWithReply("q\r\n%", true, 1, "SR102*");    // a line end inside
    sim.noiseWithReply("\x01", false, 1, "SRB*");       // binary noise before a text
    sim.clearTraffic();
    plugin.setRefreshCommands(QStringLiteral("SR100*\nSR101*\nSR102*\nSRB*\nSR103*\nSR104*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && sim.commandCount() >= 8; }));
    pump(400);  // any answer still owed arrives and is dropped
    EXPECT_EQ(plugin.received().mid(before),
              QStringList({"132*4520", "133*31", "134*-7", "1*Tank 2", "135*12 A", "136*9"}));
    // The odd value was asked for twice and taken at once when it came again.
    QList<QByteArray> asked103;
    for (const QByteArray& c : sim.commands())
        if (c == "SR103*") asked103 << c;
    EXPECT_EQ(asked103.size(), 2);
    EXPECT_TRUE(messageTexts().isEmpty()) << qPrintable(messageTexts().join('\n'));
}

TEST_F(HostReplyTaking, RefusedWritesAreNamedInOneBoxWhenTheQueueIsDone) {
    sim.setRegister(100, QStringLiteral("4520"));
    sim.setRegister(101, QStringLiteral("31"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    const int before = plugin.received().size();
    sim.refuseWrites({"100", "101", "C"}, "?");
    plugin.setRefreshCommands(
        QStringLiteral("SW100,5*\nSR100*\nSW101,0032*\nSR101*\nSWC,Pump*\nSRC*\nSW102,8*\nSR102*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && !messageTexts().isEmpty(); }));
    pump(100);
    EXPECT_EQ(plugin.received().mid(before), QStringList({"132*4520", "133*31", "2*0", "134*8"}));
    EXPECT_EQ(messageTexts(),
              QStringList{"The meter refused the writes to registers 100, 101, C and kept its own "
                          "values.\r\nThe window shows what the meter holds."});
    EXPECT_EQ(sim.registerValue(102), QStringLiteral("8"));

    // One refusal alone; a write the meter echoes as written is no refusal.
    dialogs->messages.clear();
    sim.refuseWrites({"100"}, "ERR 3 value refused");
    plugin.setRefreshCommands(QStringLiteral("SW102,0009.50*\nSW100,6*\nSR100*"));
    sim.clearTraffic();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && !messageTexts().isEmpty(); }))
        << frame->SendQueueCount() << " waiting; " << sim.commands().join(' ').constData();
    EXPECT_EQ(messageTexts(), QStringList{"The meter refused the write to register 100 and kept its own "
                                          "value.\r\nThe window shows what the meter holds."});
    EXPECT_EQ(sim.commands().count("SW102,0009.50*"), 1);
}

TEST_F(HostReplyTaking, AWrittenTextEchoedOverTwoLinesIsOneAnswer) {
    sim.setRegister(100, QStringLiteral("4520"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    const int before = plugin.received().size();
    for (const bool lines : {true, false}) {
        SCOPED_TRACE(lines ? "echoed over two lines" : "echoed with BEL");
        sim.setEchoBreaksAsLines(lines);
        sim.clearTraffic();
        frame->SendQueueAdd("SWX,Line one\r\nLine two*");
        frame->SendQueueAdd("SRX*");
        frame->SendQueueAdd("SR100*");
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && sim.commandCount() >= 5; }));
        pump(100);
        EXPECT_EQ(sim.commands(), bytesList(QStringList{"SWX,Line one\r\nLine two*"} + confirmed("SRX*") +
                                            QStringList{"SR100*"} + check()));
    }
    EXPECT_EQ(plugin.received().mid(before),
              QStringList({"23*Line one\aLine two", "132*4520", "23*Line one\aLine two", "132*4520"}));
    EXPECT_TRUE(messageTexts().isEmpty()) << qPrintable(messageTexts().join('\n'));
}

// Once the link has seen a line nobody asked for, a line that comes just ahead of an answer
// (a reading printed, a stray value) is taken for the read, and the answer itself comes in the
// quiet gap behind it: what was taken since the last check goes again in its order (the write
// with its read-back), the plug-in ends with the meter's values, and a write whose read-back was
// that line is no refusal.
TEST_F(HostReplyTaking, ALineAheadOfAnAnswerOnACarefulLinkIsReadAgain) {
    sim.setRegister(100, QStringLiteral("4520"));
    sim.setRegister(101, QStringLiteral("31"));
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    sim.sendRaw("7\r\n");  // with nothing in flight: the link turns careful
    pump(300);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }));
    const int before = plugin.received().size();

    sim.noiseWithReply("123.4\r\n", false, 1, "SR100*");
    sim.noiseWithReply("99\r\n", false, 1, "SR101*");
    sim.clearTraffic();
    plugin.setRefreshCommands(QStringLiteral("SW100,5*\nSR100*\nSR101*"));
    frame->UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && sim.commandCount() >= 3; }));
    pump(400);

    std::map<QString, std::string> last;
    for (const QString& line : plugin.received().mid(before))
        last[line.section('*', 0, 0)] = line.section('*', 1).toStdString();
    EXPECT_EQ(last[QStringLiteral("132")], "5");
    EXPECT_EQ(last[QStringLiteral("133")], "31");
    const QList<QByteArray> sent = sim.commands();
    EXPECT_GE(sent.count("SW100,5*"), 2) << "written again with its read-back";
    for (qsizetype i = 0; i < sent.size(); ++i)
        if (sent[i] == "SW100,5*") EXPECT_EQ(sent.value(i + 1), QByteArray("SR100*")) << i;
    EXPECT_EQ(sent.count("SR100*"), sent.count("SW100,5*"));
    EXPECT_EQ(sim.registerValue(100), QStringLiteral("5"));
    EXPECT_TRUE(messageTexts().isEmpty()) << qPrintable(messageTexts().join('\n'));
}

// A meter that prints a reading every 100 ms from the moment the port is open: the user is
// asked the system's question before anything is sent, Upload sends nothing while the meter
// still prints and asks again, and once it has stopped and the user retried, the meter is
// identified as itself (no printed line is taken for its model or version) and its module is
// loaded, with no other box.
TEST_F(HostReplyTaking, AMeterPrintingWhileItIsIdentifiedIsAskedAboutThenFoundAsItself) {
    const QString question = QStringLiteral(
        "Cannot contact meter.\r\nPlease ensure meter is NOT in PRINT mode.\r\n\r\nDo you want to Quit or "
        "Retry communications");
    int asked = 0;
    dialogs->onMessage = [&](const platform::ScriptedDialogs::Shown& m) -> std::optional<platform::Answer> {
        if (m.text != question) return std::nullopt;
        if (++asked == 2) sim.printEvery(0);
        return platform::Answer::Retry;
    };
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());
    sim.printEvery(100);
    ASSERT_TRUE(waitFor([&] { return asked == 1; }, 30000)) << "print mode was not recognised";
    sim.clearTraffic();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(
        waitFor([&] { return asked >= 2 && frame->PluginLoaded && frame->SendQueueCount() == 0; }, 60000))
        << asked << " questions; model \"" << qPrintable(frame->MeterModel) << "\" version \""
        << qPrintable(frame->MeterVersion) << "\"; " << qPrintable(messageTexts().join(QLatin1Char(10)));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(sim.commands().mid(0, 2), bytesList({"SR153*", "SR154*"}));
    EXPECT_EQ(frame->MeterModel, kModel);
    EXPECT_EQ(frame->MeterVersion, kVersion);
    QStringList others = messageTexts();
    others.removeAll(question);
    EXPECT_EQ(others, QStringList());
}

}  // namespace
}  // namespace hosttest
