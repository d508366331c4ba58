// The plug-in's exported window objects (declared in window_objects.h). They live apart from
// the entry points, so that the dialogs setting them can be linked into a module whose entry
// points are not the series window's (the older family and the generic plug-in).
#include "plugin/core/window_objects.h"

extern "C" {
plugin::TChild* _Child = nullptr;
platform::Form* _DLGForm = nullptr;
platform::Form* _CalibrateAnalog = nullptr;
}
