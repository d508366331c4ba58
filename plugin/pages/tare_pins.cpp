// Tare, digital input pin and program button handlers.
#include "plugin/core/child.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

void installTarePinHandlers(TChild&) {}

}  // namespace plugin
