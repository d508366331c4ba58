#include "host/write_check.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "host/command.h"
#include "host/reply_fit.h"
#include "host/value_forms.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

namespace host {

namespace {

bool sameNumber(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// A text's lines, without blanks around each and without empty ones: CR, LF and BEL (a line
// break as the meter answers one) each end a line.
QStringList textLines(QStringView s) {
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != u'\r' && s[i] != u'\n' && s[i] != QChar(7)) continue;
        const QStringView line = trimmedBlanks(s.mid(from, i - from));
        if (!line.isEmpty()) out << line.toString();
        from = i + 1;
    }
    return out;
}

void note(QStringList& list, const QString& reg) {
    if (!list.contains(reg)) list << reg;
}

void warn(const QString& text) {
    platform::messageBox(platform::MsgKind::Warning, text, platform::Buttons::OK);
}

}  // namespace

bool heldAs(QStringView written, QStringView read, bool text) {
    if (text) return textLines(written) == textLines(read);
    if (trimmedBlanks(written).isEmpty()) return true;  // nothing to compare with
    const std::optional<MeterNumber> w = readMeterNumber(written);
    const std::optional<MeterNumber> r = readMeterNumber(read);
    if (!w || !r) return true;
    if (sameNumber(w->value, r->value) || sameNumber(w->value * 10, r->value)) return true;
    return !w->unitDigits.isEmpty() && sameNumber(w->unitDigits.toDouble(), r->value);
}

bool WriteCheck::maySend(QStringView command, const RegisterKinds& kinds) {
    const Command cmd(command);
    if (!cmd.isWrite()) return true;
    const QString& reg = cmd.registerText();
    const QStringView value = cmd.value();
    const bool number = kinds.holdsText(reg) || trimmedBlanks(value).isEmpty() || isMeterNumber(value);
    if (number) return true;
    note(skipped_, reg);
    return false;
}

void WriteCheck::answered(QStringView command, QStringView answer, const RegisterKinds& kinds) {
    const Command cmd(command);
    if (cmd.kind() == Command::Kind::Other) return;
    const QString& key = cmd.registerText();
    if (cmd.isWrite()) {
        awaitingReadBack_[key] = cmd.value();
        return;
    }
    const bool text = kinds.holdsText(key);
    const auto it = awaitingReadBack_.find(key);
    if (it == awaitingReadBack_.end()) {
        // A register judged refused and read again: it holds the value written after all
        // when this answer shows it (the first read-back was another line's answer).
        const auto refused = refusedWritten_.find(key);
        if (refused == refusedWritten_.end() || !heldAs(refused->second, answer, text)) return;
        refused_.removeAll(key);
        refusedWritten_.erase(refused);
        return;
    }
    if (!heldAs(it->second, answer, text)) {
        note(refused_, key);
        refusedWritten_[key] = it->second;
    }
    awaitingReadBack_.erase(it);
}

void WriteCheck::tellWhenDone(QObject* context, std::function<bool()> done) {
    if (!hasNews() || posted_ || !context) return;
    posted_ = true;
    // Told once the line has stayed quiet a moment: an answer still on its way (the meter's
    // own, behind a line taken in its place) has its reads asked again first, and what they
    // show is told.
    const int quietMs = int(kQuietBeforeTellingMs * std::max(1.0, platform::Timer::timeScale()));
    QTimer::singleShot(quietMs, context, [this, done = std::move(done)] {
        platform::guarded([&] {
            posted_ = false;
            if (done() && !platform::terminated()) tell();
        });
    });
}

void WriteCheck::tell() {
    const QStringList skipped = std::exchange(skipped_, QStringList());
    const QStringList refused = std::exchange(refused_, QStringList());
    refusedWritten_.clear();
    if (!skipped.isEmpty()) {
        const bool one = skipped.size() == 1;
        warn(QStringLiteral("The window holds no value %1 %2 can take: %3 not written and the meter keeps "
                            "its own %4.")
                 .arg(one ? QStringLiteral("register") : QStringLiteral("registers"),
                      skipped.join(QStringLiteral(", ")),
                      one ? QStringLiteral("it was") : QStringLiteral("they were"),
                      one ? QStringLiteral("value") : QStringLiteral("values")));
    }
    if (!refused.isEmpty()) {
        const bool one = refused.size() == 1;
        warn(QStringLiteral("The meter refused %1 %2 %3 and kept its own %4.\r\nThe window shows what the "
                            "meter holds.")
                 .arg(one ? QStringLiteral("the write to") : QStringLiteral("the writes to"),
                      one ? QStringLiteral("register") : QStringLiteral("registers"),
                      refused.join(QStringLiteral(", ")),
                      one ? QStringLiteral("value") : QStringLiteral("values")));
    }
}

void WriteCheck::clear() {
    awaitingReadBack_.clear();
    skipped_.clear();
    refused_.clear();
    refusedWritten_.clear();
}

}  // namespace host
