// Front-panel access matrix and view mode handlers.
#include "plugin/core/child.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

void installAccessMatrixHandlers(TChild&) {}

}  // namespace plugin
