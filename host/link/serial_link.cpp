#include "host/link/serial_link.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <utility>

#include "host/command.h"
#include "platform/application.h"
#include "platform/errors.h"

namespace host {

const char* linkStateName(LinkState state) {
    switch (state) {
        case LinkState::Closed:
            return "closed";
        case LinkState::Idle:
            return "idle";
        case LinkState::InFlight:
            return "in flight";
        case LinkState::Resynchronising:
            return "resynchronising";
        case LinkState::Settling:
            return "settling";
        case LinkState::QuietGap:
            return "quiet gap";
        case LinkState::Hunting:
            return "hunting";
        case LinkState::AskingUser:
            return "asking the user";
        case LinkState::LogDump:
            return "log dump";
    }
    return "?";
}

SerialLink::SerialLink(LinkOwner& owner, platform::ComPort& port, platform::DataPacket& packet,
                       platform::Timer& replyTimer)
    : owner_(owner), port_(port), packet_(packet), replyTimer_(replyTimer) {
    queue_.OnChange = [this](platform::StringList*) {
        if (state_ != LinkState::Closed) sendNext();
    };
    packet_.OnString = [this](platform::DataPacket*, const QString& line) { lineCame(line); };
    replyTimer_.setInterval(kReplyTimeout);

    logDumpTimer_ = std::make_unique<platform::Timer>();
    logDumpTimer_->setEnabled(false);
    logDumpTimer_->setInterval(kLogDumpSilence);
    logDumpTimer_->OnTimer = [this](platform::Component*) { logDumpSilent(); };

    settleTimer_.setSingleShot(true);
    QObject::connect(&settleTimer_, &QTimer::timeout, &context_,
                     [this] { platform::guarded([this] { settled(); }); });
    // While the meter prints nothing is in flight: the head goes again once it is quiet.
    printWatch_.onRecognised = [this] { printModeRecognised(); };
    printWatch_.onQuiet = [this] {
        if (state_ == LinkState::Closed) return;
        idle();
        if (port_.isOpen()) sendNext();
    };
    printWatch_.onGiveUp = [this](platform::Answer answer) { owner_.linkGivenUp(answer); };
}

SerialLink::~SerialLink() {
    stopTimers();
    queue_.OnChange = nullptr;
    packet_.OnString = nullptr;
}

// ---------------------------------------------------------------------------------------
// The window's side

int SerialLink::backlog() const {
    return queue_.Count() + (held_ ? int(held_->size()) : 0);
}

void SerialLink::add(const QString& command) {
    // A meter the window was not made for gets nothing from it, reads included: their
    // replies would show another meter's values in the window.
    if (foreignMeter_) return;
    // A value that is no value of its register, or text the meter printed, is never written.
    if (!writeCheck_.maySend(command, registerKinds_)) return;
    // While the meter on a reopened port is identified, the window's commands wait behind
    // the ones held from before.
    if (held_)
        *held_ << command;
    else
        queue_.Add(command);
}

void SerialLink::setPendingBaud(int baud) {
    // A write the window cannot send to this meter was dropped, and its setting with it.
    if (foreignMeter_) return;
    pendingBaud_ = baud;
    if (held_ && !held_->isEmpty())
        pendingWrite_ = held_->last();
    else
        pendingWrite_ = queue_.IsEmpty() ? QString() : queue_.list().last();
}

void SerialLink::setPendingParity(unsigned char parity) {
    if (foreignMeter_) return;
    pendingParity_ = parity;
}

void SerialLink::setTextRegisters(const QString& registers) {
    registerKinds_.setTextRegisters(registers);
}

void SerialLink::open() {
    if (state_ == LinkState::Closed) state_ = LinkState::Idle;
}

void SerialLink::close() {
    if (state_ == LinkState::Closed) return;
    stopSettling();
    state_ = LinkState::Closed;
}

void SerialLink::takeDown() {
    close();
    dropWaiting();
    foreignMeter_ = false;
    stopTimers();
}

void SerialLink::stopTimers() {
    stopReplyTimers();
    stopSettling();
}

void SerialLink::stopReplyTimers() {
    replyTimer_.setEnabled(false);
    if (logDumpTimer_) logDumpTimer_->setEnabled(false);
}

void SerialLink::restart() {
    stopSettling();
    alignment_.reset();
    // What was answered but not yet proven when the port closed waits at the head already.
    insertQuietly(0, proof_.askAgain());
    oddAnswers_.clear();
    idle();
}

void SerialLink::dropWaiting() {
    auto onChange = std::exchange(queue_.OnChange, nullptr);
    queue_.Clear();
    queue_.OnChange = onChange;
    if (held_) held_->clear();
    writeCheck_.clear();
    proof_.reset();
    linkQueued_ = 0;
    oddAnswers_.clear();
    pendingBaud_ = 0;
    pendingParity_ = 0;
    pendingWrite_.clear();
}

void SerialLink::freeUnlessSettling() {
    if (!settling()) idle();
}

void SerialLink::dropAllButInFlight() {
    // Only the command in flight stays: the meter is answering it. A dropped write of the
    // serial setting takes its pending baud rate and parity with it.
    while (queue_.Count() > 1) queue_.Delete(queue_.Count() - 1);
    if (!serialChangeWaits(0)) {
        pendingBaud_ = 0;
        pendingParity_ = 0;
        pendingWrite_.clear();
    }
}

void SerialLink::setReplyTimeout(int ms) {
    replyTimer_.setInterval(ms);
}

void SerialLink::holdWaiting() {
    QStringList waiting = held_ ? *held_ : QStringList();
    waiting += queue_.list();
    auto onChange = std::exchange(queue_.OnChange, nullptr);
    queue_.Clear();
    queue_.OnChange = onChange;
    linkQueued_ = 0;
    held_ = std::move(waiting);
}

QStringList SerialLink::releaseHeld() {
    QStringList held = held_ ? *held_ : QStringList();
    held_.reset();
    return held;
}

void SerialLink::requeue(const QStringList& commands) {
    auto onChange = std::exchange(queue_.OnChange, nullptr);
    queue_.Clear();
    for (const QString& command : commands) queue_.Add(command);
    queue_.OnChange = onChange;
}

std::pair<int, unsigned char> SerialLink::takePending() {
    // A baud and parity change waiting with held writes belongs to one of them: it is not
    // applied to the port while the meter is identified, and goes only where they go.
    if (!held_ || countWrites(*held_) == 0) return {0, 0};
    return {std::exchange(pendingBaud_, 0), std::exchange(pendingParity_, 0)};
}

void SerialLink::restorePending(std::pair<int, unsigned char> pending) {
    if (pending.first == 0 || pendingBaud_ != 0) return;
    pendingBaud_ = pending.first;
    pendingParity_ = pending.second;
}

std::optional<std::pair<QString, QString>> SerialLink::identify() {
    // Model and version are asked twice through the normal queue, retries and hunt: they are
    // taken only when both askings agree, so that a stray or printed line taken for one of
    // them (and every answer behind it a line late) identifies nothing.
    route_ = Route::Identify;
    ident_.emplace();
    std::optional<std::pair<QString, QString>> identified;
    for (int round = 0; round < kIdentifyRounds && !identified; ++round) {
        ident_->modelAnswered = false;
        ident_->answers.clear();
        // Another round starts once the line is quiet: what the last one still owes is dropped.
        if (round > 0 && !settling()) startQuietGap(alignment_.quietGapMs());
        for (int i = 0; i < 2; ++i) {
            queue_.Add(kModelRead);
            queue_.Add(kVersionRead);
        }
        // A queue emptied otherwise (Close) identifies nothing.
        if (!waitForQueue()) break;
        if (!ident_) ident_.emplace();
        // Answers taken while the meter printed may have been printed lines: the meter is
        // identified again now that it is quiet.
        if (std::exchange(ident_->printed, false)) continue;
        const QStringList& a = ident_->answers;
        if (a.size() == 4 && a[0] == a[2] && a[1] == a[3]) {
            model_ = a[0];
            identified = std::make_pair(a[0], a[1]);
        }
    }
    ident_.reset();
    route_ = Route::Forward;
    return identified;
}

bool SerialLink::waitForQueue() {
    // The heartbeat keeps the wait from sleeping through a change made outside an event.
    QTimer heartbeat;
    heartbeat.start(50);
    while (!queue_.IsEmpty() && port_.isOpen() && !platform::terminated()) {
        platform::processMessages();
        if (!queue_.IsEmpty() && port_.isOpen() && !platform::terminated())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return queue_.IsEmpty() && port_.isOpen() && !platform::terminated();
}

// ---------------------------------------------------------------------------------------
// Sending

void SerialLink::idle() {
    if (state_ != LinkState::Closed) state_ = LinkState::Idle;
}

void SerialLink::putOnWire(const QString& text) {
    packet_.setEnabled(true);
    // A port that closed under us (the device failed or went away) is a port failure, not
    // a full output buffer: the caller reports it.
    if (!port_.isOpen())
        throw platform::Error(port_.lastError().isEmpty() ? QStringLiteral("The serial port is not open.")
                                                          : port_.lastError());
    if (port_.outBuffFree() < text.size()) return;
    // Every byte received before this write, handed on or not, came before it.
    alignment_.wrote(text, packet_.pending().size() + port_.bytesNotHandedOn());
    port_.putString(text);
    printWatch_.sent(text, alignment_.answersTwice() ? 2 : 1);
}

void SerialLink::sendNext() {
    if (!port_.isOpen()) {
        try {
            port_.open();
        } catch (...) {
            // The device is named with the system's reason, and is not opened again without
            // the user choosing it. Nothing that waits goes anywhere now.
            dropWaiting();
            owner_.linkPortFailed();
            return;
        }
    }
    if (!maySend()) return;  // nothing goes while in flight, settling or the meter prints
    // The meter answered the write that changes its baud rate and parity, and listens only at
    // the new setting from now on: the port follows it before anything more is sent.
    if (pendingBaud_ != 0 && !serialChangeWaits(0)) applyPendingSetting();
    insertCheckIfDue();
    if (queue_.IsEmpty()) {
        owner_.linkDone();
        tellWritesWhenDone();
        return;
    }
    lastCommand_ = queue_[0];
    const bool check = inFlight_.check;
    inFlight_ = InFlight{};
    inFlight_.sends = 1;
    inFlight_.check = check;
    // The command goes out first: the meter works on it while the window shows it.
    bool failed = false;
    QString failure;
    try {
        putOnWire(lastCommand_);
    } catch (...) {
        failed = true;
        failure = port_.lastError();
    }
    retriesLeft_ = kRetrySteps;
    if (lastCommand_ == kLogDump) {
        // The log dump runs without a reply timeout; only a long silence ends it.
        state_ = LinkState::LogDump;
        logDumpTimer_->setEnabled(true);
    } else {
        state_ = LinkState::InFlight;
        replyTimer_.setEnabled(true);
    }
    owner_.linkSent(lastCommand_, queue_.Count());
    if (failed) owner_.linkSendFailed(failure);
}

void SerialLink::timeOut() {
    replyTimer_.setEnabled(false);
    if (queue_.IsEmpty()) return;
    platform::setScreenCursor(platform::Cursor::Hourglass);

    // The meter may have taken the write that changes its setting and answered it at the new
    // one: the port follows it now. A change whose write still waits behind the command in
    // flight is not the meter's yet.
    if (pendingBaud_ != 0 && !serialChangeWaits(1)) applyPendingSetting();

    if (retriesLeft_ != 0) {
        --retriesLeft_;
        const bool resend = retriesLeft_ % 2 == 1;
        lastCommand_ = resend ? queue_[0] : kResync;
        if (resend) {
            inFlight_.resent = true;
            ++inFlight_.sends;
            inFlight_.echoLines = 0;
        }
        if (state_ != LinkState::Closed) state_ = resend ? LinkState::InFlight : LinkState::Resynchronising;
        try {
            putOnWire(lastCommand_);
            replyTimer_.setEnabled(true);
        } catch (...) {
            // The window closes on this failure: nothing that waits is promised to anyone.
            dropWaiting();
            owner_.linkPortFailed();
        }
        return;
    }
    hunt();
}

void SerialLink::hunt() {
    // The next parity, then the next lower baud rate. A setting the port does not take is
    // passed over at once: no resends are spent on a line that cannot be at it.
    int baud = port_.baud();
    platform::Parity parity = port_.parity();
    bool taken = false;
    do {
        switch (parity) {
            case platform::Parity::None:
                parity = platform::Parity::Odd;
                owner_.linkStatus(QStringLiteral("....") + QString::number(baud) +
                                  QStringLiteral(" Baud..."));
                break;
            case platform::Parity::Odd:
                parity = platform::Parity::Even;
                owner_.linkStatus(QStringLiteral("Communication lost... Looking for meter"));
                break;
            default:
                baud /= 2;
                parity = platform::Parity::None;
                break;
        }
        if (huntFromTop_) {
            baud = 38400;
            parity = platform::Parity::None;
            huntFromTop_ = false;
        }
        taken = (baud == port_.baud() || port_.setBaud(baud)) && port_.setParity(parity);
    } while (!taken && baud > 300);
    retriesLeft_ = kRetrySteps - 1;
    replyTimer_.setEnabled(true);
    if (baud > 300) {
        if (state_ != LinkState::Closed) state_ = LinkState::Hunting;
        return;
    }
    meterLost();
}

void SerialLink::meterLost() {
    replyTimer_.setEnabled(false);
    owner_.linkStatus(QStringLiteral("Meter Not Found."));
    platform::setScreenCursor(platform::Cursor::Default);
    if (state_ != LinkState::Closed) state_ = LinkState::AskingUser;
    const platform::Answer answer = askCannotContact();
    if (answer != platform::Answer::Retry) {
        owner_.linkGivenUp(answer);
        return;
    }
    huntFromTop_ = true;
    port_.setBaud(38400);
    port_.setParity(platform::Parity::None);
    // The meter was lost: whatever answers now may be another one (the cable moved to it
    // meanwhile). With a plug-in up the window identifies it before the commands left go on;
    // an identification in progress identifies it anyway.
    if (!identifying() && port_.isOpen()) {
        idle();
        if (owner_.linkRetryIdentifies()) return;
    }
    timeOut();
}

void SerialLink::logDumpSilent() {
    logDumpTimer_->setEnabled(false);
    if (lastCommand_ != kLogDump || queue_.IsEmpty() || queue_[0] != kLogDump) return;
    // The end line never came: the dump is over, the next command goes.
    idle();
    removeHead();
}

void SerialLink::settleIfResent() {
    if (!inFlight_.resent) return;
    inFlight_.resent = false;
    // Nothing goes out until the wait is over: the head's removal sends nothing now.
    if (state_ != LinkState::Closed) state_ = LinkState::Settling;
    const double scale = std::min(1.0, platform::Timer::timeScale());
    settleTimer_.start(std::max(1, int(replyTimer_.Interval() * scale)));
    settleStarted_.start();
}

void SerialLink::stopSettling() {
    settleTimer_.stop();
    if (settling()) state_ = LinkState::Idle;
    inFlight_.resent = false;
}

void SerialLink::settled() {
    if (!settling() || quietGapEnded()) return;
    state_ = LinkState::Idle;
    // A closed port is not opened again by the wait's end: the next command goes when the
    // port is open again.
    if (port_.isOpen()) sendNext();
}

bool SerialLink::serialChangeWaits(int from) const {
    if (pendingWrite_.isEmpty()) return false;
    if (held_ && held_->contains(pendingWrite_)) return true;
    const QStringList& waiting = queue_.list();
    for (qsizetype i = from; i < waiting.size(); ++i)
        if (waiting[i] == pendingWrite_) return true;
    return false;
}

void SerialLink::applyPendingSetting() {
    if (pendingBaud_ == 0) return;
    // The baud rate and the parity go on the line together, both set even where the port
    // already names one of them: the line then holds the meter's setting whole, whatever a
    // change of the other did to it.
    port_.setBaud(pendingBaud_);
    port_.setParity(pendingParity_ <= 2 ? platform::Parity(pendingParity_) : platform::Parity::None);
    pendingBaud_ = 0;
    pendingParity_ = 0;
    pendingWrite_.clear();
}

// ---------------------------------------------------------------------------------------
// Receiving

void SerialLink::lineCame(const QString& line) {
    if (route_ == Route::Identify)
        identifyLine(line);
    else
        forwardLine(line);
}

void SerialLink::identifyLine(const QString& line) {
    if (printModeLine(line)) return;
    QString data = line;
    if (!freshLine(&data) || dropWhileSettling(data) || lateCopyOfModel(data)) return;
    if (!queue_.IsEmpty() && !takeReply(data)) return;
    replyTimer_.setEnabled(false);
    logDumpTimer_->setEnabled(false);
    idle();
    if (queue_.IsEmpty()) return;
    const QString answered = queue_[0];
    alignment_.answered(data);
    settleIfResent();
    quietGapIfCareful(answered);
    removeHead();
    // Only a read's answer is the register's value.
    const Command command(answered);
    const QString reg = command.isRead() ? command.registerText() : QString();
    if (!ident_) return;
    if (reg == QStringLiteral("153")) ident_->modelAnswered = true;
    if (reg == QStringLiteral("153") || reg == QStringLiteral("154")) ident_->answers << data;
}

void SerialLink::forwardLine(const QString& line) {
    if (printModeLine(line)) return;
    QString data = line;
    if (!freshLine(&data) || dropWhileSettling(data)) return;

    const qsizetype lf = data.indexOf(QLatin1Char('\n'));
    const bool endLine = (lf >= 0 ? data.left(lf + 1) : data) == kLogEnd;
    // The lines of the log dump are the dump's own; any other line is taken only when it can
    // be the answer to the command in flight.
    const bool dumpLine = lastCommand_ == kLogDump || (!queue_.IsEmpty() && queue_[0] == kLogDump);
    if (!dumpLine && !queue_.IsEmpty() && !takeReply(data)) return;
    replyTimer_.setEnabled(false);
    idle();
    if (lastCommand_ == kLogDump && !endLine) {
        // A log line. While the dump is still at the head of the queue nothing else goes
        // out; a stray line after the dump has ended is passed on but holds nothing up.
        const bool dumpRunning = !queue_.IsEmpty() && queue_[0] == kLogDump;
        if (dumpRunning && state_ != LinkState::Closed) state_ = LinkState::LogDump;
        packet_.setEnabled(true);
        if (dumpRunning) logDumpTimer_->setEnabled(true);  // restarts the silence limit
        owner_.linkReceived(QStringLiteral("759*") + data);
        return;
    }

    logDumpTimer_->setEnabled(false);
    if (queue_.IsEmpty()) {
        // Every answer since the last check may have been the one before's.
        if (lastCommand_ != kLogDump) readAgainSuspect();
        return;
    }
    const QString answered = queue_[0];
    alignment_.answered(data);
    settleIfResent();
    quietGapIfCareful(answered);
    if (checkAnswered(answered, data)) return;
    if (answered == kLogDump) {
        // The dump's end line follows the dump's lines, which went to the plug-in as they came.
        removeHead();
        owner_.linkReceived(QStringLiteral("759*") + data);
        return;
    }
    // A text is held once two askings in a row agree: the second goes at once.
    const Command command(answered);
    const bool textRead = command.isRead() && registerKinds_.holdsText(command.registerText());
    if (textRead && !proof_.holdText(answered, data)) {
        sendNext();
        return;
    }
    if (!textRead) proof_.hold(answered, data);
    // With no model text to check against (a window that identified no meter), what was taken
    // goes on at once.
    const std::vector<AnswerProof::Held> unchecked =
        model_.isEmpty() ? proof_.proven() : std::vector<AnswerProof::Held>();
    removeHead();
    deliverProven(unchecked);
}

bool SerialLink::takeReply(const QString& data) {
    const QString head = queue_[0];
    ++inFlight_.linesJudged;
    const ReplyFit fit = fitReply(head, data, registerKinds_, &inFlight_.echoLines);
    if (fit == ReplyFit::EchoPart) return false;  // the reply timeout runs on for the rest of the echo
    if (inFlight_.oddLine && data != *inFlight_.oddLine) {
        // Two lines that differ where one answer was due: one of them answered no command of
        // this one's, and the answers taken before may each be a line off too.
        inFlight_.oddLine.reset();
        readAgainSuspect();
        return false;
    }
    if (fit == ReplyFit::Answer) return true;
    inFlight_.echoLines = 0;
    return oddAnswer(head, data);
}

bool SerialLink::oddAnswer(const QString& head, const QString& data) {
    // An empty answer to a numeric read is the meter's own (an empty register) when nothing
    // came behind it: an empty line of noise comes with more.
    const bool emptyRegister = data.isEmpty() && packet_.pending().isEmpty();
    // The same answer twice is the meter's own, but for another command's answer: the model
    // text where a number belongs comes from a read of the model text (another program on the
    // port, a late copy), never from this register.
    if (!othersAnswer(head, data) && (emptyRegister || inFlight_.oddLine)) {
        // When every line came for one sending, nothing more is owed and the next command goes
        // at once.
        inFlight_.oddLine.reset();
        if (inFlight_.sends == inFlight_.linesJudged) inFlight_.resent = false;
        return true;
    }
    inFlight_.oddLine = data;
    // Asked again at once; the answer that the first asking still owes is dropped by the
    // settle after the answer taken. A meter that answers something else each time is still
    // answering: after the last sending its latest answer is taken (and another command's
    // answer is then no value of the register's), and the plug-in shows what it makes of it.
    QStringList& odd = oddAnswers_[head];
    odd << data;
    if (inFlight_.sends >= kMostSends || odd.size() >= kMostSends) return true;
    ++inFlight_.sends;
    inFlight_.resent = true;
    lastCommand_ = head;
    try {
        putOnWire(head);
        replyTimer_.setEnabled(true);
    } catch (...) {
        // The port is gone: its failure is reported where the port tells it.
    }
    return false;
}

bool SerialLink::othersAnswer(const QString& command, const QString& answer) const {
    const Command asked(command);
    return !model_.isEmpty() && answer == model_ && asked.isRead() &&
           !registerKinds_.holdsText(asked.registerText());
}

bool SerialLink::printModeLine(const QString& data) {
    if (!printWatch_.line(data)) return false;
    packet_.setEnabled(true);
    return true;
}

}  // namespace host
