// The downloads that DownloadToMeter chooses by the active page. None of them is part of this
// version: each tells the user so and sends nothing, rather than leave the user believing
// that the meter took the window's settings.
#include "platform/dialogs.h"
#include "plugin/core/child.h"

namespace plugin {

namespace {

void notAvailable(const QString& text) {
    platform::messageBox(platform::MsgKind::Warning, text, platform::Buttons::OK);
}

}  // namespace

void TChild::DownloadConfiguration(int bound) {
    notAvailable(
        QStringLiteral("Downloading the configuration (registers 1 to %1) is not available in this version.")
            .arg(bound - 1));
}

void TChild::DownloadLinTables() {
    notAvailable(QStringLiteral("Downloading linearization tables is not available in this version."));
}

void TChild::DownloadProgram() {
    notAvailable(QStringLiteral("Downloading a macro program is not available in this version."));
}

}  // namespace plugin
