// The replies of the display values, texts and display settings, fed to a live CedarB window
// one line at a time: what each shows, and that a reply neither writes back nor disturbs an
// edit the user has open.
#include <gtest/gtest.h>

#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

// Every test starts from a completed read with an empty list of sent commands, so any entry later
// found in host.sent comes from the test's own replies or user actions.
class PluginDispatchDisplayCases : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
        // The read's own traffic is dropped here; without this the checks that host.sent is empty
        // would fail on commands the read itself sent.
        host.sent.clear();
    }

    // Builds the "index*value" line a reply arrives as; reply(231, "106") feeds "231*106".
    void reply(int index, const QString& value) { receive(QStringLiteral("%1*%2").arg(index).arg(value)); }

    // A user's double click on a label of the page shown.
    void doubleClick(platform::Label* label, const QString& caption) {
        // The caption is set before the double click because the editor that opens starts from the
        // label's text.
        label->setCaption(caption);
        // The label must be on the page shown for the double click to reach it and open the
        // editor.
        showPageOf(label);
        label->DblClick();
    }

    void clickElsewhere() {
        // Moving focus off the open editor with SelectNext is how the value edit test makes the
        // window commit it, as a user clicking another control would.
        showPageOf(child->Edit7);
        child->SelectNext();
    }
};

// Every format source is tried with every value, so each register must move its own two combos and
// summary and leave those of the other sources alone.
TEST_F(PluginDispatchDisplayCases, DisplayFormatSetsRoundingFormatAndSummaryOfEachSource) {
    plugin::TChild& c = *child;
    const struct {
        int index;
        platform::ComboBox* format;
        platform::ComboBox* rounding;
        platform::Label* summary;
    } sources[] = {
        {231, c.ComboBox5, c.ComboBox8, c.Label663},   {232, c.ComboBox12, c.ComboBox13, c.Label647},
        {233, c.ComboBox22, c.ComboBox23, c.Label648}, {234, c.ComboBox16, c.ComboBox17, c.Label653},
        {235, c.ComboBox20, c.ComboBox25, c.Label654}, {236, c.ComboBox4, c.ComboBox3, c.Label662},
        {237, c.ComboBox7, c.ComboBox6, c.Label661},   {257, c.ComboBox28, c.ComboBox29, c.Label644},
    };
    // rounding and format are the expected item indices, and -1 means no item is selected. Per the
    // rows, the leading digit gives the rounding and the last two digits give the format. For
    // example "1002" gives rounding 1 and, like "002", format 5.
    const struct {
        QString value;
        int rounding;
        int format;
        QString summary;
    } values[] = {
        {"106", 1, 1, "106"},   // "2 x", one decimal
        {"070", 0, 11, "070"},  // "Octal"
        {"099", 0, -1, "099"},  // no format of that code
        {"000", 0, 0, "000"},
        {"205", 2, 2, "205"},
        {"304", 3, 3, "304"},
        {"003", 0, 4, "003"},
        {"002", 0, 5, "002"},
        {"007", 0, 6, "007"},
        {"025", 0, 7, "025"},
        {"035", 0, 8, "035"},
        {"011", 0, 9, "011"},
        {"031", 0, 10, "031"},
        {"6", 0, 1, "6"},  // fewer than three digits: padded before the
                           // rounding digit is read; the summary shows
                           // the value as sent
        {"70", 0, 11, "70"},
        {"1002", 1, 5, "1002"},
    };
    for (const auto& s : sources)
        for (const auto& v : values) {
            SCOPED_TRACE(testing::Message() << s.index << " " << v.value.toStdString());
            // Both combos are reset before each reply, so a row that expects index 0 or -1 proves
            // that the reply set it and that the previous row did not leave it behind.
            s.format->setItemIndex(0);
            s.rounding->setItemIndex(0);
            reply(s.index, v.value);
            EXPECT_EQ(s.rounding->ItemIndex(), v.rounding);
            EXPECT_EQ(s.format->ItemIndex(), v.format);
            EXPECT_EQ(s.summary->Caption(), v.summary);
        }
    // The replies move controls whose handlers write, yet none of the 128 replies may send a
    // command.
    EXPECT_TRUE(host.sent.isEmpty());
}

// An empty, non-numeric or negative value must leave the state that "106" set: rounding 1, format
// 1 and summary "106".
TEST_F(PluginDispatchDisplayCases, AFormatThatIsNoNumberLeavesTheControls) {
    reply(231, "106");
    for (const QString value : {"", "1x2", "-10"}) {
        SCOPED_TRACE(value.toStdString());
        reply(231, value);
        EXPECT_EQ(child->ComboBox8->ItemIndex(), 1);
        EXPECT_EQ(child->ComboBox5->ItemIndex(), 1);
        EXPECT_EQ(child->Label663->Caption(), "106");
    }
}

// Each reply holds a character code. "67" shows "C". "323" is 256 + 67 and shows "C" too. "0"
// empties the edit while the summary reads "OFF".
TEST_F(PluginDispatchDisplayCases, TrailingCharacterOfEachSourceInItsEditAndSummary) {
    plugin::TChild& c = *child;
    const struct {
        int index;
        platform::Edit* edit;
        platform::Label* summary;
    } sources[] = {
        {238, c.Edit3, c.Label679}, {239, c.Edit11, c.Label667}, {240, c.Edit21, c.Label668},
        {241, c.Edit4, c.Label671}, {242, c.Edit5, c.Label672},  {243, c.Edit1, c.Label678},
        {244, c.Edit2, c.Label677}, {258, c.Edit6, c.Label665},
    };
    const struct {
        QString value, edit, summary;
    } values[] = {
        {"67", "C", "C"},
        {"0", "", "OFF"},  // no character
        {"37", "%", "%"},
        {"323", "C", "C"},  // the low 8 bits are the character
    };
    for (const auto& s : sources)
        for (const auto& v : values) {
            SCOPED_TRACE(testing::Message() << s.index << " " << v.value.toStdString());
            reply(s.index, v.value);
            EXPECT_EQ(s.edit->Text(), v.edit);
            EXPECT_EQ(s.summary->Caption(), v.summary);
        }
    EXPECT_TRUE(host.sent.isEmpty());
}

// A format or trailing-character reply while the user edits a name in place: the name still
// goes to its own register and its label shows again when the editor closes.
TEST_F(PluginDispatchDisplayCases, AFormatReplyDuringANameEditLeavesTheEdit) {
    // With six display digits the committed name is right-aligned: the four letters of "PUMP"
    // become "  PUMP", which is what the write and the caption below expect.
    child->DisplayDigits = 6;
    // The setpoint is given a source so that its name label is enabled, as the setpoint names test
    // shows.
    child->SetpointActive[0] = true;
    doubleClick(child->Label5, "Setpt_1");
    platform::Edit* editor = child->Edit7;
    editor->typeText("PUMP");
    // These two are saved so the checks after the replies can show that no reply rebound the edit
    // to another combo or edit.
    platform::ComboBox* activeCombo = child->ActiveComboBox;
    platform::Edit* activeEdit = child->ActiveEdit;

    // Four format and trailing-character replies arrive while the editor is open. None of them may
    // close it, retarget it or send anything.
    reply(231, "106");
    reply(238, "67");
    reply(257, "070");
    reply(258, "0");
    EXPECT_EQ(child->EditedLabel, child->Label5);
    EXPECT_EQ(child->ActiveComboBox, activeCombo);
    EXPECT_EQ(child->ActiveEdit, activeEdit);
    EXPECT_TRUE(editor->Visible());
    EXPECT_FALSE(child->Label5->Visible());
    EXPECT_TRUE(host.sent.isEmpty());

    // Return commits the edit: the name is written and then read back. The summaries the replies
    // set during the edit still show their values.
    editor->typeKey(platform::Key::Return, '\r');
    EXPECT_EQ(host.sent, QStringList({"SWL,  PUMP*", "SRL*"}));
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(child->Label5->Visible());
    EXPECT_EQ(child->Label5->Caption(), "  PUMP");
    EXPECT_EQ(child->Label663->Caption(), "106");
    EXPECT_EQ(child->Label679->Caption(), "C");
}

// Replies 257 and 258 reach the format source whose combo, ComboBox28, the offsets test pairs with
// register 59. Register 59's labels include Label156, the label being edited here.
TEST_F(PluginDispatchDisplayCases, AFormatReplyDuringAValueEditLeavesTheEdit) {
    doubleClick(child->Label156, "1.00");
    child->Edit7->typeText("-12.34");
    reply(257, "000");
    reply(258, "0");
    reply(232, "002");
    EXPECT_EQ(child->EditedLabel, child->Label156);
    clickElsewhere();
    // The committed value goes to register 27 as typed, followed by a read of the same register.
    EXPECT_EQ(host.sent, QStringList({"SW27,-12.34*", "SR27*"}));
    EXPECT_FALSE(child->Edit7->Visible());
    EXPECT_TRUE(child->Label156->Visible());
}

TEST_F(PluginDispatchDisplayCases, BrightnessFromTheMeterIsNotWrittenBack) {
    // The handler is bound: the user's move writes.
    child->TrackBar1->setPosition(3);
    // This first proves that the handler is connected and writes on a user move. The empty
    // host.sent after the replies below therefore means the replies were kept from writing.
    ASSERT_EQ(host.sent, QStringList({"SW148,3*"}));
    host.sent.clear();

    reply(180, "5");
    EXPECT_EQ(child->TrackBar1->Position(), 5);
    EXPECT_TRUE(host.sent.isEmpty());
    // The reply leaves Updating false, so the window does not stay in the state in which, per the
    // last test, access matrix replies are not shown.
    EXPECT_FALSE(child->Updating);
    // The lower end, 0, must move the bar as well, again without a write.
    reply(180, "0");
    EXPECT_EQ(child->TrackBar1->Position(), 0);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginDispatchDisplayCases, LiveValueShowsOnlyWhileItsBoxIsChecked) {
    plugin::TChild& c = *child;
    const struct {
        int index;
        platform::CheckBox* box;
        platform::Label* label;
    } live[] = {
        {34, c.CheckBox7, c.Label107},   {35, c.CheckBox8, c.Label108},  {36, c.CheckBox9, c.Label111},
        {37, c.CheckBox10, c.Label112},  {71, c.CheckBox12, c.Label113}, {72, c.CheckBox13, c.Label114},
        {48, c.CheckBox14, c.Label115},  {49, c.CheckBox15, c.Label116}, {44, c.CheckBox207, c.Label158},
        {45, c.CheckBox208, c.Label290},
    };
    for (const auto& l : live) {
        SCOPED_TRACE(l.index);
        // While its box is unchecked the label shows dashes whatever the value. The box is
        // unchecked again at the end of each row, so every row starts from the same state.
        l.box->setChecked(false);
        reply(l.index, "-1234");
        EXPECT_EQ(l.label->Caption(), "-----");
        l.box->setChecked(true);
        reply(l.index, "-1234");
        EXPECT_EQ(l.label->Caption(), "-1234");
        l.box->setChecked(false);
    }
}

// Indices 7, 8, 17 and 18 each show in one label; every other index shows the same text in two
// labels.
TEST_F(PluginDispatchDisplayCases, TextRegistersShowInBothTheirLabels) {
    plugin::TChild& c = *child;
    const struct {
        int index;
        std::vector<platform::Label*> labels;
    } texts[] = {
        {7, {c.Label1}},
        {8, {c.Label2}},
        {9, {c.Label3, c.Label41}},
        {10, {c.Label4, c.Label46}},
        {11, {c.Label5, c.Label166}},
        {12, {c.Label6, c.Label167}},
        {13, {c.Label7, c.Label168}},
        {14, {c.Label8, c.Label169}},
        {15, {c.Label9, c.Label170}},
        {16, {c.Label10, c.Label171}},
        {17, {c.Label20}},
        {18, {c.Label30}},
        {19, {c.Label31, c.Label11}},
        {20, {c.Label32, c.Label21}},
        {21, {c.Label33, c.Label118}},
        {22, {c.Label34, c.Label131}},
        {23, {c.Label35, c.Label288}},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.index);
        const QString text = QStringLiteral("T%1").arg(t.index);
        reply(t.index, text);
        for (platform::Label* label : t.labels) EXPECT_EQ(label->Caption(), text);
    }
    // Line breaks are kept exactly as sent, including the "\n\r" order.
    reply(23, "Line 1\n\rLine 2");
    EXPECT_EQ(c.Label288->Caption(), "Line 1\n\rLine 2");
}

// Indices 11 to 16 carry names 1 to 6, and each is tried with its setpoint active and inactive.
// The caption is set either way; only Enabled follows SetpointActive.
TEST_F(PluginDispatchDisplayCases, SetpointNamesAreEnabledByTheirSetpointsSource) {
    platform::Label* names[] = {child->Label5, child->Label6, child->Label7,
                                child->Label8, child->Label9, child->Label10};
    platform::Label* setpointNames[] = {child->Label166, child->Label167, child->Label168,
                                        child->Label169, child->Label170, child->Label171};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n + 1);
        for (bool active : {false, true}) {
            child->SetpointActive[size_t(n)] = active;
            reply(11 + n, "Name");
            EXPECT_EQ(names[n]->Enabled(), active);
            EXPECT_EQ(setpointNames[n]->Enabled(), active);
            EXPECT_EQ(names[n]->Caption(), "Name");
            EXPECT_EQ(setpointNames[n]->Caption(), "Name");
        }
    }
}

// Each bit of 183 and 184 enables one label, and each bit of 195 shows one lamp, in the order of
// the arrays below.
TEST_F(PluginDispatchDisplayCases, ButtonsInputsAndLampsFollowTheirBits) {
    plugin::TChild& c = *child;
    platform::Label* buttons[] = {c.Label273, c.Label278, c.Label276, c.Label279,
                                  c.Label281, c.Label282, c.Label284};
    platform::Label* inputs[] = {c.Label89, c.Label90, c.Label91, c.Label92, c.Label98, c.Label99};
    platform::Image* lamps[] = {c.Image1, c.Image2, c.Image3, c.Image4, c.Image5, c.Image6};

    // 128 is bit 7 alone. It enables none of the seven buttons and checks CheckBox83.
    reply(183, "128");
    for (auto* l : buttons) EXPECT_FALSE(l->Enabled()) << l->Caption().toStdString();
    EXPECT_TRUE(c.CheckBox83->Checked());
    // 37 = 32 + 4 + 1, which sets bits 0, 2 and 5. Buttons 0, 2 and 5 are enabled, and with bit 7
    // clear CheckBox83 is unchecked.
    reply(183, "37");  // PROGRAM, UP, Function 1
    const bool buttonsOn[] = {true, false, true, false, false, true, false};
    for (int n = 0; n < 7; ++n) EXPECT_EQ(buttons[n]->Enabled(), buttonsOn[n]) << n;
    EXPECT_FALSE(c.CheckBox83->Checked());

    // 42 = 32 + 8 + 2, which sets bits 1, 3 and 5 and enables inputs 1, 3 and 5.
    reply(184, "42");  // LOCK, Digital 1, Digital 3
    const bool inputsOn[] = {false, true, false, true, false, true};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(inputs[n]->Enabled(), inputsOn[n]) << n;

    // 33 = 32 + 1: bit 0 lights Image1 and bit 5 lights Image6.
    reply(195, "33");  // the rightmost and leftmost lamps
    const bool lit[] = {true, false, false, false, false, true};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(lamps[n]->Visible(), lit[n]) << "Image" << n + 1;
    reply(195, "");
    for (int n = 0; n < 6; ++n) EXPECT_EQ(lamps[n]->Visible(), lit[n]) << "an empty value changes no lamp";
    // 12 = 8 + 4 lights Image3 and Image4 and turns Image1 and Image6 off, so each value replaces
    // the lamp state rather than adding to it.
    reply(195, "12");
    const bool lit12[] = {false, false, true, true, false, false};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(lamps[n]->Visible(), lit12[n]) << "Image" << n + 1;
    EXPECT_TRUE(host.sent.isEmpty());
}

// The combo shows the item for the value. For some rows the summary repeats that text; for 204 and
// 207 it shows the number itself.
TEST_F(PluginDispatchDisplayCases, SourcesSetTheirComboAndSummary) {
    plugin::TChild& c = *child;
    const struct {
        int index;
        platform::ComboBox* combo;
        platform::Label* summary;
        QString value;
        QString comboText;
        QString summaryText;
    } sources[] = {
        {202, c.ComboBox2, c.Label490, "255", "Primary Display", "Primary Display"},
        {203, c.ComboBox92, c.Label511, "0", "OFF", "OFF"},
        {204, c.ComboBox60, c.Label508, "7", "Setpoint 2", "7"},
        {205, c.ComboBox86, c.Label505, "254", "Result", "Result"},
        {206, c.ComboBox9, c.Label502, "250", "Channel 4", "Channel 4"},
        {207, c.ComboBox10, c.Label629, "120", "Register: 120", "120"},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.index);
        reply(s.index, s.value);
        EXPECT_EQ(s.combo->Text(), s.comboText);
        EXPECT_EQ(s.summary->Caption(), s.summaryText);
    }
    EXPECT_TRUE(host.sent.isEmpty());
}

// copy is set only for the bits whose page box also has a copy in the matrix; for the other bits
// it is null.
TEST_F(PluginDispatchDisplayCases, AccessMatrixBoxesFollowTheirBits) {
    plugin::TChild& c = *child;
    const struct {
        int index;
        int bit;
        platform::CheckBox* box;
        platform::CheckBox* copy;  // the matrix box that copies a page box
    } bits[] = {
        {737, 2, c.CheckBox130, nullptr},      {737, 3, c.CheckBox119, nullptr},
        {737, 4, c.CheckBox120, nullptr},      {737, 8, c.CheckBox124, nullptr},
        {737, 13, c.CheckBox129, nullptr},     {738, 0, c.CheckBox118, nullptr},
        {738, 7, c.CheckBox100, nullptr},      {738, 8, c.CheckBox101, nullptr},
        {738, 12, c.CheckBox105, nullptr},     {739, 0, c.CheckBox113, nullptr},
        {739, 1, c.CheckBox115, nullptr},      {739, 2, c.CheckBox117, nullptr},
        {739, 3, c.CheckBox99, nullptr},       {739, 4, c.CheckBox4, c.CheckBox97},
        {739, 5, c.CheckBox21, c.CheckBox93},  {739, 6, c.CheckBox17, c.CheckBox95},
        {739, 8, c.CheckBox112, nullptr},      {739, 9, c.CheckBox114, nullptr},
        {739, 10, c.CheckBox116, nullptr},     {739, 11, c.CheckBox98, nullptr},
        {739, 12, c.CheckBox3, c.CheckBox96},  {739, 13, c.CheckBox11, c.CheckBox18},
        {739, 14, c.CheckBox16, c.CheckBox94},
    };
    for (const auto& b : bits) {
        SCOPED_TRACE(testing::Message() << b.index << " bit " << b.bit);
        // A value with only this bit set must check the box and its copy.
        reply(b.index, QString::number(1 << b.bit));
        EXPECT_TRUE(b.box->Checked());
        if (b.copy) {
            EXPECT_TRUE(b.copy->Checked());
        }
        // The 15-bit complement sets every other bit, so the box must read its own bit alone. For
        // bit 2 the value is 0x7FFF & ~4 = 32763.
        reply(b.index, QString::number(0x7FFF & ~(1 << b.bit)));
        EXPECT_FALSE(b.box->Checked());
        if (b.copy) {
            EXPECT_FALSE(b.copy->Checked());
        }
    }
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginDispatchDisplayCases, SetpointValueEditableOnlyForASetpointWithASource) {
    platform::CheckBox* boxes[] = {child->CheckBox106, child->CheckBox107, child->CheckBox108,
                                   child->CheckBox109, child->CheckBox110, child->CheckBox111};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n + 1);
        child->SetpointActive[size_t(n)] = false;
        // 2 << n is bit n + 1 of register 738, the bit of CheckBox106 + n. It checks the box only
        // while that setpoint is active.
        reply(738, QString::number(2 << n));
        EXPECT_FALSE(boxes[n]->Checked());
        child->SetpointActive[size_t(n)] = true;
        reply(738, QString::number(2 << n));
        EXPECT_TRUE(boxes[n]->Checked());
    }
}

// While Updating is set, access matrix replies are not shown, but format replies still are.
TEST_F(PluginDispatchDisplayCases, AccessMatrixIsNotShownWhileAHandlerUpdates) {
    child->Updating = true;
    reply(737, "4");
    EXPECT_FALSE(child->CheckBox130->Checked());
    reply(231, "106");
    EXPECT_EQ(child->ComboBox5->ItemIndex(), 1) << "the format cases show regardless";
    child->Updating = false;
    reply(737, "4");
    EXPECT_TRUE(child->CheckBox130->Checked());
}

}  // namespace
