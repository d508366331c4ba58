// Alder: the first model of the older meter family. Its window is the family's, with the
// macro table and the macro program's pages.
#include "plugin/older_family/family_entry_points.h"
#include "plugin/older_family/older_child.h"

namespace {

std::unique_ptr<older_family::FamilyChild> makeWindow(host::HostInterface* host) {
    return std::make_unique<older_family::TChild>(older_family::Model::Alder,
                                                  QStringLiteral(":/Alder/TChild.yaml"), host);
}

const older_family::Deliverable alder(makeWindow);

}  // namespace
