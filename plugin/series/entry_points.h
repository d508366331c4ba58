#pragma once
// The plug-in's exported entry points and window objects, the only symbols a deliverable's
// module exports (plugin/series/exports.map lists them for the linker). A deliverable's module
// registers its model profile with one Deliverable object:
//
//   static const plugin::Deliverable cedarB(":/CedarB/profile.yaml");
#include <QString>

#include "host/host_interface.h"

namespace platform {
class Form;
}

namespace plugin {

class TChild;

struct Deliverable {
    explicit Deliverable(const char* profilePath);
};

// The profile the entry points use (tests register a file path).
void setDeliverableProfile(const QString& path);

// The plug-in's globals: the host's window (the only road to the host) and the one child.
host::HostInterface* hostForm();
TChild* childForm();

}  // namespace plugin

#define CORVANE_EXPORT __attribute__((visibility("default")))

extern "C" {
CORVANE_EXPORT bool _ShowChild(host::HostInterface* window, const char* model, const char* version);
CORVANE_EXPORT void _ReceiveData(const char* line);
CORVANE_EXPORT void _Save(int fileHandle);
CORVANE_EXPORT void _LoadData(const char* fileName);
CORVANE_EXPORT bool _Refresh();
CORVANE_EXPORT void _KillChild();
CORVANE_EXPORT bool _Download();
CORVANE_EXPORT void _PrintPage();

// The window objects: the child window that owns the open calibration dialog and the
// calibration dialog (both null while none is open), and the table selection dialog while it
// is shown.
CORVANE_EXPORT extern plugin::TChild* _Child;
CORVANE_EXPORT extern platform::Form* _DLGForm;
CORVANE_EXPORT extern platform::Form* _CalibrateAnalog;
}
