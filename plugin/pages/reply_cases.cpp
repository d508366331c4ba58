// The dispatcher's cases, by page group. Each group's file installs the cases of its
// registers; the profile of a deliverable decides which of them apply (hasCase).
#include "plugin/pages/reply_cases.h"

namespace plugin {

void installReplyCases(TChild& child, ReplyDispatcher& dispatcher) {
    installDisplayCases(child, dispatcher);
    installCodeRegisterCases(child, dispatcher);
    installScalingCases(child, dispatcher);
    installSetpointValueCases(child, dispatcher);
    installSetpointWordCases(child, dispatcher);
    installClockLogTableCases(child, dispatcher);
    installMacroCases(child, dispatcher);
}

}  // namespace plugin
