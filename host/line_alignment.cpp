#include "host/line_alignment.h"

#include <algorithm>
#include <utility>

#include "host/command.h"
#include "host/reply_fit.h"

namespace host {

namespace {

// Suspect reads kept at most: a long live session without a check keeps its newest ones.
constexpr qsizetype kMostReads = 4000;

}  // namespace

void LineAlignment::reset() {
    early_ = 0;
    written_.clear();
    careful_ = false;
    noisy_ = false;
    lastAnswer_.clear();
    twice_ = false;
    copySeen_ = false;
    lateCopyTaken_ = false;
    slowestAnswerMs_ = 0;
    readsSinceCheck_ = 0;
    reads_.clear();
    readSet_.clear();
}

void LineAlignment::wrote(const QString& text, qsizetype early) {
    early_ = early;
    if (text.isEmpty()) return;
    sinceWrite_.start();
    written_ << text;
    // A command sent again over and over while nothing answers leaves only its latest echoes.
    if (written_.size() > 8) written_.removeFirst();
}

void LineAlignment::answered(const QString& line) {
    written_.clear();
    lastAnswer_ = line;
    copySeen_ = false;
    lateCopyTaken_ = false;
    // The slowest recent answer, forgotten slowly: a loaded machine delivers the lines that
    // follow an answer as late as the answer itself.
    const qint64 took = sinceWrite_.isValid() ? sinceWrite_.elapsed() : 0;
    slowestAnswerMs_ = std::max(took, slowestAnswerMs_ * 7 / 8);
}

int LineAlignment::quietGapMs() const {
    return int(std::clamp<qint64>(2 * slowestAnswerMs_, kQuietGapMs, kLongestGapMs));
}

bool LineAlignment::copyOfAnswer(const QString& line) {
    if (line != lastAnswer_) return false;
    twice_ = true;
    copySeen_ = true;
    return true;
}

bool LineAlignment::lateCopy(const QString& line) {
    if (lateCopyTaken_ || line != lastAnswer_) return false;
    lateCopyTaken_ = true;
    twice_ = true;
    copySeen_ = true;
    careful_ = true;
    return true;
}

QStringList LineAlignment::noiseSeen(const RegisterKinds& kinds) {
    if (std::exchange(noisy_, true)) return {};
    QStringList texts;
    for (const QString& read : std::as_const(reads_))
        if (kinds.holdsText(Command(read).registerText())) texts << read;
    return texts;
}

LineAlignment::Came LineAlignment::take(QString* line, qsizetype endLength) {
    if (early_ > 0) {
        const qsizetype whole = line->size() + endLength;
        // A line whose own bytes all came before the write is stale, even when its end
        // string came after.
        const bool stale = early_ >= line->size() && (!line->isEmpty() || early_ > 0);
        const qsizetype cut = std::min(early_, line->size());
        early_ = std::max<qsizetype>(0, early_ - whole);
        if (stale) return Came::Stale;
        line->remove(0, cut);
    }
    const std::optional<QString> meters = withoutEcho(*line);
    if (!meters) return Came::Echo;
    *line = *meters;
    return Came::Line;
}

std::optional<QString> LineAlignment::withoutEcho(const QString& line) {
    QString rest = line;
    bool stripped = true;
    while (stripped && !rest.isEmpty()) {
        stripped = false;
        for (qsizetype i = 0; i < written_.size(); ++i) {
            QString& w = written_[i];
            if (rest.startsWith(w)) {
                rest.remove(0, w.size());
                written_.removeAt(i);
                stripped = true;
                break;
            }
            // A line end inside what was written ends the echo's line there: the rest of the
            // echo heads the next line.
            if (w.startsWith(rest + QStringLiteral("\r\n"))) {
                w.remove(0, rest.size() + 2);
                return std::nullopt;
            }
        }
    }
    if (rest.isEmpty() && !line.isEmpty()) return std::nullopt;
    return rest;
}

bool LineAlignment::extraLine() {
    if (careful_) return false;
    careful_ = true;
    return true;
}

void LineAlignment::readAnswered(const QString& command) {
    ++readsSinceCheck_;
    if (readSet_.contains(command)) return;
    readSet_.insert(command);
    reads_ << command;
    if (reads_.size() > kMostReads) readSet_.remove(reads_.takeFirst());
}

void LineAlignment::checked() {
    readsSinceCheck_ = 0;
    reads_.clear();
    readSet_.clear();
}

QStringList LineAlignment::takeSuspectReads() {
    readsSinceCheck_ = 0;
    readSet_.clear();
    return std::exchange(reads_, QStringList());
}

}  // namespace host
