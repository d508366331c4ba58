/*
 * Builds forms from named component kinds and runs them as top-level, dialog or MDI windows. A
 * process-wide registry maps each kind name to a factory and an optional adopter for children.
 * Every entry point registers the built-in kinds first, so a kind registered later replaces a
 * built-in of the same name. Each Form owns a frame window, owns every component created through
 * createComponent in creation order, and tears them down in reverse. Modal runs go through the
 * dialog service, so scripted tests can drive them.
 */
#include "platform/form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/form_internal.h"
#include "platform/repaint_limiter.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Kind registry

std::map<QString, KindEntry>& kindRegistry() {
    // A function-local static is built on first use, so registration from other static
    // initialisers cannot run before the map exists.
    static std::map<QString, KindEntry> kinds;
    return kinds;
}

namespace {

// Records a factory that makes a T owned by the given component, together with the optional
// adopter, replacing any entry of the same name.
template <class T>
void builtin(const QString& kind, Form::Adopt adopt = {}) {
    kindRegistry()[kind] = {[](Component* owner) { return std::unique_ptr<Component>(new T(owner)); },
                            std::move(adopt)};
}

}  // namespace

void registerBuiltinKinds() {
    // Runs the built-in registration only once. Because of this, a later registerKind for one of
    // these names is not overwritten.
    static bool done = false;
    if (done) return;
    done = true;
    builtin<Label>("Label");
    builtin<Edit>("Edit");
    builtin<MaskEdit>("MaskEdit");
    builtin<Memo>("Memo");
    builtin<ComboBox>("ComboBox");
    builtin<CheckBox>("CheckBox");
    builtin<RadioButton>("RadioButton");
    builtin<RadioGroup>("RadioGroup");
    builtin<GroupBox>("GroupBox");
    builtin<Panel>("Panel");
    builtin<ScrollBox>("ScrollBox");
    builtin<TrackBar>("TrackBar");
    builtin<ProgressBar>("ProgressBar");
    builtin<StringGrid>("StringGrid");
    builtin<PageControl>("PageControl");
    builtin<TabSheet>("TabSheet");
    builtin<Image>("Image");
    builtin<Button>("Button");
    builtin<Timer>("Timer");
    builtin<ToolBar>("ToolBar");
    builtin<ToolButton>("ToolButton");
    builtin<StatusBar>("StatusBar");
    // The menu kinds accept only MenuItem children and return false for anything else, which
    // leaves every other child to the default handling.
    builtin<MainMenu>("MainMenu", [](Component* parent, Component* child) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item) return false;
        static_cast<MainMenu*>(parent)->add(item);
        return true;
    });
    builtin<PopupMenu>("PopupMenu", [](Component* parent, Component* child) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item) return false;
        static_cast<PopupMenu*>(parent)->add(item);
        return true;
    });
    builtin<MenuItem>("MenuItem", [](Component* parent, Component* child) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (!item) return false;
        static_cast<MenuItem*>(parent)->add(item);
        return true;
    });
}

// Skips an unset event. An exception from the handler is reported through guarded() and swallowed,
// so the code that raised the event carries on.
void fireEvent(const NotifyEvent& event, Component* sender) {
    if (event) guarded([&] { event(sender); });
}

void Form::registerKind(const QString& kind, Factory factory, Adopt adopt) {
    registerBuiltinKinds();
    kindRegistry()[kind] = {std::move(factory), std::move(adopt)};
}

bool Form::hasKind(const QString& kind) {
    registerBuiltinKinds();
    return kindRegistry().count(kind) > 0;
}

// ---------------------------------------------------------------------------------------
// Form

// An MDI frame's client area: docked as the frame's client control, so that it fills
// whatever the bars aligned to the edges leave free, whenever they change.
class MdiClient : public Control {
  public:
    MdiClient(Component* owner, QMdiArea* area) : Control(owner, area) {}
    QString kind() const override { return "MdiClient"; }
};

namespace {
// Closing must not delete the frame, because the Form owns it; with WA_DeleteOnClose off, a close
// only hides the window. The central widget becomes the form's client area.
QMainWindow* makeFrame() {
    auto* frame = new QMainWindow;
    frame->setCentralWidget(new QWidget);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    return frame;
}
}  // namespace

// A control's form is the form site it finds (controls.cpp): the form is the only site.
Form* Control::form() const {
    // Returns null when the site found is not a Form.
    return dynamic_cast<Form*>(site());
}

// frame_ is cast from the widget the Container base was given, so it is always the QMainWindow
// made by makeFrame. The filter is installed on the whole application as well as the frame, so
// events for any widget reach FormEvents.
Form::Form(const QString& className, Component* owner)
    : Container(owner, makeFrame()), className_(className) {
    registerBuiltinKinds();
    frame_ = static_cast<QMainWindow*>(widget_);
    client_ = frame_->centralWidget();
    setName(className);
    setTabStop(false);
    // A left click on the client area, or on a disabled control of the form, is the
    // form's OnClick.
    clicksFromMouse_ = true;
    frameGuard_ = frame_;
    events_ = std::make_unique<FormEvents>(this);
    frame_->installEventFilter(events_.get());
    qApp->installEventFilter(events_.get());
    WindowPaintLimiter::install();
    frame_->setWindowTitle(className);
}

// Fires OnDestroy at most once, however many times it is called.
void Form::raiseDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    fireEvent(OnDestroy, this);
}

Form::~Form() {
    // Dropping the filter object first means no event reaches this half-destroyed form while its
    // components are torn down.
    events_.reset();  // no more window events for this form
    active_ = nullptr;
    // Components die in reverse creation order, so children go before their containers
    // (a container lets go of the widgets of children moved onto it by code).
    while (!components_.empty()) components_.pop_back();
    mdiClient_.reset();
    // Taking the frame back out of the sub-window and unparenting it keeps the frame from being
    // deleted along with the sub-window.
    if (subWindow_ && frameGuard_) {
        subWindow_->setWidget(nullptr);
        frame_->setParent(nullptr);
        delete subWindow_.data();
    }
}

// A repeated MdiFrame call keeps the existing area. Its client control is aligned to fill whatever
// space the edge bars leave. Realignment waits until the form is loaded.
void Form::setFormStyle(Style s) {
    style_ = s;
    switch (s) {
        case Style::MdiFrame:
            if (!mdi_) {
                mdi_ = new QMdiArea;
                mdi_->setBackground(QBrush(QColor(0xab, 0xab, 0xab)));
                mdiClient_ = std::make_unique<MdiClient>(this, mdi_);
                mdiClient_->setParent(this);
                mdiClient_->setAlign(Align::Client);
            }
            frame_->setWindowFlags(Qt::Window);
            break;
        case Style::Dialog:
            frame_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowCloseButtonHint);
            // A dialog marks its focused control from the start (see the window events).
            break;
        case Style::MdiChild:
        case Style::Normal:
            break;
    }
    if (loaded_) realign();
}

void Form::publish(const QString& name, Handler handler) {
    handlers_[name] = std::move(handler);
}

const Handler* Form::PublishedHandler(const QString& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

// A repeated name is only recorded in doubleDeclared_; the first store function stays in force.
void Form::declareSlot(const QString& name, std::function<bool(Component*)> store) {
    if (slots_.count(name)) {
        doubleDeclared_.push_back(name);
        return;
    }
    slots_[name] = Slot{std::move(store), false};
}

// Scans in creation order and returns the first match. An empty name never matches, even though
// unnamed components exist.
Component* Form::FindComponent(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (const auto& c : components_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

// An unknown kind throws Error with a message such as "Main: <unnamed>: unknown kind Foo". The
// form owns the new component whatever its parent is. Only controls are parented (to the given
// container, or else to the form), and edge bars get their alignment before they are parented.
Component* Form::createComponent(const QString& kind, const QString& name, Container* parent) {
    registerBuiltinKinds();
    auto it = kindRegistry().find(kind);
    if (it == kindRegistry().end())
        throw Error(
            QString("%1: %2: unknown kind %3").arg(className_, name.isEmpty() ? "<unnamed>" : name, kind));
    std::unique_ptr<Component> made = it->second.factory(this);
    made->setName(name);
    Component* c = made.get();
    components_.push_back(std::move(made));
    if (auto* ctl = dynamic_cast<Control*>(c)) {
        // Group boxes, panels, sheets and bars hold controls; they take no focus themselves.
        if (auto* wc = dynamic_cast<WinControl*>(ctl)) {
            if (dynamic_cast<GroupBox*>(wc) || dynamic_cast<Panel*>(wc) || dynamic_cast<TabSheet*>(wc) ||
                dynamic_cast<ToolBar*>(wc) || dynamic_cast<ScrollBox*>(wc))
                wc->setTabStop(false);
        }
        if (kind == "StatusBar") ctl->setAlign(Align::Bottom);
        if (kind == "ToolBar") ctl->setAlign(Align::Top);
        ctl->setParent(parent ? parent : this);
    }
    return c;
}

QWidget* Form::clientWidget() const {
    return client_;
}

QMainWindow* Form::window() const {
    return frameGuard_.data();
}

void Form::captionChanged() {
    frame_->setWindowTitle(captionText(caption_));
}

QMdiArea* Form::mdiArea() const {
    return mdi_;
}

// Does nothing unless this form is an MDI frame. The child's OnShow fires on every call here,
// without the shown_ check that Show() makes.
void Form::addMdiChild(Form* child) {
    if (!mdi_ || !child) return;
    child->setFormStyle(Style::MdiChild);
    QMainWindow* w = child->frame_;
    QMdiSubWindow* sub = mdi_->addSubWindow(w, Qt::FramelessWindowHint);
    child->subWindow_ = sub;
    w->show();
    sub->showMaximized();
    child->shown_ = true;
    fireEvent(child->OnShow, child);
}

bool Form::Maximized() const {
    if (subWindow_) return subWindow_->isMaximized();
    return frame_->isMaximized() || (frame_->windowState() & Qt::WindowMaximized);
}

// Centering applies only to a hidden top-level frame, so a form the user has moved is not moved
// again. OnShow fires once until Close() clears shown_.
void Form::Show() {
    if (!frameGuard_) return;
    if (screenCentered_ && !subWindow_ && !frame_->isVisible()) centerOnScreen();
    if (subWindow_) {
        subWindow_->show();
        subWindow_->showMaximized();
    } else {
        frame_->show();
    }
    if (!shown_) {
        shown_ = true;
        fireEvent(OnShow, this);
    }
}

// During a modal run, Close only sets Cancel if no result has been set yet. Ending the run is left
// to the modal loop, and shown_ stays set.
void Form::Close() {
    if (inModal_) {
        if (modalResult_ == 0) modalResult_ = static_cast<int>(ModalResult::Cancel);
        return;
    }
    shown_ = false;
    if (subWindow_)
        subWindow_->hide();
    else if (frameGuard_)
        frame_->hide();
}

void Form::centerOnScreen() {
    if (!frameGuard_) return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        frame_->move(area.center() - frame_->rect().center());
    }
}

// Returns the service's value. A result set by the form's handlers stays in modalResult_ and is
// not replaced by it, so the two can differ. If the run throws, shown_ is cleared before the
// exception propagates, so a later Show or ShowModal fires OnShow again.
int Form::ShowModal() {
    modalResult_ = 0;
    if (screenCentered_) centerOnScreen();
    if (!shown_) {
        shown_ = true;
        fireEvent(OnShow, this);
    }
    int r = 0;
    try {
        r = dialogs().showModal(*this);
    } catch (...) {
        shown_ = false;
        throw;
    }
    shown_ = false;
    if (modalResult_ == 0) modalResult_ = r;
    return r;
}

void Form::setModalResult(int r) {
    modalResult_ = r;
}

}  // namespace platform
