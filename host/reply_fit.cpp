#include "host/reply_fit.h"

#include <QList>
#include <QStringList>

#include "host/command.h"
#include "host/value_forms.h"

namespace host {

namespace {

constexpr char16_t kBel = 7;

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isPrintableText(QStringView s) {
    for (QChar c : s) {
        // Printable ASCII and the printable characters of one byte beyond it (a degree sign).
        const bool printable = (c >= u' ' && c <= u'~') || c >= QChar(0xA0);
        if (!printable && c != kBel) return false;
    }
    return true;
}

// The lines of a text: CR LF, LF CR, a lone CR or LF, and BEL each break a line.
QList<QStringView> linesOf(QStringView s) {
    QList<QStringView> out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != u'\r' && c != u'\n' && c != kBel) continue;
        out << s.mid(from, i - from);
        if (c != kBel && i + 1 < s.size()) {
            const QChar other = c == u'\r' ? u'\n' : u'\r';
            if (s[i + 1] == other) ++i;
        }
        from = i + 1;
    }
    out << s.mid(from);
    return out;
}

}  // namespace

RegisterKinds::RegisterKinds() {
    setTextRegisters(u"153,154");
}

void RegisterKinds::setTextRegisters(QStringView list) {
    textNumbers_.assign(textNumbers_.size(), false);
    for (QStringView entry : list.split(u',')) {
        entry = entry.trimmed();
        const qsizetype dash = entry.indexOf(u'-');
        bool okFirst = false, okLast = false;
        const int first = (dash < 0 ? entry : entry.left(dash)).toInt(&okFirst);
        const int last = dash < 0 ? first : entry.mid(dash + 1).toInt(&okLast);
        if (!okFirst || (dash >= 0 && !okLast) || first < 0 || last < first || last > 65535) continue;
        if (textNumbers_.size() <= size_t(last)) textNumbers_.resize(size_t(last) + 1, false);
        for (int r = first; r <= last; ++r) textNumbers_[size_t(r)] = true;
    }
}

bool RegisterKinds::holdsText(QStringView reg) const {
    if (reg.size() == 1 && reg[0] >= u'A' && reg[0] <= u'Z') return true;
    size_t n = 0;
    for (QChar c : reg) {
        if (!isDigit(c)) return false;
        n = n * 10 + size_t(c.unicode() - u'0');
        if (n >= textNumbers_.size()) return false;
    }
    return !reg.isEmpty() && textNumbers_[n];
}

ReplyFit fitReply(QStringView command, QStringView line, const RegisterKinds& kinds, int* echoLines,
                  bool confirmTexts) {
    const Command cmd(command);
    if (cmd.kind() == Command::Kind::Other)
        return ReplyFit::Answer;  // no command of the meter's own: taken as it comes
    const bool text = kinds.holdsText(cmd.registerText());
    if (cmd.isRead()) {
        if (!text) return meterNumber(line) ? ReplyFit::Answer : ReplyFit::Not;
        if (line.size() > kLongestText || !isPrintableText(line)) return ReplyFit::Not;
        return confirmTexts ? ReplyFit::Candidate : ReplyFit::Answer;
    }
    // A write: whatever the meter answers (its echo in any form, the value it now holds, an
    // acknowledgement) is its answer; the read-back tells what it holds. Only a written value
    // echoed a line at a time is waited for to its last line.
    const QStringView value = cmd.value();
    const QList<QStringView> parts = linesOf(value);
    const QList<QStringView> got = linesOf(line);
    const qsizetype at = *echoLines;
    if (parts.size() == 1 || line == value || at + got.size() > parts.size()) return ReplyFit::Answer;
    for (qsizetype i = 0; i < got.size(); ++i)
        if (got[i] != parts[at + i]) return ReplyFit::Answer;
    *echoLines += int(got.size());
    return *echoLines == parts.size() ? ReplyFit::Answer : ReplyFit::EchoPart;
}

std::optional<QString> keptAnswer(QStringView command, const QString& line, const RegisterKinds& kinds) {
    const Command cmd(command);
    if (!cmd.isRead()) return line;
    if (kinds.holdsText(cmd.registerText())) {
        if (line.size() > kLongestText) return std::nullopt;
        return line;
    }
    return meterNumber(line).value_or(line);
}

}  // namespace host
