#include "plugin/series/entry_points.h"

#include <QPrinter>
#include <optional>

#include "platform/errors.h"
#include "platform/printer.h"
#include "plugin/core/child.h"
#include "plugin/core/profile.h"
#include "plugin/core/window_entry_points.h"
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

namespace {
plugin::WindowEntryPoints<plugin::TChild> entryPoints() {
    return plugin::WindowEntryPoints<plugin::TChild>(ChildForm, plugin::isNotesLine);
}
}  // namespace

bool _ShowChild(host::HostInterface* window, const char* model, const char* version) {
    if (window) HostForm = window;
    // The window keeps its design size in device-independent pixels on any screen: Qt scales
    // it, so no adjustment by the screen's pixels per inch is needed here.
    return entryPoints().show(window, model, version, [](host::HostInterface* host) {
        return std::make_unique<plugin::TChild>(plugin::profile(), host);
    });
}

// A linearization table (".csv") or compiled macro file (".out"); other names are ignored.
void _LoadData(const char* fileName) {
    entryPoints().load(fileName, [](plugin::TChild& child, const QString& name) { child.LoadFile(name); });
}

void _PrintPage() {
    if (!ChildForm) return;
    plugin::entry([] { ChildForm->Print(&platform::printer()); });
}

CORVANE_DEFINE_WINDOW_ENTRY_POINTS(plugin::TChild, ChildForm, plugin::isNotesLine)
