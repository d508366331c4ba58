// The focus a form keeps: the active control, its exit and enter events, the tab order, the
// page steps of the keyboard and the focus taken back when a key finds none.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <algorithm>
#include <unordered_map>

#include "platform/errors.h"
#include "platform/form.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Focus

namespace {

bool isAncestor(const Control* ancestor, const Control* c) {
    for (const Control* p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}

// A control takes the focus when it and every container up to this form are visible and
// enabled, and every tab sheet on the way is its page control's active page.
bool canTakeFocus(const Form* form, WinControl* c) {
    if (!c || c == form) return false;
    const Control* x = c;
    while (x && x != form) {
        if (!x->Visible() || !x->Enabled()) return false;
        if (auto* sheet = dynamic_cast<const TabSheet*>(x)) {
            PageControl* pc = sheet->pageControl();
            if (pc && pc->ActivePage() != sheet) return false;
        }
        x = x->Parent();
    }
    return x == form;
}

}  // namespace

bool Form::setActiveControl(WinControl* c) {
    if (c == active_) return true;
    if (c && !canTakeFocus(this, c)) return false;
    // Handlers that keep sending the focus back and forth end here instead of in a stack
    // overflow.
    if (focusBusy_ > 32) return false;
    const unsigned serial = ++focusSerial_;
    ++focusBusy_;
    struct Busy {
        int& n;
        ~Busy() { --n; }
    } busy{focusBusy_};
    WinControl* old = active_;
    active_ = nullptr;
    dropped_ = nullptr;
    if (old) {
        // The control that loses the focus, then each container around it that does not
        // also hold the new one, innermost first.
        std::vector<WinControl*> leaving{old};
        for (Container* p = old->Parent(); p && p != this; p = p->Parent())
            if (p != c && !isAncestor(p, c)) leaving.push_back(p);
        leaving_ = old;
        for (WinControl* x : leaving) {
            guarded([x] { x->DoExit(); });
            if (focusSerial_ != serial) {  // the handler moved the focus itself: its move stands
                if (leaving_ == old) leaving_ = nullptr;
                return active_ == c;
            }
        }
        leaving_ = nullptr;
    }
    if (!c) return true;
    if (!canTakeFocus(this, c)) return false;  // an exit handler hid or disabled it
    active_ = c;
    if (QWidget* w = c->widget(); w && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    std::vector<WinControl*> entering;
    for (Container* p = c->Parent(); p && p != this; p = p->Parent())
        if (p != old && !isAncestor(p, old)) entering.insert(entering.begin(), p);
    entering.push_back(c);
    for (WinControl* x : entering) {
        guarded([x] { x->DoEnter(); });
        if (focusSerial_ != serial) break;
    }
    return true;
}

void Form::dropFocus(WinControl* c) {
    if (!c) return;
    if (active_ == c || (active_ && isAncestor(c, active_))) {
        dropped_ = active_;
        active_ = nullptr;
    }
}

std::vector<WinControl*> Form::tabOrderList() const {
    std::unordered_map<const Component*, size_t> created;
    for (size_t i = 0; i < components_.size(); ++i) created[components_[i].get()] = i;
    std::vector<WinControl*> out;
    std::function<void(const Container*)> walk = [&](const Container* k) {
        std::vector<WinControl*> kids;
        for (Control* ch : k->Controls())
            if (auto* wc = dynamic_cast<WinControl*>(ch)) kids.push_back(wc);
        std::stable_sort(kids.begin(), kids.end(), [&](WinControl* a, WinControl* b) {
            if (a->TabOrder() != b->TabOrder()) return a->TabOrder() < b->TabOrder();
            return created[a] < created[b];
        });
        for (WinControl* wc : kids) {
            out.push_back(wc);
            if (auto* sub = dynamic_cast<Container*>(wc)) walk(sub);
        }
    };
    walk(this);
    return out;
}

// The focus moved by the keys is marked where it lands (the style draws the focus frame of
// a window whose focus the keyboard moved).
static void markKeyboardFocus(QWidget* w) {
    if (w && w->window()) w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
}

void Form::SelectNext(bool forward) {
    markKeyboardFocus(frameGuard_ ? frame_ : nullptr);
    std::vector<WinControl*> order = tabOrderList();
    if (order.empty()) return;
    WinControl* from = active_ ? active_ : leaving_ ? leaving_ : dropped_;
    const long n = long(order.size());
    long start = -1;
    for (long i = 0; i < n; ++i)
        if (order[size_t(i)] == from) start = i;
    if (start < 0) start = forward ? -1 : n;
    for (long step = 1; step <= n; ++step) {
        long i = forward ? start + step : start - step;
        i = ((i % n) + n) % n;
        WinControl* cand = order[size_t(i)];
        if (cand == from) return;  // round the whole form: nothing else takes the focus
        if (cand->TabStop() && canTakeFocus(this, cand)) {
            setActiveControl(cand);
            return;
        }
    }
}

QWidget* Form::regainFocus(QWidget* to, bool* placed) {
    if (placed) *placed = false;
    if (!frameGuard_ || !to || !frame_->isVisible()) return nullptr;
    // Only a form shown inside another window: a window's own form keeps Qt's handling.
    QWidget* window = frame_->window();
    if (window == frame_ || to->window() != window) return nullptr;
    const bool around = to == frame_ || to->isAncestorOf(frame_) || qobject_cast<QMenuBar*>(to) ||
                        (frame_->isAncestorOf(to) && !controlOfWidget(to));
    if (!around) return nullptr;
    // Of several MDI children, the active one.
    for (QWidget* p = frame_->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            QMdiArea* area = sub->mdiArea();
            if (area && area->activeSubWindow() != sub && area->subWindowList().size() > 1) return nullptr;
            break;
        }
    // The control that had the focus takes it again where it can: the active one, else the
    // one that lost it when it was disabled or hidden (the key then moves on from there, as it
    // would have before); else the next one that can. Where no control had it (a window that
    // was disabled from the start of an upload or an open), the form's first control takes it
    // (the tab bar of its pages), and the key has placed the focus there.
    if (active_ && canTakeFocus(this, active_)) {
        if (QWidget* w = active_->widget(); w && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    } else if (!active_ && dropped_ && canTakeFocus(this, dropped_)) {
        setActiveControl(dropped_);
    } else {
        if (placed) *placed = !active_ && !dropped_;
        SelectNext(true);
    }
    QWidget* focused = QApplication::focusWidget();
    return focused && frame_->isAncestorOf(focused) ? focused : nullptr;
}

void Form::SelectNextPage(PageControl* pages, bool forward) {
    markKeyboardFocus(frameGuard_ ? frame_ : nullptr);
    if (!pages || !canTakeFocus(this, pages)) return;
    // As a click on a tab does, the step gives the page control the focus first: the control
    // that had it on the page being left runs its exit now, before the page changes.
    if (active_ != pages) {
        setActiveControl(pages);
        // An exit handler that kept the focus on the page keeps the page.
        TabSheet* page = pages->ActivePage();
        if (active_ && page && isAncestor(page, active_)) return;
    }
    pages->userSelectNext(forward);
}

WinControl* Form::controlOfWidget(QWidget* w) const {
    std::unordered_map<const QWidget*, WinControl*> map;
    for (const auto& c : components_)
        if (auto* wc = dynamic_cast<WinControl*>(c.get()))
            if (wc->widget()) map[wc->widget()] = wc;
    for (QWidget* x = w; x && x != frame_; x = x->parentWidget()) {
        auto it = map.find(x);
        if (it != map.end()) return it->second;
    }
    return nullptr;
}

void Form::qtFocusIn(QWidget* widget, bool userMove) {
    if (focusBusy_) return;
    WinControl* c = controlOfWidget(widget);
    if (!c || c == active_ || !userMove) return;
    guarded([&] { setActiveControl(c); });
}

}  // namespace platform
