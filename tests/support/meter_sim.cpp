// The meter simulator: a pseudo-terminal whose master side answers like the meter.
#include "tests/support/meter_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace metersim {

namespace {

// ESC drops a command being read without an answer, and ESC followed by LF and CR is also counted
// as a resync (see onBytes).
constexpr char kEsc = 0x1b;
// BEL stands for one line break inside a value on the wire (see wireText).
constexpr char kBel = 0x07;
// Every reply line, stray line and printed line ends with CR LF.
const QByteArray kLineEnd("\r\n");
// Only this exact read, in upper case, answers with the log lines and kLogEnd instead of a
// register value.
const QByteArray kLogCommand("SR727*");
// The end line of the log dump: the text "End Of Log Data" and an LF, ended as every
// line by CR LF. The packet text the program receives is "End Of Log Data\n".
const QByteArray kLogEnd("End Of Log Data\n\r\n");
// A command that grows past this many bytes without its closing '*' is dropped, and the parser
// waits for the next 'S'.
constexpr int kMaxCommand = 4096;

std::runtime_error failure(const QString& what) {
    return std::runtime_error(what.toStdString());
}

// Maps a termios speed constant to its baud. Any speed not listed gives 0, which byteTimeNs treats
// as unpaced.
int baudOf(speed_t s) {
    struct Pair {
        speed_t speed;
        int baud;
    };
    static const Pair table[] = {
        {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    for (const Pair& p : table)
        if (p.speed == s) return p.baud;
    return 0;
}

}  // namespace

// Register 149: parity index * 16 + baud index. A value that is no such number leaves the
// meter at the setting it has.
std::optional<SerialSetting> serialSetting(const QString& value) {
    // The eight rates, indexed by the low three bits of the value.
    static constexpr int rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    // Accepted values are 0..255 whose parity index (bits 4 and 5) is 0, 1 or 2. For example, "37"
    // gives baud index 5 (9600) and parity index 2, while "48" has parity index 3 and is refused.
    if (!ok || v < 0 || v > 255 || ((v >> 4) & 3) > 2) return std::nullopt;
    return SerialSetting{rates[v & 7], LineParity((v >> 4) & 3)};
}

namespace {

// A value as it goes on the wire: every line break becomes one BEL.
QByteArray wireText(const QString& value) {
    const QByteArray in = value.toLatin1();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        // CR LF, LF CR, a lone CR and a lone LF each become one BEL. So "a\r\nb\n\rc\n" goes out
        // as a, BEL, b, BEL, c, BEL.
        if (c == '\r' || c == '\n') {
            const char other = c == '\r' ? '\n' : '\r';
            if (i + 1 < in.size() && in.at(i + 1) == other) ++i;
            out += kBel;
        } else {
            out += c;
        }
    }
    return out;
}

QString unescape(const QString& text, bool* ok) {
    QString out;
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= text.size()) {
            *ok = false;
            return out;
        }
        const QChar n = text.at(++i);
        if (n == 'n')
            out += '\n';
        else if (n == 'r')
            out += '\r';
        else if (n == 't')
            out += '\t';
        else if (n == '\\')
            out += '\\';
        else
            *ok = false;
    }
    return out;
}

}  // namespace

namespace {

// CORVANE_SIM_PACE: a baud rate, or "line" (or -1) for the line's own; anything else is unpaced.
int paceFromEnvironment() {
    const QByteArray text = qgetenv("CORVANE_SIM_PACE").trimmed().toLower();
    // The match is case-insensitive, because the text is lowered and trimmed first.
    if (text == "line") return MeterSim::kLineBaud;
    bool ok = false;
    const int baud = text.toInt(&ok);
    // Zero, text that is no number, and any negative other than kLineBaud all give 0, which means
    // unpaced.
    return ok && (baud > 0 || baud == MeterSim::kLineBaud) ? baud : 0;
}

}  // namespace

// This simulator has an empty map and is not started: start() must run before the program can open
// devicePath().
MeterSim::MeterSim() {
    pace_ = paceFromEnvironment();
}

MeterSim::MeterSim(const QString& mapFile) {
    pace_ = paceFromEnvironment();
    // The map is loaded before start, so a map that throws leaves no thread or pseudo-terminal
    // behind.
    loadMap(mapFile);
    start();
}

MeterSim::~MeterSim() {
    // stop() also ends a printing thread and removes the device link.
    stop();
}

// --- Register map ----------------------------------------------------------------------

QString MeterSim::canonicalRegister(const QString& reg) {
    const QString r = reg.trimmed();
    // Examples: " 007 " gives "7" and "B" stays "B". "+5", "-1", "1.5" and "Y" give an empty name,
    // which callers take as no register.
    if (r.size() == 1 && r.at(0) >= 'A' && r.at(0) <= 'X') return r;
    bool ok = false;
    const int n = r.toInt(&ok);
    if (ok && n >= 0 && !r.startsWith('+') && !r.startsWith('-')) return QString::number(n);
    return {};
}

void MeterSim::loadMap(const QString& path) {
    QFile file(path);
    // The file is read as Latin-1, and an unreadable file throws before anything changes.
    if (!file.open(QIODevice::ReadOnly)) throw failure("cannot read register map " + path);
    loadMapText(QString::fromLatin1(file.readAll()));
}

// Each line is "register = value" or "log = line", with blank and '#' lines skipped. All lines are
// parsed into local collections and committed under the lock only after the whole text passes, so
// a throw leaves the registers and log untouched. Registers merge into the existing ones, a later
// line for the same register winning, and log lines are appended in order.
void MeterSim::loadMapText(const QString& text) {
    QMap<QString, QString> regs;
    QStringList logs;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith('#')) continue;
        const qsizetype eq = line.indexOf('=');
        // A line with no '=' or beginning with '=' fails, unless it is blank or a comment.
        bool ok = eq > 0;
        QString value;
        if (ok) value = unescape(line.mid(eq + 1), &ok);
        const QString key = ok ? line.left(eq).trimmed() : QString();
        if (ok && key == QLatin1String("log")) {
            logs << value;
            continue;
        }
        const QString reg = canonicalRegister(key);
        if (!ok || reg.isEmpty())
            throw failure(QString("register map line %1 not understood: %2").arg(i + 1).arg(line));
        regs[reg] = value;
    }
    std::lock_guard lock(mutex_);
    for (auto it = regs.cbegin(); it != regs.cend(); ++it) registers_[it.key()] = it.value();
    logLines_ += logs;
}

void MeterSim::setRegister(const QString& reg, const QString& value) {
    const QString r = canonicalRegister(reg);
    // Spellings that canonicalRegister rejects throw, and equal spellings such as "02" and "2" set
    // the same register.
    if (r.isEmpty()) throw failure("not a register: " + reg);
    std::lock_guard lock(mutex_);
    registers_[r] = value;
}

// The caller must hold mutex_ and pass a canonical name. An unset register reads "0", or, once
// fillAwkward has run, its awkward value for the current seed, which is the same on every read.
QString MeterSim::storedValue(const QString& reg) const {
    const auto it = registers_.constFind(reg);
    if (it != registers_.cend()) return it.value();
    return awkward_ ? awkwardValue(awkwardSeed_, reg) : QStringLiteral("0");
}

QString MeterSim::registerValue(const QString& reg) const {
    std::lock_guard lock(mutex_);
    return storedValue(canonicalRegister(reg));
}

bool MeterSim::hasRegister(const QString& reg) const {
    std::lock_guard lock(mutex_);
    return registers_.contains(canonicalRegister(reg));
}

void MeterSim::clearRegisters() {
    std::lock_guard lock(mutex_);
    registers_.clear();
    // The registers are cleared and reads of unset registers go back to "0"; the log lines stay.
    awkward_ = false;
}

void MeterSim::fillAwkward(uint32_t seed) {
    std::lock_guard lock(mutex_);
    // The model and version stay, so that the meter is still identified; every other
    // register of the map takes its awkward value now, and an unset one when it is read.
    QMap<QString, QString> kept;
    for (const QString& reg : {QStringLiteral("153"), QStringLiteral("154")})
        if (registers_.contains(reg)) kept[reg] = registers_.value(reg);
    // Only registers present now are overwritten; unset ones get their awkward value lazily
    // through storedValue.
    for (auto it = registers_.begin(); it != registers_.end(); ++it)
        if (!kept.contains(it.key())) it.value() = awkwardValue(seed, it.key());
    awkward_ = true;
    awkwardSeed_ = seed;
    // An unset model or version would otherwise be drawn awkward too.
    for (const QString& reg : {QStringLiteral("153"), QStringLiteral("154")})
        if (!registers_.contains(reg)) registers_[reg] = QStringLiteral("0");
}

// The value is deterministic: the same seed and register always give the same text, so a failing
// seed can be rerun. The first draw picks one of eight shapes, and later draws fill it in.
QString MeterSim::awkwardValue(uint32_t seed, const QString& reg) {
    // A small mixing hash of the seed and the register's name (splitmix64).
    uint64_t h = 0x9e3779b97f4a7c15ULL * (uint64_t{seed} + 1);
    // Folding the register's characters into the state gives each register its own sequence for
    // one seed.
    for (const QChar c : reg) h = (h ^ c.unicode()) * 0x100000001b3ULL;
    auto next = [&h] {
        h += 0x9e3779b97f4a7c15ULL;
        uint64_t z = h;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    static const char* const kLetters[] = {"abc", "ERR", "Off", "x", "N/A", "LoW"};
    static const char kTrailing[] = {'C', 'F', '%', 'x', '.', '-', ' '};
    switch (next() % 8) {
        case 0:  // a decimal
            return QStringLiteral("%1.%2").arg(next() % 1000).arg(next() % 100);
        case 1:  // a negative
            return QStringLiteral("-%1").arg(1 + next() % 40000);
        case 2:  // beyond 65535
            return QString::number(65536 + next() % 10000000);
        case 3:  // empty
            return {};
        case 4:  // letters
            return QString::fromLatin1(kLetters[next() % std::size(kLetters)]);
        case 5:  // blanks around digits
            // One to three blanks on each side of a number below 300, for example "  42 ".
            return QStringLiteral("%1%2%3")
                .arg(QString(1 + static_cast<int>(next() % 3), ' '))
                .arg(next() % 300)
                .arg(QString(1 + static_cast<int>(next() % 3), ' '));
        case 6:  // digits and a trailing character
            return QString::number(next() % 300) + QChar(kTrailing[next() % sizeof kTrailing]);
        default: {  // a long run of digits
            QString digits = QString::number(1 + next() % 9);
            // The result is 12 to 31 digits, the first one never zero.
            const int length = 12 + static_cast<int>(next() % 20);
            while (digits.size() < length) digits += QChar('0' + static_cast<int>(next() % 10));
            return digits;
        }
    }
}

void MeterSim::setLogLines(const QStringList& lines) {
    std::lock_guard lock(mutex_);
    // This replaces the log, unlike loadMapText, which appends to it.
    logLines_ = lines;
}

QStringList MeterSim::logLines() const {
    std::lock_guard lock(mutex_);
    return logLines_;
}

// --- Life ------------------------------------------------------------------------------

void MeterSim::start() {
    // A second start while running does nothing.
    if (running_) return;
    // openpty writes the slave's device name here; it becomes ptyPath_.
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw failure(QString("openpty failed: %1").arg(std::strerror(errno)));
    // Raw line on the slave; the program under test sets its own settings when it opens.
    termios tio{};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(slave_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // The wake pipe lets stop() break run() out of its poll. If the pipe fails, the
    // pseudo-terminal descriptors are closed again so the throw leaves nothing open.
    if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int e = errno;
        ::close(master_);
        ::close(slave_);
        master_ = slave_ = -1;
        throw failure(QString("pipe failed: %1").arg(std::strerror(e)));
    }
    // The simulator keeps its own slave descriptor open: the line stays up while the
    // program closes and opens the port, and the line's settings can be read from it.
    // The program under test opens the line through a link of its own, unique to this
    // simulator: pseudo-terminal numbers are reused at once by other processes (tests run
    // in parallel), and a port lock or a late open must never reach another simulator's
    // line. Stopping removes the link, so the device is gone for good.
    ptyPath_ = QString::fromLatin1(name);
    // This counter is shared by every simulator of the process; together with the pid it makes
    // each link name unique.
    static std::atomic<int> serial{0};
    const QString dir = QDir::tempPath() + QStringLiteral("/corvane-meter-sim");
    QDir().mkpath(dir);
    const QString link =
        QStringLiteral("%1/meter-%2-%3").arg(dir).arg(::getpid()).arg(serial.fetch_add(1) + 1);
    ::unlink(link.toLocal8Bit().constData());
    // If the link cannot be made, the program is given the pseudo-terminal's own name, and stop()
    // then has no link to remove.
    path_ = ::symlink(name, link.toLocal8Bit().constData()) == 0 ? link : ptyPath_;
    // startNs_ is the zero of elapsedMs and so of every Exchange::atMs.
    startNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count();
    // stopping_ is cleared before the thread starts; otherwise a restarted simulator's run() would
    // end at once.
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void MeterSim::stop() {
    // The printing thread goes first, because it writes to master_, which is closed below.
    stopPrinting();
    if (!running_) return;
    {
        // Setting the flag under sleepMutex_ means a thread between its predicate check and its
        // wait in sleepMs, sleepUntil or the print loop cannot miss the notification.
        std::lock_guard lock(sleepMutex_);
        stopping_ = true;
    }
    sleepCv_.notify_all();
    const char c = 'x';
    // The byte on the wake pipe ends run()'s poll, which otherwise waits with no timeout.
    [[maybe_unused]] auto n = ::write(wakePipe_[1], &c, 1);
    // The reader thread is joined before the descriptors close, so it never uses a closed or
    // reused descriptor.
    if (thread_.joinable()) thread_.join();
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
    ::close(master_);
    ::close(slave_);
    wakePipe_[0] = wakePipe_[1] = master_ = slave_ = -1;
    // Only the link this simulator made is removed, never the pseudo-terminal name itself.
    if (path_ != ptyPath_) ::unlink(path_.toLocal8Bit().constData());
    running_ = false;
}

QString MeterSim::devicePath() const {
    return path_;
}

QString MeterSim::ptyPath() const {
    return ptyPath_;
}

qint64 MeterSim::elapsedMs() const {
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    return (now - startNs_) / 1000000;
}

// Runs on thread_. Every byte the program sends is parsed and answered here, one command at a
// time, so a delayed or paced reply also delays reading the commands behind it.
void MeterSim::run() {
    char buf[4096];
    while (!stopping_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The wake pipe becomes readable only after stop() has written to it.
        if (fds[1].revents) break;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            // master_ is nonblocking, so a read returning 0 or -1 is skipped and the loop polls
            // again.
            if (n > 0) onBytes(QByteArray(buf, static_cast<qsizetype>(n)));
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Cannot happen while the simulator holds the slave open; do not spin.
            sleepMs(5);
        }
    }
}

bool MeterSim::sleepMs(int ms) {
    // Returns false once stop() is under way, whether it started before or during the wait, so
    // callers abandon what they were sending. A value of ms <= 0 does not wait at all.
    if (ms <= 0) return !stopping_;
    std::unique_lock lock(sleepMutex_);
    sleepCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
    return !stopping_;
}

bool MeterSim::sleepUntil(std::chrono::steady_clock::time_point when) {
    std::unique_lock lock(sleepMutex_);
    // Same contract as sleepMs, but with a deadline instead of a length.
    sleepCv_.wait_until(lock, when, [this] { return stopping_.load(); });
    return !stopping_;
}

void MeterSim::paceAtLineSpeed(int baud) {
    // Same rule as paceFromEnvironment: anything but a positive baud or kLineBaud turns pacing
    // off.
    pace_ = baud > 0 || baud == kLineBaud ? baud : 0;
}

qint64 MeterSim::byteTimeNs() const {
    const int pace = pace_;
    if (pace == 0) return 0;
    int baud = 0;
    LineParity parity = LineParity::None;
    lineSetting(&baud, &parity);
    // A positive pace overrides the line's baud, while kLineBaud follows the baud the program set
    // on its end. A parity bit is counted either way.
    if (pace > 0) baud = pace;
    if (baud <= 0) return 0;
    // Start bit, 8 data bits, the parity bit if any, stop bit.
    const int bits = parity == LineParity::None ? 10 : 11;
    // For example, 9600 without parity gives 10 * 1e9 / 9600 = 1,041,666 ns, about 1 ms per byte;
    // with parity, 11 bits give 1,145,833 ns.
    return qint64{bits} * 1000000000 / baud;
}

bool MeterSim::writeAll(const QByteArray& bytes, const std::function<void()>& beforeLast) {
    using Clock = std::chrono::steady_clock;
    // writeMutex_ keeps one writer's bytes together, so a reply, an echo, a stray line, a printed
    // line and sendRaw bytes never interleave.
    std::lock_guard lock(writeMutex_);
    const qint64 byteNs = byteTimeNs();
    // Paced, byte i is handed over once its last bit would have arrived: (i + 1) byte times
    // after the write began. Whatever is due by then goes in one write, so a late wake-up
    // sends a few bytes together and the average pace stays the line's.
    Clock::time_point began = Clock::now();
    const auto dueAt = [&](qsizetype count) { return began + std::chrono::nanoseconds(byteNs * count); };
    // With no callback there is nothing to announce.
    bool lastAnnounced = !beforeLast;
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (stopping_) return false;
        qsizetype upTo = bytes.size();
        if (byteNs > 0) {
            const qint64 elapsed =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - began).count();
            // upTo is the number of bytes due by now. For example, with 1 ms bytes and 2.5 ms
            // elapsed, 2 are due; if both have gone, the loop sleeps until 3 ms, when the third is
            // due.
            upTo = std::min<qsizetype>(bytes.size(), elapsed / byteNs);
            if (upTo <= done) {
                if (!sleepUntil(dueAt(done + 1))) return false;
                continue;
            }
        }
        // beforeLast runs once, just before the write that carries the last byte. This lets
        // onCommand check for overtaking and record the answer before the program can have the
        // complete reply.
        if (upTo == bytes.size() && !lastAnnounced) {
            lastAnnounced = true;
            beforeLast();
        }
        const ssize_t n = ::write(master_, bytes.constData() + done, static_cast<size_t>(upTo - done));
        if (n > 0) {
            // A partial write advances done by what went, and the loop sends the rest.
            done += n;
            continue;
        }
        // A write of 0 bytes, EAGAIN or EINTR waits below; any other error gives up with false.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // The program's input buffer is full: wait until it reads.
        pollfd fds[2] = {{master_, POLLOUT, 0}, {wakePipe_[0], POLLIN, 0}};
        ::poll(fds, 2, 100);
        // stop() woke the wait, so the write is abandoned.
        if (fds[1].revents) return false;
        // The line resumes where it stopped rather than catching up in one burst.
        if (byteNs > 0) began = Clock::now() - std::chrono::nanoseconds(byteNs * done);
    }
    return true;
}

// --- Reading commands ------------------------------------------------------------------

void MeterSim::onBytes(const QByteArray& bytes) {
    bool echo = false;
    {
        // A read may end mid-command, so inCommand_ and command_ carry the parser's state over to
        // the next call.
        std::lock_guard lock(mutex_);
        received_ += bytes;
        echo = echo_;
    }
    // The echo goes back before the bytes are parsed, so the program sees its own bytes before any
    // reply to them.
    if (echo) writeAll(bytes);
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const char c = bytes.at(at);
        // This counts the bytes of this read still after c. If it is non-zero while a command is
        // answered, the program has sent more, which checkOvertaken counts.
        restOfRead_ = bytes.size() - at - 1;
        lastThree_ += c;
        if (lastThree_.size() > 3) lastThree_.remove(0, 1);
        // lastThree_ persists across reads, so ESC LF CR is counted even when it is split between
        // two reads.
        if (lastThree_ == QByteArray("\x1b\n\r")) {
            std::lock_guard lock(mutex_);
            ++resyncCount_;
        }
        if (!inCommand_) {
            // Outside a command, every byte but 'S' is ignored.
            if (c == 'S') {
                inCommand_ = true;
                command_ = QByteArray(1, c);
            }
            continue;
        }
        // ESC drops the half-read command.
        if (c == kEsc) {
            inCommand_ = false;
            continue;
        }
        if (c == '\r' || c == '\n') {
            // Line breaks belong only in the value of a text write.
            const bool inWriteValue = command_.size() > 1 &&
                                      (command_.at(1) == 'W' || command_.at(1) == 'w') &&
                                      command_.contains(',');
            // In "SWA,line1\rline2*" the CR is kept, but "SR2\r" is dropped as unfinished.
            if (!inWriteValue) {
                inCommand_ = false;
                continue;
            }
        }
        command_ += c;
        if (c == '*') {
            inCommand_ = false;
            onCommand(command_);
            // If stop() is under way during the reply, the rest of the bytes are left unparsed.
            if (stopping_) return;
        } else if (command_.size() > kMaxCommand) {
            inCommand_ = false;
        }
    }
}

// Runs on the reader thread. A malformed command gets an empty reply with why "invalid".
// writtenReg and writtenValue are set only when a write is stored.
QByteArray MeterSim::answerFor(const QByteArray& command, QString* why, QString* writtenReg,
                               QString* writtenValue) {
    // command: "S", "R" or "W", the register, for writes "," and the value, "*".
    const QByteArray body = command.mid(2, command.size() - 3);
    const char kind = command.size() > 2 ? command.at(1) : '\0';
    const bool read = kind == 'R' || kind == 'r';
    const bool write = kind == 'W' || kind == 'w';
    const qsizetype comma = body.indexOf(',');
    const QString regText = QString::fromLatin1(write && comma >= 0 ? body.left(comma) : body);
    const QString reg = regText.contains(' ') ? QString() : canonicalRegister(regText);
    // A register containing a blank, a write without a comma and a read with one are all invalid.
    if ((!read && !write) || reg.isEmpty() || (write && comma < 0) || (read && comma >= 0)) {
        *why = QStringLiteral("invalid");
        return {};
    }
    std::lock_guard lock(mutex_);
    // Read precedence is: the log command, error reads, a changing counter, then the stored value.
    if (read && command == kLogCommand) {
        QByteArray out;
        for (const QString& line : logLines_) out += line.toLatin1() + kLineEnd;
        out += kLogEnd;
        return out;
    }
    if (read && errorReads_.contains(reg)) return errorText_ + kLineEnd;
    if (read && changing_.contains(reg))
        return QString::number(changing_[reg]++).toLatin1() + changingTrailing_.toLatin1() + kLineEnd;
    if (read) return wireText(storedValue(reg)) + kLineEnd;
    // A refused write stores nothing and answers the refusal text.
    if (refused_.contains(reg)) return refusal_ + kLineEnd;
    QString value = QString::fromLatin1(body.mid(comma + 1));
    const bool letter = reg.size() == 1 && reg[0] >= QLatin1Char('A') && reg[0] <= QLatin1Char('Z');
    // Trimming applies only to letter registers.
    if (trimTexts_ && letter) value = value.trimmed();
    bool decimal = false;
    const double number = value.toDouble(&decimal);
    if (tenthsRegs_.contains(reg) && decimal && value.contains(QLatin1Char('.')))
        value = QString::number(qRound64(number * 10));
    // The write is echoed as if it were taken, but the register keeps its value and no write hook
    // runs.
    if (keepOwn_.contains(reg)) return wireText(value) + kLineEnd;
    registers_[reg] = value;
    // A new serial setting takes effect once its reply is out: from the next command on the
    // meter listens at that baud rate and parity only.
    if (reg == QLatin1String("149")) {
        // A value serialSetting rejects keeps the old setting. The new setting is checked by
        // onCommand when the next command arrives, so this reply still goes out.
        if (const std::optional<SerialSetting> setting = serialSetting(value)) {
            onlyBaud_ = setting->baud;
            onlyParity_ = setting->parity;
        }
    }
    *writtenReg = reg;
    *writtenValue = value;
    // writeAnswer_ replaces the echo of every stored write.
    if (!writeAnswer_.isEmpty()) return writeAnswer_ + kLineEnd;
    // Line breaks in the echo go back as CR LF instead of BEL.
    if (echoBreaksAsLines_) return wireText(value).replace(kBel, kLineEnd) + kLineEnd;
    return wireText(value) + kLineEnd;
}

void MeterSim::onCommand(const QByteArray& command) {
    // Every complete command gets an Exchange, answered or not.
    Exchange ex;
    ex.command = command;
    ex.atMs = elapsedMs();
    // This is the line's setting when the command arrives, which answerOnlyAt compares against.
    lineSetting(&ex.baud, &ex.parity);

    bool silent = false;
    bool wrongSetting = false;
    {
        std::lock_guard lock(mutex_);
        silent = silent_;
        // onlyBaud_ of 0 and onlyParity_ of Any accept every setting; otherwise a command at
        // another baud or parity goes unanswered with why "setting".
        wrongSetting = (onlyBaud_ != 0 && ex.baud != onlyBaud_) ||
                       (onlyParity_ != LineParity::Any && ex.parity != onlyParity_);
        // Pushing first means commandCount includes commands whose reply is still being sent.
        exchanges_.push_back(ex);  // counted as received at once; settled below
    }
    const size_t slot = [this] {
        std::lock_guard lock(mutex_);
        // The index can go stale if clearTraffic runs in between; record checks for that before
        // using it.
        return exchanges_.size() - 1;
    }();

    QString why;
    QString writtenReg, writtenValue;
    QByteArray reply;
    if (silent)
        why = QStringLiteral("silent");
    else if (wrongSetting)
        why = QStringLiteral("setting");
    else
        reply = answerFor(command, &why, &writtenReg, &writtenValue);

    // Faults that apply to this reply.
    bool drop = false, garble = false;
    QByteArray noiseBefore, noiseInside;
    int pieces = 1, gapMs = 0, delayMs = 0;
    bool joinHold = false;
    QByteArray joinedOut;
    int joinedReplies = 0;
    std::function<void(const QString&, const QString&)> writeHook;
    std::function<void(const Exchange&)> trafficHook;
    {
        std::lock_guard lock(mutex_);
        writeHook = writeHook_;
        trafficHook = trafficHook_;
        // Only existing replies consume rules, so silent, wrong-setting and invalid commands do
        // not count towards a rule's nth.
        if (!reply.isEmpty()) {
            pieces = splitPieces_;
            gapMs = splitGapMs_;
            delayMs = delayMs_;
            for (auto it = rules_.begin(); it != rules_.end();) {
                // A rule with an empty command matches every reply.
                if (!it->command.isEmpty() && it->command != command) {
                    ++it;
                    continue;
                }
                // skip counts down matching replies, so a rule added with nth 3 passes two and
                // applies to the third.
                if (it->skip > 0) {
                    --it->skip;
                    ++it;
                    continue;
                }
                switch (it->fault) {
                    case Fault::Drop:
                        drop = true;
                        break;
                    case Fault::Garble:
                        garble = true;
                        break;
                    case Fault::Split:
                        pieces = it->pieces;
                        gapMs = it->ms;
                        break;
                    case Fault::Delay:
                        delayMs = it->ms;
                        break;
                    case Fault::Noise:
                        (it->inside ? noiseInside : noiseBefore) += it->bytes;
                        break;
                }
                // Each rule applies once and is removed. Several rules can act on one reply, and a
                // later Split or Delay overrides the global settings and the earlier rules.
                it = rules_.erase(it);
            }
        }
    }
    // The write hook runs outside the lock, so it may call back into the simulator.
    if (!writtenReg.isEmpty() && writeHook) writeHook(writtenReg, writtenValue);

    // A dropped reply's write is still stored.
    if (drop) {
        reply.clear();
        why = QStringLiteral("dropped");
    }
    if (garble) {
        // Garbling flips the top bit of every byte but CR and LF, so the reply keeps its line
        // framing.
        for (char& c : reply)
            if (c != '\r' && c != '\n') c = static_cast<char>(c ^ 0x80);
    }
    if (!reply.isEmpty() && !noiseInside.isEmpty())
        reply.insert(std::max<qsizetype>(0, reply.size() - 2) / 2, noiseInside);
    // A dropped reply carries no noise either.
    if (!reply.isEmpty()) reply.prepend(noiseBefore);
    if (!reply.isEmpty()) {
        std::lock_guard lock(mutex_);
        // With joinReplies(n), the first n-1 replies are held and the n-th sends all of them at
        // once.
        if (joinCount_ > 0) {
            joined_ += reply;
            ++joinedHeld_;
            if (--joinCount_ > 0) {
                joinHold = true;
            } else {
                joinedOut = std::exchange(joined_, QByteArray());
                joinedReplies = std::exchange(joinedHeld_, 0);
            }
        }
    }

    // Records how the exchange ended. An answer is recorded before the last of its bytes is
    // written: the program may take the reply and go on at once, and whoever then reads the
    // traffic finds the exchange answered (were the write to fail, the record is corrected).
    const auto record = [&](bool sent) {
        std::lock_guard lock(mutex_);
        // If traffic was cleared meanwhile, the slot is gone or holds another command, and nothing
        // is changed.
        if (slot >= exchanges_.size() || exchanges_[slot].command != command) return ex;
        Exchange& e = exchanges_[slot];
        // record runs twice for a sent reply, just before its last byte and after the write.
        // hadReply stops replyCount_ from counting it twice and lets a failed write take the count
        // back.
        const bool hadReply = e.answered && !e.reply.isEmpty() && !joinHold;
        e.answered = sent || joinHold;
        // A held joined reply is marked answered with its text, although it has not been sent yet.
        e.reply = sent || joinHold ? reply : QByteArray();
        e.why = e.answered ? QString() : (why.isEmpty() ? QStringLiteral("write failed") : why);
        // A joined send counts every reply it carries.
        const int replies = joinedOut.isEmpty() ? 1 : joinedReplies;
        if (sent && !hadReply) replyCount_ += replies;
        if (!sent && hadReply) replyCount_ -= replies;
        return e;
    };
    bool sent = false;
    if (!reply.isEmpty() && !joinHold) {
        // The global or per-rule delay comes before the first byte. If stop() interrupts it, the
        // exchange stays as first recorded.
        if (!sleepMs(delayMs)) return;

        const QByteArray out = joinedOut.isEmpty() ? reply : joinedOut;
        // pieces is clamped to 1..size, with the last piece taking the remainder: 10 bytes in 3
        // pieces go out as 3, 3 and 4.
        pieces = std::clamp<int>(pieces, 1, std::max<int>(1, static_cast<int>(out.size())));
        const qsizetype step = out.size() / pieces;
        sent = true;
        bool overtaken = false;
        // Bytes the program sent after this command before the reply's last piece went out
        // (checked before each piece and, paced, again just before the reply's last byte).
        const auto checkOvertaken = [&] {
            int waiting = 0;
            if (!overtaken &&
                (restOfRead_ > 0 || (::ioctl(master_, FIONREAD, &waiting) == 0 && waiting > 0))) {
                overtaken = true;
                std::lock_guard lock(mutex_);
                ++repliesOvertaken_;
            }
        };
        for (int i = 0; i < pieces && sent; ++i) {
            // The gap comes between pieces only, never before the first.
            if (i > 0 && !sleepMs(gapMs)) return;
            checkOvertaken();
            const qsizetype from = i * step;
            const bool last = i == pieces - 1;
            const qsizetype len = last ? out.size() - from : step;
            if (last)
                sent = writeAll(out.mid(from, len), [&] {
                    checkOvertaken();
                    record(true);
                });
            else
                sent = writeAll(out.mid(from, len));
        }
    }

    // If writeAll failed, the exchange is marked unanswered, with why "write failed" unless a
    // reason was already set.
    const Exchange done = record(sent);
    if (trafficHook) trafficHook(done);
    // Doubled replies and stray lines follow only a reply that went out.
    if (sent) afterReply(reply);
}

void MeterSim::afterReply(const QByteArray& reply) {
    int doubleGap = -1;
    std::vector<Stray> due;
    {
        std::lock_guard lock(mutex_);
        doubleGap = doubleGapMs_;
        for (auto it = strays_.begin(); it != strays_.end();) {
            // Each sent reply lowers every stray's count, and at zero the stray goes out and is
            // removed. So strayLineAfter(2, ...) follows the second reply from then on.
            if (--it->after > 0) {
                ++it;
                continue;
            }
            due.push_back(*it);
            it = strays_.erase(it);
        }
    }
    // A gap of -1 turns doubling off.
    if (doubleGap >= 0) {
        if (!sleepMs(doubleGap)) return;
        writeAll(reply);
    }
    for (const Stray& stray : due) {
        if (!sleepMs(stray.gapMs)) return;
        writeAll(stray.line + kLineEnd);
    }
}

void MeterSim::changeAtEveryRead(const QStringList& regs, const QString& trailing, int first) {
    std::lock_guard lock(mutex_);
    // Setting a register to changing restarts its counter at first, and the trailing text is
    // shared by every changing register.
    for (const QString& r : regs) changing_[canonicalRegister(r)] = first;
    changingTrailing_ = trailing;
}

void MeterSim::strayLineAfter(int nth, const QByteArray& line, int gapMs) {
    std::lock_guard lock(mutex_);
    // nth below 1 becomes 1, which is the next sent reply.
    strays_.push_back({std::max(1, nth), line, std::max(0, gapMs)});
}

void MeterSim::answerTwice(int gapMs) {
    std::lock_guard lock(mutex_);
    // A negative gap turns doubling off.
    doubleGapMs_ = gapMs;
}

void MeterSim::echoReceived(bool on) {
    std::lock_guard lock(mutex_);
    echo_ = on;
}

// Resets only these link faults; clearFaults leaves them untouched.
void MeterSim::clearLinkFaults() {
    std::lock_guard lock(mutex_);
    changing_.clear();
    strays_.clear();
    doubleGapMs_ = -1;
    echo_ = false;
}

void MeterSim::lineSetting(int* baud, LineParity* parity) const {
    *baud = 0;
    *parity = LineParity::None;
    termios tio{};
    // Reads the settings the program set on its end. A closed slave or a failing tcgetattr gives 0
    // and None, and an unlisted speed gives baud 0.
    if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) return;
    *baud = baudOf(::cfgetospeed(&tio));
    // A pseudo-terminal keeps no PARENB; PARODD and the input parity check survive.
    if (tio.c_cflag & PARODD)
        *parity = LineParity::Odd;
    else if (tio.c_iflag & INPCK)
        *parity = LineParity::Even;
}

int MeterSim::lineBaud() const {
    int b;
    LineParity p;
    lineSetting(&b, &p);
    return b;
}

LineParity MeterSim::lineParity() const {
    int b;
    LineParity p;
    lineSetting(&b, &p);
    return p;
}

// --- Behaviour -------------------------------------------------------------------------

void MeterSim::answerOnlyAt(int baud, LineParity parity) {
    std::lock_guard lock(mutex_);
    // Baud 0 and parity Any accept every setting.
    onlyBaud_ = baud;
    onlyParity_ = parity;
}

void MeterSim::setSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void MeterSim::setReplyDelay(int ms) {
    std::lock_guard lock(mutex_);
    // A negative delay becomes 0.
    delayMs_ = std::max(0, ms);
}

void MeterSim::setSplitReplies(int pieces, int gapMs) {
    std::lock_guard lock(mutex_);
    splitPieces_ = std::max(1, pieces);
    splitGapMs_ = std::max(0, gapMs);
}

void MeterSim::dropReply(int nth, const QByteArray& command) {
    std::lock_guard lock(mutex_);
    // nth of 1 or less applies to the next matching reply.
    rules_.push_back({Fault::Drop, command, std::max(0, nth - 1)});
}

void MeterSim::garbleReply(int nth, const QByteArray& command) {
    std::lock_guard lock(mutex_);
    rules_.push_back({Fault::Garble, command, std::max(0, nth - 1)});
}

void MeterSim::splitReply(int pieces, int gapMs, int nth, const QByteArray& command) {
    std::lock_guard lock(mutex_);
    rules_.push_back({Fault::Split, command, std::max(0, nth - 1), std::max(1, pieces), std::max(0, gapMs)});
}

void MeterSim::delayReply(int ms, int nth, const QByteArray& command) {
    std::lock_guard lock(mutex_);
    rules_.push_back({Fault::Delay, command, std::max(0, nth - 1), 1, std::max(0, ms)});
}

void MeterSim::noiseWithReply(const QByteArray& bytes, bool inside, int nth, const QByteArray& command) {
    std::lock_guard lock(mutex_);
    rules_.push_back({Fault::Noise, command, std::max(0, nth - 1), 1, 0, bytes, inside});
}

void MeterSim::refuseWrites(const QStringList& regs, const QByteArray& answer) {
    std::lock_guard lock(mutex_);
    // This replaces the list rather than adding to it; an empty list refuses nothing.
    refused_.clear();
    for (const QString& r : regs) refused_ << canonicalRegister(r);
    refusal_ = answer;
}

void MeterSim::setEchoBreaksAsLines(bool lines) {
    std::lock_guard lock(mutex_);
    echoBreaksAsLines_ = lines;
}

void MeterSim::joinReplies(int count) {
    std::lock_guard lock(mutex_);
    // 0 turns joining off, and any replies already held are discarded.
    joinCount_ = std::max(0, count);
    joined_.clear();
    joinedHeld_ = 0;
}

// Does not touch the registers, traffic, link faults, writeAnswer_, tenths, trimming,
// keepOwnValues or error reads.
void MeterSim::clearFaults() {
    std::lock_guard lock(mutex_);
    onlyBaud_ = 0;
    onlyParity_ = LineParity::Any;
    silent_ = false;
    delayMs_ = 0;
    splitPieces_ = 1;
    splitGapMs_ = 0;
    rules_.clear();
    refused_.clear();
    echoBreaksAsLines_ = false;
    joinCount_ = 0;
    joined_.clear();
    joinedHeld_ = 0;
}

void MeterSim::answerWritesWith(const QByteArray& answer) {
    std::lock_guard lock(mutex_);
    // An empty answer brings back the echo of the written value.
    writeAnswer_ = answer;
}

void MeterSim::keepTenthsAsInteger(const QStringList& regs) {
    std::lock_guard lock(mutex_);
    tenthsRegs_.clear();
    for (const QString& r : regs) tenthsRegs_ << canonicalRegister(r);
}

void MeterSim::trimWrittenTexts(bool trim) {
    std::lock_guard lock(mutex_);
    trimTexts_ = trim;
}

void MeterSim::keepOwnValues(const QStringList& regs) {
    std::lock_guard lock(mutex_);
    keepOwn_.clear();
    for (const QString& r : regs) keepOwn_ << canonicalRegister(r);
}

void MeterSim::answerReadsWith(const QStringList& regs, const QByteArray& text) {
    std::lock_guard lock(mutex_);
    errorReads_.clear();
    // Reads of these registers answer text plus CR LF instead of their value; the list replaces
    // the previous one.
    for (const QString& r : regs) errorReads_ << canonicalRegister(r);
    errorText_ = text;
}

// Replaces any running print thread, and everyMs <= 0 only stops it. The line goes out through
// writeAll, so it is paced and never splits a reply.
void MeterSim::printEvery(int everyMs, const QByteArray& line) {
    stopPrinting();
    if (everyMs <= 0) return;
    {
        std::lock_guard lock(mutex_);
        printLine_ = line + kLineEnd;
    }
    printMs_ = everyMs;
    printThread_ = std::thread([this] {
        for (;;) {
            {
                std::unique_lock lock(sleepMutex_);
                const int ms = printMs_;
                // wait_for returns true when stop() or stopPrinting woke it, which ends the
                // thread. A timeout returns false, which is the time to print.
                if (ms <= 0 || sleepCv_.wait_for(lock, std::chrono::milliseconds(ms),
                                                 [this] { return stopping_.load() || printMs_ <= 0; }))
                    break;
            }
            QByteArray out;
            {
                std::lock_guard lock(mutex_);
                out = printLine_;
            }
            // writeAll fails during stop(), which ends the thread.
            if (!writeAll(out)) break;
            ++printed_;
        }
    });
}

void MeterSim::stopPrinting() {
    {
        std::lock_guard lock(sleepMutex_);
        // printMs_ is cleared under sleepMutex_ so the print thread's predicate sees it at the
        // notification.
        printMs_ = 0;
    }
    sleepCv_.notify_all();
    if (printThread_.joinable()) printThread_.join();
}

int MeterSim::printedLines() const {
    return printed_;
}

void MeterSim::setWriteHook(std::function<void(const QString&, const QString&)> hook) {
    std::lock_guard lock(mutex_);
    writeHook_ = std::move(hook);
}

void MeterSim::setTrafficHook(std::function<void(const Exchange&)> hook) {
    std::lock_guard lock(mutex_);
    trafficHook_ = std::move(hook);
}

void MeterSim::sendRaw(const QByteArray& bytes) {
    if (!running_) throw failure("the simulator is not running");
    // The bytes go out unchanged and paced, from the caller's thread, and writeMutex_ keeps them
    // from splitting a reply.
    writeAll(bytes);
}

// --- Traffic ---------------------------------------------------------------------------

std::vector<Exchange> MeterSim::exchanges() const {
    std::lock_guard lock(mutex_);
    return exchanges_;
}

QList<QByteArray> MeterSim::commands() const {
    std::lock_guard lock(mutex_);
    QList<QByteArray> out;
    for (const Exchange& e : exchanges_) out << e.command;
    return out;
}

QList<QByteArray> MeterSim::replies() const {
    std::lock_guard lock(mutex_);
    QList<QByteArray> out;
    for (const Exchange& e : exchanges_)
        if (e.answered) out << e.reply;
    return out;
}

int MeterSim::commandCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(exchanges_.size());
}

int MeterSim::replyCount() const {
    std::lock_guard lock(mutex_);
    return replyCount_;
}

int MeterSim::resyncCount() const {
    std::lock_guard lock(mutex_);
    return resyncCount_;
}

int MeterSim::repliesOvertaken() const {
    std::lock_guard lock(mutex_);
    return repliesOvertaken_;
}

QByteArray MeterSim::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// Clears the history and counters only; registers, faults and the parser's half-read command stay.
void MeterSim::clearTraffic() {
    std::lock_guard lock(mutex_);
    exchanges_.clear();
    replyCount_ = 0;
    resyncCount_ = 0;
    repliesOvertaken_ = 0;
    received_.clear();
}

bool MeterSim::waitForCommands(int n, int timeoutMs) const {
    return waitUntil([&] { return commandCount() >= n; }, timeoutMs);
}

bool MeterSim::waitForReplies(int n, int timeoutMs) const {
    return waitUntil([&] { return replyCount() >= n; }, timeoutMs);
}

// Returns as soon as cond holds, and cond is checked at least once even with a timeout of 0.
bool MeterSim::waitUntil(const std::function<bool()>& cond, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Between checks the thread sleeps in the event loop, woken by the next event (a reply on
    // the port, a timer) or by this tick at the latest, as the program itself would: a fixed
    // sleep per check would add its length to every exchange.
    std::unique_ptr<QTimer> tick;
    if (QCoreApplication::instance()) {
        tick = std::make_unique<QTimer>();
        tick->setTimerType(Qt::PreciseTimer);
        // The 1 ms timer bounds each WaitForMoreEvents wait.
        tick->start(1);
    }
    for (;;) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (cond()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (tick)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        else
            QThread::usleep(500);
    }
}

double MeterSim::slowness() {
    double load = 0;
    QFile file(QStringLiteral("/proc/loadavg"));
    if (file.open(QIODevice::ReadOnly)) load = file.readLine().split(' ').value(0).toDouble();
    const double perCore = load / std::max(1u, std::thread::hardware_concurrency());
    // The factor is the load average per core, never below 1: a load of 8 on 4 cores gives 2.
    // AddressSanitizer triples it, giving 6.
    double factor = std::max(1.0, perCore);
#if defined(__SANITIZE_ADDRESS__)
    factor *= 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    factor *= 3;
#endif
#endif
    return factor;
}

// Keeps waiting while the program keeps sending: a window of stallMs times slowness restarts
// whenever a command arrives. It returns cond() once a whole window passes with no new command.
// For example, stallMs 500 at slowness 2 gives up after 1 s of silence.
bool MeterSim::waitWhileTalking(const std::function<bool()>& cond, int stallMs) const {
    for (;;) {
        const int seen = commandCount();
        const int limit = int(stallMs * slowness());
        // Waking on a new command rather than on cond starts the next window.
        if (waitUntil([&] { return cond() || commandCount() != seen; }, limit) && cond()) return true;
        if (commandCount() == seen) return cond();
    }
}

void MeterSim::pump(int ms) {
    // Runs the event loop for ms, with a condition that never holds.
    waitUntil([] { return false; }, ms);
}

}  // namespace metersim
