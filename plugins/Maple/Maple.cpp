// Maple: the base model of series M. Everything it does is the shared plug-in code on the
// base-model code line with the bargraph pieces of series M, driven by the model profile and
// form description embedded in this module.
#include "plugin/series/entry_points.h"

static const plugin::Deliverable maple(":/Maple/profile.yaml");
