// Combo boxes: an item set from code raises no change event, a user's choice or typing
// does; the item index stays in range; typing, selection and maximum length.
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

TEST(ControlsEvents, ComboBoxChangesFromCodeAreSilentUserChangesAreNot) {
    ComboBox combo;
    combo.setItems({"OFF", "Primary Display", "Result", "Register: "});
    Log log;
    combo.OnChange = log.note("change");

    combo.setItemIndex(2);
    EXPECT_EQ(combo.Text(), QString("Result"));
    combo.setText("primary display");  // selects the matching item
    EXPECT_EQ(combo.ItemIndex(), 1);
    combo.setText("Register: 100");  // no such item
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), QString("Register: 100"));
    EXPECT_EQ(log.count("change"), 0u);

    combo.userSelect(3);
    EXPECT_EQ(combo.ItemIndex(), 3);
    EXPECT_EQ(log.count("change"), 1u);
    combo.userType("Register: 7");
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Text(), QString("Register: 7"));
    EXPECT_EQ(log.count("change"), 2u);

    // A real selection in the Qt widget.
    combo.setStyle(ComboBox::DropDownList);
    combo.setItemIndex(0);
    auto* cb = static_cast<QComboBox*>(combo.widget());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(cb, &down);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(combo.Text(), QString("Primary Display"));
    EXPECT_EQ(log.count("change"), 3u);

    // A disabled combo takes no user choice.
    combo.setEnabled(false);
    combo.userSelect(2);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(log.count("change"), 3u);
}

TEST(ControlsEvents, ComboBoxItemsKeepTheIndexInRange) {
    ComboBox combo;
    combo.setItems({"300", "600", "1200"});
    combo.setItemIndex(2);
    combo.setItem(0, "600");
    EXPECT_EQ(combo.Items(), (QStringList{"600", "600", "1200"}));
    EXPECT_EQ(combo.ItemIndex(), 2);
    combo.setItems({"a", "b", "c", "d"});
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(combo.Text(), QString("c"));
    combo.setItems({"a"});
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_THROW(combo.setItem(5, "x"), Error);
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
