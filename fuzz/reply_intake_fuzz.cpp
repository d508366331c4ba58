// Fuzzes the plug-in's reply intake (TChild::ReceiveReply) with the reply dispatcher and
// its cases as they stand, on a window of the series plug-ins built from a deliverable's own
// profile, on a host that records what the window sends. One source, three targets, one
// for each code line of the series plug-ins (CORVANE_FUZZ_DELIVERABLES names the
// deliverables of the build):
//   reply_intake           CedarB (the CedarB line)
//   base_model_intake      Cedar, Hazel, Larch, Maple (the base-model line)
//   series_variant_intake  MapleA, MapleB, MapleC (the series-variant line, series M)
//
// Input: byte 0 holds the flags (1: the port is open and the meter live, else offline;
// 2: the initial read is completed before the lines, 4: after them; bits 3 up: which of the
// target's deliverables, counted modulo their number); the rest is UTF-8 text whose lines
// (cut at LF) are fed one by one, as the host feeds received lines. A window takes a run of
// inputs (see below), so a line meets the state earlier inputs left.
//
// Checked after every line:
// - the Data Table grows no further than the row of the profile's highest index, and no cell
//   past that index holds a value;
// - a received line never makes the window write: no command the host gets while lines are
//   taken is a write ("SW"); every command ends with its one "*" and holds no control
//   character (but the CR LF of a print string);
// - no exception escapes the intake to the error reporter;
// - once the window is live, the reply queue is empty and Updating is not left set;
// - no question box is asked while a reply is being shown.
#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_host.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/profile.h"

using fuzzcheck::check;

namespace {

using fuzzcheck::RecordingHost;

std::vector<plugin::ModelProfile> profiles;
const plugin::ModelProfile* profile = nullptr;  // the profile of the input's window
plugin::TChild* current = nullptr;
platform::ScriptedDialogs* dialogs = nullptr;

void checkCommand(const QString& command) {
    fuzzcheck::checkNoWrite(command);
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
    for (const QString& name : fuzzcheck::deliverables(CORVANE_FUZZ_DELIVERABLES)) {
        plugin::ModelProfile p =
            plugin::loadModelProfile(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/%1/profile.yaml").arg(name));
        // The module's resources hold the form beside its picture; so does the copy.
        p.formPath = fuzzcheck::formBesidePicture(name);
        profiles.push_back(std::move(p));
    }
    if (profiles.empty()) fuzzcheck::fail("no deliverable to fuzz");
    dialogs = fuzzcheck::installDialogs([] { return current && current->ShowingReply(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    // Building a window takes far longer than feeding it, so each deliverable's window is
    // built once for the whole run and takes every input of its deliverable (the invariants
    // hold after any history of lines); CORVANE_FUZZ_FRESH=1 gives each input a window of its
    // own, to replay a saved input on its own.
    // They outlive the run: the process ends without taking the windows down after the
    // application object is gone.
    struct Slot {
        std::unique_ptr<plugin::TChild> window;
        int initialRows = 0;
    };
    static RecordingHost& host = *new RecordingHost;
    static std::vector<Slot>& windows = *new std::vector<Slot>(profiles.size());
    static const bool fresh = qEnvironmentVariableIntValue("CORVANE_FUZZ_FRESH") != 0;
    const size_t which = size_t(fuzzcheck::chosen(flags, qsizetype(profiles.size())));
    Slot& slot = windows[which];
    profile = &profiles[which];
    if (!slot.window || fresh) {
        current = nullptr;
        slot.window.reset();
        host.sent.clear();
        slot.window = std::make_unique<plugin::TChild>(*profile, &host);
        slot.initialRows = slot.window->StringGrid1->RowCount();
    }
    plugin::TChild& child = *slot.window;
    const int initialRows = slot.initialRows;
    host.portOpen = host.live = (flags & 1) != 0;
    host.sent.clear();
    current = &child;
    dialogs->messages.clear();
    qsizetype commandsChecked = 0;

    const QString complete = QStringLiteral("%1*0").arg(profile->readCompleteIndex);
    if (flags & 2) platform::guarded([&] { child.ReceiveReply(complete); });
    checkWindow(child, host, initialRows, commandsChecked);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // As the plug-in's entry point takes a line: a BEL stands for a line break.
        QString received = line;
        received.replace(QChar(7), QStringLiteral("\n\r"));
        platform::guarded([&] { child.ReceiveReply(received); });
        checkWindow(child, host, initialRows, commandsChecked);
    }
    if (flags & 4) {
        platform::guarded([&] { child.ReceiveReply(complete); });
        checkWindow(child, host, initialRows, commandsChecked);
    }
    current = nullptr;
    return 0;
}
