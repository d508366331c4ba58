#pragma once
// The groups of the reply dispatcher's cases, one file each under plugin/pages/
// (reply_<group>.cpp), and the helpers the cases share.
#include <QString>
#include <initializer_list>

#include "platform/controls.h"
#include "plugin/pages/dispatcher.h"

namespace plugin {

class TChild;

// Display values, texts, buttons, inputs, annunciators, display and output sources, display
// formats, trailing characters, the front-panel access matrix.
void installDisplayCases(TChild& child, ReplyDispatcher& dispatcher);
// The code registers 129-138.
void installCodeRegisterCases(TChild& child, ReplyDispatcher& dispatcher);
// Scaling, analog output, input and totaliser values.
void installScalingCases(TChild& child, ReplyDispatcher& dispatcher);
// Setpoint values, flags, sources and PID terms.
void installSetpointValueCases(TChild& child, ReplyDispatcher& dispatcher);
// Setpoint control words and reset/log/print words.
void installSetpointWordCases(TChild& child, ReplyDispatcher& dispatcher);
// Meter clock, log memory, logged registers, log dump, linearization tables.
void installClockLogTableCases(TChild& child, ReplyDispatcher& dispatcher);
// Macro entry table and program upload.
void installMacroCases(TChild& child, ReplyDispatcher& dispatcher);

// The conventions the cases share. A case keeps its working values in locals: the window's
// scratch members (EditedLabel, ActiveComboBox, ActiveEdit, WorkValue, WorkText) belong to
// the handlers, which may be in the middle of an edit when a reply arrives.
namespace reply {

// plain: the value as it is into each label (the page's labels and the summary label).
void plain(std::initializer_list<platform::Label*> labels, const QString& value);
// The value reduced to its digits (DigitsOnly, strip flag set, no trailing character) as an
// integer; throws platform::Error when no number is left (the case is abandoned and its
// controls stay as they were).
int digitsValue(const TChild& child, const QString& value);
// The value as a register word (0..65535, blanks around allowed); throws platform::Error for
// a decimal, an empty value, letters, a negative or a wider number.
int integer(const QString& value);
// live: the value when the box is checked, else "-----"; the label's font re-fitted.
void live(TChild& child, platform::CheckBox* box, platform::Label* label, const QString& value);
// formatted: the value's digits (the trailing character of the source dropped when it has
// one) in the source's display format; a 12-hour clock text loses its last character.
QString formatted(const TChild& child, const QString& value, int source);
// tenths: the integer value times 0.1 with one decimal ("123" gives "12.3"); a value with
// more whole digits than the precision is shown in exponent form.
QString tenths(const QString& value, int precision);
// OFF when 0: "OFF" for a value of 0, else the text given.
QString offWhenZero(const QString& value, const QString& shown);
// No when 65535: "No" for 65535, "Yes" for any other value.
QString noWhen65535(const QString& value);
// bit labels: label n enabled while bit n of the value is set (null labels are skipped).
void bitLabels(std::initializer_list<platform::Label*> labels, int value);

// The logging controls of the "Data Logging && Printing" page follow one rule, from the
// logging code (register 137 as cached in CodeTexts: digit 1 the buffer, digit 2 bits 0-1
// the time stamp) and the items of the logged-register combos "Log No. 1" .. "Log No. 4":
// - logging is possible while the buffer is not "No Data Logging" and the meter has the
//   memory for it (TablesTwoToFour, 32 kB or more); the time stamp combo, "Single line per
//   sample" and "Log No. 1" are usable exactly then;
// - each later "Log No." is usable only while every one before it logs a register (is not
//   "OFF");
// - "Log No. 3" and "Log No. 4" only while there is no time stamp.
// The cases of the logging code and of the logged registers apply it, and so do the page's
// handlers that change the buffer, the time stamp or a logged register.
void showLogSlots(TChild& child);

// Each setpoint's "Log" and log-trigger boxes are usable while logging is possible and the
// setpoint is active, resets and is no PID output.
void showSetpointLogBoxes(TChild& child, bool logging);

// Holds the window not live for a scope (its DataLoaded false) and restores it afterwards
// whatever happens: with no port open, reads asked meanwhile are not answered from the
// register image.
class NotLiveScope {
  public:
    explicit NotLiveScope(bool& dataLoaded) : loaded_(dataLoaded), before_(dataLoaded) { loaded_ = false; }
    ~NotLiveScope() { loaded_ = before_; }
    NotLiveScope(const NotLiveScope&) = delete;
    NotLiveScope& operator=(const NotLiveScope&) = delete;

  private:
    bool& loaded_;
    bool before_;
};

}  // namespace reply

}  // namespace plugin
