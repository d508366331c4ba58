/*
 * Registers the edit handlers of all seven page groups with the window, one install function per
 * group, in a fixed order.
 */
#include "plugin/pages/page_handlers.h"

namespace plugin {

void installPageHandlers(TChild& child) {
    installSetpointPageHandlers(child);
    installInputPageHandlers(child);
    installTarePinHandlers(child);
    installAccessMatrixHandlers(child);
    installLoggingSerialHandlers(child);
    installLinearizationHandlers(child);
    installCalibrationHandlers(child);
}

}  // namespace plugin
