#pragma once
// The serial port (QSerialPort) and the packet collector that cuts the received bytes into
// reply lines. Texts go on the wire as Latin-1 bytes, unchanged.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/traffic_log.h"

class QSerialPort;
class QTimer;

namespace platform {

enum class Parity { None = 0, Odd = 1, Even = 2 };

// What the driver holds for an open line.
struct LineSetting {
    int baud = 0;  // 0: a rate the terminal settings do not name
    Parity parity = Parity::None;
};

class ComPort : public QObject {
    Q_OBJECT
  public:
    ComPort();
    ~ComPort() override;

    int Tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    // The device: a port name ("ttyUSB0") or a full path ("/dev/pts/5"). Empty = none chosen.
    QString port() const { return port_; }
    void setPort(const QString& p);
    // A short name for status texts ("ttyUSB0", "pts/5").
    QString portLabel() const;
    // The device's path ("/dev/ttyUSB0" for the port name "ttyUSB0"); empty when none is chosen.
    QString portPath() const;
    // The reason the system gave for the last failure to open, write or keep the port
    // ("No such file or directory"); empty before any.
    QString lastError() const { return lastError_; }
    // What became of the device when the port closed itself (closedOnError): gone (unplugged,
    // the other end of a pseudo-terminal closed: the line hung up or its device node is no
    // more) or failing (the line reports an error). None before any, and from the next open.
    enum class Fault { None, Gone, Failing };
    Fault lastFault() const { return lastFault_; }

    // The baud rate and parity the line holds (while closed: those the next open asks for).
    int baud() const { return baud_; }
    Parity parity() const { return parity_; }
    // Applied at once when open, and checked: a driver may report success and keep something
    // else (a pseudo-terminal keeps no parity; some USB adapters refuse some settings). A
    // setting the line does not hold is refused: the line goes back to what it held, which
    // baud() and parity() go on answering, the log says so, settingRefused tells the owner,
    // and the answer is false. A setting refused once is not asked again on the connection.
    // While closed, the setting is kept for the next open (which checks it) and true answered.
    bool setBaud(int b);
    bool setParity(Parity p);

    // How the line's setting is read back from an open device's descriptor: by default
    // driverSetting(). The tests replace it where a simulated adapter stands behind a
    // pseudo-terminal; an empty reader puts the default back.
    // No answer: the setting cannot be read, and what was asked is taken as held.
    using LineReader = std::function<std::optional<LineSetting>(int fd)>;
    static void setLineReader(LineReader reader);
    // The driver's own terminal settings: the output speed, and the parity where parity is on.
    static std::optional<LineSetting> driverSetting(int fd);

    bool rs485() const { return rs485_; }
    void setRs485(bool on) { rs485_ = on; }  // applied when the port opens, where the driver has it

    bool isOpen() const;
    // Opens the port; when no port is chosen, the Dialogs port chooser is asked first.
    // Throws Error when it cannot be opened (the port name is then kept).
    void open();
    void close();  // writes the dispatch log
    void setOpen(bool open) { open ? this->open() : close(); }

    // Bytes that can be queued without waiting. A closed port has no output buffer, so
    // this is 0 while closed: a caller that waits for room waits until the port is open
    // again and never writes to a closed port. Callers that must tell a closed port from a
    // full buffer ask isOpen() first.
    int outBuffFree() const;
    // Puts the text on the wire; throws Error when the port is closed or fails. A failure
    // reported by this exception closes the port at once and is not raised again as
    // closedOnError: the caller has been told.
    void putString(const QString& text);
    // Bytes the line has brought that no dataReceived has handed on yet: those waiting in the
    // driver, in the serial component's buffer and here. With the bytes a packet collector
    // holds, they are the bytes that came before a write made now.
    qsizetype bytesNotHandedOn() const;
    // True when the driver took the RS-485 request at the last open (a pseudo-terminal
    // or a plain RS-232 port refuses it; the port then works without it).
    bool rs485Active() const { return rs485Active_; }
    // True when the driver took the request for low latency at the last open: a USB
    // serial adapter then hands received bytes on at once instead of holding them for its
    // latency timer (16 ms by default). A pseudo-terminal has no such setting; the port
    // then works as it is.
    bool lowLatencyActive() const { return lowLatencyActive_; }

    // Dispatch log: every byte sent and received, with times, written to the file logPath()
    // (default "Utility.LOG" in the user's data folder) as it goes, so that the file holds
    // the traffic up to the moment the program stopped, however it stopped. The file keeps
    // the sessions one after the other and never grows beyond logSize() bytes: the oldest
    // lines go first.
    bool logging() const { return logging_; }
    void setLogging(bool on) { logging_ = on; }
    QString logPath() const;
    void setLogPath(const QString& path);
    qint64 logSize() const { return log_.limit(); }
    void setLogSize(qint64 n) { log_.setLimit(n); }

    // The machine's serial ports, for the chooser.
    static QStringList availablePorts();

    QSerialPort* serial() const { return serial_.get(); }

  signals:
    // Raised on the UI thread as soon as bytes are read, with the bytes read since the last
    // time. A handler may run a nested event loop (a message box): bytes that arrive
    // meanwhile are raised inside it.
    void dataReceived(const QByteArray& bytes);
    // Raised after each successful open, before any byte of the new connection arrives.
    void opened();
    // Raised on the UI thread after the port closed itself because the device failed or
    // went away (unplugged, the other end of a pseudo-terminal closed: lastFault() says
    // which). reason is the system's text. A read or write error that leaves the device
    // working closes nothing: a read that found no bytes ("Resource temporarily
    // unavailable": another program took them, or they were taken already), an interrupted
    // call. Not raised for close() nor for a failure putString() reported by its exception.
    void closedOnError(const QString& reason);
    // Raised when the open line refused a speed or a parity asked of it (at the open, or by
    // setBaud and setParity): device is the port's path, setting names what was refused
    // ("even parity", "57600 baud"). Raised once per connection for speeds and once for
    // parities; later refusals on the connection are only logged.
    void settingRefused(const QString& device, const QString& setting);

  private:
    void applySettings();
    std::optional<LineSetting> readLine() const;
    // Logs and reports a setting the line refused; `kind` is 0 for a speed, 1 for a parity.
    void refused(int kind, const QString& setting);
    void applyParityCheck();
    void applyRs485();
    void applyLowLatency();
    QByteArray logTime();
    void onReadyRead();
    void takeReceived();
    void handOn();
    void watchNested();
    void deliverReceived();
    void onError(int error);
    // Looks at the open line after the driver reported an error: None when the device is
    // there and working, so that the error was a passing one. Otherwise *reason is the
    // system's text for the line's state.
    Fault checkLine(const QString& reported, QString* reason) const;
    // What a passing error (the line there and working) was, for the log.
    static const char* passingText(int error, bool writing);
    void appendLog(char direction, const QByteArray& bytes);
    std::unique_ptr<QSerialPort> serial_;
    bool rs485Active_ = false;
    bool lowLatencyActive_ = false;
    bool closePending_ = false;
    int connection_ = 0;   // counts the opens
    int dispatching_ = 0;  // inside dataReceived (nested reads count): a handler may destroy the port
    // Bytes read and not yet handed on.
    QByteArray received_;
    // Runs while received bytes are handed on: QSerialPort raises no further readyRead while
    // a handler of the last one runs, so a handler that shows a box (a nested event loop)
    // would otherwise hear nothing the meter answers until the box closes.
    QTimer* nestedWatch_ = nullptr;
    QString port_;
    QString lastError_;
    Fault lastFault_ = Fault::None;
    int baud_ = 9600;
    // What the line of this connection refused, so that it is not asked again.
    QList<int> refusedBauds_;
    QList<Parity> refusedParities_;
    bool toldRefused_[2] = {false, false};  // settingRefused raised on this connection: speed, parity
    Parity parity_ = Parity::None;
    bool rs485_ = false;
    bool logging_ = false;
    QString logPath_;
    TrafficLog log_;
    qint64 logSecond_ = -1;     // the second logSecondText_ shows
    QByteArray logSecondText_;  // its local date and time, "yyyy-MM-dd hh:mm:ss"
    int tag_ = 0;
};

// Collects bytes from a port up to the end string and raises OnString with the text
// without the end string, once per packet, on the UI thread. The handler runs through
// guarded(); it may disable the packet or close the port, and the rest of the same read
// is then dropped. A new connection (the port opened again) starts with an empty packet.
class DataPacket : public QObject {
    Q_OBJECT
  public:
    explicit DataPacket(ComPort* port);
    ~DataPacket() override;

    QString endString() const { return end_; }
    void setEndString(const QString& e) {
        end_ = e;
        endBytes_ = e.toLatin1();
    }
    bool enabled() const { return enabled_; }
    // Enabling starts a new packet with the bytes that arrive from now on; bytes already
    // collected and not ended are kept.
    void setEnabled(bool e);

    std::function<void(DataPacket* sender, const QString& text)> OnString;

    // Bytes collected so far for a packet not yet ended.
    QByteArray pending() const { return buffer_; }

  private:
    void onData(const QByteArray& bytes);
    QPointer<ComPort> port_;
    QString end_ = "\r\n";
    QByteArray endBytes_ = "\r\n";  // the end string as it comes on the wire
    bool enabled_ = true;
    QByteArray buffer_;
    // How many bytes at the head of buffer_ have been searched and hold no end string.
    qsizetype searched_ = 0;
    bool continuePosted_ = false;  // a call that takes the packets left is queued
};

}  // namespace platform
