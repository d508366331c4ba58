#pragma once
// What the plug-in's entry points do, whatever configuration window a module shows (the series
// window, the older family's window): the host calls the same functions into every module, and
// each module's exported functions hand the call to one WindowEntryPoints over its own window.
// The module names its rule for the notes lines of a configuration file (IsNotesLine), which
// are kept as they stand.
// An error inside an entry point is reported to the user and never crosses into the host.
#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>

#include "host/host_interface.h"
#include "platform/errors.h"

namespace plugin {

// The registers whose values are texts in every window: the letter registers (names,
// display texts, the print string) and the model and version texts. Every other register
// holds a number.
inline constexpr const char* kTextRegisters = "A-X,153,154";

// Whether a received line is a notes line of a configuration file.
using IsNotesLine = bool (*)(const QString& line);

template <class Window>
class WindowEntryPoints {
  public:
    // `child` is the module's one window (null while none is open).
    WindowEntryPoints(Window*& child, IsNotesLine isNotesLine) : child_(child), isNotesLine_(isNotesLine) {}

    // Builds the window with `make` (a new window for the host) in place of any open one and
    // captions it with the model and version texts, two blanks between them. Always true: a
    // window that cannot be built is reported to the user here.
    template <class Make>
    bool show(host::HostInterface* host, const char* model, const char* version, Make&& make) {
        if (!host) return true;
        host->SetTextRegisters(kTextRegisters);
        platform::guarded([&] {
            delete child_;
            child_ = nullptr;
            std::unique_ptr<Window> window = make(host);
            host->AddChildWindow(window->widget());
            window->setCaption(QString::fromUtf8(model ? model : ""));
            window->setCaption(window->Caption() + QStringLiteral("  ") +
                               QString::fromUtf8(version ? version : ""));
            child_ = window.release();
        });
        return true;
    }

    // A line break inside a text register's value arrives as BEL; it is kept as LF CR. A notes
    // line of a configuration file is the user's own text and is kept as it stands.
    void receive(const char* line) {
        if (!child_ || !line) return;
        platform::guarded([&] {
            QString text = QString::fromUtf8(line);
            if (!isNotesLine_(text)) text.replace(QChar(7), QStringLiteral("\n\r"));
            child_->LineFromHost();
            child_->ReceiveReply(text);
        });
    }

    // The writer is chosen by the active page. A writer's error (or a page that writes
    // nothing) is left to the host, which then abandons the file it created and reports the
    // error: the file the user chose stays as it was.
    void save(int fileHandle) {
        if (!child_) throw platform::Error(QStringLiteral("There is no configuration window to save."));
        child_->SaveFile(fileHandle);
    }

    // The window's configuration, whatever page is in view: the file that holds every
    // register and the notes.
    void saveConfiguration(int fileHandle) {
        if (!child_) throw platform::Error(QStringLiteral("There is no configuration window to save."));
        child_->SaveConfiguration(fileHandle);
    }

    // The kind of file save() writes on the page in view, as a dialog filter of one kind;
    // empty when no window is open. The text lives until the next call.
    const char* saveKind() {
        static QByteArray kind;
        kind.clear();
        if (child_) platform::guarded([&] { kind = child_->SaveKind().toUtf8(); });
        return kind.constData();
    }

    // The window's changed linearization table, whatever page is in view.
    void saveTable(int fileHandle) {
        if (!child_) throw platform::Error(QStringLiteral("There is no configuration window to save."));
        child_->SaveChangedTable(fileHandle);
    }

    // The meter answered the window's write `command` ("SW148,6"): a numbered register holds
    // the value written now, and the register image keeps it, so that a file saved or a
    // download made from the image holds what the meter acknowledged. A write that is read
    // back has its read-back follow, which then shows what the meter really kept.
    void writeAnswered(const char* command) {
        if (!child_ || !command) return;
        platform::guarded([&] {
            const QString text = QString::fromUtf8(command);
            if (!text.startsWith(QLatin1String("SW"))) return;
            const qsizetype comma = text.indexOf(QLatin1Char(','));
            if (comma < 0) return;
            bool number = false;
            const int reg = text.mid(2, comma - 2).toInt(&number);
            if (!number || reg < 1) return;
            child_->KeepAnswered(reg + 32, text.mid(comma + 1));
        });
    }

    // A download's commands still wait for the meter.
    bool downloadRunning() {
        bool running = false;
        if (child_) platform::guarded([&] { running = child_->DownloadPending(); });
        return running;
    }

    // The host dropped what the download had waiting: the meter's temporary settings go back.
    void stopDownload() {
        if (child_) platform::guarded([&] { child_->StopDownload(); });
    }

    // A file the window reads by its name (`load` given the window and the name).
    template <class Load>
    void load(const char* fileName, Load&& load) {
        if (!child_ || !fileName) return;
        platform::guarded([&] { load(*child_, QString::fromUtf8(fileName)); });
    }

    // The meter's data replaces what the window holds: the host has dropped the window's
    // unsaved work (having asked), the changed tables among it.
    bool refresh() {
        if (!child_) return true;
        child_->ChangedLinTables = 0;
        platform::guarded([&] { child_->UploadFromMeter(); });
        return true;
    }

    void kill() {
        delete child_;
        child_ = nullptr;
    }

    // True only when the download's commands were queued for the meter.
    bool download() {
        if (!child_) return false;
        bool queued = false;
        platform::guarded([&] { queued = child_->DownloadToMeter(); });
        return queued;
    }

  private:
    Window*& child_;
    IsNotesLine isNotesLine_;
};

}  // namespace plugin

// Defines the entry points that every module exports alike over its one window `child` (a
// `Window*` variable), with the module's rule for notes lines `isNotesLine`: _ReceiveData,
// _Save, _SaveConfiguration, _Refresh, _KillChild, _Download, _SaveKind, _SaveTable,
// _WriteAnswered, _DownloadRunning and _StopDownload. They are plain functions with C names, which
// the host looks up by name; a module defines its own _ShowChild and _LoadData beside them.
#define CORVANE_DEFINE_WINDOW_ENTRY_POINTS(Window, child, isNotesLine)                       \
    void _ReceiveData(const char* line) {                                                    \
        plugin::WindowEntryPoints<Window>(child, isNotesLine).receive(line);                 \
    }                                                                                        \
    void _Save(int fileHandle) {                                                             \
        plugin::WindowEntryPoints<Window>(child, isNotesLine).save(fileHandle);              \
    }                                                                                        \
    void _SaveConfiguration(int fileHandle) {                                                \
        plugin::WindowEntryPoints<Window>(child, isNotesLine).saveConfiguration(fileHandle); \
    }                                                                                        \
    bool _Refresh() {                                                                        \
        return plugin::WindowEntryPoints<Window>(child, isNotesLine).refresh();              \
    }                                                                                        \
    void _KillChild() {                                                                      \
        plugin::WindowEntryPoints<Window>(child, isNotesLine).kill();                        \
    }                                                                                        \
    bool _Download() {                                                                       \
        return plugin::WindowEntryPoints<Window>(child, isNotesLine).download();             \
    }                                                                                        \
    const char* _SaveKind() {                                                                \
        return plugin::WindowEntryPoints<Window>(child, isNotesLine).saveKind();             \
    }                                                                                        \
    void _SaveTable(int fileHandle) {                                                        \
        plugin::WindowEntryPoints<Window>(child, isNotesLine).saveTable(fileHandle);         \
    }                                                                                        \
    void _WriteAnswered(const char* command) {                                               \
        plugin::WindowEntryPoints<Window>(child, isNotesLine).writeAnswered(command);        \
    }                                                                                        \
    bool _DownloadRunning() {                                                                \
        return plugin::WindowEntryPoints<Window>(child, isNotesLine).downloadRunning();      \
    }                                                                                        \
    void _StopDownload() {                                                                   \
        plugin::WindowEntryPoints<Window>(child, isNotesLine).stopDownload();                \
    }
