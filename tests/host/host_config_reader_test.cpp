// The reader of opened files on its own: what a header makes of a file, the received lines
// a configuration file's body becomes, and the received line a reply to a read becomes.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <optional>

#include "host/TMainFrame.h"
#include "host/config_reader.h"
#include "platform/errors.h"

namespace {

// Reads the header, then feeds the body from header.end, which is where the header stops. Each
// received line is collected in order.
QStringList feed(const QString& file) {
    const host::FileHeader header = host::readFileHeader(file);
    QStringList lines;
    host::readConfigBody(header.end, file, [&lines](const QString& line) { lines << line; });
    return lines;
}

TEST(HostConfigReader, HeaderWordsDecideTheKindOfFile) {
    struct Case {
        const char* file;
        host::FileKind kind;
    };
    const Case cases[] = {
        {"Quarnel DP5 V1.00 Configuration\r\n", host::FileKind::Configuration},
        {"quarnel\tDP5\r\nV1.00 \f configuration", host::FileKind::Configuration},
        {"QUARNEL DP5 V1.00 Linearization\r\n", host::FileKind::Other},
        {"Quarnel DP5", host::FileKind::Other},
        {"Quarnelx DP5 V1.00 Configuration\r\n", host::FileKind::Foreign},
        {"", host::FileKind::Foreign},
        {"  \r\n", host::FileKind::Foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const host::FileHeader header = host::readFileHeader(QString::fromLatin1(c.file));
        // words always has four entries, even for an empty or blank file.
        EXPECT_EQ(header.words.size(), 4);
        // The maker word is matched without regard to case, and tabs, line ends and form feeds
        // split words. The fourth word picks Configuration or Other, while a first word that is
        // not exactly the maker's, or no word at all, makes the file Foreign.
        EXPECT_EQ(host::fileKind(header), c.kind);
    }
}

TEST(HostConfigReader, BodyBecomesNotesLinesAndCellsWithinTheImage) {
    struct Case {
        const char* what;
        const char* body;
        QStringList lines;
    };
    // Row r, cell k becomes index r*8+k, so "3,a,,c" gives 24, 25 and 26, and row 1023 gives 8184
    // to 8191 with its ninth cell dropped. Notes lines get "-1*" and keep their CR LF, and rows
    // below 0 or above 1023 are skipped.
    const Case cases[] = {
        {"notes and one row", "Note\r\nDATA START\r\n3,a,,c\r\n", {"-1*Note\r\n", "24*a", "25*", "26*c"}},
        {"last row of the image",
         "DATA START\r\n1023,a,b,c,d,e,f,g,h,i\r\n",
         {"8184*a", "8185*b", "8186*c", "8187*d", "8188*e", "8189*f", "8190*g", "8191*h"}},
        {"rows outside the image",
         "DATA START\r\n1024,a\r\n-1,b\r\n99999999999999999999,c\r\n2,d\r\n",
         {"16*d"}},
        // A file cut in the middle of a line: the cell the cut ends is not taken.
        {"cut in a cell",
         "DATA START\r\n2,d\r\n3,263,65535,255,65",
         {"16*d", "24*263", "25*65535", "26*255"}},
        {"cut after a comma", "DATA START\r\n3,a,", {"24*a"}},
        {"cut in the row number", "DATA START\r\n2,d\r\n3", {"16*d"}},
        {"cut between CR and LF", "DATA START\r\n3,a,b\r", {"24*a", "25*b"}},
        {"no data part", "Note\r\nmore", {"-1*Note\r\n"}},
        {"marker line not fed", "x DATA START y\r\n0,a\r\n", {"0*a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every body is read after the same configuration header.
        EXPECT_EQ(feed(QStringLiteral("Quarnel DP5 V1.00 Configuration\r\n") + QString::fromLatin1(c.body)),
                  c.lines);
    }
}

TEST(HostConfigReader, RowThatIsNotANumberStopsTheFeedWithAnError) {
    QStringList lines;
    const QString file =
        QStringLiteral("Quarnel DP5 V1.00 Configuration\r\nDATA START\r\n1,a\r\nx1,b\r\n2,c\r\n");
    // The row "x1" throws platform::Error, and the feed stops there, so row 2 is never read.
    EXPECT_THROW(host::readConfigBody(host::readFileHeader(file).end, file,
                                      [&lines](const QString& line) { lines << line; }),
                 platform::Error);
    // Lines fed before the bad row stay fed: row 1, cell 0 gives index 8.
    EXPECT_EQ(lines, QStringList{QStringLiteral("8*a")});
}

TEST(HostConfigReader, ReplyToAReadBecomesTheLineOfItsRegisterIndex) {
    struct Case {
        const char* command;
        std::optional<QString> line;
    };
    // Register index is the number plus 32 (160 gives 192), and a letter's index is its place from
    // A. With "S12r2*" the 12 is the meter address and 2 is the register, giving 34. Writes and
    // malformed commands make no line.
    const Case cases[] = {
        {"SR160*", QStringLiteral("192*12.5")},
        {"SRA*", QStringLiteral("0*12.5")},
        {"S12r2*", QStringLiteral("34*12.5")},
        {"SW160,5*", std::nullopt},
        {"S", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(host::TMainFrame::ReceivedLine(QString::fromLatin1(c.command), QStringLiteral("12.5")),
                  c.line);
    }
}

}  // namespace
