#pragma once
// The file version of one of our binaries: the text the build stamps into the binary's
// ".corvane_version" section. A file without it (or that cannot be read) gives "".
#include <QString>

namespace platform {

QString fileVersion(const QString& path);
// The running program's own file.
QString applicationFile();

}  // namespace platform
