// How a received value is read where a case needs a number: plain decimal digits within the
// register's range (a "-" only where the register holds negative values), and nothing else.
#include <gtest/gtest.h>

#include <optional>

#include "plugin/core/register_value.h"

namespace {

struct Row {
    const char* value;
    int low;
    int high;
    std::optional<int> read;
};

TEST(PluginRegisterValue, OnlyPlainDigitsWithinTheRegistersRangeAreAValue) {
    const Row rows[] = {
        {"0", 0, 65535, 0},
        {"12", 0, 65535, 12},
        {"0042", 0, 65535, 42},
        {"65535", 0, 65535, 65535},
        {"65536", 0, 65535, std::nullopt},
        {"70000", 0, 65535, std::nullopt},
        {"123456789012345678901234567890", 0, 65535, std::nullopt},
        {"00000000000000000000000000007", 0, 65535, 7},
        {"", 0, 65535, std::nullopt},
        {"12.5", 0, 65535, std::nullopt},
        {"182.76", 0, 65535, std::nullopt},
        {"abc", 0, 65535, std::nullopt},
        {" 12", 0, 65535, std::nullopt},
        {"12 ", 0, 65535, std::nullopt},
        {"1 2", 0, 65535, std::nullopt},
        {"147C", 0, 65535, std::nullopt},
        {"-5", 0, 65535, std::nullopt},
        {"+5", 0, 65535, std::nullopt},
        {"$10", 0, 65535, std::nullopt},
        {"0x10", 0, 65535, std::nullopt},
        {"1e3", 0, 65535, std::nullopt},
        {"\xd9\xa3", 0, 65535, std::nullopt},  // an Arabic-Indic digit is no meter digit
        {"-5", -32768, 32767, -5},
        {"-32768", -32768, 32767, -32768},
        {"-32769", -32768, 32767, std::nullopt},
        {"32768", -32768, 32767, std::nullopt},
        {"-", -32768, 32767, std::nullopt},
        {"--5", -32768, 32767, std::nullopt},
        {"7", 0, 7, 7},
        {"8", 0, 7, std::nullopt},
        {"1000", 0, 999, std::nullopt},
        {"2147483648", -2147483647, 2147483647, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(plugin::registerValue(QString::fromUtf8(row.value), row.low, row.high), row.read);
    }
    EXPECT_EQ(plugin::registerWord(QStringLiteral("65535")), 65535);
    EXPECT_EQ(plugin::registerWord(QStringLiteral("65536")), std::nullopt);
    EXPECT_EQ(plugin::registerWord(QStringLiteral("999"), 999), 999);
    EXPECT_EQ(plugin::registerWord(QStringLiteral("1000"), 999), std::nullopt);
}

}  // namespace
