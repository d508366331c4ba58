// Offline (no port open) a change of a source's display format or trailing character, or of
// an analog output's data source, re-formats the image cells of the analog output scaling
// values and the totaliser values shown in that format, as the meter would now answer them:
// the sign stays, only a trailing character that was shown is dropped, clock, time and octal
// values keep their meaning.
#include <gtest/gtest.h>

#include "plugin_fixture.h"

namespace {

class PluginInputRescale : public plugintest::OfflineChildTest {
  protected:
    // Loads a configuration and shows it (a first read dispatches the file's values).
    void loadShown(const QStringList& lines) {
        loadFile(lines);
        child->SendCommand("SR1");
    }
    void leaveWith(platform::Edit* edit, const QString& text, platform::WinControl* next) {
        showPageOf(edit);
        edit->SetFocus();
        edit->setText(text);
        edit->setModified(true);  // the text stands for the user's typing
        next->SetFocus();
    }
};

TEST_F(PluginInputRescale, FormatChangesRescaleAnalogOutputsAndTotals) {
    // Output 1 shows channel 1 (code 253), output 2 totaliser 1 (249). Channel 1 "X . XX";
    // totaliser 1 "X . XX" with the character "C"; totaliser 2 without a point.
    loadShown({"206*253", "207*249", "232*005", "239*0", "236*005", "243*67", "237*000", "244*0", "66*-12.50",
               "68*100.00", "67*1.50C", "69*-0.05C", "793*2.50C", "794*7"});
    child->Label93->setCaption("-12.50");
    child->Label94->setCaption("100.00");
    child->Label102->setCaption("1.50C");
    child->Label103->setCaption("-0.05C");
    child->Label40->setCaption("2.50C");
    child->Label45->setCaption("7");
    ASSERT_EQ(child->ComboBox9->ItemIndex(), 3);
    ASSERT_EQ(child->ComboBox10->ItemIndex(), 7);

    // Channel 1 to "X . XXX": output 1's values only.
    child->ComboBox12->userSelect(3);
    EXPECT_EQ(cell(232), "004");
    EXPECT_EQ(cell(34 + 32), "-1.250");
    EXPECT_EQ(cell(36 + 32), "10.000");
    EXPECT_EQ(cell(35 + 32), "1.50C");
    EXPECT_EQ(cell(37 + 32), "-0.05C");
    EXPECT_EQ(cell(761 + 32), "2.50C");
    EXPECT_EQ(cell(762 + 32), "7");
    // The values re-read afterwards show what the image now holds.
    EXPECT_EQ(child->Label93->Caption(), "-1.250");
    EXPECT_EQ(child->Label94->Caption(), "10.000");

    // Totaliser 1 to "X . XXX": output 2 and the totaliser's value keep sign and character.
    child->ComboBox4->userSelect(3);
    EXPECT_EQ(cell(236), "004");
    EXPECT_EQ(cell(35 + 32), "0.150C");
    EXPECT_EQ(cell(37 + 32), "-0.005C");
    EXPECT_EQ(cell(761 + 32), "0.250C");
    EXPECT_EQ(cell(34 + 32), "-1.250");
    EXPECT_EQ(child->Label40->Caption(), "0.250C");

    // Totaliser 1's character removed: only the character is dropped.
    leaveWith(child->Edit1, "", child->ComboBox4);
    EXPECT_EQ(cell(243), "0");
    EXPECT_EQ(cell(35 + 32), "0.150");
    EXPECT_EQ(cell(37 + 32), "-0.005");
    EXPECT_EQ(cell(761 + 32), "0.250");
    EXPECT_EQ(cell(762 + 32), "7");
    EXPECT_TRUE(host.sent.isEmpty());
}

// Values in a clock, time or octal format are read back as what they mean.
TEST_F(PluginInputRescale, ClockTimeAndOctalValuesKeepTheirMeaning) {
    const struct {
        const char* format;    // channel 2's format register (201) before
        const char* trailing;  // its trailing character register (208)
        const char* shown;     // output 1's low scaling value as shown and stored
        int newItem;           // the format chosen
        const char* stored;
    } cases[] = {
        {"035", "0", "1:30", 0, "90"},       // 24-hour clock
        {"025", "0", "1:00P", 8, "13:00"},   // 12-hour clock
        {"011", "0", "0:00:12", 0, "120"},   // hours, minutes, seconds
        {"031", "0", "1:00:01", 0, "1441"},  // days, hours, minutes
        {"070", "0", "017", 0, "15"},        // octal
        {"000", "0", "15", 11, "017"},      {"005", "37", "-1.25%", 3, "-0.125%"},
        {"005", "0", "-----", 1, "-----"},  // no value: left alone
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        loadShown({"206*252", QStringLiteral("233*%1").arg(c.format),
                   QStringLiteral("240*%1").arg(c.trailing), QStringLiteral("66*%1").arg(c.shown)});
        child->Label93->setCaption(c.shown);
        child->ComboBox22->userSelect(c.newItem);
        EXPECT_EQ(cell(34 + 32), c.stored) << c.shown;
    }
}

// A new data source for an output: its values were shown in the former source's format.
TEST_F(PluginInputRescale, ANewOutputSourceRescalesFromTheFormerSourcesFormat) {
    loadShown({"206*253", "232*005", "239*0", "257*003", "258*0", "66*12.50", "68*-3.00"});
    child->Label93->setCaption("12.50");
    child->Label94->setCaption("-3.00");
    child->ComboBox9->userSelect(2);  // "Result"
    EXPECT_EQ(cell(174 + 32), "254");
    EXPECT_EQ(cell(34 + 32), "0.1250");
    EXPECT_EQ(cell(36 + 32), "-0.0300");
}

}  // namespace
