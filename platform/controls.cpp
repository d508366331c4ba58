// The control base classes and the simple controls on Qt widgets. Grids, page controls,
// menus, tool bars, status bars and timers live in controls_*.cpp.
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

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/repaint_limiter.h"

namespace platform {

// The event filter every control's widget carries: keys, mouse, resizes, fonts.
class ControlEvents : public QObject {
  public:
    static ControlEvents* instance();
    static Control* controlOf(const QObject* o);
    static void attach(QWidget* w, Control* c);
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    static bool keyPress(WinControl* w, QKeyEvent* e);
    static QWidget* mouseOrigin(QWidget* w, const QMouseEvent* e);
    static Control* clickOwner(QWidget* origin);
};

namespace {
// Buttons keep the caption as given; the widget shows it in Qt's convention.
const char* const kCaptionProperty = "platformCaption";

QString captionOf(const QWidget* w) {
    return w->property(kCaptionProperty).toString();
}

void setCaptionOf(QWidget* w, const QString& c) {
    w->setProperty(kCaptionProperty, c);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(qtCaption(c));
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Captions

QString captionText(const QString& caption) {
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

unsigned short keyFromQt(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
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
    if (k >= 0x20 && k < 0x7f) return keyForChar(static_cast<char>(k));
    return 0;
}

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
    if (t.size() == 1 && t[0].unicode() < 256 && t[0].unicode() != 127)
        return static_cast<char>(t[0].unicode());
    return 0;
}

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
const char* const kControlProperty = "platformControl";

void forwardFocus(QWidget* now) {
    WinControl* c = nullptr;
    for (QWidget* w = now; w && !c; w = w->parentWidget()) {
        if (Control* ctl = ControlEvents::controlOf(w)) c = dynamic_cast<WinControl*>(ctl);
    }
    if (!c) return;
    Form* f = c->form();
    if (!f || f->ActiveControl() == c) return;
    guarded([&] { f->setActiveControl(c); });
}

// Real focus changes reach the form's focus tracking only where a window system decides
// them; headless, the focus moves through the layer alone.
void installFocusForwarding() {
    static bool done = false;
    if (done || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    done = true;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { forwardFocus(now); });
}
}  // namespace

ControlEvents* ControlEvents::instance() {
    static ControlEvents* events = new ControlEvents;  // lives as long as the process
    return events;
}

Control* ControlEvents::controlOf(const QObject* o) {
    if (!o) return nullptr;
    const QVariant v = o->property(kControlProperty);
    return v.isValid() ? static_cast<Control*>(v.value<void*>()) : nullptr;
}

void ControlEvents::attach(QWidget* w, Control* c) {
    w->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(c)));
    w->installEventFilter(instance());
}

bool ControlEvents::keyPress(WinControl* w, QKeyEvent* e) {
    unsigned short key = keyFromQt(e);
    char ch = charFromQt(e);
    const unsigned shift = shiftFromQt(e->modifiers());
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
        }
    });
    return swallow;
}

// The widget a mouse event went to first. Qt hands an event that a widget ignores (or that
// a disabled widget cannot take) on to its parents, and every control's filter on the way
// sees it again; those later deliveries are recognised as the same event.
QWidget* ControlEvents::mouseOrigin(QWidget* w, const QMouseEvent* e) {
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
    for (QWidget* x = origin; x; x = x->parentWidget()) {
        Control* c = controlOf(x);
        if (c && x->isEnabled() && c->EnabledToForm()) return c;
        if (x->isWindow()) break;
    }
    return nullptr;
}

bool ControlEvents::eventFilter(QObject* o, QEvent* e) {
    Control* c = controlOf(o);
    if (!c) return false;
    switch (e->type()) {
        case QEvent::KeyPress:
            if (auto* w = dynamic_cast<WinControl*>(c)) return keyPress(w, static_cast<QKeyEvent*>(e));
            break;
        case QEvent::KeyRelease: {
            auto* w = dynamic_cast<WinControl*>(c);
            auto* ke = static_cast<QKeyEvent*>(e);
            if (w && w->OnKeyUp && !ke->isAutoRepeat()) {
                unsigned short key = keyFromQt(ke);
                if (key == 0) break;
                const unsigned shift = shiftFromQt(ke->modifiers());
                bool discarded = false;
                guarded([&] {
                    w->OnKeyUp(w, key, shift);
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
                c->pressed_ = w && clickOwner(mouseOrigin(w, me)) == c;
            }
            if (me->button() == Qt::RightButton && c->popupMenu_) {
                PopupMenu* menu = c->popupMenu_;
                const QPoint global = me->globalPosition().toPoint();
                guarded([&] { menu->Popup(c, global); });
            }
            if (c->OnMouseDown) {
                const MouseButton b = me->button() == Qt::RightButton    ? MouseButton::Right
                                      : me->button() == Qt::MiddleButton ? MouseButton::Middle
                                                                         : MouseButton::Left;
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
            if (wasPressed && c->clicksFromMouse_ && w && w->rect().contains(me->position().toPoint()) &&
                clickOwner(mouseOrigin(w, me)) == c)
                guarded([&] { c->Click(); });
            break;
        }
        case QEvent::MouseButtonDblClick:
            c->pressed_ = false;
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) guarded([&] { c->DblClick(); });
            break;
        case QEvent::Resize:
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

Control::Control(Component* owner, QWidget* widget) : Component(owner), widget_(widget), guard_(widget) {
    ControlEvents::attach(widget_, this);
    installFocusForwarding();
}

Control::~Control() {
    dropFocusWithin();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        parent_ = nullptr;
    }
    if (guard_) delete guard_.data();
}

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

Form* Control::form() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (auto* f = dynamic_cast<const Form*>(c)) return const_cast<Form*>(f);
    }
    for (Component* o = Owner(); o; o = o->Owner()) {
        if (auto* f = dynamic_cast<Form*>(o)) return f;
    }
    return nullptr;
}

void Control::dropFocusWithin() {
    Form* f = form();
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
    widget_->setGeometry(g);
    if (parent) {
        parent->children_.push_back(this);
        widget_->setVisible(visible_);
    }
    applyHint();
    if (old) {
        old->childrenChanged();
        if (align_ != Align::None) old->realign();
    }
    if (parent) {
        parent->childrenChanged();
        if (align_ != Align::None) {
            parent->watchClient();
            parent->realign();
        }
    }
}

void Control::setEnabled(bool e) {
    enabled_ = e;
    widget_->setEnabled(e);
}

void Control::setVisible(bool v) {
    if (!v) dropFocusWithin();
    const bool changed = v != visible_;
    visible_ = v;
    // A control without a parent never opens a window of its own.
    if (parent_ || !v) widget_->setVisible(v);
    if (changed && parent_) {
        if (align_ != Align::None) parent_->realign();
        parent_->childBoundsChanged(this);
    }
}

bool Control::Showing() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (dynamic_cast<const Form*>(c)) break;  // the form's own window state is not asked
        if (!c->visible_) return false;
    }
    return true;
}

bool Control::EnabledToForm() const {
    for (const Control* c = this; c; c = c->parent_) {
        if (dynamic_cast<const Form*>(c)) break;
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
    const QRect r(left, top, std::max(0, width), std::max(0, height));
    if (r == widget_->geometry()) return;
    widget_->setGeometry(r);
    moved(true);
}

void Control::moved(bool realignParent) {
    boundsChanged();
    if (auto* c = dynamic_cast<Container*>(this)) c->realign();
    if (parent_) {
        if (realignParent && align_ != Align::None) parent_->realign();
        parent_->childBoundsChanged(this);
    }
}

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

QColor Control::Color() const {
    return color_.isValid() ? color_ : widget_->palette().color(QPalette::Window);
}

void Control::setColor(const QColor& c) {
    color_ = c;
    QPalette p = widget_->palette();
    p.setColor(QPalette::Window, c);
    if (qobject_cast<QLineEdit*>(widget_) || qobject_cast<QAbstractScrollArea*>(widget_) ||
        qobject_cast<QComboBox*>(widget_))
        p.setColor(QPalette::Base, c);
    widget_->setPalette(p);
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

bool WinControl::Focused() const {
    Form* f = form();
    return f && f->ActiveControl() == this;
}

bool WinControl::CanFocus() const {
    return Showing() && EnabledToForm();
}

void WinControl::SetFocus() {
    // The form runs the old control's DoExit, this one's DoEnter and moves Qt's focus.
    if (Form* f = form()) f->setActiveControl(this);
}

void WinControl::DoEnter() {
    entered();
    if (OnEnter) OnEnter(this);
}

void WinControl::DoExit() {
    if (OnExit) OnExit(this);
}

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
    unsigned short k = key;
    char c = ch;
    if (runKeyHandlers(k, c, shift)) acceptChar(c, k, shift);
    if (OnKeyUp) {
        unsigned short up = key;
        OnKeyUp(this, up, shift);
    }
}

void WinControl::typeText(const QString& text) {
    for (QChar q : text) {
        const char ch = q.unicode() < 256 ? static_cast<char>(q.unicode()) : '?';
        if (ch == '\n')
            typeKey(Key::Return, '\n', Shift::Ctrl);
        else
            typeKey(keyForChar(ch), ch, (q.isUpper() ? Shift::Shift : 0u));
    }
}

void WinControl::acceptChar(char, unsigned short, unsigned) {}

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

void Container::watchClient() {
    if (watchingClient_) return;
    watchingClient_ = true;
    QWidget* cw = clientWidget();
    if (cw != widget_) ControlEvents::attach(cw, this);
}

void Container::realign() {
    if (aligning_) return;
    bool any = false;
    for (Control* c : children_) any = any || c->align_ != Align::None;
    if (!any) return;
    aligning_ = true;
    QWidget* cw = clientWidget();
    QRect r = cw->contentsRect();
    if (qobject_cast<QGroupBox*>(cw)) r.setTop(r.top() + cw->fontMetrics().height());
    std::vector<Control*> moved;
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
            if (g.width() < 0) g.setWidth(0);
            if (g.height() < 0) g.setHeight(0);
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
    auto* l = static_cast<QLabel*>(widget_);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFocusPolicy(Qt::NoFocus);
    l->setAutoFillBackground(false);
    clicksFromMouse_ = true;
    adjustSize();
}

void Label::setCaption(const QString& c) {
    caption_ = c;
    static_cast<QLabel*>(widget_)->setText(captionText(c));
    if (autoSize_) adjustSize();
}

void Label::setAlignment(Alignment a) {
    alignment_ = a;
    Qt::Alignment q = a == Alignment::Right    ? Qt::AlignRight
                      : a == Alignment::Center ? Qt::AlignHCenter
                                               : Qt::AlignLeft;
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

void Label::fontChanged() {
    if (autoSize_) adjustSize();
}

void Label::adjustSize() {
    const QFontMetrics fm(widget_->font());
    const QStringList lines = captionText(caption_).split(QLatin1Char('\n'));
    int w = 0;
    for (const QString& line : lines) w = std::max(w, fm.horizontalAdvance(line));
    const int h = fm.height() * int(lines.size());
    // A right-justified label keeps its right edge, the others their left edge.
    const int left = alignment_ == Alignment::Right ? Left() + Width() - w : Left();
    setBounds(left, Top(), w, h);
}

// ---------------------------------------------------------------------------------------
// Edit

Edit::Edit(Component* owner) : Edit(owner, new QLineEdit) {}

Edit::Edit(Component* owner, QWidget* w) : WinControl(owner, w) {
    auto* le = static_cast<QLineEdit*>(w);
    le->resize(121, 21);
    // Changes Qt makes on its own (paste, cut, undo) are the user's.
    QObject::connect(le, &QLineEdit::textEdited, le, [this](const QString&) {
        guarded([this] {
            if (OnChange) OnChange(this);
        });
    });
}

QString Edit::Text() const {
    return static_cast<QLineEdit*>(widget_)->text();
}

void Edit::setText(const QString& t) {
    changeText(t, 0);
}

void Edit::changeText(const QString& text, int cursor) {
    auto* le = static_cast<QLineEdit*>(widget_);
    const bool changed = le->text() != text;
    le->setText(text);
    le->setCursorPosition(std::clamp(cursor, 0, int(text.size())));
    if (changed && OnChange) OnChange(this);
}

void Edit::setMaxLength(int m) {
    maxLength_ = std::max(0, m);
}

int Edit::SelStart() const {
    auto* le = static_cast<QLineEdit*>(widget_);
    return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
}

void Edit::setSelStart(int s) {
    auto* le = static_cast<QLineEdit*>(widget_);
    le->setCursorPosition(std::clamp(s, 0, int(le->text().size())));
}

int Edit::SelLength() const {
    return int(static_cast<QLineEdit*>(widget_)->selectedText().size());
}

void Edit::setSelLength(int l) {
    // A negative length selects backwards from the start.
    auto* le = static_cast<QLineEdit*>(widget_);
    const int len = int(le->text().size());
    const int s = SelStart();
    l = std::clamp(l, -s, len - s);
    if (l == 0)
        le->setCursorPosition(s);
    else
        le->setSelection(s, l);
}

void Edit::SelectAll() {
    static_cast<QLineEdit*>(widget_)->selectAll();
}

bool Edit::ReadOnly() const {
    return static_cast<QLineEdit*>(widget_)->isReadOnly();
}
void Edit::setReadOnly(bool r) {
    static_cast<QLineEdit*>(widget_)->setReadOnly(r);
}
bool Edit::BorderNone() const {
    return !static_cast<QLineEdit*>(widget_)->hasFrame();
}
void Edit::setBorderNone(bool b) {
    static_cast<QLineEdit*>(widget_)->setFrame(!b);
}

void Edit::entered() {
    if (autoSelect_) SelectAll();
}

void Edit::acceptChar(char ch, unsigned short key, unsigned) {
    QString t = Text();
    int s = SelStart();
    int l = SelLength();
    if (ch == 0) {
        if (key == Key::Left)
            setSelStart(s - 1);
        else if (key == Key::Right)
            setSelStart(s + l + 1);
        else if (key == Key::Home)
            setSelStart(0);
        else if (key == Key::End)
            setSelStart(int(t.size()));
        else if (key == Key::Delete && !ReadOnly()) {
            if (l == 0) {
                if (s >= t.size()) return;
                l = 1;
            }
            changeText(t.remove(s, l), s);
        }
        return;
    }
    if (ReadOnly()) return;
    if (ch == '\b') {
        if (l == 0) {
            if (s == 0) return;
            --s;
            l = 1;
        }
        changeText(t.remove(s, l), s);
        return;
    }
    if (static_cast<unsigned char>(ch) < 32) return;  // Enter, Escape: nothing to insert
    if (maxLength_ > 0 && t.size() - l + 1 > maxLength_) return;
    t.replace(s, l, QChar::fromLatin1(ch));
    changeText(t, s + 1);
}

// ---------------------------------------------------------------------------------------
// MaskEdit: a mask such as "!0:00:00.0;1;" - input positions take a character of their
// class, literals stay; typing overwrites and the caret skips the literals.

namespace {
struct Mask {
    QString templ;    // literals in place, blanks at input positions
    QString classes;  // per position: the mask character, or 0 for a literal
    QChar blank = QLatin1Char('_');
    bool valid() const { return !templ.isEmpty(); }
    bool input(int i) const { return classes[i] != QChar(0); }
    bool accepts(int i, QChar c) const {
        switch (classes[i].unicode()) {
            case '0':
            case '9':
                return c.isDigit();
            case '#':
                return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
            case 'L':
            case 'l':
            case '?':
                return c.isLetter();
            case 'A':
            case 'a':
                return c.isLetterOrNumber();
            default:
                return true;
        }
    }
};

Mask parseMask(const QString& editMask) {
    Mask m;
    const QStringList parts = editMask.split(QLatin1Char(';'));
    if (parts.size() >= 3) m.blank = parts[2].isEmpty() ? QLatin1Char(' ') : parts[2][0];
    const QString body = parts.value(0);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) continue;
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            m.templ += body[++i];
            m.classes += QChar(0);
            continue;
        }
        if (QStringLiteral("09#LlAaCc?&").contains(c)) {
            m.templ += m.blank;
            m.classes += c;
        } else {
            m.templ += c;
            m.classes += QChar(0);
        }
    }
    return m;
}
}  // namespace

MaskEdit::MaskEdit(Component* owner) : Edit(owner) {}

void MaskEdit::setEditMask(const QString& m) {
    mask_ = m;
    const Mask mk = parseMask(m);
    if (mk.valid() && Text().isEmpty()) setText(mk.templ);
}

void MaskEdit::acceptChar(char ch, unsigned short key, unsigned shift) {
    const Mask m = parseMask(mask_);
    if (!m.valid() || (ch == 0 && key != Key::Delete) || ReadOnly()) {
        Edit::acceptChar(ch, key, shift);
        return;
    }
    const int n = int(m.templ.size());
    QString t = Text().left(n);
    while (t.size() < n) t += m.templ[t.size()];
    int s = std::min(SelStart(), n);
    const int l = SelLength();
    auto blankRange = [&](int from, int to) {
        for (int i = from; i < to && i < n; ++i)
            if (m.input(i)) t[i] = m.blank;
    };
    if (ch == 0 || ch == '\b') {  // Delete or Backspace
        if (l > 0)
            blankRange(s, s + l);
        else if (ch == '\b') {
            int p = s - 1;
            while (p >= 0 && !m.input(p)) --p;
            if (p < 0) return;
            t[p] = m.blank;
            s = p;
        } else {
            int p = s;
            while (p < n && !m.input(p)) ++p;
            if (p >= n) return;
            t[p] = m.blank;
        }
        changeText(t, s);
        return;
    }
    if (static_cast<unsigned char>(ch) < 32) return;
    const QChar c = QChar::fromLatin1(ch);
    int p = s;
    while (p < n && !m.input(p)) ++p;
    if (p >= n || !m.accepts(p, c)) {
        // Typing a literal of the mask: the one the caret just skipped is taken as typed,
        // another one ahead moves the caret past it.
        if (l == 0 && s > 0 && !m.input(s - 1) && m.templ[s - 1] == c) return;
        for (int i = s; i < n; ++i) {
            if (!m.input(i) && m.templ[i] == c) {
                if (l > 0) blankRange(s, s + l);
                changeText(t, i + 1);
                return;
            }
        }
        return;  // refused
    }
    if (l > 0) blankRange(s, s + l);
    t[p] = c;
    ++p;
    while (p < n && !m.input(p)) ++p;
    changeText(t, p);
}

// ---------------------------------------------------------------------------------------
// Memo

Memo::Memo(Component* owner) : WinControl(owner, new QPlainTextEdit) {
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    ed->resize(185, 89);
    ed->setTabChangesFocus(true);
    QObject::connect(ed, &QPlainTextEdit::textChanged, ed, [this] {
        if (silent_) return;
        guarded([this] {
            if (OnChange) OnChange(this);
        });
    });
    watch(ed->viewport());
    clicksFromMouse_ = true;
}

void Memo::changed() {
    if (OnChange) OnChange(this);
}

QString Memo::Text() const {
    QString t = static_cast<QPlainTextEdit*>(widget_)->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void Memo::setText(const QString& t) {
    QString plain = t;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    if (ed->toPlainText() == plain) return;
    silent_ = true;
    ed->setPlainText(plain);
    silent_ = false;
    changed();
}

QStringList Memo::Lines() const {
    const QString t = static_cast<QPlainTextEdit*>(widget_)->toPlainText();
    if (t.isEmpty()) return {};
    QStringList lines = t.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void Memo::addLine(const QString& line) {
    // As the edit control does: every added line ends with a line break.
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    const QString t = ed->toPlainText();
    QString add = line;
    add.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    add = (t.isEmpty() || t.endsWith(QLatin1Char('\n'))) ? add + QLatin1Char('\n') : QLatin1Char('\n') + add;
    QTextCursor cur(ed->document());
    cur.movePosition(QTextCursor::End);
    silent_ = true;
    cur.insertText(add);
    silent_ = false;
    changed();
}

void Memo::clear() {
    setText(QString());
}

bool Memo::WordWrap() const {
    return static_cast<QPlainTextEdit*>(widget_)->lineWrapMode() != QPlainTextEdit::NoWrap;
}
void Memo::setWordWrap(bool w) {
    static_cast<QPlainTextEdit*>(widget_)->setLineWrapMode(w ? QPlainTextEdit::WidgetWidth
                                                             : QPlainTextEdit::NoWrap);
}
bool Memo::ReadOnly() const {
    return static_cast<QPlainTextEdit*>(widget_)->isReadOnly();
}
void Memo::setReadOnly(bool r) {
    static_cast<QPlainTextEdit*>(widget_)->setReadOnly(r);
}

int Memo::textLength() const {
    const QString t = static_cast<QPlainTextEdit*>(widget_)->toPlainText();
    return int(t.size() + t.count(QLatin1Char('\n')));
}

void Memo::acceptChar(char ch, unsigned short key, unsigned) {
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    QTextCursor cur = ed->textCursor();
    if (ch == 0 && key != Key::Delete) return;  // caret keys: the widget's own business
    if (ReadOnly()) return;
    const QString plain = ed->toPlainText();
    int a = cur.selectionStart(), b = cur.selectionEnd();
    QString ins;
    if (ch == 0) {  // Delete
        if (a == b) {
            if (b >= plain.size()) return;
            ++b;
        }
    } else if (ch == '\b') {
        if (a == b) {
            if (a == 0) return;
            --a;
        }
    } else if (ch == '\r') {
        if (!wantReturns_) return;
        ins = QStringLiteral("\n");
    } else if (ch == '\n') {
        ins = QStringLiteral("\n");  // Ctrl+Enter breaks the line whatever WantReturns says
    } else if (static_cast<unsigned char>(ch) >= 32) {
        ins = QChar::fromLatin1(ch);
    } else {
        return;
    }
    if (!ins.isEmpty() && maxLength_ > 0) {
        const QString removed = plain.mid(a, b - a);
        const int after = textLength() - int(removed.size() + removed.count(QLatin1Char('\n'))) +
                          int(ins.size() + ins.count(QLatin1Char('\n')));
        if (after > maxLength_) return;
    }
    cur.setPosition(a);
    cur.setPosition(b, QTextCursor::KeepAnchor);
    silent_ = true;
    if (ins.isEmpty())
        cur.removeSelectedText();
    else
        cur.insertText(ins);
    silent_ = false;
    ed->setTextCursor(cur);
    changed();
}

// ---------------------------------------------------------------------------------------
// ComboBox

ComboBox::ComboBox(Component* owner) : WinControl(owner, new QComboBox) {
    auto* cb = static_cast<QComboBox*>(widget_);
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->resize(145, 21);
    hookLineEdit();
    QObject::connect(cb, &QComboBox::activated, cb, [this](int i) {
        guarded([this, i] {
            itemIndex_ = i;
            modified_ = true;
            if (OnChange) OnChange(this);
        });
    });
    QObject::connect(cb, &QComboBox::currentIndexChanged, cb, [this](int i) {
        if (style_ == DropDownList) itemIndex_ = i;  // the list's own keyboard search
    });
}

void ComboBox::hookLineEdit() {
    auto* cb = static_cast<QComboBox*>(widget_);
    QLineEdit* le = cb->lineEdit();
    if (!le || le->property("platformHooked").toBool()) return;
    le->setProperty("platformHooked", true);
    watch(le);
    applyTypingLimit();
    // Typing Qt handles itself (paste, undo) is the user's change.
    QObject::connect(le, &QLineEdit::textEdited, cb, [this](const QString& t) {
        guarded([this, t] {
            itemIndex_ = findExact(t);
            modified_ = true;
            if (OnChange) OnChange(this);
        });
    });
}

void ComboBox::setStyle(Style s) {
    style_ = s;
    auto* cb = static_cast<QComboBox*>(widget_);
    const QString text = Text();
    {
        QSignalBlocker block(cb);
        cb->setEditable(s == DropDown);
        if (s == DropDown) {
            cb->setInsertPolicy(QComboBox::NoInsert);
            hookLineEdit();
        }
    }
    showIndex(itemIndex_);
    if (s == DropDown && itemIndex_ < 0) {
        QSignalBlocker block(cb);
        cb->setEditText(text);
    }
}

QStringList ComboBox::Items() const {
    auto* cb = static_cast<QComboBox*>(widget_);
    QStringList out;
    for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
    return out;
}

void ComboBox::setItems(const QStringList& items) {
    auto* cb = static_cast<QComboBox*>(widget_);
    const QString text = Text();
    {
        QSignalBlocker block(cb);
        cb->clear();
        cb->addItems(items);
    }
    if (itemIndex_ >= int(items.size())) itemIndex_ = -1;
    showIndex(itemIndex_);
    if (style_ == DropDown && itemIndex_ < 0) {
        QSignalBlocker block(cb);
        cb->setEditText(text);
    }
}

void ComboBox::setItem(int index, const QString& text) {
    auto* cb = static_cast<QComboBox*>(widget_);
    if (index < 0 || index >= cb->count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    QSignalBlocker block(cb);
    cb->setItemText(index, text);
    if (index == itemIndex_) showIndex(index);
}

void ComboBox::addItem(const QString& text) {
    auto* cb = static_cast<QComboBox*>(widget_);
    const QString t = Text();
    QSignalBlocker block(cb);
    cb->addItem(text);
    if (itemIndex_ < 0 && style_ == DropDown)
        cb->setEditText(t);
    else
        showIndex(itemIndex_);
}

int ComboBox::ItemCount() const {
    return static_cast<QComboBox*>(widget_)->count();
}
int ComboBox::ItemIndex() const {
    return itemIndex_;
}

void ComboBox::showIndex(int i) {
    auto* cb = static_cast<QComboBox*>(widget_);
    QSignalBlocker block(cb);
    cb->setCurrentIndex(i);
    if (i >= 0 && cb->isEditable()) cb->setEditText(cb->itemText(i));
}

void ComboBox::setItemIndex(int i) {
    if (i < -1 || i >= ItemCount()) i = -1;
    itemIndex_ = i;
    showIndex(i);
}

int ComboBox::findExact(const QString& text) const {
    auto* cb = static_cast<QComboBox*>(widget_);
    for (int i = 0; i < cb->count(); ++i)
        if (cb->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString ComboBox::Text() const {
    auto* cb = static_cast<QComboBox*>(widget_);
    if (cb->isEditable()) return cb->currentText();
    return itemIndex_ >= 0 ? cb->itemText(itemIndex_) : QString();
}

void ComboBox::setText(const QString& t) {
    auto* cb = static_cast<QComboBox*>(widget_);
    const int i = findExact(t);
    itemIndex_ = i;
    QSignalBlocker block(cb);
    cb->setCurrentIndex(i);
    if (cb->isEditable()) cb->setEditText(t);
}

int ComboBox::SelStart() const {
    const QLineEdit* le = static_cast<QComboBox*>(widget_)->lineEdit();
    if (!le) return 0;
    return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
}

int ComboBox::SelLength() const {
    const QLineEdit* le = static_cast<QComboBox*>(widget_)->lineEdit();
    return le ? int(le->selectedText().size()) : 0;
}

void ComboBox::setSelection(int start, int length) {
    QLineEdit* le = static_cast<QComboBox*>(widget_)->lineEdit();
    if (!le) return;
    const int size = int(le->text().size());
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (length == 0)
        le->setCursorPosition(start);
    else
        le->setSelection(start, length);
}

void ComboBox::setMaxLength(int m) {
    maxLength_ = std::max(0, m);
    applyTypingLimit();
}

namespace {
// Limits what the user types into an editable combo without cutting an item's text that
// is chosen from the list or set from code (QLineEdit's own maximum length would).
class TypingLimit : public QValidator {
  public:
    TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() > limit_ ? Invalid : Acceptable;
    }

  private:
    int limit_;
};
}  // namespace

void ComboBox::applyTypingLimit() {
    auto* cb = static_cast<QComboBox*>(widget_);
    QLineEdit* le = cb->lineEdit();
    if (!le) return;
    le->setMaxLength(32767);
    le->setValidator(maxLength_ > 0 ? new TypingLimit(maxLength_, le) : nullptr);
}

void ComboBox::entered() {
    modified_ = false;
}

void ComboBox::userSelect(int index) {
    if (!EnabledToForm()) return;
    setItemIndex(index);
    modified_ = true;
    if (OnChange) OnChange(this);
}

void ComboBox::userType(const QString& text) {
    if (!EnabledToForm() || style_ != DropDown) return;
    auto* cb = static_cast<QComboBox*>(widget_);
    {
        QSignalBlocker block(cb);
        cb->setEditText(text);
    }
    itemIndex_ = findExact(text);
    modified_ = true;
    if (OnChange) OnChange(this);
}

void ComboBox::acceptChar(char ch, unsigned short key, unsigned) {
    auto* cb = static_cast<QComboBox*>(widget_);
    if (style_ == DropDownList) {
        // A letter picks the next item that starts with it.
        if (static_cast<unsigned char>(ch) < 32) return;
        const QChar c = QChar::fromLatin1(ch);
        const int n = cb->count();
        for (int k = 1; k <= n; ++k) {
            const int i = (std::max(itemIndex_, -1) + k) % n;
            if (cb->itemText(i).startsWith(c, Qt::CaseInsensitive)) {
                if (i != itemIndex_) {
                    setItemIndex(i);
                    modified_ = true;
                    if (OnChange) OnChange(this);
                }
                return;
            }
        }
        return;
    }
    QLineEdit* le = cb->lineEdit();
    QString t = le->text();
    int s = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    int l = int(le->selectedText().size());
    if (ch == 0 && key != Key::Delete) return;
    if (ch == 0 || ch == '\b') {
        if (l == 0) {
            if (ch == '\b') {
                if (s == 0) return;
                --s;
            } else if (s >= t.size()) {
                return;
            }
            l = 1;
        }
        t.remove(s, l);
    } else {
        if (static_cast<unsigned char>(ch) < 32) return;
        if (maxLength_ > 0 && t.size() - l + 1 > maxLength_) return;
        t.replace(s, l, QChar::fromLatin1(ch));
        ++s;
    }
    {
        QSignalBlocker block(cb);
        le->setText(t);
        le->setCursorPosition(s);
    }
    itemIndex_ = findExact(t);
    modified_ = true;
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------
// CheckBox, RadioButton

CheckBox::CheckBox(Component* owner) : WinControl(owner, new QCheckBox) {
    auto* box = static_cast<QCheckBox*>(widget_);
    box->resize(97, 17);
    QObject::connect(box, &QCheckBox::clicked, box, [this, box](bool) {
        guarded([this, box] {
            checked_ = box->isChecked();
            Control::Click();
        });
    });
}

QString CheckBox::Caption() const {
    return captionOf(widget_);
}
void CheckBox::setCaption(const QString& c) {
    setCaptionOf(widget_, c);
}

void CheckBox::show() {
    auto* box = static_cast<QCheckBox*>(widget_);
    QSignalBlocker block(box);
    box->setChecked(checked_);
}

void CheckBox::setChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    show();
    Control::Click();
}

void CheckBox::Click() {
    setChecked(!checked_);
}

RadioButton::RadioButton(Component* owner) : WinControl(owner, new QRadioButton) {
    auto* rb = static_cast<QRadioButton*>(widget_);
    rb->setAutoExclusive(false);  // the layer unchecks the siblings itself
    rb->resize(113, 17);
    QObject::connect(rb, &QRadioButton::clicked, rb, [this](bool) {
        show();  // a click on a checked button leaves it checked
        guarded([this] { setChecked(true); });
    });
}

QString RadioButton::Caption() const {
    return captionOf(widget_);
}
void RadioButton::setCaption(const QString& c) {
    setCaptionOf(widget_, c);
}

void RadioButton::show() {
    auto* rb = static_cast<QRadioButton*>(widget_);
    QSignalBlocker block(rb);
    rb->setChecked(checked_);
}

void RadioButton::setChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    show();
    if (!c) return;
    if (Parent()) {
        for (Control* sibling : Parent()->Controls()) {
            auto* rb = dynamic_cast<RadioButton*>(sibling);
            if (rb && rb != this) rb->setChecked(false);
        }
    }
    Control::Click();
}

void RadioButton::Click() {
    setChecked(true);
}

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
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    const int n = int(items_.size());
    const int perColumn = (n + columns_ - 1) / columns_;
    for (int i = 0; i < n; ++i) {
        auto* b = new QRadioButton(qtCaption(items_[i]), box);
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, b, [this, i](bool) {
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
    if (area->isVisible()) return area->viewport()->size();
    const QSize extent = childExtent(*this);
    const int w = extent.width(), h = extent.height();
    const QSize full = area->maximumViewportSize();
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    bool vert = h > full.height();
    const bool horz = w > full.width() - (vert ? bar : 0);
    if (horz && !vert) vert = h > full.height() - bar;
    return {std::max(0, full.width() - (vert ? bar : 0)), std::max(0, full.height() - (horz ? bar : 0))};
}

void ScrollBox::fitContent() {
    const QSize extent = childExtent(*this);
    const QSize view = viewSize();
    content_->resize(std::max(extent.width(), view.width()), std::max(extent.height(), view.height()));
}

int ScrollBox::VertScrollPosition() const {
    return static_cast<QScrollArea*>(widget_)->verticalScrollBar()->value();
}

void ScrollBox::setVertScrollPosition(int y) {
    auto* area = static_cast<QScrollArea*>(widget_);
    fitContent();
    QScrollBar* bar = area->verticalScrollBar();
    const int most = std::max(0, content_->height() - viewSize().height());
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
    bar->setValue(std::clamp(x, 0, most));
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

// ---------------------------------------------------------------------------------------
// Image, Button

Image::Image(Component* owner) : Control(owner, new QLabel) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAutoFillBackground(false);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->resize(105, 105);
    clicksFromMouse_ = true;
}

void Image::setPicture(const QImage& img) {
    picture_ = img;
    apply();
}

void Image::setCenter(bool c) {
    center_ = c;
    apply();
}

void Image::setStretch(bool s) {
    stretch_ = s;
    apply();
}

void Image::boundsChanged() {
    if (stretch_) apply();
}

QImage Image::shownPicture() const {
    if (picture_.isNull() || !stretch_) return picture_;
    return picture_.scaled(widget_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Image::apply() {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(center_ ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
    if (picture_.isNull())
        l->setPixmap(QPixmap());
    else
        l->setPixmap(QPixmap::fromImage(shownPicture()));
}

Button::Button(Component* owner) : WinControl(owner, new QPushButton) {
    auto* b = static_cast<QPushButton*>(widget_);
    b->setAutoDefault(false);
    b->resize(75, 25);
    QObject::connect(b, &QPushButton::clicked, b, [this](bool) { guarded([this] { Click(); }); });
}

QString Button::Caption() const {
    return captionOf(widget_);
}
void Button::setCaption(const QString& c) {
    setCaptionOf(widget_, c);
}

void Button::Click() {
    Control::Click();
    if (modalResult_ != 0) {
        if (Form* f = form()) f->setModalResult(modalResult_);
    }
}

}  // namespace platform
