// The main window's part in keeping one answer for one command: the rules themselves are
// LineAlignment's (line_alignment.h).
#include <algorithm>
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
    if (alignment_.extraLine()) readAgainSuspect(1);
    return false;
}

void TMainFrame::lineWithNothingInFlight() {
    alignment_.extraLine();
    // Every answer since the last check may have been the one before's.
    readAgainSuspect(0);
}

void TMainFrame::printModeRecognised() {
    Timer2->setEnabled(false);
    stopSettling();
    ReadyToSend = true;
    // Lines printed before print mode was recognised may have been taken for answers, and
    // each answer behind them for the next command's: what was read since the last good check
    // is read again once the meter is quiet, and the link stays careful.
    alignment_.extraLine();
    readAgainSuspect(0);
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
        // received with it is dropped before the next command goes. Any other line there from
        // such a meter may have overtaken an answer.
        const bool copy = alignment_.copyOfAnswer(line);
        if (alignment_.extraLine() || (!copy && alignment_.answersTwice())) readAgainSuspect(0);
        // After a text's answer the line may have been the text, and the answer taken noise ahead
        // of it: the text is asked again, as every text from now on, until two askings agree.
        const Command asked(ReplyCommand);
        const bool textRead = asked.isRead() && registerKinds_.holdsText(asked.registerText());
        if (!copy && textRead && !identifying_ && ReplyCommand != LineAlignment::checkCommand())
            noiseSeen(0, ReplyCommand);
        // After a number's answer (or the model text's) the line may have been the answer, and
        // the line taken a reading printed or a stray value just ahead of it: the read is asked
        // again.
        else if (!copy)
            readAgainLast();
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
    // enough to be taken for a later command's answer: it is read again after another gap.
    alignment_.copyMissed();
    settling_ = false;
    readAgainSuspect(0);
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

void TMainFrame::noiseSeen(int at, const QString& also) {
    QStringList texts = alignment_.noiseSeen(registerKinds_);
    if (!also.isEmpty() && !texts.contains(also)) texts << also;
    if (texts.isEmpty() || !SendQueue || !SendQueue->OnChange) return;
    at = std::min(at, SendQueue->Count());
    auto onChange = std::exchange(SendQueue->OnChange, nullptr);
    for (qsizetype i = 0; i < texts.size(); ++i) SendQueue->Insert(at + int(i), texts[i]);
    SendQueue->OnChange = onChange;
}

void TMainFrame::readAgainLast() {
    // Writes are judged by their read-back, the log dump is not asked twice, and the
    // alignment check is no value of the window's.
    if (!SendQueue || !SendQueue->OnChange || !Command(ReplyCommand).isRead() ||
        ReplyCommand == QLatin1String("SR727*") ||
        (!identifying_ && ReplyCommand == LineAlignment::checkCommand()))
        return;
    if (!SendQueue->IsEmpty() && (*SendQueue)[0] == ReplyCommand) return;
    auto onChange = std::exchange(SendQueue->OnChange, nullptr);
    SendQueue->Insert(0, ReplyCommand);
    SendQueue->OnChange = onChange;
}

void TMainFrame::insertCheckIfDue() {
    checkInFlight_ = false;
    if (identifying_ || !alignment_.checkDue() || MeterModel.isEmpty() ||
        (*SendQueue)[0] == QLatin1String("SR727*"))
        return;
    auto onChange = std::exchange(SendQueue->OnChange, nullptr);
    SendQueue->Insert(0, LineAlignment::checkCommand());
    SendQueue->OnChange = onChange;
    checkInFlight_ = true;
}

bool TMainFrame::checkAnswered(const QString& Data) {
    if (!checkInFlight_ || ReplyCommand != LineAlignment::checkCommand()) return false;
    checkInFlight_ = false;
    SendQueue->Delete(0);
    if (Data == MeterModel)
        alignment_.checked();
    else
        readAgainSuspect(0);
    return true;
}

void TMainFrame::readAgainSuspect(int at) {
    const QStringList reads = alignment_.takeSuspectReads();
    if (reads.isEmpty() || !SendQueue || !SendQueue->OnChange) return;
    // What still comes is dropped: the reads go again once the line is quiet.
    if (at == 0 && !settling_) startQuietGap(alignment_.quietGapMs());
    at = std::min(at, SendQueue->Count());
    auto onChange = std::exchange(SendQueue->OnChange, nullptr);
    for (qsizetype i = 0; i < reads.size(); ++i) SendQueue->Insert(at + int(i), reads[i]);
    SendQueue->OnChange = onChange;
}

}  // namespace host
