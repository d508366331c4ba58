// Download to the meter and the linearization table choice: the configuration, or the
// tables chosen in the table dialog.
#include "plugin/older_family/older_child.h"

namespace older_family {

bool TChild::DownloadToMeter() {
    return false;
}

}  // namespace older_family
