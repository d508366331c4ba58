// Larch: the base model of series L. Everything it does is the shared plug-in code on
// the base-model code line, driven by the model profile and form description embedded in
// this module.
#include "plugin/series/entry_points.h"

static const plugin::Deliverable larch(":/Larch/profile.yaml");
