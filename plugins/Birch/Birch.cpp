// Birch: the three-display model of the older meter family. Its window is the family's, with
// the Display 2 and Display 3 sources and the longer source lists, and no macro table.
#include "plugin/older_family/family_entry_points.h"
#include "plugin/older_family/older_child.h"

namespace {

std::unique_ptr<older_family::FamilyChild> makeWindow(host::HostInterface* host) {
    return std::make_unique<older_family::TChild>(older_family::Model::Birch,
                                                  QStringLiteral(":/Birch/TChild.yaml"), host);
}

const older_family::Deliverable birch(makeWindow);

}  // namespace
