#pragma once
// What the data files need of their texts: a data file holds one byte a character, the
// white space that separates the header's words, and a text register's line breaks written
// as the single BEL the meter sends for each.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace plugin {

// A text's line breaks (LF CR from the reply intake, CR LF from an edit, a lone LF or CR) as
// one BEL each.
QString withBels(const QString& text);

// The first character of a text that a data file cannot keep (one that no single byte
// holds); empty when every character fits.
std::optional<QString> notInFile(const QString& text);

// White space of a file header: blank, tab, CR, LF, vertical tab, form feed.
bool isFileSpace(QChar c);
bool hasWhiteSpace(const QString& text);

// Printable characters and white space only.
bool isText(const QString& text);

// The first words of a text, separated by white space.
QStringList firstWords(const QString& text, int count);

// The two values of a data line of a linearization file (the date and serial number, or a
// point's x and y): "a,b", or "a b", each trimmed; none when the line holds fewer or more
// than two. Every window reads its table files by this rule, so that a line with a value
// too many is refused instead of shifting every value after it.
std::optional<std::pair<QString, QString>> linearizationLineValues(const QString& line);

}  // namespace plugin
