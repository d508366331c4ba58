#pragma once
// The host's end-to-end fixture: the real main window, the test plug-in modules of the
// build tree, the meter simulator on a pseudo-terminal, a settings store of the test's own
// and scripted dialogs.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "host/TForm2.h"
#include "host/TMainFrame.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/package.h"
#include "platform/settings.h"
#include "tests/support/meter_sim.h"

// A command or reply as the simulator recorded it, printed as its text in failure messages.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << QString::fromLatin1(bytes).toStdString() << '"';
}

namespace hosttest {

inline QString binDir() {
    return QCoreApplication::applicationDirPath();
}

inline bool waitFor(const std::function<bool()>& cond, int timeoutMs = 30000) {
    return metersim::MeterSim::waitUntil(cond, timeoutMs);
}

inline void pump(int ms) {
    metersim::MeterSim::pump(ms);
}

// Command texts as the simulator records them.
inline QList<QByteArray> bytesList(const QStringList& texts) {
    QList<QByteArray> out;
    for (const QString& t : texts) out << t.toLatin1();
    return out;
}

// What the link sends to identify the meter: the model and version texts, each asked twice,
// taken only when both askings agree.
inline QStringList identification() {
    return {QStringLiteral("SR153*"), QStringLiteral("SR154*"), QStringLiteral("SR153*"),
            QStringLiteral("SR154*")};
}
// The read of the model text with which the link proves the answers it holds before any of
// them reaches the plug-in: before the queue runs dry, and every so many answers.
inline QStringList check() {
    return {QStringLiteral("SR153*")};
}
// A text read, asked a second time at once: a text is taken only when two askings agree.
inline QStringList confirmed(const QString& read) {
    return {read, read};
}
inline QStringList confirmed(const QStringList& reads) {
    QStringList out;
    for (const QString& read : reads) out << read << read;
    return out;
}

// One test plug-in module, opened by the test itself beside the host's own load of it, so
// that the module (and its record) stays in memory when the host unloads it, and the test
// can steer it. The test's handle is the loader's own: a second QLibrary of the same file
// would share the host's and go away with it.
class PluginControl {
  public:
    // A file name of the build tree's program folder, or a path.
    explicit PluginControl(const QString& file)
        : path_(file.contains(QLatin1Char('/')) ? file : binDir() + QLatin1Char('/') + file) {
        handle_ = ::dlopen(QFile::encodeName(path_).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            error_ = QString::fromLocal8Bit(::dlerror());
            return;
        }
        reset_ = lookup<void (*)()>("TestPlugin_Reset");
        count_ = lookup<int (*)()>("TestPlugin_CallCount");
        call_ = lookup<const char* (*)(int)>("TestPlugin_Call");
        setShow_ = lookup<void (*)(const char*)>("TestPlugin_SetShowCommands");
        setRefresh_ = lookup<void (*)(const char*)>("TestPlugin_SetRefreshCommands");
        setDownload_ = lookup<void (*)(const char*)>("TestPlugin_SetDownloadCommands");
        setSaveText_ = lookup<void (*)(const char*)>("TestPlugin_SetSaveText");
        setSaveFails_ = lookup<void (*)(int)>("TestPlugin_SetSaveFails");
        setShowFails_ = lookup<void (*)(int)>("TestPlugin_SetShowChildFails");
        setReceiveFailsOn_ = lookup<void (*)(const char*)>("TestPlugin_SetReceiveFailsOn");
        setReceiveShowsBoxOn_ = lookup<void (*)(const char*)>("TestPlugin_SetReceiveShowsBoxOn");
        host_ = lookup<host::HostInterface* (*)()>("TestPlugin_Host");
        child_ = lookup<QWidget* (*)()>("TestPlugin_Child");
    }
    ~PluginControl() {
        if (handle_) ::dlclose(handle_);
    }
    PluginControl(const PluginControl&) = delete;
    PluginControl& operator=(const PluginControl&) = delete;

    bool ready() const { return reset_ && count_ && call_ && host_; }
    QString path() const { return path_; }
    QString error() const { return error_; }

    void reset() { reset_(); }
    QStringList calls() const {
        QStringList out;
        for (int i = 0; i < count_(); ++i) out << QString::fromUtf8(call_(i));
        return out;
    }
    // The lines _ReceiveData got, in order.
    QStringList received() const {
        QStringList out;
        for (const QString& c : calls())
            if (c.startsWith(QStringLiteral("_ReceiveData:"))) out << c.mid(13);
        return out;
    }
    int count(const QString& call) const { return calls().count(call); }
    void setShowCommands(const QString& lines) { setShow_(lines.toUtf8().constData()); }
    void setRefreshCommands(const QString& lines) { setRefresh_(lines.toUtf8().constData()); }
    void setDownloadCommands(const QString& lines) { setDownload_(lines.toUtf8().constData()); }
    void setSaveText(const QByteArray& text) { setSaveText_(text.constData()); }
    void setSaveFails(bool fails) { setSaveFails_(fails ? 1 : 0); }
    void setShowChildFails(bool fails) { setShowFails_(fails ? 1 : 0); }
    void setReceiveFailsOn(const QString& line) { setReceiveFailsOn_(line.toUtf8().constData()); }
    void setReceiveShowsBoxOn(const QString& line) { setReceiveShowsBoxOn_(line.toUtf8().constData()); }
    host::HostInterface* host() const { return host_(); }
    QWidget* child() const { return child_ ? child_() : nullptr; }

  private:
    template <class F>
    F lookup(const char* name) const {
        return reinterpret_cast<F>(::dlsym(handle_, name));
    }
    QString path_;
    QString error_;
    void* handle_ = nullptr;
    void (*reset_)() = nullptr;
    int (*count_)() = nullptr;
    const char* (*call_)(int) = nullptr;
    void (*setShow_)(const char*) = nullptr;
    void (*setRefresh_)(const char*) = nullptr;
    void (*setDownload_)(const char*) = nullptr;
    void (*setSaveText_)(const char*) = nullptr;
    void (*setSaveFails_)(int) = nullptr;
    void (*setShowFails_)(int) = nullptr;
    void (*setReceiveFailsOn_)(const char*) = nullptr;
    void (*setReceiveShowsBoxOn_)(const char*) = nullptr;
    host::HostInterface* (*host_)() = nullptr;
    QWidget* (*child_)() = nullptr;
};

inline const QString kSettingsKey = QStringLiteral("Software\\Quarnel\\Corvane");
inline const QString kModel = QStringLiteral("DP5-TEST");
inline const QString kVersion = QStringLiteral("V1.00");
inline const QString kOtherModel = QStringLiteral("DP5-NOPRINT");
inline const QString kRelease = QStringLiteral("Test release 7");

class HostTest : public ::testing::Test {
  protected:
    // The simulator's pacing (MeterSim::paceAtLineSpeed()), set in a test's constructor: a
    // baud rate, or MeterSim::kLineBaud for the line's own, to receive every byte at the
    // line's speed as from a real meter; 0 leaves it as CORVANE_SIM_PACE has it.
    int pace = 0;

    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        qputenv("CORVANE_SETTINGS", QFile::encodeName(settingsFile()));
        qputenv("CORVANE_DATA_DIR", QFile::encodeName(tmp_.filePath(QStringLiteral("data"))));
        {
            platform::SettingsStore store;
            ASSERT_TRUE(store.openKey(kSettingsKey, true));
            store.writeString(QStringLiteral("bpls"), binDir() + QLatin1Char('/'));
            store.writeString(QStringLiteral("testfiles"), binDir() + QLatin1Char('/'));
            store.writeString(QStringLiteral("Installation"), kRelease);
            store.writeSubkeyValue(kModel, kVersion, QStringLiteral("libTestPlugin.so"));
            store.writeSubkeyValue(kOtherModel, kVersion, QStringLiteral("libTestPluginNoPrint.so"));
        }
        ASSERT_TRUE(plugin.ready()) << qPrintable(plugin.error());
        ASSERT_TRUE(noPrint.ready()) << qPrintable(noPrint.error());
        plugin.reset();
        noPrint.reset();

        platform::resetTerminated();
        previousTerminate_ = platform::setTerminateHandler([this] { ++terminations; });
        previousReporter_ = platform::setErrorReporter([this](const QString& m) { errors << m; });

        sim.setRegister(153, kModel);
        sim.setRegister(154, kVersion);
        if (pace != 0) sim.paceAtLineSpeed(pace);
        sim.start();
    }

    void TearDown() override {
        stepper_.reset();
        frame.reset();
        sim.stop();
        platform::Timer::setTimeScale(1.0);
        platform::setTerminateHandler(previousTerminate_);
        platform::setErrorReporter(previousReporter_);
        platform::resetTerminated();
        qunsetenv("CORVANE_SETTINGS");
        qunsetenv("CORVANE_DATA_DIR");
    }

    QString settingsFile() const { return tmp_.filePath(QStringLiteral("Corvane.ini")); }
    QString tmpPath(const QString& name) const { return tmp_.filePath(name); }

    host::TMainFrame& makeFrame(const QStringList& arguments = {QStringLiteral("Utility")}) {
        frame = std::make_unique<host::TMainFrame>(arguments);
        frame->Show();
        return *frame;
    }

    // Connect through the port chooser, with the simulator's device typed in.
    void connect() {
        dialogs->portAnswers.push_back(sim.devicePath());
        frame->ToogleConnection(nullptr);
        ASSERT_TRUE(frame->PortOpen());
    }

    // Connect and Upload: the meter is identified and its plug-in loaded.
    void connectAndUpload() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
    }

    // Writes a file in the test's folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = tmpPath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        return path;
    }

    // Opens a file through the Open command.
    void openFile(const QString& path) {
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
    }

    // Stretches every timer of the window (the reply timeout's 200 ms become 5 s), for a test
    // that checks the link makes no resend: on a loaded machine a reply can take longer than
    // the program's own timeout, which is then right to resend.
    static void slowTimers() { platform::Timer::setTimeScale(25.0); }

    // Counts every reply timeout from now on.
    void countTimeouts() {
        auto original = frame->Timer2->OnTimer;
        frame->Timer2->OnTimer = [this, original](platform::Component* s) {
            ++timeouts;
            original(s);
        };
    }

    // Runs the reply timeouts by hand instead of by the clock. A timeout fires only when
    // the simulator has received everything the program wrote and has settled the last
    // command without answering it, so the simulator sees every sending at the line
    // setting it was made at, however busy the machine is, and a reply on its way is
    // never overtaken by a timeout.
    void stepTimeoutsByHand() {
        platform::Timer::setTimeScale(1000.0);  // the clock never runs out by itself
        rearmStepper();
        stepper_ = std::make_unique<QTimer>();
        QObject::connect(stepper_.get(), &QTimer::timeout, [this] { stepTimeout(); });
        stepper_->start(1);
    }
    // After the simulator's traffic was cleared.
    void rearmStepper() {
        stepSize_ = sim.received().size();
        stepCommands_ = sim.commandCount();
        stepExpectWrite_ = true;
    }

    QStringList messageTexts() {
        QStringList out;
        for (const auto& m : dialogs->messages) out << m.text;
        return out;
    }

    platform::ScopedScriptedDialogs dialogs;
    metersim::MeterSim sim;
    PluginControl plugin{QStringLiteral("libTestPlugin.so")};
    PluginControl noPrint{QStringLiteral("libTestPluginNoPrint.so")};
    std::unique_ptr<host::TMainFrame> frame;
    int terminations = 0;
    int timeouts = 0;
    QStringList errors;

  private:
    void stepTimeout() {
        if (!frame || !frame->Timer2->Enabled() || frame->SendQueueCount() == 0) return;
        const QByteArray wire = sim.received();
        if (!wire.endsWith(frame->link().lastCommand().toLatin1())) return;
        if (stepExpectWrite_ && wire.size() <= stepSize_) return;
        // A command (not the resynchronising bytes) counts once the simulator has made an
        // exchange of it: its bytes arrive before that, and a timeout meanwhile would come
        // while its answer may still be on the way.
        const auto exchanges = sim.exchanges();
        const bool command = frame->link().lastCommand().endsWith(QLatin1Char('*'));
        if (command &&
            (exchanges.empty() || exchanges.back().command != frame->link().lastCommand().toLatin1()))
            return;
        if (stepExpectWrite_ && command && int(exchanges.size()) <= stepCommands_) return;
        if (!exchanges.empty() && (exchanges.back().answered || exchanges.back().why.isEmpty())) return;
        const int tagBefore = frame->link().retriesLeft();
        stepSize_ = wire.size();
        stepCommands_ = int(exchanges.size());
        frame->Timer2->fire();
        // Every retry step writes; a hunt step writes only when Retry restarted the hunt.
        stepExpectWrite_ =
            tagBefore != 0 || (frame && frame->Timer2->Enabled() && frame->link().retriesLeft() != 4);
    }

    std::unique_ptr<QTimer> stepper_;
    qsizetype stepSize_ = 0;
    int stepCommands_ = 0;
    bool stepExpectWrite_ = true;
    QTemporaryDir tmp_;
    std::function<void()> previousTerminate_;
    platform::ErrorReporter previousReporter_;
};

}  // namespace hosttest
