/*
 * Turns register values typed as text into numbers: trimmed, optionally signed decimal digits,
 * checked against a range. Narrower helpers cover register words, trailing-character codes and a
 * throwing form, and a last function builds the hint naming a register by its index.
 */
#include "plugin/core/register_value.h"

#include <limits>

#include "platform/errors.h"

namespace plugin {

// Text that is empty, only a sign, or holds any non-digit (an inner space or a decimal point)
// gives nullopt; " -12 " gives -12 when low is at most -12.
std::optional<qint64> registerNumber(const QString& value, qint64 low, qint64 high) {
    const QString t = value.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= t.size()) return std::nullopt;
    qint64 magnitude = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // A run of digits longer than any register's value is beyond every range asked for.
        if (magnitude > (qint64(1) << 40)) return std::nullopt;
    }
    const qint64 v = negative ? -magnitude : magnitude;
    if (v < low || v > high) return std::nullopt;
    return v;
}

std::optional<int> registerWord(const QString& value) {
    const auto v = registerNumber(value, 0, RegisterWordMax);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

std::optional<int> trailingCharacterCode(const QString& value) {
    const auto v =
        registerNumber(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    // Only the low byte is kept: -1 gives 255 and 321 gives 65.
    return v ? std::optional<int>(int(*v & 0xFF)) : std::nullopt;
}

int requireRegisterWord(const QString& value) {
    if (const auto v = registerWord(value)) return *v;
    throw platform::Error(QStringLiteral("'%1' is not a register value").arg(value));
}

// Indexes 0-25 name the letter registers A-Z, and numeric registers start at index 32, so 45 gives
// "Register: 13"; indexes 26-31 and negative ones give an empty string.
QString registerHint(int index) {
    if (index >= 0 && index < 26) return QStringLiteral("Register: ") + QChar(char16_t(u'A' + index));
    if (index >= 32) return QStringLiteral("Register: %1").arg(index - 32);
    return {};
}

}  // namespace plugin
