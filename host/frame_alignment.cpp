// The main window's part in keeping one answer for one command: the rules themselves are
// LineAlignment's (line_alignment.h).
#include <QMainWindow>
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "host/TMainFrame.h"
#include "platform/controls.h"

namespace host {

bool TMainFrame::freshLine(QString* line) {
    switch (alignment_.take(line, ApdDataPacket->endString().size())) {
        case LineAlignment::Came::Line:
            return true;
        case LineAlignment::Came::Echo:
            return false;
        case LineAlignment::Came::Stale:
            break;
    }
    // After a resend or a resynchronisation the answers still owed come late by design.
    if (sends_ > 1 || settling_ || SendQueue->IsEmpty() || LastCommand != (*SendQueue)[0]) return false;
    // A line ahead of the command in flight that no command owed: the line taken for the answer
    // before may have been a stray one just ahead of the meter's own.
    readAgainSuspect();
    return false;
}

void TMainFrame::lineWithNothingInFlight() {
    // Every answer since the last check may have been the one before's.
    readAgainSuspect();
}

void TMainFrame::printModeRecognised() {
    if (identifying_) printedWhileIdentifying_ = true;
    Timer2->setEnabled(false);
    stopSettling();
    ReadyToSend = true;
    // Lines printed before print mode was recognised may have been taken for answers, and
    // each answer behind them for the next command's: what was held since the last good check
    // goes again once the meter is quiet.
    readAgainSuspect();
}

void TMainFrame::quietGapIfCareful() {
    // The model text's answer is always followed by one: a meter that answers twice is known
    // before its version is asked.
    const bool modelText = identifying_ && ReplyCommand == QLatin1String("SR153*");
    if (settling_ || !(alignment_.careful() || modelText)) return;
    // The gap follows the answer times measured on this machine; the wait for an owed copy,
    // which ends as soon as the copy comes, goes with the timers' scale.
    startQuietGap(alignment_.awaitsCopy() ? int(LineAlignment::kCopyWaitMs * platform::Timer::timeScale())
                                          : alignment_.quietGapMs());
}

void TMainFrame::startQuietGap(int ms) {
    settling_ = true;
    quietGap_ = true;
    ReadyToSend = false;
    SettleTimer->start(std::max(1, ms));
    settleStarted_.start();
}

bool TMainFrame::dropWhileSettling(const QString& line) {
    if (!settling_) return false;
    if (quietGap_) {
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
    if (settleStarted_.elapsed() < 4 * qint64(SettleTimer->interval())) SettleTimer->start();
    ApdDataPacket->setEnabled(true);
    return true;
}

bool TMainFrame::quietGapEnded() {
    if (!quietGap_ || !alignment_.awaitsCopy()) return false;
    // What the meter answered since the last good check may have a copy still to come, late
    // enough to be taken for a later command's answer: it goes again after another gap.
    alignment_.copyMissed();
    settling_ = false;
    readAgainSuspect();
    return settling_;
}

bool TMainFrame::lateCopyOfModel(const QString& Data) {
    if (!identifying_ || SendQueue->IsEmpty() || (*SendQueue)[0] != QLatin1String("SR154*") ||
        !modelAnswered_)
        return false;
    if (!alignment_.lateCopy(Data)) return false;
    ApdDataPacket->setEnabled(true);
    return true;
}

void TMainFrame::insertQuietly(int at, const QStringList& commands) {
    if (commands.isEmpty() || !SendQueue) return;
    at = std::clamp(at, 0, SendQueue->Count());
    auto onChange = std::exchange(SendQueue->OnChange, nullptr);
    for (qsizetype i = 0; i < commands.size(); ++i) SendQueue->Insert(at + int(i), commands[i]);
    SendQueue->OnChange = onChange;
    // The link's own commands go first; the window's backlog is what stands behind them.
    if (at == 0) linkQueued_ += int(commands.size());
}

void TMainFrame::insertCheckIfDue() {
    checkInFlight_ = false;
    if (identifying_ || MeterModel.isEmpty() || !proof_.holding()) return;
    // Before the queue runs dry, before the log dump (whose lines are the dump's own) and every
    // so many answers, the answers held are proven by a read whose answer is known.
    const bool last = SendQueue->IsEmpty();
    const bool dump = !last && (*SendQueue)[0] == QLatin1String("SR727*");
    if (!last && !dump && !proof_.checkDue(alignment_.careful())) return;
    insertQuietly(0, {LineAlignment::checkCommand()});
    checkInFlight_ = true;
}

bool TMainFrame::checkAnswered(const QString& Data) {
    if (!checkInFlight_ || ReplyCommand != LineAlignment::checkCommand()) return false;
    checkInFlight_ = false;
    if (Data == MeterModel) {
        alignment_.checked();
        // Taken before the check leaves the queue: the next command goes with nothing held.
        const std::vector<AnswerProof::Held> proven = proof_.proven();
        removeHead();
        deliverProven(proven);
    } else {
        // Nothing goes before what was held is back at the head of the queue.
        if (!settling_) startQuietGap(alignment_.quietGapMs());
        removeHead();
        readAgainSuspect();
    }
    return true;
}

void TMainFrame::deliverProven(const std::vector<AnswerProof::Held>& proven) {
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
        handOn([&] { noteWriteAnswered(held.command); });
        const std::optional<QString> kept = keptAnswer(held.command, held.answer, registerKinds_);
        const std::optional<QString> line = kept ? ReceivedLine(held.command, *kept) : std::nullopt;
        if (line && ReceiveQueue) handOn([&] { ReceiveQueue->Add(*line); });
    }
    if (!proven.empty()) oddAnswers_.clear();
    if (!proven.empty() && SendQueue && SendQueue->IsEmpty()) tellWritesWhenDone();
    if (failure) std::rethrow_exception(failure);
}

void TMainFrame::readAgainSuspect() {
    alignment_.extraLine();
    const QStringList again = proof_.askAgain();
    if (!SendQueue || !SendQueue->OnChange) return;
    // What still comes is dropped: the commands go again, in their order and ahead of the one
    // in flight (whose answer is dropped with the rest), once the line is quiet.
    if (!settling_) startQuietGap(alignment_.quietGapMs());
    Timer2->setEnabled(false);
    insertQuietly(0, again);
}

void TMainFrame::tellWritesWhenDone() {
    // Told once the commands of the action are all answered and proven, outside the reply's
    // handling.
    writeCheck_.tellWhenDone(static_cast<QWidget*>(window()),
                             [this] { return SendQueue && SendQueue->IsEmpty(); });
}

void TMainFrame::removeHead() {
    if (linkQueued_ > 0) --linkQueued_;
    SendQueue->Delete(0);
}

}  // namespace host
