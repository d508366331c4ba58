/*
 * Held answers sit in a vector that only proven() or askAgain() empty. Alongside it, one text read
 * at a time is tracked by its command, its last answer and how often it was asked. holdText passes
 * a text on to hold() only once that text is confirmed, and then forgets it so that the next
 * asking starts a new count.
 */
#include "host/answer_proof.h"

#include <utility>

namespace host {

void AnswerProof::reset() {
    held_.clear();
    textCommand_.clear();
    textAnswer_.clear();
    textAskings_ = 0;
}

void AnswerProof::hold(const QString& command, const QString& answer) {
    held_.push_back({command, answer});
}

bool AnswerProof::holdText(const QString& command, const QString& answer) {
    if (textCommand_ != command || textAskings_ == 0) {
        textCommand_ = command;
        textAnswer_ = answer;
        textAskings_ = 1;
        return false;
    }
    ++textAskings_;
    // Trace: the first asking sets the count to 1 and returns false. If the second asking agrees,
    // this branch is skipped and the answer is held. If answers keep differing, the sixth asking
    // (count 6, no longer below kMostTextAskings) is held with whatever it said.
    if (answer != textAnswer_ && textAskings_ < kMostTextAskings) {
        textAnswer_ = answer;
        return false;
    }
    textAskings_ = 0;
    textCommand_.clear();
    hold(command, answer);
    return true;
}

std::vector<AnswerProof::Held> AnswerProof::proven() {
    return std::exchange(held_, {});
}

QStringList AnswerProof::askAgain() {
    QStringList commands;
    for (const Held& h : std::as_const(held_)) commands << h.command;
    held_.clear();
    // A text between its two askings starts afresh.
    textAskings_ = 0;
    textCommand_.clear();
    return commands;
}

}  // namespace host
