// Number and date texts: "." as decimal separator and English names, whatever the locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <cmath>
#include <string>

#include "platform/convert.h"
#include "platform/errors.h"

using namespace platform;

namespace {

// Sets a German locale for Qt and, where the machine has it, for the C library.
class GermanLocale {
  public:
    // Saves both locales before changing them. The C name is copied into a std::string because
    // setlocale returns storage that the next setlocale call may overwrite.
    GermanLocale() : qtBefore_(QLocale()) {
        if (const char* c = std::setlocale(LC_ALL, nullptr)) cBefore_ = c;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // setlocale returns null when de_DE.UTF-8 is not installed and then leaves the C locale as
        // it was. cSet_ records which of these happened.
        cSet_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Restores both locales when the object goes out of scope, so a failed expectation inside a
    // test cannot leave the German locale behind for later tests.
    ~GermanLocale() {
        QLocale::setDefault(qtBefore_);
        std::setlocale(LC_ALL, cBefore_.c_str());
    }
    bool cLocaleSet() const { return cSet_; }

  private:
    QLocale qtBefore_;
    // Used for restoring when the first setlocale query returned null.
    std::string cBefore_ = "C";
    bool cSet_ = false;
};

}  // namespace

// Each text goes through all three entry points: tryStrToInt, strToIntDef and the throwing
// strToInt.
TEST(ServicesConvert, IntegerTexts) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The cases cover signs, surrounding whitespace, leading zeros, both int limits, and the "$"
    // and "0x" hex prefixes. Hex is read as a 32-bit pattern, so "$FFFFFFFF" gives -1, while
    // decimal 2147483648 is rejected. -2147483648 is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit in an int.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"  12\t", 12},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$1F", 31},
        {"$ff", 255},
        {"0x10", 16},
        {"$FFFFFFFF", -1},
        {"-$10", -16},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"1.5", std::nullopt},
        {"12x", std::nullopt},
        {"1 2", std::nullopt},
        {"$1G", std::nullopt},
        {"１２", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(tryStrToInt(text), c.value) << c.text;
        // Failing texts must yield the given default, -99 here, which no valid case produces.
        EXPECT_EQ(strToIntDef(text, -99), c.value.value_or(-99)) << c.text;
        if (c.value) {
            EXPECT_EQ(strToInt(text), *c.value);
        } else {
            // If strToInt returns instead of throwing, ADD_FAILURE records it. The message quotes
            // the text, e.g. "'12x' is not a valid integer value".
            try {
                strToInt(text);
                ADD_FAILURE() << c.text;
            } catch (const Error& e) {
                EXPECT_EQ(e.text(), QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
    }
    // intToStr must keep all digits of a 64-bit value.
    EXPECT_EQ(intToStr(-1234567890123LL), QStringLiteral("-1234567890123"));
}

TEST(ServicesConvert, FloatToText) {
    struct Case {
        double value;
        const char* text;
    };
    // Output keeps at most 15 significant digits: 0.1 + 0.2 prints "0.3", and 2/3 prints
    // 0.666666666666667. 123456789012345 stays plain, but 1e15 becomes "1E15". 0.00001 stays
    // plain, but 0.000001 becomes "1E-6". The exponent uses "E", with no plus sign or padding.
    const Case cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {100, "100"},
        {-0.25, "-0.25"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {2.0 / 3.0, "0.666666666666667"},
        {-1234.5678, "-1234.5678"},
        {INFINITY, "INF"},
        {-INFINITY, "-INF"},
        {NAN, "NAN"},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToStr(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(ServicesConvert, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Halves round away from zero even when the binary value lies just below the half, as 1.255
    // and 2.675 do. A value rounding to zero prints without a minus sign ("-0.001" gives "0.00").
    // A carry adds a digit: 9.999 gives "10.00".
    const Case cases[] = {
        {1.256, 2, "1.26"},       {1.255, 2, "1.26"},   {2.675, 2, "2.68"},  {1.0, 3, "1.000"},
        {0.05, 1, "0.1"},         {-0.05, 1, "-0.1"},   {-0.001, 2, "0.00"}, {9.999, 2, "10.00"},
        {99.5, 0, "100"},         {12.3, 0, "12"},      {0, 2, "0.00"},      {123.0, 1, "123.0"},
        {0.000123, 5, "0.00012"}, {-42.42, 1, "-42.4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(floatToStrFixed(c.value, c.decimals), QString::fromLatin1(c.text))
            << c.value << " " << c.decimals;
}

TEST(ServicesConvert, TextToFloat) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Accepted: surrounding spaces, a leading or trailing point, and exponents. Rejected: comma
    // separators, digit grouping, overflow such as 1e999, and the words nan and inf.
    const Case cases[] = {
        {"1.5", 1.5},
        {"-2", -2.0},
        {" 3.25 ", 3.25},
        {"1E3", 1000.0},
        {"2.5e-2", 0.025},
        {".5", 0.5},
        {"7.", 7.0},
        {"+0.0", 0.0},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e", std::nullopt},
        {"1e999", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(tryStrToFloat(text), c.value) << c.text;
        if (!c.value) {
            try {
                strToFloat(text);
                ADD_FAILURE() << c.text;
            } catch (const Error& e) {
                EXPECT_EQ(e.text(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
            }
        }
    }
}

// Under a German default locale, with a decimal comma, conversions must still use "." and English
// names.
TEST(ServicesConvert, GermanLocaleChangesNothing) {
    GermanLocale german;
    if (!german.cLocaleSet())
        std::printf("note: de_DE.UTF-8 is not installed; only Qt's default locale is German\n");
    // Confirms the Qt locale really changed; otherwise the checks below would pass trivially.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(strToFloat(QStringLiteral("1.5")), 1.5);
    EXPECT_FALSE(tryStrToFloat(QStringLiteral("1,5")));
    EXPECT_EQ(floatToStr(1.5), QStringLiteral("1.5"));
    // No thousands separator is inserted.
    EXPECT_EQ(floatToStr(1234567.25), QStringLiteral("1234567.25"));
    EXPECT_EQ(floatToStrFixed(1.256, 2), QStringLiteral("1.26"));
    EXPECT_EQ(strToInt(QStringLiteral("1234")), 1234);
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatDateTime(QStringLiteral("hh:nn:ss dddd, d mmm yyyy"), t),
              QStringLiteral("14:07:09 Tuesday, 5 Mar 2024"));
}

TEST(ServicesConvert, DateTimeFormats) {
    // 45 ms shows as "045" under zzz. morning is a Sunday at 00:30, the midnight case of the
    // 12-hour clock.
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    const QDateTime morning(QDate(1999, 12, 26), QTime(0, 30, 0));
    struct Case {
        const char* format;
        const QDateTime* time;
        const char* text;
    };
    // Letters match in any case. "mm" right after an hour means minutes. Any of am/pm, a/p or ampm
    // switches to a 12-hour clock, where hour 0 prints as 12. Text in double or single quotes is
    // copied literally.
    const Case cases[] = {
        {"hh:nn:ss dddd, d mmm yyyy", &afternoon, "14:07:09 Tuesday, 5 Mar 2024"},
        {"dd/mm/yy", &afternoon, "05/03/24"},
        {"d/m/yyyy", &afternoon, "5/3/2024"},
        {"ddd dd mmmm", &morning, "Sun 26 December"},
        {"h:n:s", &afternoon, "14:7:9"},
        {"hh:mm", &afternoon, "14:07"},  // minutes right after the hour
        {"HH:NN", &afternoon, "14:07"},
        {"h:nn am/pm", &afternoon, "2:07 pm"},
        {"hh:nn AM/PM", &morning, "12:30 AM"},
        {"h a/p", &afternoon, "2 p"},
        {"h ampm", &morning, "12 AM"},
        {"hh:nn:ss.zzz", &afternoon, "14:07:09.045"},
        {"\"Logged at\" hh:nn", &afternoon, "Logged at 14:07"},
        {"'day' d", &morning, "day 26"},
        {"yyyy-mm-dd", &morning, "1999-12-26"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromLatin1(c.format), *c.time), QString::fromLatin1(c.text))
            << c.format;
}

TEST(ServicesConvert, EnglishNames) {
    // Days run from 1 for Monday to 7 for Sunday, in English whatever the locale.
    const char* const shortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const char* const longMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
    for (int d = 1; d <= 7; ++d) {
        EXPECT_EQ(shortDayName(d), QString::fromLatin1(shortDays[d - 1]));
        EXPECT_TRUE(longDayName(d).startsWith(shortDayName(d)));
    }
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(longMonthName(m), QString::fromLatin1(longMonths[m - 1]));
        EXPECT_EQ(shortMonthName(m), longMonthName(m).left(3));
    }
    // Numbers outside the valid range give an empty string.
    EXPECT_EQ(longDayName(0), QString());
    EXPECT_EQ(shortMonthName(13), QString());
}
