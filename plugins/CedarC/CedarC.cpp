// CedarC: variant C of series C. Everything it does is the shared plug-in code on the CedarB
// code line, driven by the model profile and form description embedded in this module.
#include "plugin/series/entry_points.h"

static const plugin::Deliverable cedarC(":/CedarC/profile.yaml");
