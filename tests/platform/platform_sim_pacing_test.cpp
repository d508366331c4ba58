// The meter simulator sending its bytes at the line's speed, as seen by a program reading
// the pseudo-terminal: when each byte arrives, and in how many reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <memory>
#include <vector>

#include "tests/support/meter_sim.h"

using metersim::MeterSim;

namespace {

using Clock = std::chrono::steady_clock;

// One read of the program's side: when it returned and what it gave.
struct Read {
    Clock::time_point at;
    QByteArray bytes;
};

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The wire time of `bytes` bytes at `baud`, 10 bits a byte, in milliseconds.
double wireMs(qsizetype bytes, int baud) {
    return double(bytes) * 10 * 1000 / baud;
}

// The program's end of the line: opens the simulator's device raw and reads it in a loop.
class ProgramSide {
  public:
    explicit ProgramSide(const QString& device) {
        fd_ = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ~ProgramSide() {
        if (fd_ >= 0) ::close(fd_);
    }
    ProgramSide(const ProgramSide&) = delete;
    ProgramSide& operator=(const ProgramSide&) = delete;

    bool open() const { return fd_ >= 0; }
    void setBaud(speed_t speed) const {
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    bool send(const QByteArray& bytes) const {
        return ::write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // Reads until `count` bytes came (or the time is up), each read as it returned.
    std::vector<Read> readBytes(qsizetype count, int timeoutMs = 30000) const {
        std::vector<Read> reads;
        qsizetype got = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        char buffer[4096];
        while (got < count && Clock::now() < deadline) {
            pollfd in{fd_, POLLIN, 0};
            if (::poll(&in, 1, 50) <= 0) continue;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) continue;
            reads.push_back({Clock::now(), QByteArray(buffer, qsizetype(n))});
            got += n;
        }
        return reads;
    }

  private:
    int fd_ = -1;
};

QByteArray joined(const std::vector<Read>& reads) {
    QByteArray out;
    for (const Read& r : reads) out += r.bytes;
    return out;
}

// When the byte at `index` of everything read arrived.
Clock::time_point arrivalOf(const std::vector<Read>& reads, qsizetype index) {
    qsizetype seen = 0;
    for (const Read& r : reads) {
        seen += r.bytes.size();
        if (index < seen) return r.at;
    }
    return Clock::time_point::max();
}

class SimPacing : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests choose the pacing themselves, whatever the environment asks for.
        qunsetenv("CORVANE_SIM_PACE");
        sim = std::make_unique<MeterSim>();
        sim->setRegister(153, QStringLiteral("DP5-CEDARB"));
        sim->setRegister(QStringLiteral("A"), QString(200, QLatin1Char('x')));
        sim->setRegister(QStringLiteral("B"), QString(100, QLatin1Char('y')));
        sim->setRegister(QStringLiteral("C"), QString(2000, QLatin1Char('z')));
    }
    void TearDown() override { sim->stop(); }

    std::unique_ptr<MeterSim> sim;
};

const QByteArray kLongReply = QByteArray(200, 'x') + "\r\n";

TEST_F(SimPacing, APacedReplyArrivesByteAfterByteOverItsWireTime) {
    sim->paceAtLineSpeed(9600);
    sim->start();
    ProgramSide program(sim->devicePath());
    ASSERT_TRUE(program.open());
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(program.send("SRA*"));
    const std::vector<Read> reads = program.readBytes(kLongReply.size());
    ASSERT_EQ(joined(reads), kLongReply);
    // 202 bytes at 9600 baud are 210 ms on the wire: the last byte comes no sooner, and the
    // bytes come spread over that time, in many reads.
    const double wire = wireMs(kLongReply.size(), 9600);
    EXPECT_GE(msBetween(sent, reads.back().at), 0.8 * wire);
    EXPECT_GE(msBetween(reads.front().at, reads.back().at), 0.8 * wire - 10);
    EXPECT_GE(reads.size(), 10u);
    EXPECT_LT(msBetween(sent, reads.back().at), 20000);
    EXPECT_EQ(sim->replyCount(), 1);
    EXPECT_EQ(sim->repliesOvertaken(), 0);
}

TEST_F(SimPacing, PacedAtTheLineOwnBaudRateTheBytesComeAtTheSpeedTheProgramSet) {
    sim->paceAtLineSpeed(MeterSim::kLineBaud);
    sim->start();
    ProgramSide program(sim->devicePath());
    ASSERT_TRUE(program.open());
    program.setBaud(B4800);
    ASSERT_EQ(sim->lineBaud(), 4800);
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(program.send("SRA*"));
    const std::vector<Read> reads = program.readBytes(kLongReply.size());
    ASSERT_EQ(joined(reads), kLongReply);
    // At 4800 baud the reply takes twice as long as at the terminal's first 9600.
    const double wire = wireMs(kLongReply.size(), 4800);
    EXPECT_GE(msBetween(sent, reads.back().at), 0.8 * wire);
    EXPECT_GE(msBetween(reads.front().at, reads.back().at), 0.8 * wire - 10);
    EXPECT_GE(reads.size(), 10u);
}

TEST_F(SimPacing, TheEnvironmentPacesEverySimulatorStarted) {
    qputenv("CORVANE_SIM_PACE", "9600");
    sim = std::make_unique<MeterSim>();
    qunsetenv("CORVANE_SIM_PACE");
    sim->setRegister(QStringLiteral("A"), QString(200, QLatin1Char('x')));
    EXPECT_EQ(sim->pacing(), 9600);
    sim->start();
    ProgramSide program(sim->devicePath());
    ASSERT_TRUE(program.open());
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(program.send("SRA*"));
    const std::vector<Read> reads = program.readBytes(kLongReply.size());
    ASSERT_EQ(joined(reads), kLongReply);
    EXPECT_GE(msBetween(sent, reads.back().at), 0.8 * wireMs(kLongReply.size(), 9600));
    EXPECT_GE(reads.size(), 10u);
}

TEST_F(SimPacing, UnpacedALongReplyArrivesAtOnce) {
    EXPECT_EQ(sim->pacing(), 0);
    sim->start();
    ProgramSide program(sim->devicePath());
    ASSERT_TRUE(program.open());
    const QByteArray reply = QByteArray(2000, 'z') + "\r\n";
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(program.send("SRC*"));
    const std::vector<Read> reads = program.readBytes(reply.size());
    ASSERT_EQ(joined(reads), reply);
    // 2002 bytes would take over two seconds at 9600 baud.
    EXPECT_LT(msBetween(sent, reads.back().at), 0.5 * wireMs(reply.size(), 9600));
}

TEST_F(SimPacing, ADoubledAnswerCopyStartsItsGapAfterTheFirstCopyEnds) {
    sim->paceAtLineSpeed(9600);
    sim->answerTwice(200);
    sim->start();
    ProgramSide program(sim->devicePath());
    ASSERT_TRUE(program.open());
    const QByteArray reply = QByteArray(100, 'y') + "\r\n";
    ASSERT_TRUE(program.send("SRB*"));
    const std::vector<Read> reads = program.readBytes(2 * reply.size());
    ASSERT_EQ(joined(reads), reply + reply);
    const Clock::time_point firstStart = arrivalOf(reads, 0);
    const Clock::time_point firstEnd = arrivalOf(reads, reply.size() - 1);
    const Clock::time_point copyStart = arrivalOf(reads, reply.size());
    // The first copy takes its wire time; the copy's first byte comes the gap after its last.
    EXPECT_GE(msBetween(firstStart, firstEnd), 0.8 * wireMs(reply.size(), 9600) - 10);
    EXPECT_GE(msBetween(firstEnd, copyStart), 150);
    EXPECT_GE(msBetween(firstStart, reads.back().at), 2 * 0.8 * wireMs(reply.size(), 9600) + 150);
    EXPECT_EQ(sim->replyCount(), 1);
}

TEST_F(SimPacing, AStrayLineStartsItsGapAfterTheReplyEnds) {
    sim->paceAtLineSpeed(9600);
    sim->strayLineAfter(1, QByteArray(50, 's'), 200);
    sim->start();
    ProgramSide program(sim->devicePath());
    ASSERT_TRUE(program.open());
    const QByteArray reply = QByteArray(100, 'y') + "\r\n";
    const QByteArray stray = QByteArray(50, 's') + "\r\n";
    ASSERT_TRUE(program.send("SRB*"));
    const std::vector<Read> reads = program.readBytes(reply.size() + stray.size());
    ASSERT_EQ(joined(reads), reply + stray);
    const Clock::time_point replyStart = arrivalOf(reads, 0);
    const Clock::time_point replyEnd = arrivalOf(reads, reply.size() - 1);
    const Clock::time_point strayStart = arrivalOf(reads, reply.size());
    EXPECT_GE(msBetween(replyStart, replyEnd), 0.8 * wireMs(reply.size(), 9600) - 10);
    EXPECT_GE(msBetween(replyEnd, strayStart), 150);
    EXPECT_GE(msBetween(strayStart, reads.back().at), 0.8 * wireMs(stray.size(), 9600) - 10);
}

TEST_F(SimPacing, PrintedLinesAndRepliesGoOutWholeOneAfterTheOther) {
    sim->paceAtLineSpeed(9600);
    sim->start();
    sim->printEvery(15, "  123.4");
    ProgramSide program(sim->devicePath());
    ASSERT_TRUE(program.open());
    const QByteArray value(100, 'y');
    QByteArray stream;
    int replies = 0;
    int printedBeforeLastReply = 0;
    Clock::time_point first = Clock::time_point::max(), last;
    // Ten reads, each sent once the reply before it is in, while the meter prints.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(program.send("SRB*"));
        while (replies <= i) {
            const std::vector<Read> reads = program.readBytes(1, 20000);
            ASSERT_FALSE(reads.empty());
            first = std::min(first, reads.front().at);
            last = reads.back().at;
            stream += joined(reads);
            // Every complete line is a printed line or a reply, never a mix of both.
            for (qsizetype end = stream.indexOf("\r\n"); end >= 0; end = stream.indexOf("\r\n")) {
                const QByteArray line = stream.left(end);
                stream.remove(0, end + 2);
                if (line == value) {
                    ++replies;
                } else {
                    ASSERT_EQ(line, QByteArray("  123.4")) << "a line mixed of two writers";
                    ++printedBeforeLastReply;
                }
            }
        }
    }
    EXPECT_GE(printedBeforeLastReply, 3);
    // The line carried one writer at a time: the bytes took their wire time one after another.
    const qsizetype bytes = 10 * (value.size() + 2) + printedBeforeLastReply * 9;
    EXPECT_GE(msBetween(first, last), 0.8 * wireMs(bytes, 9600) - 10);
}

}  // namespace
