// Controls: typing into edits, mask edits, memos and combos (through typeKey and through
// real Qt key events), the key handlers' right to discard, and focus through the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/form.h"

using namespace platform;

namespace {
void sendKey(QWidget* w, Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}
}  // namespace

TEST(ControlsKeys, EditTypingSelectionMaxLengthAndDeletion) {
    struct Case {
        const char* name;
        const char* text;
        int selStart, selLength, maxLength;
        unsigned short key;
        char ch;
        const char* want;
        int caret;
    };
    const Case cases[] = {
        {"insert at caret", "1234", 2, 0, 0, '9', '9', "12934", 3},
        {"replace selection", "12.50", 0, 5, 6, '7', '7', "7", 1},
        {"maximum length refuses", "123", 3, 0, 3, '4', '4', "123", 3},
        {"a selection makes room", "123", 1, 1, 3, '4', '4', "143", 2},
        {"backspace", "123", 2, 0, 0, Key::Back, '\b', "13", 1},
        {"backspace at start", "123", 0, 0, 0, Key::Back, '\b', "123", 0},
        {"delete key", "123", 1, 0, 0, Key::Delete, 0, "13", 1},
        {"delete selection", "12.5C", 1, 3, 0, Key::Delete, 0, "1C", 1},
        {"enter inserts nothing", "12", 2, 0, 0, Key::Return, '\r', "12", 2},
        {"backwards selection", "12C", 3, -1, 0, 'X', 'X', "12X", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit;
        edit.setText(c.text);
        edit.setMaxLength(c.maxLength);
        edit.setSelStart(c.selStart);
        edit.setSelLength(c.selLength);
        int changes = 0;
        edit.OnChange = [&](Component*) { ++changes; };
        edit.typeKey(c.key, c.ch);
        EXPECT_EQ(edit.Text(), QString(c.want));
        EXPECT_EQ(edit.SelStart(), c.caret);
        EXPECT_EQ(changes, QString(c.want) == QString(c.text) ? 0 : 1);
    }
}

TEST(ControlsKeys, HandlersRunInOrderAndMayDiscard) {
    Edit edit;
    std::vector<std::string> order;
    edit.OnKeyDown = [&](Component*, unsigned short& key, unsigned) {
        order.push_back("down " + std::to_string(key));
        if (key == Key::Delete) key = 0;  // protect the text from Delete
    };
    edit.OnKeyPress = [&](Component*, char& ch) {
        order.push_back(std::string("press ") + ch);
        if (ch == 'x')
            ch = 0;  // refused
        else if (ch == ',')
            ch = '.';  // replaced
    };
    edit.OnKeyUp = [&](Component*, unsigned short& key, unsigned) {
        order.push_back("up " + std::to_string(key));
    };
    edit.typeText("1x,5");
    EXPECT_EQ(edit.Text(), QString("1.5"));
    edit.setSelStart(0);
    edit.typeKey(Key::Delete, 0);
    EXPECT_EQ(edit.Text(), QString("1.5"));
    EXPECT_EQ(order.front(), "down 49");
    EXPECT_EQ(order[1], "press 1");
    EXPECT_EQ(order[2], "up 49");
    EXPECT_EQ(order.back(), "up 46");  // the key's release is seen even when discarded
    EXPECT_EQ(std::count(order.begin(), order.end(), "press x"), 1);
}

TEST(ControlsKeys, RealKeyEventsTakeTheSameRoad) {
    Edit edit;
    std::vector<char> pressed;
    edit.OnKeyPress = [&](Component*, char& ch) {
        pressed.push_back(ch);
        if (ch == 'a') ch = 0;
    };
    QWidget* w = edit.widget();
    sendKey(w, Qt::Key_1, "1");
    sendKey(w, Qt::Key_A, "a");  // discarded by the handler: not inserted
    sendKey(w, Qt::Key_Period, ".");
    sendKey(w, Qt::Key_5, "5");
    sendKey(w, Qt::Key_Return, "\r");
    EXPECT_EQ(edit.Text(), QString("1.5"));
    EXPECT_EQ(pressed, (std::vector<char>{'1', 'a', '.', '5', '\r'}));  // Enter is '\r'

    // '.' is not the Delete key: a handler trapping Delete lets it through.
    unsigned short lastKey = 0;
    edit.OnKeyDown = [&](Component*, unsigned short& key, unsigned) {
        lastKey = key;
        if (key == Key::Delete) key = 0;
    };
    sendKey(w, Qt::Key_Period, ".");
    EXPECT_EQ(lastKey, 190);
    EXPECT_EQ(edit.Text(), QString("1.5."));
    edit.setSelStart(0);
    sendKey(w, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), QString("1.5."));
    edit.OnKeyDown = nullptr;
    sendKey(w, Qt::Key_Delete);
    EXPECT_EQ(edit.Text(), QString(".5."));
}

TEST(ControlsKeys, MaskEditOverwritesDigitsAndKeepsLiterals) {
    MaskEdit edit;
    edit.setEditMask("!0:00:00.0;1;");
    edit.setMaxLength(9);
    EXPECT_EQ(edit.Text(), QString(" :  :  . "));
    edit.setText("0:00:12.3");
    edit.SelectAll();
    edit.typeText("0:01:00.0");  // typing over the selection, the literals skipped or typed
    EXPECT_EQ(edit.Text(), QString("0:01:00.0"));

    edit.setSelStart(2);
    edit.typeText("5x");  // a letter is refused in a digit position
    EXPECT_EQ(edit.Text(), QString("0:51:00.0"));
    edit.setSelStart(6);
    edit.typeText("4");  // caret on the literal ':' goes on to the next digit
    EXPECT_EQ(edit.Text(), QString("0:51:04.0"));
    edit.setSelStart(9);
    edit.typeText("7");  // past the end: refused
    EXPECT_EQ(edit.Text(), QString("0:51:04.0"));

    edit.setSelStart(3);
    edit.typeKey(Key::Back, '\b');  // backspace blanks the digit before
    EXPECT_EQ(edit.Text(), QString("0: 1:04.0"));
    edit.setSelStart(4);
    edit.typeKey(Key::Delete, 0);  // Delete on a literal blanks the next digit
    EXPECT_EQ(edit.Text(), QString("0: 1: 4.0"));
}

TEST(ControlsKeys, MemoReturnsLineBreaksAndMaxLength) {
    struct Case {
        const char* name;
        bool wantReturns;
        int maxLength;
        const char* typed;  // '\r' Enter, '\n' Ctrl+Enter
        const char* want;
    };
    const Case cases[] = {
        {"enter breaks the line", true, 0, "AB\rCD", "AB\r\nCD"},
        {"enter ignored without WantReturns", false, 0, "AB\rCD", "ABCD"},
        {"ctrl-enter always breaks", false, 0, "AB\nCD", "AB\r\nCD"},
        {"maximum length counts CR LF", false, 5, "AB\nCDE", "AB\r\nC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Memo memo;
        memo.setWantReturns(c.wantReturns);
        memo.setMaxLength(c.maxLength);
        for (const char* p = c.typed; *p; ++p) {
            if (*p == '\n')
                memo.typeKey(Key::Return, '\n', Shift::Ctrl);
            else
                memo.typeKey(*p == '\r' ? Key::Return : static_cast<unsigned short>(*p), *p);
        }
        EXPECT_EQ(memo.Text(), QString(c.want));
    }

    // The print-string handler sees Enter as '\r' and may take it.
    Memo memo;
    memo.setWantReturns(false);
    memo.setText(QString("AB\r\nCD"));
    EXPECT_EQ(memo.Lines(), (QStringList{"AB", "CD"}));
    int enters = 0;
    memo.OnKeyPress = [&](Component*, char& ch) {
        if (ch == '\r') {
            ++enters;
            ch = 0;
        }
    };
    sendKey(memo.widget(), Qt::Key_Return, "\r");
    sendKey(memo.widget(), Qt::Key_Return, "\r", Qt::ControlModifier);  // Ctrl-Enter is no Enter
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(memo.Lines().size(), 3);
}

TEST(ControlsKeys, MemoLinesAsAdded) {
    Memo memo;
    int changes = 0;
    memo.OnChange = [&](Component*) { ++changes; };
    memo.addLine("Tank 3");
    memo.addLine("Pump");
    EXPECT_EQ(memo.Lines(), (QStringList{"Tank 3", "Pump"}));
    EXPECT_EQ(memo.Text(), QString("Tank 3\r\nPump\r\n"));
    EXPECT_EQ(changes, 2);
    memo.clear();
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_EQ(changes, 3);
}

TEST(ControlsKeys, EditableComboTypingRaisesChange) {
    ComboBox combo;
    combo.setItems({"Primary Display", "Register: "});
    combo.setMaxLength(13);
    int changes = 0;
    combo.OnChange = [&](Component*) { ++changes; };
    combo.userSelect(1);
    EXPECT_EQ(changes, 1);
    auto* le = static_cast<QComboBox*>(combo.widget())->lineEdit();
    le->setCursorPosition(10);
    combo.typeText("3000");
    EXPECT_EQ(combo.Text(), QString("Register: 300"));  // 13 characters at most
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(changes, 4);
    combo.OnKeyPress = [](Component*, char& ch) {
        if (ch < '0' || ch > '9') ch = 0;
    };
    sendKey(le, Qt::Key_Backspace, "\b");  // Backspace is a character (8): this filter drops it
    EXPECT_EQ(combo.Text(), QString("Register: 300"));

    // Switching the style back and forth leaves one change per user edit.
    combo.setItemIndex(1);
    combo.setStyle(ComboBox::DropDownList);
    EXPECT_EQ(combo.Text(), QString("Register: "));
    combo.setStyle(ComboBox::DropDown);
    combo.OnKeyPress = nullptr;
    const int before = changes;
    auto* line = static_cast<QComboBox*>(combo.widget())->lineEdit();
    line->setCursorPosition(int(line->text().size()));
    sendKey(line, Qt::Key_Backspace, "\b");
    EXPECT_EQ(combo.Text(), QString("Register:"));
    EXPECT_EQ(changes, before + 1);
    // Qt's own edits (a paste) are the user's too, once each however often the style was set.
    combo.setStyle(ComboBox::DropDown);
    QGuiApplication::clipboard()->setText(" 7");
    sendKey(line, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
    EXPECT_EQ(combo.Text(), QString("Register: 7"));
    EXPECT_EQ(changes, before + 2);
}

TEST(ControlsKeys, ComboSelectionPlacesWhatTypingReplaces) {
    ComboBox combo;
    combo.setItems({"Primary Display", "Register: "});
    int changes = 0;
    combo.OnChange = [&](Component*) { ++changes; };
    combo.setText("Register: 1234");

    struct Case {
        int start, length;
        int selStart, selLength;
        const char* typed;
        const char* after;
    };
    const Case cases[] = {
        {10, 5, 10, 4, "7", "Register: 7"},      // the number, the length kept within the text
        {3, 0, 3, 0, "X", "RegXister: 1234"},    // a caret alone inserts
        {-4, 3, 0, 3, "a", "aister: 1234"},      // a start before the text is its start
        {40, 2, 14, 0, "5", "Register: 12345"},  // a start past the end is the end
    };
    for (const Case& c : cases) {
        combo.setText("Register: 1234");
        changes = 0;
        combo.setSelection(c.start, c.length);
        EXPECT_EQ(combo.SelStart(), c.selStart) << c.typed;
        EXPECT_EQ(combo.SelLength(), c.selLength) << c.typed;
        EXPECT_EQ(changes, 0) << "placing the selection changes nothing";
        combo.typeText(c.typed);
        EXPECT_EQ(combo.Text(), QString(c.after));
    }

    // A list-only combo has no caret.
    combo.setStyle(ComboBox::DropDownList);
    combo.setItemIndex(0);
    combo.setSelection(2, 3);
    EXPECT_EQ(combo.SelStart(), 0);
    EXPECT_EQ(combo.SelLength(), 0);
}

TEST(ControlsKeys, ComboMaxLengthLimitsTypingOnlyNotChosenItems) {
    // The maximum length is for what the user types; an item longer than it, chosen from
    // the list or set from code, shows whole.
    ComboBox combo;
    combo.setItems({"Primary Display", "Register: "});
    combo.setMaxLength(13);
    auto* le = static_cast<QComboBox*>(combo.widget())->lineEdit();
    combo.setItemIndex(0);
    EXPECT_EQ(le->text(), QString("Primary Display"));
    combo.userSelect(0);
    EXPECT_EQ(le->text(), QString("Primary Display"));
    combo.setText("Primary Display");
    EXPECT_EQ(combo.Text(), QString("Primary Display"));
    // Real typing through Qt stops at the limit.
    combo.setText("Register: 12");
    le->setCursorPosition(int(le->text().size()));
    sendKey(le, Qt::Key_3, "3");
    sendKey(le, Qt::Key_4, "4");
    EXPECT_EQ(combo.Text(), QString("Register: 123"));
}

TEST(ControlsFocus, SetFocusEnterExitAndSilentHideOrMove) {
    Form form("TFocus");
    Panel page1, page2;
    page1.setParent(&form);
    page2.setParent(&form);
    Edit editor, other;
    editor.setParent(&page1);
    other.setParent(&page1);
    std::vector<std::string> log;
    editor.OnEnter = [&](Component*) { log.push_back("enter editor"); };
    editor.OnExit = [&](Component*) { log.push_back("exit editor"); };
    other.OnEnter = [&](Component*) { log.push_back("enter other"); };

    editor.setText("12.50");
    editor.SetFocus();
    EXPECT_TRUE(editor.Focused());
    EXPECT_EQ(editor.SelLength(), 5);  // entering an edit selects its text
    other.SetFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"enter editor", "exit editor", "enter other"}));
    EXPECT_FALSE(editor.Focused());

    // Hiding the focused editor: no exit event.
    log.clear();
    editor.SetFocus();
    editor.Hide();
    EXPECT_FALSE(editor.Focused());
    EXPECT_EQ(form.ActiveControl(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"enter editor"}));

    // Moving the focused editor onto another parent: no exit event either.
    editor.Show();
    log.clear();
    editor.SetFocus();
    editor.setParent(&page2);
    EXPECT_EQ(form.ActiveControl(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"enter editor"}));

    // Hiding a container around the focused control drops it too.
    other.SetFocus();
    page1.Hide();
    EXPECT_EQ(form.ActiveControl(), nullptr);
    EXPECT_FALSE(other.CanFocus());
    other.SetFocus();
    EXPECT_FALSE(other.Focused());
}
