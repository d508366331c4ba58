// Download to the meter: on the "Linearization" page the tables chosen, one after the
// other; on "Macro Control" nothing; on every other page the configuration from the register
// image: the text registers, then every numeric register the image holds, except those the
// meter keeps for itself (model, version, the log dump and its trigger) and the clock, which a
// download would set back to the time of the upload.
#include "host/host_interface.h"
#include "platform/dialogs.h"
#include "plugin/core/child.h"
#include "plugin/older_family/older_child.h"
#include "plugin/pages/bulk_transfers.h"

namespace older_family {

namespace {

void warn(const QString& text) {
    platform::messageBox(platform::MsgKind::Warning, text, platform::Buttons::OK);
}

// The print string travels with CR LF line breaks (the image keeps them as the reply brought
// them, LF CR), as its editor sends it.
QString printStringOnWire(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

}  // namespace

bool FamilyChild::neverDownloaded(int reg) {
    return reg == 153 || reg == 154 || reg == 722 || reg == 727 || (reg >= 213 && reg <= 219);
}

QStringList FamilyChild::linTableCommands(int table) const {
    const LinTable t = linTableToWrite(table);
    QStringList commands;
    const auto write = [&commands](int reg, const QString& value) {
        commands << QStringLiteral("SW%1,%2").arg(reg).arg(value) << QStringLiteral("SR%1").arg(reg);
    };
    // A date or serial number the meter never reported is not written: the meter keeps its own.
    if (!t.date.isEmpty()) write(710 + table, t.date);
    if (!t.serial.isEmpty()) write(714 + table, t.serial);
    const int first = linTableStart(table) - 32;
    for (int row = 0; row < 32; ++row) write(first + row, t.x[size_t(row)]);
    for (int row = 0; row < 32; ++row) write(first + 32 + row, t.y[size_t(row)]);
    return commands;
}

QStringList FamilyChild::configurationCommands(int highestRegister) const {
    QStringList commands;
    for (char letter = 'A'; letter <= 'X'; ++letter) {
        const QString reg(QLatin1Char{letter});
        QString cell = imageCell(letter - 'A');
        // A text register that a configuration file opened here lacked, and that nothing has
        // given a value since, is left to the meter.
        if (cell.isEmpty() && fileFeed_.lacks(letter - 'A')) continue;
        if (letter == 'X') cell = printStringOnWire(cell);
        commands << QStringLiteral("SW") + reg + QLatin1Char(',') + cell << QStringLiteral("SR") + reg;
    }
    for (int reg = 1; reg <= highestRegister; ++reg) {
        if (neverDownloaded(reg)) continue;
        const QString cell = imageCell(reg + 32);
        if (cell.isEmpty()) continue;
        commands << QStringLiteral("SW%1,%2").arg(reg).arg(cell) << QStringLiteral("SR%1").arg(reg);
    }
    return commands;
}

std::set<int> FamilyChild::configurationSettings() const {
    std::set<int> settings;
    for (int index : plugin::indexesRead(startUpReads())) {
        const int reg = index - 32;
        if (index < 24 || (reg >= 1 && reg <= configurationHighest() && !neverDownloaded(reg)))
            settings.insert(index);
    }
    return settings;
}

// The tables to move: table 1 on a meter with one table, else those ticked in the table
// dialog, in ascending order (none when nothing is ticked).
std::vector<int> FamilyChild::chosenLinTables() {
    const int mask = SingleTable ? 1 : (SelectLinTables ? SelectLinTables() : 1) & 15;
    std::vector<int> tables;
    for (int t = 1; t <= 4; ++t)
        if (mask & (1 << (t - 1))) tables.push_back(t);
    return tables;
}

// Queues the commands when every one can travel to the meter; a value the line could not
// carry ("*" or a control character) stops the whole download before anything is sent, so
// that the meter never holds part of it.
bool FamilyChild::queueDownload(const QStringList& commands, const QString& what) {
    QStringList refused;
    for (const QString& command : commands)
        if (!plugin::TChild::CommandSafe(command)) {
            const qsizetype comma = command.indexOf(QLatin1Char(','));
            refused << command.mid(2, comma - 2);
        }
    if (!refused.isEmpty()) {
        refused.removeDuplicates();
        warn(QStringLiteral("The %1 cannot be downloaded: register %2 holds a \"*\" or a control character, "
                            "which cannot be sent to the meter.\r\nNothing was downloaded.")
                 .arg(what, refused.join(QStringLiteral(", "))));
        return false;
    }
    const qint64 before = commandsQueued_;
    for (const QString& command : commands)
        if (SendCommand(command)) plugin::followSerialWrite(host(), command);
    downloadCommands_ = int(commandsQueued_ - before);
    downloadQueuedAt_ = commandsQueued_;
    return true;
}

// The host's queue is first in, first out: what the window queued after the download waits
// behind it, so the download's own commands are what waits beyond those.
bool FamilyChild::DownloadPending() const {
    if (downloadCommands_ <= 0 || !host_ || !portOpen()) return false;
    return host_->SendQueueCount() - (commandsQueued_ - downloadQueuedAt_) > 0;
}

bool FamilyChild::downloadConfiguration(int highestRegister) {
    // Part of the image would go while the start-up read is still filling it.
    if (!plugin::settingsReadForDownload(DataLoaded)) return false;
    return queueDownload(configurationCommands(highestRegister), QStringLiteral("configuration"));
}

bool FamilyChild::downloadLinTables() {
    QStringList commands;
    for (int table : chosenLinTables()) {
        const QString fault = linTableFault(table, linTableToWrite(table));
        if (!fault.isEmpty()) {
            warn(fault + QStringLiteral("\r\nNothing was downloaded."));
            return false;
        }
        commands << linTableCommands(table);
    }
    // No table chosen: nothing to write.
    if (commands.isEmpty()) return false;
    return queueDownload(commands, QStringLiteral("linearization table"));
}

bool TChild::DownloadToMeter() {
    // A reply never writes.
    if (ShowingReply()) return true;
    switch (PageControl1->ActivePageIndex()) {
        case LinearizationPage:
            downloadLinTables();
            break;
        case MacroPage:
            break;
        default:
            downloadConfiguration(configurationHighest());
            break;
    }
    return true;
}

}  // namespace older_family
