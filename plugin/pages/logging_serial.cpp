// Data logging, printing and serial port handlers.
#include "plugin/core/child.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

void installLoggingSerialHandlers(TChild&) {}

}  // namespace plugin
