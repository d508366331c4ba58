// The About box: its lines with the release and the file versions, closing it with a
// click, Escape or Enter, and the help file opened afterwards when there is one.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <functional>
#include <optional>

#include "host_test_support.h"
#include "platform/fileversion.h"

namespace hosttest {
namespace {

using HostAboutBox = HostTest;

// Shows the box through the Help button; returns the memo's lines as the box showed them.
QStringList showAbout(platform::ScriptedDialogs& dialogs, host::TMainFrame& f) {
    QStringList lines;
    dialogs.onModal = [&](platform::Form& form) {
        auto& box = dynamic_cast<host::TForm2&>(form);
        lines = box.Memo1->Lines();
        return 0;
    };
    f.ToolButton10->Click();
    dialogs.onModal = nullptr;
    return lines;
}

TEST_F(HostAboutBox, ListsTheReleaseAndTheVersionsOfUtilityAndThePlugin) {
    host::TMainFrame& f = makeFrame();
    QStringList lines = showAbout(*dialogs, f);
    ASSERT_EQ(dialogs->modalForms, std::vector<QString>{QStringLiteral("TForm2")});
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("Quarnel Instruments Ltd"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Release: ") + kRelease));
    const int utility =
        lines.indexOf(QStringLiteral("Utility: ") + platform::fileVersion(platform::applicationFile()));
    EXPECT_EQ(utility, lines.indexOf(QStringLiteral("Release: ") + kRelease) + 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("Plugin:")).isEmpty());

    // A plug-in loaded for a file: no identification, so empty model and version texts.
    openFile(writeFile(QStringLiteral("one.cfg"), "Quarnel DP5-TEST V1.00 Configuration\r\nDATA START\r\n"));
    ASSERT_TRUE(f.PluginLoaded);
    const QString pluginVersion = platform::fileVersion(plugin.path());
    EXPECT_FALSE(pluginVersion.isEmpty());
    lines = showAbout(*dialogs, f);
    EXPECT_EQ(lines.value(utility + 1), QStringLiteral("Plugin:    : ") + pluginVersion);

    // After an identification the meter's texts come first.
    f.CloseChild(nullptr);
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    lines = showAbout(*dialogs, f);
    EXPECT_EQ(lines.value(utility + 1), QStringLiteral("Plugin:  DP5-TEST V1.00 : ") + pluginVersion);
    EXPECT_EQ(lines.size(), utility + 3);
}

// A left click with the mouse: press and release at a point of the widget (its middle by
// default), delivered the way the window system's events are (a disabled widget passes
// them to its parent).
void leftClick(QWidget* widget, std::optional<QPointF> at = std::nullopt) {
    const QPointF local = at.value_or(QPointF(widget->width() / 2.0, widget->height() / 2.0));
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A key pressed and released on a widget, as the keyboard delivers it.
void pressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST_F(HostAboutBox, AClickAnywhereClosesItAndTheHelpFileOpensWhenItExists) {
    host::TMainFrame& f = makeFrame();
    QStringList helpCalls;
    f.OnShowHelp = [&](const QString& file, const QString& topic) {
        helpCalls << file + QLatin1Char('#') + topic;
    };
    host::TForm2* box = f.AboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption(), QStringLiteral("About..."));
    EXPECT_EQ(box->Image1->Width(), 401);
    EXPECT_FALSE(box->Image1->Picture().isNull());
    auto* memo = qobject_cast<QPlainTextEdit*>(box->Memo1->widget());
    ASSERT_NE(memo, nullptr);
    EXPECT_TRUE(memo->isReadOnly()) << "nobody types into the memo";
    EXPECT_EQ(memo->focusPolicy(), Qt::NoFocus);

    // The mouse on the picture, on the memo's text, and on the box beside the picture; Escape
    // and Enter.
    struct Target {
        const char* what;
        std::function<void()> click;
    };
    const Target targets[] = {
        {"picture", [&] { leftClick(box->Image1->widget()); }},
        {"memo", [&] { leftClick(memo->viewport()); }},
        {"box", [&] { leftClick(box->clientWidget(), QPointF(box->Width() - 2, 5)); }},
        // The keys reach the widget that has the focus: the box itself, or its memo when the
        // window system gave the memo the focus.
        {"Escape", [&] { pressKey(box->window(), Qt::Key_Escape); }},
        {"Enter", [&] { pressKey(box->window(), Qt::Key_Return); }},
        {"keypad Enter", [&] { pressKey(box->window(), Qt::Key_Enter); }},
        {"Escape in the memo", [&] { pressKey(memo, Qt::Key_Escape); }},
        {"Enter in the memo", [&] { pressKey(memo, Qt::Key_Return); }},
    };
    for (const Target& t : targets) {
        int result = -1;
        dialogs->onModal = [&](platform::Form& form) {
            EXPECT_TRUE(form.inModal());
            t.click();
            result = form.getModalResult();
            return 0;
        };
        f.About1->Click();
        EXPECT_EQ(result, int(platform::ModalResult::Cancel)) << t.what;
    }
    EXPECT_TRUE(helpCalls.isEmpty());

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmpPath(QString())));
    writeFile(QStringLiteral("Utility.hlp"), "help");
    dialogs->onModal = [](platform::Form&) { return int(platform::ModalResult::Cancel); };
    f.ClickAbout(nullptr);
    QDir::setCurrent(previous);
    EXPECT_EQ(helpCalls, QStringList{QStringLiteral("Utility.hlp#Welcome")});
}

TEST_F(HostAboutBox, TheBoxKeepsItsSizeAndLinesBeyondTheMemoScroll) {
    // A release text long enough to wrap, and a plug-in line: more than the memo holds.
    {
        platform::SettingsStore store;
        ASSERT_TRUE(store.openKey(kSettingsKey));
        store.writeString(QStringLiteral("Installation"),
                          QStringLiteral("Corvane release for the long-named test installation, build 2041"));
    }
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    host::TForm2* box = f.AboutBox();
    auto* memo = qobject_cast<QPlainTextEdit*>(box->Memo1->widget());
    ASSERT_NE(memo, nullptr);
    QSize client, memoSize;
    int memoTop = -1, hidden = -1, scrolled = -1, closesOnScroll = -1;
    QStringList lines;
    dialogs->onModal = [&](platform::Form& form) {
        form.window()->show();
        // Laid out: the lines beyond the memo's height have given it a scroll range.
        waitFor([&] { return memo->isVisible() && memo->verticalScrollBar()->maximum() > 0; });
        client = box->clientWidget()->size();
        memoSize = box->Memo1->widget()->size();
        memoTop = box->Memo1->Top();
        lines = box->Memo1->Lines();
        hidden = memo->verticalScrollBar()->maximum();
        // The user scrolls to the last line; the box stays up.
        memo->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        waitFor([&] { return memo->verticalScrollBar()->value() == hidden; });
        scrolled = memo->verticalScrollBar()->value();
        closesOnScroll = form.getModalResult();
        return 0;
    };
    f.ClickAbout(nullptr);
    ASSERT_TRUE(
        lines.contains(QStringLiteral("Plugin:  DP5-TEST V1.00 : ") + platform::fileVersion(plugin.path())));
    EXPECT_EQ(client, QSize(405, 369));
    EXPECT_EQ(memoSize, QSize(405, 209));
    EXPECT_EQ(memoTop, 369 - 209) << "the memo lies along the bottom";
    EXPECT_GT(hidden, 0) << "the lines beyond the memo's height are reached by scrolling";
    EXPECT_EQ(scrolled, hidden);
    EXPECT_EQ(closesOnScroll, 0) << "scrolling does not close the box";
    EXPECT_TRUE(memo->verticalScrollBar()->isEnabled());

    // Shown again, it starts at the first line, still the same size.
    dialogs->onModal = [&](platform::Form& form) {
        form.window()->show();
        waitFor([&] { return memo->isVisible(); });
        client = box->clientWidget()->size();
        scrolled = memo->verticalScrollBar()->value();
        return 0;
    };
    f.ClickAbout(nullptr);
    EXPECT_EQ(client, QSize(405, 369));
    EXPECT_EQ(scrolled, 0);
}

// The program file itself carries the version that its About box shows after "Utility: ".
TEST_F(HostAboutBox, TheProgramFileCarriesItsVersion) {
    const QString program = binDir() + QStringLiteral("/Utility");
    ASSERT_TRUE(QFile::exists(program));
    const QString version = host::TForm2::VersionInfo(program);
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(version, host::TForm2::VersionInfo(plugin.path())) << "one version for the whole build";
}

}  // namespace
}  // namespace hosttest
