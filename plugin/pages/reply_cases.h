#pragma once
// The groups of the reply dispatcher's cases, one file each under plugin/pages/
// (reply_<group>.cpp), and the helpers the cases share.
#include <QString>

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

}  // namespace plugin
