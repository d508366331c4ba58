#include "platform/errors.h"

#include <QtGlobal>

#include "platform/dialogs.h"

namespace platform {

namespace {

void showInBox(const QString& message) {
    messageBox(MsgKind::Plain, message, Buttons::OK);
}

ErrorReporter& reporter() {
    static ErrorReporter current = showInBox;
    return current;
}

// Hands the text to the reporter in force. A reporter that fails itself must not take the
// event loop down with it: its own fault goes to the log instead.
void report(const QString& message) {
    ErrorReporter r = reporter();  // a copy: the reporter may replace itself while it runs
    if (!r) {
        qWarning("Unhandled error: %s", qUtf8Printable(message));
        return;
    }
    try {
        r(message);
    } catch (const std::exception& e) {
        qWarning("Error while reporting \"%s\": %s", qUtf8Printable(message), e.what());
    } catch (...) {
        qWarning("Error while reporting \"%s\"", qUtf8Printable(message));
    }
}

}  // namespace

ErrorReporter setErrorReporter(ErrorReporter newReporter) {
    ErrorReporter previous = std::move(reporter());
    reporter() = newReporter ? std::move(newReporter) : ErrorReporter(showInBox);
    return previous;
}

void reportCurrentException() {
    std::exception_ptr current = std::current_exception();
    if (!current) {
        report(QStringLiteral("Unknown exception"));
        return;
    }
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("Unknown exception"));
    }
}

void guarded(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        reportCurrentException();
    }
}

}  // namespace platform
