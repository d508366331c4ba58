#pragma once
// The end-to-end fixture over the window and meter of one deliverable, for suites that run
// over several deliverables.
#include <string>
#include <vector>

#include "tests/plugin/all_deliverables.h"
#include "tests/plugin/end_to_end_fixture.h"

namespace plugintest {

// The end-to-end fixture over the window and meter of one deliverable, the test's parameter,
// with the build tree's settings as scripts/run uses them.
class DeliverableEndToEndTest : public EndToEndTest, public ::testing::WithParamInterface<AnyDeliverable> {
  protected:
    DeliverableEndToEndTest() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(GetParam().map));
    }

    platform::PageControl* pages() const {
        return control<platform::PageControl>(QStringLiteral("PageControl1"));
    }
};

// One window of each code family: the series (CedarB), the older family (Alder) and the
// generic one (Default).
inline std::vector<AnyDeliverable> oneWindowOfEachFamily() {
    return {deliverableNamed("CedarB"), deliverableNamed("Alder"), deliverableNamed("Default")};
}

// A row of a suite over deliverables is named by its deliverable.
inline std::string deliverableRowName(const ::testing::TestParamInfo<AnyDeliverable>& info) {
    return info.param.name;
}

}  // namespace plugintest
