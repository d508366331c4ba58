#pragma once
// What the reply-intake fuzz targets share: a host that records what the window sends, and
// the dialogs and error reporter they run under.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "fuzz/fuzz_check.h"
#include "host/host_interface.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

namespace fuzzcheck {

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
    void SetTextRegisters(const char*) override {}
    void AddChildWindow(QWidget*) override {}
    QWidget* MainWindow() const override { return nullptr; }
};

// Scripted dialogs that fail the run when a question box is asked while showingReply()
// holds, and an error reporter that fails it when an exception escapes a handler: a
// received line, whatever it holds, never ends in the program's error box.
// Returns the dialogs, whose messages the target clears before each input.
inline platform::ScriptedDialogs* installDialogs(std::function<bool()> showingReply) {
    auto scripted = std::make_unique<platform::ScriptedDialogs>();
    platform::ScriptedDialogs* dialogs = scripted.get();
    dialogs->onMessage =
        [showingReply = std::move(showingReply)](
            const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (showingReply() && shown.buttons != platform::Buttons::OK)
            fail("a question box asked while a reply is shown", shown.text);
        return std::nullopt;
    };
    platform::setDialogs(std::move(scripted));
    platform::setErrorReporter(
        [](const QString& message) { fail("an exception reached the error reporter", message); });
    return dialogs;
}

// The deliverables a target runs over, from its build's list ("Cedar,Hazel"): the flags
// byte's bits from bit 3 up choose one of them for an input.
inline QStringList deliverables(const char* list) {
    return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Fails the run when a command the window sent while it took received lines is a write: a
// reply never makes the window write to the meter, only a person's action does.
inline void checkNoWrite(const QString& command) {
    check(!command.startsWith(QLatin1String("SW"), Qt::CaseInsensitive),
          "a received line made the window write", command);
}

inline int chosen(unsigned flags, qsizetype count) {
    return count > 1 ? int((flags >> 3) % unsigned(count)) : 0;
}

// The path of a copy of a deliverable's form (plugins/<name>/TChild.yaml) beside the picture
// that every module embeds from CedarB's folder, as the module's resources hold them; the
// copies stay in a scratch folder for the run.
inline QString formBesidePicture(const QString& name) {
    static QTemporaryDir dir;
    const QString source = QStringLiteral(CORVANE_SOURCE_DIR "/plugins/");
    const QString picture = dir.filePath(QStringLiteral("lamp.png"));
    if (!QFile::exists(picture) && !QFile::copy(source + QStringLiteral("CedarB/lamp.png"), picture))
        fail("cannot copy the form's picture", picture);
    const QString form = dir.filePath(name + QStringLiteral(".yaml"));
    if (!QFile::exists(form) && !QFile::copy(source + name + QStringLiteral("/TChild.yaml"), form))
        fail("cannot copy the form", name);
    return form;
}

}  // namespace fuzzcheck
