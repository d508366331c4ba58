// The serial port and packet collector against the meter simulator on a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "platform/comport.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "tests/support/meter_sim.h"
#include "tests/support/second_reader.h"
#include "tests/support/simulated_adapter.h"

using metersim::LineParity;
using metersim::MeterSim;
using platform::ComPort;
using platform::DataPacket;
using platform::Parity;

namespace {

const char* kMap = R"(# test meter
153=DP5-CEDARB
154=V2.10
160=4
A=Tank\nLevel
B=Line 1\r\nLine 2
log=01/03/24 08:00:00  12345
log=01/03/24 08:15:00  12401
log=01/03/24 08:30:00  12455
)";

class SerialLink : public ::testing::Test {
  protected:
    void SetUp() override {
        sim.loadMapText(kMap);
        sim.start();
        port = std::make_unique<ComPort>();
        port->setPort(sim.devicePath());
        port->open();
        packet = std::make_unique<DataPacket>(port.get());
        packet->OnString = [this](DataPacket* sender, const QString& text) {
            EXPECT_EQ(sender, packet.get());
            packets << text;
        };
        QObject::connect(port.get(), &ComPort::dataReceived, [this](const QByteArray&) {
            ++reads;
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) offThread = true;
        });
    }
    void TearDown() override {
        packet.reset();
        port.reset();
        sim.stop();
    }

    bool waitPackets(int n, int ms = 30000) {
        return MeterSim::waitUntil([&] { return packets.size() >= n; }, ms);
    }
    // Sends a command and returns the packets that arrive for it. When none are expected,
    // waits until the simulator has settled the command, and a little longer.
    QStringList ask(const QString& command, int expected = 1) {
        packets.clear();
        const int before = sim.commandCount();
        port->putString(command);
        if (expected > 0) {
            waitPackets(expected);
        } else {
            MeterSim::waitUntil(
                [&] {
                    const auto ex = sim.exchanges();
                    return int(ex.size()) > before && (ex.back().answered || !ex.back().why.isEmpty());
                },
                30000);
        }
        MeterSim::pump(30);  // nothing more may follow
        return packets;
    }

    MeterSim sim;
    std::unique_ptr<ComPort> port;
    std::unique_ptr<DataPacket> packet;
    QStringList packets;
    int reads = 0;
    bool offThread = false;
};

TEST_F(SerialLink, ReadAnswersArriveAsOnePacketWithoutTheLineEnd) {
    struct Case {
        const char* command;
        QString packet;
    };
    const Case cases[] = {
        {"SR153*", "DP5-CEDARB"},   {"SR154*", "V2.10"}, {"SR999*", "0"},  // unset register
        {"SRA*", "Tank\aLevel"},     // LF in a text value goes out as BEL
        {"SRB*", "Line 1\aLine 2"},  // and so does CR LF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(ask(c.command), QStringList{c.packet});
    }
    ASSERT_EQ(sim.commands().size(), 5);
    EXPECT_EQ(sim.commands().first(), QByteArray("SR153*"));
    EXPECT_EQ(sim.replies().first(), QByteArray("DP5-CEDARB\r\n"));
    EXPECT_FALSE(offThread);
}

TEST_F(SerialLink, WriteIsAnsweredWithTheValueAndStored) {
    EXPECT_EQ(ask("SW160,1*"), QStringList{"1"});
    EXPECT_EQ(sim.registerValue(160), "1");
    EXPECT_EQ(ask("SR160*"), QStringList{"1"});
    // A text with a line break is stored as written and read back with BEL.
    EXPECT_EQ(ask("SWX,AB\r\nCD*"), QStringList{"AB\aCD"});
    EXPECT_EQ(sim.registerValue("X"), "AB\r\nCD");
    EXPECT_EQ(ask("SRX*"), QStringList{"AB\aCD"});
}

TEST_F(SerialLink, MeterAnswersOnlyAtItsBaudRate) {
    sim.answerOnlyAt(19200);
    EXPECT_TRUE(ask("SR153*", 0).isEmpty());
    ASSERT_TRUE(sim.waitForCommands(1));
    auto ex = sim.exchanges();
    EXPECT_EQ(ex[0].baud, 9600);
    EXPECT_FALSE(ex[0].answered);
    EXPECT_EQ(ex[0].why, "setting");

    port->setBaud(19200);  // applied at once on the open port
    EXPECT_EQ(sim.lineBaud(), 19200);
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
}

TEST_F(SerialLink, MeterAnswersOnlyAtItsParity) {
    sim.answerOnlyAt(9600, LineParity::Even);
    struct Case {
        Parity parity;
        LineParity seen;
        bool answered;
    };
    const Case cases[] = {
        {Parity::None, LineParity::None, false},
        {Parity::Odd, LineParity::Odd, false},
        {Parity::Even, LineParity::Even, true},
        {Parity::None, LineParity::None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parity));
        port->setParity(c.parity);
        EXPECT_EQ(sim.lineParity(), c.seen);
        EXPECT_EQ(ask("SR154*", c.answered ? 1 : 0), c.answered ? QStringList{"V2.10"} : QStringList{});
    }
}

TEST_F(SerialLink, ReplySplitAcrossReadsIsOnePacket) {
    sim.splitReply(3, 40);
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
    EXPECT_GE(reads, 2);  // the pieces arrived in separate reads
    EXPECT_FALSE(offThread);
}

// The meter's bytes come in reads cut anywhere, the line end included: a line end split
// between two reads still ends its packet, and a packet is never taken across it.
TEST_F(SerialLink, LineEndSplitBetweenReadsEndsItsPacket) {
    const struct {
        const char* name;
        QList<QByteArray> reads;
        QStringList expected;
    } cases[] = {
        {"CR, then LF and the next packet", {"A\r", "\nB\r\n"}, {"A", "B"}},
        {"CR alone, then LF alone", {"A\r", "\n"}, {"A"}},
        {"a packet, then a part ending in CR", {"A\r\nB\r", "\nC\r\n"}, {"A", "B", "C"}},
        {"three reads", {"AB", "C\r", "\nD\r\n"}, {"ABC", "D"}},
        {"a CR inside the packet", {"A\rB\r", "\n"}, {"A\rB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        packets.clear();
        for (const QByteArray& bytes : c.reads) {
            const int before = reads;
            sim.sendRaw(bytes);
            // Each piece is a read of its own.
            ASSERT_TRUE(MeterSim::waitUntil([&] { return reads > before; }, 5000));
        }
        waitPackets(int(c.expected.size()), 5000);
        MeterSim::pump(30);
        EXPECT_EQ(packets, c.expected);
        EXPECT_TRUE(packet->pending().isEmpty()) << packet->pending().constData();
    }
}

TEST_F(SerialLink, TwoRepliesInOneReadAreTwoPackets) {
    sim.joinReplies(2);
    EXPECT_EQ(ask("SR153*SR154*", 2), (QStringList{"DP5-CEDARB", "V2.10"}));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(sim.replyCount(), 2);
}

TEST_F(SerialLink, LogDumpStreamsItsLinesAndTheEndLine) {
    const QStringList got = ask("SR727*", 4);
    EXPECT_EQ(got, (QStringList{"01/03/24 08:00:00  12345", "01/03/24 08:15:00  12401",
                                "01/03/24 08:30:00  12455", "End Of Log Data\n"}));
    // A long dump in pieces: every line, in order, once.
    QStringList lines;
    for (int i = 0; i < 200; ++i) lines << QString("line %1").arg(i);
    sim.setLogLines(lines);
    sim.splitReply(7, 5);
    const QStringList all = ask("SR727*", 201);
    ASSERT_EQ(all.size(), 201);
    EXPECT_EQ(all.mid(0, 200), lines);
    EXPECT_EQ(all.last(), "End Of Log Data\n");
}

TEST_F(SerialLink, ResynchronisingBytesAndNoiseBeforeACommandAreSkipped) {
    EXPECT_EQ(ask(QString::fromLatin1("\x1b\n\rxyz\x1b\n\rSR15\x1b\n\rSR153*")), QStringList{"DP5-CEDARB"});
    EXPECT_EQ(sim.resyncCount(), 3);
    EXPECT_EQ(sim.commands(), QList<QByteArray>{"SR153*"});  // the broken "SR15" is abandoned
}

TEST_F(SerialLink, SingleReplyFaults) {
    sim.dropReply(1, "SR154*");
    EXPECT_TRUE(ask("SR154*", 0).isEmpty());
    EXPECT_EQ(ask("SR154*"), QStringList{"V2.10"});  // only the first one is lost

    sim.garbleReply();
    const QStringList garbled = ask("SR154*");
    ASSERT_EQ(garbled.size(), 1);
    EXPECT_EQ(garbled[0].size(), 5);
    EXPECT_NE(garbled[0], "V2.10");
    EXPECT_EQ(garbled[0].at(0).unicode(), 'V' ^ 0x80);

    sim.setSilent(true);
    EXPECT_TRUE(ask("SR154*", 0).isEmpty());
    sim.setSilent(false);
    EXPECT_EQ(ask("SR154*"), QStringList{"V2.10"});
}

// The kind of awkward value a text is, or -1 when it is none of them.
int awkwardKind(const QString& v) {
    static const QRegularExpression kinds[] = {
        QRegularExpression("^\\d+\\.\\d+$"),  // a decimal
        QRegularExpression("^-\\d+$"),        // a negative
        QRegularExpression("^\\d{5,8}$"),     // beyond 65535 (checked below)
        QRegularExpression("^$"),             // empty
        QRegularExpression("^[A-Za-z/]+$"),   // letters
        QRegularExpression("^ +\\d+ +$"),     // blanks around digits
        QRegularExpression("^\\d+[^\\d]$"),   // a trailing character
        QRegularExpression("^\\d{12,}$"),     // a long run of digits
    };
    for (int k = 0; k < 8; ++k) {
        if (!kinds[k].match(v).hasMatch()) continue;
        if (k == 2 && v.toLongLong() <= 65535) continue;
        return k;
    }
    return -1;
}

TEST_F(SerialLink, AwkwardFillGivesEveryRegisterButTheIdentificationAnAwkwardValueFromTheSeed) {
    sim.fillAwkward(7);
    // The meter is still identified; the map's and unset registers answer awkward values.
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
    EXPECT_EQ(ask("SR154*"), QStringList{"V2.10"});
    for (const char* reg : {"160", "999", "A", "X"}) {
        SCOPED_TRACE(reg);
        const QString value = MeterSim::awkwardValue(7, reg);
        EXPECT_EQ(sim.registerValue(reg), value);
        EXPECT_GE(awkwardKind(value), 0) << value.toStdString();
        EXPECT_EQ(ask(QString("SR%1*").arg(reg)), QStringList{value});
        EXPECT_EQ(sim.replies().last(), value.toLatin1() + "\r\n");
    }
    // A write is stored over the awkward value.
    EXPECT_EQ(ask("SW160,12*"), QStringList{"12"});
    EXPECT_EQ(ask("SR160*"), QStringList{"12"});
    // The log stays as it is.
    EXPECT_EQ(sim.logLines().size(), 3);

    // Every kind is drawn, every seed gives its own values, and a seed always the same.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QSet<int> kinds;
        int differ = 0;
        for (int reg = 1; reg <= 400; ++reg) {
            const QString value = MeterSim::awkwardValue(seed, QString::number(reg));
            const int kind = awkwardKind(value);
            EXPECT_GE(kind, 0) << reg << ": '" << value.toStdString() << "'";
            kinds.insert(kind);
            EXPECT_EQ(MeterSim::awkwardValue(seed, QString::number(reg)), value);
            if (MeterSim::awkwardValue(seed + 10, QString::number(reg)) != value) ++differ;
        }
        EXPECT_EQ(kinds.size(), 8);
        EXPECT_GT(differ, 300);
    }

    // Clearing the registers ends the fill: an unset register answers "0" again.
    sim.clearRegisters();
    EXPECT_EQ(ask("SR999*"), QStringList{"0"});
}

TEST_F(SerialLink, DisabledPacketIgnoresArrivingBytes) {
    packet->setEnabled(false);
    sim.sendRaw("AB\r\n");
    ASSERT_TRUE(MeterSim::waitUntil([&] { return reads > 0; }, 1000));
    MeterSim::pump(20);
    EXPECT_TRUE(packets.isEmpty());
    packet->setEnabled(true);
    sim.sendRaw("CD\r\n");
    ASSERT_TRUE(waitPackets(1));
    EXPECT_EQ(packets, QStringList{"CD"});
}

TEST_F(SerialLink, HandlerMayStopThePacketOrThePortMidRead) {
    enum class Action { Disable, DisableAndEnable, Close, Destroy };
    struct Case {
        Action action;
        QStringList expected;
    };
    const Case cases[] = {
        {Action::Disable, {"A"}},
        {Action::DisableAndEnable, {"A", "B", "C"}},
        {Action::Close, {"A"}},
        {Action::Destroy, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        if (!port) {
            port = std::make_unique<ComPort>();
            port->setPort(sim.devicePath());
            packet = std::make_unique<DataPacket>(port.get());
        }
        if (!port->isOpen()) port->open();
        packet->setEnabled(true);
        packets.clear();
        packet->OnString = [&](DataPacket* sender, const QString& text) {
            packets << text;
            if (packets.size() > 1) return;
            switch (c.action) {
                case Action::Disable:
                    sender->setEnabled(false);
                    break;
                case Action::DisableAndEnable:
                    sender->setEnabled(false);
                    sender->setEnabled(true);
                    break;
                case Action::Close:
                    port->close();
                    break;
                case Action::Destroy:
                    packet.reset();
                    port.reset();
                    break;
            }
        };
        sim.sendRaw("A\r\nB\r\nC\r\n");
        waitPackets(c.expected.size());
        MeterSim::pump(30);
        EXPECT_EQ(packets, c.expected);
    }
}

// A handler that runs a nested event loop (a box shown while a reply is handled) hears the
// packets that end meanwhile inside it: each whole and in order, whether the outer read had
// more packets waiting or not, and however the later bytes are cut.
TEST_F(SerialLink, PacketsStayWholeAndInOrderWhenAHandlerNests) {
    struct Case {
        const char* name;
        QList<QByteArray> first;      // the reads up to the one that ends the packet showing the box
        QList<QByteArray> meanwhile;  // reads that arrive while the box is up
        QStringList expected;
    };
    const Case cases[] = {
        {"packets left in the outer read", {"A\r\nB\r\n"}, {"C\r\n"}, {"A", "B", "C"}},
        {"a part packet left in the outer read", {"A\r\nB"}, {"1\r\nC\r\n"}, {"A", "B1", "C"}},
        {"an end string cut in two", {"A\r\nB\r"}, {"\nC\r", "\n"}, {"A", "B", "C"}},
        {"nothing left in the outer read", {"A\r\n"}, {"B\r\nC", "\r\n"}, {"A", "B", "C"}},
        {"the packet showing the box came in two reads",
         {"AAAA", "\r\nB\r"},
         {"\nC\r\n"},
         {"AAAA", "B", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        packets.clear();
        bool boxShown = false;
        packet->OnString = [&](DataPacket*, const QString& text) {
            packets << text;
            if (boxShown) return;
            boxShown = true;
            // The box's event loop: the later bytes arrive and are collected inside it.
            for (const QByteArray& bytes : c.meanwhile) {
                const int before = reads;
                sim.sendRaw(bytes);
                MeterSim::waitUntil([&] { return reads > before; }, 5000);
            }
            MeterSim::pump(30);
        };
        for (const QByteArray& bytes : c.first) {
            const int before = reads;
            sim.sendRaw(bytes);
            MeterSim::waitUntil([&] { return reads > before; }, 5000);
        }
        waitPackets(int(c.expected.size()), 5000);
        MeterSim::pump(30);
        EXPECT_EQ(packets, c.expected);
        EXPECT_TRUE(packet->pending().isEmpty()) << packet->pending().constData();
    }
}

// Packets that arrived in one read with the one whose handler shows a box are raised inside
// the box's event loop, in order, without waiting for more bytes from the meter.
TEST_F(SerialLink, PacketsReadWithTheOneThatShowsABoxAreRaisedInsideTheBox) {
    QStringList insideTheBox;
    bool boxShown = false;
    packet->OnString = [&](DataPacket*, const QString& text) {
        packets << text;
        if (boxShown) return;
        boxShown = true;
        // The box's event loop, until the meter's other replies have been handled.
        MeterSim::waitUntil([&] { return packets.size() >= 3; }, 5000);
        insideTheBox = packets;
    };
    sim.sendRaw("A\r\nB\r\nC\r\n");
    ASSERT_TRUE(waitPackets(3, 5000));
    MeterSim::pump(30);
    EXPECT_EQ(insideTheBox, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(packets, (QStringList{"A", "B", "C"}));
}

TEST_F(SerialLink, BytesThatArriveWhileClosedAreNotCollected) {
    port->close();
    sim.sendRaw("STALE\r\nPART");
    MeterSim::pump(20);
    port->open();
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
}

TEST_F(SerialLink, Rs485RequestOnADeviceWithoutItStillOpens) {
    port->close();
    port->setRs485(true);
    ASSERT_NO_THROW(port->open());
    EXPECT_TRUE(port->isOpen());
    EXPECT_FALSE(port->rs485Active());  // a pseudo-terminal has no RS-485 mode
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
}

TEST_F(SerialLink, LowLatencyRequestOnAPseudoTerminalIsRefusedAndTheLinkStillWorks) {
    // Every open asks the driver for low latency; a pseudo-terminal has no serial driver
    // settings, so the port runs without it, and says so.
    EXPECT_TRUE(port->isOpen());
    EXPECT_FALSE(port->lowLatencyActive());
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
    port->close();
    ASSERT_NO_THROW(port->open());
    EXPECT_FALSE(port->lowLatencyActive());
    EXPECT_EQ(ask("SR154*"), QStringList{"V2.10"});
    EXPECT_EQ(sim.commands(), (QList<QByteArray>{"SR153*", "SR154*"}));
}

TEST_F(SerialLink, LineGoneClosesThePortAndTellsTheOwnerOnce) {
    struct Report {
        QString reason;
        bool openWhenTold;
        bool onUiThread;
    };
    std::vector<Report> reports;
    QObject::connect(port.get(), &ComPort::closedOnError, [&](const QString& reason) {
        reports.push_back(
            {reason, port->isOpen(), QThread::currentThread() == QCoreApplication::instance()->thread()});
    });
    sim.stop();  // the other end of the line goes away
    EXPECT_TRUE(MeterSim::waitUntil([&] { return !reports.empty(); }, 1000));
    MeterSim::pump(100);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].reason.isEmpty());
    EXPECT_FALSE(reports[0].openWhenTold) << "raised after the port closed";
    EXPECT_TRUE(reports[0].onUiThread);
    EXPECT_FALSE(port->isOpen());
    EXPECT_THROW(port->putString("SR153*"), platform::Error);
    MeterSim::pump(50);
    EXPECT_EQ(reports.size(), 1u) << "a failure the caller was told of by an exception is not raised";
}

// Passing conditions leave the port open and the link going: a burst of 10,000 short lines
// from the meter, and a second program that reads from the same device for a moment (the
// port then finds no bytes where it was woken for some: "Resource temporarily
// unavailable"). Nothing is reported, every line of the burst arrives, and the meter's next
// answer is heard.
TEST_F(SerialLink, PassingConditionsLeaveThePortOpen) {
    QStringList reports;
    QObject::connect(port.get(), &ComPort::closedOnError, [&](const QString& reason) { reports << reason; });
    QByteArray burst;
    QStringList lines;
    for (int i = 0; i < 10000; ++i) {
        lines << QString::number(i);
        burst += QByteArray::number(i) + "\r\n";
    }
    // The burst goes from a thread of its own: the meter waits while the program's input
    // is full, and the program reads it on this thread.
    std::thread sender([&] { sim.sendRaw(burst); });
    const bool all = waitPackets(10000, 120000);
    sender.join();
    ASSERT_TRUE(all) << packets.size() << " lines; " << qPrintable(reports.join('\n'));
    EXPECT_EQ(packets, lines);
    EXPECT_TRUE(port->isOpen());

    // A second program reads the device for a moment while the meter sends.
    {
        testsupport::SecondReader second(sim.devicePath());
        ASSERT_TRUE(second.reading());
        std::atomic<bool> sent{false};
        std::thread meter([&] {
            for (int i = 0; i < 200; ++i) {
                sim.sendRaw("N\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            sent = true;
        });
        MeterSim::waitUntil([&] { return sent.load(); }, 60000);
        meter.join();
        MeterSim::pump(50);
        EXPECT_GT(second.taken(), 0);
    }
    MeterSim::pump(50);
    EXPECT_TRUE(port->isOpen());
    EXPECT_TRUE(reports.isEmpty()) << qPrintable(reports.join('\n'));
    EXPECT_TRUE(ask("SR153*").contains("DP5-CEDARB"));
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SerialLink, ClosingByCodeIsNoFailure) {
    int reports = 0;
    QObject::connect(port.get(), &ComPort::closedOnError, [&](const QString&) { ++reports; });
    // Closed by its owner as soon as the driver reports the failure, before the port
    // closes itself: the owner knows, nothing is reported.
    int errors = 0;
    QObject::connect(port->serial(), &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError) return;
        ++errors;
        port->close();
    });
    sim.stop();
    EXPECT_TRUE(MeterSim::waitUntil([&] { return errors > 0; }, 1000));
    MeterSim::pump(100);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(reports, 0);

    // Closed by its owner while the line is still there, then the line goes.
    sim.start();
    port->setPort(sim.devicePath());
    ASSERT_NO_THROW(port->open());
    port->close();
    sim.stop();
    MeterSim::pump(100);
    EXPECT_EQ(reports, 0);
}

TEST_F(SerialLink, OutputBufferFreeSpace) {
    EXPECT_GE(port->outBuffFree(), 4096);
    port->close();
    EXPECT_EQ(port->outBuffFree(), 0);
}

TEST_F(SerialLink, PortLabelIsTheDeviceWithoutDevAndPortPathTheDevice) {
    port->setPort("/dev/pts/5");
    EXPECT_EQ(port->portLabel(), "pts/5");
    EXPECT_EQ(port->portPath(), "/dev/pts/5");
    port->setPort("ttyUSB0");
    EXPECT_EQ(port->portLabel(), "ttyUSB0");
    EXPECT_EQ(port->portPath(), "/dev/ttyUSB0");
    port->setPort(QString());
    EXPECT_EQ(port->portPath(), QString());
}

TEST(SerialPort, FailuresThrow) {
    ComPort port;
    EXPECT_THROW(port.putString("SR153*"), platform::Error);  // closed
    port.setPort("/dev/corvane-no-such-device");
    EXPECT_THROW(port.open(), platform::Error);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.port(), "/dev/corvane-no-such-device");
    EXPECT_EQ(port.lastError(), "No such file or directory");
    EXPECT_THROW(port.putString("SR153*"), platform::Error);
}

TEST(SerialPort, OpenWithoutAPortAsksThePortChooser) {
    MeterSim sim;
    sim.loadMapText(kMap);
    sim.start();
    platform::ScopedScriptedDialogs dialogs;
    dialogs->portAnswers.push_back(std::nullopt);  // cancelled
    dialogs->portAnswers.push_back(sim.devicePath());

    ComPort port;
    EXPECT_THROW(port.open(), platform::Error);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.port().isEmpty());

    port.open();
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.port(), sim.devicePath());
    EXPECT_TRUE(dialogs->portAnswers.empty());
}

// The dispatch log: what went out and came in, with times, written to its file as it goes.
class SerialDispatchLog : public SerialLink {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SerialLink::SetUp();
        port->close();
        port->setLogging(true);
        port->setLogPath(dir.filePath("Utility.LOG"));
        port->open();
    }
    QByteArray logText() {
        QFile f(dir.filePath("Utility.LOG"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Each command and reply is in the file as soon as it went out or came in, with the port
// still open; closing adds only its own line.
TEST_F(SerialDispatchLog, WrittenAsItGoesWithBothDirections) {
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
    const auto check = [&](const QByteArray& text) {
        QByteArray out, in;
        for (const QByteArray& l : text.split('\n')) {
            if (l.contains(" Out ")) out = l;
            if (l.contains(" In ")) in += l.mid(l.indexOf(" In ") + 5);
        }
        EXPECT_TRUE(out.endsWith("SR153*")) << out.constData();
        EXPECT_EQ(in, "DP5-CEDARB[0D][0A]");
        // Each line starts with the date and time.
        EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} Out )")
                        .match(QString::fromLatin1(out))
                        .hasMatch())
            << out.constData();
    };
    const QByteArray open = logText();
    SCOPED_TRACE(open.constData());
    check(open);
    EXPECT_FALSE(open.contains(" --- close"));
    port->close();
    const QByteArray closed = logText();
    check(closed);
    EXPECT_TRUE(closed.startsWith(open));
    EXPECT_TRUE(closed.endsWith(" --- close\n")) << closed.constData();
}

// A program killed in the middle of its work (no close, no exit) leaves its traffic in the
// file up to the last exchange: nothing of the log waits in memory.
TEST(SerialDispatchLogKilled, TheFileHoldsTheTrafficOfAKilledProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The program that is killed runs this test again in a process of its own: it finds the
    // log's path here, set by the test that watches it.
    const char* kPathVariable = "CORVANE_KILLED_PROGRAM_LOG";
    std::optional<QTemporaryDir> dir;
    if (qEnvironmentVariableIsEmpty(kPathVariable)) {
        dir.emplace();
        ASSERT_TRUE(dir->isValid());
        qputenv(kPathVariable, QFile::encodeName(dir->filePath("Utility.LOG")));
    }
    const QString path = qEnvironmentVariable(kPathVariable);
    EXPECT_EXIT(
        {
            MeterSim sim;
            sim.loadMapText(kMap);
            sim.start();
            ComPort port;
            port.setLogging(true);
            port.setLogPath(path);
            port.setPort(sim.devicePath());
            port.open();
            DataPacket packet(&port);
            QStringList got;
            packet.OnString = [&](DataPacket*, const QString& text) { got << text; };
            port.putString("SR153*");
            MeterSim::waitUntil([&] { return got.size() >= 1; }, 30000);
            port.putString("SW160,77*");
            MeterSim::waitUntil([&] { return got.size() >= 2; }, 30000);
            ::kill(::getpid(), SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv(kPathVariable);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(" Out SR153*\n")) << text.constData();
    EXPECT_TRUE(text.contains(" In  DP5-CEDARB[0D][0A]\n")) << text.constData();
    EXPECT_TRUE(text.contains(" Out SW160,77*\n")) << text.constData();
    EXPECT_TRUE(text.contains(" In  77[0D][0A]\n")) << text.constData();
    EXPECT_FALSE(text.contains(" --- close")) << "the killed program never closed its port";
}

TEST_F(SerialDispatchLog, KeepsOnlyTheNewestLogSizeBytes) {
    port->setLogSize(400);
    for (int i = 1; i <= 12; ++i) {
        const QString value = QString::number(1000 + i);
        EXPECT_EQ(ask(QString("SW160,%1*").arg(value)), QStringList{value});
        // The file holds the newest traffic at every moment, within its size.
        const QByteArray now = logText();
        EXPECT_LE(now.size(), 400) << i;
        EXPECT_TRUE(now.contains("SW160," + value.toLatin1() + "*")) << i;
        EXPECT_TRUE(now.startsWith("20")) << i;
    }
    port->close();
    const QByteArray first = logText();
    EXPECT_LE(first.size(), 400);
    EXPECT_TRUE(first.contains("SW160,1012*"));
    EXPECT_FALSE(first.contains("SW160,1001*"));
    EXPECT_TRUE(first.startsWith("20")) << "the cut keeps whole lines";

    // The next session is added to the file, which stays within the size.
    port->open();
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
    port->close();
    const QByteArray second = logText();
    EXPECT_LE(second.size(), 400);
    EXPECT_TRUE(second.contains("SR153*"));
    EXPECT_TRUE(second.contains("DP5-CEDARB"));
}

// A read that finds no bytes (a second program took them) is logged as such: the line's
// reason is that of its own read, not a text left from an earlier call (the open's requests
// that a pseudo-terminal has not, a look for a file).
TEST_F(SerialDispatchLog, PassingLinesGiveTheReasonOfTheirOwnCall) {
    testsupport::SecondReader second(sim.devicePath());
    ASSERT_TRUE(second.reading());
    const auto passingLines = [&] {
        QList<QByteArray> lines;
        for (const QByteArray& l : logText().split('\n'))
            if (l.contains(" --- passing: ")) lines << l.mid(l.indexOf(" --- passing: ") + 14);
        return lines;
    };
    ASSERT_TRUE(MeterSim::waitUntil(
        [&] {
            sim.sendRaw("N\r\n");
            return !passingLines().isEmpty();
        },
        60000));
    second.stop();
    for (const QByteArray& reason : passingLines())
        EXPECT_EQ(reason, "a read found no bytes; the line is there and working");
    EXPECT_TRUE(port->isOpen());
}

// A port whose driver does not take parity (the pseudo-terminal, read as the driver holds it).
// A parity asked of it is refused: the answer says so, parity() and the line stay at no
// parity, the meter at no parity still answers, the log says it was refused and never that
// the line is at it, and the owner is told once per connection. A speed it takes is taken.
class SerialRefusingParity : public SerialDispatchLog {
  protected:
    void SetUp() override {
        SerialDispatchLog::SetUp();
        QObject::connect(
            port.get(), &ComPort::settingRefused,
            [this](const QString& device, const QString& setting) { told << device + ": " + setting; });
    }
    testsupport::PortAsTheDriverHoldsIt driver;
    QStringList told;
};

TEST_F(SerialRefusingParity, AParityThePortDoesNotTakeIsRefusedAndNeverReportedAsSet) {
    const QString device = sim.devicePath();
    const struct {
        const char* what;
        Parity asked;
        QStringList told;  // what the owner has been told since the open
    } cases[] = {
        {"even parity", Parity::Even, {device + ": even parity"}},
        {"odd parity: told once a connection", Parity::Odd, {device + ": even parity"}},
        {"even parity asked again", Parity::Even, {device + ": even parity"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(port->setParity(c.asked));
        EXPECT_EQ(port->parity(), Parity::None);
        EXPECT_EQ(sim.lineParity(), LineParity::None);
        EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
        EXPECT_EQ(told, c.told);
    }
    EXPECT_TRUE(port->setBaud(19200));
    EXPECT_EQ(port->baud(), 19200);
    EXPECT_EQ(sim.lineBaud(), 19200);
    EXPECT_EQ(port->parity(), Parity::None);

    // Asked while closed, the parity waits for the open, which refuses it: the port opens at
    // no parity and tells the owner again, once the port is open.
    port->close();
    told.clear();
    EXPECT_TRUE(port->setParity(Parity::Even));
    port->open();
    EXPECT_EQ(port->parity(), Parity::None);
    EXPECT_EQ(sim.lineParity(), LineParity::None);
    EXPECT_EQ(told, QStringList{device + ": even parity"});
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});

    const QByteArray log = logText();
    SCOPED_TRACE(log.constData());
    EXPECT_FALSE(log.contains("parity even"));
    EXPECT_FALSE(log.contains("parity odd"));
    EXPECT_EQ(log.count("--- refused by the port: even parity; the line stays at 9600 baud, no parity\n"), 1);
    EXPECT_EQ(log.count("--- refused by the port: odd parity; the line stays at 9600 baud, no parity\n"), 1);
    EXPECT_TRUE(log.contains("--- open " + device.toLatin1() + " at 19200 baud, parity none"));
    EXPECT_EQ(log.count("--- refused by the port: even parity; the line stays at 19200 baud, no parity\n"),
              1);
}

TEST_F(SerialDispatchLog, NothingIsWrittenWithLoggingOff) {
    port->close();
    QFile::remove(dir.filePath("Utility.LOG"));
    port->setLogging(false);
    port->open();
    EXPECT_EQ(ask("SR153*"), QStringList{"DP5-CEDARB"});
    port->close();
    EXPECT_FALSE(QFile::exists(dir.filePath("Utility.LOG")));
}

}  // namespace
