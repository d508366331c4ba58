// A ticked live value on the Display page goes on being read at its plain rate, twice a
// second, once the link has read again what it held after a stray line; through the real
// program window and the simulated meter on a line paced at 9600 baud, for a window whose
// poll interval, once doubled while the queue is long, stays as it is (CedarB).
//
// The user ticks a value on the Display page as the upload's last reads come in. A stray line
// after one of them puts the link one answer late until its next check, which then fails: the
// link asks again, ahead of everything else, every answer it took since its last good check,
// more commands than the window's poll lets wait before it skips a cycle. None of them is the
// window's: the poll goes on at its plain rate throughout, and the value shown is the meter's.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <atomic>
#include <ostream>
#include <set>

#include "all_deliverables.h"
#include "end_to_end_fixture.h"
#include "plugin/core/child.h"

namespace {

using plugintest::sourcePath;

struct Window {
    const char* name;
    int lastRead;  // the register the upload reads last
};

void PrintTo(const Window& w, std::ostream* os) {
    *os << w.name;
}

// Where the stray line falls in CedarB's upload the link holds most of a check's worth of
// answers, so its re-read stands well above the backlog the poll lets wait. (In HazelB's it
// holds barely more than that backlog: on a slow machine the re-read may not reach it.)
const Window kWindows[] = {{"CedarB", 6144}};

// The Display page reads its ticked values twice a second.
constexpr int kPlainIntervalMs = 500;
// The upload's last reads and all that follows go at 9600 baud, the meter taking this long
// before each answer.
constexpr int kLineBaud = 9600;
constexpr int kAnswerDelayMs = 50;
// Counted back from the upload's last read: the line is paced from this read on, the user
// ticks the value once the meter has received this one, and the stray line follows the
// answer to this one.
constexpr int kPacedFrom = 40;
constexpr int kTickAt = 14;
constexpr int kStrayAfter = 10;
// The window skips a poll cycle while more than this many of its commands wait.
constexpr int kPollBacklog = 20;

QByteArray readOf(int reg) {
    return "SR" + QByteArray::number(reg) + '*';
}

// The register a numeric read "SR<r>*" asks for; -1 for any other command.
int registerRead(const QByteArray& command) {
    if (!command.startsWith("SR") || !command.endsWith('*')) return -1;
    bool number = false;
    const int r = command.mid(2, command.size() - 3).toInt(&number);
    return number ? r : -1;
}

class PluginDisplayRate : public plugintest::EndToEndTest, public ::testing::WithParamInterface<Window> {
  protected:
    PluginDisplayRate() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(plugintest::deliverableNamed(GetParam().name).map));
    }

    void TearDown() override {
        sim.setTrafficHook({});
        EndToEndTest::TearDown();
    }

    // On the meter's side, as the upload's last reads come: the line is paced, the user's
    // tick is due, the stray line goes out; and how many of the last reads came again.
    void arrangeTheUploadsTail() {
        const int last = GetParam().lastRead;
        sim.setTrafficHook([this, last](const metersim::Exchange& e) {
            if (e.command == readOf(last - kPacedFrom)) {
                sim.paceAtLineSpeed(kLineBaud);
                sim.setReplyDelay(kAnswerDelayMs);
            }
            if (e.command == readOf(last - kTickAt)) tickDue = true;
            if (e.command == readOf(last - kStrayAfter) && !strayArranged.exchange(true))
                sim.strayLineAfter(1, "7", 2);
            const int r = registerRead(e.command);
            if (r >= last - kPacedFrom && !tailRead.insert(r).second && askedAgain.insert(r).second)
                ++readsAskedAgain;
        });
    }

    // When the meter received each read of the ticked value (milliseconds of its clock).
    QList<qint64> tickedValueReads(qint64 from) const {
        QList<qint64> at;
        for (const metersim::Exchange& e : sim.exchanges())
            if (e.command == "SR4*" && e.atMs >= from) at << e.atMs;
        return at;
    }

    // The last few reads of the ticked value each came within one and a half plain intervals of
    // the one before: the window polls at its plain rate.
    static bool atThePlainRate(const QList<qint64>& at) {
        constexpr int kGaps = 4;
        if (at.size() <= kGaps) return false;
        for (qsizetype i = at.size() - kGaps; i < at.size(); ++i)
            if (at[i] - at[i - 1] > kPlainIntervalMs * 3 / 2) return false;
        return true;
    }

    static QString gaps(const QList<qint64>& at) {
        QStringList out;
        for (qsizetype i = 1; i < at.size(); ++i) out << QString::number(at[i] - at[i - 1]);
        return out.join(' ');
    }

    std::atomic<bool> tickDue{false};
    std::atomic<bool> strayArranged{false};
    std::atomic<int> readsAskedAgain{0};
    // Touched on the simulator's thread only, while the meter runs.
    std::set<int> tailRead;
    std::set<int> askedAgain;
};

TEST_P(PluginDisplayRate, AReReadAfterAStrayLineLeavesATickedValueReadAtItsPlainRate) {
    arrangeTheUploadsTail();
    ASSERT_NO_FATAL_FAILURE(connect());
    {
        // The upload's bulk runs with the reply timeout stretched: a loaded machine's late reply
        // is waited for, not resent. From the tick on every timer runs at its own rate.
        const plugintest::SlowTimers slow;
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        ASSERT_TRUE(sim.waitWhileTalking([&] { return tickDue.load(); }));
    }
    // The user ticks a live value on the Display page as the upload's last reads come in.
    auto* child = this->child();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->PageControl1->ActivePageIndex(), 0);
    child->CheckBox9->Click();
    ASSERT_TRUE(child->CheckBox9->Checked());
    ASSERT_TRUE(child->Timer1->Enabled()) << "the ticked value is polled";
    EXPECT_EQ(child->Timer1->Interval(), kPlainIntervalMs);

    // The stray line made the link read again what it held: more of the upload's last reads
    // than the window lets wait before it skips a poll cycle reach the meter a second time.
    // The re-read ends when the link has nothing of its own left to send.
    // (The live reads keep the line talking: the wait has a limit of its own.)
    ASSERT_TRUE(
        waitFor([&] { return readsAskedAgain > kPollBacklog && frame->link().ownQueued() == 0; }, 120000))
        << readsAskedAgain << " of the upload's last reads asked again";
    EXPECT_TRUE(strayArranged);
    const qint64 reReadEnd = sim.exchanges().back().atMs;

    // Within 30 s the ticked value is read at the plain rate, and the window keeps to it.
    const bool plain = waitFor([&] { return atThePlainRate(tickedValueReads(reReadEnd)); }, 30000);
    EXPECT_TRUE(plain) << "the ticked value was read after gaps of (ms) "
                       << qPrintable(gaps(tickedValueReads(reReadEnd)));
    EXPECT_EQ(child->Timer1->Interval(), kPlainIntervalMs);

    // What the window shows is the meter's value, a new one as soon as the meter has it.
    auto* shown = control<platform::Label>(QStringLiteral("Label111"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Caption(), sim.registerValue(4));
    sim.setRegister(4, QStringLiteral("2468"));
    EXPECT_TRUE(waitFor([&] { return shown->Caption() == QLatin1String("2468"); }, 10000))
        << qPrintable(shown->Caption());
    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Windows, PluginDisplayRate, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
