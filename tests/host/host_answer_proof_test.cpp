// The answers the link holds until a check proves them: when a check is due, what a proof
// hands on, what a sign sends again (writes included, in their order), and when a text read is
// confirmed by two askings in a row.
#include <gtest/gtest.h>

#include "host/answer_proof.h"
#include "host/line_alignment.h"

namespace {

using host::AnswerProof;
using host::LineAlignment;

QStringList commandsOf(const std::vector<AnswerProof::Held>& held) {
    QStringList out;
    for (const auto& h : held) out << h.command + QStringLiteral(" <- ") + h.answer;
    return out;
}

// The cases sit on each side of both thresholds: 35 held answers are not yet due on a plain line
// and 36 are, 7 are not yet due while careful and 8 are, and with nothing held no check is due in
// either mode.
TEST(HostAnswerProof, ACheckIsDueEveryThirtySixAnswersOnAPlainLineAndEveryEightWhileCareful) {
    struct Case {
        int held;
        bool careful;
        bool due;
    };
    const Case cases[] = {
        {0, false, false}, {35, false, false}, {36, false, true}, {7, true, false}, {8, true, true},
    };
    for (const Case& c : cases) {
        AnswerProof proof;
        // Each held answer has its own read command with the answer "0". Only how many are held
        // decides whether a check is due.
        for (int i = 0; i < c.held; ++i) proof.hold(QStringLiteral("SR%1*").arg(i), QStringLiteral("0"));
        EXPECT_EQ(proof.checkDue(c.careful), c.due) << c.held << " held, careful " << c.careful;
        // holding() is true exactly when at least one answer is held, so it does not depend on
        // whether a check is due.
        EXPECT_EQ(proof.holding(), c.held > 0);
    }
}

TEST(HostAnswerProof, AProofHandsOnEveryAnswerInOrderAndHoldsNothingAfter) {
    AnswerProof proof;
    proof.hold(QStringLiteral("SW160,123*"), QStringLiteral("123"));
    proof.hold(QStringLiteral("SR160*"), QStringLiteral("123"));
    proof.hold(QStringLiteral("SR125*"), QStringLiteral("7"));
    // proven() hands the answers on in the order they were held, and writes are handed on like
    // reads.
    EXPECT_EQ(commandsOf(proof.proven()), QStringList({"SW160,123* <- 123", "SR160* <- 123", "SR125* <- 7"}));
    EXPECT_FALSE(proof.holding());
    // A second call gets nothing, because proven() empties the store as it hands the answers on.
    EXPECT_TRUE(proof.proven().empty());
}

TEST(HostAnswerProof, ASignSendsEveryHeldCommandAgainWritesIncludedInTheirOrder) {
    AnswerProof proof;
    // A Download's temporary value, its read-back and the value put back: sent again in the
    // order they went, the meter ends with the value put back.
    proof.hold(QStringLiteral("SW160,123*"), QStringLiteral("123"));
    proof.hold(QStringLiteral("SR160*"), QStringLiteral("123"));
    proof.hold(QStringLiteral("SW160,107*"), QStringLiteral("107"));
    // askAgain() gives back only the command texts, in the order they were first held. The last
    // write, 107, is therefore sent after the temporary 123, so the meter ends on 107.
    EXPECT_EQ(proof.askAgain(), QStringList({"SW160,123*", "SR160*", "SW160,107*"}));
    EXPECT_FALSE(proof.holding());
    // The commands go out again as fresh askings, so the store starts empty and a later proof has
    // nothing from before the sign.
    EXPECT_TRUE(proof.proven().empty()) << "nothing of what went again is proven by the next check";
}

TEST(HostAnswerProof, ATextIsHeldOnlyWhenTwoAskingsInARowAgree) {
    struct Case {
        const char* name;
        QStringList answers;  // the answers to the askings of SRA*, in order
        int askings;          // askings until the text is held
        QString held;
    };
    // Worked case "noise glued to the first": answers 1 and 2 differ and answers 2 and 3 agree, so
    // the text is held on the third asking. In the last case no two answers in a row agree, and
    // after kMostTextAskings askings the latest answer is held.
    const Case cases[] = {
        {"plain", {"Tank 1", "Tank 1"}, 2, "Tank 1"},
        {"noise glued to the first", {"~#q7Tank 1", "Tank 1", "Tank 1"}, 3, "Tank 1"},
        {"noise glued to the second", {"Tank 1", "~#q7Tank 1", "Tank 1", "Tank 1"}, 4, "Tank 1"},
        {"changing every time: the latest after six",
         {"a", "b", "c", "d", "e", "f"},
         AnswerProof::kMostTextAskings,
         "f"},
    };
    for (const Case& c : cases) {
        AnswerProof proof;
        int askings = 0;
        bool held = false;
        for (const QString& answer : c.answers) {
            ++askings;
            held = proof.holdText(QStringLiteral("SRA*"), answer);
            // The loop stops at the first true, so askings counts only the askings that were
            // needed.
            if (held) break;
        }
        EXPECT_TRUE(held) << c.name;
        EXPECT_EQ(askings, c.askings) << c.name;
        // Only the agreed text ends up in the proven list; the noisy answers are never held.
        EXPECT_EQ(commandsOf(proof.proven()), QStringList({"SRA* <- " + c.held})) << c.name;
    }
}

TEST(HostAnswerProof, AnotherTextOrASignInBetweenStartsTheConfirmationAfresh) {
    AnswerProof proof;
    EXPECT_FALSE(proof.holdText(QStringLiteral("SRA*"), QStringLiteral("Tank 1")));
    // Agreement counts only between two askings of the same command. SRA* followed by SRB* with
    // the same text starts a new run for SRB*.
    EXPECT_FALSE(proof.holdText(QStringLiteral("SRB*"), QStringLiteral("Tank 1")))
        << "an agreeing answer of another register confirms nothing";
    EXPECT_TRUE(proof.holdText(QStringLiteral("SRB*"), QStringLiteral("Tank 1")));

    EXPECT_FALSE(proof.holdText(QStringLiteral("SRC*"), QStringLiteral("Pump")));
    // Only the held SRB* goes out again. The unconfirmed SRC* asking is not in the list, and its
    // run is dropped.
    EXPECT_EQ(proof.askAgain(), QStringList({"SRB*"}));
    EXPECT_FALSE(proof.holdText(QStringLiteral("SRC*"), QStringLiteral("Pump")))
        << "the asking before the sign may have been a line off";
    EXPECT_TRUE(proof.holdText(QStringLiteral("SRC*"), QStringLiteral("Pump")));
}

TEST(HostLineAlignment, ASignMakesTheLinkCarefulUntilARunOfCleanChecks) {
    LineAlignment alignment;
    EXPECT_FALSE(alignment.careful());
    // extraLine() reports true only on the change from plain to careful.
    EXPECT_TRUE(alignment.extraLine()) << "the first sign turns the link careful";
    EXPECT_FALSE(alignment.extraLine()) << "and a second finds it careful already";
    // The loop makes one check fewer than kCleanChecks, so the link must still be careful after
    // each of them.
    for (int i = 1; i < LineAlignment::kCleanChecks; ++i) {
        alignment.checked();
        EXPECT_TRUE(alignment.careful()) << i << " clean checks";
    }
    // A sign before the run is complete starts the run again.
    alignment.extraLine();
    for (int i = 1; i < LineAlignment::kCleanChecks; ++i) alignment.checked();
    EXPECT_TRUE(alignment.careful());
    alignment.checked();
    // A full run of kCleanChecks clean checks, counted from the last sign, returns the link to
    // plain.
    EXPECT_FALSE(alignment.careful()) << "plain again after a run of clean checks";
}

TEST(HostLineAlignment, AMeterThatAnswersTwiceKeepsTheLinkCareful) {
    LineAlignment alignment;
    alignment.wrote(QStringLiteral("SR5*"), 0);
    alignment.answered(QStringLiteral("12"));
    alignment.extraLine();
    EXPECT_TRUE(alignment.copyOfAnswer(QStringLiteral("12")));
    // Even three full runs of clean checks do not clear careful mode while a copy of each answer
    // is still expected.
    for (int i = 0; i < 3 * LineAlignment::kCleanChecks; ++i) alignment.checked();
    EXPECT_TRUE(alignment.careful()) << "each answer's copy is still waited for";
    EXPECT_TRUE(alignment.awaitsCopy() || alignment.answersTwice());
}

}  // namespace
