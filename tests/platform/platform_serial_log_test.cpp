// The traffic log file written by two programs of one user at once (one data folder, one
// file): each keeps adding its lines while the other cuts the file to its limit.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/traffic_log.h"

namespace {

using platform::TrafficLog;

QList<QByteArray> fileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Both logs write the one file, in turns of different lengths, well past its limit: the file
// stays within the limit at every moment and holds the newest lines of both, in the order
// they were written, with none missing between them (none went into a file cut away).
TEST(SerialLogTwoPrograms, BothProgramsLinesStayInTheFileWithinItsLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Utility.LOG");
    constexpr qint64 kLimit = 3000;
    TrafficLog logs[2];
    for (TrafficLog& log : logs) {
        log.setPath(path);
        log.setLimit(kLimit);
    }
    const struct {
        int program;
        int lines;
    } turns[] = {{0, 40}, {1, 3}, {0, 1}, {1, 90}, {0, 7}, {1, 1}, {0, 120}, {1, 5}, {0, 2}, {1, 60}};
    QList<QByteArray> written;
    int counts[2] = {0, 0};
    for (const auto& turn : turns) {
        for (int i = 0; i < turn.lines; ++i) {
            const QByteArray line = QByteArray(turn.program == 0 ? "first " : "second ") +
                                    QByteArray::number(++counts[turn.program]) + " Out SR153*";
            logs[turn.program].append(line);
            written << line;
            ASSERT_LE(QFile(path).size(), kLimit) << line.constData();
        }
        // The file ends with the newest lines written, whoever wrote them.
        const QList<QByteArray> now = fileLines(path);
        ASSERT_FALSE(now.isEmpty());
        ASSERT_LE(now.size(), written.size());
        ASSERT_EQ(now.join('\n').toStdString(),
                  written.mid(written.size() - now.size()).join('\n').toStdString())
            << "after " << counts[0] << " and " << counts[1];
    }
    // The cut keeps the newest half of the limit or more.
    const QList<QByteArray> last = fileLines(path);
    EXPECT_GT(QFile(path).size(), kLimit / 2 - 40);
    EXPECT_TRUE(last.last().startsWith("second 159 "));
}

}  // namespace
