// Controls: the main window's furniture - docking, panels, menus, tool bar, status bar,
// progress bar, image, timer, buttons and labels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTableView>
#include <QToolButton>
#include <functional>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/repaint_limiter.h"

using namespace platform;

namespace {
QImage solid(QColor c, int w = 16, int h = 16) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Runs the event loop until pred holds or the time is up.
template <class Pred>
bool waitFor(Pred pred, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}
}  // namespace

TEST(ControlsAlign, DockingFollowsTheParentsSize) {
    Form form("TDock");
    Panel host;
    host.setParent(&form);
    host.setBounds(0, 0, 400, 300);
    static_cast<QFrame*>(host.widget())->setFrameStyle(QFrame::NoFrame);
    Panel top, bottom, left, right, client;
    top.setHeight(30);
    bottom.setHeight(19);
    left.setWidth(50);
    right.setWidth(40);
    for (Panel* p : {&top, &bottom, &left, &right, &client}) p->setParent(&host);
    client.setAlign(Align::Client);  // set before the others: the order of kinds still rules
    top.setAlign(Align::Top);
    bottom.setAlign(Align::Bottom);
    left.setAlign(Align::Left);
    right.setAlign(Align::Right);

    struct Want {
        Panel* p;
        QRect r;
    };
    auto check = [&](std::initializer_list<Want> wants) {
        for (const Want& w : wants) EXPECT_EQ(w.p->widget()->geometry(), w.r);
    };
    check({{&top, {0, 0, 400, 30}},
           {&bottom, {0, 281, 400, 19}},
           {&left, {0, 30, 50, 251}},
           {&right, {360, 30, 40, 251}},
           {&client, {50, 30, 310, 251}}});

    host.setBounds(0, 0, 600, 400);  // re-applied on the parent's resize
    check({{&top, {0, 0, 600, 30}}, {&bottom, {0, 381, 600, 19}}, {&client, {50, 30, 510, 351}}});

    top.setVisible(false);  // a hidden control gives its room back
    check({{&left, {0, 0, 50, 381}}, {&client, {50, 0, 510, 381}}});
    top.setVisible(true);
    top.setHeight(50);  // and a docked control's own size change re-docks
    check({{&top, {0, 0, 600, 50}}, {&client, {50, 50, 510, 331}}});
}

TEST(ControlsAlign, ReparentingKeepsGeometryAndMovesTheWidget) {
    Form form("TParent");
    Panel a, b;
    a.setParent(&form);
    b.setParent(&form);
    Edit edit;
    edit.setParent(&a);
    edit.setBounds(12, 34, 80, 21);
    edit.setParent(&b);
    EXPECT_EQ(edit.Parent(), &b);
    EXPECT_EQ(edit.widget()->parentWidget(), b.clientWidget());
    EXPECT_EQ(edit.widget()->geometry(), QRect(12, 34, 80, 21));
    EXPECT_EQ(a.Controls().size(), 0u);
    ASSERT_EQ(b.Controls().size(), 1u);
    EXPECT_EQ(edit.form(), &form);
}

TEST(ControlsAlign, AutoSizedPanelFitsItsContent) {
    Form form("TLogo");
    Panel panel;
    panel.setParent(&form);
    panel.setAutoSize(true);
    panel.setColor(Qt::white);
    Image logo;
    logo.setHeight(120);
    logo.setParent(&panel);
    logo.setAlign(Align::Top);
    EXPECT_EQ(panel.Height(), 120 + 2 * static_cast<QFrame*>(panel.widget())->frameWidth());
    EXPECT_EQ(panel.Color(), QColor(Qt::white));
    logo.setHeight(80);
    EXPECT_EQ(panel.Height(), 80 + 2 * static_cast<QFrame*>(panel.widget())->frameWidth());
}

TEST(ControlsMenu, ASeparatorShowsNoCaptionText) {
    MenuItem file, sep, sub;
    file.setCaption("&File");
    file.add(&sep);
    sep.setCaption("-");
    QMenu shown;
    shown.addAction(sep.action());
    shown.addAction(file.action());
    EXPECT_EQ(sep.Caption(), QString("-"));
    EXPECT_TRUE(sep.action()->isSeparator());
    EXPECT_EQ(sep.action()->text(), QString()) << "no stray \"-\" beside the line";
    EXPECT_EQ(sep.action()->iconText(), QString());

    // A separator with items of its own keeps no text either; a caption other than "-" makes
    // the item an item again.
    sep.add(&sub);
    EXPECT_EQ(sep.action()->text(), QString());
    ASSERT_NE(sep.menu(), nullptr);
    EXPECT_EQ(sep.menu()->title(), QString());
    sep.setCaption("&Exit");
    EXPECT_FALSE(sep.action()->isSeparator());
    EXPECT_EQ(sep.action()->text(), QString("&Exit"));
    sep.setCaption("-");
    EXPECT_TRUE(sep.action()->isSeparator());
    EXPECT_EQ(sep.action()->text(), QString());
}

TEST(ControlsMenu, ItemsSeparatorsStateAndClicks) {
    MainMenu menu;
    MenuItem file, open, sep, exit, help, about;
    file.setCaption("&File");
    open.setCaption("&Open");
    sep.setCaption("-");
    exit.setCaption("&Exit");
    help.setCaption("&Help");
    about.setCaption("&About");
    menu.add(&file);
    menu.add(&help);
    QMenuBar bar;
    menu.attach(&bar);
    // Children added after the menu is on the bar still show.
    file.add(&open);
    file.add(&sep);
    file.add(&exit);
    help.add(&about);

    ASSERT_EQ(bar.actions().size(), 2);
    EXPECT_EQ(bar.actions()[0]->text(), QString("&File"));
    ASSERT_NE(file.menu(), nullptr);
    EXPECT_EQ(bar.actions()[0], file.action());
    const QList<QAction*> items = file.menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], exit.action());

    int clicks = 0;
    open.OnClick = [&](Component* s) {
        EXPECT_EQ(s, &open);
        ++clicks;
    };
    open.action()->trigger();  // a user's choice
    EXPECT_EQ(clicks, 1);
    open.setEnabled(false);
    EXPECT_FALSE(open.action()->isEnabled());
    open.Click();
    EXPECT_EQ(clicks, 1);  // disabled: no click
    open.setEnabled(true);
    open.Click();
    EXPECT_EQ(clicks, 2);

    open.setVisible(false);
    EXPECT_FALSE(open.action()->isVisible());
    EXPECT_FALSE(open.Visible());
    open.setChecked(true);
    EXPECT_TRUE(open.action()->isChecked());
    open.setCaption("Disco&nnect");
    EXPECT_EQ(open.action()->text(), QString("Disco&nnect"));
    EXPECT_EQ(open.parentItem(), &file);
}

TEST(ControlsToolBar, ButtonsImagesHintsAndDisabledBar) {
    Form form("TTools");
    ToolBar bar;
    bar.setParent(&form);
    bar.setShowHint(true);
    bar.setIndent(5);
    bar.setImages({solid(Qt::red), solid(Qt::green), solid(Qt::blue)});
    ToolButton open, sep, connect;
    open.setImageIndex(0);
    sep.setSeparator(true);
    connect.setImageIndex(2);
    for (ToolButton* b : {&open, &sep, &connect}) b->setParent(&bar);
    connect.setHint("Disconnected");

    ASSERT_EQ(bar.ButtonCount(), 3);
    EXPECT_EQ(bar.Buttons(2), &connect);
    EXPECT_THROW(bar.Buttons(3), Error);
    auto* qb = static_cast<QToolButton*>(connect.widget());
    EXPECT_EQ(qb->icon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_EQ(qb->toolTip(), QString("Disconnected"));  // the bar shows hints
    connect.setImageIndex(1);
    EXPECT_EQ(qb->icon().pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::green));
    // Left to right from the indent; the separator is narrow.
    EXPECT_EQ(open.Left(), 5);
    EXPECT_EQ(sep.Left(), 5 + open.Width());
    EXPECT_LT(sep.Width(), open.Width());
    EXPECT_EQ(connect.Left(), sep.Left() + sep.Width());

    int clicks = 0;
    connect.OnClick = [&](Component*) { ++clicks; };
    qb->click();
    EXPECT_EQ(clicks, 1);
    bar.setEnabled(false);  // a busy link: no button acts, each keeps its own flag
    connect.Click();
    qb->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(connect.Enabled());
    EXPECT_FALSE(qb->isEnabled());
    bar.setEnabled(true);
    connect.setEnabled(false);
    connect.Click();
    EXPECT_EQ(clicks, 1);
    connect.setEnabled(true);
    connect.Click();
    EXPECT_EQ(clicks, 2);
}

TEST(ControlsStatusBar, PanelsAndResizeEvent) {
    Form form("TStatus");
    Panel host;
    host.setParent(&form);
    host.setBounds(0, 0, 800, 600);
    StatusBar status;
    status.setPanelCount(2);
    status.setPanelWidth(0, 500);
    status.setPanelWidth(1, 50);
    std::vector<int> widths;
    status.OnResize = [&](Component*) {
        widths.push_back(status.Width());
        status.setPanelWidth(0, status.Width() / 2);
    };
    status.setParent(&host);
    status.setAlign(Align::Bottom);
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.back(), host.clientWidget()->contentsRect().width());
    const size_t n = widths.size();
    host.setHeight(500);  // same width: no resize event
    EXPECT_EQ(widths.size(), n);
    host.setWidth(701);
    ASSERT_EQ(widths.size(), n + 1);
    EXPECT_EQ(status.PanelWidth(0), status.Width() / 2);

    status.setPanelText(0, "Open configuration file or Upload data");
    status.setPanelText(1, "Disconnected");
    EXPECT_EQ(status.PanelText(1), QString("Disconnected"));
    const QList<QLabel*> labels = status.widget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QString("Open configuration file or Upload data"));
    EXPECT_EQ(labels[0]->width(), status.PanelWidth(0));
    EXPECT_EQ(labels[1]->x() + labels[1]->width(), status.Width());  // the last one takes the rest
    EXPECT_THROW(status.setPanelText(2, "x"), Error);
}

TEST(ControlsProgressBar, AVerticalBarStandsUprightAndFillsFromTheBottom) {
    ProgressBar bar;
    EXPECT_FALSE(bar.Vertical());
    bar.setVertical(true);
    auto* q = static_cast<QProgressBar*>(bar.widget());
    EXPECT_TRUE(bar.Vertical());
    EXPECT_EQ(q->orientation(), Qt::Vertical);
    EXPECT_GT(q->height(), q->width());
    bar.setMin(-50);
    bar.setMax(150);
    bar.setPosition(100);
    EXPECT_EQ(q->value(), 100);
    EXPECT_FALSE(q->invertedAppearance());  // the bottom end is Min
    bar.setVertical(false);
    EXPECT_EQ(q->orientation(), Qt::Horizontal);
}

TEST(ControlsProgressBar, PositionKeptInRangeAndSteps) {
    ProgressBar bar;
    bar.setMin(0);
    bar.setMax(10);
    bar.setStep(1);
    auto* q = static_cast<QProgressBar*>(bar.widget());
    struct Case {
        int set, want;
    };
    for (Case c : {Case{3, 3}, Case{-4, 0}, Case{25, 10}, Case{10, 10}}) {
        bar.setPosition(c.set);
        EXPECT_EQ(bar.Position(), c.want) << c.set;
        EXPECT_EQ(q->value(), c.want) << c.set;
    }
    bar.setPosition(4);
    bar.StepIt();
    EXPECT_EQ(bar.Position(), 5);
    bar.setMax(3);  // a smaller range pulls the position in
    EXPECT_EQ(bar.Position(), 3);
    EXPECT_EQ(q->maximum(), 3);
}

TEST(ControlsImage, CenterAndStretch) {
    Image image;
    image.setBounds(0, 0, 40, 20);
    image.setPicture(solid(Qt::red, 10, 10));
    auto* l = static_cast<QLabel*>(image.widget());
    EXPECT_EQ(l->pixmap().size(), QSize(10, 10));
    image.setCenter(true);
    EXPECT_TRUE(l->alignment() & Qt::AlignHCenter);
    image.setStretch(true);
    EXPECT_EQ(image.shownPicture().size(), QSize(40, 20));
    EXPECT_EQ(l->pixmap().size(), QSize(40, 20));
    image.setWidth(60);
    EXPECT_EQ(l->pixmap().size(), QSize(60, 20));
    image.setPicture(QImage());
    EXPECT_TRUE(l->pixmap().isNull());
}

TEST(ControlsTimer, FiresOnItsScaledIntervalAndStops) {
    Timer timer;
    timer.setEnabled(false);
    timer.setInterval(200);
    int ticks = 0;
    timer.OnTimer = [&](Component* s) {
        EXPECT_EQ(s, &timer);
        ++ticks;
    };
    timer.fire();
    EXPECT_EQ(ticks, 1);
    Timer::setTimeScale(0.01);  // 200 ms become 2 ms
    EXPECT_DOUBLE_EQ(Timer::timeScale(), 0.01);
    timer.setEnabled(true);
    EXPECT_TRUE(waitFor([&] { return ticks >= 4; }));
    timer.setEnabled(false);
    const int after = ticks;
    // A stopped timer stays quiet: another of the same interval, started after, ticks twice.
    int probeTicks = 0;
    Timer probe;
    probe.setInterval(timer.Interval());
    probe.OnTimer = [&](Component*) { ++probeTicks; };
    EXPECT_TRUE(waitFor([&] { return probeTicks >= 2; }));
    probe.setEnabled(false);
    EXPECT_EQ(ticks, after);

    // An exception from OnTimer is reported and the timer goes on.
    QStringList reported;
    ErrorReporter previous = setErrorReporter([&](const QString& m) { reported << m; });
    timer.OnTimer = [&](Component*) {
        ++ticks;
        throw Error("Time-out");
    };
    timer.setEnabled(true);
    EXPECT_TRUE(waitFor([&] { return reported.size() >= 2; }));
    timer.setEnabled(false);
    setErrorReporter(previous);
    Timer::setTimeScale(1.0);
    EXPECT_TRUE(reported[0].contains("Time-out"));
}

TEST(ControlsButton, ClickThenModalResult) {
    Form dialog("TDialog");
    Button ok;
    ok.setParent(&dialog);
    ok.setCaption("&OK");
    std::vector<int> seen;
    ok.OnClick = [&](Component*) { seen.push_back(dialog.getModalResult()); };
    ok.Click();  // no modal result: only the click
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_EQ(dialog.getModalResult(), 0);
    ok.setModalResult(21);
    ok.Click();
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));  // OnClick runs before the result is set
    EXPECT_EQ(dialog.getModalResult(), 21);
}

TEST(ControlsLabel, AutoSizeAlignmentAndTransparency) {
    Form form("TLabel");
    Label label;
    label.setParent(&form);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    label.setFont(font);
    label.setAlignment(Alignment::Right);
    label.setBounds(100, 10, 60, 16);
    label.setCaption("12345.6");
    // As wide as the label needs to show its text whole.
    const auto needs = [&] { return label.widget()->sizeHint().width(); };
    EXPECT_EQ(label.Width(), needs());
    EXPECT_EQ(label.Left() + label.Width(), 160);  // right-justified: the right edge stays
    label.setCaption("1");
    EXPECT_EQ(label.Left() + label.Width(), 160);
    EXPECT_EQ(label.Width(), needs());
    font.setPixelSize(26);
    label.setFont(font);  // the width follows the font
    EXPECT_EQ(label.Width(), needs());
    EXPECT_TRUE(static_cast<QLabel*>(label.widget())->alignment() & Qt::AlignRight);

    Label fixed;
    fixed.setParent(&form);
    fixed.setAutoSize(false);
    fixed.setBounds(0, 0, 33, 13);
    fixed.setCaption("a much longer caption than fits");
    EXPECT_EQ(fixed.Width(), 33);
    EXPECT_FALSE(fixed.widget()->autoFillBackground());
    fixed.setTransparent(false);
    EXPECT_TRUE(fixed.widget()->autoFillBackground());
}

TEST(ControlsScrollBox, ScrollsOverItsChildren) {
    Form form("TScroll");
    ScrollBox box;
    box.setParent(&form);
    box.setBounds(0, 0, 200, 150);
    StringGrid grid;
    grid.setParent(&box);
    grid.setBounds(0, 0, 180, 800);
    EXPECT_EQ(grid.widget()->parentWidget(), box.clientWidget());
    EXPECT_GE(box.clientWidget()->height(), 800);
    box.setVertScrollPosition(24 * 10);
    EXPECT_EQ(box.VertScrollPosition(), 240);
    box.setVertScrollPosition(100000);  // no further than the end
    EXPECT_LE(box.VertScrollPosition(), 800);
    EXPECT_GT(box.VertScrollPosition(), 240);
}

TEST(ControlsPopupMenu, RightClickOpensItForTheControl) {
    Form form("TPopup");
    StringGrid grid3, grid4;
    grid3.setParent(&form);
    grid4.setParent(&form);
    PopupMenu popup;
    MenuItem fill, defaults;
    fill.setCaption("Fill Down");
    defaults.setCaption("Defaults");
    popup.add(&fill);
    popup.add(&defaults);
    grid3.setPopupMenu(&popup);
    grid4.setPopupMenu(&popup);
    ASSERT_EQ(popup.menu()->actions().size(), 2);
    EXPECT_EQ(fill.popupMenu(), &popup);

    Control* filledOn = nullptr;
    fill.OnClick = [&](Component*) { filledOn = popup.PopupComponent(); };
    int opened = 0;
    popup.OnPopup = [&](Component*) { ++opened; };
    QWidget* vp = grid4.view()->viewport();
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    popup.menu()->hide();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(popup.PopupComponent(), &grid4);
    fill.action()->trigger();
    EXPECT_EQ(filledOn, &grid4);
}

namespace {
// Records every paint of a widget with what it showed at that moment.
class PaintRecorder : public QObject {
  public:
    // `clock` times the paints.
    PaintRecorder(QWidget* w, const QElapsedTimer& clock, std::function<QString()> shown)
        : clock_(clock), shown_(std::move(shown)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            painted << shown_();
            at << clock_.elapsed();
        }
        return false;
    }
    QStringList painted;
    QList<qint64> at;  // when each paint came, in ms of the clock

  private:
    const QElapsedTimer& clock_;
    std::function<QString()> shown_;
};
}  // namespace

TEST(ControlsRepaint, StatusTextAndProgressChangedPerCommandArePaintedAtMostOncePerInterval) {
    Form form("TBusy");
    form.setBounds(0, 0, 400, 200);
    StatusBar status;
    status.setParent(&form);
    status.setAlign(Align::Bottom);
    status.setPanelCount(2);
    ProgressBar bar;
    bar.setParent(&form);
    bar.setMax(1000);
    form.Show();
    ASSERT_TRUE(waitFor([&] { return form.widget()->isVisible(); }));
    QLabel* label = status.widget()->findChildren<QLabel*>().at(1);
    auto* q = static_cast<QProgressBar*>(bar.widget());
    QElapsedTimer clock;
    clock.start();
    PaintRecorder labelPaints(label, clock, [&] { return label->text(); });
    PaintRecorder barPaints(q, clock, [&] { return QString::number(q->value()); });
    QApplication::processEvents();
    labelPaints.painted.clear();
    labelPaints.at.clear();
    barPaints.painted.clear();
    barPaints.at.clear();

    // One change of each per turn of the event loop, as the host makes them per command.
    const qint64 start = clock.elapsed();
    const int changes = 300;
    for (int i = 1; i <= changes; ++i) {
        status.setPanelText(1, QStringLiteral("SR%1*").arg(i));
        bar.setPosition(changes - i);
        // What the layer and the widgets hold is current at once.
        ASSERT_EQ(status.PanelText(1), QStringLiteral("SR%1*").arg(i));
        ASSERT_EQ(label->text(), QStringLiteral("SR%1*").arg(i));
        ASSERT_EQ(q->value(), changes - i);
        QApplication::processEvents();
    }
    // Painted after the last change, with the last change.
    ASSERT_TRUE(waitFor([&] {
        return !labelPaints.painted.isEmpty() && labelPaints.painted.last() == QStringLiteral("SR300*") &&
               !barPaints.painted.isEmpty() && barPaints.painted.last() == QStringLiteral("0");
    }));
    // At most once per interval, however long the changes took: the first change is painted
    // at once, each paint after it waits for the end of an interval (a timer may end one a
    // little early). A loaded machine makes the changes take longer and allows more paints;
    // painting every change would take 300 paints.
    const auto most = [&](const PaintRecorder& r) {
        return 2 + qsizetype((r.at.last() - start) / (RepaintLimiter::kRepaintInterval * 0.9));
    };
    EXPECT_LE(labelPaints.painted.size(), most(labelPaints)) << labelPaints.at.last() - start << " ms";
    EXPECT_LE(barPaints.painted.size(), most(barPaints)) << barPaints.at.last() - start << " ms";

    // After a quiet interval a single change is painted at once, with no wait.
    waitFor([] { return false; }, 2 * RepaintLimiter::kRepaintInterval);
    labelPaints.painted.clear();
    status.setPanelText(1, QStringLiteral("Disconnected"));
    QApplication::processEvents();
    EXPECT_EQ(labelPaints.painted, QStringList{QStringLiteral("Disconnected")});
}

// Replies that stream in change a few controls each: the window is painted at most once per
// interval, with what changed meanwhile, and at once after a quiet interval.
TEST(ControlsRepaint, AWindowWhoseControlsChangeEveryTurnIsPaintedAtMostOncePerInterval) {
    Form form("TStream");
    form.setBounds(0, 0, 400, 200);
    Label label;
    label.setParent(&form);
    label.setBounds(10, 10, 200, 20);
    label.setCaption(QStringLiteral("start"));
    form.Show();
    ASSERT_TRUE(waitFor([&] { return form.widget()->isVisible(); }));
    auto* q = static_cast<QLabel*>(label.widget());
    QElapsedTimer clock;
    clock.start();
    PaintRecorder paints(q, clock, [&] { return q->text(); });
    waitFor([] { return false; }, 2 * WindowPaintLimiter::kInterval);
    paints.painted.clear();
    paints.at.clear();

    const qint64 start = clock.elapsed();
    const int changes = 300;
    for (int i = 1; i <= changes; ++i) {
        label.setCaption(QString::number(i));
        ASSERT_EQ(q->text(), QString::number(i));
        QApplication::processEvents();
    }
    ASSERT_TRUE(
        waitFor([&] { return !paints.painted.isEmpty() && paints.painted.last() == QStringLiteral("300"); }));
    const qsizetype most = 2 + qsizetype((paints.at.last() - start) / (WindowPaintLimiter::kInterval * 0.9));
    EXPECT_LE(paints.painted.size(), most) << paints.at.last() - start << " ms";

    waitFor([] { return false; }, 2 * WindowPaintLimiter::kInterval);
    paints.painted.clear();
    label.setCaption(QStringLiteral("quiet"));
    QApplication::processEvents();
    EXPECT_EQ(paints.painted, QStringList{QStringLiteral("quiet")});
}
