// A queued command read once: its kind, register, written value, register index and the
// received line its answer makes.
#include <gtest/gtest.h>

#include "host/TMainFrame.h"
#include "host/command.h"

namespace {

using Kind = host::Command::Kind;

struct CommandCase {
    const char* text;
    Kind kind;
    const char* reg;
    const char* value;
    std::optional<int> index;
    std::optional<const char*> line;  // the received line an answer "7" makes
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << "\"" << QString::fromLatin1(c.text).toHtmlEscaped().toStdString() << "\"";
}

class HostCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(HostCommand, IsReadOnceIntoKindRegisterValueIndexAndReceivedLine) {
    const CommandCase& c = GetParam();
    const host::Command command(QString::fromLatin1(c.text));
    EXPECT_EQ(command.text(), QLatin1String(c.text));
    EXPECT_EQ(command.kind(), c.kind);
    EXPECT_EQ(command.registerText(), QLatin1String(c.reg));
    EXPECT_EQ(command.value(), QLatin1String(c.value));
    EXPECT_EQ(command.registerIndex(), c.index);
    const std::optional<QString> line = command.receivedLine(QStringLiteral("7"));
    if (c.line)
        EXPECT_EQ(line, QString::fromLatin1(*c.line));
    else
        EXPECT_EQ(line, std::nullopt);
    // The main window's received line is the command's own.
    EXPECT_EQ(host::TMainFrame::ReceivedLine(QString::fromLatin1(c.text), QStringLiteral("7")), line);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostCommand,
    ::testing::Values(
        // Reads: a number's index is the number + 32, a letter's its place from "A".
        CommandCase{"SR160*", Kind::Read, "160", "", 192, "192*7"},
        CommandCase{"SRA*", Kind::Read, "A", "", 0, "0*7"},
        CommandCase{"SRX*", Kind::Read, "X", "", 23, "23*7"},
        CommandCase{"SRZ*", Kind::Read, "Z", "", 25, "25*7"},
        CommandCase{"SR153*", Kind::Read, "153", "", 185, "185*7"},
        CommandCase{"SR727*", Kind::Read, "727", "", 759, "759*7"},
        CommandCase{"SR0*", Kind::Read, "0", "", 32, "32*7"},
        // A meter address ahead of the command letter, either case of the letter, no "*".
        CommandCase{"S12r2*", Kind::Read, "2", "", 34, "34*7"},
        CommandCase{"sr160*", Kind::Read, "160", "", 192, "192*7"},
        CommandCase{"SR160", Kind::Read, "160", "", 192, "192*7"},
        // Writes: the register ends at the comma, the value runs to the final "*"; an answer
        // to a write makes no received line.
        CommandCase{"SW12,5*", Kind::Write, "12", "5", 44, std::nullopt},
        CommandCase{"SWX,ab*", Kind::Write, "X", "ab", 23, std::nullopt},
        CommandCase{"SW27,4321", Kind::Write, "27", "4321", 59, std::nullopt},
        CommandCase{"Sw5,1,2*", Kind::Write, "5", "1,2", 37, std::nullopt},
        CommandCase{"SWB,line 1\r\nline 2*", Kind::Write, "B", "line 1\r\nline 2", 1, std::nullopt},
        CommandCase{"SW12,*", Kind::Write, "12", "", 44, std::nullopt},
        CommandCase{"SW12*", Kind::Write, "12", "", 44, std::nullopt},
        // A read's register ends at a comma as well.
        CommandCase{"SR12,5*", Kind::Read, "12", "", 44, "44*7"},
        // A register that is neither a letter nor a number has no index, and its answer no line.
        CommandCase{"SRfoo*", Kind::Read, "foo", "", std::nullopt, std::nullopt},
        CommandCase{"SR99999999999*", Kind::Read, "99999999999", "", std::nullopt, std::nullopt},
        // Anything else: no register, no value, no index, no line.
        CommandCase{"\x1b\n\r", Kind::Other, "", "", std::nullopt, std::nullopt},
        CommandCase{"SR*", Kind::Other, "", "", std::nullopt, std::nullopt},
        CommandCase{"SW,5*", Kind::Other, "", "", std::nullopt, std::nullopt},
        CommandCase{"SX12*", Kind::Other, "", "", std::nullopt, std::nullopt},
        CommandCase{"S12*", Kind::Other, "", "", std::nullopt, std::nullopt},
        CommandCase{"S", Kind::Other, "", "", std::nullopt, std::nullopt},
        CommandCase{"", Kind::Other, "", "", std::nullopt, std::nullopt},
        CommandCase{"XR160*", Kind::Other, "", "", std::nullopt, std::nullopt}));

TEST(HostCommandForMeter, TheMeterAnswersItsCommandsButNotTheResynchronisingBytes) {
    const struct {
        const char* text;
        bool forMeter;
    } cases[] = {{"SR160*", true},    {"sw1,2*", true}, {"SX12*", true},
                 {"\x1b\n\r", false}, {"", false},      {"R1*", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host::Command(QString::fromLatin1(c.text)).isForMeter(), c.forMeter);
    }
}

}  // namespace
