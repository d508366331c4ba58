// Which lines can be the meter's answer to a command: a read's value of the register's kind
// (a number in any of the meter's forms, a text); noise cannot. Any line answers a write, and a
// written text echoed a line at a time is waited for to its last line.
#include <gtest/gtest.h>

#include "host/reply_fit.h"

namespace {

using host::fitReply;
using host::RegisterKinds;
using host::ReplyFit;

struct FitCase {
    const char* command;
    QString line;
    ReplyFit fit;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.command << " <- \"" << c.line.toStdString() << "\"";
}

class HostReplyFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(HostReplyFit, OneLineFitsTheCommandOnlyWhenItCanBeItsAnswer) {
    RegisterKinds kinds;
    kinds.setTextRegisters(u"A-X,153,154,300-302");
    int echoLines = 0;
    EXPECT_EQ(fitReply(QString::fromLatin1(GetParam().command), GetParam().line, kinds, &echoLines),
              GetParam().fit);
}

const QString kBel(QChar(7));

INSTANTIATE_TEST_SUITE_P(
    Lines, HostReplyFit,
    ::testing::Values(
        // Reads of numbers.
        FitCase{"SR125*", "0", ReplyFit::Answer}, FitCase{"SR125*", "4520", ReplyFit::Answer},
        FitCase{"SR125*", "-12.5", ReplyFit::Answer}, FitCase{"SR125*", "0000123456789", ReplyFit::Answer},
        FitCase{"Sr2*", "7", ReplyFit::Answer}, FitCase{"SR125*", "", ReplyFit::Not},
        FitCase{"SR125*", "5Tu&)f.Pl'b=$-Y0", ReplyFit::Not}, FitCase{"SR125*", "147C", ReplyFit::Answer},
        FitCase{"SR125*", " 12", ReplyFit::Answer}, FitCase{"SR125*", "?", ReplyFit::Not},
        FitCase{"SR125*", "1.2.3", ReplyFit::Not}, FitCase{"SR125*", "-", ReplyFit::Not},
        FitCase{"SR125*", "12-", ReplyFit::Not},
        // Reads of texts: letters, the model and version, and the plug-in's own.
        FitCase{"SRA*", "Tank 1", ReplyFit::Answer},
        FitCase{"SRX*", "Line one" + kBel + "Line two", ReplyFit::Answer},
        FitCase{"SRH*", "", ReplyFit::Answer}, FitCase{"SRH*", QStringLiteral("25\u00B0C"), ReplyFit::Answer},
        FitCase{"SR153*", "CB5-SIM", ReplyFit::Answer}, FitCase{"SR301*", "abc", ReplyFit::Answer},
        FitCase{"SR303*", "abc", ReplyFit::Not}, FitCase{"SRH*", QStringLiteral("ab\u0001c"), ReplyFit::Not},
        FitCase{"SRH*", QStringLiteral("\u00C1\u0091"), ReplyFit::Not},
        // No text register holds more than 32 characters: a longer line is noise.
        FitCase{"SRX*", QString(32, u'x'), ReplyFit::Answer},
        FitCase{"SRC*", QString(33, u'x'), ReplyFit::Not},
        FitCase{"SR153*", QString(200, u'q') + "CB5-SIM", ReplyFit::Not},
        // Writes: whatever the meter answers; the read-back tells what it holds.
        FitCase{"SW160,5*", "5", ReplyFit::Answer}, FitCase{"SW160,0012*", "12", ReplyFit::Answer},
        FitCase{"SW160,12.50*", "12.5", ReplyFit::Answer}, FitCase{"SW160,-0*", "0", ReplyFit::Answer},
        FitCase{"SW160,5*", "6", ReplyFit::Answer}, FitCase{"SW160,5*", "?", ReplyFit::Answer},
        FitCase{"SW160,5*", "ERR 3 value refused", ReplyFit::Answer},
        FitCase{"SW754,12.5*", "125", ReplyFit::Answer}, FitCase{"SW160,5*", "OK", ReplyFit::Answer},
        FitCase{"SW160,abc*", "abc", ReplyFit::Answer}, FitCase{"SW160,*", "", ReplyFit::Answer},
        FitCase{"SWH,007*", "7", ReplyFit::Answer}, FitCase{"SWH,Tank*", "Tank", ReplyFit::Answer},
        FitCase{"SWH,Tank*", "?", ReplyFit::Answer}, FitCase{"SWL,  NAME*", "NAME", ReplyFit::Answer},
        FitCase{"SWX,Line one\r\nLine two*", "Line one" + kBel + "Line two", ReplyFit::Answer},
        FitCase{"SWX,Line one\r\nLine two*", "Line one", ReplyFit::EchoPart},
        FitCase{"SWX,Line one\r\nLine two*", "Line two", ReplyFit::Answer},
        FitCase{"SWX,Line one\r\nLine two*", "Line one" + kBel + "Line two" + kBel + "x", ReplyFit::Answer},
        // Commands that are no read or write are taken as they come.
        FitCase{"\x1b\n\r", "anything", ReplyFit::Answer}));

TEST(HostReplyFitEcho, AWrittenTextComesBackOverAsManyLinesAsItHasAndNoMore) {
    RegisterKinds kinds;
    const QString command = QStringLiteral("SWX,Line one\r\n\n\rLine three\nfour*");
    struct Step {
        QString line;
        ReplyFit fit;
        int echoLines;
    };
    const Step steps[] = {
        {"Line one", ReplyFit::EchoPart, 1},
        {"", ReplyFit::EchoPart, 2},
        {"Line three" + kBel + "four", ReplyFit::Answer, 4},
    };
    int echoLines = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(fitReply(command, s.line, kinds, &echoLines), s.fit) << qPrintable(s.line);
        EXPECT_EQ(echoLines, s.echoLines) << qPrintable(s.line);
    }
    // A line out of turn is no part of it: it is the meter's answer of its own.
    echoLines = 1;
    EXPECT_EQ(fitReply(command, QStringLiteral("Line three"), kinds, &echoLines), ReplyFit::Answer);
}

TEST(HostReplyFitConfirm, WhileTextsAreConfirmedATextReadIsOnlyACandidateAndNothingElseChanges) {
    RegisterKinds kinds;
    kinds.setTextRegisters(u"A-X,153,154");
    int echo = 0;
    EXPECT_EQ(fitReply(u"SRA*", u"Tank 1", kinds, &echo, true), ReplyFit::Candidate);
    EXPECT_EQ(fitReply(u"SR153*", u"", kinds, &echo, true), ReplyFit::Candidate);
    EXPECT_EQ(fitReply(u"SRA*", QString(33, u'x'), kinds, &echo, true), ReplyFit::Not);
    EXPECT_EQ(fitReply(u"SR125*", u"4520", kinds, &echo, true), ReplyFit::Answer);
    EXPECT_EQ(fitReply(u"SR125*", u"Tank 1", kinds, &echo, true), ReplyFit::Not);
    EXPECT_EQ(fitReply(u"SWA,Tank 1*", u"Tank 1", kinds, &echo, true), ReplyFit::Answer);
    EXPECT_EQ(fitReply(u"SRA*", u"Tank 1", kinds, &echo, false), ReplyFit::Answer);
}

TEST(HostReplyFitKept, ALineNoTextRegisterCanHoldIsNeverKeptAsItsText) {
    RegisterKinds kinds;
    EXPECT_EQ(host::keptAnswer(u"SRC*", QString(40, u'x') + "Tank 3", kinds), std::nullopt);
    // A control character the meter answers again and again is its own, for the plug-in to judge.
    EXPECT_EQ(host::keptAnswer(u"SRC*", QStringLiteral("ab\u0001c"), kinds), QStringLiteral("ab\u0001c"));
    EXPECT_EQ(host::keptAnswer(u"SRC*", QStringLiteral("Tank 3"), kinds), QStringLiteral("Tank 3"));
    EXPECT_EQ(host::keptAnswer(u"SR125*", QString(40, u'x'), kinds), QString(40, u'x'));
}

TEST(HostReplyFitKinds, UntilThePlugInSaysTheModelAndVersionAreTextsAndWhatItSaysReplacesThat) {
    RegisterKinds kinds;
    int echo = 0;
    EXPECT_EQ(fitReply(u"SR153*", u"CB5-SIM", kinds, &echo), ReplyFit::Answer);
    EXPECT_EQ(fitReply(u"SR154*", u"B1.00", kinds, &echo), ReplyFit::Answer);
    EXPECT_EQ(fitReply(u"SR155*", u"B1.00", kinds, &echo), ReplyFit::Not);
    kinds.setTextRegisters(u"A-X, 155, nonsense, 9-7, 70000");
    EXPECT_EQ(fitReply(u"SR155*", u"B1.00", kinds, &echo), ReplyFit::Answer);
    EXPECT_EQ(fitReply(u"SR153*", u"CB5-SIM", kinds, &echo), ReplyFit::Not);
    EXPECT_EQ(fitReply(u"SRB*", u"text", kinds, &echo), ReplyFit::Answer);
}

}  // namespace
