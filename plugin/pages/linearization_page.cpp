// The "Linearization" page's handlers: a table cell can be left only with a valid value, a
// changed x moves its row to its place so that every table stays sorted by x, Enter steps
// from x to y to the next row's x, and the grids' menu fills a table down from a row or
// resets it to the default points. The table selection dialog chooses the tables an upload
// of this page reads. Nothing here writes to the meter.
#include "plugin/pages/linearization_page.h"

#include <map>
#include <memory>

#include "host/host_interface.h"
#include "platform/controls.h"
#include "plugin/core/child.h"
#include "plugin/pages/lin_table_dialog.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

using platform::Component;
using platform::StringGrid;

namespace {

constexpr int XColumn = 1;
constexpr int YColumn = 2;

}  // namespace

std::optional<int> linValue(const QString& text) {
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) i = 1;
    if (i >= text.size()) return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > qint64(LinValueHighest) + 1) magnitude = qint64(LinValueHighest) + 2;  // out of range
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < LinValueLowest || value > LinValueHighest) return std::nullopt;
    return int(value);
}

bool ValidLinValue(TChild& child, const QString& text) {
    child.NumberValid = false;
    if (linValue(text)) child.NumberValid = true;
    return child.NumberValid;
}

// The row travels up past every row with a greater x, down to row 0, and down past every row
// with a smaller x; the rows passed move one place the other way. A neighbour whose x is no
// number (a file may put one there) stops the move.
void SortLinRow(StringGrid* grid) {
    if (!grid || grid->Col() != XColumn) return;
    int r = grid->Row();
    const auto x = linValue(grid->Cell(XColumn, r));
    if (!x) return;
    const QString yText = grid->Cell(YColumn, r);
    const auto y = linValue(yText);
    const auto moveFrom = [grid](int from, int to) {
        grid->setCell(XColumn, to, grid->Cell(XColumn, from));
        grid->setCell(YColumn, to, grid->Cell(YColumn, from));
    };
    for (;;) {
        if (r <= 0) break;
        const auto above = linValue(grid->Cell(XColumn, r - 1));
        if (!above || *above <= *x) break;
        moveFrom(r - 1, r);
        --r;
    }
    const int last = grid->RowCount() - 1;
    for (;;) {
        if (r >= last) break;
        const auto below = linValue(grid->Cell(XColumn, r + 1));
        if (!below || *below >= *x) break;
        moveFrom(r + 1, r);
        ++r;
    }
    grid->setCell(XColumn, r, QString::number(*x));
    grid->setCell(YColumn, r, y ? QString::number(*y) : yText);
}

void FillDown(StringGrid* grid, int fromRow) {
    if (!grid || fromRow < 0) return;
    const QString x = grid->Cell(XColumn, fromRow);
    const QString y = grid->Cell(YColumn, fromRow);
    for (int r = fromRow + 1; r < grid->RowCount(); ++r) {
        grid->setCell(XColumn, r, x);
        grid->setCell(YColumn, r, y);
    }
}

void FillDefaultPoints(StringGrid* grid, int displayDigits) {
    if (!grid) return;
    const int step = displayDigits > 5 ? 10000 : 1000;
    for (int r = 0; r < grid->RowCount(); ++r) {
        const QString value = QString::number(r * step);
        grid->setCell(XColumn, r, value);
        grid->setCell(YColumn, r, value);
    }
}

int linTableNumber(const StringGrid* grid) {
    const int n = grid ? grid->Tag() : 0;
    return n >= 1 && n <= 4 ? n : 0;
}

StringGrid* linTableGrid(const TChild& child, int table) {
    switch (table) {
        case 1:
            return child.StringGrid3;
        case 2:
            return child.StringGrid4;
        case 3:
            return child.StringGrid5;
        case 4:
            return child.StringGrid6;
        default:
            return nullptr;
    }
}

// ---- Grid events ------------------------------------------------------------------------

void LinTableGridEvents::remember(StringGrid* grid, int col, int row) {
    if (const auto now = linValue(grid->Cell(col, row)))
        entered_[grid] = *now;
    else
        entered_.erase(grid);
}

bool LinTableGridEvents::changeCell(StringGrid* grid, int col, int row, platform::ScrollBox* scroll) {
    const auto left = linValue(grid->Cell(grid->Col(), grid->Row()));
    if (!left) return false;  // the selection stays on the invalid cell
    auto it = entered_.find(grid);
    const bool edited = it == entered_.end() || it->second != *left;
    if (edited) SortLinRow(grid);
    if (edited && onEdit) onEdit(grid);
    if (scroll) scroll->setVertScrollPosition(row * grid->DefaultRowHeight());
    remember(grid, col, row);
    return true;
}

// A table as the meter or a file gave it stays as it is, and a cell without a valid value
// keeps its text (the focus is not held there).
void LinTableGridEvents::tableExit(StringGrid* grid) {
    const auto value = linValue(grid->Cell(grid->Col(), grid->Row()));
    if (!value) return;
    auto it = entered_.find(grid);
    // A cell entered without a record of its value may have been typed over all the same.
    if (it == entered_.end()) {
        if (onEdit) onEdit(grid);
        return;
    }
    if (it->second == *value) return;
    SortLinRow(grid);
    remember(grid, grid->Col(), grid->Row());
    if (onEdit) onEdit(grid);
}

bool linTableDiffers(const StringGrid* grid, int table, const std::function<QString(int)>& image) {
    if (!grid || table < 1 || table > 4) return false;
    const auto same = [](const QString& shown, const QString& held) {
        const auto a = linValue(shown.trimmed());
        const auto b = linValue(held.trimmed());
        return a && b ? *a == *b : shown.trimmed() == held.trimmed();
    };
    const int first = 225 + 64 * table;
    for (int r = 0; r < LinTablePoints && r < grid->RowCount(); ++r)
        if (!same(grid->Cell(XColumn, r), image(first + r)) ||
            !same(grid->Cell(YColumn, r), image(first + LinTablePoints + r)))
            return true;
    return false;
}

bool noteLinTableEdit(int& changed, int table, bool differs) {
    if (table < 1 || table > 4) return false;
    const int before = changed;
    if (differs)
        changed |= 1 << (table - 1);
    else
        changed &= ~(1 << (table - 1));
    return changed != before;
}

// Each move goes through the grid's cell change, which may refuse it.
void LinTableGridEvents::keyUp(StringGrid* grid, unsigned short key) {
    if (!grid || key != platform::Key::Return) return;
    if (grid->Col() == XColumn)
        grid->selectCell(YColumn, grid->Row());
    else if (grid->Col() == YColumn && grid->Row() < grid->RowCount() - 1)
        grid->selectCell(XColumn, grid->Row() + 1);
}

StringGrid* LinTableGridEvents::popupGrid(Component* sender) {
    auto* item = dynamic_cast<platform::MenuItem*>(sender);
    if (!item || !item->popupMenu()) return nullptr;
    return dynamic_cast<StringGrid*>(item->popupMenu()->PopupComponent());
}

void LinTableGridEvents::fillDownFromMenu(Component* sender) {
    StringGrid* grid = popupGrid(sender);
    if (!grid) return;
    const int row = grid->Row();
    if (!linValue(grid->Cell(XColumn, row)) || !linValue(grid->Cell(YColumn, row))) return;
    FillDown(grid, row);
}

// ---- Tables changed on the page ----------------------------------------------------------

void TChild::LinTableEdited(StringGrid* grid) {
    const int table = linTableNumber(grid);
    const bool differs = linTableDiffers(grid, table, [this](int index) { return imageCell(index); });
    if (noteLinTableEdit(ChangedLinTables, table, differs)) tellChangedLinTables();
}

void TChild::LinTablesHeld(int mask) {
    const int before = ChangedLinTables;
    ChangedLinTables &= ~mask;
    if (ChangedLinTables != before) tellChangedLinTables();
}

void TChild::RecheckChangedLinTables() {
    const int before = ChangedLinTables;
    for (int t = 1; t <= 4; ++t)
        if (ChangedLinTables & (1 << (t - 1)))
            noteLinTableEdit(
                ChangedLinTables, t,
                linTableDiffers(linTableGrid(*this, t), t, [this](int index) { return imageCell(index); }));
    if (ChangedLinTables != before) tellChangedLinTables();
}

void TChild::tellChangedLinTables() {
    if (host::HostInterface* host = hostInterface()) host->NoteUnsavedTable(ChangedLinTables != 0);
}

void installLinearizationHandlers(TChild& child) {
    auto events = std::make_shared<LinTableGridEvents>();
    events->onEdit = [&child](StringGrid* grid) { child.LinTableEdited(grid); };
    child.publishHandler(
        "OnChangeCell",
        platform::SelectCellEvent([&child, events](Component* s, int col, int row, bool& canSelect) {
            auto* grid = dynamic_cast<StringGrid*>(s);
            if (!grid) return;
            canSelect = events->changeCell(grid, col, row, child.ScrollBox2);
            child.NumberValid = canSelect;
        }));
    child.publishHandler("LinTableExit", platform::NotifyEvent([events](Component* s) {
                             if (auto* grid = dynamic_cast<StringGrid*>(s)) events->tableExit(grid);
                         }));
    child.publishHandler("OnKeyStringGrid",
                         platform::KeyEvent([](Component* s, unsigned short& key, unsigned) {
                             LinTableGridEvents::keyUp(dynamic_cast<StringGrid*>(s), key);
                         }));
    child.publishHandler("LinTableFillDown", platform::NotifyEvent([&child](Component* s) {
                             LinTableGridEvents::fillDownFromMenu(s);
                             child.LinTableEdited(LinTableGridEvents::popupGrid(s));
                         }));
    child.publishHandler("LinTableDefaults", platform::NotifyEvent([&child](Component* s) {
                             FillDefaultPoints(LinTableGridEvents::popupGrid(s), child.DisplayDigits);
                             child.LinTableEdited(LinTableGridEvents::popupGrid(s));
                         }));
    child.SelectLinTables = [&child] { return SelectLinTables(child.TablesTwoToFour); };
}

}  // namespace plugin
