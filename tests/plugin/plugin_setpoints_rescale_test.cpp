// Offline, the setpoint values and reset values follow the format of their source: a write of
// a source's format or trailing character, or of a setpoint's source or reset destination,
// stores each value in the present format (the cells are what a Save writes and a Download
// sends). A value keeps its sign and its digits; a clock, time or octal text is read as the
// value it shows; a text that is no value of the former format is left alone.
#include <gtest/gtest.h>

#include "plugin_fixture.h"

namespace {

class PluginSetpointsRescale : public plugintest::OfflineChildTest {
  protected:
    void reopen(const QStringList& lines) {
        open(plugintest::cedarBProfile());
        loadFile(lines);
    }
};

TEST_F(PluginSetpointsRescale, SetpointValuesKeepTheirMeaningInTheNewFormat) {
    const struct {
        const char* format;    // channel 1's format register 200
        const char* trailing;  // channel 1's trailing character register 207
        const char* value;     // setpoint 1's value register 6 as read
        const char* write;
        const char* stored;  // the value cell and label afterwards
    } cases[] = {
        {"005", "0", "-12.50", "SW200,004", "-1.250"},  // the sign stays
        {"005", "0", "-0.05", "SW200,000", "-5"},
        {"005", "67", "12.50C", "SW207,0", "12.50"},    // the character shown is dropped
        {"005", "0", "123.45", "SW207,67", "123.45C"},  // a character just added: no digit lost
        {"000", "67", "5C", "SW200,005", "0.05C"},
        {"035", "0", "1:30", "SW200,000", "90"},        // 24-hour clock
        {"025", "0", "1:00P", "SW200,035", "13:00"},    // 12-hour clock
        {"011", "0", "0:00:12", "SW200,000", "120"},    // hours, minutes, seconds
        {"031", "0", "1:00:01", "SW200,005", "14.41"},  // days, hours, minutes
        {"070", "0", "017", "SW200,000", "15"},         // octal
        {"005", "0", "-----", "SW200,003", "-----"},    // no value: left alone
        {"005", "0", "1.234", "SW200,003", "1.234"},    // more decimals than shown: left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " then " << c.write);
        reopen({QStringLiteral("232*%1").arg(c.format), QStringLiteral("239*%1").arg(c.trailing), "211*253",
                QStringLiteral("38*%1").arg(c.value)});
        child->SendCommand(c.write);
        EXPECT_EQ(cell(38), c.stored);
        if (QLatin1String(c.stored) != QLatin1String(c.value)) {
            EXPECT_EQ(child->Label48->Caption(), c.stored);
        }
    }
}

// Only the setpoints whose source is the source written: setpoint 2 (channel 2) and
// setpoint 3 (a register) keep their texts.
TEST_F(PluginSetpointsRescale, OnlyTheSetpointsOfThatSource) {
    reopen({"232*005", "239*0", "233*005", "211*253", "212*252", "213*100", "214*253", "38*1.50", "39*2.50",
            "40*3.50", "41*-4.50"});
    child->SendCommand("SW200,004");
    EXPECT_EQ(cell(38), "0.150");
    EXPECT_EQ(cell(39), "2.50");
    EXPECT_EQ(cell(40), "3.50");
    EXPECT_EQ(cell(41), "-0.450");
    EXPECT_TRUE(host.sent.isEmpty());
}

// The reset constant (register 115-120) follows the reset destination's format, unless the
// reset takes a register (the cell holds that register's source code) or the setpoint runs
// PID (the cell holds the span).
TEST_F(PluginSetpointsRescale, ResetValuesOfConstantsOnly) {
    const struct {
        const char* what;
        const char* control;  // setpoint 1's control word 193
        const char* reset;    // setpoint 1's reset word 775
        const char* stored;
    } cases[] = {
        {"constant", "16", "1", "-0.250"},
        {"input - setpoint + constant", "16", "9", "-0.250"},
        {"register", "16", "25", "-2.50"},
        {"PID span", "48", "1", "-2.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reopen({"232*005", "239*0", "217*253", QStringLiteral("225*%1").arg(c.control),
                QStringLiteral("807*%1").arg(c.reset), "147*-2.50"});
        child->SendCommand("SW200,004");
        EXPECT_EQ(cell(147), c.stored);
    }
}

// A source chosen on the Setpoints page with no port open: the setpoint's value was shown in
// the primary display's two decimals and is now stored and shown in channel 1's three; a
// later trailing character of channel 1 reaches it too.
TEST_F(PluginSetpointsRescale, ASourceChosenOfflineShowsTheValueInItsFormat) {
    reopen({"231*005", "238*0", "232*004", "239*0", "174*000", "211*255", "225*16", "38*12.50", "212*253",
            "39*-0.500", "217*253", "807*1", "147*0.007"});
    ASSERT_EQ(child->Label48->Caption(), "12.50");
    child->ComboBox31->userSelect(3);  // Channel 1
    EXPECT_EQ(cell(211), "253");
    EXPECT_EQ(cell(174), "000");
    EXPECT_EQ(cell(38), "1.250");
    EXPECT_EQ(child->Label48->Caption(), "1.250");
    EXPECT_EQ(cell(39), "-0.500");

    child->SendCommand("SW207,67");  // channel 1's trailing character "C"
    EXPECT_EQ(cell(38), "1.250C");
    EXPECT_EQ(cell(39), "-0.500C");
    EXPECT_EQ(cell(147), "0.007C");
    EXPECT_EQ(child->Label48->Caption(), "1.250C");
    EXPECT_EQ(child->Label200->Caption(), "0.007C");
    EXPECT_TRUE(host.sent.isEmpty());
}

}  // namespace
