// The CedarB window's own costs through the real program window and the CedarB module of the
// build tree, with no port open:
//   - building the window (the host loads the module, which builds its window), and
//   - opening a full configuration file through File, Open (every line of the file's image
//     is fed to the module and dispatched; the module and its window are loaded for it).
// Each is printed as a ratio to the time a full CedarB initial read (the exchanges of its
// profile's read) needs on the wire at 38400 baud 8N1, the same wire time bench_initial_read measures
// against; it is found once at the start by an upload from the meter simulator. Run it from the build tree:
//
//   build/bin/bench_cedarb_window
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
#include "host/config_reader.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "tests/support/meter_sim.h"

namespace {

constexpr int kIdentification = 2;  // the upload asks for model and version first

struct Setup {
    QTemporaryDir dir;
    metersim::MeterSim sim;
    QString model, version;
    QString configuration;  // the full configuration file
    double wireSeconds = 0;
    QString error;
};

Setup* g_setup = nullptr;

// A configuration file of the simulated meter with every cell of the host's image filled:
// the letter registers, then registers 0 upwards, with the values the meter holds ("0" for
// those it has no value for), as the meter would answer them.
QByteArray fullConfiguration(const metersim::MeterSim& sim, const QString& model, const QString& version) {
    QByteArray file = "Quarnel " + model.toLatin1() + " " + version.toLatin1() + " Configuration\r\n";
    file += "Pump station 3\r\nsecond notes line\r\nDATA START\r\n";
    for (int row = 0; row < host::kConfigImageRows; ++row) {
        file += QByteArray::number(row);
        for (int col = 0; col < 8; ++col) {
            const int index = row * 8 + col;
            QString value;
            if (index < 26)
                value = sim.registerValue(QString(QChar('A' + index)));
            else if (index >= 32)
                value = sim.registerValue(index - 32);
            if (value.isEmpty() && index >= 32) value = QStringLiteral("0");
            value.replace(QLatin1Char(','), QLatin1Char(' '));
            value.replace(QStringLiteral("\r\n"), QStringLiteral("\a"));
            value.replace(QLatin1Char('\n'), QLatin1Char('\a'));
            file += ',' + value.toLatin1();
        }
        file += "\r\n";
    }
    return file;
}

// One upload from the simulator: the wire time of the initial read's exchanges.
double measureWireSeconds(metersim::MeterSim& sim, QString& error) {
    platform::ScopedScriptedDialogs dialogs;
    sim.clearTraffic();
    auto frame = std::make_unique<host::TMainFrame>(QStringList{QStringLiteral("Utility")});
    frame->Show();
    dialogs->portAnswers.push_back(sim.devicePath());
    frame->ToogleConnection(nullptr);
    if (!frame->PortOpen()) {
        error = QStringLiteral("cannot open the simulator's port");
        return 0;
    }
    const QList<QByteArray> read = bench::cedarBInitialRead(error);
    if (read.isEmpty()) return 0;
    frame->UpLoad(nullptr);
    // The initial read's exchanges, whatever the upload reads after them (a fitted macro
    // program is read next).
    const int exchanges = kIdentification + int(read.size());
    if (!bench::runUntil([&] { return testsupport::windowCommands(sim.commands()).size() >= exchanges; },
                         120000) ||
        !bench::beginsWith(sim.exchanges(), kIdentification, read)) {
        error = QStringLiteral("the initial read did not complete");
        return 0;
    }
    const auto all = sim.exchanges();
    qint64 bytes = 0;
    for (int i = kIdentification; i < exchanges; ++i)
        bytes += all[size_t(i)].command.size() + all[size_t(i)].reply.size();
    return bench::wireSeconds(bytes);
}

bool ready(benchmark::State& state) {
    if (!g_setup->error.isEmpty()) {
        state.SkipWithError(qPrintable(g_setup->error));
        return false;
    }
    return true;
}

void report(benchmark::State& state, const char* what, double seconds) {
    const double n = double(state.iterations());
    state.counters["time_to_wire"] = seconds / n / g_setup->wireSeconds;
    std::printf(
        "%s: %.1f ms against %.1f ms on the wire for a full CedarB initial read at 38400 baud 8N1 "
        "(ratio %.3f)\n",
        what, seconds * 1000 / n, g_setup->wireSeconds * 1000, seconds / n / g_setup->wireSeconds);
}

// The host loads the CedarB module, which builds its window into the host's window.
void CedarBWindowBuild(benchmark::State& state) {
    if (!ready(state)) return;
    double seconds = 0;
    for (auto _ : state) {
        auto frame = std::make_unique<host::TMainFrame>(QStringList{QStringLiteral("Utility")});
        frame->Show();
        QCoreApplication::processEvents();
        const QString path = frame->FindPackage(g_setup->model, g_setup->version);
        QElapsedTimer timer;
        timer.start();
        const bool loaded = frame->LoadPlugin(path);
        QCoreApplication::processEvents();  // the window's first layout and paint
        const double elapsed = timer.nsecsElapsed() / 1e9;
        if (!loaded || !frame->PluginLoaded) {
            state.SkipWithError("the CedarB module did not load");
            break;
        }
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        frame.reset();
    }
    if (seconds > 0) report(state, "CedarB window built", seconds);
}

// File, Open of a full configuration file with no port open: the module is loaded for the
// file, and every line of the file reaches it and its dispatcher.
void CedarBConfigurationFileOpen(benchmark::State& state) {
    if (!ready(state)) return;
    platform::ScopedScriptedDialogs dialogs;
    double seconds = 0;
    for (auto _ : state) {
        auto frame = std::make_unique<host::TMainFrame>(QStringList{QStringLiteral("Utility")});
        frame->Show();
        QCoreApplication::processEvents();
        dialogs->openAnswers.push_back(g_setup->configuration);
        QElapsedTimer timer;
        timer.start();
        frame->Open1Click(nullptr);
        QCoreApplication::processEvents();  // what the lines changed is laid out and painted
        const double elapsed = timer.nsecsElapsed() / 1e9;
        if (!frame->PluginLoaded || frame->PortOpen() || !dialogs->messages.empty()) {
            state.SkipWithError("the configuration file was not opened");
            break;
        }
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        frame.reset();
    }
    if (seconds > 0) report(state, "Full CedarB configuration file opened", seconds);
}

BENCHMARK(CedarBWindowBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CedarBConfigurationFileOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Setup setup;
    g_setup = &setup;
    setup.sim.loadMap(QStringLiteral(CEDARB_MAP));
    setup.model = setup.sim.registerValue(153);
    setup.version = setup.sim.registerValue(154);
    QStringList errors;
    auto previous = platform::setErrorReporter([&](const QString& m) { errors << m; });
    if (!setup.dir.isValid() || !bench::writeSettings(setup.dir, setup.model, setup.version)) {
        setup.error = QStringLiteral("cannot write the settings store");
    } else if (!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/libCedarB.so")) {
        setup.error = QStringLiteral("libCedarB.so is not beside this program");
    } else {
        setup.configuration = setup.dir.filePath(QStringLiteral("full.cfg"));
        QFile file(setup.configuration);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(fullConfiguration(setup.sim, setup.model, setup.version)) < 0) {
            setup.error = QStringLiteral("cannot write the configuration file");
        } else {
            file.close();
            setup.sim.start();
            setup.wireSeconds = measureWireSeconds(setup.sim, setup.error);
            setup.sim.stop();
        }
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!errors.isEmpty()) std::printf("errors: %s\n", qPrintable(errors.join("; ")));
    platform::setErrorReporter(previous);
    g_setup = nullptr;
    return 0;
}
