// Linearization page handlers.
#include "plugin/core/child.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

void installLinearizationHandlers(TChild&) {}

}  // namespace plugin
