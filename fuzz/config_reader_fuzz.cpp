// Fuzzes the host's reader of opened files: the header decides whether the file is a
// configuration file, whose body then becomes the received lines fed to the plug-in.
// Checked for every input:
// - a file whose header is not a configuration header feeds nothing;
// - every fed line is "-1*<notes line>" or "<index>*<cell>";
// - a notes line holds exactly one LF, at its end, and never the "DATA START" marker;
// - a data index lies in 0 .. rows x 8 - 1; a cell holds no ",", CR or LF;
// - all notes lines come before the first data cell;
// - the cells of one data line run on by one index each;
// - the only failure the reader raises is platform::Error (a row that is not a number).
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "host/config_reader.h"
#include "platform/errors.h"

using fuzzcheck::check;

namespace {

void checkLines(const QStringList& lines) {
    static const QRegularExpression dataLine(QStringLiteral("^(0|[1-9][0-9]*)\\*([^,\\r\\n]*)$"));
    constexpr int maxIndex = host::kConfigImageRows * host::kConfigCellsPerRow - 1;
    bool dataSeen = false;
    int previous = -2;
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("-1*"))) {
            check(!dataSeen, "a notes line after a data cell", line);
            const QString note = line.mid(3);
            check(note.endsWith(QLatin1Char('\n')) && note.count(QLatin1Char('\n')) == 1,
                  "a notes line is not one line with its end", line);
            check(!note.contains(QStringLiteral("DATA START")), "the DATA START line was fed", line);
            continue;
        }
        const QRegularExpressionMatch m = dataLine.match(line);
        check(m.hasMatch(), "a fed line is not <index>*<cell>", line);
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        check(ok && index >= 0 && index <= maxIndex, "a fed index outside the image", line);
        // Within a row the cells run on; a new row starts at its own column 0.
        if (dataSeen && index % host::kConfigCellsPerRow != 0)
            check(index == previous + 1, "a cell index does not follow the one before", line);
        previous = index;
        dataSeen = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file as Open1Click reads it: all its bytes, as UTF-8 text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const host::FileHeader header = host::readFileHeader(text);
    check(header.words.size() == 4, "the header is not four words");
    check(header.end >= 0 && header.end <= text.size(), "the header ends outside the file");

    QStringList fed;
    const auto add = [&fed](const QString& line) { fed << line; };
    const host::FileKind kind = host::fileKind(header);
    const bool configuration = header.words[0].toUpper() == QStringLiteral("QUARNEL") &&
                               header.words[3].toUpper() == QStringLiteral("CONFIGURATION");
    check(configuration == (kind == host::FileKind::Configuration), "a configuration header misread",
          header.words.join(QLatin1Char('|')));
    if (kind == host::FileKind::Configuration) {
        try {
            host::readConfigBody(header.end, text, add);
        } catch (const platform::Error&) {
            // A row that is not a number: the cells before it were fed, and must be sound.
        }
    }
    check(kind == host::FileKind::Configuration || fed.isEmpty(),
          "lines fed for a file that is not a configuration");
    checkLines(fed);
    return 0;
}
