#pragma once
// Every deliverable the build makes, one row each: the table that the suites holding for all
// nineteen plug-ins (whatever their code family) run over. A new deliverable is one more row.
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plugintest {

// The code family a deliverable's window is built on.
enum class Family {
    Series,       // series C, H, L and M: the shared configuration window
    OlderFamily,  // Alder and Birch
    Generic,      // Default, for a model no other plug-in knows
};

// One deliverable: its module's name, its family, its model profile (series only, else
// nullptr) and its simulator map, both paths relative to the source root. The model and
// version of its meter are those of the map.
struct AnyDeliverable {
    const char* name;
    Family family;
    const char* profile;
    const char* map;
};

inline void PrintTo(const AnyDeliverable& d, std::ostream* os) {
    *os << d.name;
}

inline const AnyDeliverable kAllDeliverables[] = {
    {"CedarB", Family::Series, "plugins/CedarB/profile.yaml", "tests/support/maps/cedarb.map"},
    {"CedarC", Family::Series, "plugins/CedarC/profile.yaml", "tests/support/maps/cedarc.map"},
    {"CedarA", Family::Series, "plugins/CedarA/profile.yaml", "tests/support/maps/cedara.map"},
    {"Cedar", Family::Series, "plugins/Cedar/profile.yaml", "tests/support/maps/cedar.map"},
    {"Hazel", Family::Series, "plugins/Hazel/profile.yaml", "tests/support/maps/hazel.map"},
    {"Larch", Family::Series, "plugins/Larch/profile.yaml", "tests/support/maps/larch.map"},
    {"HazelA", Family::Series, "plugins/HazelA/profile.yaml", "tests/support/maps/hazela.map"},
    {"HazelB", Family::Series, "plugins/HazelB/profile.yaml", "tests/support/maps/hazelb.map"},
    {"HazelC", Family::Series, "plugins/HazelC/profile.yaml", "tests/support/maps/hazelc.map"},
    {"LarchA", Family::Series, "plugins/LarchA/profile.yaml", "tests/support/maps/larcha.map"},
    {"LarchB", Family::Series, "plugins/LarchB/profile.yaml", "tests/support/maps/larchb.map"},
    {"LarchC", Family::Series, "plugins/LarchC/profile.yaml", "tests/support/maps/larchc.map"},
    {"Maple", Family::Series, "plugins/Maple/profile.yaml", "tests/support/maps/maple.map"},
    {"MapleA", Family::Series, "plugins/MapleA/profile.yaml", "tests/support/maps/maplea.map"},
    {"MapleB", Family::Series, "plugins/MapleB/profile.yaml", "tests/support/maps/mapleb.map"},
    {"MapleC", Family::Series, "plugins/MapleC/profile.yaml", "tests/support/maps/maplec.map"},
    {"Alder", Family::OlderFamily, nullptr, "tests/support/maps/alder.map"},
    {"Birch", Family::OlderFamily, nullptr, "tests/support/maps/birch.map"},
    {"Default", Family::Generic, nullptr, "tests/support/maps/default.map"},
};

// The row of the deliverable of that name.
inline const AnyDeliverable& deliverableNamed(std::string_view name) {
    for (const AnyDeliverable& d : kAllDeliverables)
        if (name == d.name) return d;
    throw std::runtime_error("no deliverable " + std::string(name));
}

}  // namespace plugintest
