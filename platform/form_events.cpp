// The window events of a form: resizing, closing, and the focus moves and page turns the
// user makes with the mouse and the keys in a shown window.
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/form_internal.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Window events: resizing, closing, and focus moves the user makes in a shown window.

namespace {

// The keys that turn the page of a page control, as in the tab widgets of desktops: Ctrl+Tab
// and Ctrl+PageDown forward (1), Ctrl+Shift+Tab and Ctrl+PageUp back (-1); 0 for any other key.
int pageStep(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    switch (key->key()) {
        case Qt::Key_Tab:
            if (mods == Qt::ControlModifier) return 1;
            if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return -1;
            return 0;
        case Qt::Key_Backtab:
            return mods == (Qt::ControlModifier | Qt::ShiftModifier) || mods == Qt::ControlModifier ? -1 : 0;
        case Qt::Key_PageDown:
            return mods == Qt::ControlModifier ? 1 : 0;
        case Qt::Key_PageUp:
            return mods == Qt::ControlModifier ? -1 : 0;
        default:
            return 0;
    }
}

// The keys that move the focus or turn a page.
bool movesFocus(const QKeyEvent* key) {
    if (pageStep(key)) return true;
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

bool FormEvents::eventFilter(QObject* obj, QEvent* ev) {
    switch (ev->type()) {
        case QEvent::Resize:
            if (obj == form_->frame_ && form_->loaded_) fireEvent(form_->OnResize, form_);
            break;
        case QEvent::Show:
            // A dialog is worked with the keys: its boxes and buttons mark the focus from the
            // start, not only once a key has moved it. Qt forgets the mark each time a window
            // is shown, so it is set again here, after that.
            if (obj == form_->frame_ && form_->style_ == Form::Style::Dialog)
                form_->frame_->setAttribute(Qt::WA_KeyboardFocusChange);
            break;
        case QEvent::Close:
            if (obj == form_->frame_) {
                if (form_->inModal_ && form_->modalResult_ == 0)
                    form_->modalResult_ = static_cast<int>(ModalResult::Cancel);
                form_->shown_ = false;
            }
            break;
        case QEvent::FocusIn: {
            auto* w = qobject_cast<QWidget*>(obj);
            auto reason = static_cast<QFocusEvent*>(ev)->reason();
            // Tab keys in our forms are taken by SelectNext below, so a Tab reason here is
            // Qt moving on by itself (the focused widget was hidden): not the user's move.
            bool user = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
            if (w && form_->frameGuard_ && form_->frame_->isAncestorOf(w)) form_->qtFocusIn(w, user);
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(ev);
            auto* w = qobject_cast<QWidget*>(obj);
            // A key the window system gave the window around this form rather than one of its
            // controls: while no widget has the focus (the control that had it was disabled,
            // as the pages are while an upload's reads wait), or where a box, dialog or menu
            // that closed left the focus (the main window, the MDI area, the form's own
            // window). The form takes the focus back and the key acts there.
            // Where no control had the focus at all, a Tab or Shift+Tab only brings it to the
            // form's first control: Shift+Tab would otherwise wrap from the tab bar round to
            // the last control of the page, where the arrows change a setting.
            if (w && movesFocus(key)) {
                bool placed = false;
                if (QWidget* back = form_->regainFocus(w, &placed)) {
                    w = back;
                    if (placed && !pageStep(key)) return true;
                }
            }
            if (int step = pageStep(key); step && w && form_->frameGuard_ && form_->frame_->isAncestorOf(w)) {
                // The page control around the focused control (the innermost, where one
                // sits on a page of another) turns its page.
                PageControl* pages = nullptr;
                for (Control* c = form_->controlOfWidget(w); c && !pages; c = c->Parent())
                    pages = dynamic_cast<PageControl*>(c);
                if (pages) {
                    guarded([&] { form_->SelectNextPage(pages, step > 0); });
                    return true;
                }
            }
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && w && form_->frameGuard_ &&
                form_->frame_->isAncestorOf(w) && form_->controlOfWidget(w)) {
                bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                // A grid whose Tab moves between its cells keeps it until its last cell.
                if (auto* grid = dynamic_cast<StringGrid*>(form_->controlOfWidget(w))) {
                    bool moved = false;
                    guarded([&] { moved = grid->tabToNextCell(forward); });
                    if (moved) return true;
                }
                guarded([&] { form_->SelectNext(forward); });
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace platform
