// Maple's bargraph on a fake host: the colour panels, the display mode and scale, the range
// and nominal point, the band preview and the live bar, as the window shows them from the
// meter's replies and as the user's changes write them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <climits>

#include "platform/dialogs.h"
#include "plugin/pages/bargraph.h"
#include "plugin_fixture.h"

namespace {

using plugin::TChild;

// Maple's profile with its own form, the form's lamp picture beside it as the module's
// resources hold it.
const plugin::ModelProfile& mapleProfile() {
    // The temporary directory is static, so the copied form and picture last for the whole test
    // run rather than for one call.
    static QTemporaryDir dir;
    // The lambda runs once, on the first call, so every test shares the same profile and its
    // single copy of the form.
    static const plugin::ModelProfile profile = [] {
        plugin::ModelProfile p =
            plugin::loadModelProfile(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/Maple/profile.yaml"));
        // Copying the form and the lamp picture side by side puts the picture beside the form, as
        // the module's resources hold it.
        QFile::copy(p.formPath, dir.filePath("TChild.yaml"));
        QFile::copy(plugintest::cedarBFolder() + "/lamp.png", dir.filePath("lamp.png"));
        // The profile is pointed at the copied form, so the window loads the form next to the
        // copied picture.
        p.formPath = dir.filePath("TChild.yaml");
        return p;
    }();
    return profile;
}

// These four colours are the only ones the band assertions expect. In the tests below, codes 0 to
// 3 of a two-bit field show as black, lime, red and orange.
const QColor Black(0, 0, 0), Lime(0, 255, 0), Red(255, 0, 0), Orange(255, 128, 64);

class PluginMapleBargraph : public plugintest::ChildTest {
  protected:
    // Every test starts from a child window opened on Maple's profile. Each test then drives it
    // only through received lines and user actions.
    void SetUp() override { open(mapleProfile()); }

    // The initial read of a meter with this model text, the bar 0..200 and the given
    // replies, completed.
    void readMeter(const QString& model = QStringLiteral("M5-SIM"), const QStringList& more = {}) {
        // The defaults set the model, the version, a bar range of 0 to 200 and a nominal point at
        // 50 percent. Because `more` is received after them, a test can override any default
        // register.
        for (const QString& line :
             QStringList{"185*" + model, "186*1.00", "131*0", "132*200", "252*50"} + more)
            receive(line);
        // `completeRead` ends the initial read. Clearing `sent` afterwards leaves only the
        // commands that the test itself causes.
        completeRead();
        host.sent.clear();
    }

    // The user types a value into the editor over a label and leaves it.
    void typeInto(platform::Label* label, const QString& text) {
        // A double click is what opens `Edit7` over the label. The assertion stops only this
        // helper if it fails, not the calling test.
        label->DblClick();
        ASSERT_TRUE(child->Edit7->Visible());
        child->Edit7->setText(text);
        // Calling `OnExit` commits the typed text the same way leaving the editor does.
        child->Edit7->OnExit(child->Edit7);
    }

    // `band(k)` returns the colour panel of band k. Band 0 is the lowest band.
    platform::Control* band(int k) const { return child->Bar.Bands[size_t(k)]; }
};

TEST_F(PluginMapleBargraph, TheColourWordPaintsTwoBitsPerBand) {
    readMeter();
    // Tracing 27 two bits at a time from the low end gives 3, 2, 1 and then zeros: orange, red,
    // lime, black, black, black, black.
    receive(QStringLiteral("133*27"));
    const QColor expected[] = {Orange, Red, Lime, Black, Black, Black, Black};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(band(k)->Color(), expected[k]) << "Panel" << 13 + k;
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginMapleBargraph, ClickingAColourPanelWritesTheNextColourOfItsBand) {
    // 4096 is 1 shifted left by 12, so only band 6 (bits 12 and 13) holds code 1, which is lime.
    readMeter(QStringLiteral("M5-SIM"), {QStringLiteral("133*4096")});
    ASSERT_EQ(band(6)->Color(), Lime);
    // Band 6 moves from code 1 to 3, giving 3 << 12 = 12288, and the write is followed by a
    // read-back of register 101.
    band(6)->Click();
    EXPECT_EQ(host.sent, QStringList({"SW101,12288*", "SR101*"}));
    host.sent.clear();
    // Black goes to red.
    band(0)->Click();
    // Band 0 moves from 0 to 2 while band 6 keeps its bits: 4096 + 2 = 4098.
    EXPECT_EQ(host.sent, QStringList({"SW101,4098*", "SR101*"}));
}

TEST_F(PluginMapleBargraph, TheColourPanelsOfAFiftySegmentMeterOnlyShowTheMetersColours) {
    // With the M51 model text, `BarCount` is 50 and a band click sends nothing, although the
    // received colour word still paints band 0.
    readMeter(QStringLiteral("M51-SIM"));
    EXPECT_EQ(child->BarCount, 50);
    receive(QStringLiteral("133*1"));
    EXPECT_EQ(band(0)->Color(), Lime);
    band(0)->Click();
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
}

TEST_F(PluginMapleBargraph, AColourWordThatIsNoNumberShowsAnErrorAndWritesNothing) {
    auto scripted = std::make_unique<platform::ScriptedDialogs>();
    platform::ScriptedDialogs* dialogs = scripted.get();
    // `setDialogs` returns the dialogs it replaces. They are put back at the end so later tests
    // see the usual dialogs.
    auto previous = platform::setDialogs(std::move(scripted));
    readMeter();
    band(1)->Click();  // the image holds no colour word
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(dialogs->messages.size(), 1u);
    // EXPECT failures do not return early, so this restore is always reached.
    platform::setDialogs(std::move(previous));
}

TEST_F(PluginMapleBargraph, TheBarModeShowsItsDisplayModeAndScaleAndWritesNothing) {
    readMeter();
    // Each mode reply is a three-digit string. Its middle digit sets both radio groups and its
    // last digit sets the scale item. Scales 4 and 6 relabel the minimum "Reference" and hide the
    // maximum.
    const struct {
        const char* mode;
        int shows, ticks, scale;
        const char* minCaption;
        bool maxShown;
    } cases[] = {
        {"040", 1, 1, 0, "Min", true},        {"010", 0, 2, 0, "Min", true},
        {"070", 0, 0, 0, "Min", true},        {"090", 0, 1, 0, "Min", true},
        {"001", 0, 1, 1, "Min", true},        {"002", 0, 1, -1, "Min", true},
        {"005", 0, 1, 4, "Reference", false}, {"107", 0, 1, 6, "Reference", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        receive(QStringLiteral("171*") + QLatin1String(c.mode));
        EXPECT_EQ(child->Bar.RadioGroup12->ItemIndex(), c.shows);
        EXPECT_EQ(child->Bar.RadioGroup11->ItemIndex(), c.ticks);
        EXPECT_EQ(child->Bar.ComboBox95->ItemIndex(), c.scale);
        // For mode "002", the combo is at -1, so the caption checks are skipped.
        if (c.scale >= 0) {
            EXPECT_EQ(child->Bar.Label714->Caption(), QLatin1String(c.minCaption));
            EXPECT_EQ(child->Bar.Label718->Visible(), c.maxShown);
        }
    }
    // A reply never writes the mode register.
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
}

TEST_F(PluginMapleBargraph, TheScaleAndDisplayModeWriteTheirDigitOfTheModeRegister) {
    // Starting from "307", each write below rewrites one digit and keeps the others, including the
    // first digit, 3.
    readMeter(QStringLiteral("M5-SIM"), {QStringLiteral("171*307")});
    const struct {
        std::function<void(TChild&)> act;
        const char* written;
    } cases[] = {
        {[](TChild& c) { c.Bar.ComboBox95->userSelect(1); }, "SW139,301*"},  // "Via Lin.  Table 1"
        {[](TChild& c) { c.Bar.ComboBox95->userSelect(3); }, "SW139,304*"},  // "20 bar/Decade Log"
        {[](TChild& c) { c.Bar.RadioGroup12->userSelect(1); }, "SW139,347*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        host.sent.clear();
        c.act(*child);
        // Each write is followed immediately by a read-back of the same register.
        EXPECT_EQ(host.sent, QStringList({QLatin1String(c.written), "SR139*"}));
    }
    // This reply sets the register to what the last write produced, so the next edits start from
    // "347".
    receive(QStringLiteral("171*347"));
    host.sent.clear();
    child->Bar.RadioGroup12->userSelect(0);  // "Signal", tick marks on "Setpoints"
    EXPECT_EQ(host.sent, QStringList({"SW139,307*", "SR139*"}));
    host.sent.clear();
    child->Bar.RadioGroup11->userSelect(0);  // "Off"
    EXPECT_EQ(host.sent, QStringList({"SW139,377*", "SR139*"}));
}

TEST_F(PluginMapleBargraph, BarNominalIsWrittenAsTheNearestBarNumberOnTheBar) {
    readMeter();
    // The nominal point is stored as a bar number. It shows as min + (max - min) × bar / 100.
    ASSERT_EQ(child->Bar.Label719->Caption(), "100");  // 0 + 200 x 50 / 100
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"50", "SW220,25*"}, {"300", "SW220,100*"}, {"-5", "SW220,0*"}, {"13", "SW220,7*"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        host.sent.clear();
        typeInto(child->Bar.Label719, QLatin1String(c.typed));
        EXPECT_EQ(host.sent, QStringList({QLatin1String(c.written), "SR220*"}));
        EXPECT_FALSE(child->Edit7->Visible());
        // After each commit, the editor is hidden and the label shows again.
        EXPECT_TRUE(child->Bar.Label719->Visible());
    }
}

TEST_F(PluginMapleBargraph, BarNominalWritesNothingWithoutSegmentsOrWithARangeOfNoWidth) {
    readMeter();
    const struct {
        const char* name;
        std::function<void(TChild&)> set;
    } cases[] = {
        {"no segments", [](TChild& c) { c.BarCount = 0; }},
        {"no width", [](TChild& c) { c.BarMax = c.BarMin = 10.0f; }},
        {"no number", [](TChild&) {}},
    };
    // Each case rereads the meter first, so the state changed by the previous case does not carry
    // over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        readMeter();
        c.set(*child);
        host.sent.clear();
        // With zero segments or a range of zero width, no bar number can be computed. In both
        // cases, and with text that is not a number, nothing is sent, yet the editor still closes.
        typeInto(child->Bar.Label719, QLatin1String(c.name) == QLatin1String("no number") ? "x" : "50");
        EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
        EXPECT_FALSE(child->Edit7->Visible());
    }
}

TEST_F(PluginMapleBargraph, TheBandsAreTheSetpointsOnTheBarsSourceInAscendingOrder) {
    // Setpoints 1, 2 and 4 follow the primary display, 3 the result; setpoint 4 lies off the
    // bar (0 .. 200).
    readMeter(QStringLiteral("M5-SIM"),
              {"174*000", "175*000", "176*000", "177*000", "203*255", "211*255", "212*255", "213*254",
               "214*255", "38*150", "39*50", "40*170", "41*900"});
    // `DrawBargraphBands` takes only the setpoints whose source matches the bar's source and that
    // lie inside the range: here 50 and 150, which split the column into three bands.
    plugin::DrawBargraphBands(*child);
    EXPECT_EQ(child->BandCount, 3);
    // The three bands share a column of 105, so each is 35 high.
    EXPECT_EQ(band(0)->Height(), 35);
    EXPECT_TRUE(band(2)->Visible());
    EXPECT_FALSE(band(3)->Visible());
    EXPECT_EQ(child->Bar.Boundaries[0]->Caption(), "50");
    EXPECT_EQ(child->Bar.Boundaries[1]->Caption(), "150");
    EXPECT_TRUE(child->Bar.Boundaries[1]->Visible());
    EXPECT_FALSE(child->Bar.Boundaries[2]->Visible());
    // Bands stack upwards: each one's top is 35 above the top of the band below it.
    EXPECT_EQ(band(1)->Top(), band(0)->Top() - 35);
    EXPECT_EQ(band(0)->Top(), band(6)->Top() + 70);

    // A bar without setpoints on its source: one band fills the column.
    receive(QStringLiteral("203*254"));
    EXPECT_EQ(child->BandCount, 2);  // setpoint 3 (170) follows the result
    receive(QStringLiteral("203*253"));
    EXPECT_EQ(child->BandCount, 1);
    // With no boundaries, the single band takes the whole column height.
    EXPECT_EQ(band(0)->Height(), 105);
    for (platform::Label* label : child->Bar.Boundaries) EXPECT_FALSE(label->Visible());
}

TEST_F(PluginMapleBargraph, ATypedRegisterSourceDrawsNoSetpointOfALockPin) {
    // Setpoint 1 at 150 lies on the bar and setpoint 1's source is set to the lock pin, so the
    // only question is whether that source is counted.
    readMeter(QStringLiteral("M5-SIM"), {"38*150", "174*070", "211*0"});
    // Setpoint 1's source is the lock pin (the last item shared by position with
    // "Register: ").
    child->ComboBox31->setItemIndex(20);
    ASSERT_EQ(child->ComboBox31->Text(), "Lock Pin");
    child->ComboBox92->setItemIndex(20);
    ASSERT_EQ(child->ComboBox92->Items()[20], "Register: ");
    // Matching by item index alone would count setpoint 1, since both combos are at item 20. One
    // band means it was not counted.
    plugin::DrawBargraphBands(*child);
    EXPECT_EQ(child->BandCount, 1);
}

TEST_F(PluginMapleBargraph, TheLiveValueOfTheBarsSourceMovesTheBar) {
    readMeter(QStringLiteral("M5-SIM"), {"203*255", "131*-200"});
    // Both boxes are checked so that received values drive the bar's position.
    child->CheckBox7->setChecked(true);
    child->CheckBox8->setChecked(true);
    // The minimum of -200 comes from the override of register 131 that is received after the
    // default.
    EXPECT_EQ(child->Bar.ProgressBar1->Min(), -200);
    EXPECT_EQ(child->Bar.ProgressBar1->Max(), 200);
    receive(QStringLiteral("34*120"));
    // Register 34 is the bar's source here, so its value becomes the position.
    EXPECT_EQ(child->Bar.ProgressBar1->Position(), 120);
    receive(QStringLiteral("34*-12.5"));  // Maple keeps the sign: "." removed
    EXPECT_EQ(child->Bar.ProgressBar1->Position(), -125);
    receive(QStringLiteral("35*80"));  // the result is not the bar's source
    EXPECT_EQ(child->Bar.ProgressBar1->Position(), -125);
    receive(QStringLiteral("34*----"));  // no digits: the bar stays
    EXPECT_EQ(child->Bar.ProgressBar1->Position(), -125);
    // Live values move only the bar; no write command is ever sent.
    EXPECT_TRUE(host.sent.isEmpty() || !host.sent.join(' ').contains("SW"));
}

TEST_F(PluginMapleBargraph, TheRangeEndsShowAndReadTheNominalPointAgain) {
    readMeter();
    // A new maximum updates both maximum labels and the bar. The nominal point is then read again,
    // because its value depends on the range.
    receive(QStringLiteral("132*400"));
    EXPECT_EQ(child->Bar.Label718->Caption(), "400");
    EXPECT_EQ(child->Bar.Label482->Caption(), "400");
    EXPECT_EQ(child->Bar.ProgressBar1->Max(), 400);
    EXPECT_EQ(host.sent, QStringList({"SR220*"}));
}

// A range end the bar cannot hold (an awkward meter's 2.0e24, one beyond a float) takes the
// bar to the end it can hold.
TEST_F(PluginMapleBargraph, ARangeEndBeyondTheBarTakesTheBarToItsLimit) {
    readMeter();
    // A value of 0 in `max` means the maximum is not checked for that case.
    const struct {
        const char* line;
        int min, max;
    } cases[] = {
        {"131*-200", -200, 0},
        {"132*2000000000000000000000000", -200, INT_MAX},
        {"131*-2000000000000000000000000", INT_MIN, INT_MAX},
        {"132*400", INT_MIN, 400},
        {"131*-3000000000", INT_MIN, 400},
        {"131*-200", -200, 400},
        {"132*10000000000000000000000000000000000000000", -200, INT_MAX},  // beyond a float
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        receive(QString::fromLatin1(c.line));
        EXPECT_EQ(child->Bar.ProgressBar1->Min(), c.min);
        // Values beyond what an int holds, or even a float, are clamped to INT_MIN or INT_MAX
        // instead of wrapping.
        if (c.max != 0) {
            EXPECT_EQ(child->Bar.ProgressBar1->Max(), c.max);
        }
    }
}

TEST_F(PluginMapleBargraph, TheLogMemoryLeavesTheColourPanelsAlone) {
    readMeter();
    // A log memory this small disables the table grid.
    receive(QStringLiteral("255*4"));  // 16 bytes: no tables 2-4
    EXPECT_FALSE(child->StringGrid4->Enabled());
    // The panels' enabled state must not be tied to the log tables.
    for (platform::Control* panel : child->Bar.Bands) EXPECT_TRUE(panel->Enabled());
}

TEST_F(PluginMapleBargraph, TheDisplayDigitsAreFiveDuringTheReadAndFollowTheModelAfterwards) {
    // This model text with only a version received is enough to set `DisplayDigits` to 5 and
    // `BarCount` to 100 during the read.
    receive(QStringLiteral("185*M-SIM"));
    receive(QStringLiteral("186*1.00"));
    EXPECT_EQ(child->DisplayDigits, 5);
    EXPECT_EQ(child->BarCount, 100);
    completeRead();
    // Completing the read is what sets the digit count that follows the model.
    EXPECT_EQ(child->DisplayDigits, 6);
}

TEST_F(PluginMapleBargraph, LinesArrivingWhileTheEditorIsOpenLeaveItOnItsLabel) {
    readMeter();
    // `Label717` is the bar minimum's label, which writes register 99 when it is edited.
    child->Bar.Label717->DblClick();
    ASSERT_TRUE(child->Edit7->Visible());
    ASSERT_EQ(child->EditedLabel, child->Bar.Label717);
    // The intake-time cases and the dispatcher's (trailing characters, the range, the
    // version text, the nominal point, the mode) move no pointer the editor depends on.
    for (const char* line : {"238*67", "258*0", "131*-50", "186*1.01", "252*40", "171*040", "133*3"})
        receive(QLatin1String(line));
    // None of these lines may retarget or close the open editor.
    EXPECT_EQ(child->EditedLabel, child->Bar.Label717);
    EXPECT_TRUE(child->Edit7->Visible());
    host.sent.clear();
    child->Edit7->setText(QStringLiteral("15"));
    child->Edit7->OnExit(child->Edit7);
    // The commit still goes to the label that opened the editor, followed by its read-back.
    EXPECT_EQ(host.sent, QStringList({"SW99,15*", "SR99*"}));
    EXPECT_TRUE(child->Bar.Label717->Visible());
}

TEST_F(PluginMapleBargraph, ThePollIntervalGoesBackToHalfASecondAndNothingWritesTheTotaliserPeriod) {
    EXPECT_TRUE(child->profile().pollIntervalReset);
    // The profile publishes no "TotalPeriod", so no change may write register 803.
    EXPECT_FALSE(child->profile().publishes(QStringLiteral("TotalPeriod")));
    readMeter();
    // The tag holds the register that a selection writes.
    EXPECT_EQ(child->ComboBox95->Tag(), 139);
    child->ComboBox95->userSelect(2);
    for (const QString& c : host.sent) EXPECT_FALSE(c.startsWith("SW803")) << qPrintable(c);
    EXPECT_EQ(host.sent, QStringList({"SW139,003*", "SR139*"}));
}

// With no port: a configuration file opened, the bar limits edited.
class PluginMapleOffline : public plugintest::OfflineChildTest {
  protected:
    void SetUp() override {
        // With the port closed and the host not live, edits go to the loaded image and not to the
        // meter.
        host.portOpen = false;
        host.live = false;
        open(mapleProfile());
    }
};

TEST_F(PluginMapleOffline, EditingTheBarLimitsShowsThemAndRecomputesBarNominalFromTheImage) {
    // The file's lines use the same register*value form as the meter's replies.
    loadFile({"185*M5-SIM", "186*1.00", "131*0", "132*200", "252*50", "133*27", "171*000"});
    EXPECT_EQ(child->Bar.Label719->Caption(), "100");
    EXPECT_EQ(child->Bar.Label718->Caption(), "200");

    child->Bar.Label718->DblClick();
    ASSERT_TRUE(child->Edit7->Visible());
    child->Edit7->setText(QStringLiteral("400"));
    child->Edit7->OnExit(child->Edit7);
    // Offline, the maximum lands in image cell 132. `Label719` is then recomputed from the image
    // values.
    EXPECT_EQ(cell(132), "400");
    EXPECT_EQ(child->Bar.Label718->Caption(), "400");
    EXPECT_EQ(child->Bar.Label719->Caption(), "200");  // 0 + 400 x 50 / 100

    child->Bar.Label717->DblClick();
    child->Edit7->setText(QStringLiteral("100"));
    child->Edit7->OnExit(child->Edit7);
    EXPECT_EQ(child->Bar.Label717->Caption(), "100");
    EXPECT_EQ(child->Bar.Label719->Caption(), "250");  // 100 + 300 x 50 / 100
    EXPECT_EQ(child->Bar.ProgressBar1->Min(), 100);
    // Offline editing never sends anything to the host.
    EXPECT_TRUE(host.sent.isEmpty());
}

}  // namespace
