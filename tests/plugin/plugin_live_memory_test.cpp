// The series' ticked live values polled for a long time through the real program window and
// the simulated meter: the program's heap stays flat.
#include "tests/plugin/live_memory_cases.h"

namespace {

using plugintest::LiveFamily;
using plugintest::PluginLiveMemory;

const LiveFamily kFamilies[] = {{"CedarB", "tests/support/maps/cedarb.map"}};

INSTANTIATE_TEST_SUITE_P(Families, PluginLiveMemory, ::testing::ValuesIn(kFamilies),
                         plugintest::liveFamilyName);

}  // namespace
