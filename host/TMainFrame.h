#pragma once
// The main window of Utility: an MDI frame with the menu, tool bar, backlog bar, logo and
// status bar. It owns the serial link (one command in flight, reply timeout, resending and
// hunting for the meter's baud rate and parity), identifies the meter, loads the plug-in
// that serves it, and reads configuration files into the plug-in. Plug-ins reach it only
// through host::HostInterface.
#include <QElapsedTimer>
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
#include "host/line_alignment.h"
#include "host/print_mode.h"
#include "host/reply_fit.h"
#include "host/unsaved_work.h"
#include "host/write_check.h"
#include "platform/comport.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/package.h"
#include "platform/settings.h"
#include "platform/stringlist.h"

namespace host {

class TForm2;

class TMainFrame : public platform::Form, public HostInterface {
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
    // Ends a log dump whose end line never comes (10 s without a line).
    std::unique_ptr<platform::Timer> LogDumpTimer;
    // Holds the next command back for one reply timeout after the reply to a resent
    // command: the meter may answer the command and its resend both, and the second
    // answer must not be taken for the next command's. It runs on the clock even where a
    // test stretches the layer's timers to step the timeouts by hand (never longer than the
    // reply timeout itself).
    std::unique_ptr<QTimer> SettleTimer;

    // The window's own state.
    std::unique_ptr<platform::SettingsStore> AppRegistry;
    bool ReadyToSend = true;
    bool PluginLoaded = false;
    bool TestMode = false;
    QString LastCommand;
    QString ReplyCommand;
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
    int PendingBaud = 0;
    unsigned char PendingParity = 0;
    bool MeterLive = false;
    std::unique_ptr<platform::StringList> SendQueue;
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

    // Serial link.
    void SendNext();
    void TimeOut(platform::Component* Sender);
    void IdentifyReply(platform::DataPacket* Packet, const QString& Data);
    void ForwardReply(platform::DataPacket* Packet, const QString& Data);
    void DeliverReceived();
    void LogDumpSilent(platform::Component* Sender);
    // One reply timeout has passed with no line after the reply to a resent command: the
    // next command goes.
    void Settled();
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
    static constexpr int kReplyTimeout = 200;
    static constexpr int kReplyTimeoutAfterDisconnect = 100;
    static constexpr int kLogDumpSilence = 10000;

  private:
    enum class PacketRoute { Identify, Forward };
    void setPacketRoute(PacketRoute route);
    bool IdentifyMeter();
    // The loaded plug-in serves the last identified meter.
    bool servesMeter();
    bool WaitForIdentification();
    void putOnWire(const QString& text);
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
    // A packet that arrives while the link settles after a resent command is a second
    // answer, and one in the quiet gap after an answer is a line beyond it: either is dropped
    // (true); otherwise false (frame_alignment.cpp).
    bool dropWhileSettling(const QString& line);
    // The reply to the head command arrived: when that command was resent, the link settles
    // before the next command goes.
    void settleIfResent();
    void stopSettling();
    // A line arrived for the command at the head of the queue: true when it is taken as the
    // meter's answer. A line that cannot be the answer is not taken and the command is asked
    // again at once; the same odd line twice in a row is the meter's own answer and is taken.
    // A line of a written value's echo over several lines waits for the rest.
    bool takeReply(const QString& Data);
    // Feeds a line to the print mode watch: true while the meter is in print mode (the line
    // is no answer).
    bool printModeLine(const QString& Data);
    // The user answered the question about a meter that cannot be reached with Yes (the
    // program ends, unless the user keeps unsaved edits) or No: the port closes.
    void giveUpLink(platform::Answer answer);
    // Keeping one answer for one command (frame_alignment.cpp): a line that came before the
    // command in flight was written, and one with nothing in flight, are signs of lines
    // beyond one answer per command; while careful the link waits for a quiet gap after each
    // answer and checks its alignment every few reads; what may have landed on the wrong
    // register is read again.
    bool freshLine(QString* line);
    void lineWithNothingInFlight();
    void printModeRecognised();
    void quietGapIfCareful();
    // Nothing goes for `ms` milliseconds after an answer, and what comes meanwhile is dropped.
    void startQuietGap(int ms);
    // The gap after an answer ended without the copy the meter owed: true when the reads it
    // may have overtaken go again after another gap.
    bool quietGapEnded();
    // The model text again as the first line for the version: a late copy, not the version.
    bool lateCopyOfModel(const QString& Data);
    // Noise was seen: texts read at one asking before, and `also`, go again from `at` in the
    // queue (1: behind the command in flight).
    void noiseSeen(int at, const QString& also = QString());
    void insertCheckIfDue();
    bool checkAnswered(const QString& Data);
    void readAgainSuspect(int at);
    void readAgainLast();
    // Every command waiting or held is dropped, and with them a pending baud and parity
    // change, which belongs to one of their writes.
    void dropWaiting();
    // The write that changes the meter's baud rate and parity waits in the queue (or is
    // held) behind the command at `from` or later.
    bool serialChangeWaits(int from) const;
    // The port takes the pending baud rate and parity, which are then cleared.
    void applyPendingSetting();

    std::unique_ptr<TForm2> ownAboutBox_;
    // The plug-in's window in the MDI area, and what keeps the title naming it.
    QPointer<QWidget> childWindow_;
    QObject* titleKeeper_ = nullptr;
    // A port failure is being reported by the send step or the resend: a close of the
    // port on the same failure is not reported again.
    bool reportingPortFailure_ = false;
    // A received line is being handed to the plug-in.
    bool delivering_ = false;
    // An identification is waiting for its answers, and has had its model and version.
    bool identifying_ = false;
    bool modelAnswered_ = false;
    bool versionAnswered_ = false;
    // Commands held aside while a reopened port's meter is identified.
    bool holdingCommands_ = false;
    QStringList heldCommands_;
    // The command in flight was put on the wire again by the reply timeout.
    bool resent_ = false;
    // The link waits out a second answer to a resent command.
    bool settling_ = false;
    // Which registers hold text, as the plug-in says.
    RegisterKinds registerKinds_;
    // Which line answers the command in flight; the command in flight is the alignment check;
    // the settle under way is the quiet gap after an answer.
    LineAlignment alignment_;
    bool checkInFlight_ = false;
    bool quietGap_ = false;
    // For the command in flight: times put on the wire, lines judged, lines of a written
    // value's echo over several lines matched so far, and the last line that could not be
    // its answer (the meter's own answer when it comes again).
    int sends_ = 0;
    int linesJudged_ = 0;
    int echoLines_ = 0;
    bool hasOddLine_ = false;
    QString oddLine_;
    // The writes held back, awaiting their read-back or refused since the queue was last
    // empty; whether the meter prints unasked lines.
    WriteCheck writeCheck_;
    PrintModeWatch printWatch_;
    QElapsedTimer settleStarted_;
    // The meter on the port is not one the loaded plug-in serves: nothing the window asks
    // for is sent to it.
    bool foreignMeter_ = false;
    // The command the plug-in queued last when it set the pending baud rate: the write that
    // changes the meter's setting.
    QString pendingWrite_;
    // What the window holds that no file and no meter holds (UnsavedEdits while any).
    UnsavedWork unsavedWork_;
};

// The program's window objects, created by main().
extern TMainFrame* MainFrame;
extern TForm2* Form2;

}  // namespace host
