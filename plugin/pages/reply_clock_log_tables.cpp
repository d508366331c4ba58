// Dispatcher cases: see reply_cases.h.
#include "plugin/core/child.h"
#include "plugin/pages/reply_cases.h"

namespace plugin {

void installClockLogTableCases(TChild&, ReplyDispatcher&) {}

}  // namespace plugin
