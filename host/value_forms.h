#pragma once
// The forms in which the meter writes a number, and the one form the program keeps. One rule
// serves the answers the link takes and the values it lets go into the meter.
//
// A meter answers a numeric register with: blanks (spaces, tabs) around the number, a sign
// in front ("-12", "+3984"), leading zeros ("003984"), a decimal point ("12.50"), an exponent
// ("1.5E+02", "2.0e24") or one character right after the digits that the display shows in
// its last place ("12.5C"; not after an exponent, and not a sign, a point or a blank, which
// would make another number). Its values are finite: "1e999" is beyond any register. Each is
// kept in the meter's canonical form: no blanks around it and no "+" ("3984", "-12"); leading
// zeros, the decimals, the exponent and the trailing character stay as the meter wrote them
// ("003984", "12.50", "013": the places of a code register's digits carry meaning).
#include <QString>
#include <QStringView>
#include <optional>

namespace host {

// A number in one of the meter's forms.
struct MeterNumber {
    QString kept;        // its canonical form
    double value = 0;    // its value, the trailing character aside
    QString unitDigits;  // with decimals and no exponent: its digits without the point, as
                         // the meter answers the value in its smallest unit ("12.5" -> "125");
                         // empty otherwise
};

// `text` read as a number in one of the meter's forms; nothing for anything else (text,
// noise, two numbers, an empty line).
std::optional<MeterNumber> readMeterNumber(QStringView text);

// The canonical form of `line` when it is a number in one of the meter's forms.
std::optional<QString> meterNumber(QStringView line);

// True when `text` is a number in one of the meter's forms.
bool isMeterNumber(QStringView text);

// `s` without the blanks (spaces and tabs) a meter pads a value with.
QStringView trimmedBlanks(QStringView s);

}  // namespace host
