#pragma once
// What a plug-in may use of the host's main window. The plug-in receives this interface in
// _ShowChild and keeps it for its lifetime; it never links the host. Texts cross as
// UTF-8 const char*, owned by the caller for the duration of the call. No type of the platform
// layer crosses here: the host and every plug-in link the same shared platform library,
// but each keeps its own objects.
class QWidget;

namespace host {

class HostInterface {
  public:
    // The send queue: number of commands waiting (the one in flight counts) and adding one
    // command string (already ended by "*"). Adding while the port is open transmits the
    // command at once when the link is idle.
    virtual int SendQueueCount() const = 0;
    virtual void SendQueueAdd(const char* command) = 0;
    // The serial port is open.
    virtual bool PortOpen() const = 0;
    // An identified meter is on an open port; plug-ins poll only while it is set.
    virtual bool IsMeterLive() const = 0;
    // The host's backlog as its progress bar shows it.
    virtual int ProgressPosition() const = 0;
    // The baud rate and parity (0 none, 1 odd, 2 even) the meter was just told to use, set
    // right after the write that tells it was queued; the host switches the port once the
    // meter has answered that write, or at the reply timeout of that write.
    virtual void SetPendingBaud(int baud) = 0;
    virtual void SetPendingParity(unsigned char parity) = 0;
    // The registers whose values are texts, separated by commas, ranges allowed
    // ("A-X,153,154"); every other numbered register holds a number. The host takes a line
    // as the answer to a read only when it is a value of the register's kind. Until a
    // plug-in says otherwise the letters and the model and version texts (153, 154) hold text.
    virtual void SetTextRegisters(const char* registers) = 0;
    // Puts the plug-in's configuration window into the host's MDI area, maximized. The
    // plug-in keeps owning the widget; destroying it takes it out of the MDI area again.
    virtual void AddChildWindow(QWidget* child) = 0;
    // The main window, as owner of the plug-in's windows.
    virtual QWidget* MainWindow() const = 0;
    // The window took an edit that only it holds (made with the port closed, so no meter
    // has it, and not saved to a file yet): `command` is the write that carries it
    // ("SW27,4321"). Until the window's configuration is saved, a write of that register is
    // answered by the meter, or the window is replaced by a file or an Upload, the host marks
    // its title and asks before anything drops it.
    virtual void NoteUnsavedEdit(const char* command) { (void)command; }
    // The user changed the window's notes. No meter holds notes, only a configuration file:
    // until the configuration is saved (or the window replaced) the host marks and asks as
    // for an edit.
    virtual void NoteUnsavedNotes() {}
    // A linearization table of the window was changed on its page and is in neither the meter
    // nor a file (true), or is again held by one of them (false): the host marks and asks as
    // for an edit while it stands.
    virtual void NoteUnsavedTable(bool unsaved) { (void)unsaved; }

  protected:
    ~HostInterface() = default;
};

}  // namespace host

// Entry points of a plug-in module, looked up by name. Results are ignored by the host.
// _Save gets a POSIX file descriptor of a new, empty file; the host syncs, closes and
// puts it in place after _Save returns. An exception thrown by _Save abandons the file.
// _Save writes what the page in view holds; _SaveConfiguration (optional) writes the window's
// configuration whatever page is in view, the way _Save does it. The optional ones below:
// _SaveKind names the kind of file _Save writes on the page in view, as a dialog filter of one
// kind ("Linearization Data|*.csv"); _SaveTable writes the window's changed linearization
// table whatever page is in view; _WriteAnswered tells the plug-in that the meter answered one
// of its writes (the command without "*"), in order with the received lines; _DownloadRunning
// is true while a download's commands wait for the meter, and _StopDownload queues the
// writes that put the meter's temporary settings back once the host has dropped the rest.
extern "C" {
using ShowChildFn = bool (*)(host::HostInterface* host, const char* model, const char* version);
using ReceiveDataFn = void (*)(const char* line);
using SaveFn = void (*)(int fileHandle);
using LoadDataFn = void (*)(const char* fileName);
using RefreshFn = bool (*)();
using KillChildFn = void (*)();
using DownloadFn = bool (*)();
using PrintPageFn = void (*)();
using SaveKindFn = const char* (*)();
using WriteAnsweredFn = void (*)(const char* command);
using DownloadRunningFn = bool (*)();
using StopDownloadFn = void (*)();
}
