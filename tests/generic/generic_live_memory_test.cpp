// The generic plug-in's ticked live values polled for a long time through the real program
// window and the simulated meter: the program's heap stays flat.
#include "tests/plugin/live_memory_cases.h"

namespace {

using plugintest::LiveFamily;
using plugintest::PluginLiveMemory;

const LiveFamily kDeliverables[] = {{"Default", "tests/support/maps/default.map"}};

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginLiveMemory, ::testing::ValuesIn(kDeliverables),
                         plugintest::liveFamilyName);

}  // namespace
