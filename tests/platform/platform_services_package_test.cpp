// Run-time packages and the file version stamped into our binaries, on the small module
// that the build puts next to the test program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "platform/fileversion.h"
#include "platform/package.h"

using namespace platform;

namespace {

// The fixture module is looked up in the folder of the running test program.
QString fixturePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libservices_fixture.so"));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The path is returned even if the file could not be written, in which case a later read finds no
// file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
    return path;
}

template <class T>
void put(QByteArray& image, qsizetype at, T value) {
    // The value's bytes are copied in host byte order, the same order the tests use to read header
    // fields with memcpy. Nothing checks that at + sizeof value lies inside the image, so callers
    // patch only offsets within the file.
    std::memcpy(image.data() + at, &value, sizeof value);
}

}  // namespace

TEST(ServicesPackage, LoadsByPathAndByBareNameAndResolvesEntryPoints) {
    ASSERT_TRUE(QFile::exists(fixturePath())) << fixturePath().toStdString();
    // Both a full path and a bare name without the lib prefix and .so suffix must load, and both
    // must end up at the same file.
    for (const QString& name : {fixturePath(), QStringLiteral("services_fixture")}) {
        Package package;
        ASSERT_TRUE(package.load(name)) << package.errorString().toStdString();
        EXPECT_TRUE(package.isLoaded());
        // Canonical paths are compared, so a symbolic link or a relative result still counts as
        // the same file.
        EXPECT_EQ(QFileInfo(package.fileName()).canonicalFilePath(),
                  QFileInfo(fixturePath()).canonicalFilePath());
        // lookup casts the resolved symbol to the given function type; adding 19 and 23 checks
        // that it calls the real function.
        auto add = package.lookup<int (*)(int, int)>("fixture_add");
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add(19, 23), 42);
        EXPECT_EQ(package.resolve("_PrintPage"), nullptr);  // not exported
        package.unload();
        // After unload nothing resolves, not even a symbol that resolved before.
        EXPECT_FALSE(package.isLoaded());
        EXPECT_EQ(package.resolve("fixture_add"), nullptr);
    }
}

TEST(ServicesPackage, FailuresGiveFalseAndAnErrorText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text =
        writeFile(dir, QStringLiteral("libNotAModule.so"), "QUARNEL CR1000 1.0 CONFIGURATION\r\n");
    // 300 bytes keep the 64-byte ELF header of the real module but cut off everything after the
    // first few hundred bytes.
    const QString truncated =
        writeFile(dir, QStringLiteral("libTruncated.so"), readAll(fixturePath()).left(300));
    // These are the six failures: a missing file, a text file, a truncated module, an unknown bare
    // name, a directory and an empty name.
    const QString cases[] = {
        dir.filePath(QStringLiteral("libMissing.so")), text,       truncated,
        QStringLiteral("no_such_corvane_module"),      dir.path(), QString(),
    };
    for (const QString& name : cases) {
        Package package;
        // A failed load must leave nothing loaded, give an error text and resolve nothing.
        EXPECT_FALSE(package.load(name)) << name.toStdString();
        EXPECT_FALSE(package.isLoaded());
        EXPECT_FALSE(package.errorString().isEmpty()) << name.toStdString();
        EXPECT_EQ(package.resolve("fixture_add"), nullptr);
    }
}

TEST(ServicesPackage, LoadingAgainReplacesTheModule) {
    Package package;
    ASSERT_TRUE(package.load(fixturePath()));
    // A failed load drops the module loaded before it instead of keeping it.
    EXPECT_FALSE(package.load(QStringLiteral("no_such_corvane_module")));
    EXPECT_FALSE(package.isLoaded());
    ASSERT_TRUE(package.load(fixturePath()));
    // A later successful load clears the error text of the failed one.
    EXPECT_TRUE(package.errorString().isEmpty());
    EXPECT_NE(package.resolve("fixture_add"), nullptr);
}

TEST(ServicesFileVersion, ReadsTheStampOfOurBinaries) {
    // The expected text is passed in by the build as a macro.
    EXPECT_EQ(fileVersion(fixturePath()), QStringLiteral(CORVANE_EXPECTED_FILE_VERSION));
    // The module reports the text it was built with; the section holds the same one.
    Package package;
    ASSERT_TRUE(package.load(fixturePath()));
    auto stamped = package.lookup<const char* (*)()>("fixture_stamped_version");
    ASSERT_NE(stamped, nullptr);
    EXPECT_EQ(fileVersion(fixturePath()), QString::fromUtf8(stamped()));
    // This check guards against an empty expected text, with which the first check would also pass
    // for a file without any stamp.
    EXPECT_FALSE(fileVersion(fixturePath()).isEmpty());
    // The shared platform library carries its own stamp.
    const QString platformLib =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libcorvane_platform.so"));
    EXPECT_EQ(fileVersion(platformLib), QStringLiteral(CORVANE_EXPECTED_FILE_VERSION));
    EXPECT_EQ(applicationFile(), QCoreApplication::applicationFilePath());
    // A file without a stamp gives an empty string rather than an error.
    EXPECT_EQ(fileVersion(applicationFile()), QString());  // the test program is not stamped
}

// Every offset of the file is checked: a damaged or foreign file gives "" and no crash.
TEST(ServicesFileVersion, DamagedAndForeignFilesGiveNothing) {
    const QByteArray good = readAll(fixturePath());
    // 64 bytes is the size of an ELF64 header, so the header fields read below lie inside the
    // data.
    ASSERT_GT(good.size(), 64);
    // The literal is split because a hex escape takes every following hex digit, and E and F are
    // hex digits, so "\x7fELF" would not be the four magic bytes.
    ASSERT_EQ(good.left(4), QByteArray("\x7f"
                                       "ELF"));
    qint64 shoff = 0;
    // In an ELF64 header the section table's file offset is the 8-byte field at 0x28.
    std::memcpy(&shoff, good.constData() + 0x28, 8);

    // The lambda returns a copy of the good file with one change applied.
    auto damaged = [&](auto change) {
        QByteArray copy = good;
        change(copy);
        return copy;
    };
    struct Case {
        const char* name;
        QByteArray data;
    };
    // In ELF64, 0x3A holds the section entry size and 0x3E the name-table index. Byte 4 is the
    // class, where 7 is neither of the two defined values. A table offset of ~0 - 10 overflows 64
    // bits once the table size is added. Cutting at shoff + 100 keeps the first 64-byte entry and
    // part of the second.
    const Case cases[] = {
        {"text file", QByteArray("CORVANE-FILE-VERSION=9.9.9.9\n")},
        {"empty file", QByteArray()},
        {"truncated in the header", good.left(40)},
        {"truncated before the section table", good.left(good.size() / 2)},
        {"truncated inside the section table", good.left(int(shoff) + 100)},
        {"section table offset beyond the end",
         damaged([](QByteArray& b) { put<quint64>(b, 0x28, 0x7fffffffffffff00ull); })},
        {"section table offset wraps around",
         damaged([](QByteArray& b) { put<quint64>(b, 0x28, ~0ull - 10); })},
        {"name table index out of range", damaged([](QByteArray& b) { put<quint16>(b, 0x3E, 0xFFF0); })},
        {"section entry size too small", damaged([](QByteArray& b) { put<quint16>(b, 0x3A, 8); })},
        {"not an ELF class", damaged([](QByteArray& b) { b[4] = 7; })},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        // Every case reuses one file name, and writeFile overwrites it.
        const QString path = writeFile(dir, QStringLiteral("case.so"), c.data);
        EXPECT_EQ(fileVersion(path), QString()) << c.name;
    }
    // A missing file, a directory and an empty path give an empty string too.
    EXPECT_EQ(fileVersion(dir.filePath(QStringLiteral("missing.so"))), QString());
    EXPECT_EQ(fileVersion(dir.path()), QString());
    EXPECT_EQ(fileVersion(QString()), QString());
}

// Section offsets and sizes that point outside the file, on the real section table.
TEST(ServicesFileVersion, DamagedSectionEntriesGiveNothing) {
    const QByteArray good = readAll(fixturePath());
    quint64 shoff = 0;
    quint16 shentsize = 0, shnum = 0, shstrndx = 0;
    std::memcpy(&shoff, good.constData() + 0x28, 8);
    std::memcpy(&shentsize, good.constData() + 0x3A, 2);
    std::memcpy(&shnum, good.constData() + 0x3C, 2);
    std::memcpy(&shstrndx, good.constData() + 0x3E, 2);
    // Section entries are 64 bytes in ELF64, and the name-table index must name an existing entry,
    // or the lookups below would read the wrong bytes.
    ASSERT_EQ(shentsize, 64);
    ASSERT_LT(shstrndx, shnum);

    // Find the version section's entry by its name, as the reader does.
    quint64 namesOffset = 0;
    // namesOffset is the file offset of the section-name table: the entry at shoff + shstrndx *
    // 64, field sh_offset at 0x18.
    std::memcpy(&namesOffset, good.constData() + shoff + shstrndx * 64ull + 0x18, 8);
    int versionIndex = -1;
    // Entry 0 is the null section and is skipped; the first 4 bytes of each entry are its name's
    // offset into the name table.
    for (int i = 1; i < shnum; ++i) {
        quint32 nameAt = 0;
        std::memcpy(&nameAt, good.constData() + shoff + i * 64ull, 4);
        // If several entries carry the name, the last one is used.
        if (qstrcmp(good.constData() + namesOffset + nameAt, ".corvane_version") == 0) versionIndex = i;
    }
    ASSERT_GT(versionIndex, 0);
    // These are the file offsets of the version entry and the name-table entry; in each, 0x18
    // holds the content offset and 0x20 the size.
    const qsizetype entry = qsizetype(shoff) + versionIndex * 64;
    const qsizetype namesEntry = qsizetype(shoff) + shstrndx * 64;

    struct Case {
        const char* name;
        qsizetype at;
        quint64 value;
    };
    // The cases use an offset 16 bytes past the end, a size equal to the whole file, sizes of ~0
    // and ~0 - 1 that overflow 64 bits when added to an offset, and a name table that starts 2
    // bytes before the end.
    const Case cases[] = {
        {"content offset beyond the end", entry + 0x18, quint64(good.size()) + 16},
        {"content size beyond the end", entry + 0x20, quint64(good.size())},
        {"content size wraps around", entry + 0x20, ~0ull},
        {"name table beyond the end", namesEntry + 0x18, quint64(good.size()) - 2},
        {"name table size wraps around", namesEntry + 0x20, ~0ull - 1},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        QByteArray copy = good;
        // Each case patches a fresh copy, so only one field is damaged at a time.
        put<quint64>(copy, c.at, c.value);
        EXPECT_EQ(fileVersion(writeFile(dir, QStringLiteral("case.so"), copy)), QString()) << c.name;
    }
    // A name offset beyond the name table must not be followed.
    QByteArray copy = good;
    // Offset 0 of the entry is its name's offset into the name table.
    put<quint32>(copy, entry, 0x7ffffff0u);
    EXPECT_EQ(fileVersion(writeFile(dir, QStringLiteral("case.so"), copy)), QString());
    // The untouched copy still reads: the cases above fail for their damage alone.
    EXPECT_EQ(fileVersion(writeFile(dir, QStringLiteral("case.so"), good)),
              QStringLiteral(CORVANE_EXPECTED_FILE_VERSION));
}
