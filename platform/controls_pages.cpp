// PageControl and TabSheet: a tab bar over a stack of pages. Only the active page is
// visible, and its Visible flag says so, as the pages' controls expect; a page's tab can
// be hidden while the page stays in the control (TabVisible). A sheet that becomes the
// active page gets its OnShow.
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platform {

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
        stack_->setCurrentWidget(page->widget());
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

void PageControl::addPage(TabSheet* page) {
    if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
    pages_.push_back(page);
    stack_->addWidget(page->widget());
    const bool first = !active_;
    if (first) {
        active_ = page;
        stack_->setCurrentWidget(page->widget());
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
    stack_->removeWidget(page->widget());
    if (page == active_) {
        active_ = nullptr;
        if (!pages_.empty()) {
            TabSheet* next = pages_[std::min(index, int(pages_.size()) - 1)];
            active_ = next;
            stack_->setCurrentWidget(next->widget());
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
