// Fuzzes the plug-in's reply intake (TChild::ReceiveReply) with the reply dispatcher and
// its cases as they stand, on a CedarB window built from the deliverable's own profile, on
// a host that records what the window sends.
//
// Input: byte 0 holds the flags (1: the port is open and the meter live, else offline;
// 2: the initial read is completed before the lines, 4: after them); the rest is UTF-8
// text whose lines (cut at LF) are fed one by one, as the host feeds received lines. A
// window takes a run of inputs (see below), so a line meets the state earlier inputs left.
//
// Checked after every line:
// - the Data Table (the register image) has no more rows than the highest index the window
//   reads needs, and no cell past it holds a value;
// - no command the window sends holds "*" (but its end) or a control character (the CR LF
//   pairs of a print string aside);
// - once the window is live, the reply queue is empty and Updating is clear;
// - no question box is asked while a reply is being shown.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "host/host_interface.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/profile.h"

using fuzzcheck::check;

namespace {

class RecordingHost : public host::HostInterface {
  public:
    QStringList sent;
    bool portOpen = false;
    bool live = false;
    int SendQueueCount() const override { return 0; }
    void SendQueueAdd(const char* command) override { sent << QString::fromUtf8(command); }
    bool PortOpen() const override { return portOpen; }
    bool IsMeterLive() const override { return live; }
    int ProgressPosition() const override { return 0; }
    void SetPendingBaud(int) override {}
    void SetPendingParity(unsigned char) override {}
    void AddChildWindow(QWidget*) override {}
    QWidget* MainWindow() const override { return nullptr; }
};

const plugin::ModelProfile* profile = nullptr;
plugin::TChild* current = nullptr;
platform::ScriptedDialogs* dialogs = nullptr;
constexpr int kInputsPerWindow = 200;

void checkCommand(const QString& command) {
    check(command.endsWith(QLatin1Char('*')), "a command sent without its end", command);
    const QString body = command.chopped(1);
    check(!body.contains(QLatin1Char('*')), "a command sent holds *", command);
    const bool printString = body.startsWith(QStringLiteral("SWX,"));
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char16_t c = body[i].unicode();
        if (c >= 32 && c != 127) continue;
        const bool lineEnd =
            printString && c == '\r' && i + 1 < body.size() && body[i + 1] == QLatin1Char('\n');
        check(lineEnd, "a command sent holds a control character", command);
        ++i;
    }
}

void checkWindow(plugin::TChild& child, RecordingHost& host, int initialRows, qsizetype& commandsChecked) {
    const int highest = profile->highestIndex;
    const int maxRows = std::max(initialRows, highest / 8 + 1);
    platform::StringGrid* grid = child.StringGrid1;
    check(grid->RowCount() <= maxRows, "the Data Table grew past the highest index",
          QString::number(grid->RowCount()));
    // The cells of the last row past the highest index stay empty.
    if (grid->RowCount() > highest / 8)
        for (int col = highest % 8 + 1; col < 8; ++col)
            check(grid->Cell(col, highest / 8).isEmpty(), "a cell past the highest index holds a value",
                  QString::number(col));
    for (; commandsChecked < host.sent.size(); ++commandsChecked) checkCommand(host.sent[commandsChecked]);
    if (child.DataLoaded) {
        check(child.ReplyQueue->IsEmpty(), "the reply queue holds lines once live",
              QString::number(child.ReplyQueue->Count()));
        check(!child.Updating, "Updating is left set");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    static const plugin::ModelProfile cedarB =
        plugin::loadModelProfile(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/CedarB/profile.yaml"));
    profile = &cedarB;
    auto scripted = std::make_unique<platform::ScriptedDialogs>();
    dialogs = scripted.get();
    dialogs->onMessage =
        [](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (current && current->ShowingReply() && shown.buttons != platform::Buttons::OK)
            fuzzcheck::fail("a question box asked while a reply is shown", shown.text);
        return std::nullopt;
    };
    platform::setDialogs(std::move(scripted));
    // A failure a handler reports is shown by the layer's reporter: recorded, not a box.
    platform::setErrorReporter([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Building the window takes far longer than feeding it, so one window takes a run of
    // inputs (the invariants hold after any history of lines); CORVANE_FUZZ_FRESH=1 gives
    // each input a window of its own, to replay a saved input on its own.
    // Both outlive the run: the process ends without taking the window down after the
    // application object is gone.
    static RecordingHost& host = *new RecordingHost;
    static std::unique_ptr<plugin::TChild>& window = *new std::unique_ptr<plugin::TChild>;
    static int initialRows = 0;
    static int inputsTaken = 0;
    static const bool fresh = qEnvironmentVariableIntValue("CORVANE_FUZZ_FRESH") != 0;
    if (!window || fresh || inputsTaken >= kInputsPerWindow) {
        current = nullptr;
        window.reset();
        host.sent.clear();
        window = std::make_unique<plugin::TChild>(*profile, &host);
        initialRows = window->StringGrid1->RowCount();
        inputsTaken = 0;
    }
    ++inputsTaken;
    plugin::TChild& child = *window;
    host.portOpen = host.live = (flags & 1) != 0;
    host.sent.clear();
    current = &child;
    dialogs->messages.clear();
    qsizetype commandsChecked = 0;

    const QString complete = QStringLiteral("%1*0").arg(profile->readCompleteIndex);
    if (flags & 2) child.ReceiveReply(complete);
    checkWindow(child, host, initialRows, commandsChecked);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // As the plug-in's entry point takes a line: a BEL stands for a line break.
        QString received = line;
        received.replace(QChar(7), QStringLiteral("\n\r"));
        platform::guarded([&] { child.ReceiveReply(received); });
        checkWindow(child, host, initialRows, commandsChecked);
    }
    if (flags & 4) {
        child.ReceiveReply(complete);
        checkWindow(child, host, initialRows, commandsChecked);
    }
    current = nullptr;
    return 0;
}
