#pragma once
// The plug-in's end-to-end fixture: the real program window (TMainFrame) with scripted
// dialogs, the meter simulator over a pseudo-terminal, an error reporter that collects the
// messages shown, and the program's settings in a temporary folder. Helpers connect and
// upload, find the plug-in's window, its form and its controls by name, and read what a
// control shows.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/TMainFrame.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/settings.h"
#include "plugin/core/child.h"
#include "tests/support/meter_sim.h"
#include "tests/support/window_commands.h"

namespace plugintest {

// A file of the source tree, by its path from the tree's root.
inline QString sourcePath(const QString& relative) {
    return QDir::cleanPath(QStringLiteral(CORVANE_SOURCE_DIR "/") + relative);
}

// The build tree: the folder CTest names, else the one above the test program's.
// A configuration file as the window saves one: the header naming the meter's model and
// version, the notes lines (none when empty), "DATA START", then one row for each eight
// indexes that hold a cell.
inline QByteArray configurationFile(const QString& model, const QString& version, const QString& notes,
                                    const std::map<int, QString>& cells) {
    QByteArray file = "Quarnel " + model.toLatin1() + " " + version.toLatin1() + " Configuration\r\n";
    if (!notes.isEmpty()) file += notes.toLatin1() + "\r\n";
    file += "DATA START\r\n";
    std::map<int, QStringList> rows;
    for (const auto& [index, value] : cells) {
        QStringList& row = rows[index / 8];
        if (row.isEmpty()) row = QStringList(8, QString());
        row[index % 8] = value;
    }
    for (const auto& [r, row] : rows) file += QByteArray::number(r) + "," + row.join(',').toLatin1() + "\r\n";
    return file;
}

// The cells of a configuration file's data rows, by index.
inline std::map<int, QString> configurationCells(const QByteArray& file) {
    std::map<int, QString> cells;
    bool data = false;
    for (QByteArray line : file.split('\n')) {
        line = line.trimmed();
        if (!data) {
            data = line == "DATA START";
            continue;
        }
        if (line.isEmpty()) continue;
        const QList<QByteArray> fields = line.split(',');
        const int row = fields.value(0).toInt();
        for (int column = 0; column < 8 && column + 1 < fields.size(); ++column)
            if (!fields[column + 1].isEmpty())
                cells[row * 8 + column] = QString::fromLatin1(fields[column + 1]);
    }
    return cells;
}

inline QString buildDir() {
    return qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR")
               ? QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
               : qEnvironmentVariable("CORVANE_BUILD_DIR");
}

// What of a control a test reads, as a text.
enum class Shown {
    Caption,   // a label's, box's, button's or container's caption
    Text,      // a combo box's or edit's text; the caption of a control with no text of its own
    Item,      // a combo box's or radio group's item index
    Checked,   // a check box or radio button: "1" or "0"
    Enabled,   // the control's own flag: "1" or "0"
    Visible,   // the control's own flag: "1" or "0"
    Position,  // a track bar's or progress bar's position
};

// What the control shows of the kind asked for.
inline QString readControl(const platform::Component* c, Shown what) {
    const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto caption = [](const platform::Component* c) -> std::optional<QString> {
        if (auto* l = dynamic_cast<const platform::Label*>(c)) return l->Caption();
        if (auto* b = dynamic_cast<const platform::CheckBox*>(c)) return b->Caption();
        if (auto* r = dynamic_cast<const platform::RadioButton*>(c)) return r->Caption();
        if (auto* b = dynamic_cast<const platform::Button*>(c)) return b->Caption();
        if (auto* g = dynamic_cast<const platform::Container*>(c)) return g->Caption();
        return std::nullopt;
    };
    switch (what) {
        case Shown::Caption:
            if (auto text = caption(c)) return *text;
            break;
        case Shown::Text:
            if (auto* cb = dynamic_cast<const platform::ComboBox*>(c)) return cb->Text();
            if (auto* e = dynamic_cast<const platform::Edit*>(c)) return e->Text();
            if (auto text = caption(c)) return *text;
            break;
        case Shown::Item:
            if (auto* cb = dynamic_cast<const platform::ComboBox*>(c))
                return QString::number(cb->ItemIndex());
            if (auto* g = dynamic_cast<const platform::RadioGroup*>(c))
                return QString::number(g->ItemIndex());
            break;
        case Shown::Checked:
            if (auto* b = dynamic_cast<const platform::CheckBox*>(c)) return flag(b->Checked());
            if (auto* r = dynamic_cast<const platform::RadioButton*>(c)) return flag(r->Checked());
            break;
        case Shown::Enabled:
            if (auto* ctl = dynamic_cast<const platform::Control*>(c)) return flag(ctl->Enabled());
            break;
        case Shown::Visible:
            if (auto* ctl = dynamic_cast<const platform::Control*>(c)) return flag(ctl->Visible());
            break;
        case Shown::Position:
            if (auto* bar = dynamic_cast<const platform::TrackBar*>(c))
                return QString::number(bar->Position());
            if (auto* bar = dynamic_cast<const platform::ProgressBar*>(c))
                return QString::number(bar->Position());
            break;
    }
    return QStringLiteral("<not a control of that kind>");
}

// A control and what it shows.
struct Shows {
    const char* control;
    Shown what;
    const char* expected;
};

// A user's action, the commands the meter receives for it, and what the window shows after.
struct Step {
    const char* does;
    std::function<void(plugin::TChild&)> act;
    QList<QByteArray> commands;
    std::vector<Shows> shows;
};

// While it lives, every timer of the program runs at least 25 times slower (the reply
// timeout's 200 ms become 5 s); the scale before it comes back after.
class SlowTimers {
  public:
    SlowTimers() : before_(platform::Timer::timeScale()) {
        platform::Timer::setTimeScale(std::max(before_, 25.0));
    }
    ~SlowTimers() { platform::Timer::setTimeScale(before_); }
    SlowTimers(const SlowTimers&) = delete;
    SlowTimers& operator=(const SlowTimers&) = delete;

  private:
    double before_;
};

// The program window with the simulated meter on a pseudo-terminal. By default the settings
// map the simulator's model to the build tree's CedarB module and the simulator runs on
// CedarB's map; a test changes `settings` or `mapFile` in its constructor.
// Register 149 holds the meter's line setting, parity index * 16 + baud index. A run of
// downloads across these values goes from each to the next: every command at the meter's own
// setting.
struct SerialChange {
    const char* value;
    int baud;
    platform::Parity parity;
    metersim::LineParity line;
};
inline const SerialChange kSerialChanges[] = {
    {"38", 19200, platform::Parity::Even, metersim::LineParity::Even},
    {"18", 1200, platform::Parity::Odd, metersim::LineParity::Odd},
    {"7", 38400, platform::Parity::None, metersim::LineParity::None},
};

class EndToEndTest : public ::testing::Test {
  protected:
    // The model and version of the simulated CedarB meter.
    static inline const QString kModel = QStringLiteral("CB5-SIM");
    static inline const QString kVersion = QStringLiteral("B1.00");
    // The CedarB map's macro program is 96 words long.
    static constexpr int kProgramLength = 96;

    // Where the program's settings come from.
    enum class Settings {
        CedarB,     // a new store: the build tree's CedarB module for the simulated model
        BuildTree,  // a copy of the build tree's own settings, as scripts/run uses them
    };
    // What uploadAll waits for once the upload is started.
    enum class Await {
        Program,      // the initial read, then the macro program read after it
        InitialRead,  // the initial read's commands only
    };

    Settings settings = Settings::CedarB;
    QString mapFile = sourcePath(QStringLiteral("tests/support/maps/cedarb.map"));
    // The simulator's pacing (MeterSim::paceAtLineSpeed()): a baud rate, or
    // MeterSim::kLineBaud for the line's own, to receive every byte at the line's speed as
    // from a real meter; 0 leaves it as CORVANE_SIM_PACE has it (unpaced when unset).
    int pace = 0;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        const QString ini = tmp.filePath(QStringLiteral("Corvane.ini"));
        if (settings == Settings::BuildTree) {
            // Copied, so that the program's writes stay here.
            const QString built = buildDir() + QStringLiteral("/settings/Corvane.ini");
            ASSERT_TRUE(QFile::copy(built, ini)) << qPrintable(built);
        }
        qputenv("CORVANE_SETTINGS", QFile::encodeName(ini));
        qputenv("CORVANE_DATA_DIR", QFile::encodeName(tmp.filePath(QStringLiteral("data"))));
        if (settings == Settings::CedarB) {
            {
                platform::SettingsStore store;
                ASSERT_TRUE(store.openKey(QStringLiteral("Software\\Quarnel\\Corvane"), true));
                store.writeString("bpls", QCoreApplication::applicationDirPath() + '/');
                store.writeString("testfiles", QCoreApplication::applicationDirPath() + '/');
                store.writeSubkeyValue(kModel, kVersion, QStringLiteral("libCedarB.so"));
            }
            ASSERT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/libCedarB.so"));
        }
        previousReporter_ = platform::setErrorReporter([this](const QString& m) { errors << m; });
        sim.loadMap(mapFile);
        if (pace != 0) sim.paceAtLineSpeed(pace);
        sim.start();
        frame = std::make_unique<host::TMainFrame>(QStringList{QStringLiteral("Utility")});
        frame->Show();
    }

    void TearDown() override {
        frame.reset();
        sim.stop();
        platform::Timer::setTimeScale(1.0);
        platform::setErrorReporter(previousReporter_);
        qunsetenv("CORVANE_SETTINGS");
        qunsetenv("CORVANE_DATA_DIR");
    }

    static bool waitFor(const std::function<bool()>& cond, int timeoutMs) {
        return metersim::MeterSim::waitUntil(cond, timeoutMs);
    }

    // Waits until the window has nothing more to send and the meter has answered it all: the
    // queue is empty and, given quietMs more, no further command reached the meter.
    void settle(int quietMs = 150) {
        for (int seen = -1; seen != sim.commandCount();) {
            seen = sim.commandCount();
            ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 240000));
            metersim::MeterSim::pump(quietMs);
        }
    }

    // The user's Download, waited out: until the window has nothing more to send, or until
    // the meter left a command unanswered (it was lost: the reply timeout and the hunt would
    // follow). True when every command was answered, none resent and the meter never lost.
    bool downloadFollowingTheMeter(int timeoutMs = 120000) {
        sim.clearTraffic();
        frame->Download(nullptr);
        const auto unanswered = [&] {
            const std::vector<metersim::Exchange> exchanges = sim.exchanges();
            return std::any_of(exchanges.begin(), exchanges.end(),
                               [](const metersim::Exchange& e) { return !e.why.isEmpty(); });
        };
        if (!waitFor([&] { return frame->SendQueueCount() == 0 || unanswered(); }, timeoutMs)) return false;
        metersim::MeterSim::pump(50);
        return !unanswered() && sim.resyncCount() == 0 && sim.replyCount() == sim.commandCount();
    }

    // After a download that set register 149: the meter holds the value, and the port and the
    // meter's line are both at the setting it names.
    void expectBothAtTheSetting(const SerialChange& c) const {
        EXPECT_EQ(sim.registerValue(149), QString::fromLatin1(c.value));
        EXPECT_EQ(frame->ApdComPort->baud(), c.baud);
        EXPECT_EQ(frame->ApdComPort->parity(), c.parity);
        EXPECT_EQ(sim.lineBaud(), c.baud);
        EXPECT_EQ(sim.lineParity(), c.line);
    }

    // Reads of the registers first to last, in order.
    static QList<QByteArray> reads(int first, int last) {
        QList<QByteArray> out;
        for (int r = first; r <= last; ++r) out << "SR" + QByteArray::number(r) + '*';
        return out;
    }

    // The commands of CedarB's initial read, in order.
    static QList<QByteArray> initialRead() {
        QList<QByteArray> out;
        for (char c = 'A'; c <= 'X'; ++c) out << QByteArray("SR") + c + '*';
        for (int r = 1; r <= 831; ++r)
            if (r != 722 && r != 727) out << "SR" + QByteArray::number(r) + '*';
        return out + reads(2049, 2144);
    }

    // After the entry table the meter's macro program (words 2145 on) and the second macro
    // area are read.
    static QList<QByteArray> programReads() { return reads(2145, 2145 + kProgramLength) + reads(5121, 6144); }

    // Every exchange of an upload: the identification, the initial read, the program read.
    static int uploadExchanges() { return 2 + int(initialRead().size() + programReads().size()); }

    // The writes among the commands the meter received, in order.
    QList<QByteArray> writes() const {
        QList<QByteArray> out;
        for (const QByteArray& c : testsupport::windowCommands(sim.commands()))
            if (c.startsWith("SW")) out << c;
        return out;
    }
    bool wrote(const QByteArray& prefix) const {
        const QList<QByteArray> w = writes();
        return std::any_of(w.begin(), w.end(), [&](const QByteArray& c) { return c.startsWith(prefix); });
    }

    // The texts of the boxes shown, in order.
    QStringList messageTexts() {
        QStringList out;
        for (const auto& m : dialogs->messages) out << m.text;
        return out;
    }

    // Chooses the simulator's port in the port dialog.
    void connect() {
        dialogs->portAnswers.push_back(sim.devicePath());
        frame->ToogleConnection(nullptr);
        ASSERT_TRUE(frame->PortOpen());
    }

    // After File, Upload or File, Open: the plug-in's window is open. When the module could
    // not build it (a form description or model profile that does not load), what the program
    // reported is the failure, at once, instead of a wait for reads that never come.
    void expectWindowOpened() const {
        ASSERT_NE(childWindow(), nullptr)
            << "the plug-in's window did not open: " << qPrintable(errors.join('\n'));
    }

    // Connects unless connected, uploads the meter and waits until the reads are in.
    void uploadAll(Await await = Await::Program) {
        if (!frame->PortOpen()) {
            ASSERT_NO_FATAL_FAILURE(connect());
        }
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        if (await == Await::InitialRead) {
            const int commands = 2 + int(initialRead().size());
            ASSERT_TRUE(sim.waitWhileTalking(
                [&] { return sim.commandCount() >= commands && frame->SendQueueCount() == 0; }));
        } else {
            ASSERT_TRUE(sim.waitWhileTalking(
                [&] { return sim.replyCount() >= uploadExchanges() && frame->SendQueueCount() == 0; }));
        }
        metersim::MeterSim::pump(50);
    }

    // Connect, Upload, and every command of the start-up read answered (some 800 to 2000,
    // whatever the model), the window settled.
    // The user's Download with the page of that index in view (the second page, the first of
    // the settings, downloads the whole configuration), waited out; what the meter received
    // and the boxes shown before it are cleared first.
    void downloadFromPage(int index = 1) {
        dialogs->messages.clear();
        sim.clearTraffic();
        auto* pages = control<platform::PageControl>(QStringLiteral("PageControl1"));
        ASSERT_NE(pages, nullptr);
        pages->setActivePageIndex(index);
        frame->Download(nullptr);
        ASSERT_TRUE(
            sim.waitWhileTalking([&] { return sim.commandCount() > 100 && frame->SendQueueCount() == 0; }));
        ASSERT_NO_FATAL_FAILURE(settle(300));
    }

    void uploadStartUpRead() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        ASSERT_TRUE(sim.waitWhileTalking([&] {
            return sim.commandCount() >= 800 && frame->SendQueueCount() == 0;
        })) << sim.commandCount()
            << " commands";
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_NE(childForm(), nullptr);
    }

    // The plug-in's window in the MDI area, and the widget it shows.
    QMdiSubWindow* subWindow() const {
        const auto subs = frame->mdiArea()->subWindowList();
        return subs.isEmpty() ? nullptr : subs.first();
    }
    QWidget* childWindow() const {
        QMdiSubWindow* sub = subWindow();
        return sub ? sub->widget() : nullptr;
    }

    // The plug-in's form: the control behind the window's widget.
    platform::Form* childForm() const {
        platform::Control* c = platform::Control::ofWidget(childWindow());
        return c ? c->form() : nullptr;
    }
    plugin::TChild* child() const { return static_cast<plugin::TChild*>(childForm()); }

    // A control of the plug-in's form by name, if it is of the kind asked for.
    template <class T>
    T* control(const QString& name) const {
        platform::Form* form = childForm();
        return form ? dynamic_cast<T*>(form->FindComponent(name)) : nullptr;
    }

    // File, Save with the Display page shown.
    void saveFile(const QString& path) {
        child()->PageControl1->userSelect(0);
        metersim::MeterSim::pump(20);
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
    }

    // File, Open: the host closes the port and feeds the file to the module it names; the
    // window beeps when the file completes its read.
    void openFileOffline(const QString& path) {
        const int beeps = platform::beepCount();
        const qsizetype reported = errors.size();
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
        // A window that does not load reports it at once: no beep is waited for then.
        waitFor([&] { return platform::beepCount() > beeps || errors.size() > reported; }, 10000);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        ASSERT_GT(platform::beepCount(), beeps);
        ASSERT_NE(child(), nullptr);
        ASSERT_TRUE(child()->DataLoaded);
    }

    // Every register the meter holds: the letters and 1-6144.
    std::map<QString, QString> meterRegisters() const {
        std::map<QString, QString> out;
        for (char c = 'A'; c <= 'X'; ++c) out[QString(QChar(c))] = sim.registerValue(QString(QChar(c)));
        for (int r = 1; r <= 6144; ++r) out[QString::number(r)] = sim.registerValue(r);
        return out;
    }

    // The registers of the meter that a Download changes whatever the window holds: the
    // download's bracket in register 160, and the clock (213 to 219), set to the computer's.
    static bool setByEveryDownload(const QString& reg) {
        bool number = false;
        const int r = reg.toInt(&number);
        return number && (r == 160 || (r >= 213 && r <= 219));
    }

    // The registers whose value differs between two readings of the meter, as "reg: before ->
    // after", passing over those every Download sets and texts with line breaks (the meter
    // keeps a written line break its own way).
    static QStringList changedRegisters(const std::map<QString, QString>& before,
                                        const std::map<QString, QString>& after) {
        QStringList changed;
        for (const auto& [reg, value] : after) {
            const QString& was = before.at(reg);
            if (was == value || setByEveryDownload(reg)) continue;
            if (was.contains('\n') || was.contains('\r')) continue;
            changed << QStringLiteral("%1: %2 -> %3").arg(reg, was, value);
        }
        return changed;
    }

    platform::ScopedScriptedDialogs dialogs;
    metersim::MeterSim sim;
    std::unique_ptr<host::TMainFrame> frame;
    QStringList errors;
    QTemporaryDir tmp;

    // Runs one user step: the action, then waits for its commands and their read-backs, and
    // checks the commands the meter received and what the controls show.
    // The step checks every command the meter gets, so the window's timers run slower
    // meanwhile: a reply a loaded machine takes longer than the reply timeout to deliver is
    // not resent, and no poll adds a read.
    void run(const Step& step) {
        SCOPED_TRACE(step.does);
        const SlowTimers slow;
        sim.clearTraffic();
        step.act(*child());
        const int n = int(step.commands.size());
        ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= n && frame->SendQueueCount() == 0; }, 30000));
        metersim::MeterSim::pump(100);
        EXPECT_EQ(testsupport::windowCommands(sim.commands()), step.commands);
        for (const Shows& s : step.shows) {
            auto* c = control<platform::Component>(s.control);
            ASSERT_NE(c, nullptr) << s.control;
            EXPECT_EQ(plugintest::readControl(c, s.what), s.expected) << s.control;
        }
    }

  private:
    platform::ErrorReporter previousReporter_;
};

}  // namespace plugintest
