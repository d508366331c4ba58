/*
 * Converts and checks the texts that data files carry. Line breaks are folded into BEL, header
 * words are split on the platform's file white space, and control characters are blanked for
 * messages. Each check throws platform::Error naming the register or the notes. A check tests its
 * own rule (a comma, "DATA START", header white space) and then the platform's firstNotInFile
 * rule. memoLine and linearizationLineValues shape received and read lines.
 */
#include "plugin/pages/file_text.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/textfile.h"
#include "plugin/core/child.h"

namespace plugin {

QString withBels(const QString& text) {
    const QChar bel(7);
    QString t = text;
    // Pairs are replaced before lone LF and CR so each pair becomes one BEL, not two: "a\r\nb"
    // gives "a", BEL, "b".
    t.replace(QStringLiteral("\n\r"), QString(bel));
    t.replace(QStringLiteral("\r\n"), QString(bel));
    t.replace(QLatin1Char('\n'), bel);
    t.replace(QLatin1Char('\r'), bel);
    return t;
}

bool hasWhiteSpace(const QString& text) {
    return std::any_of(text.begin(), text.end(), platform::isFileSpace);
}

QStringList firstWords(const QString& text, int count) {
    QStringList words;
    qsizetype i = 0;
    // Ends after count words or when the text runs out, so fewer may come back; a count of 0 or
    // less gives an empty list.
    while (words.size() < count) {
        while (i < text.size() && platform::isFileSpace(text[i])) ++i;
        if (i >= text.size()) break;
        const qsizetype start = i;
        while (i < text.size() && !platform::isFileSpace(text[i])) ++i;
        words << text.mid(start, i - start);
    }
    return words;
}

QString registerName(int index) {
    // Indices 26-31 and negatives fall to "index N"; index 32 gives "0", index 40 gives "8".
    if (index >= 0 && index < 26) return QString(QChar('A' + index));
    if (index >= 32) return QString::number(index - 32);
    return QStringLiteral("index %1").arg(index);
}

QString shownInMessage(const QString& text) {
    QString t = withBels(text);
    // The BELs withBels made are control characters too, so each line break ends up as one blank.
    for (QChar& c : t)
        if (c.unicode() < 32 || c.unicode() == 127) c = QLatin1Char(' ');
    return t;
}

QString characterInMessage(const QString& c) {
    if (c.size() == 1 && (c[0].unicode() < 32 || c[0].unicode() == 127))
        return QStringLiteral("control character %1").arg(c[0].unicode());
    return QStringLiteral("character \"%1\"").arg(c);
}

void checkHeaderWordsForFile(const QString& model, const QString& version) {
    for (const QString& word : {model, version})
        if (word.isEmpty() || hasWhiteSpace(word) || platform::firstNotInFile(word))
            throw platform::Error(
                QStringLiteral("The meter's model and version (\"%1\", \"%2\") cannot name a file. "
                               "Nothing was saved.")
                    .arg(shownInMessage(model), shownInMessage(version)));
}

void checkCellForFile(int index, const QString& cell) {
    // The host splits a data line at every comma.
    if (cell.contains(QLatin1Char(',')))
        throw platform::Error(
            QStringLiteral("Register %1 holds the text \"%2\", whose comma a configuration file "
                           "cannot keep. Nothing was saved.")
                .arg(registerName(index), shownInMessage(cell)));
    // Line breaks are judged as the BELs the file stores, not as CR or LF.
    if (const auto c = platform::firstNotInFile(withBels(cell)))
        throw platform::Error(
            QStringLiteral("Register %1 holds the text \"%2\", whose %3 a configuration file "
                           "cannot keep. Nothing was saved.")
                .arg(registerName(index), shownInMessage(cell), characterInMessage(*c)));
}

void checkNotesLineForFile(const QString& line) {
    // The host's reader ends the notes at the first "DATA START" it meets.
    if (line.contains(QLatin1String("DATA START")))
        throw platform::Error(
            QStringLiteral("The notes cannot hold the words \"DATA START\". Nothing was saved."));
    if (const auto c = platform::firstNotInFile(line))
        throw platform::Error(
            QStringLiteral(
                "The notes hold the %1, which a configuration file cannot keep. Nothing was saved.")
                .arg(characterInMessage(*c)));
}

bool isNotesLine(const QString& line) {
    return line.startsWith(QLatin1String("-1*"));
}

void checkDownloadableForFile(const QStringList& writes) {
    QStringList refused;
    for (const QString& command : writes) {
        if (TChild::CommandSafe(command)) continue;
        // The register is the text after the first two characters up to the first comma:
        // "SW130,1*2" names "130".
        const QString rest = command.mid(2);
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        refused << (comma < 0 ? rest : rest.left(comma));
    }
    if (refused.isEmpty()) return;
    // A register refused by several writes is named only once.
    refused.removeDuplicates();
    throw platform::Error(
        QStringLiteral("Register %1 holds a \"*\" or a control character, which a download cannot send "
                       "to the meter: a file saved with it could never be downloaded. Nothing was saved.")
            .arg(refused.join(QStringLiteral(", "))));
}

QString memoLine(const QString& received) {
    QString line = received;
    // Two-character ends are tried first, so "\r\n" is chopped whole; at most one line end is
    // removed.
    for (const char* end : {"\r\n", "\n\r", "\n", "\r"})
        if (line.endsWith(QLatin1String(end))) {
            line.chop(qsizetype(qstrlen(end)));
            break;
        }
    // Inner pairs become one LF; a lone inner CR stays.
    line.replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return line;
}

std::optional<std::pair<QString, QString>> linearizationLineValues(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    // A line without a comma is split at blanks after simplified() collapses runs: "1.5   2.0"
    // gives "1.5" and "2.0". An empty line stays one field and gives none.
    if (fields.size() == 1) fields = line.simplified().split(QLatin1Char(' '));
    if (fields.size() != 2) return std::nullopt;
    return std::make_pair(fields[0].trimmed(), fields[1].trimmed());
}

}  // namespace plugin
