/*
 * Routes every message box, file, printer and port dialog and modal form through one replaceable
 * DialogService. dialogs() returns the installed service, or the built-in Qt one when none is
 * installed; setDialogs swaps services and returns the previous one. The Qt service builds real
 * dialogs and, in showModal, runs its own event loop. ScriptedDialogs records each request and
 * answers from queues or handlers, and ScopedScriptedDialogs installs one for the length of a
 * scope. Filter and extension helpers turn "description|patterns" filters into Qt's form and
 * decide the extension a chosen name gets.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <utility>

#include "platform/application.h"
#include "platform/form.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Helpers shared by the interactive service and the tests

QString toQtFilter(const QString& filter) {
    // A filter that is empty or all blanks gives an empty Qt filter.
    if (filter.trimmed().isEmpty()) return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Entries come in description and pattern pairs: "Text|*.txt;*.log|All|*" becomes "Text (*.txt
    // *.log);;All (*)". A last description without patterns gets "*".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : QString();
        QStringList list;
        for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) list.append(p.trimmed());
        // An entry whose pattern part holds only blanks or semicolons also matches everything.
        if (list.isEmpty()) list.append(QStringLiteral("*"));
        // Qt reads the patterns from the last parentheses of an entry, so a description
        // that carries its own "(*.cfg)" stays readable and still filters the same.
        entries.append(QStringLiteral("%1 (%2)").arg(
            description.isEmpty() ? list.join(QLatin1Char(' ')) : description, list.join(QLatin1Char(' '))));
    }
    return entries.join(QStringLiteral(";;"));
}

// Leading dots of the extension are ignored. The extension is added only when the file name has no
// dot anywhere: "report" with "csv" gives "report.csv", while "report.txt" and a path ending in a
// separator stay as they are.
QString withDefaultExt(const QString& path, const QString& defaultExt) {
    QString ext = defaultExt;
    while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    if (path.isEmpty() || ext.isEmpty()) return path;
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('.'))) return path;
    return path + QLatin1Char('.') + ext;
}

// Takes the first pattern of the filter's last parentheses, or of the whole text when there are
// none. It counts only when it is a plain "*.ext": "Text (*.txt *.log)" gives "txt", while "All
// (*)" and "*.tar.gz" give the fallback.
QString typeExtension(const QString& qtFilter, const QString& defaultExt) {
    QString fallback = defaultExt;
    while (fallback.startsWith(QLatin1Char('.'))) fallback.remove(0, 1);
    // Qt reads the patterns from the last parentheses of an entry.
    const qsizetype open = qtFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = qtFilter.lastIndexOf(QLatin1Char(')'));
    const QString patterns = open >= 0 && close > open ? qtFilter.mid(open + 1, close - open - 1) : qtFilter;
    const QStringList list = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (list.isEmpty()) return fallback;
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([^*?\\[\\]. ]+)$"));
    const QRegularExpressionMatch m = plain.match(list.first());
    return m.hasMatch() ? m.captured(1) : fallback;
}

// Decides what a box closed without a button gives: OK when OK is its only button, Cancel when it
// has a Cancel, Closed for the Yes/No kinds.
Answer closedAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::OK:
            return Answer::OK;
        case Buttons::OKCancel:
        case Buttons::YesNoCancel:
            return Answer::Cancel;
        case Buttons::YesNo:
        case Buttons::YesNoRetry:
            break;
    }
    return Answer::Closed;
}

namespace {

QWidget* dialogParent() {
    // No QApplication means no widgets exist to parent a dialog to.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    // An open modal dialog is preferred, so that a new box opens over it rather than over a window
    // it blocks.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

// An empty title falls back to the display name, then to the application name.
QString boxTitle(const QString& title) {
    if (!title.isEmpty()) return title;
    const QString app = QGuiApplication::applicationDisplayName();
    return app.isEmpty() ? QCoreApplication::applicationName() : app;
}

QMessageBox::Icon iconOf(MsgKind kind) {
    switch (kind) {
        case MsgKind::Plain:
            return QMessageBox::NoIcon;
        case MsgKind::Warning:
            return QMessageBox::Warning;
        case MsgKind::Error:
            return QMessageBox::Critical;
        case MsgKind::Information:
            return QMessageBox::Information;
        case MsgKind::Confirmation:
            return QMessageBox::Question;
    }
    // Reached only by a value outside the enumeration.
    return QMessageBox::NoIcon;
}

// ---------------------------------------------------------------------------------------
// The interactive service: real Qt dialogs.

// A file dialog whose name typed without an extension takes the extension of the type chosen
// in it when the user accepts (the default extension for a type without one), so that the
// overwrite question, too, asks about the file that is meant.
class TypedFileDialog : public QFileDialog {
  public:
    TypedFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                    QString defaultExt)
        : QFileDialog(parent, title, folder, filter), defaultExt_(std::move(defaultExt)) {
        // The suffix is set when the dialog is built and again on accept, because the user may
        // change the chosen type while the dialog is open.
        setDefaultSuffix(typeExtension(selectedNameFilter(), defaultExt_));
    }

  protected:
    void accept() override {
        setDefaultSuffix(typeExtension(selectedNameFilter(), defaultExt_));
        QFileDialog::accept();
    }

  private:
    QString defaultExt_;
};

class InteractiveDialogs : public DialogService {
  public:
    Answer message(MsgKind kind, const QString& text, Buttons buttons, const QString& title = {},
                   std::optional<Answer> defaultButton = std::nullopt) override {
        // The dialog lives on the stack and exec() blocks until it is closed.
        QMessageBox box(iconOf(kind), boxTitle(title), text, QMessageBox::NoButton, dialogParent());
        QMessageBox::StandardButtons set;
        switch (buttons) {
            case Buttons::OK:
                set = QMessageBox::Ok;
                break;
            case Buttons::OKCancel:
                set = QMessageBox::Ok | QMessageBox::Cancel;
                break;
            case Buttons::YesNo:
                set = QMessageBox::Yes | QMessageBox::No;
                break;
            case Buttons::YesNoRetry:
                set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry;
                break;
            case Buttons::YesNoCancel:
                set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
                break;
        }
        box.setStandardButtons(set);
        // Only the sets with OK alone or with Cancel get an escape button: Escape answers OK or
        // Cancel.
        if (buttons == Buttons::OK) box.setEscapeButton(QMessageBox::Ok);
        if (buttons == Buttons::OKCancel || buttons == Buttons::YesNoCancel)
            box.setEscapeButton(QMessageBox::Cancel);
        // The default is the caller's choice, or else OK for the OK sets and Yes for the others.
        switch (returnAnswer(buttons, defaultButton)) {
            case Answer::OK:
                box.setDefaultButton(QMessageBox::Ok);
                break;
            case Answer::Cancel:
                box.setDefaultButton(QMessageBox::Cancel);
                break;
            case Answer::Yes:
                box.setDefaultButton(QMessageBox::Yes);
                break;
            case Answer::No:
                box.setDefaultButton(QMessageBox::No);
                break;
            case Answer::Retry:
                box.setDefaultButton(QMessageBox::Retry);
                break;
            case Answer::Closed:
                break;
        }
        box.exec();
        switch (box.standardButton(box.clickedButton())) {
            case QMessageBox::Ok:
                return Answer::OK;
            case QMessageBox::Cancel:
                return Answer::Cancel;
            case QMessageBox::Yes:
                return Answer::Yes;
            case QMessageBox::No:
                return Answer::No;
            case QMessageBox::Retry:
                return Answer::Retry;
            default:
                // Covers a box closed with no button clicked, where clickedButton gives no
                // standard button.
                return closedAnswer(buttons);
        }
    }

    std::optional<QString> openFile(const FileDialogOptions& options) override {
        return fileDialog(options, false);
    }
    std::optional<QString> saveFile(const FileDialogOptions& options) override {
        return fileDialog(options, true);
    }

    bool printerSetup(QPrinter& printer) override {
        QPrintDialog dialog(&printer, dialogParent());
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        return dialog.exec() == QDialog::Accepted;
    }

    std::optional<QString> choosePort(const QStringList& available) override {
        QDialog dialog(dialogParent());
        dialog.setObjectName(QStringLiteral("PortChooser"));
        dialog.setWindowTitle(QStringLiteral("Select Serial Port"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(
            QStringLiteral("Choose the serial port of the meter, or type its device path:"), &dialog));
        auto* combo = new QComboBox(&dialog);
        combo->setEditable(true);
        // With NoInsert, a typed device path is returned but never added to the list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(available);
        combo->setMinimumContentsLength(24);
        layout->addWidget(combo);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QString port = combo->currentText().trimmed();
        // An empty or all-blank entry is treated like Cancel.
        if (port.isEmpty()) return std::nullopt;
        return port;
    }

    // Runs the form's window as an application-modal window in a loop of its own, like a
    // dialog's exec(), until the form's modal result is set, the window is closed or the
    // application is terminating. A window closed without a result gives Cancel.
    int showModal(Form& form) override {
        // The form's own window is preferred, then its widget; window() then climbs to the
        // top-level window that is shown.
        QWidget* window = form.window() ? static_cast<QWidget*>(form.window()) : form.widget();
        if (!window) return static_cast<int>(ModalResult::Cancel);
        window = window->window();
        // Zero means no result yet, so a result left from an earlier run cannot end this loop at
        // once.
        form.setModalResult(0);
        form.setInModal(true);
        const Qt::WindowModality oldModality = window->windowModality();
        const bool wasVisible = window->isVisible();
        // Qt applies a change of modality only when the window is shown, so only a hidden window
        // is made modal, and its old modality is put back after it is hidden again.
        if (!wasVisible) window->setWindowModality(Qt::ApplicationModal);
        window->show();
        window->raise();
        window->activateWindow();
        // WaitForMoreEvents blocks until events arrive, so the loop does not spin. Closing the
        // window ends it as surely as a result does.
        while (form.getModalResult() == 0 && window->isVisible() && !terminated())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        int result = form.getModalResult();
        form.setInModal(false);
        // The Cancel given for a closed window is also written to the form, so the form and the
        // caller see the same result.
        if (result == 0) {
            result = static_cast<int>(ModalResult::Cancel);
            form.setModalResult(result);
        }
        window->hide();
        if (!wasVisible) window->setWindowModality(oldModality);
        return result;
    }

  private:
    std::optional<QString> fileDialog(const FileDialogOptions& options, bool save) {
        TypedFileDialog dialog(dialogParent(), options.title, options.initialDir, toQtFilter(options.filter),
                               options.defaultExt);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // An open dialog only ever gives an existing file, whatever the options say: a
        // name that names no file is never handed to the program to open.
        const bool mustExist = !save || options.fileMustExist;
        // ExistingFile makes the open dialog refuse names of files that do not exist.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // Qt asks before overwriting only for a save with overwritePrompt.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && options.overwritePrompt));
        // The extension is read after exec, from the type chosen when the user accepted.
        const auto chosenExt = [&] { return typeExtension(dialog.selectedNameFilter(), options.defaultExt); };
        for (;;) {
            // Runs until a usable path is chosen or the user cancels; each rejected path reopens
            // the dialog.
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            const QStringList chosen = dialog.selectedFiles();
            if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
            const QString ext = chosenExt();
            // With the "*.csv" type chosen, the typed name "data" becomes "data.csv"; when that
            // file is missing but "data" exists, the check below keeps "data".
            QString path = withDefaultExt(chosen.first(), ext);
            // A typed name without an extension opens the file of that very name when there
            // is one and none with the default extension.
            if (!save && !QFileInfo(path).exists() && QFileInfo(chosen.first()).isFile())
                path = chosen.first();
            const QFileInfo info(path);
            QString problem;
            // pathMustExist checks the folder that holds the file. A save checks existence only
            // when fileMustExist is set; an open always needs a file, so a directory is refused.
            if (options.pathMustExist && !info.absoluteDir().exists())
                problem = QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.").arg(path);
            else if (mustExist && !(save ? info.exists() : info.isFile()))
                problem = QStringLiteral("%1\nFile not found.\nCheck the file name and try again.").arg(path);
            if (problem.isEmpty()) return path;
            // The warning is parented to the file dialog so that it opens over it; the file name
            // is then selected again for the user to correct.
            QMessageBox::warning(&dialog, options.title.isEmpty() ? boxTitle({}) : options.title, problem);
            dialog.selectFile(info.fileName());
        }
    }
};

InteractiveDialogs& interactive() {
    // One instance serves the whole program for as long as no other service is installed.
    static InteractiveDialogs instance;
    return instance;
}

std::unique_ptr<DialogService>& installed() {
    // Empty until setDialogs installs a service; an empty pointer selects the Qt dialogs.
    static std::unique_ptr<DialogService> service;
    return service;
}

// Removes and returns the front entry, or returns fallback when the queue is empty.
template <class T>
T takeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}

// An entry without a value stands for a cancelled dialog. It is consumed like any other entry, and
// an empty queue also gives nullopt.
std::optional<QString> takeText(std::deque<std::optional<QString>>& queue) {
    if (queue.empty()) return std::nullopt;
    const QString text = queue.front().value_or(QString());
    const bool given = queue.front().has_value();
    queue.pop_front();
    if (!given) return std::nullopt;
    return text;
}

}  // namespace

DialogService& dialogs() {
    // An installed service takes precedence over the Qt dialogs.
    if (auto& service = installed()) return *service;
    return interactive();
}

// The caller owns the service returned; passing an empty pointer goes back to the Qt dialogs.
std::unique_ptr<DialogService> setDialogs(std::unique_ptr<DialogService> service) {
    return std::exchange(installed(), std::move(service));
}

Answer messageBox(MsgKind kind, const QString& text, Buttons buttons, const QString& title) {
    return dialogs().message(kind, text, buttons, title);
}

Answer messageBox(MsgKind kind, const QString& text, Buttons buttons, Answer defaultButton,
                  const QString& title) {
    return dialogs().message(kind, text, buttons, title, defaultButton);
}

// Gives the answer a box takes as its default: OK for OK and OKCancel, Yes for the other sets,
// unless the caller names one.
Answer returnAnswer(Buttons buttons, std::optional<Answer> defaultButton) {
    if (defaultButton) return *defaultButton;
    return buttons == Buttons::OK || buttons == Buttons::OKCancel ? Answer::OK : Answer::Yes;
}

void showMessage(const QString& text) {
    messageBox(MsgKind::Plain, text, Buttons::OK);
}

// ---------------------------------------------------------------------------------------
// The scripted service

Answer ScriptedDialogs::message(MsgKind kind, const QString& text, Buttons buttons, const QString& title,
                                std::optional<Answer> defaultButton) {
    // Each message is recorded with the default the Qt service would have selected.
    messages.push_back(Shown{kind, text, buttons, title, returnAnswer(buttons, defaultButton)});
    if (onMessage) {
        // The handler is called on a copy, so it may replace onMessage while it runs without
        // destroying the function that is running.
        auto handler = onMessage;
        if (std::optional<Answer> answer = handler(messages.back())) return *answer;
    }
    // A handler that returns no answer falls through to the queued answers; when the queue is
    // empty, the message acts as a closed box.
    return takeFront(answers, closedAnswer(buttons));
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogOptions& options) {
    openRequests.push_back(options);
    return takeText(openAnswers);
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogOptions& options) {
    saveRequests.push_back(options);
    return takeText(saveAnswers);
}

bool ScriptedDialogs::printerSetup(QPrinter&) {
    ++printerSetups;
    // Without a queued answer the setup counts as cancelled.
    return takeFront(printerAnswers, false);
}

std::optional<QString> ScriptedDialogs::choosePort(const QStringList& available) {
    portRequests.push_back(available);
    return takeText(portAnswers);
}

// Mirrors the Qt showModal without showing anything. The result is the handler's nonzero return,
// then the modal result the handler set on the form, then Cancel; it is written back to the form
// as the Qt loop does.
int ScriptedDialogs::showModal(Form& form) {
    modalForms.push_back(form.className());
    form.setModalResult(0);
    int result = 0;
    if (onModal) {
        auto handler = onModal;
        form.setInModal(true);
        // inModal is cleared even when the handler throws, and the exception then passes on to the
        // caller.
        try {
            result = handler(form);
        } catch (...) {
            form.setInModal(false);
            throw;
        }
        form.setInModal(false);
        if (result == 0) result = form.getModalResult();
    }
    if (result == 0) result = static_cast<int>(ModalResult::Cancel);
    form.setModalResult(result);
    // The window is hidden as the Qt service hides it when its loop ends.
    if (QWidget* w = form.window()) w->hide();
    return result;
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The raw pointer lets the scope's user queue answers and read records while the installed
    // service owns the object.
    scripted_ = scripted.get();
    previous_ = setDialogs(std::move(scripted));
}

// Restores whatever service was installed before, or the Qt dialogs when there was none.
ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    setDialogs(std::move(previous_));
}

}  // namespace platform
