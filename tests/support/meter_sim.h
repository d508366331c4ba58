#pragma once
// A meter on a pseudo-terminal, for the tests and for developers (the meter-sim program).
//
// The simulator opens a pseudo-terminal pair and answers on the master side what the
// program under test writes to the slave device (devicePath()), exactly as the meter does:
//   "SR<reg>*"          read: the register's value, then CR LF (an unset register gives "0")
//   "SW<reg>,<value>*"  write: stores the value and answers it, then CR LF; a write of
//                       register 149 (the serial port) switches the meter to its baud rate
//                       and parity after the reply, as answerOnlyAt() does
//   "SR727*"            log dump: every log line, each ended by CR LF, then the end line
//                       "End Of Log Data" + LF, itself ended by CR LF (bytes
//                       "End Of Log Data\n\r\n"), so that the packet text the host
//                       receives is "End Of Log Data\n"
// <reg> is a decimal number or one capital letter A to X (a text register). Commands carry
// no line end. Line breaks inside a value (CR LF, LF CR, LF or CR) go out as one BEL each.
// Bytes before an "S" (the resynchronising bytes ESC LF CR, noise) are skipped; an ESC,
// or a CR or LF anywhere but in the value of a write, abandons a command half received.
//
// The simulator reads the master side on a thread of its own, so it answers while the
// test's thread runs the Qt event loop for the program under test. Every public member is
// thread-safe. Faults for the tests: answer only at one baud rate and parity (read from the
// terminal's settings when a command completes), stay silent, drop, delay, split, garble
// or join replies. Traffic is recorded for assertions; the wait helpers pump the Qt event
// loop while they wait.
//
// By default every reply goes to the pseudo-terminal in one write and the program receives
// it at once. Paced (paceAtLineSpeed(), or the environment variable CORVANE_SIM_PACE), the
// simulator sends its bytes as a meter on a real line does: one byte each byte time, 10 bits
// at 8N1 and 11 with a parity bit (about 1.04 ms a byte at 9600 baud).
//
// Register map files: see tests/support/maps/README.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace metersim {

// Parity as the simulator sees it on the line. Even parity is told from none by the
// input parity check that the program's serial port sets together with parity.
enum class LineParity { Any = -1, None = 0, Odd = 1, Even = 2 };

// The baud rate and parity a value of register 149 (the serial port) sets the meter to, if
// it is one (parity index * 16 + baud index, the indexes of 300 ... 38400 and None, Odd,
// Even). Once such a value is written, the meter answers only at that setting.
struct SerialSetting {
    int baud = 0;
    LineParity parity = LineParity::None;
};
std::optional<SerialSetting> serialSetting(const QString& value);

// One complete command and what became of it.
struct Exchange {
    QByteArray command;  // as received, "*" included: "SR153*"
    QByteArray reply;    // the bytes sent for it (empty when not answered)
    bool answered = false;
    QString why;   // when not answered: "silent", "setting", "dropped", "invalid"
    int baud = 0;  // the line's setting when the command completed (0 unknown)
    LineParity parity = LineParity::None;
    qint64 atMs = 0;  // milliseconds since start()
};

class MeterSim {
  public:
    // Both read CORVANE_SIM_PACE: a baud rate to pace at, or "line" (or -1) for the line's own
    // baud rate; unset, empty or 0 leaves the simulator unpaced (see paceAtLineSpeed()).
    MeterSim();
    // Starts at once with the given register map (throws std::runtime_error on failure).
    explicit MeterSim(const QString& mapFile);
    ~MeterSim();
    MeterSim(const MeterSim&) = delete;
    MeterSim& operator=(const MeterSim&) = delete;

    // --- Register map ---------------------------------------------------------------
    // Lines "<reg>=<value>" and "log=<line>"; "\n" in a value is a line break, "\\" a
    // backslash; "#" starts a comment line. Registers and log lines add to what is there.
    // Throws std::runtime_error when the file cannot be read or a line is not understood.
    void loadMap(const QString& path);
    void loadMapText(const QString& text);
    void setRegister(const QString& reg, const QString& value);
    void setRegister(int reg, const QString& value) { setRegister(QString::number(reg), value); }
    // The stored value ("0" for an unset register, as the meter answers).
    QString registerValue(const QString& reg) const;
    QString registerValue(int reg) const { return registerValue(QString::number(reg)); }
    bool hasRegister(const QString& reg) const;
    void clearRegisters();  // the awkward fill below ends with it
    // Every register, in the map or not, except the model and version (153, 154) holds an
    // awkward value drawn from the seed until it is written: see awkwardValue().
    void fillAwkward(uint32_t seed);
    // The awkward value the seed gives a register: a decimal ("12.5"), a negative, a number
    // beyond 65535, an empty value, letters, blanks around digits, digits with a trailing
    // character ("147C") or a long run of digits. The same seed and register always give
    // the same value.
    static QString awkwardValue(uint32_t seed, const QString& reg);
    void setLogLines(const QStringList& lines);
    QStringList logLines() const;

    // --- Life -------------------------------------------------------------------------
    // Opens the pseudo-terminal and starts answering; throws std::runtime_error.
    void start();
    void stop();
    bool running() const { return running_; }
    // The device the program under test opens: a link to the slave that is this
    // simulator's own and goes away when it stops.
    QString devicePath() const;
    // The slave device itself ("/dev/pts/5"), for a person at a terminal.
    QString ptyPath() const;

    // --- Behaviour --------------------------------------------------------------------
    // Answers only while the line is at this baud rate (0: any) and parity (Any: any);
    // commands at another setting are received and recorded but not answered.
    void answerOnlyAt(int baud, LineParity parity = LineParity::Any);
    void setSilent(bool silent);
    void setReplyDelay(int ms);                   // every reply waits this long
    void setSplitReplies(int pieces, int gapMs);  // every reply in pieces (1: whole)
    // Faults for single replies. `nth` counts the answerable commands received from now
    // on that match `command` (empty: any command; else the full command, "SR153*").
    void dropReply(int nth = 1, const QByteArray& command = {});
    void garbleReply(int nth = 1, const QByteArray& command = {});  // text bytes get bit 7 flipped
    void splitReply(int pieces, int gapMs = 20, int nth = 1, const QByteArray& command = {});
    void delayReply(int ms, int nth = 1, const QByteArray& command = {});
    // Noise on the line: `bytes` go out with the nth matching reply, before it (inside false)
    // or in the middle of it (inside true). Bytes with a CR LF among them make a line of
    // their own; without, they are glued to the reply.
    void noiseWithReply(const QByteArray& bytes, bool inside, int nth = 1, const QByteArray& command = {});
    // Writes to these registers are refused: the value is not stored and `answer` (ended
    // by CR LF) is the reply. An empty list refuses nothing.
    void refuseWrites(const QStringList& regs, const QByteArray& answer = "?");
    // A write's value is echoed with each line break as CR LF, one reply line for each of its
    // lines, in place of one BEL for each break.
    void setEchoBreaksAsLines(bool lines);
    // The next `count` replies are held and go out together in one write, when the last
    // of them is ready (the program then receives them in one read).
    void joinReplies(int count);
    void clearFaults();  // all of the above back to a plain meter that answers at any setting

    // --- Meters of other kinds (clearFaults() leaves them as they are) -----------------
    // Every write the meter stores is answered with this line ("OK") in place of the value
    // written; empty: the value written, as a plain meter answers.
    void answerWritesWith(const QByteArray& answer);
    // These registers keep tenths as an integer: a written value with decimals is stored,
    // answered and read back as tenths ("SW754,12.5" -> "125"); an integer is kept as it is.
    void keepTenthsAsInteger(const QStringList& regs);
    // Texts written to the letter registers are stored and answered without the blanks
    // around them ("SWL,  NAME" -> "NAME").
    void trimWrittenTexts(bool trim);
    // These registers keep their own value: a write is answered with the value written, as
    // if stored, but the register holds what it held.
    void keepOwnValues(const QStringList& regs);
    // Reads of these registers are answered with `text` in place of their value.
    void answerReadsWith(const QStringList& regs, const QByteArray& text);
    // Print mode: `line` (ended by CR LF) goes out unasked every `everyMs`, beside the
    // answers; 0 ends print mode. printedLines() counts the lines sent so.
    void printEvery(int everyMs, const QByteArray& line = "  123.4");
    int printedLines() const;
    // A link that carries more than one line per command (cleared by clearLinkFaults()):
    // Each read of these registers answers a new number with the trailing character:
    // "1001C", "1002C", ... (counted for each register from `first`).
    void changeAtEveryRead(const QStringList& regs, const QString& trailing = QStringLiteral("C"),
                           int first = 1001);
    // After the nth reply from now (every reply counts), `gapMs` later, the line `line` + CR LF
    // goes out unasked: it arrives after the program wrote its next command.
    void strayLineAfter(int nth, const QByteArray& line, int gapMs);
    // Every reply goes out a second time, `gapMs` after the first (-1: not doubled).
    void answerTwice(int gapMs);
    // Every byte received is sent back at once, before any answer (a two-wire adapter that
    // hears its own transmission).
    void echoReceived(bool on);
    void clearLinkFaults();

    // Called on the simulator's thread after each stored write (register, value).
    void setWriteHook(std::function<void(const QString& reg, const QString& value)> hook);
    // Called on the simulator's thread after each complete command is settled.
    void setTrafficHook(std::function<void(const Exchange&)> hook);

    // Writes bytes to the program as they are (unsolicited data, noise): in one write, or at
    // the line's speed when pacing is on.
    void sendRaw(const QByteArray& bytes);

    // --- Pacing -----------------------------------------------------------------------
    // Every byte the simulator sends (replies, their doubled copies, stray and printed lines,
    // noise, the log dump, sendRaw(), echoed bytes) goes out at this baud rate's speed, byte
    // after byte: byte i of a write is handed to the program one byte time after byte i - 1,
    // its last bit's time on the wire. 0 (the default): each write at once. kLineBaud: at the
    // baud rate the program has set the line to, read at each write. A byte takes 10 bits,
    // 11 when the line has a parity bit. Each write (a reply, a line) holds the line until its
    // last byte is out, so writers on other threads never put bytes inside it; the gap of a
    // split reply's next piece, a doubled answer or a stray line counts from the last byte
    // sent before it.
    static constexpr int kLineBaud = -1;
    void paceAtLineSpeed(int baud);
    int pacing() const { return pace_; }
    // The time one byte takes on the wire at the pacing now, in nanoseconds (0: unpaced).
    qint64 byteTimeNs() const;

    // The line's setting now, as the program under test has set the terminal.
    int lineBaud() const;
    LineParity lineParity() const;

    // --- Traffic ----------------------------------------------------------------------
    std::vector<Exchange> exchanges() const;
    QList<QByteArray> commands() const;  // every complete command, in order
    QList<QByteArray> replies() const;   // every reply sent, in order
    int commandCount() const;
    int replyCount() const;
    int resyncCount() const;  // ESC LF CR sequences received
    // Replies the program did not wait for: replies before whose last piece the program had
    // already sent more bytes (the next command, written before this reply was out). On a
    // line where one command waits for its reply this stays 0 unless the program resent or
    // resynchronised after a reply timeout.
    int repliesOvertaken() const;
    QByteArray received() const;  // every byte received, noise included
    void clearTraffic();

    // Wait until so many commands were received / replies sent since the last
    // clearTraffic(), pumping the Qt event loop meanwhile. False on timeout.
    bool waitForCommands(int n, int timeoutMs = 30000) const;
    bool waitForReplies(int n, int timeoutMs = 30000) const;
    // Pumps the Qt event loop (when there is one) until cond() holds or the time is up.
    static bool waitUntil(const std::function<bool()>& cond, int timeoutMs);
    // How many times slower than on an idle machine the program may run now: the load per
    // processor (at least 1), three times over in a build with the sanitizers.
    static double slowness();
    // Pumps until cond() holds, for as long as the meter keeps receiving commands: false only
    // when no command came for `stallMs` (times slowness()).
    bool waitWhileTalking(const std::function<bool()>& cond, int stallMs = 20000) const;
    // Pumps the Qt event loop for the given time.
    static void pump(int ms);

  private:
    enum class Fault { Drop, Garble, Split, Delay, Noise };
    struct Rule {
        Fault fault;
        QByteArray command;
        int skip;
        int pieces = 1;
        int ms = 0;
        QByteArray bytes = {};
        bool inside = false;
    };

    void run();
    void onBytes(const QByteArray& bytes);
    void onCommand(const QByteArray& command);
    void afterReply(const QByteArray& reply);  // the link faults that follow a reply
    QByteArray answerFor(const QByteArray& command, QString* why, QString* writtenReg, QString* writtenValue);
    // Writes the bytes, paced when pacing is on; beforeLast runs just before the write that
    // holds the last byte (under the write lock), when nothing the program sees is complete.
    bool writeAll(const QByteArray& bytes, const std::function<void()>& beforeLast = {});
    bool sleepUntil(std::chrono::steady_clock::time_point when);  // false when stopping
    bool sleepMs(int ms);                                         // false when stopping
    void lineSetting(int* baud, LineParity* parity) const;
    qint64 elapsedMs() const;
    static QString canonicalRegister(const QString& reg);
    QString storedValue(const QString& reg) const;  // under mutex_

    mutable std::mutex mutex_;
    QMap<QString, QString> registers_;
    bool awkward_ = false;
    uint32_t awkwardSeed_ = 0;
    QStringList logLines_;
    int onlyBaud_ = 0;
    LineParity onlyParity_ = LineParity::Any;
    bool silent_ = false;
    int delayMs_ = 0;
    int splitPieces_ = 1;
    int splitGapMs_ = 0;
    std::vector<Rule> rules_;
    QStringList refused_;
    QByteArray refusal_;
    bool echoBreaksAsLines_ = false;
    int joinCount_ = 0;
    QByteArray joined_;
    int joinedHeld_ = 0;
    QByteArray writeAnswer_;
    QStringList tenthsRegs_;
    bool trimTexts_ = false;
    QStringList keepOwn_;
    QStringList errorReads_;
    QByteArray errorText_;
    std::atomic<int> printMs_{0};
    QByteArray printLine_;
    std::atomic<int> printed_{0};
    std::thread printThread_;
    void stopPrinting();
    std::function<void(const QString&, const QString&)> writeHook_;
    std::function<void(const Exchange&)> trafficHook_;
    std::vector<Exchange> exchanges_;
    int replyCount_ = 0;
    int resyncCount_ = 0;
    int repliesOvertaken_ = 0;
    qsizetype restOfRead_ = 0;  // bytes of the current read after the command being answered
    // Link faults (under mutex_).
    QMap<QString, int> changing_;  // register -> number of its next read
    QString changingTrailing_;
    struct Stray {
        int after;  // replies still to go before it
        QByteArray line;
        int gapMs;
    };
    std::vector<Stray> strays_;
    int doubleGapMs_ = -1;
    bool echo_ = false;
    QByteArray received_;

    // Reader state (simulator thread only).
    QByteArray command_;
    bool inCommand_ = false;
    QByteArray lastThree_;

    std::atomic<int> pace_{0};
    std::mutex writeMutex_;
    std::mutex sleepMutex_;
    std::condition_variable sleepCv_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    int master_ = -1;
    int slave_ = -1;
    int wakePipe_[2] = {-1, -1};
    QString path_;
    QString ptyPath_;
    qint64 startNs_ = 0;
};

}  // namespace metersim
