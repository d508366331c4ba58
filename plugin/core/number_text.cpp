/*
 * Pure text routines for the numeric editor. repairNumber normalises a typed number, padDecimalsTo
 * matches its decimals to the caption shown, and signedDigits and the clamp functions apply range
 * limits to the text. weekText checks a YYWW date. None of them keeps state, so they can be called
 * in any order.
 */
#include "plugin/core/number_text.h"

#include <algorithm>

#include "platform/convert.h"

namespace plugin {

namespace {

bool isDigit(QChar c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<QString> repairNumber(QString s) {
    for (;;) {
        // Checked on every pass, so an empty text or a lone sign is rejected before any character
        // is indexed.
        if (s.isEmpty() || s == "-") return std::nullopt;
        const int j = s.startsWith('-') ? 1 : 0;
        if (j < s.size() && s[j] == '.') {
            s.insert(j, '0');  // "." -> "0.", "-.5" -> "-0.5"
            continue;
        }
        break;
    }
    int i = s.startsWith('-') ? 1 : 0;
    const int n = int(s.size());
    auto exponentValid = [&](int e) {
        // The exponent letter at e: a sign or digit must follow, then only digits, and at
        // least one digit in all.
        int k = e + 1;
        if (k >= n) return false;
        if (s[k] == '+' || s[k] == '-') ++k;
        if (k >= n) return false;
        for (; k < n; ++k)
            if (!isDigit(s[k])) return false;
        return true;
    };
    while (i < n && isDigit(s[i])) ++i;
    bool valid = false;
    if (i == n) {
        valid = true;
    } else if (s[i] == '.') {
        // A point at the very end gets a zero, so "5." becomes "5.0" and the digit scan below
        // reaches the end of the text.
        if (i == n - 1) s += '0';
        int k = i + 1;
        while (k < s.size() && isDigit(s[k])) ++k;
        if (k == s.size())
            valid = true;
        else if (s[k] == 'e' || s[k] == 'E')
            valid = exponentValid(k);
    } else if (s[i] == 'e' || s[i] == 'E') {
        // An exponent needs at least one mantissa digit before it: "e5" and "-e5" fail, while
        // "2e5" passes.
        valid = i > (s.startsWith('-') ? 1 : 0) && exponentValid(i);
    }
    if (!valid) return std::nullopt;
    return s;
}

QString padDecimalsTo(QString text, const QString& caption, bool hasTrailing) {
    int shownLength = int(caption.size());
    if (hasTrailing) --shownLength;
    const int point = int(caption.indexOf('.'));
    if (point >= 0) {
        // The decimals wanted are the shown length minus the characters up to and including the
        // point. Caption "12.50" gives 2; "12.5%" with a trailing character gives 4 - 3 = 1.
        const int wanted = std::max(0, shownLength - (point + 1));
        // Each pass adds ".0" when there is no point, then appends or chops one character until
        // the count matches. "1.2345" with 2 wanted becomes "1.23"; the guard caps the loop at 64
        // passes.
        for (int guard = 0; guard < 64; ++guard) {
            const int p = int(text.indexOf('.'));
            if (p < 0) {
                text += QStringLiteral(".0");
                continue;
            }
            const int decimals = int(text.size()) - p - 1;
            if (decimals == wanted) break;
            if (decimals < wanted)
                text += '0';
            else
                text.chop(1);
        }
    } else {
        while (text.contains('.')) text.chop(1);
    }
    return text;
}

qint64 signedDigits(const QString& text) {
    qint64 v = 0;
    for (QChar c : text) {
        if (!isDigit(c)) continue;
        // Digits stop being added once v reaches 10^17, so a long run saturates below 10^18
        // instead of overflowing qint64.
        if (v < 100000000000000000LL) v = v * 10 + (c.unicode() - '0');
    }
    // The sign is taken only from the first character, and all other non-digits are skipped:
    // "12-3" gives 123.
    return text.startsWith('-') ? -v : v;
}

bool floatSignOrPointAdmitted(char key, const QString& text, int caret) {
    const QChar before = caret > 0 && caret <= text.size() ? text[caret - 1] : QChar();
    // A sign is admitted at the very start or right after an exponent letter, as in "1e" followed
    // by "-".
    if (key == '+' || key == '-') return caret == 0 || before == 'e' || before == 'E';
    if (key == '.') return !text.contains('.') && isDigit(before);
    return false;
}

QString clampWholeNumber(const QString& text, qint64 low, qint64 high, bool negativeAsAbsolute) {
    QString out = text;
    qint64 v = signedDigits(text);
    // The absolute value replaces the text before the bounds are checked, so "-5" with bounds
    // 0..10 yields "5".
    if (negativeAsAbsolute && v < 0) {
        v = -v;
        out = QString::number(v);
    }
    if (v < low) out = QString::number(low);
    if (v > high) out = QString::number(high);
    return out;
}

std::optional<QString> clampRealNumber(const QString& text, float low, float high) {
    const auto value = platform::tryStrToFloat(text);
    if (!value) return std::nullopt;
    const float v = float(*value);
    // A bound is written truncated to a whole number, so a low of 0.5 is written as "0".
    if (v < low) return QString::number(qint64(low));
    if (v > high) return QString::number(qint64(high));
    return text;
}

std::optional<QString> clampTerm(const QString& text, float low, float belowLow, float high) {
    const auto value = platform::tryStrToFloat(text);
    if (!value) return std::nullopt;
    float v = float(*value);
    // A value below low becomes belowLow, which need not equal low. The result is always rewritten
    // with one decimal, so the typed text itself is not kept.
    if (v < low) v = belowLow;
    if (v > high) v = high;
    return platform::floatToStrFixed(double(v), 1);
}

std::optional<QString> weekText(QString text) {
    while (text.size() <= 3) text.prepend('0');
    if (text.size() != 4 || !std::all_of(text.begin(), text.end(), isDigit)) return std::nullopt;
    // Short text is zero-filled first, so "5" becomes "0005". A week above 52 is capped, so "0960"
    // becomes "0952".
    if (text.mid(2, 2).toInt() > 52) text = text.left(2) + QStringLiteral("52");
    return text;
}

}  // namespace plugin
