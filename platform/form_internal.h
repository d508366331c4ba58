#pragma once
// The parts of a form that its source files share: the kind registry (form.cpp), the window's
// event filter (form_events.cpp), the focus rules (form_focus.cpp) and the loader
// (form_loader.cpp, form_layout.cpp). Used inside the platform layer only.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/formdesc.h"

class QKeyEvent;

namespace platform {

// ---------------------------------------------------------------------------------------
// Kind registry

struct KindEntry {
    Form::Factory factory;
    Form::Adopt adopt;
};

// Every kind a description may use, by name.
std::map<QString, KindEntry>& kindRegistry();
// Registers the kinds of controls.h (once).
void registerBuiltinKinds();

// Runs an event handler; an exception is reported and the caller goes on.
void fireEvent(const NotifyEvent& event, Component* sender);

// ---------------------------------------------------------------------------------------
// Window events: the form's filter on its window and on the application's events.

class FormEvents : public QObject {
  public:
    explicit FormEvents(Form* form) : form_(form) {}

  protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

  private:
    Form* form_;
};

// A control takes the focus when it and every container up to the form are visible and
// enabled, and every tab sheet on the way is its page control's active page.
bool canTakeFocus(const Form* form, WinControl* c);

// ---------------------------------------------------------------------------------------
// The loader (form_loader.cpp builds the components, form_props.cpp sets their properties,
// form_layout.cpp places them)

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

    // One property of a description being set: the control's description, the key and the
    // value, read as the setter needs it (a wrong value fails the load naming the control).
    struct Prop {
        FormLoader& loader;
        const ControlDesc& d;
        const QString& key;
        const DescValue& v;
        int toInt() const { return loader.toInt(d, key, v); }
        int toInt(const DescValue& item) const { return loader.toInt(d, key, item); }
        bool toBool() const { return loader.toBool(d, key, v); }
        QString toText() const { return loader.toText(d, key, v); }
        QStringList toList() const { return loader.toList(d, key, v); }
        // The value as a lower-case word.
        QString word() const { return v.scalar.trimmed().toLower(); }
        [[noreturn]] void fail(const QString& text) const { loader.fail(d, text); }
    };
    // The setters of the properties a kind T takes, by key.
    template <class T>
    using SetterOf = void (*)(T* c, const Prop& p);
    using Setter = std::function<void(Component* c, const Prop& p)>;
    struct PropGroup {
        std::function<bool(const FormLoader&, Component*)> applies;
        std::map<QString, Setter> setters;
    };
    template <class T>
    static PropGroup kindProps(std::initializer_list<std::pair<const char*, SetterOf<T>>> setters);
    // The groups of setters in the order they are tried (form_props.cpp): the first group that
    // applies to the component and has the key sets the property.
    static const std::vector<PropGroup>& propTable();
    void bindEvents(const ControlDesc& d, Component* c);
    void bindEvent(const ControlDesc& d, Component* c, const QString& event, const QString& handler);
    void attachPopupMenus();

    // Layout
    QSize naturalSize(Control* c) const;
    QMargins margins(Container* k) const;
    void layout(Container* k, int w, int h);
    QSize arrange(Container* k, int w);
    QSize place(Container* k, int w);
    static bool showsCaption(const Control* c);
    void widenCaptions(Container* k, const std::vector<Control*>& placed, int w);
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

}  // namespace platform
