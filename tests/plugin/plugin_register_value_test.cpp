// How the window reads a register's value where it needs a number: the whole decimal numbers of
// the register's range are read, every other value is none.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "plugin/core/register_value.h"

namespace {

TEST(PluginRegisterValue, AWordIsAWholeNumberOfTheRegistersRangeAndNothingElse) {
    struct Case {
        const char* value;
        std::optional<int> word;
    };
    const Case cases[] = {
        {"0", 0},
        {"182", 182},
        {"  147 ", 147},  // blanks around digits
        {"00100", 100},
        {"+12", 12},
        {"65535", 65535},
        {"65536", std::nullopt},  // wider than the register
        {"123456789012345678901234", std::nullopt},
        {"-1", std::nullopt},      // a negative
        {"182.76", std::nullopt},  // a decimal
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"ERR", std::nullopt},
        {"147C", std::nullopt},  // a trailing character
        {"1 2", std::nullopt},
        {"$1F", std::nullopt},  // no hexadecimal
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(plugin::registerWord(QLatin1String(c.value)), c.word);
        if (c.word) {
            EXPECT_EQ(plugin::requireRegisterWord(QLatin1String(c.value)), *c.word);
        } else {
            EXPECT_THROW(plugin::requireRegisterWord(QLatin1String(c.value)), platform::Error);
        }
    }
}

TEST(PluginRegisterValue, ANumberIsReadWithinTheRangeAskedFor) {
    EXPECT_EQ(plugin::registerNumber("-19999", -19999, 99999), -19999);
    EXPECT_EQ(plugin::registerNumber("-20000", -19999, 99999), std::nullopt);
    EXPECT_EQ(plugin::registerNumber(" 99999", -19999, 99999), 99999);
    EXPECT_EQ(plugin::registerNumber("100000", -19999, 99999), std::nullopt);
    EXPECT_EQ(plugin::registerNumber("-12.5", -19999, 99999), std::nullopt);
}

}  // namespace
