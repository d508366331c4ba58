/*
 * Parses a queued command text once, in the constructor, into its kind, register and write value,
 * and the other members read these fields. registerIndex turns a register text into an image
 * index, receivedLine puts that index in front of a read's answer, and countWrites parses each
 * listed text to count the writes.
 */
#include "host/command.h"

#include <algorithm>
#include <limits>

namespace host {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

Command::Command(QStringView text) : text_(text.toString()) {
    if (!isForMeter()) return;
    qsizetype i = 1;
    while (i < text.size() && isDigit(text[i])) ++i;  // the meter's address
    // A text that ends after the address, like "S12", stays Other and names no register.
    if (i >= text.size()) return;
    const QChar letter = text[i].toUpper();
    if (letter != u'R' && letter != u'W') return;
    const qsizetype from = ++i;
    while (i < text.size() && text[i] != u',' && text[i] != u'*') ++i;
    if (i == from) return;  // no register
    register_ = text.mid(from, i - from).toString();
    kind_ = letter == u'R' ? Kind::Read : Kind::Write;
    // Only a write with a comma after its register takes a value, so "SW12*" keeps an empty value.
    if (kind_ != Kind::Write || i >= text.size() || text[i] != u',') return;
    QStringView value = text.mid(i + 1);
    if (value.endsWith(u'*')) value.chop(1);
    value_ = value.toString();
}

std::optional<int> Command::registerIndex() const {
    return host::registerIndex(register_);
}

std::optional<QString> Command::receivedLine(const QString& answer) const {
    const std::optional<int> index = registerIndex();
    if (!isRead() || !index) return std::nullopt;
    return QString::number(*index) + u'*' + answer;
}

bool Command::isForMeter() const {
    return !text_.isEmpty() && text_[0].toUpper() == u'S';
}

std::optional<int> registerIndex(QStringView registerText) {
    if (registerText.isEmpty()) return std::nullopt;
    if (registerText[0] >= u'A' && registerText[0] <= u'Z') return int(registerText[0].unicode() - u'A');
    constexpr int kHighest = std::numeric_limits<int>::max() - 32;
    int n = 0;
    for (QChar c : registerText) {
        if (!isDigit(c)) return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Checks that n * 10 + digit stays at most kHighest before computing it, so adding 32 at
        // the end cannot overflow int either.
        if (n > (kHighest - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    // "160" gives 192, which lies past the letter indexes 0..25.
    return n + 32;
}

int countWrites(const QStringList& commands) {
    return int(std::count_if(commands.begin(), commands.end(),
                             [](const QString& c) { return Command(c).isWrite(); }));
}

}  // namespace host
