// The linearization table selection dialog worked with the keys: Return (or the keypad's
// Enter) on its focused OK button ends it as a click does, with the tables ticked; its boxes
// and its button show the focus where it is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "plugin/pages/lin_table_dialog.h"

namespace {

// Shows the dialog's window as the modal run does, and makes it the active window.
void showActive(platform::Form& form) {
    QMainWindow* window = form.window();
    window->show();
    window->activateWindow();
    QApplication::processEvents();
}

// What a control looks like on the screen.
QImage looks(const platform::Control* c) {
    return c->widget()->grab().toImage();
}

TEST(PluginTableSelectionKeys, ReturnOnTheFocusedOkChoosesTheTickedTables) {
    platform::ScopedScriptedDialogs dialogs;
    const struct {
        const char* key;
        Qt::Key code;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        QWidget* focused = nullptr;
        dialogs->onModal = [&](platform::Form& form) {
            auto* dialog = static_cast<plugin::TDLGForm*>(&form);
            showActive(form);
            dialog->CheckBox2->Click();
            dialog->CheckBox4->Click();
            dialog->setActiveControl(dialog->Button1);
            focused = QApplication::focusWidget();
            if (focused != dialog->Button1->widget()) return 0;
            QKeyEvent down(QEvent::KeyPress, k.code, k.mods);
            QApplication::sendEvent(focused, &down);
            QKeyEvent up(QEvent::KeyRelease, k.code, k.mods);
            QApplication::sendEvent(focused, &up);
            return 0;  // the result the dialog's own handling set, Cancel when none
        };
        EXPECT_EQ(plugin::SelectLinTables(true), 2 + 8);
        EXPECT_NE(focused, nullptr) << "the OK button had no focus";
    }
}

TEST(PluginTableSelectionKeys, TheFocusedBoxOrButtonIsMarked) {
    plugin::TDLGForm dialog(nullptr, true);
    showActive(dialog);
    const std::vector<platform::WinControl*> controls = {dialog.CheckBox1, dialog.CheckBox3, dialog.Button1};
    for (platform::WinControl* c : controls) {
        SCOPED_TRACE(c->Name().toStdString());
        platform::WinControl* other = c == dialog.CheckBox1 ? dialog.CheckBox2 : dialog.CheckBox1;
        ASSERT_TRUE(dialog.setActiveControl(other));
        QApplication::processEvents();
        const QImage without = looks(c);
        ASSERT_TRUE(dialog.setActiveControl(c));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c->widget());
        EXPECT_NE(looks(c), without) << "the focus does not show";
    }
    dialog.Close();
}

}  // namespace
