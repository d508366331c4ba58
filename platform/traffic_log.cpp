// The serial port's traffic log file, written line by line as the traffic goes.
#include "platform/traffic_log.h"

#include <fcntl.h>
#include <sys/file.h>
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

// Empties the file: the log starts again from empty rather than grow past its limit.
void emptyFile(int fd) {
    while (::ftruncate(fd, 0) != 0 && errno == EINTR) {
    }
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
    locked_ = false;
}

bool TrafficLog::openFile() {
    if (fd_ >= 0) return true;
    if (path_.isEmpty()) return false;
    fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    return fd_ >= 0;
}

bool TrafficLog::lockFile() {
    // Another program of the user may write the same file: each line and each cut is made
    // under the file's advisory lock. The other program may have cut the file meanwhile (a
    // new file renamed over the name): the file this log holds is then no longer the log, and
    // the one now under the name is opened and locked instead.
    const QByteArray name = QFile::encodeName(path_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!openFile()) return false;
        int locked = -1;
        do {
            locked = ::flock(fd_, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        // A file system without locks: the line goes unlocked rather than not at all.
        const bool held = locked == 0;
        struct stat open {};
        struct stat named {};
        if (::fstat(fd_, &open) != 0) {
            close();
            return false;
        }
        if (::stat(name.constData(), &named) == 0 && named.st_dev == open.st_dev &&
            named.st_ino == open.st_ino) {
            size_ = qint64(open.st_size);
            locked_ = held;
            return true;
        }
        close();  // the name leads to another file now (or to none): open it afresh
    }
    return false;
}

void TrafficLog::unlockFile() {
    if (fd_ >= 0 && locked_) ::flock(fd_, LOCK_UN);
    locked_ = false;
}

void TrafficLog::append(const QByteArray& line) {
    const qint64 size = line.size() + 1;
    if (limit_ <= 0 || size > limit_) return;
    if (!lockFile()) return;
    // Another program may fill the new file between the cut and the lock taken again.
    for (int cuts = 0; size_ + size > limit_; ++cuts) {
        if (cuts == 3) {
            unlockFile();
            return;
        }
        cut(std::min(limit_ / 2, limit_ - size));
        if (!lockFile()) return;
    }
    // One write for the line and its end, so that a line is never split by another writer.
    QByteArray text;
    text.reserve(size);
    text += line;
    text += '\n';
    const bool written = writeAll(fd_, text.constData(), text.size());
    unlockFile();
    if (!written) close();  // opened and measured afresh with the next line
}

void TrafficLog::cut(qint64 keep) {
    // Runs with the file locked: the file is read and replaced whole before another program
    // can add to it, and its lock ends with it (the new file is locked afresh by whoever
    // writes next).
    const QByteArray name = QFile::encodeName(path_);
    QByteArray tail;
    {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) {
            close();
            return;
        }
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
        emptyFile(fd_);
        close();
        return;
    }
    struct stat old {};
    if (::fstat(fd_, &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    const bool written = writeAll(fd, tail.constData(), tail.size());
    ::close(fd);
    if (!written || ::rename(temp.constData(), name.constData()) != 0) {
        ::unlink(temp.constData());
        emptyFile(fd_);
    }
    // The old file goes with its lock: another program waiting for it finds the name leading
    // to the new file.
    close();
}

}  // namespace platform
