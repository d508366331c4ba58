#pragma once
// What the data files need of their texts: a data file holds one byte a character, the
// white space that separates the header's words, and a text register's line breaks written
// as the single BEL the meter sends for each.
#include <QString>
#include <QStringList>
#include <optional>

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

}  // namespace plugin
