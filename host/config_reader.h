#pragma once
// The reader of the files the host opens: the four-word header that says what a file is,
// and the body of a configuration file turned into the received lines the plug-in takes
// ("-1*" + a notes line with its line end, "<row x 8 + column>*<cell>" for each data cell).
// Free of windows and dialogs, so that the main window and the tests share one reader.
#include <QString>
#include <QStringList>
#include <functional>

namespace host {

// Rows of the register image a configuration file may address; a data line has eight
// cells, so the indexes fed run from 0 to kConfigImageRows x 8 - 1.
inline constexpr int kConfigImageRows = 1024;
inline constexpr int kConfigCellsPerRow = 8;

// The first four words of a file, separated by white space (space, tab, CR, LF, vertical
// tab, form feed); a file that ends early gives empty words. end is the position right
// after the fourth word.
struct FileHeader {
    QStringList words;
    qsizetype end = 0;
};
FileHeader readFileHeader(const QString& data);

// What a header makes of its file: not one of ours (no maker word), a configuration file,
// or another file of ours for the loaded plug-in.
enum class FileKind { Foreign, Configuration, Other };
FileKind fileKind(const FileHeader& header);

// The largest data file the program opens: a full configuration file is a small fraction
// of it.
inline constexpr qint64 kMaxDataFileBytes = 8 * 1024 * 1024;

// Checks the body of a configuration file before anything is done with it and returns the
// received lines it gives (see readConfigBody). Throws platform::Error with the reason,
// worded to follow "was not loaded: ", when the file cannot be one: bytes that no data file
// holds (platform::fileCanHold, the rule the writers keep), no "DATA START" line, a data line
// whose row is not a number.
QStringList configLines(qsizetype start, const QString& data);

// Feeds the body of a configuration file, from start (right after the header's fourth
// word), to add: each notes line before the "DATA START" line, then each data cell. Rows
// outside the image and cells past the eighth column are dropped, and so is the last cell of
// a last line cut short (no line end after it). Throws platform::Error
// when a data line's row is not a number (cells fed before stay fed).
void readConfigBody(qsizetype start, const QString& data,
                    const std::function<void(const QString& line)>& add);

}  // namespace host
