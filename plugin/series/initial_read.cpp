// The window's start: the controls whose state the meter's replies do not fully set, the
// linearization table grids, and the initial read of every register the window shows.
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"

namespace plugin {

namespace {

QString selectedText(const platform::ComboBox* combo) {
    const int i = combo->ItemIndex();
    const QStringList items = combo->Items();
    return i >= 0 && i < items.size() ? items[i] : QString();
}

}  // namespace

void TChild::Init(platform::Component*) {
    DataLoaded = false;
    Updating = false;
    // The upload reads every word again: no earlier read-back is awaited any more.
    ForgetQueuedReads();
    DisplayDigits = 5;

    for (platform::ComboBox* combo :
         {ComboBox1, ComboBox55, ComboBox11, ComboBox12, ComboBox13, ComboBox14, ComboBox15, ComboBox19})
        combo->setItemIndex(0);
    GroupBox11->setCaption(selectedText(ComboBox11));
    for (platform::ComboBox* combo : {ComboBox21, ComboBox22, ComboBox23, ComboBox24}) combo->setItemIndex(0);
    GroupBox21->setCaption(selectedText(ComboBox21));

    // The digital-input groups carry the source code of their input.
    GroupBox41->setTag(20);
    GroupBox42->setTag(21);
    GroupBox43->setTag(22);
    GroupBox44->setTag(23);
    GroupBox45->setTag(24);
    GroupBox46->setTag(25);

    if (codeLine_->setsUpTableGrids()) {
        for (platform::StringGrid* grid : {StringGrid7, StringGrid8, StringGrid9, StringGrid10})
            InitTableHeaderGrid(grid);
        for (platform::StringGrid* grid : {StringGrid3, StringGrid4, StringGrid5, StringGrid6})
            InitLinTableGrid(grid);
    }

    // With the port open the whole read fills the host's queue at once; with no port open it
    // is dropped (nothing is loaded yet to answer from).
    for (const QString& command : initialRead_) SendCommand(command);
}

namespace {

// A narrow column for the point number; the input and output columns share the rest.
void setTableColumnWidths(platform::StringGrid* grid) {
    constexpr int PointColumnWidth = 20;
    grid->setColWidth(0, PointColumnWidth);
    const int valueWidth = (grid->Width() - PointColumnWidth) / 2 - 5;
    grid->setColWidth(1, valueWidth);
    grid->setColWidth(2, valueWidth);
}

}  // namespace

// A table grid: the point number in the fixed column, and the identity table 0, 10000, ...
// 310000 in the input and output columns.
void TChild::InitLinTableGrid(platform::StringGrid* grid) {
    setTableColumnWidths(grid);
    for (int row = 0; row < 32; ++row) {
        grid->setCell(0, row, QString::number(row));
        grid->setCell(1, row, QString::number(row * 10000));
        grid->setCell(2, row, QString::number(row * 10000));
    }
}

// The heading over a table grid, with the table's column widths.
void TChild::InitTableHeaderGrid(platform::StringGrid* grid) {
    setTableColumnWidths(grid);
    grid->setCell(1, 0, QStringLiteral("Input"));
    grid->setCell(2, 0, QStringLiteral("Output"));
}

}  // namespace plugin
