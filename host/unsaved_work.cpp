// The window's unsaved work, and the main window's paths that ask about it, save it and mark
// the title with it.
#include "host/unsaved_work.h"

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
    registers_.clear();
    notes_ = false;
    unnamed_ = false;
}

QString UnsavedWork::question(const QString& dropping) const {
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
            Save1Click(this);
            if (!UnsavedEdits) return true;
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

void TMainFrame::NoteUnsavedNotes() {
    if (!PluginLoaded) return;
    unsavedWork_.noteNotes();
    setUnsavedEdits(true);
}

void TMainFrame::noteWriteAnswered(const QString& command) {
    if (!UnsavedEdits) return;
    unsavedWork_.writeAnswered(command);
    // Every edit is in the meter now, and no notes wait for a file.
    if (!unsavedWork_.any()) setUnsavedEdits(false);
}

bool TMainFrame::savesConfiguration() const {
    return UnsavedEdits && _SaveConfiguration;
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
