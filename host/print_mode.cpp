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

constexpr qsizetype kPrintedKept = 32;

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

void PrintModeWatch::sent(QStringView text) {
    // Only the meter's commands are answered ("S..."); the resynchronising bytes are not.
    const Command command(text);
    if (!command.isForMeter()) return;
    dumping_ = text == u"SR727*";
    const qint64 now = clock_.elapsed();
    for (int i = linesOwed(command); i > 0; --i) owed_.push_back(now);
}

bool PrintModeWatch::line(const QString& text, bool idle) {
    const qint64 now = clock_.elapsed();
    // A reply a slowed or loaded program takes longer to see is still owed.
    const qint64 owedFor = qint64(kOwedForMs * std::max(1.0, platform::Timer::timeScale()));
    while (!owed_.empty() && now - owed_.front() > owedFor) owed_.pop_front();
    if (state_ == State::Retrying) quiet_.start(kQuietMs);
    // A line of the log dump, an owed line, or one repeat of the owed line before it (a meter
    // that answers twice) is no unasked line. A run of answers that are all alike ("0", "0",
    // ...) grants each its own repeat; a printing meter's lines, all alike, are still counted.
    if (dumping_) return active();
    if (!owed_.empty()) {
        owed_.pop_front();
        lastAnswer_ = text;
        repeatGranted_ = false;
        return active();
    }
    if (!repeatGranted_ && text == lastAnswer_) {
        repeatGranted_ = true;
        return active();
    }
    if (idle && !text.isEmpty()) {
        // Kept as printed text once print mode is recognised.
        QStringList& list = state_ == State::Off ? idleLines_ : printed_;
        list.removeAll(text);
        list << text;
        if (list.size() > kPrintedKept) list.removeFirst();
    }
    unasked_.push_back(now);
    while (!unasked_.empty() && now - unasked_.front() > kWithinMs) unasked_.pop_front();
    if (state_ == State::Recognised || int(unasked_.size()) < kUnaskedLines) return active();
    state_ = State::Recognised;
    unasked_.clear();
    quiet_.stop();
    for (const QString& l : std::exchange(idleLines_, QStringList())) {
        printed_.removeAll(l);
        printed_ << l;
    }
    while (printed_.size() > kPrintedKept) printed_.removeFirst();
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
    idleLines_.clear();
}

}  // namespace host
