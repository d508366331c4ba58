#pragma once
// What the controls' tests share: a log of the events a control raises, the messages the
// error reporter is given, the buttons of a radio group and a key pressed and released.
#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QRadioButton>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platformtest {

// Counts the events a control raises, in order.
struct Log {
    std::vector<std::string> events;
    platform::NotifyEvent note(const std::string& what) {
        return [this, what](platform::Component*) { events.push_back(what); };
    }
    size_t count(const std::string& what) const {
        return size_t(std::count(events.begin(), events.end(), what));
    }
};

// Collects what the error reporter is given while the guard lives.
struct ReportedErrors {
    QStringList messages;
    platform::ErrorReporter previous;
    ReportedErrors() {
        previous = platform::setErrorReporter([this](const QString& m) { messages << m; });
    }
    ~ReportedErrors() { platform::setErrorReporter(previous); }
};

inline QList<QRadioButton*> groupButtons(platform::RadioGroup& g) {
    return g.widget()->findChildren<QRadioButton*>();
}

// A key pressed and released on a widget, as Qt delivers a user's key.
inline void sendKey(QWidget* w, Qt::Key key, const QString& text = {},
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

}  // namespace platformtest
