// Edits and mask edits: typing, selection, maximum length, deletion, the mask's literals.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <functional>
#include <memory>
#include <optional>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform_controls_support.h"

using namespace platform;
using namespace platformtest;

TEST(ControlsKeys, EditTypingSelectionMaxLengthAndDeletion) {
    // Each case sets the text, selection and maximum length, then sends one key: key is the code
    // given to typeKey, ch the character it carries (0 for Delete), and caret is the SelStart
    // expected afterwards.
    struct Case {
        const char* name;
        const char* text;
        int selStart, selLength, maxLength;
        unsigned short key;
        char ch;
        const char* want;
        int caret;
    };
    // Rows with maxLength 0 grow past their starting length, as "1234" to "12934", so 0 sets no
    // limit here. With 3, "123" takes no fourth character, yet replacing the selected "2" by "4"
    // keeps three characters and is accepted.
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
        // A negative SelLength reaches back from SelStart: start 3 and length -1 cover the "C",
        // which "X" then replaces.
        edit.setSelStart(c.selStart);
        edit.setSelLength(c.selLength);
        int changes = 0;
        edit.OnChange = [&](Component*) { ++changes; };
        edit.typeKey(c.key, c.ch);
        EXPECT_EQ(edit.Text(), QString(c.want));
        EXPECT_EQ(edit.SelStart(), c.caret);
        // OnChange fires only when the text really changed: a backspace at the start or an Enter
        // leaves "123" or "12" as they were and raises none.
        EXPECT_EQ(changes, QString(c.want) == QString(c.text) ? 0 : 1);
    }
}

TEST(ControlsKeys, MaskEditOverwritesDigitsAndKeepsLiterals) {
    MaskEdit edit;
    edit.setEditMask("!0:00:00.0;1;");
    edit.setMaxLength(9);
    // Before any text is set, each digit position shows a blank and the literals already stand in
    // place, nine characters in all.
    EXPECT_EQ(edit.Text(), QString(" :  :  . "));
    edit.setText("0:00:12.3");
    edit.SelectAll();
    edit.typeText("0:01:00.0");  // typing over the selection, the literals skipped or typed
    EXPECT_EQ(edit.Text(), QString("0:01:00.0"));

    // Typing overwrites rather than inserts: at 2 the "0" of "0:01" becomes "5" and the caret
    // moves on, so the "x" is dropped without touching the "1".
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
