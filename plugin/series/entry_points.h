#pragma once
// The plug-in's exported entry points and window objects, the only symbols a deliverable's
// module exports (plugin/series/exports.map lists them for the linker). A deliverable's module
// registers its model profile with one Deliverable object:
//
//   static const plugin::Deliverable cedarB(":/CedarB/profile.yaml");
#include <QString>

#include "host/host_interface.h"
#include "plugin/core/window_objects.h"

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

extern "C" {
CORVANE_EXPORT bool _ShowChild(host::HostInterface* window, const char* model, const char* version);
CORVANE_EXPORT void _ReceiveData(const char* line);
CORVANE_EXPORT void _Save(int fileHandle);
CORVANE_EXPORT void _SaveConfiguration(int fileHandle);
CORVANE_EXPORT void _LoadData(const char* fileName);
CORVANE_EXPORT bool _Refresh();
CORVANE_EXPORT void _KillChild();
CORVANE_EXPORT bool _Download();
CORVANE_EXPORT const char* _SaveKind();
CORVANE_EXPORT void _SaveTable(int fileHandle);
CORVANE_EXPORT void _WriteAnswered(const char* command);
CORVANE_EXPORT bool _DownloadRunning();
CORVANE_EXPORT void _StopDownload();
CORVANE_EXPORT void _PrintPage();
}
