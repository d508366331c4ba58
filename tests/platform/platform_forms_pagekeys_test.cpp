// The keyboard turns the pages of a page control as the tab widgets of desktops do: Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp wherever the focus is on the pages, the arrow
// keys on its tab bar, which Tab and Shift+Tab reach. A page turned from the keyboard raises
// what a click on its tab raises, and the control left behind runs its exit first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabBar>

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/formdesc.h"

using namespace platform;

namespace {

// Four pages, the third without a tab; the fourth holds a page control of its own. Every
// page change, page show and focus move is logged.
class PagedForm : public Form {
  public:
    PageControl *Pages = nullptr, *Inner = nullptr;
    TabSheet *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr, *I1 = nullptr, *I2 = nullptr;
    Edit *EA = nullptr, *EA2 = nullptr, *EB = nullptr, *EC = nullptr, *ED = nullptr, *EI1 = nullptr,
         *EI2 = nullptr;
    std::vector<QString> log;
    bool refuse = false;

    PagedForm() : Form("TPagedKeys") {
        declare(Pages, "Pages");
        declare(Inner, "Inner");
        declare(A, "A");
        declare(B, "B");
        declare(C, "C");
        declare(D, "D");
        declare(I1, "I1");
        declare(I2, "I2");
        declare(EA, "EA");
        declare(EA2, "EA2");
        declare(EB, "EB");
        declare(EC, "EC");
        declare(ED, "ED");
        declare(EI1, "EI1");
        declare(EI2, "EI2");
        publish("Enter", [this](Component* s) { log.push_back("enter " + s->Name()); });
        publish("Exit", [this](Component* s) { log.push_back("exit " + s->Name()); });
        publish("Show", [this](Component* s) { log.push_back("show " + s->Name()); });
        publish("Change", [this](Component* s) { log.push_back("change " + s->Name()); });
        publish("Changing", ChangingEvent([this](Component* s, bool& allow) {
                    log.push_back("changing " + s->Name());
                    allow = !refuse;
                }));
        load(parseFormDescription(R"(
class: TPagedKeys
size: [400, 300]
children:
  - PageControl Pages:
      align: client
      activePage: 0
      OnChange: Change
      OnChanging: Changing
      children:
        - TabSheet A:
            caption: A
            OnShow: Show
            children:
              - Edit EA: {bounds: [8, 8, 100, 24], OnEnter: Enter, OnExit: Exit}
              - Edit EA2: {bounds: [8, 40, 100, 24], OnEnter: Enter, OnExit: Exit}
        - TabSheet B:
            caption: B
            OnShow: Show
            children: [{Edit EB: {bounds: [8, 8, 100, 24], OnEnter: Enter, OnExit: Exit}}]
        - TabSheet C:
            caption: C
            tabVisible: false
            OnShow: Show
            children: [{Edit EC: {bounds: [8, 8, 100, 24], OnEnter: Enter, OnExit: Exit}}]
        - TabSheet D:
            caption: D
            OnShow: Show
            children:
              - Edit ED: {bounds: [8, 8, 100, 24], OnEnter: Enter, OnExit: Exit}
              - PageControl Inner:
                  bounds: [8, 40, 300, 150]
                  OnChange: Change
                  children:
                    - TabSheet I1:
                        caption: I1
                        OnShow: Show
                        children: [{Edit EI1: {bounds: [8, 8, 100, 24], OnEnter: Enter, OnExit: Exit}}]
                    - TabSheet I2:
                        caption: I2
                        OnShow: Show
                        children: [{Edit EI2: {bounds: [8, 8, 100, 24], OnEnter: Enter, OnExit: Exit}}]
)",
                                  "pagedkeys.yaml"));
        window()->resize(400, 300);
        Show();
    }
    ~PagedForm() override { raiseDestroy(); }

    QTabBar* tabsOf(PageControl* pc) const { return pc->widget()->findChild<QTabBar*>(); }
    // The widget the window's keys go to.
    QWidget* keyWidget() const { return window()->focusWidget(); }
    QString active() const { return ActiveControl() ? ActiveControl()->Name() : QString("none"); }
    QString page() const { return Pages->ActivePage() ? Pages->ActivePage()->Name() : QString("none"); }
};

// A key pressed and released where the window's keys go.
void press(PagedForm& f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = f.keyWidget();
    ASSERT_NE(to, nullptr) << "no widget has the focus";
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &up);
}

// A click on a tab, as the window system delivers it: the tab bar gets the focus, then the
// button goes down and up over the tab.
void clickTab(QTabBar* tabs, int index) {
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(tabs, &focus);
    const QPointF at = tabs->tabRect(index).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tabs, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(tabs, &up);
}

}  // namespace

TEST(FormsPageKeys, APageTurnedFromTheKeyboardRaisesWhatAClickOnItsTabRaises) {
    const std::vector<QString> expected{"exit EA", "changing Pages", "show B", "change Pages"};
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_PageDown}) {
        SCOPED_TRACE(key);
        PagedForm keyed;
        ASSERT_TRUE(keyed.setActiveControl(keyed.EA));
        keyed.log.clear();
        press(keyed, key, Qt::ControlModifier);
        EXPECT_EQ(keyed.page(), "B");
        EXPECT_EQ(keyed.log, expected);
        // The tab bar has the focus, as after the click.
        EXPECT_EQ(keyed.active(), "Pages");
        EXPECT_EQ(keyed.keyWidget(), keyed.tabsOf(keyed.Pages));
    }
    PagedForm clicked;
    ASSERT_TRUE(clicked.setActiveControl(clicked.EA));
    clicked.log.clear();
    clickTab(clicked.tabsOf(clicked.Pages), 1);
    EXPECT_EQ(clicked.page(), "B");
    EXPECT_EQ(clicked.log, expected);
    EXPECT_EQ(clicked.active(), "Pages");
}

// Each key, from where the last one left the focus: the page shown and the events raised.
TEST(FormsPageKeys, TheKeysOfADesktopTabWidgetTurnThePages) {
    PagedForm f;
    f.Pages->setActivePageIndex(1);
    ASSERT_TRUE(f.setActiveControl(f.EB));
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier,
                                ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* page;
        std::vector<QString> log;
    } steps[] = {
        // The page without a tab is passed over.
        {"Ctrl+PageDown",
         Qt::Key_PageDown,
         ctrl,
         "D",
         {"exit EB", "changing Pages", "show D", "change Pages"}},
        // From the last page round to the first.
        {"Ctrl+Tab", Qt::Key_Tab, ctrl, "A", {"changing Pages", "show A", "change Pages"}},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, ctrlShift, "D", {"changing Pages", "show D", "change Pages"}},
        {"Ctrl+PageUp", Qt::Key_PageUp, ctrl, "B", {"changing Pages", "show B", "change Pages"}},
        {"Right", Qt::Key_Right, Qt::NoModifier, "D", {"changing Pages", "show D", "change Pages"}},
        {"Left", Qt::Key_Left, Qt::NoModifier, "B", {"changing Pages", "show B", "change Pages"}},
        {"Left", Qt::Key_Left, Qt::NoModifier, "A", {"changing Pages", "show A", "change Pages"}},
        // The arrows stop at the first tab.
        {"Left", Qt::Key_Left, Qt::NoModifier, "A", {}},
        // Shift+Tab as Qt gives it with Ctrl held.
        {"Ctrl+Shift+Tab", Qt::Key_Tab, ctrlShift, "D", {"changing Pages", "show D", "change Pages"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        f.log.clear();
        press(f, s.key, s.mods);
        EXPECT_EQ(f.page(), s.page);
        EXPECT_EQ(f.log, s.log);
        EXPECT_EQ(f.active(), "Pages");
    }
}

TEST(FormsPageKeys, TabAndShiftTabReachTheTabBar) {
    PagedForm f;
    ASSERT_TRUE(f.setActiveControl(f.EA));
    f.log.clear();
    press(f, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.active(), "Pages");
    EXPECT_EQ(f.keyWidget(), f.tabsOf(f.Pages));
    // There the arrows turn the pages, and Tab goes on onto the page shown.
    press(f, Qt::Key_Right);
    EXPECT_EQ(f.page(), "B");
    press(f, Qt::Key_Tab);
    EXPECT_EQ(f.active(), "EB");
    EXPECT_EQ(f.keyWidget(), f.EB->widget());
    EXPECT_EQ(f.log,
              (std::vector<QString>{"exit EA", "changing Pages", "show B", "change Pages", "enter EB"}));
}

TEST(FormsPageKeys, TheInnermostPageControlAroundTheFocusTurns) {
    PagedForm f;
    f.Pages->setActivePageIndex(3);
    ASSERT_TRUE(f.setActiveControl(f.EI1));
    f.log.clear();
    press(f, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.page(), "D");
    EXPECT_EQ(f.Inner->ActivePage(), f.I2);
    EXPECT_EQ(f.active(), "Inner");
    EXPECT_EQ(f.keyWidget(), f.tabsOf(f.Inner));
    EXPECT_EQ(f.log, (std::vector<QString>{"exit EI1", "show I2", "change Inner"}));
    // From an edit of the outer page, the outer page control turns.
    ASSERT_TRUE(f.setActiveControl(f.ED));
    press(f, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(f.page(), "B");
}

TEST(FormsPageKeys, ARefusedOrDisabledPageControlKeepsItsPage) {
    PagedForm f;
    ASSERT_TRUE(f.setActiveControl(f.EA));
    f.refuse = true;
    f.log.clear();
    press(f, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.page(), "A");
    EXPECT_EQ(f.log, (std::vector<QString>{"exit EA", "changing Pages"}));
    press(f, Qt::Key_Right);
    EXPECT_EQ(f.page(), "A");
    EXPECT_EQ(f.tabsOf(f.Pages)->currentIndex(), 0);  // the tab of the page shown stays selected

    f.refuse = false;
    ASSERT_TRUE(f.setActiveControl(f.EA));
    f.Pages->setEnabled(false);
    f.log.clear();
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(f.EA->widget(), &ctrlTab);
    EXPECT_EQ(f.page(), "A");
    EXPECT_EQ(f.log, std::vector<QString>{});
}

// An exit handler that keeps the focus on the page (an editor that refuses its value) keeps
// the page too.
TEST(FormsPageKeys, AnExitHandlerThatKeepsTheFocusOnThePageKeepsThePage) {
    PagedForm f;
    ASSERT_TRUE(f.setActiveControl(f.EA));
    f.EA->OnExit = [&](Component*) { f.setActiveControl(f.EA2); };
    press(f, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.page(), "A");
    EXPECT_EQ(f.active(), "EA2");
}

namespace {

// A program's window: an MDI frame that shows a paged form as its child.
class FrameForm : public Form {
  public:
    FrameForm() : Form("TFrameKeys") {
        load(
            parseFormDescription("class: TFrameKeys\nstyle: mdiframe\nsize: [600, 400]\n", "framekeys.yaml"));
        window()->resize(600, 400);
        Show();
        window()->activateWindow();
    }
    ~FrameForm() override { raiseDestroy(); }
};

// A key pressed and released where the window system sends it: to the widget with the focus,
// or to the program's window when no widget has it.
void pressInFrame(FrameForm& frame, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    if (!to) to = frame.window();
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &up);
}

}  // namespace

// A box, dialog or menu over the program's window leaves the focus, when it closes, on the
// window itself, its MDI area or the child's own window rather than on the child's control:
// the page keys still turn the child's pages from there.
TEST(FormsPageKeys, WhereAClosedBoxLeftTheFocusThePageKeysTurnTheChildsPages) {
    FrameForm frame;
    PagedForm child;
    frame.addMdiChild(&child);
    QApplication::processEvents();
    const struct {
        const char* where;
        QWidget* widget;
    } places[] = {
        {"the program's window", frame.window()},
        {"the MDI area", static_cast<QWidget*>(frame.mdiArea())},
        {"the child's own window", child.window()},
    };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* page;
    } keys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, "B"},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, "B"},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "D"},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, "D"},
    };
    for (const auto& place : places)
        for (const auto& k : keys) {
            SCOPED_TRACE(place.where);
            SCOPED_TRACE(k.what);
            child.Pages->setActivePageIndex(0);
            ASSERT_TRUE(child.setActiveControl(child.EA));
            place.widget->setFocus(Qt::ActiveWindowFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), place.widget);
            pressInFrame(frame, k.key, k.mods);
            EXPECT_EQ(child.page(), k.page);
            EXPECT_EQ(child.active(), "Pages");
        }
}

// The page's first control lost the focus while the pages were disabled (as they are while
// an upload's reads wait): once they are enabled again, Shift+Tab goes from that control to
// the tab bar, where the arrows turn the pages, and Tab to the control after it.
TEST(FormsPageKeys, ShiftTabFromTheControlThatLostTheFocusReachesTheTabBar) {
    for (const bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        FrameForm frame;
        PagedForm child;
        frame.addMdiChild(&child);
        QApplication::processEvents();
        ASSERT_TRUE(child.setActiveControl(child.EA));
        child.Pages->setEnabled(false);
        // No widget has the focus then.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        child.Pages->setEnabled(true);
        ASSERT_EQ(child.active(), "none");
        if (forward) {
            pressInFrame(frame, Qt::Key_Tab);
            EXPECT_EQ(child.active(), "EA2");
            continue;
        }
        pressInFrame(frame, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(child.active(), "Pages");
        EXPECT_EQ(QApplication::focusWidget(), child.tabsOf(child.Pages));
        pressInFrame(frame, Qt::Key_Right);
        EXPECT_EQ(child.page(), "B");
    }
}

// No control of the child ever had the focus (a window built and disabled at once by an
// upload or an open): Tab or Shift+Tab brings the focus to the tab bar and no further, and
// the arrows turn the pages there.
TEST(FormsPageKeys, WhereNoControlHadTheFocusTabAndShiftTabBringItToTheTabBar) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier}, {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.what);
        FrameForm frame;
        PagedForm child;
        frame.addMdiChild(&child);
        QApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        ASSERT_EQ(child.active(), "none");
        pressInFrame(frame, k.key, k.mods);
        EXPECT_EQ(child.active(), "Pages");
        EXPECT_EQ(QApplication::focusWidget(), child.tabsOf(child.Pages));
        pressInFrame(frame, Qt::Key_Right);
        EXPECT_EQ(child.page(), "B");
        EXPECT_EQ(child.log, (std::vector<QString>{"changing Pages", "show B", "change Pages"}));
    }
}
