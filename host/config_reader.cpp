// The header and body reader of the files the host opens.
#include "host/config_reader.h"

#include <QRegularExpression>

#include "platform/errors.h"
#include "platform/textfile.h"

namespace host {

FileHeader readFileHeader(const QString& data) {
    FileHeader header;
    qsizetype pos = 0;
    while (header.words.size() < 4) {
        while (pos < data.size() && platform::isFileSpace(data[pos])) ++pos;
        const qsizetype start = pos;
        while (pos < data.size() && !platform::isFileSpace(data[pos])) ++pos;
        header.words << data.mid(start, pos - start);
    }
    header.end = pos;
    return header;
}

FileKind fileKind(const FileHeader& header) {
    if (header.words.size() < 4 || header.words[0].toUpper() != QStringLiteral("QUARNEL"))
        return FileKind::Foreign;
    if (header.words[3].toUpper() == QStringLiteral("CONFIGURATION")) return FileKind::Configuration;
    return FileKind::Other;
}

void readConfigBody(qsizetype start, const QString& data,
                    const std::function<void(const QString& line)>& add) {
    const qsizetype size = data.size();
    qsizetype i = data.indexOf(QLatin1Char('\n'), start);
    if (i < 0) return;
    ++i;

    // Notes: every line up to the one that holds "DATA START", each with its line end. The
    // line is looked at after every character, so the marker, once there, ends it.
    const QString dataStart = QStringLiteral("DATA START");
    QString line;
    while (i < size) {
        if (line.endsWith(dataStart)) break;
        const QChar c = data[i++];
        line += c;
        if (c == QLatin1Char('\n')) {
            add(QStringLiteral("-1*") + line);
            line.clear();
        }
    }
    if (!line.endsWith(dataStart)) return;  // no data part
    i = data.indexOf(QLatin1Char('\n'), i);
    if (i < 0) return;
    ++i;

    // Data lines "<row>,<c0>,...,<c7>" and their line ends. Rows outside the image and cells
    // past the eighth column are dropped; a row that is not a number is an error.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    int column = -1;
    qint64 row = 0;
    bool rowInImage = false;
    QString text;
    auto feed = [&] {
        if (rowInImage && column >= 0 && column < kConfigCellsPerRow)
            add(QString::number(row * kConfigCellsPerRow + column) + QLatin1Char('*') + text);
    };
    for (; i < size; ++i) {
        const QChar c = data[i];
        if (c == QLatin1Char(',')) {
            if (column == -1) {
                if (!number.match(text).hasMatch())
                    throw platform::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
                bool ok = false;
                row = text.trimmed().toLongLong(&ok);
                rowInImage = ok && row >= 0 && row < kConfigImageRows;
            } else {
                feed();
            }
            ++column;
            text.clear();
        } else if (c == QLatin1Char('\n')) {
            feed();
            text.clear();
            column = -1;
        } else if (c != QLatin1Char('\r')) {
            text += c;
        }
    }
    // A last line without its line end was cut short (every line of a saved file ends with
    // one): its last cell may be only the start of what was written, so it is not taken and
    // the setting counts among those the file lacks. The cells before it are whole, and so is
    // one that a CR, the start of the line end, follows.
    if (size > start && data[size - 1] == QLatin1Char('\r')) feed();
}

QStringList configLines(qsizetype start, const QString& data) {
    // What the plug-ins' writers can write, by the one rule both keep.
    if (platform::firstNotInFile(data)) throw platform::Error(QStringLiteral("it is not a text file."));
    if (data.indexOf(QStringLiteral("DATA START"), start) < 0)
        throw platform::Error(QStringLiteral("it has no \"DATA START\" line."));
    QStringList lines;
    try {
        readConfigBody(start, data, [&](const QString& line) { lines << line; });
    } catch (const platform::Error&) {
        throw platform::Error(QStringLiteral("a data line does not start with its row number."));
    }
    return lines;
}

}  // namespace host
