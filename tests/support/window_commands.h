#pragma once
// The commands a meter received, as the window asked for them: without the link's own
// traffic, which the host suites assert on their own.
//
// The link adds three kinds of command to what the window asks for:
// - the identification asks the model text and the version (SR153*, SR154*) twice, and more
//   rounds of the pair when the answers disagree;
// - a text register (A to X, the model text and the version) is asked twice in a row, so that two agreeing
// answers confirm it;
// - a read of the model text (SR153*) proves the answers before it; the window's own reads of
//   the model text go with the version's read after them, a check goes alone.
#include <QByteArray>
#include <QList>

namespace testsupport {

inline bool isTextRead(const QByteArray& c) {
    return (c.size() == 4 && c.startsWith("SR") && c[2] >= 'A' && c[2] <= 'X' && c[3] == '*') ||
           c == "SR153*" || c == "SR154*";
}

inline QList<QByteArray> windowCommands(const QList<QByteArray>& received) {
    const QByteArray model = "SR153*", version = "SR154*";
    QList<QByteArray> out;
    for (qsizetype i = 0; i < received.size(); ++i) {
        const QByteArray& c = received[i];
        const QByteArray next = i + 1 < received.size() ? received[i + 1] : QByteArray();
        if (c == model && next != version) continue;  // the link's check
        // A second round of the identification, right after a first.
        if (c == model && out.size() >= 2 && out.last() == version && out[out.size() - 2] == model) {
            ++i;
            continue;
        }
        if (isTextRead(c) && !out.isEmpty() && out.last() == c) continue;  // the confirming asking
        out << c;
    }
    return out;
}

}  // namespace testsupport
