// Scaling, analog output, auto zero, averaging, smart module, serial port and totaliser
// values as the window shows them, and what a reply that moves a control with a writing
// handler sends (nothing).
#include <gtest/gtest.h>

#include <vector>

#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

// Sources 238 to 244 and 258 are set to have no trailing character before the read completes, so
// values show without an appended character.
class PluginDispatchScaling : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        // The trailing characters of the sources (none) and the formats, as the read leaves them.
        for (int index = 238; index <= 244; ++index) receive(QStringLiteral("%1*0").arg(index));
        // 258 lies outside the 238 to 244 range of the loop, so it is sent on its own.
        receive(QStringLiteral("258*0"));
        completeRead();
    }
    // Same "index*value" reply line as in the display tests.
    void reply(int index, const QString& value) { receive(QStringLiteral("%1*%2").arg(index).arg(value)); }
};

// Each reply must set every label listed for it; most registers show in a page label and a
// summary.
TEST_F(PluginDispatchScaling, ValuesShownInTheirLabelsAndSummaries) {
    auto& w = *child;
    // Registers 56 to 58, 134 and 135 pad their decimals: "1.5" shows as "1.5000" while "1.23456"
    // keeps its five decimals. Register 129 drops the leading zero of "01250", and 782 shows 0 as
    // "OFF".
    const struct {
        int index;
        QString value;
        std::vector<platform::Label*> labels;
        QString shown;
    } cases[] = {
        {56, "1.5", {w.Label60, w.Label153, w.Label518}, "1.5000"},
        {57, "-2", {w.Label64, w.Label68, w.Label521}, "-2.000"},
        {58, "0.25", {w.Label76, w.Label84, w.Label524}, "0.2500"},
        {134, "10", {w.Label80, w.Label127, w.Label527}, "10.000"},
        {135, "1.23456", {w.Label72, w.Label140, w.Label530}, "1.23456"},
        {59, "17", {w.Label63, w.Label156, w.Label517}, "17"},
        {60, "-250", {w.Label67, w.Label71, w.Label520}, "-250"},
        {61, "3.5", {w.Label79, w.Label87, w.Label523}, "3.5"},
        {136, "0", {w.Label83, w.Label130, w.Label526}, "0"},
        {137, "12", {w.Label75, w.Label143, w.Label529}, "12"},
        {62, "100", {w.Label532}, "100"},
        {63, "200", {w.Label536}, "200"},
        {64, "4000", {w.Label533}, "4000"},
        {65, "3900", {w.Label538}, "3900"},
        {66, "0", {w.Label93, w.Label596}, "0"},
        {67, "-100", {w.Label102, w.Label573}, "-100"},
        {68, "10000", {w.Label94, w.Label584}, "10000"},
        {69, "5000", {w.Label103, w.Label575}, "5000"},
        {129, "01250", {w.Label47, w.Label684}, "1250"},
        {130, "16", {w.Label264, w.Label691}, "16"},
        {771, "3", {w.Label123, w.Label556}, "3"},
        {772, "4", {w.Label28, w.Label551}, "4"},
        {773, "5", {w.Label19, w.Label550}, "5"},
        {774, "6", {w.Label12, w.Label588}, "6"},
        {775, "7", {w.Label138, w.Label594}, "7"},
        {776, "50", {w.Label347, w.Label599}, "50"},
        {777, "20", {w.Label258, w.Label600}, "20"},
        {778, "0", {w.Label150, w.Label605}, "0"},
        {779, "30", {w.Label146, w.Label606}, "30"},
        {780, "40", {w.Label133, w.Label611}, "40"},
        {781, "8", {w.Label348, w.Label597}, "8"},
        {782, "0", {w.Label260, w.Label602}, "OFF"},
        {783, "4", {w.Label151, w.Label603}, "4"},
        {784, "2", {w.Label147, w.Label608}, "2"},
        {785, "16", {w.Label134, w.Label609}, "16"},
        {790, "111", {w.Label254, w.Label481}, "111"},
        {791, "222", {w.Label255, w.Label696}, "222"},
        {792, "333", {w.Label256, w.Label701}, "333"},
        {793, "2.5", {w.Label40, w.Label614}, "2.5"},
        {794, "10", {w.Label45, w.Label612}, "10"},
        {795, "12.5", {w.Label39, w.Label615}, "12.5"},
        {796, "3", {w.Label44, w.Label617}, "3"},
        {798, "100", {w.Label125, w.Label618}, "100"},
        {799, "200", {w.Label88, w.Label620}, "200"},
        {800, "300", {w.Label23, w.Label621}, "300"},
        {801, "400", {w.Label14, w.Label623}, "400"},
        {802, "500", {w.Label363, w.Label624}, "500"},
    };
    for (const auto& c : cases) {
        reply(c.index, c.value);
        for (platform::Label* l : c.labels)
            EXPECT_EQ(l->Caption(), c.shown) << c.index << " " << l->Name().toStdString();
    }
    // Label265 is in no row; all the replies above must leave its caption as it was.
    EXPECT_EQ(w.Label265->Caption(), "Smart Module Setup 3") << "the module value leaves its caption";
}

// Item 11 is the format the display tests mark "Octal". Each offset follows the format combo of
// its own source, and only that item adds the leading 0.
TEST_F(PluginDispatchScaling, OffsetsTakeAnOctalPrefixWhileTheirFormatIsOctal) {
    auto& w = *child;
    const struct {
        int index;
        platform::ComboBox* format;
        platform::Label* label;
    } cases[] = {{59, w.ComboBox28, w.Label63},
                 {60, w.ComboBox12, w.Label67},
                 {61, w.ComboBox22, w.Label79},
                 {136, w.ComboBox16, w.Label83},
                 {137, w.ComboBox20, w.Label75}};
    for (const auto& c : cases) {
        c.format->setItemIndex(11);
        reply(c.index, "17");
        EXPECT_EQ(c.label->Caption(), "017") << c.index;
        // Item 10 shows the same value unchanged, so the prefix belongs to item 11 alone.
        c.format->setItemIndex(10);
        reply(c.index, "17");
        EXPECT_EQ(c.label->Caption(), "17") << c.index;
    }
}

// The offsets come before the format registers in the read: they are shown again from the
// image once the read is complete.
TEST_F(PluginDispatchScaling, OffsetsAreShownAgainWithTheFormatsReadAfterThem) {
    // The offset shows plainly at first because ComboBox28 still holds the item the read left.
    reply(59, "17");
    EXPECT_EQ(child->Label156->Caption(), "17");
    child->ComboBox28->setItemIndex(11);
    // rerunDependents shows the stored offset again in the new format without a fresh reply. Both
    // the page label and the summary Label517 take the prefix.
    child->dispatcher().rerunDependents();
    EXPECT_EQ(child->Label156->Caption(), "017");
    EXPECT_EQ(child->Label517->Caption(), "017");
}

// For each of 766 to 770: 255 checks both boxes and hides the band and rate labels; 0 clears both
// boxes and shows "OFF"; any other nonzero value checks only the first box.
TEST_F(PluginDispatchScaling, CaptureBandBoxesAndLabels) {
    auto& w = *child;
    const struct {
        int index;
        platform::CheckBox *enabled, *manual;
        platform::Label *band, *rate, *summary;
    } inputs[] = {
        {766, w.CheckBox5, w.CheckBox222, w.Label136, w.Label123, w.Label554},
        {767, w.CheckBox90, w.CheckBox223, w.Label120, w.Label28, w.Label553},
        {768, w.CheckBox91, w.CheckBox224, w.Label25, w.Label19, w.Label548},
        {769, w.CheckBox92, w.CheckBox225, w.Label16, w.Label12, w.Label587},
        {770, w.CheckBox209, w.CheckBox226, w.Label378, w.Label138, w.Label593},
    };
    const struct {
        QString value;
        bool enabled, manual;
        QString shown;
        bool visible;
    } values[] = {
        {"255", true, true, "255", false},
        {"0", false, false, "OFF", true},
        {"12", true, false, "12", true},
    };
    for (const auto& in : inputs)
        for (const auto& v : values) {
            SCOPED_TRACE(QStringLiteral("%1*%2").arg(in.index).arg(v.value).toStdString());
            reply(in.index, v.value);
            EXPECT_EQ(in.enabled->Checked(), v.enabled);
            EXPECT_EQ(in.manual->Checked(), v.manual);
            EXPECT_EQ(in.band->Caption(), v.shown);
            EXPECT_EQ(in.summary->Caption(), v.shown);
            EXPECT_EQ(in.band->Visible(), v.visible);
            EXPECT_EQ(in.rate->Visible(), v.visible);
        }
}

// A trailing character of the source is no digit of the capture band.
TEST_F(PluginDispatchScaling, CaptureBandWithoutTheSourcesTrailingCharacter) {
    // 53 is the character code of "5", so the Result's trailing character becomes "5".
    receive("258*53");  // the Result's trailing character "5"
    // With that "5" taken off the end, "2555" leaves "255", the value that checks the manual box
    // and hides the band label.
    reply(766, "2555");
    EXPECT_TRUE(child->CheckBox222->Checked());
    EXPECT_FALSE(child->Label136->Visible());
}

// Register 766 must be nonzero for the summaries of 771 and 798 to show. Their values are sent
// again after 766 changes, so the check covers replies given while it is on.
TEST_F(PluginDispatchScaling, RateAndApertureSummariesShowOnlyWhileAutoZeroIsOn) {
    reply(766, "0");
    reply(771, "3");
    reply(798, "100");
    EXPECT_EQ(child->Label123->Caption(), "3");
    EXPECT_FALSE(child->Label556->Visible());
    EXPECT_FALSE(child->Label618->Visible());
    reply(766, "10");
    reply(771, "3");
    reply(798, "100");
    EXPECT_TRUE(child->Label556->Visible());
    EXPECT_TRUE(child->Label618->Visible());
}

// At 0, register 781 shows "OFF" and hides its summary, while 785's summary shows regardless. A
// nonzero 781 shows Label599 again.
TEST_F(PluginDispatchScaling, TheAveragingWindowSummaryShowsOnlyWhileAveraging) {
    reply(781, "0");
    EXPECT_EQ(child->Label348->Caption(), "OFF");
    EXPECT_FALSE(child->Label599->Visible());
    reply(785, "4");
    EXPECT_TRUE(child->Label611->Visible());
    reply(781, "2");
    EXPECT_TRUE(child->Label599->Visible());
}

// Register 181 holds both settings, and each value sets both combos and their summaries. "50"
// gives a rate but an empty parity.
TEST_F(PluginDispatchScaling, SerialPortBaudRateAndParity) {
    const struct {
        QString value;
        QString baud, parity;
    } cases[] = {{"37", "9600", "Even"}, {"0", "300", "None"}, {"23", "38400", "Odd"}, {"50", "1200", ""}};
    for (const auto& c : cases) {
        reply(181, c.value);
        EXPECT_EQ(child->ComboBox93->Text(), c.baud) << c.value.toStdString();
        EXPECT_EQ(child->ComboBox94->Text(), c.parity) << c.value.toStdString();
        EXPECT_EQ(child->Label566->Caption(), c.baud);
        EXPECT_EQ(child->Label557->Caption(), c.parity);
    }
}

// Each register sets a time base and one roll-over box. 835 at 18 checks CheckBox220; 836 at 7
// leaves CheckBox221 unchecked.
TEST_F(PluginDispatchScaling, TotaliserTimeBaseAndRollOver) {
    reply(835, "18");
    EXPECT_EQ(child->ComboBox95->Text(), "  1 Minute");
    EXPECT_TRUE(child->CheckBox220->Checked());
    reply(836, "7");
    EXPECT_EQ(child->ComboBox96->Text(), "  1 Week");
    EXPECT_FALSE(child->CheckBox221->Checked());
}

TEST_F(PluginDispatchScaling, TotaliserSourceEnablesItsValuesAndFormatsTheSample) {
    auto& w = *child;
    // Source 0 shows "OFF" and disables the sample, the cut-off, the time base and its label.
    reply(208, "0");
    EXPECT_EQ(w.ComboBox87->Text(), "OFF");
    EXPECT_EQ(w.Label638->Caption(), "OFF");
    for (platform::Control* c :
         std::initializer_list<platform::Control*>{w.Label509, w.Label39, w.ComboBox95, w.Label40})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();

    // This is set before the replies so that the sample and the cut-off are formatted with Channel
    // 1's format.
    w.ComboBox12->setItemIndex(2);  // Channel 1 shown "X . XX"
    reply(795, "125");
    reply(208, "253");  // Channel 1
    EXPECT_EQ(w.ComboBox87->Text(), "Channel 1");
    EXPECT_EQ(w.Label638->Caption(), "Channel 1");
    for (platform::Control* c :
         std::initializer_list<platform::Control*>{w.Label509, w.Label39, w.ComboBox95, w.Label40})
        EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();
    // FormatValue gets 3 for item 2, one more than the item index, just as the cut-off test passes
    // 4 for item 3.
    EXPECT_EQ(w.Label509->Caption(), w.FormatValue("10000", 3));
    EXPECT_EQ(w.Label39->Caption(), w.FormatValue("125", 3));
    // This guards against the raw number: the sample must be shown in the source's format.
    EXPECT_NE(w.Label509->Caption(), "10000") << "in the source's format";

    // Totalisator 2's source leaves totalisator 1 alone.
    reply(209, "0");
    EXPECT_FALSE(w.Label512->Enabled());
    EXPECT_TRUE(w.Label509->Enabled());
}

TEST_F(PluginDispatchScaling, TheCutOffShowsTheSampleAgain) {
    auto& w = *child;
    // Channel 2's format combo is ComboBox22. After it moves, the cut-off reply also shows the
    // sample again in the new format.
    reply(209, "252");  // Channel 2
    w.ComboBox22->setItemIndex(3);
    reply(796, "3");
    EXPECT_EQ(w.Label44->Caption(), "3");
    EXPECT_EQ(w.Label512->Caption(), w.FormatValue("10000", 4));
}

TEST_F(PluginDispatchScaling, ThePrescalerCaptionMovesBesideTheNumber) {
    auto& w = *child;
    // Label263's position beside a one-digit prescaler is the reference. A seven-digit value must
    // push it further right, still to the right of the number.
    reply(129, "7");
    const int shortLeft = w.Label263->Left();
    reply(129, "1234567");
    EXPECT_EQ(w.Label47->Caption(), "1234567");
    EXPECT_GT(w.Label263->Left(), shortLeft);
    EXPECT_GT(w.Label263->Left(), w.Label47->Left());
}

TEST_F(PluginDispatchScaling, Register765HasNoCase) {
    // Index 797 has no dispatch case, while its neighbours 796 and 798 both have one.
    EXPECT_FALSE(child->dispatcher().hasCase(797));
    for (int index : {797 - 1, 797 + 1}) EXPECT_TRUE(child->dispatcher().hasCase(index)) << index;
}

TEST_F(PluginDispatchScaling, TotaliserSourcesWaitWhileAHandlerUpdates) {
    // While Updating is set, a totaliser source reply does not move ComboBox87. The same reply is
    // taken once the flag is cleared.
    child->Updating = true;
    reply(208, "253");
    EXPECT_NE(child->ComboBox87->Text(), "Channel 1");
    child->Updating = false;
    reply(208, "253");
    EXPECT_EQ(child->ComboBox87->Text(), "Channel 1");
}

// The auto zero and roll-over boxes write their registers when a person clicks them; moved by
// a reply they send nothing.
TEST_F(PluginDispatchScaling, AReplyThatMovesWritingControlsSendsNothing) {
    auto& w = *child;
    int raised = 0;
    // Each box gets a handler that counts its calls and sends a write tagged with the box's
    // register, so a handler run by a reply would show up in host.sent.
    for (platform::CheckBox* b :
         {w.CheckBox5, w.CheckBox90, w.CheckBox91, w.CheckBox92, w.CheckBox209, w.CheckBox222, w.CheckBox223,
          w.CheckBox224, w.CheckBox225, w.CheckBox226, w.CheckBox220, w.CheckBox221})
        b->OnClick = [&w, &raised, b](platform::Component*) {
            ++raised;
            w.SendCommand(QStringLiteral("SW%1,0").arg(b->Tag()));
        };
    for (int index = 766; index <= 770; ++index) {
        reply(index, "255");
        reply(index, "0");
    }
    reply(835, "16");
    reply(836, "16");
    reply(835, "0");
    // The handlers do run. For each of the five band registers, 255 moves its two boxes and 0
    // moves them back, 5 × 4 = 20. The three totaliser replies add one each, 3. Yet none of those
    // writes reaches host.sent.
    EXPECT_EQ(raised, 5 * 4 + 3);
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));

    // A user click goes through the same handler and does send. 803 is CheckBox220's tag, and "*"
    // is appended to the command.
    w.CheckBox220->Click();
    EXPECT_EQ(host.sent, QStringList({"SW803,0*"}));
}

}  // namespace
