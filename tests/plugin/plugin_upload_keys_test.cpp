// The keyboard turns the pages of a window the program has just uploaded, through the real
// program and the simulated meter. While an upload's reads wait, the pages are disabled and
// the control that had the focus loses it; once they are enabled again, Ctrl+Tab,
// Ctrl+PageDown and their reverses still turn the pages, and Tab and Shift+Tab still reach
// the controls and the tab bar: the keys the user presses in the program's window act on the
// window it shows, not on nothing. A box shown over the window (Help, About; File, Save; a
// message) leaves the focus on the program's window when it closes; the page keys still turn
// the pages then, and no key that moves between pages writes to the meter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabBar>
#include <functional>

#include "tests/plugin/deliverable_fixture.h"
#include "tests/support/window_commands.h"

namespace {

class PluginUploadKeys : public plugintest::DeliverableEndToEndTest {
  protected:
    // A key pressed and released where the window system sends it: to the widget with the
    // focus, or to the program's window when no widget has it.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget();
        if (!to) to = frame->window();
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(to, &up);
        metersim::MeterSim::pump(20);
    }

    QStringList captionsWithTabs() const {
        QStringList out;
        for (int i = 0; i < pages()->PageCount(); ++i)
            if (pages()->Pages(i)->TabVisible()) out << pages()->Pages(i)->Caption();
        return out;
    }
    QString shown() const { return pages()->ActivePage()->Caption(); }

    // Where the window system puts the focus when a box over the program's window closes:
    // somewhere in the program's window that is no control of the plug-in's page.
    static void focusLandsOn(QWidget* w) {
        w->activateWindow();
        w->setFocus(Qt::ActiveWindowFocusReason);
        metersim::MeterSim::pump(20);
    }

    // The commands the meter received that write a register.
    QList<QByteArray> writes() const {
        QList<QByteArray> out;
        for (const QByteArray& c : testsupport::windowCommands(sim.commands()))
            if (c.startsWith("SW")) out << c;
        return out;
    }
};

TEST_P(PluginUploadKeys, AfterAnUploadTheKeysTurnThePagesAndReachTheTabBar) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_NE(pages(), nullptr);
    ASSERT_TRUE(waitFor([&] { return pages()->EnabledToForm(); }, 10000)) << "the pages stay disabled";
    const QStringList withTabs = captionsWithTabs();
    ASSERT_GT(withTabs.size(), 2);
    ASSERT_EQ(shown(), withTabs.front());

    // Ctrl+Tab round every page to the first again.
    QStringList visited;
    for (int i = 0; i < withTabs.size(); ++i) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        visited << shown();
    }
    EXPECT_EQ(visited, withTabs.mid(1) << withTabs.front());
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(shown(), withTabs[1]);
    press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown(), withTabs[0]);

    // Tab goes onto the page, Shift+Tab back to the tab bar, where the arrow keys turn.
    QTabBar* tabs = pages()->widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tabs);
    press(Qt::Key_Right);
    EXPECT_EQ(shown(), withTabs[1]);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

TEST_P(PluginUploadKeys, AfterABoxThePageKeysStillTurnThePages) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_NE(pages(), nullptr);
    ASSERT_TRUE(waitFor([&] { return pages()->EnabledToForm(); }, 10000)) << "the pages stay disabled";
    const QStringList withTabs = captionsWithTabs();
    ASSERT_GT(withTabs.size(), 2);
    // The boxes the user opens over the window, and where the focus is when each closes.
    dialogs->onModal = [](platform::Form&) { return static_cast<int>(platform::ModalResult::OK); };
    struct Box {
        const char* what;
        std::function<void()> show;
        std::function<QWidget*()> focusAfter;
    };
    const std::vector<Box> boxes = {
        {"Help, About", [&] { frame->ClickAbout(nullptr); }, [&] { return frame->window(); }},
        {"File, Save cancelled", [&] { frame->Save1Click(nullptr); }, [&] { return frame->mdiArea(); }},
        {"a message", [&] { platform::showMessage(QStringLiteral("Done.")); }, [&] { return childWindow(); }},
    };
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int step;
    };
    const Key keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {Qt::Key_PageUp, Qt::ControlModifier, -1},
    };
    const int n = static_cast<int>(withTabs.size());
    for (const Box& box : boxes)
        for (const Key& k : keys) {
            SCOPED_TRACE(box.what);
            SCOPED_TRACE(QKeySequence(k.key | k.mods).toString().toStdString());
            const int at = static_cast<int>(withTabs.indexOf(shown()));
            box.show();
            focusLandsOn(box.focusAfter());
            press(k.key, k.mods);
            EXPECT_EQ(shown(), withTabs[((at + k.step) % n + n) % n]);
        }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

TEST_P(PluginUploadKeys, RightAfterAnUploadShiftTabReachesTheTabBarAndTheArrowsWriteNothing) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_NE(pages(), nullptr);
    ASSERT_TRUE(waitFor([&] { return pages()->EnabledToForm(); }, 10000)) << "the pages stay disabled";
    const QStringList withTabs = captionsWithTabs();
    ASSERT_GT(withTabs.size(), 2);
    QTabBar* tabs = pages()->widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    sim.clearTraffic();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), tabs);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(shown(), withTabs[2]);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(writes(), QList<QByteArray>{});
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowKind, PluginUploadKeys,
                         ::testing::ValuesIn(plugintest::oneWindowOfEachFamily()),
                         plugintest::deliverableRowName);

}  // namespace
