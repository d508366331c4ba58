// The data files: configuration, one-table linearization, log text, macro source and
// compiled code, written into the file the host created and read from a file's text.
//
// Every file starts with the header line "Quarnel <model>  <version>  <kind> " CR LF, which
// the host and _LoadData read as four words. A writer builds the whole file before it writes
// a byte and refuses (platform::Error) what it could not write so that it reads back the same:
// a model or version the header could not carry, a text cell holding a comma (it would shift
// the cells of its row), a character a file cannot hold (the rule every writer and reader
// keeps), a table point that is no number. The host then abandons the file it created and
// reports the error.
#include <algorithm>

#include "host/host_interface.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "plugin/older_family/older_child.h"
#include "plugin/pages/file_text.h"

namespace older_family {

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QString DataStart = QStringLiteral("DATA START");

// The register image cells of the header's model and version (registers 153, 154).
constexpr int ModelIndex = 185;
constexpr int VersionIndex = 186;

constexpr int TablePoints = 32;
// The date, the serial number and 32 pairs of points.
constexpr int TableNumbers = 2 + 2 * TablePoints;

// A cell's text in an error message.
QString shown(const QString& text) {
    return plugin::shownInMessage(text);
}

}  // namespace

// ---- Numbers and tables --------------------------------------------------------------------

bool FamilyChild::CheckNumberText(const QString& text, double largest, double smallest) {
    if (text.isEmpty()) return false;
    QString t = text;
    const int first = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (first < t.size() && t[first] == QLatin1Char('.')) t.insert(first, QLatin1Char('0'));
    int digits = 0;
    qsizetype i = first;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i, ++digits;
    if (i < t.size()) {
        if (t[i] != QLatin1Char('.')) return false;
        ++i;
        int decimals = 0;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i, ++decimals;
        if (decimals == 0 || i < t.size()) return false;
    }
    if (digits == 0) return false;
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && value <= largest && value >= smallest;
}

bool FamilyChild::linHeaderValue(const QString& text) {
    return CheckNumberText(text, LinHeaderMax, 0);
}

int FamilyChild::linTableStart(int table) {
    return 225 + 64 * table;
}

// ---- Tables changed on the page ----------------------------------------------------------

void FamilyChild::LinTableEdited(platform::StringGrid* grid) {
    int table = 1;
    while (table <= 4 && linTableGrid(table) != grid) ++table;
    if (table > 4) return;
    const bool differs = plugin::linTableDiffers(grid, table, [this](int index) { return imageCell(index); });
    if (plugin::noteLinTableEdit(ChangedLinTables, table, differs)) tellChangedLinTables();
}

void FamilyChild::watchLinTableEdits() {
    for (int table = 1; table <= 4; ++table)
        if (platform::StringGrid* grid = linTableGrid(table))
            grid->OnSetEditText = [this, grid](platform::Component*, int, int, const QString&) {
                LinTableEdited(grid);
            };
}

void FamilyChild::LinTablesHeld(int mask) {
    const int before = ChangedLinTables;
    ChangedLinTables &= ~mask;
    if (ChangedLinTables != before) tellChangedLinTables();
}

void FamilyChild::RecheckChangedLinTables() {
    const int before = ChangedLinTables;
    for (int t = 1; t <= 4; ++t)
        if (ChangedLinTables & (1 << (t - 1)))
            plugin::noteLinTableEdit(
                ChangedLinTables, t,
                plugin::linTableDiffers(linTableGrid(t), t, [this](int index) { return imageCell(index); }));
    if (ChangedLinTables != before) tellChangedLinTables();
}

void FamilyChild::tellChangedLinTables() {
    if (host_) host_->NoteUnsavedTable(ChangedLinTables != 0);
}

void FamilyChild::KeepAnswered(int index, const QString& value) {
    if (index < 32 || index >= ImageSize) return;
    setImageCell(index, value);
    // A table point the meter took: a changed table it now holds as the page shows it is no
    // longer unsaved work.
    if (ChangedLinTables != 0 && index >= 289 && index < 545) RecheckChangedLinTables();
}

platform::StringGrid* FamilyChild::linTableGrid(int table) const {
    platform::StringGrid* grids[] = {StringGrid3, StringGrid4, StringGrid5, StringGrid6};
    return table >= 1 && table <= 4 ? grids[table - 1] : nullptr;
}

// The points of a table as the page shows them: an edit in a grid is the table's newest
// value, whether or not it has been downloaded; the date and serial number are the image's.
FamilyChild::LinTable FamilyChild::linTableToWrite(int table) const {
    LinTable t;
    t.date = imageCell(742 + table);
    t.serial = imageCell(746 + table);
    const int start = linTableStart(table);
    platform::StringGrid* grid = linTableGrid(table);
    for (int row = 0; row < TablePoints; ++row) {
        QString x = grid ? grid->Cell(1, row).trimmed() : QString();
        QString y = grid ? grid->Cell(2, row).trimmed() : QString();
        // A grid that was never filled stands for what the image holds.
        if (x.isEmpty() && y.isEmpty()) {
            x = imageCell(start + row);
            y = imageCell(start + TablePoints + row);
        }
        t.x[size_t(row)] = x;
        t.y[size_t(row)] = y;
    }
    return t;
}

// The first value of a table that a table file or the meter could not take: a date or
// serial number that is neither empty nor a number, a point that is no number from -8388608
// to 8388607. Empty when every value is one.
QString FamilyChild::linTableFault(int table, const LinTable& t) {
    const auto header = [](const QString& v) { return v.isEmpty() || linHeaderValue(v); };
    if (!header(t.date))
        return QStringLiteral("Table %1's date \"%2\" is no number.").arg(table).arg(shown(t.date));
    if (!header(t.serial))
        return QStringLiteral("Table %1's serial number \"%2\" is no number.")
            .arg(table)
            .arg(shown(t.serial));
    for (int row = 0; row < TablePoints; ++row)
        for (const auto& [value, what] : {std::pair{t.x[size_t(row)], QStringLiteral("input")},
                                          std::pair{t.y[size_t(row)], QStringLiteral("output")}})
            if (!CheckNumberText(value, LinMax, LinMin))
                return QStringLiteral("Table %1, row %2 holds \"%3\" as its %4, which is no table value.")
                    .arg(table)
                    .arg(row)
                    .arg(shown(value), what);
    return {};
}

// ---- Header --------------------------------------------------------------------------------

QString FamilyChild::FileHeader(const QString& kind) const {
    const QString model = imageCell(ModelIndex);
    const QString version = imageCell(VersionIndex);
    plugin::checkHeaderWordsForFile(model, version);
    return QStringLiteral("Quarnel ") + model + QStringLiteral("  ") + version + QStringLiteral("  ") + kind +
           QLatin1Char(' ') + CrLf;
}

// ---- Configuration -------------------------------------------------------------------------

// The header, the notes, "DATA START", then one line per image row that holds anything: the
// row number and its eight cells, a line break inside a cell written as one BEL.
void FamilyChild::SaveConfiguration(int fileHandle) {
    QString text = FileHeader(QStringLiteral("Configuration"));
    // Each notes line ends with CR LF, the last one too, as the host feeds them back one by
    // one: a file opened and saved again holds the same notes (an empty memo gives one empty
    // line).
    QStringList notes = Memo1 ? Memo1->Lines() : QStringList();
    if (notes.isEmpty()) notes << QString();
    for (const QString& line : notes) {
        plugin::checkNotesLineForFile(line);
        text += line + CrLf;
    }
    text += DataStart + CrLf;

    for (int row = 0; row < ImageSize / 8; ++row) {
        QString line = QString::number(row);
        bool any = false;
        for (int column = 0; column < 8; ++column) {
            const int index = row * 8 + column;
            const QString cell = imageCell(index);
            plugin::checkCellForFile(index, cell);
            const QString written = plugin::withBels(cell);
            any = any || !cell.isEmpty();
            line += QLatin1Char(',') + written;
        }
        if (any) text += line + CrLf;
    }
    // What a download of this file would send: refused now, naming the register, rather than
    // at every download of the file.
    plugin::checkDownloadableForFile(configurationCommands(configurationHighest()));
    platform::writeFileText(fileHandle, text);
}

// ---- Linearization -------------------------------------------------------------------------

// One table: the header, "DATA START", the date and serial number, then the 32 points. A
// meter with one table writes table 1; otherwise the table dialog chooses, and a file holds
// the lowest table ticked.
void FamilyChild::SaveLinTable(int fileHandle) {
    const int mask = SingleTable ? 1 : (SelectLinTables ? SelectLinTables() : 1) & 15;
    if (mask == 0)
        throw platform::Error(QStringLiteral("No linearization table was chosen. Nothing was saved."));
    int table = 1;
    while (!(mask & (1 << (table - 1)))) ++table;
    saveLinTableFile(fileHandle, table, mask);
}

void FamilyChild::SaveChangedTable(int fileHandle) {
    // No table left changed (a file of it was written but could not take its name): the
    // page's own choice.
    if ((ChangedLinTables & 15) == 0) {
        SaveLinTable(fileHandle);
        return;
    }
    int table = 1;
    while (!(ChangedLinTables & (1 << (table - 1)))) ++table;
    saveLinTableFile(fileHandle, table, ChangedLinTables & 15);
}

void FamilyChild::saveLinTableFile(int fileHandle, int table, int mask) {
    const LinTable t = linTableToWrite(table);
    if (const QString fault = linTableFault(table, t); !fault.isEmpty())
        throw platform::Error(fault + QStringLiteral(" Nothing was saved."));

    QString text = FileHeader(QStringLiteral("Linearization"));
    text += DataStart + CrLf;
    text += t.date + QLatin1Char(',') + t.serial + CrLf;
    for (int row = 0; row < TablePoints; ++row)
        text += t.x[size_t(row)] + QLatin1Char(',') + t.y[size_t(row)] + CrLf;
    platform::writeFileText(fileHandle, text);
    // The file holds the table as the page shows it.
    LinTablesHeld(1 << (table - 1));

    if (mask != (1 << (table - 1)))
        platform::messageBox(platform::MsgKind::Information,
                             QStringLiteral("A linearization file holds one table: Linearization Table %1 "
                                            "was saved, the other tables ticked were not.")
                                 .arg(table),
                             platform::Buttons::OK);
}

// The numbers of a linearization file's text: after the line holding "DATA START", the line
// of the date and serial number, then one line for each of the 32 points, each line two
// values by the rule every table reader keeps (CR is ignored, blank lines are skipped).
// Empty when a line holds fewer or more than two values, a value is no number (the date and
// serial number may be empty: the meter reported none), or there are not exactly 32 points:
// a table is loaded whole or not at all.
std::optional<QStringList> FamilyChild::linFileNumbers(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    const QStringList lines = plain.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < lines.size() && !lines[i].contains(DataStart)) ++i;
    if (i >= lines.size()) return std::nullopt;
    QStringList numbers;
    for (++i; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        const auto values = plugin::linearizationLineValues(lines[i]);
        if (!values || numbers.size() >= TableNumbers) return std::nullopt;
        for (const QString& v : {values->first, values->second}) {
            const bool headerValue = numbers.size() < 2;
            if (headerValue ? !(v.isEmpty() || linHeaderValue(v)) : !CheckNumberText(v, LinMax, LinMin))
                return std::nullopt;
            numbers << v;
        }
    }
    if (numbers.size() != TableNumbers) return std::nullopt;
    return numbers;
}

// The file's date, serial number and points go into the register image of each table
// ticked as received lines, and the table's grid shows them; nothing is written to the
// meter (a download does that).
void FamilyChild::LoadLinTable(const QString& text) {
    if (PageControl1) PageControl1->setActivePageIndex(linearizationPage());
    const auto numbers = linFileNumbers(text);
    if (!numbers) {
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("Error reading Linearization table file."),
                             platform::Buttons::OK);
        return;
    }
    const int mask = (SelectLinTables ? SelectLinTables() : 1) & 15;
    for (int table = 1; table <= 4; ++table) {
        if (!(mask & (1 << (table - 1)))) continue;
        const int start = linTableStart(table);
        ReceiveReply(QStringLiteral("%1*%2").arg(742 + table).arg((*numbers)[0]));
        ReceiveReply(QStringLiteral("%1*%2").arg(746 + table).arg((*numbers)[1]));
        platform::StringGrid* grid = linTableGrid(table);
        for (int row = 0; row < TablePoints; ++row) {
            const QString& x = (*numbers)[2 + 2 * row];
            const QString& y = (*numbers)[3 + 2 * row];
            ReceiveReply(QStringLiteral("%1*%2").arg(start + row).arg(x));
            ReceiveReply(QStringLiteral("%1*%2").arg(start + TablePoints + row).arg(y));
            // The grid shows the table as loaded also before the window is live.
            if (grid) {
                grid->setCell(1, row, x);
                grid->setCell(2, row, y);
            }
        }
    }
    LinTablesHeld(mask);
}

// ---- Log, macro source and compiled code ---------------------------------------------------

void TChild::SaveLog(int fileHandle) {
    platform::writeFileText(fileHandle, Memo2 ? Memo2->Text() : QString());
}

namespace {

// A code file: the header, "DATA START", then the memo's text as it stands.
void saveCodeFile(const FamilyChild& child, int fileHandle, const QString& kind, platform::Memo* memo) {
    if (!memo) throw platform::Error(QStringLiteral("This window has no macro code to save."));
    const QString body = memo->Text();
    if (const auto c = platform::firstNotInFile(body))
        throw platform::Error(
            QStringLiteral("The code holds the %1, which a file cannot keep. Nothing was saved.")
                .arg(plugin::characterInMessage(*c)));
    platform::writeFileText(fileHandle, child.FileHeader(kind) + DataStart + CrLf + body);
}

// The text after the line holding "DATA START", without CRs; empty when there is no such line.
std::optional<QString> codeFileBody(const QString& text) {
    const qsizetype marker = text.indexOf(DataStart);
    if (marker < 0) return std::nullopt;
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), marker);
    QString body = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    body.remove(QLatin1Char('\r'));
    return body;
}

}  // namespace

void TChild::SaveSource(int fileHandle) {
    saveCodeFile(*this, fileHandle, QStringLiteral("Source"), Memo3);
}

void TChild::SaveCompiled(int fileHandle) {
    saveCodeFile(*this, fileHandle, QStringLiteral("Compiled"), Memo4);
}

// Code read from the meter is saved as compiled code: it opens again on "Compiled Code".
void TChild::SaveLoadedCode(int fileHandle) {
    saveCodeFile(*this, fileHandle, QStringLiteral("Compiled"), Memo5);
}

// The lines after the "DATA START" line replace the memo's text; the last line counts also
// without a line end.
void TChild::loadCode(const QString& text, int innerPage, platform::Memo* memo) {
    if (!memo || !PageControl2) return;
    PageControl1->setActivePageIndex(MacroPage);
    PageControl2->setActivePageIndex(innerPage);
    const auto body = codeFileBody(text);
    if (!body) {
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("The file holds no \"DATA START\" line: no code was loaded."),
                             platform::Buttons::OK);
        return;
    }
    memo->setText(*body);
}

void TChild::LoadSource(const QString& text) {
    loadCode(text, 0, Memo3);
}

void TChild::LoadCompiled(const QString& text) {
    loadCode(text, 1, Memo4);
}

}  // namespace older_family
