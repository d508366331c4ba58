#pragma once
// Reading a received value where a case or an intake needs a number. The meter keeps each
// register as a whole number and sends it as plain decimal digits (a "-" before them only
// for a register that holds negative values). A value that is anything else (empty, a
// point, blanks around the digits, letters, a character after the digits, a sign the
// register has none of, a run of digits beyond the register) is no value of the register:
// the case that meets it shows its placeholder or leaves its controls as they were, and the
// lines after it are shown as usual. Nothing here throws.
#include <QString>
#include <optional>

namespace plugin {

// The largest value a one-word register holds.
constexpr int HighestWord = 65535;

// A whole number within low..high: a "-" (only when low is below 0) and plain decimal digits
// (leading zeros allowed), nothing before, between or after them. Empty for any other text.
std::optional<int> registerValue(const QString& value, int low, int high);

// The value of an unsigned register: plain decimal digits, at most high.
inline std::optional<int> registerWord(const QString& value, int high = HighestWord) {
    return registerValue(value, 0, high);
}

}  // namespace plugin
