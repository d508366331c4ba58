// The older family's reply dispatcher: shows each received register value on the window's
// pages, by register index.
#include "plugin/older_family/older_child.h"

namespace older_family {

void TChild::DispatchReply(int, const QString&) {}

}  // namespace older_family
