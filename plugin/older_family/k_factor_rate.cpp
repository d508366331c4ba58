// The K factor dialog in its rate form ("Calculate K Factor"): an input rate over a time
// gives a total, and the K factor written to the totaliser.
#include "plugin/older_family/older_child.h"

namespace older_family {

void TChild::KFactor(platform::Component*) {}

}  // namespace older_family
