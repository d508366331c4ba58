// The initial read of CedarB through the real program window and the CedarB module of the
// build tree, against the meter simulator answering at once: Connect, Upload (the meter is
// identified, CedarB is loaded and reads the registers its profile lists), until the last reply
// has reached the plug-in.
//
// It prints, for the initial read's exchanges alone (from the moment the plug-in has
// queued them to the last reply), the exchanges per second and the ratio of the measured time
// to the time the same bytes need on the wire at 38400 baud, 8 data bits, no parity, one stop
// bit (10 bits per character): the software's share of an upload. The CPU time the program's
// thread spent meanwhile is shown as a ratio to the same wire time too (it does not depend on
// what else the machine runs). The whole upload, with the identification's two exchanges and
// the loading of the plug-in, is shown beside it. The benchmark waits by running the event
// loop, as the program does.
//
// Beside them it prints the ratio of the initial read's time to a bare loop over the same
// simulator and the same kind of pseudo-terminal, timed in the same run: raw termios, for each
// register of the initial read "SR<reg>*" out and the reply read up to CR LF, nothing else. A
// ratio of 1.0 means the program adds nothing to what the line and the meter take. Run it
// from the build tree:
//
//   build/bin/bench_initial_read [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/bench_support.h"
#include "host/TMainFrame.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "tests/support/meter_sim.h"

namespace {

constexpr int kIdentification = 2;  // the identification asks for model and version first

// The bare loop: the initial read's commands one after the other over raw termios, each
// reply read up to its CR LF. Returns the seconds it took, or a negative number on failure.
double bareLoopSeconds(const QString& device, const QList<QByteArray>& commands) {
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B38400);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
    ::tcflush(fd, TCIOFLUSH);
    QElapsedTimer timer;
    timer.start();
    char buf[4096];
    for (const QByteArray& command : commands) {
        if (::write(fd, command.constData(), size_t(command.size())) != command.size()) {
            ::close(fd);
            return -1;
        }
        // Up to the CR LF that ends the reply.
        char last = 0;
        for (bool ended = false; !ended;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fd);
                return -1;
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (last == '\r' && buf[i] == '\n') ended = true;
                last = buf[i];
            }
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    ::close(fd);
    return seconds;
}

void CedarBInitialRead(benchmark::State& state) {
    QString why;
    const QList<QByteArray> read = bench::cedarBInitialRead(why);
    if (read.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    const int kExchanges = kIdentification + int(read.size());
    QTemporaryDir dir;
    metersim::MeterSim sim;
    sim.loadMap(QStringLiteral(CEDARB_MAP));
    // A meter without the custom programming option: the upload ends with the initial read
    // (no macro program is read after it).
    sim.setRegister(160, QStringLiteral("1"));
    if (!dir.isValid() || !bench::writeSettings(dir, sim.registerValue(153), sim.registerValue(154))) {
        state.SkipWithError("cannot write the settings store");
        return;
    }
    if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/libCedarB.so")) {
        state.SkipWithError("libCedarB.so is not beside this program");
        return;
    }
    sim.start();
    platform::ScopedScriptedDialogs dialogs;
    QStringList errors;
    auto previous = platform::setErrorReporter([&](const QString& m) { errors << m; });

    double uploadSeconds = 0, seconds = 0, wireSeconds = 0, cpuSeconds = 0, bareSeconds = 0;
    long long exchanges = 0;
    for (auto _ : state) {
        sim.clearTraffic();
        const double bare = bareLoopSeconds(sim.devicePath(), read);
        if (bare <= 0) {
            state.SkipWithError("the bare loop over the simulator's port failed");
            break;
        }
        bareSeconds += bare;
        sim.clearTraffic();
        auto frame = std::make_unique<host::TMainFrame>(QStringList{QStringLiteral("Utility")});
        frame->Show();
        dialogs->portAnswers.push_back(sim.devicePath());
        frame->ToogleConnection(nullptr);
        if (!frame->PortOpen()) {
            state.SkipWithError("cannot open the simulator's port");
            break;
        }

        QElapsedTimer timer;
        timer.start();
        frame->UpLoad(nullptr);  // identifies the meter, loads CedarB, which queues its read
        const qint64 readStartNs = timer.nsecsElapsed();
        const double cpuStart = bench::threadCpuSeconds();
        const bool done = bench::runUntil(
            [&] {
                return testsupport::windowCommands(sim.commands()).size() >= kExchanges &&
                       frame->SendQueueCount() == 0;
            },
            120000);
        const qint64 endNs = timer.nsecsElapsed();
        const double cpu = bench::threadCpuSeconds() - cpuStart;
        const double elapsed = (endNs - readStartNs) / 1e9;
        if (!done || !frame->PluginLoaded || !errors.isEmpty() ||
            testsupport::windowCommands(sim.commands()).size() != kExchanges ||
            !bench::beginsWith(sim.exchanges(), kIdentification, read)) {
            state.SkipWithError(errors.isEmpty() ? "the initial read did not complete"
                                                 : qPrintable(errors.join("; ")));
            break;
        }
        state.SetIterationTime(elapsed);

        // The initial read's exchanges: those after the identification's.
        const auto all = sim.exchanges();
        qint64 bytes = 0;
        for (size_t i = kIdentification; i < all.size(); ++i)
            bytes += all[i].command.size() + all[i].reply.size();
        uploadSeconds += endNs / 1e9;
        seconds += elapsed;
        cpuSeconds += cpu;
        wireSeconds += bench::wireSeconds(bytes);
        exchanges += qint64(all.size()) - kIdentification;
        frame.reset();  // closes the port, unloads the plug-in
    }
    platform::setErrorReporter(previous);
    sim.stop();
    if (seconds > 0) {
        state.counters["exchanges"] = double(exchanges) / double(state.iterations());
        state.counters["exchanges_per_s"] = exchanges / seconds;
        state.counters["wire_ms_38400"] = wireSeconds * 1000 / double(state.iterations());
        state.counters["time_to_wire"] = seconds / wireSeconds;
        state.counters["cpu_to_wire"] = cpuSeconds / wireSeconds;
        state.counters["upload_ms"] = uploadSeconds * 1000 / double(state.iterations());
        state.counters["bare_loop_ms"] = bareSeconds * 1000 / double(state.iterations());
        state.counters["read_to_bare_loop"] = seconds / bareSeconds;
        state.counters["upload_to_bare_loop"] = uploadSeconds / bareSeconds;
        const double n = double(state.iterations());
        std::printf(
            "CedarB initial read (%.0f exchanges): %.0f exchanges/s; %.1f ms measured against %.1f ms on "
            "the wire at 38400 baud 8N1 (ratio %.2f); whole upload with identification and loading "
            "%.1f ms; CPU %.1f ms (ratio %.3f)\n",
            exchanges / n, exchanges / seconds, seconds * 1000 / n, wireSeconds * 1000 / n,
            seconds / wireSeconds, uploadSeconds * 1000 / n, cpuSeconds * 1000 / n, cpuSeconds / wireSeconds);
        std::printf(
            "Bare loop over the same port and simulator (raw termios, send and read to CR LF): %.1f ms; "
            "initial read to bare loop %.2f, whole upload to bare loop %.2f\n",
            bareSeconds * 1000 / n, seconds / bareSeconds, uploadSeconds / bareSeconds);
    }
}

BENCHMARK(CedarBInitialRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
