#pragma once
// The serial link to the meter: one command in flight, its reply timeout, the resends and
// resynchronising bytes, the hunt for the meter's baud rate and parity, and every rule that
// keeps one answer for one command on a real line (line_alignment.h, answer_proof.h,
// print_mode.h, write_check.h). The main window owns the port and the plug-in; it talks to
// the link through this class and hears from it through LinkOwner.
//
// The link is in one state at a time (LinkState); whether the next command may go follows
// from it. What the queue is for at the moment (identifying the meter, holding the window's
// commands aside while a reopened port's meter is identified) is kept beside it.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "host/answer_proof.h"
#include "host/line_alignment.h"
#include "host/print_mode.h"
#include "host/reply_fit.h"
#include "host/write_check.h"
#include "platform/comport.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/stringlist.h"

namespace host {

enum class LinkState {
    Closed,           // the port is closed, or the window is taking the link down: nothing goes
    Idle,             // nothing in flight: the next command may go
    InFlight,         // a command is on the wire and its answer is awaited
    Resynchronising,  // the resynchronising bytes went, after a reply timeout
    Settling,         // the second answer to a resent command is waited out
    QuietGap,         // the line must be quiet after an answer before the next command goes
    Hunting,          // a baud rate and parity are being tried
    AskingUser,       // the meter cannot be reached and the user is asked what to do
    LogDump,          // the meter sends its log; its lines are the dump's own
};

const char* linkStateName(LinkState state);

// What the link needs of the window that owns it.
class LinkOwner {
  public:
    virtual ~LinkOwner() = default;
    // A proven answer for the plug-in: "<index>*<answer>" for a read, a log line "759*...".
    virtual void linkReceived(const QString& line) = 0;
    // The meter answered the write `command`, and the answer was proven.
    virtual void linkWriteAnswered(const QString& command) = 0;
    // `command` went on the wire with `waiting` commands in the queue, itself included.
    virtual void linkSent(const QString& command, int waiting) = 0;
    // The queue ran dry: the window's controls are free again.
    virtual void linkDone() = 0;
    // Putting a command on the wire failed (`reason` from the port): the program ends.
    virtual void linkSendFailed(const QString& reason) = 0;
    // A resend found the port gone, or the port could not be opened for the next command:
    // reported, and the window closes. Everything waiting has been dropped already.
    virtual void linkPortFailed() = 0;
    // What the hunt tries now, for the status bar.
    virtual void linkStatus(const QString& text) = 0;
    // The user chose Retry after the meter was lost: true when the window identified the
    // meter again itself (a plug-in is up), false when the hunt goes on.
    virtual bool linkRetryIdentifies() = 0;
    // The user gave up the link (Yes: the program ends; No: the port closes).
    virtual void linkGivenUp(platform::Answer answer) = 0;
};

namespace link_detail {

// The command in flight, as far as the link has judged its answers.
struct InFlight {
    bool resent = false;             // put on the wire again by the reply timeout or an odd answer
    int sends = 0;                   // times put on the wire
    int linesJudged = 0;             // lines judged as its answer
    int echoLines = 0;               // lines of a written value's echo over several lines so far
    bool check = false;              // the command is the alignment check
    std::optional<QString> oddLine;  // the last line that could not be its answer
};
// An identification under way.
struct Identification {
    bool modelAnswered = false;
    QStringList answers;   // model, version, model, version
    bool printed = false;  // print mode was recognised meanwhile
};

}  // namespace link_detail

class SerialLink {
  public:
    static constexpr int kReplyTimeout = 200;
    static constexpr int kReplyTimeoutAfterDisconnect = 100;
    static constexpr int kLogDumpSilence = 10000;
    // Times the identification asks before it gives up on answers that disagree.
    static constexpr int kIdentifyRounds = 6;
    // Sendings of one command before its latest odd answer is taken.
    static constexpr int kMostSends = 6;
    // Retries of a command in flight before the hunt moves on: resend and resynchronise in
    // turn, counted down by the reply timeout.
    static constexpr int kRetrySteps = 5;
    // A line that keeps coming restarts the settle wait, up to this many waits in all.
    static constexpr int kMostSettleWaits = 4;

    // `replyTimer` is the window's reply timer: its timeout calls timeOut().
    SerialLink(LinkOwner& owner, platform::ComPort& port, platform::DataPacket& packet,
               platform::Timer& replyTimer);
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    LinkState state() const { return state_; }
    // The link may put the next command on the wire.
    bool maySend() const { return state_ == LinkState::Idle && !printWatch_.active(); }
    bool printing() const { return printWatch_.active(); }
    bool identifying() const { return ident_.has_value(); }
    bool holdingCommands() const { return held_.has_value(); }
    bool settling() const { return state_ == LinkState::Settling || state_ == LinkState::QuietGap; }

    // The commands waiting, the head in flight.
    platform::StringList& queue() { return queue_; }
    const platform::StringList& queue() const { return queue_; }
    // What the window has queued (and held aside) that is not yet done.
    int backlog() const;
    // The link's own commands (checks, what goes again) at the head of the queue.
    int ownQueued() const { return linkQueued_; }
    // What went on the wire last (a command, or the resynchronising bytes).
    const QString& lastCommand() const { return lastCommand_; }
    // Retry steps left for the command in flight; 0 when the next timeout moves the hunt on.
    int retriesLeft() const { return retriesLeft_; }
    // The next hunt step starts again from 38400 baud, no parity.
    bool huntsFromTop() const { return huntFromTop_; }
    // The model text the link checks its alignment with (the identified meter's).
    const QString& meterModel() const { return model_; }
    int pendingBaud() const { return pendingBaud_; }
    unsigned char pendingParity() const { return pendingParity_; }
    const RegisterKinds& registerKinds() const { return registerKinds_; }
    const LineAlignment& alignment() const { return alignment_; }

    // The window queues a command: dropped for a meter the window was not made for, and for a
    // write of a value the register cannot hold or the meter printed; held aside while a
    // reopened port's meter is identified.
    void add(const QString& command);
    // The window's pending serial setting, which goes on the port once the meter answered the
    // write queued last.
    void setPendingBaud(int baud);
    void setPendingParity(unsigned char parity);
    void setTextRegisters(const QString& registers);
    // No plug-in says which registers hold text.
    void resetRegisterKinds() { registerKinds_ = RegisterKinds(); }
    // The meter on the port is not one the window serves: nothing the window asks for goes.
    void setForeignMeter(bool foreign) { foreignMeter_ = foreign; }
    bool foreignMeter() const { return foreignMeter_; }

    // The port opened (or is open and the window takes the link up again): commands go.
    void open();
    // The user closes the port: nothing is in flight, print mode and a foreign meter are
    // forgotten, and what was answered but not yet proven waits again at the head of the queue.
    void portClosing();
    // The port closes, or the window takes the link down: nothing goes; the timers stop.
    // What was answered but not yet proven waits again at the head of the queue.
    void close();
    // The window's plug-in goes: nothing goes meanwhile, and whatever it had queued, held or
    // was owed goes with it; open() takes the link up again with nothing in flight.
    void takeDown();
    // A freshly opened port has nothing in flight: every rule starts afresh.
    void restart();
    // The window's plug-in went: whatever it had queued, held or was owed goes with it.
    void dropWaiting();
    // The reply timer, the log dump's limit and any settle wait stop.
    void stopTimers();
    // The reply timer and the log dump's limit stop; a settle wait runs on.
    void stopReplyTimers();
    // Nothing is in flight any more (an upload or a new plug-in starts); a second answer to a
    // resent command is still waited out.
    void freeUnlessSettling();
    // Every command but the one in flight is dropped (a Download stopped); a pending serial
    // setting goes with its write.
    void dropAllButInFlight();
    // The reply timeout for what the meter is busy with.
    void setReplyTimeout(int ms);

    // Identifies the meter on the port: model and version asked twice through the queue,
    // retries and hunt, taken only when both askings agree. Waits while the window keeps
    // running. Returns {model, version}, or none (the port closed, the program ends, the
    // answers never agreed).
    std::optional<std::pair<QString, QString>> identify();
    // Lines go to the window's plug-in from now on (a plug-in is up without identifying).
    void forwardLines() { route_ = Route::Forward; }
    // The commands waiting are held aside (a reopened port's meter is identified first); the
    // window's new commands join them. releaseHeld() hands them back and ends the holding.
    void holdWaiting();
    QStringList releaseHeld();
    // Puts `commands` in the queue as the window's, without sending anything.
    void requeue(const QStringList& commands);
    // Moves the pending serial setting aside while writes are held, and back.
    std::pair<int, unsigned char> takePending();
    void restorePending(std::pair<int, unsigned char> pending);

    // A line came from the meter.
    void lineCame(const QString& line);
    // The reply timer ran out.
    void timeOut();
    // The next command goes, when the link may send.
    void sendNext();

  private:
    static inline const QString kLogDump = QStringLiteral("SR727*");
    static inline const QString kLogEnd = QStringLiteral("End Of Log Data\n");
    static inline const QString kResync = QStringLiteral("\x1b\n\r");
    static inline const QString kModelRead = QStringLiteral("SR153*");
    static inline const QString kVersionRead = QStringLiteral("SR154*");

    enum class Route { Identify, Forward };
    using InFlight = link_detail::InFlight;
    using Identification = link_detail::Identification;

    void identifyLine(const QString& line);
    void forwardLine(const QString& line);
    bool waitForQueue();
    void putOnWire(const QString& text);
    void idle();
    void logDumpSilent();
    void settled();
    void settleIfResent();
    void stopSettling();
    bool takeReply(const QString& data);
    bool oddAnswer(const QString& head, const QString& data);
    bool othersAnswer(const QString& command, const QString& answer) const;
    bool printModeLine(const QString& data);
    void hunt();
    void meterLost();
    bool serialChangeWaits(int from) const;
    void applyPendingSetting();
    // Keeping one answer for one command (link_alignment.cpp).
    bool freshLine(QString* line);
    void printModeRecognised();
    void quietGapIfCareful(const QString& answered);
    void startQuietGap(int ms);
    bool dropWhileSettling(const QString& line);
    bool quietGapEnded();
    bool lateCopyOfModel(const QString& data);
    void insertQuietly(int at, const QStringList& commands);
    void insertCheckIfDue();
    bool checkAnswered(const QString& answered, const QString& data);
    void deliverProven(const std::vector<AnswerProof::Held>& proven);
    void readAgainSuspect();
    void tellWritesWhenDone();
    void removeHead();

    LinkOwner& owner_;
    // What the link posts to the event loop dies with it.
    QObject context_;
    platform::ComPort& port_;
    platform::DataPacket& packet_;
    platform::Timer& replyTimer_;
    platform::StringList queue_;
    std::unique_ptr<platform::Timer> logDumpTimer_;
    // Holds the next command back after an answer (the second answer of a resent command, the
    // quiet gap). It runs on the clock even where a test stretches the layer's timers to step
    // the timeouts by hand (never longer than the reply timeout itself).
    QTimer settleTimer_;
    QElapsedTimer settleStarted_;

    LinkState state_ = LinkState::Closed;
    Route route_ = Route::Identify;
    InFlight inFlight_;
    QString lastCommand_;
    int retriesLeft_ = 0;
    bool huntFromTop_ = true;
    std::optional<Identification> ident_;
    std::optional<QStringList> held_;
    bool foreignMeter_ = false;
    QString model_;

    RegisterKinds registerKinds_;
    LineAlignment alignment_;
    AnswerProof proof_;
    WriteCheck writeCheck_;
    PrintModeWatch printWatch_;
    int linkQueued_ = 0;
    // Lines that could not be their command's answer since the last good check, by command.
    QHash<QString, QStringList> oddAnswers_;
    int pendingBaud_ = 0;
    unsigned char pendingParity_ = 0;
    // The command queued last when the pending baud rate was set: the write that changes the
    // meter's setting.
    QString pendingWrite_;
};

}  // namespace host
