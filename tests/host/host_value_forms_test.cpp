// The meter's forms of a number, each taken and kept in its canonical form; what is not a
// number in any of them is not taken.
#include <gtest/gtest.h>

#include "host/reply_fit.h"
#include "host/value_forms.h"

namespace {

struct FormCase {
    const char* line;
    const char* kept;  // nullptr: not a number
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << "\"" << c.line << "\"";
}

class HostValueForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(HostValueForms, ANumberInTheMetersFormIsKeptInItsCanonicalForm) {
    const std::optional<QString> kept = host::meterNumber(QString::fromLatin1(GetParam().line));
    if (!GetParam().kept) {
        EXPECT_FALSE(kept.has_value()) << qPrintable(kept.value_or(QString()));
        return;
    }
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, QLatin1String(GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HostValueForms,
    ::testing::Values(
        // Plain numbers, signs and blanks; leading zeros stay (a code register's digits).
        FormCase{"3984", "3984"}, FormCase{"0", "0"}, FormCase{"-12", "-12"}, FormCase{"+3984", "3984"},
        FormCase{"  3984", "3984"}, FormCase{"3984  ", "3984"}, FormCase{"003984", "003984"},
        FormCase{"-0012", "-0012"}, FormCase{"000", "000"}, FormCase{"013", "013"},
        // Decimals keep their decimals.
        FormCase{"012.50", "012.50"}, FormCase{"12.5", "12.5"}, FormCase{".5", ".5"},
        FormCase{"-0.05", "-0.05"},
        // Exponents, as the scale factors come.
        FormCase{"1.5E+02", "1.5E+02"}, FormCase{"2.0e24", "2.0e24"}, FormCase{"+01.5e-3", "01.5e-3"},
        // One trailing character after the digits stays.
        FormCase{"12.5C", "12.5C"}, FormCase{"1001C", "1001C"}, FormCase{" 0147% ", "0147%"},
        FormCase{"12E", "12E"},
        // Not numbers.
        FormCase{"", nullptr}, FormCase{"   ", nullptr}, FormCase{"abc", nullptr}, FormCase{"12 A", nullptr},
        FormCase{"12CC", nullptr}, FormCase{"1.2.3", nullptr}, FormCase{"-", nullptr},
        FormCase{"12-", nullptr}, FormCase{"1 2", nullptr}, FormCase{"C12", nullptr},
        FormCase{"ERR 2 no such register", nullptr}, FormCase{"1.5E+02C", nullptr}, FormCase{"+-3", nullptr},
        FormCase{"E5", nullptr},
        // Blanks are spaces and tabs around the number; the trailing character is printable
        // and comes right after the digits, never after an exponent.
        FormCase{"\t42\t", "42"}, FormCase{"25\xb0", "25\xb0"}, FormCase{"12.C", "12.C"},
        FormCase{"12.5 C", nullptr}, FormCase{"12\r", nullptr}, FormCase{"12\x01", nullptr},
        FormCase{"12\x85", nullptr},
        // A sign only in front, one decimal point.
        FormCase{"12+", nullptr}, FormCase{"1.2.", nullptr}, FormCase{"12.5-", nullptr},
        // A meter's values are finite.
        FormCase{"1e999", nullptr}, FormCase{"-1e999", nullptr}, FormCase{"1e308", "1e308"}));

struct ValueCase {
    const char* text;
    double value;
    const char* unitDigits;
};

TEST(HostValueFormsRead, ANumberGivesItsValueAndTheDigitsOfItsSmallestUnit) {
    const ValueCase cases[] = {
        {"12.5", 12.5, "125"}, {"-1.5", -1.5, "-15"}, {"+0.05", 0.05, "005"}, {"12.50C", 12.5, "1250"},
        {"12.", 12, "12"},     {".5", 0.5, "5"},      {"12", 12, ""},         {"1.5E+02", 150, ""},
        {"-2.0e2", -200, ""},  {" 0012 ", 12, ""},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<host::MeterNumber> n = host::readMeterNumber(QString::fromLatin1(c.text));
        ASSERT_TRUE(n.has_value());
        EXPECT_DOUBLE_EQ(n->value, c.value);
        EXPECT_EQ(n->unitDigits, QLatin1String(c.unitDigits));
        EXPECT_TRUE(host::isMeterNumber(QString::fromLatin1(c.text)));
    }
}

TEST(HostValueFormsKept, ANumericReadKeepsTheCanonicalNumberAndTextsAndWritesStayAsTheyCame) {
    host::RegisterKinds kinds;
    kinds.setTextRegisters(u"A-X,153,154");
    EXPECT_EQ(host::keptAnswer(u"SR2*", QStringLiteral("  003984"), kinds), QStringLiteral("003984"));
    EXPECT_EQ(host::keptAnswer(u"SR2*", QStringLiteral("+12.50C"), kinds), QStringLiteral("12.50C"));
    EXPECT_EQ(host::keptAnswer(u"SRA*", QStringLiteral("  007"), kinds), QStringLiteral("  007"));
    EXPECT_EQ(host::keptAnswer(u"SR153*", QStringLiteral(" 0012"), kinds), QStringLiteral(" 0012"));
    EXPECT_EQ(host::keptAnswer(u"SW2,007*", QStringLiteral("007"), kinds), QStringLiteral("007"));
    EXPECT_EQ(host::keptAnswer(u"SR163*", QString(), kinds), QString());
}

}  // namespace
