// Dispatcher cases of the older family (see dispatcher_cases.h): the meter clock, the log
// memory, the "Registers to be Logged" chain and the log dump of the "Clock && Data
// Logging" page, and the point tables, dates and serial numbers of the "Linearization" page.
#include <QDate>
#include <QTime>

#include "platform/convert.h"
#include "plugin/older_family/dispatcher_cases.h"
#include "plugin/pages/file_text.h"

namespace older_family::dispatch {

namespace {

// ---- Meter clock ----------------------------------------------------------------------

// Clock registers by index.
constexpr int Seconds = 245;
constexpr int Minutes = 246;
constexpr int Hours = 247;
constexpr int Day = 249;
constexpr int Month = 250;
constexpr int Year = 251;

// What the time and date labels show while the clock cells make no time or date.
const QString NoTime = QStringLiteral("--:--:--");
const QString NoDate = QStringLiteral("--/--/--");

// Reads the next clock register when the value is the one at which it changes. The read is
// the case's own: with no port open it is answered at once from the register image, and
// that answer is shown (once) before this case goes on.
void rollOver(TChild& c, const QString& v, bool at(int), int nextRegister) {
    const auto n = platform::tryStrToInt(v);
    if (n && at(*n)) c.sendFromCase(QStringLiteral("SR%1").arg(nextRegister));
}

// The meter's time from the hours, minutes and seconds cells.
void showTime(TChild& c) {
    const auto h = platform::tryStrToInt(c.imageCell(Hours));
    const auto m = platform::tryStrToInt(c.imageCell(Minutes));
    const auto s = platform::tryStrToInt(c.imageCell(Seconds));
    const QTime time = h && m && s ? QTime(*h, *m, *s) : QTime();
    c.Label272->setCaption(time.isValid() ? platform::formatDateTime(QStringLiteral("hh:nn:ss"),
                                                                     QDateTime(QDate(2000, 1, 1), time))
                                          : NoTime);
}

void seconds(TChild& c, int, const QString& v) {
    rollOver(
        c, v, [](int n) { return n == 0; }, 214);
    if (!c.imageCell(Hours).isEmpty()) showTime(c);
}

void minutes(TChild& c, int, const QString& v) {
    rollOver(
        c, v, [](int n) { return n == 0; }, 215);
}

void hours(TChild& c, int, const QString& v) {
    rollOver(
        c, v, [](int n) { return n == 0; }, 216);
}

// Register 216: above 28 the month may have turned over.
void register216(TChild& c, int, const QString& v) {
    rollOver(
        c, v, [](int n) { return n > 28; }, 218);
}

void month(TChild& c, int, const QString& v) {
    rollOver(
        c, v, [](int n) { return n == 12; }, 219);
}

// A date cell: a number outside low..high is replaced in the register image by the
// fallback. A cell that holds no number is left as it is and gives nothing.
std::optional<int> dateCell(TChild& c, int index, int low, int high, int fallback) {
    const auto n = platform::tryStrToInt(c.imageCell(index));
    if (!n) return std::nullopt;
    if (*n >= low && *n <= high) return n;
    c.setImageCell(index, QString::number(fallback));
    return fallback;
}

// Register 219, the year of the century (the year cell "2000" is the year 2000 itself):
// the day, month and year cells are repaired, then the date is shown. Nothing of the
// process's date settings is changed for it.
void year(TChild& c, int, const QString&) {
    const auto d = dateCell(c, Day, 1, 31, 1);
    const auto m = dateCell(c, Month, 1, 12, 1);
    const auto y = dateCell(c, Year, 1, 99, 2000);
    const QDate date = d && m && y ? QDate(*y >= 2000 ? *y : 2000 + *y, *m, *d) : QDate();
    c.Label275->setCaption(date.isValid() ? platform::formatDateTime(QStringLiteral("dddd, d mmm yyyy"),
                                                                     QDateTime(date, QTime(0, 0)))
                                          : NoDate);
}

// ---- Data logging ---------------------------------------------------------------------

// Register 223: the log memory in units of 4 kB, and the number of samples it holds.
void logMemory(TChild& c, int, const QString& v) {
    const auto n = integer(v);
    if (!n) return;
    c.Label361->setCaption(QString::number(qint64(*n) * 32 - 80));
    c.Label366->setCaption(QString::number(qint64(*n) * 4) + QStringLiteral("K"));
    c.Updating = false;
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
    const auto n = platform::tryStrToInt(v);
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
    t[Seconds] = seconds;
    t[Minutes] = minutes;
    t[Hours] = hours;
    t[248] = register216;
    t[Month] = month;
    t[Year] = year;
    t[255] = logMemory;
    for (int index = 755; index <= 758; ++index) t[index] = loggedRegister;
    t[759] = logLine;
    for (int index = FirstPoint; index <= LastPoint; ++index) t[index] = tablePoint;
    for (int index = 743; index <= 750; ++index) t[index] = tableHeader;
}

}  // namespace older_family::dispatch
