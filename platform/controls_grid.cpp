// StringGrid: a table view over the grid's own cell store. The store is kept by (column,
// row) whatever the row count, and a change of one cell updates only that cell, so that
// filling a large grid one cell at a time stays cheap.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platform {

// Table model with no store of its own: counts, cells, fixed areas and editability are read from
// the StringGrid it serves, and count changes must go through setRows and setCols so the view is
// told.
class GridModel : public QAbstractTableModel {
  public:
    explicit GridModel(StringGrid* grid) : grid_(grid) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A flat table: any valid parent has no children.
        return parent.isValid() ? 0 : grid_->rowCount_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : grid_->colCount_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                // Display and editor both read the grid's store; cells never stored read empty.
                return grid_->Cell(index.column(), index.row());
            case Qt::BackgroundRole:
                // Fixed rows and columns get the application palette's button background.
                if (fixed(index)) return QApplication::palette().button();
                return {};
            case Qt::ToolTipRole: {
                // Each cell shows the grid widget's tooltip; an empty one gives none.
                const QString tip = grid_->widget()->toolTip();
                return tip.isEmpty() ? QVariant() : QVariant(tip);
            }
            default:
                return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        // Fixed cells are enabled but can be neither selected nor edited.
        if (fixed(index)) return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (grid_->editable_) f |= Qt::ItemIsEditable;
        return f;
    }

    // Called when an editor commits; the text goes through userEdit, which stores it and raises
    // OnSetEditText. Any edit-role commit returns true.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        // The user finished editing a cell in the view.
        guarded([&] { grid_->userEdit(index.column(), index.row(), value.toString()); });
        return true;
    }

    // The count changes between the begin and end calls, so the view sees the old count before and
    // the new one after; 5 to 3 removes rows 3 and 4. The store loses no cells, so growing again
    // shows them.
    void setRows(int n) {
        const int old = grid_->rowCount_;
        if (n > old) {
            beginInsertRows(QModelIndex(), old, n - 1);
            grid_->rowCount_ = n;
            endInsertRows();
        } else if (n < old) {
            beginRemoveRows(QModelIndex(), n, old - 1);
            grid_->rowCount_ = n;
            endRemoveRows();
        }
    }

    void setCols(int n) {
        const int old = grid_->colCount_;
        if (n > old) {
            beginInsertColumns(QModelIndex(), old, n - 1);
            grid_->colCount_ = n;
            endInsertColumns();
        } else if (n < old) {
            beginRemoveColumns(QModelIndex(), n, old - 1);
            grid_->colCount_ = n;
            endRemoveColumns();
        }
    }

    // Tells the view about one cell only, which keeps filling cell by cell cheap.
    void cellChanged(int col, int row) {
        const QModelIndex i = index(row, col);
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    }

    // With zero rows or columns there is no valid range, so nothing is emitted.
    void allChanged() {
        if (grid_->rowCount_ > 0 && grid_->colCount_ > 0)
            emit dataChanged(index(0, 0), index(grid_->rowCount_ - 1, grid_->colCount_ - 1));
    }

  private:
    bool fixed(const QModelIndex& i) const {
        return i.row() < grid_->fixedRows_ || i.column() < grid_->fixedCols_;
    }
    StringGrid* grid_;
};

StringGrid::StringGrid(Component* owner) : WinControl(owner, new QTableView) {
    view_ = static_cast<QTableView*>(widget_);
    model_ = new GridModel(this);
    model_->setParent(view_);
    view_->setModel(model_);
    // Headers are hidden; fixed rows and columns are drawn as cells with their own background
    // instead.
    view_->horizontalHeader()->hide();
    view_->verticalHeader()->hide();
    // A minimum of 1 lets widths and heights go down to the 1 that the setters allow.
    view_->horizontalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    view_->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    // The user can't resize rows; heights come from setDefaultRowHeight.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editing until setEditable(true).
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view_->setWordWrap(false);
    view_->resize(320, 120);
    watch(view_->viewport());
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                     [this](const QModelIndex& cur, const QModelIndex&) {
                         // Moves made by showCurrent are skipped through movingFromCode_, or every
                         // move from code would run selectCell again.
                         if (movingFromCode_ || !cur.isValid()) return;
                         const int c = cur.column(), r = cur.row();
                         if (c == col_ && r == row_) return;
                         bool accepted = false;
                         // A user move goes through selectCell, which can refuse a fixed cell or
                         // be vetoed by OnSelectCell; then showCurrent puts the view back on col_
                         // and row_.
                         guarded([&] { accepted = selectCell(c, r); });
                         if (!accepted) showCurrent();
                     });
}

void StringGrid::refresh() {
    model_->allChanged();
}

void StringGrid::showCurrent() {
    // Does nothing while the current cell lies outside the counts, such as with zero rows.
    if (row_ >= rowCount_ || col_ >= colCount_) return;
    movingFromCode_ = true;
    view_->selectionModel()->setCurrentIndex(model_->index(row_, col_), QItemSelectionModel::ClearAndSelect);
    movingFromCode_ = false;
}

void StringGrid::setColCount(int c) {
    model_->setCols(std::max(0, c));
    // The current column falls back to the last column but never into the fixed ones: with 3 fixed
    // columns and a count of 0 it becomes 3, outside the counts, until columns return.
    if (col_ >= colCount_) col_ = std::max(fixedCols_, colCount_ - 1);
}

void StringGrid::setRowCount(int r) {
    model_->setRows(std::max(0, r));
    if (row_ >= rowCount_) row_ = std::max(fixedRows_, rowCount_ - 1);
}

void StringGrid::setFixedRows(int r) {
    fixedRows_ = std::max(0, r);
    // Moves the current row out of the fixed area; refresh redraws backgrounds and flags.
    if (row_ < fixedRows_) row_ = fixedRows_;
    refresh();
}

void StringGrid::setFixedCols(int c) {
    fixedCols_ = std::max(0, c);
    if (col_ < fixedCols_) col_ = fixedCols_;
    refresh();
}

void StringGrid::setDefaultColWidth(int w) {
    defaultColWidth_ = std::max(1, w);
    QHeaderView* h = view_->horizontalHeader();
    h->setDefaultSectionSize(defaultColWidth_);
    // Every existing column is reset too, discarding widths set by setColWidth.
    for (int i = 0; i < h->count(); ++i) h->resizeSection(i, defaultColWidth_);
}

int StringGrid::ColWidths(int col) const {
    // Unlike Cell, width lookups outside the column count throw.
    if (col < 0 || col >= colCount_) throw Error(QStringLiteral("Grid index out of range"));
    return view_->horizontalHeader()->sectionSize(col);
}

void StringGrid::setColWidth(int col, int w) {
    if (col < 0 || col >= colCount_) throw Error(QStringLiteral("Grid index out of range"));
    view_->horizontalHeader()->resizeSection(col, std::max(1, w));
}

void StringGrid::setDefaultRowHeight(int ht) {
    defaultRowHeight_ = std::max(1, ht);
    view_->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
}

int StringGrid::TopRow() const {
    const int r = view_->rowAt(0);
    // rowAt(0) is the row at the top of the viewport; with no rows it is -1 and fixedRows_ is
    // returned.
    return r < 0 ? fixedRows_ : r;
}

// Scrolling per item makes the vertical bar's value a row index, so value r puts row r at the top;
// r is clamped to the rows, so 25 with 10 rows becomes 9.
void StringGrid::setTopRow(int r) {
    r = std::clamp(r, 0, std::max(0, rowCount_ - 1));
    QScrollBar* bar = view_->verticalScrollBar();
    // The range is widened first, since setValue would otherwise cut r down to a maximum not yet
    // updated.
    if (bar->maximum() < r) bar->setRange(0, std::max(0, rowCount_ - 1));
    bar->setValue(r);
}

// Negative indexes and cells never stored read empty; cells beyond the current counts can still be
// stored and read.
QString StringGrid::Cell(int col, int row) const {
    if (row < 0 || col < 0 || row >= int(cells_.size())) return {};
    const auto& line = cells_[row];
    return col < int(line.size()) ? line[col] : QString();
}

// The store grows only for non-empty text, so writing "" to a never-set cell allocates nothing;
// each stored row is only as long as its farthest set column.
void StringGrid::setCell(int col, int row, const QString& text) {
    if (row < 0 || col < 0) throw Error(QStringLiteral("Grid index out of range"));
    if (row >= int(cells_.size())) {
        if (text.isEmpty()) return;  // nothing stored there yet
        cells_.resize(row + 1);
    }
    auto& line = cells_[row];
    if (col >= int(line.size())) {
        if (text.isEmpty()) return;
        line.resize(col + 1);
    }
    if (line[col] == text) return;
    line[col] = text;
    // Only cells inside the current counts are announced; others appear when the counts grow.
    if (row < rowCount_ && col < colCount_) model_->cellChanged(col, row);
}

// Refuses fixed or out-of-range cells, accepts the current cell without raising OnSelectCell, and
// lets OnSelectCell veto others through canSelect.
bool StringGrid::selectCell(int col, int row) {
    if (col < fixedCols_ || row < fixedRows_ || col >= colCount_ || row >= rowCount_) return false;
    if (col == col_ && row == row_) return true;
    bool canSelect = true;
    if (OnSelectCell) OnSelectCell(this, col, row, canSelect);
    if (!canSelect) return false;
    col_ = col;
    row_ = row;
    showCurrent();
    return true;
}

void StringGrid::setCol(int c) {
    // Goes through selectCell, so a refused column leaves col_ unchanged.
    selectCell(c, row_);
}
void StringGrid::setRow(int r) {
    selectCell(col_, r);
}

std::pair<int, int> StringGrid::MouseToCell(int x, int y) const {
    // The point is in the grid's client area (the view's viewport); scrolling is allowed for.
    return {view_->columnAt(x), view_->rowAt(y)};
}

void StringGrid::setEditable(bool e) {
    editable_ = e;
    view_->setEditTriggers(e ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    refresh();
}

void StringGrid::setScrollBars(bool s) {
    scrollBars_ = s;
    const Qt::ScrollBarPolicy policy = s ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    view_->setVerticalScrollBarPolicy(policy);
    view_->setHorizontalScrollBarPolicy(policy);
}

// Forward wraps from the last column to the first non-fixed column of the next row, backward to
// the last column of the previous row; false when disabled or when the step leaves the grid, true
// otherwise even if selectCell refuses.
bool StringGrid::tabToNextCell(bool forward) {
    if (!tabsMoveCells_) return false;
    int c = col_, r = row_;
    if (forward) {
        if (++c >= colCount_) {
            c = fixedCols_;
            ++r;
        }
    } else if (--c < fixedCols_) {
        c = colCount_ - 1;
        --r;
    }
    if (r < fixedRows_ || r >= rowCount_ || c < fixedCols_ || c >= colCount_) return false;
    selectCell(c, r);
    return true;
}

void StringGrid::userEdit(int col, int row, const QString& text) {
    setCell(col, row, text);
    if (OnSetEditText) OnSetEditText(this, col, row, text);
}

// Typing appends to the current cell and backspace drops its last character; other control
// characters are ignored.
void StringGrid::acceptChar(char ch, unsigned short, unsigned) {
    if (!editable_ || row_ >= rowCount_ || col_ >= colCount_) return;
    QString t = Cell(col_, row_);
    if (ch == '\b') {
        if (t.isEmpty()) return;
        t.chop(1);
    } else if (static_cast<unsigned char>(ch) >= 32) {
        t += QChar::fromLatin1(ch);
    } else {
        return;
    }
    userEdit(col_, row_, t);
}

}  // namespace platform
