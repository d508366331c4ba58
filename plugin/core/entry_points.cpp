#include "plugin/core/entry_points.h"

#include <QPrinter>
#include <optional>

#include "host/host_interface.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "plugin/core/child.h"
#include "plugin/core/profile.h"
#include "plugin/pages/file_text.h"

namespace plugin {

namespace {

QString& profilePath() {
    static QString path;
    return path;
}

std::optional<ModelProfile>& loadedProfile() {
    static std::optional<ModelProfile> profile;
    return profile;
}

host::HostInterface* HostForm = nullptr;
TChild* ChildForm = nullptr;

const ModelProfile& profile() {
    if (!loadedProfile()) {
        if (profilePath().isEmpty())
            throw platform::Error(QStringLiteral("The plug-in has no model profile"));
        loadedProfile() = loadModelProfile(profilePath());
    }
    return *loadedProfile();
}

// Runs an entry point's work; an error is reported to the user and never crosses into the
// host.
template <class F>
void entry(F&& f) {
    platform::guarded(std::forward<F>(f));
}

}  // namespace

Deliverable::Deliverable(const char* path) {
    setDeliverableProfile(QString::fromUtf8(path));
}

void setDeliverableProfile(const QString& path) {
    profilePath() = path;
    loadedProfile().reset();
}

host::HostInterface* hostForm() {
    return HostForm;
}
TChild* childForm() {
    return ChildForm;
}

}  // namespace plugin

using plugin::ChildForm;
using plugin::HostForm;

// Always true: a window that cannot be built is reported to the user here.
bool _ShowChild(host::HostInterface* window, const char* model, const char* version) {
    if (!window) return true;
    HostForm = window;
    plugin::entry([&] {
        delete ChildForm;
        ChildForm = nullptr;
        // The window keeps its design size in device-independent pixels on any screen: Qt
        // scales it, so no adjustment by the screen's pixels per inch is needed here.
        auto child = std::make_unique<plugin::TChild>(plugin::profile(), window);
        window->AddChildWindow(child->widget());
        child->setCaption(QString::fromUtf8(model ? model : ""));
        child->setCaption(child->Caption() + QStringLiteral("  ") +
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
    plugin::entry([&] {
        QString text = QString::fromUtf8(line);
        if (!plugin::isNotesLine(text)) text.replace(QChar(7), QStringLiteral("\n\r"));
        if (ChildForm->hostInterface() && !ChildForm->hostInterface()->PortOpen())
            ChildForm->ConfigFileLine();
        ChildForm->ReceiveReply(text);
    });
}

// The writer is chosen by the active page. A writer's error is left to the host, which then
// abandons the file it created and reports the error: the file the user chose stays as it
// was.
void _Save(int fileHandle) {
    if (!ChildForm) throw platform::Error(QStringLiteral("There is no configuration window to save."));
    ChildForm->SaveFile(fileHandle);
}

// A linearization table (".csv") or compiled macro file (".out"); other names are ignored.
void _LoadData(const char* fileName) {
    if (!ChildForm || !fileName) return;
    plugin::entry([&] { ChildForm->LoadFile(QString::fromUtf8(fileName)); });
}

bool _Refresh() {
    if (!ChildForm) return true;
    plugin::entry([] { ChildForm->UploadFromMeter(); });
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
    plugin::entry([&] { queued = ChildForm->DownloadToMeter(); });
    return queued;
}

void _PrintPage() {
    if (!ChildForm) return;
    plugin::entry([] { ChildForm->Print(&platform::printer()); });
}
