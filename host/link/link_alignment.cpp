// The link's part in keeping one answer for one command: the rules themselves are
// LineAlignment's (line_alignment.h) and AnswerProof's (answer_proof.h); here they meet the
// queue, the timers and the state.
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "host/command.h"
#include "host/link/serial_link.h"

namespace host {

void SerialLink::portClosing() {
    // Nothing is in flight on a closed port: its reply timeout must not run on.
    stopTimers();
    printWatch_.end();
    foreignMeter_ = false;
    // What was answered but not yet proven waits again, at the head of the queue: it is part
    // of what the closed port leaves undone.
    insertQuietly(0, proof_.askAgain());
}

bool SerialLink::freshLine(QString* line) {
    switch (alignment_.take(line, packet_.endString().size())) {
        case LineAlignment::Came::Line:
            return true;
        case LineAlignment::Came::Echo:
            return false;
        case LineAlignment::Came::Stale:
            break;
    }
    // After a resend or a resynchronisation the answers still owed come late by design.
    if (inFlight_.sends > 1 || settling() || queue_.IsEmpty() || lastCommand_ != queue_[0]) return false;
    // A line ahead of the command in flight that no command owed: the line taken for the answer
    // before may have been a stray one just ahead of the meter's own.
    readAgainSuspect();
    return false;
}

void SerialLink::printModeRecognised() {
    if (ident_) ident_->printed = true;
    replyTimer_.setEnabled(false);
    stopSettling();
    idle();
    // Lines printed before print mode was recognised may have been taken for answers, and
    // each answer behind them for the next command's: what was held since the last good check
    // goes again once the meter is quiet.
    readAgainSuspect();
}

void SerialLink::quietGapIfCareful(const QString& answered) {
    // The model text's answer is always followed by one: a meter that answers twice is known
    // before its version is asked.
    const bool modelText = ident_ && answered == kModelRead;
    if (settling() || !(alignment_.careful() || modelText)) return;
    // The gap follows the answer times measured on this machine; the wait for an owed copy,
    // which ends as soon as the copy comes, goes with the timers' scale.
    startQuietGap(alignment_.awaitsCopy() ? int(LineAlignment::kCopyWaitMs * platform::Timer::timeScale())
                                          : alignment_.quietGapMs());
}

void SerialLink::startQuietGap(int ms) {
    if (state_ != LinkState::Closed) state_ = LinkState::QuietGap;
    settleTimer_.start(std::max(1, ms));
    settleStarted_.start();
}

bool SerialLink::dropWhileSettling(const QString& line) {
    if (!settling()) return false;
    if (state_ == LinkState::QuietGap) {
        // A line in the quiet gap after an answer is a line beyond the answer. The answer's copy
        // from a meter that answers twice is owed; once it came, nothing more is, and what was
        // received with it is dropped before the next command goes. Any other line there may
        // have been the answer, and the line taken a stray one just ahead of it: what is held
        // since the last good check goes again.
        const bool copy = alignment_.copyOfAnswer(line);
        if (!copy) readAgainSuspect();
        if (copy) startQuietGap(0);
    }
    // Each line that comes meanwhile starts the wait afresh: a busy meter answers what it
    // received all at once. A meter that never stops sending holds the link no longer than
    // a few waits.
    if (settleStarted_.elapsed() < kMostSettleWaits * qint64(settleTimer_.interval())) settleTimer_.start();
    packet_.setEnabled(true);
    return true;
}

bool SerialLink::quietGapEnded() {
    if (state_ != LinkState::QuietGap || !alignment_.awaitsCopy()) return false;
    // What the meter answered since the last good check may have a copy still to come, late
    // enough to be taken for a later command's answer: it goes again after another gap.
    alignment_.copyMissed();
    state_ = LinkState::Idle;
    readAgainSuspect();
    return settling();
}

bool SerialLink::lateCopyOfModel(const QString& data) {
    if (!ident_ || queue_.IsEmpty() || queue_[0] != kVersionRead || !ident_->modelAnswered) return false;
    if (!alignment_.lateCopy(data)) return false;
    packet_.setEnabled(true);
    return true;
}

void SerialLink::insertQuietly(int at, const QStringList& commands) {
    if (commands.isEmpty()) return;
    at = std::clamp(at, 0, queue_.Count());
    auto onChange = std::exchange(queue_.OnChange, nullptr);
    for (qsizetype i = 0; i < commands.size(); ++i) queue_.Insert(at + int(i), commands[i]);
    queue_.OnChange = onChange;
    // The link's own commands go first; the window's backlog is what stands behind them.
    if (at == 0) linkQueued_ += int(commands.size());
}

void SerialLink::insertCheckIfDue() {
    inFlight_.check = false;
    if (ident_ || model_.isEmpty() || !proof_.holding()) return;
    // Before the queue runs dry, before the log dump (whose lines are the dump's own) and every
    // so many answers, the answers held are proven by a read whose answer is known.
    const bool last = queue_.IsEmpty();
    const bool dump = !last && queue_[0] == kLogDump;
    if (!last && !dump && !proof_.checkDue(alignment_.careful())) return;
    insertQuietly(0, {LineAlignment::checkCommand()});
    inFlight_.check = true;
}

bool SerialLink::checkAnswered(const QString& answered, const QString& data) {
    if (!inFlight_.check || answered != LineAlignment::checkCommand()) return false;
    inFlight_.check = false;
    if (data == model_) {
        alignment_.checked();
        // Taken before the check leaves the queue: the next command goes with nothing held.
        const std::vector<AnswerProof::Held> proven = proof_.proven();
        removeHead();
        deliverProven(proven);
    } else {
        // Nothing goes before what was held is back at the head of the queue.
        if (!settling()) startQuietGap(alignment_.quietGapMs());
        removeHead();
        readAgainSuspect();
    }
    return true;
}

void SerialLink::deliverProven(const std::vector<AnswerProof::Held>& proven) {
    // The next command is on the wire already: the meter works on it while the window takes
    // what the check proved, in the order the answers came. A line the plug-in fails on is
    // reported once every answer has been handed on.
    std::exception_ptr failure;
    const auto handOn = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    for (const AnswerProof::Held& held : proven) {
        // Another command's answer taken after every asking leaves the register as it was.
        if (othersAnswer(held.command, held.answer)) continue;
        writeCheck_.answered(held.command, held.answer, registerKinds_);
        handOn([&] { owner_.linkWriteAnswered(held.command); });
        const std::optional<QString> kept = keptAnswer(held.command, held.answer, registerKinds_);
        const std::optional<QString> line = kept ? Command(held.command).receivedLine(*kept) : std::nullopt;
        if (line) handOn([&] { owner_.linkReceived(*line); });
    }
    if (!proven.empty()) oddAnswers_.clear();
    if (!proven.empty() && queue_.IsEmpty()) tellWritesWhenDone();
    if (failure) std::rethrow_exception(failure);
}

void SerialLink::readAgainSuspect() {
    alignment_.extraLine();
    const QStringList again = proof_.askAgain();
    if (state_ == LinkState::Closed) return;
    // What still comes is dropped: the commands go again, in their order and ahead of the one
    // in flight (whose answer is dropped with the rest), once the line is quiet.
    if (!settling()) startQuietGap(alignment_.quietGapMs());
    replyTimer_.setEnabled(false);
    // A check in flight proves nothing now: what it was to prove goes again, and a check
    // follows it when due. Asked again as a plain read, its answer would reach the window.
    if (inFlight_.check && !queue_.IsEmpty() && queue_[0] == LineAlignment::checkCommand()) {
        inFlight_.check = false;
        auto onChange = std::exchange(queue_.OnChange, nullptr);
        removeHead();
        queue_.OnChange = onChange;
    }
    insertQuietly(0, again);
}

void SerialLink::tellWritesWhenDone() {
    // Told once the commands of the action are all answered and proven, outside the reply's
    // handling.
    writeCheck_.tellWhenDone(&context_, [this] { return queue_.IsEmpty(); });
}

void SerialLink::removeHead() {
    if (linkQueued_ > 0) --linkQueued_;
    queue_.Delete(0);
}

}  // namespace host
