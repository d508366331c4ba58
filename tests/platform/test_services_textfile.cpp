// Text of the data files: one byte, one character, both ways, and written whole to a file
// descriptor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "platform/errors.h"
#include "platform/textfile.h"

using namespace platform;

TEST(ServicesTextFile, EveryByteIsOneCharacterBothWays) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"25\xB0"
         "C",
         QStringLiteral("25\u00B0C")},
        {"caf\xE9", QStringLiteral("caf\u00E9")},
        {"plain,1\r\n", QStringLiteral("plain,1\r\n")},
        {QByteArray("\x00\x7F\x80\xFF", 4), QString(QChar(0)) + QChar(0x7F) + QChar(0x80) + QChar(0xFF)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileText(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(fileBytes(c.text), c.bytes) << c.bytes.toHex().constData();
    }
    // Characters that no single byte holds.
    EXPECT_EQ(fileBytes(QStringLiteral("5\u2103 \u20AC")), QByteArray("5? ?"));
}

TEST(ServicesTextFile, WrittenTextHoldsTheSameBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("meter.cfg"));
    const QByteArray original =
        "Quarnel CB5-SIM B1.00 Configuration\r\nRoom at 25\xB0"
        "C\r\n3,caf\xE9\r\n";
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    writeFileText(fd, fileText(original));
    ::close(fd);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), original);

    // A descriptor that takes nothing: the writer hears of it.
    EXPECT_THROW(writeFileText(-1, QStringLiteral("x")), Error);
}

// The one rule of what a data file holds: characters of one byte but the control characters,
// and of those the white space of the header and BEL (a line break inside a meter text).
TEST(ServicesTextFile, OneRuleSaysWhichCharactersAFileHolds) {
    struct Case {
        QString text;
        std::optional<QString> first;  // the first character the file cannot hold
    };
    const Case cases[] = {
        {QStringLiteral("Tank 1"), std::nullopt},
        {QStringLiteral("25\u00B0C\u00FF"), std::nullopt},
        {QStringLiteral("a\tb\r\nc\vd\fe\af"), std::nullopt},
        {QStringLiteral("Ab\x7f"), QStringLiteral("\x7f")},
        {QStringLiteral("x\x01y"), QStringLiteral("\x01")},
        {QString(QChar(0)), QString(QChar(0))},
        {QStringLiteral("\x1b[0m"), QStringLiteral("\x1b")},
        {QStringLiteral("P\u20AC1"), QStringLiteral("\u20AC")},
        {QStringLiteral("a\U0001F600b"), QStringLiteral("\U0001F600")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(firstNotInFile(c.text), c.first);
    }
    // One byte, whether or not a file holds it; the line's "?" for the others.
    EXPECT_EQ(firstNotOneByte(QStringLiteral("Ab\x7f\u00FF")), std::nullopt);
    EXPECT_EQ(firstNotOneByte(QStringLiteral("P\u20AC1")), QStringLiteral("\u20AC"));
    for (char16_t u : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r'}) EXPECT_TRUE(isFileSpace(QChar(u))) << int(u);
    for (char16_t u : {u'a', u'\a', u'\0', char16_t(0xA0)}) EXPECT_FALSE(isFileSpace(QChar(u))) << int(u);
}
