// The window's unsaved work, and the main window's paths that ask about it, save it and mark
// the title with it.
#include "host/unsaved_work.h"

#include <QCoreApplication>
#include <QMainWindow>

#include "host/TMainFrame.h"
#include "host/command.h"
#include "platform/application.h"
#include "platform/dialogs.h"

namespace host {

void UnsavedWork::noteWrite(const QString& command) {
    const Command write(command);
    if (!write.isWrite())
        unnamed_ = true;
    else
        registers_.insert(write.registerText());
}

void UnsavedWork::writeAnswered(const QString& command) {
    const Command write(command);
    if (write.isWrite()) registers_.remove(write.registerText());
}

void UnsavedWork::clear() {
    configurationSaved();
    table_ = false;
}

void UnsavedWork::configurationSaved() {
    registers_.clear();
    notes_ = false;
    unnamed_ = false;
}

QString UnsavedWork::question(const QString& dropping) const {
    // Save keeps the configuration first while it holds work; the table is asked about once
    // it is the only work left.
    if (!configuration() && table_)
        return QStringLiteral(
                   "The window holds a changed linearization table: no file and no meter holds it.\r\n"
                   "Save it to a linearization file before %1?")
            .arg(dropping);
    QString held;
    if (writes() && notes_)
        held = QStringLiteral(
            "changes made while disconnected and changed notes: no file holds them, and no meter "
            "holds the changes");
    else if (notes_)
        held = QStringLiteral("changed notes: no file holds them");
    else
        held = QStringLiteral("changes made while disconnected: no file and no meter holds them");
    return QStringLiteral("The window holds %1.\r\nSave them to a configuration file before %2?")
        .arg(held, dropping);
}

// ---------------------------------------------------------------------------------------
// The main window's side

bool TMainFrame::MayDropEdits(const QString& Dropping, bool CanStop) {
    while (UnsavedEdits && PluginLoaded && !platform::terminated()) {
        const platform::Answer answer =
            platform::messageBox(platform::MsgKind::Confirmation, unsavedWork_.question(Dropping),
                                 CanStop ? platform::Buttons::YesNoCancel : platform::Buttons::YesNo);
        if (answer == platform::Answer::Yes) {
            const bool configuration = unsavedWork_.configuration();
            Save1Click(this);
            if (!UnsavedEdits) return true;
            // The configuration was saved and a changed table is left: it is asked about next.
            if (configuration && !unsavedWork_.configuration()) continue;
            // Not saved (the Save dialog cancelled, the file not written): the edits stay.
            if (CanStop) return false;
            continue;
        }
        if (answer == platform::Answer::No) return true;
        if (CanStop) return false;
        // A box that cannot stop the path, closed without an answer: its No.
        return true;
    }
    return true;
}

void TMainFrame::NoteUnsavedEdit(const char* command) {
    if (!PluginLoaded) return;
    unsavedWork_.noteWrite(QString::fromUtf8(command ? command : ""));
    setUnsavedEdits(true);
}

void TMainFrame::NoteUnsavedTable(bool unsaved) {
    if (!PluginLoaded) return;
    unsavedWork_.noteTable(unsaved);
    setUnsavedEdits(unsavedWork_.any());
}

void TMainFrame::NoteUnsavedNotes() {
    if (!PluginLoaded) return;
    unsavedWork_.noteNotes();
    setUnsavedEdits(true);
}

void TMainFrame::noteWriteAnswered(const QString& command) {
    // The plug-in keeps what the meter acknowledged: it hears of the write behind the replies
    // that came before it.
    if (_WriteAnswered && Command(command).isWrite()) {
        QString written = command;
        if (written.endsWith(QLatin1Char('*'))) written.chop(1);
        ReceiveQueue->Add(written);
    }
    if (!UnsavedEdits) return;
    unsavedWork_.writeAnswered(command);
    // Every edit is in the meter now, and no notes wait for a file.
    if (!unsavedWork_.any()) setUnsavedEdits(false);
}

bool TMainFrame::savesConfiguration() const {
    return UnsavedEdits && unsavedWork_.configuration() && _SaveConfiguration;
}

bool TMainFrame::savesTable() const {
    return UnsavedEdits && !unsavedWork_.configuration() && unsavedWork_.table() && _SaveTable;
}

void TMainFrame::workSaved(const QString& kind) {
    // A table file leaves to the plug-in which changed tables it held: it says so itself.
    if (kind.startsWith(kConfigurationKind))
        unsavedWork_.configurationSaved();
    else if (!_SaveKind)
        // A plug-in that does not name its kinds saves its configuration.
        unsavedWork_.clear();
    setUnsavedEdits(unsavedWork_.any());
}

bool TMainFrame::MayStopDownload(const QString& Dropping) {
    if (!PluginLoaded || !_DownloadRunning || !_DownloadRunning() || platform::terminated()) return true;
    const platform::Answer answer = platform::messageBox(
        platform::MsgKind::Confirmation,
        QStringLiteral("A download is still writing the meter: stopped now, it would leave the meter "
                       "part-written.\r\nStop the download before %1?\r\nYes stops it and puts the "
                       "meter's temporary settings back; No lets the download run on.")
            .arg(Dropping),
        platform::Buttons::YesNo, platform::Answer::No);
    if (answer != platform::Answer::Yes) return false;
    link_->dropAllButInFlight();
    if (_StopDownload) _StopDownload();
    // The closing writes go before the path goes on; a port that closes takes them with it.
    while (!SendQueue->IsEmpty() && ApdComPort->isOpen() && !platform::terminated())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
}

void TMainFrame::setUnsavedEdits(bool unsaved) {
    if (!unsaved) unsavedWork_.clear();
    if (UnsavedEdits == unsaved) return;
    UnsavedEdits = unsaved;
    showTitle();
}

void TMainFrame::showTitle() {
    QMainWindow* frameWindow = window();
    if (!frameWindow) return;
    QString title = Caption();
    if (childWindow_ && !childWindow_->windowTitle().isEmpty())
        title += QStringLiteral(" - [") + childWindow_->windowTitle() + QLatin1Char(']');
    if (UnsavedEdits) title += QStringLiteral(" *");
    if (frameWindow->windowTitle() != title) frameWindow->setWindowTitle(title);
}

}  // namespace host
