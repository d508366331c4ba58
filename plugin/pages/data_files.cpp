// The plug-in's data files: the configuration file, the linearization file and the log text
// it writes, and the linearization and compiled macro files it reads.
//
// A writer builds the whole file first and writes it in one go; a value the file could not
// keep (a comma in a text, which would shift the cells of its row; a table point that is not
// a number) refuses the save with a platform::Error that names the register, so that the
// host abandons the file it created and keeps the old one. Line breaks inside a text are
// written as BEL, as the meter sends them, so that a file opened again gives every register
// the text it had.
//
// A reader reads and checks the whole file before it changes anything: a file that is not
// what its name and header say, is cut short, holds bytes that are no text, or is larger
// than its kind can be, is refused with a message and the window stays as it was.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "plugin/core/child.h"
#include "plugin/pages/file_text.h"

namespace plugin {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The register image cells of the header line.
constexpr int ModelIndex = 153 + 32;
constexpr int VersionIndex = 154 + 32;

// Linearization tables: four of 32 points; x of point r of table t in register
// 193 + 64t + r, y in 225 + 64t + r, the date in 710 + t, the serial number in 714 + t.
constexpr int Tables = 4;
constexpr int Points = 32;
constexpr int LinMin = -8388608;
constexpr int LinMax = 8388607;
constexpr int HeaderValueMax = 65535;
// A linearization file of four full tables is about 3 kB; anything far larger is no table.
constexpr qint64 MaxLinFileBytes = 64 * 1024;

// Compiled macro files: a 32-byte text header, then 16-bit words, high byte first. The first
// 96 words are the macro entry table (registers 2049-2144); the meter holds at most 2048.
constexpr qint64 CompiledHeaderBytes = 32;
constexpr int EntryTableWords = 96;
constexpr int MaxCompiledWords = 2048;
constexpr int AbsentMacro = 65535;
constexpr int CodeGridColumns = 9;

int xRegister(int table, int point) {
    return 193 + 64 * table + point;
}
int yRegister(int table, int point) {
    return 225 + 64 * table + point;
}

// A linearization table value: an optional "-" and decimal digits (with decimals where the
// meter shows them), within the meter's 24-bit range.
bool validLinValue(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,9}(\\.[0-9]{1,9})?$"));
    if (!number.match(text).hasMatch()) return false;
    const double v = text.toDouble();
    return v >= LinMin && v <= LinMax;
}

// A table's date (YYWW) or serial number: empty (the meter reported none) or an unsigned
// 16-bit decimal number.
bool validHeaderValue(const QString& text) {
    if (text.isEmpty()) return true;
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    return digits.match(text).hasMatch() && text.toInt() <= HeaderValueMax;
}

// A refused load: the user is told why and nothing is changed.
class Refused : public std::exception {
  public:
    explicit Refused(QString why) : why_(std::move(why)) {}
    const QString& why() const { return why_; }

  private:
    QString why_;
};

void tellRefused(const QString& fileName, const QString& why) {
    platform::messageBox(platform::MsgKind::Warning,
                         QStringLiteral("The file \"%1\" was not loaded: %2").arg(fileName, why),
                         platform::Buttons::OK);
}

// The bytes of a file no larger than maxBytes.
QByteArray readSmallFile(const QString& fileName, qint64 maxBytes, const QString& tooLarge) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Refused(QStringLiteral("it cannot be read (%1).").arg(file.errorString()));
    if (file.size() > maxBytes) throw Refused(tooLarge);
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Refused(QStringLiteral("it cannot be read (%1).").arg(file.errorString()));
    if (bytes.size() > maxBytes) throw Refused(tooLarge);
    return bytes;
}

struct LinFile {
    QString date;
    QString serial;
    std::vector<std::pair<QString, QString>> points;
};

// Reads and checks a linearization file: the header line, then after "DATA START" the line
// of the date and serial number and up to 128 pairs of numbers.
LinFile parseLinFile(const QString& text) {
    if (platform::firstNotInFile(text)) throw Refused(QStringLiteral("it is not a text file."));
    const QStringList header = firstWords(text, 4);
    if (header.size() < 4 || header[3].toUpper() != QLatin1String("LINEARIZATION"))
        throw Refused(QStringLiteral("it is not a linearization file."));

    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype i = 0;
    while (i < lines.size() && lines[i].simplified() != QLatin1String("DATA START")) ++i;
    if (i >= lines.size()) throw Refused(QStringLiteral("it has no \"DATA START\" line."));

    LinFile file;
    bool headerValues = false;
    for (++i; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const auto values = linearizationLineValues(line);
        const int lineNumber = int(i) + 1;
        if (!headerValues) {
            if (!values || !validHeaderValue(values->first) || !validHeaderValue(values->second))
                throw Refused(QStringLiteral("line %1 (\"%2\") is not the table's date and serial number.")
                                  .arg(lineNumber)
                                  .arg(line));
            file.date = values->first;
            file.serial = values->second;
            headerValues = true;
            continue;
        }
        if (!values || !validLinValue(values->first) || !validLinValue(values->second))
            throw Refused(QStringLiteral("line %1 (\"%2\") is not a pair of table values from %3 to %4.")
                              .arg(lineNumber)
                              .arg(line)
                              .arg(LinMin)
                              .arg(LinMax));
        file.points.push_back(*values);
    }
    if (file.points.empty()) throw Refused(QStringLiteral("it holds no table points."));
    return file;
}

}  // namespace

void TChild::SaveFile(int fileHandle) {
    switch (PageControl1->ActivePageIndex()) {
        case LinearizationPage:
            SaveLinTable(fileHandle);
            break;
        case LoggingPage:
            SaveLog(fileHandle);
            break;
        default:
            SaveConfiguration(fileHandle);
            break;
    }
}

void TChild::LoadFile(const QString& fileName) {
    ForgetQueuedReads();
    if (fileName.contains(QLatin1String(".csv")))
        LoadLinTable(fileName);
    else if (fileName.contains(QLatin1String(".out")))
        LoadCompiled(fileName);
}

namespace {

// The header line "Quarnel <model> <version> <kind>".
QString headerLine(const TChild& child, const QString& kind) {
    const QString model = child.imageCell(ModelIndex);
    const QString version = child.imageCell(VersionIndex);
    checkHeaderWordsForFile(model, version);
    return QStringLiteral("Quarnel ") + model + QLatin1Char(' ') + version + QLatin1Char(' ') + kind + CrLf;
}

}  // namespace

// Header line, the notes of Memo1 and "DATA START", then one line per image row that holds
// anything: the row number and its eight cells.
void TChild::SaveConfiguration(int fileHandle) {
    QString text = headerLine(*this, QStringLiteral("Configuration"));
    // Each notes line ends with CR LF, the last one too, as the host feeds them back: a file
    // opened and saved again holds the same notes (an empty memo gives one empty line).
    QStringList notes = Memo1->Lines();
    if (notes.isEmpty()) notes << QString();
    for (const QString& line : notes) {
        checkNotesLineForFile(line);
        text += line + CrLf;
    }
    text += QStringLiteral("DATA START") + CrLf;

    // Every stored cell, the ones kept beyond the shown rows included.
    const int rows = std::max(StringGrid1->RowCount(), profile().highestIndex / 8 + 1);
    for (int row = 0; row < rows; ++row) {
        QString line = QString::number(row);
        bool any = false;
        for (int column = 0; column < 8; ++column) {
            const QString cell = StringGrid1->Cell(column, row);
            checkCellForFile(row * 8 + column, cell);
            any = any || !cell.isEmpty();
            line += QLatin1Char(',') + withBels(cell);
        }
        if (any) text += line + CrLf;
    }
    // What a download of this file would send: refused now, naming the register, rather than
    // at every download of the file.
    checkDownloadableForFile(ConfigurationWrites(profile().downloadBound));
    platform::writeFileText(fileHandle, text);
}

// The header line and "DATA START", the date and serial number of the lowest table chosen
// (from the register image), then the 32 points of each table chosen as the page shows them:
// a table edited on the page and not yet downloaded is saved as edited. A grid cell left
// empty stands for what the image holds. With no table chosen (the table dialog closed or
// left without a tick) the save is abandoned: the file the user chose keeps what it held.
void TChild::SaveLinTable(int fileHandle) {
    const int mask = MacroFitted ? (SelectLinTables ? SelectLinTables() : 1) & 15 : 1;
    if (mask == 0)
        throw platform::Error(QStringLiteral("No linearization table was chosen. Nothing was saved."));
    saveLinTables(fileHandle, mask);
}

void TChild::SaveChangedTable(int fileHandle) {
    // No table left changed (a file of them was written but could not take its name): the
    // page's own choice.
    if ((ChangedLinTables & 15) == 0) {
        SaveLinTable(fileHandle);
        return;
    }
    saveLinTables(fileHandle, ChangedLinTables & 15);
}

void TChild::saveLinTables(int fileHandle, int mask) {
    QString text = headerLine(*this, QStringLiteral("Linearization"));
    text += QStringLiteral("DATA START") + CrLf;

    const auto value = [this](int reg, bool (*valid)(const QString&)) {
        const QString cell = imageCell(reg + 32);
        if (!valid(cell))
            throw platform::Error(
                QStringLiteral("Register %1 holds \"%2\", which a linearization file cannot "
                               "keep as a table value. Nothing was saved.")
                    .arg(reg)
                    .arg(shownInMessage(cell)));
        return cell;
    };
    platform::StringGrid* const grids[Tables] = {StringGrid3, StringGrid4, StringGrid5, StringGrid6};
    const auto point = [&](int t, int r, int column, int reg) {
        const QString shown = grids[t - 1] ? grids[t - 1]->Cell(column, r).trimmed() : QString();
        if (shown.isEmpty()) return value(reg, validLinValue);
        if (!validLinValue(shown))
            throw platform::Error(
                QStringLiteral("Register %1 holds \"%2\", which a linearization file cannot "
                               "keep as a table value. Nothing was saved.")
                    .arg(reg)
                    .arg(shownInMessage(shown)));
        return shown;
    };
    bool first = true;
    for (int t = 1; t <= Tables; ++t) {
        if (!(mask & (1 << (t - 1)))) continue;
        if (first) {
            const QString date = value(710 + t, validHeaderValue);
            const QString serial = value(714 + t, validHeaderValue);
            text += date + QLatin1Char(',') + serial + CrLf;
            first = false;
        }
        for (int r = 0; r < Points; ++r) {
            const QString x = point(t, r, 1, xRegister(t, r));
            const QString y = point(t, r, 2, yRegister(t, r));
            text += x + QLatin1Char(',') + y + CrLf;
        }
    }
    platform::writeFileText(fileHandle, text);
    // The file holds the tables written as the page shows them.
    LinTablesHeld(mask);
}

QString TChild::SaveKind() const {
    switch (PageControl1->ActivePageIndex()) {
        case LinearizationPage:
            return QStringLiteral("Linearization Data|*.csv");
        case LoggingPage:
            return QStringLiteral("Log Data|*.txt");
        default:
            return QStringLiteral("Configuration Data|*.cfg");
    }
}

// The log memo as it stands.
void TChild::SaveLog(int fileHandle) {
    platform::writeFileText(fileHandle, Memo2->Text());
}

// A file of one table goes into every table chosen; a file of several tables fills the
// tables chosen in their order, and what is left over runs on into the tables after the last
// one (in the deliverables whose table grids carry table numbers). A table that takes fewer
// than 32 points repeats the last one to its end. The date and serial number go to every
// table chosen that took points.
void TChild::LoadLinTable(const QString& fileName) {
    LinFile file;
    try {
        const QByteArray bytes = readSmallFile(
            fileName, MaxLinFileBytes, QStringLiteral("it is larger than a linearization file can be."));
        file = parseLinFile(platform::fileText(bytes));
    } catch (const Refused& r) {
        tellRefused(fileName, r.why());
        return;
    }

    PageControl1->setActivePageIndex(LinearizationPage);
    const int mask = MacroFitted ? (SelectLinTables ? SelectLinTables() : 1) & 15 : 1;
    if (mask == 0) return;

    platform::StringGrid* grids[Tables] = {StringGrid3, StringGrid4, StringGrid5, StringGrid6};
    platform::Label* dates[Tables] = {Label248, Label354, Label457, Label560};
    platform::Label* serials[Tables] = {Label250, Label355, Label458, Label561};
    const bool runsOn = profile().pieces.linFileRunsOn;

    std::vector<int> chosen;
    for (int t = 0; t < Tables; ++t)
        if (mask & (1 << t)) chosen.push_back(t);

    int filled = 0;
    const auto fill = [&](int table, size_t from) {
        platform::StringGrid* grid = grids[table];
        filled |= 1 << table;
        const size_t count = std::min<size_t>(Points, file.points.size() - from);
        for (size_t k = 0; k < count; ++k) {
            grid->setCell(1, int(k), file.points[from + k].first);
            grid->setCell(2, int(k), file.points[from + k].second);
        }
        for (size_t k = count; k < size_t(Points); ++k) {
            grid->setCell(1, int(k), file.points[from + count - 1].first);
            grid->setCell(2, int(k), file.points[from + count - 1].second);
        }
        return count;
    };

    size_t used = 0;
    if (file.points.size() <= size_t(Points)) {
        for (int t : chosen) fill(t, 0);
        used = file.points.size();
    } else {
        int last = -1;
        for (int t : chosen) {
            if (used >= file.points.size()) break;
            used += fill(t, used);
            last = t;
        }
        for (int t = last + 1; runsOn && t < Tables && used < file.points.size(); ++t) used += fill(t, used);
        // Tables chosen beyond the file's keep their points and labels.
        chosen.resize(std::min(chosen.size(), (file.points.size() + Points - 1) / Points));
    }
    for (int t : chosen) {
        dates[t]->setCaption(file.date);
        serials[t]->setCaption(file.serial);
    }
    // A file holds the tables it filled: earlier changes to them are gone.
    LinTablesHeld(filled);
    if (used < file.points.size())
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("Linearization Table too long.\r\n File truncated."),
                             platform::Buttons::OK);
}

// The words of a compiled macro file into the code grid of the DialScript page, nine to a
// row, and the macro boxes of "Advanced Settings" set by the entry table at its start.
void TChild::LoadCompiled(const QString& fileName) {
    if (!MacroFitted) {
        tellRefused(fileName, QStringLiteral("this meter has no custom programming option."));
        return;
    }
    std::vector<int> words;
    try {
        const qint64 maxBytes =
            CompiledHeaderBytes + 2 * MaxCompiledWords + 1;  // an odd last byte is ignored
        const QByteArray bytes =
            readSmallFile(fileName, maxBytes,
                          QStringLiteral("it holds more than %1 words, more than the meter can take.")
                              .arg(MaxCompiledWords));
        // The header: text up to its first NUL, its fourth word naming the kind.
        QByteArray head = bytes.left(CompiledHeaderBytes);
        if (const qsizetype nul = head.indexOf('\0'); nul >= 0) head.truncate(nul);
        const QString headText = platform::fileText(head);
        const QStringList header = firstWords(headText, 4);
        if (platform::firstNotInFile(headText) || header.size() < 4 ||
            header[0].toUpper() != QLatin1String("QUARNEL") ||
            !header[3].toUpper().contains(QLatin1String("COMPILED")))
            throw Refused(QStringLiteral("it is not a compiled macro file."));
        const qsizetype count =
            bytes.size() < CompiledHeaderBytes ? 0 : (bytes.size() - CompiledHeaderBytes) / 2;
        if (count < EntryTableWords)
            throw Refused(QStringLiteral("it holds %1 words; a compiled macro program has %2 to %3.")
                              .arg(count)
                              .arg(EntryTableWords)
                              .arg(MaxCompiledWords));
        words.reserve(size_t(count));
        for (qsizetype k = 0; k < count; ++k) {
            const auto hi = uchar(bytes[CompiledHeaderBytes + 2 * k]);
            const auto lo = uchar(bytes[CompiledHeaderBytes + 2 * k + 1]);
            words.push_back(hi * 256 + lo);
        }
    } catch (const Refused& r) {
        tellRefused(fileName, r.why());
        return;
    }

    PageControl1->setActivePageIndex(CustomProgrammingPage);
    PageControl2->setActivePageIndex(0);
    CheckBox219->setCaption(Label472->Caption() == QLatin1String("No") ? QStringLiteral("Add")
                                                                       : QStringLiteral("Replace with"));
    CheckBox219->Show();
    Label475->Show();

    for (int row = 0; row < StringGrid2->RowCount(); ++row)
        for (int column = 0; column < StringGrid2->ColCount(); ++column)
            StringGrid2->setCell(column, row, {});
    for (size_t k = 0; k < words.size(); ++k) {
        const int row = int(k) / CodeGridColumns;
        if (StringGrid2->RowCount() <= row) StringGrid2->setRowCount(row + 1);
        StringGrid2->setCell(int(k) % CodeGridColumns, row, QString::number(words[k]));
    }
    CompiledLength = int(words.size()) - EntryTableWords;

    // Entry i's third word (word 3i + 2, register 2051 + 3i) is 65535 when macro i is absent.
    // The function-key and reset macros are entries 17 to 20, the entries whose registers the
    // "Advanced Settings" labels show for the meter.
    const struct {
        platform::CheckBox* box;
        int entry;
    } macros[] = {{CheckBox210, 0},  {CheckBox211, 1},  {CheckBox212, 2},  {CheckBox213, 3}, {CheckBox214, 4},
                  {CheckBox215, 17}, {CheckBox216, 18}, {CheckBox217, 19}, {CheckBox218, 20}};
    for (const auto& m : macros) m.box->setChecked(words[size_t(3 * m.entry + 2)] != AbsentMacro);
    StringGrid2->Show();
}

}  // namespace plugin
