// The deliverables of series H and L (HazelA-C, LarchA-C): each module's own profile and form
// on the series-variant code line, fed replies as the meter would send them.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "plugin/base_model/base_model_line.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin_fixture.h"

namespace {

// Fixture for the six series H and L deliverables, built on ChildTest like the series M one, with
// the same empty SetUp.
class PluginSeriesVariant : public plugintest::ChildTest {
  protected:
    void SetUp() override {}

    // The deliverable's window with the replies of the initial read given, then live.
    void openAs(const QString& name, const QStringList& lines = {}) {
        open(plugintest::deliverableProfile(name));
        // No trailing characters on the display sources.
        for (int index : {238, 239, 240, 241, 242, 243, 244, 258}) receive(QStringLiteral("%1*0").arg(index));
        for (const QString& l : lines) receive(l);
        completeRead();
        host.sent.clear();
    }

    // Keeps only "SW" commands, so read-backs never affect the comparisons.
    QStringList writes() const {
        QStringList out;
        for (const QString& c : host.sent)
            if (c.startsWith(QLatin1String("SW"))) out << c;
        return out;
    }
};

TEST_F(PluginSeriesVariant, EveryDeliverableIsOnTheSeriesVariantLineWithTheReferenceDispatcher) {
    for (const char* name : {"HazelA", "HazelB", "HazelC", "LarchA", "LarchB", "LarchC"}) {
        SCOPED_TRACE(name);
        const plugin::ModelProfile p = plugintest::deliverableProfile(QString::fromLatin1(name));
        EXPECT_EQ(p.codeLine, plugin::CodeLineKind::SeriesVariant);
        EXPECT_EQ(p.dispatcher, plugin::DispatcherKind::Reference);
        // SRA..SRX, then SR1..SR831 without the log dump and register 722.
        const QStringList reads = p.initialReadCommands();
        EXPECT_EQ(reads.size(), 24 + 829);
        EXPECT_EQ(reads.first(), "SRA");
        EXPECT_EQ(reads.last(), "SR831");
        EXPECT_FALSE(reads.contains("SR722"));
        EXPECT_FALSE(reads.contains("SR727"));
        EXPECT_FALSE(reads.contains("SR2049"));
    }
}

TEST_F(PluginSeriesVariant, SeriesLSetsTheDisplayDigitsFromTheModelTextAtOnce) {
    // Series L rows change the digits on the model reply itself. Series H rows change them only on
    // the version reply, for example HazelC stays at 5 and then goes to 6.
    const struct {
        const char* deliverable;
        const char* model;
        int digitsAfterModel;  // right after the model text, before the version
        int digits, max, min;  // after the version
    } rows[] = {
        {"LarchA", "LA80-SIM", 8, 8, 99999999, -19999999},
        {"LarchB", "LB6-SIM", 6, 6, 999999, -199999},
        {"LarchC", "L5-80", 8, 8, 99999999, -19999999},
        // Series H: the model text is only stored; the version sets the digits by a "5".
        {"HazelB", "HB5-SIM", 5, 5, 99999, -19999},
        {"HazelC", "HC6-SIM", 5, 6, 99999, -19999},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.deliverable);
        open(plugintest::deliverableProfile(QString::fromLatin1(r.deliverable)));
        // Presetting 5 makes a row that expects 5 after the model prove that the model reply left
        // the digits unchanged.
        child->DisplayDigits = 5;
        receive(QStringLiteral("185*%1").arg(QString::fromLatin1(r.model)));
        EXPECT_EQ(child->DisplayDigits, r.digitsAfterModel);
        receive("186*V1.00");
        EXPECT_EQ(child->DisplayDigits, r.digits);
        // Range limits are compared only for series L rows; the Hazel values in the table are
        // never checked.
        if (QByteArray(r.deliverable).startsWith("Larch")) {
            EXPECT_EQ(child->DisplayMax, r.max);
            EXPECT_EQ(child->DisplayMin, r.min);
        }
        const QString caption = QString::fromLatin1(r.model) + "  V1.00";
        // The same caption, model, two spaces, version, must appear on the window and on both
        // labels.
        EXPECT_EQ(child->Caption(), caption);
        EXPECT_EQ(child->Label473->Caption(), caption);
        EXPECT_EQ(child->Label708->Caption(), caption);
    }
}

TEST_F(PluginSeriesVariant, TheMeterAddressIsShownAsANumberInTheSeriesLabel) {
    // Only the digits of the address reply are shown. For example "012" gives "12" and "1:2.3"
    // gives "123". "x1" and an empty reply both give "0". Series H uses Label482 and series L uses
    // Label485.
    const struct {
        const char* deliverable;
        const char* label;
        const char* value;
        const char* shown;
    } rows[] = {
        {"HazelB", "Label482", "012", "12"}, {"HazelA", "Label482", "1:2.3", "123"},
        {"LarchB", "Label485", "007", "7"},  {"LarchA", "Label485", "x1", "0"},
        {"LarchC", "Label485", "", "0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.deliverable);
        open(plugintest::deliverableProfile(QString::fromLatin1(r.deliverable)));
        receive(QStringLiteral("182*%1").arg(QString::fromLatin1(r.value)));
        ASSERT_NE(child->SerialAddressLabel, nullptr);
        EXPECT_EQ(child->SerialAddressLabel->Name(), QString::fromLatin1(r.label));
        EXPECT_EQ(child->SerialAddressLabel->Caption(), QString::fromLatin1(r.shown));
        // Label590 must show the same number as the series label.
        EXPECT_EQ(child->Label590->Caption(), QString::fromLatin1(r.shown));
    }
}

TEST_F(PluginSeriesVariant, TotaliserCutOffsAreNotShownDuringTheInitialRead) {
    // No completeRead follows open, so these replies arrive during the initial read. The cells
    // store them while both labels keep their earlier captions.
    open(plugintest::deliverableProfile("HazelB"));
    const QString before39 = child->Label39->Caption();
    const QString before44 = child->Label44->Caption();
    receive("795*12");
    receive("796*34");
    EXPECT_EQ(child->Label39->Caption(), before39);
    EXPECT_EQ(child->Label44->Caption(), before44);
    EXPECT_EQ(cell(795), "12");
    EXPECT_EQ(cell(796), "34");
}

TEST_F(PluginSeriesVariant, TheDataTableKeepsItsSevenHundredRows) {
    open(plugintest::deliverableProfile("LarchB"));
    EXPECT_EQ(child->StringGrid1->RowCount(), 700);
    // A reply for index 6176, far past the table's end, must not grow the grid beyond its 700
    // rows.
    receive("6176*5");
    EXPECT_EQ(child->StringGrid1->RowCount(), 700);
}

TEST_F(PluginSeriesVariant, ValuesAreFormattedWithTheBaseModelHelpers) {
    open(plugintest::deliverableProfile("HazelB"));
    for (const auto& [text, format, trailing] :
         {std::tuple{"1234", 2, 0}, std::tuple{"-5", 3, int('C')}, std::tuple{"75", 12, 0}}) {
        // The code line's formatting must equal the base_model helper for each case. The cases are
        // a plain value, a negative value with a trailing 'C', and format 12.
        EXPECT_EQ(child->codeLine().formatValue(text, format, trailing),
                  plugin::base_model::FormatValue(text, format, trailing))
            << text;
    }
    EXPECT_EQ(child->codeLine().digitsOnly("1.2:3", true, false),
              plugin::base_model::DigitsOnly("1.2:3", true, false));
}

// For variants B and C a register source keeps its text as received, so "007" shows "Register:
// 007". Rows with item -1 check the text only.
TEST_F(PluginSeriesVariant, ResetConstantCombosOfVariantsBAndCKeepTheRegisterTextAsReceived) {
    const struct {
        const char* value;
        int item;
        const char* text;
    } rows[] = {
        {"255", 0, "Display"}, {"250", 5, "Channel 4"}, {"245", 10, "Tare"},
        {"50", 11, "PID 1"},   {"51", 12, "PID 2"},     {"007", -1, "Register: 007"},
    };
    for (const char* name : {"HazelB", "HazelC", "LarchB", "LarchC"}) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name), {"225*0"});
        for (const auto& r : rows) {
            receive(QStringLiteral("147*%1").arg(QString::fromLatin1(r.value)));
            EXPECT_EQ(child->ComboBox97->Text(), QString::fromLatin1(r.text)) << r.value;
            if (r.item >= 0) {
                EXPECT_EQ(child->ComboBox97->ItemIndex(), r.item) << r.value;
            }
        }
        // An empty value leaves the combo as it was.
        receive("147*");
        EXPECT_EQ(child->ComboBox97->Text(), "Register: 007");
        // Showing received values never writes to the meter.
        EXPECT_EQ(writes(), QStringList());
    }
}

TEST_F(PluginSeriesVariant, AResetConstantChosenInVariantsBAndCIsWritten) {
    // HazelB and HazelC under the name ResetConstantChange; LarchB and LarchC as CedarB does,
    // so that the combo never shows a source the meter does not hold.
    for (const char* name : {"HazelB", "HazelC", "LarchB", "LarchC"}) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name), {"225*0", "147*253"});
        platform::ComboBox* combo = child->ComboBox97;
        showPageOf(combo);
        ASSERT_TRUE(child->setActiveControl(combo));
        combo->userSelect(8);  // "Peak"
        // The chosen source is written as a value, here "Peak" as 247, and then read back at once.
        EXPECT_EQ(host.sent, (QStringList{"SW115,247*", "SR115*"}));
        host.sent.clear();
        // host.sent is not cleared between choosing the item and leaving the combo. The expected
        // list covers both steps: the write of 42 and two reads of 115.
        combo->userSelect(13);  // "Register: "
        combo->typeText("42");
        child->SelectNext();
        EXPECT_EQ(host.sent, (QStringList{"SW115,42*", "SR115*", "SR115*"}));
    }
}

TEST_F(PluginSeriesVariant, SetpointResetListsFollowTheVariant) {
    const QStringList four = {"Constant", "Input - SP + Const.", "Dest. + Const.", "Register"};
    // The four-item lists differ only in the last item, which is "Register: " for series L.
    QStringList fourTyped = four;
    fourTyped.last() = "Register: ";
    const struct {
        const char* deliverable;
        QStringList resetValue;
        bool resetConstantShown;
        bool manualCapture;
        const char* channel2Last;
    } rows[] = {
        {"HazelB", four, true, true, "Smart Input Modules"},
        {"HazelC", four, true, true, "Smart Input Modules"},
        {"LarchB", fourTyped, true, true, "Smart Input Module"},
        {"LarchC", fourTyped, true, true, "Smart Input Module"},
        {"HazelA", {}, false, false, "Counter"},
        {"LarchA", {}, false, false, "Counter"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.deliverable);
        open(plugintest::deliverableProfile(QString::fromLatin1(r.deliverable)));
        const QStringList items = child->ComboBox80->Items();
        // A variants instead get a 17-item list with "Display" at index 3 and ending in "Register:
        // ".
        if (r.resetValue.isEmpty()) {
            ASSERT_EQ(items.size(), 17);
            EXPECT_EQ(items.at(3), "Display");
            EXPECT_EQ(items.last(), "Register: ");
        } else {
            EXPECT_EQ(items, r.resetValue);
        }
        EXPECT_EQ(child->ComboBox97->Visible(), r.resetConstantShown);
        EXPECT_EQ(child->CheckBox222->Visible(), r.manualCapture);
        EXPECT_EQ(child->ComboBox21->Items().last(), QString::fromLatin1(r.channel2Last));
    }
}

TEST_F(PluginSeriesVariant, SeriesFeaturesOnTheForm) {
    // Unlike series M, these period lists read "1 Second" with single spacing.
    const QStringList periods = {"1 Second", "10 Seconds", "1 Minute", "10 Minutes",
                                 "1 Hour",   "10 Hours",   "1 Day",    "1 Week"};
    const struct {
        const char* deliverable;
        const char* brightness;
        int steps;
        const char* channel4Last;
        bool third;
    } rows[] = {
        {"HazelA", "Brightness", 3, "Smart Input Module", true},
        {"HazelB", "Brightness", 3, "Smart Input Module", true},
        {"LarchA", "Contrast", 7, "Real Time Clock", false},
        {"LarchC", "Contrast", 7, "Real Time Clock", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.deliverable);
        open(plugintest::deliverableProfile(QString::fromLatin1(r.deliverable)));
        EXPECT_EQ(child->TrackBar1->Max(), r.steps);
        // The brightness or contrast caption is read from the group box that holds TrackBar1.
        auto* group = dynamic_cast<platform::GroupBox*>(child->TrackBar1->Parent());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Caption(), QString::fromLatin1(r.brightness));
        EXPECT_EQ(child->ComboBox19->Items().last(), QString::fromLatin1(r.channel4Last));
        EXPECT_EQ(child->ComboBox95->Items(), periods);
        EXPECT_EQ(child->ComboBox96->Items(), periods);
        // The page caption is stored with a doubled ampersand.
        EXPECT_EQ(child->PageControl1->Pages(12)->Caption(), "Scaling && Communications");
        // The parents of ComboBox92 and ComboBox60 stand for the second and third blocks. The
        // second is always visible, and the third only for series H here.
        auto* second = dynamic_cast<platform::Control*>(child->ComboBox92->Parent());
        auto* third = dynamic_cast<platform::Control*>(child->ComboBox60->Parent());
        ASSERT_NE(second, nullptr);
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(second->Visible());
        EXPECT_EQ(third->Visible(), r.third);
        // Series L alone has the "Function 3" button label.
        EXPECT_EQ(child->FunctionThreeLabel != nullptr, QByteArray(r.deliverable).startsWith("Larch"));
    }
}

TEST_F(PluginSeriesVariant, HazelAShowsACaptureBandOfAClockFormatAsOffWithoutWriting) {
    const struct {
        const char* deliverable;
        int format;  // item of the Result's display format combo
        bool enabled;
        const char* shown;
    } rows[] = {
        {"HazelA", 7, false, "OFF"},
        {"HazelA", 3, true, "15"},
        // Series L shows the band whatever the format.
        {"LarchA", 7, true, "15"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.deliverable);
        openAs(QString::fromLatin1(r.deliverable));
        // The format is set before the capture reply, so the reply is shown against that format.
        // Format 7 on HazelA gives "OFF" and a cleared box.
        child->ComboBox28->setItemIndex(r.format);
        receive("766*15");
        EXPECT_EQ(child->CheckBox5->Checked(), r.enabled) << r.format;
        EXPECT_EQ(child->Label136->Caption(), QString::fromLatin1(r.shown)) << r.format;
        EXPECT_EQ(child->Label554->Caption(), QString::fromLatin1(r.shown)) << r.format;
        // Nothing reaches the meter: its auto zero stays as it is.
        EXPECT_EQ(writes(), QStringList());
    }
}

TEST_F(PluginSeriesVariant, VariantAResetValueComboShowsTheResetTypeOrTheSource) {
    const struct {
        const char* constant;
        const char* word;
        const char* shown;
    } rows[] = {{"147*100", "807*1", "Constant"},   {"147*100", "807*17", "Dest. + Const."},
                {"147*253", "807*25", "Channel 1"}, {"147*50", "807*25", "PID 1"},
                {"147*245", "807*25", "Tare"},      {"147*007", "807*25", "Register: 7"}};
    for (const char* name : {"HazelA", "LarchA"}) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name));
        // The constant is received again after the word, so the checked text reflects both values.
        // Word 1 shows "Constant" and word 17 shows "Dest. + Const.". Word 25 shows the source,
        // where "007" becomes "Register: 7" without leading zeros.
        for (const auto& r : rows) {
            receive(r.constant);
            receive(r.word);
            receive(r.constant);
            EXPECT_EQ(child->ComboBox80->Text(), QString::fromLatin1(r.shown)) << r.constant << " " << r.word;
        }
        EXPECT_EQ(writes(), QStringList());
    }
}

TEST_F(PluginSeriesVariant, ChannelFourClockAndTimersTakeTheFirstFourButtons) {
    const QStringList captions = {"Hrs:Min:Sec", "Hrs:Min", "Up Timer (1 second)", "Down Timer (1 second)"};
    for (const char* name : {"HazelB", "LarchA"}) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name));
        platform::RadioButton* buttons[] = {child->RadioButton41, child->RadioButton42, child->RadioButton43,
                                            child->RadioButton44};
        for (int subType = 0; subType < 4; ++subType) {
            // The reply is "04" followed by the subtype, for example "042" for subtype 2, which
            // must check the third button only.
            receive(QStringLiteral("167*04%1").arg(subType));
            EXPECT_EQ(child->ComboBox19->Text(), "Real Time Clock");
            for (int b = 0; b < 4; ++b) {
                EXPECT_EQ(buttons[b]->Caption(), captions.at(b));
                EXPECT_TRUE(buttons[b]->Visible());
                EXPECT_EQ(buttons[b]->Checked(), b == subType) << subType;
            }
        }
        // Only the first four buttons are used; the fifth stays hidden.
        EXPECT_FALSE(child->RadioButton45->Visible());
        EXPECT_EQ(writes(), QStringList());
    }
}

TEST_F(PluginSeriesVariant, ATotaliserSourceReplyLeavesTheCutOffAndSampleTexts) {
    openAs("HazelB", {"795*123"});
    // The Result shows two decimals.
    child->FormatCombo(2)->setItemIndex(2);
    const QString cutOff = child->Label39->Caption();
    ASSERT_EQ(cutOff, "123");
    const QString sample = child->Label509->Caption();
    receive("208*254");  // Result
    EXPECT_EQ(child->ComboBox87->Text(), "Result");
    EXPECT_TRUE(child->Label39->Enabled());
    EXPECT_EQ(child->Label39->Caption(), cutOff);
    EXPECT_EQ(child->Label509->Caption(), sample);
    // A source of 0 disables the cut-off label but leaves its text as it was.
    receive("208*0");
    EXPECT_FALSE(child->Label39->Enabled());
    EXPECT_EQ(child->Label39->Caption(), cutOff);
    EXPECT_EQ(writes(), QStringList());
}

TEST_F(PluginSeriesVariant, ClockCellsThatMakeNoTimeShowThePlaceholderQuietly) {
    for (const char* name : {"HazelB", "LarchC"}) {
        SCOPED_TRACE(name);
        // The scripted dialogs record any message box, so the test can require that none appeared.
        platform::ScopedScriptedDialogs dialogs;
        openAs(QString::fromLatin1(name), {"247*12", "246*34"});
        // Cells 247, 246 and 245 give hours, minutes and seconds, as "12:34:56" shows.
        receive("245*56");
        EXPECT_EQ(child->Label272->Caption(), "12:34:56");
        // Minutes of 75 make no valid time. After three more seconds replies the label shows the
        // placeholder without any message.
        receive("246*75");
        for (int tick = 0; tick < 3; ++tick) receive("245*10");
        EXPECT_EQ(child->Label272->Caption(), "--:--:--");
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_EQ(writes(), QStringList());
    }
}

TEST_F(PluginSeriesVariant, LogMemoryIsShownInK) {
    openAs("HazelC");
    // A reply of 64 shows "256K": the value times four, followed by K.
    receive("255*64");
    EXPECT_EQ(child->Label366->Caption(), "256K");
}

TEST_F(PluginSeriesVariant, SeriesLEnablesFunctionThreeFromBitSevenOfTheButtons) {
    for (const char* name : {"LarchA", "LarchB"}) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name));
        ASSERT_NE(child->FunctionThreeLabel, nullptr);
        const bool before = child->CheckBox83->Checked();
        // 128 is bit 7 alone. It enables the Function 3 label and leaves CheckBox83 as it was.
        receive("183*128");
        EXPECT_TRUE(child->FunctionThreeLabel->Enabled());
        EXPECT_EQ(child->CheckBox83->Checked(), before);
        receive("183*0");
        EXPECT_FALSE(child->FunctionThreeLabel->Enabled());
        EXPECT_EQ(writes(), QStringList());
    }
}

TEST_F(PluginSeriesVariant, OfflineAWriteIsStoredAndAnsweredWithoutReformatting) {
    // With no port open and the window not live, the write below must not be sent.
    host.portOpen = false;
    host.live = false;
    open(plugintest::deliverableProfile("HazelB"));
    receive("231*1");
    receive("38*1234");
    completeRead();
    child->SendCommand("SW199,3");
    // The test expects the written value 3 in cell 231, while cell 38 keeps "1234" exactly as
    // received.
    EXPECT_EQ(cell(231), "3");
    // The Result's value keeps its image text: nothing is re-formatted.
    EXPECT_EQ(cell(38), "1234");
    EXPECT_TRUE(host.sent.isEmpty());
}

}  // namespace
