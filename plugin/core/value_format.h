#pragma once
// How the window shows the meter's scaled values. Every source the meter can show (the
// primary display, the result, channels 1-4, totalisers 1-2) has a display format, the item
// index of its format combo:
//   0 "No decimal point", 1..5 one to five decimals, 6 "External decimal point",
//   7 "12 Hour Clock", 8 "24 Hour Clock", 9 "Hrs : Mins : Secs", 10 "Days : Hrs : Mins",
//   11 "Octal"; -1 none selected,
// kept in the source's format register as three digits: the rounding digit, then a
// two-digit code. A source may also have a trailing character (its code, 0 for none) that
// stands in the display's last position and ends the values shown in formats 0..5.
//
// These are the routines without window state; TChild's members apply them to a source.
#include <QString>
#include <optional>

namespace plugin {

constexpr int FormatCount = 12;
constexpr int FormatExternalPoint = 6;
constexpr int Format12Hour = 7;
constexpr int Format24Hour = 8;
constexpr int FormatHoursMinsSecs = 9;
constexpr int FormatDaysHoursMins = 10;
constexpr int FormatOctal = 11;

// The two code digits of a display format ("00", "06", ... "70"); empty for no format.
QString formatCodeOfItem(int format);
// The display format of a code (the number formed by the register's digits 2 and 3, 25 for
// "025"); -1 for a code that names none.
int formatOfCode(int code);
// The display format a format register text names (padded to three digits; its second and
// third characters are the code, the first is ignored); -1 when they name none.
int formatOfRegisterText(const QString& text);

// A whole decimal number (optional sign, then digits); throws platform::Error naming the
// text otherwise. An empty text counts as 0.
qint64 wholeNumber(const QString& text);

// The shown text of a register value (a whole decimal number) in a display format with a
// trailing character, as the meter's display shows it. Throws platform::Error for a value
// that is not a whole number.
QString formatValueIn(const QString& text, int format, int trailing);

// The register value behind a shown text, read back with the format and trailing character
// it was shown with: the sign, the point, the trailing character, the clock and time
// layouts and octal digits are all understood. Empty when the text is not a value of that
// format (placeholders such as "-----", a text with more decimals than the format shows).
std::optional<qint64> decodeShownValue(const QString& shown, int format, int trailing);

// h:mm:ss.t from tenths of seconds, or tenths of seconds from h:mm:ss.t (nine characters:
// hours, ":", minutes, ":", seconds, ".", tenths; a position without a digit counts 0).
// Tenths are read from the digits of the text; a text without any digit throws
// platform::Error.
QString convertTime(const QString& text);
// d:hh:mm from a number of minutes (a negative number stays a plain number); throws
// platform::Error for a text that is not a number.
QString formatDaysHoursMins(const QString& minutes);
// The value of a text read in base 2..16 with the digits "0123456789ABCDEF" (any case);
// characters that are not digits of the base are skipped.
qint64 parseBase(const QString& text, int base);

// A scaling value padded with zeros to the width of a display of so many digits (digits and
// point), the point dropped when the integer part fills the display; a text in exponent form
// is left as it is.
QString padFraction(const QString& text, int displayDigits);

// A register value is a whole number of this many digits at most (values beyond are
// outside what any register holds and are refused as numbers).
constexpr int MaxValueDigits = 18;

}  // namespace plugin
