// The serial port over termios, its dispatch log, and the packet collector.
#include "platform/comport.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QMetaObject>
#include <QSerialPortInfo>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

namespace platform {

namespace {

// The output buffer the port reports free space against. The driver buffers more; what
// it has not taken yet counts against it.
constexpr int kOutBuffSize = 65536;

// A packet that never ends is cut back to this size, newest bytes kept.
constexpr qsizetype kMaxPacket = 1 << 20;

// The termios speed of a baud rate; B0 for a rate the driver has no setting for.
speed_t speedOf(int baud) {
    struct Pair {
        int baud;
        speed_t speed;
    };
    static const Pair table[] = {
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const Pair& p : table)
        if (p.baud == baud) return p.speed;
    return B0;
}

const char* parityName(Parity p) {
    switch (p) {
        case Parity::Odd:
            return "odd";
        case Parity::Even:
            return "even";
        case Parity::None:
            break;
    }
    return "none";
}

// The bytes of one transfer as a log text: printable characters as they are, every
// other byte as its hex code in brackets ("[0D][0A]").
QByteArray escaped(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 16);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '[') {
            out += ch;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += '[';
            out += kHex[c >> 4];
            out += kHex[c & 15];
            out += ']';
        }
    }
    return out;
}

// The newest part of a log text, at most `limit` bytes, starting at a line.
QByteArray tailOf(const QByteArray& text, qint64 limit) {
    if (limit <= 0) return {};
    if (text.size() <= limit) return text;
    const qsizetype start = text.size() - limit;
    if (start > 0 && text.at(start - 1) == '\n') return text.mid(start);
    const qsizetype nl = text.indexOf('\n', start);
    if (nl < 0) return {};
    return text.mid(nl + 1);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// ComPort
//
// The device is opened non-blocking and driven through termios. A reader thread waits on it
// and hands what it reads to the UI thread (dataReceived, raised from the event loop, inside
// a handler's nested loop too). Writes go to the driver at once from the thread that makes
// them; what the driver does not take is written by the reader as room comes. The reader
// also sends ahead: a command the owner named goes out the moment the reply before it ends,
// without waiting for the UI thread's turn.

ComPort::ComPort() = default;

ComPort::~ComPort() {
    try {
        close();
    } catch (...) {
    }
}

void ComPort::setPort(const QString& p) {
    port_ = p;
}

QString ComPort::portLabel() const {
    if (port_.startsWith(QLatin1String("/dev/"))) return port_.mid(5);
    return port_;
}

void ComPort::setBaud(int b) {
    baud_ = b;
    if (isOpen()) {
        QString why;
        if (!applySettings(&why)) appendLog('-', "error: " + why.toLatin1());
        appendLog('-', "baud " + QByteArray::number(baud_));
    }
}

void ComPort::setParity(Parity p) {
    parity_ = p;
    if (isOpen()) {
        QString why;
        if (!applySettings(&why)) appendLog('-', "error: " + why.toLatin1());
        appendLog('-', QByteArray("parity ") + parityName(parity_));
    }
}

bool ComPort::isOpen() const {
    return fd_ >= 0;
}

bool ComPort::applySettings(QString* why) {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::cfmakeraw(&tio);
    // 8 data bits, one stop bit, no flow control, the receiver on, modem lines ignored.
    tio.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | CRTSCTS | PARENB | PARODD);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    // With parity on, received bytes are checked and those with a parity error dropped:
    // what arrives at a wrong setting during the baud and parity hunt is not collected into
    // a reply.
    if (parity_ != Parity::None) {
        tio.c_cflag |= PARENB;
        if (parity_ == Parity::Odd) tio.c_cflag |= PARODD;
        tio.c_iflag |= INPCK | IGNPAR;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = speedOf(baud_);
    if (speed == B0 || ::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) {
        if (why) *why = QString("unsupported baud rate %1").arg(baud_);
        return false;
    }
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void ComPort::applyRs485() {
    rs485Active_ = false;
    if (!rs485_) return;
    struct serial_rs485 conf {};
    conf.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    // A driver without RS-485 support (a pseudo-terminal, a plain RS-232 port) refuses
    // the request; the port is then used as it is.
    rs485Active_ = ::ioctl(fd_, TIOCSRS485, &conf) == 0;
}

void ComPort::applyLowLatency() {
    lowLatencyActive_ = false;
    // Only a serial driver has these settings; a pseudo-terminal refuses the first request.
    struct serial_struct conf {};
    if (::ioctl(fd_, TIOCGSERIAL, &conf) != 0) return;
    if ((conf.flags & ASYNC_LOW_LATENCY) == 0) {
        conf.flags |= ASYNC_LOW_LATENCY;
        if (::ioctl(fd_, TIOCSSERIAL, &conf) != 0) return;
        // A driver may take the request and ignore the flag: ask what is in force.
        if (::ioctl(fd_, TIOCGSERIAL, &conf) != 0) return;
    }
    lowLatencyActive_ = (conf.flags & ASYNC_LOW_LATENCY) != 0;
}

void ComPort::open() {
    if (isOpen()) return;
    if (port_.isEmpty()) {
        const std::optional<QString> chosen = dialogs().choosePort(availablePorts());
        if (!chosen || chosen->trimmed().isEmpty()) throw Error("No serial port chosen.");
        port_ = chosen->trimmed();
    }
    const QString path = port_.startsWith(QLatin1Char('/')) ? port_ : QStringLiteral("/dev/") + port_;
    const auto fail = [this](const QString& why) {
        throw Error(QString("Cannot open serial port %1: %2").arg(port_, why));
    };
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
    termios probe{};
    if (::tcgetattr(fd, &probe) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        fail(why);
    }
    // No other program opens the port while it is ours.
    if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        fail(why);
    }
    fd_ = fd;
    restore_ = std::make_unique<termios>(probe);
    QString why;
    if (!applySettings(&why)) {
        giveBack();
        fail(why);
    }
    applyRs485();
    applyLowLatency();
    // Bytes that reached the device while it was closed belong to no command of ours.
    ::tcflush(fd_, TCIOFLUSH);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0) {
        const QString err = QString::fromLocal8Bit(std::strerror(errno));
        giveBack();
        fail(err);
    }
    ++connection_;
    {
        std::lock_guard lock(mutex_);
        inbox_.clear();
        takePosted_ = false;
        pendingOut_.clear();
        stopReader_ = false;
        ahead_.clear();
        sent_.clear();
        aheadCount_ = 0;
        sentCount_ = 0;
        taken_.clear();
        tail_.clear();
    }
    appendLog('-', QString("open %1 at %2 baud, parity %3%4%5")
                       .arg(port_)
                       .arg(baud_)
                       .arg(parityName(parity_))
                       .arg(rs485Active_ ? ", RS-485" : "")
                       .arg(lowLatencyActive_ ? ", low latency" : "")
                       .toLatin1());
    reader_ = std::thread(
        [this, fd = fd_, wake = wake_, connection = connection_] { readerLoop(fd, wake, connection); });
    emit opened();
}

void ComPort::close() {
    if (!isOpen()) return;
    {
        std::lock_guard lock(mutex_);
        stopReader_ = true;
        ahead_.clear();
        sent_.clear();
        aheadCount_ = 0;
        sentCount_ = 0;
        taken_.clear();
    }
    wakeReader();
    if (reader_.joinable()) reader_.join();
    ::close(wake_);
    wake_ = -1;
    giveBack();
    {
        std::lock_guard lock(mutex_);
        inbox_.clear();
        pendingOut_.clear();
        tail_.clear();
    }
    appendLog('-', "close");
    writeLog();
}

// The device is left as it was found, open to others again, and closed.
void ComPort::giveBack() {
    if (restore_) ::tcsetattr(fd_, TCSANOW, restore_.get());
    restore_.reset();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
}

void ComPort::wakeReader() {
    if (wake_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

int ComPort::outBuffFree() const {
    if (!isOpen()) return 0;
    std::lock_guard lock(mutex_);
    const qint64 queued = pendingOut_.size();
    return queued >= kOutBuffSize ? 0 : kOutBuffSize - static_cast<int>(queued);
}

// Under mutex_. The bytes go to the driver now; what it does not take waits in pendingOut_,
// in order, for the reader to write. False when the device failed (why says how).
bool ComPort::writeLocked(const QByteArray& bytes, QString* why) {
    qsizetype done = 0;
    if (pendingOut_.isEmpty()) {
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            break;
        }
    }
    appendLogLocked('T', bytes);
    if (done < bytes.size()) {
        pendingOut_ += bytes.mid(done);
        wakeReader();
    }
    return true;
}

void ComPort::putString(const QString& text) {
    if (!isOpen()) throw Error("The serial port is not open.");
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty()) return;
    QString why;
    bool ok = false;
    {
        std::lock_guard lock(mutex_);
        // Another command goes now: nothing is sent ahead of it.
        ahead_.clear();
        sent_.clear();
        aheadCount_ = 0;
        sentCount_ = 0;
        taken_.clear();
        ok = writeLocked(bytes, &why);
    }
    if (!ok) {
        appendLog('-', "error: " + why.toLatin1());
        // The caller hears of the failure through the exception; the port closes now, so
        // that the error is not reported a second time.
        close();
        throw Error(QString("Cannot write to serial port %1: %2").arg(port_, why));
    }
}

void ComPort::putCommand(const QString& text) {
    if (!isOpen()) throw Error("The serial port is not open.");
    if (taken_.empty()) {
        std::lock_guard lock(mutex_);
        takeSentLocked();
    }
    if (!taken_.empty()) {
        if (taken_.front() == text.toLatin1()) {
            taken_.pop_front();
            return;
        }
        // Not the command sent ahead: the owner's queue changed behind it. It is logged; the
        // command asked for goes as usual.
        appendLog('-', "sent ahead and not taken: " + escaped(taken_.front()));
    }
    putString(text);
}

// Under mutex_, on the UI thread: the commands sent ahead become the UI thread's to take.
void ComPort::takeSentLocked() {
    for (QByteArray& command : sent_) taken_.push_back(std::move(command));
    sent_.clear();
    sentCount_ = 0;
}

void ComPort::sendAhead(const QList<QByteArray>& following, const QByteArray& end) {
    if (!isOpen()) return;
    std::lock_guard lock(mutex_);
    ahead_.clear();
    aheadCount_ = 0;
    takeSentLocked();
    qsizetype i = 0;
    for (; i < following.size() && size_t(i) < taken_.size(); ++i) {
        if (following[i] != taken_[size_t(i)]) {
            // The queue is not what was sent ahead of it: nothing more goes ahead.
            appendLogLocked('-', "sent ahead and not in the queue: " + escaped(taken_[size_t(i)]));
            return;
        }
    }
    if (end.isEmpty()) return;
    end_ = end;
    for (; i < following.size(); ++i) ahead_.push_back(following[i]);
    aheadCount_ = int(ahead_.size());
}

void ComPort::takeWaiting() {
    if (isOpen()) takeInbox(connection_);
}

int ComPort::aheadWaiting(int* sentAhead) const {
    if (sentAhead) *sentAhead = int(taken_.size()) + sentCount_;
    return aheadCount_;
}

bool ComPort::cancelAhead() {
    std::lock_guard lock(mutex_);
    ahead_.clear();
    aheadCount_ = 0;
    return !sent_.empty() || !taken_.empty();
}

void ComPort::readerLoop(int fd, int wake, int connection) {
    // While commands wait to be sent ahead, the replies read are handed to the UI thread in
    // batches: waking it for each costs more than the line takes, and it sends nothing
    // itself meanwhile. They go at once when the commands sent ahead run low, when a batch
    // is full, and when the line has been quiet for a moment.
    constexpr size_t kLowAhead = 24;
    constexpr int kBatch = 32;
    constexpr int kQuietMs = 2;
    char buf[4096];
    QString failure;
    bool unposted = false;  // bytes in the inbox the UI thread has not been asked to take
    int batched = 0;        // packet ends among them
    // Under mutex_: asks the UI thread to take the inbox, unless it has been asked already.
    const auto postLocked = [&] {
        unposted = false;
        batched = 0;
        if (inbox_.isEmpty() || takePosted_) return;
        takePosted_ = true;
        QMetaObject::invokeMethod(
            this, [this, connection] { takeInbox(connection); }, Qt::QueuedConnection);
    };
    bool wantOut = false;
    for (;;) {
        pollfd fds[2] = {{fd, short(POLLIN | (wantOut ? POLLOUT : 0)), 0}, {wake, POLLIN, 0}};
        const int r = ::poll(fds, 2, unposted ? kQuietMs : -1);
        std::unique_lock lock(mutex_);
        if (stopReader_) return;
        wantOut = !pendingOut_.isEmpty();
        if (r < 0) {
            if (errno == EINTR) continue;
            failure = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        if (r == 0) {
            postLocked();
            continue;
        }
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
        }
        if (fds[0].revents & POLLOUT) {
            while (!pendingOut_.isEmpty()) {
                const ssize_t n = ::write(fd, pendingOut_.constData(), size_t(pendingOut_.size()));
                if (n > 0) {
                    pendingOut_.remove(0, n);
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    failure = QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            if (!failure.isEmpty()) break;
            wantOut = !pendingOut_.isEmpty();
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        // Read under the lock: what is read joins the inbox in the order it came.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            // The device failed or is gone (unplugged, the other end of a pseudo-terminal
            // closed).
            failure =
                n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("The device is gone.");
            break;
        }
        const QByteArray bytes(buf, n);
        appendLogLocked('R', bytes);
        // Each packet end read sends the next command named ahead.
        QByteArray out;
        bool now = true;
        if (!ahead_.empty() && !end_.isEmpty()) {
            const QByteArray scan = tail_ + bytes;
            qsizetype from = 0;
            for (qsizetype at; !ahead_.empty() && (at = scan.indexOf(end_, from)) >= 0;) {
                from = at + end_.size();
                out += ahead_.front();
                sent_.push_back(std::move(ahead_.front()));
                ahead_.pop_front();
                ++batched;
            }
            now = ahead_.size() < kLowAhead || batched >= kBatch;
            aheadCount_ = int(ahead_.size());
            sentCount_ = int(sent_.size());
        }
        tail_ = (tail_ + bytes).right(std::max<qsizetype>(0, end_.size() - 1));
        inbox_ += bytes;
        unposted = true;
        if (now) postLocked();
        // The command goes last, right before the wait for its reply.
        if (!out.isEmpty()) {
            QString why;
            if (!writeLocked(out, &why)) {
                failure = why;
                break;
            }
            wantOut = !pendingOut_.isEmpty();
        }
    }
    {
        std::lock_guard lock(mutex_);
        postLocked();
    }
    // The port is closed from the UI thread, outside the reader.
    QMetaObject::invokeMethod(
        this, [this, connection, failure] { readerFailed(connection, failure); }, Qt::QueuedConnection);
}

void ComPort::takeInbox(int connection) {
    QByteArray bytes;
    {
        std::lock_guard lock(mutex_);
        takePosted_ = false;
        if (connection != connection_ || !isOpen()) return;
        bytes = std::exchange(inbox_, QByteArray());
        // The commands sent ahead on these replies come with them.
        takeSentLocked();
    }
    if (bytes.isEmpty()) return;
    // Raised from the event loop: a handler that shows a box (a nested event loop) hears
    // what the meter answers meanwhile, inside the box's loop.
    QPointer<ComPort> self(this);
    ++dispatching_;
    emit dataReceived(bytes);
    if (self) --dispatching_;
}

void ComPort::readerFailed(int connection, const QString& reason) {
    // Not a connection opened since, and not closed meanwhile by its owner (who then knows
    // already).
    if (connection != connection_ || !isOpen()) return;
    appendLog('-', "error: " + reason.toLatin1());
    // Bytes read before the failure are still handed on.
    takeInbox(connection);
    if (connection != connection_ || !isOpen()) return;
    close();
    emit closedOnError(reason);
}

QStringList ComPort::availablePorts() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) names << info.portName();
    return names;
}

QString ComPort::logPath() const {
    if (!logPath_.isEmpty()) return logPath_;
    return userDataDir() + "/Utility.LOG";
}

// The local date and time of now, "yyyy-MM-dd hh:mm:ss.zzz". Every line of the log has one:
// the date and time up to the second are worked out once per second (a change of the
// local time's offset falls on a whole second), the milliseconds are added to them.
QByteArray ComPort::logTime() {
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != logSecond_) {
        logSecond_ = second;
        logSecondText_ =
            QDateTime::fromMSecsSinceEpoch(second * 1000).toString("yyyy-MM-dd hh:mm:ss").toLatin1();
    }
    const int milli = int(ms - second * 1000);
    QByteArray text;
    text.reserve(logSecondText_.size() + 4);
    text += logSecondText_;
    text += '.';
    text += char('0' + milli / 100);
    text += char('0' + milli / 10 % 10);
    text += char('0' + milli % 10);
    return text;
}

void ComPort::appendLog(char direction, const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    appendLogLocked(direction, bytes);
}

void ComPort::appendLogLocked(char direction, const QByteArray& bytes) {
    if (!logging_) return;
    log_ += logTime();
    switch (direction) {
        case 'T':
            log_ += " Out ";
            break;
        case 'R':
            log_ += " In  ";
            break;
        default:
            log_ += " --- ";
            break;
    }
    log_ += direction == '-' ? bytes : escaped(bytes);
    log_ += '\n';
    // Keep memory in bounds during a long session; the file keeps logSize() bytes anyway.
    if (logSize_ > 0 && log_.size() > 2 * logSize_ + 4096) log_ = tailOf(log_, logSize_);
}

void ComPort::writeLog() {
    QByteArray log_;
    {
        std::lock_guard lock(mutex_);
        log_ = std::exchange(this->log_, QByteArray());
    }
    if (log_.isEmpty()) return;
    // The file collects the sessions one after the other; only its newest logSize()
    // bytes are kept. A log that cannot be written is not worth failing the close for.
    QFile file(logPath());
    QByteArray text;
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 size = file.size();
        const qint64 keep = std::max<qint64>(0, logSize_ - log_.size());
        if (keep > 0) {
            if (size > keep) file.seek(size - keep - 1);  // one more byte to see a line start
            text = file.readAll();
            if (size > keep) {
                const qsizetype nl = text.indexOf('\n');
                text = nl < 0 ? QByteArray() : text.mid(nl + 1);
            }
        }
        file.close();
    }
    text += log_;
    text = tailOf(text, logSize_);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
}

// ---------------------------------------------------------------------------------------
// DataPacket

DataPacket::DataPacket(ComPort* port) : port_(port) {
    if (port) {
        connect(port, &ComPort::dataReceived, this, &DataPacket::onData);
        connect(port, &ComPort::opened, this, [this] {
            buffer_.clear();
            searched_ = 0;
        });
    }
}

DataPacket::~DataPacket() = default;

void DataPacket::setEnabled(bool e) {
    enabled_ = e;
}

void DataPacket::onData(const QByteArray& bytes) {
    // Bytes wait in buffer_ until their packet ends, and every packet is taken from there in
    // order. A handler may run a nested event loop (a box shown while a reply is handled):
    // packets that end meanwhile are raised inside it, oldest first, and what this call had
    // not yet taken is taken by the nested one.
    if (!enabled_) return;  // bytes that arrive while disabled are not collected
    QPointer<DataPacket> self(this);
    // Only the bytes known to hold no end string are skipped: inside a handler the packets
    // the outer call has not taken yet are still at the head of the buffer, and are taken
    // here first, whole.
    buffer_ += bytes;
    qsizetype from = std::max<qsizetype>(0, searched_ - endBytes_.size() + 1);
    while (enabled_) {
        const qsizetype at = endBytes_.isEmpty() ? -1 : buffer_.indexOf(endBytes_, from);
        if (at < 0) {
            if (buffer_.size() > kMaxPacket) buffer_ = buffer_.right(kMaxPacket);
            searched_ = buffer_.size();
            return;
        }
        const QString text = QString::fromLatin1(buffer_.left(at));
        buffer_.remove(0, at + endBytes_.size());
        from = 0;
        searched_ = 0;
        // More packets complete behind this one: should the handler run a nested event loop
        // (a box), they are taken inside it, as new bytes would be; when it returns first,
        // this loop takes them and the queued call finds nothing to do.
        if (!continuePosted_ && buffer_.indexOf(endBytes_) >= 0) {
            continuePosted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    continuePosted_ = false;
                    onData(QByteArray());
                },
                Qt::QueuedConnection);
        }
        const auto handler = OnString;
        if (handler) guarded([&] { handler(this, text); });
        // The handler may have destroyed this packet or its port, closed the port or
        // disabled the packet: the rest of this read belonged to that connection, or came
        // while nothing was to be collected, and is dropped.
        if (!self) return;
        if (!port_ || !port_->isOpen()) {
            buffer_.clear();
            searched_ = 0;
            return;
        }
    }
    buffer_.clear();
    searched_ = 0;
}

}  // namespace platform
