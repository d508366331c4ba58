#pragma once
// What the benchmarks of the program share: the wire time they are measured against, the
// settings store they write, and a wait that runs the event loop as the program does.
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <functional>

#include "platform/errors.h"
#include "platform/settings.h"
#include "plugin/core/profile.h"
#include "tests/support/window_commands.h"

namespace bench {

// Each benchmark is printed as a ratio to the time a full CedarB initial read needs on the
// wire at 38400 baud, 8 data bits, no parity, one stop bit.
constexpr double kWireBitsPerChar = 10.0;
constexpr double kWireBaud = 38400.0;

inline double wireSeconds(qint64 bytes) {
    return double(bytes) * kWireBitsPerChar / kWireBaud;
}

// The commands of the CedarB initial read as the meter receives them ("SRA*" ...), taken
// from the deliverable's own model profile, so that the benchmarks follow the read as it
// changes. Empty, with why set, when the profile cannot be read.
inline QList<QByteArray> cedarBInitialRead(QString& why) {
    QList<QByteArray> out;
    try {
        const plugin::ModelProfile profile = plugin::loadModelProfile(QStringLiteral(CEDARB_PROFILE));
        for (const QString& command : profile.initialReadCommands()) out << command.toLatin1() + '*';
    } catch (const platform::Error& e) {
        why = e.text();
    }
    return out;
}

// Whether the meter's exchanges, after the identification's first ones, begin with the
// given commands in order (what follows them, such as a macro program read, may differ).
template <class Exchanges>
bool beginsWith(const Exchanges& exchanges, qsizetype skip, const QList<QByteArray>& commands) {
    // The window's own commands: the link's checks and second askings are set aside.
    QList<QByteArray> received;
    for (const auto& e : exchanges) received << e.command;
    const QList<QByteArray> asked = testsupport::windowCommands(received);
    return asked.mid(skip, commands.size()) == commands;
}

// The settings the program reads: the plug-in folder is this program's own, and the
// meter's model and version map to the CedarB module.
inline bool writeSettings(const QTemporaryDir& dir, const QString& model, const QString& version) {
    qputenv("CORVANE_SETTINGS", QFile::encodeName(dir.filePath("Corvane.ini")));
    qputenv("CORVANE_DATA_DIR", QFile::encodeName(dir.filePath("data")));
    platform::SettingsStore store;
    if (!store.openKey(QStringLiteral("Software\\Quarnel\\Corvane"), true)) return false;
    store.writeString("bpls", QCoreApplication::applicationDirPath() + '/');
    store.writeSubkeyValue(model, version, QStringLiteral("libCedarB.so"));
    return true;
}

// Runs the event loop, as the program's own loop does (sleeping in the kernel until a port,
// a timer or a posted event wakes it), until cond holds; a check every millisecond ends it.
inline bool runUntil(const std::function<bool()>& cond, int timeoutMs) {
    if (cond()) return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (cond()) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { loop.quit(); });
    check.start();
    deadline.start(timeoutMs);
    loop.exec();
    return cond();
}

// The CPU time this thread has used, in seconds (user and kernel): unlike the elapsed time,
// it does not grow when other programs share the machine.
inline double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace bench
