// corvane-settings: writes installation values into a settings store file, the way an
// installation would, through the same store the program reads.
//
//   corvane-settings FILE [set NAME VALUE]... [map MODEL VERSION PLUGIN-FILE]...
//
// "set" writes a value of the key "Software\Quarnel\Corvane" ("bpls", "testfiles",
// "Installation"); "map" names the plug-in file for a meter model and version.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "platform/settings.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: corvane-settings FILE [set NAME VALUE]... [map MODEL VERSION PLUGIN-FILE]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) return usage();
    const QString file = QFileInfo(args[1]).absoluteFilePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    qputenv("CORVANE_SETTINGS", QFile::encodeName(file));
    try {
        platform::SettingsStore store;
        if (!store.openKey(QStringLiteral("Software\\Quarnel\\Corvane"), true)) {
            std::fprintf(stderr, "corvane-settings: cannot open the settings key in %s\n", qPrintable(file));
            return 1;
        }
        for (qsizetype i = 2; i < args.size();) {
            if (args[i] == QStringLiteral("set") && i + 2 < args.size()) {
                store.writeString(args[i + 1], args[i + 2]);
                i += 3;
            } else if (args[i] == QStringLiteral("map") && i + 3 < args.size()) {
                store.writeSubkeyValue(args[i + 1], args[i + 2], args[i + 3]);
                i += 4;
            } else {
                return usage();
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-settings: %s\n", e.what());
        return 1;
    }
    return 0;
}
