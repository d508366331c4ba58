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
// loop, as the program does. Run it from the build tree:
//
//   build/bin/bench_initial_read [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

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

    double uploadSeconds = 0, seconds = 0, wireSeconds = 0, cpuSeconds = 0;
    long long exchanges = 0;
    for (auto _ : state) {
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
            [&] { return sim.replyCount() >= kExchanges && frame->SendQueueCount() == 0; }, 120000);
        const qint64 endNs = timer.nsecsElapsed();
        const double cpu = bench::threadCpuSeconds() - cpuStart;
        const double elapsed = (endNs - readStartNs) / 1e9;
        if (!done || !frame->PluginLoaded || !errors.isEmpty() ||
            sim.exchanges().size() != size_t(kExchanges) ||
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
        const double n = double(state.iterations());
        std::printf(
            "CedarB initial read (%.0f exchanges): %.0f exchanges/s; %.1f ms measured against %.1f ms on "
            "the wire at 38400 baud 8N1 (ratio %.2f); whole upload with identification and loading "
            "%.1f ms; CPU %.1f ms (ratio %.3f)\n",
            exchanges / n, exchanges / seconds, seconds * 1000 / n, wireSeconds * 1000 / n,
            seconds / wireSeconds, uploadSeconds * 1000 / n, cpuSeconds * 1000 / n, cpuSeconds / wireSeconds);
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
