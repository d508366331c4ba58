// A configuration file lacking some settings, opened and downloaded in the older family: opening
// it says how many settings it lacks, and the download leaves the meter's own values of those
// registers alone.
#include "tests/plugin/file_lacking_settings_cases.h"

namespace {

using plugintest::PluginFileLackingSettings;

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginFileLackingSettings,
                         ::testing::ValuesIn(plugintest::deliverablesNamed({"Alder"})),
                         plugintest::deliverableName);

}  // namespace
