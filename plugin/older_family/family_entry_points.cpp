#include "plugin/older_family/family_entry_points.h"

#include "host/host_interface.h"
#include "platform/errors.h"
#include "plugin/base_model/k_factor_dialog.h"
#include "plugin/core/entry_points.h"
#include "plugin/older_family/older_child.h"
#include "plugin/pages/file_text.h"

namespace older_family {

namespace {

WindowFactory Factory = nullptr;
FamilyChild* ChildForm = nullptr;

}  // namespace

Deliverable::Deliverable(WindowFactory factory) {
    Factory = factory;
}

FamilyChild* familyChild() {
    return ChildForm;
}

}  // namespace older_family

using older_family::ChildForm;

// Always true: a window that cannot be built is reported to the user here.
bool _ShowChild(host::HostInterface* window, const char* model, const char* version) {
    if (!window) return true;
    // The window objects are exported with the entry points.
    (void)&_DLGKFactor;
    (void)&_DLGForm;
    (void)&_CalibrateAnalog;
    (void)&_Child;
    platform::guarded([&] {
        delete ChildForm;
        ChildForm = nullptr;
        if (!older_family::Factory)
            throw platform::Error(QStringLiteral("The plug-in has no window to show"));
        auto child = older_family::Factory(window);
        window->AddChildWindow(child->widget());
        child->setCaption(QString::fromUtf8(model ? model : "") + QStringLiteral("  ") +
                          QString::fromUtf8(version ? version : ""));
        ChildForm = child.release();
    });
    return true;
}

// A line break inside a text register's value arrives as BEL; it is kept as LF CR. A notes
// line of a configuration file is the user's own text and is kept as it stands. With the
// host's port closed the lines come from a configuration file.
void _ReceiveData(const char* line) {
    if (!ChildForm || !line) return;
    platform::guarded([&] {
        QString text = QString::fromUtf8(line);
        if (!plugin::isNotesLine(text)) text.replace(QChar(7), QStringLiteral("\n\r"));
        if (ChildForm->host() && !ChildForm->portOpen()) ChildForm->ConfigFileLine();
        ChildForm->ReceiveReply(text);
    });
}

// The writer is chosen by the active page. A writer's error (or a page that writes nothing)
// is left to the host, which then abandons the file it created and reports the error.
void _Save(int fileHandle) {
    if (!ChildForm) throw platform::Error(QStringLiteral("There is no configuration window to save."));
    ChildForm->SaveFile(fileHandle);
}

void _LoadData(const char* fileName) {
    if (!ChildForm || !fileName) return;
    platform::guarded([&] { ChildForm->LoadData(QString::fromUtf8(fileName)); });
}

bool _Refresh() {
    if (!ChildForm) return true;
    platform::guarded([] { ChildForm->UploadFromMeter(); });
    return true;
}

void _KillChild() {
    delete ChildForm;
    ChildForm = nullptr;
}

// True only when the download's commands were queued for the meter.
bool _Download() {
    if (!ChildForm) return false;
    bool queued = false;
    platform::guarded([&] { queued = ChildForm->DownloadToMeter(); });
    return queued;
}
