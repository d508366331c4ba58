#include "host/value_forms.h"

#include <cmath>

namespace host {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The blanks a meter pads a number with.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// A character the display can show in its last place: printable, not a digit, a blank, a
// sign or a decimal point (those would make another number).
bool isTrailingCharacter(QChar c) {
    const bool printable = (c > u' ' && c <= u'~') || c >= QChar(0xA0);
    return printable && !isDigit(c) && c != u'+' && c != u'-' && c != u'.';
}

// Digits from `at`; returns the index after them.
qsizetype digitsFrom(QStringView s, qsizetype at) {
    while (at < s.size() && isDigit(s[at])) ++at;
    return at;
}

}  // namespace

std::optional<MeterNumber> readMeterNumber(QStringView text) {
    const QStringView s = trimmedBlanks(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    const qsizetype wholeFrom = i;
    i = digitsFrom(s, i);
    const qsizetype wholeTo = i;
    bool point = false;
    qsizetype fractionFrom = i, fractionTo = i;
    if (i < s.size() && s[i] == u'.') {
        point = true;
        fractionFrom = ++i;
        i = fractionTo = digitsFrom(s, i);
    }
    if (wholeTo == wholeFrom && fractionTo == fractionFrom) return std::nullopt;  // no digit
    bool exponent = false;
    if (i + 1 < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (s[j] == u'+' || s[j] == u'-') ++j;
        const qsizetype end = digitsFrom(s, j);
        if (end > j) {
            exponent = true;
            i = end;
        }
    }
    const qsizetype numberEnd = i;
    if (i < s.size() && !exponent && isTrailingCharacter(s[i])) ++i;
    if (i != s.size()) return std::nullopt;

    bool ok = false;
    const double value = s.mid(wholeFrom, numberEnd - wholeFrom).toString().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;

    MeterNumber n;
    n.value = negative ? -value : value;
    // Leading zeros stay: the meter's code registers answer digit strings ("013") whose
    // places carry meaning, and a download writes them back as they were read.
    if (negative) n.kept += u'-';
    n.kept += s.mid(wholeFrom).toString();
    if (point && !exponent) {
        if (negative) n.unitDigits += u'-';
        n.unitDigits += s.mid(wholeFrom, wholeTo - wholeFrom).toString();
        n.unitDigits += s.mid(fractionFrom, fractionTo - fractionFrom).toString();
    }
    return n;
}

std::optional<QString> meterNumber(QStringView line) {
    std::optional<MeterNumber> n = readMeterNumber(line);
    if (!n) return std::nullopt;
    return std::move(n->kept);
}

bool isMeterNumber(QStringView text) {
    return readMeterNumber(text).has_value();
}

QStringView trimmedBlanks(QStringView s) {
    while (!s.isEmpty() && isBlank(s.front())) s = s.mid(1);
    while (!s.isEmpty() && isBlank(s.back())) s.chop(1);
    return s;
}

}  // namespace host
