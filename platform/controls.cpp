// The control base classes (Component, Control, WinControl, Container), the event filter
// every control's widget carries, keys, captions and the label. The other controls live in
// controls_*.cpp, one kind a file.
#include "platform/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>
#include <algorithm>
#include <cmath>

#include "platform/controls_internal.h"
#include "platform/errors.h"
#include "platform/repaint_limiter.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Captions

QString captionText(const QString& caption) {
    // Copies the caption character by character: a pair of ampersands yields one and skips the
    // second, and any other ampersand is dropped while the character after it is kept. Example:
    // "A&&B &Save" gives "A&B Save". A lone trailing "&" also vanishes, because the pair test
    // fails at the end.
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;  // a single "&" marks the mnemonic and is not shown
        }
        out += caption[i];
    }
    return out;
}

QString qtCaption(const QString& caption) {
    // Qt reads "&&" and "&x" as we do; only a lone "&" at the very end would be lost.
    QString out = caption;
    // Counts the ampersands at the end. An odd count means the last one pairs with nothing, so it
    // is chopped. Example: "Save&&&" ends in three and becomes "Save&&", which Qt shows as
    // "Save&"; "Save&&" ends in two and is left as it is.
    if (out.endsWith(QLatin1Char('&'))) {
        int n = 0;
        for (qsizetype i = out.size() - 1; i >= 0 && out[i] == QLatin1Char('&'); --i) ++n;
        if (n % 2 == 1) out.chop(1);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Keys: Qt key events as virtual key code and character.

namespace {
// Turns an ASCII character into the code of the key that types it. Lower-case letters take their
// upper-case code ('a' gives 'A'), and letters and digits are their own code. Control characters
// map to the Key constants. Each punctuation character shares one code with its shifted partner
// ('.' and '>' both give 190), and the shifted digit symbols give their digit ('!' gives '1').
unsigned short keyForChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z') return static_cast<unsigned short>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    switch (c) {
        case 8:
            return Key::Back;
        case 9:
            return Key::Tab;
        case 10:
        case 13:
            return Key::Return;
        case 27:
            return Key::Escape;
        case ' ':
            return Key::Space;
        case '.':
        case '>':
            return 190;
        case ',':
        case '<':
            return 188;
        case '-':
        case '_':
            return 189;
        case '=':
        case '+':
            return 187;
        case '/':
        case '?':
            return 191;
        case ';':
        case ':':
            return 186;
        case '\'':
        case '"':
            return 222;
        case '[':
        case '{':
            return 219;
        case ']':
        case '}':
            return 221;
        case '\\':
        case '|':
            return 220;
        case '`':
        case '~':
            return 192;
        case '!':
            return '1';
        case '@':
            return '2';
        case '#':
            return '3';
        case '$':
            return '4';
        case '%':
            return '5';
        case '^':
            return '6';
        case '&':
            return '7';
        case '*':
            return '8';
        case '(':
            return '9';
        case ')':
            return '0';
        default:
            return c;  // other characters: their own code stands in for a key
    }
}

// Translates a Qt key event into the layer's key code, or 0 when nothing fits. Keypad digits are
// tested first, because Qt reports them with the same key values as the main row and only the
// keypad modifier tells them apart. The keypad operators are tested before the generic character
// mapping so that they keep codes of their own.
unsigned short keyFromQt(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Keypad digits count up from 96: keypad 7 gives 96 + 7 = 103.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<unsigned short>(96 + (k - Qt::Key_0));
    switch (k) {
        case Qt::Key_Backspace:
            return Key::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return Key::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return Key::Return;
        case Qt::Key_Shift:
            return Key::Shift;
        case Qt::Key_Control:
            return Key::Control;
        case Qt::Key_Alt:
            return Key::Menu;
        case Qt::Key_Escape:
            return Key::Escape;
        case Qt::Key_Space:
            return Key::Space;
        case Qt::Key_PageUp:
            return Key::Prior;
        case Qt::Key_PageDown:
            return Key::Next;
        case Qt::Key_End:
            return Key::End;
        case Qt::Key_Home:
            return Key::Home;
        case Qt::Key_Left:
            return Key::Left;
        case Qt::Key_Up:
            return Key::Up;
        case Qt::Key_Right:
            return Key::Right;
        case Qt::Key_Down:
            return Key::Down;
        case Qt::Key_Insert:
            return Key::Insert;
        case Qt::Key_Delete:
            return Key::Delete;
        default:
            break;
    }
    // Function keys run on from Key::F1: F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<unsigned short>(Key::F1 + (k - Qt::Key_F1));
    if (keypad) {
        switch (k) {
            case Qt::Key_Asterisk:
                return 106;
            case Qt::Key_Plus:
                return 107;
            case Qt::Key_Minus:
                return 109;
            case Qt::Key_Period:
                return 110;
            case Qt::Key_Slash:
                return 111;
            default:
                break;
        }
    }
    // Qt's key values for printable ASCII equal the character (letters in upper case), so these go
    // through keyForChar. Keys outside this range give 0.
    if (k >= 0x20 && k < 0x7f) return keyForChar(static_cast<char>(k));
    return 0;
}

// Returns the character a key event types, or 0 when it types none. Ctrl+Return gives '\n' and
// plain Return gives '\r', the same pair typeText produces. Tab, Backtab and Delete give 0, so
// they travel as keys only.
char charFromQt(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return (e->modifiers() & Qt::ControlModifier) ? '\n' : '\r';
        case Qt::Key_Backspace:
            return '\b';
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return 0;
        default:
            break;
    }
    const QString t = e->text();
    // Only a single Latin-1 character other than 127 counts; longer text or characters beyond
    // Latin-1 give 0.
    if (t.size() == 1 && t[0].unicode() < 256 && t[0].unicode() != 127)
        return static_cast<char>(t[0].unicode());
    return 0;
}

// Only Shift, Alt and Control are carried over; other modifiers, the keypad flag among them, are
// dropped.
unsigned shiftFromQt(Qt::KeyboardModifiers m) {
    unsigned s = 0;
    if (m & Qt::ShiftModifier) s |= Shift::Shift;
    if (m & Qt::AltModifier) s |= Shift::Alt;
    if (m & Qt::ControlModifier) s |= Shift::Ctrl;
    return s;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// ControlEvents

namespace {
// Names the property under which a widget carries the Control it belongs to, stored as an untyped
// pointer that owns nothing.
const char* const kControlProperty = "platformControl";

// Walks up from the newly focused widget to the nearest widget carrying a WinControl, passing over
// widgets of plain controls and widgets of none. The check against ActiveControl stops a second
// round of exit and enter when the form itself moved the focus through setActiveControl.
void forwardFocus(QWidget* now) {
    WinControl* c = nullptr;
    for (QWidget* w = now; w && !c; w = w->parentWidget()) {
        if (Control* ctl = ControlEvents::controlOf(w)) c = dynamic_cast<WinControl*>(ctl);
    }
    if (!c) return;
    FormSite* f = c->site();
    if (!f || f->ActiveControl() == c) return;
    guarded([&] { f->setActiveControl(c); });
}

// Real focus changes reach the form's focus tracking only where a window system decides
// them; headless, the focus moves through the layer alone.
void installFocusForwarding() {
    // Connects once per process. While no QApplication exists, done stays false, so a control
    // created later under a QApplication still connects.
    static bool done = false;
    if (done || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    done = true;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { forwardFocus(now); });
}
}  // namespace

// A single filter object serves every control's widget; each widget finds its control through the
// property, not through the filter.
ControlEvents* ControlEvents::instance() {
    static ControlEvents* events = new ControlEvents;  // lives as long as the process
    return events;
}

// Returns null for a null object or for one without the property.
Control* ControlEvents::controlOf(const QObject* o) {
    if (!o) return nullptr;
    const QVariant v = o->property(kControlProperty);
    return v.isValid() ? static_cast<Control*>(v.value<void*>()) : nullptr;
}

// Both steps are needed: the filter ignores widgets without the property, and the property alone
// brings no events.
void ControlEvents::attach(QWidget* w, Control* c) {
    w->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(c)));
    w->installEventFilter(instance());
}

// Works out key, character and shift once. For a control that owns its characters, a key with a
// character (printable, Backspace, Return) or Delete is swallowed and takes the road of typeKey:
// first the handlers, then acceptChar with whatever values they changed. Any other key reaches Qt
// unless a handler discarded it. Example: 'x' in an edit goes to acceptChar; Tab in an edit has no
// character, so Qt moves the focus unless OnKeyDown zeroed the key.
bool ControlEvents::keyPress(WinControl* w, QKeyEvent* e) {
    unsigned short key = keyFromQt(e);
    char ch = charFromQt(e);
    const unsigned shift = shiftFromQt(e->modifiers());
    // A key the layer cannot express returns false here, so Qt handles it and no handler runs.
    if (key == 0 && ch == 0) return false;
    const auto uc = static_cast<unsigned char>(ch);
    const bool ours =
        w->ownsChars() && (key == Key::Delete || ch == '\b' || ch == '\r' || ch == '\n' || uc >= 32);
    bool swallow = false;
    guarded([&] {
        if (ours) {
            swallow = true;
            if (w->runKeyHandlers(key, ch, shift)) w->acceptChar(ch, key, shift);
        } else {
            swallow = !w->runKeyHandlers(key, ch, shift);
            // A focused button takes Return (and the keypad's Enter) as a click, as the
            // buttons of a dialog do: a form's window is a main window, where Qt's buttons
            // take only Space.
            auto* button = dynamic_cast<Button*>(w);
            // Shift+Return still clicks; Return with Ctrl or Alt is left to Qt.
            if (button && !swallow && key == Key::Return && !(shift & (Shift::Ctrl | Shift::Alt))) {
                swallow = true;
                button->Click();
            }
        }
    });
    return swallow;
}

// The widget a mouse event went to first. Qt hands an event that a widget ignores (or that
// a disabled widget cannot take) on to its parents, and every control's filter on the way
// sees it again; those later deliveries are recognised as the same event.
QWidget* ControlEvents::mouseOrigin(QWidget* w, const QMouseEvent* e) {
    // Three statics remember the last origin, its screen position and the event type. A delivery
    // counts as handed on only when the earlier origin still lives, lies inside this widget, and
    // both position and type match; any other delivery becomes the new origin. Example: a press
    // ignored by a label inside a panel reaches the panel's filter with the same position and
    // type, so the label stays the origin.
    static QPointer<QWidget> origin;
    static QPointF global;
    static QEvent::Type type = QEvent::None;
    const bool handedOn = origin && origin != w && w->isAncestorOf(origin) && e->globalPosition() == global &&
                          e->type() == type;
    if (!handedOn) {
        origin = w;
        global = e->globalPosition();
        type = e->type();
    }
    return origin;
}

// The control a left click belongs to: the innermost control under the mouse that is
// enabled. A disabled control passes the click to the control around it, as the window
// system does, so a click on a disabled control of a form is the form's click.
Control* ControlEvents::clickOwner(QWidget* origin) {
    // Goes outward from the origin, passing over widgets without a control and controls that are
    // disabled in Qt or through a parent. The walk ends at the window, so a click never reaches
    // controls of an outer window. Example: an enabled label in a disabled panel on a form yields
    // the form, because the label's EnabledToForm is false through the panel.
    for (QWidget* x = origin; x; x = x->parentWidget()) {
        Control* c = controlOf(x);
        if (c && x->isEnabled() && c->EnabledToForm()) return c;
        if (x->isWindow()) break;
    }
    return nullptr;
}

bool ControlEvents::eventFilter(QObject* o, QEvent* e) {
    // Most events a control's widget gets (painting, enabling, layout) are none of ours:
    // they pass without the look-up of the control.
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Resize:
        case QEvent::FontChange:
            break;
        default:
            return false;
    }
    // A widget without a control is left alone. Apart from key events, the filter returns false,
    // so Qt still processes every mouse, resize and font event normally.
    Control* c = controlOf(o);
    if (!c) return false;
    switch (e->type()) {
        case QEvent::KeyPress:
            // Plain controls take no keys from the layer; the event goes on to Qt.
            if (auto* w = dynamic_cast<WinControl*>(c)) return keyPress(w, static_cast<QKeyEvent*>(e));
            break;
        case QEvent::KeyRelease: {
            auto* w = dynamic_cast<WinControl*>(c);
            auto* ke = static_cast<QKeyEvent*>(e);
            // Auto-repeat releases are skipped, so a held key raises OnKeyUp once, on the real
            // release.
            if (w && w->OnKeyUp && !ke->isAutoRepeat()) {
                unsigned short key = keyFromQt(ke);
                if (key == 0) break;
                const unsigned shift = shiftFromQt(ke->modifiers());
                bool discarded = false;
                guarded([&] {
                    w->OnKeyUp(w, key, shift);
                    // The handler gets key by reference; zeroing it swallows the release.
                    discarded = key == 0;
                });
                return discarded;
            }
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton) {
                auto* w = qobject_cast<QWidget*>(o);
                // Each filter the press passes through sets its own flag. Only the control that
                // owns the click ends with pressed_ true; every control the press is handed on to
                // ends false.
                c->pressed_ = w && clickOwner(mouseOrigin(w, me)) == c;
            }
            // The popup opens before OnMouseDown, which a right press still raises.
            if (me->button() == Qt::RightButton && c->popupMenu_) {
                PopupMenu* menu = c->popupMenu_;
                const QPoint global = me->globalPosition().toPoint();
                guarded([&] { menu->Popup(c, global); });
            }
            if (c->OnMouseDown) {
                // Any button other than right or middle is reported as Left.
                const MouseButton b = me->button() == Qt::RightButton    ? MouseButton::Right
                                      : me->button() == Qt::MiddleButton ? MouseButton::Middle
                                                                         : MouseButton::Left;
                // The position is relative to the widget whose filter runs, which may be an inner
                // or client widget. A press that is handed on raises OnMouseDown again on each
                // control along the way that has a handler.
                const QPoint p = me->position().toPoint();
                guarded([&] { c->MouseDown(b, shiftFromQt(me->modifiers()), p.x(), p.y()); });
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton) break;
            const bool wasPressed = c->pressed_;
            c->pressed_ = false;  // a release handed on to a parent of the same control clicks once
            auto* w = qobject_cast<QWidget*>(o);
            // A click needs all four: the press went to this control, the control turns mouse
            // presses into clicks, the release is still inside the widget (dragging out cancels),
            // and the control still owns the click.
            if (wasPressed && c->clicksFromMouse_ && w && w->rect().contains(me->position().toPoint()) &&
                clickOwner(mouseOrigin(w, me)) == c)
                guarded([&] { c->Click(); });
            break;
        }
        case QEvent::MouseButtonDblClick:
            // Clearing the flag keeps the release that follows a double click from raising a
            // second Click; DblClick takes its place.
            c->pressed_ = false;
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) guarded([&] { c->DblClick(); });
            break;
        case QEvent::Resize:
            // moved(false) runs the hooks and tells the parent of the new size without re-docking
            // the parent. A resize of a container's separate client widget, attached by
            // watchClient, re-docks the children only.
            if (o == c->widget())
                guarded([&] { c->moved(false); });
            else if (auto* ct = dynamic_cast<Container*>(c); ct && o == ct->clientWidget())
                guarded([&] { ct->realign(); });
            break;
        case QEvent::FontChange:
            if (o == c->widget()) guarded([&] { c->fontChanged(); });
            break;
        default:
            break;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Component, Control

Component::~Component() = default;

// guard_ follows the widget, so the destructor can tell whether Qt has already deleted it. Focus
// forwarding is set up when the first control is made.
Control::Control(Component* owner, QWidget* widget) : Component(owner), widget_(widget), guard_(widget) {
    ControlEvents::attach(widget_, this);
    installFocusForwarding();
}

// For containers this runs after ~Container, which has already detached the children. The focus is
// dropped first, while the parent chain that dropFocusWithin walks is still intact.
Control::~Control() {
    dropFocusWithin();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
    }
    // Deletes the widget only if Qt has not already destroyed it along with a parent widget; in
    // that case guard_ reads null.
    if (guard_) delete guard_.data();
}

// Runs before ~Control deletes this control's widget, so the children's widgets are taken out of
// it first; otherwise Qt would destroy them with it while their controls still live. Nulling
// parent_ keeps a child's later destructor or setParent from touching this list.
Container::~Container() {
    // The children outlive their widget's parent: they keep their own widgets.
    for (Control* c : children_) {
        c->parent_ = nullptr;
        if (c->guard_) c->widget_->setParent(nullptr);
    }
    children_.clear();
}

Control* Control::ofWidget(const QWidget* widget) {
    return ControlEvents::controlOf(widget);
}

// Tries the parent chain first, since a form is itself a FormSite. It then tries the owner chain,
// which still leads to the form for a control not yet placed in a container.
FormSite* Control::site() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (auto* f = dynamic_cast<const FormSite*>(c)) return const_cast<FormSite*>(f);
    }
    for (Component* o = Owner(); o; o = o->Owner()) {
        if (auto* f = dynamic_cast<FormSite*>(o)) return f;
    }
    return nullptr;
}

// Asks the form to drop its active control when that control is this one or sits anywhere inside
// it, judged by the parent chain. Hiding, disabling, re-parenting and destruction all call it.
void Control::dropFocusWithin() {
    FormSite* f = site();
    if (!f) return;
    WinControl* active = f->ActiveControl();
    if (!active) return;
    for (const Control* c = active; c; c = c->parent_) {
        if (c == this) {
            f->dropFocus(active);
            return;
        }
    }
}

// The order matters: the focus is dropped while the old parent chain still holds, the control
// leaves the old list, and the widget moves to the new client widget. Only then are both
// containers told and re-docked. Setting the same parent again does nothing.
void Control::setParent(Container* parent) {
    if (parent == parent_) return;
    dropFocusWithin();
    Container* old = parent_;
    if (old) {
        auto& list = old->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    const QRect g = widget_->geometry();
    widget_->setParent(parent ? parent->clientWidget() : nullptr);
    // The geometry captured before the move is put back, so the control keeps its coordinates, now
    // read in the new client widget.
    widget_->setGeometry(g);
    if (parent) {
        parent->children_.push_back(this);
        // Qt hides a widget whose parent changes, so the control's own Visible flag is applied
        // again. A control without a parent stays hidden.
        widget_->setVisible(visible_);
    }
    // ShowHint is inherited from the parents, so the tool tip is worked out again for the new
    // chain.
    applyHint();
    if (old) {
        old->childrenChanged();
        if (align_ != Align::None) old->realign();
    }
    if (parent) {
        parent->childrenChanged();
        // watchClient makes later resizes of the new client widget re-dock this aligned child.
        if (align_ != Align::None) {
            parent->watchClient();
            parent->realign();
        }
    }
}

void Control::setEnabled(bool e) {
    // The window's focus in a control being disabled is taken away (Qt clears it): the form
    // forgets its active control then, as for a hidden one, and a key that finds no focus
    // later goes on from it. Where the window's focus is elsewhere (a window not shown, or
    // not focused on this control) the form's active control stays.
    if (!e)
        if (QWidget* focused = widget_->window()->focusWidget();
            focused && (focused == widget_ || widget_->isAncestorOf(focused)))
            dropFocusWithin();
    enabled_ = e;
    widget_->setEnabled(e);
}

void Control::setVisible(bool v) {
    if (!v) dropFocusWithin();
    const bool changed = v != visible_;
    visible_ = v;
    // A control without a parent never opens a window of its own.
    if (parent_ || !v) widget_->setVisible(v);
    // A hidden aligned child gives up its strip, so the parent re-docks. An unparented control
    // only records the flag, and setParent applies it later.
    if (changed && parent_) {
        if (align_ != Align::None) parent_->realign();
        parent_->childBoundsChanged(this);
    }
}

// Reads the flags, not Qt's visibility, so the answer is the same before the form is shown.
// Example: a visible edit in a hidden panel is not Showing.
bool Control::Showing() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (dynamic_cast<const FormSite*>(c)) break;  // the form's own window state is not asked
        if (!c->visible_) return false;
    }
    return true;
}

bool Control::EnabledToForm() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (dynamic_cast<const FormSite*>(c)) break;
        if (!c->enabled_) return false;
    }
    return true;
}

int Control::Left() const {
    return widget_->x();
}
int Control::Top() const {
    return widget_->y();
}
int Control::Width() const {
    return widget_->width();
}
int Control::Height() const {
    return widget_->height();
}
void Control::setLeft(int v) {
    setBounds(v, Top(), Width(), Height());
}
void Control::setTop(int v) {
    setBounds(Left(), v, Width(), Height());
}
void Control::setWidth(int v) {
    setBounds(Left(), Top(), v, Height());
}
void Control::setHeight(int v) {
    setBounds(Left(), Top(), Width(), v);
}

void Control::setBounds(int left, int top, int width, int height) {
    // Negative sizes become 0. An unchanged rectangle returns early, so neither the hooks nor the
    // parent's docking run.
    const QRect r(left, top, std::max(0, width), std::max(0, height));
    if (r == widget_->geometry()) return;
    widget_->setGeometry(r);
    // Passing true means a coded size change of an aligned child also re-docks its siblings; for
    // example, a taller top-aligned panel pushes a client-aligned sibling down.
    moved(true);
}

// The subclass hook runs first, then a container re-docks its own children to the new size, then
// the parent is told. The parent re-docks only when realignParent is set and this control is
// aligned.
void Control::moved(bool realignParent) {
    boundsChanged();
    if (auto* c = dynamic_cast<Container*>(this)) c->realign();
    if (parent_) {
        if (realignParent && align_ != Align::None) parent_->realign();
        parent_->childBoundsChanged(this);
    }
}

// Setting Align::None still re-docks the parent, which leaves this control where it is and places
// any remaining aligned siblings.
void Control::setAlign(Align a) {
    align_ = a;
    if (parent_) {
        parent_->watchClient();
        parent_->realign();
    }
}

void Control::setHint(const QString& h) {
    hint_ = h;
    applyHint();
}

void Control::setShowHint(bool s) {
    showHint_ = s;
    applyHint();
}

// The tool tip shows when this control or any parent has ShowHint on, and a container passes the
// change on to all its descendants. Example: a panel with ShowHint holding a label that has the
// hint "x" but no ShowHint of its own shows "x".
void Control::applyHint() {
    bool show = false;
    for (const Control* c = this; c && !show; c = c->parent_) show = c->showHint_;
    widget_->setToolTip(show ? hint_ : QString());
    if (auto* ct = dynamic_cast<Container*>(this)) {
        for (Control* child : ct->Controls()) child->applyHint();
    }
}

QFont Control::Font() const {
    return widget_->font();
}
void Control::setFont(const QFont& f) {
    widget_->setFont(f);
}

// An invalid color_ means no color was ever set; the palette's window color is reported instead.
QColor Control::Color() const {
    return color_.isValid() ? color_ : widget_->palette().color(QPalette::Window);
}

void Control::setColor(const QColor& c) {
    color_ = c;
    QPalette p = widget_->palette();
    p.setColor(QPalette::Window, c);
    // Line edits, scroll areas (memos among them) and combos fill their text field with the Base
    // role, so it takes the color too.
    if (qobject_cast<QLineEdit*>(widget_) || qobject_cast<QAbstractScrollArea*>(widget_) ||
        qobject_cast<QComboBox*>(widget_))
        p.setColor(QPalette::Base, c);
    widget_->setPalette(p);
    // A label's fill stays under the control of setTransparent.
    if (!dynamic_cast<Label*>(this)) widget_->setAutoFillBackground(true);
}

void Control::Click() {
    if (OnClick) OnClick(this);
}

void Control::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void Control::MouseDown(MouseButton button, unsigned shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

// ---------------------------------------------------------------------------------------
// WinControl

// ---------------------------------------------------------------------------------------
// KeepUserEdits

namespace {
// Holds the nesting depth of live KeepUserEdits scopes, shared by the whole process; active() is
// true while any scope lives.
int keepUserEditsDepth = 0;
}

KeepUserEdits::KeepUserEdits() {
    ++keepUserEditsDepth;
}
KeepUserEdits::~KeepUserEdits() {
    --keepUserEditsDepth;
}
bool KeepUserEdits::active() {
    return keepUserEditsDepth > 0;
}

// The form's tracked active control decides, not Qt's focus widget, so the answer also holds for a
// window that is not shown.
bool WinControl::Focused() const {
    FormSite* f = site();
    return f && f->ActiveControl() == this;
}

bool WinControl::CanFocus() const {
    return Showing() && EnabledToForm();
}

// Without a form, nothing happens.
void WinControl::SetFocus() {
    // The form runs the old control's DoExit, this one's DoEnter and moves Qt's focus.
    if (FormSite* f = site()) f->setActiveControl(this);
}

void WinControl::DoEnter() {
    // The control's own reaction comes first, so OnEnter sees its result, such as an edit's
    // selected text.
    entered();
    if (OnEnter) OnEnter(this);
}

void WinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// Key and character are in-out, so changes the handlers make reach the caller. OnKeyDown discards
// only by turning a non-zero key into 0, so a key the layer has no code for (key 0 with a
// character) still reaches OnKeyPress. OnKeyPress runs only for keys with a character.
bool WinControl::runKeyHandlers(unsigned short& key, char& ch, unsigned shift) {
    if (OnKeyDown) {
        const unsigned short before = key;
        OnKeyDown(this, key, shift);
        if (key == 0 && before != 0) return false;
    }
    if (ch != 0 && OnKeyPress) {
        OnKeyPress(this, ch);
        if (ch == 0) return false;
    }
    return true;
}

void WinControl::typeKey(unsigned short key, char ch, unsigned shift) {
    // Works on copies, so OnKeyUp gets the key as pressed, not as OnKeyDown changed or zeroed it.
    unsigned short k = key;
    char c = ch;
    if (runKeyHandlers(k, c, shift)) acceptChar(c, k, shift);
    // OnKeyUp runs even when the key was discarded, and whatever it does to its copy is ignored.
    if (OnKeyUp) {
        unsigned short up = key;
        OnKeyUp(this, up, shift);
    }
}

void WinControl::typeText(const QString& text) {
    for (QChar q : text) {
        // Characters beyond Latin-1 are typed as '?'. A line break is typed as Ctrl+Return, as
        // charFromQt reports it. Shift is set only for upper-case letters, so a symbol such as '!'
        // comes without it.
        const char ch = q.unicode() < 256 ? static_cast<char>(q.unicode()) : '?';
        if (ch == '\n')
            typeKey(Key::Return, '\n', Shift::Ctrl);
        else
            typeKey(keyForChar(ch), ch, (q.isUpper() ? Shift::Shift : 0u));
    }
}

void WinControl::acceptChar(char, unsigned short, unsigned) {}

// Events of the inner widget then reach this control through the same filter, and ofWidget on that
// widget returns this control.
void WinControl::watch(QWidget* w) {
    ControlEvents::attach(w, this);
}

// ---------------------------------------------------------------------------------------
// Container

QString Container::Caption() const {
    return caption_;
}

void Container::setCaption(const QString& c) {
    caption_ = c;
    captionChanged();
}

// Attaches only once. The own widget already carries the filter from the constructor, so only a
// separate client widget, such as a scroll box's content, is attached; its resizes then reach the
// filter's realign branch.
void Container::watchClient() {
    if (watchingClient_) return;
    watchingClient_ = true;
    QWidget* cw = clientWidget();
    if (cw != widget_) ControlEvents::attach(cw, this);
}

void Container::realign() {
    // aligning_ turns away a realign reached while children are being placed, for instance through
    // a child's reaction to its new size, so no second pass starts on a half-used rectangle.
    if (aligning_) return;
    bool any = false;
    for (Control* c : children_) any = any || c->align_ != Align::None;
    // Containers without aligned children keep their free layout untouched.
    if (!any) return;
    aligning_ = true;
    QWidget* cw = clientWidget();
    QRect r = cw->contentsRect();
    // For a group box, the top of the docking area moves down by one line of its font, where the
    // title sits.
    if (qobject_cast<QGroupBox*>(cw)) r.setTop(r.top() + cw->fontMetrics().height());
    std::vector<Control*> moved;
    // Each pass takes a strip from the remaining rectangle r. Example: in a 200×100 client area, a
    // Top child 20 high gets (0,0,200,20), a Bottom child 10 high gets y = 99 + 1 − 10 = 90, a
    // Left child 30 wide gets (0,20,30,70), and a Client child fills (30,20,170,70). Hidden
    // children take no room.
    for (Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
        for (Control* c : children_) {
            if (c->align_ != pass || !c->visible_) continue;
            QWidget* w = c->widget_;
            QRect g;
            switch (pass) {
                case Align::Top:
                    g = QRect(r.left(), r.top(), r.width(), w->height());
                    r.setTop(r.top() + w->height());
                    break;
                case Align::Bottom:
                    g = QRect(r.left(), r.bottom() + 1 - w->height(), r.width(), w->height());
                    r.setBottom(r.bottom() - w->height());
                    break;
                case Align::Left:
                    g = QRect(r.left(), r.top(), w->width(), std::max(0, r.height()));
                    r.setLeft(r.left() + w->width());
                    break;
                case Align::Right:
                    g = QRect(r.right() + 1 - w->width(), r.top(), w->width(), std::max(0, r.height()));
                    r.setRight(r.right() - w->width());
                    break;
                default:
                    g = QRect(r.left(), r.top(), std::max(0, r.width()), std::max(0, r.height()));
                    break;
            }
            // A strip whose room the earlier strips used up comes out at zero size rather than
            // negative.
            if (g.width() < 0) g.setWidth(0);
            if (g.height() < 0) g.setHeight(0);
            // Only children whose rectangle changed are noted. Their moved() calls wait until
            // aligning_ is cleared, so their hooks see the finished layout and any realign they
            // trigger is not turned away.
            if (g != w->geometry()) {
                w->setGeometry(g);
                moved.push_back(c);
            }
        }
    }
    aligning_ = false;
    for (Control* c : moved) c->moved(false);
}

// ---------------------------------------------------------------------------------------
// Label

Label::Label(Component* owner) : Control(owner, new QLabel) {
    // Plain text keeps a caption from being read as rich text. The label never takes the focus,
    // and it starts unfilled because Transparent starts true.
    auto* l = static_cast<QLabel*>(widget_);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFocusPolicy(Qt::NoFocus);
    l->setAutoFillBackground(false);
    // A label has no click signal of its own, so the filter makes clicks from mouse presses.
    clicksFromMouse_ = true;
    // An empty caption sizes the label to one line: width 0 and the font's height.
    adjustSize();
}

void Label::setCaption(const QString& c) {
    caption_ = c;
    // QLabel gets the caption with its mnemonic markers stripped, so "&&" shows as a single "&".
    static_cast<QLabel*>(widget_)->setText(captionText(c));
    if (autoSize_) adjustSize();
}

void Label::setAlignment(Alignment a) {
    alignment_ = a;
    Qt::Alignment q = a == Alignment::Right    ? Qt::AlignRight
                      : a == Alignment::Center ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
    // Only the horizontal alignment varies; the text always sits at the top.
    static_cast<QLabel*>(widget_)->setAlignment(q | Qt::AlignTop);
}

void Label::setAutoSize(bool a) {
    autoSize_ = a;
    if (a) adjustSize();
}

void Label::setTransparent(bool t) {
    transparent_ = t;
    widget_->setAutoFillBackground(!t);
}

// The font may also come from a parent, so an inherited change also resizes an auto-sized label.
void Label::fontChanged() {
    if (autoSize_) adjustSize();
}

void Label::adjustSize() {
    const QFontMetrics fm(widget_->font());
    // Lines are split at '\n' after the markers are stripped. The width is the widest line, and
    // the height is one font line per line.
    const QStringList lines = captionText(caption_).split(QLatin1Char('\n'));
    int w = 0;
    // The text's extent as the label draws it: a glyph may reach a pixel past its advance.
    for (const QString& line : lines)
        w = std::max({w, fm.horizontalAdvance(line), fm.boundingRect(QRect(), Qt::AlignLeft, line).width()});
    const int h = fm.height() * int(lines.size());
    // A right-justified label keeps its right edge, the others their left edge.
    const int left = alignment_ == Alignment::Right ? Left() + Width() - w : Left();
    // setBounds tells the parent and re-docks the siblings when the label is aligned.
    setBounds(left, Top(), w, h);
}

}  // namespace platform
