#pragma once
// Form descriptions: the parsed tree of a form's components, read from YAML.
//
// A description is a YAML map. Its top-level keys are the form's own properties plus
// `children`, the form's components in creation order:
//
//   class: TForm2                 # the form class the description belongs to
//   caption: "About..."
//   style: dialog                 # normal | mdiframe | mdichild | dialog
//   size: [405, 369]              # client width, height (or width: / height:)
//   hint: Click To Close          # also: showHint, font, color, left, top, minWidth,
//   showHint: true                #   maxWidth, minHeight, maxHeight, alwaysOnTop, layout,
//                                 #   toolWindow (a tool window's thin title bar),
//                                 #   position (designed | screenCenter)
//   OnClick: CloseAbout           # form events: OnCreate OnShow OnDestroy OnResize OnClick
//   children:
//     - Image Image1: {align: left, width: 401, height: 160, OnClick: CloseAbout}
//     - Memo Memo1:
//         align: bottom
//         height: 209
//         font: {name: MS Sans Serif, height: -15, bold: true}
//         OnClick: CloseAbout
//
// Each component is a one-entry map "<Kind> <Name>: {properties}" (the name may be left
// out for components no code refers to, such as tool bar separators); the long form
// `{kind: Label, name: Label1, ...}` is accepted too. Properties, by kind where it matters:
//
//   every component   tag; id (a name for the overrides of other descriptions only: no
//                     code refers to it, and it is never bound to a member)
//   controls          caption, hint, showHint, enabled, visible, font {name, size | height,
//                     bold, italic, underline}, color (clBtnFace, clWhite, white, #rrggbb),
//                     align (none | top | bottom | left | right | client),
//                     left, top, width, height, bounds: [l, t, w, h],
//                     row, col, colSpan (grid placement), tabOrder, tabStop,
//                     popupMenu (the name of a PopupMenu of the same description; it
//                     opens on a right click)
//   Label             caption, alignment (left | right | center), autoSize, transparent
//   Edit, MaskEdit    text, maxLength, readOnly, borderNone, autoSelect; editMask (MaskEdit)
//   Memo              text, lines: [...], maxLength, readOnly, wordWrap, wantReturns
//   ComboBox          items: [...], itemIndex, text, maxLength, style (editable | list)
//   CheckBox, RadioButton   caption, checked
//   RadioGroup        caption, items, itemIndex, columns
//   GroupBox, Panel, TabSheet   caption; autoSize (Panel: as high as its content);
//                     tabVisible (TabSheet)
//   ScrollBox         (a container that scrolls over children larger than itself)
//   TrackBar, ProgressBar   min, max, position; step (ProgressBar); lineSize, pageSize
//                           orientation: vertical | horizontal, smooth (ProgressBar)
//                     (the steps of the arrow and page keys), frequency (ticks), tickMarks
//                     (TrackBar)
//   StringGrid        colCount, rowCount, fixedRows, fixedCols, defaultColWidth,
//                     defaultRowHeight, editable, colWidths: [col 0 width, col 1 width, ...]
//                     (after defaultColWidth, which sets every column), cells: [[row 0
//                     texts...], [row 1 texts...]]
//   PageControl       activePage (index or sheet name); its children are TabSheets
//   Image             picture (resource or file path), center, stretch
//   Button            caption, modalResult (ok | cancel | abort | retry | ignore | yes | no | n)
//   Timer             enabled, interval
//   MainMenu, PopupMenu   children: MenuItems
//   MenuItem          caption ("-" is a separator), enabled, visible, checked, helpContext,
//                     children: MenuItems
//   ToolBar           images: [paths], indent; children: ToolButtons (placed by the bar)
//   ToolButton        imageIndex, separator, hint
//   StatusBar         panels: [{text, width}, ...]
//
// Events are properties whose name starts with "On" and whose value is the name of a
// handler the form class publishes (Form::publish) with the event's own signature:
// OnClick, OnDblClick, OnMouseDown, OnEnter, OnExit, OnKeyPress, OnKeyDown, OnKeyUp,
// OnChange, OnChanging (page control), OnTimer, OnSelectCell, OnSetEditText (grid),
// OnResize (status bar, tab sheet and form), OnShow (tab sheet and form), OnPopup (popup
// menu), OnCreate, OnDestroy (form). Events are bound
// after every property is set, so setting texts, items and states in the description
// raises nothing.
//
// Picture paths are relative to the description's own file unless absolute or ":/...".
//
// Geometry: a control with explicit left/top keeps them. A container may instead place
// its children itself with `layout`:
//   layout: grid          children carry row/col (and colSpan); a child without them takes
//                         the next cell in reading order (`columns: n`, default 2)
//   layout: column        children stacked top to bottom
//   layout: row           children side by side
//   layout: flow          side by side, wrapping at the container's width (group boxes on
//                         a page)
// with `spacing: [h, v]` (default [8, 4]) and `margin: n` (default 8; a group box adds
// room for its caption). In a grid, each column is as wide as its widest control and
// each control sits vertically centred in its row. Children without explicit width/height take
// their kind's natural size (labels and check boxes fit their caption); containers
// without explicit size fit their children. Controls with `align` are docked as usual
// (top and bottom first, then left and right, then client) and follow the parent's size.
//
// Overrides: a description may start from another one:
//
//   base: TChild_Cedar.yaml       # relative to this file, or a ":/" resource path
//   caption: Other caption         # the form's own properties may be changed directly
//   remove: [Label9, CheckBox4]   # removes the controls with everything inside them
//   rename:                       # gives controls other names (~: no name)
//     Label9: Label367
//     Panel15: ~
//   replace:                      # puts a new control in the old one's place
//     Label7: {Edit Edit7: {width: 80}}
//   add:                          # inserts controls under a parent (default: the form)
//     - parent: GroupBox3
//       after: Label12            # or before: <name>, or index: <n>; default: at the end
//       children:
//         - Label Label99: {caption: "Zero", row: 3, col: 0}
//   change:                       # sets (or, with ~, drops) properties of named controls
//     Label5: {caption: "SP1", tag: 11}
//     ComboBox3: {items: [Off, On], OnChange: ~}
//
// A base may itself start from a base (a family's window changing the series window, each
// model's form changing the family's window in turn): the descriptions apply from the first base
// up, each one's steps to the result of those below it, and each `base` path is resolved
// relative to the description that names it.
//
// The steps apply in that order: remove, rename, replace, add, change. Overrides find a
// control by its name or by its id, so a control that has no name can be changed, removed,
// renamed (given a name), added to or added beside through its id. An override naming an
// unknown control, and a name or id that occurs twice in the merged tree, are errors that
// name the control and the file and line.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

// A value of the description: a text, a list or a map (keys kept in document order).
struct DescValue {
    enum class Type { Null, Scalar, List, Map };
    Type type = Type::Null;
    QString scalar;
    std::vector<DescValue> list;
    std::vector<std::pair<QString, DescValue>> map;
    int line = 0;  // 1-based line in the source, 0 when unknown

    // Declared, not implicit: a map holds pairs of this type, which clang's library can
    // instantiate only while the type's own default constructor is already declared.
    DescValue() = default;

    static DescValue text(const QString& s) {
        DescValue v;
        v.type = Type::Scalar;
        v.scalar = s;
        return v;
    }
    bool isNull() const { return type == Type::Null; }
    bool isScalar() const { return type == Type::Scalar; }
    bool isList() const { return type == Type::List; }
    bool isMap() const { return type == Type::Map; }
    // The value under key in a map (null when absent).
    const DescValue* find(const QString& key) const;
};

// One component of the tree.
struct ControlDesc {
    QString kind;
    QString name;                                      // empty for unnamed components
    QString id;                                        // the overrides' handle (never bound)
    std::vector<std::pair<QString, DescValue>> props;  // in document order
    std::vector<ControlDesc> children;
    QString origin;  // "file:line", for messages

    const DescValue* prop(const QString& key) const;
    // Sets (replaces) a property; a null value removes it.
    void setProp(const QString& key, const DescValue& value);
    // Whether the component has this name or id.
    bool is(const QString& name) const;
    // The component with this name or id in this subtree (this one included), or null.
    ControlDesc* find(const QString& name);
    const ControlDesc* find(const QString& name) const;
    // The parent of the component with this name or id within this subtree, or null.
    ControlDesc* parentOf(const QString& name);
    // A label for messages: the name, or "<unnamed Kind>".
    QString label() const;
};

// A whole description: the form is the root (kind "Form", name = class name).
struct FormDescription {
    ControlDesc root;
    QString source;  // the file it was read from
    const QString& className() const { return root.name; }
    ControlDesc* find(const QString& name) { return root.find(name); }
    const ControlDesc* find(const QString& name) const { return root.find(name); }
};

// Reads a description's text; `base` names are resolved by `loadText` (given the base
// path as written and the including source name, returns the base's text and its source
// name). Throws platform::Error naming the source and the control at fault.
using DescTextLoader = std::function<std::pair<QString, QString>(const QString& base, const QString& from)>;
FormDescription parseFormDescription(const QString& yaml, const QString& sourceName,
                                     const DescTextLoader& loadText = {});

// Reads a description from a resource (":/...") or file path, resolving `base` paths
// relative to the including file.
FormDescription loadFormDescription(const QString& path);

// Applies one override document (already parsed) to a description.
void applyOverrides(FormDescription& description, const DescValue& overrides, const QString& sourceName);

// Throws when a name occurs twice in the tree.
void checkUniqueNames(const FormDescription& description);

}  // namespace platform
