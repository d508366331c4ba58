// Which line answers the command in flight: the bytes that came before the write, the echo of
// what was written, the careful link and its run of clean checks, the quiet gap that follows the
// meter's answer times, the copies of a meter that answers twice, and a new connection.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/line_alignment.h"

namespace {

using host::LineAlignment;
using Came = LineAlignment::Came;

const char* nameOf(Came came) {
    switch (came) {
        case Came::Line:
            return "Line";
        case Came::Stale:
            return "Stale";
        case Came::Echo:
            return "Echo";
    }
    return "?";
}

// A step of a script: the program writes `text` with `early` bytes received before it, or a
// line (end string `endLength` bytes) is handed on and holds `came`, keeping `kept` when a Line.
struct TakeStep {
    enum Kind { Write, Take, Answer } kind;
    const char* text;
    qsizetype n = 0;  // Write: the early bytes; Take: the end string's length
    Came came = Came::Line;
    const char* kept = "";
};

TakeStep write(const char* text, qsizetype early = 0) {
    return {TakeStep::Write, text, early};
}
TakeStep take(const char* line, Came came, const char* kept = "", qsizetype endLength = 2) {
    return {TakeStep::Take, line, endLength, came, kept};
}
TakeStep answer(const char* line) {
    return {TakeStep::Answer, line};
}

TEST(HostLineAlignment, ALineLosesWhatCameBeforeTheWriteAndTheEchoAtItsHead) {
    struct Case {
        const char* name;
        std::vector<TakeStep> steps;
    };
    const Case cases[] = {
        // The boundary of a stale line.
        {"ALineOfExactlyTheEarlyBytesIsStale", {write("SR5*", 3), take("abc", Came::Stale)}},
        {"OneByteMoreKeepsOnlyWhatCameAfter", {write("SR5*", 3), take("abc1", Came::Line, "1")}},
        {"AnEmptyLineBeforeTheWriteIsStale",
         {write("SR5*", 2), take("", Came::Stale), take("12", Came::Line, "12")}},
        // The end string's bytes count among the early ones.
        {"AnEarlyEndStringIsCounted",
         {write("SR5*", 5), take("abc", Came::Stale), take("12", Came::Line, "12")}},
        {"AByteBeyondTheEndStringCutsTheNextLine",
         {write("SR5*", 6), take("abc", Came::Stale), take("x12", Came::Line, "12")}},
        {"AShorterEndStringLeavesMoreOfTheNextLineEarly",
         {write("SR5*", 5), take("abc", Came::Stale, "", 1), take("x12", Came::Line, "12", 1)}},
        {"ALongerEndStringLeavesNothingEarly",
         {write("SR5*", 6), take("abc", Came::Stale, "", 3), take("12", Came::Line, "12", 3)}},
        {"EachWriteCountsItsOwnEarlyBytes",
         {write("SR5*", 3), write("SR6*", 0), take("abc", Came::Line, "abc")}},
        // The echo of what was written.
        {"TheCommandsEchoIsEcho", {write("SR5*"), take("SR5*", Came::Echo), take("12", Came::Line, "12")}},
        {"EchoAtTheHeadIsTakenOff", {write("SR5*"), take("SR5*12", Came::Line, "12")}},
        {"TheResynchronisingBytesAreEcho", {write("\x1b\n\r"), write("SR5*"), take("\x1b\n\r", Came::Echo)}},
        {"ResynchronisingBytesAndCommandAreEcho",
         {write("\x1b\n\r"), write("SR5*"), take("\x1b\n\rSR5*", Came::Echo)}},
        {"BothEchoesAtTheHeadAreTakenOff",
         {write("\x1b\n\r"), write("SR5*"), take("\x1b\n\rSR5*12", Came::Line, "12")}},
        {"EachEchoComesOnce", {write("SR5*"), take("SR5*", Came::Echo), take("SR5*", Came::Line, "SR5*")}},
        {"NoEchoIsOwedAfterTheAnswer", {write("SR5*"), answer("12"), take("SR5*", Came::Line, "SR5*")}},
        {"TheHeadOfTheCommandAloneIsNoEcho", {write("SR5*"), take("SR", Came::Line, "SR")}},
        // A line end inside what was written: its echo comes as two lines.
        {"AWrittenLineEndSplitsTheEcho",
         {write("SWA,x\r\ny*"), take("SWA,x", Came::Echo), take("y*7", Came::Line, "7")}},
        {"EarlyBytesThenEcho", {write("SR5*", 3), take("abcSR5*12", Came::Line, "12")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineAlignment alignment;
        int at = 0;
        for (const TakeStep& step : c.steps) {
            SCOPED_TRACE(::testing::Message() << "step " << at++);
            const QString text = QString::fromLatin1(step.text);
            switch (step.kind) {
                case TakeStep::Write:
                    alignment.wrote(text, step.n);
                    break;
                case TakeStep::Answer:
                    alignment.answered(text);
                    break;
                case TakeStep::Take: {
                    QString line = text;
                    const Came came = alignment.take(&line, step.n);
                    EXPECT_STREQ(nameOf(came), nameOf(step.came));
                    if (step.came == Came::Line) EXPECT_EQ(line, QString::fromLatin1(step.kept));
                    break;
                }
            }
        }
    }
}

// A script of the link's signs: X a sign on a plain link, x a sign on a careful one, c a clean
// check, 2 an answer and its copy, m the copy missed, L an answer and its late copy.
void runSigns(LineAlignment& alignment, const std::string& script) {
    int n = 0;
    for (char step : script) {
        const QString answer = QString::number(++n);
        switch (step) {
            case 'X':
            case 'x':
                EXPECT_EQ(alignment.extraLine(), step == 'X') << "sign " << n;
                break;
            case 'c':
                alignment.checked();
                break;
            case '2':
                alignment.wrote(QStringLiteral("SR5*"), 0);
                alignment.answered(answer);
                EXPECT_TRUE(alignment.copyOfAnswer(answer));
                break;
            case 'm':
                alignment.copyMissed();
                break;
            case 'L':
                alignment.wrote(QStringLiteral("SR5*"), 0);
                alignment.answered(answer);
                EXPECT_TRUE(alignment.lateCopy(answer));
                break;
            default:
                ADD_FAILURE() << "unknown step " << step;
        }
    }
}

TEST(HostLineAlignment, ASignMakesTheLinkCarefulAndARunOfCleanChecksPlain) {
    const int k = LineAlignment::kCleanChecks;
    const std::string run(k, 'c');
    const std::string runLess(k - 1, 'c');
    struct Case {
        const char* name;
        std::string script;
        bool careful;
    };
    const Case cases[] = {
        {"PlainAtFirst", "", false},
        {"ASign", "X", true},
        {"ASecondSignFindsItCareful", "Xx", true},
        {"OneCleanCheckTooFew", "X" + runLess, true},
        {"ARunOfCleanChecks", "X" + run, false},
        {"ASignStartsTheRunAgain", "X" + runLess + "x" + runLess, true},
        {"ARunAfterTheSecondSign", "X" + runLess + "x" + run, false},
        {"PlainAgainThenASignTurnsItCareful", "X" + run + "X", true},
        {"AMeterThatAnswersTwiceStaysCareful", "X2" + run + run + run, true},
        {"ItsCopyMissedTheRunEndsIt", "X2m" + run, false},
        {"ALateCopyMakesTheLinkCareful", "L", true},
        {"AndKeepsItCareful", "L" + run + run, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineAlignment alignment;
        runSigns(alignment, c.script);
        EXPECT_EQ(alignment.careful(), c.careful);
    }
}

// A step of the copies' script: A an answer, C a line in the gap after it (whether it is the
// answer's copy), L a line for the next command (whether it is a late copy), M the copy
// missed, W whether a copy is awaited, T whether the meter answers twice.
struct CopyStep {
    char op;
    const char* text;
    bool expect;
};

TEST(HostLineAlignment, ACopyOfTheAnswerIsAwaitedAfterEachAnswerOfAMeterThatAnswersTwice) {
    struct Case {
        const char* name;
        std::vector<CopyStep> steps;
    };
    const Case cases[] = {
        {"TheAnswersCopy", {{'A', "12"}, {'T', "", false}, {'C', "12", true}, {'T', "", true}}},
        {"AnotherLineIsNoCopy", {{'A', "12"}, {'C', "13", false}, {'T', "", false}, {'W', "", false}}},
        {"AwaitedUntilSeenAndAgainAtEachAnswer",
         {{'A', "12"},
          {'C', "12", true},
          {'W', "", false},
          {'A', "7"},
          {'W', "", true},
          {'C', "7", true},
          {'W', "", false}}},
        {"TheAnswerBeforesCopyIsNoCopy",
         {{'A', "12"}, {'C', "12", true}, {'A', "7"}, {'C', "12", false}, {'W', "", true}}},
        {"TheCopyMissedEndsAnsweringTwice",
         {{'A', "12"},
          {'C', "12", true},
          {'A', "7"},
          {'M'},
          {'W', "", false},
          {'T', "", false},
          {'A', "8"},
          {'W', "", false}}},
        {"ALateCopyOncePerCommand",
         {{'A', "12"}, {'L', "12", true}, {'T', "", true}, {'L', "12", false}, {'A', "7"}, {'L', "7", true}}},
        {"ALateCopyIsOfTheLastAnswerOnly", {{'A', "12"}, {'L', "13", false}, {'L', "12", true}}},
        {"AfterALateCopyTheNextAnswersIsAwaited",
         {{'A', "12"}, {'L', "12", true}, {'W', "", false}, {'A', "7"}, {'W', "", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineAlignment alignment;
        int at = 0;
        for (const CopyStep& step : c.steps) {
            SCOPED_TRACE(::testing::Message() << "step " << at++ << " " << step.op);
            const QString text = QString::fromLatin1(step.text ? step.text : "");
            switch (step.op) {
                case 'A':
                    alignment.wrote(QStringLiteral("SR5*"), 0);
                    alignment.answered(text);
                    break;
                case 'C':
                    EXPECT_EQ(alignment.copyOfAnswer(text), step.expect);
                    break;
                case 'L':
                    EXPECT_EQ(alignment.lateCopy(text), step.expect);
                    break;
                case 'M':
                    alignment.copyMissed();
                    break;
                case 'W':
                    EXPECT_EQ(alignment.awaitsCopy(), step.expect);
                    break;
                case 'T':
                    EXPECT_EQ(alignment.answersTwice(), step.expect);
                    break;
                default:
                    ADD_FAILURE() << "unknown step";
            }
        }
    }
}

// Answers that take `ms` each; returns the longest any of them took as seen from outside.
qint64 answersTaking(LineAlignment& alignment, const std::vector<int>& delays) {
    qint64 longest = 0;
    for (int ms : delays) {
        QElapsedTimer outside;
        outside.start();
        alignment.wrote(QStringLiteral("SR5*"), 0);
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        alignment.answered(QStringLiteral("12"));
        longest = std::max(longest, outside.elapsed());
    }
    return longest;
}

TEST(HostLineAlignment, TheQuietGapIsTwiceTheSlowestRecentAnswerWithinItsBounds) {
    struct Case {
        const char* name;
        std::vector<int> delays;
        int atLeast;  // the gap the answers' least times already call for
    };
    const Case cases[] = {
        {"NoAnswerYet", {}, LineAlignment::kQuietGapMs},
        {"AQuickAnswerKeepsTheShortestGap", {0}, LineAlignment::kQuietGapMs},
        {"ASlowAnswerIsDoubled", {40}, 80},
        // The slowest answer is forgotten slowly: an eighth at each answer.
        {"AQuickAnswerAfterASlowOneStillWaitsLong", {40, 0}, 70},
        {"AVerySlowAnswerIsCappedAtTheLongestGap", {110}, LineAlignment::kLongestGapMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineAlignment alignment;
        const qint64 longest = answersTaking(alignment, c.delays);
        const int gap = alignment.quietGapMs();
        EXPECT_GE(gap, c.atLeast);
        EXPECT_GE(gap, LineAlignment::kQuietGapMs);
        EXPECT_LE(gap,
                  std::clamp<qint64>(2 * longest, LineAlignment::kQuietGapMs, LineAlignment::kLongestGapMs));
    }
}

TEST(HostLineAlignment, ANewConnectionIsPlainAgain) {
    struct Case {
        const char* name;
        std::function<void(LineAlignment&)> before;
        std::function<void(LineAlignment&)> expectPlain;
    };
    const Case cases[] = {
        {"Careful", [](LineAlignment& a) { a.extraLine(); },
         [](LineAlignment& a) {
             EXPECT_FALSE(a.careful());
             EXPECT_TRUE(a.extraLine());
         }},
        {"AnsweringTwice",
         [](LineAlignment& a) {
             runSigns(a, "X2");
             a.answered(QStringLiteral("7"));
         },
         [](LineAlignment& a) {
             EXPECT_FALSE(a.answersTwice());
             EXPECT_FALSE(a.awaitsCopy());
             EXPECT_FALSE(a.careful());
         }},
        {"TheLastAnswer", [](LineAlignment& a) { a.answered(QStringLiteral("12")); },
         [](LineAlignment& a) {
             EXPECT_FALSE(a.copyOfAnswer(QStringLiteral("12")));
             EXPECT_FALSE(a.lateCopy(QStringLiteral("12")));
         }},
        {"EarlyBytes", [](LineAlignment& a) { a.wrote(QStringLiteral("SR5*"), 3); },
         [](LineAlignment& a) {
             QString line = QStringLiteral("abc");
             EXPECT_STREQ(nameOf(a.take(&line, 2)), "Line");
             EXPECT_EQ(line, QStringLiteral("abc"));
         }},
        {"AnEchoOwed", [](LineAlignment& a) { a.wrote(QStringLiteral("SR5*"), 0); },
         [](LineAlignment& a) {
             QString line = QStringLiteral("SR5*");
             EXPECT_STREQ(nameOf(a.take(&line, 2)), "Line");
             EXPECT_EQ(line, QStringLiteral("SR5*"));
         }},
        {"ASlowAnswer", [](LineAlignment& a) { answersTaking(a, {40}); },
         [](LineAlignment& a) { EXPECT_EQ(a.quietGapMs(), LineAlignment::kQuietGapMs); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineAlignment alignment;
        c.before(alignment);
        alignment.reset();
        c.expectPlain(alignment);
    }
}

}  // namespace
