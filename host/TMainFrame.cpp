#include "host/TMainFrame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/TForm2.h"
#include "host/config_reader.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/printer.h"
#include "platform/textfile.h"

// The host's resources (form descriptions, logo, tool bar icons) live in a static library;
// they are registered explicitly so that the linker keeps them.
static void initHostResources() {
    Q_INIT_RESOURCE(host);
}

namespace host {

TMainFrame* MainFrame = nullptr;
TForm2* Form2 = nullptr;

namespace {

const QString kSettingsKey = QStringLiteral("Software\\Quarnel\\Corvane");
const QString kIdleStatus = QStringLiteral("Open configuration file or Upload data");
const QString kPortError = QStringLiteral("Error using COM port,   Error using COM port");
const QString kLogDump = QStringLiteral("SR727*");
const QString kLogEnd = QStringLiteral("End Of Log Data\n");
const QString kResync = QStringLiteral("\x1b\n\r");
const QString kOpenFailed =
    QStringLiteral("Can't perform one of the following file operations: Open, Seek, Read, Close.");
const QString kSaveFailed =
    QStringLiteral("Can't perform one of the following file operations: Create, Write, Close.");
// The box of a save that failed: which file, and the system's reason under the message.
QString saveFailed(const QString& fileName, int error) {
    return kSaveFailed +
           QStringLiteral("\n\n%1\n%2")
               .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(std::strerror(error)));
}
const QString kKestrelModule = QStringLiteral("libKestrel.so");

// The box of a baud rate or parity the port does not take: which port, what it refused, and
// what a meter at that setting needs.
QString settingRefused(const QString& device, const QString& setting) {
    return QStringLiteral(
               "The port %1 does not take %2: it goes on at the setting it had.\r\n"
               "A meter set to %2 cannot be reached through this port. Connect the meter through a port "
               "that can take %2 (another serial adapter), or set the meter back to a setting this port "
               "takes.")
        .arg(device, setting);
}

// The main window's close box asks, as File, Exit does, before unsaved edits go with the
// program; Cancel keeps the window open.
class CloseBoxGuard : public QObject {
  public:
    CloseBoxGuard(QObject* parent, std::function<bool()> mayClose)
        : QObject(parent), mayClose_(std::move(mayClose)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            bool close = true;
            platform::guarded([&] { close = mayClose_(); });
            if (!close) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<bool()> mayClose_;
};

// Keeps the main window's title as the host composes it, whatever changes it: the plug-in's
// window changing its caption, or the MDI area naming a maximized window in the title.
class TitleKeeper : public QObject {
  public:
    TitleKeeper(QObject* parent, std::function<void()> showTitle)
        : QObject(parent), showTitle_(std::move(showTitle)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange) platform::guarded(showTitle_);
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> showTitle_;
};

// A text for a command line, in double quotes: the characters the shell reads inside them
// are escaped, so that what the meter reported reaches the program exactly as it stands.
QString shellQuoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Keeps a plug-in's window in the MDI area until the plug-in destroys it: the user cannot
// close it from the frame (the plug-in owns it and destroys it in _KillChild).
class ChildWindowGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QStringList TMainFrame::defaultArguments() {
    return QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
}

TMainFrame::TMainFrame(const QStringList& arguments) : Form(QStringLiteral("TMainFrame")) {
    initHostResources();

    declare(MainMenu1, "MainMenu1");
    declare(File1, "File1");
    declare(Open1, "Open1");
    declare(Save1, "Save1");
    declare(Close1, "Close1");
    declare(N2, "N2");
    declare(Connect1, "Connect1");
    declare(Upload1, "Upload1");
    declare(Download1, "Download1");
    declare(Logging1, "Logging1");
    declare(N3, "N3");
    declare(PrintSetup1, "PrintSetup1");
    declare(Print1, "Print1");
    declare(Exit1, "Exit1");
    declare(Exit2, "Exit2");
    declare(Edit4, "Edit4");
    declare(Cut1, "Cut1");
    declare(CopyCtrlC1, "CopyCtrlC1");
    declare(PasteCtrlV1, "PasteCtrlV1");
    declare(Help1, "Help1");
    declare(About1, "About1");
    declare(ToolBar2, "ToolBar2");
    declare(ToolButton9, "ToolButton9");
    declare(ToolButton1, "ToolButton1");
    declare(ToolButton2, "ToolButton2");
    declare(ToolButton6, "ToolButton6");
    declare(ToolButton8, "ToolButton8");
    declare(ToolButton5, "ToolButton5");
    declare(ToolButton4, "ToolButton4");
    declare(ToolButton10, "ToolButton10");
    declare(ProgressBar1, "ProgressBar1");
    declare(Panel1, "Panel1");
    declare(Image1, "Image1");
    declare(StatusBar1, "StatusBar1");
    declare(Timer2, "Timer2");

    publish("FormCreate", platform::NotifyEvent([this](platform::Component* s) { FormCreate(s); }));
    publish("Open1Click", platform::NotifyEvent([this](platform::Component* s) { Open1Click(s); }));
    publish("Save1Click", platform::NotifyEvent([this](platform::Component* s) { Save1Click(s); }));
    publish("CloseChild", platform::NotifyEvent([this](platform::Component* s) {
                if (MayStopDownload(QStringLiteral("the window closes")) &&
                    MayDropEdits(QStringLiteral("the window closes"), true))
                    CloseChild(s);
            }));
    publish("ToogleConnection",
            platform::NotifyEvent([this](platform::Component* s) { ToogleConnection(s); }));
    publish("UpLoad", platform::NotifyEvent([this](platform::Component* s) { UpLoad(s); }));
    publish("Download", platform::NotifyEvent([this](platform::Component* s) { Download(s); }));
    publish("DataLogging", platform::NotifyEvent([this](platform::Component* s) { DataLogging(s); }));
    publish("PrintSetup", platform::NotifyEvent([this](platform::Component* s) { PrintSetup(s); }));
    publish("ClickPrint", platform::NotifyEvent([this](platform::Component* s) { ClickPrint(s); }));
    publish("Exit", platform::NotifyEvent([this](platform::Component* s) { Exit(s); }));
    publish("ClickAbout", platform::NotifyEvent([this](platform::Component* s) { ClickAbout(s); }));
    publish("StatusBarResize", platform::NotifyEvent([this](platform::Component* s) { StatusBarResize(s); }));
    publish("TimeOut", platform::NotifyEvent([this](platform::Component* s) { TimeOut(s); }));

    // The serial port and its packet collector are made in code.
    ApdComPort = std::make_unique<platform::ComPort>();
    ApdComPort->setTag(1);
    ApdComPort->setBaud(9600);
    ApdComPort->setRs485(true);
    ApdComPort->setLogging(true);
    ApdComPort->setLogPath(platform::userDataDir() + QStringLiteral("/Utility.LOG"));
    ApdComPort->setLogSize(16000000);
    ApdDataPacket = std::make_unique<platform::DataPacket>(ApdComPort.get());
    ApdDataPacket->setEnabled(true);
    QObject::connect(
        ApdComPort.get(), &platform::ComPort::closedOnError, ApdComPort.get(),
        [this](const QString& reason) { platform::guarded([&] { PortClosedOnError(reason); }); });
    // A setting the port refused is told once the call that asked for it is over: the link
    // goes on meanwhile at what the line holds.
    QObject::connect(
        ApdComPort.get(), &platform::ComPort::settingRefused, ApdComPort.get(),
        [](const QString& device, const QString& setting) {
            platform::guarded([&] { platform::showMessage(settingRefused(device, setting)); });
        },
        Qt::QueuedConnection);

    LogDumpTimer = std::make_unique<platform::Timer>();
    LogDumpTimer->setEnabled(false);
    LogDumpTimer->setInterval(kLogDumpSilence);
    LogDumpTimer->OnTimer = [this](platform::Component* s) { LogDumpSilent(s); };

    SettleTimer = std::make_unique<QTimer>();
    SettleTimer->setSingleShot(true);
    QObject::connect(SettleTimer.get(), &QTimer::timeout,
                     [this] { platform::guarded([this] { Settled(); }); });
    // While the meter prints nothing is in flight: the head goes again once it is quiet.
    printWatch_.onRecognised = [this] { printModeRecognised(); };
    printWatch_.onQuiet = [this] {
        ReadyToSend = true;
        if (ApdComPort->isOpen() && SendQueue->OnChange) SendNext();
    };
    printWatch_.onGiveUp = [this](platform::Answer answer) { giveUpLink(answer); };

    OpenDialog1.title = QStringLiteral("Open Quarnel Data File");
    OpenDialog1.defaultExt = QStringLiteral("csv");
    OpenDialog1.filter =
        QStringLiteral("Configuration Data|*.cfg|Linearization Data|*.csv|Compiled Macro Code|*.out");
    OpenDialog1.pathMustExist = true;
    OpenDialog1.fileMustExist = true;
    SaveDialog1.title = QStringLiteral("Save data to file");
    SaveDialog1.defaultExt = QStringLiteral("csv");
    SaveDialog1.overwritePrompt = true;
    SaveDialog1.pathMustExist = true;
    // A new file name must be accepted: the file is created by the save.
    SaveDialog1.fileMustExist = false;

    OnShowHelp = [](const QString& file, const QString& topic) {
        QUrl url = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
        url.setFragment(topic);
        QDesktopServices::openUrl(url);
    };

    TestMode = arguments.value(1).toLower() == QStringLiteral("testing");

    setFormStyle(Style::MdiFrame);
    load(QStringLiteral(":/host/forms/TMainFrame.yaml"));
    if (QMainWindow* frameWindow = window()) {
        frameWindow->installEventFilter(new CloseBoxGuard(frameWindow, [this] {
            return MayStopDownload(QStringLiteral("the program ends")) &&
                   MayDropEdits(QStringLiteral("the program ends"), true);
        }));
        titleKeeper_ = new TitleKeeper(frameWindow, [this] { showTitle(); });
        frameWindow->installEventFilter(titleKeeper_);
    }
}

TMainFrame::~TMainFrame() {
    FormDestroy(this);
    if (MainFrame == this) MainFrame = nullptr;
}

// ---------------------------------------------------------------------------------------
// Window

void TMainFrame::FormCreate(platform::Component*) {
    setBounds(1, 1, 800, 600);
    if (window()) {
        window()->setMaximumWidth(800);
        window()->setMinimumHeight(300);
    }
    Image1->setPicture(platform::loadJpeg(QStringLiteral(":/host/images/logo.jpg")));
    Panel1->setAutoSize(true);

    Timer2->setInterval(kReplyTimeout);
    ApdDataPacket->setEndString(QStringLiteral("\r\n"));
    setPacketRoute(PacketRoute::Identify);
    ApdComPort->setTag(1);

    ReceiveQueue = std::make_unique<platform::StringList>();
    SendQueue = std::make_unique<platform::StringList>();
    ReceiveQueue->OnChange = [this](platform::StringList*) { DeliverReceived(); };

    AppRegistry = std::make_unique<platform::SettingsStore>();
    StatusText = kIdleStatus;
    StatusBar1->setPanelText(0, StatusText);

    ReadyToSend = true;
    PluginLoaded = false;
    PendingBaud = 0;
    PendingParity = 0;
    LoadedPackage = QStringLiteral("0");
    PackageHandle.reset();

    AppRegistry->openKey(kSettingsKey);
    ReleaseText = AppRegistry->readString(QStringLiteral("Installation"));
}

void TMainFrame::FormDestroy(platform::Component*) {
    if (Timer2) Timer2->setEnabled(false);
    if (LogDumpTimer) LogDumpTimer->setEnabled(false);
    if (SettleTimer) SettleTimer->stop();
    if (ApdDataPacket) ApdDataPacket->OnString = nullptr;
    if (ApdComPort) {
        try {
            ApdComPort->close();
        } catch (...) {
        }
    }
    AppRegistry.reset();
    if (ReceiveQueue) ReceiveQueue->OnChange = nullptr;
    if (SendQueue) SendQueue->OnChange = nullptr;
    ReceiveQueue.reset();
    SendQueue.reset();
    if (PluginLoaded || (PackageHandle && PackageHandle->isLoaded())) {
        PluginLoaded = false;
        try {
            if (_KillChild) _KillChild();
        } catch (...) {
        }
        unloadPackage();
    }
}

void TMainFrame::UpdateControls() {
    ToolBar2->setEnabled(true);
    Open1->setEnabled(true);
    Save1->setEnabled(PluginLoaded);
    Close1->setEnabled(PluginLoaded);
    PrintSetup1->setEnabled(_PrintPage != nullptr);
    Print1->setEnabled(PrintSetup1->Enabled());
    ToolButton1->setEnabled(Save1->Enabled());
    ToolButton4->setEnabled(PrintSetup1->Enabled());
    ToolButton5->setEnabled(Print1->Enabled());
    Upload1->setEnabled(ApdComPort->isOpen());
    ToolButton6->setEnabled(Upload1->Enabled());
    Download1->setEnabled(Upload1->Enabled() && PluginLoaded);
    ToolButton8->setEnabled(Download1->Enabled());
    if (ApdComPort->isOpen()) {
        if (SendQueue) SendQueue->OnChange = [this](platform::StringList*) { SendNext(); };
        ToolButton2->setImageIndex(7);
        ToolButton2->setHint(QStringLiteral("Connected... Click to disconnect"));
        Connect1->setCaption(QStringLiteral("Disco&nnect"));
        Logging1->setEnabled(!PluginLoaded);
        StatusBar1->setPanelText(1, portStatus());
    } else {
        MeterLive = false;
        if (SendQueue) SendQueue->OnChange = nullptr;
        ToolButton2->setImageIndex(8);
        ToolButton2->setHint(QStringLiteral("Disconnected... Click to connect"));
        Connect1->setCaption(QStringLiteral("Co&nnect"));
        StatusBar1->setPanelText(1, QStringLiteral("Disconnected"));
        Logging1->setEnabled(false);
    }
    StatusBar1->setPanelText(0, StatusText);
    ProgressBar1->setPosition(0);
    platform::setScreenCursor(platform::Cursor::Default);
}

void TMainFrame::ToogleConnection(platform::Component*) {
    const bool wasOpen = ApdComPort->isOpen();
    if (wasOpen) {
        // Nothing is in flight on a closed port: its reply timeout must not run on.
        Timer2->setEnabled(false);
        LogDumpTimer->setEnabled(false);
        stopSettling();
        printWatch_.end();
        foreignMeter_ = false;
        // What was answered but not yet proven waits again, at the head of the queue: it is
        // part of what the closed port leaves undone.
        insertQuietly(0, proof_.askAgain());
    }
    if (wasOpen) {
        try {
            ApdComPort->close();
        } catch (...) {
        }
    } else {
        openChosenPort();
    }
    if (!ApdComPort->isOpen()) {
        Timer2->setInterval(kReplyTimeoutAfterDisconnect);
        ApdComPort->setPort(QString());
    }
    UpdateControls();
    if (!wasOpen && ApdComPort->isOpen()) restartLink();
}

void TMainFrame::openChosenPort() {
    // A port that cannot be opened is named with the system's reason, and the chooser comes
    // again, until a port opens or the user cancels the chooser.
    while (!ApdComPort->isOpen() && !platform::terminated()) {
        try {
            ApdComPort->open();
        } catch (...) {
            if (ApdComPort->port().isEmpty()) return;  // the chooser was cancelled
            const QString text = portFailure(kPortError, ApdComPort->lastError());
            ApdComPort->setPort(QString());
            platform::showMessage(text);
        }
    }
}

QString TMainFrame::portFailure(const QString& systemText, const QString& reason) const {
    const QString path = ApdComPort->portPath();
    // A port that closed itself says what became of its device, then the system's reason.
    switch (ApdComPort->lastFault()) {
        case platform::ComPort::Fault::Gone:
            return systemText + QStringLiteral(
                                    "\r\nThe device %1 is no longer there: %2.\r\n"
                                    "Plug the adapter in again, then choose Connect.")
                                    .arg(path, reason);
        case platform::ComPort::Fault::Failing:
            return systemText + QStringLiteral("\r\nThe device %1 has stopped working: %2").arg(path, reason);
        case platform::ComPort::Fault::None:
            break;
    }
    return systemText + QStringLiteral("\r\nPort ") + (path.isEmpty() ? QStringLiteral("(none)") : path) +
           QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("the port is not open.") : reason);
}

// A freshly opened port has nothing in flight. With a plug-in up, the meter now on the port
// is identified before anything goes to it (ReidentifyMeter); otherwise the commands that
// were waiting when the port closed (an identification cut short) go out again.
void TMainFrame::restartLink() {
    stopSettling();
    alignment_.reset();
    // What was answered but not yet proven when the port closed waits at the head already.
    insertQuietly(0, proof_.askAgain());
    oddAnswers_.clear();
    ReadyToSend = true;
    if (PluginLoaded) {
        ReidentifyMeter();
        return;
    }
    if (!SendQueue->IsEmpty()) SendNext();
}

bool TMainFrame::servesMeter() {
    // The data-logging plug-in serves whatever meter is on the port.
    if (LoadedPackage == QFileInfo(PluginPrefix() + kKestrelModule).absoluteFilePath()) return true;
    return FindPackage(MeterModel, MeterVersion) == LoadedPackage;
}

void TMainFrame::ReidentifyMeter() {
    // What waits in the queue was made for the meter that was on the port before it closed
    // (or before the meter was lost), and so is what the plug-in queues until the meter now
    // there has been identified: both are held aside meanwhile.
    const auto quietly = [this](const std::function<void()>& change) {
        auto onChange = std::exchange(SendQueue->OnChange, nullptr);
        change();
        SendQueue->OnChange = onChange;
    };
    const auto writesIn = [](const QStringList& commands) {
        return int(std::count_if(commands.begin(), commands.end(),
                                 [](const QString& c) { return Command(c).isWrite(); }));
    };
    heldCommands_ += SendQueue->list();
    quietly([this] { SendQueue->Clear(); });
    linkQueued_ = 0;
    // A baud and parity change waiting with the writes belongs to one of them: it is not
    // applied to the port while the meter is identified, and goes only where they go.
    const bool writesHeld = writesIn(heldCommands_) > 0;
    const int heldBaud = writesHeld ? std::exchange(PendingBaud, 0) : 0;
    const unsigned char heldParity = writesHeld ? std::exchange(PendingParity, 0) : 0;
    const auto restorePending = [&] {
        if (heldBaud == 0 || PendingBaud != 0) return;
        PendingBaud = heldBaud;
        PendingParity = heldParity;
    };
    holdingCommands_ = true;
    const bool identified = IdentifyMeter();
    holdingCommands_ = false;
    QStringList waiting = std::exchange(heldCommands_, QStringList());
    if (platform::terminated() || !PluginLoaded) return;
    if (!identified) {
        // Not identified (the port closed again, the hunt given up): the commands wait for
        // the next time the port opens, and the identification starts afresh then.
        quietly([&] {
            SendQueue->Clear();
            for (const QString& command : waiting) SendQueue->Add(command);
        });
        restorePending();
        return;
    }
    if (!servesMeter()) {
        // Nothing of this window goes to a meter it was not made for: not the writes, nor
        // the reads, whose replies would show that meter's values in the window, nor the
        // live values.
        foreignMeter_ = true;
        MeterLive = false;
        const int writes = writesIn(waiting);
        const int dropped = int(waiting.size());
        QString text = QStringLiteral(
                           "The meter on the port is not the meter this window was made for: it reports "
                           "model \"%1\", version \"%2\".\r\n")
                           .arg(MeterModel, MeterVersion);
        if (dropped == 1)
            text += writes == 1 ? QStringLiteral("1 waiting command (a write) was dropped. ")
                                : QStringLiteral("1 waiting command (a read) was dropped. ");
        else if (dropped > 1)
            text += QStringLiteral("%1 waiting commands were dropped (%2 of them %3). ")
                        .arg(dropped)
                        .arg(writes)
                        .arg(writes == 1 ? QStringLiteral("a write") : QStringLiteral("writes"));
        text += QStringLiteral(
            "Nothing is sent to this meter from this window and no live value is read from it.\r\n"
            "Upload to load this meter's own window, or Connect the meter this window was made "
            "for.");
        platform::messageBox(platform::MsgKind::Warning, text, platform::Buttons::OK);
        if (!platform::terminated() && PluginLoaded) UpdateControls();
        return;
    }
    foreignMeter_ = false;
    MeterLive = ApdComPort->isOpen();
    const int writes = writesIn(waiting);
    if (writes > 0 && !SendWaitingWrites(writes)) {
        // No: nothing left from before goes to this meter, the read-backs of the dropped
        // writes neither.
        waiting.clear();
    } else {
        restorePending();
    }
    if (platform::terminated() || !PluginLoaded || !ApdComPort->isOpen()) return;
    for (const QString& command : waiting) SendQueue->Add(command);
    UpdateControls();
}

bool TMainFrame::SendWaitingWrites(int Writes) {
    // Model and version cannot tell two meters of one model apart: the user says whether
    // this is the meter the writes were made for. Return answers No.
    const platform::Answer answer = platform::messageBox(
        platform::MsgKind::Warning,
        QStringLiteral("%1 %2 for a meter of model \"%3\", version \"%4\" %5 waiting since the port "
                       "was closed (an interrupted download or edits).\r\nThe meter on the port "
                       "reports the same model and version, but it may be another meter.\r\n\r\nSend "
                       "the waiting writes to this meter?\r\nYes sends them. No drops them and every "
                       "command waiting with them; nothing is written to this meter.")
            .arg(Writes)
            .arg(Writes == 1 ? QStringLiteral("write") : QStringLiteral("writes"))
            .arg(MeterModel, MeterVersion)
            .arg(Writes == 1 ? QStringLiteral("is") : QStringLiteral("are")),
        platform::Buttons::YesNo, platform::Answer::No);
    return answer == platform::Answer::Yes;
}

void TMainFrame::Exit(platform::Component*) {
    if (!MayStopDownload(QStringLiteral("the program ends"))) return;
    if (!MayDropEdits(QStringLiteral("the program ends"), true)) return;
    platform::terminate();
}

void TMainFrame::StatusBarResize(platform::Component*) {
    StatusBar1->setPanelWidth(0, StatusBar1->Width() / 2);
}

QString TMainFrame::portStatus() const {
    return QStringLiteral("Port : ") + ApdComPort->portPath() + QStringLiteral(" Open at ") +
           QString::number(ApdComPort->baud()) + QStringLiteral(" Baud.");
}

// ---------------------------------------------------------------------------------------
// Serial link

void TMainFrame::setPacketRoute(PacketRoute route) {
    if (route == PacketRoute::Identify)
        ApdDataPacket->OnString = [this](platform::DataPacket* p, const QString& t) { IdentifyReply(p, t); };
    else
        ApdDataPacket->OnString = [this](platform::DataPacket* p, const QString& t) { ForwardReply(p, t); };
}

void TMainFrame::putOnWire(const QString& text) {
    ApdDataPacket->setEnabled(true);
    // A port that closed under us (the device failed or went away) is a port failure, not
    // a full output buffer: the caller reports it.
    if (!ApdComPort->isOpen())
        throw platform::Error(ApdComPort->lastError().isEmpty()
                                  ? QStringLiteral("The serial port is not open.")
                                  : ApdComPort->lastError());
    if (ApdComPort->outBuffFree() < text.size()) return;
    // Every byte received before this write, handed on or not, came before it.
    alignment_.wrote(text, ApdDataPacket->pending().size() + ApdComPort->bytesNotHandedOn());
    ApdComPort->putString(text);
    printWatch_.sent(text, alignment_.answersTwice() ? 2 : 1);
}

void TMainFrame::SendNext() {
    if (!ApdComPort->isOpen()) {
        try {
            ApdComPort->open();
        } catch (...) {
            // The device is named with the system's reason, and is not opened again
            // without the user choosing it.
            const QString text = portFailure(kPortError, ApdComPort->lastError());
            ApdComPort->setPort(QString());
            platform::showMessage(text);
            try {
                ApdComPort->close();
            } catch (...) {
            }
            MayDropEdits(QStringLiteral("the window closes"), false);
            CloseChild(this);
        }
    }
    if (!ReadyToSend || printWatch_.active()) return;  // nothing goes while the meter prints
    // The meter answered the write that changes its baud rate and parity, and listens only at
    // the new setting from now on: the port follows it before anything more is sent.
    if (PendingBaud != 0 && !serialChangeWaits(0)) applyPendingSetting();
    insertCheckIfDue();
    if (SendQueue->IsEmpty()) {
        ProgressBar1->setPosition(0);
        ProgressBar1->setMax(10);
        UpdateControls();
        tellWritesWhenDone();
        return;
    }
    LastCommand = (*SendQueue)[0];
    resent_ = false;
    sends_ = 1;
    linesJudged_ = 0;
    echoLines_ = 0;
    hasOddLine_ = false;
    // The command goes out first: the meter works on it while the window shows it.
    bool failed = false;
    QString failure;
    try {
        putOnWire(LastCommand);
    } catch (...) {
        failed = true;
        failure = ApdComPort->lastError();
    }

    const int count = SendQueue->Count();
    if (count > ProgressBar1->Max()) ProgressBar1->setMax(count);
    ProgressBar1->setPosition(count);
    StatusBar1->setPanelText(1, portStatus() + QStringLiteral("  ") + LastCommand);

    ReadyToSend = false;
    Timer2->setTag(5);
    if (LastCommand == kLogDump) {
        // The log dump runs without a reply timeout; only a long silence ends it.
        LogDumpTimer->setEnabled(true);
    } else {
        Timer2->setEnabled(true);
    }

    ToolBar2->setEnabled(false);
    Open1->setEnabled(false);
    Save1->setEnabled(false);
    Close1->setEnabled(false);
    Upload1->setEnabled(false);
    Download1->setEnabled(false);

    if (failed) {
        // The program ends on this failure: a close of the port on the same failure while
        // the message is up is not reported again.
        reportingPortFailure_ = true;
        platform::showMessage(
            portFailure(QStringLiteral("Error using COM port,   Quitting application...."), failure));
        // About 20 ticks of 55 ms, as the serial component's delay counts them.
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(std::max(1, int(20 * 55 * platform::Timer::timeScale())));
        while (pause.isActive() && !platform::terminated()) platform::processMessages();
        MayDropEdits(QStringLiteral("the program ends"), false);
        platform::terminate();
        reportingPortFailure_ = false;
    }
}

void TMainFrame::IdentifyReply(platform::DataPacket*, const QString& Line) {
    if (printModeLine(Line)) return;
    QString Data = Line;
    if (!freshLine(&Data) || dropWhileSettling(Data) || lateCopyOfModel(Data)) return;
    if (!SendQueue->IsEmpty() && !takeReply(Data)) return;
    Timer2->setEnabled(false);
    LogDumpTimer->setEnabled(false);
    ReadyToSend = true;
    if (SendQueue->IsEmpty()) return;
    ReplyCommand = (*SendQueue)[0];
    alignment_.answered(Data);
    settleIfResent();
    quietGapIfCareful();
    removeHead();
    // Only a read's answer is the register's value.
    const Command answered(ReplyCommand);
    const QString reg = answered.isRead() ? answered.registerText() : QString();
    if (reg == QStringLiteral("153")) modelAnswered_ = true;
    if (reg == QStringLiteral("153") || reg == QStringLiteral("154")) identAnswers_ << Data;
}

void TMainFrame::ForwardReply(platform::DataPacket*, const QString& Line) {
    if (printModeLine(Line)) return;
    QString Data = Line;
    if (!freshLine(&Data) || dropWhileSettling(Data)) return;

    const qsizetype lf = Data.indexOf(QLatin1Char('\n'));
    const bool endLine = (lf >= 0 ? Data.left(lf + 1) : Data) == kLogEnd;
    // The lines of the log dump are the dump's own; any other line is taken only when it can
    // be the answer to the command in flight.
    const bool dumpLine = LastCommand == kLogDump || (!SendQueue->IsEmpty() && (*SendQueue)[0] == kLogDump);
    if (!dumpLine && !SendQueue->IsEmpty() && !takeReply(Data)) return;
    Timer2->setEnabled(false);
    ReadyToSend = true;
    if (LastCommand == kLogDump && !endLine) {
        // A log line. While the dump is still at the head of the queue nothing else goes
        // out; a stray line after the dump has ended is passed on but holds nothing up.
        const bool dumpRunning = !SendQueue->IsEmpty() && (*SendQueue)[0] == kLogDump;
        ReadyToSend = !dumpRunning;
        ApdDataPacket->setEnabled(true);
        if (dumpRunning) LogDumpTimer->setEnabled(true);  // restarts the silence limit
        ReceiveQueue->Add(QStringLiteral("759*") + Data);
        return;
    }

    LogDumpTimer->setEnabled(false);
    if (SendQueue->IsEmpty()) {
        if (LastCommand != kLogDump) lineWithNothingInFlight();
        return;
    }
    ReplyCommand = (*SendQueue)[0];
    alignment_.answered(Data);
    settleIfResent();
    quietGapIfCareful();
    if (checkAnswered(Data)) return;
    if (ReplyCommand == kLogDump) {
        // The dump's end line follows the dump's lines, which went to the plug-in as they came.
        removeHead();
        ReceiveQueue->Add(QStringLiteral("759*") + Data);
        return;
    }
    // A text is held once two askings in a row agree: the second goes at once.
    const Command answered(ReplyCommand);
    const bool textRead = answered.isRead() && registerKinds_.holdsText(answered.registerText());
    if (textRead && !proof_.holdText(ReplyCommand, Data)) {
        SendNext();
        return;
    }
    if (!textRead) proof_.hold(ReplyCommand, Data);
    // With no model text to check against (a window that identified no meter), what was taken
    // goes on at once.
    const std::vector<AnswerProof::Held> unchecked =
        MeterModel.isEmpty() ? proof_.proven() : std::vector<AnswerProof::Held>();
    removeHead();
    deliverProven(unchecked);
}

bool TMainFrame::takeReply(const QString& Data) {
    const QString head = (*SendQueue)[0];
    ++linesJudged_;
    const ReplyFit fit = fitReply(head, Data, registerKinds_, &echoLines_);
    if (fit == ReplyFit::EchoPart) return false;  // the reply timeout runs on for the rest of the echo
    if (hasOddLine_ && Data != oddLine_) {
        // Two lines that differ where one answer was due: one of them answered no command of
        // this one's, and the answers taken before may each be a line off too.
        hasOddLine_ = false;
        readAgainSuspect();
        return false;
    }
    if (fit == ReplyFit::Answer) return true;
    echoLines_ = 0;
    return oddAnswer(head, Data);
}

bool TMainFrame::oddAnswer(const QString& head, const QString& Data) {
    // An empty answer to a numeric read is the meter's own (an empty register) when nothing
    // came behind it: an empty line of noise comes with more.
    const bool emptyRegister = Data.isEmpty() && ApdDataPacket->pending().isEmpty();
    // The same answer twice is the meter's own, but for another command's answer: the model
    // text where a number belongs comes from a read of the model text (another program on the
    // port, a late copy), never from this register.
    if (!othersAnswer(head, Data) && (emptyRegister || hasOddLine_)) {
        // When every line came for one sending, nothing more is owed and the next command goes
        // at once.
        hasOddLine_ = false;
        if (sends_ == linesJudged_) resent_ = false;
        return true;
    }
    hasOddLine_ = true;
    oddLine_ = Data;
    // Asked again at once; the answer that the first asking still owes is dropped by the
    // settle after the answer taken. A meter that answers something else each time is still
    // answering: after the last sending its latest answer is taken (and another command's
    // answer is then no value of the register's), and the plug-in shows what it makes of it.
    constexpr int kMostSends = 6;
    QStringList& odd = oddAnswers_[head];
    odd << Data;
    if (sends_ >= kMostSends || odd.size() >= kMostSends) return true;
    ++sends_;
    resent_ = true;
    LastCommand = head;
    try {
        putOnWire(head);
        Timer2->setEnabled(true);
    } catch (...) {
        // The port is gone: its failure is reported where the port tells it.
    }
    return false;
}

bool TMainFrame::othersAnswer(const QString& command, const QString& answer) const {
    const Command asked(command);
    return !MeterModel.isEmpty() && answer == MeterModel && asked.isRead() &&
           !registerKinds_.holdsText(asked.registerText());
}

bool TMainFrame::printModeLine(const QString& Data) {
    if (!printWatch_.line(Data)) return false;
    ApdDataPacket->setEnabled(true);
    return true;
}

void TMainFrame::giveUpLink(platform::Answer answer) {
    if (answer == platform::Answer::Yes && MayDropEdits(QStringLiteral("the program ends"), true)) {
        platform::terminate();
        return;
    }
    try {
        ApdComPort->close();
    } catch (...) {
    }
    UpdateControls();
}

void TMainFrame::LogDumpSilent(platform::Component*) {
    LogDumpTimer->setEnabled(false);
    if (LastCommand != kLogDump || SendQueue->IsEmpty() || (*SendQueue)[0] != kLogDump) return;
    // The end line never came: the dump is over, the next command goes.
    ReadyToSend = true;
    ReplyCommand = kLogDump;
    removeHead();
}

void TMainFrame::settleIfResent() {
    if (!resent_) return;
    resent_ = false;
    settling_ = true;
    quietGap_ = false;
    // Nothing goes out until the wait is over: the head's removal sends nothing now.
    ReadyToSend = false;
    const double scale = std::min(1.0, platform::Timer::timeScale());
    SettleTimer->start(std::max(1, int(Timer2->Interval() * scale)));
    settleStarted_.start();
}

void TMainFrame::stopSettling() {
    SettleTimer->stop();
    if (settling_) ReadyToSend = true;
    settling_ = false;
    quietGap_ = false;
    resent_ = false;
}

void TMainFrame::Settled() {
    if (!settling_ || quietGapEnded()) return;
    settling_ = false;
    quietGap_ = false;
    ReadyToSend = true;
    // A closed port is not opened again by the wait's end: the next command goes when the
    // port is open again.
    if (ApdComPort->isOpen() && SendQueue->OnChange) SendNext();
}

void TMainFrame::dropWaiting() {
    if (SendQueue) {
        auto onChange = std::exchange(SendQueue->OnChange, nullptr);
        SendQueue->Clear();
        SendQueue->OnChange = onChange;
    }
    heldCommands_.clear();
    writeCheck_.clear();
    proof_.reset();
    linkQueued_ = 0;
    oddAnswers_.clear();
    PendingBaud = 0;
    PendingParity = 0;
    pendingWrite_.clear();
}

bool TMainFrame::serialChangeWaits(int from) const {
    if (pendingWrite_.isEmpty()) return false;
    if (heldCommands_.contains(pendingWrite_)) return true;
    if (!SendQueue) return false;
    const QStringList& waiting = SendQueue->list();
    for (qsizetype i = from; i < waiting.size(); ++i)
        if (waiting[i] == pendingWrite_) return true;
    return false;
}

void TMainFrame::applyPendingSetting() {
    if (PendingBaud == 0) return;
    // The baud rate and the parity go on the line together, both set even where the port
    // already names one of them: the line then holds the meter's setting whole, whatever a
    // change of the other did to it.
    ApdComPort->setBaud(PendingBaud);
    ApdComPort->setParity(PendingParity <= 2 ? platform::Parity(PendingParity) : platform::Parity::None);
    PendingBaud = 0;
    PendingParity = 0;
    pendingWrite_.clear();
}

void TMainFrame::PortClosedOnError(const QString& reason) {
    if (reportingPortFailure_ || platform::terminated()) return;  // told already
    // Nothing is in flight on a closed port, and nothing may be sent while the box is up:
    // a queued command would open the gone device again and report a second failure.
    Timer2->setEnabled(false);
    LogDumpTimer->setEnabled(false);
    stopSettling();
    printWatch_.end();
    if (SendQueue) SendQueue->OnChange = nullptr;
    // The window closes on this failure and nothing that waits is sent: it is dropped now,
    // so that nothing shown while the box is up counts on it.
    dropWaiting();
    // The device that failed or went away is not opened again without the user choosing it:
    // the next Connect brings the port chooser. The box says so once, under one caption.
    const QString text = portFailure(QStringLiteral("Error using COM port"), reason);
    ApdComPort->setPort(QString());
    reportingPortFailure_ = true;
    platform::showMessage(text);
    reportingPortFailure_ = false;
    MayDropEdits(QStringLiteral("the window closes"), false);
    CloseChild(this);
    UpdateControls();
}

void TMainFrame::DeliverReceived() {
    // One line at a time reaches the plug-in, oldest first. A line that arrives while the
    // plug-in still handles the one before (it shows a box, whose event loop takes the
    // meter's next replies) waits here until that call has returned.
    if (delivering_) return;
    delivering_ = true;
    while (ReceiveQueue && !ReceiveQueue->IsEmpty()) {
        // A write the meter answered travels as its command, in order with the replies.
        const bool written = Command((*ReceiveQueue)[0]).isWrite();
        const auto deliver = written ? _WriteAnswered : _ReceiveData;
        if (deliver) {
            const QByteArray line = (*ReceiveQueue)[0].toUtf8();
            try {
                deliver(line.constData());
            } catch (...) {
                delivering_ = false;
                // A line the plug-in failed on is not offered again; the lines behind it go
                // on once the failure has been reported.
                if (ReceiveQueue && !ReceiveQueue->IsEmpty()) ReceiveQueue->Delete(0);
                if (ReceiveQueue && !ReceiveQueue->IsEmpty() && window())
                    QTimer::singleShot(0, window(),
                                       [this] { platform::guarded([this] { DeliverReceived(); }); });
                throw;
            }
        }
        if (ReceiveQueue && !ReceiveQueue->IsEmpty()) ReceiveQueue->Delete(0);
    }
    delivering_ = false;
}

void TMainFrame::TimeOut(platform::Component*) {
    Timer2->setEnabled(false);
    if (SendQueue->IsEmpty()) return;
    platform::setScreenCursor(platform::Cursor::Hourglass);

    // The meter may have taken the write that changes its setting and answered it at the new
    // one: the port follows it now. A change whose write still waits behind the command in
    // flight is not the meter's yet.
    if (PendingBaud != 0 && !serialChangeWaits(1)) applyPendingSetting();

    if (Timer2->Tag() != 0) {
        Timer2->setTag(Timer2->Tag() - 1);
        const bool resend = Timer2->Tag() % 2 == 1;
        LastCommand = resend ? (*SendQueue)[0] : kResync;
        if (resend) {
            resent_ = true;
            ++sends_;
            echoLines_ = 0;
        }
        try {
            putOnWire(LastCommand);
            Timer2->setEnabled(true);
        } catch (...) {
            // The window closes on this failure: nothing that waits is promised to anyone.
            dropWaiting();
            const QString text = portFailure(kPortError, ApdComPort->lastError());
            ApdComPort->setPort(QString());
            reportingPortFailure_ = true;
            platform::showMessage(text);
            reportingPortFailure_ = false;
            try {
                ApdComPort->close();
            } catch (...) {
            }
            MayDropEdits(QStringLiteral("the window closes"), false);
            CloseChild(this);
        }
        return;
    }

    // Hunt: the next parity, then the next lower baud rate. A setting the port does not take
    // is passed over at once: no resends are spent on a line that cannot be at it.
    int baud = ApdComPort->baud();
    platform::Parity parity = ApdComPort->parity();
    bool taken = false;
    do {
        switch (parity) {
            case platform::Parity::None:
                parity = platform::Parity::Odd;
                StatusBar1->setPanelText(
                    1, QStringLiteral("....") + QString::number(baud) + QStringLiteral(" Baud..."));
                break;
            case platform::Parity::Odd:
                parity = platform::Parity::Even;
                StatusBar1->setPanelText(1, QStringLiteral("Communication lost... Looking for meter"));
                break;
            default:
                baud /= 2;
                parity = platform::Parity::None;
                break;
        }
        if (ApdComPort->Tag() != 0) {
            baud = 38400;
            parity = platform::Parity::None;
            ApdComPort->setTag(0);
        }
        taken = (baud == ApdComPort->baud() || ApdComPort->setBaud(baud)) && ApdComPort->setParity(parity);
    } while (!taken && baud > 300);
    Timer2->setTag(4);
    Timer2->setEnabled(true);
    if (baud > 300) return;

    Timer2->setEnabled(false);
    StatusBar1->setPanelText(1, QStringLiteral("Meter Not Found."));
    platform::setScreenCursor(platform::Cursor::Default);
    const platform::Answer answer = askCannotContact();
    if (answer == platform::Answer::Retry) {
        ApdComPort->setTag(1);
        ApdComPort->setBaud(38400);
        ApdComPort->setParity(platform::Parity::None);
        // The meter was lost: whatever answers now may be another one (the cable moved to
        // it meanwhile). With a plug-in up it is identified before the commands left go on;
        // an identification in progress identifies it anyway.
        if (PluginLoaded && !identifying_ && ApdComPort->isOpen()) {
            ReadyToSend = true;
            ReidentifyMeter();
            return;
        }
        TimeOut(this);
    } else {
        giveUpLink(answer);
    }
}

// ---------------------------------------------------------------------------------------
// Identification and plug-ins

QString TMainFrame::PluginPrefix() {
    AppRegistry->openKey(kSettingsKey);
    QString prefix = AppRegistry->readString(TestMode ? QStringLiteral("testfiles") : QStringLiteral("bpls"));
    AppRegistry->closeKey();
    if (TestMode) prefix += QStringLiteral("Debug");
    return prefix;
}

QString TMainFrame::FindPackage(const QString& Model, const QString& Version) {
    AppRegistry->openKey(kSettingsKey);
    const QString prefix =
        AppRegistry->readString(TestMode ? QStringLiteral("testfiles") : QStringLiteral("bpls"));
    ReleaseText = AppRegistry->readString(QStringLiteral("Installation"));
    QString result = QStringLiteral("0");
    if (const auto file = AppRegistry->subkeyValue(Model, Version))
        result = prefix + (TestMode ? QStringLiteral("Debug") : QString()) + *file;
    AppRegistry->closeKey();
    return result;
}

void TMainFrame::unloadPackage() {
    // The window goes with the module, and its edits with it.
    setUnsavedEdits(false);
    if (PackageHandle) PackageHandle->unload();
    PackageHandle.reset();
    LoadedPackage = QStringLiteral("0");
    registerKinds_ = RegisterKinds();
    _ShowChild = nullptr;
    _ReceiveData = nullptr;
    _LoadData = nullptr;
    _Save = nullptr;
    _SaveConfiguration = nullptr;
    _Refresh = nullptr;
    _KillChild = nullptr;
    _Download = nullptr;
    _PrintPage = nullptr;
    _SaveKind = nullptr;
    _SaveTable = nullptr;
    _WriteAnswered = nullptr;
    _DownloadRunning = nullptr;
    _StopDownload = nullptr;
}

// The logo fills the space above the MDI area while no plug-in window is up.
void TMainFrame::showLogo(bool visible) {
    Image1->setVisible(visible);
    Panel1->setVisible(visible);
}

void TMainFrame::ShowNoPlugin(const QString& Model, const QString& Version) {
    const QString tool = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/corvane-settings"));
    platform::messageBox(
        platform::MsgKind::Warning,
        QStringLiteral("Sorry I cannot find the required data file for this meter.\r\n\r\n"
                       "Model \"%1\", version \"%2\": no plug-in is mapped to this model and "
                       "version. Map one with\r\n%3 %4 map %5 %6 <plug-in>\r\n"
                       "(libDefault.so serves any model; see README).")
            .arg(Model, Version, shellQuoted(tool), shellQuoted(platform::SettingsStore::machineFile()),
                 shellQuoted(Model), shellQuoted(Version)),
        platform::Buttons::OK);
}

bool TMainFrame::LoadPlugin(const QString& Path) {
    if (Path == QStringLiteral("0")) {
        ShowNoPlugin(MeterModel, MeterVersion);
        return false;
    }
    bool failed = false;
    try {
        if (Path == LoadedPackage) {
            MeterLive = ApdComPort->isOpen();
        } else {
            if (LoadedPackage != QStringLiteral("0")) {
                const platform::Answer answer =
                    platform::messageBox(platform::MsgKind::Warning,
                                         QStringLiteral("Incompatable Model or Version.\r\nLoad new data ?"),
                                         platform::Buttons::YesNo);
                if (answer == platform::Answer::Yes) {
                    // The old plug-in goes with whatever it still had queued: nothing of it
                    // reaches the meter or the new plug-in later.
                    PluginLoaded = false;
                    dropWaiting();
                    ReceiveQueue->Clear();
                    Timer2->setEnabled(false);
                    LogDumpTimer->setEnabled(false);
                    // A second answer to a resent command is still waited out.
                    if (!settling_) ReadyToSend = true;
                    try {
                        if (_KillChild) _KillChild();
                    } catch (...) {
                        unloadPackage();
                        showLogo(true);
                        throw;
                    }
                    unloadPackage();
                    // No plug-in window is up until the new one shows its own.
                    showLogo(true);
                } else {
                    ReceiveQueue->Clear();
                    dropWaiting();
                    Timer2->setEnabled(false);
                    LogDumpTimer->setEnabled(false);
                    try {
                        ApdComPort->close();
                    } catch (...) {
                    }
                    PluginLoaded = true;
                }
            }
            MeterLive = ApdComPort->isOpen();
            if (!PluginLoaded) {
                auto package = std::make_unique<platform::Package>();
                if (!package->load(Path)) throw platform::Error(package->errorString());
                PackageHandle = std::move(package);
                _ShowChild = PackageHandle->lookup<ShowChildFn>("_ShowChild");
                _ReceiveData = PackageHandle->lookup<ReceiveDataFn>("_ReceiveData");
                _Save = PackageHandle->lookup<SaveFn>("_Save");
                _SaveConfiguration = PackageHandle->lookup<SaveFn>("_SaveConfiguration");
                _LoadData = PackageHandle->lookup<LoadDataFn>("_LoadData");
                _Refresh = PackageHandle->lookup<RefreshFn>("_Refresh");
                _KillChild = PackageHandle->lookup<KillChildFn>("_KillChild");
                _Download = PackageHandle->lookup<DownloadFn>("_Download");
                _PrintPage = PackageHandle->lookup<PrintPageFn>("_PrintPage");
                _SaveKind = PackageHandle->lookup<SaveKindFn>("_SaveKind");
                _SaveTable = PackageHandle->lookup<SaveFn>("_SaveTable");
                _WriteAnswered = PackageHandle->lookup<WriteAnsweredFn>("_WriteAnswered");
                _DownloadRunning = PackageHandle->lookup<DownloadRunningFn>("_DownloadRunning");
                _StopDownload = PackageHandle->lookup<StopDownloadFn>("_StopDownload");
                if (_ShowChild) {
                    showLogo(false);
                    const QByteArray model = MeterModel.toUtf8();
                    const QByteArray version = MeterVersion.toUtf8();
                    try {
                        _ShowChild(this, model.constData(), version.constData());
                    } catch (...) {
                        // A window half made is taken down with the module.
                        try {
                            if (_KillChild) _KillChild();
                        } catch (...) {
                        }
                        unloadPackage();
                        showLogo(true);
                        throw;
                    }
                    LoadedPackage = Path;
                }
                PluginLoaded = true;
            }
        }
    } catch (...) {
        failed = true;
        if (PackageHandle && LoadedPackage == QStringLiteral("0") && !PluginLoaded) unloadPackage();
    }
    UpdateControls();
    if (failed) ShowLibraryError(QStringLiteral("Dynamic Linked Library Error."));
    return PluginLoaded;
}

void TMainFrame::ShowLibraryError(const QString& Text) {
    StatusBar1->setPanelText(1, Text);
}

bool TMainFrame::IdentifyMeter() {
    // Asks the meter for its model and version through the normal queue, retries and
    // hunt, and waits for the answers while the window keeps running. Model and version are
    // asked twice: they are taken only when both askings agree, so that a stray or printed
    // line taken for one of them (and every answer behind it a line late) identifies nothing.
    setPacketRoute(PacketRoute::Identify);
    foreignMeter_ = false;
    MeterLive = false;
    identifying_ = true;
    printedWhileIdentifying_ = false;
    bool answered = false;
    for (int round = 0; round < kIdentifyRounds && !answered; ++round) {
        modelAnswered_ = false;
        identAnswers_.clear();
        // Another round starts once the line is quiet: what the last one still owes is dropped.
        if (round > 0 && !settling_) startQuietGap(alignment_.quietGapMs());
        for (int i = 0; i < 2; ++i) {
            SendQueue->Add(QStringLiteral("SR153*"));
            SendQueue->Add(QStringLiteral("SR154*"));
        }
        // A queue emptied otherwise (Close) identifies nothing.
        if (!WaitForIdentification()) break;
        // Answers taken while the meter printed may have been printed lines: the meter is
        // identified again now that it is quiet.
        if (std::exchange(printedWhileIdentifying_, false)) continue;
        if (identAnswers_.size() == 4 && identAnswers_[0] == identAnswers_[2] &&
            identAnswers_[1] == identAnswers_[3]) {
            MeterModel = identAnswers_[0];
            MeterVersion = identAnswers_[1];
            answered = true;
        }
    }
    identifying_ = false;
    setPacketRoute(PacketRoute::Forward);
    // Without both answers (the port closed, or the program is ending) nothing is looked up.
    if (!answered && !platform::terminated()) UpdateControls();
    return answered;
}

bool TMainFrame::WaitForIdentification() {
    // The heartbeat keeps the wait from sleeping through a change made outside an event.
    QTimer heartbeat;
    heartbeat.start(50);
    while (!SendQueue->IsEmpty() && ApdComPort->isOpen() && !platform::terminated()) {
        platform::processMessages();
        if (!SendQueue->IsEmpty() && ApdComPort->isOpen() && !platform::terminated())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return SendQueue->IsEmpty() && ApdComPort->isOpen() && !platform::terminated();
}

void TMainFrame::UpLoad(platform::Component*) {
    // The meter's data replaces what the window holds.
    if (PluginLoaded && !MayDropEdits(QStringLiteral("the meter's data is uploaded"), true)) return;
    if (PluginLoaded && !MeterLive && ApdComPort->isOpen()) {
        // The meter on the port is not known to be this window's (it was not identified as
        // one since the port opened): it is identified first, and only a meter the window
        // serves is read into it. Another meter's plug-in is offered in its place.
        if (!IdentifyMeter()) return;
        const QString loaded = LoadedPackage;
        LoadPlugin(FindPackage(MeterModel, MeterVersion));
        if (!PluginLoaded) return;
        if (LoadedPackage == loaded) {
            if (!MeterLive) return;
            setUnsavedEdits(false);
            if (_Refresh) _Refresh();
        }
    } else if (PluginLoaded) {
        setUnsavedEdits(false);
        if (_Refresh) _Refresh();
    } else {
        MeterLive = false;
        // A second answer to a resent command is still waited out.
        if (!settling_) ReadyToSend = true;
        Timer2->setInterval(kReplyTimeout);
        if (!IdentifyMeter()) return;
        LoadPlugin(FindPackage(MeterModel, MeterVersion));
    }
    StatusText = QStringLiteral("Data loaded from COM port");
}

void TMainFrame::Download(platform::Component*) {
    if (!IdentifyMeter()) return;
    if (FindPackage(MeterModel, MeterVersion) != LoadedPackage) {
        // Nothing of this window goes to that meter afterwards either.
        foreignMeter_ = true;
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("Incompatable Model && Version.\r\n  Download cancelled."),
                             platform::Buttons::OK);
        return;
    }
    MeterLive = true;
    if (_Download) _Download();
    Timer2->setInterval(19200000 / ApdComPort->baud() + 4000);
    UpdateControls();
}

void TMainFrame::CloseChild(platform::Component*) {
    SendQueue->OnChange = nullptr;
    dropWaiting();
    stopSettling();
    foreignMeter_ = false;
    ReceiveQueue->Clear();
    LogDumpTimer->setEnabled(false);
    StatusText = kIdleStatus;
    ReadyToSend = true;
    if (PackageHandle && PackageHandle->isLoaded()) {
        try {
            if (_KillChild) _KillChild();
        } catch (...) {
            unloadPackage();
            PluginLoaded = false;
            showLogo(true);
            UpdateControls();
            throw;
        }
        unloadPackage();
        PluginLoaded = false;
        showLogo(true);
    }
    UpdateControls();
}

void TMainFrame::DataLogging(platform::Component*) {
    // The data-logging plug-in is taken from the plug-in folder only, never from wherever
    // the system's library search would find a module of that name.
    const QString path = QFileInfo(PluginPrefix() + kKestrelModule).absoluteFilePath();
    if (LoadPlugin(path)) setPacketRoute(PacketRoute::Forward);
}

// ---------------------------------------------------------------------------------------
// Files and printing

namespace {

// The file a save replaces: the chosen name, or the file its symbolic links lead to (which
// need not exist yet). Empty when the links run in a circle.
std::optional<QString> saveTarget(const QString& fileName) {
    QString path = QFileInfo(fileName).absoluteFilePath();
    constexpr int MaxLinks = 40;  // as many as the system follows
    for (int links = 0; links < MaxLinks; ++links) {
        const QFileInfo info(path);
        if (!info.isSymLink()) return path;
        path = info.symLinkTarget();
    }
    return std::nullopt;
}

}  // namespace

void TMainFrame::showFileError() {
    platform::messageBox(platform::MsgKind::Plain, kOpenFailed, platform::Buttons::OK,
                         QStringLiteral("File Error"));
}

void TMainFrame::Open1Click(platform::Component*) {
    OpenDialog1.initialDir = AppRegistry->readUserString(QStringLiteral("path"));
    std::optional<QString> chosen = platform::dialogs().openFile(OpenDialog1);
    // Only an existing file is opened: a name that names none is as good as a cancel, so a
    // mistyped name never closes the window that is up (and its unsaved edits with it).
    if (chosen && !QFileInfo(*chosen).isFile()) chosen.reset();
    if (chosen) {
        const QString fileName = *chosen;
        bool configuration = false;
        // A file that cannot be what it says is refused before anything is changed: the port,
        // the plug-in and its window stay as they were, and the user is told why.
        const auto refuse = [&](const QString& why) {
            platform::messageBox(platform::MsgKind::Plain,
                                 QStringLiteral("The file \"%1\" was not loaded: %2").arg(fileName, why),
                                 platform::Buttons::OK, QStringLiteral("File Error"));
        };
        try {
            QFile file(fileName);
            if (!file.open(QIODevice::ReadOnly)) throw platform::Error(file.errorString());
            if (file.size() > kMaxDataFileBytes) {
                refuse(QStringLiteral("it is larger than any Quarnel data file."));
                UpdateControls();
                return;
            }
            const QByteArray bytes = file.read(kMaxDataFileBytes + 1);
            if (file.error() != QFileDevice::NoError) throw platform::Error(file.errorString());
            file.close();
            // A file holds single-byte characters, as the serial line does.
            const QString data = platform::fileText(bytes);

            const FileHeader header = readFileHeader(data);
            const QStringList& words = header.words;
            const qsizetype pos = header.end;
            const FileKind kind = fileKind(header);
            QStringList lines;
            try {
                if (bytes.size() > kMaxDataFileBytes)
                    throw platform::Error(QStringLiteral("it is larger than any Quarnel data file."));
                if (kind == FileKind::Foreign)
                    throw platform::Error(QStringLiteral("it is not a Quarnel data file."));
                if (kind == FileKind::Configuration) lines = configLines(pos, data);
            } catch (const platform::Error& e) {
                refuse(e.text());
                UpdateControls();
                return;
            }

            // A configuration that a plug-in serves replaces the window that is up: its unsaved
            // edits are asked about first.
            if (kind == FileKind::Configuration && PluginLoaded &&
                FindPackage(words[1], words[2]) != QStringLiteral("0") &&
                !MayDropEdits(QStringLiteral("the file is opened"), true)) {
                UpdateControls();
                return;
            }

            AppRegistry->writeUserString(QStringLiteral("path"), QFileInfo(fileName).absolutePath());
            const QString shownText = StatusText;
            StatusText = fileName;
            StatusBar1->setPanelText(0, QStringLiteral("Loading File: ") + fileName);

            if (kind == FileKind::Configuration) {
                configuration = true;
                Timer2->setEnabled(false);
                LogDumpTimer->setEnabled(false);
                try {
                    ApdComPort->close();
                } catch (...) {
                }
                UpdateControls();
                const QString path = FindPackage(words[1], words[2]);
                if (path == QStringLiteral("0")) {
                    // No plug-in serves the file's meter: the window that is up (or none) stays,
                    // and the status bar goes on naming what it shows.
                    StatusText = shownText;
                    ShowNoPlugin(words[1], words[2]);
                    UpdateControls();
                    return;
                }
                // A file for the plug-in that is up gets a fresh one, so that nothing
                // of the previous file stays in its image; the status bar keeps the
                // file's name.
                if (path != QStringLiteral("0") && path == LoadedPackage) {
                    CloseChild(this);
                    StatusText = fileName;
                }
                LoadPlugin(path);
                // Only the plug-in for this file's model and version gets its lines. A file
                // refused for the window that stays leaves the status bar naming what it shows.
                if (path != QStringLiteral("0") && PluginLoaded && LoadedPackage == path) {
                    setPacketRoute(PacketRoute::Forward);
                    for (const QString& line : lines) ReceiveQueue->Add(line);
                } else if (PluginLoaded) {
                    StatusText = shownText;
                }
            } else if (PluginLoaded) {
                const QByteArray name = fileName.toUtf8();
                if (_LoadData) _LoadData(name.constData());
            } else {
                StatusText = kIdleStatus;
            }
        } catch (...) {
            StatusText = QStringLiteral("Error opening file");
            if (configuration) PluginLoaded = false;
            try {
                CloseChild(this);
            } catch (...) {
            }
            showFileError();
        }
    }
    UpdateControls();
}

void TMainFrame::Save1Click(platform::Component*) {
    // While the window holds unsaved work, the save writes its configuration whatever page is
    // in view: only that file holds all of it.
    // A changed linearization table that is the only work left is saved as a table file.
    const bool configuration = savesConfiguration();
    const bool table = !configuration && savesTable();
    SaveDialog1.initialDir = AppRegistry->readUserString(QStringLiteral("path"));
    // The dialog offers only the kind of file the save writes, and a name typed without an
    // extension takes that kind's.
    static const QString kEveryType =
        QStringLiteral("Configuration Data|*.cfg|Linearization Data|*.csv|Log Data|*.txt");
    QString kind = kEveryType;
    if (configuration)
        kind = kConfigurationKind;
    else if (table)
        kind = kTableKind;
    else if (const char* named = _SaveKind ? _SaveKind() : nullptr; named && *named)
        kind = QString::fromUtf8(named);
    SaveDialog1.filter = kind;
    // The extension of the kind's first pattern ("*.csv"), none for "*.*".
    const QString pattern = kind.section(QLatin1Char('|'), 1, 1).section(QLatin1Char(';'), 0, 0);
    const QString extension = pattern.startsWith(QLatin1String("*.")) ? pattern.mid(2) : QString();
    if (kind == kEveryType)
        SaveDialog1.defaultExt = QStringLiteral("csv");
    else
        SaveDialog1.defaultExt = extension == QLatin1String("*") ? QString() : extension;
    const std::optional<QString> chosen = platform::dialogs().saveFile(SaveDialog1);
    if (chosen) {
        const QString fileName = *chosen;
        // A symbolic link is saved through: the file it leads to takes the new contents and the
        // link stays. Only a plain file (or none yet) is replaced; a folder, a device or a pipe
        // under the name is left alone.
        const std::optional<QString> target = saveTarget(fileName);
        struct stat existing {};
        if (!target ||
            (::stat(QFile::encodeName(*target).constData(), &existing) == 0 && !S_ISREG(existing.st_mode))) {
            platform::messageBox(
                platform::MsgKind::Plain,
                QStringLiteral("\"%1\" is not a file that can be saved to (it is a folder, a "
                               "device, a pipe or a circle of links). Nothing was "
                               "saved.")
                    .arg(fileName),
                platform::Buttons::OK, QStringLiteral("File Error"));
            StatusBar1->setPanelText(0, StatusText);
            return;
        }
        const QFileInfo info(*target);
        const QString folder = QFileInfo(fileName).absolutePath();
        // The plug-in writes into a new file beside the one it replaces; only a finished file
        // takes that file's name, so a failed save leaves the old file as it was.
        QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                            QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) {
            platform::messageBox(platform::MsgKind::Plain, saveFailed(fileName, errno), platform::Buttons::OK,
                                 QStringLiteral("File Error"));
            StatusBar1->setPanelText(0, StatusText);
            return;
        }
        struct stat old {};
        if (::stat(QFile::encodeName(*target).constData(), &old) == 0) {
            ::fchmod(fd, old.st_mode & 07777);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }

        // The status bar names the file only when it holds what the window holds: its
        // configuration (or, from a plug-in that does not name its kinds, whatever it wrote).
        const QString previousStatus = StatusText;
        // The plug-in may count its work as saved while it writes: a file that then cannot
        // take its name leaves the work unsaved.
        const UnsavedWork workBefore = unsavedWork_;
        if (kind.startsWith(kConfigurationKind) || !_SaveKind) StatusText = fileName;
        StatusBar1->setPanelText(0, QStringLiteral("Saving File: ") + fileName);
        try {
            if (configuration)
                _SaveConfiguration(fd);
            else if (table)
                _SaveTable(fd);
            else if (_Save)
                _Save(fd);
        } catch (...) {
            // The plug-in's writer failed: its half-written file goes, the old one stays.
            ::close(fd);
            ::unlink(temp.constData());
            StatusText = previousStatus;
            StatusBar1->setPanelText(0, StatusText);
            platform::reportCurrentException();
            return;
        }
        int error = 0;
        if (::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && !error) error = errno;
        if (!error && ::rename(temp.constData(), QFile::encodeName(*target).constData()) != 0) error = errno;
        if (error) {
            ::unlink(temp.constData());
            StatusText = previousStatus;
            unsavedWork_ = workBefore;
            setUnsavedEdits(unsavedWork_.any());
            platform::messageBox(platform::MsgKind::Plain, saveFailed(fileName, error), platform::Buttons::OK,
                                 QStringLiteral("File Error"));
            StatusBar1->setPanelText(0, StatusText);
            return;
        }
        AppRegistry->writeUserString(QStringLiteral("path"), folder);
        workSaved(kind);
    }
    StatusBar1->setPanelText(0, StatusText);
}

void TMainFrame::PrintSetup(platform::Component*) {
    platform::dialogs().printerSetup(platform::printer());
}

void TMainFrame::ClickPrint(platform::Component*) {
    if (_PrintPage) _PrintPage();
}

// ---------------------------------------------------------------------------------------
// About box

TForm2* TMainFrame::AboutBox() {
    if (Form2) return Form2;
    if (!ownAboutBox_) ownAboutBox_ = std::make_unique<TForm2>(*this);
    return ownAboutBox_.get();
}

void TMainFrame::ClickAbout(platform::Component*) {
    AboutBox()->ShowModal();
    const QString help = QStringLiteral("Utility.hlp");
    if (QFileInfo::exists(help) && OnShowHelp) OnShowHelp(help, QStringLiteral("Welcome"));
}

// ---------------------------------------------------------------------------------------
// The host interface

int TMainFrame::SendQueueCount() const {
    return SendQueue ? SendQueue->Count() + int(heldCommands_.size()) : 0;
}

void TMainFrame::SendQueueAdd(const char* command) {
    if (!SendQueue) return;
    // A meter the window was not made for gets nothing from it, reads included: their
    // replies would show another meter's values in the window.
    if (foreignMeter_) return;
    // While the meter on a reopened port is identified, the plug-in's commands wait behind
    // the ones held from before.
    // A value that is no value of its register, or text the meter printed, is never written.
    const QString text = QString::fromUtf8(command);
    if (!writeCheck_.maySend(text, registerKinds_)) return;
    if (holdingCommands_)
        heldCommands_ << text;
    else
        SendQueue->Add(text);
}

bool TMainFrame::PortOpen() const {
    return ApdComPort && ApdComPort->isOpen();
}

bool TMainFrame::IsMeterLive() const {
    return MeterLive;
}

int TMainFrame::ProgressPosition() const {
    // The link's own checks and repeated commands are no backlog of the window's.
    return ProgressBar1 ? std::max(0, ProgressBar1->Position() - linkQueued_) : 0;
}

void TMainFrame::SetPendingBaud(int baud) {
    // A write the window cannot send to this meter was dropped, and its setting with it.
    if (foreignMeter_) return;
    PendingBaud = baud;
    if (holdingCommands_ && !heldCommands_.isEmpty())
        pendingWrite_ = heldCommands_.last();
    else
        pendingWrite_ = SendQueue && !SendQueue->IsEmpty() ? SendQueue->list().last() : QString();
}

void TMainFrame::SetPendingParity(unsigned char parity) {
    if (foreignMeter_) return;
    PendingParity = parity;
}

void TMainFrame::SetTextRegisters(const char* registers) {
    registerKinds_.setTextRegisters(QString::fromUtf8(registers ? registers : ""));
}

void TMainFrame::AddChildWindow(QWidget* child) {
    QMdiArea* area = mdiArea();
    if (!child || !area) return;
    auto* sub = new QMdiSubWindow(area, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setWidget(child);
    sub->installEventFilter(new ChildWindowGuard(sub));
    area->addSubWindow(sub);
    // When the plug-in destroys its window, the empty frame around it goes too: hidden at
    // once, deleted as soon as the child's destruction is over.
    QPointer<QMdiSubWindow> guard(sub);
    QObject::connect(child, &QObject::destroyed, area, [guard, area] {
        if (!guard) return;
        guard->hide();
        QTimer::singleShot(0, area, [guard] { delete guard.data(); });
    });
    sub->showMaximized();
    // The title names the meter the window serves, as the window's caption does.
    childWindow_ = child;
    child->installEventFilter(titleKeeper_);
    QObject::connect(child, &QObject::destroyed, area, [this] {
        childWindow_ = nullptr;
        showTitle();
    });
    showTitle();
}

QWidget* TMainFrame::MainWindow() const {
    return window();
}

}  // namespace host
