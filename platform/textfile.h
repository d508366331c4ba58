#pragma once
// Text of the data files, as the serial line has it: one byte is one character (Latin-1).
// A "25°C" written into a file is the bytes 32 35 B0 43, and those bytes read back are
// "25°C" again, so a file written and read back holds the same text and the same bytes.
#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The characters of a file's bytes.
QString fileText(const QByteArray& bytes);
// The bytes of a text for a file; a character no single byte holds becomes "?".
QByteArray fileBytes(const QString& text);

// The one rule of which characters a data file can hold, for every writer and every reader
// (the program's and the plug-ins'): what one writes opens again.
// A character of one byte (Latin-1): the serial line's and the files' characters.
bool isOneByte(QChar c);
// The first character of a text that no single byte holds (a surrogate pair whole); empty
// when every one does.
std::optional<QString> firstNotOneByte(const QString& text);
// Whether a data file can hold the character: a character of one byte that is no control
// character, or one of the controls a data file carries: the white space that separates the
// header's words (tab, LF, vertical tab, form feed, CR), and BEL, which stands for a line
// break inside a meter's text.
bool fileCanHold(QChar c);
// White space of a file header: blank, tab, CR, LF, vertical tab, form feed.
bool isFileSpace(QChar c);
// The first character of a text that a data file cannot hold (a surrogate pair whole);
// empty when every one fits.
std::optional<QString> firstNotInFile(const QString& text);

// Writes the text's bytes to an open file descriptor (a file the host created for a
// plug-in's writer); throws Error when not every byte is written.
void writeFileText(int fileHandle, const QString& text);

}  // namespace platform
