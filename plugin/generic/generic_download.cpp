// The generic window's download: one linearization table on the "Linearization" page, the
// configuration on every other page. The configuration goes back from the register image:
// the text registers, then every register the image holds up to the register limit, never
// the model and version, the log registers or the meter clock (writing the clock back would
// set the meter's time to the time of the upload).
#include <QRegularExpression>

#include "platform/dialogs.h"
#include "plugin/generic/generic_child.h"

namespace generic {

namespace {

// The register image keeps a text's line breaks as the meter's reply brought them (each BEL
// became LF CR); a text travels with CR LF line breaks, as its editor sends it.
QString textOnWire(const QString& text) {
    QString t = text;
    t.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// A table point the meter can take: an optional "-", digits, and decimals after a point.
bool tablePoint(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}(\\.[0-9]{1,9})?$"));
    return number.match(text).hasMatch();
}

bool neverWritten(int reg) {
    return reg == 153 || reg == 154 || reg == 722 || reg == 727 || (reg >= 213 && reg <= 219);
}

}  // namespace

QStringList TChild::ConfigurationDownload() const {
    QStringList commands;
    // Every text register, also an empty one.
    for (char letter = 'A'; letter <= 'X'; ++letter) {
        const QString reg(QLatin1Char{letter});
        QString cell = imageCell(letter - 'A');
        if (letter == 'X') cell = textOnWire(cell);
        commands << QStringLiteral("SW%1,%2").arg(reg, cell) << QStringLiteral("SR") + reg;
    }
    for (int r = 1; r <= 770 && r <= RegisterLimit; ++r) {
        if (neverWritten(r)) continue;
        const QString cell = imageCell(r + 32);
        if (cell.isEmpty()) continue;
        commands << QStringLiteral("SW%1,%2").arg(r).arg(cell) << QStringLiteral("SR%1").arg(r);
    }
    return commands;
}

// One table: its date and serial number from the image, its points as the page shows them
// (an edited point is what the meter gets). Empty when a point is not a number.
QStringList TChild::TableDownload(int table) const {
    platform::StringGrid* const grids[] = {StringGrid3, StringGrid4, StringGrid5, StringGrid6};
    const int start = 225 + 64 * table;
    QStringList commands;
    commands << QStringLiteral("SW%1,%2").arg(710 + table).arg(imageCell(742 + table))
             << QStringLiteral("SR%1").arg(710 + table);
    commands << QStringLiteral("SW%1,%2").arg(714 + table).arg(imageCell(746 + table))
             << QStringLiteral("SR%1").arg(714 + table);
    for (int i = start; i < start + 64; ++i) {
        const int offset = i - start;
        // Before the window is live the page shows nothing yet: the image holds the table.
        const QString point =
            DataLoaded ? grids[table - 1]->Cell(offset / 32 + 1, offset % 32).trimmed() : imageCell(i);
        if (!point.isEmpty() && !tablePoint(point)) return {};
        commands << QStringLiteral("SW%1,%2").arg(i - 32).arg(point) << QStringLiteral("SR%1").arg(i - 32);
    }
    return commands;
}

QStringList TChild::DownloadCommands() {
    if (PageControl1->ActivePageIndex() != LinearizationPage) return ConfigurationDownload();
    QStringList commands;
    for (int t : ChosenTables()) {
        const QStringList table = TableDownload(t);
        if (table.isEmpty()) {
            platform::messageBox(platform::MsgKind::Warning,
                                 QStringLiteral("Linearization table %1 holds a point that is not a number: "
                                                "nothing was sent to the meter.")
                                     .arg(t),
                                 platform::Buttons::OK);
            return {};
        }
        commands << table;
    }
    return commands;
}

// True when commands were queued: with no table chosen, or a table the meter could not
// take, nothing is written.
bool TChild::DownloadToMeter() {
    const QStringList commands = DownloadCommands();
    for (const QString& command : commands) SendCommand(command);
    return !commands.isEmpty();
}

}  // namespace generic
