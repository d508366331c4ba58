// Rules of the time and print-string editors and of the meter clock (see edit_rules.h).
#include "plugin/core/edit_rules.h"

#include "platform/errors.h"
#include "plugin/core/value_format.h"

namespace plugin {

namespace {

// A time in the editor's layout h:mm:ss.t.
bool timeLayout(const QString& text) {
    return text.size() == 9 && text[1] == ':' && text[4] == ':' && text[7] == '.';
}

}  // namespace

QString delayEditorText(const QString& caption) {
    // The caption holds tenths of seconds, or a time in the editor's layout already (the
    // placeholder "8:88:88.8" too). A caption that is neither starts from an empty time.
    if (caption.contains(':')) return timeLayout(caption) ? caption : QStringLiteral(" :  :  . ");
    try {
        return convertTime(caption);
    } catch (const platform::Error&) {
        return QStringLiteral(" :  :  . ");
    }
}

QString printStringEditorText(const QString& caption) {
    QString t = caption;
    t.replace(QChar(7), QLatin1Char('\n'));
    t.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QStringList meterClockCommands(const QDateTime& now) {
    const QDate date = now.date();
    const int weekday = date.dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
    const QTime time = now.time();
    const int values[] = {time.second(), time.minute(), time.hour(),      weekday,
                          date.day(),    date.month(),  date.year() % 100};
    QStringList commands;
    for (int i = 0; i < 7; ++i) commands << QStringLiteral("SW%1,%2").arg(213 + i).arg(values[i]);
    for (int r = 213; r <= 219; ++r) commands << QStringLiteral("SR%1").arg(r);
    return commands;
}

}  // namespace plugin
