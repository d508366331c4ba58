// The older family's ticked live values polled for a long time through the real program
// window and the simulated meter: the program's heap stays flat.
#include "tests/plugin/live_memory_cases.h"

namespace {

using plugintest::LiveFamily;
using plugintest::PluginLiveMemory;

const LiveFamily kDeliverables[] = {{"Alder", "tests/support/maps/alder.map"}};

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginLiveMemory, ::testing::ValuesIn(kDeliverables),
                         plugintest::liveFamilyName);

}  // namespace
