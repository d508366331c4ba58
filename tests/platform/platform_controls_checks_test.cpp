// Check boxes and radio buttons: a state set from code clicks only when it changes; a radio
// button unchecks its siblings.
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

TEST(ControlsEvents, CheckBoxFromCodeClicksOnlyOnChange) {
    CheckBox box;
    Log log;
    box.OnClick = log.note("click");
    box.setChecked(false);
    EXPECT_EQ(log.count("click"), 0u);
    box.setChecked(true);
    EXPECT_EQ(log.count("click"), 1u);
    box.setChecked(true);
    EXPECT_EQ(log.count("click"), 1u);
    box.setChecked(false);
    EXPECT_EQ(log.count("click"), 2u);
    EXPECT_FALSE(static_cast<QCheckBox*>(box.widget())->isChecked());

    // A real click on the widget toggles and clicks through Control::Click.
    static_cast<QCheckBox*>(box.widget())->click();
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(log.count("click"), 3u);
    box.Click();
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(log.count("click"), 4u);
}

TEST(ControlsEvents, RadioButtonsUncheckTheirSiblings) {
    Form form("TRadio");
    Panel panel;
    panel.setParent(&form);
    RadioButton a, b;
    a.setParent(&panel);
    b.setParent(&panel);
    Log log;
    a.OnClick = log.note("a");
    b.OnClick = log.note("b");
    a.setChecked(true);
    b.setChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    EXPECT_EQ(log.events, (std::vector<std::string>{"a", "b"}));  // unchecking raises nothing
    static_cast<QRadioButton*>(b.widget())->click();              // already checked: stays, no click
    EXPECT_TRUE(b.Checked());
    EXPECT_TRUE(static_cast<QRadioButton*>(b.widget())->isChecked());
    EXPECT_EQ(log.events.size(), 2u);
}
