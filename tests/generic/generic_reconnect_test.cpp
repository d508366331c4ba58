// The generic plug-in's ticked live values across a closed and reopened port, through the real
// program window and the simulated meter: they go on updating once the meter is live again,
// and no pile of reads builds up while the meter is silent.
#include "tests/plugin/reconnect_cases.h"

namespace {

using plugintest::Family;
using plugintest::PluginReconnectLiveValues;

const Family kDeliverables[] = {{"Default", "tests/support/maps/default.map"}};

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginReconnectLiveValues, ::testing::ValuesIn(kDeliverables),
                         plugintest::familyName);

}  // namespace
