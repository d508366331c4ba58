// Track bars: a position set from code or by keys raises the change event.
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

TEST(ControlsEvents, TrackBarPositionRaisesChange) {
    TrackBar bar;
    bar.setMax(10);
    Log log;
    bar.OnChange = log.note("change");
    bar.setPosition(4);
    EXPECT_EQ(log.count("change"), 1u);
    bar.setPosition(4);
    EXPECT_EQ(log.count("change"), 1u);
    bar.setPosition(99);  // kept within the range
    EXPECT_EQ(bar.Position(), 10);
    EXPECT_EQ(log.count("change"), 2u);
    auto* slider = static_cast<QSlider*>(bar.widget());
    slider->triggerAction(QAbstractSlider::SliderSingleStepSub);  // a user's step
    EXPECT_EQ(bar.Position(), 9);
    EXPECT_EQ(log.count("change"), 3u);
}

// The keys a user presses on a bar move it by its line or page size, or to its ends, and
// each move is a change; other keys move nothing.
TEST(ControlsEvents, TrackBarKeysMoveByLineAndPageSize) {
    TrackBar bar;
    bar.setMin(-32768);
    bar.setMax(32767);
    bar.setPageSize(100);
    bar.setPosition(0);
    Log log;
    bar.OnChange = log.note("change");
    const struct {
        unsigned short key;
        int position;
    } steps[] = {
        {Key::Right, 1}, {Key::Up, 2},      {Key::Left, 1},    {Key::Down, 0},      {Key::Prior, 100},
        {Key::Next, 0},  {Key::Next, -100}, {Key::End, 32767}, {Key::Right, 32767}, {Key::Home, -32768},
    };
    size_t changes = 0;
    for (const auto& step : steps) {
        const int before = bar.Position();
        bar.typeKey(step.key, 0);
        EXPECT_EQ(bar.Position(), step.position) << step.key;
        if (bar.Position() != before) ++changes;
        EXPECT_EQ(log.count("change"), changes) << step.key;
    }
    bar.typeKey(Key::Space, ' ');
    EXPECT_EQ(bar.Position(), -32768);
    EXPECT_EQ(log.count("change"), changes);

    bar.setLineSize(10);
    bar.typeKey(Key::Right, 0);
    EXPECT_EQ(bar.Position(), -32758);
}
