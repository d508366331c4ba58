#include "platform/package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace platform {

Package::Package() = default;

Package::~Package() {
    unload();
}

namespace {

// A bare name is looked for in the program's own folder first (where the build and the
// installation put our modules), as "lib<name>.so", "<name>.so" or the name itself.
QString besideProgram(const QString& name) {
    if (!QCoreApplication::instance()) return {};
    const QDir dir(QCoreApplication::applicationDirPath());
    const QStringList candidates =
        name.endsWith(QStringLiteral(".so"))
            ? QStringList{name}
            : QStringList{QStringLiteral("lib%1.so").arg(name), name + QStringLiteral(".so"), name};
    for (const QString& candidate : candidates) {
        const QFileInfo info(dir.filePath(candidate));
        if (info.isFile()) return info.absoluteFilePath();
    }
    return {};
}

}  // namespace

// A name with a folder in it is loaded from that file. A bare name ("Kestrel") is looked
// for beside the program, then by the system's library search, with the platform's prefix
// and suffix when it has none.
bool Package::load(const QString& pathOrName) {
    unload();
    error_.clear();
    if (pathOrName.trimmed().isEmpty()) {
        error_ = QStringLiteral("No module name given");
        return false;
    }
    const QFileInfo info(pathOrName);
    const bool hasFolder = pathOrName.contains(QLatin1Char('/'));
    if (hasFolder && !info.exists()) {
        error_ = QStringLiteral("Cannot load library %1: file not found").arg(pathOrName);
        return false;
    }
    if (hasFolder && !info.isFile()) {
        error_ = QStringLiteral("Cannot load library %1: not a file").arg(pathOrName);
        return false;
    }
    QString target = hasFolder ? info.absoluteFilePath() : besideProgram(pathOrName);
    if (target.isEmpty()) target = pathOrName;
    auto lib = std::make_unique<QLibrary>(target);
    if (!lib->load()) {
        error_ = lib->errorString();
        if (error_.isEmpty()) error_ = QStringLiteral("Cannot load library %1").arg(pathOrName);
        return false;
    }
    lib_ = std::move(lib);
    return true;
}

bool Package::isLoaded() const {
    return lib_ && lib_->isLoaded();
}

void* Package::resolve(const char* name) const {
    if (!lib_ || !name) return nullptr;
    return reinterpret_cast<void*>(lib_->resolve(name));
}

void Package::unload() {
    if (!lib_) return;
    if (!lib_->unload() && lib_->isLoaded()) error_ = lib_->errorString();
    lib_.reset();
}

QString Package::fileName() const {
    return lib_ ? lib_->fileName() : QString();
}

}  // namespace platform
