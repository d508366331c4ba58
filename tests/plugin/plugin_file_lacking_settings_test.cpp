// The file lacking settings, in the series family: the series, a series variant, a base model.
// The older family and the generic plug-in run the same case in their own suites.
#include "tests/plugin/file_lacking_settings_cases.h"

namespace {

using plugintest::PluginFileLackingSettings;

INSTANTIATE_TEST_SUITE_P(Families, PluginFileLackingSettings,
                         ::testing::ValuesIn(plugintest::deliverablesNamed({"CedarB", "MapleA", "Cedar"})),
                         plugintest::deliverableName);

}  // namespace
