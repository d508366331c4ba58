// The serial port's traffic log file, written line by line as the traffic goes.
#include "platform/traffic_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Writes all of `bytes` to `fd`; false when the system refuses.
bool writeAll(int fd, const char* bytes, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= n;
    }
    return true;
}

}  // namespace

TrafficLog::~TrafficLog() {
    close();
}

void TrafficLog::setPath(const QString& path) {
    if (path == path_) return;
    close();
    path_ = path;
}

void TrafficLog::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool TrafficLog::openFile() {
    if (fd_ >= 0) return true;
    if (path_.isEmpty()) return false;
    fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
    return true;
}

void TrafficLog::append(const QByteArray& line) {
    const qint64 size = line.size() + 1;
    if (limit_ <= 0 || size > limit_) return;
    if (!openFile()) return;
    if (size_ + size > limit_) {
        cut(std::min(limit_ / 2, limit_ - size));
        if (!openFile()) return;
    }
    // One write for the line and its end, so that a line is never split by another writer.
    QByteArray text;
    text.reserve(size);
    text += line;
    text += '\n';
    if (writeAll(fd_, text.constData(), text.size()))
        size_ += size;
    else
        close();  // opened and measured afresh with the next line
}

void TrafficLog::cut(qint64 keep) {
    close();
    const QByteArray name = QFile::encodeName(path_);
    QByteArray tail;
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return;
        const qint64 size = file.size();
        if (keep > 0 && size > 0) {
            // One byte more than is kept, to see whether the kept part starts a line.
            const qint64 from = std::max<qint64>(0, size - keep - 1);
            file.seek(from);
            tail = file.readAll();
            if (from > 0) {
                const qsizetype nl = tail.indexOf('\n');
                tail = nl < 0 ? QByteArray() : tail.mid(nl + 1);
            }
        }
    }
    // The newest part goes into a new file beside the log, which then takes the log's name:
    // a program killed in the middle of the cut leaves the old file whole.
    const QFileInfo info(path_);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        // No room beside it: the log starts again from empty rather than grow past its limit.
        const int trunc = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (trunc >= 0) ::close(trunc);
        return;
    }
    struct stat old {};
    if (::stat(name.constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    const bool written = writeAll(fd, tail.constData(), tail.size());
    ::close(fd);
    if (!written || ::rename(temp.constData(), name.constData()) != 0) {
        ::unlink(temp.constData());
        const int trunc = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (trunc >= 0) ::close(trunc);
    }
}

}  // namespace platform
