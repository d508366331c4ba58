#pragma once
// A second program reading from the program's serial device for a while: it opens the same
// device and takes whatever bytes it finds there, often before the program under test gets
// to them. The program then finds no bytes where it was woken for some ("Resource
// temporarily unavailable"), as it does on a real line when another program opens the port.
// It reads on a thread of its own until stop() or its destruction.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <thread>

namespace testsupport {

class SecondReader {
  public:
    explicit SecondReader(const QString& device) {
        fd_ = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        thread_ = std::thread([this] {
            char buffer[4096];
            while (!stop_) {
                pollfd in{fd_, POLLIN, 0};
                if (::poll(&in, 1, 20) <= 0) continue;
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) taken_ += n;
            }
        });
    }
    ~SecondReader() { stop(); }
    SecondReader(const SecondReader&) = delete;
    SecondReader& operator=(const SecondReader&) = delete;

    bool reading() const { return fd_ >= 0; }
    // The bytes it took so far.
    qint64 taken() const { return taken_; }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> taken_{0};
    std::thread thread_;
};

}  // namespace testsupport
