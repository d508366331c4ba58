// When the meter is taken to be printing: the count of unasked lines, the one repeat granted
// to an answer, what a command owes, and the quiet wait after the user chose to retry.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "host/print_mode.h"
#include "host_test_support.h"
#include "platform/dialogs.h"

namespace {

// A step: ">text" puts a command on the wire, anything else is a line from the meter.
struct WatchCase {
    const char* name;
    std::vector<const char*> steps;
    bool recognised;
};

void PrintTo(const WatchCase& c, std::ostream* os) {
    *os << c.name;
}

class HostPrintMode : public ::testing::TestWithParam<WatchCase> {};

TEST_P(HostPrintMode, IsRecognisedAtItsCountOfUnaskedLines) {
    platform::ScopedScriptedDialogs dialogs;
    host::PrintModeWatch watch;
    int recognised = 0;
    watch.onRecognised = [&] { ++recognised; };
    for (const char* step : GetParam().steps) {
        const QString text = QString::fromLatin1(step);
        if (text.startsWith(u'>'))
            watch.sent(text.mid(1));
        else
            watch.line(text, true);
    }
    EXPECT_EQ(recognised, GetParam().recognised ? 1 : 0);
    EXPECT_EQ(watch.active(), GetParam().recognised);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HostPrintMode,
    ::testing::Values(
        WatchCase{"OneFewerThanItsCount", {"a", "b", "c", "d", "e"}, false},
        WatchCase{"ExactlyItsCount", {"a", "b", "c", "d", "e", "f"}, true},
        WatchCase{"LinesAlikeCountEach", {"7", "7", "7", "7", "7", "7"}, true},
        // An answered command owes nothing more; its answer's first repeat is granted.
        WatchCase{"AnswerAndOneRepeat", {">SR1*", "5", "5", "a", "b", "c", "d", "e"}, false},
        WatchCase{"AnswerAndTwoRepeats", {">SR1*", "5", "5", "5", "a", "b", "c", "d", "e"}, true},
        WatchCase{"AnswerThenSixLines", {">SR1*", "5", "a", "b", "c", "d", "e", "f"}, true},
        // Answers alike each get their own repeat.
        WatchCase{"AlikeAnswersEachRepeatedOnce",
                  {">SR1*", "0", "0", ">SR2*", "0", "0", "a", "b", "c", "d", "e"},
                  false},
        // The resynchronising bytes owe no line.
        WatchCase{"ResynchronisingBytesOweNothing", {">\x1b\n\r", "a", "b", "c", "d", "e", "f"}, true},
        // A written text with line breaks may come back a line for each of its lines.
        WatchCase{"WrittenLinesOweALineEach", {">SWA,x\r\ny*", "x", "y", "a", "b", "c", "d", "e"}, false},
        WatchCase{"AddressedWriteOwesALineEach", {">S1WA,x\ry*", "x", "y", "a", "b", "c", "d", "e"}, false},
        // The log dump's lines are its own.
        WatchCase{"LogDumpLines", {">SR727*", "a", "b", "c", "d", "e", "f", "g"}, false}));

TEST(HostPrintModeRetry, ALinePrintedAfterRetryRestartsTheQuietWait) {
    platform::ScopedScriptedDialogs dialogs;
    dialogs->answers.push_back(platform::Answer::Retry);
    host::PrintModeWatch watch;
    QElapsedTimer clock;
    clock.start();
    qint64 quietAt = -1;
    watch.onQuiet = [&] { quietAt = clock.elapsed(); };
    for (const char* line : {"a", "b", "c", "d", "e", "f"}) watch.line(QString::fromLatin1(line), true);
    ASSERT_TRUE(watch.active());
    ASSERT_TRUE(hosttest::waitFor([&] { return !dialogs->messages.empty(); }, 5000));
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(QStringLiteral("Cannot contact meter.")));
    EXPECT_EQ(watch.printed(), QStringList({"a", "b", "c", "d", "e", "f"}));

    // Half the quiet wait on, the meter prints again: still print mode, and the wait starts
    // over from that line.
    hosttest::pump(host::PrintModeWatch::kQuietMs / 2);
    ASSERT_EQ(quietAt, -1) << "the quiet wait ended early";
    const qint64 lineAt = clock.elapsed();
    EXPECT_TRUE(watch.line(QStringLiteral("g"), true));
    ASSERT_TRUE(hosttest::waitFor([&] { return quietAt >= 0; }, 10000));
    // A coarse timer may fire a twentieth early.
    EXPECT_GE(quietAt - lineAt, host::PrintModeWatch::kQuietMs * 19 / 20);
    EXPECT_FALSE(watch.active());
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

}  // namespace
