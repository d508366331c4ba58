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

class QMdiArea;
class QPagedPaintDevice;

namespace platform {

struct FormDescription;

// A handler a form publishes for its description to bind by name.
using Handler = std::variant<NotifyEvent, KeyPressEvent, KeyEvent, MouseEvent,
                             std::function<void(Component*, bool&)>>;

enum class ModalResult { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Form : public Container {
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
    // Loads a description from a resource or file path; throws Error.
    void load(const QString& path);
    void load(const FormDescription& description);

    // Every component of the form by name (null when absent).
    Component* FindComponent(const QString& name) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Focus, kept by the form so that tests drive it without a window manager.
    WinControl* ActiveControl() const { return active_; }
    // Moves the focus: the old control's OnExit runs first, synchronously, then the new
    // one's OnEnter. Returns false when the control cannot take the focus.
    bool setActiveControl(WinControl* c);
    // Moves the focus to the next control in tab order on the same form (Enter/Tab).
    void SelectNext(bool forward = true);
    // Forgets the focused control without raising OnExit (used when the focused editor is
    // hidden or moved away by code).
    void dropFocus(WinControl* c);

    // Window events.
    NotifyEvent OnCreate;  // raised at the end of load()
    NotifyEvent OnShow;
    NotifyEvent OnDestroy;
    NotifyEvent OnResize;

    void Show();                 // shows the window (raises OnShow)
    void Close();                // closes; in a modal run ends it
    int ShowModal();             // through Dialogs: tests script the outcome
    int getModalResult() const { return modalResult_; }
    void setModalResult(int r);  // in a modal run, ends it
    bool inModal() const { return inModal_; }

    // An MDI frame's client area (null for other styles).
    QMdiArea* mdiArea() const;
    // Puts an MDI child form into this frame's MDI area, maximized.
    void addMdiChild(Form* child);
    bool Maximized() const;

    // Renders the form's client area onto a printer page, scaled to fit.
    void Print(QPagedPaintDevice* device);

    QWidget* clientWidget() const override;

    // Internal: used by the loader and the Dialogs service.
    void setInModal(bool m) { inModal_ = m; }
    Component* createComponent(const QString& kind, const QString& name, Container* parent);

protected:
    void captionChanged() override;
    void declareSlot(const QString& name, std::function<bool(Component*)> store);

private:
    friend class FormLoader;
    struct Slot {
        std::function<bool(Component*)> store;
        bool bound = false;
    };
    QString className_;
    Style style_ = Style::Normal;
    std::map<QString, Slot> slots_;
    std::map<QString, Handler> handlers_;
    std::vector<std::unique_ptr<Component>> components_;
    WinControl* active_ = nullptr;
    int modalResult_ = 0;
    bool inModal_ = false;
    class QMainWindow* frame_ = nullptr;
    QMdiArea* mdi_ = nullptr;
    QWidget* client_ = nullptr;
};

}  // namespace platform
