// HazelB: variant B of series H. Everything it does is the shared plug-in code on the
// series-variant code line, driven by the model profile and form description embedded in
// this module.
#include "plugin/series/entry_points.h"

static const plugin::Deliverable hazelB(":/HazelB/profile.yaml");
