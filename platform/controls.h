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
#include <vector>

class QTimer;

namespace platform {

class Component;
class Control;
class Container;
class Form;

using NotifyEvent = std::function<void(Component* sender)>;
// key is the character typed; setting it to 0 discards the key.
using KeyPressEvent = std::function<void(Component* sender, char& key)>;
// key is a virtual key code (Key enum below); setting it to 0 discards the key.
using KeyEvent = std::function<void(Component* sender, unsigned short& key, unsigned shift)>;
enum class MouseButton { Left, Right, Middle };
using MouseEvent = std::function<void(Component* sender, MouseButton button, unsigned shift, int x, int y)>;

// Virtual key codes used by the handlers.
namespace Key {
constexpr unsigned short Back = 8, Tab = 9, Return = 13, Escape = 27, Left = 37, Up = 38, Right = 39, Down = 40,
                         Delete = 46;
}
// Shift state bits.
namespace Shift {
constexpr unsigned Shift = 1, Alt = 2, Ctrl = 4;
}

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

    // The form this control lives on, or null.
    Form* form() const;

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    MouseEvent OnMouseDown;

    // Simulates what a user's action raises, for tests and for the widget signals.
    virtual void Click();
    void DblClick();

protected:
    Control(Component* owner, QWidget* widget);
    QWidget* widget_ = nullptr;

private:
    Container* parent_ = nullptr;
    bool enabled_ = true;
    bool visible_ = true;
    Align align_ = Align::None;
    QString hint_;
    bool showHint_ = false;
};

// A control that can hold the focus and take keys.
class WinControl : public Control {
public:
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    KeyPressEvent OnKeyPress;
    KeyEvent OnKeyDown;

    bool TabStop() const { return tabStop_; }
    void setTabStop(bool t) { tabStop_ = t; }
    int TabOrder() const { return tabOrder_; }
    void setTabOrder(int t) { tabOrder_ = t; }

    bool Focused() const;
    bool CanFocus() const;  // showing and enabled up to the form
    void SetFocus();        // through the form's focus tracking

    // Feeds a key as a user would type it: OnKeyDown, then (unless discarded) OnKeyPress,
    // then (unless discarded) the control's own handling of the character.
    virtual void typeKey(unsigned short key, char ch, unsigned shift = 0);
    // Types each character of text in turn.
    void typeText(const QString& text);

protected:
    using Control::Control;
    // The control's own handling of a character that passed OnKeyPress.
    virtual void acceptChar(char ch, unsigned short key, unsigned shift);

private:
    bool tabStop_ = true;
    int tabOrder_ = 0;
};

// A control that holds others (panels, group boxes, tab sheets, forms).
class Container : public WinControl {
public:
    const std::vector<Control*>& Controls() const { return children_; }
    // The widget that child widgets are placed in.
    virtual QWidget* clientWidget() const { return widget_; }
    QString Caption() const;
    void setCaption(const QString& c);

protected:
    using WinControl::WinControl;
    virtual void captionChanged() {}
    QString caption_;

private:
    friend class Control;
    std::vector<Control*> children_;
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

private:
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
    NotifyEvent OnChange;

protected:
    Edit(Component* owner, QWidget* w);
    void acceptChar(char ch, unsigned short key, unsigned shift) override;
    int maxLength_ = 0;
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

protected:
    void acceptChar(char ch, unsigned short key, unsigned shift) override;

private:
    int maxLength_ = 0;
    bool wantReturns_ = true;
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
    void setItemIndex(int i);          // no OnChange
    QString Text() const;
    void setText(const QString& t);    // no OnChange; selects the matching item, if any
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int m);
    NotifyEvent OnChange;
    // A user's choice of an item: sets it and raises OnChange.
    void userSelect(int index);
    // A user's typing of a whole text in an editable combo: raises OnChange.
    void userType(const QString& text);

private:
    Style style_ = DropDown;
    int maxLength_ = 0;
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

private:
    void rebuild();
    QStringList items_;
    int itemIndex_ = -1;
    int columns_ = 1;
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

protected:
    void captionChanged() override;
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
    NotifyEvent OnChange;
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

private:
    void apply();
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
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
    void setDefaultColWidth(int w);
    QString Cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    int Col() const { return col_; }
    int Row() const { return row_; }
    void setCol(int c);
    void setRow(int r);
    // The cell under a point of the grid's client area (col, row; -1 when outside).
    std::pair<int, int> MouseToCell(int x, int y) const;
    bool Editable() const { return editable_; }
    void setEditable(bool e);
    NotifyEvent OnSelectCell;
    // Raised after the user edited a cell's text.
    std::function<void(Component* sender, int col, int row, const QString& value)> OnSetEditText;

private:
    void refresh();
    int colCount_ = 5, rowCount_ = 5, fixedRows_ = 0, fixedCols_ = 0, defaultColWidth_ = 64;
    int col_ = 0, row_ = 0;
    bool editable_ = false;
    std::vector<std::vector<QString>> cells_;  // [row][col]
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
    int ActivePageIndex() const;          // -1 when none
    void setActivePageIndex(int i);       // raises no OnChange
    // A user's click on a tab: OnChanging may refuse, then the page changes and OnChange.
    void userSelect(int i);
    NotifyEvent OnChange;
    std::function<void(Component* sender, bool& allow)> OnChanging;
    QWidget* clientWidget() const override;

private:
    friend class TabSheet;
    void addPage(TabSheet* page);
    void removePage(TabSheet* page);
    void syncTabs();
    std::vector<TabSheet*> pages_;
    TabSheet* active_ = nullptr;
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

protected:
    void captionChanged() override;

private:
    bool tabVisible_ = true;
};

class Image : public Control {
public:
    explicit Image(Component* owner = nullptr);
    QString kind() const override { return "Image"; }
    QImage Picture() const { return picture_; }
    void setPicture(const QImage& img);
    bool Center() const { return center_; }
    void setCenter(bool c);
    bool Stretch() const { return stretch_; }
    void setStretch(bool s);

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
    void add(MenuItem* child);
    const std::vector<MenuItem*>& items() const { return items_; }
    MenuItem* parentItem() const { return parentItem_; }
    NotifyEvent OnClick;
    void Click();  // raises OnClick when enabled (a user's choice)
    class QAction* action() const { return action_; }
    class QMenu* menu() const { return menu_; }

private:
    void apply();
    QString caption_;
    bool enabled_ = true, visible_ = true, checked_ = false;
    int helpContext_ = 0;
    std::vector<MenuItem*> items_;
    MenuItem* parentItem_ = nullptr;
    class QAction* action_ = nullptr;
    class QMenu* menu_ = nullptr;
};

class MainMenu : public Component {
public:
    explicit MainMenu(Component* owner = nullptr);
    QString kind() const override { return "MainMenu"; }
    void add(MenuItem* item);
    const std::vector<MenuItem*>& items() const { return items_; }
    // Installs the menu on a window's menu bar.
    void attach(class QMenuBar* bar);

private:
    std::vector<MenuItem*> items_;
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

private:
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

private:
    std::vector<QImage> images_;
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

private:
    struct PanelState {
        QString text;
        int width = 50;
        class QLabel* label = nullptr;
    };
    std::vector<PanelState> panels_;
};

// Strips a caption's mnemonic markers: "&&" becomes "&", a single "&" is dropped.
QString captionText(const QString& caption);
// The same caption in Qt's own convention (for widgets that take mnemonics).
QString qtCaption(const QString& caption);

}  // namespace platform
