#pragma once
// Controls of the configuration windows, on Qt widgets. Each control keeps its own
// Enabled and Visible flags (read back as set, whatever its parent's state), its Tag,
// and events as std::function members. The event rules the windows depend on:
//  - RadioGroup::setItemIndex from code raises OnClick at once;
//  - CheckBox::setChecked from code raises OnClick only when the state changes;
//  - ComboBox::setItemIndex / setText from code raises no OnChange;
//  - a user's change (click, selection, typing) raises the event.
// Focus is tracked by the owning Form (see form.h): the control losing the focus gets
// its OnExit synchronously when the focus moves on; hiding, moving or re-parenting the
// focused control raises no OnExit.
// Captions treat "&&" as a literal "&" and a single "&" as a mnemonic marker.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QLabel;
class QTabBar;
class QStackedWidget;
class QTableView;
class QRadioButton;
class QMenuBar;

namespace platform {

class Component;
class Control;
class Container;
class Form;
class WinControl;

// What a control needs of the form it sits on: the focus the form keeps, and the end of its
// modal run. The form implements it; the controls reach their form only through it.
class FormSite {
  public:
    virtual WinControl* ActiveControl() const = 0;
    virtual bool setActiveControl(WinControl* c) = 0;
    virtual void dropFocus(WinControl* c) = 0;
    virtual void setModalResult(int r) = 0;

  protected:
    ~FormSite() = default;
};
class MainMenu;
class RepaintLimiter;
class PopupMenu;

using NotifyEvent = std::function<void(Component* sender)>;
// key is the character typed; setting it to 0 discards the key.
using KeyPressEvent = std::function<void(Component* sender, char& key)>;
// key is a virtual key code (Key enum below); setting it to 0 discards the key.
using KeyEvent = std::function<void(Component* sender, unsigned short& key, unsigned shift)>;
enum class MouseButton { Left, Right, Middle };
using MouseEvent = std::function<void(Component* sender, MouseButton button, unsigned shift, int x, int y)>;
// A grid's move to (col, row); setting canSelect to false keeps the current cell.
using SelectCellEvent = std::function<void(Component* sender, int col, int row, bool& canSelect)>;

// Virtual key codes used by the handlers.
namespace Key {
constexpr unsigned short Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Escape = 27,
                         Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
                         Right = 39, Down = 40, Insert = 45, Delete = 46, F1 = 112;
}
// Shift state bits.
namespace Shift {
constexpr unsigned Shift = 1, Alt = 2, Ctrl = 4;
}

// While a scope lives, the window is showing what the meter sent (a reply, a line of a
// configuration file). Code that then sets the text or item of the edit or combo the user is
// editing (it has the focus and differs from what it held when it got the focus) leaves what
// the user typed: leaving the control writes the user's value, not the meter's. A control
// that has the focus but is as it was when it got it takes the new value, which becomes the
// value it had at the focus: passing on from it writes nothing. Scopes nest.
class KeepUserEdits {
  public:
    KeepUserEdits();
    ~KeepUserEdits();
    KeepUserEdits(const KeepUserEdits&) = delete;
    KeepUserEdits& operator=(const KeepUserEdits&) = delete;
    static bool active();
};

enum class Align { None, Top, Bottom, Left, Right, Client };
enum class Alignment { Left, Right, Center };

// Base of everything a form description can name: controls and non-visual components.
class Component {
  public:
    virtual ~Component();
    const QString& Name() const { return name_; }
    void setName(const QString& n) { name_ = n; }
    int Tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    Component* Owner() const { return owner_; }
    virtual QString kind() const = 0;  // the description's kind name, e.g. "Label"

  protected:
    explicit Component(Component* owner = nullptr) : owner_(owner) {}

  private:
    QString name_;
    int tag_ = 0;
    Component* owner_ = nullptr;
};

// A visible control on a Qt widget.
class Control : public Component {
  public:
    ~Control() override;
    QWidget* widget() const { return widget_; }

    Container* Parent() const { return parent_; }
    virtual void setParent(Container* parent);  // re-parents the widget; keeps geometry

    bool Enabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool Visible() const { return visible_; }
    virtual void setVisible(bool v);
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }
    // Visible here and in every parent up to the form.
    bool Showing() const;
    // Enabled here and in every parent up to the form: what a user can act on.
    bool EnabledToForm() const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void setBounds(int left, int top, int width, int height);

    Align getAlign() const { return align_; }
    void setAlign(Align a);

    QString Hint() const { return hint_; }
    void setHint(const QString& h);
    bool ShowHint() const { return showHint_; }
    void setShowHint(bool s);

    QFont Font() const;
    void setFont(const QFont& f);
    QColor Color() const;
    void setColor(const QColor& c);

    // The form this control lives on, or null (defined with the form).
    Form* form() const;
    // The same form, as much of it as a control needs.
    FormSite* site() const;
    // The control a widget belongs to (its own widget, a container's client widget or a
    // widget the control watches), or null for a widget no control carries.
    static Control* ofWidget(const QWidget* widget);

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    MouseEvent OnMouseDown;

    // Simulates what a user's action raises, for tests and for the widget signals.
    virtual void Click();
    void DblClick();
    void MouseDown(MouseButton button, unsigned shift, int x, int y);

    // The menu a right click on the control opens (null: none).
    PopupMenu* getPopupMenu() const { return popupMenu_; }
    void setPopupMenu(PopupMenu* m) { popupMenu_ = m; }

  protected:
    Control(Component* owner, QWidget* widget);
    QWidget* widget_ = nullptr;
    // Called after the control's size or position changed (by code or by the window).
    virtual void boundsChanged() {}
    // Called after the widget's font changed (its own or one inherited from a parent).
    virtual void fontChanged() {}
    // Puts the hint on the widget as its tool tip when hints are shown here or in a parent.
    void applyHint();
    // Widgets without a click signal of their own (labels, panels, images, memos, forms)
    // turn a press and release of the left button inside them into Click. The click is
    // raised only by the innermost enabled control under the mouse: a disabled control
    // raises none and leaves the click to the control around it (a click on a disabled
    // control of a form is the form's click); the controls around an enabled one raise none.
    // Buttons of every kind keep the click even when disabled (Qt's buttons take it) and
    // raise nothing.
    bool clicksFromMouse_ = false;

  private:
    friend class ControlEvents;
    friend class Container;
    Container* parent_ = nullptr;
    bool enabled_ = true;
    bool visible_ = true;
    Align align_ = Align::None;
    QString hint_;
    bool showHint_ = false;
    QColor color_;
    PopupMenu* popupMenu_ = nullptr;
    QPointer<QWidget> guard_;
    bool pressed_ = false;  // left button went down on the widget
    void moved(bool realignParent);
    void dropFocusWithin();
};

// A control that can hold the focus and take keys.
class WinControl : public Control {
  public:
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    KeyPressEvent OnKeyPress;
    KeyEvent OnKeyDown;
    KeyEvent OnKeyUp;

    bool TabStop() const { return tabStop_; }
    void setTabStop(bool t) { tabStop_ = t; }
    int TabOrder() const { return tabOrder_; }
    void setTabOrder(int t) { tabOrder_ = t; }

    bool Focused() const;
    bool CanFocus() const;  // showing and enabled up to the form
    void SetFocus();        // through the form's focus tracking

    // The focus arrives or leaves: the control's own reaction (an edit selects its text),
    // then OnEnter / OnExit. The form's focus tracking calls these.
    virtual void DoEnter();
    virtual void DoExit();

    // Feeds a key as a user would type it: OnKeyDown, then (unless discarded) OnKeyPress,
    // then (unless discarded) the control's own handling of the character; OnKeyUp last.
    // ch is 0 for keys without a character (Delete, the arrows).
    virtual void typeKey(unsigned short key, char ch, unsigned shift = 0);
    // Types each character of text in turn.
    void typeText(const QString& text);

  protected:
    using Control::Control;
    // The control's own handling of a character that passed OnKeyPress (ch 0: a key
    // without a character, such as Delete).
    virtual void acceptChar(char ch, unsigned short key, unsigned shift);
    // True for controls whose text the layer edits itself: real key presses with a
    // character then take the same road as typeKey instead of Qt's own handling.
    virtual bool ownsChars() const { return false; }
    // The control's own reaction to receiving the focus (before OnEnter).
    virtual void entered() {}
    // Runs OnKeyDown and OnKeyPress; false when one of them discarded the key.
    bool runKeyHandlers(unsigned short& key, char& ch, unsigned shift);
    // Installs the key, mouse and focus handling on a further widget of this control (an
    // inner line edit, a viewport).
    void watch(QWidget* w);

  private:
    friend class ControlEvents;
    bool tabStop_ = true;
    int tabOrder_ = 0;
};

// A control that holds others (panels, group boxes, tab sheets, forms).
class Container : public WinControl {
  public:
    ~Container() override;
    const std::vector<Control*>& Controls() const { return children_; }
    // The widget that child widgets are placed in.
    virtual QWidget* clientWidget() const { return widget_; }
    QString Caption() const;
    void setCaption(const QString& c);
    // Docks the children that have an Align within the client widget (top and bottom
    // first, then left and right, then client). Runs again when the client widget resizes.
    void realign();

  protected:
    using WinControl::WinControl;
    virtual void captionChanged() {}
    // A child control was added or removed.
    virtual void childrenChanged() {}
    // A child moved, resized, showed or hid.
    virtual void childBoundsChanged(Control*) {}
    QString caption_;

  private:
    friend class Control;
    void watchClient();
    std::vector<Control*> children_;
    bool watchingClient_ = false;
    bool aligning_ = false;
};

class Label : public Control {
  public:
    explicit Label(Component* owner = nullptr);
    QString kind() const override { return "Label"; }
    QString Caption() const { return caption_; }
    void setCaption(const QString& c);
    Alignment getAlignment() const { return alignment_; }
    void setAlignment(Alignment a);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool t);

  protected:
    void fontChanged() override;

  private:
    void adjustSize();
    QString caption_;
    Alignment alignment_ = Alignment::Left;
    bool autoSize_ = true;
    bool transparent_ = true;
};

class Edit : public WinControl {
  public:
    explicit Edit(Component* owner = nullptr);
    QString kind() const override { return "Edit"; }
    QString Text() const;
    void setText(const QString& t);  // raises OnChange, as a typed change would
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int m);
    int SelStart() const;
    void setSelStart(int s);
    int SelLength() const;
    void setSelLength(int l);
    void SelectAll();
    bool ReadOnly() const;
    void setReadOnly(bool r);
    bool BorderNone() const;
    void setBorderNone(bool b);
    // Selects the whole text when the edit receives the focus (default on).
    bool AutoSelect() const { return autoSelect_; }
    void setAutoSelect(bool a) { autoSelect_ = a; }
    // The user changed the text (typing, a paste, a cut) since the edit last got the focus,
    // and it now differs from the text it had then: a text changed and put back is not
    // modified, nor is a text set from code. A handler of leaving the edit writes only then.
    // Code may set the flag, as when it stands in for the user's typing.
    bool Modified() const { return modified_ && (!focusText_ || Text() != *focusText_); }
    void setModified(bool m) { modified_ = m; }
    NotifyEvent OnChange;

  protected:
    Edit(Component* owner, QWidget* w);
    void acceptChar(char ch, unsigned short key, unsigned shift) override;
    bool ownsChars() const override { return true; }
    // Replaces the text from code or typing, leaves the caret at cursor, raises OnChange
    // when the text changed.
    void changeText(const QString& text, int cursor);
    // The same for the user's typing: the edit is then Modified.
    void typedText(const QString& text, int cursor);
    void entered() override;
    int maxLength_ = 0;
    bool autoSelect_ = true;
    bool modified_ = false;
    std::optional<QString> focusText_;  // the text when the edit last got the focus
};

// An edit with an input mask (the delay-time editor: "!0:00:00.0;1;").
class MaskEdit : public Edit {
  public:
    explicit MaskEdit(Component* owner = nullptr);
    QString kind() const override { return "MaskEdit"; }
    QString EditMask() const { return mask_; }
    void setEditMask(const QString& m);

  protected:
    void acceptChar(char ch, unsigned short key, unsigned shift) override;

  private:
    QString mask_;
};

class Memo : public WinControl {
  public:
    explicit Memo(Component* owner = nullptr);
    QString kind() const override { return "Memo"; }
    QString Text() const;  // lines joined by CR LF
    void setText(const QString& t);
    QStringList Lines() const;
    void addLine(const QString& line);
    void clear();
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int m) { maxLength_ = m; }
    bool WantReturns() const { return wantReturns_; }
    void setWantReturns(bool w) { wantReturns_ = w; }
    bool WordWrap() const;
    void setWordWrap(bool w);
    bool ReadOnly() const;
    void setReadOnly(bool r);
    NotifyEvent OnChange;
    // Raised after OnChange when the user changed the text (typing, or the widget's own
    // editing: paste, cut, undo), never for a text set or added from code.
    NotifyEvent OnUserChange;

  protected:
    void acceptChar(char ch, unsigned short key, unsigned shift) override;
    bool ownsChars() const override { return true; }

  private:
    int textLength() const;  // line breaks count two characters, as in Text()
    void userChanged();
    void changed();
    int maxLength_ = 0;
    bool wantReturns_ = true;
    bool silent_ = false;  // the text is being changed by the layer, which raises OnChange itself
};

class ComboBox : public WinControl {
  public:
    enum Style { DropDown, DropDownList };  // editable, or list only
    explicit ComboBox(Component* owner = nullptr);
    QString kind() const override { return "ComboBox"; }
    Style getStyle() const { return style_; }
    void setStyle(Style s);
    QStringList Items() const;
    void setItems(const QStringList& items);  // keeps the item index when still in range
    void setItem(int index, const QString& text);
    void addItem(const QString& text);
    int ItemCount() const;
    int ItemIndex() const;
    void setItemIndex(int i);  // no OnChange (see KeepUserEdits)
    QString Text() const;
    void setText(const QString& t);  // no OnChange; selects the matching item, if any (see KeepUserEdits)
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int m);
    // The caret and the selection of an editable combo's text: SelStart is the selection's
    // start, or the caret's position when nothing is selected. A list-only combo has no
    // caret (0, 0; setSelection does nothing).
    int SelStart() const;
    int SelLength() const;
    // Selects length characters from start, both kept within the text; no OnChange.
    void setSelection(int start, int length);
    NotifyEvent OnChange;
    // A user's choice of an item: sets it and raises OnChange.
    void userSelect(int index);
    // A user's typing of a whole text in an editable combo: raises OnChange.
    void userType(const QString& text);
    // The user changed the text or chose an item (typing, a choice from the list, userSelect,
    // userType) since the combo last got the focus, and its text or item now differs from
    // the one it had then: a change put back does not count, nor do text and items set from
    // code. A handler of leaving the combo writes only then.
    bool Modified() const;

  protected:
    void acceptChar(char ch, unsigned short key, unsigned shift) override;
    bool ownsChars() const override { return true; }
    void entered() override;

  private:
    void applyTypingLimit();
    int findExact(const QString& text) const;
    void showIndex(int i);
    void hookLineEdit();
    // Whether a change from code keeps the user's edit instead (and the value at the focus
    // follows a change that is made).
    bool keepsUserEdit();
    void applyIndex(int i);
    Style style_ = DropDown;
    int maxLength_ = 0;
    int itemIndex_ = -1;
    bool modified_ = false;
    struct FocusValue {
        QString text;
        int index;
    };
    std::optional<FocusValue> focusValue_;  // text and item when the combo last got the focus
};

class CheckBox : public WinControl {
  public:
    explicit CheckBox(Component* owner = nullptr);
    QString kind() const override { return "CheckBox"; }
    QString Caption() const;
    void setCaption(const QString& c);
    bool Checked() const { return checked_; }
    void setChecked(bool c);  // OnClick only when the state changes
    void Click() override;    // a user's click: toggles and raises OnClick

  private:
    void show();
    bool checked_ = false;
};

class RadioButton : public WinControl {
  public:
    explicit RadioButton(Component* owner = nullptr);
    QString kind() const override { return "RadioButton"; }
    QString Caption() const;
    void setCaption(const QString& c);
    bool Checked() const { return checked_; }
    void setChecked(bool c);  // checking unchecks the siblings; OnClick when it becomes checked
    void Click() override;

  private:
    void show();
    bool checked_ = false;
};

class RadioGroup : public Container {
  public:
    explicit RadioGroup(Component* owner = nullptr);
    QString kind() const override { return "RadioGroup"; }
    QStringList Items() const { return items_; }
    void setItems(const QStringList& items);
    int ItemIndex() const { return itemIndex_; }
    void setItemIndex(int i);  // raises OnClick at once, from code as from a user
    int Columns() const { return columns_; }
    void setColumns(int c);
    void userSelect(int i) { setItemIndex(i); }

  protected:
    void captionChanged() override;

  private:
    void rebuild();
    void showIndex();
    QStringList items_;
    int itemIndex_ = -1;
    int columns_ = 1;
    std::vector<QRadioButton*> buttons_;
};

class GroupBox : public Container {
  public:
    explicit GroupBox(Component* owner = nullptr);
    QString kind() const override { return "GroupBox"; }

  protected:
    void captionChanged() override;
};

class Panel : public Container {
  public:
    explicit Panel(Component* owner = nullptr);
    QString kind() const override { return "Panel"; }
    // Sized to its content: the height follows the lowest child.
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool a);

  protected:
    void captionChanged() override;
    void childrenChanged() override;
    void boundsChanged() override;
    void childBoundsChanged(Control*) override;

  private:
    void fitContent();
    QLabel* captionLabel_ = nullptr;
    bool autoSize_ = false;
};

// A container whose children may extend beyond its size; scroll bars show the rest.
class ScrollBox : public Container {
  public:
    explicit ScrollBox(Component* owner = nullptr);
    QString kind() const override { return "ScrollBox"; }
    QWidget* clientWidget() const override { return content_; }
    int VertScrollPosition() const;
    void setVertScrollPosition(int y);
    int HorzScrollPosition() const;
    void setHorzScrollPosition(int x);

  protected:
    void childrenChanged() override { fitContent(); }
    void childBoundsChanged(Control*) override { fitContent(); }
    void boundsChanged() override { fitContent(); }

  private:
    void fitContent();
    // The part of the content the box shows. Qt lays a scroll area out only once it is
    // shown, so this is worked out from the box's own size: the frame and the scroll bars
    // the content needs take their room.
    QSize viewSize() const;
    QWidget* content_ = nullptr;
};

class TrackBar : public WinControl {
  public:
    explicit TrackBar(Component* owner = nullptr);
    QString kind() const override { return "TrackBar"; }
    int Min() const;
    int Max() const;
    void setMin(int m);
    void setMax(int m);
    int Position() const;
    void setPosition(int p);  // raises OnChange when the position changes, as a user's move would
    // The step of the arrow keys and of Page Up / Page Down.
    int LineSize() const;
    void setLineSize(int s);
    int PageSize() const;
    void setPageSize(int s);
    // The distance between tick marks, and whether the bar shows them at all.
    int Frequency() const;
    void setFrequency(int f);
    bool TickMarks() const;
    void setTickMarks(bool shown);
    NotifyEvent OnChange;

  protected:
    // The keys move the bar as they do on the widget: Right / Up by LineSize up, Left / Down
    // down, Page Up by PageSize up, Page Down down, Home and End to the ends; each move
    // raises OnChange.
    void acceptChar(char ch, unsigned short key, unsigned shift) override;

  private:
    int position_ = 0;
};

class ProgressBar : public Control {
  public:
    explicit ProgressBar(Component* owner = nullptr);
    QString kind() const override { return "ProgressBar"; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int Step() const { return step_; }
    void setMin(int m);
    void setMax(int m);
    void setPosition(int p);  // kept within Min..Max
    void setStep(int s) { step_ = s; }
    void StepIt();  // Position + Step, starting again at Min past Max
    // A vertical bar fills from the bottom up; a smooth one is one solid block.
    bool Vertical() const { return vertical_; }
    void setVertical(bool v);
    bool Smooth() const { return smooth_; }
    void setSmooth(bool s) { smooth_ = s; }

  private:
    void apply();
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
    bool vertical_ = false, smooth_ = false;
    RepaintLimiter* limiter_ = nullptr;  // the widget's child
};

// A grid of text cells. Cells are kept by (column, row) whatever the row count, so cutting
// rows and adding them again brings the old texts back, as the register image expects.
class StringGrid : public WinControl {
  public:
    explicit StringGrid(Component* owner = nullptr);
    QString kind() const override { return "StringGrid"; }
    int ColCount() const { return colCount_; }
    void setColCount(int c);
    int RowCount() const { return rowCount_; }
    void setRowCount(int r);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int r);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int c);
    int DefaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int w);  // every column takes the new width
    // One column's width; columns added later start at DefaultColWidth. A column out of
    // range is an Error.
    int ColWidths(int col) const;
    void setColWidth(int col, int w);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int h);
    // The first row shown under the fixed rows (scrolls the grid).
    int TopRow() const;
    void setTopRow(int r);
    QString Cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Moving the current cell raises OnSelectCell, which may refuse the move.
    void setCol(int c);
    void setRow(int r);
    bool selectCell(int col, int row);  // both at once; false when refused or out of range
    // The cell under a point of the grid's client area (col, row; -1 when outside).
    std::pair<int, int> MouseToCell(int x, int y) const;
    bool Editable() const { return editable_; }
    void setEditable(bool e);
    // Whether the grid shows scroll bars of its own where its cells do not fit (default
    // on); a grid without them shows what fits and leaves scrolling to its container.
    bool ScrollBars() const { return scrollBars_; }
    void setScrollBars(bool s);
    // Tab and Shift+Tab move between the grid's cells in reading order (default off); from
    // the last cell (or back from the first) they move on to the next control.
    bool TabsMoveCells() const { return tabsMoveCells_; }
    void setTabsMoveCells(bool t) { tabsMoveCells_ = t; }
    // A Tab in the grid: selects the next cell (the previous one backwards) and returns true,
    // also when OnSelectCell refuses the move; false when there is no such cell or Tab does
    // not move between cells here (the focus then moves on).
    bool tabToNextCell(bool forward);
    SelectCellEvent OnSelectCell;
    // Raised after the user edited a cell's text.
    std::function<void(Component* sender, int col, int row, const QString& value)> OnSetEditText;
    // A user's edit of a cell: stores the text and raises OnSetEditText.
    void userEdit(int col, int row, const QString& text);
    QTableView* view() const { return view_; }

  protected:
    // Typing into an editable grid edits the current cell.
    void acceptChar(char ch, unsigned short key, unsigned shift) override;

  private:
    friend class GridModel;
    void refresh();
    void showCurrent();
    int colCount_ = 5, rowCount_ = 5, fixedRows_ = 0, fixedCols_ = 0, defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int col_ = 0, row_ = 0;
    bool editable_ = false;
    bool scrollBars_ = true;
    bool tabsMoveCells_ = false;
    bool movingFromCode_ = false;
    std::vector<std::vector<QString>> cells_;  // [row][col]
    QTableView* view_ = nullptr;
    class GridModel* model_ = nullptr;
};

class TabSheet;

class PageControl : public Container {
  public:
    explicit PageControl(Component* owner = nullptr);
    QString kind() const override { return "PageControl"; }
    int PageCount() const { return int(pages_.size()); }
    TabSheet* Pages(int i) const { return pages_.at(i); }
    TabSheet* ActivePage() const;
    void setActivePage(TabSheet* page);  // raises no OnChange
    int ActivePageIndex() const;         // -1 when none
    void setActivePageIndex(int i);      // raises no OnChange
    // A user's click on a tab: OnChanging may refuse, then the page changes and OnChange.
    void userSelect(int i);
    // The user's step to the next (or previous) page whose tab is shown, as userSelect: round
    // from the last to the first with wrap (Ctrl+Tab, Ctrl+PageDown and the like), else no
    // further than the last or the first (the arrow keys on the tab bar).
    void userSelectNext(bool forward, bool wrap = true);
    NotifyEvent OnChange;
    std::function<void(Component* sender, bool& allow)> OnChanging;
    QWidget* clientWidget() const override;

  private:
    friend class TabSheet;
    void addPage(TabSheet* page);
    // raiseShow: the page that takes over as the active one gets its OnShow (not while a
    // sheet is being destroyed, when the form around it may be half gone).
    void removePage(TabSheet* page, bool raiseShow);
    void syncTabs();
    bool syncing_ = false;
    std::vector<TabSheet*> pages_;
    TabSheet* active_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
};

class TabSheet : public Container {
  public:
    explicit TabSheet(Component* owner = nullptr);
    ~TabSheet() override;
    QString kind() const override { return "TabSheet"; }
    PageControl* pageControl() const;
    int PageIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void setTabVisible(bool v);
    void setParent(Container* parent) override;
    // Raised when the sheet becomes its page control's active page (from code or a
    // user's tab click), after it is shown and before the page control's OnChange.
    NotifyEvent OnShow;
    // Raised when the sheet's size changes.
    NotifyEvent OnResize;

  protected:
    void captionChanged() override;
    void boundsChanged() override;

  private:
    friend class PageControl;
    bool tabVisible_ = true;
    QSize lastSize_{-1, -1};
};

class Image : public Control {
  public:
    explicit Image(Component* owner = nullptr);
    QString kind() const override { return "Image"; }
    // The picture as shown: scaled to the control for Stretch, else at its own size.
    QImage shownPicture() const;
    QImage Picture() const { return picture_; }
    void setPicture(const QImage& img);
    bool Center() const { return center_; }
    void setCenter(bool c);
    bool Stretch() const { return stretch_; }
    void setStretch(bool s);

  protected:
    void boundsChanged() override;

  private:
    void apply();
    QImage picture_;
    bool center_ = false, stretch_ = false;
};

class Button : public WinControl {
  public:
    explicit Button(Component* owner = nullptr);
    QString kind() const override { return "Button"; }
    QString Caption() const;
    void setCaption(const QString& c);
    int ModalResult() const { return modalResult_; }
    void setModalResult(int m) { modalResult_ = m; }
    void Click() override;  // OnClick, then closes a modal form with ModalResult when set

  private:
    int modalResult_ = 0;
};

// A non-visual timer on QTimer. The intervals are the windows' own; tests may shorten all
// timers at once with setTimeScale (the program never does).
class Timer : public Component {
  public:
    explicit Timer(Component* owner = nullptr);
    ~Timer() override;
    QString kind() const override { return "Timer"; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);  // enabling restarts the interval
    int Interval() const { return interval_; }
    void setInterval(int ms);  // restarts a running timer
    NotifyEvent OnTimer;
    // Raises OnTimer as an elapsed interval would (tests).
    void fire();
    // Every timer's real interval is interval * scale (at least 1 ms). Default 1.0.
    static void setTimeScale(double scale);
    static double timeScale();

  private:
    void restart();
    std::unique_ptr<QTimer> timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};

// Menus.
class MenuItem : public Component {
    friend class PopupMenu;

  public:
    explicit MenuItem(Component* owner = nullptr);
    ~MenuItem() override;
    QString kind() const override { return "MenuItem"; }
    QString Caption() const { return caption_; }
    void setCaption(const QString& c);  // "-" makes a separator
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    bool Checked() const { return checked_; }
    void setChecked(bool c);
    int HelpContext() const { return helpContext_; }
    void setHelpContext(int h) { helpContext_ = h; }
    // The item's hint, shown as its tool tip and status tip.
    QString Hint() const { return hint_; }
    void setHint(const QString& h);
    void add(MenuItem* child);
    const std::vector<MenuItem*>& items() const { return items_; }
    MenuItem* parentItem() const { return parentItem_; }
    MainMenu* mainMenu() const { return mainMenu_; }
    PopupMenu* popupMenu() const { return popupMenu_; }
    NotifyEvent OnClick;
    void Click();  // raises OnClick when enabled (a user's choice)
    class QAction* action() const {
        return action_;
    }
    class QMenu* menu() const {
        return menu_;
    }

  private:
    void apply();
    QString caption_;
    QString hint_;
    bool enabled_ = true, visible_ = true, checked_ = false;
    int helpContext_ = 0;
    friend class MainMenu;
    void makeMenu();
    void detach();
    std::vector<MenuItem*> items_;
    MenuItem* parentItem_ = nullptr;
    MainMenu* mainMenu_ = nullptr;
    PopupMenu* popupMenu_ = nullptr;
    class QAction* action_ = nullptr;
    class QMenu* menu_ = nullptr;
};

// A menu opened on a control by a right click; it knows the control it was opened on.
class PopupMenu : public Component {
  public:
    explicit PopupMenu(Component* owner = nullptr);
    ~PopupMenu() override;
    QString kind() const override { return "PopupMenu"; }
    void add(MenuItem* item);
    const std::vector<MenuItem*>& items() const { return items_; }
    Control* PopupComponent() const { return popupComponent_; }
    // Opens the menu for a control at a screen point (does not wait for the choice).
    void Popup(Control* on, const QPoint& globalPos);
    // Records the control the menu is for without showing it (tests, keyboard).
    void setPopupComponent(Control* c) { popupComponent_ = c; }
    NotifyEvent OnPopup;
    class QMenu* menu() const {
        return menu_;
    }

  private:
    friend class MenuItem;
    std::vector<MenuItem*> items_;
    Control* popupComponent_ = nullptr;
    class QMenu* menu_ = nullptr;
};

class MainMenu : public Component {
  public:
    explicit MainMenu(Component* owner = nullptr);
    QString kind() const override { return "MainMenu"; }
    ~MainMenu() override;
    void add(MenuItem* item);
    const std::vector<MenuItem*>& items() const { return items_; }
    // Installs the menu on a window's menu bar.
    void attach(class QMenuBar* bar);

  private:
    friend class MenuItem;
    std::vector<MenuItem*> items_;
    QPointer<QMenuBar> bar_;
};

class ToolButton : public Control {
  public:
    explicit ToolButton(Component* owner = nullptr);
    QString kind() const override { return "ToolButton"; }
    int ImageIndex() const { return imageIndex_; }
    void setImageIndex(int i);
    bool Separator() const { return separator_; }
    void setSeparator(bool s);
    void Click() override;  // raises OnClick when enabled and the tool bar is enabled
    void setParent(Container* parent) override;

  private:
    friend class ToolBar;
    void applyImage();
    int imageIndex_ = -1;
    bool separator_ = false;
};

// A tool bar; its buttons are its child controls, its images come from a list of icons.
class ToolBar : public Container {
  public:
    explicit ToolBar(Component* owner = nullptr);
    QString kind() const override { return "ToolBar"; }
    void setImages(const std::vector<QImage>& images);
    QImage image(int index) const;
    int ButtonCount() const;
    ToolButton* Buttons(int i) const;
    int Indent() const { return indent_; }
    void setIndent(int i);
    // Places the buttons left to right (separators narrower).
    void arrange();

  protected:
    void childrenChanged() override;

  private:
    std::vector<QImage> images_;
    int indent_ = 0;
};

class StatusBar : public Control {
  public:
    explicit StatusBar(Component* owner = nullptr);
    QString kind() const override { return "StatusBar"; }
    int PanelCount() const { return int(panels_.size()); }
    void setPanelCount(int n);
    QString PanelText(int i) const;
    void setPanelText(int i, const QString& t);
    int PanelWidth(int i) const;
    void setPanelWidth(int i, int w);
    NotifyEvent OnResize;  // raised when the bar's width changes

  protected:
    void boundsChanged() override;

  private:
    void arrange();
    int lastWidth_ = -1;
    struct PanelState {
        QString text;
        int width = 50;
        class QLabel* label = nullptr;
        RepaintLimiter* limiter = nullptr;  // the label's child
    };
    std::vector<PanelState> panels_;
};

// Strips a caption's mnemonic markers: "&&" becomes "&", a single "&" is dropped.
QString captionText(const QString& caption);
// The same caption in Qt's own convention (for widgets that take mnemonics).
QString qtCaption(const QString& caption);

}  // namespace platform
