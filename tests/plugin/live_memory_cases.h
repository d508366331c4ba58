#pragma once
// The program's heap while the ticked live values are polled for a long time, through the real
// program window and the simulated meter: every "Current Value" box on the Display page is
// ticked, the window polls cycle after cycle, and after a warm-up the heap in use no longer
// grows. Each code family's suite instantiates the case with its own deliverables
// (PluginLiveMemory, plugintest::liveFamilyName).
#include <gtest/gtest.h>
#include <malloc.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QList>
#include <ostream>
#include <string>

#include "tests/plugin/end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace plugintest {

// Whether the heap figures of the C library are the program's: the sanitizers' allocator
// keeps its own books, which mallinfo2() does not see.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapFiguresAreTheProgramsOwn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapFiguresAreTheProgramsOwn = false;
#else
constexpr bool kHeapFiguresAreTheProgramsOwn = true;
#endif
#else
constexpr bool kHeapFiguresAreTheProgramsOwn = true;
#endif

// The bytes of heap in use now, in every arena: the small blocks and the large ones the
// C library maps one by one.
inline qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

// One deliverable of a code family, and its simulated meter's map.
struct LiveFamily {
    const char* name;
    const char* map;
};

inline void PrintTo(const LiveFamily& f, std::ostream* os) {
    *os << f.name;
}

inline std::string liveFamilyName(const ::testing::TestParamInfo<LiveFamily>& info) {
    return std::string(info.param.name);
}

// The program runs on a copy of the build tree's own settings (they map each deliverable's
// simulated meter to its module); the simulator runs on the deliverable's map.
class PluginLiveMemory : public EndToEndTest, public ::testing::WithParamInterface<LiveFamily> {
  protected:
    PluginLiveMemory() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(GetParam().map));
    }

    // Reads polled for the warm-up, and again for the measure.
    static constexpr int kReads = 6000;
    // The growth allowed over the measured reads, a few kilobytes of the library's own
    // bookkeeping with a wide margin. A window that leaves a little behind with each poll
    // grows by far more: some 20 bytes a read, over 100 kB for these reads, when every poll
    // left pictures in the application's pixmap cache.
    static constexpr qint64 kMostGrowth = 32 * 1024;

    // Every "Current Value" box of the Display page, ticked by the user.
    void tickEveryValue() {
        QWidget* window = childWindow();
        ASSERT_NE(window, nullptr);
        QGroupBox* current = nullptr;
        for (QGroupBox* g : window->findChildren<QGroupBox*>())
            if (g->title() == QStringLiteral("Current Value")) current = g;
        ASSERT_NE(current, nullptr);
        const QList<QCheckBox*> boxes = current->findChildren<QCheckBox*>();
        ASSERT_GE(boxes.size(), 8);
        for (QCheckBox* box : boxes) {
            ASSERT_FALSE(box->isChecked()) << qPrintable(box->text());
            box->click();
            ASSERT_TRUE(box->isChecked()) << qPrintable(box->text());
        }
        ticked_ = int(boxes.size());
    }

    // Poll cycles, each as the poll timer runs it once the cycle before is answered, until
    // the meter has answered at least `reads` reads. The simulator's record of the traffic
    // is cleared after each cycle, so that only the program's own memory is counted.
    void poll(int reads) {
        auto* pollTimer = control<platform::Timer>(QStringLiteral("Timer1"));
        ASSERT_NE(pollTimer, nullptr);
        for (int answered = 0; answered < reads;) {
            sim.clearTraffic();
            pollTimer->fire();
            ASSERT_GT(frame->SendQueueCount(), ticked_) << "a poll cycle reads every ticked value and more";
            ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 60000))
                << frame->SendQueueCount() << " commands still waiting";
            ASSERT_EQ(sim.replyCount(), sim.commandCount()) << "every read of the cycle answered once";
            for (const QByteArray& c : testsupport::windowCommands(sim.commands()))
                ASSERT_TRUE(c.startsWith("SR")) << c.constData();
            answered += sim.replyCount();
        }
        sim.clearTraffic();
    }

    int ticked_ = 0;
};

// Every live value ticked and polled for a long time: after the warm-up's reads, as many
// again leave the heap where it was, give or take a little.
TEST_P(PluginLiveMemory, TickedValuesPolledForLongKeepTheHeapFlat) {
    if (!kHeapFiguresAreTheProgramsOwn)
        GTEST_SKIP() << "the sanitizers' allocator keeps the heap; its figures are not the program's";
    // Slower timers: a reply a loaded machine delivers late is not resent, and the poll timer
    // seldom runs a cycle of its own beside the ones this test runs.
    const SlowTimers slow;
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    // The meter's live values move on at every read, as a meter's measurements do.
    sim.changeAtEveryRead({"2", "3", "4", "5", "39", "40", "16", "17", "12", "13"}, QString());
    ASSERT_NO_FATAL_FAILURE(tickEveryValue());
    auto* shown = control<platform::Label>(QStringLiteral("Label107"));
    ASSERT_NE(shown, nullptr);

    ASSERT_NO_FATAL_FAILURE(poll(kReads));
    ASSERT_NE(shown->Caption(), QStringLiteral("-----")) << "the ticked Display value is shown";
    const QString warmedUp = shown->Caption();
    const qint64 before = heapInUse();
    ASSERT_NO_FATAL_FAILURE(poll(kReads));
    EXPECT_NE(shown->Caption(), warmedUp) << "the Display value follows the meter";
    const qint64 after = heapInUse();
    EXPECT_LT(after - before, kMostGrowth)
        << "the heap grew by " << (after - before) << " bytes over " << kReads << " reads ("
        << double(after - before) / kReads << " a read)";
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace plugintest
