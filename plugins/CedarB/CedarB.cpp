// CedarB: the reference plug-in of series C. Everything it does is the shared plug-in code,
// driven by the model profile and form description embedded in this module.
#include "plugin/series/entry_points.h"

static const plugin::Deliverable cedarB(":/CedarB/profile.yaml");
