// The serial link on its own, with no window: a port on the simulated meter's pseudo-terminal,
// the packet collector, a reply timer and an owner that records what the link hands on. What
// is asserted is what the meter receives and what the window would be given.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "host/link/serial_link.h"
#include "platform/application.h"
#include "platform/comport.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "tests/support/meter_sim.h"
#include "tests/support/window_commands.h"

namespace {

using host::LinkState;
using host::SerialLink;

const QString kModel = QStringLiteral("DP5-LINK");
const QString kVersion = QStringLiteral("V2.10");

bool waitFor(const std::function<bool()>& cond, int ms = 30000) {
    return metersim::MeterSim::waitUntil(cond, ms);
}

// Records everything the link tells its window.
struct RecordingOwner : host::LinkOwner {
    // Each line handed on, with the checks the meter had been asked by then.
    struct Received {
        QString line;
        int checksAsked;
    };
    std::vector<Received> received;
    QStringList writesAnswered;
    QStringList sent;
    QStringList statuses;
    int done = 0;
    int portFailures = 0;
    std::vector<platform::Answer> givenUp;
    std::function<int()> checksAsked = [] { return 0; };
    bool retryIdentifies = false;

    void linkReceived(const QString& line) override { received.push_back({line, checksAsked()}); }
    void linkWriteAnswered(const QString& command) override { writesAnswered << command; }
    void linkSent(const QString& command, int) override { sent << command; }
    void linkDone() override { ++done; }
    void linkSendFailed(const QString&) override { ++portFailures; }
    void linkPortFailed() override { ++portFailures; }
    void linkStatus(const QString& text) override { statuses << text; }
    bool linkRetryIdentifies() override { return retryIdentifies; }
    void linkGivenUp(platform::Answer answer) override { givenUp.push_back(answer); }

    QStringList lines() const {
        QStringList out;
        for (const Received& r : received) out << r.line;
        return out;
    }
};

// The value register n holds on the simulated meter.
QString valueOf(int n) {
    return QString::number(n * 37 - 500);
}

class HostLink : public ::testing::Test {
  protected:
    // Pacing of the simulator (a baud rate); 0 hands each reply over whole.
    int pace = 0;

    void SetUp() override {
        platform::resetTerminated();
        sim.setRegister(153, kModel);
        sim.setRegister(154, kVersion);
        for (int n = 1; n <= 60; ++n) sim.setRegister(n, valueOf(n));
        if (pace != 0) sim.paceAtLineSpeed(pace);
        sim.start();
        port = std::make_unique<platform::ComPort>();
        port->setLogging(false);
        port->setBaud(9600);
        port->setPort(sim.devicePath());
        packet = std::make_unique<platform::DataPacket>(port.get());
        packet->setEndString(QStringLiteral("\r\n"));
        packet->setEnabled(true);
        link = std::make_unique<SerialLink>(owner, *port, *packet, replyTimer);
        replyTimer.OnTimer = [this](platform::Component*) { link->timeOut(); };
        owner.checksAsked = [this] {
            const QList<QByteArray> c = sim.commands();
            return int(std::count(c.begin(), c.end(), QByteArray("SR153*")));
        };
    }

    void TearDown() override {
        link.reset();
        packet.reset();
        if (port && port->isOpen()) port->close();
        port.reset();
        sim.stop();
        platform::Timer::setTimeScale(1.0);
    }

    // Opens the port and identifies the meter; the traffic so far is forgotten.
    void openAndIdentify() {
        port->open();
        ASSERT_TRUE(port->isOpen());
        link->open();
        ASSERT_EQ(link->state(), LinkState::Idle);
        const auto identified = identify();
        ASSERT_TRUE(identified.has_value());
        EXPECT_EQ(identified->first, kModel);
        EXPECT_EQ(identified->second, kVersion);
        ASSERT_TRUE(waitFor([&] { return link->state() == LinkState::Idle; }));
        sim.clearTraffic();
        owner.received.clear();
    }

    // Identifies the meter; a link that never gets there has its port closed after a while,
    // so that the identification gives up rather than waiting for ever.
    std::optional<std::pair<QString, QString>> identify() {
        QObject watchdog;
        QTimer::singleShot(20000, &watchdog, [this] { port->close(); });
        return link->identify();
    }

    void read(int from, int to) {
        for (int n = from; n <= to; ++n) link->add(QStringLiteral("SR%1*").arg(n));
    }

    bool finished() {
        return waitFor([&] { return link->queue().IsEmpty() && link->state() == LinkState::Idle; }, 60000);
    }

    // Every line handed on for register n holds its value; none came before a check beyond
    // the identification's two askings of the model had been asked.
    void expectOnlyMetersValues(int checksBefore) {
        for (const RecordingOwner::Received& r : owner.received) {
            const qsizetype star = r.line.indexOf(QLatin1Char('*'));
            ASSERT_GT(star, 0) << qPrintable(r.line);
            const int n = r.line.left(star).toInt() - 32;
            EXPECT_EQ(r.line.mid(star + 1), valueOf(n)) << "register " << n;
            EXPECT_GT(r.checksAsked, checksBefore) << qPrintable(r.line) << " was handed on before any check";
        }
    }

    metersim::MeterSim sim;
    platform::ScopedScriptedDialogs dialogs;
    RecordingOwner owner;
    platform::Timer replyTimer;
    std::unique_ptr<platform::ComPort> port;
    std::unique_ptr<platform::DataPacket> packet;
    std::unique_ptr<SerialLink> link;
};

TEST_F(HostLink, NothingGoesBeforeThePortOpensAndTheMeterIsIdentifiedFromTwoAgreeingAskings) {
    EXPECT_EQ(link->state(), LinkState::Closed);
    link->add(QStringLiteral("SR1*"));
    metersim::MeterSim::pump(100);
    EXPECT_EQ(sim.commandCount(), 0);
    EXPECT_FALSE(link->maySend());
    link->dropWaiting();
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    EXPECT_EQ(link->meterModel(), kModel);
}

TEST_F(HostLink, AnswersReachTheWindowInOrderOnlyOnceACheckHasProvenThem) {
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    const int before = owner.checksAsked();
    read(1, 40);
    EXPECT_EQ(link->backlog(), 40);
    ASSERT_TRUE(finished());
    QStringList expected;
    for (int n = 1; n <= 40; ++n) expected << QStringLiteral("%1*%2").arg(n + 32).arg(valueOf(n));
    EXPECT_EQ(owner.lines(), expected);
    expectOnlyMetersValues(before);
    // The window's reads each went once, and the last thing asked proved the last answers.
    QList<QByteArray> reads;
    for (int n = 1; n <= 40; ++n) reads << QStringLiteral("SR%1*").arg(n).toLatin1();
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), reads);
    EXPECT_EQ(sim.commands().last(), QByteArray("SR153*"));
    EXPECT_GE(owner.done, 1);
}

// The accidents of a real line, each at the line's pace: every value handed on is the meter's
// own, and a Download's writes land once with what was written.
struct Accident {
    const char* name;
    int pace;
    std::function<void(metersim::MeterSim&)> arrange;
    // The meter is so from the start (a meter that answers twice), not only from the reads on.
    bool fromTheStart = false;
};

class HostLinkAccidents : public HostLink, public ::testing::WithParamInterface<Accident> {
  protected:
    HostLinkAccidents() { pace = GetParam().pace; }
};

TEST_P(HostLinkAccidents, EveryValueHandedOnIsTheMetersAndEveryWriteLands) {
    if (GetParam().fromTheStart) GetParam().arrange(sim);
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    const int before = owner.checksAsked();
    if (!GetParam().fromTheStart) GetParam().arrange(sim);
    read(1, 20);
    link->add(QStringLiteral("SW21,4242*"));
    link->add(QStringLiteral("SR21*"));
    read(22, 30);
    ASSERT_TRUE(finished());
    sim.clearLinkFaults();
    EXPECT_EQ(sim.registerValue(21), QStringLiteral("4242"));
    // What the window was last given for each register is the meter's.
    QMap<int, QString> last;
    for (const RecordingOwner::Received& r : owner.received) {
        const qsizetype star = r.line.indexOf(QLatin1Char('*'));
        last[r.line.left(star).toInt() - 32] = r.line.mid(star + 1);
    }
    for (int n = 1; n <= 30; ++n)
        EXPECT_EQ(last.value(n), n == 21 ? QStringLiteral("4242") : valueOf(n)) << "register " << n;
    for (const RecordingOwner::Received& r : owner.received) {
        const int n = r.line.left(r.line.indexOf(QLatin1Char('*'))).toInt() - 32;
        if (n != 21)
            EXPECT_EQ(r.line.mid(r.line.indexOf(QLatin1Char('*')) + 1), valueOf(n)) << "register " << n;
        EXPECT_GT(r.checksAsked, before);
    }
    EXPECT_TRUE(owner.writesAnswered.contains(QStringLiteral("SW21,4242*")));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(dialogs->messages.front().text);
    EXPECT_TRUE(owner.givenUp.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paced, HostLinkAccidents,
    ::testing::Values(
        Accident{"Plain", 9600, [](metersim::MeterSim&) {}},
        Accident{"StrayLineAfterAReply", 9600, [](metersim::MeterSim& s) { s.strayLineAfter(5, "7", 3); }},
        Accident{"PrintedReadingAfterAReply", 9600,
                 [](metersim::MeterSim& s) { s.strayLineAfter(9, "  123.4", 2); }},
        Accident{"ThreeStrayLines", 38400,
                 [](metersim::MeterSim& s) {
                     s.strayLineAfter(3, "7", 2);
                     s.strayLineAfter(11, "12", 1);
                     s.strayLineAfter(17, "0", 4);
                 }},
        Accident{"EveryAnswerTwice", 9600, [](metersim::MeterSim& s) { s.answerTwice(2); }, true},
        Accident{"EchoingAdapter", 38400, [](metersim::MeterSim& s) { s.echoReceived(true); }}),
    [](const ::testing::TestParamInfo<Accident>& info) { return std::string(info.param.name); });

TEST_F(HostLink, AMeterThatAnswersTwiceHasEachWriteSentOnce) {
    sim.paceAtLineSpeed(9600);
    sim.answerTwice(2);
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    for (int n = 1; n <= 10; ++n) {
        link->add(QStringLiteral("SW%1,%2*").arg(n).arg(n * 11));
        link->add(QStringLiteral("SR%1*").arg(n));
    }
    ASSERT_TRUE(finished());
    for (int n = 1; n <= 10; ++n) {
        const QByteArray write = QStringLiteral("SW%1,%2*").arg(n).arg(n * 11).toLatin1();
        const QList<QByteArray> c = sim.commands();
        EXPECT_EQ(std::count(c.begin(), c.end(), write), 1) << write.constData();
        EXPECT_EQ(sim.registerValue(n), QString::number(n * 11));
    }
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(dialogs->messages.front().text);
}

// The states a command passes through when the meter does not answer: the retries resend and
// resynchronise in turn, the hunt then moves the line to another setting, and an answer there
// frees the link. The timer is stepped by hand; the clock's own timeouts are stretched away.
TEST_F(HostLink, ASilentMeterWalksTheRetriesThenTheHuntAndAnAnswerFreesTheLink) {
    platform::Timer::setTimeScale(1000);
    port->open();
    link->open();
    // Lines go to the window as they come, with no identification (as for the data logger).
    link->forwardLines();
    sim.setSilent(true);
    link->add(QStringLiteral("SR7*"));
    ASSERT_TRUE(sim.waitForCommands(1));
    EXPECT_EQ(link->state(), LinkState::InFlight);
    EXPECT_EQ(link->retriesLeft(), SerialLink::kRetrySteps);
    struct Step {
        LinkState state;
        int retriesLeft;
        const char* wire;
    };
    const Step steps[] = {
        {LinkState::Resynchronising, 4, "\x1b\n\r"}, {LinkState::InFlight, 3, "SR7*"},
        {LinkState::Resynchronising, 2, "\x1b\n\r"}, {LinkState::InFlight, 1, "SR7*"},
        {LinkState::Resynchronising, 0, "\x1b\n\r"},
    };
    for (const Step& step : steps) {
        const qsizetype before = sim.received().size();
        replyTimer.fire();
        EXPECT_EQ(link->state(), step.state) << host::linkStateName(link->state());
        EXPECT_EQ(link->retriesLeft(), step.retriesLeft);
        ASSERT_TRUE(waitFor([&] {
            return sim.received().endsWith(step.wire) && sim.received().size() > before;
        })) << step.wire;
    }
    // The hunt's first step starts again from the top: 38400 baud, no parity.
    replyTimer.fire();
    EXPECT_EQ(link->state(), LinkState::Hunting);
    EXPECT_EQ(port->baud(), 38400);
    EXPECT_EQ(port->parity(), platform::Parity::None);
    EXPECT_FALSE(link->huntsFromTop());
    EXPECT_EQ(owner.statuses, QStringList{QStringLiteral("....9600 Baud...")});
    // The meter answers the resend at the new setting: the link is free, and the answer (no
    // meter was identified, so nothing to check against) is handed on.
    sim.setSilent(false);
    replyTimer.fire();
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner.lines(), QStringList{QStringLiteral("39*") + valueOf(7)});
}

TEST_F(HostLink, HeldCommandsWaitAsideWhileTheMeterIsIdentifiedAndAForeignMeterGetsNothing) {
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    sim.setSilent(true);
    link->add(QStringLiteral("SR1*"));
    link->add(QStringLiteral("SW2,5*"));
    ASSERT_TRUE(sim.waitForCommands(1));
    link->stopTimers();
    link->holdWaiting();
    EXPECT_TRUE(link->holdingCommands());
    link->add(QStringLiteral("SR3*"));
    EXPECT_EQ(link->queue().Count(), 0);
    EXPECT_EQ(link->backlog(), 3);
    EXPECT_EQ(link->releaseHeld(), (QStringList{"SR1*", "SW2,5*", "SR3*"}));
    EXPECT_FALSE(link->holdingCommands());

    link->setForeignMeter(true);
    sim.setSilent(false);
    sim.clearTraffic();
    link->freeUnlessSettling();
    link->add(QStringLiteral("SW4,1*"));
    link->add(QStringLiteral("SR4*"));
    metersim::MeterSim::pump(300);
    EXPECT_EQ(sim.commandCount(), 0);
    EXPECT_EQ(link->backlog(), 0);
}

TEST_F(HostLink, ThePortTakesThePendingSettingOnlyOnceItsWriteWasAnswered) {
    // A loaded machine's late reply is not resent.
    platform::Timer::setTimeScale(10);
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    sim.setReplyDelay(150);
    link->add(QStringLiteral("SR1*"));
    link->add(QStringLiteral("SW60,3*"));
    link->setPendingBaud(19200);
    link->setPendingParity(2);
    link->add(QStringLiteral("SR2*"));
    ASSERT_TRUE(sim.waitForCommands(1));
    // The write still waits: the line keeps its setting.
    EXPECT_EQ(port->baud(), 9600);
    EXPECT_EQ(link->pendingBaud(), 19200);
    ASSERT_TRUE(waitFor([&] { return sim.commands().contains("SR2*"); }));
    EXPECT_EQ(port->baud(), 19200);
    EXPECT_EQ(port->parity(), platform::Parity::Even);
    EXPECT_EQ(link->pendingBaud(), 0);
    ASSERT_TRUE(finished());
    // The meter heard the write at its old setting and the read behind it at its new one.
    for (const metersim::Exchange& e : sim.exchanges()) {
        if (e.command == "SW60,3*") EXPECT_EQ(e.baud, 9600);
        if (e.command == "SR2*") EXPECT_EQ(e.baud, 19200);
    }
}

}  // namespace

namespace {

// An empty line is an empty register's answer only when nothing came behind it: an empty line
// with the answer still in the same burst is noise before the answer.
struct EmptyLine {
    const char* name;
    std::function<void(metersim::MeterSim&)> arrange;
    QString handedOn;
    // Noise is an odd line: the read goes again at once.
    bool askedOnce;
};

class HostLinkEmptyLines : public HostLink, public ::testing::WithParamInterface<EmptyLine> {};

TEST_P(HostLinkEmptyLines, AnEmptyLineIsTheRegistersOwnOnlyWhenNothingCameBehindIt) {
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    GetParam().arrange(sim);
    read(5, 5);
    ASSERT_TRUE(finished());
    EXPECT_EQ(owner.lines(), QStringList{GetParam().handedOn});
    if (GetParam().askedOnce)
        EXPECT_EQ(testsupport::windowCommands(sim.commands()), QList<QByteArray>{"SR5*"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HostLinkEmptyLines,
    ::testing::Values(EmptyLine{"NoiseBeforeTheAnswer",
                                [](metersim::MeterSim& s) { s.noiseWithReply("\r\n", false, 1, "SR5*"); },
                                QStringLiteral("37*") + valueOf(5), false},
                      EmptyLine{"AnEmptyRegister",
                                [](metersim::MeterSim& s) { s.answerReadsWith({"5"}, ""); },
                                QStringLiteral("37*"), true}),
    [](const ::testing::TestParamInfo<EmptyLine>& info) { return std::string(info.param.name); });

TEST_F(HostLink, AVersionTextEqualToTheModelTextIdentifiesTheMeter) {
    sim.setRegister(154, kModel);
    port->open();
    link->open();
    const auto identified = identify();
    ASSERT_TRUE(identified.has_value());
    EXPECT_EQ(identified->first, kModel);
    EXPECT_EQ(identified->second, kModel);
}

// A meter that answers a read with a different line each time is still answering: the link
// stops asking after a bounded number of sendings and goes on with the rest.
TEST_F(HostLink, AReadWhoseAnswersNeverAgreeIsAskedABoundedNumberOfTimes) {
    ASSERT_NO_FATAL_FAILURE(openAndIdentify());
    int asked = 0;
    sim.answerReadsWith({"5"}, "Q0");
    sim.setTrafficHook([&](const metersim::Exchange& e) {
        if (e.command == "SR5*") sim.answerReadsWith({"5"}, "Q" + QByteArray::number(++asked));
    });
    read(4, 6);
    ASSERT_TRUE(finished());
    sim.setTrafficHook({});
    const QList<QByteArray> c = sim.commands();
    const auto sendings = std::count(c.begin(), c.end(), QByteArray("SR5*"));
    EXPECT_GE(sendings, SerialLink::kMostSends);
    EXPECT_LE(sendings, 2 * SerialLink::kMostSends);
    // The registers around it are the meter's.
    EXPECT_TRUE(owner.lines().contains(QStringLiteral("36*") + valueOf(4)));
    EXPECT_TRUE(owner.lines().contains(QStringLiteral("38*") + valueOf(6)));
    // The last answer is taken after the last sending, once: the window shows what it makes of it.
    const QStringList lines = owner.lines();
    EXPECT_LE(std::count_if(lines.begin(), lines.end(),
                            [](const QString& l) { return l.startsWith(QStringLiteral("37*")); }),
              1);
}

}  // namespace
