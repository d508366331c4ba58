#include "host/value_forms.h"

namespace host {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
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

std::optional<QString> meterNumber(QStringView line) {
    const QStringView s = line.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    const qsizetype wholeFrom = i;
    i = digitsFrom(s, i);
    const qsizetype wholeTo = i;
    qsizetype fractionFrom = i, fractionTo = i;
    if (i < s.size() && s[i] == u'.') {
        fractionFrom = ++i;
        i = fractionTo = digitsFrom(s, i);
    }
    if (wholeTo == wholeFrom && fractionTo == fractionFrom) return std::nullopt;  // no digit
    QStringView exponent;
    if (i + 1 < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (s[j] == u'+' || s[j] == u'-') ++j;
        const qsizetype end = digitsFrom(s, j);
        if (end > j) {
            exponent = s.mid(i, end - i);
            i = end;
        }
    }
    QStringView trailing;
    if (i < s.size() && exponent.isEmpty() && isTrailingCharacter(s[i])) trailing = s.mid(i++, 1);
    if (i != s.size()) return std::nullopt;

    // Leading zeros stay: the meter's code registers answer digit strings ("013") whose
    // places carry meaning, and a download writes them back as they were read.
    QString out;
    if (negative) out += u'-';
    out += s.mid(wholeFrom).toString();
    return out;
}

}  // namespace host
