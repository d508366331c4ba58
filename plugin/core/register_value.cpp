#include "plugin/core/register_value.h"

namespace plugin {

std::optional<int> registerValue(const QString& value, int low, int high) {
    if (low > high) return std::nullopt;
    qsizetype i = 0;
    const bool negative = value.startsWith(QLatin1Char('-'));
    if (negative) {
        if (low >= 0) return std::nullopt;
        ++i;
    }
    if (i >= value.size()) return std::nullopt;
    // The magnitude stops growing once it lies beyond both bounds: a long run of digits is
    // out of range without overflowing.
    const qint64 limit = qMax(qAbs(qint64(low)), qAbs(qint64(high))) + 1;
    qint64 magnitude = 0;
    for (; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        if (magnitude <= limit) magnitude = magnitude * 10 + (c - u'0');
    }
    const qint64 v = negative ? -magnitude : magnitude;
    if (v < low || v > high) return std::nullopt;
    return int(v);
}

}  // namespace plugin
