#pragma once
// The bargraph of the series M meters: the "Bargraph Settings" group of the Display Settings
// page (range, nominal point, scale, display mode and the colour band preview) and the live
// bar ProgressBar1 of the "Current Value" group. A deliverable takes these pieces when its
// profile has the piece "bargraph"; what differs between Maple (base-model line) and the
// series-variant line is chosen by the profile's code line.
#include <QString>

namespace platform {
class Label;
}

namespace plugin {

class TChild;
class ReplyDispatcher;

// The digits-only conversion of series M: every character that is not a decimal digit
// removed when told to strip non-digits, then every letter when told to strip letters. An
// empty result stays empty and no last character is dropped.
QString seriesMDigitsOnly(const QString& text, bool stripNonDigits, bool stripLetters);

// The bargraph's reply dispatcher cases (131-133, 171, 252), the live values passed to the
// bar, and in Maple the bands redrawn after a reply for the bargraph source (203).
void installBargraphCases(TChild& child, ReplyDispatcher& d);
// The bargraph handlers: BargraphScaling, BargraphDisplay, ChangeSegmentColor (edit
// handlers bound when the initial read completes) and the limit handler ConstrainCentreZero.
void installBargraphHandlers(TChild& child);
// The intake-time cases: the range (131, 132), the nominal point (252) and, at the version
// text (186), the bar's segment count from the model text.
void bargraphIntake(TChild& child, int index, const QString& value);
// The series M intake of the series-variant line (MapleA-MapleC): the meter address, version,
// option flags, source combos and trailing characters taken in as the lines arrive. Returns
// whether the index is one of these cases (the line's own case then does not run); false for
// every other deliverable.
bool seriesMIntake(TChild& child, int index, const QString& value);

// The colour band preview: one band per setpoint value on the bar, plus one.
void DrawBargraphBands(TChild& child);
// Whether a label's value lies on the bar (both ends inclusive); a label without a number
// lies outside.
bool InBargraphRange(const TChild& child, const platform::Label* label);
// Positions the bar from a live value of a register index (34-37, 44, 45, 48, 49, 71, 72)
// when that value is the bargraph source.
void ShowBargraphValue(TChild& child, int index, const QString& value);

}  // namespace plugin
