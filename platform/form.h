#pragma once
// Forms: windows whose controls and event bindings come from a form description (YAML,
// embedded as a Qt resource). A form class declares its controls as members and binds
// them by name before loading:
//
//   class TAbout : public platform::Form {
//   public:
//       platform::Memo* Memo1 = nullptr;
//       TAbout() : Form("TAbout") {
//           declare(Memo1, "Memo1");
//           publish("CloseAbout", [this](platform::Component* s) { CloseAbout(s); });
//           load(":/forms/TAbout.yaml");
//       }
//   };
//
// load() builds every control of the description, sets its properties, lays it out and
// stores it in the declared member. A name in the description that the class does not
// declare, a declared member the description lacks, a name declared twice, and a handler
// name that is not published are load errors (platform::Error naming the control).
// A description may name a base description and then add, remove or replace controls and
// change their properties (per-deliverable overrides); see formdesc.h.
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "platform/controls.h"

class QMainWindow;
class QMdiSubWindow;
class QMdiArea;
class QPagedPaintDevice;

namespace platform {

struct FormDescription;
class FormEvents;

// A handler a form publishes for its description to bind by name.
using ChangingEvent = std::function<void(Component*, bool&)>;
using SetEditTextEvent = std::function<void(Component* sender, int col, int row, const QString& value)>;
using Handler = std::variant<NotifyEvent, KeyPressEvent, KeyEvent, MouseEvent, ChangingEvent,
                             SetEditTextEvent, SelectCellEvent>;

enum class ModalResult { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Form : public Container, public FormSite {
  public:
    enum class Style { Normal, MdiFrame, MdiChild, Dialog };

    explicit Form(const QString& className, Component* owner = nullptr);
    ~Form() override;
    QString kind() const override { return "Form"; }
    const QString& className() const { return className_; }

    Style FormStyle() const { return style_; }
    void setFormStyle(Style s);

    // Declaring members and publishing handlers, before load().
    template <class T>
    void declare(T*& member, const QString& name) {
        declareSlot(name, [&member](Component* c) {
            auto* typed = dynamic_cast<T*>(c);
            if (typed) member = typed;
            return typed != nullptr;  // false: the description's kind does not fit the member
        });
    }
    void publish(const QString& name, Handler handler);
    // The handler published under a name (null when none is): handlers bound in code after
    // the form is loaded are found by the same names as those of the description.
    const Handler* PublishedHandler(const QString& name) const;
    // Loads a description from a resource or file path; throws Error.
    void load(const QString& path);
    void load(const FormDescription& description);

    // The kinds a description may use. Every kind of controls.h is registered; a module
    // may add its own (the factory makes the component with the given owner; adopt, when
    // given, attaches a child component to one of this kind).
    using Factory = std::function<std::unique_ptr<Component>(Component* owner)>;
    using Adopt = std::function<bool(Component* parent, Component* child)>;
    static void registerKind(const QString& kind, Factory factory, Adopt adopt = {});
    static bool hasKind(const QString& kind);

    // Every component of the form by name (null when absent).
    Component* FindComponent(const QString& name) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Focus, kept by the form so that tests drive it without a window manager.
    //  - setActiveControl(c): the old control's exit runs first, synchronously (its OnExit,
    //    then the OnExit of each container around it that does not also hold c, innermost
    //    first); while it runs ActiveControl() is null. Then c becomes active, Qt's focus
    //    goes to its widget when shown, and the OnEnter of each container entered
    //    (outermost first) and of c run. Focusing the active control raises nothing.
    //  - A control is refused (false, no events) unless it and every container up to the
    //    form are visible and enabled, and every tab sheet on the way is its page
    //    control's active page.
    //  - When a handler moves the focus itself (an exit handler that closes its editor and
    //    steps on), the handler's move stands and the interrupted move is dropped: each
    //    exit runs once, nothing recurses.
    //  - SelectNext steps through the focusable controls with TabStop in tab order
    //    (containers depth first; siblings by TabOrder, then creation order), wrapping. It
    //    goes on from the active control, from the control whose exit is running, or from
    //    the control dropped last.
    //  - dropFocus forgets the active control (or the active control inside c) without any
    //    event: hiding, disabling, moving or re-parenting the focused editor does this.
    //  - SelectNextPage(pages, forward) is the user's keyboard step to the next (previous)
    //    page of a page control whose tab is shown, round from the last to the first: the
    //    page control takes the focus (the old control's exit runs first, as when the user
    //    clicks a tab), then the page changes as by a click on its tab (OnChanging may
    //    refuse, then OnShow of the page and OnChange). Nothing happens when the page
    //    control cannot take the focus, or when an exit handler keeps the focus on the page.
    // A user's mouse click into a control of a shown window moves the focus the same way,
    // and Tab / Shift+Tab in a shown window run SelectNext. A page control's focus is its
    // tab bar's, where Left and Right move between the tabs; Ctrl+Tab and Ctrl+PageDown in
    // a shown window run SelectNextPage forward, Ctrl+Shift+Tab and Ctrl+PageUp back, for
    // the innermost page control around the focused control.
    WinControl* ActiveControl() const override { return active_; }
    bool setActiveControl(WinControl* c) override;
    void SelectNext(bool forward = true);
    void SelectNextPage(PageControl* pages, bool forward = true);
    // A key that moves the focus or turns a page reached `to`, a widget of the window that
    // shows this form inside it but none of this form's controls: that window while no widget
    // has the focus, the widgets around the form (the MDI area, the sub-window), the window's
    // menu bar, or the form's own window, where a closed box, dialog or menu leaves the focus.
    // The control that had the focus takes it again (else the next control that can), and the
    // widget that has it now is returned; nullptr where this form is not the one to take it
    // (a form that is a window of its own, a hidden form, an MDI child other than the active
    // one, a key that reached a control).
    // `placed` tells whether no control had the focus before, so that the form's first
    // control took it: a Tab or Shift+Tab that brought the focus back ends there.
    QWidget* regainFocus(QWidget* to, bool* placed = nullptr);
    void dropFocus(WinControl* c) override;

    // Window events.
    NotifyEvent OnCreate;   // raised at the end of load()
    NotifyEvent OnShow;     // raised by Show (when not shown yet) and ShowModal
    NotifyEvent OnDestroy;  // raised by raiseDestroy (see below)
    NotifyEvent OnResize;   // the window's size changed
    // OnClick (a Control's) is raised by a left click (press and release) on the form's
    // client area where no enabled control takes it: on the bare form, or on a disabled
    // control placed on the form (a disabled control other than a button passes its clicks
    // to its parent, as the window system does).

    // Raises OnDestroy once. A form class calls it first thing in its destructor: its
    // handlers use the class's members, which are gone by the time ~Form runs, so ~Form
    // itself does not raise it.
    void raiseDestroy();

    void Show();   // shows the window (raises OnShow when it was not shown)
    void Close();  // closes; in a modal run ends it (Cancel unless a result is set)
    // Raises OnShow, then runs the form through dialogs().showModal (tests script the
    // outcome); returns the modal result.
    int ShowModal();
    int getModalResult() const { return modalResult_; }
    void setModalResult(
        int r) override;  // in a modal run, a result other than None ends it (hides the window)
    bool inModal() const { return inModal_; }
    // The form is shown (Show or ShowModal, until Close or the end of the modal run).
    bool isShown() const { return shown_; }
    // Placed in the middle of the screen each time it is shown (a description's
    // `position: screenCenter`), rather than where it was designed or left.
    bool ScreenCentered() const { return screenCentered_; }
    void setScreenCentered(bool c) { screenCentered_ = c; }
    void centerOnScreen();

    // An MDI frame's client area (null for other styles).
    QMdiArea* mdiArea() const;
    // Puts an MDI child form into this frame's MDI area, maximized.
    void addMdiChild(Form* child);
    bool Maximized() const;

    // Renders the form's client area onto a printer page, scaled to fit. Where a page control
    // fills the client area, the print is its active page, whole: as large as the page's
    // placed controls reach (or the page, when larger), whatever the window's size and the
    // page's scroll position; a page filled by a docked scroll box prints the box's content
    // whole in the same way.
    void Print(QPagedPaintDevice* device);

    QWidget* clientWidget() const override;

    // The form's top-level window (a QMainWindow for every style); null once the window
    // is gone (an MDI child whose frame was destroyed first).
    QMainWindow* window() const;

    // Internal: used by the loader and the Dialogs service.
    void setInModal(bool m) { inModal_ = m; }
    // Makes a component of a registered kind owned by this form (parent: a container for
    // controls, null for the form itself or for non-visual components). Throws Error for
    // an unknown kind.
    Component* createComponent(const QString& kind, const QString& name, Container* parent);

  protected:
    void captionChanged() override;
    void declareSlot(const QString& name, std::function<bool(Component*)> store);

  private:
    friend class FormLoader;
    friend class FormEvents;
    struct Slot {
        std::function<bool(Component*)> store;
        bool bound = false;
    };
    // Focus moves that Qt reports (a user's click or Tab in a shown window).
    void qtFocusIn(QWidget* widget, bool userMove);
    WinControl* controlOfWidget(QWidget* w) const;
    QWidget* printedArea() const;
    std::vector<WinControl*> tabOrderList() const;
    QString className_;
    Style style_ = Style::Normal;
    std::map<QString, Slot> slots_;
    std::vector<QString> doubleDeclared_;
    std::map<QString, Handler> handlers_;
    std::vector<std::unique_ptr<Component>> components_;
    WinControl* active_ = nullptr;
    WinControl* leaving_ = nullptr;  // the control whose OnExit is running
    WinControl* dropped_ = nullptr;  // the control last dropped: SelectNext goes on from there
    unsigned focusSerial_ = 0;       // counts focus changes, so a handler's own move wins
    int focusBusy_ = 0;              // inside a focus change of ours: Qt's focus reports are ignored
    int modalResult_ = 0;
    bool inModal_ = false;
    bool shown_ = false;
    bool screenCentered_ = false;
    bool loaded_ = false;
    bool destroyed_ = false;
    QMainWindow* frame_ = nullptr;
    QMdiArea* mdi_ = nullptr;
    QWidget* client_ = nullptr;
    QPointer<QMdiSubWindow> subWindow_;
    std::unique_ptr<Control> mdiClient_;  // the MDI area as the frame's client-aligned control
    QPointer<QMainWindow> frameGuard_;    // the window may go first (an MDI frame closing)
    std::unique_ptr<FormEvents> events_;
};

}  // namespace platform
