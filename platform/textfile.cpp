#include "platform/textfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace platform {

QString fileText(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

QByteArray fileBytes(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) out += c.unicode() <= 0xFF ? char(c.unicode()) : '?';
    return out;
}

void writeFileText(int fileHandle, const QString& text) {
    const QByteArray bytes = fileBytes(text);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fileHandle, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw Error(QStringLiteral("Cannot write the file: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO))));
        done += n;
    }
}

}  // namespace platform
