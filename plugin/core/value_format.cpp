/*
 * Turns register values into the text the window shows in each display format, and reads such text
 * back into register values. decodeShownValue reads back the layouts formatValueIn writes, and
 * both use the same rule for how many decimals are shown. All digit parsing goes through
 * digitsValue, whose 18-digit cap keeps every sum inside qint64. Failures are reported in two
 * ways: wholeNumber, convertTime and formatDaysHoursMins throw platform::Error, while
 * decodeShownValue returns nothing.
 */
#include "plugin/core/value_format.h"

#include <QRegularExpression>

#include "platform/errors.h"

namespace plugin {

namespace {

// Indexed by display format. formatOfCode compares by numeric value, so the register digits "06"
// find format 1 and "70" find format 11.
const char* const Codes[FormatCount] = {"00", "06", "05", "04", "03", "02",
                                        "07", "25", "35", "11", "31", "70"};

// Gives a remainder in 0..m-1 even for a negative v: floorMod(-1, 1440) is 1439, so a negative
// minute count wraps to the previous day's clock time.
qint64 floorMod(qint64 v, qint64 m) {
    const qint64 r = v % m;
    return r < 0 ? r + m : r;
}

// The decoder calls this only with n 0..5, the number of decimals the typed text lacks.
qint64 pow10(int n) {
    qint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

[[noreturn]] void notAnInteger(const QString& text) {
    throw platform::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

// Digits only, at most MaxValueDigits of them.
std::optional<qint64> digitsValue(const QString& digits) {
    // The 18-digit cap keeps v below 10^18, so the loop cannot overflow qint64. An empty text is
    // no number.
    if (digits.isEmpty() || digits.size() > MaxValueDigits) return std::nullopt;
    qint64 v = 0;
    for (QChar c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// Only one leading minus is read; a plus sign, a second minus or a lone "-" gives nothing.
std::optional<qint64> signedValue(const QString& text) {
    if (text.startsWith('-')) {
        auto v = digitsValue(text.mid(1));
        return v ? std::optional<qint64>(-*v) : std::nullopt;
    }
    return digitsValue(text);
}

}  // namespace

QString formatCodeOfItem(int format) {
    return format >= 0 && format < FormatCount ? QLatin1String(Codes[format]) : QString();
}

int formatOfCode(int code) {
    for (int i = 0; i < FormatCount; ++i)
        if (QString::fromLatin1(Codes[i]).toInt() == code) return i;
    return -1;
}

// A short text is zero-padded on the left first: "6" becomes "006", whose code 06 is format 1;
// "025" gives code 25, which is format 7.
int formatOfRegisterText(const QString& text) {
    QString t = text.trimmed();
    while (t.size() < 3) t.prepend('0');
    const auto code = digitsValue(t.mid(1, 2));
    return code ? formatOfCode(int(*code)) : -1;
}

// With displayDigits 5, "12" becomes "12." and is padded to width 6 as "12.000".
QString padFraction(const QString& text, int displayDigits) {
    if (text.contains('e')) return text;
    QString t = text;
    if (!t.contains('.')) t += '.';
    const int length = int(t.size());
    const int width = displayDigits + 1;
    if (width > length) t += QString(width - length, '0');
    // When the point lands in the last position of the width it is cut: "12345." ends as "12345".
    // A text longer than the width keeps the added point.
    if (t.size() >= width && t[width - 1] == '.') t.truncate(length - 1);
    return t;
}

qint64 wholeNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    // A plus sign is accepted only before bare digits, and signedValue handles the minus, so "+-5"
    // throws.
    auto v = t.startsWith('+') ? digitsValue(t.mid(1)) : signedValue(t);
    if (!v) notAnInteger(text);
    return *v;
}

QString formatValueIn(const QString& text, int format, int trailing) {
    const qint64 v = wholeNumber(text);
    const QString canonical = QString::number(v);
    // Only the low byte counts, as trailingCharacterCode reads it; 0 means no character.
    trailing &= 0xFF;
    switch (format) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            // n is the number of decimals. With n 2, 1234 shows "12.34" and 5 is padded to "005",
            // showing "0.05"; with trailing 'C', 125 shows "1.25C".
            const int n = format;
            const bool negative = v < 0;
            // -v cannot overflow, because the 18-digit limit keeps v far from the qint64 minimum.
            QString digits = QString::number(negative ? -v : v);
            while (digits.size() <= n) digits.prepend('0');
            // With a trailing character the one-decimal format shows no point: the
            // character takes the display position the decimal would have had.
            if (n >= (trailing == 0 ? 1 : 2)) digits.insert(digits.size() - n, '.');
            QString out = (negative ? QStringLiteral("-") : QString()) + digits;
            if (trailing != 0) out += QChar(trailing);
            return out;
        }
        case FormatExternalPoint:
            return canonical;
        case Format12Hour: {
            // m is the minute of the day and h the minute within the half-day: 780 shows "1:00P",
            // 0 shows "0:00A", and -60 wraps to 1380, which shows "11:00P".
            const qint64 m = floorMod(v, 1440);
            const qint64 h = floorMod(m, 720);
            return QString::asprintf("%lld:%02lld", h / 60, h % 60) + (m < 720 ? 'A' : 'P');
        }
        case Format24Hour: {
            const qint64 m = floorMod(v, 1440);
            return QString::asprintf("%lld:%02lld", m / 60, m % 60);
        }
        case FormatHoursMinsSecs: {
            // The value counts tenths of seconds, and the tenths are cut off after the last point,
            // so 37234 shows "1:02:03".
            const QString t = convertTime(canonical);
            return t.left(t.lastIndexOf('.'));
        }
        case FormatDaysHoursMins:
            return formatDaysHoursMins(canonical);
        case FormatOctal: {
            if (v < 0) return canonical;  // octal shows no negative values
            QString out;
            // Eight octal places follow the first, which takes whatever lies above 8^8. The
            // leading-zero loop keeps one zero ahead of the first digit: 8 gives "010" and 0 gives
            // "00", which the decoder's two-digit minimum accepts.
            qint64 place = 16777216;  // 8^8
            out += QString::number(v / place);
            for (place /= 8; place >= 1; place /= 8) out += QString::number((v / place) % 8);
            while (out.size() > 2 && out[1] == '0') out.remove(0, 1);
            return out;
        }
        default:
            return canonical;
    }
}

std::optional<qint64> decodeShownValue(const QString& shown, int format, int trailing) {
    QString t = shown.trimmed();
    if (t.isEmpty()) return std::nullopt;
    trailing &= 0xFF;
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d*)(?:\\.(\\d*))?$"));
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})([AP]?)$"));
    static const QRegularExpression threeParts(QStringLiteral("^(\\d{1,9}):(\\d{2}):(\\d{2})$"));
    static const QRegularExpression octal(QStringLiteral("^[0-7]{2,18}$"));
    switch (format) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: {
            // The trailing character is taken off before the number is read; a text without it is
            // read as well.
            if (trailing != 0 && t.endsWith(QChar(trailing))) t.chop(1);
            const auto m = decimal.match(t);
            if (!m.hasMatch()) return std::nullopt;
            const QString whole = m.captured(2), fraction = m.captured(3);
            if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
            // This is the formatter's rule for shown decimals, so format 1 with a trailing
            // character reads whole numbers only.
            const int shownDecimals = format >= (trailing == 0 ? 1 : 2) ? format : 0;
            if (fraction.size() > shownDecimals) return std::nullopt;
            auto v = digitsValue(whole + fraction);
            if (!v) return std::nullopt;
            // Fewer typed decimals than shown are scaled up: in format 2, "12.3" is 123 × 10 =
            // 1230 and "12" is 1200.
            const qint64 value = *v * pow10(shownDecimals - int(fraction.size()));
            return m.captured(1).isEmpty() ? value : -value;
        }
        case Format12Hour:
        case Format24Hour: {
            const auto m = clock.match(t);
            if (!m.hasMatch()) return std::nullopt;
            const int h = m.captured(1).toInt(), mm = m.captured(2).toInt();
            const bool pm = m.captured(3) == "P";
            if (mm >= 60) return std::nullopt;
            if (format == Format24Hour) {
                if (!m.captured(3).isEmpty() || h >= 24) return std::nullopt;
                return h * 60 + mm;
            }
            if (h >= 12) return std::nullopt;
            // Hours run 0..11 with A or P, as the formatter writes them: "1:00P" is 720 + 60 =
            // 780, and no letter counts as A.
            return (pm ? 720 : 0) + h * 60 + mm;
        }
        case FormatHoursMinsSecs:
        case FormatDaysHoursMins: {
            const auto m = threeParts.match(t);
            if (!m.hasMatch()) return std::nullopt;
            const qint64 a = m.captured(1).toLongLong();
            const int b = m.captured(2).toInt(), c = m.captured(3).toInt();
            if (format == FormatHoursMinsSecs) {
                if (b >= 60 || c >= 60) return std::nullopt;
                // The shown text has no tenths, so the value comes back in whole seconds:
                // "1:02:03" is (62 × 60 + 3) × 10 = 37230.
                return ((a * 60 + b) * 60 + c) * 10;
            }
            if (b >= 24 || c >= 60) return std::nullopt;
            // "1:02:03" is 1440 + 120 + 3 = 1563 minutes.
            return a * 1440 + b * 60 + c;
        }
        case FormatOctal:
            if (!octal.match(t).hasMatch()) return std::nullopt;
            return parseBase(t, 8);
        default:
            // Format 6 and any other format read a plain signed number, with no plus sign allowed.
            return signedValue(t);
    }
}

QString convertTime(const QString& text) {
    if (text.contains(':')) {
        // h:mm:ss.t, the positions of the time editor's mask.
        auto digit = [&](int position) -> qint64 {
            const int i = position - 1;
            return i < text.size() && text[i].isDigit() ? text[i].digitValue() : 0;
        };
        // Only one hours digit is read. For "1:02:03.4" the sum is 36000 + 2 × 600 + 3 × 10 + 4 =
        // 37234 tenths.
        const qint64 tenths =
            digit(1) * 36000 + digit(3) * 6000 + digit(4) * 600 + digit(6) * 100 + digit(7) * 10 + digit(9);
        return QString::number(tenths);
    }
    QString digits;
    // Every non-digit is dropped, a minus sign too, so "-5" reads as 5. An empty text counts as 0,
    // and a text with no digit throws.
    for (QChar c : text.isEmpty() ? QStringLiteral("0") : text)
        if (c >= '0' && c <= '9') digits += c;
    const auto b = digitsValue(digits);
    if (!b) notAnInteger(digits);
    // The precisions zero-pad each field: 37234 gives "1:02:03.4", and hours beyond 9 take more
    // digits.
    return QString::asprintf("%1.1lld:%2.2lld:%2.2lld.%1.1lld", *b / 36000, (*b % 36000) / 600,
                             (*b % 600) / 10, *b % 10);
}

QString formatDaysHoursMins(const QString& minutes) {
    const qint64 b = wholeNumber(minutes);
    // For example, 1563 minutes shows "1:02:03".
    if (b < 0) return QString::number(b);  // no negative elapsed time: the number as it is
    return QString::asprintf("%1.1lld:%2.2lld:%2.2lld", b / 1440, (b % 1440) / 60, b % 60);
}

qint64 parseBase(const QString& text, int base) {
    static const QString digits = QStringLiteral("0123456789ABCDEF");
    qint64 v = 0;
    for (QChar c : text.toUpper()) {
        const int d = int(digits.indexOf(c));
        // Upper-casing first lets "a" match "A". Any character outside the base, a blank or a sign
        // included, is passed over.
        if (d < 0 || d >= base) continue;
        // Far beyond any register: the value stops growing rather than overflow.
        if (v < (qint64(1) << 56)) v = v * base + d;
    }
    return v;
}

}  // namespace plugin
