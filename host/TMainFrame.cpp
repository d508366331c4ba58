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

    ApdDataPacket->setEndString(QStringLiteral("\r\n"));
    link_ =
        std::make_unique<SerialLink>(static_cast<LinkOwner&>(*this), *ApdComPort, *ApdDataPacket, *Timer2);
    SendQueue = &link_->queue();

    ReceiveQueue = std::make_unique<platform::StringList>();
    ReceiveQueue->OnChange = [this](platform::StringList*) { DeliverReceived(); };

    AppRegistry = std::make_unique<platform::SettingsStore>();
    StatusText = kIdleStatus;
    StatusBar1->setPanelText(0, StatusText);

    PluginLoaded = false;
    LoadedPackage = QStringLiteral("0");
    PackageHandle.reset();

    AppRegistry->openKey(kSettingsKey);
    ReleaseText = AppRegistry->readString(QStringLiteral("Installation"));
}

void TMainFrame::FormDestroy(platform::Component*) {
    if (link_) link_->stopTimers();
    if (ApdComPort) {
        try {
            ApdComPort->close();
        } catch (...) {
        }
    }
    AppRegistry.reset();
    if (ReceiveQueue) ReceiveQueue->OnChange = nullptr;
    ReceiveQueue.reset();
    SendQueue = nullptr;
    link_.reset();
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
        if (link_) link_->open();
        ToolButton2->setImageIndex(7);
        ToolButton2->setHint(QStringLiteral("Connected... Click to disconnect"));
        Connect1->setCaption(QStringLiteral("Disco&nnect"));
        Logging1->setEnabled(!PluginLoaded);
        StatusBar1->setPanelText(1, portStatus());
    } else {
        MeterLive = false;
        if (link_) link_->close();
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
        link_->portClosing();
        try {
            ApdComPort->close();
        } catch (...) {
        }
    } else {
        openChosenPort();
    }
    if (!ApdComPort->isOpen()) {
        link_->setReplyTimeout(kReplyTimeoutAfterDisconnect);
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
    link_->restart();
    if (PluginLoaded) {
        ReidentifyMeter();
        return;
    }
    if (!SendQueue->IsEmpty()) link_->sendNext();
}

bool TMainFrame::servesMeter() {
    // The data-logging plug-in serves whatever meter is on the port.
    if (LoadedPackage == QFileInfo(PluginPrefix() + kKestrelModule).absoluteFilePath()) return true;
    return FindPackage(MeterModel, MeterVersion) == LoadedPackage;
}

void TMainFrame::ReidentifyMeter() {
    // What waits in the queue was made for the meter that was on the port before it closed
    // (or before the meter was lost), and so is what the plug-in queues until the meter now
    // there has been identified: both are held aside meanwhile. A baud and parity change
    // waiting with the writes belongs to one of them: it is not applied to the port while the
    // meter is identified, and goes only where they go.
    link_->holdWaiting();
    const std::pair<int, unsigned char> heldSetting = link_->takePending();
    const bool identified = IdentifyMeter();
    QStringList waiting = link_->releaseHeld();
    if (platform::terminated() || !PluginLoaded) return;
    if (!identified) {
        // Not identified (the port closed again, the hunt given up): the commands wait for
        // the next time the port opens, and the identification starts afresh then.
        link_->requeue(waiting);
        link_->restorePending(heldSetting);
        return;
    }
    if (!servesMeter()) {
        // Nothing of this window goes to a meter it was not made for: not the writes, nor
        // the reads, whose replies would show that meter's values in the window, nor the
        // live values.
        link_->setForeignMeter(true);
        MeterLive = false;
        const int writes = countWrites(waiting);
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
    link_->setForeignMeter(false);
    MeterLive = ApdComPort->isOpen();
    const int writes = countWrites(waiting);
    if (writes > 0 && !SendWaitingWrites(writes)) {
        // No: nothing left from before goes to this meter, the read-backs of the dropped
        // writes neither.
        waiting.clear();
    } else {
        link_->restorePending(heldSetting);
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

void TMainFrame::TimeOut(platform::Component*) {
    if (link_) link_->timeOut();
}

void TMainFrame::linkReceived(const QString& line) {
    if (ReceiveQueue) ReceiveQueue->Add(line);
}

void TMainFrame::linkWriteAnswered(const QString& command) {
    noteWriteAnswered(command);
}

void TMainFrame::linkSent(const QString& command, int waiting) {
    if (waiting > ProgressBar1->Max()) ProgressBar1->setMax(waiting);
    ProgressBar1->setPosition(waiting);
    StatusBar1->setPanelText(1, portStatus() + QStringLiteral("  ") + command);
    ToolBar2->setEnabled(false);
    Open1->setEnabled(false);
    Save1->setEnabled(false);
    Close1->setEnabled(false);
    Upload1->setEnabled(false);
    Download1->setEnabled(false);
}

void TMainFrame::linkDone() {
    ProgressBar1->setPosition(0);
    ProgressBar1->setMax(10);
    UpdateControls();
}

void TMainFrame::linkSendFailed(const QString& reason) {
    // The program ends on this failure: a close of the port on the same failure while the
    // message is up is not reported again.
    reportingPortFailure_ = true;
    platform::showMessage(
        portFailure(QStringLiteral("Error using COM port,   Quitting application...."), reason));
    // About 20 ticks of 55 ms, as the serial component's delay counts them.
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(std::max(1, int(20 * 55 * platform::Timer::timeScale())));
    while (pause.isActive() && !platform::terminated()) platform::processMessages();
    MayDropEdits(QStringLiteral("the program ends"), false);
    platform::terminate();
    reportingPortFailure_ = false;
}

void TMainFrame::linkPortFailed() {
    // The device is named with the system's reason, and is not opened again without the user
    // choosing it: nothing goes while the box is up.
    link_->close();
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

void TMainFrame::linkStatus(const QString& text) {
    StatusBar1->setPanelText(1, text);
}

bool TMainFrame::linkRetryIdentifies() {
    // The meter was lost: whatever answers now may be another one (the cable moved to it
    // meanwhile). With a plug-in up it is identified before the commands left go on.
    if (!PluginLoaded) return false;
    ReidentifyMeter();
    return true;
}

void TMainFrame::linkGivenUp(platform::Answer answer) {
    giveUpLink(answer);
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

void TMainFrame::PortClosedOnError(const QString& reason) {
    if (reportingPortFailure_ || platform::terminated()) return;  // told already
    // Nothing is in flight on a closed port, and nothing may be sent while the box is up:
    // a queued command would open the gone device again and report a second failure. The
    // window closes on this failure and nothing that waits is sent: it is dropped now, so
    // that nothing shown while the box is up counts on it.
    link_->portClosing();
    link_->takeDown();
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
    if (link_) link_->resetRegisterKinds();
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
                    link_->dropWaiting();
                    ReceiveQueue->Clear();
                    link_->stopReplyTimers();
                    // A second answer to a resent command is still waited out.
                    link_->freeUnlessSettling();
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
                    link_->dropWaiting();
                    link_->stopReplyTimers();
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
    // Asks the meter for its model and version through the link, and waits for the answers
    // while the window keeps running.
    link_->setForeignMeter(false);
    MeterLive = false;
    const std::optional<std::pair<QString, QString>> identified = link_->identify();
    if (identified) {
        MeterModel = identified->first;
        MeterVersion = identified->second;
    }
    // Without both answers (the port closed, or the program is ending) nothing is looked up.
    if (!identified && !platform::terminated()) UpdateControls();
    return identified.has_value();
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
        link_->freeUnlessSettling();
        link_->setReplyTimeout(kReplyTimeout);
        if (!IdentifyMeter()) return;
        LoadPlugin(FindPackage(MeterModel, MeterVersion));
    }
    StatusText = QStringLiteral("Data loaded from COM port");
}

void TMainFrame::Download(platform::Component*) {
    if (!IdentifyMeter()) return;
    if (FindPackage(MeterModel, MeterVersion) != LoadedPackage) {
        // Nothing of this window goes to that meter afterwards either.
        link_->setForeignMeter(true);
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("Incompatable Model && Version.\r\n  Download cancelled."),
                             platform::Buttons::OK);
        return;
    }
    MeterLive = true;
    if (_Download) _Download();
    link_->setReplyTimeout(19200000 / ApdComPort->baud() + 4000);
    UpdateControls();
}

void TMainFrame::CloseChild(platform::Component*) {
    // Whatever the plug-in had queued, held or was owed goes with it; the link is taken up
    // again, with nothing in flight, once the controls are updated below.
    link_->takeDown();
    ReceiveQueue->Clear();
    StatusText = kIdleStatus;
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
    if (LoadPlugin(path)) link_->forwardLines();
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
                link_->stopReplyTimers();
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
                    link_->forwardLines();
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
    return link_ ? link_->backlog() : 0;
}

void TMainFrame::SendQueueAdd(const char* command) {
    if (link_) link_->add(QString::fromUtf8(command));
}

bool TMainFrame::PortOpen() const {
    return ApdComPort && ApdComPort->isOpen();
}

bool TMainFrame::IsMeterLive() const {
    return MeterLive;
}

int TMainFrame::ProgressPosition() const {
    // The link's own checks and repeated commands are no backlog of the window's.
    return ProgressBar1 && link_ ? std::max(0, ProgressBar1->Position() - link_->ownQueued()) : 0;
}

void TMainFrame::SetPendingBaud(int baud) {
    if (link_) link_->setPendingBaud(baud);
}

void TMainFrame::SetPendingParity(unsigned char parity) {
    if (link_) link_->setPendingParity(parity);
}

void TMainFrame::SetTextRegisters(const char* registers) {
    if (link_) link_->setTextRegisters(QString::fromUtf8(registers ? registers : ""));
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
