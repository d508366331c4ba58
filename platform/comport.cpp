// The serial port over QSerialPort, its dispatch log, and the packet collector.
#include "platform/comport.h"

#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

namespace platform {

namespace {

// The output buffer the port reports free space against. The kernel and QSerialPort
// buffer far more; what is still queued in QSerialPort counts against it.
constexpr int kOutBuffSize = 65536;

// How often bytes are looked for while a handler of received bytes runs a nested event loop.
constexpr int kNestedWatchMs = 5;

// A packet that never ends is cut back to this size, newest bytes kept.
constexpr qsizetype kMaxPacket = 1 << 20;

QSerialPort::Parity toQt(Parity p) {
    switch (p) {
        case Parity::Odd:
            return QSerialPort::OddParity;
        case Parity::Even:
            return QSerialPort::EvenParity;
        case Parity::None:
            break;
    }
    return QSerialPort::NoParity;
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

// The same as the user reads it in a box: "even parity".
QString parityText(Parity p) {
    return p == Parity::None ? QStringLiteral("no parity") : QString::fromLatin1(parityName(p)) + " parity";
}

// The baud rate a terminal speed names; 0 for a speed of no fixed rate.
int baudOf(speed_t speed) {
    static constexpr struct {
        speed_t speed;
        int baud;
    } kSpeeds[] = {{B50, 50},         {B75, 75},         {B110, 110},       {B134, 134},
                   {B150, 150},       {B200, 200},       {B300, 300},       {B600, 600},
                   {B1200, 1200},     {B1800, 1800},     {B2400, 2400},     {B4800, 4800},
                   {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
                   {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    for (const auto& s : kSpeeds)
        if (s.speed == speed) return s.baud;
    return 0;
}

ComPort::LineReader& lineReader() {
    static ComPort::LineReader reader;
    return reader;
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

}  // namespace

// ---------------------------------------------------------------------------------------
// ComPort

ComPort::ComPort() : serial_(std::make_unique<QSerialPort>()) {
    connect(serial_.get(), &QSerialPort::readyRead, this, &ComPort::onReadyRead);
    nestedWatch_ = new QTimer(this);
    nestedWatch_->setInterval(kNestedWatchMs);
    connect(nestedWatch_, &QTimer::timeout, this, &ComPort::watchNested);
    connect(serial_.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(static_cast<int>(e)); });
}

ComPort::~ComPort() {
    try {
        close();
    } catch (...) {
    }
    if (dispatching_ > 0) {
        // Destroyed by a handler of a read in progress: QSerialPort is still inside its
        // readyRead signal, so it goes once control is back in the event loop.
        QSerialPort* s = serial_.release();
        s->disconnect(this);
        s->deleteLater();
    }
}

void ComPort::setPort(const QString& p) {
    port_ = p;
}

QString ComPort::portLabel() const {
    if (port_.startsWith(QLatin1String("/dev/"))) return port_.mid(5);
    return port_;
}

QString ComPort::portPath() const {
    if (port_.isEmpty() || port_.startsWith(QLatin1Char('/'))) return port_;
    return QStringLiteral("/dev/") + port_;
}

bool ComPort::setBaud(int b) {
    if (!isOpen()) {
        baud_ = b;
        return true;
    }
    if (refusedBauds_.contains(b)) return false;
    const int before = baud_;
    const bool asked = serial_->setBaudRate(b);
    // The parity's input check stays as the parity asks, whatever the new rate's setting did
    // to the line.
    applyParityCheck();
    // What the line holds decides; QSerialPort's answer only where the line cannot tell.
    const std::optional<LineSetting> held = readLine();
    serial_->clearError();
    if (held && held->baud != 0 ? held->baud == b : asked) {
        baud_ = b;
        appendLog('-', "baud " + QByteArray::number(baud_));
        return true;
    }
    // The line goes back to the rate it had, and the port answers what it holds.
    serial_->setBaudRate(before);
    serial_->clearError();
    applyParityCheck();
    const std::optional<LineSetting> now = readLine();
    baud_ = now && now->baud != 0 ? now->baud : before;
    refusedBauds_ << b;
    refused(0, QString::number(b) + QStringLiteral(" baud"));
    return false;
}

bool ComPort::setParity(Parity p) {
    if (!isOpen()) {
        parity_ = p;
        return true;
    }
    if (refusedParities_.contains(p)) return false;
    const Parity before = parity_;
    const bool asked = serial_->setParity(toQt(p));
    parity_ = p;
    applyParityCheck();
    // What the line holds decides; QSerialPort's answer only where the line cannot tell.
    const std::optional<LineSetting> held = readLine();
    serial_->clearError();
    if (held ? held->parity == p : asked) {
        appendLog('-', QByteArray("parity ") + parityName(parity_));
        return true;
    }
    // The line goes back to the parity it had (with its input check), and the port answers
    // what it holds.
    serial_->setParity(toQt(before));
    serial_->clearError();
    parity_ = before;
    applyParityCheck();
    const std::optional<LineSetting> now = readLine();
    if (now && now->parity != parity_) {
        parity_ = now->parity;
        applyParityCheck();
    }
    refusedParities_ << p;
    refused(1, parityText(p));
    return false;
}

void ComPort::refused(int kind, const QString& setting) {
    appendLog('-', QStringLiteral("refused by the port: %1; the line stays at %2 baud, %3")
                       .arg(setting)
                       .arg(baud_)
                       .arg(parityText(parity_))
                       .toLatin1());
    if (toldRefused_[kind]) return;
    toldRefused_[kind] = true;
    emit settingRefused(portPath(), setting);
}

void ComPort::setLineReader(LineReader reader) {
    lineReader() = std::move(reader);
}

std::optional<LineSetting> ComPort::driverSetting(int fd) {
    termios tio{};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0) return std::nullopt;
    LineSetting held;
    held.baud = baudOf(::cfgetospeed(&tio));
    if (tio.c_cflag & PARENB) held.parity = (tio.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    return held;
}

std::optional<LineSetting> ComPort::readLine() const {
    const int fd = static_cast<int>(serial_->handle());
    const LineReader& reader = lineReader();
    return reader ? reader(fd) : driverSetting(fd);
}

bool ComPort::isOpen() const {
    return serial_ && serial_->isOpen();
}

void ComPort::applySettings() {
    serial_->setBaudRate(baud_);
    serial_->setDataBits(QSerialPort::Data8);
    serial_->setParity(toQt(parity_));
    serial_->setStopBits(QSerialPort::OneStop);
    serial_->setFlowControl(QSerialPort::NoFlowControl);
}

void ComPort::applyParityCheck() {
    // With parity on, received bytes are checked: QSerialPort asks the driver to ignore
    // bytes with errors (IGNPAR) but leaves the check itself off. With the check on, what
    // arrives at a wrong setting during the baud and parity hunt is dropped instead of
    // being collected into a reply.
    const int fd = static_cast<int>(serial_->handle());
    if (fd < 0) return;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return;
    const tcflag_t iflagBefore = tio.c_iflag;
    const tcflag_t cflagBefore = tio.c_cflag;
    if (parity_ == Parity::None) {
        tio.c_iflag &= ~tcflag_t(INPCK);
        // QSerialPort leaves the odd flag behind when parity goes off; clear it so the
        // line's settings say plainly what is in force.
        tio.c_cflag &= ~tcflag_t(PARODD);
    } else {
        tio.c_iflag |= INPCK;
    }
    if (tio.c_iflag != iflagBefore || tio.c_cflag != cflagBefore) ::tcsetattr(fd, TCSANOW, &tio);
}

void ComPort::applyRs485() {
    rs485Active_ = false;
    if (!rs485_) return;
    const int fd = static_cast<int>(serial_->handle());
    if (fd < 0) return;
    struct serial_rs485 conf {};
    conf.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
    // A driver without RS-485 support (a pseudo-terminal, a plain RS-232 port) refuses
    // the request; the port is then used as it is.
    rs485Active_ = ::ioctl(fd, TIOCSRS485, &conf) == 0;
}

void ComPort::applyLowLatency() {
    lowLatencyActive_ = false;
    const int fd = static_cast<int>(serial_->handle());
    if (fd < 0) return;
    // Only a serial driver has these settings; a pseudo-terminal refuses the first request.
    struct serial_struct conf {};
    if (::ioctl(fd, TIOCGSERIAL, &conf) != 0) return;
    if ((conf.flags & ASYNC_LOW_LATENCY) == 0) {
        conf.flags |= ASYNC_LOW_LATENCY;
        if (::ioctl(fd, TIOCSSERIAL, &conf) != 0) return;
        // A driver may take the request and ignore the flag: ask what is in force.
        if (::ioctl(fd, TIOCGSERIAL, &conf) != 0) return;
    }
    lowLatencyActive_ = (conf.flags & ASYNC_LOW_LATENCY) != 0;
}

void ComPort::open() {
    if (isOpen()) return;
    lastFault_ = Fault::None;
    if (port_.isEmpty()) {
        const std::optional<QString> chosen = dialogs().choosePort(availablePorts());
        if (!chosen || chosen->trimmed().isEmpty()) throw Error("No serial port chosen.");
        port_ = chosen->trimmed();
    }
    serial_->setPortName(port_);
    applySettings();
    if (!serial_->open(QIODevice::ReadWrite)) {
        const QString why = serial_->errorString();
        serial_->clearError();
        lastError_ = why;
        throw Error(QString("Cannot open serial port %1: %2").arg(port_, why));
    }
    ++connection_;
    lastError_.clear();
    refusedBauds_.clear();
    refusedParities_.clear();
    toldRefused_[0] = toldRefused_[1] = false;
    // Settings made before the open are applied by the open; set them again so that a
    // driver that resets them on open still runs as asked.
    applySettings();
    applyParityCheck();
    // What the line does not hold of the setting asked is refused: the port goes on at what
    // the line holds, and says so once it is open.
    QStringList refusals[2];
    if (const std::optional<LineSetting> held = readLine()) {
        if (held->baud != 0 && held->baud != baud_) {
            refusedBauds_ << baud_;
            refusals[0] << QString::number(baud_) + QStringLiteral(" baud");
            baud_ = held->baud;
        }
        if (held->parity != parity_) {
            refusedParities_ << parity_;
            refusals[1] << parityText(parity_);
            parity_ = held->parity;
            serial_->setParity(toQt(parity_));
            applyParityCheck();
        }
        serial_->clearError();
    }
    applyRs485();
    applyLowLatency();
    // Bytes that reached the device while it was closed belong to no command of ours.
    serial_->clear(QSerialPort::AllDirections);
    serial_->clearError();
    appendLog('-', QString("open %1 at %2 baud, parity %3%4%5")
                       .arg(port_)
                       .arg(baud_)
                       .arg(parityName(parity_))
                       .arg(rs485Active_ ? ", RS-485" : "")
                       .arg(lowLatencyActive_ ? ", low latency" : "")
                       .toLatin1());
    emit opened();
    for (int kind : {0, 1})
        for (const QString& setting : refusals[kind]) refused(kind, setting);
}

void ComPort::close() {
    if (!isOpen()) return;
    received_.clear();
    serial_->close();
    serial_->clearError();
    appendLog('-', "close");
    // The file is let go while the port is closed; the next session adds to it.
    log_.close();
}

int ComPort::outBuffFree() const {
    if (!isOpen()) return 0;
    const qint64 queued = serial_->bytesToWrite();
    return queued >= kOutBuffSize ? 0 : kOutBuffSize - static_cast<int>(queued);
}

void ComPort::putString(const QString& text) {
    if (!isOpen()) throw Error("The serial port is not open.");
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty()) return;
    // With nothing queued, the bytes go to the driver at once. QSerialPort's own write
    // path queues them and turns its write notifier on and off again, which wakes the
    // event loop twice for every command; the driver takes a command whole anyway. What
    // the driver does not take now is queued behind, in order.
    qsizetype direct = 0;
    if (serial_->bytesToWrite() == 0) {
        const int fd = static_cast<int>(serial_->handle());
        ssize_t n = -1;
        do {
            n = ::write(fd, bytes.constData(), size_t(bytes.size()));
        } while (n < 0 && errno == EINTR);
        if (n > 0) direct = n;
    }
    if (direct > 0) appendLog('T', bytes.left(direct));
    if (direct == bytes.size()) return;
    const QByteArray rest = bytes.mid(direct);
    const qint64 n = serial_->write(rest);
    if (n != rest.size()) {
        const QString why = serial_->errorString();
        appendLog('-', "error: " + why.toLatin1());
        lastError_ = why;
        // The caller hears of the failure through the exception; the port closes now, so
        // that the error is not reported a second time once the event loop runs.
        close();
        throw Error(QString("Cannot write to serial port %1: %2").arg(port_, why));
    }
    appendLog('T', rest);
    // Hand the bytes to the driver now rather than at the next turn of the event loop.
    serial_->flush();
}

qsizetype ComPort::bytesNotHandedOn() const {
    if (!isOpen()) return 0;
    qsizetype n = received_.size() + serial_->bytesAvailable();
    int queued = 0;
    if (::ioctl(serial_->handle(), FIONREAD, &queued) == 0 && queued > 0) n += queued;
    return n;
}

void ComPort::takeReceived() {
    const QByteArray bytes = serial_->readAll();
    if (bytes.isEmpty()) return;
    appendLog('R', bytes);
    received_ += bytes;
}

void ComPort::onReadyRead() {
    takeReceived();
    // Inside a handler's nested event loop the watch hands the bytes on.
    if (dispatching_ > 0) return;
    handOn();
}

// The bytes are handed on at once, inside QSerialPort's readyRead: a reply reaches its
// handler without waiting for another turn of the event loop. QSerialPort raises no further
// readyRead while a handler of the last one runs, so while a handler runs the watch looks
// for bytes every few milliseconds: a handler that shows a box (a nested event loop) hears
// what the meter answers meanwhile, inside the box's loop. What arrived after the watch's
// last look is taken once the handler has returned.
void ComPort::handOn() {
    QPointer<ComPort> self(this);
    while (!received_.isEmpty()) {
        nestedWatch_->start();
        deliverReceived();
        if (!self) return;
        nestedWatch_->stop();
        if (!isOpen()) {
            received_.clear();
            return;
        }
        takeReceived();
    }
}

void ComPort::watchNested() {
    if (dispatching_ == 0 || !isOpen()) return;
    takeReceived();
    deliverReceived();
}

void ComPort::deliverReceived() {
    if (received_.isEmpty()) return;
    const QByteArray bytes = std::exchange(received_, QByteArray());
    QPointer<ComPort> self(this);
    ++dispatching_;
    emit dataReceived(bytes);
    if (self) --dispatching_;
}

void ComPort::onError(int error) {
    const auto e = static_cast<QSerialPort::SerialPortError>(error);
    if (e != QSerialPort::ResourceError && e != QSerialPort::ReadError && e != QSerialPort::WriteError)
        return;
    if (closePending_ || !isOpen()) return;
    const QString reported = serial_->errorString();
    QString reason;
    const Fault fault = checkLine(reported, &reason);
    const int connection = connection_;
    if (fault == Fault::None) {
        // A passing condition, most often a read that found no bytes ("Resource temporarily
        // unavailable": another program on the same device took them, or a wake-up for bytes
        // that were taken already). The port stays open. QSerialPort stops listening after
        // such a read, and listens again once the bytes are asked for.
        // QSerialPort's text is no reason here: a read that found no bytes sets no error of its
        // own, and the text is then that of whatever call failed before (an ioctl the device
        // has not, a look for a file). The log says what the port saw.
        serial_->clearError();
        appendLog('-', QByteArray("passing: ") + passingText(e, serial_->bytesToWrite() > 0));
        QMetaObject::invokeMethod(
            this,
            [this, connection] {
                if (connection != connection_ || !isOpen()) return;
                takeReceived();
                if (dispatching_ == 0) handOn();
            },
            Qt::QueuedConnection);
        return;
    }
    appendLog('-', "error: " + reason.toLatin1());
    // The device failed or is gone (unplugged, the other end of a pseudo-terminal closed):
    // the port is closed, so that the next write reports the failure instead of the port
    // spinning on the error, and closedOnError tells the owner. Closed from the event
    // loop, outside QSerialPort's own call.
    closePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, connection, reason, fault] {
            closePending_ = false;
            // Not a connection opened since, and not closed meanwhile by its owner (who
            // then knows already).
            if (connection != connection_ || !isOpen()) return;
            lastError_ = reason;
            close();
            lastFault_ = fault;
            emit closedOnError(reason);
        },
        Qt::QueuedConnection);
}

const char* ComPort::passingText(int error, bool writing) {
    switch (static_cast<QSerialPort::SerialPortError>(error)) {
        case QSerialPort::WriteError:
            return "a write took no bytes; the line is there and working";
        case QSerialPort::ReadError:
            return "a read found no bytes; the line is there and working";
        default:
            break;
    }
    // A read that finds no bytes ("Resource temporarily unavailable") comes as a resource
    // error as well as a read error, whichever error number the call left behind. With
    // nothing waiting to go out it can only have been a read.
    if (!writing) return "a read found no bytes; the line is there and working";
    return "a read or write moved no bytes; the line is there and working";
}

ComPort::Fault ComPort::checkLine(const QString& reported, QString* reason) const {
    const int fd = static_cast<int>(serial_->handle());
    // The device node is gone (an unplugged adapter, a pseudo-terminal whose other end
    // closed); a link to it that now leads nowhere counts as gone too.
    const bool there = QFileInfo::exists(portPath());
    pollfd line{fd, POLLIN | POLLOUT, 0};
    int ready = -1;
    if (fd >= 0) {
        do {
            ready = ::poll(&line, 1, 0);
        } while (ready < 0 && errno == EINTR);
    }
    const bool hungUp = fd < 0 || (ready > 0 && (line.revents & (POLLHUP | POLLNVAL)) != 0);
    const bool failing = ready > 0 && (line.revents & POLLERR) != 0;
    if (there && !hungUp && !failing) return Fault::None;
    // The system's reason is what the line says now: the text QSerialPort kept may be that of
    // an older call (a read of nothing from a line that hung up sets no error of its own).
    int why = 0;
    if (fd >= 0 && ::write(fd, "", 0) < 0) why = errno;
    if (why == 0 && !there) why = ENOENT;
    // Without a reason of the line's own, the state seen is the reason.
    *reason = why != 0  ? QString::fromLocal8Bit(std::strerror(why))
              : hungUp  ? QStringLiteral("the line hung up")
              : failing ? QStringLiteral("the line reports an error")
                        : reported;
    return there && !hungUp ? Fault::Failing : Fault::Gone;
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

void ComPort::setLogPath(const QString& path) {
    logPath_ = path;
    log_.setPath(logPath());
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
    if (!logging_) return;
    if (log_.path().isEmpty()) log_.setPath(logPath());
    QByteArray line = logTime();
    switch (direction) {
        case 'T':
            line += " Out ";
            break;
        case 'R':
            line += " In  ";
            break;
        default:
            line += " --- ";
            break;
    }
    line += direction == '-' ? bytes : escaped(bytes);
    log_.append(line);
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
