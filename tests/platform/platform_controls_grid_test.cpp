// Controls: the string grid - cells kept apart from the row count, growth one row at a
// time, the current cell and its refusal, the cell under the mouse, hints and editing.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QTableView>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "tests/support/cpu_time.h"

using namespace platform;

namespace {
QString shown(const StringGrid& g, int col, int row) {
    QAbstractItemModel* m = g.view()->model();
    return m->data(m->index(row, col)).toString();
}
}  // namespace

TEST(ControlsGrid, CellsOutliveTheRowCount) {
    StringGrid grid;
    grid.setColCount(8);
    grid.setRowCount(15);
    grid.setCell(3, 2, "9600");
    grid.setCell(1, 40, "beyond");  // past the last row: kept for later
    EXPECT_EQ(grid.Cell(1, 40), QString("beyond"));
    EXPECT_EQ(grid.Cell(7, 100), QString());

    grid.setRowCount(1);  // cutting rows...
    EXPECT_EQ(grid.view()->model()->rowCount(), 1);
    grid.setRowCount(50);  // ...and adding them again brings the old texts back
    EXPECT_EQ(grid.Cell(3, 2), QString("9600"));
    EXPECT_EQ(shown(grid, 3, 2), QString("9600"));
    EXPECT_EQ(shown(grid, 1, 40), QString("beyond"));
    EXPECT_THROW(grid.setCell(-1, 0, "x"), Error);
}

namespace {
// Fills a fresh grid of `rows` rows as the reply intake does (add a row while the index's row
// is missing, then set the cell) and returns the processor time it took, in ms.
double fillOneCellAtATime(int rows) {
    StringGrid grid;
    grid.setColCount(8);
    grid.setRowCount(15);
    grid.setDefaultColWidth(92);
    grid.setBounds(0, 0, 760, 400);
    const double start = testsupport::threadCpuMs();
    for (int index = 0; index < 8 * rows; ++index) {
        const int row = index / 8;
        while (grid.RowCount() <= row) grid.setRowCount(grid.RowCount() + 1);
        grid.setCell(index % 8, row, QString::number(index));
    }
    const double ms = testsupport::threadCpuMs() - start;
    EXPECT_EQ(grid.RowCount(), rows);
    EXPECT_EQ(shown(grid, 7, rows - 1), QString::number(8 * rows - 1));
    return ms;
}
}  // namespace

// The time a cell takes does not grow with the rows already there: four times the rows take
// about four times as long (sixteen times, were each new row to touch every row before it).
// Processor time, and a ratio of two runs, leave the machine's load and speed out of it.
TEST(ControlsGrid, FillingALargeGridOneCellAtATimeTakesTimeInProportionToItsSize) {
    fillOneCellAtATime(200);  // what is done once per process (fonts, style) is done here
    const double small = fillOneCellAtATime(2000);
    const double large = fillOneCellAtATime(8000);
    EXPECT_LT(large, 8 * small + 5) << "2000 rows: " << small << " ms, 8000 rows: " << large << " ms";
}

TEST(ControlsGrid, SelectingACellAsksOnSelectCell) {
    StringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(32);
    grid.setFixedCols(1);
    EXPECT_EQ(grid.Col(), 1);
    std::vector<std::pair<int, int>> asked;
    bool allow = true;
    grid.OnSelectCell = [&](Component*, int col, int row, bool& can) {
        asked.emplace_back(col, row);
        can = allow;
    };
    grid.setCol(2);
    EXPECT_EQ(grid.Col(), 2);
    grid.setRow(5);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 0}, {2, 5}}));
    allow = false;  // an invalid cell is not left
    grid.setRow(6);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_FALSE(grid.selectCell(1, 7));
    EXPECT_FALSE(grid.selectCell(0, 7));  // fixed column: never selected
    EXPECT_EQ(asked.size(), 4u);
    // A user's move in the view takes the same road and is undone when refused.
    grid.view()->setCurrentIndex(grid.view()->model()->index(9, 1));
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.view()->currentIndex().row(), 5);
    allow = true;
    grid.view()->setCurrentIndex(grid.view()->model()->index(9, 1));
    EXPECT_EQ(grid.Row(), 9);
    EXPECT_EQ(grid.Col(), 1);
}

TEST(ControlsGrid, MouseToCellAndHintFromMouseDown) {
    Form form("TGrid");
    StringGrid grid;
    grid.setParent(&form);
    grid.setColCount(8);
    grid.setRowCount(700);
    grid.setDefaultColWidth(92);
    grid.setDefaultRowHeight(20);
    grid.setBounds(0, 0, 760, 300);
    grid.setShowHint(true);
    struct Case {
        int x, y, col, row;
    };
    for (Case c : {Case{5, 5, 0, 0}, Case{93, 5, 1, 0}, Case{200, 45, 2, 2}, Case{91, 19, 0, 0}}) {
        EXPECT_EQ(grid.MouseToCell(c.x, c.y), std::make_pair(c.col, c.row)) << c.x << "," << c.y;
    }
    grid.setTopRow(20);  // scrolled: the rows under the point move on
    EXPECT_EQ(grid.TopRow(), 20);
    EXPECT_EQ(grid.MouseToCell(100, 85), std::make_pair(1, 24));

    // The hint handler's road: a press on the grid, MouseToCell, Hint.
    grid.OnMouseDown = [&](Component*, MouseButton, unsigned, int x, int y) {
        const auto [col, row] = grid.MouseToCell(x, y);
        const int index = row * 8 + col;
        grid.setHint(index >= 32 ? "Register: " + QString::number(index - 32) : QString());
    };
    QWidget* vp = grid.view()->viewport();
    const QPointF at(100, 85);
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    EXPECT_EQ(grid.Hint(), QString("Register: 161"));
    EXPECT_EQ(grid.widget()->toolTip(), QString("Register: 161"));
    QAbstractItemModel* m = grid.view()->model();
    EXPECT_EQ(m->data(m->index(24, 1), Qt::ToolTipRole).toString(), QString("Register: 161"));
}

TEST(ControlsGrid, EditingCells) {
    StringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(4);
    grid.setFixedCols(1);
    QAbstractItemModel* m = grid.view()->model();
    EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
    grid.setEditable(true);
    EXPECT_TRUE(m->flags(m->index(1, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(m->index(1, 0)) & Qt::ItemIsEditable);  // fixed column
    std::vector<QString> edits;
    grid.OnSetEditText = [&](Component*, int col, int row, const QString& v) {
        edits.push_back(QString("%1,%2=%3").arg(col).arg(row).arg(v));
    };
    m->setData(m->index(2, 1), "250");  // what the view's editor commits
    EXPECT_EQ(grid.Cell(1, 2), QString("250"));
    grid.selectCell(2, 2);
    grid.typeText("7");
    grid.typeKey(Key::Back, '\b');
    grid.typeText("9");
    EXPECT_EQ(grid.Cell(2, 2), QString("9"));
    EXPECT_EQ(edits, (std::vector<QString>{"1,2=250", "2,2=7", "2,2=", "2,2=9"}));
}

TEST(ControlsGrid, ColumnWidthsAndRowHeight) {
    StringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(3);
    grid.setDefaultColWidth(70);
    grid.setColWidth(0, 30);
    grid.setColWidth(2, 120);
    const std::vector<int> widths = {30, 70, 120, 70};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(grid.ColWidths(c), widths[size_t(c)]) << c;
        EXPECT_EQ(grid.view()->columnWidth(c), widths[size_t(c)]) << c;
    }
    grid.setColCount(5);  // a new column starts at the default
    EXPECT_EQ(grid.ColWidths(4), 70);
    EXPECT_EQ(grid.ColWidths(2), 120);
    EXPECT_THROW(grid.ColWidths(5), Error);
    EXPECT_THROW(grid.setColWidth(-1, 10), Error);
    grid.setDefaultColWidth(50);  // every column follows the new default
    EXPECT_EQ(grid.ColWidths(2), 50);

    grid.setDefaultRowHeight(18);
    EXPECT_EQ(grid.view()->rowHeight(0), 18);
    grid.setRowCount(6);
    EXPECT_EQ(grid.view()->rowHeight(5), 18);
}

// A grid inside a scroll box shows no scroll bars of its own: rows beyond its height stay
// out of view, and its container scrolls instead.
TEST(ControlsGrid, ScrollBarsCanBeTurnedOff) {
    StringGrid grid;
    grid.setColCount(3);
    grid.setRowCount(32);
    grid.setBounds(0, 0, 180, 100);
    EXPECT_TRUE(grid.ScrollBars());
    EXPECT_EQ(grid.view()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    grid.setScrollBars(false);
    EXPECT_FALSE(grid.ScrollBars());
    EXPECT_EQ(grid.view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid.view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    grid.setScrollBars(true);
    EXPECT_EQ(grid.view()->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}
