#pragma once
// The main window of Utility: an MDI frame with the menu, tool bar, backlog bar, logo and
// status bar. It owns the serial link (one command in flight, reply timeout, resending and
// hunting for the meter's baud rate and parity), identifies the meter, loads the plug-in
// that serves it, and reads configuration files into the plug-in. Plug-ins reach it only
// through host::HostInterface.
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "host/command.h"
#include "host/host_interface.h"
#include "host/link/serial_link.h"
#include "host/unsaved_work.h"
#include "platform/comport.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/package.h"
#include "platform/settings.h"
#include "platform/stringlist.h"

namespace host {

class TForm2;

class TMainFrame : public platform::Form, public HostInterface, private LinkOwner {
  public:
    // arguments: the program's command line (arguments[0] is the program); the first real
    // argument "testing" in any case selects test mode.
    explicit TMainFrame(const QStringList& arguments = defaultArguments());
    ~TMainFrame() override;
    TMainFrame(const TMainFrame&) = delete;
    TMainFrame& operator=(const TMainFrame&) = delete;

    // Components of the form description.
    platform::MainMenu* MainMenu1 = nullptr;
    platform::MenuItem* File1 = nullptr;
    platform::MenuItem* Open1 = nullptr;
    platform::MenuItem* Save1 = nullptr;
    platform::MenuItem* Close1 = nullptr;
    platform::MenuItem* N2 = nullptr;
    platform::MenuItem* Connect1 = nullptr;
    platform::MenuItem* Upload1 = nullptr;
    platform::MenuItem* Download1 = nullptr;
    platform::MenuItem* Logging1 = nullptr;
    platform::MenuItem* N3 = nullptr;
    platform::MenuItem* PrintSetup1 = nullptr;
    platform::MenuItem* Print1 = nullptr;
    platform::MenuItem* Exit1 = nullptr;
    platform::MenuItem* Exit2 = nullptr;
    platform::MenuItem* Edit4 = nullptr;
    platform::MenuItem* Cut1 = nullptr;
    platform::MenuItem* CopyCtrlC1 = nullptr;
    platform::MenuItem* PasteCtrlV1 = nullptr;
    platform::MenuItem* Help1 = nullptr;
    platform::MenuItem* About1 = nullptr;
    platform::ToolBar* ToolBar2 = nullptr;
    platform::ToolButton* ToolButton9 = nullptr;
    platform::ToolButton* ToolButton1 = nullptr;
    platform::ToolButton* ToolButton2 = nullptr;
    platform::ToolButton* ToolButton6 = nullptr;
    platform::ToolButton* ToolButton8 = nullptr;
    platform::ToolButton* ToolButton5 = nullptr;
    platform::ToolButton* ToolButton4 = nullptr;
    platform::ToolButton* ToolButton10 = nullptr;
    platform::ProgressBar* ProgressBar1 = nullptr;
    platform::Panel* Panel1 = nullptr;
    platform::Image* Image1 = nullptr;
    platform::StatusBar* StatusBar1 = nullptr;
    platform::Timer* Timer2 = nullptr;

    // Components made in code.
    std::unique_ptr<platform::ComPort> ApdComPort;
    std::unique_ptr<platform::DataPacket> ApdDataPacket;
    platform::FileDialogOptions OpenDialog1;
    platform::FileDialogOptions SaveDialog1;

    // The window's own state.
    std::unique_ptr<platform::SettingsStore> AppRegistry;
    bool PluginLoaded = false;
    bool TestMode = false;
    QString MeterModel;
    QString MeterVersion;
    QString StatusText;
    QString LoadedPackage;
    QString ReleaseText;
    std::unique_ptr<platform::StringList> ReceiveQueue;
    std::unique_ptr<platform::Package> PackageHandle;
    ShowChildFn _ShowChild = nullptr;
    ReceiveDataFn _ReceiveData = nullptr;
    LoadDataFn _LoadData = nullptr;
    SaveFn _Save = nullptr;
    SaveFn _SaveConfiguration = nullptr;
    RefreshFn _Refresh = nullptr;
    KillChildFn _KillChild = nullptr;
    DownloadFn _Download = nullptr;
    PrintPageFn _PrintPage = nullptr;
    SaveKindFn _SaveKind = nullptr;
    SaveFn _SaveTable = nullptr;
    WriteAnsweredFn _WriteAnswered = nullptr;
    DownloadRunningFn _DownloadRunning = nullptr;
    StopDownloadFn _StopDownload = nullptr;
    bool MeterLive = false;
    // The link's queue of commands, the head in flight.
    platform::StringList* SendQueue = nullptr;
    // The plug-in's window holds edits that neither a file nor a meter holds: writes made
    // with the port closed, or changed notes, since the window was opened from a file, saved
    // or uploaded.
    bool UnsavedEdits = false;

    // Opens the help file at a topic; the program opens it with the desktop's viewer,
    // tests record the call.
    std::function<void(const QString& file, const QString& topic)> OnShowHelp;

    // Window events.
    void FormCreate(platform::Component* Sender);
    void FormDestroy(platform::Component* Sender);
    void UpdateControls();
    void ToogleConnection(platform::Component* Sender);
    void Exit(platform::Component* Sender);
    void StatusBarResize(platform::Component* Sender);

    // The reply timer ran out: the link resends, resynchronises or hunts.
    void TimeOut(platform::Component* Sender);
    // The port closed itself on a device failure (unplugged, line gone): reported once
    // as a port error, the plug-in closed, the window shows Disconnected.
    void PortClosedOnError(const QString& Reason);

    // Identification and plug-ins.
    QString FindPackage(const QString& Model, const QString& Version);
    bool LoadPlugin(const QString& Path);
    void ShowLibraryError(const QString& Text);
    // No plug-in is mapped to the meter's (or the file's) model and version: says so, with
    // the command that maps one.
    void ShowNoPlugin(const QString& Model, const QString& Version);
    void UpLoad(platform::Component* Sender);
    // After the port opened again with a plug-in up: identifies the meter now on the port
    // before anything is sent to it. The commands left from before (and those the plug-in
    // queues meanwhile) go on to a meter the plug-in serves; for any other meter their
    // writes are dropped, and the user is told how many and why.
    void ReidentifyMeter();
    // The meter on the port reports the model and version the window was made for, and
    // writes left from before the port closed wait: asks whether they go to this meter.
    bool SendWaitingWrites(int Writes);
    void Download(platform::Component* Sender);
    void CloseChild(platform::Component* Sender);
    void DataLogging(platform::Component* Sender);
    // The folder prefix plug-in files are found under ("bpls", or "testfiles" + "Debug").
    QString PluginPrefix();

    // Before a path drops the window's unsaved edits: asks whether to save them first. Yes
    // saves them as File, Save does; No drops them; Cancel (offered when CanStop) stops the
    // path, and so does a Save that was cancelled or failed. Where the path cannot stop (a
    // port failure), a Save that did not happen asks again. True when the path goes on.
    bool MayDropEdits(const QString& Dropping, bool CanStop);
    // Before Exit or Close ends a Download that is still writing the meter: asks first. No
    // leaves the Download running (false); Yes drops the rest of it, sends the writes that put
    // the meter's temporary settings back and waits for the meter to answer them (true).
    bool MayStopDownload(const QString& Dropping);

    // Files and printing.
    void Open1Click(platform::Component* Sender);
    void Save1Click(platform::Component* Sender);
    void PrintSetup(platform::Component* Sender);
    void ClickPrint(platform::Component* Sender);

    // About box.
    void ClickAbout(platform::Component* Sender);
    TForm2* AboutBox();

    // The host interface for plug-ins.
    int SendQueueCount() const override;
    void SendQueueAdd(const char* command) override;
    bool PortOpen() const override;
    bool IsMeterLive() const override;
    int ProgressPosition() const override;
    void SetPendingBaud(int baud) override;
    void SetPendingParity(unsigned char parity) override;
    void SetTextRegisters(const char* registers) override;
    void AddChildWindow(QWidget* child) override;
    QWidget* MainWindow() const override;
    void NoteUnsavedEdit(const char* command) override;
    void NoteUnsavedNotes() override;
    void NoteUnsavedTable(bool unsaved) override;

    // The received line for the plug-in that a reply to a command makes: "<index>*<reply>"
    // for a read ("SR160*" -> "192*<reply>"); none for a write or any other command.
    static std::optional<QString> ReceivedLine(const QString& Command, const QString& Data) {
        return host::Command(Command).receivedLine(Data);
    }
    // The running program's command line.
    static QStringList defaultArguments();

    // Timing of the link, in milliseconds (before the layer's time scale).
    static constexpr int kReplyTimeout = SerialLink::kReplyTimeout;
    static constexpr int kReplyTimeoutAfterDisconnect = SerialLink::kReplyTimeoutAfterDisconnect;
    static constexpr int kLogDumpSilence = SerialLink::kLogDumpSilence;

    // The serial link the window talks to the meter through.
    SerialLink& link() { return *link_; }
    const SerialLink& link() const { return *link_; }

  private:
    // Asks the meter for its model and version through the link; true when both askings
    // agreed (MeterModel and MeterVersion hold them).
    bool IdentifyMeter();
    // The loaded plug-in serves the last identified meter.
    bool servesMeter();
    // Hands the received lines to the plug-in, one at a time, oldest first.
    void DeliverReceived();
    QString portStatus() const;
    // Opens the port, with the chooser when none is chosen; a port that cannot be opened is
    // reported and the chooser offered again.
    void openChosenPort();
    // The system's text for a port failure with the port's path and the system's reason
    // under it.
    QString portFailure(const QString& systemText, const QString& reason) const;
    void unloadPackage();
    // Marks the window as holding unsaved work; false forgets all of it.
    void setUnsavedEdits(bool unsaved);
    // The meter answered the write `command`: a register edited with the port closed is the
    // meter's now, and the mark goes once no unsaved work is left.
    void noteWriteAnswered(const QString& command);
    // File, Save writes the window's configuration rather than the page in view.
    bool savesConfiguration() const;
    // File, Save writes the window's changed linearization table: it is the only work left.
    bool savesTable() const;
    // A file of that kind (its dialog filter) was saved: the work it holds is no longer
    // unsaved.
    void workSaved(const QString& kind);
    static inline const QString kConfigurationKind = QStringLiteral("Configuration Data|*.cfg");
    static inline const QString kTableKind = QStringLiteral("Linearization Data|*.csv");
    // The main window's title: the program's caption, the meter the window serves, and "*"
    // while the window holds unsaved edits.
    void showTitle();
    void showLogo(bool visible);
    void showFileError();
    void restartLink();
    // The user answered the question about a meter that cannot be reached with Yes (the
    // program ends, unless the user keeps unsaved edits) or No: the port closes.
    void giveUpLink(platform::Answer answer);
    // Reports a failure of the port the link found, drops the window's unsaved work only as
    // the user says, and closes the window.
    void portFailedClosingWindow();

    // What the link asks of the window.
    void linkReceived(const QString& line) override;
    void linkWriteAnswered(const QString& command) override;
    void linkSent(const QString& command, int waiting) override;
    void linkDone() override;
    void linkSendFailed(const QString& reason) override;
    void linkPortFailed() override;
    void linkStatus(const QString& text) override;
    bool linkRetryIdentifies() override;
    void linkGivenUp(platform::Answer answer) override;

    std::unique_ptr<TForm2> ownAboutBox_;
    // The plug-in's window in the MDI area, and what keeps the title naming it.
    QPointer<QWidget> childWindow_;
    QObject* titleKeeper_ = nullptr;
    // A port failure is being reported by the send step or the resend: a close of the
    // port on the same failure is not reported again.
    bool reportingPortFailure_ = false;
    // A received line is being handed to the plug-in.
    bool delivering_ = false;
    // The serial link: the queue, the command in flight, its timers and every rule of keeping
    // one answer for one command.
    std::unique_ptr<SerialLink> link_;
    // What the window holds that no file and no meter holds (UnsavedEdits while any).
    UnsavedWork unsavedWork_;
};

// The program's window objects, created by main().
extern TMainFrame* MainFrame;
extern TForm2* Form2;

}  // namespace host
