// Dispatcher cases: see reply_cases.h. The meter clock of the "Output && Scaling" page, the
// log memory, logged registers and log dump of the "Data Logging && Printing" page, and the
// point tables and header values of the "Linearization" page.
#include <QDate>
#include <QTime>
#include <optional>

#include "host/host_interface.h"
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/dispatch/reply_cases.h"
#include "plugin/pages/file_text.h"

namespace plugin {

namespace {

// Clock registers by index.
constexpr int Seconds = 245;
constexpr int Minutes = 246;
constexpr int Hours = 247;
constexpr int Weekday = 248;
constexpr int Day = 249;
constexpr int Month = 250;
constexpr int Year = 251;

// The clock's roll-over reads go to the meter only: with no live meter on an open port
// there is no clock that moves, and the register image would only answer itself.
bool clockLive(const TChild& child) {
    const host::HostInterface* host = child.hostInterface();
    return host && host->PortOpen() && host->IsMeterLive();
}

// Sends a roll-over read when the reply is the value at which the next register changes.
void rollOver(TChild& child, ReplyDispatcher& dispatcher, const QString& value, int at, int nextRegister) {
    const auto v = platform::tryStrToInt(value);
    if (v && *v == at && clockLive(child)) dispatcher.sendFromCase(QStringLiteral("SR%1").arg(nextRegister));
}

// A clock cell of the register image as a number within low..high. A number outside is
// replaced in the image by the fallback (so a configuration file or offline answer later
// carries the corrected cell); a cell that holds no number gives nothing and stays.
std::optional<int> clockCell(TChild& child, int index, int low, int high, int fallback) {
    const auto v = platform::tryStrToInt(child.imageCell(index));
    if (!v) return std::nullopt;
    if (*v >= low && *v <= high) return v;
    child.StringGrid1->setCell(index % 8, index / 8, QString::number(fallback));
    return fallback;
}

// The meter time from the image: an hour outside 0..24 and a minute or second outside 0..59
// is replaced by 0. A time that cannot be read (a cell with no number, hour 24) leaves the
// label as it was.
void showTime(TChild& child) {
    const auto h = clockCell(child, Hours, 0, 24, 0);
    const auto m = clockCell(child, Minutes, 0, 59, 0);
    const auto s = clockCell(child, Seconds, 0, 59, 0);
    if (!h || !m || !s) return;
    const QTime time(*h, *m, *s);
    if (!time.isValid()) return;
    child.Label272->setCaption(
        platform::formatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(QDate(2000, 1, 1), time)));
}

// The meter date from the image. The year register holds the year of the century 2000
// (0 is the year 2000, shown as such). The date is built from its numbers here; no
// process-wide date format or separator is read or changed. A date that does not exist
// (31 February) leaves the label as it was.
void showDate(TChild& child) {
    const auto d = clockCell(child, Day, 1, 31, 1);
    const auto m = clockCell(child, Month, 1, 12, 1);
    const auto y = clockCell(child, Year, 1, 99, 2000);
    if (!d || !m || !y) return;
    const int year = *y == 2000 ? 2000 : 2000 + *y;
    const QDate date(year, *m, *d);
    if (!date.isValid()) return;
    child.Label275->setCaption(
        platform::formatDateTime(QStringLiteral("dddd, d mmm yyyy"), QDateTime(date, QTime(0, 0))));
}

// The first index of each run of 32 table points: table 1 x, y, table 2 x, y, ...
constexpr int FirstPoint = 289;
constexpr int LastPoint = 544;

platform::StringGrid* tableGrid(TChild& child, int table) {
    platform::StringGrid* grids[] = {child.StringGrid3, child.StringGrid4, child.StringGrid5,
                                     child.StringGrid6};
    return grids[table];
}

}  // namespace

void installClockLogTableCases(TChild&, ReplyDispatcher& dispatcher) {
    // ---- Meter clock ----
    // Seconds: at 0 the minutes are read; the time label shows hours, minutes and seconds.
    dispatcher.setCase(Seconds, [&dispatcher](TChild& c, const QString& v) {
        rollOver(c, dispatcher, v, 0, 214);
        showTime(c);
    });
    dispatcher.setCase(Minutes,
                       [&dispatcher](TChild& c, const QString& v) { rollOver(c, dispatcher, v, 0, 215); });
    dispatcher.setCase(Hours,
                       [&dispatcher](TChild& c, const QString& v) { rollOver(c, dispatcher, v, 0, 216); });
    // The weekday is read when the hours rolled over to 0 (and with the whole clock): after
    // midnight the day, month and year are read as well, so that the date label, which the
    // year's reply shows, follows the meter. Read with an hour other than 0 it reads nothing.
    dispatcher.setCase(Weekday, [&dispatcher](TChild& c, const QString&) {
        const auto h = platform::tryStrToInt(c.imageCell(Hours));
        if (!h || *h != 0 || !clockLive(c)) return;
        for (int reg : {217, 218, 219}) dispatcher.sendFromCase(QStringLiteral("SR%1").arg(reg));
    });
    dispatcher.setCase(Month,
                       [&dispatcher](TChild& c, const QString& v) { rollOver(c, dispatcher, v, 12, 219); });
    dispatcher.setCase(Year, [](TChild& c, const QString&) { showDate(c); });

    // ---- Log memory ----
    // Register 223: the memory in units of 4 kB; tables 2 to 4 need 32 kB of it.
    dispatcher.setCase(255, [](TChild& c, const QString& v) {
        const qint64 kB = qint64(reply::integer(v)) * 4;
        c.Label366->setCaption(QString::number(kB) + QStringLiteral("kB"));
        for (platform::StringGrid* grid : {c.StringGrid4, c.StringGrid5, c.StringGrid6})
            grid->setEnabled(c.TablesTwoToFour);
    });
    // Register 813: the memory in megabytes, where the meter has that much.
    dispatcher.setCase(845, [](TChild& c, const QString& v) {
        if (reply::integer(v) == 0) return;
        c.Label366->setCaption(v + QStringLiteral(" MBytes"));
    });

    // ---- Logged registers ----
    // The cases are installed before the form is loaded: they name their controls by member.
    const struct {
        int index;
        platform::ComboBox* TChild::*combo;
    } logged[] = {{755, &TChild::ComboBox56},
                  {756, &TChild::ComboBox57},
                  {757, &TChild::ComboBox58},
                  {758, &TChild::ComboBox59}};
    for (const auto& l : logged) {
        dispatcher.setCase(l.index, [combo = l.combo](TChild& c, const QString& v) {
            c.SetSourceCombo(c.*combo, v);
            reply::showLogSlots(c);
        });
    }
    // Register 727: one line of the log dump, added to the log memo.
    dispatcher.setCase(759, [](TChild& c, const QString& v) { c.Memo2->addLine(memoLine(v)); });

    // ---- Linearization tables ----
    // Runs of 32 points: table 1 x, table 1 y, table 2 x, ...; the row is the point.
    for (int index = FirstPoint; index <= LastPoint; ++index) {
        const int run = (index - FirstPoint) / 32;
        const int table = run / 2;
        const int column = run % 2 + 1;
        const int row = (index - FirstPoint) % 32;
        dispatcher.setCase(index, [table, column, row](TChild& c, const QString& v) {
            tableGrid(c, table)->setCell(column, row, v);
        });
    }
    // Each table's "Date (YYWW):" and "Serial No.".
    const struct {
        int index;
        platform::Label* TChild::*label;
    } headers[] = {
        {743, &TChild::Label248}, {744, &TChild::Label354}, {745, &TChild::Label457},
        {746, &TChild::Label560}, {747, &TChild::Label250}, {748, &TChild::Label355},
        {749, &TChild::Label458}, {750, &TChild::Label561},
    };
    for (const auto& h : headers)
        dispatcher.setCase(h.index,
                           [label = h.label](TChild& c, const QString& v) { reply::plain({c.*label}, v); });
}

}  // namespace plugin
