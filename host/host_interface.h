#pragma once
// What a plug-in may use of the host's main window. The plug-in receives this interface in
// _ShowChild and keeps it for its lifetime; it never links the host. Texts cross as
// const char*, owned by the caller for the duration of the call.
class QWidget;

namespace host {

class HostInterface {
public:
    // The send queue: number of commands waiting (the one in flight counts) and adding one
    // command string (already ended by "*").
    virtual int SendQueueCount() const = 0;
    virtual void SendQueueAdd(const char* command) = 0;
    // The serial port is open.
    virtual bool PortOpen() const = 0;
    // An identified meter is on an open port; plug-ins poll only while it is set.
    virtual bool MeterLive() const = 0;
    // The host's backlog as its progress bar shows it.
    virtual int ProgressPosition() const = 0;
    // The baud rate and parity (0 none, 1 odd, 2 even) the meter was just told to use; the
    // host switches the port at its next reply timeout.
    virtual void SetPendingBaud(int baud) = 0;
    virtual void SetPendingParity(unsigned char parity) = 0;
    // Puts the plug-in's configuration window into the host's MDI area, maximized.
    virtual void AddChildWindow(QWidget* child) = 0;
    // The main window, as owner of the plug-in's windows.
    virtual QWidget* MainWindow() const = 0;

protected:
    ~HostInterface() = default;
};

}  // namespace host

// Entry points of a plug-in module, looked up by name.
extern "C" {
using ShowChildFn = bool (*)(host::HostInterface* host, const char* model, const char* version);
using ReceiveDataFn = void (*)(const char* line);
using SaveFn = void (*)(int fileHandle);
using LoadDataFn = void (*)(const char* fileName);
using RefreshFn = bool (*)();
using KillChildFn = void (*)();
using DownloadFn = bool (*)();
using PrintPageFn = void (*)();
}
