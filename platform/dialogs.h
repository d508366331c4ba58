#pragma once
// Every message box, file dialog, printer dialog, port chooser and modal form goes through
// one replaceable service, so that tests script the answers and nothing blocks headless.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace platform {

class Form;

enum class MsgKind { Plain, Warning, Error, Information, Confirmation };
enum class Buttons { OK, OKCancel, YesNo, YesNoRetry, YesNoCancel };
enum class Answer { OK, Cancel, Yes, No, Retry, Closed };

struct FileDialogOptions {
    QString title;
    QString defaultExt;  // without the dot, e.g. "csv"; for a chosen type without one
    QString filter;      // "Configuration Data|*.cfg|Linearization Data|*.csv"
    QString initialDir;
    bool overwritePrompt = false;
    bool pathMustExist = false;
    bool fileMustExist = false;  // a save dialog's; an open dialog always wants an existing file
};

class DialogService {
  public:
    virtual ~DialogService() = default;
    // A message box; title empty for the application's own title. defaultButton is the
    // button that Return presses (none given: the box's first, OK or Yes).
    virtual Answer message(MsgKind kind, const QString& text, Buttons buttons, const QString& title = {},
                           std::optional<Answer> defaultButton = std::nullopt) = 0;
    virtual std::optional<QString> openFile(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> saveFile(const FileDialogOptions& options) = 0;
    // The printer setup dialog on the given printer; false when cancelled.
    virtual bool printerSetup(QPrinter& printer) = 0;
    // The serial port chooser: a port of the machine or a typed device path.
    virtual std::optional<QString> choosePort(const QStringList& available) = 0;
    // Runs a form modally and returns its modal result (the form's result is cleared
    // first; a window closed without a result gives Cancel).
    virtual int showModal(Form& form) = 0;
};

// The service in force (the interactive one unless a test installed another).
DialogService& dialogs();
// Installs a service; returns the previous one. Null restores the interactive one.
std::unique_ptr<DialogService> setDialogs(std::unique_ptr<DialogService> service);

// Shorthands.
Answer messageBox(MsgKind kind, const QString& text, Buttons buttons, const QString& title = {});
// A box whose Return presses defaultButton.
Answer messageBox(MsgKind kind, const QString& text, Buttons buttons, Answer defaultButton,
                  const QString& title = {});
void showMessage(const QString& text);  // a plain box with OK

// A filter in the form "Desc|*.ext|Desc|*.a;*.b" in Qt's form "Desc (*.ext);;Desc (*.a *.b)".
QString toQtFilter(const QString& filter);
// The path with ".<defaultExt>" appended when its file name has no extension.
QString withDefaultExt(const QString& path, const QString& defaultExt);
// The extension of the files of a type in Qt's form ("Configuration Data (*.cfg)" gives
// "cfg"): what a name typed without one takes when that type is chosen. A type without one
// ("*", "*.*", none) gives defaultExt.
QString typeExtension(const QString& qtFilter, const QString& defaultExt);
// What a box with these buttons answers when it is closed without a click: OK for an OK
// box, Cancel for OK/Cancel and Yes/No/Cancel, Closed for the other Yes/No boxes.
Answer closedAnswer(Buttons buttons);
// The button Return presses in a box with these buttons: the one given, else the first (OK
// for the OK boxes, Yes for the Yes/No boxes).
Answer returnAnswer(Buttons buttons, std::optional<Answer> defaultButton);

// A scripted service for tests: answers are taken from queues, and everything shown is
// recorded. A missing answer is what closing the dialog gives: closedAnswer() for a message
// box, nullopt for a file or port dialog, false for the printer setup, Cancel for a form.
class ScriptedDialogs : public DialogService {
  public:
    struct Shown {
        MsgKind kind;
        QString text;
        Buttons buttons;
        QString title;
        // What pressing Return in the box answers.
        Answer onReturn = Answer::OK;
    };
    std::deque<Answer> answers;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> portAnswers;
    std::deque<bool> printerAnswers;
    // Called with the form when a modal form is shown (the form is in its modal run, so its
    // own buttons may set the result); returns its modal result, or 0 to take the result the
    // form's handlers set (Cancel when none).
    std::function<int(Form&)> onModal;
    // Called when a message is shown, before the queued answer is taken; may return one.
    std::function<std::optional<Answer>(const Shown&)> onMessage;

    std::vector<Shown> messages;
    std::vector<FileDialogOptions> openRequests, saveRequests;
    std::vector<QString> modalForms;        // class names of the forms shown modally
    std::vector<QStringList> portRequests;  // the ports offered by each port chooser shown
    int printerSetups = 0;

    Answer message(MsgKind kind, const QString& text, Buttons buttons, const QString& title = {},
                   std::optional<Answer> defaultButton = std::nullopt) override;
    std::optional<QString> openFile(const FileDialogOptions& options) override;
    std::optional<QString> saveFile(const FileDialogOptions& options) override;
    bool printerSetup(QPrinter& printer) override;
    std::optional<QString> choosePort(const QStringList& available) override;
    int showModal(Form& form) override;
};

// Installs a ScriptedDialogs for the lifetime of the object and restores the previous one.
class ScopedScriptedDialogs {
  public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs& operator*() { return *scripted_; }
    ScriptedDialogs* operator->() { return scripted_; }

  private:
    ScriptedDialogs* scripted_;
    std::unique_ptr<DialogService> previous_;
};

}  // namespace platform
