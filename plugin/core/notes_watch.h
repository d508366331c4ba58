#pragma once
// The notes memo of a configuration window: no meter holds notes, only a configuration file,
// so the host hears of every change the user makes to them.
#include "host/host_interface.h"
#include "platform/controls.h"

namespace plugin {

inline void watchNotes(platform::Memo* notes, host::HostInterface* host) {
    if (!notes || !host) return;
    notes->OnUserChange = [host](platform::Component*) { host->NoteUnsavedNotes(); };
}

}  // namespace plugin
