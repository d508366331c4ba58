// The properties a form description sets: a table of setters for each kind of component,
// tried in order. A key that no group of the component's kinds has is a load error.
#include <QMainWindow>
#include <algorithm>

#include "platform/form_internal.h"

namespace platform {

// Builds one group of setters for components of kind T. Its applies test accepts a component when
// it dynamic_casts to T, and each stored setter casts the component to T before calling the typed
// setter. A setter is therefore only meant to run on a component that its group's applies test has
// accepted.
template <class T>
FormLoader::PropGroup FormLoader::kindProps(
    std::initializer_list<std::pair<const char*, SetterOf<T>>> setters) {
    PropGroup group;
    // The default test is the kind alone. The form and columns groups below replace it with a
    // narrower test after calling kindProps.
    group.applies = [](const FormLoader&, Component* c) { return dynamic_cast<T*>(c) != nullptr; };
    // Keys are stored under their Latin-1 names. If a key is listed twice in one group, the later
    // setter replaces the earlier one.
    for (const auto& setter : setters)
        group.setters[QString::fromLatin1(setter.first)] =
            [set = setter.second](Component* c, const Prop& p) { set(dynamic_cast<T*>(c), p); };
    return group;
}

const std::vector<FormLoader::PropGroup>& FormLoader::propTable() {
    // The table is built once, on the first call, as a function-local static whose initialisation
    // the language makes thread-safe. Every later call and every loader shares it, so no setter
    // keeps loader state of its own: each reaches the loader being run through p.loader.
    static const std::vector<PropGroup> table = [] {
        std::vector<PropGroup> groups;
        // The Component group comes first and applies to every component, so tag can be set on any
        // kind.
        groups.push_back(kindProps<Component>({
            {"tag", [](Component* c, const Prop& p) { c->setTag(p.toInt()); }},
        }));

        // The form's own settings.
        PropGroup form = kindProps<Form>({
            {"style",
             [](Form* f, const Prop& p) {
                 // The word is compared only with lower-case spellings. Anything else fails, and
                 // the message quotes the raw scalar.
                 const QString t = p.word();
                 if (t == "normal")
                     f->setFormStyle(Form::Style::Normal);
                 else if (t == "mdiframe")
                     f->setFormStyle(Form::Style::MdiFrame);
                 else if (t == "mdichild")
                     f->setFormStyle(Form::Style::MdiChild);
                 else if (t == "dialog")
                     f->setFormStyle(Form::Style::Dialog);
                 else
                     p.fail(QString("style: \"%1\" is not normal, mdiframe, mdichild or dialog")
                                .arg(p.v.scalar));
             }},
            {"size",
             [](Form*, const Prop& p) {
                 // Takes exactly two numbers. For example, size: [640, 480] stores designW_ 640
                 // and designH_ 480 on the loader and does not resize the window here. The
                 // indexing below relies on p.fail not returning.
                 if (!p.v.isList() || p.v.list.size() != 2) p.fail("size: [width, height] expected");
                 p.loader.designW_ = p.toInt(p.v.list[0]);
                 p.loader.designH_ = p.toInt(p.v.list[1]);
             }},
            {"width", [](Form*, const Prop& p) { p.loader.designW_ = p.toInt(); }},
            {"clientWidth", [](Form*, const Prop& p) { p.loader.designW_ = p.toInt(); }},
            {"height", [](Form*, const Prop& p) { p.loader.designH_ = p.toInt(); }},
            {"clientHeight", [](Form*, const Prop& p) { p.loader.designH_ = p.toInt(); }},
            {"left", [](Form* f, const Prop& p) { f->window()->move(p.toInt(), f->window()->y()); }},
            {"top", [](Form* f, const Prop& p) { f->window()->move(f->window()->x(), p.toInt()); }},
            {"minWidth", [](Form* f, const Prop& p) { f->window()->setMinimumWidth(p.toInt()); }},
            {"maxWidth", [](Form* f, const Prop& p) { f->window()->setMaximumWidth(p.toInt()); }},
            {"minHeight", [](Form* f, const Prop& p) { f->window()->setMinimumHeight(p.toInt()); }},
            {"maxHeight", [](Form* f, const Prop& p) { f->window()->setMaximumHeight(p.toInt()); }},
            {"alwaysOnTop",
             [](Form* f, const Prop& p) {
                 // Only true sets the flag. A false value leaves the window flags as they were, so
                 // this key can never clear the hint.
                 if (p.toBool()) f->window()->setWindowFlag(Qt::WindowStaysOnTopHint, true);
             }},
            {"toolWindow",
             [](Form* f, const Prop& p) {
                 // As with alwaysOnTop, false is accepted but changes nothing.
                 if (p.toBool()) f->window()->setWindowFlag(Qt::Tool, true);
             }},
            {"position",
             [](Form* f, const Prop& p) {
                 // Both designed and default turn centring off. Only screencenter turns it on.
                 const QString t = p.word();
                 if (t == "screencenter")
                     f->setScreenCentered(true);
                 else if (t == "designed" || t == "default")
                     f->setScreenCentered(false);
                 else
                     p.fail(QString("position: \"%1\" is not designed or screenCenter").arg(p.v.scalar));
             }},
        });
        // Only the form being loaded: a form placed in another is a control there.
        form.applies = [](const FormLoader& l, Component* c) { return c == &l.form_; };
        // The group is moved into the table only after its applies test has been narrowed to the
        // loader's own form.
        groups.push_back(std::move(form));

        // Layout of a container's children.
        groups.push_back(kindProps<Container>({
            {"layout",
             [](Container* k, const Prop& p) {
                 const QString t = p.word();
                 // operator[] creates a default spec for k the first time any layout key names it.
                 // That lets layout, spacing, margin and columns come in any order and all update
                 // the same entry.
                 auto& spec = p.loader.specs_[k];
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
                     p.fail(QString("layout: \"%1\" is not none, grid, column, row or flow").arg(p.v.scalar));
             }},
            {"spacing",
             [](Container* k, const Prop& p) {
                 auto& spec = p.loader.specs_[k];
                 // A two-element list sets each direction: spacing: [4, 8] gives hspace 4 and
                 // vspace 8. Anything else is read as one number for both, so spacing: 6 gives 6
                 // and 6.
                 if (p.v.isList() && p.v.list.size() == 2) {
                     spec.hspace = p.toInt(p.v.list[0]);
                     spec.vspace = p.toInt(p.v.list[1]);
                 } else {
                     spec.hspace = spec.vspace = p.toInt();
                 }
             }},
            {"margin", [](Container* k, const Prop& p) { p.loader.specs_[k].margin = p.toInt(); }},
            {"caption", [](Container* k, const Prop& p) { k->setCaption(p.toText()); }},
        }));
        // A radio group's columns are its items' (below), not a layout's.
        PropGroup columns = kindProps<Container>({
            {"columns",
             [](Container* k, const Prop& p) { p.loader.specs_[k].columns = std::max(1, p.toInt()); }},
        });
        // Accepts containers other than radio groups. For a radio group, columns therefore reaches
        // only the RadioGroup setter below. For other containers, columns: 0 or a negative count
        // is stored as 1.
        columns.applies = [](const FormLoader&, Component* c) {
            return dynamic_cast<Container*>(c) && !dynamic_cast<RadioGroup*>(c);
        };
        groups.push_back(std::move(columns));

        // Every control: where it is placed and how it shows.
        groups.push_back(kindProps<Control>({
            {"left",
             [](Control* c, const Prop& p) {
                 // The placement flag records that the description gave left explicitly. This is
                 // kept apart from the value handed to the control, which may also hold a default.
                 p.loader.place_[c].left = true;
                 c->setLeft(p.toInt());
             }},
            {"top",
             [](Control* c, const Prop& p) {
                 p.loader.place_[c].top = true;
                 c->setTop(p.toInt());
             }},
            {"width",
             [](Control* c, const Prop& p) {
                 p.loader.place_[c].width = true;
                 c->setWidth(p.toInt());
             }},
            {"height",
             [](Control* c, const Prop& p) {
                 p.loader.place_[c].height = true;
                 c->setHeight(p.toInt());
             }},
            {"bounds",
             [](Control* c, const Prop& p) {
                 // Takes exactly four numbers. For example, bounds: [8, 16, 120, 24] sets left 8,
                 // top 16, width 120 and height 24 in one call.
                 if (!p.v.isList() || p.v.list.size() != 4)
                     p.fail("bounds: [left, top, width, height] expected");
                 Placement& pl = p.loader.place_[c];
                 // Marks all four edges as given, just as the four separate keys would.
                 pl.left = pl.top = pl.width = pl.height = true;
                 c->setBounds(p.toInt(p.v.list[0]), p.toInt(p.v.list[1]), p.toInt(p.v.list[2]),
                              p.toInt(p.v.list[3]));
             }},
            {"row", [](Control* c, const Prop& p) { p.loader.place_[c].row = p.toInt(); }},
            {"col", [](Control* c, const Prop& p) { p.loader.place_[c].col = p.toInt(); }},
            {"colSpan",
             [](Control* c, const Prop& p) { p.loader.place_[c].colSpan = std::max(1, p.toInt()); }},
            {"align", [](Control* c, const Prop& p) { c->setAlign(p.loader.toAlign(p.d, p.v)); }},
            {"hint", [](Control* c, const Prop& p) { c->setHint(p.toText()); }},
            {"showHint", [](Control* c, const Prop& p) { c->setShowHint(p.toBool()); }},
            {"enabled", [](Control* c, const Prop& p) { c->setEnabled(p.toBool()); }},
            {"visible", [](Control* c, const Prop& p) { c->setVisible(p.toBool()); }},
            {"font", [](Control* c, const Prop& p) { c->setFont(p.loader.toFont(p.d, p.v, c->Font())); }},
            {"color", [](Control* c, const Prop& p) { c->setColor(p.loader.toColor(p.d, p.v)); }},
            {"popupMenu",
             [](Control* c, const Prop& p) {
                 // A blank or empty menu name records nothing.
                 const QString menu = p.toText().trimmed();
                 // The reference is queued rather than looked up here. The entry keeps a pointer
                 // to p.d, so that description must still exist whenever popupRefs_ is read.
                 if (!menu.isEmpty()) p.loader.popupRefs_.push_back({&p.d, c, menu});
             }},
        }));
        // Tab order and tab stop apply only to components that are WinControls.
        groups.push_back(kindProps<WinControl>({
            {"tabOrder", [](WinControl* c, const Prop& p) { c->setTabOrder(p.toInt()); }},
            {"tabStop", [](WinControl* c, const Prop& p) { c->setTabStop(p.toBool()); }},
        }));

        // The kinds' own properties.
        groups.push_back(kindProps<Label>({
            {"caption", [](Label* x, const Prop& p) { x->setCaption(p.toText()); }},
            {"autoSize", [](Label* x, const Prop& p) { x->setAutoSize(p.toBool()); }},
            {"transparent", [](Label* x, const Prop& p) { x->setTransparent(p.toBool()); }},
            {"alignment",
             [](Label* x, const Prop& p) {
                 // Accepts only left, right or center. Any other word fails and quotes the raw
                 // scalar.
                 const QString t = p.word();
                 if (t == "left")
                     x->setAlignment(Alignment::Left);
                 else if (t == "right")
                     x->setAlignment(Alignment::Right);
                 else if (t == "center")
                     x->setAlignment(Alignment::Center);
                 else
                     p.fail(QString("alignment: \"%1\" is not left, right or center").arg(p.v.scalar));
             }},
        }));
        groups.push_back(kindProps<Panel>({
            {"autoSize", [](Panel* x, const Prop& p) { x->setAutoSize(p.toBool()); }},
        }));
        // MaskEdit adds only its mask here. Whether text and the other edit keys also reach a mask
        // edit depends on whether it is an Edit.
        groups.push_back(kindProps<MaskEdit>({
            {"editMask", [](MaskEdit* x, const Prop& p) { x->setEditMask(p.toText()); }},
        }));
        groups.push_back(kindProps<Edit>({
            {"text", [](Edit* x, const Prop& p) { x->setText(p.toText()); }},
            {"maxLength", [](Edit* x, const Prop& p) { x->setMaxLength(p.toInt()); }},
            {"readOnly", [](Edit* x, const Prop& p) { x->setReadOnly(p.toBool()); }},
            {"borderNone", [](Edit* x, const Prop& p) { x->setBorderNone(p.toBool()); }},
            {"autoSelect", [](Edit* x, const Prop& p) { x->setAutoSelect(p.toBool()); }},
        }));
        groups.push_back(kindProps<Memo>({
            {"text", [](Memo* x, const Prop& p) { x->setText(p.toText()); }},
            {"lines",
             [](Memo* x, const Prop& p) {
                 // The memo is cleared first, so lines replaces any lines already there instead of
                 // appending to them.
                 x->clear();
                 for (const QString& line : p.toList()) x->addLine(line);
             }},
            {"maxLength", [](Memo* x, const Prop& p) { x->setMaxLength(p.toInt()); }},
            {"readOnly", [](Memo* x, const Prop& p) { x->setReadOnly(p.toBool()); }},
            {"wordWrap", [](Memo* x, const Prop& p) { x->setWordWrap(p.toBool()); }},
            {"wantReturns", [](Memo* x, const Prop& p) { x->setWantReturns(p.toBool()); }},
        }));
        groups.push_back(kindProps<ComboBox>({
            {"style",
             [](ComboBox* x, const Prop& p) {
                 const QString t = p.word();
                 // Each style has two accepted spellings: editable or dropdown gives DropDown, and
                 // list or dropdownlist gives DropDownList.
                 if (t == "editable" || t == "dropdown")
                     x->setStyle(ComboBox::DropDown);
                 else if (t == "list" || t == "dropdownlist")
                     x->setStyle(ComboBox::DropDownList);
                 else
                     p.fail(QString("style: \"%1\" is not editable or list").arg(p.v.scalar));
             }},
            {"items", [](ComboBox* x, const Prop& p) { x->setItems(p.toList()); }},
            {"itemIndex", [](ComboBox* x, const Prop& p) { x->setItemIndex(p.toInt()); }},
            {"text", [](ComboBox* x, const Prop& p) { x->setText(p.toText()); }},
            {"maxLength", [](ComboBox* x, const Prop& p) { x->setMaxLength(p.toInt()); }},
        }));
        groups.push_back(kindProps<CheckBox>({
            {"caption", [](CheckBox* x, const Prop& p) { x->setCaption(p.toText()); }},
            {"checked", [](CheckBox* x, const Prop& p) { x->setChecked(p.toBool()); }},
        }));
        groups.push_back(kindProps<RadioButton>({
            {"caption", [](RadioButton* x, const Prop& p) { x->setCaption(p.toText()); }},
            {"checked", [](RadioButton* x, const Prop& p) { x->setChecked(p.toBool()); }},
        }));
        groups.push_back(kindProps<RadioGroup>({
            {"items", [](RadioGroup* x, const Prop& p) { x->setItems(p.toList()); }},
            {"itemIndex", [](RadioGroup* x, const Prop& p) { x->setItemIndex(p.toInt()); }},
            {"columns", [](RadioGroup* x, const Prop& p) { x->setColumns(p.toInt()); }},
        }));
        groups.push_back(kindProps<TabSheet>({
            {"tabVisible", [](TabSheet* x, const Prop& p) { x->setTabVisible(p.toBool()); }},
        }));
        groups.push_back(kindProps<PageControl>({
            {"activePage",
             [](PageControl* x, const Prop& p) {
                 // A value that parses as a whole number is taken as an index, so activePage: 1
                 // selects the second page.
                 bool isIndex = false;
                 int i = p.v.scalar.toInt(&isIndex);
                 // Otherwise the value is matched against page names. Every page is checked
                 // without stopping, so if names repeat, the last match wins.
                 if (!isIndex) {
                     i = -1;
                     for (int page = 0; page < x->PageCount(); ++page)
                         if (x->Pages(page)->Name() == p.v.scalar) i = page;
                 }
                 // A number outside 0 to PageCount - 1, or a name no page has, fails. This means
                 // the pages must already exist when this key is applied.
                 if (i < 0 || i >= x->PageCount()) p.fail(QString("activePage: no page %1").arg(p.v.scalar));
                 x->setActivePageIndex(i);
             }},
        }));
        groups.push_back(kindProps<TrackBar>({
            {"min", [](TrackBar* x, const Prop& p) { x->setMin(p.toInt()); }},
            {"max", [](TrackBar* x, const Prop& p) { x->setMax(p.toInt()); }},
            {"position", [](TrackBar* x, const Prop& p) { x->setPosition(p.toInt()); }},
            {"lineSize", [](TrackBar* x, const Prop& p) { x->setLineSize(p.toInt()); }},
            {"pageSize", [](TrackBar* x, const Prop& p) { x->setPageSize(p.toInt()); }},
            {"frequency", [](TrackBar* x, const Prop& p) { x->setFrequency(p.toInt()); }},
            {"tickMarks", [](TrackBar* x, const Prop& p) { x->setTickMarks(p.toBool()); }},
        }));
        groups.push_back(kindProps<ProgressBar>({
            {"min", [](ProgressBar* x, const Prop& p) { x->setMin(p.toInt()); }},
            {"max", [](ProgressBar* x, const Prop& p) { x->setMax(p.toInt()); }},
            {"position", [](ProgressBar* x, const Prop& p) { x->setPosition(p.toInt()); }},
            {"step", [](ProgressBar* x, const Prop& p) { x->setStep(p.toInt()); }},
            {"orientation",
             [](ProgressBar* x, const Prop& p) {
                 // Compares the raw scalar, not p.word(), so only these two exact spellings pass.
                 // vertical sets true and horizontal sets false.
                 if (p.v.scalar != "vertical" && p.v.scalar != "horizontal")
                     p.fail(QString("orientation: \"%1\" is not vertical or horizontal").arg(p.v.scalar));
                 x->setVertical(p.v.scalar == "vertical");
             }},
            {"smooth", [](ProgressBar* x, const Prop& p) { x->setSmooth(p.toBool()); }},
        }));
        groups.push_back(kindProps<StringGrid>({
            {"colCount", [](StringGrid* x, const Prop& p) { x->setColCount(p.toInt()); }},
            {"rowCount", [](StringGrid* x, const Prop& p) { x->setRowCount(p.toInt()); }},
            {"fixedRows", [](StringGrid* x, const Prop& p) { x->setFixedRows(p.toInt()); }},
            {"fixedCols", [](StringGrid* x, const Prop& p) { x->setFixedCols(p.toInt()); }},
            {"defaultColWidth", [](StringGrid* x, const Prop& p) { x->setDefaultColWidth(p.toInt()); }},
            {"defaultRowHeight", [](StringGrid* x, const Prop& p) { x->setDefaultRowHeight(p.toInt()); }},
            {"colWidths",
             [](StringGrid* x, const Prop& p) {
                 if (!p.v.isList()) p.fail("colWidths: a list of widths is expected");
                 // The limit is ColCount at the moment this key runs. With colCount: 5, colWidths:
                 // [40, 80] sets columns 0 and 1 and leaves columns 2 to 4 at their existing
                 // widths. Giving six widths fails.
                 if (int(p.v.list.size()) > x->ColCount())
                     p.fail(QString("colWidths: %1 widths for %2 columns")
                                .arg(p.v.list.size())
                                .arg(x->ColCount()));
                 for (size_t i = 0; i < p.v.list.size(); ++i) x->setColWidth(int(i), p.toInt(p.v.list[i]));
             }},
            {"editable", [](StringGrid* x, const Prop& p) { x->setEditable(p.toBool()); }},
            {"tabs", [](StringGrid* x, const Prop& p) { x->setTabsMoveCells(p.toBool()); }},
            {"scrollBars",
             [](StringGrid* x, const Prop& p) {
                 const QString t = p.word();
                 // Only none and both are accepted. both turns scroll bars on and none turns them
                 // off.
                 if (t != "none" && t != "both")
                     p.fail(QString("scrollBars: \"%1\" is not none or both").arg(p.v.scalar));
                 x->setScrollBars(t == "both");
             }},
            {"cells",
             [](StringGrid* x, const Prop& p) {
                 if (!p.v.isList()) p.fail("cells: a list of rows is expected");
                 // Each list entry is one row, and its index becomes the row number.
                 for (size_t r = 0; r < p.v.list.size(); ++r) {
                     // Each row is converted under this property's key, so rows may differ in
                     // length. setCell takes the column first: cells: [[a, b]] puts a in column 0
                     // and b in column 1 of row 0.
                     const QStringList row = p.loader.toList(p.d, p.key, p.v.list[r]);
                     for (int col = 0; col < row.size(); ++col) x->setCell(col, int(r), row[col]);
                 }
             }},
        }));
        groups.push_back(kindProps<Image>({
            {"picture", [](Image* x, const Prop& p) { x->setPicture(p.loader.toImage(p.d, p.v)); }},
            {"center", [](Image* x, const Prop& p) { x->setCenter(p.toBool()); }},
            {"stretch", [](Image* x, const Prop& p) { x->setStretch(p.toBool()); }},
        }));
        groups.push_back(kindProps<Button>({
            {"caption", [](Button* x, const Prop& p) { x->setCaption(p.toText()); }},
            {"modalResult",
             [](Button* x, const Prop& p) {
                 // The name table is built once and shared by every Button.
                 static const std::map<QString, ModalResult> names = {
                     {"none", ModalResult::None},     {"ok", ModalResult::OK},
                     {"cancel", ModalResult::Cancel}, {"abort", ModalResult::Abort},
                     {"retry", ModalResult::Retry},   {"ignore", ModalResult::Ignore},
                     {"yes", ModalResult::Yes},       {"no", ModalResult::No}};
                 auto it = names.find(p.word());
                 // A known word maps to its ModalResult value and any other value is read as a
                 // number. For example, ok gives ModalResult::OK as an int, and 7 gives 7.
                 x->setModalResult(it != names.end() ? static_cast<int>(it->second) : p.toInt());
             }},
        }));
        groups.push_back(kindProps<Timer>({
            {"enabled", [](Timer* x, const Prop& p) { x->setEnabled(p.toBool()); }},
            {"interval", [](Timer* x, const Prop& p) { x->setInterval(p.toInt()); }},
        }));
        groups.push_back(kindProps<MenuItem>({
            {"caption", [](MenuItem* x, const Prop& p) { x->setCaption(p.toText()); }},
            {"enabled", [](MenuItem* x, const Prop& p) { x->setEnabled(p.toBool()); }},
            {"visible", [](MenuItem* x, const Prop& p) { x->setVisible(p.toBool()); }},
            {"checked", [](MenuItem* x, const Prop& p) { x->setChecked(p.toBool()); }},
            {"helpContext", [](MenuItem* x, const Prop& p) { x->setHelpContext(p.toInt()); }},
            {"hint", [](MenuItem* x, const Prop& p) { x->setHint(p.toText()); }},
        }));
        groups.push_back(kindProps<ToolBar>({
            {"indent", [](ToolBar* x, const Prop& p) { x->setIndent(p.toInt()); }},
            {"images",
             [](ToolBar* x, const Prop& p) {
                 if (!p.v.isList()) p.fail("images: a list of pictures is expected");
                 std::vector<QImage> images;
                 // Every picture is converted before any is handed over, and then the toolbar
                 // receives the whole list in one call.
                 for (const auto& item : p.v.list) images.push_back(p.loader.toImage(p.d, item));
                 x->setImages(images);
             }},
        }));
        groups.push_back(kindProps<ToolButton>({
            {"imageIndex", [](ToolButton* x, const Prop& p) { x->setImageIndex(p.toInt()); }},
            {"separator", [](ToolButton* x, const Prop& p) { x->setSeparator(p.toBool()); }},
        }));
        groups.push_back(kindProps<StatusBar>({
            {"panels",
             [](StatusBar* x, const Prop& p) {
                 if (!p.v.isList()) p.fail("panels: a list of {text, width} is expected");
                 // The panel count is set first, to the list's length, so the indices used below
                 // address existing panels.
                 x->setPanelCount(int(p.v.list.size()));
                 for (size_t i = 0; i < p.v.list.size(); ++i) {
                     const DescValue& panel = p.v.list[i];
                     // A plain scalar is the panel's text, taken as written, and its width is left
                     // unset.
                     if (panel.isScalar()) {
                         x->setPanelText(int(i), panel.scalar);
                         continue;
                     }
                     // A map may give text, width or both. For example, {text: Line, width: 80}
                     // sets both. Values are converted under the keys panels.text and
                     // panels.width, and any other key fails.
                     if (!panel.isMap()) p.fail("panels: each panel is {text, width}");
                     for (const auto& [pk, pv] : panel.map) {
                         if (pk == "text")
                             x->setPanelText(int(i), p.loader.toText(p.d, "panels.text", pv));
                         else if (pk == "width")
                             x->setPanelWidth(int(i), p.loader.toInt(p.d, "panels.width", pv));
                         else
                             p.fail(QString("panels: unknown key %1").arg(pk));
                     }
                 }
             }},
        }));
        // The groups are returned in the order they were pushed. That order is the order in which
        // they are tried.
        return groups;
    }();
    return table;
}

}  // namespace platform
