#pragma once
// One place where exceptions that escape an event handler end up. Every entry from the
// Qt event loop into our code (a click, a timer tick, a serial packet) runs the handler
// through guarded(), so the loop goes on after the report.
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

namespace platform {

// Raised by the layer for faults the caller may want to show (conversion, file, load errors).
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

using ErrorReporter = std::function<void(const QString& message)>;

// Replaces the reporter; the program's default shows a message box through Dialogs.
// Returns the previous one. A null reporter restores the default.
ErrorReporter setErrorReporter(ErrorReporter reporter);

// Reports the exception currently being handled (call inside a catch block).
void reportCurrentException();

// Runs fn; an exception that escapes it is reported and swallowed.
void guarded(const std::function<void()>& fn);

}  // namespace platform
