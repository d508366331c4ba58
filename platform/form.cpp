#include "platform/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/formdesc.h"
#include "platform/jpeg.h"
#include "platform/repaint_limiter.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Kind registry

namespace {

struct KindEntry {
    Form::Factory factory;
    Form::Adopt adopt;
};

std::map<QString, KindEntry>& registry() {
    static std::map<QString, KindEntry> kinds;
    return kinds;
}

template <class T>
void builtin(const QString& kind, Form::Adopt adopt = {}) {
    registry()[kind] = {[](Component* owner) { return std::unique_ptr<Component>(new T(owner)); },
                        std::move(adopt)};
}

void registerBuiltins() {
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

// Runs an event handler; an exception is reported and the caller goes on.
void fire(const NotifyEvent& event, Component* sender) {
    if (event) guarded([&] { event(sender); });
}

}  // namespace

void Form::registerKind(const QString& kind, Factory factory, Adopt adopt) {
    registerBuiltins();
    registry()[kind] = {std::move(factory), std::move(adopt)};
}

bool Form::hasKind(const QString& kind) {
    registerBuiltins();
    return registry().count(kind) > 0;
}

// ---------------------------------------------------------------------------------------
// Window events: resizing, closing, and focus moves the user makes in a shown window.

// The keys that turn the page of a page control, as in the tab widgets of desktops: Ctrl+Tab
// and Ctrl+PageDown forward (1), Ctrl+Shift+Tab and Ctrl+PageUp back (-1); 0 for any other key.
static int pageStep(const QKeyEvent* key) {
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
static bool movesFocus(const QKeyEvent* key) {
    if (pageStep(key)) return true;
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

class FormEvents : public QObject {
  public:
    explicit FormEvents(Form* form) : form_(form) {}

  protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        switch (ev->type()) {
            case QEvent::Resize:
                if (obj == form_->frame_ && form_->loaded_) fire(form_->OnResize, form_);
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
                // A key the window system gave the window around this form while no widget has
                // the focus (the control that had it was disabled, as the pages are while an
                // upload's reads wait): the form takes the focus back and the key acts there.
                if (w && w->isWindow() && !QApplication::focusWidget() && movesFocus(key))
                    if (QWidget* back = form_->regainFocus(w)) w = back;
                if (int step = pageStep(key);
                    step && w && form_->frameGuard_ && form_->frame_->isAncestorOf(w)) {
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
                    !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && w &&
                    form_->frameGuard_ && form_->frame_->isAncestorOf(w) && form_->controlOfWidget(w)) {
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

  private:
    Form* form_;
};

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
QMainWindow* makeFrame() {
    auto* frame = new QMainWindow;
    frame->setCentralWidget(new QWidget);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    return frame;
}
}  // namespace

// A control's form is the form site it finds (controls.cpp): the form is the only site.
Form* Control::form() const {
    return dynamic_cast<Form*>(site());
}

Form::Form(const QString& className, Component* owner)
    : Container(owner, makeFrame()), className_(className) {
    registerBuiltins();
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

void Form::raiseDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    fire(OnDestroy, this);
}

Form::~Form() {
    events_.reset();  // no more window events for this form
    active_ = nullptr;
    // Components die in reverse creation order, so children go before their containers
    // (a container lets go of the widgets of children moved onto it by code).
    while (!components_.empty()) components_.pop_back();
    mdiClient_.reset();
    if (subWindow_ && frameGuard_) {
        subWindow_->setWidget(nullptr);
        frame_->setParent(nullptr);
        delete subWindow_.data();
    }
}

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

void Form::declareSlot(const QString& name, std::function<bool(Component*)> store) {
    if (slots_.count(name)) {
        doubleDeclared_.push_back(name);
        return;
    }
    slots_[name] = Slot{std::move(store), false};
}

Component* Form::FindComponent(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (const auto& c : components_)
        if (c->Name() == name) return c.get();
    return nullptr;
}

Component* Form::createComponent(const QString& kind, const QString& name, Container* parent) {
    registerBuiltins();
    auto it = registry().find(kind);
    if (it == registry().end())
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

void Form::addMdiChild(Form* child) {
    if (!mdi_ || !child) return;
    child->setFormStyle(Style::MdiChild);
    QMainWindow* w = child->frame_;
    QMdiSubWindow* sub = mdi_->addSubWindow(w, Qt::FramelessWindowHint);
    child->subWindow_ = sub;
    w->show();
    sub->showMaximized();
    child->shown_ = true;
    fire(child->OnShow, child);
}

bool Form::Maximized() const {
    if (subWindow_) return subWindow_->isMaximized();
    return frame_->isMaximized() || (frame_->windowState() & Qt::WindowMaximized);
}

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
        fire(OnShow, this);
    }
}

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

int Form::ShowModal() {
    modalResult_ = 0;
    if (screenCentered_) centerOnScreen();
    if (!shown_) {
        shown_ = true;
        fire(OnShow, this);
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

namespace {

// Why a page could not be started on device, in the words of the message shown.
QString printNotStarted(QPagedPaintDevice* device) {
    const auto* printer = dynamic_cast<QPrinter*>(device);
    if (printer && !printer->outputFileName().isEmpty())
        return QStringLiteral("The page was not printed: the file \"%1\" cannot be written.")
            .arg(QDir::toNativeSeparators(printer->outputFileName()));
    if (printer && !printer->printerName().isEmpty())
        return QStringLiteral("The page was not printed: the printer \"%1\" cannot be started.")
            .arg(printer->printerName());
    if (printer)
        return QStringLiteral(
            "The page was not printed: no printer is ready. Choose one in File, Print Setup.");
    return QStringLiteral("The page was not printed: the page cannot be started.");
}

}  // namespace

// What a print of the form shows: the active page of a page control that fills the client
// area, whole, however little of it the window shows and wherever the page is scrolled; the
// client area itself when no page control fills it.
QWidget* Form::printedArea() const {
    for (Control* c : Controls()) {
        auto* pages = dynamic_cast<PageControl*>(c);
        if (!pages || !pages->Visible() || pages->getAlign() != Align::Client) continue;
        TabSheet* page = pages->ActivePage();
        if (!page) break;
        // A page that a docked scroll box fills holds its controls in that box: the print is
        // the box's content, whole (as large as the controls in it reach).
        std::vector<Control*> shown;
        for (Control* child : page->Controls())
            if (child->Visible()) shown.push_back(child);
        if (shown.size() == 1 && shown.front()->getAlign() == Align::Client)
            if (auto* box = dynamic_cast<ScrollBox*>(shown.front())) return box->clientWidget();
        QWidget* sheet = page->widget();
        // The page is at least as large as its placed controls reach (its minimum size), also
        // while the area it scrolls in has not been laid out since the window was resized.
        const QSize whole = sheet->size().expandedTo(sheet->minimumSize());
        if (whole != sheet->size()) sheet->resize(whole);
        return sheet;
    }
    return client_;
}

void Form::Print(QPagedPaintDevice* device) {
    if (!device || !frameGuard_) return;
    QWidget* area = printedArea();
    QSize size = area->size();
    if (size.isEmpty()) return;
    QPixmap image(size);
    image.fill(Qt::white);
    area->render(&image);
    // A PDF printer without a file to write to cannot start. Starting it anyway leaves it
    // active: it would take no settings from Print Setup and start no print again.
    const auto* printer = dynamic_cast<QPrinter*>(device);
    if (printer && printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty())
        throw Error(printNotStarted(device));
    QPainter painter;
    if (!painter.begin(device)) throw Error(printNotStarted(device));
    QRect page = painter.viewport();
    double scale = std::min(double(page.width()) / size.width(), double(page.height()) / size.height());
    QSize target(int(size.width() * scale), int(size.height() * scale));
    painter.drawPixmap(QRect(page.topLeft(), target), image);
}

// ---------------------------------------------------------------------------------------
// Focus

namespace {
bool isAncestor(const Control* ancestor, const Control* c) {
    for (const Control* p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (p == ancestor) return true;
    return false;
}
}  // namespace

// A control takes the focus when it and every container up to this form are visible and
// enabled, and every tab sheet on the way is its page control's active page.
static bool canTakeFocus(const Form* form, WinControl* c) {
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

void Form::SelectNext(bool forward) {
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

QWidget* Form::regainFocus(QWidget* window) {
    // Only a form shown inside that window: the window's own form keeps Qt's handling.
    if (!frameGuard_ || !window || window == frame_ || !window->isAncestorOf(frame_) || !frame_->isVisible())
        return nullptr;
    // Of several MDI children, the active one.
    for (QWidget* p = frame_->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            QMdiArea* area = sub->mdiArea();
            if (area && area->activeSubWindow() != sub && area->subWindowList().size() > 1) return nullptr;
            break;
        }
    // The control that had the focus takes it again where it can; else the next one that can.
    if (active_ && canTakeFocus(this, active_)) {
        if (QWidget* w = active_->widget(); w && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
    } else {
        SelectNext(true);
    }
    QWidget* focused = QApplication::focusWidget();
    return focused && frame_->isAncestorOf(focused) ? focused : nullptr;
}

void Form::SelectNextPage(PageControl* pages, bool forward) {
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

// ---------------------------------------------------------------------------------------
// Loading

namespace {

enum class Mode { None, Grid, Column, Row, Flow };

struct Placement {
    bool left = false, top = false, width = false, height = false;
    int row = -1, col = -1, colSpan = 1;
};

struct LayoutSpec {
    Mode mode = Mode::None;
    int columns = 2;
    int hspace = 8, vspace = 4;
    int margin = -1;  // -1: the kind's own
};

bool isEvent(const QString& key) {
    return key.size() > 2 && key.startsWith("On") && key[2].isUpper();
}

}  // namespace

class FormLoader {
  public:
    FormLoader(Form& form, const FormDescription& d) : form_(form), desc_(d) {}

    void run();

  private:
    [[noreturn]] void fail(const ControlDesc& d, const QString& text) const {
        throw Error(QString("%1: %2: %3 (%4)").arg(form_.className(), d.label(), text, d.origin));
    }
    // Values
    int toInt(const ControlDesc& d, const QString& key, const DescValue& v) const;
    bool toBool(const ControlDesc& d, const QString& key, const DescValue& v) const;
    QString toText(const ControlDesc& d, const QString& key, const DescValue& v) const;
    QStringList toList(const ControlDesc& d, const QString& key, const DescValue& v) const;
    QColor toColor(const ControlDesc& d, const DescValue& v) const;
    QFont toFont(const ControlDesc& d, const DescValue& v, QFont base) const;
    Align toAlign(const ControlDesc& d, const DescValue& v) const;
    QImage toImage(const ControlDesc& d, const DescValue& v) const;

    void build(const ControlDesc& d, Component* parent);
    void applyProps(const ControlDesc& d, Component* c, bool afterChildren);
    bool applyProp(const ControlDesc& d, Component* c, const QString& key, const DescValue& v);
    void bindEvents(const ControlDesc& d, Component* c);
    void bindEvent(const ControlDesc& d, Component* c, const QString& event, const QString& handler);
    void attachPopupMenus();

    // Layout
    QSize naturalSize(Control* c) const;
    QMargins margins(Container* k) const;
    void layout(Container* k, int w, int h);
    QSize arrange(Container* k, int w);
    QSize fitSize(Container* k, int w);

    Form& form_;
    const FormDescription& desc_;
    std::map<Control*, Placement> place_;
    std::map<Container*, LayoutSpec> specs_;
    std::vector<std::pair<const ControlDesc*, Component*>> built_;
    // `popupMenu: <name>` settings, attached once every component exists.
    struct PopupRef {
        const ControlDesc* d;
        Control* control;
        QString menu;
    };
    std::vector<PopupRef> popupRefs_;
    int designW_ = -1, designH_ = -1;
};

int FormLoader::toInt(const ControlDesc& d, const QString& key, const DescValue& v) const {
    bool ok = false;
    int i = v.scalar.trimmed().toInt(&ok);
    if (!v.isScalar() || !ok) fail(d, QString("%1: \"%2\" is not a whole number").arg(key, v.scalar));
    return i;
}

bool FormLoader::toBool(const ControlDesc& d, const QString& key, const DescValue& v) const {
    const QString t = v.scalar.trimmed().toLower();
    if (v.isScalar() && (t == "true" || t == "yes" || t == "on" || t == "1")) return true;
    if (v.isScalar() && (t == "false" || t == "no" || t == "off" || t == "0")) return false;
    fail(d, QString("%1: \"%2\" is not true or false").arg(key, v.scalar));
}

QString FormLoader::toText(const ControlDesc& d, const QString& key, const DescValue& v) const {
    if (v.isNull()) return {};
    if (!v.isScalar()) fail(d, QString("%1: a text is expected").arg(key));
    return v.scalar;
}

QStringList FormLoader::toList(const ControlDesc& d, const QString& key, const DescValue& v) const {
    QStringList out;
    if (v.isNull()) return out;
    if (!v.isList()) fail(d, QString("%1: a list is expected").arg(key));
    for (const auto& item : v.list) out << toText(d, key, item);
    return out;
}

QColor FormLoader::toColor(const ControlDesc& d, const DescValue& v) const {
    static const std::map<QString, QColor> named = {
        {"clbtnface", QColor(0xf0, 0xf0, 0xf0)},
        {"clwindow", Qt::white},
        {"clwhite", Qt::white},
        {"clblack", Qt::black},
        {"clhighlight", QColor(0x00, 0x78, 0xd7)},
        {"clsilver", QColor(0xc0, 0xc0, 0xc0)},
        {"clgray", QColor(0x80, 0x80, 0x80)},
        {"clred", QColor(0xff, 0, 0)},
        {"cllime", QColor(0, 0xff, 0)},
        {"clgreen", QColor(0, 0x80, 0)},
        {"clblue", QColor(0, 0, 0xff)},
        {"clnavy", QColor(0, 0, 0x80)},
        {"clyellow", QColor(0xff, 0xff, 0)},
        {"clmaroon", QColor(0x80, 0, 0)},
        {"clolive", QColor(0x80, 0x80, 0)},
        {"clpurple", QColor(0x80, 0, 0x80)},
        {"clteal", QColor(0, 0x80, 0x80)},
        {"claqua", QColor(0, 0xff, 0xff)},
        {"clfuchsia", QColor(0xff, 0, 0xff)},
    };
    const QString t = v.scalar.trimmed();
    auto it = named.find(t.toLower());
    if (it != named.end()) return it->second;
    QColor c(t);
    if (!v.isScalar() || !c.isValid()) fail(d, QString("color: \"%1\" is not a colour").arg(t));
    return c;
}

QFont FormLoader::toFont(const ControlDesc& d, const DescValue& v, QFont f) const {
    if (!v.isMap()) fail(d, "font: a map {name, size | height, bold, italic, underline} is expected");
    for (const auto& [key, value] : v.map) {
        if (key == "name")
            f.setFamily(toText(d, "font.name", value));
        else if (key == "size")
            f.setPointSize(std::max(1, toInt(d, "font.size", value)));
        else if (key == "height")
            f.setPixelSize(std::max(1, std::abs(toInt(d, "font.height", value))));
        else if (key == "bold")
            f.setBold(toBool(d, "font.bold", value));
        else if (key == "italic")
            f.setItalic(toBool(d, "font.italic", value));
        else if (key == "underline")
            f.setUnderline(toBool(d, "font.underline", value));
        else
            fail(d, QString("font: unknown key %1").arg(key));
    }
    return f;
}

Align FormLoader::toAlign(const ControlDesc& d, const DescValue& v) const {
    const QString t = v.scalar.trimmed().toLower();
    if (t == "none") return Align::None;
    if (t == "top") return Align::Top;
    if (t == "bottom") return Align::Bottom;
    if (t == "left") return Align::Left;
    if (t == "right") return Align::Right;
    if (t == "client") return Align::Client;
    fail(d, QString("align: \"%1\" is not none, top, bottom, left, right or client").arg(v.scalar));
}

QImage FormLoader::toImage(const ControlDesc& d, const DescValue& v) const {
    QString path = toText(d, "picture", v);
    if (!path.startsWith(":/") && !QDir::isAbsolutePath(path) && !desc_.source.isEmpty())
        path = QFileInfo(desc_.source).path() + "/" + path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString why;
    QImage img = suffix == "jpg" || suffix == "jpeg" ? loadJpeg(path, &why) : QImage(path);
    if (img.isNull()) fail(d, QString("picture: cannot read %1 %2").arg(path, why).trimmed());
    return img;
}

// Properties that others depend on come first (ranges before positions, items before the
// chosen item, sizes before docking).
static int propRank(const QString& key) {
    static const std::map<QString, int> ranks = {
        {"style", 0},     {"items", 1},     {"colCount", 1},   {"rowCount", 1},  {"fixedRows", 2},
        {"fixedCols", 2}, {"min", 1},       {"max", 1},        {"columns", 1},   {"editMask", 1},
        {"maxLength", 2}, {"itemIndex", 3}, {"position", 3},   {"text", 3},      {"lines", 3},
        {"cells", 3},     {"checked", 3},   {"activePage", 3}, {"colWidths", 3}, {"visible", 4},
        {"enabled", 4},
    };
    auto it = ranks.find(key);
    return it == ranks.end() ? 2 : it->second;
}

void FormLoader::applyProps(const ControlDesc& d, Component* c, bool afterChildren) {
    // A few properties refer to the children (the active page): they wait for them.
    auto late = [](const QString& key) { return key == "activePage"; };
    std::vector<const std::pair<QString, DescValue>*> props;
    for (const auto& p : d.props)
        if (!isEvent(p.first) && late(p.first) == afterChildren) props.push_back(&p);
    std::stable_sort(props.begin(), props.end(),
                     [](auto* a, auto* b) { return propRank(a->first) < propRank(b->first); });
    for (auto* p : props)
        if (!applyProp(d, c, p->first, p->second))
            fail(d, QString("property %1 does not apply to a %2").arg(p->first, d.kind));
}

bool FormLoader::applyProp(const ControlDesc& d, Component* c, const QString& key, const DescValue& v) {
    auto* ctl = dynamic_cast<Control*>(c);
    auto* wc = dynamic_cast<WinControl*>(c);
    Placement* pl = ctl ? &place_[ctl] : nullptr;
    const bool isForm = c == &form_;

    if (key == "tag") {
        c->setTag(toInt(d, key, v));
        return true;
    }
    // The form's own settings.
    if (isForm) {
        if (key == "style") {
            const QString t = v.scalar.trimmed().toLower();
            if (t == "normal")
                form_.setFormStyle(Form::Style::Normal);
            else if (t == "mdiframe")
                form_.setFormStyle(Form::Style::MdiFrame);
            else if (t == "mdichild")
                form_.setFormStyle(Form::Style::MdiChild);
            else if (t == "dialog")
                form_.setFormStyle(Form::Style::Dialog);
            else
                fail(d, QString("style: \"%1\" is not normal, mdiframe, mdichild or dialog").arg(v.scalar));
            return true;
        }
        if (key == "size") {
            if (!v.isList() || v.list.size() != 2) fail(d, "size: [width, height] expected");
            designW_ = toInt(d, key, v.list[0]);
            designH_ = toInt(d, key, v.list[1]);
            return true;
        }
        if (key == "width" || key == "clientWidth") return designW_ = toInt(d, key, v), true;
        if (key == "height" || key == "clientHeight") return designH_ = toInt(d, key, v), true;
        if (key == "left") return form_.window()->move(toInt(d, key, v), form_.window()->y()), true;
        if (key == "top") return form_.window()->move(form_.window()->x(), toInt(d, key, v)), true;
        if (key == "minWidth") return form_.window()->setMinimumWidth(toInt(d, key, v)), true;
        if (key == "maxWidth") return form_.window()->setMaximumWidth(toInt(d, key, v)), true;
        if (key == "minHeight") return form_.window()->setMinimumHeight(toInt(d, key, v)), true;
        if (key == "maxHeight") return form_.window()->setMaximumHeight(toInt(d, key, v)), true;
        if (key == "alwaysOnTop") {
            if (toBool(d, key, v)) form_.window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return true;
        }
        if (key == "toolWindow") {
            if (toBool(d, key, v)) form_.window()->setWindowFlag(Qt::Tool, true);
            return true;
        }
        if (key == "position") {
            const QString t = v.scalar.trimmed().toLower();
            if (t == "screencenter")
                form_.setScreenCentered(true);
            else if (t == "designed" || t == "default")
                form_.setScreenCentered(false);
            else
                fail(d, QString("position: \"%1\" is not designed or screenCenter").arg(v.scalar));
            return true;
        }
    }
    // Layout of a container's children.
    if (auto* k = dynamic_cast<Container*>(c)) {
        if (key == "layout") {
            const QString t = v.scalar.trimmed().toLower();
            auto& spec = specs_[k];
            if (t == "none")
                spec.mode = Mode::None;
            else if (t == "grid")
                spec.mode = Mode::Grid;
            else if (t == "column")
                spec.mode = Mode::Column;
            else if (t == "row")
                spec.mode = Mode::Row;
            else if (t == "flow")
                spec.mode = Mode::Flow;
            else
                fail(d, QString("layout: \"%1\" is not none, grid, column, row or flow").arg(v.scalar));
            return true;
        }
        if (key == "spacing") {
            auto& spec = specs_[k];
            if (v.isList() && v.list.size() == 2) {
                spec.hspace = toInt(d, key, v.list[0]);
                spec.vspace = toInt(d, key, v.list[1]);
            } else {
                spec.hspace = spec.vspace = toInt(d, key, v);
            }
            return true;
        }
        if (key == "margin") return specs_[k].margin = toInt(d, key, v), true;
        if (key == "columns" && !dynamic_cast<RadioGroup*>(k))
            return specs_[k].columns = std::max(1, toInt(d, key, v)), true;
        if (key == "caption") return k->setCaption(toText(d, key, v)), true;
    }
    if (ctl) {
        if (key == "left") return pl->left = true, ctl->setLeft(toInt(d, key, v)), true;
        if (key == "top") return pl->top = true, ctl->setTop(toInt(d, key, v)), true;
        if (key == "width") return pl->width = true, ctl->setWidth(toInt(d, key, v)), true;
        if (key == "height") return pl->height = true, ctl->setHeight(toInt(d, key, v)), true;
        if (key == "bounds") {
            if (!v.isList() || v.list.size() != 4) fail(d, "bounds: [left, top, width, height] expected");
            pl->left = pl->top = pl->width = pl->height = true;
            ctl->setBounds(toInt(d, key, v.list[0]), toInt(d, key, v.list[1]), toInt(d, key, v.list[2]),
                           toInt(d, key, v.list[3]));
            return true;
        }
        if (key == "row") return pl->row = toInt(d, key, v), true;
        if (key == "col") return pl->col = toInt(d, key, v), true;
        if (key == "colSpan") return pl->colSpan = std::max(1, toInt(d, key, v)), true;
        if (key == "align") return ctl->setAlign(toAlign(d, v)), true;
        if (key == "hint") return ctl->setHint(toText(d, key, v)), true;
        if (key == "showHint") return ctl->setShowHint(toBool(d, key, v)), true;
        if (key == "enabled") return ctl->setEnabled(toBool(d, key, v)), true;
        if (key == "visible") return ctl->setVisible(toBool(d, key, v)), true;
        if (key == "font") return ctl->setFont(toFont(d, v, ctl->Font())), true;
        if (key == "color") return ctl->setColor(toColor(d, v)), true;
        if (key == "popupMenu") {
            const QString menu = toText(d, key, v).trimmed();
            if (!menu.isEmpty()) popupRefs_.push_back({&d, ctl, menu});
            return true;
        }
    }
    if (wc) {
        if (key == "tabOrder") return wc->setTabOrder(toInt(d, key, v)), true;
        if (key == "tabStop") return wc->setTabStop(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<Label*>(c)) {
        if (key == "caption") return x->setCaption(toText(d, key, v)), true;
        if (key == "autoSize") return x->setAutoSize(toBool(d, key, v)), true;
        if (key == "transparent") return x->setTransparent(toBool(d, key, v)), true;
        if (key == "alignment") {
            const QString t = v.scalar.trimmed().toLower();
            if (t == "left")
                x->setAlignment(Alignment::Left);
            else if (t == "right")
                x->setAlignment(Alignment::Right);
            else if (t == "center")
                x->setAlignment(Alignment::Center);
            else
                fail(d, QString("alignment: \"%1\" is not left, right or center").arg(v.scalar));
            return true;
        }
    }
    if (auto* x = dynamic_cast<Panel*>(c))
        if (key == "autoSize") return x->setAutoSize(toBool(d, key, v)), true;
    if (auto* x = dynamic_cast<MaskEdit*>(c))
        if (key == "editMask") return x->setEditMask(toText(d, key, v)), true;
    if (auto* x = dynamic_cast<Edit*>(c)) {
        if (key == "text") return x->setText(toText(d, key, v)), true;
        if (key == "maxLength") return x->setMaxLength(toInt(d, key, v)), true;
        if (key == "readOnly") return x->setReadOnly(toBool(d, key, v)), true;
        if (key == "borderNone") return x->setBorderNone(toBool(d, key, v)), true;
        if (key == "autoSelect") return x->setAutoSelect(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<Memo*>(c)) {
        if (key == "text") return x->setText(toText(d, key, v)), true;
        if (key == "lines") {
            x->clear();
            for (const QString& line : toList(d, key, v)) x->addLine(line);
            return true;
        }
        if (key == "maxLength") return x->setMaxLength(toInt(d, key, v)), true;
        if (key == "readOnly") return x->setReadOnly(toBool(d, key, v)), true;
        if (key == "wordWrap") return x->setWordWrap(toBool(d, key, v)), true;
        if (key == "wantReturns") return x->setWantReturns(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<ComboBox*>(c)) {
        if (key == "style") {
            const QString t = v.scalar.trimmed().toLower();
            if (t == "editable" || t == "dropdown")
                x->setStyle(ComboBox::DropDown);
            else if (t == "list" || t == "dropdownlist")
                x->setStyle(ComboBox::DropDownList);
            else
                fail(d, QString("style: \"%1\" is not editable or list").arg(v.scalar));
            return true;
        }
        if (key == "items") return x->setItems(toList(d, key, v)), true;
        if (key == "itemIndex") return x->setItemIndex(toInt(d, key, v)), true;
        if (key == "text") return x->setText(toText(d, key, v)), true;
        if (key == "maxLength") return x->setMaxLength(toInt(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<CheckBox*>(c)) {
        if (key == "caption") return x->setCaption(toText(d, key, v)), true;
        if (key == "checked") return x->setChecked(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<RadioButton*>(c)) {
        if (key == "caption") return x->setCaption(toText(d, key, v)), true;
        if (key == "checked") return x->setChecked(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<RadioGroup*>(c)) {
        if (key == "items") return x->setItems(toList(d, key, v)), true;
        if (key == "itemIndex") return x->setItemIndex(toInt(d, key, v)), true;
        if (key == "columns") return x->setColumns(toInt(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<TabSheet*>(c))
        if (key == "tabVisible") return x->setTabVisible(toBool(d, key, v)), true;
    if (auto* x = dynamic_cast<PageControl*>(c)) {
        if (key == "activePage") {
            bool isIndex = false;
            int i = v.scalar.toInt(&isIndex);
            if (!isIndex) {
                i = -1;
                for (int p = 0; p < x->PageCount(); ++p)
                    if (x->Pages(p)->Name() == v.scalar) i = p;
            }
            if (i < 0 || i >= x->PageCount()) fail(d, QString("activePage: no page %1").arg(v.scalar));
            x->setActivePageIndex(i);
            return true;
        }
    }
    if (auto* x = dynamic_cast<TrackBar*>(c)) {
        if (key == "min") return x->setMin(toInt(d, key, v)), true;
        if (key == "max") return x->setMax(toInt(d, key, v)), true;
        if (key == "position") return x->setPosition(toInt(d, key, v)), true;
        if (key == "lineSize") return x->setLineSize(toInt(d, key, v)), true;
        if (key == "pageSize") return x->setPageSize(toInt(d, key, v)), true;
        if (key == "frequency") return x->setFrequency(toInt(d, key, v)), true;
        if (key == "tickMarks") return x->setTickMarks(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<ProgressBar*>(c)) {
        if (key == "min") return x->setMin(toInt(d, key, v)), true;
        if (key == "max") return x->setMax(toInt(d, key, v)), true;
        if (key == "position") return x->setPosition(toInt(d, key, v)), true;
        if (key == "step") return x->setStep(toInt(d, key, v)), true;
        if (key == "orientation") {
            if (v.scalar != "vertical" && v.scalar != "horizontal")
                fail(d, QString("orientation: \"%1\" is not vertical or horizontal").arg(v.scalar));
            return x->setVertical(v.scalar == "vertical"), true;
        }
        if (key == "smooth") return x->setSmooth(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<StringGrid*>(c)) {
        if (key == "colCount") return x->setColCount(toInt(d, key, v)), true;
        if (key == "rowCount") return x->setRowCount(toInt(d, key, v)), true;
        if (key == "fixedRows") return x->setFixedRows(toInt(d, key, v)), true;
        if (key == "fixedCols") return x->setFixedCols(toInt(d, key, v)), true;
        if (key == "defaultColWidth") return x->setDefaultColWidth(toInt(d, key, v)), true;
        if (key == "defaultRowHeight") return x->setDefaultRowHeight(toInt(d, key, v)), true;
        if (key == "colWidths") {
            if (!v.isList()) fail(d, "colWidths: a list of widths is expected");
            if (int(v.list.size()) > x->ColCount())
                fail(d, QString("colWidths: %1 widths for %2 columns").arg(v.list.size()).arg(x->ColCount()));
            for (size_t i = 0; i < v.list.size(); ++i) x->setColWidth(int(i), toInt(d, key, v.list[i]));
            return true;
        }
        if (key == "editable") return x->setEditable(toBool(d, key, v)), true;
        if (key == "tabs") return x->setTabsMoveCells(toBool(d, key, v)), true;
        if (key == "scrollBars") {
            const QString t = v.scalar.trimmed().toLower();
            if (t != "none" && t != "both")
                fail(d, QString("scrollBars: \"%1\" is not none or both").arg(v.scalar));
            return x->setScrollBars(t == "both"), true;
        }
        if (key == "cells") {
            if (!v.isList()) fail(d, "cells: a list of rows is expected");
            for (size_t r = 0; r < v.list.size(); ++r) {
                const QStringList row = toList(d, key, v.list[r]);
                for (int col = 0; col < row.size(); ++col) x->setCell(col, int(r), row[col]);
            }
            return true;
        }
    }
    if (auto* x = dynamic_cast<Image*>(c)) {
        if (key == "picture") return x->setPicture(toImage(d, v)), true;
        if (key == "center") return x->setCenter(toBool(d, key, v)), true;
        if (key == "stretch") return x->setStretch(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<Button*>(c)) {
        if (key == "caption") return x->setCaption(toText(d, key, v)), true;
        if (key == "modalResult") {
            static const std::map<QString, ModalResult> names = {
                {"none", ModalResult::None},   {"ok", ModalResult::OK},       {"cancel", ModalResult::Cancel},
                {"abort", ModalResult::Abort}, {"retry", ModalResult::Retry}, {"ignore", ModalResult::Ignore},
                {"yes", ModalResult::Yes},     {"no", ModalResult::No}};
            auto it = names.find(v.scalar.trimmed().toLower());
            x->setModalResult(it != names.end() ? static_cast<int>(it->second) : toInt(d, key, v));
            return true;
        }
    }
    if (auto* x = dynamic_cast<Timer*>(c)) {
        if (key == "enabled") return x->setEnabled(toBool(d, key, v)), true;
        if (key == "interval") return x->setInterval(toInt(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<MenuItem*>(c)) {
        if (key == "caption") return x->setCaption(toText(d, key, v)), true;
        if (key == "enabled") return x->setEnabled(toBool(d, key, v)), true;
        if (key == "visible") return x->setVisible(toBool(d, key, v)), true;
        if (key == "checked") return x->setChecked(toBool(d, key, v)), true;
        if (key == "helpContext") return x->setHelpContext(toInt(d, key, v)), true;
        if (key == "hint") return x->setHint(toText(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<ToolBar*>(c)) {
        if (key == "indent") return x->setIndent(toInt(d, key, v)), true;
        if (key == "images") {
            if (!v.isList()) fail(d, "images: a list of pictures is expected");
            std::vector<QImage> images;
            for (const auto& item : v.list) images.push_back(toImage(d, item));
            x->setImages(images);
            return true;
        }
    }
    if (auto* x = dynamic_cast<ToolButton*>(c)) {
        if (key == "imageIndex") return x->setImageIndex(toInt(d, key, v)), true;
        if (key == "separator") return x->setSeparator(toBool(d, key, v)), true;
    }
    if (auto* x = dynamic_cast<StatusBar*>(c)) {
        if (key == "panels") {
            if (!v.isList()) fail(d, "panels: a list of {text, width} is expected");
            x->setPanelCount(int(v.list.size()));
            for (size_t i = 0; i < v.list.size(); ++i) {
                const DescValue& p = v.list[i];
                if (p.isScalar()) {
                    x->setPanelText(int(i), p.scalar);
                    continue;
                }
                if (!p.isMap()) fail(d, "panels: each panel is {text, width}");
                for (const auto& [pk, pv] : p.map) {
                    if (pk == "text")
                        x->setPanelText(int(i), toText(d, "panels.text", pv));
                    else if (pk == "width")
                        x->setPanelWidth(int(i), toInt(d, "panels.width", pv));
                    else
                        fail(d, QString("panels: unknown key %1").arg(pk));
                }
            }
            return true;
        }
    }
    return false;
}

void FormLoader::build(const ControlDesc& d, Component* parent) {
    if (!Form::hasKind(d.kind)) fail(d, QString("unknown kind %1").arg(d.kind));
    auto* parentContainer = dynamic_cast<Container*>(parent);
    Component* c = form_.createComponent(d.kind, d.name, parentContainer);
    if (dynamic_cast<Control*>(c)) {
        if (!parentContainer) fail(d, QString("a %1 cannot be placed in %2").arg(d.kind, parent->Name()));
    } else if (parent != &form_) {
        // Menu items go into their menu; other non-visual components simply belong to the form.
        auto it = registry().find(parent->kind());
        const bool adopted = it != registry().end() && it->second.adopt && it->second.adopt(parent, c);
        if (!adopted && (dynamic_cast<MenuItem*>(c) || !dynamic_cast<Control*>(parent)))
            fail(d, QString("a %1 cannot be placed in %2").arg(d.kind, parent->Name()));
    }
    if (!d.name.isEmpty()) {
        auto slot = form_.slots_.find(d.name);
        if (slot == form_.slots_.end())
            fail(d, QString("the %1 is not declared by %2").arg(d.kind, form_.className()));
        if (!slot->second.store(c))
            fail(d, QString("the description makes it a %1, which does not fit the member declared by %2")
                        .arg(d.kind, form_.className()));
        slot->second.bound = true;
    }
    built_.emplace_back(&d, c);
    applyProps(d, c, false);
    for (const auto& child : d.children) build(child, c);
    applyProps(d, c, true);
}

void FormLoader::bindEvents(const ControlDesc& d, Component* c) {
    for (const auto& [key, value] : d.props)
        if (isEvent(key)) bindEvent(d, c, key, toText(d, key, value).trimmed());
}

void FormLoader::bindEvent(const ControlDesc& d, Component* c, const QString& event, const QString& name) {
    if (name.isEmpty()) return;
    auto h = form_.handlers_.find(name);
    if (h == form_.handlers_.end())
        fail(d, QString("%1: handler %2 is not published by %3").arg(event, name, form_.className()));
    const Handler& handler = h->second;
    auto set = [&](auto& slot) {
        using E = std::decay_t<decltype(slot)>;
        const E* fn = std::get_if<E>(&handler);
        if (!fn) fail(d, QString("%1: handler %2 does not fit the event").arg(event, name));
        slot = *fn;
    };
    auto* ctl = dynamic_cast<Control*>(c);
    auto* wc = dynamic_cast<WinControl*>(c);
    if (c == &form_) {
        if (event == "OnCreate") return set(form_.OnCreate);
        if (event == "OnShow") return set(form_.OnShow);
        if (event == "OnDestroy") return set(form_.OnDestroy);
        if (event == "OnResize") return set(form_.OnResize);
    }
    if (auto* x = dynamic_cast<MenuItem*>(c))
        if (event == "OnClick") return set(x->OnClick);
    if (auto* x = dynamic_cast<Timer*>(c))
        if (event == "OnTimer") return set(x->OnTimer);
    if (auto* x = dynamic_cast<PopupMenu*>(c))
        if (event == "OnPopup") return set(x->OnPopup);
    if (auto* x = dynamic_cast<TabSheet*>(c)) {
        if (event == "OnShow") return set(x->OnShow);
        if (event == "OnResize") return set(x->OnResize);
    }
    if (event == "OnChange") {
        if (auto* x = dynamic_cast<Edit*>(c)) return set(x->OnChange);
        if (auto* x = dynamic_cast<Memo*>(c)) return set(x->OnChange);
        if (auto* x = dynamic_cast<ComboBox*>(c)) return set(x->OnChange);
        if (auto* x = dynamic_cast<TrackBar*>(c)) return set(x->OnChange);
        if (auto* x = dynamic_cast<PageControl*>(c)) return set(x->OnChange);
    }
    if (auto* x = dynamic_cast<PageControl*>(c))
        if (event == "OnChanging") return set(x->OnChanging);
    if (auto* x = dynamic_cast<StringGrid*>(c)) {
        if (event == "OnSelectCell") return set(x->OnSelectCell);
        if (event == "OnSetEditText") return set(x->OnSetEditText);
    }
    if (auto* x = dynamic_cast<StatusBar*>(c))
        if (event == "OnResize") return set(x->OnResize);
    if (wc) {
        if (event == "OnEnter") return set(wc->OnEnter);
        if (event == "OnExit") return set(wc->OnExit);
        if (event == "OnKeyPress") return set(wc->OnKeyPress);
        if (event == "OnKeyDown") return set(wc->OnKeyDown);
        if (event == "OnKeyUp") return set(wc->OnKeyUp);
    }
    if (ctl) {
        if (event == "OnClick") return set(ctl->OnClick);
        if (event == "OnDblClick") return set(ctl->OnDblClick);
        if (event == "OnMouseDown") return set(ctl->OnMouseDown);
    }
    fail(d, QString("event %1 does not apply to a %2").arg(event, d.kind));
}

void FormLoader::attachPopupMenus() {
    for (const PopupRef& ref : popupRefs_) {
        Component* found = form_.FindComponent(ref.menu);
        if (!found) fail(*ref.d, QString("popupMenu: no component %1").arg(ref.menu));
        auto* menu = dynamic_cast<PopupMenu*>(found);
        if (!menu)
            fail(*ref.d, QString("popupMenu: %1 is a %2, not a PopupMenu").arg(ref.menu, found->kind()));
        ref.control->setPopupMenu(menu);
    }
}

// ---------------------------------------------------------------------------------------
// Layout

QSize FormLoader::naturalSize(Control* c) const {
    const QFontMetrics fm(c->Font());
    const int textH = fm.height();
    auto textW = [&](const QString& caption) { return fm.horizontalAdvance(captionText(caption)); };
    if (auto* x = dynamic_cast<Label*>(c)) return {std::max(8, textW(x->Caption()) + 4), textH + 2};
    if (auto* x = dynamic_cast<CheckBox*>(c)) return {textW(x->Caption()) + 24, std::max(17, textH + 4)};
    if (auto* x = dynamic_cast<RadioButton*>(c)) return {textW(x->Caption()) + 24, std::max(17, textH + 4)};
    if (auto* x = dynamic_cast<Button*>(c)) return {std::max(75, textW(x->Caption()) + 20), 25};
    if (dynamic_cast<ComboBox*>(c)) return {145, std::max(21, textH + 8)};
    if (dynamic_cast<Edit*>(c)) return {121, std::max(21, textH + 8)};
    if (dynamic_cast<Memo*>(c)) return {185, 89};
    if (dynamic_cast<TrackBar*>(c)) return {150, 45};
    if (auto* x = dynamic_cast<ProgressBar*>(c)) return x->Vertical() ? QSize{16, 150} : QSize{150, 16};
    if (auto* x = dynamic_cast<StringGrid*>(c)) {
        int cols = 0;
        for (int i = 0; i < x->ColCount(); ++i) cols += x->ColWidths(i) + 1;
        return {std::min(cols + 4, 600), std::min(x->RowCount() * (x->DefaultRowHeight() + 1) + 4, 400)};
    }
    if (auto* x = dynamic_cast<Image*>(c))
        return x->Picture().isNull() ? QSize(105, 105) : x->Picture().size();
    if (auto* x = dynamic_cast<RadioGroup*>(c)) {
        int cols = std::max(1, x->Columns());
        int rows = (int(x->Items().size()) + cols - 1) / cols;
        int widest = 0;
        for (const QString& item : x->Items()) widest = std::max(widest, textW(item));
        return {std::max(185, std::max(textW(x->Caption()) + 24, cols * (widest + 32) + 16)),
                20 + std::max(1, rows) * std::max(20, textH + 6) + 6};
    }
    if (auto* x = dynamic_cast<ToolButton*>(c)) return x->Separator() ? QSize(8, 22) : QSize(23, 22);
    if (dynamic_cast<ToolBar*>(c)) return {150, 29};
    if (dynamic_cast<StatusBar*>(c)) return {150, 19};
    if (dynamic_cast<PageControl*>(c)) return {289, 193};
    return {185, 105};
}

QMargins FormLoader::margins(Container* k) const {
    auto it = specs_.find(k);
    int m = it != specs_.end() ? it->second.margin : -1;
    if (dynamic_cast<GroupBox*>(k) || dynamic_cast<RadioGroup*>(k)) {
        int title = QFontMetrics(k->Font()).height() + 4;
        return m < 0 ? QMargins(8, title + 2, 8, 8) : QMargins(m, title + m, m, m);
    }
    if (dynamic_cast<ToolBar*>(k)) return m < 0 ? QMargins(5, 2, 2, 2) : QMargins(m, m, m, m);
    if (m < 0) m = dynamic_cast<Panel*>(k) ? 4 : 8;
    return QMargins(m, m, m, m);
}

// Places the children of k that are not docked, and returns the extent they need.
QSize FormLoader::arrange(Container* k, int w) {
    const auto specIt = specs_.find(k);
    LayoutSpec spec = specIt != specs_.end() ? specIt->second : LayoutSpec{};
    const QMargins m = margins(k);
    std::vector<Control*> free;
    for (Control* ch : k->Controls())
        if (ch->getAlign() == Align::None && !dynamic_cast<TabSheet*>(ch)) free.push_back(ch);

    // Sizes first.
    for (Control* ch : free) {
        Placement& p = place_[ch];
        auto* sub = dynamic_cast<Container*>(ch);
        if (sub && !dynamic_cast<PageControl*>(ch) && !dynamic_cast<RadioGroup*>(ch) &&
            !(p.width && p.height) && (!sub->Controls().empty() || specs_.count(sub))) {
            QSize fit = fitSize(sub, p.width ? ch->Width() : -1);
            ch->setWidth(p.width ? ch->Width() : fit.width());
            ch->setHeight(p.height ? ch->Height() : fit.height());
        } else {
            QSize n = naturalSize(ch);
            if (!p.width) ch->setWidth(n.width());
            if (!p.height) ch->setHeight(n.height());
        }
        if (sub) layout(sub, ch->Width(), ch->Height());
    }

    int right = 0, bottom = 0;
    auto extend = [&](Control* ch) {
        right = std::max(right, ch->Left() + ch->Width());
        bottom = std::max(bottom, ch->Top() + ch->Height());
    };
    std::vector<Control*> flowing;
    for (Control* ch : free) {
        const Placement& p = place_[ch];
        if (spec.mode == Mode::None || (p.left && p.top)) {
            if (!p.left && spec.mode != Mode::None) ch->setLeft(m.left());
            extend(ch);
        } else {
            flowing.push_back(ch);
        }
    }
    if (auto* bar = dynamic_cast<ToolBar*>(k)) {  // a tool bar places its buttons itself
        bar->arrange();
        return {right + m.right(), bottom + m.bottom()};
    }
    if (flowing.empty()) return {right + m.right(), bottom + m.bottom()};

    if (spec.mode == Mode::Grid) {
        int columns = spec.columns;
        int nextRow = 0, nextCol = 0;
        struct Cell {
            Control* c;
            int row, col, span;
        };
        std::vector<Cell> cells;
        int maxCol = 0, maxRow = 0;
        for (Control* ch : flowing) {
            const Placement& p = place_[ch];
            int row, col;
            if (p.row >= 0) {  // a row alone continues that row
                row = p.row;
                col = p.col >= 0 ? p.col : (row == nextRow ? nextCol : 0);
            } else if (p.col >= 0) {  // a column alone: this row, or the next when passed
                row = nextRow + (p.col < nextCol ? 1 : 0);
                col = p.col;
            } else {  // reading order, `columns` cells a row
                if (nextCol >= columns) {
                    nextCol = 0;
                    ++nextRow;
                }
                row = nextRow;
                col = nextCol;
            }
            cells.push_back({ch, row, col, p.colSpan});
            nextRow = row;
            nextCol = col + p.colSpan;
            maxCol = std::max(maxCol, col + p.colSpan);
            maxRow = std::max(maxRow, row + 1);
        }
        std::vector<int> colW(size_t(maxCol), 0), rowH(size_t(maxRow), 0);
        for (const Cell& cell : cells) {
            rowH[size_t(cell.row)] = std::max(rowH[size_t(cell.row)], cell.c->Height());
            if (cell.span == 1) colW[size_t(cell.col)] = std::max(colW[size_t(cell.col)], cell.c->Width());
        }
        for (const Cell& cell : cells) {
            if (cell.span == 1) continue;
            int have = spec.hspace * (cell.span - 1);
            for (int i = 0; i < cell.span; ++i) have += colW[size_t(cell.col + i)];
            if (have < cell.c->Width()) colW[size_t(cell.col + cell.span - 1)] += cell.c->Width() - have;
        }
        std::vector<int> colX(size_t(maxCol) + 1, m.left()), rowY(size_t(maxRow) + 1, m.top());
        for (int i = 0; i < maxCol; ++i)
            colX[size_t(i) + 1] = colX[size_t(i)] + colW[size_t(i)] + spec.hspace;
        for (int i = 0; i < maxRow; ++i)
            rowY[size_t(i) + 1] = rowY[size_t(i)] + rowH[size_t(i)] + spec.vspace;
        for (const Cell& cell : cells) {
            int y = rowY[size_t(cell.row)] + (rowH[size_t(cell.row)] - cell.c->Height()) / 2;
            cell.c->setLeft(colX[size_t(cell.col)]);
            cell.c->setTop(y);
            extend(cell.c);
        }
    } else {
        const int limit = (w > 0 ? w : (designW_ > 0 ? designW_ : 800)) - m.right();
        int x = m.left(), y = m.top(), lineH = 0;
        for (Control* ch : flowing) {
            if (spec.mode == Mode::Column) {
                ch->setLeft(m.left());
                ch->setTop(y);
                y += ch->Height() + spec.vspace;
            } else {
                if (spec.mode == Mode::Flow && x > m.left() && x + ch->Width() > limit) {
                    x = m.left();
                    y += lineH + spec.vspace;
                    lineH = 0;
                }
                ch->setLeft(x);
                ch->setTop(y);
                x += ch->Width() + spec.hspace;
                lineH = std::max(lineH, ch->Height());
            }
            extend(ch);
        }
    }
    return {right + m.right(), bottom + m.bottom()};
}

// The size a container without explicit size needs for its children.
QSize FormLoader::fitSize(Container* k, int w) {
    QSize ext = arrange(k, w);
    int dockedH = 0, dockedW = 0;
    for (Control* ch : k->Controls()) {
        switch (ch->getAlign()) {
            case Align::Top:
            case Align::Bottom:
                dockedH += place_[ch].height ? ch->Height() : naturalSize(ch).height();
                dockedW = std::max(dockedW, naturalSize(ch).width());
                break;
            case Align::Left:
            case Align::Right:
            case Align::Client:
                dockedW += place_[ch].width ? ch->Width() : naturalSize(ch).width();
                dockedH = std::max(dockedH, place_[ch].height ? ch->Height() : naturalSize(ch).height());
                break;
            default:
                break;
        }
    }
    int width = std::max({ext.width(), dockedW, 16});
    int height = std::max({ext.height(), dockedH, 16});
    if (auto* g = dynamic_cast<GroupBox*>(k); g && !g->Caption().isEmpty())
        width = std::max(width, QFontMetrics(k->Font()).horizontalAdvance(captionText(g->Caption())) + 24);
    return {width, height};
}

// Lays out a container of known client size: docked children first, then the others.
void FormLoader::layout(Container* k, int w, int h) {
    if (auto* pc = dynamic_cast<PageControl*>(k)) {
        for (int i = 0; i < pc->PageCount(); ++i)
            layout(pc->Pages(i), std::max(0, w - 8), std::max(0, h - 30));
        return;
    }
    // Thickness of docked children that do not give it themselves.
    for (Control* ch : k->Controls()) {
        const Align a = ch->getAlign();
        if (a == Align::None) continue;
        const Placement& p = place_[ch];
        auto* sub = dynamic_cast<Container*>(ch);
        const bool fits = sub && !dynamic_cast<PageControl*>(ch) && !sub->Controls().empty();
        if ((a == Align::Top || a == Align::Bottom) && !p.height)
            ch->setHeight(fits ? fitSize(sub, w).height() : naturalSize(ch).height());
        if ((a == Align::Left || a == Align::Right) && !p.width)
            ch->setWidth(fits ? fitSize(sub, -1).width() : naturalSize(ch).width());
    }
    k->realign();
    for (Control* ch : k->Controls())
        if (ch->getAlign() != Align::None)
            if (auto* sub = dynamic_cast<Container*>(ch)) layout(sub, ch->Width(), ch->Height());
    arrange(k, w);
}

void FormLoader::run() {
    form_.components_.reserve(512);
    if (!form_.doubleDeclared_.empty())
        throw Error(QString("%1: %2: declared twice by the class")
                        .arg(form_.className(), form_.doubleDeclared_.front()));
    if (!desc_.root.name.isEmpty() && desc_.root.name != form_.className())
        throw Error(QString("%1: the description is for class %2 (%3)")
                        .arg(form_.className(), desc_.root.name, desc_.root.origin));
    applyProps(desc_.root, &form_, false);
    for (const auto& child : desc_.root.children) build(child, &form_);
    applyProps(desc_.root, &form_, true);
    attachPopupMenus();
    for (const auto& [name, slot] : form_.slots_)
        if (!slot.bound)
            throw Error(QString("%1: %2: declared by the class but missing from the description (%3)")
                            .arg(form_.className(), name, desc_.source));
    // The first main menu is the window's menu.
    for (const auto& c : form_.components_)
        if (auto* menu = dynamic_cast<MainMenu*>(c.get())) {
            menu->attach(form_.window()->menuBar());
            break;
        }
    const int w = designW_ > 0 ? designW_ : 640;
    const int h = designH_ > 0 ? designH_ : 480;
    int menuH = form_.window()->menuWidget() ? form_.window()->menuWidget()->sizeHint().height() : 0;
    form_.window()->resize(w, h + menuH);
    form_.clientWidget()->resize(w, h);
    layout(&form_, w, h);
    for (const auto& [d, c] : built_) bindEvents(*d, c);
    bindEvents(desc_.root, &form_);
}

void Form::load(const QString& path) {
    load(loadFormDescription(path));
}

void Form::load(const FormDescription& description) {
    if (loaded_) throw Error(QString("%1: the form is loaded already").arg(className_));
    FormLoader loader(*this, description);
    loader.run();
    loaded_ = true;
    fire(OnCreate, this);
}

}  // namespace platform
