// The loader: builds the components of a form description, sets their properties and binds
// their events to the handlers the form publishes.
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <algorithm>
#include <cmath>

#include "platform/form_internal.h"
#include "platform/jpeg.h"

namespace platform {

namespace {

// An event key is "On" followed by an upper-case letter, so "OnClick" counts while "On", "Once" or
// "Onclick" do not; applyProps skips these keys and bindEvents takes only these.
bool isEvent(const QString& key) {
    return key.size() > 2 && key.startsWith("On") && key[2].isUpper();
}

}  // namespace

// The text is trimmed before conversion, so " 12 " gives 12, while text such as "12px" or a list
// or map value goes to fail with the key named in the message.
int FormLoader::toInt(const ControlDesc& d, const QString& key, const DescValue& v) const {
    bool ok = false;
    int i = v.scalar.trimmed().toInt(&ok);
    if (!v.isScalar() || !ok) fail(d, QString("%1: \"%2\" is not a whole number").arg(key, v.scalar));
    return i;
}

// Four spellings each way are accepted after trimming and lower-casing, so "Yes" and " ON " give
// true; any other text, and any list or map value, goes to fail.
bool FormLoader::toBool(const ControlDesc& d, const QString& key, const DescValue& v) const {
    const QString t = v.scalar.trimmed().toLower();
    if (v.isScalar() && (t == "true" || t == "yes" || t == "on" || t == "1")) return true;
    if (v.isScalar() && (t == "false" || t == "no" || t == "off" || t == "0")) return false;
    fail(d, QString("%1: \"%2\" is not true or false").arg(key, v.scalar));
}

// A null value gives an empty text rather than an error; a list or map goes to fail.
QString FormLoader::toText(const ControlDesc& d, const QString& key, const DescValue& v) const {
    if (v.isNull()) return {};
    if (!v.isScalar()) fail(d, QString("%1: a text is expected").arg(key));
    return v.scalar;
}

// Each item is converted with toText under the same key, so a list or map nested in the list fails
// with this key's message; a null value gives an empty list.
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
    // Names are looked up after trimming and lower-casing, so "clRed" and "CLRED" both match;
    // other text goes to QColor's own parsing, which accepts forms such as "#rrggbb" and the SVG
    // colour names.
    auto it = named.find(t.toLower());
    if (it != named.end()) return it->second;
    QColor c(t);
    if (!v.isScalar() || !c.isValid()) fail(d, QString("color: \"%1\" is not a colour").arg(t));
    return c;
}

// The font passed in is the starting point and only the keys present change it, so a map holding
// just bold keeps the family and size given; a value that is not a map, or an unknown key, goes to
// fail.
QFont FormLoader::toFont(const ControlDesc& d, const DescValue& v, QFont f) const {
    if (!v.isMap()) fail(d, "font: a map {name, size | height, bold, italic, underline} is expected");
    for (const auto& [key, value] : v.map) {
        // A size is kept at 1 point or more, and a height takes its absolute value, so -13 gives
        // 13 pixels, also at least 1.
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
    // Matching ignores case and surrounding blanks, so " Client " docks to the client area; the
    // error message quotes the untrimmed text.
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
    // A relative path is taken from the folder of the description's source, e.g. "img/logo.png" in
    // a description read from "/forms/main.form" becomes "/forms/img/logo.png"; resource paths
    // starting ":/", absolute paths, and any path when the source is empty stay as given.
    QString path = toText(d, "picture", v);
    if (!path.startsWith(":/") && !QDir::isAbsolutePath(path) && !desc_.source.isEmpty())
        path = QFileInfo(desc_.source).path() + "/" + path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    QString why;
    // The choice goes by suffix: .jpg or .jpeg files go through loadJpeg, which can give a reason
    // in why, while other files use QImage's readers and leave why empty, hence the trim of the
    // message.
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
    // Keys not in the table rank 2, so "min" and "max" (1) come before "position" (3) whatever the
    // description's order, and "visible" and "enabled" (4) come last.
    return it == ranks.end() ? 2 : it->second;
}

// Called twice per component, before its children with afterChildren false and after them with
// true; the late test splits the keys between the two calls, so each non-event key is applied
// exactly once.
void FormLoader::applyProps(const ControlDesc& d, Component* c, bool afterChildren) {
    // A few properties refer to the children (the active page): they wait for them.
    auto late = [](const QString& key) { return key == "activePage"; };
    std::vector<const std::pair<QString, DescValue>*> props;
    for (const auto& p : d.props)
        if (!isEvent(p.first) && late(p.first) == afterChildren) props.push_back(&p);
    // stable_sort keeps the description's own order among keys of equal rank.
    std::stable_sort(props.begin(), props.end(),
                     [](auto* a, auto* b) { return propRank(a->first) < propRank(b->first); });
    for (auto* p : props)
        if (!applyProp(d, c, p->first, p->second))
            fail(d, QString("property %1 does not apply to a %2").arg(p->first, d.kind));
}

// The first group of propTable whose applies accepts c and that has a setter for key wins; later
// groups with the same key are not consulted. False means no group took it, which applyProps turns
// into an error.
bool FormLoader::applyProp(const ControlDesc& d, Component* c, const QString& key, const DescValue& v) {
    const Prop prop{*this, d, key, v};
    for (const PropGroup& group : propTable()) {
        if (!group.applies(*this, c)) continue;
        auto it = group.setters.find(key);
        if (it == group.setters.end()) continue;
        it->second(c, prop);
        return true;
    }
    return false;
}

void FormLoader::build(const ControlDesc& d, Component* parent) {
    if (!Form::hasKind(d.kind)) fail(d, QString("unknown kind %1").arg(d.kind));
    auto* parentContainer = dynamic_cast<Container*>(parent);
    Component* c = form_.createComponent(d.kind, d.name, parentContainer);
    // A control needs a container parent. Any other component placed under something other than
    // the form is offered to the adopt hook of the parent's kind; when that refuses, a menu item,
    // or a component under a parent that is not a control, is an error.
    if (dynamic_cast<Control*>(c)) {
        if (!parentContainer) fail(d, QString("a %1 cannot be placed in %2").arg(d.kind, parent->Name()));
    } else if (parent != &form_) {
        // Menu items go into their menu; other non-visual components simply belong to the form.
        auto it = kindRegistry().find(parent->kind());
        const bool adopted = it != kindRegistry().end() && it->second.adopt && it->second.adopt(parent, c);
        if (!adopted && (dynamic_cast<MenuItem*>(c) || !dynamic_cast<Control*>(parent)))
            fail(d, QString("a %1 cannot be placed in %2").arg(d.kind, parent->Name()));
    }
    // A named component must match a member slot declared by the form's class, and the slot's
    // store must accept the created object; bound lets run report members the description never
    // mentions.
    if (!d.name.isEmpty()) {
        auto slot = form_.slots_.find(d.name);
        if (slot == form_.slots_.end())
            fail(d, QString("the %1 is not declared by %2").arg(d.kind, form_.className()));
        if (!slot->second.store(c))
            fail(d, QString("the description makes it a %1, which does not fit the member declared by %2")
                        .arg(d.kind, form_.className()));
        slot->second.bound = true;
    }
    // built_ records each description with its component in creation order, parents before
    // children, so run can bind their events after layout.
    built_.emplace_back(&d, c);
    applyProps(d, c, false);
    // Children are built between the two property passes, so a late property such as activePage
    // finds its pages already built.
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
        // std::get_if accepts the handler only when the variant holds exactly the callable type of
        // the event slot, so a handler of another signature fails instead of being converted.
        const E* fn = std::get_if<E>(&handler);
        if (!fn) fail(d, QString("%1: handler %2 does not fit the event").arg(event, name));
        slot = *fn;
    };
    auto* ctl = dynamic_cast<Control*>(c);
    auto* wc = dynamic_cast<WinControl*>(c);
    // Checks run from the form and specific kinds down to the general WinControl and Control
    // events, so a TabSheet's OnShow goes to the sheet and a MenuItem's OnClick to the item.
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
    // Each of these kinds has its own OnChange member, so the event is matched by kind; other
    // kinds fall through to the general events and, if none match, to fail.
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
    // This runs after every component is built, so a control may name a popup menu described after
    // it; the name must resolve to a component that is a PopupMenu.
    for (const PopupRef& ref : popupRefs_) {
        Component* found = form_.FindComponent(ref.menu);
        if (!found) fail(*ref.d, QString("popupMenu: no component %1").arg(ref.menu));
        auto* menu = dynamic_cast<PopupMenu*>(found);
        if (!menu)
            fail(*ref.d, QString("popupMenu: %1 is a %2, not a PopupMenu").arg(ref.menu, found->kind()));
        ref.control->setPopupMenu(menu);
    }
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
    // Every member slot the class declared must have been bound by build, else loading stops with
    // the description's source in the message.
    for (const auto& [name, slot] : form_.slots_)
        if (!slot.bound)
            throw Error(QString("%1: %2: declared by the class but missing from the description (%3)")
                            .arg(form_.className(), name, desc_.source));
    // The first main menu is the window's menu.
    for (const auto& c : form_.components_)
        if (auto* menu = dynamic_cast<MainMenu*>(c.get())) {
            // Only the first MainMenu in components_, which keeps creation order, goes into the
            // window's menu bar.
            menu->attach(form_.window()->menuBar());
            break;
        }
    const int w = designW_ > 0 ? designW_ : 640;
    const int h = designH_ > 0 ? designH_ : 480;
    // The menu bar's height is added to the window so the client area keeps the design height,
    // e.g. a 480 design with a 20-pixel menu gives a 500-pixel window.
    int menuH = form_.window()->menuWidget() ? form_.window()->menuWidget()->sizeHint().height() : 0;
    form_.window()->resize(w, h + menuH);
    form_.clientWidget()->resize(w, h);
    // Layout runs before any event is bound, so sizes set while laying out reach no OnResize
    // handler.
    layout(&form_, w, h);
    for (const auto& [d, c] : built_) bindEvents(*d, c);
    // The form's own events are bound after those of all its components.
    bindEvents(desc_.root, &form_);
}

void Form::load(const QString& path) {
    load(loadFormDescription(path));
}

void Form::load(const FormDescription& description) {
    // A form loads once. OnCreate fires only after the whole run has succeeded with events bound;
    // if run throws, loaded_ stays false.
    if (loaded_) throw Error(QString("%1: the form is loaded already").arg(className_));
    FormLoader loader(*this, description);
    loader.run();
    loaded_ = true;
    fireEvent(OnCreate, this);
}

}  // namespace platform
