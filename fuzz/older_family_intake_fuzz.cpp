// Fuzzes the older family's reply intake (older_family::TChild::ReceiveReply) with its reply
// dispatcher as it stands, on an Alder or Birch window built from the deliverable's form, on
// a host that records what the window sends.
//
// Input: byte 0 holds the flags (1: the port is open and the meter live, else offline;
// 2: the initial read is completed (index 770) before the lines, 4: after them; 8: a Birch
// window, else Alder); the rest is UTF-8 text whose lines (cut at LF) are fed one by one, as
// the host feeds received lines. A window takes a run of inputs, so a line meets the state
// earlier inputs left.
//
// Checked after every line:
// - the register image keeps its 8 columns and 700 rows;
// - a received line never makes the window write: no command the host gets while lines are
//   taken is a write ("SW"), and none holds "*" (but its end) or a control character;
// - once the window is live, the reply queue is empty and no reply is being shown;
// - no question box is asked while a reply is being shown.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "host/host_interface.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/older_family/older_child.h"

using fuzzcheck::check;
using older_family::Model;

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

older_family::TChild* current = nullptr;
platform::ScriptedDialogs* dialogs = nullptr;
constexpr int kInputsPerWindow = 200;

void checkWindow(older_family::TChild& child, const RecordingHost& host) {
    check(child.StringGrid1->RowCount() == 700 && child.StringGrid1->ColCount() == 8,
          "the register image changed its size", QString::number(child.StringGrid1->RowCount()));
    for (const QString& command : host.sent) {
        check(!command.startsWith(QLatin1String("SW")), "a received line made the window write", command);
        check(command.endsWith(QLatin1Char('*')) && plugin::TChild::CommandSafe(command.chopped(1)),
              "a command sent could not travel as one line", command);
    }
    if (child.DataLoaded) {
        check(child.ReplyQueue->Count() == 0, "the reply queue holds lines once live",
              QString::number(child.ReplyQueue->Count()));
        check(!child.ShowingReply(), "a reply is left being shown");
    }
}

QString formOf(Model model) {
    return QStringLiteral(CORVANE_SOURCE_DIR) + (model == Model::Birch
                                                     ? QStringLiteral("/plugins/Birch/TChild.yaml")
                                                     : QStringLiteral("/plugins/Alder/TChild.yaml"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    auto scripted = std::make_unique<platform::ScriptedDialogs>();
    dialogs = scripted.get();
    dialogs->onMessage =
        [](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (current && current->ShowingReply() && shown.buttons != platform::Buttons::OK)
            fuzzcheck::fail("a question box asked while a reply is shown", shown.text);
        return std::nullopt;
    };
    platform::setDialogs(std::move(scripted));
    platform::setErrorReporter([](const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned flags = data[0];
    const Model model = (flags & 8) ? Model::Birch : Model::Alder;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // One window per model takes a run of inputs (building one takes far longer than feeding
    // it); CORVANE_FUZZ_FRESH=1 gives each input a window of its own. Both outlive the run.
    static RecordingHost& host = *new RecordingHost;
    static std::unique_ptr<older_family::TChild>& window = *new std::unique_ptr<older_family::TChild>;
    static int inputsTaken = 0;
    static const bool fresh = qEnvironmentVariableIntValue("CORVANE_FUZZ_FRESH") != 0;
    if (!window || window->model != model || fresh || inputsTaken >= kInputsPerWindow) {
        current = nullptr;
        window.reset();
        window = std::make_unique<older_family::TChild>(model, formOf(model), &host);
        inputsTaken = 0;
    }
    ++inputsTaken;
    older_family::TChild& child = *window;
    host.portOpen = host.live = (flags & 1) != 0;
    host.sent.clear();
    current = &child;
    dialogs->messages.clear();

    const QString complete = QStringLiteral("770*0");
    if (flags & 2) platform::guarded([&] { child.ReceiveReply(complete); });
    checkWindow(child, host);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // As the plug-in's entry point takes a line: a BEL stands for a line break.
        QString received = line;
        received.replace(QChar(7), QStringLiteral("\n\r"));
        platform::guarded([&] { child.ReceiveReply(received); });
        checkWindow(child, host);
    }
    if (flags & 4) {
        platform::guarded([&] { child.ReceiveReply(complete); });
        checkWindow(child, host);
    }
    current = nullptr;
    return 0;
}
