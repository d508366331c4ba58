#pragma once
// The serial port's traffic log file: every line goes to the file as it is made, so the file
// holds the traffic up to the last byte even when the program is killed, and nothing of it
// piles up in memory. The file collects the sessions one after the other and never grows
// beyond its size limit: when the next line would take it past the limit, the file is cut to
// its newest part (whole lines, at most half the limit, so that cutting is rare) and the line
// is added after it. Another program of the user may write the same file at the same time
// (two programs, one data folder): each line and each cut is made under the file's advisory
// lock (flock), and a log whose file another program has cut follows the name to the new file,
// so that the lines of both stay whole, in the file, within its limit.
#include <QByteArray>
#include <QString>

namespace platform {

class TrafficLog {
  public:
    TrafficLog() = default;
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    QString path() const { return path_; }
    // A new path takes effect with the next line.
    void setPath(const QString& path);
    qint64 limit() const { return limit_; }
    void setLimit(qint64 bytes) { limit_ = bytes; }

    // Adds one line (given without its line end) to the file. A line longer than the limit
    // is not kept, as no cut could make room for it. A file that cannot be written loses the
    // line: the log is not worth failing the serial link for.
    void append(const QByteArray& line);
    // Lets go of the file (the port closed); the next line opens it again.
    void close();

  private:
    bool openFile();
    // Opens the file under the log's name and takes its lock; size_ is then the file's size.
    bool lockFile();
    void unlockFile();
    // Cuts the file (locked) to its newest whole lines, at most `keep` bytes, and lets it go.
    void cut(qint64 keep);
    QString path_;
    qint64 limit_ = 16000000;
    int fd_ = -1;
    qint64 size_ = 0;      // the file's size when it was locked
    bool locked_ = false;  // the lock is held
};

}  // namespace platform
