#pragma once
// The "Linearization" page: the meter's four tables of 32 points (x input, y output) in four
// editable grids, kept sorted by x as they are edited, filled down, reset to defaults, and
// the table selection dialog that uploads, downloads and files use. Editing the grids only
// changes the page: nothing here writes to the meter.
#include <QString>
#include <optional>

namespace platform {
class StringGrid;
}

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

}  // namespace plugin
