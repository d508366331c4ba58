#pragma once
// The plug-in's exported window objects, which every module exports beside its entry points:
// the child window that owns the open calibration dialog and the calibration dialog (both null
// while none is open), and the table selection dialog while it is shown. The dialogs that set
// them are shared by every window.
namespace platform {
class Form;
}

namespace plugin {
class TChild;
}

#define CORVANE_EXPORT __attribute__((visibility("default")))

extern "C" {
CORVANE_EXPORT extern plugin::TChild* _Child;
CORVANE_EXPORT extern platform::Form* _DLGForm;
CORVANE_EXPORT extern platform::Form* _CalibrateAnalog;
}
