#pragma once
// Text of the data files, as the serial line has it: one byte is one character (Latin-1).
// A "25°C" written into a file is the bytes 32 35 B0 43, and those bytes read back are
// "25°C" again, so a file written and read back holds the same text and the same bytes.
#include <QByteArray>
#include <QString>

namespace platform {

// The characters of a file's bytes.
QString fileText(const QByteArray& bytes);
// The bytes of a text for a file; a character no single byte holds becomes "?".
QByteArray fileBytes(const QString& text);
// Writes the text's bytes to an open file descriptor (a file the host created for a
// plug-in's writer); throws Error when not every byte is written.
void writeFileText(int fileHandle, const QString& text);

}  // namespace platform
