// Memos: line breaks and maximum length as typed, lines as added from code.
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

// Each case types its characters one at a time into a fresh memo and compares the whole text.
// Enter goes in as the Return key with '\r', and Ctrl+Enter as Return with '\n' and Shift::Ctrl.
TEST(ControlsKeys, MemoReturnsLineBreaksAndMaxLength) {
    struct Case {
        const char* name;
        bool wantReturns;
        int maxLength;
        const char* typed;  // '\r' Enter, '\n' Ctrl+Enter
        const char* want;
    };
    // In the last case the limit of 5 is spent on "AB" and the CR LF pair (4), then "C", so "DE"
    // is refused. This shows CR LF counts as two characters.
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
        // Any other character passes its own code as the key, so 'A' goes in as key 65 with char
        // 'A'.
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
    // Text set from code splits on CR LF into two lines even with WantReturns off.
    memo.setText(QString("AB\r\nCD"));
    EXPECT_EQ(memo.Lines(), (QStringList{"AB", "CD"}));
    int enters = 0;
    memo.OnKeyPress = [&](Component*, char& ch) {
        if (ch == '\r') {
            ++enters;
            ch = 0;
        }
    };
    // The handler takes only the plain Enter. Ctrl+Enter never reaches it as '\r', so its line
    // break stays and the memo ends with three lines.
    sendKey(memo.widget(), Qt::Key_Return, "\r");
    sendKey(memo.widget(), Qt::Key_Return, "\r", Qt::ControlModifier);  // Ctrl-Enter is no Enter
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(memo.Lines().size(), 3);
}

TEST(ControlsKeys, MemoLinesAsAdded) {
    Memo memo;
    int changes = 0;
    memo.OnChange = [&](Component*) { ++changes; };
    // Each added line ends in CR LF and raises one OnChange, and clear raises one more.
    memo.addLine("Tank 3");
    memo.addLine("Pump");
    EXPECT_EQ(memo.Lines(), (QStringList{"Tank 3", "Pump"}));
    EXPECT_EQ(memo.Text(), QString("Tank 3\r\nPump\r\n"));
    EXPECT_EQ(changes, 2);
    memo.clear();
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_EQ(changes, 3);
}
