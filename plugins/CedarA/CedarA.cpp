// CedarA: variant A of series C. Everything it does is the shared plug-in code on the CedarB
// code line with the A-variant pieces, driven by the model profile and form description
// embedded in this module.
#include "plugin/series/entry_points.h"

static const plugin::Deliverable cedarA(":/CedarA/profile.yaml");
