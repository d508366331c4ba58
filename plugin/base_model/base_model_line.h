#pragma once
// The base-model code line (Cedar, Larch, Hazel, Maple): its reply intake cases, its offline
// image, its digit routine and formatter, its re-reads after a format change and its measure
// of the macro program.
#include <QString>
#include <QStringList>
#include <memory>

namespace plugin {

class CodeLine;
class TChild;

std::unique_ptr<CodeLine> makeBaseModelLine();

namespace base_model {

// The raw register text of a shown value: with strip, every "." and ":" is removed except in
// the final position of a text of two characters or more (the final character is never
// examined); with dropLast, the last character is removed. An empty text stays empty.
QString DigitsOnly(const QString& text, bool strip, bool dropLast);

// A register text as shown in a display format (-1: none selected) with a trailing character
// (0: none). The trailing character takes the place of the least significant digit in the
// decimal formats (0-6, and with none selected); the clock, time and octal formats show the
// value without it. Those formats need a whole decimal number and throw platform::Error
// otherwise.
QString FormatValue(const QString& text, int format, int trailing);

// The reads queued after the format or trailing-character register reg was written: the
// values shown in that source's format, then the setpoint values and the analog output
// scaling values.
QStringList RereadCommands(int reg);

// The length of the macro program, from the slot table (registers 2049-2141) in the image.
// Throws platform::Error when one of its cells holds no whole decimal number.
int ComputeProgramLength(const TChild& child);

}  // namespace base_model
}  // namespace plugin
