// The window furniture (timers, menus, tool bars and status bars) and the bars of a page:
// the track bar and the progress bar.
#include <QAction>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/repaint_limiter.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Timer

namespace {
double g_timeScale = 1.0;

std::set<Timer*>& liveTimers() {
    static std::set<Timer*> timers;
    return timers;
}
}  // namespace

Timer::Timer(Component* owner) : Component(owner), timer_(std::make_unique<QTimer>()) {
    liveTimers().insert(this);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        guarded([this] {
            if (OnTimer) OnTimer(this);
        });
    });
    restart();
}

Timer::~Timer() {
    liveTimers().erase(this);
    timer_->stop();
}

void Timer::restart() {
    timer_->stop();
    if (!enabled_ || interval_ <= 0) return;
    const double real = std::max(1.0, std::round(interval_ * g_timeScale));
    timer_->start(int(std::min(real, 2147483647.0)));
}

void Timer::setEnabled(bool e) {
    enabled_ = e;
    restart();
}

void Timer::setInterval(int ms) {
    interval_ = std::max(0, ms);
    restart();
}

void Timer::fire() {
    if (OnTimer) OnTimer(this);
}

void Timer::setTimeScale(double scale) {
    g_timeScale = scale > 0 ? scale : 1.0;
    for (Timer* t : liveTimers())
        if (t->timer_->isActive()) t->restart();
}

double Timer::timeScale() {
    return g_timeScale;
}

// ---------------------------------------------------------------------------------------
// Menus. A leaf item is a QAction; an item with children gets a QMenu whose menu action
// takes the leaf action's place wherever it was shown.

MenuItem::MenuItem(Component* owner) : Component(owner), action_(new QAction) {
    QObject::connect(action_, &QAction::triggered, action_, [this] { guarded([this] { Click(); }); });
}

MenuItem::~MenuItem() {
    detach();
    for (MenuItem* child : items_) child->parentItem_ = nullptr;
    items_.clear();
    if (menu_)
        delete menu_;  // takes its menu action with it
    else
        delete action_;
}

void MenuItem::detach() {
    if (parentItem_) {
        auto& list = parentItem_->items_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (parentItem_->menu_) parentItem_->menu_->removeAction(action_);
        parentItem_ = nullptr;
    }
    if (mainMenu_) {
        auto& list = mainMenu_->items_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (mainMenu_->bar_) mainMenu_->bar_->removeAction(action_);
        mainMenu_ = nullptr;
    }
    if (popupMenu_) {
        auto& list = popupMenu_->items_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        popupMenu_->menu_->removeAction(action_);
        popupMenu_ = nullptr;
    }
}

void MenuItem::makeMenu() {
    if (menu_) return;
    menu_ = new QMenu;
    QAction* old = action_;
    action_ = menu_->menuAction();
    QObject::connect(action_, &QAction::triggered, action_, [this] { guarded([this] { Click(); }); });
    for (QObject* o : old->associatedObjects()) {
        if (auto* w = qobject_cast<QWidget*>(o)) {
            w->insertAction(old, action_);
            w->removeAction(old);
        }
    }
    delete old;
    apply();
}

void MenuItem::apply() {
    // A separator shows as a line alone: its "-" caption is no text of the menu (a styled
    // menu would draw a separator's text beside the line).
    const bool separator = caption_ == QLatin1String("-");
    action_->setText(separator ? QString() : qtCaption(caption_));
    if (menu_) menu_->setTitle(separator ? QString() : qtCaption(caption_));
    action_->setSeparator(separator);
    action_->setToolTip(hint_);
    action_->setStatusTip(hint_);
    action_->setEnabled(enabled_);
    action_->setVisible(visible_);
    if (checked_) action_->setCheckable(true);
    action_->setChecked(checked_);
}

void MenuItem::setCaption(const QString& c) {
    caption_ = c;
    apply();
}

void MenuItem::setHint(const QString& h) {
    hint_ = h;
    apply();
}

void MenuItem::setEnabled(bool e) {
    // Only the enabled state changes: the item's other settings stand as they are.
    enabled_ = e;
    action_->setEnabled(enabled_);
}

void MenuItem::setVisible(bool v) {
    visible_ = v;
    apply();
}

void MenuItem::setChecked(bool c) {
    checked_ = c;
    apply();
}

void MenuItem::add(MenuItem* child) {
    if (!child || child == this) return;
    child->detach();
    makeMenu();
    child->parentItem_ = this;
    items_.push_back(child);
    menu_->addAction(child->action_);
}

void MenuItem::Click() {
    if (enabled_ && OnClick) OnClick(this);
}

MainMenu::MainMenu(Component* owner) : Component(owner) {}

MainMenu::~MainMenu() {
    for (MenuItem* item : items_) {
        if (bar_) bar_->removeAction(item->action_);
        item->mainMenu_ = nullptr;
    }
}

void MainMenu::add(MenuItem* item) {
    if (!item) return;
    item->detach();
    item->mainMenu_ = this;
    items_.push_back(item);
    if (bar_) bar_->addAction(item->action_);
}

void MainMenu::attach(QMenuBar* bar) {
    if (bar_) {
        for (MenuItem* item : items_) bar_->removeAction(item->action_);
    }
    bar_ = bar;
    if (bar_) {
        for (MenuItem* item : items_) bar_->addAction(item->action_);
    }
}

PopupMenu::PopupMenu(Component* owner) : Component(owner), menu_(new QMenu) {}

PopupMenu::~PopupMenu() {
    for (MenuItem* item : items_) item->popupMenu_ = nullptr;
    delete menu_;
}

void PopupMenu::add(MenuItem* item) {
    if (!item) return;
    item->detach();
    item->popupMenu_ = this;
    items_.push_back(item);
    menu_->addAction(item->action_);
}

void PopupMenu::Popup(Control* on, const QPoint& globalPos) {
    popupComponent_ = on;
    if (OnPopup) OnPopup(this);
    menu_->popup(globalPos);
}

// ---------------------------------------------------------------------------------------
// ToolBar, ToolButton

namespace {
constexpr int kButtonWidth = 23, kButtonHeight = 22, kSeparatorWidth = 8;
}

ToolButton::ToolButton(Component* owner) : Control(owner, new QToolButton) {
    auto* b = static_cast<QToolButton*>(widget_);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIconSize(QSize(16, 16));
    b->resize(kButtonWidth, kButtonHeight);
    QObject::connect(b, &QToolButton::clicked, b, [this](bool) { guarded([this] { Click(); }); });
}

void ToolButton::setImageIndex(int i) {
    // The same picture again keeps the icon the button has. The host names its connection
    // picture whenever its queue empties, many times a second while live values are polled;
    // a new icon each time left the greyed and scaled copies of the one before in the
    // application's pixmap cache, which grew with every poll.
    if (i == imageIndex_ && !static_cast<QToolButton*>(widget_)->icon().isNull()) return;
    imageIndex_ = i;
    applyImage();
}

void ToolButton::setSeparator(bool s) {
    separator_ = s;
    applyImage();
    if (auto* tb = dynamic_cast<ToolBar*>(Parent())) tb->arrange();
}

void ToolButton::applyImage() {
    auto* b = static_cast<QToolButton*>(widget_);
    auto* tb = dynamic_cast<ToolBar*>(Parent());
    const QImage img = (tb && !separator_) ? tb->image(imageIndex_) : QImage();
    b->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
}

void ToolButton::setParent(Container* parent) {
    Control::setParent(parent);
    applyImage();
}

void ToolButton::Click() {
    // A disabled tool bar disables the effect of all its buttons; each keeps its own flag.
    if (separator_ || !Enabled()) return;
    if (Parent() && !Parent()->EnabledToForm()) return;
    Control::Click();
}

ToolBar::ToolBar(Component* owner) : Container(owner, new QFrame) {
    widget_->resize(400, 29);
}

void ToolBar::setImages(const std::vector<QImage>& images) {
    images_ = images;
    for (Control* c : Controls())
        if (auto* b = dynamic_cast<ToolButton*>(c)) b->applyImage();
}

QImage ToolBar::image(int index) const {
    if (index < 0 || index >= int(images_.size())) return {};
    return images_[index];
}

int ToolBar::ButtonCount() const {
    int n = 0;
    for (Control* c : Controls()) n += dynamic_cast<ToolButton*>(c) != nullptr;
    return n;
}

ToolButton* ToolBar::Buttons(int i) const {
    int k = i;
    for (Control* c : Controls()) {
        if (auto* b = dynamic_cast<ToolButton*>(c)) {
            if (k-- == 0) return b;
        }
    }
    throw Error(QStringLiteral("List index out of bounds (%1)").arg(i));
}

void ToolBar::setIndent(int i) {
    indent_ = std::max(0, i);
    arrange();
}

void ToolBar::childrenChanged() {
    arrange();
}

void ToolBar::arrange() {
    int x = indent_;
    for (Control* c : Controls()) {
        auto* b = dynamic_cast<ToolButton*>(c);
        if (!b || !b->Visible()) continue;
        const int w = b->Separator() ? kSeparatorWidth : kButtonWidth;
        b->widget()->setGeometry(x, 2, w, kButtonHeight);
        x += w;
    }
}

// ---------------------------------------------------------------------------------------
// StatusBar: panels side by side; the last one takes the rest of the width.

StatusBar::StatusBar(Component* owner) : Control(owner, new QFrame) {
    widget_->resize(400, 19);
}

void StatusBar::setPanelCount(int n) {
    n = std::max(0, n);
    while (int(panels_.size()) > n) {
        delete panels_.back().label;
        panels_.pop_back();
    }
    while (int(panels_.size()) < n) {
        PanelState p;
        p.label = new QLabel(widget_);
        p.label->setTextFormat(Qt::PlainText);
        p.label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The host shows each command it sends in a panel: painted at most once per
        // repaint interval.
        p.limiter = new RepaintLimiter(p.label);
        p.label->show();
        panels_.push_back(p);
    }
    arrange();
}

QString StatusBar::PanelText(int i) const {
    if (i < 0 || i >= int(panels_.size()))
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(i));
    return panels_[i].text;
}

void StatusBar::setPanelText(int i, const QString& t) {
    if (i < 0 || i >= int(panels_.size()))
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(i));
    panels_[i].text = t;
    if (panels_[i].label->text() == t) return;
    panels_[i].limiter->aboutToChange();
    panels_[i].label->setText(t);
}

int StatusBar::PanelWidth(int i) const {
    if (i < 0 || i >= int(panels_.size()))
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(i));
    return panels_[i].width;
}

void StatusBar::setPanelWidth(int i, int w) {
    if (i < 0 || i >= int(panels_.size()))
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(i));
    panels_[i].width = std::max(0, w);
    arrange();
}

void StatusBar::arrange() {
    int x = 0;
    const int h = widget_->height();
    for (int i = 0; i < int(panels_.size()); ++i) {
        const bool last = i + 1 == int(panels_.size());
        const int w = last ? std::max(0, widget_->width() - x) : panels_[i].width;
        // A fixed size: a new text then asks the bar for no new layout (the bar places
        // its panels itself), which would cost a turn of the event loop per text.
        panels_[i].label->setFixedSize(w, h);
        panels_[i].label->move(x, 0);
        x += w;
    }
}

void StatusBar::boundsChanged() {
    arrange();
    const int w = widget_->width();
    if (w == lastWidth_) return;
    lastWidth_ = w;
    if (OnResize) OnResize(this);
}

// ---------------------------------------------------------------------------------------
// TrackBar, ProgressBar

TrackBar::TrackBar(Component* owner) : WinControl(owner, new QSlider(Qt::Horizontal)) {
    auto* s = static_cast<QSlider*>(widget_);
    s->setRange(0, 10);
    s->setTickPosition(QSlider::TicksBelow);
    s->resize(150, 45);
    QObject::connect(s, &QSlider::valueChanged, s, [this](int v) {
        if (v == position_) return;
        guarded([this, v] {
            position_ = v;
            if (OnChange) OnChange(this);
        });
    });
}

int TrackBar::Min() const {
    return static_cast<QSlider*>(widget_)->minimum();
}
int TrackBar::Max() const {
    return static_cast<QSlider*>(widget_)->maximum();
}

void TrackBar::setMin(int m) {
    auto* s = static_cast<QSlider*>(widget_);
    QSignalBlocker block(s);
    s->setMinimum(m);
    position_ = s->value();
}

void TrackBar::setMax(int m) {
    auto* s = static_cast<QSlider*>(widget_);
    QSignalBlocker block(s);
    s->setMaximum(m);
    position_ = s->value();
}

int TrackBar::Position() const {
    return position_;
}

void TrackBar::setPosition(int p) {
    p = std::clamp(p, Min(), std::max(Min(), Max()));
    if (p == position_) return;
    position_ = p;
    {
        auto* s = static_cast<QSlider*>(widget_);
        QSignalBlocker block(s);
        s->setValue(p);
    }
    if (OnChange) OnChange(this);
}

int TrackBar::LineSize() const {
    return static_cast<QSlider*>(widget_)->singleStep();
}
void TrackBar::setLineSize(int s) {
    static_cast<QSlider*>(widget_)->setSingleStep(std::max(1, s));
}
int TrackBar::PageSize() const {
    return static_cast<QSlider*>(widget_)->pageStep();
}
void TrackBar::setPageSize(int s) {
    static_cast<QSlider*>(widget_)->setPageStep(std::max(1, s));
}
int TrackBar::Frequency() const {
    return static_cast<QSlider*>(widget_)->tickInterval();
}
void TrackBar::setFrequency(int f) {
    static_cast<QSlider*>(widget_)->setTickInterval(std::max(0, f));
}
bool TrackBar::TickMarks() const {
    return static_cast<QSlider*>(widget_)->tickPosition() != QSlider::NoTicks;
}
void TrackBar::setTickMarks(bool shown) {
    static_cast<QSlider*>(widget_)->setTickPosition(shown ? QSlider::TicksBelow : QSlider::NoTicks);
}

void TrackBar::acceptChar(char, unsigned short key, unsigned) {
    auto* s = static_cast<QSlider*>(widget_);
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key) {
        case Key::Right:
        case Key::Up:
            action = QAbstractSlider::SliderSingleStepAdd;
            break;
        case Key::Left:
        case Key::Down:
            action = QAbstractSlider::SliderSingleStepSub;
            break;
        case Key::Prior:
            action = QAbstractSlider::SliderPageStepAdd;
            break;
        case Key::Next:
            action = QAbstractSlider::SliderPageStepSub;
            break;
        case Key::Home:
            action = QAbstractSlider::SliderToMinimum;
            break;
        case Key::End:
            action = QAbstractSlider::SliderToMaximum;
            break;
        default:
            return;
    }
    // The widget's valueChanged raises OnChange, as for a key the widget takes itself.
    s->triggerAction(action);
}

ProgressBar::ProgressBar(Component* owner) : Control(owner, new QProgressBar) {
    auto* bar = static_cast<QProgressBar*>(widget_);
    bar->setTextVisible(false);
    bar->resize(150, 16);
    limiter_ = new RepaintLimiter(bar);
    apply();
}

// The host moves the bar with every command it sends: the bar is painted with the window's
// other paints, at most once per repaint interval.
void ProgressBar::apply() {
    auto* bar = static_cast<QProgressBar*>(widget_);
    const int top = std::max(min_, max_);
    if (bar->minimum() == min_ && bar->maximum() == top && bar->value() == position_) return;
    limiter_->aboutToChange();
    // QProgressBar repaints at once, synchronously, whenever its value moves a visible
    // step; with updates off meanwhile, turning them on again schedules the paint instead.
    const bool scheduled = bar->updatesEnabled();
    if (scheduled) bar->setUpdatesEnabled(false);
    bar->setRange(min_, top);
    bar->setValue(position_);
    if (scheduled) bar->setUpdatesEnabled(true);
}

void ProgressBar::setVertical(bool v) {
    vertical_ = v;
    auto* bar = static_cast<QProgressBar*>(widget_);
    bar->setOrientation(v ? Qt::Vertical : Qt::Horizontal);
    // The form's size is kept: a vertical bar of the default size is turned upright.
    if (v && bar->width() > bar->height()) bar->resize(bar->height(), bar->width());
}

void ProgressBar::setMin(int m) {
    min_ = m;
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    apply();
}

void ProgressBar::setMax(int m) {
    max_ = m;
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    apply();
}

void ProgressBar::setPosition(int p) {
    position_ = std::clamp(p, min_, std::max(min_, max_));
    apply();
}

void ProgressBar::StepIt() {
    int p = position_ + step_;
    if (p > max_) p = min_ + (p - max_);
    setPosition(p);
}

}  // namespace platform
