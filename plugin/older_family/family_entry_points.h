#pragma once
// The entry points of the older family's modules (Alder, Birch) and of the generic module
// (Default): the series modules' set without _PrintPage (the host keeps Print disabled), with
// the K factor dialog object _DLGKFactor. A module names the window it builds with one
// Deliverable object:
//
//   static const older_family::Deliverable alder(older_family::makeAlder);
#include <memory>

#include "host/host_interface.h"
#include "plugin/older_family/family_child.h"

namespace older_family {

using WindowFactory = std::unique_ptr<FamilyChild> (*)(host::HostInterface* host);

struct Deliverable {
    explicit Deliverable(WindowFactory factory);
};

// The window the entry points work on (null while none is open).
FamilyChild* familyChild();

}  // namespace older_family

#define CORVANE_FAMILY_EXPORT __attribute__((visibility("default")))

extern "C" {
CORVANE_FAMILY_EXPORT bool _ShowChild(host::HostInterface* window, const char* model, const char* version);
CORVANE_FAMILY_EXPORT void _ReceiveData(const char* line);
CORVANE_FAMILY_EXPORT void _Save(int fileHandle);
CORVANE_FAMILY_EXPORT void _SaveConfiguration(int fileHandle);
CORVANE_FAMILY_EXPORT void _LoadData(const char* fileName);
CORVANE_FAMILY_EXPORT bool _Refresh();
CORVANE_FAMILY_EXPORT void _KillChild();
CORVANE_FAMILY_EXPORT bool _Download();
CORVANE_FAMILY_EXPORT const char* _SaveKind();
CORVANE_FAMILY_EXPORT void _SaveTable(int fileHandle);
CORVANE_FAMILY_EXPORT void _WriteAnswered(const char* command);
CORVANE_FAMILY_EXPORT bool _DownloadRunning();
CORVANE_FAMILY_EXPORT void _StopDownload();
}
