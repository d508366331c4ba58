#pragma once
// Code lines: the three builds of the plug-in code (the CedarB line, the series-variant line
// and the base-model line) differ in their reply intake, offline answering and digit
// routine. The model profile names the line; TChild asks this strategy for those pieces.
#include <QString>
#include <map>
#include <memory>

#include "plugin/core/profile.h"

namespace plugin {

class TChild;

// A case of the reply intake, run after the value has been stored in the image.
using IntakeCase = void (TChild::*)(int index, const QString& value);
using IntakeTable = std::map<int, IntakeCase>;

class CodeLine {
  public:
    virtual ~CodeLine() = default;
    virtual CodeLineKind kind() const = 0;
    // The intake-time cases of the line's reply intake, by register index. The profile may
    // narrow or widen the set (its intake_indexes); the read-complete index is handled by
    // the intake itself.
    virtual const IntakeTable& intakeCases() const = 0;
    // Cases the line carries for some of its deliverables only: one runs when the profile's
    // intake_indexes adds its index.
    virtual const IntakeTable& optionalIntakeCases() const {
        static const IntakeTable none;
        return none;
    }
    // Answers a command (without "*") from the register image while no port is open.
    virtual void answerOffline(TChild& child, const QString& command) const = 0;
    // The line's digit routine: the raw register text of a shown value. dropLast removes a
    // trailing character first; an empty text counts as "0"; strip keeps digits only.
    virtual QString digitsOnly(const QString& text, bool strip, bool dropLast) const = 0;
    // The line's formatter: a register value (a whole decimal number) as shown in a display
    // format (-1: none) with a trailing character (0: none). Throws platform::Error for a
    // value that is not a whole number.
    virtual QString formatValue(const QString& text, int format, int trailing) const = 0;
    // Whether the window's start fills the linearization table grids and their headings
    // (otherwise they keep the layout of the form until the meter's tables arrive).
    virtual bool setsUpTableGrids() const { return true; }
    // The line's own reads after a format or trailing-character register reg was written;
    // false when the line uses the pages' form.
    virtual bool rereadScaled(TChild& child, int reg) const {
        (void)child;
        (void)reg;
        return false;
    }
    // The macro program's length in words from the slot table of the register image, for a
    // line that measures the program instead of uploading it. Throws platform::Error for a
    // line without this routine or a slot cell that is no number.
    virtual int computeProgramLength(const TChild& child) const;
};

// The strategy of a code line; throws platform::Error for a line this build does not carry.
std::unique_ptr<CodeLine> makeCodeLine(CodeLineKind kind);

// "7" gives "007"; a text of three characters or more is unchanged.
QString PadZeros(const QString& text);

}  // namespace plugin
