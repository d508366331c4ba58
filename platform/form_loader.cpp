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

bool isEvent(const QString& key) {
    return key.size() > 2 && key.startsWith("On") && key[2].isUpper();
}

}  // namespace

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
        auto it = kindRegistry().find(parent->kind());
        const bool adopted = it != kindRegistry().end() && it->second.adopt && it->second.adopt(parent, c);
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
    fireEvent(OnCreate, this);
}

}  // namespace platform
