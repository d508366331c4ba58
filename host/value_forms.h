#pragma once
// The forms in which the meter writes a number, and the one form the program keeps.
//
// A meter answers a numeric register with: blanks around the number, a sign ("-12", "+3984"),
// leading zeros ("003984"), a decimal point ("12.50"), an exponent ("1.5E+02", "2.0e24") or
// one character after the digits that the display shows in its last place ("12.5C"). Each is
// kept in the meter's canonical form: no blanks around it and no "+" ("3984", "-12"); leading
// zeros, the decimals, the exponent and the trailing character stay as the meter wrote them
// ("003984", "12.50", "013": the places of a code register's digits carry meaning).
#include <QString>
#include <QStringView>
#include <optional>

namespace host {

// The canonical form of `line` when it is a number in one of the meter's forms; nothing for
// anything else (text, noise, two numbers, an empty line).
std::optional<QString> meterNumber(QStringView line);

}  // namespace host
