#include "platform/stringlist.h"

#include "platform/errors.h"

namespace platform {

namespace {

[[noreturn]] void outOfBounds(int index) {
    throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
}

}  // namespace

// The event runs on a copy of the handler: a handler may replace or remove OnChange while
// it runs (closing the link removes the send queue's handler from inside it), which must
// not destroy the function object that is executing.
void StringList::changed() {
    if (!OnChange) return;
    auto handler = OnChange;
    handler(this);
}

int StringList::Add(const QString& s) {
    items_.append(s);
    const int index = items_.size() - 1;
    changed();
    return index;
}

void StringList::Insert(int index, const QString& s) {
    if (index < 0 || index > items_.size()) outOfBounds(index);
    items_.insert(index, s);
    changed();
}

void StringList::Delete(int index) {
    if (index < 0 || index >= items_.size()) outOfBounds(index);
    items_.removeAt(index);
    changed();
}

void StringList::Clear() {
    if (items_.isEmpty()) return;
    items_.clear();
    changed();
}

// Lines end at CR LF, LF or CR; a line end at the very end of the text adds no empty line.
void StringList::setText(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(line);
            line.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty()) lines.append(line);
    items_ = lines;
    changed();
}

}  // namespace platform
