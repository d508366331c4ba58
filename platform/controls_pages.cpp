// PageControl and TabSheet: a tab bar over a stack of pages. Only the active page is
// visible, and its Visible flag says so, as the pages' controls expect; a page's tab can
// be hidden while the page stays in the control (TabVisible). A sheet that becomes the
// active page gets its OnShow. Each page sits in an area of its own that scrolls it when the
// page control is smaller than what the page's controls reach; a page control large enough
// shows the page exactly as it would be without the area.
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platform {

namespace {

// How far the placed controls of a sheet reach; docked ones take the sheet's size and ask for
// none.
QSize placedExtent(const TabSheet& sheet) {
    int w = 0, h = 0;
    for (Control* c : sheet.Controls()) {
        if (!c->Visible() || c->getAlign() != Align::None) continue;
        w = std::max(w, c->Left() + c->Width());
        h = std::max(h, c->Top() + c->Height());
    }
    return {w, h};
}

// Keeps a sheet no smaller than what its placed controls reach, so that a page control too
// small for it shows scroll bars around the page instead of cutting it off: it follows the
// controls arriving on the sheet, leaving it, moving, resizing, showing and hiding.
class PageExtent : public QObject {
  public:
    PageExtent(TabSheet* sheet, QObject* parent) : QObject(parent), sheet_(sheet) {
        QWidget* page = sheet->widget();
        page->installEventFilter(this);
        for (QObject* child : page->children())
            if (child->isWidgetType()) child->installEventFilter(this);
        fit();
    }

    void fit() {
        QWidget* page = sheet_->widget();
        const QSize extent = placedExtent(*sheet_);
        if (page->minimumSize() != extent) page->setMinimumSize(extent);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* page = sheet_->widget();
        switch (event->type()) {
            case QEvent::ChildAdded:
            case QEvent::ChildRemoved:
                if (watched == page) {
                    QObject* child = static_cast<QChildEvent*>(event)->child();
                    if (event->type() == QEvent::ChildAdded && child->isWidgetType())
                        child->installEventFilter(this);
                    fit();
                }
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                if (watched != page) fit();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    TabSheet* sheet_;
};

// The area that scrolls a sheet in its page control.
QScrollArea* areaOf(const TabSheet* page) {
    QWidget* viewport = page->widget()->parentWidget();
    auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
    return area && area->widget() == page->widget() ? area : nullptr;
}

// Puts a sheet into an area of its own, without a frame, that gives it the size of the page
// control's client area or the size its controls need, whichever is larger.
QScrollArea* scrollPage(TabSheet* page) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The area is no stop of the focus; a control that takes the focus out of view (the Tab
    // key) is scrolled into it.
    area->setFocusPolicy(Qt::NoFocus);
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
        if (now && area->widget() && area->widget()->isAncestorOf(now)) area->ensureWidgetVisible(now);
    });
    QWidget* sheet = page->widget();
    const bool shown = !sheet->isHidden();
    const bool fills = sheet->autoFillBackground();
    area->setWidget(sheet);
    // The sheet keeps its own painting: the area does not fill it or show it.
    sheet->setAutoFillBackground(fills);
    sheet->setVisible(shown);
    new PageExtent(page, area);
    return area;
}

// The arrow keys on the tab bar: Left and Right select the tab beside the current one that is
// shown, and stop at the first and the last, as a click on that tab would.
class TabKeys : public QObject {
  public:
    TabKeys(PageControl* pages, QObject* parent) : QObject(parent), pages_(pages) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right) return false;
        guarded([&] { pages_->userSelectNext(key->key() == Qt::Key_Right, false); });
        return true;
    }

  private:
    PageControl* pages_;
};

}  // namespace

PageControl::PageControl(Component* owner) : Container(owner, new QWidget) {
    auto* layout = new QVBoxLayout(widget_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar(widget_);
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(true);
    stack_ = new QStackedWidget(widget_);
    stack_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    widget_->resize(289, 193);
    // The focus of the page control is its tab bar's: a click on a tab, Tab or Shift+Tab
    // give it the focus, and the arrow keys then move from tab to tab.
    tabs_->setFocusPolicy(Qt::StrongFocus);
    widget_->setFocusProxy(tabs_);
    // Installed before the control's own key handling, so that it runs after OnKeyDown.
    tabs_->installEventFilter(new TabKeys(this, tabs_));
    watch(tabs_);
    QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int i) {
        if (syncing_) return;
        guarded([this, i] { userSelect(i); });
        syncTabs();  // a refused or failed change leaves the tab of the active page selected
    });
}

QWidget* PageControl::clientWidget() const {
    return stack_;
}

TabSheet* PageControl::ActivePage() const {
    return active_;
}

int PageControl::ActivePageIndex() const {
    const auto it = std::find(pages_.begin(), pages_.end(), active_);
    return it == pages_.end() ? -1 : int(it - pages_.begin());
}

void PageControl::setActivePage(TabSheet* page) {
    if (page == active_) return;
    if (page && std::find(pages_.begin(), pages_.end(), page) == pages_.end()) return;
    TabSheet* old = active_;
    active_ = page;
    if (page) {
        stack_->setCurrentWidget(areaOf(page));
        page->Control::setVisible(true);
    }
    if (old) old->Control::setVisible(false);
    syncTabs();
    if (page && page->OnShow) page->OnShow(page);
}

void PageControl::setActivePageIndex(int i) {
    if (i < 0 || i >= int(pages_.size()))
        setActivePage(nullptr);
    else
        setActivePage(pages_[i]);
}

void PageControl::userSelect(int i) {
    if (!EnabledToForm() || i < 0 || i >= int(pages_.size()) || pages_[i] == active_) return;
    if (!pages_[i]->TabVisible()) return;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) {
        syncTabs();
        return;
    }
    setActivePageIndex(i);
    if (OnChange) OnChange(this);
}

void PageControl::userSelectNext(bool forward, bool wrap) {
    const int n = int(pages_.size());
    const int from = ActivePageIndex();
    const int start = from >= 0 ? from : forward ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        int i = forward ? start + step : start - step;
        if (!wrap && (i < 0 || i >= n)) return;
        i = (i % n + n) % n;
        if (i == from) return;
        if (pages_[i]->TabVisible()) {
            userSelect(i);
            return;
        }
    }
}

void PageControl::addPage(TabSheet* page) {
    if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    pages_.push_back(page);
    QScrollArea* area = scrollPage(page);
    stack_->addWidget(area);
    const bool first = !active_;
    if (first) {
        active_ = page;
        stack_->setCurrentWidget(area);
        page->Control::setVisible(true);
    } else {
        page->Control::setVisible(false);
    }
    syncTabs();
    if (first && page->OnShow) page->OnShow(page);
}

void PageControl::removePage(TabSheet* page, bool raiseShow) {
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    const int index = int(it - pages_.begin());
    pages_.erase(it);
    if (QScrollArea* area = areaOf(page)) {
        stack_->removeWidget(area);
        // The sheet leaves the area as a plain child of the stack, where it came from.
        const QRect g = page->widget()->geometry();
        const bool shown = !page->widget()->isHidden();
        area->takeWidget();
        page->widget()->setParent(stack_);
        page->widget()->setGeometry(g);
        page->widget()->setVisible(shown);
        delete area;
    }
    if (page == active_) {
        active_ = nullptr;
        if (!pages_.empty()) {
            TabSheet* next = pages_[std::min(index, int(pages_.size()) - 1)];
            active_ = next;
            stack_->setCurrentWidget(areaOf(next));
            next->Control::setVisible(true);
            syncTabs();
            if (raiseShow && next->OnShow) next->OnShow(next);
            return;
        }
    }
    syncTabs();
}

void PageControl::syncTabs() {
    syncing_ = true;
    while (tabs_->count() > int(pages_.size())) tabs_->removeTab(tabs_->count() - 1);
    while (tabs_->count() < int(pages_.size())) tabs_->addTab(QString());
    for (int i = 0; i < int(pages_.size()); ++i) {
        tabs_->setTabText(i, qtCaption(pages_[i]->Caption()));
        tabs_->setTabVisible(i, pages_[i]->TabVisible());
    }
    const int a = ActivePageIndex();
    if (a >= 0) tabs_->setCurrentIndex(a);
    syncing_ = false;
}

TabSheet::TabSheet(Component* owner) : Container(owner, new QWidget) {}

TabSheet::~TabSheet() {
    if (PageControl* pc = pageControl()) pc->removePage(this, false);
}

PageControl* TabSheet::pageControl() const {
    return dynamic_cast<PageControl*>(Parent());
}

int TabSheet::PageIndex() const {
    PageControl* pc = pageControl();
    if (!pc) return -1;
    const auto it = std::find(pc->pages_.begin(), pc->pages_.end(), this);
    return it == pc->pages_.end() ? -1 : int(it - pc->pages_.begin());
}

void TabSheet::setTabVisible(bool v) {
    tabVisible_ = v;
    if (PageControl* pc = pageControl()) pc->syncTabs();
}

void TabSheet::setParent(Container* parent) {
    if (parent == Parent()) return;
    if (PageControl* pc = pageControl()) pc->removePage(this, true);
    Container::setParent(parent);
    if (auto* pc = dynamic_cast<PageControl*>(parent)) pc->addPage(this);
}

void TabSheet::captionChanged() {
    if (PageControl* pc = pageControl()) pc->syncTabs();
}

void TabSheet::boundsChanged() {
    const QSize size = widget_->size();
    if (size == lastSize_) return;
    lastSize_ = size;
    if (OnResize) OnResize(this);
}

}  // namespace platform
