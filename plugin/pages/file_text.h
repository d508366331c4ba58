#pragma once
// What the data files need of their texts: a data file holds one byte a character, the
// white space that separates the header's words, and a text register's line breaks written
// as the single BEL the meter sends for each. Which characters a file can hold is the
// platform's one rule (platform/textfile.h), which the program's reader keeps as well; the
// writers here refuse, naming the register or the notes, a text that would not open again
// as it was.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace plugin {

// A text's line breaks (LF CR from the reply intake, CR LF from an edit, a lone LF or CR) as
// one BEL each.
QString withBels(const QString& text);

// White space of a file header: blank, tab, CR, LF, vertical tab, form feed.
bool hasWhiteSpace(const QString& text);

// The first words of a text, separated by white space.
QStringList firstWords(const QString& text, int count);

// The register an image index names: a letter for 0-25, the number from 32 on.
QString registerName(int index);

// A text as a message shows it: its line breaks and other control characters as blanks.
QString shownInMessage(const QString& text);
// A character as a message names it: character "€", or control character 127.
QString characterInMessage(const QString& c);

// Refuses (platform::Error) a model or version that a file header cannot carry: the header
// is read as words separated by white space, so an empty word or one holding a blank would
// shift the kind word, and the file could not be opened again.
void checkHeaderWordsForFile(const QString& model, const QString& version);
// Refuses (platform::Error, naming the register) a cell of the register image that a
// configuration file cannot keep so that it opens again the same: a comma, which would move
// the row's later cells, or a character the file cannot hold.
void checkCellForFile(int index, const QString& cell);
// Refuses (platform::Error) a notes line that a configuration file cannot keep: the words
// "DATA START", which would end the notes there, or a character the file cannot hold.
void checkNotesLineForFile(const QString& line);

// Whether a received line is a notes line of a configuration file ("-1*<line>").
bool isNotesLine(const QString& line);

// Refuses (platform::Error, naming the registers) a configuration whose download would be
// refused: writes, built from the register image as the download builds them, that a
// command cannot carry ("*" or a control character; TChild::CommandSafe). What a save keeps
// can thus always be downloaded.
void checkDownloadableForFile(const QStringList& writes);

// A line the host or the meter delivered as a memo line: without the line end it came with
// (the memo ends every line itself) and with each inner line break as one.
QString memoLine(const QString& received);

// The two values of a data line of a linearization file (the date and serial number, or a
// point's x and y): "a,b", or "a b", each trimmed; none when the line holds fewer or more
// than two. Every window reads its table files by this rule, so that a line with a value
// too many is refused instead of shifting every value after it.
std::optional<std::pair<QString, QString>> linearizationLineValues(const QString& line);

}  // namespace plugin
