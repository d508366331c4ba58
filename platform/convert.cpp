/*
 * Converts numbers and date-times to and from text by fixed rules. Integers are read as decimal or
 * as 32-bit hexadecimal patterns, doubles are written from their 15 significant decimal digits,
 * and date-time formats are expanded from runs of letters into English names and zero-padded
 * fields. The readers strip spaces and tabs, then return an empty optional or, in their throwing
 * forms, raise Error naming the text. The writers share decimalDigits and pad, and no function
 * keeps state between calls.
 */
#include "platform/convert.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "platform/errors.h"

// Everything here is written out by hand or goes through Qt's C-locale conversions, so
// that neither QLocale::setDefault nor the C library's LC_NUMERIC changes a result.

namespace platform {

namespace {

// Each table is indexed by the value minus one: day 1 is Monday, as QDate::dayOfWeek counts, and
// month 1 is January.
const char* const kShortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLongDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Only space and tab count as blanks, so a line break or other whitespace around a number makes
// the text invalid.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// An all-blank or empty text gives an empty string.
QString stripBlanks(const QString& s) {
    qsizetype from = 0, to = s.size();
    while (from < to && isBlank(s.at(from))) ++from;
    while (to > from && isBlank(s.at(to - 1))) --to;
    return s.mid(from, to - from);
}

// Gives the value 0..15 of a hexadecimal digit, or -1 for any other character, which makes the
// caller reject the text.
int hexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// The 15 significant decimal digits of |v| (v finite and not 0) and the decimal exponent
// of the first digit: 1.5 gives "150000000000000" and 0.
void decimalDigits(double v, QString& digits, int& exponent) {
    // Scientific notation with 14 digits after the point holds exactly 15 significant digits,
    // already rounded; fabs leaves the sign to the caller.
    const QString e = QString::number(std::fabs(v), 'e', 14);  // "d.dddddddddddddde+XX"
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    // The exponent text has a sign and at least two digits, such as "+00" or "-05", which toInt
    // reads as 0 and -5.
    exponent = e.mid(ePos + 1).toInt();
}

// Pads on the left only: a number longer than width keeps all its digits, so a four-digit value
// padded to 2 stays four digits.
QString pad(long long v, int width) {
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

}  // namespace

QString intToStr(long long v) {
    return QString::number(v);
}

// Reads an optional sign, then "$" or "0x"/"0X" for hexadecimal, then at least one digit; inner
// blanks or non-ASCII digits give nullopt. Examples: " -12 " gives -12, "$FF" gives 255, "-" gives
// nullopt.
std::optional<int> tryStrToInt(const QString& s) {
    const QString t = stripBlanks(s);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    bool hex = false;
    if (i < t.size() && t.at(i) == QLatin1Char('$')) {
        hex = true;
        ++i;
    } else if (i + 1 < t.size() && t.at(i) == QLatin1Char('0') &&
               (t.at(i + 1) == QLatin1Char('x') || t.at(i + 1) == QLatin1Char('X'))) {
        hex = true;
        i += 2;
    }
    // An empty text, or a sign or prefix with nothing after it, fails here.
    if (i >= t.size()) return std::nullopt;
    unsigned long long magnitude = 0;
    // A negative decimal may reach one more than a positive one, so "-2147483648" reads;
    // hexadecimal allows any 32-bit pattern. Checking after every digit keeps magnitude far inside
    // unsigned long long.
    const unsigned long long limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < t.size(); ++i) {
        const int d = hex ? hexValue(t.at(i))
                          : (t.at(i).isDigit() && t.at(i).unicode() < 128 ? t.at(i).unicode() - '0' : -1);
        if (d < 0) return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(d);
        if (magnitude > limit) return std::nullopt;
    }
    if (hex) {
        // Hexadecimal texts are 32-bit patterns: "$FFFFFFFF" reads as -1.
        const auto bits = static_cast<quint32>(magnitude);
        const auto value = static_cast<qint32>(bits);
        // A minus before a hexadecimal text negates the pattern in 32-bit arithmetic: "-$1" gives
        // -1 and "-$FFFFFFFF" gives 1.
        return negative ? static_cast<int>(0u - static_cast<quint32>(value)) : value;
    }
    // The limit checked in the loop keeps the value within int, so this cast never changes it.
    const long long value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return static_cast<int>(value);
}

int strToInt(const QString& s) {
    if (auto v = tryStrToInt(s)) return *v;
    throw Error(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

// Any text that tryStrToInt rejects, the empty one included, gives def.
int strToIntDef(const QString& s, int def) {
    return tryStrToInt(s).value_or(def);
}

// Non-finite values become fixed words, and zero of either sign gives "0". Any other value is
// written from its 15 significant digits with trailing zeros dropped.
QString floatToStr(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (v == 0) return QStringLiteral("0");
    QString digits;
    int exponent = 0;
    decimalDigits(v, digits, exponent);
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    QString out = v < 0 ? QStringLiteral("-") : QString();
    // Decimal exponents from -5 to 14 are written plainly; others use E notation: 1e20 has digits
    // "1" and gives "1E20", 1.25e-7 gives "1.25E-7".
    if (exponent >= 15 || exponent < -5) {
        out += digits.left(1);
        if (digits.size() > 1) out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('E') + QString::number(exponent);
        return out;
    }
    // 0.00012 has digits "12" and exponent -4, so three zeros follow "0." to give "0.00012".
    if (exponent < 0) {
        out += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        return out;
    }
    // whole counts the digits before the point: 100 has digits "1" and exponent 2, so two zeros
    // are added to give "100"; 12.5 has digits "125" and gives "12.5".
    const int whole = exponent + 1;
    if (digits.size() <= whole) return out + digits + QString(whole - digits.size(), QLatin1Char('0'));
    return out + digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
}

// Rounds the 15-digit decimal form of the value half away from zero, so that 1.255 (held
// as 1.25499999999999989...) gives "1.26" as its decimal text says.
QString floatToStrFixed(double v, int decimals) {
    // decimals is clamped to 0..18. Non-finite values and those of 1e15 or more in size are
    // written by floatToStr in its notation.
    decimals = qBound(0, decimals, 18);
    if (!std::isfinite(v) || std::fabs(v) >= 1e15) return floatToStr(v);
    QString digits;
    int exponent = 0;
    if (v == 0) {
        digits = QStringLiteral("0");
        exponent = 0;
    } else {
        decimalDigits(v, digits, exponent);
    }
    int whole = exponent + 1;  // digits before the point
    // A value below 1 gets leading zeros so that a units digit exists: 0.004 has exponent -3, its
    // digits become "000400…", and whole becomes 1.
    if (whole <= 0) {
        digits.prepend(QString(1 - whole, QLatin1Char('0')));
        whole = 1;
    }
    // keep counts the digits that stay. The first digit dropped decides the rounding, and too few
    // digits are padded with zeros.
    const int keep = whole + decimals;
    if (digits.size() < keep) digits.append(QString(keep - digits.size(), QLatin1Char('0')));
    if (digits.size() > keep) {
        const bool up = digits.at(keep).unicode() >= '5';
        digits.truncate(keep);
        // The carry turns each 9 it meets into 0 while moving left. If it passes the first digit,
        // a 1 is prepended and the integer part grows: 9.996 with 2 decimals goes from "999" to
        // "1000" and gives "10.00".
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits.at(i) == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits.at(i).unicode() + 1);
                    break;
                }
            }
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++whole;
            }
        }
    }
    // Leading zeros of the integer part are removed, but one digit always stays.
    QString integer = digits.left(whole);
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0'))) integer.remove(0, 1);
    const QString fraction = digits.mid(whole);
    // A negative value that rounds to all zeros has no minus: -0.004 with 2 decimals gives "0.00".
    const bool nonZero = digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString out = (v < 0 && nonZero) ? QStringLiteral("-") : QString();
    out += integer;
    if (decimals > 0) out += QLatin1Char('.') + fraction;
    return out;
}

std::optional<double> tryStrToFloat(const QString& s) {
    // After blanks are stripped, the pattern accepts only plain decimal texts such as "12", "1.",
    // ".5" or "-3e4". Words such as INF and NAN, and hexadecimal, fail before conversion.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = stripBlanks(s);
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = t.toLatin1().toDouble(&ok);  // always the C locale
    // A text beyond the range of a double, such as "1e400", fails through one of these two checks.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

double strToFloat(const QString& s) {
    if (auto v = tryStrToFloat(s)) return *v;
    throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(s));
}

// Numbers outside the table's range give an empty string.
QString shortDayName(int dayOfWeek) {
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(kShortDays[dayOfWeek - 1]) : QString();
}
QString longDayName(int dayOfWeek) {
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromLatin1(kLongDays[dayOfWeek - 1]) : QString();
}
QString shortMonthName(int month) {
    return month >= 1 && month <= 12 ? QString::fromLatin1(kShortMonths[month - 1]) : QString();
}
QString longMonthName(int month) {
    return month >= 1 && month <= 12 ? QString::fromLatin1(kLongMonths[month - 1]) : QString();
}

// Specifiers are case-insensitive. "m" or "mm" right after an hour specifier (literals in
// between do not count) means minutes, so "hh:mm" reads as time. The hour is on the
// 12-hour clock when "am/pm", "a/p" or "ampm" follows it.
QString formatDateTime(const QString& format, const QDateTime& t) {
    // Walks the format once from left to right. Each specifier consumes its whole run of the same
    // letter, and any other character is copied as it stands.
    const QDate date = t.date();
    const QTime time = t.time();
    QString out;
    QChar lastToken;
    const qsizetype n = format.size();
    // Counts the characters from at whose lowercase form equals c; c must be lowercase.
    auto runOf = [&](qsizetype at, QChar c) {
        qsizetype count = 0;
        while (at + count < n && format.at(at + count).toLower() == c) ++count;
        return count;
    };
    // Compares without case. Near the end of the format, mid returns a shorter text, which cannot
    // match.
    auto startsAt = [&](qsizetype at, const char* text) {
        return format.mid(at, qsizetype(qstrlen(text))).compare(QLatin1String(text), Qt::CaseInsensitive) ==
               0;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        // A quote of either kind starts a literal that is copied without its quotes up to the next
        // quote of the same kind; an unclosed quote runs to the end of the format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = format.indexOf(c, i + 1);
            if (end < 0) end = n;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        QChar token = c.toLower();
        const bool letter = token.unicode() >= 'a' && token.unicode() <= 'z';
        if (letter) {
            // Only letters update lastToken, so "hh:mm" reads minutes. A letter between the hour
            // and the "m", even one copied as a literal, makes the "m" a month again.
            if (token == QLatin1Char('m') && lastToken == QLatin1Char('h')) token = QLatin1Char('n');
            lastToken = token;
        }
        switch (token.unicode()) {
            case 'y': {
                const qsizetype count = runOf(i, QLatin1Char('y'));
                // One or two y give the year modulo 100 in two digits; three or more give the year
                // padded to four.
                out += count <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
                i += count;
                break;
            }
            case 'm': {
                const qsizetype count = runOf(i, QLatin1Char('m'));
                // Four or more m give the full month name, three the short name, and one or two
                // the month number.
                if (count >= 4)
                    out += longMonthName(date.month());
                else if (count == 3)
                    out += shortMonthName(date.month());
                else
                    out += pad(date.month(), count == 2 ? 2 : 1);
                i += count;
                break;
            }
            case 'd': {
                const qsizetype count = runOf(i, QLatin1Char('d'));
                if (count >= 4)
                    out += longDayName(date.dayOfWeek());
                else if (count == 3)
                    out += shortDayName(date.dayOfWeek());
                else
                    out += pad(date.day(), count == 2 ? 2 : 1);
                i += count;
                break;
            }
            case 'h': {
                const qsizetype count = runOf(i, QLatin1Char('h'));
                int hour = time.hour();
                bool twelve = false;
                // An am/pm, a/p or ampm marker anywhere later in the format selects the 12-hour
                // clock: hour 0 becomes 12 and hour 13 becomes 1.
                for (qsizetype j = i + count; j < n; ++j)
                    if (startsAt(j, "am/pm") || startsAt(j, "a/p") || startsAt(j, "ampm")) {
                        twelve = true;
                        break;
                    }
                if (twelve) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                out += pad(hour, count >= 2 ? 2 : 1);
                i += count;
                break;
            }
            case 'n': {
                // The run is counted on the format's own letter, which is "m" when the hour rule
                // turned it into a minute.
                const qsizetype count = runOf(i, c.toLower());
                out += pad(time.minute(), count >= 2 ? 2 : 1);
                i += count;
                break;
            }
            case 's': {
                const qsizetype count = runOf(i, QLatin1Char('s'));
                out += pad(time.second(), count >= 2 ? 2 : 1);
                i += count;
                break;
            }
            case 'z': {
                const qsizetype count = runOf(i, QLatin1Char('z'));
                // One or two z give the milliseconds unpadded; three or more pad them to three
                // digits.
                out += pad(time.msec(), count >= 3 ? 3 : 1);
                i += count;
                break;
            }
            case 'a': {
                const bool pm = time.hour() >= 12;
                if (startsAt(i, "am/pm")) {
                    // The marker is copied from the format with its case kept: at hour 15, "am/pm"
                    // gives "pm" and "AM/PM" gives "PM".
                    const QString marker = format.mid(i + (pm ? 3 : 0), 2);
                    out += marker;
                    i += 5;
                } else if (startsAt(i, "a/p")) {
                    // Copies the "a" or the "p" exactly as the format writes it.
                    out += format.at(i + (pm ? 2 : 0));
                    i += 3;
                } else if (startsAt(i, "ampm")) {
                    out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                    i += 4;
                } else {
                    // An "a" that starts no marker is copied as a literal.
                    out += c;
                    ++i;
                }
                break;
            }
            default:
                out += c;
                ++i;
                break;
        }
    }
    return out;
}

}  // namespace platform
