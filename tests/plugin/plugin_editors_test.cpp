// The in-place editors: a double click lays an editor over a value label with its text; the
// numeric editor writes when it loses the focus, the text, time and print-string editors
// only on Enter; opening another editor abandons the open one without writing.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginEditors : public ChildTest {
  protected:
    platform::ScopedScriptedDialogs dialogs;

    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
        for (int index : {238, 239, 240, 241, 242, 243, 244, 258}) receive(QStringLiteral("%1*0").arg(index));
        host.sent.clear();
    }

    // A user's double click on a label of the page shown.
    void doubleClick(platform::Label* label, const QString& caption = QString()) {
        if (!caption.isNull()) label->setCaption(caption);
        showPageOf(label);
        label->DblClick();
    }

    // The focus goes to another control of the window, as a click elsewhere would.
    void clickElsewhere() {
        showPageOf(child->Edit7);
        child->SelectNext();
    }

    int xWidth() const { return QFontMetrics(child->Font()).horizontalAdvance('X'); }
};

TEST_F(PluginEditors, NumericEditorLiesOverTheLabelWithItsText) {
    // Setpoint 2's value; its source is channel 1, whose trailing character is "C".
    child->SetSourceCombo(child->ComboBox33, "253");
    receive("239*67");
    platform::Label* label = child->Label172;
    doubleClick(label, "12.50C");
    platform::Edit* editor = child->Edit7;
    EXPECT_TRUE(editor->Visible());
    EXPECT_FALSE(label->Visible());
    EXPECT_EQ(editor->Parent(), label->Parent());
    EXPECT_EQ(editor->Text(), "12.50C");
    EXPECT_EQ(editor->Tag(), 67);
    EXPECT_EQ(editor->MaxLength(), 5 + 3) << "display digits + 1, + 1 for the character, + 1 for the point";
    EXPECT_EQ(editor->Width(), xWidth() * 9);
    EXPECT_EQ(editor->Left(), label->Left());
    EXPECT_EQ(editor->Top(), label->Top());
    EXPECT_EQ(editor->Height(), label->Height());
    EXPECT_EQ(editor->Font(), label->Font());
    EXPECT_EQ(child->ActiveControl(), editor);
    EXPECT_EQ(child->EditedLabel, label);

    // Delete cannot remove the trailing character, nor the digit just before it.
    editor->setSelStart(6);
    editor->typeKey(platform::Key::Delete, 0);
    editor->setSelStart(5);
    editor->typeKey(platform::Key::Delete, 0);
    EXPECT_EQ(editor->Text(), "12.50C");
    editor->setSelStart(2);
    editor->typeKey(platform::Key::Delete, 0);
    EXPECT_EQ(editor->Text(), "1250C");

    // A right-justified label keeps its right edge.
    child->SelectNext();
    host.sent.clear();
    child->Label71->setAlignment(platform::Alignment::Right);
    doubleClick(child->Label71, "12");
    EXPECT_EQ(editor->Left() + editor->Width(), child->Label71->Left() + child->Label71->Width());
}

TEST_F(PluginEditors, NumericEditorWritesWhenItLosesTheFocus) {
    doubleClick(child->Label156, "1.00");
    child->Edit7->typeText("-12.34");
    EXPECT_TRUE(host.sent.isEmpty());
    clickElsewhere();
    EXPECT_EQ(host.sent, QStringList({"SW27,-12.34*", "SR27*"}));
    EXPECT_FALSE(child->Edit7->Visible());
    EXPECT_TRUE(child->Label156->Visible());
    EXPECT_EQ(child->Label156->Caption(), "1.00") << "the read-back shows the meter's value";

    // Enter moves the focus on, which writes.
    host.sent.clear();
    doubleClick(child->Label71, "3");
    child->Edit7->typeText("42");
    child->Edit7->typeKey(platform::Key::Return, '\r');
    EXPECT_NE(child->ActiveControl(), child->Edit7);
    EXPECT_FALSE(child->Edit7->Visible());
    EXPECT_EQ(host.sent, QStringList({"SW28,42*", "SR28*"}));
}

TEST_F(PluginEditors, OpeningAnotherEditorAbandonsTheOpenOne) {
    int exits = 0;
    doubleClick(child->Label156, "1.00");
    const auto limit = child->Edit7->OnExit;
    child->Edit7->OnExit = [&](platform::Component* s) {
        ++exits;
        limit(s);
    };
    child->Edit7->typeText("7");
    doubleClick(child->Label71, "2");  // another value: the first edit is dropped
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(child->Label156->Visible());
    EXPECT_FALSE(child->Label71->Visible());
    EXPECT_EQ(child->Edit7->Text(), "2");

    child->Edit7->typeText("9");
    doubleClick(child->Label5, "Setpt_1");  // the text editor
    child->Edit7->typeText("AB");
    doubleClick(child->Label183, "12.3");  // the time editor
    EXPECT_FALSE(child->Edit7->Visible());
    EXPECT_TRUE(child->Label5->Visible());
    EXPECT_EQ(child->Label5->Caption(), "Setpt_1");
    child->MaskEdit1->typeText("1");
    doubleClick(child->Label288, "Print String");  // the print-string memo
    EXPECT_FALSE(child->MaskEdit1->Visible());
    EXPECT_TRUE(child->Label183->Visible());
    EXPECT_EQ(child->Label183->Caption(), "12.3");
    child->Memo6->typeText("X");
    doubleClick(child->Label71);
    EXPECT_FALSE(child->Memo6->Visible());
    EXPECT_TRUE(child->Label288->Visible());
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(child->ActiveControl(), child->Edit7);
}

// Only the label under an editor that is open comes back: a label hidden since its edit stays
// hidden when another editor opens.
TEST_F(PluginEditors, AClosedEditorsLabelIsLeftAsItIs) {
    doubleClick(child->Label47, "10");
    clickElsewhere();
    child->Label47->Hide();  // the channel is no counter any more
    doubleClick(child->Label71, "1");
    EXPECT_FALSE(child->Label47->Visible());
    // The edit goes to the label under the editor, which is the window's edited label, also
    // when replies were shown meanwhile (their cases keep their labels to themselves).
    EXPECT_EQ(child->EditedLabel, child->Label71);
    for (const char* reply : {"238*2", "239*3", "240*1"}) child->ReceiveReply(QString::fromLatin1(reply));
    EXPECT_EQ(child->EditedLabel, child->Label71);
    host.sent.clear();
    child->Edit7->typeText("2");
    clickElsewhere();
    EXPECT_EQ(host.sent, QStringList({"SW28,2*", "SR28*"}));
}

TEST_F(PluginEditors, TextEditorWritesOnEnterOnly) {
    child->DisplayDigits = 6;
    doubleClick(child->Label5, "Setpt_1");
    platform::Edit* editor = child->Edit7;
    EXPECT_EQ(editor->Text(), "Setpt_1");
    EXPECT_EQ(editor->MaxLength(), 6);
    EXPECT_EQ(editor->Width(), 80);
    EXPECT_EQ(editor->SelLength(), 7) << "the whole text is selected";
    editor->typeText("ABCDEFGH");
    EXPECT_EQ(editor->Text(), "ABCDEF") << "no more than the display's digits";
    editor->typeKey(platform::Key::Back, '\b');
    editor->typeKey(platform::Key::Back, '\b');
    // Escape closes it without writing; the label keeps its text.
    editor->typeKey(platform::Key::Escape, 27);
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(child->Label5->Visible());
    EXPECT_EQ(child->Label5->Caption(), "Setpt_1");
    EXPECT_TRUE(host.sent.isEmpty());
    doubleClick(child->Label5);
    ASSERT_TRUE(editor->Visible());
    editor->typeText("ABCD");
    EXPECT_TRUE(host.sent.isEmpty());
    editor->typeKey(platform::Key::Return, '\r');
    EXPECT_EQ(host.sent, QStringList({"SWL,  ABCD*", "SRL*"}));
    EXPECT_EQ(child->Label5->Caption(), "  ABCD");
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(child->Label5->Visible());
    EXPECT_NE(child->ActiveControl(), editor);
    EXPECT_NE(child->ActiveControl(), nullptr) << "the focus moved on";

    // Leaving it any other way writes nothing.
    host.sent.clear();
    doubleClick(child->Label41, "Totaliser1");
    editor->typeText("TOT");
    clickElsewhere();
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(child->Label41->Caption(), "Totaliser1");

    // An empty name is not written; the editor stays.
    doubleClick(child->Label20, "Over");
    editor->typeKey(platform::Key::Back, '\b');
    editor->typeKey(platform::Key::Return, '\r');
    EXPECT_TRUE(editor->Visible());
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginEditors, TextThatWouldSplitTheCommandIsRefused) {
    const int beeps = platform::beepCount();
    doubleClick(child->Label1, "Peak");
    child->Edit7->typeText("A*B");
    child->Edit7->typeKey(platform::Key::Return, '\r');
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(child->Edit7->Visible()) << "stays open to be put right";
    child->Edit7->setText("A\tB");  // pasted
    child->Edit7->typeKey(platform::Key::Return, '\r');
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(platform::beepCount(), beeps + 2);
    EXPECT_EQ(child->Label1->Caption(), "Peak");
    child->Edit7->setText("AB");
    child->Edit7->typeKey(platform::Key::Return, '\r');
    EXPECT_EQ(host.sent, QStringList({"SWH,   AB*", "SRH*"}));
}

// A comma in a typed text would shift the cells of a saved configuration file, and a character
// no single byte holds would reach the meter as "?": the text is refused with a box that says
// why, nothing is sent and the editor stays open.
TEST_F(PluginEditors, TextWithACommaOrACharacterBeyondOneByteIsRefusedWithAMessage) {
    const QString comma = "A text cannot hold a comma (\",\"): a configuration file could not keep it.";
    const auto oneByte = [](const char* c) {
        return QStringLiteral(
                   "A text cannot hold the character \"%1\": the meter keeps only characters of one "
                   "byte.")
            .arg(QString::fromUtf8(c));
    };
    struct Case {
        platform::Label* label;
        platform::WinControl* editor;
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {child->Label1, child->Edit7, "A,B", comma},
        {child->Label35, child->Memo6, "Tank,1", comma},
        {child->Label5, child->Edit7, QStringLiteral("P\u20AC1"), oneByte("\u20AC")},
        {child->Label35, child->Memo6, QStringLiteral("5 \u2103"), oneByte("\u2103")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs->messages.clear();
        doubleClick(c.label, "Old");
        if (auto* edit = dynamic_cast<platform::Edit*>(c.editor)) {
            edit->setText(c.typed);
            edit->typeKey(platform::Key::Return, '\r');
        } else {
            auto* memo = static_cast<platform::Memo*>(c.editor);
            memo->setText(c.typed);
            memo->typeKey(platform::Key::Return, '\r');
        }
        EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
        EXPECT_TRUE(c.editor->Visible()) << "stays open to be put right";
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, c.message);
        EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
        EXPECT_EQ(c.label->Caption(), "Old");
        clickElsewhere();
    }
}

// The edited number takes the decimals of the value the label showed when the editor opened:
// a reply shown in the label meanwhile (another value of the register) does not change the
// edit.
TEST_F(PluginEditors, AReplyShownUnderTheOpenEditorLeavesItsDecimals) {
    receive("59*12.34");  // the result's offset, shown as the meter sends it
    platform::Label* label = child->Label156;
    ASSERT_EQ(label->Caption(), "12.34");
    doubleClick(label);
    ASSERT_TRUE(child->Edit7->Visible());
    receive("59*1234");
    ASSERT_EQ(label->Caption(), "1234");
    host.sent.clear();
    child->Edit7->setText("5.5");
    clickElsewhere();
    EXPECT_EQ(host.sent, QStringList({"SW27,5.50*", "SR27*"}));
}

TEST_F(PluginEditors, TimeEditor) {
    platform::Label* label = child->Label183;
    doubleClick(label, "12.3");
    platform::MaskEdit* editor = child->MaskEdit1;
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->Text(), "0:00:12.3");
    EXPECT_EQ(editor->Left() + editor->Width(), label->Left() + label->Width()) << "always right-aligned";
    editor->typeKey(platform::Key::Back, '\b');
    editor->typeKey(platform::Key::Delete, 0);
    EXPECT_EQ(editor->Text(), "0:00:12.3") << "the mask keeps its layout";
    editor->setSelStart(0);
    editor->typeText("001000");
    EXPECT_EQ(editor->Text(), "0:01:00.0");
    editor->typeKey(platform::Key::Return, '\r');
    EXPECT_EQ(host.sent, QStringList({"SW71,600*", "SR71*"}));
    EXPECT_EQ(label->Caption(), "600");
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(label->Visible());

    // A caption in the time layout opens as that time; blanks count as zeros.
    host.sent.clear();
    doubleClick(child->Label165, "1:02:03.4");
    EXPECT_EQ(editor->Text(), "1:02:03.4");
    editor->setText(" :  :05. ");
    editor->typeKey(platform::Key::Return, '\r');
    EXPECT_EQ(host.sent, QStringList({"SW77,50*", "SR77*"}));

    // The caption's value is what opens, whatever it is; a caption that is no time opens
    // empty.
    struct Opening {
        const char* caption;
        const char* shown;
    };
    const Opening openings[] = {
        {"99999", "2:46:39.9"},     {"65535", "1:49:13.5"},     {"70000", "1:56:40.0"},
        {"0", "0:00:00.0"},         {"8:88:88.8", "8:88:88.8"}, {"9:59:59.9", "9:59:59.9"},
        {"0:75:00.0", "0:75:00.0"}, {"1:02", " :  :  . "},      {"---", " :  :  . "},
    };
    for (const Opening& o : openings) {
        doubleClick(child->Label186, o.caption);
        EXPECT_EQ(editor->Text(), o.shown) << o.caption;
    }

    // Enter writes what the time comes to in tenths, minutes or seconds of 60 and more too.
    struct Written {
        const char* typed;
        QStringList sent;
    };
    const Written writes[] = {
        {"0:60:00.0", {"SW74,36000*", "SR74*"}},
        {"0:00:75.0", {"SW74,750*", "SR74*"}},
        {"0:99:99.9", {"SW74,60399*", "SR74*"}},
        {"1:49:13.5", {"SW74,65535*", "SR74*"}},
    };
    for (const Written& w : writes) {
        host.sent.clear();
        doubleClick(child->Label186, "8:88:88.8");
        editor->setText(w.typed);
        editor->typeKey(platform::Key::Return, '\r');
        EXPECT_EQ(host.sent, w.sent) << w.typed;
        EXPECT_FALSE(editor->Visible()) << w.typed;
    }

    // A time longer than the register keeps is refused with a box that says why, and stays
    // in the editor to be corrected.
    for (const char* refused : {"8:88:88.8", "1:49:13.6", "2:46:39.9"}) {
        host.sent.clear();
        dialogs->messages.clear();
        doubleClick(child->Label186, "8:88:88.8");
        editor->setText(refused);
        editor->typeKey(platform::Key::Return, '\r');
        EXPECT_TRUE(host.sent.isEmpty()) << refused;
        EXPECT_TRUE(editor->Visible()) << refused;
        EXPECT_EQ(child->Label186->Caption(), "8:88:88.8");
        ASSERT_EQ(dialogs->messages.size(), 1u) << refused;
        EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("A delay time can be at most 1:49:13.5."));
        EXPECT_EQ(dialogs->messages[0].buttons, platform::Buttons::OK);
    }

    // Leaving it writes nothing.
    host.sent.clear();
    doubleClick(child->Label184, "8:88:88.8");
    editor->setSelStart(0);
    editor->typeText("1");
    clickElsewhere();
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(child->Label184->Caption(), "8:88:88.8");
}

TEST_F(PluginEditors, PrintStringMemo) {
    platform::Label* label = child->Label35;
    // As the reply intake keeps a line break of a text register: LF CR.
    doubleClick(label, "Quarnel Corvane\n\rLevel report");
    platform::Memo* memo = child->Memo6;
    EXPECT_TRUE(memo->Visible());
    EXPECT_EQ(memo->Lines(), QStringList({"Quarnel Corvane", "Level report"}));
    EXPECT_EQ(memo->Width(), 250);
    EXPECT_EQ(memo->Height(), 160);
    EXPECT_EQ(memo->Left(), label->Left());
    EXPECT_EQ(memo->Top(), label->Top());

    memo->clear();
    memo->typeText("AB");
    memo->typeKey(platform::Key::Return, '\n', platform::Shift::Ctrl);  // Ctrl-Enter breaks the line
    memo->typeText("CD");
    EXPECT_TRUE(host.sent.isEmpty());
    memo->typeKey(platform::Key::Return, '\r');
    EXPECT_EQ(host.sent, QStringList({"SWX,AB\r\nCD*", "SRX*"}));
    EXPECT_EQ(label->Caption(), "AB\r\nCD");
    EXPECT_FALSE(memo->Visible());
    EXPECT_TRUE(label->Visible());

    // A "*" would end the command early: refused, the memo stays open.
    host.sent.clear();
    doubleClick(child->Label288, "Print String");
    memo->clear();
    memo->typeText("5*2");
    memo->typeKey(platform::Key::Return, '\r');
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(memo->Visible());
    clickElsewhere();
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_FALSE(memo->Visible());
    EXPECT_EQ(child->Label288->Caption(), "Print String");

    // Series M's memo is narrower.
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.printStringEditorWidth = 240;
    open(profile);
    doubleClick(child->Label288, "x");
    EXPECT_EQ(child->Memo6->Width(), 240);
}

TEST_F(PluginEditors, AccessMatrixBoxesShowTheFocus) {
    showPageOf(child->CheckBox119);
    const QColor face = child->CheckBox120->Color();
    ASSERT_TRUE(child->setActiveControl(child->CheckBox119));
    EXPECT_EQ(child->ActiveCheckBox, child->CheckBox119);
    EXPECT_EQ(child->CheckBox119->Color(), QColor(0x00, 0x78, 0xd7));
    ASSERT_TRUE(child->setActiveControl(child->CheckBox120));
    EXPECT_EQ(child->ActiveCheckBox, child->CheckBox120);
    EXPECT_EQ(child->CheckBox119->Color(), QColor(0xf0, 0xf0, 0xf0));
    EXPECT_NE(child->CheckBox120->Color(), face);
}

TEST_F(PluginEditors, EnterInATrailingCharacterEditMovesOn) {
    int exits = 0;
    child->Edit11->OnExit = [&](platform::Component*) { ++exits; };
    showPageOf(child->Edit11);
    ASSERT_TRUE(child->setActiveControl(child->Edit11));
    child->Edit11->typeText("C");
    child->Edit11->typeKey(platform::Key::Return, '\r');
    EXPECT_NE(child->ActiveControl(), child->Edit11);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(child->Edit11->Text(), "C");
}

}  // namespace
