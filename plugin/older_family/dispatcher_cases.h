#pragma once
// The pieces the older family's dispatcher cases share (dispatcher*.cpp). A case keeps its
// working values in locals: the window's scratch members (EditedLabel, ActiveComboBox,
// ActiveEdit, WorkValue, WorkText) belong to the handlers, which may be in the middle of an
// edit when a reply arrives. A case that meets a value it cannot read (not a number where it
// needs one) leaves its controls as they are.
#include <QString>
#include <initializer_list>
#include <map>
#include <optional>

#include "plugin/core/register_value.h"
#include "plugin/older_family/older_child.h"

namespace older_family::dispatch {

// What a value label shows while its value does not apply (or is not polled).
inline const QString Dashes = QStringLiteral("-----");

// One case: the window, the register index and the value of the line.
using Case = void (*)(TChild& c, int index, const QString& value);

// The cases by register index; an index without a case does nothing.
using CaseTable = std::map<int, Case>;
// The whole table of a model (built once per model).
const CaseTable& caseTable(bool birch);

// The groups of cases, one file each.
void addDisplayCases(CaseTable& t, bool birch);       // texts, live values, buttons, 186, 192
void addScalingCases(CaseTable& t);                   // scaling, calibration, analog outputs
void addSetpointCases(CaseTable& t);                  // setpoint values and times
void addClockLogCases(CaseTable& t);                  // clock, logging, linearization tables
void addInputMatrixCases(CaseTable& t);               // input-page values, access matrix
void addMacroCases(CaseTable& t, bool birch);         // macro table and the handler binding
void addCodeRegisterCases(CaseTable& t, bool birch);  // code registers, setpoint words, sources

// The value as it stands into each label.
void text(std::initializer_list<platform::Label*> labels, const QString& value);
// The value of a register that holds a whole number (a bit field, a position, a count): plain
// decimal digits, at most highest; empty for any other value.
std::optional<int> integer(const QString& value, int highest = int(plugin::RegisterWordMax));
// The value's digits ("." and ":" stripped, the last one dropped when the primary display has
// a trailing character) as a whole number of tenths, times 0.1 with one decimal and the
// precision given (5 or 6 significant digits); empty when the digits are no whole number
// within the range of the family's widest register.
std::optional<QString> tenths(const TChild& c, const QString& value, int precision);
// The value's digits (as for tenths) in the display format of the source that a source combo
// selects; empty for a value that tenths would not read.
std::optional<QString> formatted(const TChild& c, const QString& value,
                                 const platform::ComboBox* sourceCombo);

}  // namespace older_family::dispatch
