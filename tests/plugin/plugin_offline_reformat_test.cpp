// Offline re-formatting: with no port open, a write of a source's format or trailing-character
// register re-formats the image cells of the values shown in that source's format. Each
// value is read back from its label in the format it was shown in (sign, point, trailing
// character, clock, time, octal) and stored in the new one; a label that shows no value
// leaves its cell alone.
#include <gtest/gtest.h>

#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginOfflineReformat : public plugintest::OfflineChildTest {};

TEST_F(PluginOfflineReformat, ValuesKeepTheirMeaningInTheNewFormat) {
    const struct {
        const char* format;    // register 200 (channel 1) before the write
        const char* trailing;  // register 207 before the write
        const char* caption;   // the offset label as shown
        const char* write;
        const char* stored;  // the offset's image cell afterwards
    } cases[] = {
        {"005", "0", "-12.50", "SW200,004", "-1.250"},  // the sign stays
        {"005", "0", "-12.50", "SW200,003", "-0.1250"},
        {"005", "0", "123.45", "SW207,67", "123.45C"},    // a character just added: no digit lost
        {"005", "67", "1.50C", "SW207,0", "1.50"},        // the character removed
        {"006", "67", "12345C", "SW200,005", "123.45C"},  // one decimal with a character shows no point
        {"005", "0", "0.05", "SW200,000", "5"},
        {"000", "0", "-7", "SW200,002", "-0.00007"},
        {"035", "0", "1:30", "SW200,000", "90"},       // 24-hour clock
        {"025", "0", "1:00P", "SW200,035", "13:00"},   // 12-hour clock
        {"025", "0", "0:30", "SW200,000", "30"},       // a morning time shown without its "A"
        {"011", "0", "0:00:12", "SW200,000", "120"},   // hours, minutes, seconds
        {"031", "0", "1:00:01", "SW200,000", "1441"},  // days, hours, minutes
        {"070", "0", "017", "SW200,000", "15"},        // octal
        {"000", "0", "15", "SW200,070", "017"},
        {"107", "0", "-3", "SW200,104", "-0.003"},  // the rounding digit does not matter
        {"005", "0", "-----", "SW200,003", "old"},  // no value: left alone
        {"005", "0", "1.234", "SW200,003", "old"},  // more decimals than shown: left alone
        {"035", "0", "25:00", "SW200,000", "old"},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        loadFile(
            {QStringLiteral("232*%1").arg(c.format), QStringLiteral("239*%1").arg(c.trailing), "60*old"});
        child->Label71->setCaption(c.caption);
        child->SendCommand(c.write);
        EXPECT_EQ(cell(60), c.stored) << c.caption << " then " << c.write;
        EXPECT_EQ(child->Label71->Caption(), c.caption) << "the label shows the read-back, not this";
    }
}

// Offline no value is re-read after a format write, so the label still shows the value in
// the first format; each write re-formats what the one before it stored.
TEST_F(PluginOfflineReformat, SuccessiveWritesStartFromTheLastStoredValue) {
    const struct {
        const char* format;
        const char* trailing;
        const char* caption;
        const char* writes[3];
        const char* stored[3];
    } cases[] = {
        {"005", "0", "12.50", {"SW200,004", "SW200,003", "SW200,005"}, {"1.250", "0.1250", "12.50"}},
        {"005", "0", "-12.50", {"SW200,000", "SW200,002", nullptr}, {"-1250", "-0.01250", nullptr}},
        {"005", "0", "123.45", {"SW207,67", "SW200,004", "SW207,0"}, {"123.45C", "12.345C", "12.345"}},
        {"035", "0", "1:30", {"SW200,000", "SW200,070", "SW200,035"}, {"90", "0132", "1:30"}},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        loadFile(
            {QStringLiteral("232*%1").arg(c.format), QStringLiteral("239*%1").arg(c.trailing), "60*old"});
        child->Label71->setCaption(c.caption);
        for (int i = 0; i < 3 && c.writes[i]; ++i) {
            child->SendCommand(c.writes[i]);
            EXPECT_EQ(cell(60), c.stored[i]) << c.caption << " after " << c.writes[i];
        }
        EXPECT_EQ(child->Label71->Caption(), c.caption);
    }
    // A cell the meter answered in another form than the window shows (no point) is not
    // taken for a value of the format: the label's value is.
    open(plugintest::cedarBProfile());
    loadFile({"232*005", "239*0", "60*1250"});
    child->Label71->setCaption("12.50");
    child->SendCommand("SW200,004");
    EXPECT_EQ(cell(60), "1.250");
}

TEST_F(PluginOfflineReformat, TheFiveValuesOfTheSourceAndNoOthers) {
    loadFile({"232*005", "239*0", "257*005", "258*0"});
    platform::Label* channel1[] = {child->Label71, child->Label120, child->Label28, child->Label258,
                                   child->Label88};
    for (platform::Label* l : channel1) l->setCaption("1.25");
    child->Label120->setCaption("OFF");   // a capture band of 0
    child->Label156->setCaption("9.99");  // the result's offset: another source
    child->SendCommand("SW200,004");
    EXPECT_EQ(cell(232), "004");
    EXPECT_EQ(cell(28 + 32), "0.125");
    EXPECT_EQ(cell(735 + 32), "0.000");
    EXPECT_EQ(cell(740 + 32), "0.125");
    EXPECT_EQ(cell(745 + 32), "0.125");
    EXPECT_EQ(cell(767 + 32), "0.125");
    EXPECT_EQ(cell(27 + 32), "");
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginOfflineReformat, RescaleStepsGetTheSourceAndItsFormerFormat) {
    loadFile({"232*005", "239*0", "211*253", "206*0"});
    QStringList calls;
    for (const char* name :
         {"RescaleSetpointValues", "RescaleResetValues", "RescaleAnalogOutputs", "RescaleTotals"})
        child->registerRescaleStep(name, [&calls, name](int source, const plugin::ShownBefore& before) {
            calls << QStringLiteral("%1(%2) was %3/%4 set1 %5")
                         .arg(QLatin1String(name))
                         .arg(source)
                         .arg(before.ofSource(source).format)
                         .arg(before.ofSource(source).trailing)
                         .arg(before.ofSourceRegister(179).format);
        });
    child->SendCommand("SW200,003");
    EXPECT_EQ(calls,
              QStringList({"RescaleSetpointValues(3) was 2/0 set1 2", "RescaleResetValues(3) was 2/0 set1 2",
                           "RescaleAnalogOutputs(3) was 2/0 set1 2", "RescaleTotals(3) was 2/0 set1 2"}));
    // Setpoint 1's source (register 179) now channel 2: its values were shown as channel 1's.
    calls.clear();
    child->SendCommand("SW179,252");
    EXPECT_EQ(calls, QStringList({"RescaleSetpointValues(4) was 0/0 set1 4"}));
    calls.clear();
    child->SendCommand("SW174,254");
    child->SendCommand("SW190,51");
    // The result's format was never read: its combo shows none.
    EXPECT_EQ(calls, QStringList({"RescaleAnalogOutputs(2) was -1/0 set1 0",
                                  "RescaleResetValues(13) was -1/0 set1 0"}));
    // Totaliser 2's format: the rescale steps only.
    calls.clear();
    child->SendCommand("SW212,67");
    EXPECT_EQ(calls.size(), 4);
    EXPECT_TRUE(calls[0].startsWith("RescaleSetpointValues(8)"));
    // Text registers and other numeric registers re-format nothing.
    calls.clear();
    child->SendCommand("SWA,NAME");
    child->SendCommand("SW28,5");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(cell(0), "NAME");
}

}  // namespace
