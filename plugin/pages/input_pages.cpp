// Input page handlers: display settings, Result, channels, totalisers.
#include "plugin/core/child.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

void installInputPageHandlers(TChild&) {}

}  // namespace plugin
