// Dispatcher cases of the older family (see dispatcher_cases.h): the meter clock, the log
// memory, the "Registers to be Logged" chain and the log dump of the "Clock && Data
// Logging" page, and the point tables, dates and serial numbers of the "Linearization" page.
#include "plugin/older_family/dispatcher_cases.h"
#include "plugin/pages/file_text.h"

namespace older_family::dispatch {

namespace {

// ---- Meter clock ----------------------------------------------------------------------

// Registers 213-219: the family's clock cases.
void clock(TChild& c, int index, const QString& v) {
    c.ShowMeterClock(index, v);
}

// ---- Data logging ---------------------------------------------------------------------

// Register 223: the log memory in units of 4 kB, and the number of samples it holds. The
// guard is cleared whatever the value.
void logMemory(TChild& c, int, const QString& v) {
    c.Updating = false;
    const auto n = integer(v);
    if (!n) return;
    c.Label361->setCaption(QString::number(qint64(*n) * 32 - 80));
    c.Label366->setCaption(QString::number(qint64(*n) * 4) + QStringLiteral("K"));
}

struct LoggedEntry {
    platform::CheckBox* TChild::*box;
    platform::Label* TChild::*label;
};
const LoggedEntry LoggedEntries[] = {
    {&TChild::CheckBox5, &TChild::Label317},
    {&TChild::CheckBox90, &TChild::Label324},
    {&TChild::CheckBox91, &TChild::Label326},
    {&TChild::CheckBox92, &TChild::Label327},
};

// Registers 723-726, the "Registers to be Logged": an entry is on while its register is not
// 0 and the entry before it is on; its label shows the register while it is on. Turning an
// entry off turns off every entry after it (the chain holds no gap).
void loggedRegister(TChild& c, int index, const QString& v) {
    const auto n = integer(v);
    if (!n) return;
    const int entry = index - 755;
    const bool previousOn = entry == 0 || (c.*LoggedEntries[entry - 1].box)->Checked();
    const bool on = *n != 0 && previousOn;
    (c.*LoggedEntries[entry].box)->setChecked(on);
    platform::Label* label = c.*LoggedEntries[entry].label;
    label->setCaption(v);
    label->setVisible(on);
    if (on) return;
    for (int later = entry + 1; later < 4; ++later) {
        (c.*LoggedEntries[later].box)->setChecked(false);
        (c.*LoggedEntries[later].label)->setVisible(false);
    }
}

// Register 727: one line of a log dump, without the line end the end line comes with.
void logLine(TChild& c, int, const QString& v) {
    c.Memo2->addLine(plugin::memoLine(v));
}

// ---- Linearization tables -------------------------------------------------------------

constexpr int FirstPoint = 289;  // table 1's first x value (register 257)
constexpr int LastPoint = 544;   // table 4's last y value (register 512)

// A point of a table: each table is 32 x values (column 1) then 32 y values (column 2).
void tablePoint(TChild& c, int index, const QString& v) {
    platform::StringGrid* grids[] = {c.StringGrid3, c.StringGrid4, c.StringGrid5, c.StringGrid6};
    const int offset = index - FirstPoint;
    const int inTable = offset % 64;
    grids[offset / 64]->setCell(inTable < 32 ? 1 : 2, inTable % 32, v);
}

// Registers 711-718: the tables' dates (YYWW) and serial numbers.
void tableHeader(TChild& c, int index, const QString& v) {
    platform::Label* labels[] = {c.Label248, c.Label354, c.Label457, c.Label560,
                                 c.Label250, c.Label355, c.Label458, c.Label561};
    labels[index - 743]->setCaption(v);
}

}  // namespace

void addClockLogCases(CaseTable& t) {
    for (int index : {245, 246, 247, 248, 250, 251}) t[index] = clock;
    t[255] = logMemory;
    for (int index = 755; index <= 758; ++index) t[index] = loggedRegister;
    t[759] = logLine;
    for (int index = FirstPoint; index <= LastPoint; ++index) t[index] = tablePoint;
    for (int index = 743; index <= 750; ++index) t[index] = tableHeader;
}

}  // namespace older_family::dispatch
