#include "host/print_mode.h"

#include <algorithm>
#include <utility>

#include "host/command.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/errors.h"

namespace host {

namespace {

// The lines a written text may come back as: one for each of its lines.
int linesOwed(const Command& command) {
    if (!command.isWrite()) return 1;
    const QString& value = command.value();
    int lines = 1;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\r' && c != u'\n') continue;
        ++lines;
        if (i + 1 < value.size() && (value[i + 1] == u'\r' || value[i + 1] == u'\n') && value[i + 1] != c)
            ++i;
    }
    return lines;
}

}  // namespace

platform::Answer askCannotContact() {
    return platform::messageBox(
        platform::MsgKind::Warning,
        QStringLiteral("Cannot contact meter.\r\nPlease ensure meter is NOT in PRINT mode.\r\n\r\n"
                       "Do you want to Quit or Retry communications"),
        platform::Buttons::YesNoRetry, platform::Answer::Retry);
}

PrintModeWatch::PrintModeWatch() {
    clock_.start();
    quiet_.setSingleShot(true);
    QObject::connect(&quiet_, &QTimer::timeout, [this] {
        if (state_ != State::Retrying) return;
        state_ = State::Off;
        unasked_.clear();
        owed_.clear();
        if (onQuiet) onQuiet();
    });
}

void PrintModeWatch::sent(QStringView text, int copies) {
    // Only the meter's commands are answered ("S..."); the resynchronising bytes are not.
    const Command command(text);
    if (!command.isForMeter()) return;
    dumping_ = text == u"SR727*";
    const qint64 now = clock_.elapsed();
    for (int i = linesOwed(command) * std::max(1, copies); i > 0; --i) owed_.push_back(now);
}

bool PrintModeWatch::line(const QString& text) {
    const qint64 now = clock_.elapsed();
    // A reply a slowed or loaded program takes longer to see is still owed.
    const qint64 owedFor = qint64(kOwedForMs * std::max(1.0, platform::Timer::timeScale()));
    while (!owed_.empty() && now - owed_.front() > owedFor) owed_.pop_front();
    if (state_ == State::Retrying) quiet_.start(kQuietMs);
    // A line of the log dump, an owed line, or one repeat of one of the two owed lines before
    // it (a meter that answers twice, whose copy may come behind the next command's answer on a
    // line that brings bytes at the wire's speed) is no unasked line. A run of answers that are
    // all alike ("0", "0", ...) grants each its own repeat; a printing meter's lines, all alike,
    // are still counted.
    if (dumping_) return active();
    if (!owed_.empty()) {
        owed_.pop_front();
        answers_[1] = std::exchange(answers_[0], OwedAnswer{text, false});
        return active();
    }
    for (OwedAnswer& answer : answers_) {
        if (answer.repeatGranted || text != answer.text) continue;
        answer.repeatGranted = true;
        return active();
    }
    unasked_.push_back(now);
    while (!unasked_.empty() && now - unasked_.front() > kWithinMs) unasked_.pop_front();
    if (state_ == State::Recognised || int(unasked_.size()) < kUnaskedLines) return active();
    state_ = State::Recognised;
    unasked_.clear();
    quiet_.stop();
    if (onRecognised) onRecognised();
    QTimer::singleShot(0, &quiet_, [this] { platform::guarded([this] { ask(); }); });
    return true;
}

void PrintModeWatch::ask() {
    if (state_ != State::Recognised || platform::terminated()) return;
    const platform::Answer answer = askCannotContact();
    if (answer == platform::Answer::Retry) return retry();
    end();
    if (onGiveUp) onGiveUp(answer);
}

void PrintModeWatch::retry() {
    if (state_ == State::Off) return;
    state_ = State::Retrying;
    unasked_.clear();
    quiet_.start(kQuietMs);
}

void PrintModeWatch::end() {
    state_ = State::Off;
    quiet_.stop();
    owed_.clear();
    unasked_.clear();
}

}  // namespace host
