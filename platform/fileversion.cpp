/*
 * Finds the build-stamped version text inside an ELF binary without loading it. fileVersion opens
 * the file read-only and hands it to ElfReader, which checks the ident bytes, works out word size
 * and byte order, and walks the section header table. It looks up the string table of section
 * names, finds the version section by exact name, and returns what follows the marker up to the
 * first NUL. Every offset and count is bounds-checked against the file size, and any malformed or
 * missing piece gives an empty string.
 */
#include "platform/fileversion.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

constexpr char kSectionName[] = ".corvane_version";
constexpr char kMarker[] = "CORVANE-FILE-VERSION=";
constexpr quint64 kMaxSectionHeaders = 65536;  // far above what any linker writes
constexpr quint64 kMaxStringTable = 16 * 1024 * 1024;
constexpr quint64 kMaxVersionSection = 64 * 1024;

// Reads an ELF file's header fields in the file's own byte order and word size, refusing
// every offset and size that points outside the file.
class ElfReader {
  public:
    explicit ElfReader(QFile& file) : file_(file), size_(static_cast<quint64>(file.size())) {}

    // Must run before any section() call: is64_ and bigEndian_ are set from the ident bytes, and
    // every later field read depends on them.
    QString version() {
        QByteArray ident;
        if (!read(0, 16, ident)) return {};
        if (std::memcmp(ident.constData(),
                        "\x7f"
                        "ELF",
                        4) != 0)
            return {};
        const int cls = static_cast<unsigned char>(ident[4]);
        const int data = static_cast<unsigned char>(ident[5]);
        // Class 1 or 2 means 32 or 64-bit, and data 1 or 2 means little or big-endian; any other
        // value is not a file this reader can parse.
        if ((cls != 1 && cls != 2) || (data != 1 && data != 2)) return {};
        is64_ = cls == 2;
        bigEndian_ = data == 2;

        QByteArray header;
        if (!read(0, is64_ ? 64 : 52, header)) return {};
        const quint64 shoff = is64_ ? u64(header, 0x28) : u32(header, 0x20);
        const quint64 shentsize = u16(header, is64_ ? 0x3A : 0x2E);
        quint64 shnum = u16(header, is64_ ? 0x3C : 0x30);
        quint64 shstrndx = u16(header, is64_ ? 0x3E : 0x32);
        const quint64 minEntry = is64_ ? 64 : 40;
        // An entry size below the standard header size would make section() read fields past the
        // entry.
        if (shoff == 0 || shentsize < minEntry) return {};

        // Section 0 holds the real count and string table index when they do not fit.
        Section first;
        if (!section(shoff, shentsize, 0, first)) return {};
        // A count of 0 with a nonzero table means the real count is stored in section 0's size
        // field, and an index of 0xFFFF means the real string table index is in its link field.
        if (shnum == 0) shnum = first.size;
        if (shstrndx == 0xFFFF) shstrndx = first.link;
        if (shnum == 0 || shnum > kMaxSectionHeaders || shstrndx >= shnum) return {};

        Section names;
        if (!section(shoff, shentsize, shstrndx, names)) return {};
        if (names.type == 8 /* SHT_NOBITS */ || names.size > kMaxStringTable) return {};
        QByteArray table;
        if (!read(names.offset, names.size, table)) return {};

        // Section 0 is the null section, so the scan starts at 1. The first section whose name
        // matches decides the result: if it is empty, NOBITS or oversized, the scan stops with ""
        // instead of looking further.
        for (quint64 i = 1; i < shnum; ++i) {
            Section s;
            if (!section(shoff, shentsize, i, s)) return {};
            if (!nameIs(table, s.name, kSectionName)) continue;
            if (s.type == 8 || s.size == 0 || s.size > kMaxVersionSection) return {};
            QByteArray content;
            if (!read(s.offset, s.size, content)) return {};
            // sizeof counts the array's terminating NUL, so one is subtracted to get the marker's
            // text length.
            const qsizetype markerLength = qsizetype(sizeof(kMarker) - 1);
            if (!content.startsWith(QByteArrayView(kMarker, markerLength))) return {};
            QByteArray text = content.mid(markerLength);
            const qsizetype end = text.indexOf('\0');
            if (end >= 0) text.truncate(end);
            return QString::fromUtf8(text);
        }
        return {};
    }

  private:
    struct Section {
        quint64 name = 0, type = 0, offset = 0, size = 0, link = 0;
    };

    bool read(quint64 offset, quint64 length, QByteArray& out) {
        // Checking length against size_ - offset rather than offset + length avoids wraparound;
        // the subtraction cannot underflow because offset <= size_ was checked first.
        if (offset > size_ || length > size_ - offset) return false;
        if (!file_.seek(static_cast<qint64>(offset))) return false;
        out = file_.read(static_cast<qint64>(length));
        return static_cast<quint64>(out.size()) == length;
    }

    bool section(quint64 shoff, quint64 entsize, quint64 index, Section& s) {
        // Rejects an index whose entry offset would overflow 64 bits. entsize is nonzero here,
        // because version() has already required it to be at least the header size.
        if (index > (UINT64_MAX - shoff) / entsize) return false;
        QByteArray entry;
        if (!read(shoff + index * entsize, is64_ ? 64 : 40, entry)) return false;
        s.name = u32(entry, 0);
        s.type = u32(entry, 4);
        s.offset = is64_ ? u64(entry, 0x18) : u32(entry, 0x10);
        s.size = is64_ ? u64(entry, 0x20) : u32(entry, 0x14);
        s.link = u32(entry, is64_ ? 0x28 : 0x18);
        return true;
    }

    // Compares the terminating NUL as well, so a longer name that merely starts with the wanted
    // one does not match. For example, with a 100-byte table, offset 90 and a 16-character name,
    // 17 > 10 and the name is refused.
    static bool nameIs(const QByteArray& table, quint64 offset, const char* wanted) {
        const quint64 length = std::strlen(wanted);
        if (offset >= static_cast<quint64>(table.size()) ||
            length + 1 > static_cast<quint64>(table.size()) - offset)
            return false;
        return std::memcmp(table.constData() + offset, wanted, length + 1) == 0;
    }

    // Assembles count bytes into a value, most significant first. For little-endian it walks from
    // the last byte back, so bytes 0x34 0x12 read as a u16 give 0x1234.
    quint64 bytes(const QByteArray& b, int at, int count) const {
        quint64 v = 0;
        for (int i = 0; i < count; ++i) {
            const quint64 byte = static_cast<unsigned char>(b[at + (bigEndian_ ? i : count - 1 - i)]);
            v = (v << 8) | byte;
        }
        return v;
    }
    quint64 u16(const QByteArray& b, int at) const { return bytes(b, at, 2); }
    quint64 u32(const QByteArray& b, int at) const { return bytes(b, at, 4); }
    quint64 u64(const QByteArray& b, int at) const { return bytes(b, at, 8); }

    QFile& file_;
    quint64 size_;
    bool is64_ = true;
    bool bigEndian_ = false;
};

}  // namespace

QString fileVersion(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // A sequential device cannot seek, and the reader jumps to arbitrary offsets.
    if (file.isSequential()) return {};
    return ElfReader(file).version();
}

QString applicationFile() {
    return QCoreApplication::applicationFilePath();
}

}  // namespace platform
