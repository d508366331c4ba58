// The plug-in's exported window objects (declared in entry_points.h). They live apart from
// the entry points, so that the dialogs setting them can be linked into a module whose entry
// points are not the core's (the older family and the generic plug-in).
#include "plugin/series/entry_points.h"

extern "C" {
plugin::TChild* _Child = nullptr;
platform::Form* _DLGForm = nullptr;
platform::Form* _CalibrateAnalog = nullptr;
}
