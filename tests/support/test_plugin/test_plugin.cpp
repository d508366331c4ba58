// A plug-in module for the host's tests and for trying the program by hand. It exports the
// eight entry points and records every call with its arguments; tests steer it through the
// TestPlugin_* functions (resolved from the loaded module) and read the record back. Each
// call is also appended to the file named by CORVANE_TEST_PLUGIN_LOG when that is set.
// Built twice: TestPlugin, and TestPluginNoPrint without _PrintPage.
#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_interface.h"
#include "platform/dialogs.h"
#include "platform/printer.h"

namespace {

struct State {
    host::HostInterface* host = nullptr;
    QPointer<QWidget> child;
    QPointer<QListWidget> lines;
    std::vector<std::string> calls;
    QStringList refreshCommands;
    QStringList downloadCommands;
    QStringList showCommands;
    QByteArray saveText = "Quarnel TEST V1 Configuration\r\n";
    bool saveThrows = false;
    bool showChildThrows = false;
    QString receiveThrowsOn;
    QString receiveShowsBoxOn;
};

State& state() {
    static State s;
    return s;
}

void record(const QString& call) {
    State& s = state();
    s.calls.push_back(call.toStdString());
    const QString logFile = qEnvironmentVariable("CORVANE_TEST_PLUGIN_LOG");
    if (!logFile.isEmpty()) {
        QFile f(logFile);
        if (f.open(QIODevice::Append)) f.write(call.toUtf8() + '\n');
    }
    if (s.lines) s.lines->addItem(call);
}

QStringList splitLines(const char* text) {
    return QString::fromUtf8(text ? text : "").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A write of register 149 (the serial port) changes the meter's baud rate and parity: its
// value is the parity's index * 16 + the baud rate's index (300 ... 38400; None, Odd, Even).
// As the plug-ins do, the host is given the new setting right after the write is queued.
void queue(const QStringList& commands) {
    State& s = state();
    if (!s.host) return;
    for (const QString& c : commands) {
        s.host->SendQueueAdd(c.toUtf8().constData());
        static const QString kSerialWrite = QStringLiteral("SW149,");
        if (!c.startsWith(kSerialWrite) || !c.endsWith(QLatin1Char('*'))) continue;
        bool ok = false;
        const int value = c.mid(kSerialWrite.size()).chopped(1).toInt(&ok);
        if (!ok || value < 0 || value % 16 > 7 || value / 16 > 2) continue;
        s.host->SetPendingBaud(300 << (value % 16));
        s.host->SetPendingParity(static_cast<unsigned char>(value / 16));
    }
}

}  // namespace

extern "C" {

// --- Entry points ----------------------------------------------------------------------

bool _ShowChild(host::HostInterface* host, const char* model, const char* version) {
    State& s = state();
    record(QStringLiteral("_ShowChild:%1|%2").arg(QString::fromUtf8(model), QString::fromUtf8(version)));
    if (!host) return true;
    if (s.showChildThrows) throw std::runtime_error("the test plug-in's window cannot be made");
    s.host = host;
    // The test plug-in keeps texts in the letters, in registers 1-99 (where the host's tests
    // put words) and in the model and version; from 100 on its registers hold numbers.
    host->SetTextRegisters("A-X,1-99,153,154");
    auto* child = new QWidget;
    child->setObjectName(QStringLiteral("TestPluginChild"));
    child->setWindowTitle(QString::fromUtf8(model) + QStringLiteral("  ") + QString::fromUtf8(version));
    auto* layout = new QVBoxLayout(child);
    layout->addWidget(
        new QLabel(QStringLiteral("Test plug-in: every call from the host is listed below."), child));
    s.lines = new QListWidget(child);
    s.lines->addItem(QString::fromStdString(s.calls.back()));  // this very call
    layout->addWidget(s.lines);
    s.child = child;
    host->AddChildWindow(child);
    queue(s.showCommands);
    return true;
}

void _KillChild() {
    State& s = state();
    record(QStringLiteral("_KillChild"));
    delete s.child.data();
    s.host = nullptr;
}

bool _Refresh() {
    record(QStringLiteral("_Refresh"));
    queue(state().refreshCommands);
    return true;
}

void _ReceiveData(const char* line) {
    const QString text = QString::fromUtf8(line);
    record(QStringLiteral("_ReceiveData:") + text);
    if (!state().receiveShowsBoxOn.isEmpty() && text == state().receiveShowsBoxOn)
        platform::messageBox(platform::MsgKind::Warning, QStringLiteral("The test plug-in shows ") + text,
                             platform::Buttons::OK);
    if (!state().receiveThrowsOn.isEmpty() && text == state().receiveThrowsOn)
        throw std::runtime_error("the test plug-in refuses this line");
}

bool _Download() {
    record(QStringLiteral("_Download"));
    queue(state().downloadCommands);
    return true;
}

#ifndef TEST_PLUGIN_NO_PRINT
void _PrintPage() {
    record(QStringLiteral("_PrintPage"));
    QPrinter& printer = platform::printer();
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    painter.drawRect(page.adjusted(10, 10, -10, -10));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 18));
    painter.drawText(page, Qt::AlignCenter, QStringLiteral("Test plug-in page"));
}
#endif

void _LoadData(const char* fileName) {
    record(QStringLiteral("_LoadData:") + QString::fromUtf8(fileName));
}

void _Save(int fileHandle) {
    State& s = state();
    record(QStringLiteral("_Save"));
    const QByteArray& text = s.saveText;
    // Half of the text goes out before a failing writer gives up.
    const qsizetype n = s.saveThrows ? text.size() / 2 : text.size();
    qsizetype done = 0;
    while (done < n) {
        const ssize_t w = ::write(fileHandle, text.constData() + done, size_t(n - done));
        if (w <= 0) throw std::runtime_error("the test plug-in cannot write its file");
        done += w;
    }
    if (s.saveThrows) throw std::runtime_error("the test plug-in's writer failed");
}

// --- Steering and record for the tests -------------------------------------------------

void TestPlugin_Reset() {
    State& s = state();
    s.calls.clear();
    s.refreshCommands.clear();
    s.downloadCommands.clear();
    s.showCommands.clear();
    s.saveText = "Quarnel TEST V1 Configuration\r\n";
    s.saveThrows = false;
    s.showChildThrows = false;
    s.receiveThrowsOn.clear();
    s.receiveShowsBoxOn.clear();
}

int TestPlugin_CallCount() {
    return int(state().calls.size());
}

const char* TestPlugin_Call(int index) {
    const auto& calls = state().calls;
    if (index < 0 || size_t(index) >= calls.size()) return "";
    return calls[size_t(index)].c_str();
}

// Commands (one a line) that _ShowChild, _Refresh and _Download queue on the host.
void TestPlugin_SetShowCommands(const char* lines) {
    state().showCommands = splitLines(lines);
}
void TestPlugin_SetRefreshCommands(const char* lines) {
    state().refreshCommands = splitLines(lines);
}
void TestPlugin_SetDownloadCommands(const char* lines) {
    state().downloadCommands = splitLines(lines);
}

// What _Save writes; a failing writer writes half of it and throws.
void TestPlugin_SetSaveText(const char* text) {
    state().saveText = QByteArray(text ? text : "");
}
void TestPlugin_SetSaveFails(int fails) {
    state().saveThrows = fails != 0;
}
void TestPlugin_SetShowChildFails(int fails) {
    state().showChildThrows = fails != 0;
}
// _ReceiveData throws when it gets exactly this line ("" for never).
void TestPlugin_SetReceiveFailsOn(const char* line) {
    state().receiveThrowsOn = QString::fromUtf8(line ? line : "");
}

// _ReceiveData shows a warning box "The test plug-in shows <line>" when it gets exactly this
// line ("" for never), and returns when the box is closed.
void TestPlugin_SetReceiveShowsBoxOn(const char* line) {
    state().receiveShowsBoxOn = QString::fromUtf8(line ? line : "");
}

// The host the plug-in was shown on (null when no window is up) and its window.
host::HostInterface* TestPlugin_Host() {
    return state().host;
}
QWidget* TestPlugin_Child() {
    return state().child.data();
}

}  // extern "C"
