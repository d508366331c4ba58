#pragma once
// Pieces shared by the Setpoints page's handler files: which setpoint a control edits, the
// Updating guard of the page's handlers, and the writes of the three setpoint words that
// keep the window's cached word in step with what was queued.
#include <QString>

#include "platform/controls.h"

namespace plugin {

class TChild;

namespace setpoints {

// Setpoint k (0..5) of a control whose Tag is one of six registers from `first` on; -1 for
// a control outside that run (or none).
int setpointOf(const platform::Component* control, int first);

// A handler's turn: nothing while the reply dispatcher is showing a value (a control it
// moved raised the handler, not the user). The guarded handlers also return at once while
// Updating is set, and otherwise hold it until their last command is queued, so that the
// boxes they check or uncheck themselves run no handler.
class Turn {
  public:
    enum Kind { Guarded, Unguarded };
    Turn(TChild& child, Kind kind);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    explicit operator bool() const { return mayAct_; }

  private:
    TChild& child_;
    bool mayAct_ = false;
    bool holds_ = false;
};

// Whether a register has been read (its image cell holds a value): a word that was never
// read is not rebuilt from the cache's placeholder and written.
bool wordRead(const TChild& child, int reg);

// Writes a setpoint word and reads it back. When the write is queued the window's cache
// takes the new word at once, so that a second edit of the same word before the read-back
// arrives starts from this one. False when nothing was sent.
bool writeControlWord(TChild& child, int k, int word);           // registers 193-198
bool writeResetWord(TChild& child, int k, int word);             // registers 775-780
bool writeFlagText(TChild& child, int k, const QString& flags);  // registers 142-147

// The flag text of setpoint k as cached, padded to three digits.
QString flagText(const TChild& child, int k);

// The Setpoint Source grid of the Digital Inputs page, the reset constant combos and the
// offline re-formatting of setpoint and reset values.
void installSetpointSourceHandlers(TChild& child);

}  // namespace setpoints
}  // namespace plugin
