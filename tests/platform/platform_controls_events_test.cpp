// Controls: the event rules of the base classes and the page control (events raised from
// code and from the user), exceptions from handlers, captions, mouse clicks and the own
// Enabled/Visible flags. Each kind of control has its own rules' tests beside it
// (platform_controls_<kind>_test.cpp).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform_controls_support.h"

using namespace platform;

using namespace platformtest;

// captionText gives what a caption shows once its markers are read: "&&" is one literal ampersand
// and a single "&" before a letter is a mnemonic marker that disappears. So "Output &&&Scaling"
// shows "Output &Scaling".
TEST(ControlsCaptions, MnemonicMarkersAndDoubledAmpersands) {
    struct Case {
        const char* caption;
        const char* shown;
    };
    const Case cases[] = {
        {"&File", "File"},
        {"Data Logging && Printing", "Data Logging & Printing"},
        {"Co&nnect", "Connect"},
        {"Output &&&Scaling", "Output &Scaling"},
        {"Incompatable Model && Version.", "Incompatable Model & Version."},
        {"plain", "plain"},
    };
    Form form("TCaptions");
    Label label;
    label.setParent(&form);
    Button button;
    button.setParent(&form);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The conversion is checked on its own before the widgets, so a wrong table row points at
        // captionText rather than at a control.
        EXPECT_EQ(captionText(c.caption), QString(c.shown));
        label.setCaption(c.caption);
        EXPECT_EQ(label.Caption(), QString(c.caption));
        // The label's QLabel gets the shown text itself, while Caption reads back the caption
        // exactly as it was set.
        EXPECT_EQ(static_cast<QLabel*>(label.widget())->text(), QString(c.shown));
        button.setCaption(c.caption);
        EXPECT_EQ(button.Caption(), QString(c.caption));
        // Qt shows "&&" as "&" and "&x" as a mnemonic, as our captions mean.
        EXPECT_EQ(static_cast<QPushButton*>(button.widget())->text(), qtCaption(c.caption));
    }
    // qtCaption leaves "&&" doubled, because the QPushButton reads the doubled ampersand as one
    // literal "&" by itself.
    EXPECT_EQ(qtCaption("Data Logging && Printing"), QString("Data Logging && Printing"));
}

TEST(ControlsFlags, OwnFlagsSurviveHiddenOrDisabledParents) {
    Form form("TFlags");
    GroupBox group;
    group.setParent(&form);
    CheckBox box;
    box.setParent(&group);
    Label label;
    label.setParent(&group);

    // Only the group is disabled and hidden; the check box's own flags are not touched.
    group.setEnabled(false);
    group.setVisible(false);
    // Each control reads back its own flags...
    EXPECT_TRUE(box.Enabled());
    EXPECT_TRUE(box.Visible());
    // Showing, EnabledToForm and CanFocus take the parents into account, while Enabled and Visible
    // report only the control's own setting.
    EXPECT_FALSE(box.Showing());
    EXPECT_FALSE(box.EnabledToForm());
    EXPECT_FALSE(box.CanFocus());
    // ...while the widget shows the effective state.
    EXPECT_FALSE(box.widget()->isEnabled());
    // isVisibleTo against the client widget asks whether the box would show were the client area
    // shown, so the result does not depend on the form window being on screen.
    EXPECT_FALSE(box.widget()->isVisibleTo(form.clientWidget()));

    // The reverse case: the child's own false flags must survive the parents being enabled and
    // shown again, so restoring a parent must not overwrite them.
    box.setEnabled(false);
    label.setVisible(false);
    group.setEnabled(true);
    group.setVisible(true);
    EXPECT_FALSE(box.Enabled());
    EXPECT_FALSE(box.widget()->isEnabled());
    EXPECT_FALSE(label.Visible());
    EXPECT_FALSE(label.widget()->isVisibleTo(form.clientWidget()));
    EXPECT_TRUE(box.Showing());
    EXPECT_TRUE(box.widget()->isVisibleTo(form.clientWidget()));
}

TEST(ControlsWidgets, EachControlsWidgetLeadsBackToTheControl) {
    Form form("TWidgets");
    Panel panel;
    Button button;
    Label label;
    panel.setParent(&form);
    button.setParent(&panel);
    label.setParent(&panel);
    for (Control* c : std::initializer_list<Control*>{&form, &panel, &button, &label})
        EXPECT_EQ(Control::ofWidget(c->widget()), c) << c->kind().toStdString();
    // Widgets that no control carries: Qt's own inner widgets, a plain widget, none.
    QWidget plain;
    EXPECT_EQ(Control::ofWidget(&plain), nullptr);
    // inner is a plain child of the button's widget, and ofWidget does not climb to its parent: it
    // yields nullptr rather than the button.
    QWidget inner(button.widget());
    EXPECT_EQ(Control::ofWidget(&inner), nullptr);
    EXPECT_EQ(Control::ofWidget(nullptr), nullptr);
}

TEST(ControlsEvents, PageControlChangesOnlyForTheUser) {
    Form form("TPages");
    PageControl pages;
    pages.setParent(&form);
    TabSheet p0, p1, p2;
    p0.setCaption("Display");
    p1.setCaption("Data Logging && Printing");
    p2.setCaption("Notes");
    for (TabSheet* p : {&p0, &p1, &p2}) p->setParent(&pages);
    ASSERT_EQ(pages.PageCount(), 3);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    EXPECT_EQ(p1.PageIndex(), 1);
    Log log;
    pages.OnChange = log.note("change");
    bool allow = true;
    // OnChanging receives its permission by reference, and setting it to false vetoes the move.
    pages.OnChanging = [&](Component*, bool& a) {
        log.events.push_back("changing");
        a = allow;
    };

    // Changing the page from code shows the new sheet and hides the old one, but raises neither
    // OnChanging nor OnChange.
    pages.setActivePageIndex(2);
    EXPECT_EQ(pages.ActivePage(), &p2);
    EXPECT_TRUE(p2.Visible());
    EXPECT_FALSE(p0.Visible());
    EXPECT_TRUE(log.events.empty());

    pages.userSelect(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing", "change"}));
    EXPECT_EQ(pages.ActivePageIndex(), 1);

    // A refused choice still asks: "changing" is logged, but no "change" follows and the index
    // stays at 1.
    allow = false;
    pages.userSelect(0);
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    EXPECT_EQ(log.events.back(), "changing");

    // A real tab click.
    allow = true;
    log.events.clear();
    auto* bar = pages.widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->tabText(1), QString("Data Logging && Printing"));
    // Setting the QTabBar's index directly takes the same road as a user's choice, with the same
    // two events in the same order.
    bar->setCurrentIndex(2);
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"changing", "change"}));

    // A disabled page control takes no user's choice; a hidden tab neither.
    pages.setEnabled(false);
    pages.userSelect(0);
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    pages.setEnabled(true);
    p0.setTabVisible(false);
    pages.userSelect(0);
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    EXPECT_FALSE(bar->isTabVisible(0));
}

TEST(ControlsEvents, TabSheetShowsWhenItBecomesTheActivePage) {
    Form form("TPages");
    PageControl pages;
    pages.setParent(&form);
    Log log;
    auto p0 = std::make_unique<TabSheet>();
    TabSheet p1, p2;
    p0->OnShow = log.note("show0");
    p1.OnShow = log.note("show1");
    p2.OnShow = log.note("show2");
    for (TabSheet* p : {p0.get(), &p1, &p2}) p->setParent(&pages);
    // The first sheet attached becomes the active page at once, so its OnShow fires before
    // OnChange is even assigned.
    EXPECT_EQ(log.events, (std::vector<std::string>{"show0"}));  // the first page becomes active
    pages.OnChange = log.note("change");
    bool allow = true;
    pages.OnChanging = [&](Component*, bool& a) { a = allow; };

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> expected;
    };
    auto* bar = pages.widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    // Each step clears the log, acts, and compares the events. Where both appear, OnShow comes
    // before OnChange. Making the already active page active again raises nothing.
    const std::vector<Step> steps = {
        {"from code", [&] { pages.setActivePageIndex(2); }, {"show2"}},
        {"the active page again", [&] { pages.setActivePage(&p2); }, {}},
        {"a user's choice", [&] { pages.userSelect(1); }, {"show1", "change"}},
        {"a refused choice",
         [&] {
             allow = false;
             pages.userSelect(0);
         },
         {}},
        {"a tab click",
         [&] {
             allow = true;
             bar->setCurrentIndex(0);
         },
         {"show0", "change"}},
        {"the active page moves away", [&] { p0->setParent(nullptr); }, {"show1"}},
        {"a page joins behind the active one", [&] { p0->setParent(&pages); }, {}},
        {"a page dies",
         [&] {
             // p0 rejoined behind the others at the previous step. Activating it raises "show0";
             // destroying it then moves the active page to p2 without any further event.
             pages.setActivePage(p0.get());
             p0.reset();
         },
         {"show0"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        log.events.clear();
        step.act();
        EXPECT_EQ(log.events, step.expected);
    }
    // A destroyed page hands over to the next without raising its OnShow: the form that
    // owns the handlers may be going too.
    EXPECT_EQ(pages.ActivePage(), &p2);
    EXPECT_TRUE(p2.Visible());
}

TEST(ControlsEvents, HandlerExceptionsFromQtAreReportedFromCodePropagate) {
    ReportedErrors errors;
    Button button;
    button.OnClick = [](Component*) { throw Error("Invalid floating point value"); };
    // QPushButton::click runs the handler through Qt, so the exception is caught and its message
    // recorded in errors instead of leaving click().
    static_cast<QPushButton*>(button.widget())->click();  // from the event loop: reported
    ASSERT_EQ(errors.messages.size(), 1);
    EXPECT_TRUE(errors.messages[0].contains("Invalid floating point value"));
    EXPECT_THROW(button.Click(), Error);  // from code: the caller sees it

    RadioGroup group;
    group.setItems({"a", "b"});
    group.OnClick = [](Component*) { throw Error("boom"); };
    // setItemIndex from code raises OnClick, and the throw reaches the caller; clicking the
    // group's first inner radio button goes through Qt and is reported, bringing the count to two.
    EXPECT_THROW(group.setItemIndex(1), Error);
    groupButtons(group).at(0)->click();
    EXPECT_EQ(errors.messages.size(), 2);
}

TEST(ControlsEvents, LabelDoubleClickAndClickFromTheMouse) {
    Form form("TLabels");
    Label label;
    label.setParent(&form);
    label.setCaption("12.50");
    Log log;
    label.OnClick = log.note("click");
    label.OnDblClick = log.note("dblclick");
    QWidget* w = label.widget();
    const QPointF at(2, 2);
    const QPointF global = w->mapToGlobal(at);
    auto send = [&](QEvent::Type t) {
        QMouseEvent e(t, at, global, Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // A press and release make one click. The double-click event and its release add a "dblclick"
    // but no second "click".
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
    EXPECT_EQ(log.events, (std::vector<std::string>{"click", "dblclick"}));
    // The label never takes keyboard focus from being clicked.
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
}

// A real left click (press and release at one point) goes to the innermost enabled control
// under the mouse: a memo and a form raise OnClick like a label; a disabled control raises
// none and its parent gets the click; the containers around a control that took the click
// raise none; a release outside the control is no click.
TEST(ControlsEvents, MouseClickGoesToTheInnermostEnabledControl) {
    Form form("TClicks");
    form.setBounds(0, 0, 400, 300);
    Panel panel;
    panel.setParent(&form);
    // The panel spans x 200 to 350. The click at (100, 100) in its coordinates falls outside both
    // the label (10..70, 10..30) and the button (10..70, 50..75), so it lands on the bare panel.
    panel.setBounds(200, 0, 150, 150);
    Memo memo;
    memo.setParent(&form);
    memo.setBounds(0, 0, 150, 100);
    Label label;
    label.setParent(&panel);
    label.setBounds(10, 10, 60, 20);
    label.setAutoSize(false);
    Button button;
    button.setParent(&panel);
    button.setBounds(10, 50, 60, 25);
    Log log;
    form.OnClick = log.note("form");
    panel.OnClick = log.note("panel");
    memo.OnClick = log.note("memo");
    label.OnClick = log.note("label");
    button.OnClick = log.note("button");

    // The press and release go straight to w by sendEvent, with no hit testing. The press is at
    // (2, 2) unless given, and the release is at the press point unless given, so a release point
    // outside the widget, such as (-5, 2), can be tested.
    auto leftClick = [](QWidget* w, std::optional<QPointF> pressAt = std::nullopt,
                        std::optional<QPointF> releaseAt = std::nullopt) {
        const QPointF at = pressAt.value_or(QPointF(2, 2));
        const QPointF up = releaseAt.value_or(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, up, w->mapToGlobal(up), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    };
    // The memo's QPlainTextEdit takes mouse input on its viewport, so the memo's clicks are sent
    // there and not to the editor widget itself.
    auto* edit = static_cast<QPlainTextEdit*>(memo.widget());
    const struct {
        const char* what;
        std::function<void()> setup;
        std::function<void()> click;
        std::vector<std::string> raised;
    } cases[] = {
        {"memo", [] {}, [&] { leftClick(edit->viewport()); }, {"memo"}},
        {"bare form", [] {}, [&] { leftClick(form.clientWidget()); }, {"form"}},
        {"label on a panel", [] {}, [&] { leftClick(label.widget()); }, {"label"}},
        {"bare panel", [] {}, [&] { leftClick(panel.widget(), QPointF(100, 100)); }, {"panel"}},
        {"button", [] {}, [&] { static_cast<QPushButton*>(button.widget())->click(); }, {"button"}},
        {"disabled memo: the form's click",
         [&] { memo.setEnabled(false); },
         [&] { leftClick(edit->viewport()); },
         {"form"}},
        {"disabled label: the panel's click",
         [&] { label.setEnabled(false); },
         [&] { leftClick(label.widget()); },
         {"panel"}},
        // Buttons are the exception: a disabled one takes the click and does nothing with it.
        {"disabled button", [&] { button.setEnabled(false); }, [&] { leftClick(button.widget()); }, {}},
        {"released outside", [] {}, [&] { leftClick(label.widget(), std::nullopt, QPointF(-5, 2)); }, {}},
    };
    // Every control is enabled again before each setup, so a case that disables one does not carry
    // over into the next.
    for (const auto& c : cases) {
        memo.setEnabled(true);
        label.setEnabled(true);
        button.setEnabled(true);
        c.setup();
        log.events.clear();
        c.click();
        EXPECT_EQ(log.events, c.raised) << c.what;
    }
}

TEST(ControlsLifetime, ParentsAndChildrenDieInEitherOrder) {
    Form form("TLifetime");
    auto child = std::make_unique<Label>();
    auto sheet = std::make_unique<TabSheet>();
    auto item = std::make_unique<MenuItem>();
    {
        // The parents live only in this block and are destroyed at its end, while the children
        // kept in unique_ptrs outlive them. Declared later, pages and menu die before panel and
        // top.
        Panel panel;
        panel.setParent(&form);
        child->setParent(&panel);
        PageControl pages;
        pages.setParent(&panel);
        sheet->setParent(&pages);
        MenuItem top;
        top.add(item.get());
        MainMenu menu;
        menu.add(&top);
        EXPECT_EQ(sheet->pageControl(), &pages);
    }
    // The parents are gone; the children live on, detached, and still work.
    EXPECT_EQ(child->Parent(), nullptr);
    child->setCaption("still here");
    EXPECT_EQ(static_cast<QLabel*>(child->widget())->text(), QString("still here"));
    EXPECT_EQ(sheet->pageControl(), nullptr);
    EXPECT_EQ(sheet->PageIndex(), -1);
    EXPECT_EQ(item->parentItem(), nullptr);
    int clicks = 0;
    item->OnClick = [&](Component*) { ++clicks; };
    // Even detached from its menu, the item's QAction still runs OnClick when triggered.
    item->action()->trigger();
    EXPECT_EQ(clicks, 1);

    // And the other way round: a child that dies first leaves its parent's lists.
    GroupBox group;
    group.setParent(&form);
    {
        // Here the child dies first. Its destructor must take it out of the group's Controls, or
        // the list would keep a dangling entry.
        CheckBox box;
        box.setParent(&group);
        EXPECT_EQ(group.Controls().size(), 1u);
    }
    EXPECT_TRUE(group.Controls().empty());
}
