#pragma once
// Handlers that take the place of CedarB's in the deliverables whose profile selects them:
//
// - The setpoint reset scheme of the A variants and the base models: one "Reset Value"
//   combo per setpoint (ComboBox80-85, registers 775-780) lists "Constant",
//   "Input - SP + Const.", "Dest. + Const.", the sources "Display" .. "PID 2" and last
//   "Register: " with a typed register number. Choosing an item writes the reset type (bits
//   3-4 of the reset word) and, for a source, its code to the setpoint's reset constant
//   register (115-120); leaving the combo with a typed register writes the number.
// - The table choice by the check boxes of the Linearization page: a box writes its table
//   digit straight into the code register of its input (Result 136 digit 2, channel 1 132
//   digit 2, channel 2 133 digit 3, channel 3 134 digit 1, channel 4 135 digit 1).
//
// Each write is followed by reads of what it wrote; the reply dispatcher alone sets the
// controls from the meter's answer. A control moved by a reply writes nothing.
namespace plugin {

class TChild;

// Registers the handlers the child's profile selects (ModelProfile::variantAResets,
// ModelProfile::linTableChoice); with CedarB's selection it registers nothing.
void installVariantHandlers(TChild& child);

}  // namespace plugin
