// The base-model line's value helpers: the digit routine, the formatter, the re-reads after
// a format change and the measure of the macro program.
#include "platform/errors.h"
#include "plugin/base_model/base_model_line.h"
#include "plugin_base_model_fixture.h"

namespace {

using plugin::base_model::DigitsOnly;
using plugin::base_model::FormatValue;

// Each case runs DigitsOnly on the text with two flags: strip takes out points and colons, and
// dropLast takes off the final character.
struct DigitsCase {
    const char* text;
    bool strip;
    bool dropLast;
    const char* expected;
};

// "12." keeps its point because the point is the last character, and "AB:" keeps its colon for the
// same reason; empty text stays empty with either flag.
TEST(PluginBaseModelValues, DigitsOnlyStripsPointsAndColonsButNeverTheFinalCharacter) {
    const DigitsCase cases[] = {
        {"12.5", true, false, "125"},   {"1:30:00", true, false, "13000"},
        {"-7.5", true, false, "-75"},   {"12.5C", true, true, "125"},
        {"12.", true, false, "12."},    {"1.2", true, false, "12"},
        {".", true, false, ""},         {"", true, false, ""},
        {"", false, true, ""},          {"12.5", false, false, "12.5"},
        {"12.5C", false, true, "12.5"}, {"AB:", true, false, "AB:"},
    };
    for (const auto& c : cases) EXPECT_EQ(DigitsOnly(c.text, c.strip, c.dropLast), c.expected) << c.text;
}

// format is the layout index, and trailing is the source's trailing character, or 0 when it has
// none.
struct FormatCase {
    const char* text;
    int format;
    char trailing;
    const char* expected;
};

// In the decimal layouts the index counts the places after the point, padded with zeros: "7" at 3
// gives "0.007". A trailing character counts as the last digit, so "5" at 2 with 'C' gives "0.5C".
// Layout 7 reads minutes as a 12-hour clock (810 is 13:30, shown "1:30P"). Layout 8 wraps minutes
// into a day (1500 less 1440 gives "1:00", -60 gives "23:00"). Layout 11 shows octal with a
// leading zero (15 gives "017").
TEST(PluginBaseModelValues, FormatValueUsesTheTextAsItArrivesWithTheTrailingCharacterAsLastDigit) {
    const FormatCase cases[] = {
        {"5", 2, 0, "0.05"},
        {"12345", 2, 0, "123.45"},
        {"-5", 2, 0, "-0.05"},
        {"0042", 0, 0, "42"},
        {"0", 0, 0, "0"},
        {"5", 2, 'C', "0.5C"},
        {"1234", 1, 'C', "1234.C"},
        {"5", 0, 'C', "5C"},
        {"7", 3, 0, "0.007"},
        {"123", 6, 0, "0000123"},
        {"123456", 5, 0, "1.23456"},
        {"90", 7, 0, "1:30A"},
        {"30", 7, 0, "0:30A"},
        {"810", 7, 0, "1:30P"},
        {"1500", 8, 0, "1:00"},
        {"1440", 8, 0, "0:00"},
        {"-60", 8, 0, "23:00"},
        {"15", 11, 0, "017"},
        {"0", 11, 0, "00"},
        {"64", 11, 0, "0100"},
        {"-8", 11, 0, "-010"},
        {"12", -1, 'C', "12C"},
        {"36000", 9, 0, "1:00:00"},
        {"1500", 10, 0, "1:01:00"},
    };
    // The message names the text and the layout, so a failing case can be found among the
    // twenty-four.
    for (const auto& c : cases)
        EXPECT_EQ(FormatValue(c.text, c.format, c.trailing), c.expected) << c.text << " in " << c.format;
}

// A trailing character stands in the decimal layouts only: a source in a clock, time or octal
// format shows its value without it, and the value can be read.
TEST(PluginBaseModelValues, ATrailingCharacterIsLeftOutOfTheClockTimeAndOctalFormats) {
    const FormatCase cases[] = {
        {"90", 7, 'C', "1:30A"},      {"1500", 8, 'C', "1:00"}, {"36000", 9, 'C', "1:00:00"},
        {"1500", 10, 'C', "1:01:00"}, {"15", 11, 'C', "017"},   {"123", 6, 'C', "000123C"},
    };
    for (const auto& c : cases) {
        // The no-throw check comes first, so a layout that parses the trailing character into the
        // number is reported with its text and layout named.
        EXPECT_NO_THROW(FormatValue(c.text, c.format, c.trailing)) << c.text << " in " << c.format;
        EXPECT_EQ(FormatValue(c.text, c.format, c.trailing), c.expected) << c.text << " in " << c.format;
    }
}

// Layout 7 and the octal layout 11 both parse the text as a number, and they throw platform::Error
// on "9x" or "abc".
TEST(PluginBaseModelValues, TheClockFormatsRefuseATextThatIsNoNumber) {
    EXPECT_THROW(FormatValue("9x", 7, 0), platform::Error);
    EXPECT_THROW(FormatValue("abc", 11, 0), platform::Error);
}

TEST(PluginBaseModelValues, RereadsAfterAFormatChangeReadTheSourcesRowThenTheCommonReads) {
    // These are the ten reads that close every reread list, whatever register changed.
    const QStringList common = {"SR6", "SR7", "SR8", "SR9", "SR10", "SR11", "SR34", "SR35", "SR36", "SR37"};
    // Each case pairs a format register with its source's row: 199, 206 and 211 share "SR763", and
    // 213 has no row, so only the common reads follow.
    const std::pair<int, QStringList> cases[] = {
        {199, {"SR763"}},
        {206, {"SR763"}},
        {225, {"SR27", "SR734", "SR739", "SR766", "SR744"}},
        {207, {"SR28", "SR735", "SR740", "SR767", "SR745"}},
        {201, {"SR29", "SR736", "SR741", "SR768", "SR746"}},
        {209, {"SR104", "SR737", "SR742", "SR769", "SR747"}},
        {203, {"SR105", "SR738", "SR743", "SR770", "SR748"}},
        {211, {"SR763"}},
        {205, {"SR764"}},
        {213, {}},
    };
    // Comparing against row + common checks the order as well as the contents: the row must come
    // first.
    for (const auto& [reg, row] : cases)
        EXPECT_EQ(plugin::base_model::RereadCommands(reg), row + common) << reg;
}

// receive takes an image index, which is the register plus 32, then "*" and the value.
class PluginBaseModelWindowValues : public plugintest::BaseModelTest {
  protected:
    void fillSlots(int value) {
        // Fills registers 2049 to 2141, the macro slot words, with one value; 65535 leaves every
        // slot empty.
        for (int r = 2049; r <= 2141; ++r) receive(QStringLiteral("%1*%2").arg(r + 32).arg(value));
    }
};

TEST_F(PluginBaseModelWindowValues, TheWindowFormatsWithTheSourcesFormatCombo) {
    receive("258*0");  // register 226: the Result's trailing character
    receive("238*0");  // register 206: the primary display's
    // FormatValue's second argument picks the source: 2 uses the Result's combo (index 3 puts the
    // point three places from the end), and 1 uses the primary display's.
    child->ComboBox28->setItemIndex(3);
    EXPECT_EQ(child->FormatValue("7", 2), "0.007");
    child->ComboBox5->setItemIndex(7);
    EXPECT_EQ(child->FormatValue("90", 1), "1:30A");
    receive("258*67");  // "C"
    // With 67 ('C') as the trailing character, layout 2 counts it as the last digit.
    child->ComboBox28->setItemIndex(2);
    EXPECT_EQ(child->FormatValue("5", 2), "0.5C");
}

TEST_F(PluginBaseModelWindowValues, AFormatWriteAsksForTheBaseModelRereads) {
    completeRead();
    receive("257*3");  // register 225: the Result's format, as read
    host.sent.clear();
    child->ComboBox28->setItemIndex(0);
    // OnChange is fired by hand, and host.sent was cleared beforehand, so only what this change
    // queues is checked.
    child->ComboBox28->OnChange(child->ComboBox28);
    ASSERT_FALSE(host.sent.isEmpty());
    // The auto-zero register is read whatever its box shows.
    EXPECT_TRUE(host.sent.contains("SR734*"));
    // The list ends on the last common read, so the rereads are the final commands the change
    // queued.
    EXPECT_EQ(host.sent.last(), "SR37*");
}

TEST_F(PluginBaseModelWindowValues, ProgramLengthOfEmptySlotsIsZero) {
    fillSlots(65535);
    // When every slot word is 65535, no slot holds a program and the length is 0.
    EXPECT_EQ(plugin::base_model::ComputeProgramLength(*child), 0);
}

TEST_F(PluginBaseModelWindowValues, ProgramLengthFollowsTheFurthestSlot) {
    fillSlots(65535);
    // Registers 2049 to 2051 (image 2081 to 2083) set one slot; registers 2052 to 2054 set the
    // next.
    receive("2081*2");
    receive("2082*0");
    receive("2083*40");
    EXPECT_EQ(plugin::base_model::ComputeProgramLength(*child), 202);
    // The second slot ends further: start 0x0310 (784) gives 392 + 8 - 91.
    receive("2084*3");
    receive("2085*4096");
    receive("2086*8");
    EXPECT_EQ(plugin::base_model::ComputeProgramLength(*child), 392 + 8 - 91);
}

TEST_F(PluginBaseModelWindowValues, ProgramLengthRefusesAnEmptySlotCell) {
    fillSlots(65535);
    // Register 2141 sits at column (2141+32)%8 and row (2141+32)/8 of the eight-column image; once
    // emptied, it makes ComputeProgramLength throw instead of counting.
    child->StringGrid1->setCell((2141 + 32) % 8, (2141 + 32) / 8, QString());
    EXPECT_THROW(plugin::base_model::ComputeProgramLength(*child), platform::Error);
}

}  // namespace
