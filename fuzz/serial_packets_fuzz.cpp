// Fuzzes the serial packet collector (platform::DataPacket, end string CR LF) with the
// host's making of received lines from its packets (TMainFrame::ReceivedLine). The port is
// a real one, opened once on a pseudo-terminal; the bytes of each input are handed to the
// collector as the port hands over what it read, in pieces of sizes the input chooses.
//
// Input: byte 0 seeds the piece sizes; byte 1 (mod 16) is the length of the command the
// replies answer, whose bytes follow; the rest is the received stream.
//
// Checked for every input:
// - each packet is the text up to a CR LF, without it, and holds no CR LF;
// - the packets, each with its CR LF, followed by the bytes still pending, are the stream:
//   nothing lost, nothing doubled;
// - the stream cut into pieces gives the same packets and the same pending bytes as the
//   stream in one piece, and as the stream one byte at a time;
// - the received line of a read is "<index>*" followed by the packet, and the plug-in, which
//   reads the index up to the first "*", gets the packet back as the value.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "host/TMainFrame.h"
#include "platform/comport.h"

using fuzzcheck::check;

namespace {

std::unique_ptr<platform::ComPort> port;
int masterFd = -1;

struct Collected {
    QList<QByteArray> packets;
    QByteArray pending;
};

// Runs the stream through a fresh collector, in pieces whose sizes come from the seed
// (0 = one piece; 1 = one byte at a time).
Collected collect(const QByteArray& stream, unsigned seed, int mode) {
    Collected out;
    platform::DataPacket packet(port.get());
    packet.setEndString(QStringLiteral("\r\n"));
    packet.OnString = [&out](platform::DataPacket*, const QString& text) { out.packets << text.toLatin1(); };
    qsizetype at = 0;
    unsigned state = seed * 2654435761u + 1;
    while (at < stream.size()) {
        qsizetype n = stream.size() - at;
        if (mode == 1) {
            n = 1;
        } else if (mode == 2) {
            state = state * 1103515245u + 12345u;
            n = std::min<qsizetype>(n, 1 + (state >> 16) % 7);
        }
        emit port->dataReceived(stream.mid(at, n));
        at += n;
    }
    out.pending = packet.pending();
    return out;
}

// The stream cut at every CR LF, as the collector must cut it.
Collected model(const QByteArray& stream) {
    Collected out;
    qsizetype from = 0;
    for (qsizetype at = stream.indexOf("\r\n", from); at >= 0; at = stream.indexOf("\r\n", from)) {
        out.packets << stream.mid(from, at - from);
        from = at + 2;
    }
    out.pending = stream.mid(from);
    return out;
}

QString describe(const Collected& c) {
    QStringList parts;
    for (const QByteArray& p : c.packets) parts << QString::fromLatin1(p);
    return parts.join(QStringLiteral("|")) + QStringLiteral(" pending ") + QString::fromLatin1(c.pending);
}

void same(const Collected& a, const Collected& b, const char* what) {
    check(a.packets == b.packets && a.pending == b.pending, what,
          describe(a) + QStringLiteral(" vs ") + describe(b));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    masterFd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (masterFd < 0 || ::grantpt(masterFd) != 0 || ::unlockpt(masterFd) != 0)
        fuzzcheck::fail("no pseudo-terminal");
    port = std::make_unique<platform::ComPort>();
    port->setPort(QString::fromLocal8Bit(::ptsname(masterFd)));
    port->open();  // throws (and ends the run) when the line cannot be opened
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const unsigned seed = data[0];
    const size_t commandLength = std::min<size_t>(data[1] % 16, size - 2);
    const QString command =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 2), qsizetype(commandLength));
    const QByteArray stream(reinterpret_cast<const char*>(data + 2 + commandLength),
                            qsizetype(size - 2 - commandLength));

    const Collected expected = model(stream);
    const Collected whole = collect(stream, seed, 0);
    const Collected bytes = collect(stream, seed, 1);
    const Collected pieces = collect(stream, seed, 2);
    same(whole, expected, "packets differ from the stream cut at each CR LF");
    same(bytes, whole, "a stream given byte by byte is cut otherwise than in one piece");
    same(pieces, whole, "a stream given in pieces is cut otherwise than in one piece");

    QByteArray rebuilt;
    for (const QByteArray& p : whole.packets) {
        check(!p.contains("\r\n"), "a packet holds CR LF", QString::fromLatin1(p));
        rebuilt += p + "\r\n";
    }
    check(rebuilt + whole.pending == stream, "bytes lost or doubled", describe(whole));

    for (const QByteArray& p : whole.packets) {
        const QString text = QString::fromLatin1(p);
        const std::optional<QString> line = host::TMainFrame::ReceivedLine(command, text);
        if (!line) continue;
        const qsizetype star = line->indexOf(QLatin1Char('*'));
        check(star > 0, "a received line without its index", *line);
        bool ok = false;
        line->left(star).toInt(&ok);
        check(ok, "the index of a received line is not a number", *line);
        check(line->mid(star + 1) == text, "the value of a received line is not the packet", *line);
        // What the plug-in's entry point gets: the line as UTF-8 text, read back as such.
        const QByteArray wire = line->toUtf8();
        check(QString::fromUtf8(wire.constData()) == line->left(line->indexOf(QChar(0))),
              "the plug-in gets another line than the host made", *line);
    }
    return 0;
}
