/*
 * Maps a data file's bytes to text and back, one byte per Latin-1 character. It answers which
 * characters a file can hold through a shared scan that reports the first misfit, and it writes a
 * text's bytes to a descriptor, retrying partial and interrupted writes.
 */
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

bool isOneByte(QChar c) {
    return c.unicode() <= 0xFF;
}

namespace {

// The character at i as a text: a surrogate pair whole.
QString characterAt(const QString& text, qsizetype i) {
    // A high surrogate at the very end stands alone, as a one-unit text.
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    return text.mid(i, n);
}

template <class Fits>
std::optional<QString> firstNot(const QString& text, Fits fits) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!fits(text[i])) return characterAt(text, i);
    return std::nullopt;
}

}  // namespace

std::optional<QString> firstNotOneByte(const QString& text) {
    return firstNot(text, isOneByte);
}

bool fileCanHold(QChar c) {
    const char16_t u = c.unicode();
    if (u == 7 || (u >= 9 && u <= 13)) return true;  // BEL; tab, LF, vertical tab, form feed, CR
    return u >= 32 && u != 127 && isOneByte(c);
}

bool isFileSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == ' ' || (u >= 9 && u <= 13);
}

std::optional<QString> firstNotInFile(const QString& text) {
    return firstNot(text, fileCanHold);
}

void writeFileText(int fileHandle, const QString& text) {
    const QByteArray bytes = fileBytes(text);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fileHandle, bytes.constData() + done, size_t(bytes.size() - done));
        // An interrupted write is tried again. A write of zero bytes counts as a failure, reported
        // as EIO, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw Error(QStringLiteral("Cannot write the file: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(n < 0 ? errno : EIO))));
        done += n;
    }
}

}  // namespace platform
