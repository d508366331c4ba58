// Fuzzes the reply intake of the windows built on the older family's shared base
// (older_family::FamilyChild::ReceiveReply) with their reply dispatchers as they stand, on a
// host that records what the window sends. One source, two targets:
//   older_family_intake  Alder and Birch (older_family::TChild), read complete at index 770
//   generic_intake       Default (generic::TChild, CORVANE_FUZZ_GENERIC), complete at 720
// each window built from its deliverable's form.
//
// Input: byte 0 holds the flags (1: the port is open and the meter live, else offline;
// 2: the initial read is completed before the lines, 4: after them; 8: a Birch window, else
// Alder; no meaning for Default); the rest is UTF-8 text whose lines (cut at LF) are fed one
// by one, as the host feeds received lines. A window takes a run of inputs, so a line meets
// the state earlier inputs left.
//
// Checked after every line:
// - the register image keeps its 8 columns and 700 rows;
// - a received line never makes the window write: no command the host gets while lines are
//   taken is a write ("SW"), and none holds "*" (but its end) or a control character;
// - no exception escapes the intake to the error reporter;
// - once the window is live, the reply queue is empty and no reply is being shown;
// - no question box is asked while a reply is being shown.
#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_host.h"
#include "plugin/core/child.h"
#include "plugin/older_family/family_child.h"
#ifdef CORVANE_FUZZ_GENERIC
#include "plugin/generic/generic_child.h"
#else
#include "plugin/older_family/older_child.h"
#endif

using fuzzcheck::check;

namespace {

using fuzzcheck::RecordingHost;

older_family::FamilyChild* current = nullptr;
platform::ScriptedDialogs* dialogs = nullptr;

void checkWindow(older_family::FamilyChild& child, const RecordingHost& host) {
    check(child.StringGrid1->RowCount() == 700 && child.StringGrid1->ColCount() == 8,
          "the register image changed its size", QString::number(child.StringGrid1->RowCount()));
    for (const QString& command : host.sent) {
        fuzzcheck::checkNoWrite(command);
        check(command.endsWith(QLatin1Char('*')) && plugin::TChild::CommandSafe(command.chopped(1)),
              "a command sent could not travel as one line", command);
    }
    if (child.DataLoaded) {
        check(child.ReplyQueue->Count() == 0, "the reply queue holds lines once live",
              QString::number(child.ReplyQueue->Count()));
        check(!child.ShowingReply(), "a reply is left being shown");
    }
}

// The window of the kind an input's flags choose, and the line that completes its read.
#ifdef CORVANE_FUZZ_GENERIC
constexpr int kKinds = 1;
const QString kComplete = QStringLiteral("%1*0").arg(generic::TChild::LiveIndex);

std::unique_ptr<older_family::FamilyChild> makeWindow(int, host::HostInterface* host) {
    return std::make_unique<generic::TChild>(fuzzcheck::formBesidePicture(QStringLiteral("Default")), host);
}
#else
constexpr int kKinds = 2;  // Alder, Birch
const QString kComplete = QStringLiteral("770*0");

std::unique_ptr<older_family::FamilyChild> makeWindow(int kind, host::HostInterface* host) {
    using older_family::Model;
    return kind == 1
               ? std::make_unique<older_family::TChild>(
                     Model::Birch, QStringLiteral(CORVANE_SOURCE_DIR "/plugins/Birch/TChild.yaml"), host)
               : std::make_unique<older_family::TChild>(
                     Model::Alder, QStringLiteral(CORVANE_SOURCE_DIR "/plugins/Alder/TChild.yaml"), host);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    dialogs = fuzzcheck::installDialogs([] { return current && current->ShowingReply(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned flags = data[0];
    const int kind = fuzzcheck::chosen(flags, kKinds);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Each kind's window is built once for the whole run and takes every input of its kind
    // (building one takes far longer than feeding it); CORVANE_FUZZ_FRESH=1 gives each input
    // a window of its own. They outlive the run.
    struct Slot {
        std::unique_ptr<older_family::FamilyChild> window;
    };
    static RecordingHost& host = *new RecordingHost;
    static std::vector<Slot>& windows = *new std::vector<Slot>(kKinds);
    static const bool fresh = qEnvironmentVariableIntValue("CORVANE_FUZZ_FRESH") != 0;
    Slot& slot = windows[size_t(kind)];
    if (!slot.window || fresh) {
        current = nullptr;
        slot.window.reset();
        slot.window = makeWindow(kind, &host);
    }
    older_family::FamilyChild& child = *slot.window;
    host.portOpen = host.live = (flags & 1) != 0;
    host.sent.clear();
    current = &child;
    dialogs->messages.clear();

    const QString& complete = kComplete;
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
