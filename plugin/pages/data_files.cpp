// The plug-in's data files: which writer a save uses and which reader an opened file goes to.
// The writers of the configuration, linearization and log files and the readers of the
// linearization and compiled macro files are not part of this version: a save refuses with
// an error, so that the host keeps the file the user chose as it was, and a load tells the
// user that nothing was read.
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/core/child.h"

namespace plugin {

void TChild::SaveFile(int fileHandle) {
    switch (PageControl1->ActivePageIndex()) {
        case LinearizationPage:
            SaveLinTable(fileHandle);
            break;
        case LoggingPage:
            SaveLog(fileHandle);
            break;
        default:
            SaveConfiguration(fileHandle);
            break;
    }
}

void TChild::LoadFile(const QString& fileName) {
    if (fileName.contains(QLatin1String(".csv")))
        LoadLinTable(fileName);
    else if (fileName.contains(QLatin1String(".out")))
        LoadCompiled(fileName);
}

void TChild::SaveConfiguration(int) {
    throw platform::Error(QStringLiteral("Saving a configuration file is not available in this version."));
}

void TChild::SaveLinTable(int) {
    throw platform::Error(QStringLiteral("Saving a linearization file is not available in this version."));
}

void TChild::SaveLog(int) {
    throw platform::Error(QStringLiteral("Saving the log is not available in this version."));
}

void TChild::LoadLinTable(const QString&) {
    platform::messageBox(platform::MsgKind::Warning,
                         QStringLiteral("Loading a linearization file is not available in this version."),
                         platform::Buttons::OK);
}

void TChild::LoadCompiled(const QString&) {
    platform::messageBox(platform::MsgKind::Warning,
                         QStringLiteral("Loading a compiled macro file is not available in this version."),
                         platform::Buttons::OK);
}

}  // namespace plugin
