#pragma once
// Pieces shared by the files of the input pages (Display Settings, Result, Channel 1-4,
// Totalisators and the input settings of Output && Scaling).
#include <QString>

#include "platform/controls.h"

namespace plugin {

class TChild;

namespace inputs {

// Holds the window's Updating flag while a handler moves controls itself: a guarded handler
// raised meanwhile returns at once. Cleared again however the handler ends.
class UpdatingHold {
  public:
    explicit UpdatingHold(TChild& child);
    ~UpdatingHold();
    UpdatingHold(const UpdatingHold&) = delete;
    UpdatingHold& operator=(const UpdatingHold&) = delete;

  private:
    TChild& child_;
};

// Replaces digit d (1 = the leftmost) of a code text by the first character of the decimal
// text of v. The text is padded with leading zeros to three characters first.
void setDigit(QString& code, int digit, int value);

// A handler as bound to its controls: raised by a control that the reply dispatcher moved
// (a reply being shown), it does nothing.
platform::NotifyEvent userHandler(TChild& child, void (*handler)(TChild&, platform::Component*));

// Queues the reads of the values shown with a source's format or trailing character (the
// register given is one of them), then the setpoint values and analog output scaling values.
void RereadScaled(TChild& child, int reg);

// The display format, rounding, trailing-character and re-read handlers, and the offline
// re-format steps of the analog outputs and totalisers.
void installFormatHandlers(TChild& child);

}  // namespace inputs
}  // namespace plugin
