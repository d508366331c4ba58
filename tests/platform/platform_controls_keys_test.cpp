// Controls: keys reach a control through typeKey and through real Qt key events alike, key
// handlers run in order and may discard, and focus moves through the form. Typing into each
// kind of control is tested beside it (platform_controls_<kind>_test.cpp).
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
#include "platform_controls_support.h"

using namespace platform;

using namespace platformtest;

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
