#pragma once
// The "Tare" groups of the Result and Channel 1-4 pages: which of the "Set Tare from:" and
// "Clear Tare from:" boxes are shown and checked, from the program button boxes and the
// "Hold Pin" and "Lock Pin" functions.
namespace plugin {

class TChild;

// For each input (Result, Channel 1..4): its "Set Tare from:" Hold Pin box is checked when
// its "Program Button" box is checked and the "Hold Pin" group is at "Set Tare"; its "Clear
// Tare from:" label and boxes are shown only while the "Program Button" box is checked, the
// Hold Pin box checked when the "Hold Pin" group is at "Clear Tare", the Lock Pin box when
// the "Lock Pin" group is. It shows only: it writes nothing. The boxes it checks or unchecks
// raise their click handlers (tare_pins.cpp); called while a reply is shown, those leave the
// program buttons and pin groups as the meter's values show them.
void ShowClearTareOptions(TChild& child);

}  // namespace plugin
