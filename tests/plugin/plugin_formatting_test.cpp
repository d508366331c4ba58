// Value formatting: how the window shows a register value in each display format of its
// source, with and without the source's trailing character, and the small conversions the
// pages use.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "plugin/core/code_line.h"
#include "plugin/core/value_format.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginFormatting : public ChildTest {
  protected:
    // Source 3 (channel 1): format combo ComboBox12, trailing character register 207.
    QString shown(const QString& value, int format, int trailing) {
        child->ComboBox12->setItemIndex(format);
        receive(QStringLiteral("239*%1").arg(trailing));
        return child->FormatValue(value, 3);
    }
};

TEST_F(PluginFormatting, EveryFormatWithAndWithoutTrailingCharacter) {
    const int C = 67;
    const struct {
        const char* value;
        int format;
        int trailing;
        const char* expected;
    } cases[] = {
        // No decimal point
        {"5", 0, 0, "5"},
        {"5", 0, C, "5C"},
        {"-42", 0, 0, "-42"},
        {"007", 0, 0, "7"},
        // One to five decimals
        {"5", 1, 0, "0.5"},
        {"5", 1, C, "05C"},
        {"12345", 1, C, "12345C"},
        {"5", 2, 0, "0.05"},
        {"5", 2, C, "0.05C"},
        {"12345", 2, 0, "123.45"},
        {"12345", 2, C, "123.45C"},
        {"-5", 2, 0, "-0.05"},
        {"-5", 2, C, "-0.05C"},
        {"", 2, 0, "0.00"},
        {"-123456", 3, 0, "-123.456"},
        {"1234", 4, 0, "0.1234"},
        {"0", 5, 0, "0.00000"},
        {"123456", 5, C, "1.23456C"},
        // External decimal point: the number alone
        {"5", 6, 0, "5"},
        {"5", 6, C, "5"},
        {"-17", 6, C, "-17"},
        // Clocks: minutes of the day
        {"0", 8, 0, "0:00"},
        {"1439", 8, 0, "23:59"},
        {"1500", 8, C, "1:00"},
        {"780", 7, 0, "1:00P"},
        {"30", 7, 0, "0:30A"},
        {"720", 7, 0, "0:00P"},  // noon: the hour modulo 12 is 0
        {"0", 7, 0, "0:00A"},
        {"-1", 8, 0, "23:59"},  // the minutes of the day wrap below 0 as above 1439
        {"-1", 7, 0, "11:59P"},
        {"1439", 7, C, "11:59P"},
        // Elapsed time
        {"36000", 9, 0, "1:00:00"},
        {"123", 9, C, "0:00:12"},
        {"1441", 10, 0, "1:00:01"},
        {"0", 10, 0, "0:00:00"},
        {"-5", 10, 0, "-5"},  // no negative elapsed time: the number as it is
        // Octal
        {"8", 11, 0, "010"},
        {"0", 11, 0, "00"},
        {"7", 11, 0, "07"},
        {"15", 11, C, "017"},
        {"255", 11, 0, "0377"},
        {"511", 11, 0, "0777"},
        {"16777215", 11, 0, "077777777"},
        {"134217727", 11, 0, "777777777"},
        // No format selected: the number as it is
        {"-0012", -1, C, "-12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.value, c.format, c.trailing), c.expected)
            << c.value << " in format " << c.format << " trailing " << c.trailing;
}

TEST_F(PluginFormatting, OnlyTheLowEightBitsOfTheTrailingRegisterCount) {
    EXPECT_EQ(shown("5", 0, 256 + 67), "5C");
    EXPECT_EQ(shown("5", 0, 256), "5");
    receive("238*90");  // register 206: the primary display's
    child->ComboBox5->setItemIndex(2);
    for (int other : {0, 1, 9, 42}) EXPECT_EQ(child->FormatValue("5", other), "0.05Z") << other;
}

// The register holds the code as a decimal number of either sign, its low 8 bits the
// character: "-189" shows "C" (67) in the source's trailing-character edit, its summary and at
// the end of its values; so does a number wider than a byte.
TEST_F(PluginFormatting, ANegativeOrWideTrailingCharacterCodeShowsItsLow8Bits) {
    const struct {
        const char* value;
        int code;
    } cases[] = {{"-189", 67}, {"65603", 67}, {"-67", 189}, {"-256", 0}};
    completeRead();  // the window live: the dispatcher shows each reply
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        receive(QStringLiteral("239*%1").arg(QLatin1String(c.value)));
        const QString character = c.code == 0 ? QString() : QString(QChar(c.code));
        EXPECT_EQ(child->Edit11->Text(), character);
        EXPECT_EQ(child->TrailingChar(3), c.code);
        child->ComboBox12->setItemIndex(0);
        EXPECT_EQ(child->FormatValue("5", 3), "5" + character);
    }
}

TEST_F(PluginFormatting, AValueThatIsNotANumberIsAConversionError) {
    for (const char* bad : {"12a", "1.5", "--3", "0x10"}) {
        try {
            shown(bad, 2, 0);
            ADD_FAILURE() << bad;
        } catch (const platform::Error& e) {
            EXPECT_TRUE(e.text().contains("is not a valid integer value")) << e.text().toStdString();
        }
    }
}

TEST_F(PluginFormatting, ATrailingCharacterRegisterThatHoldsNoWordIsNoTrailingCharacter) {
    // Channel 2's trailing character was never read: its cell is empty.
    EXPECT_EQ(child->TrailingChar(4), 0);
    // Channel 1's (register 207) holds a value a meter may answer that is no character code:
    // the values are still shown, without a trailing character.
    for (const char* awkward : {"12.5", "ERR", "67C", "12345678901234567890"}) {
        SCOPED_TRACE(awkward);
        receive(QStringLiteral("239*%1").arg(QLatin1String(awkward)));
        EXPECT_EQ(child->TrailingChar(3), 0);
        child->ComboBox12->setItemIndex(2);
        EXPECT_EQ(child->FormatValue("5", 3), "0.05");
    }
    receive(QStringLiteral("239* 67 "));
    EXPECT_EQ(child->TrailingChar(3), 67);
}

TEST_F(PluginFormatting, FormatCodeSetsTheCodeDigitsAndKeepsTheRounding) {
    const struct {
        platform::ComboBox* combo;
        int index;  // image index of its register
        const char* cell;
        int item;
        const char* expected;
    } cases[] = {
        {child->ComboBox5, 231, "2", 8, "035"},    {child->ComboBox5, 231, "105", 8, "135"},
        {child->ComboBox28, 257, "300", 7, "325"}, {child->ComboBox12, 232, "0", 11, "070"},
        {child->ComboBox7, 237, "211", -1, "211"}, {child->ComboBox4, 236, "1", 1, "006"},
    };
    for (const auto& c : cases) {
        receive(QStringLiteral("%1*%2").arg(c.index).arg(c.cell));
        c.combo->setItemIndex(c.item);
        EXPECT_EQ(child->FormatCode(c.combo), c.expected) << c.combo->Name().toStdString();
        EXPECT_EQ(child->ActiveComboBox, c.combo);
    }
}

TEST_F(PluginFormatting, FormatForSourcePicksTheSourcesFormatCombo) {
    receive("231*100");  // primary display: "No decimal point", rounding 1
    receive("232*000");
    receive("233*000");
    receive("234*000");
    receive("235*000");
    receive("236*000");
    receive("237*000");
    receive("257*000");
    child->ComboBox5->setItemIndex(0);
    platform::ComboBox* formats[] = {child->ComboBox28, child->ComboBox12, child->ComboBox22,
                                     child->ComboBox16, child->ComboBox20, child->ComboBox4,
                                     child->ComboBox7};
    for (int i = 0; i < 7; ++i) formats[i]->setItemIndex(i + 1);  // source 2 -> item 1 ...
    platform::ComboBox* source = child->ComboBox31;
    const struct {
        int item;
        const char* expected;
    } cases[] = {{0, "100"}, {1, "100"}, {2, "006"}, {3, "005"},
                 {5, "003"}, {8, "025"}, {9, "100"}, {26, "100"}};
    for (const auto& c : cases) {
        source->setItemIndex(c.item);
        EXPECT_EQ(child->FormatForSource(source), c.expected) << c.item;
    }
    EXPECT_EQ(child->ActiveComboBox, child->ComboBox5) << "the format combo used last";
}

TEST_F(PluginFormatting, TimeConversions) {
    EXPECT_EQ(child->ConvertTime("1:02:03.4"), "37234");
    EXPECT_EQ(child->ConvertTime("37234"), "1:02:03.4");
    EXPECT_EQ(child->ConvertTime(" :  :  . "), "0");
    EXPECT_EQ(child->ConvertTime("9:59:59.9"), "359999");
    EXPECT_EQ(child->ConvertTime("12.3"), "0:00:12.3");
    EXPECT_EQ(child->ConvertTime("360000"), "10:00:00.0") << "hours are not limited to one digit";
    EXPECT_THROW(child->ConvertTime("abc"), platform::Error);
    EXPECT_EQ(child->FormatDaysHoursMins("1441"), "1:00:01");
    EXPECT_EQ(child->FormatDaysHoursMins("2879"), "1:23:59");
    EXPECT_EQ(child->FormatDaysHoursMins("-5"), "-5");
}

// The format register's characters 2-3 are the code; the first is the rounding and anything
// after the third is no part of it.
TEST(PluginFormatRegister, CodeIsCharactersTwoAndThree) {
    const struct {
        const char* text;
        int format;
    } cases[] = {{"035", 8},  {"135", 8},  {"2", 5},    {"0", 0},   {"70", 11},
                 {"0351", 8}, {"0251", 7}, {"099", -1}, {"0x5", -1}};
    for (const auto& c : cases) EXPECT_EQ(plugin::formatOfRegisterText(c.text), c.format) << c.text;
}

TEST_F(PluginFormatting, PadFractionToTheDisplayWidth) {
    const struct {
        int digits;
        const char* text;
        const char* expected;
    } cases[] = {
        {5, "123", "123.00"},     {5, "1.5", "1.5000"},  {5, "12345", "12345"}, {5, "-1.5", "-1.500"},
        {5, "123456", "123456."}, {5, "1.5e3", "1.5e3"}, {6, "123", "123.000"}, {6, "123456", "123456"},
    };
    for (const auto& c : cases) {
        child->DisplayDigits = c.digits;
        EXPECT_EQ(child->PadFraction(c.text), c.expected) << c.text << " with " << c.digits;
    }
}

TEST_F(PluginFormatting, DigitsOnlyAndPadZeros) {
    EXPECT_EQ(child->DigitsOnly("12.5C", true, true), "125");
    EXPECT_EQ(child->DigitsOnly("", true, false), "0");
    EXPECT_EQ(child->DigitsOnly("-7", false, false), "-7");
    EXPECT_EQ(child->DigitsOnly("OFF", true, false), "");
    EXPECT_EQ(plugin::PadZeros("7"), "007");
    EXPECT_EQ(plugin::PadZeros("1234"), "1234");
}

TEST_F(PluginFormatting, FitLabelFontStaysBetweenOneAndEighteen) {
    platform::Label* label = child->Label107;  // right-justified, sizes itself to its text
    ASSERT_EQ(label->getAlignment(), platform::Alignment::Right);
    auto size = [&] {
        const QFont f = label->Font();
        return f.pointSize() > 0 ? f.pointSize() : f.pixelSize();
    };
    auto setSize = [&](int s) {
        QFont f = label->Font();
        if (f.pointSize() > 0)
            f.setPointSize(s);
        else
            f.setPixelSize(s);
        label->setFont(f);
    };
    // A short value grows the font from a small size up to 18, and a larger font is cut to 18.
    label->setCaption("1");
    for (int start : {4, 17, 30}) {
        setSize(start);
        child->FitLabelFont(label);
        EXPECT_EQ(size(), 18) << "from " << start;
    }
    // A wider value grows only until its left edge comes within 50 pixels.
    label->setCaption("888888888888");
    setSize(4);
    const int before = label->Left();
    ASSERT_GT(before, 50);
    child->FitLabelFont(label);
    EXPECT_GT(size(), 4);
    EXPECT_LT(size(), 18);
    EXPECT_LE(label->Left(), 50);
    EXPECT_GE(label->Left(), 10);
    // A text too wide for any size ends at the smallest size instead of looping on.
    label->setCaption(QString(400, 'W'));
    child->FitLabelFont(label);
    EXPECT_EQ(size(), 1);
    EXPECT_LT(label->Left(), 10);
}

TEST_F(PluginFormatting, SummaryTexts) {
    platform::Label* label = child->Label590;
    child->CheckBox5->setChecked(true);
    child->ShowOnOff(child->CheckBox5, label);
    EXPECT_EQ(label->Caption(), "ON");
    child->CheckBox5->setChecked(false);
    child->ShowOnOff(child->CheckBox5, label);
    EXPECT_EQ(label->Caption(), "OFF");
    const char* edges[] = {"OFF", "Make", "Break", "Both", "Level", "OFF", "OFF", "OFF", "OFF", "Make"};
    for (int v = 0; v < 10; ++v) {
        child->ShowEdgeMode(v, label);
        EXPECT_EQ(label->Caption(), edges[v]) << v;
    }
    const char* resets[] = {"Const", "i-s+C", "d+C", "Reg", "Reg"};
    for (int t = 0; t < 5; ++t) {
        child->ShowResetType(t, label);
        EXPECT_EQ(label->Caption(), resets[t]) << t;
    }
}

// Reading a shown value back: the inverse of the formatter for every format, and nothing for
// texts that are no value of the format.
TEST(PluginShownValues, DecodeIsTheInverseOfTheFormatter) {
    const int C = 67;
    const qint64 values[] = {0, 5, -5, 7, 12345, -123456, 1439};
    for (int format = 0; format <= 11; ++format) {
        for (int trailing : {0, C}) {
            for (qint64 v : values) {
                if ((format == 10 || format == 11) && v < 0)
                    continue;  // no negative elapsed days, no octal sign
                const QString shown = plugin::formatValueIn(QString::number(v), format, trailing);
                const auto back = plugin::decodeShownValue(shown, format, trailing);
                ASSERT_TRUE(back.has_value()) << shown.toStdString() << " format " << format;
                qint64 expected = v;
                if (format == 7 || format == 8) expected = ((v % 1440) + 1440) % 1440;
                if (format == 9) expected = (v < 0 ? -v : v) / 10 * 10;  // the display drops the tenths
                EXPECT_EQ(*back, expected) << shown.toStdString() << " format " << format;
            }
        }
    }
    const struct {
        const char* shown;
        int format;
        int trailing;
    } refused[] = {{"-----", 2, 0}, {"------", 0, 0},  {"OFF", 0, 0},  {"1.234", 2, 0}, {"12:75", 8, 0},
                   {"1:00P", 8, 0}, {"0:00:61", 9, 0}, {"018", 11, 0}, {"1.5", 6, 0},   {"", 0, 0}};
    for (const auto& r : refused)
        EXPECT_FALSE(plugin::decodeShownValue(r.shown, r.format, r.trailing).has_value()) << r.shown;
    // A 12-hour time whose "A" the window cut is a morning time.
    EXPECT_EQ(plugin::decodeShownValue("0:30", 7, 0), 30);
    // Fewer decimals than the format shows are filled up.
    EXPECT_EQ(plugin::decodeShownValue("12.5", 3, 0), 12500);
}

}  // namespace
