#include "plugin/core/entry_points.h"

#include <QPrinter>
#include <optional>

#include "platform/errors.h"
#include "platform/printer.h"
#include "plugin/core/child.h"
#include "plugin/core/profile.h"

extern "C" {
plugin::TChild* _Child = nullptr;
platform::Form* _DLGForm = nullptr;
platform::Form* _CalibrateAnalog = nullptr;
}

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
        if (profilePath().isEmpty()) throw platform::Error(QStringLiteral("The plug-in has no model profile"));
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

Deliverable::Deliverable(const char* path) { setDeliverableProfile(QString::fromUtf8(path)); }

void setDeliverableProfile(const QString& path) {
    profilePath() = path;
    loadedProfile().reset();
}

host::HostInterface* hostForm() { return HostForm; }
TChild* childForm() { return ChildForm; }

}  // namespace plugin

using plugin::ChildForm;
using plugin::HostForm;

bool _ShowChild(host::HostInterface* window, const char* model, const char* version) {
    if (!window) return true;
    HostForm = window;
    bool shown = false;
    plugin::entry([&] {
        delete ChildForm;
        ChildForm = nullptr;
        // The window keeps its design size in device-independent pixels on any screen: Qt
        // scales it, so no adjustment by the screen's pixels per inch is needed here.
        auto child = std::make_unique<plugin::TChild>(plugin::profile(), window);
        window->AddChildWindow(child->widget());
        child->setCaption(QString::fromUtf8(model ? model : ""));
        child->setCaption(child->Caption() + QStringLiteral("  ") + QString::fromUtf8(version ? version : ""));
        ChildForm = child.release();
        shown = true;
    });
    return shown;
}

// A line break inside a text register's value arrives as BEL; it is kept as LF CR.
void _ReceiveData(const char* line) {
    if (!ChildForm || !line) return;
    plugin::entry([&] {
        QString text = QString::fromUtf8(line);
        text.replace(QChar(7), QStringLiteral("\n\r"));
        ChildForm->ReceiveReply(text);
    });
}

// The data file writers (configuration, linearization table, log text) are chosen by the
// active page; they come with the plug-in's data files, and until then Save writes nothing.
void _Save(int) {}

// Linearization (".csv") and compiled macro (".out") files are read by the plug-in's data
// file readers, which come with those files; until then nothing is loaded.
void _LoadData(const char*) {}

bool _Refresh() {
    if (!ChildForm) return true;
    plugin::entry([] { ChildForm->UploadFromMeter(); });
    return true;
}

void _KillChild() {
    delete ChildForm;
    ChildForm = nullptr;
}

bool _Download() {
    if (!ChildForm) return true;
    plugin::entry([] { ChildForm->DownloadToMeter(); });
    return true;
}

void _PrintPage() {
    if (!ChildForm) return;
    plugin::entry([] { ChildForm->Print(&platform::printer()); });
}
