#pragma once
// The edit handlers of the window's pages, one file each under plugin/pages/. Each install
// function registers its page's handlers with the window (registerEditHandler for those of
// the binding table, publish for those the form description binds, registerRescaleStep for
// the offline re-formatting steps). Handlers that write go through TChild::SendCommand /
// WriteRegister, which send nothing while a reply is being shown.
#include "plugin/core/child.h"

namespace plugin {

// Sets the window's Updating for the duration of a handler.
class UpdatingScope {
  public:
    explicit UpdatingScope(TChild& c) : c_(c) { c_.Updating = true; }
    ~UpdatingScope() { c_.Updating = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

  private:
    TChild& c_;
};

// Setpoints page and Digital Inputs page setpoint columns.
void installSetpointPageHandlers(TChild& child);
// Display settings, Result, Channel 1-4 and totaliser pages.
void installInputPageHandlers(TChild& child);
// Tare, the digital input pins and the program button.
void installTarePinHandlers(TChild& child);
// Front-panel access matrix and view mode.
void installAccessMatrixHandlers(TChild& child);
// Data logging, printing and the meter's serial port settings.
void installLoggingSerialHandlers(TChild& child);
// Linearization page and its table selection dialog.
void installLinearizationHandlers(TChild& child);
// The "Calibrate Analog Output" buttons and their calibration dialog.
void installCalibrationHandlers(TChild& child);

// Calls every install function above.
void installPageHandlers(TChild& child);

}  // namespace plugin
