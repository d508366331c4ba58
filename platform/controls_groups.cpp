// Containers of controls: the radio group (setting its item from code clicks at once), the
// group box, the panel and the scroll box.
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// RadioGroup, GroupBox, Panel

RadioGroup::RadioGroup(Component* owner) : Container(owner, new QGroupBox) {
    auto* box = static_cast<QGroupBox*>(widget_);
    box->resize(185, 105);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setSpacing(2);
}

void RadioGroup::captionChanged() {
    static_cast<QGroupBox*>(widget_)->setTitle(qtCaption(caption_));
}

void RadioGroup::setItems(const QStringList& items) {
    items_ = items;
    // A shorter list pulls the index back to its last item, or to -1 for an empty list; set
    // directly, so no OnClick is raised.
    if (itemIndex_ >= int(items_.size())) itemIndex_ = int(items_.size()) - 1;
    rebuild();
}

void RadioGroup::setColumns(int c) {
    columns_ = std::max(1, c);
    rebuild();
}

void RadioGroup::rebuild() {
    auto* box = static_cast<QGroupBox*>(widget_);
    auto* grid = static_cast<QGridLayout*>(box->layout());
    // Buttons are deleted and made anew on every change of items or columns.
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    const int n = int(items_.size());
    // Items fill column by column: 5 items in 2 columns give 3 per column, items 0 to 2 in the
    // first and 3 and 4 in the second.
    const int perColumn = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(qtCaption(items_[i]), box);
        // With auto-exclusivity off, check marks come only from showIndex, which follows
        // itemIndex_.
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, b, [this, i](bool) {
            // A click first restores the marks to itemIndex_, since a click on the checked button
            // would otherwise uncheck it; setItemIndex then moves the mark and raises OnClick if
            // it changed.
            showIndex();
            guarded([this, i] { setItemIndex(i); });
        });
        grid->addWidget(b, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
        buttons_.push_back(b);
    }
    showIndex();
}

void RadioGroup::showIndex() {
    for (int i = 0; i < int(buttons_.size()); ++i) {
        // Blocks the button's toggled signal while its mark is set from code.
        QSignalBlocker block(buttons_[i]);
        buttons_[i]->setChecked(i == itemIndex_);
    }
}

void RadioGroup::setItemIndex(int i) {
    // From code as from a user: a change to an item raises OnClick at once.
    i = std::clamp(i, -1, int(items_.size()) - 1);
    if (i == itemIndex_) return;
    itemIndex_ = i;
    showIndex();
    // Clearing to -1 raises no click.
    if (i >= 0) Control::Click();
}

GroupBox::GroupBox(Component* owner) : Container(owner, new QGroupBox) {
    widget_->resize(185, 105);
}

void GroupBox::captionChanged() {
    static_cast<QGroupBox*>(widget_)->setTitle(qtCaption(caption_));
}

Panel::Panel(Component* owner) : Container(owner, new QFrame) {
    auto* f = static_cast<QFrame*>(widget_);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->resize(185, 41);
    clicksFromMouse_ = true;
}

void Panel::captionChanged() {
    const QString text = captionText(caption_);
    // The label is made only on the first non-empty caption; it covers the panel, lies under the
    // children and lets mouse events through.
    if (!captionLabel_ && text.isEmpty()) return;
    if (!captionLabel_) {
        captionLabel_ = new QLabel(widget_);
        captionLabel_->setTextFormat(Qt::PlainText);
        captionLabel_->setAlignment(Qt::AlignCenter);
        captionLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        captionLabel_->setGeometry(widget_->rect());
        captionLabel_->lower();
        captionLabel_->show();
    }
    captionLabel_->setText(text);
}

void Panel::boundsChanged() {
    // Keeps the caption label covering the whole panel.
    if (captionLabel_) captionLabel_->setGeometry(widget_->rect());
}

void Panel::setAutoSize(bool a) {
    autoSize_ = a;
    fitContent();
}

void Panel::childrenChanged() {
    fitContent();
}
void Panel::childBoundsChanged(Control*) {
    fitContent();
}

// With autoSize on, the height becomes the lowest bottom of the visible children plus one frame
// width: a child at top 10, height 25 with frame 1 gives 36. With no visible child the height is
// left alone.
void Panel::fitContent() {
    if (!autoSize_) return;
    int bottom = 0;
    bool any = false;
    for (Control* c : Controls()) {
        if (!c->Visible()) continue;
        any = true;
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    if (!any) return;
    const int frame = static_cast<QFrame*>(widget_)->frameWidth();
    setHeight(bottom + frame);
}

// ---------------------------------------------------------------------------------------
// ScrollBox: the children sit on a content widget as large as their extent.

ScrollBox::ScrollBox(Component* owner) : Container(owner, new QScrollArea) {
    auto* area = static_cast<QScrollArea*>(widget_);
    content_ = new QWidget;
    area->setWidget(content_);
    area->setWidgetResizable(false);
    area->resize(185, 41);
    watch(area->viewport());
}

namespace {
// How far the visible children of a container reach.
QSize childExtent(const Container& k) {
    int w = 0, h = 0;
    for (Control* c : k.Controls()) {
        if (!c->Visible()) continue;
        w = std::max(w, c->Left() + c->Width());
        h = std::max(h, c->Top() + c->Height());
    }
    return {w, h};
}
}  // namespace

QSize ScrollBox::viewSize() const {
    auto* area = static_cast<QScrollArea*>(widget_);
    // Once shown this is the viewport's real size; before that it is predicted from the children
    // and the scroll bars they would need.
    if (area->isVisible()) return area->viewport()->size();
    const QSize extent = childExtent(*this);
    const int w = extent.width(), h = extent.height();
    const QSize full = area->maximumViewportSize();
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    // A horizontal bar costs height, so a vertical one may still follow: with full 200x100, bar 16
    // and extent 210x90, horz is set, then 90 > 84 sets vert, giving 184x84.
    bool vert = h > full.height();
    const bool horz = w > full.width() - (vert ? bar : 0);
    if (horz && !vert) vert = h > full.height() - bar;
    return {std::max(0, full.width() - (vert ? bar : 0)), std::max(0, full.height() - (horz ? bar : 0))};
}

void ScrollBox::fitContent() {
    const QSize extent = childExtent(*this);
    const QSize view = viewSize();
    // The content is at least as large as the view and otherwise as large as the children reach.
    content_->resize(std::max(extent.width(), view.width()), std::max(extent.height(), view.height()));
}

int ScrollBox::VertScrollPosition() const {
    return static_cast<QScrollArea*>(widget_)->verticalScrollBar()->value();
}

void ScrollBox::setVertScrollPosition(int y) {
    auto* area = static_cast<QScrollArea*>(widget_);
    // Sizes the content first, so the range follows the current children.
    fitContent();
    QScrollBar* bar = area->verticalScrollBar();
    const int most = std::max(0, content_->height() - viewSize().height());
    // The range is set directly so setValue isn't cut down to an older maximum.
    if (bar->maximum() != most) bar->setRange(0, most);
    bar->setValue(std::clamp(y, 0, most));
}

int ScrollBox::HorzScrollPosition() const {
    return static_cast<QScrollArea*>(widget_)->horizontalScrollBar()->value();
}

void ScrollBox::setHorzScrollPosition(int x) {
    auto* area = static_cast<QScrollArea*>(widget_);
    fitContent();
    QScrollBar* bar = area->horizontalScrollBar();
    const int most = std::max(0, content_->width() - viewSize().width());
    if (bar->maximum() != most) bar->setRange(0, most);
    // Like the vertical position, clamped to 0..most.
    bar->setValue(std::clamp(x, 0, most));
}

}  // namespace platform
