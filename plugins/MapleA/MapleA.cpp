// MapleA: variant A of series M. Everything it does is the shared plug-in code on the
// series-variant code line with the bargraph, driven by the model profile and form
// description embedded in this module.
#include "plugin/series/entry_points.h"

static const plugin::Deliverable mapleA(":/MapleA/profile.yaml");
