// The handlers of the input pages on a window with a port open: what each user action writes
// and reads back, two quick changes of one code before its read-back, combos that show no
// item, and controls moved by a reply (which write nothing).
#include <gtest/gtest.h>

#include <functional>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "plugin_fixture.h"

namespace {

using plugin::TChild;

class PluginInputHandlers : public plugintest::ChildTest {
  protected:
    // The window live, with the meter's replies shown. The sources show no trailing
    // character unless a reply says otherwise.
    void live(const QStringList& replies) {
        for (const char* noCharacter :
             {"238*0", "239*0", "240*0", "241*0", "242*0", "243*0", "244*0", "258*0"})
            receive(noCharacter);
        completeRead();
        for (const QString& r : replies) receive(r);
        host.sent.clear();
    }
    // Leaves an edit as a user would: the focus moves on to another control of its page.
    void typeAndLeave(platform::Edit* edit, const QString& text, platform::WinControl* next) {
        showPageOf(edit);
        edit->SetFocus();
        edit->setText(text);
        edit->setModified(true);  // the text stands for the user's typing
        next->SetFocus();
    }
    static QStringList reads(int first, int last) {
        QStringList out;
        for (int r = first; r <= last; ++r) out << QStringLiteral("SR%1*").arg(r);
        return out;
    }
    // The common tail of a re-read after a format or trailing character change.
    static QStringList scaledTail() { return reads(6, 11) + reads(34, 37); }
};

TEST_F(PluginInputHandlers, EachActionWritesItsCodeAndReadsItBack) {
    const struct {
        const char* what;
        QStringList replies;  // the meter's values shown before the action
        std::function<void(TChild&)> action;
        QStringList sent;
    } cases[] = {
        {"channel 2 Counter",
         {"165*006"},
         [](TChild& c) { c.ComboBox21->userSelect(6); },
         {"SW133,366*", "SR133*"}},
        {"channel 2 Period",
         {"165*006"},
         [](TChild& c) { c.ComboBox21->userSelect(5); },
         {"SW133,346*", "SR133*"}},
        {"channel 2 Period, second range",
         {"165*346"},
         [](TChild& c) { c.RadioButton22->Click(); },
         {"SW133,356*", "SR133*"}},
        {"channel 2 Voltage, first range",
         {"165*026"},
         [](TChild& c) { c.RadioButton21->Click(); },
         {"SW133,016*", "SR133*"}},
        {"channel 2 Disabled, a range",
         {"165*006"},
         [](TChild& c) { c.RadioButton23->Click(); },
         {"SW133,006*", "SR133*"}},
        {"channel 2 Smart Input Module",
         {"165*366"},
         [](TChild& c) { c.ComboBox21->userSelect(7); },
         {"SW133,046*", "SR133*"}},
        {"channel 2 table 3",
         {"165*366"},
         [](TChild& c) { c.ComboBox24->userSelect(3); },
         {"SW133,363*", "SR133*"}},
        {"result table 2",
         {"168*013"},
         [](TChild& c) { c.ComboBox30->userSelect(4); },
         {"SW136,023*", "SR136*"}},
        {"result square root",
         {"168*013"},
         [](TChild& c) { c.ComboBox30->userSelect(1); },
         {"SW136,103*", "SR136*"}},
        {"result no processing",
         {"168*023"},
         [](TChild& c) { c.ComboBox30->userSelect(0); },
         {"SW136,003*", "SR136*"}},
        {"result math",
         {"168*013"},
         [](TChild& c) { c.ComboBox27->userSelect(6); },
         {"SW136,016*", "SR136*"}},
        {"result 125 point table checked",
         {"168*003"},
         [](TChild& c) { c.CheckBox142->Click(); },
         {"SW136,053*", "SR136*"}},
        {"result 125 point table unchecked",
         {"168*053"},
         [](TChild& c) { c.CheckBox142->Click(); },
         {"SW136,003*", "SR136*"}},
        {"channel 1 pin table",
         {"164*003"},
         [](TChild& c) { c.CheckBox137->Click(); },
         {"SW132,063*", "SR132*"}},
        {"channel 1 inverse",
         {"164*013"},
         [](TChild& c) { c.ComboBox14->userSelect(2); },
         {"SW132,203*", "SR132*"}},
        {"channel 2 table 4 box",
         {"165*360"},
         [](TChild& c) { c.CheckBox158->Click(); },
         {"SW133,364*", "SR133*"}},
        {"channel 3 table box",
         {"166*003"},
         [](TChild& c) { c.CheckBox146->Click(); },
         {"SW134,303*", "SR134*"}},
        {"channel 4 table box off",
         {"167*351"},
         [](TChild& c) { c.CheckBox157->Click(); },
         {"SW135,051*", "SR135*"}},
        {"50 Hz with 10 ms",
         {"163*000"},
         [](TChild& c) {
             c.ComboBox1->userSelect(1);
             c.ComboBox55->userSelect(1);
         },
         {"SW131,100*", "SR131*", "SW131,300*", "SR131*"}},
        {"channel 1 type keeps its range",
         {"163*013"},
         [](TChild& c) { c.ComboBox11->userSelect(4); },
         {"SW131,043*", "SR131*"}},
        {"channel 1 range",
         {"163*040"},
         [](TChild& c) { c.RadioButton16->Click(); },
         {"SW131,045*", "SR131*"}},
        {"channel 3 Smart Input Module",
         {"166*013"},
         [](TChild& c) { c.ComboBox15->userSelect(5); },
         {"SW134,073*", "SR134*"}},
        {"channel 3 thermocouple",
         {"166*073"},
         [](TChild& c) { c.ComboBox15->userSelect(2); },
         {"SW134,023*", "SR134*"}},
        {"channel 4 range",
         {"167*020"},
         [](TChild& c) { c.RadioButton47->Click(); },
         {"SW135,026*", "SR135*"}},
        {"channel 4 processing",
         {"167*020"},
         [](TChild& c) { c.ComboBox26->userSelect(2); },
         {"SW135,220*", "SR135*"}},
        {"annunciators",
         {"162*110"},
         [](TChild& c) { c.ComboBox79->userSelect(3); },
         {"SW130,310*", "SR130*"}},
        {"display mode",
         {"162*110"},
         [](TChild& c) { c.ComboBox91->userSelect(2); },
         {"SW130,120*", "SR130*"}},
        {"totaliser 2 roll over at 1 hour",
         {"836*4"},
         [](TChild& c) { c.CheckBox221->Click(); },
         {"SW804,20*", "SR804*"}},
        {"totaliser 1 period with roll over",
         {"835*18"},
         [](TChild& c) { c.ComboBox95->userSelect(7); },
         {"SW803,23*", "SR803*"}},
        {"auto zero on", {"766*0"}, [](TChild& c) { c.CheckBox5->Click(); }, {"SW734,10*", "SR734*"}},
        {"auto zero off", {"767*20"}, [](TChild& c) { c.CheckBox90->Click(); }, {"SW735,0*", "SR735*"}},
        {"manual capture on",
         {"768*10"},
         [](TChild& c) { c.CheckBox224->Click(); },
         {"SW736,255*", "SR736*"}},
        {"manual capture off leaves auto zero on",
         {"770*255"},
         [](TChild& c) { c.CheckBox226->Click(); },
         {"SW738,10*", "SR738*"}},
        {"rounding of the primary display",
         {"231*005"},
         [](TChild& c) { c.ComboBox8->userSelect(3); },
         {"SW199,305*", "SR199*", "SR0*"}},
        {"rounding of channel 3",
         {"234*311"},
         [](TChild& c) { c.ComboBox17->userSelect(1); },
         {"SW202,111*", "SR202*", "SR104*"}},
        {"format of totaliser 1",
         {"236*104"},
         [](TChild& c) { c.ComboBox4->userSelect(8); },
         QStringList{"SW204,135*", "SR204*", "SR761*", "SR763*"} + scaledTail()},
        {"format of channel 1, auto zero off",
         {"232*002", "767*0"},
         [](TChild& c) { c.ComboBox12->userSelect(0); },
         QStringList{"SW200,000*", "SR200*", "SR28*", "SR740*", "SR767*", "SR745*"} + scaledTail()},
        {"format of channel 4, auto zero on",
         {"235*002", "770*25"},
         [](TChild& c) { c.ComboBox20->userSelect(11); },
         QStringList{"SW203,070*", "SR203*", "SR105*", "SR738*", "SR743*", "SR770*", "SR748*"} +
             scaledTail()},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        live(c.replies);
        c.action(*child);
        EXPECT_EQ(host.sent, c.sent) << c.what;
        EXPECT_FALSE(child->Updating) << c.what;
    }
}

TEST_F(PluginInputHandlers, TrailingCharacterIsWrittenWhenTheEditIsLeft) {
    const struct {
        const char* text;
        QStringList sent;
    } cases[] = {
        // The result's auto zero enabled: its register is read again.
        {"",
         QStringList{"SW226,0*", "SR226*", "SR27*", "SR734*", "SR739*", "SR766*", "SR744*"} + scaledTail()},
        {"C",
         QStringList{"SW226,67*", "SR226*", "SR27*", "SR734*", "SR739*", "SR766*", "SR744*"} + scaledTail()},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        live({"258*37", "766*5%"});  // the band shown with the character
        typeAndLeave(child->Edit6, c.text, child->ComboBox28);
        EXPECT_EQ(host.sent, c.sent) << c.text;
        EXPECT_EQ(child->Edit6->Color(), c.text[0] ? QColor(0xff, 0xff, 0xff) : QColor(0x43, 0x4e, 0x54));
    }
    // A character the meter's one byte cannot hold is not written.
    open(plugintest::cedarBProfile());
    live({"258*37"});
    {
        platform::ScopedScriptedDialogs dialogs;
        typeAndLeave(child->Edit6, QStringLiteral("\u03A9"), child->ComboBox28);
        EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(
            dialogs->messages[0].text,
            QStringLiteral("A text cannot hold the character \"\u03A9\": the meter keeps only characters "
                           "of one byte."));
    }
    // The primary display's character: the values in its format are re-read.
    open(plugintest::cedarBProfile());
    live({});
    typeAndLeave(child->Edit3, "%", child->ComboBox5);
    EXPECT_EQ(host.sent, QStringList({"SW206,37*", "SR206*", "SR763*"}) + scaledTail());
}

// The cached code changes when the write is queued, so a second change before the meter's
// read-back keeps the first; a code the meter sent without its leading zeros is edited as
// the three digits it stands for.
TEST_F(PluginInputHandlers, TwoQuickChangesBeforeTheReadBackBothReachTheMeter) {
    const struct {
        const char* what;
        QStringList replies;
        std::function<void(TChild&)> first, second;
        QStringList sent;
    } cases[] = {
        {"result processing then math",
         {"168*013"},
         [](TChild& c) { c.ComboBox30->userSelect(1); },
         [](TChild& c) { c.ComboBox27->userSelect(5); },
         {"SW136,103*", "SR136*", "SW136,105*", "SR136*"}},
        {"result math then table box",
         {"168*013"},
         [](TChild& c) { c.ComboBox27->userSelect(2); },
         [](TChild& c) { c.CheckBox154->Click(); },
         {"SW136,012*", "SR136*", "SW136,042*", "SR136*"}},
        {"rejection then input type",
         {"163*000"},
         [](TChild& c) { c.ComboBox1->userSelect(1); },
         [](TChild& c) { c.ComboBox11->userSelect(2); },
         {"SW131,100*", "SR131*", "SW131,120*", "SR131*"}},
        {"channel 2 type then processing",
         {"165*000"},
         [](TChild& c) { c.ComboBox21->userSelect(2); },
         [](TChild& c) { c.ComboBox24->userSelect(1); },
         {"SW133,100*", "SR133*", "SW133,101*", "SR133*"}},
        {"annunciators of a code sent as 12",
         {"162*12"},
         [](TChild& c) { c.ComboBox79->userSelect(3); },
         [](TChild& c) { c.ComboBox91->userSelect(0); },
         {"SW130,312*", "SR130*", "SW130,302*", "SR130*"}},
        {"result math of a code sent as 13",
         {"168*13"},
         [](TChild& c) { c.ComboBox27->userSelect(4); },
         [](TChild& c) { c.ComboBox30->userSelect(3); },
         {"SW136,014*", "SR136*", "SW136,014*", "SR136*"}},
        {"rounding then format of a format sent as 6",
         {"233*6"},
         [](TChild& c) { c.ComboBox23->userSelect(2); },
         [](TChild& c) { c.ComboBox22->userSelect(3); },
         QStringList{"SW201,206*", "SR201*", "SR29*", "SW201,204*", "SR201*", "SR29*", "SR741*", "SR768*",
                     "SR746*"} +
             scaledTail()},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        live(c.replies);
        c.first(*child);
        c.second(*child);
        EXPECT_EQ(host.sent, c.sent) << c.what;
    }
}

// A combo or radio group showing no item writes nothing of its own; a companion combo that
// shows none keeps its part of the cached code.
TEST_F(PluginInputHandlers, AComboWithNoItemWritesNoDigitOfItsOwn) {
    const struct {
        const char* what;
        QStringList replies;
        std::function<void(TChild&)> action;
        QStringList sent;
    } cases[] = {
        // Rate digit 2 does not exist: the rate combo shows none and the digit's rate stays.
        {"rejection with an unknown rate",
         {"163*400"},
         [](TChild& c) { c.ComboBox1->userSelect(1); },
         {"SW131,500*", "SR131*"}},
        {"display mode with an unknown annunciator mode",
         {"162*510"},
         [](TChild& c) { c.ComboBox91->userSelect(2); },
         {"SW130,520*", "SR130*"}},
        // Processing digit 9 selects no item; a box that selects none leaves it so.
        {"channel 3 table box with no processing shown",
         {"166*903"},
         [](TChild& c) {
             c.CheckBox150->setEnabled(true);
             c.CheckBox150->Click();
         },
         {}},
        {"roll over before the time base was read", {}, [](TChild& c) { c.CheckBox221->Click(); }, {}},
        {"a range button of channel 2 with no input type",
         {"165*990"},
         [](TChild& c) {
             c.ComboBox21->setItemIndex(-1);
             c.RadioButton22->Click();
         },
         {}},
        {"a code never read", {}, [](TChild& c) { c.ComboBox27->userSelect(1); }, {}},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        live(c.replies);
        c.action(*child);
        EXPECT_EQ(host.sent, c.sent) << c.what;
    }
    // A time base cached but not shown: its period stays.
    open(plugintest::cedarBProfile());
    live({"836*5"});
    child->ComboBox96->setItemIndex(-1);
    child->CheckBox221->Click();
    EXPECT_EQ(host.sent, QStringList({"SW804,21*", "SR804*"}));
}

// The format, rounding, trailing-character and time base handlers are bound by the form and
// run while the first values are still arriving. A word whose other part the meter has not
// told yet (the combos and boxes show nothing of it) is not written; what the user chose
// together with a part already read is.
TEST_F(PluginInputHandlers, BeforeTheMetersWordIsReadNoUnknownPartIsWritten) {
    const QStringList channel1Reread = QStringList{"SR28*", "SR740*", "SR767*", "SR745*"} + scaledTail();
    const struct {
        const char* what;
        QStringList replies;  // received before the action; the read is not complete
        std::function<void()> action;
        QStringList sent;
    } cases[] = {
        {"a format with the rounding unknown", {}, [this] { child->ComboBox12->userSelect(2); }, {}},
        {"a rounding with the format unknown", {}, [this] { child->ComboBox13->userSelect(1); }, {}},
        {"a trailing character edit left empty",
         {},
         [this] { typeAndLeave(child->Edit11, "", child->ComboBox12); },
         {}},
        {"a trailing character edit left empty, the character read but not shown yet",
         {"239*67"},
         [this] { typeAndLeave(child->Edit11, "", child->ComboBox12); },
         {}},
        {"a time base period with the roll over unknown",
         {},
         [this] { child->ComboBox95->userSelect(3); },
         {}},
        {"a format with the rounding read",
         {"232*104"},
         [this] { child->ComboBox12->userSelect(2); },
         QStringList{"SW200,105*", "SR200*"} + channel1Reread},
        {"a rounding with the format read",
         {"232*004"},
         [this] { child->ComboBox13->userSelect(2); },
         {"SW200,204*", "SR200*", "SR28*"}},
        {"a trailing character typed",
         {},
         [this] { typeAndLeave(child->Edit11, "C", child->ComboBox12); },
         QStringList{"SW207,67*", "SR207*"} + channel1Reread},
        {"a display mode with the annunciator mode read",
         {"162*310"},
         [this] { child->ComboBox91->userSelect(2); },
         {"SW130,320*", "SR130*"}},
        {"a time base period with the roll over read",
         {"835*16"},
         [this] { child->ComboBox95->userSelect(3); },
         {"SW803,19*", "SR803*"}},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        for (const QString& r : c.replies) receive(r);
        host.sent.clear();
        c.action();
        EXPECT_EQ(host.sent, c.sent) << c.what;
    }
}

// Every control the dispatcher moves raises its handler as a user's change would; the
// handlers write nothing and change no cached code.
TEST_F(PluginInputHandlers, ControlsMovedByRepliesWriteNothing) {
    live({"164*010", "165*145", "168*050", "162*110", "163*332"});
    const QStringList replies = {
        "766*255", "766*0",   "770*255", "767*12",  "835*18",  "836*20",  "164*000",
        "164*060", "165*364", "165*000", "166*371", "167*051", "168*013", "168*060",
        "163*062", "162*230", "232*104", "238*67",  "238*0",   "258*37",
    };
    for (const QString& r : replies) receive(r);
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    EXPECT_EQ(child->CodeTexts[3], "060");
    EXPECT_EQ(child->CodeTexts[4], "000");
    EXPECT_EQ(child->CodeTexts[7], "060");
    EXPECT_EQ(child->CodeTexts[2], "062");
    EXPECT_EQ(child->ComboBox30->ItemIndex(), 8);
    EXPECT_TRUE(child->CheckBox136->Checked());
    EXPECT_TRUE(child->CheckBox220->Checked());
    EXPECT_TRUE(child->CheckBox226->Checked());
    EXPECT_FALSE(child->CheckBox5->Checked());
    // The user's own click afterwards writes.
    child->CheckBox5->Click();
    EXPECT_EQ(host.sent, QStringList({"SW734,10*", "SR734*"}));
}

}  // namespace

namespace {

class PluginInputOffline : public plugintest::OfflineChildTest {};

// With no port open the write is stored and its read-back answered at once, inside the
// handler; the page then shows the read-back as it shows a meter's.
TEST_F(PluginInputOffline, TheReadBackOfAChangeIsShownAtOnce) {
    loadFile({"163*000", "164*000", "168*000", "167*000"});
    child->SendCommand("SR1");  // the file's values shown
    child->ComboBox11->userSelect(1);
    EXPECT_EQ(cell(163), "010");
    EXPECT_EQ(child->Label681->Caption(), "010");
    EXPECT_EQ(child->GroupBox11->Caption(), "Thermocouple");
    EXPECT_EQ(child->RadioButton18->Caption(), "Linearization Table 1");
    EXPECT_TRUE(child->RadioButton11->Checked());

    child->RadioButton14->Click();
    EXPECT_EQ(cell(163), "013");
    EXPECT_TRUE(child->RadioButton14->Checked());

    child->CheckBox145->Click();  // table 3 for channel 1
    EXPECT_EQ(cell(164), "030");
    EXPECT_EQ(child->ComboBox14->Text(), "Linearization Table 3");
    EXPECT_EQ(child->Label686->Caption(), "030");
    child->CheckBox154->Click();  // table 4 for the result
    EXPECT_EQ(cell(168), "040");
    EXPECT_TRUE(child->CheckBox154->Checked());
    child->CheckBox154->Click();
    EXPECT_EQ(cell(168), "000");
    EXPECT_FALSE(child->CheckBox154->Checked());

    child->ComboBox19->userSelect(4);  // channel 4 "Real Time Clock"
    EXPECT_EQ(cell(167), "040");
    EXPECT_EQ(child->RadioButton45->Caption(), "Up Timer (1 second)");
    EXPECT_FALSE(child->Updating);
    EXPECT_TRUE(host.sent.isEmpty());
}

}  // namespace
