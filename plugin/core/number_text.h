#pragma once
// The number routines of the numeric in-place editor, without window state: repairing a
// typed number, matching its decimals to the value shown, the keys a number admits, and the
// range rules of the limit handlers. The configuration windows' editors apply them to their
// Edit7 and the label under it.
#include <QString>
#include <optional>

namespace plugin {

// The repaired editor text (without its trailing character): "." -> "0.", "-.5" -> "-0.5",
// "5." -> "5.0"; an exponent needs a digit, optionally signed. Empty when the text is no
// number (empty, a lone sign, "+5", any other character).
std::optional<QString> repairNumber(QString text);

// The text with as many decimals as the shown caption has; a caption that ends in a trailing
// character (hasTrailing) does not count it as a decimal. A caption without a point takes
// the point and decimals away ("12.5" -> "12").
QString padDecimalsTo(QString text, const QString& caption, bool hasTrailing);

// The number formed by a text's digits with its leading sign ("-12.5" gives -125); a run of
// digits longer than any register's value saturates.
qint64 signedDigits(const QString& text);

// Whether ValidateFloat admits a key (not Enter, not Backspace, not a digit) typed at the
// caret into text: "+" or "-" at the start or right after an exponent letter, "." once and
// only right after a digit.
bool floatSignOrPointAdmitted(char key, const QString& text, int caret);

// The whole-number limit rule: the text's signed digits clamped to low..high; a negative value
// of a register without a sign is taken as its absolute value. The text written: the text
// itself, or the bound (or the absolute value) it was replaced by.
QString clampWholeNumber(const QString& text, qint64 low, qint64 high, bool negativeAsAbsolute);

// The real-number limit rule: the text read as a single-precision number, replaced by the
// bound as a bare integer when it lies beyond. Empty when the text cannot be read.
std::optional<QString> clampRealNumber(const QString& text, float low, float high);

// The PID-term rule: the value clamped (below low it becomes belowLow) and written with one
// decimal. Empty when the text cannot be read.
std::optional<QString> clampTerm(const QString& text, float low, float belowLow, float high);

// A table date YYWW: "0" put in front up to four characters, the week (characters 3-4) at
// most 52. Empty when the result is not four digits.
std::optional<QString> weekText(QString text);

}  // namespace plugin
