#pragma once
// Number and date conversions as the windows use them: "." is the decimal separator and
// day and month names are English, whatever the machine's locale.
#include <QDateTime>
#include <QString>
#include <optional>

namespace platform {

QString intToStr(long long v);
// Decimal integer with optional sign and surrounding blanks; throws Error
// ("'<text>' is not a valid integer value") otherwise. "$" prefix reads hexadecimal.
int strToInt(const QString& s);
int strToIntDef(const QString& s, int def);
std::optional<int> tryStrToInt(const QString& s);

// Shortest text that reads back to the same value (up to 15 significant digits), like "1.5",
// "100", "1E20".
QString floatToStr(double v);
// Fixed notation with the given number of decimals: floatToStrF(1.256, 2) -> "1.26".
QString floatToStrFixed(double v, int decimals);
// Throws Error ("'<text>' is not a valid floating point value").
double strToFloat(const QString& s);
std::optional<double> tryStrToFloat(const QString& s);

// Formats with the patterns "yyyy", "yy", "mm", "mmm", "mmmm", "dd", "d", "ddd", "dddd",
// "hh", "h", "nn", "n", "ss", "s", "am/pm"; text in double quotes is literal.
QString formatDateTime(const QString& format, const QDateTime& t);
QString shortDayName(int dayOfWeek);  // 1 = Monday .. 7 = Sunday
QString longDayName(int dayOfWeek);
QString shortMonthName(int month);  // 1..12
QString longMonthName(int month);

}  // namespace platform
