#include "platform/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace platform {

namespace {

struct AppState {
    bool terminated = false;
    std::function<void()> terminateHandler;
    Cursor cursor = Cursor::Default;
    int beeps = 0;
};

AppState& state() {
    static AppState s;
    return s;
}

}  // namespace

void processMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void waitMessages(int maxWaitMs) {
    if (!QCoreApplication::instance()) return;
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(0, maxWaitMs));
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void terminate() {
    state().terminated = true;
    if (state().terminateHandler) {
        auto handler = state().terminateHandler;
        handler();
        return;
    }
    // Every running event loop ends, the modal ones and the wait loops included (they
    // watch terminated()), and then the main loop.
    if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

bool terminated() {
    return state().terminated;
}

void resetTerminated() {
    state().terminated = false;
}

std::function<void()> setTerminateHandler(std::function<void()> handler) {
    return std::exchange(state().terminateHandler, std::move(handler));
}

// The hourglass is one application-wide override cursor; asking for it twice does not
// stack, so one return to the arrow always restores the normal cursor.
void setScreenCursor(Cursor c) {
    AppState& s = state();
    if (s.cursor == c) return;
    s.cursor = c;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (c == Cursor::Hourglass)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

Cursor screenCursor() {
    return state().cursor;
}

void beep() {
    ++state().beeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int beepCount() {
    return state().beeps;
}

QString userDataDir() {
    QString dir = qEnvironmentVariable("CORVANE_DATA_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/Quarnel/Corvane");
    QDir().mkpath(dir);
    return QDir::cleanPath(dir);
}

}  // namespace platform
