#pragma once
// The "Linearization" page: the meter's four tables of 32 points (x input, y output) in four
// editable grids, kept sorted by x as they are edited, filled down, reset to defaults, and
// the table selection dialog that uploads, downloads and files use. Editing the grids only
// changes the page: nothing here writes to the meter.
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace platform {
class Component;
class ScrollBox;
class StringGrid;
}  // namespace platform

namespace plugin {

class TChild;

// Points per table: rows 0-31; column 1 x, column 2 y, column 0 the point number.
constexpr int LinTablePoints = 32;
// A table value's range.
constexpr int LinValueLowest = -8388608;
constexpr int LinValueHighest = 8388607;

// The value of a table cell's text: an optional "-" and one or more decimal digits, within
// LinValueLowest .. LinValueHighest; nothing for any other text.
std::optional<int> linValue(const QString& text);
// Whether the text is a table value; the answer is also left in the window's NumberValid.
bool ValidLinValue(TChild& child, const QString& text);
// Moves the edited row of a grid (its current cell, when in the x column) to its place by
// x, carrying its y; writes its x and y back as decimal numbers ("007" becomes "7").
void SortLinRow(platform::StringGrid* grid);
// Every row after fromRow down to the last takes fromRow's x and y texts.
void FillDown(platform::StringGrid* grid, int fromRow);
// The default points: x = y = row * step, step 10000 for six-digit displays, else 1000.
void FillDefaultPoints(platform::StringGrid* grid, int displayDigits);
// The table number a grid carries in the form (its tag: 1-4), 0 when it has none.
int linTableNumber(const platform::StringGrid* grid);
// The grid of table 1-4 (StringGrid3-6), null for another number.
platform::StringGrid* linTableGrid(const TChild& child, int table);

// Whether table 1-4's grid holds other points than the register image, which holds what the
// meter (or the configuration opened) last gave: x of row r at index 225 + 64 * table + r, y
// 32 indexes beyond. Values are compared as numbers ("007" is 7); a text that is no number
// is compared as it stands.
bool linTableDiffers(const platform::StringGrid* grid, int table, const std::function<QString(int)>& image);

// A window's set of tables changed on the page and held by neither the meter nor a file (bit
// t - 1 for table t): table 1-4 was edited and counts as changed while its grid differs from
// the image. True when the set changed.
bool noteLinTableEdit(int& changed, int table, bool differs);

// The edit rules of the table grids, for any window that shows them: a cell can be left
// only with a valid value, a changed x moves its row to its place, Enter steps from x to y to
// the next row's x, and the grids' menu fills a table down or resets it.
class LinTableGridEvents {
  public:
    // Leaving the grid's current cell for (col, row): false while the cell left holds no
    // valid value (the selection stays there). An x that changed since its cell was entered
    // is sorted; the scroll box (when given) shows the row entered.
    bool changeCell(platform::StringGrid* grid, int col, int row, platform::ScrollBox* scroll);
    // Leaving the grid for another control: an x changed since its cell was entered is
    // sorted all the same; nothing else is touched.
    void tableExit(platform::StringGrid* grid);
    // Enter (on release): from x to the same row's y, from y to the next row's x.
    static void keyUp(platform::StringGrid* grid, unsigned short key);
    // The table grid the grids' menu was opened on (the sender is the menu item).
    static platform::StringGrid* popupGrid(platform::Component* sender);
    // Fill Down from the popup grid's selected row; a row without a valid x and y is not
    // spread over the rest of the table.
    static void fillDownFromMenu(platform::Component* sender);
    // Called with the grid whenever a cell left may hold another value than it held when it
    // was entered: the window checks the table against what the meter holds.
    std::function<void(platform::StringGrid*)> onEdit;

  private:
    // Per grid, the value of its cell when it was entered (none when it held no number).
    std::map<const platform::StringGrid*, int> entered_;
    void remember(platform::StringGrid* grid, int col, int row);
};

}  // namespace plugin
