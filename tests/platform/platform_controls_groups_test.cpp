// Radio groups: an item set from code clicks at once.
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

TEST(ControlsEvents, RadioGroupItemFromCodeClicksAtOnce) {
    RadioGroup group;
    group.setItems({"Off", "On", "Auto"});
    Log log;
    group.OnClick = [&](Component* s) {
        EXPECT_EQ(s, &group);
        log.events.push_back("click " + std::to_string(group.ItemIndex()));
    };
    group.setItemIndex(1);
    ASSERT_EQ(log.events, std::vector<std::string>{"click 1"});  // raised inside the call
    group.setItemIndex(1);                                       // no change: no click
    group.setItemIndex(-1);                                      // nothing chosen: no click
    group.setItemIndex(2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"click 1", "click 2"}));
    EXPECT_TRUE(groupButtons(group).at(2)->isChecked());
    EXPECT_FALSE(groupButtons(group).at(1)->isChecked());

    // A user's click on a button takes the same road; a click on the checked one does nothing.
    groupButtons(group).at(0)->click();
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(log.events.back(), "click 0");
    const size_t n = log.events.size();
    groupButtons(group).at(0)->click();
    EXPECT_EQ(log.events.size(), n);
    EXPECT_TRUE(groupButtons(group).at(0)->isChecked());

    // Re-setting the items keeps an index still in range.
    group.setItems({"A", "B"});
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(log.events.size(), n);
}
