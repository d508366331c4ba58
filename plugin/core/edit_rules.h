#pragma once
// Rules of the time and print-string editors and of the meter clock that hold no window
// state: every window with these editors (the series windows, the older family's and the
// generic one) applies them to its own controls.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace plugin {

// The time editor's text for a delay label's caption: tenths of seconds become h:mm:ss.t, a
// caption in that layout stays; any other caption gives the empty mask " :  :  . ".
QString delayEditorText(const QString& caption);

// The print string's line breaks, however they arrived (BEL from the meter, LF CR from the
// reply intake, CR LF, a lone LF or CR), as single line breaks for the memo.
QString printStringEditorText(const QString& caption);

// What setting the meter's clock to a moment sends: the seven writes of registers 213-219
// (seconds, minutes, hours, weekday with Sunday 1, day, month, year mod 100, each as a plain
// decimal number), then their seven reads.
QStringList meterClockCommands(const QDateTime& now);

}  // namespace plugin
