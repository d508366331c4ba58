// The downloads that DownloadToMeter chooses by the active page: the whole configuration from
// the register image, the linearization tables from the Linearization page, and the compiled
// macro program from the DialScript page's code grid.
//
// A download only queues commands; the host sends them one at a time. Every command of a
// download is built before the first one is queued, and the download goes only when all of
// them can be sent to a live meter: it is never cut short half-way by a command that could
// not travel. A queued download is then watched until the meter has answered its last
// command (DownloadWatch).
#include "plugin/pages/bulk_transfers.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "host/host_interface.h"
#include "platform/dialogs.h"
#include "plugin/core/child.h"
#include "plugin/core/config_file_feed.h"

namespace plugin {

namespace {

constexpr int OptionFlagsRegister = 160;
constexpr int MacrosStopped = 16;  // bit 4 of register 160: set while a download runs
constexpr int EntryTableFirst = 2049;
constexpr int ProgramFirst = 2145;
constexpr int SecondAreaFirst = 5121;
constexpr int SecondAreaLast = 6144;
constexpr int CodeGridColumns = 9;
// The rows of the register image below the macro area (indexes 0-2079).
constexpr int ImageRowsBelowMacros = 260;

void warn(const QString& text) {
    platform::messageBox(platform::MsgKind::Warning, text, platform::Buttons::OK);
}

// Registers the configuration download never writes: the model and version texts, the
// registers of the linearization tables and the meter's own counters, the log dump.
bool neverWritten(int reg) {
    return reg == 153 || reg == 154 || reg == 223 || (reg >= 513 && reg <= 704) || reg == 722 || reg == 727;
}

QString write(const QString& reg, const QString& value) {
    return TChild::WriteCommand(reg, value);
}
QString write(int reg, const QString& value) {
    return write(QString::number(reg), value);
}
QString read(const QString& reg) {
    return QStringLiteral("SR") + reg;
}
QString read(int reg) {
    return read(QString::number(reg));
}

// The register image keeps the line breaks of a text as the meter's reply brought them (each
// BEL became LF CR); the print string travels with CR LF line breaks, as its editor sends it.
QString printStringOnWire(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// A table point the meter can take: an optional "-" and decimal digits (with decimals where
// the meter shows them), within its 24-bit range; blanks around it are the reply's own.
bool tablePoint(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}(\\.[0-9]{1,9})?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return false;
    const double v = t.toDouble();
    return v >= -8388608 && v <= 8388607;
}

// A table's date (YYWW) or serial number as its label shows one: an unsigned 16-bit number.
// The label's "-----" (the meter never reported one) or an empty caption is none.
bool tableHeaderValue(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString t = text.trimmed();
    return digits.match(t).hasMatch() && t.toInt() <= 65535;
}

// The register a command names ("SW12,5" -> "12", "SRA" -> "A").
QString commandRegister(const QString& command) {
    const QString rest = command.mid(2);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    return comma < 0 ? rest : rest.left(comma);
}

}  // namespace

void followSerialWrite(host::HostInterface* host, const QString& command) {
    static const QRegularExpression serialWrite(QStringLiteral("^SW149,\\s*([0-9]{1,3})\\s*\\*?$"));
    static constexpr int rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
    if (!host || !host->PortOpen()) return;
    const QRegularExpressionMatch m = serialWrite.match(command);
    if (!m.hasMatch()) return;
    const int value = m.captured(1).toInt();
    const int parity = (value >> 4) & 3;
    if (value > 255 || parity > 2) return;
    host->SetPendingBaud(rates[value & 7]);
    host->SetPendingParity(static_cast<unsigned char>(parity));
}

// ---- The watch ---------------------------------------------------------------------------

DownloadWatch::DownloadWatch(TChild& child, const QString& what, int commands)
    : child_(child),
      what_(what),
      total_(commands),
      queuedAtEnd_(child.CommandsQueued()),
      lastRemaining_(commands),
      timer_(std::make_unique<platform::Timer>()) {
    timer_->setInterval(Interval);
    timer_->OnTimer = [this](platform::Component*) { check(); };
    timer_->setEnabled(total_ > 0);
}

DownloadWatch::~DownloadWatch() {
    timer_->setEnabled(false);
}

// The host's queue is first in, first out: whatever the window queued after the download
// waits behind it, so the download's own commands are what waits beyond those.
int DownloadWatch::remaining() const {
    const host::HostInterface* host = child_.hostInterface();
    if (!host) return 0;
    const qint64 behind = child_.CommandsQueued() - queuedAtEnd_;
    return int(std::clamp<qint64>(host->SendQueueCount() - behind, 0, total_));
}

bool DownloadWatch::check() {
    if (!timer_->Enabled()) return false;
    const host::HostInterface* host = child_.hostInterface();
    const int now = remaining();
    if (host && host->PortOpen()) {
        lastRemaining_ = now;
        if (now == 0) timer_->setEnabled(false);
        return now > 0;
    }
    // The port closed. A port closed with the queue kept still holds what the meter never
    // answered; a queue emptied with it held what was left at the last look.
    const int unanswered = now > 0 ? now : lastRemaining_;
    if (unanswered == 0) {
        timer_->setEnabled(false);
        return false;
    }
    // No question box while the dispatcher shows a value: the next look tells.
    if (child_.ShowingReply()) return true;
    timer_->setEnabled(false);
    QString text = QStringLiteral(
                       "The download of the %1 was interrupted: the meter has not answered %2 of its %3 "
                       "commands.\r\nThe meter may hold only part of the %1.")
                       .arg(what_)
                       .arg(unanswered)
                       .arg(total_);
    // The host keeps what waits in its queue while the port is closed: once the port is open
    // again, a meter of another model gets none of it (it is dropped), and the writes go to a
    // meter of this model only when the user says so. A queue emptied with the port (the port
    // failed, or the window's commands were dropped) sends nothing more.
    if (now > 0)
        text += QStringLiteral(
            "\r\nThe commands still waiting are sent when the port is opened again and the meter on "
            "it is identified. A meter of another model gets none of them: they are dropped. A meter of "
            "this model gets their writes only if you say so when asked.");
    else
        text += QStringLiteral(
                    "\r\nThe commands that were still waiting were dropped: nothing more of the %1 "
                    "is sent.")
                    .arg(what_);
    warn(text);
    return false;
}

void TChild::CheckDownload() {
    if (downloadWatch_) downloadWatch_->check();
}

bool TChild::DownloadPending() const {
    return downloadWatch_ && downloadWatch_->active() && downloadWatch_->remaining() > 0;
}

void TChild::StopDownload() {
    if (downloadWatch_) downloadWatch_->stop();
    const QStringList closing = std::exchange(downloadClosing_, {});
    for (const QString& command : closing)
        if (SendCommand(command)) followSerialWrite(hostInterface(), command);
}

// ---- Queueing ----------------------------------------------------------------------------

namespace {

// A download goes only to an identified meter on an open port: with no port open the window
// would answer the commands itself from the register image, and nothing would reach a meter.
bool meterConnected(const TChild& child) {
    const host::HostInterface* host = child.hostInterface();
    if (host && host->PortOpen() && host->IsMeterLive()) return true;
    warn(QStringLiteral("No meter is connected.\r\nNothing was downloaded."));
    return false;
}

}  // namespace

bool settingsReadForDownload(bool dataLoaded) {
    if (dataLoaded) return true;
    warn(QStringLiteral("The meter's settings are still being read.\r\nNothing was downloaded."));
    return false;
}

// Queues a download's commands when every one of them can go to a live meter; otherwise
// tells the user why and queues none.
bool TChild::queueTransfer(const QStringList& commands, const QString& what) {
    if (!meterConnected(*this)) return false;
    // A reply never writes (a download is started only by the user).
    if (ShowingReply()) return false;
    QStringList refused;
    for (const QString& command : commands)
        if (!CommandSafe(command)) refused << commandRegister(command);
    if (!refused.isEmpty()) {
        refused.removeDuplicates();
        warn(QStringLiteral("The %1 cannot be downloaded: register %2 holds a \"*\" or a control character, "
                            "which cannot be sent to the meter.\r\nNothing was downloaded.")
                 .arg(what, refused.join(QStringLiteral(", "))));
        return false;
    }

    // What an earlier download, still watched, has waiting is watched together with this one.
    const int earlier = downloadWatch_ && downloadWatch_->active() ? downloadWatch_->remaining() : 0;
    const qint64 before = commandsQueued_;
    for (const QString& command : commands) {
        // A port that closes while the commands are queued takes the rest with it: nothing
        // may be answered from the register image instead.
        if (!portOpen()) break;
        if (SendCommand(command)) followSerialWrite(hostInterface(), command);
    }
    const int queued = int(commandsQueued_ - before);
    replacedWatch_ = std::move(downloadWatch_);
    if (replacedWatch_) replacedWatch_->stop();
    downloadWatch_ = std::make_unique<DownloadWatch>(*this, what, earlier + queued);
    return queued == commands.size();
}

// ---- The downloads -----------------------------------------------------------------------

QStringList TChild::ConfigurationWrites(int bound) const {
    QStringList commands;
    // The macro areas go back as the image holds them, without read-backs. A word the image
    // does not hold is not written: the meter keeps its own.
    if (MacroLength != 0) {
        const auto area = [&](int first, int last) {
            for (int r = first; r <= last; ++r) {
                const QString cell = imageCell(r + 32);
                if (!cell.isEmpty()) commands << write(r, cell);
            }
        };
        area(EntryTableFirst, ProgramFirst + MacroLength);
        area(SecondAreaFirst, SecondAreaLast);
    }

    // Every text register, also an empty one; but not one that a configuration file opened
    // here lacked and that nothing has given a value since: the meter keeps its own.
    for (char letter = 'A'; letter <= 'X'; ++letter) {
        const QString reg(QLatin1Char{letter});
        QString cell = imageCell(letter - 'A');
        if (cell.isEmpty() && fileFeed_.lacks(letter - 'A')) continue;
        if (letter == 'X') cell = printStringOnWire(cell);
        commands << write(reg, cell) << read(reg);
    }

    // The numeric settings the image holds.
    for (int r = 1; r < bound; ++r) {
        if (neverWritten(r)) continue;
        const QString cell = imageCell(r + 32);
        if (cell.isEmpty()) continue;
        commands << write(r, cell) << read(r);
    }
    return commands;
}

std::set<int> TChild::ConfigurationSettings() const {
    std::set<int> settings;
    for (int index : indexesRead(initialRead_)) {
        const int reg = index - 32;
        if (index < 24 || (reg >= 1 && reg < profile_.downloadBound && !neverWritten(reg)))
            settings.insert(index);
    }
    return settings;
}

bool TChild::DownloadConfiguration(int bound) {
    const QString what = QStringLiteral("configuration");
    if (!meterConnected(*this) || !settingsReadForDownload(DataLoaded)) return false;
    QStringList commands;
    commands << write(OptionFlagsRegister, QString::number(OptionFlags | MacrosStopped));
    commands << ConfigurationWrites(bound);
    commands << ClockCommands();
    // Only bit 4 is cleared: every other flag goes back as it was.
    const QString closing = write(OptionFlagsRegister, QString::number(OptionFlags & ~MacrosStopped));
    commands << closing;
    if (!queueTransfer(commands, what)) return false;
    downloadClosing_ = {closing};
    return true;
}

QStringList TChild::DownloadLinTable(int table) const {
    const struct {
        platform::StringGrid* grid;
        platform::Label* date;
        platform::Label* serial;
    } tables[] = {
        {StringGrid3, Label248, Label250},
        {StringGrid4, Label354, Label355},
        {StringGrid5, Label457, Label458},
        {StringGrid6, Label560, Label561},
    };
    if (table < 1 || table > 4) return {};
    const auto& t = tables[table - 1];
    QStringList commands;
    // A date or serial number the page does not know is not written: the meter keeps its own.
    if (tableHeaderValue(t.date->Caption()))
        commands << write(710 + table, t.date->Caption()) << read(710 + table);
    if (tableHeaderValue(t.serial->Caption()))
        commands << write(714 + table, t.serial->Caption()) << read(714 + table);
    for (int row = 0; row < 32; ++row) {
        const int x = 193 + 64 * table + row;
        const int y = 225 + 64 * table + row;
        commands << write(x, t.grid->Cell(1, row)) << read(x);
        commands << write(y, t.grid->Cell(2, row)) << read(y);
    }
    return commands;
}

bool TChild::DownloadLinTables() {
    const QString what = QStringLiteral("linearization tables");
    if (!meterConnected(*this)) return false;
    // Without a table dialog, table 1 is the table.
    const int mask = SelectLinTables ? SelectLinTables() : 1;
    platform::StringGrid* const grids[] = {StringGrid3, StringGrid4, StringGrid5, StringGrid6};
    QStringList commands;
    for (int t = 1; t <= 4; ++t) {
        if (!(mask & (1 << (t - 1)))) continue;
        // A point that is no number (a cell emptied or being typed in) would be written as
        // it stands: the table goes only whole.
        for (int row = 0; row < 32; ++row)
            for (int col : {1, 2}) {
                const QString cell = grids[t - 1]->Cell(col, row);
                if (tablePoint(cell)) continue;
                warn(QStringLiteral("Table %1, row %2 holds \"%3\" as its %4, which is no table value.\r\n"
                                    "Nothing was downloaded.")
                         .arg(t)
                         .arg(row)
                         .arg(cell, col == 1 ? QStringLiteral("input") : QStringLiteral("output")));
                return false;
            }
        commands << DownloadLinTable(t);
    }
    if (commands.isEmpty()) return false;
    if (!queueTransfer(commands, what)) return false;
    downloadClosing_.clear();
    return true;
}

bool TChild::DownloadProgram() {
    if (!CheckBox219 || !CheckBox219->Checked()) return false;
    const QString what = QStringLiteral("macro program");
    if (!meterConnected(*this) || !settingsReadForDownload(DataLoaded)) return false;
    QStringList commands;
    commands << write(OptionFlagsRegister, QString::number(OptionFlags | MacrosStopped));
    // Every word the grid holds; a cell without a word (the end of the last row, rows left
    // over from a longer file) is not written.
    for (int row = 0; row < StringGrid2->RowCount(); ++row)
        for (int col = 0; col < CodeGridColumns; ++col) {
            const QString cell = StringGrid2->Cell(col, row);
            if (!cell.isEmpty()) commands << write(EntryTableFirst + row * CodeGridColumns + col, cell);
        }
    const QString closing = write(OptionFlagsRegister, QString::number(OptionFlags & ~MacrosStopped));
    commands << closing;
    for (int r = EntryTableFirst; r <= EntryTableFirst + CompiledLength + 95; ++r) commands << read(r);
    if (!queueTransfer(commands, what)) return false;
    downloadClosing_ = {closing};

    // The old macro areas of the register image go (the image keeps values beyond its shown
    // rows, up to the second macro area); the read-backs and the program upload that follows
    // them fill them again.
    const int lastRow = std::max(StringGrid1->RowCount(), (SecondAreaLast + 32) / 8 + 1);
    for (int row = ImageRowsBelowMacros; row < lastRow; ++row)
        for (int col = 0; col < 8; ++col) StringGrid1->setCell(col, row, QString());
    if (profile().dataTableGrows && StringGrid1->RowCount() > ImageRowsBelowMacros)
        StringGrid1->setRowCount(ImageRowsBelowMacros);
    return true;
}

}  // namespace plugin
