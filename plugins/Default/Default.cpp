// Default: the generic plug-in. Its window is the generic one, with its seven pages.
#include "plugin/generic/generic_child.h"
#include "plugin/older_family/family_entry_points.h"

namespace {

std::unique_ptr<older_family::FamilyChild> makeWindow(host::HostInterface* host) {
    return std::make_unique<generic::TChild>(QStringLiteral(":/Default/TChild.yaml"), host);
}

const older_family::Deliverable generic(makeWindow);

}  // namespace
