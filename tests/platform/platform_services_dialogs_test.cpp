// The dialog service: the scripted one the tests use, and the interactive one on real Qt
// dialogs, driven here through the running modal event loop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/form.h"

using namespace platform;

namespace {

// Runs `act` on the modal widget of type W as soon as it is up (inside its exec loop).
// A dialog that never comes up, or one that stays up after `act` (a dialog refusing the
// answer with a box of its own), fails the test and is closed, so the test cannot hang.
// The watch lasts as long as the returned object: the test keeps it while the dialog runs,
// and its end stops the watch (nothing of it outlives the test, whose locals `act` uses).
class ModalWatch {
  public:
    // Polls the modal state every 10 ms. Because the timer is owned here, destroying the watch
    // destroys the timer and with it the connection, whose lambda holds a raw pointer to this
    // object.
    QTimer timer;
    // Counts polls that neither ran `act` nor found the acted-on dialog gone; past 300 polls,
    // about 3 s at 10 ms, the watch gives up and fails the test.
    int ticks = 0;
    // Set once `act` has run, so `act` runs at most once; afterwards each poll only checks whether
    // the dialog has gone.
    bool acted = false;
    // A QPointer becomes null if the dialog is deleted, which the poll treats the same as the
    // dialog being hidden.
    QPointer<QWidget> dialog;
};

// W must be a QObject type for qobject_cast; with W = QDialog any dialog subclass matches, message
// boxes included. The result is nodiscard because dropping it destroys the timer at once and
// nothing would be watched.
template <class W>
[[nodiscard]] std::unique_ptr<ModalWatch> whenModal(std::function<void(W*)> act) {
    // Held by unique_ptr so the object's address stays fixed for the lambda's raw pointer even
    // when the caller moves the result into a reassigned variable.
    auto watch = std::make_unique<ModalWatch>();
    ModalWatch* state = watch.get();
    QObject::connect(&state->timer, &QTimer::timeout, [state, act] {
        // Timers still fire inside a dialog's nested exec loop, so this reads the widget that is
        // modal while the dialog runs.
        QWidget* modal = QApplication::activeModalWidget();
        if (!state->acted) {
            // qobject_cast yields null both when no modal widget is up and when it is of another
            // type, so an unrelated widget just keeps the watch waiting.
            if (auto* w = qobject_cast<W*>(modal)) {
                state->acted = true;
                state->dialog = w;
                // `act` runs inside the dialog's exec loop; returning here skips the tick count,
                // and the check that the dialog closed begins on the next poll.
                act(w);
                return;
            }
        } else if (state->dialog.isNull() || !state->dialog->isVisible()) {
            // The dialog went away after `act`: the normal end, so the watch stops without a
            // failure.
            state->timer.stop();
            return;
        }
        // Fails when 300 polls pass without a match, or when after `act` some other modal widget
        // is on top, such as a box the dialog raised to refuse the answer. It then closes every
        // modal widget, innermost first, so each exec returns and the test cannot hang.
        if (++state->ticks > 300 || (state->acted && modal != state->dialog)) {
            state->timer.stop();
            // A box's text is reported so the failure shows what question held the dialog open.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                ADD_FAILURE() << "a box came up: " << box->text().toStdString();
            else
                ADD_FAILURE() << "unexpected modal state: "
                              << (modal ? modal->metaObject()->className() : "none");
            while (QWidget* open = QApplication::activeModalWidget()) open->close();
        }
    });
    // Started before the caller opens the dialog; the first poll can only run once an event loop
    // turns, which is inside the dialog's exec.
    state->timer.start(10);
    return watch;
}

// Types a name into the file dialog's name field, as a user does.
void typeFileName(QFileDialog* d, const QString& name) {
    // Found by object name, which reaches the name field of Qt's own widget-based dialog. An
    // ASSERT in a void helper returns from the helper only, so the caller still goes on.
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    // Sets the text without pressing Enter; the caller then accepts the dialog itself.
    edit->setText(name);
}

// The interactive service for the life of the object.
class Interactive {
  public:
    // setDialogs hands back the service it replaces; that service is held here until destruction,
    // so whatever a test or an outer scope had installed is kept.
    Interactive() : previous_(setDialogs(nullptr)) {}
    // The held service is put back when the object goes out of scope, so a test's switch to the
    // interactive service ends with the test.
    ~Interactive() { setDialogs(std::move(previous_)); }

  private:
    std::unique_ptr<DialogService> previous_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Scripted service

TEST(ServicesDialogs, ScriptedMessagesTakeQueuedAnswersAndRecordWhatWasShown) {
    // Installs a scripted service for this scope; it records every request and answers from its
    // queues.
    ScopedScriptedDialogs dialogs;
    // Answers are taken from the front: Yes for the first box, Retry for the second.
    dialogs->answers = {Answer::Yes, Answer::Retry};
    EXPECT_EQ(messageBox(MsgKind::Warning, QStringLiteral("Load new data ?"), Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(messageBox(MsgKind::Warning, QStringLiteral("Cannot contact meter."), Buttons::YesNoRetry),
              Answer::Retry);
    // Queue exhausted: each box answers as if it were closed.
    struct Case {
        Buttons buttons;
        Answer answer;
    };
    // With the queue empty, a box with a Cancel button answers Cancel, one with OK only answers
    // OK, and Yes/No boxes without Cancel answer Closed.
    for (const Case& c : {Case{Buttons::OK, Answer::OK}, Case{Buttons::OKCancel, Answer::Cancel},
                          Case{Buttons::YesNo, Answer::Closed}, Case{Buttons::YesNoRetry, Answer::Closed},
                          Case{Buttons::YesNoCancel, Answer::Cancel}})
        EXPECT_EQ(messageBox(MsgKind::Confirmation, QStringLiteral("?"), c.buttons), c.answer);
    // showMessage is recorded as a Plain box with OK and no title.
    showMessage(QStringLiteral("Error using COM port,   Error using COM port"));
    messageBox(MsgKind::Error, QStringLiteral("Can't perform"), Buttons::OK, QStringLiteral("File Error"));

    // 9 = 2 queued answers + 5 loop boxes + showMessage + the error box; index 7 is showMessage
    // and index 8 the error box.
    ASSERT_EQ(dialogs->messages.size(), 9u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Load new data ?"));
    EXPECT_EQ(dialogs->messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(dialogs->messages[1].buttons, Buttons::YesNoRetry);
    EXPECT_EQ(dialogs->messages[7].kind, MsgKind::Plain);
    EXPECT_EQ(dialogs->messages[7].buttons, Buttons::OK);
    EXPECT_EQ(dialogs->messages[7].text, QStringLiteral("Error using COM port,   Error using COM port"));
    EXPECT_EQ(dialogs->messages[8].title, QStringLiteral("File Error"));
    EXPECT_TRUE(dialogs->messages[7].title.isEmpty());
}

TEST(ServicesDialogs, ScriptedOnMessageAnswersBeforeTheQueue) {
    ScopedScriptedDialogs dialogs;
    dialogs->answers = {Answer::No};
    // The hook is asked first; std::nullopt falls through to the queue. Here the first box gets
    // Retry from the hook and leaves the queue untouched, while the second takes No and empties
    // the queue.
    dialogs->onMessage = [](const ScriptedDialogs::Shown& s) -> std::optional<Answer> {
        if (s.text.startsWith(QStringLiteral("Cannot contact"))) return Answer::Retry;
        return std::nullopt;
    };
    EXPECT_EQ(messageBox(MsgKind::Warning, QStringLiteral("Cannot contact meter."), Buttons::YesNoRetry),
              Answer::Retry);
    EXPECT_EQ(messageBox(MsgKind::Warning, QStringLiteral("Load new data ?"), Buttons::YesNo), Answer::No);
    // Boxes the hook answered are recorded too.
    EXPECT_EQ(dialogs->messages.size(), 2u);
    EXPECT_TRUE(dialogs->answers.empty());
}

TEST(ServicesDialogs, ScriptedFilePortAndPrinterDialogs) {
    ScopedScriptedDialogs dialogs;
    // A queued std::nullopt stands for a cancelled dialog and is consumed like any answer; an
    // empty queue also gives std::nullopt.
    dialogs->openAnswers = {QStringLiteral("/data/a.cfg"), std::nullopt};
    dialogs->saveAnswers = {QStringLiteral("/data/b.csv")};
    dialogs->portAnswers = {QStringLiteral("/dev/pts/7")};
    // One true for the first setup; the second finds the queue empty and gives false.
    dialogs->printerAnswers = {true};
    FileDialogOptions open;
    open.title = QStringLiteral("Open Quarnel Data File");
    open.filter = QStringLiteral("Configuration Data|*.cfg");
    EXPECT_EQ(dialogs->openFile(open), QStringLiteral("/data/a.cfg"));
    EXPECT_EQ(dialogs->openFile(open), std::nullopt);  // a cancelled dialog
    EXPECT_EQ(dialogs->openFile(open), std::nullopt);  // nothing queued
    EXPECT_EQ(dialogs->saveFile({}), QStringLiteral("/data/b.csv"));
    EXPECT_EQ(dialogs->saveFile({}), std::nullopt);
    EXPECT_EQ(dialogs->choosePort({QStringLiteral("/dev/ttyS0")}), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(dialogs->choosePort({}), std::nullopt);
    QPrinter printer(QPrinter::ScreenResolution);
    EXPECT_TRUE(dialogs->printerSetup(printer));
    EXPECT_FALSE(dialogs->printerSetup(printer));

    // Every request is recorded, even those nothing answered: 3 opens, 2 saves, 2 ports and 2
    // printer setups.
    ASSERT_EQ(dialogs->openRequests.size(), 3u);
    EXPECT_EQ(dialogs->openRequests[0].title, QStringLiteral("Open Quarnel Data File"));
    EXPECT_EQ(dialogs->saveRequests.size(), 2u);
    ASSERT_EQ(dialogs->portRequests.size(), 2u);
    EXPECT_EQ(dialogs->portRequests[0], QStringList{QStringLiteral("/dev/ttyS0")});
    EXPECT_EQ(dialogs->printerSetups, 2);
}

TEST(ServicesDialogs, ScriptedModalForms) {
    ScopedScriptedDialogs dialogs;
    Form about(QStringLiteral("TForm2"));
    Form hunt(QStringLiteral("TBaudDialog"));
    bool wasInModal = false;
    // The hook runs while the form counts as in its modal run and returns the result. Returning 0
    // after setting a result leaves ShowModal to return the result set on the form, here OK.
    dialogs->onModal = [&](Form& f) {
        wasInModal = f.inModal();
        if (f.className() == QLatin1String("TBaudDialog")) {
            f.setModalResult(static_cast<int>(ModalResult::OK));  // as the form's OK button does
            return 0;
        }
        return static_cast<int>(ModalResult::Retry);
    };
    EXPECT_EQ(about.ShowModal(), static_cast<int>(ModalResult::Retry));
    EXPECT_TRUE(wasInModal);
    EXPECT_FALSE(about.inModal());
    EXPECT_EQ(hunt.ShowModal(), static_cast<int>(ModalResult::OK));
    EXPECT_EQ(hunt.getModalResult(), static_cast<int>(ModalResult::OK));
    // Without a hook a scripted modal run ends with Cancel.
    dialogs->onModal = nullptr;
    EXPECT_EQ(about.ShowModal(), static_cast<int>(ModalResult::Cancel));
    // Each ShowModal call is recorded by class name, in call order.
    EXPECT_EQ(dialogs->modalForms, (std::vector<QString>{"TForm2", "TBaudDialog", "TForm2"}));
}

// Scopes nest: the inner one takes the messages shown while it lives, and when it ends the outer
// service is current again.
TEST(ServicesDialogs, ScopesRestoreThePreviousService) {
    ScopedScriptedDialogs outer;
    {
        ScopedScriptedDialogs inner;
        showMessage(QStringLiteral("inner"));
        EXPECT_EQ(inner->messages.size(), 1u);
    }
    showMessage(QStringLiteral("outer"));
    ASSERT_EQ(outer->messages.size(), 1u);
    EXPECT_EQ(outer->messages[0].text, QStringLiteral("outer"));
    EXPECT_EQ(&dialogs(), &*outer);
}

TEST(ServicesDialogs, FilterAndDefaultExtension) {
    // Each "description|pattern" pair becomes "description (pattern)", with the pairs joined by
    // ";;".
    EXPECT_EQ(toQtFilter(QStringLiteral(
                  "Configuration Data|*.cfg|Linearization Data|*.csv|Compiled Macro Code|*.out")),
              QStringLiteral(
                  "Configuration Data (*.cfg);;Linearization Data (*.csv);;Compiled Macro Code (*.out)"));
    // ';' between patterns becomes a space inside the parentheses.
    EXPECT_EQ(toQtFilter(QStringLiteral("Data|*.cfg;*.csv|All|*.*")),
              QStringLiteral("Data (*.cfg *.csv);;All (*.*)"));
    EXPECT_EQ(toQtFilter(QString()), QString());
    // A description with no pattern gets (*); an empty filter stays empty.
    EXPECT_EQ(toQtFilter(QStringLiteral("Log Data")), QStringLiteral("Log Data (*)"));

    struct Case {
        const char* path;
        const char* ext;
        const char* result;
    };
    // The extension is added only when the name has none, and a leading dot on it is not doubled.
    // A dot in a directory name (v1.2) does not count, and an empty extension or empty path leaves
    // the path as it is.
    const Case cases[] = {
        {"/data/meter", "csv", "/data/meter.csv"},
        {"/data/meter.cfg", "csv", "/data/meter.cfg"},
        {"/data/v1.2/meter", ".csv", "/data/v1.2/meter.csv"},
        {"/data/meter", "", "/data/meter"},
        {"", "csv", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withDefaultExt(QString::fromLatin1(c.path), QString::fromLatin1(c.ext)),
                  QString::fromLatin1(c.result))
            << c.path;

    // The extension of a chosen type; the default where the type has none.
    const Case types[] = {
        {"Configuration Data (*.cfg)", "csv", "cfg"},
        {"Linearization Data (*.csv)", ".csv", "csv"},
        {"Data (*.cfg *.csv)", "csv", "cfg"},
        {"Log (text) (*.txt)", "csv", "txt"},
        {"All (*.*)", "csv", "csv"},
        {"Log Data (*)", "csv", "csv"},
        {"Backups (*.cfg~?)", "csv", "csv"},
        {"", "csv", "csv"},
    };
    // The first pattern's extension wins ("*.cfg *.csv" gives cfg), and only the last
    // parenthesised group is read, so "(text)" is skipped. Wildcard extensions such as *.*, * and
    // *.cfg~? fall back to the default, stripped of a leading dot.
    for (const Case& c : types)
        EXPECT_EQ(typeExtension(QString::fromLatin1(c.path), QString::fromLatin1(c.ext)),
                  QString::fromLatin1(c.result))
            << c.path;
}

// ---------------------------------------------------------------------------------------
// Interactive service

TEST(ServicesDialogs, InteractiveMessageBoxKindsButtonsAndAnswers) {
    // Real QMessageBox dialogs are shown, driven by the watch below.
    Interactive interactive;
    struct Case {
        MsgKind kind;
        Buttons buttons;
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton click;  // NoButton: close with Escape
        Answer answer;
    };
    const Case cases[] = {
        {MsgKind::Plain, Buttons::OK, QMessageBox::Ok, QMessageBox::NoIcon, QMessageBox::Ok, Answer::OK},
        {MsgKind::Warning, Buttons::OK, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton,
         Answer::OK},
        {MsgKind::Error, Buttons::OKCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical,
         QMessageBox::NoButton, Answer::Cancel},
        {MsgKind::Information, Buttons::OKCancel, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Ok, Answer::OK},
        {MsgKind::Confirmation, Buttons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
         QMessageBox::Yes, Answer::Yes},
        {MsgKind::Warning, Buttons::YesNoRetry, QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry,
         QMessageBox::Warning, QMessageBox::Retry, Answer::Retry},
        {MsgKind::Warning, Buttons::YesNoRetry, QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry,
         QMessageBox::Warning, QMessageBox::No, Answer::No},
        {MsgKind::Confirmation, Buttons::YesNoCancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, QMessageBox::No,
         Answer::No},
        {MsgKind::Confirmation, Buttons::YesNoCancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
         QMessageBox::NoButton, Answer::Cancel},
    };
    // Each case gets its own watch, made before messageBox starts the box's exec loop and
    // destroyed at the end of the iteration; the lambda's references to c and to the locals stay
    // valid that long.
    for (const Case& c : cases) {
        QMessageBox::StandardButtons seenButtons;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString seenText, seenTitle;
        const auto watch = whenModal<QMessageBox>([&](QMessageBox* box) {
            seenButtons = box->standardButtons();
            seenIcon = box->icon();
            seenText = box->text();
            seenTitle = box->windowTitle();
            // Rejecting maps by the buttons shown: OK only gives OK, OK/Cancel gives Cancel, and
            // Yes/No/Cancel gives Cancel.
            if (c.click == QMessageBox::NoButton)
                box->reject();  // what Escape and the window's close button do
            else
                box->button(c.click)->click();
        });
        const Answer answer =
            messageBox(c.kind, QStringLiteral("Meter Not Found."), c.buttons, QStringLiteral("Utility"));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(seenButtons, c.shown);
        EXPECT_EQ(seenIcon, c.icon);
        EXPECT_EQ(seenText, QStringLiteral("Meter Not Found."));
        EXPECT_EQ(seenTitle, QStringLiteral("Utility"));
    }
}

// A name typed without an extension takes the extension of the type chosen in the dialog
// (the first type when none is chosen); the default extension serves a type without one.
TEST(ServicesDialogs, InteractiveSaveDialogGivesATypedNameTheChosenTypesExtension) {
    Interactive interactive;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileDialogOptions options;
    options.title = QStringLiteral("Save data to file");
    // The default extension applies only when the chosen type has none.
    options.defaultExt = QStringLiteral("csv");
    options.filter = QStringLiteral("Configuration Data|*.cfg|Linearization Data|*.csv|Log Data|*.txt");
    options.initialDir = dir.path();
    // overwritePrompt shows as the dialog lacking DontConfirmOverwrite.
    options.overwritePrompt = true;
    options.pathMustExist = true;
    QStringList filters;
    QString title, directory;
    bool confirmsOverwrite = false;
    auto watch = whenModal<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        title = d->windowTitle();
        directory = d->directory().absolutePath();
        confirmsOverwrite = !d->testOption(QFileDialog::DontConfirmOverwrite);
        // With no type chosen the first type, *.cfg, applies, so "meter" is saved as meter.cfg.
        typeFileName(d, QStringLiteral("meter"));
        // accept is called through QDialog, where it is public; the call is virtual, so the file
        // dialog's own accept, which checks the name, still runs.
        static_cast<QDialog*>(d)->accept();  // as the Save button does
    });
    std::optional<QString> chosen = dialogs().saveFile(options);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir(dir.path()).filePath(QStringLiteral("meter.cfg")));
    EXPECT_EQ(title, options.title);
    EXPECT_EQ(directory, QDir(dir.path()).absolutePath());
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_EQ(filters,
              (QStringList{"Configuration Data (*.cfg)", "Linearization Data (*.csv)", "Log Data (*.txt)"}));

    struct Case {
        const char* filter;
        const char* type;  // the type the user chooses in the dialog's list
        const char* typed;
        const char* saved;
    };
    // Traced: choosing the *.csv type turns "meter" into meter.csv, a typed meter.dat keeps its
    // own extension, and "All files (*)" has no extension, so the csv default applies.
    const Case cases[] = {
        {"Configuration Data|*.cfg|Linearization Data|*.csv|Log Data|*.txt", "Linearization Data (*.csv)",
         "meter", "meter.csv"},
        {"Configuration Data|*.cfg|Linearization Data|*.csv|Log Data|*.txt", "Log Data (*.txt)", "meter",
         "meter.txt"},
        {"Configuration Data|*.cfg|Linearization Data|*.csv|Log Data|*.txt", "Log Data (*.txt)", "meter.dat",
         "meter.dat"},
        {"Configuration Data|*.cfg|All files|*", "All files (*)", "meter", "meter.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        options.filter = QString::fromLatin1(c.filter);
        // Assigning a new watch destroys the old one, stopping its timer before this dialog opens.
        watch = whenModal<QFileDialog>([&](QFileDialog* d) {
            // As a user picks the type in the dialog's list of types.
            auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so
            // the signal is emitted by hand as a user's pick would send it.
            types->setCurrentIndex(types->findText(QString::fromLatin1(c.type)));
            types->activated(types->currentIndex());
            typeFileName(d, QString::fromLatin1(c.typed));
            static_cast<QDialog*>(d)->accept();
        });
        chosen = dialogs().saveFile(options);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, QDir(dir.path()).filePath(QString::fromLatin1(c.saved)));
    }

    // A cancelled save dialog gives std::nullopt.
    watch = whenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(dialogs().saveFile(options), std::nullopt);
}

TEST(ServicesDialogs, InteractiveOpenDialogWantsAnExistingFile) {
    Interactive interactive;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates an empty file for the dialog to find; the temporary QFile closes it at once.
    QFile(dir.filePath(QStringLiteral("meter.cfg"))).open(QIODevice::WriteOnly);
    FileDialogOptions options;
    options.filter = QStringLiteral("Configuration Data|*.cfg");
    options.initialDir = dir.path();
    options.fileMustExist = true;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
    const auto watch = whenModal<QFileDialog>([&](QFileDialog* d) {
        mode = d->fileMode();
        accept = d->acceptMode();
        typeFileName(d, QStringLiteral("meter.cfg"));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(dialogs().openFile(options), QDir(dir.path()).filePath(QStringLiteral("meter.cfg")));
    // An open dialog runs with ExistingFile and AcceptOpen.
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(accept, QFileDialog::AcceptOpen);
}

TEST(ServicesDialogs, InteractiveOpenDialogWantsAnExistingFileWhateverTheOptionsSay) {
    Interactive interactive;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile(dir.filePath(QStringLiteral("meter.cfg"))).open(QIODevice::WriteOnly);
    FileDialogOptions options;  // fileMustExist left false
    options.filter = QStringLiteral("Configuration Data|*.cfg");
    options.initialDir = dir.path();
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    auto watch = whenModal<QFileDialog>([&](QFileDialog* d) {
        mode = d->fileMode();
        d->reject();
    });
    EXPECT_EQ(dialogs().openFile(options), std::nullopt);
    // ExistingFile even though fileMustExist was left false.
    EXPECT_EQ(mode, QFileDialog::ExistingFile);

    // A mistyped name is not taken: the dialog stays up until a file that exists is chosen.
    bool stayed = false;
    QString warning;
    watch = whenModal<QFileDialog>([&](QFileDialog* d) {
        typeFileName(d, QStringLiteral("meter.cgf"));
        // The dialog's own "not found" box comes up; it is read and dismissed.
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warning = box->text();
                box->accept();
            }
        });
        static_cast<QDialog*>(d)->accept();
        // The dialog is still visible only if accept refused the name.
        stayed = d->isVisible();
        // A name that exists then ends the run.
        typeFileName(d, QStringLiteral("meter.cfg"));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(dialogs().openFile(options), QDir(dir.path()).filePath(QStringLiteral("meter.cfg")));
    EXPECT_TRUE(stayed) << "a name that names no file must not close the dialog";
    EXPECT_TRUE(warning.contains(QStringLiteral("meter.cgf"))) << qPrintable(warning);
}

TEST(ServicesDialogs, InteractivePortChooserTakesATypedPath) {
    Interactive interactive;
    const QStringList ports = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")};
    QStringList offered;
    auto watch = whenModal<QDialog>([&](QDialog* d) {
        // The chooser's combo must be editable so that a path missing from the list can be typed.
        auto* combo = d->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isEditable());
        for (int i = 0; i < combo->count(); ++i) offered.append(combo->itemText(i));
        // The padding is trimmed, as the expected result shows.
        combo->setEditText(QStringLiteral(" /dev/pts/9 "));
        d->accept();
    });
    EXPECT_EQ(dialogs().choosePort(ports), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(offered, ports);

    // Accepting the untouched combo gives its current item, the first port.
    watch = whenModal<QDialog>([](QDialog* d) { d->accept(); });  // the first port as offered
    EXPECT_EQ(dialogs().choosePort(ports), QStringLiteral("/dev/ttyS0"));
    watch = whenModal<QDialog>([](QDialog* d) { d->reject(); });
    EXPECT_EQ(dialogs().choosePort(ports), std::nullopt);
}

TEST(ServicesDialogs, InteractivePrinterSetup) {
    Interactive interactive;
    QPrinter printer(QPrinter::ScreenResolution);
    // A rejected print dialog makes printerSetup return false.
    const auto watch = whenModal<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    EXPECT_FALSE(dialogs().printerSetup(printer));
}

TEST(ServicesDialogs, InteractiveModalFormRunsUntilItsResultIsSet) {
    Interactive interactive;
    Form form(QStringLiteral("TForm2"));
    bool modalWhileShown = false, inModal = false;
    // Fires inside ShowModal's loop, while the form is up.
    QTimer::singleShot(20, [&] {
        modalWhileShown =
            form.window()->isVisible() && form.window()->windowModality() == Qt::ApplicationModal;
        inModal = form.inModal();
        // Setting a result is what ends the run, and ShowModal returns that result.
        form.setModalResult(static_cast<int>(ModalResult::OK));
    });
    EXPECT_EQ(form.ShowModal(), static_cast<int>(ModalResult::OK));
    EXPECT_TRUE(modalWhileShown);
    EXPECT_TRUE(inModal);
    // Once the run is over the form is no longer in it and its window is hidden.
    EXPECT_FALSE(form.inModal());
    EXPECT_FALSE(form.window()->isVisible());

    // Closing the window ends the run with Cancel; so does the application terminating.
    QTimer::singleShot(20, [&] { form.window()->close(); });
    // Closing the window ends the run with Cancel.
    EXPECT_EQ(form.ShowModal(), static_cast<int>(ModalResult::Cancel));
    // The form's Close ends the run with Cancel as well.
    QTimer::singleShot(20, [&] { form.Close(); });
    EXPECT_EQ(form.ShowModal(), static_cast<int>(ModalResult::Cancel));

    // A handler that does nothing replaces the current one, which is kept so it can be put back.
    auto previous = setTerminateHandler([] {});
    // terminate() called during the modal run ends it with Cancel.
    QTimer::singleShot(20, [] { terminate(); });
    EXPECT_EQ(form.ShowModal(), static_cast<int>(ModalResult::Cancel));
    // The terminated state is cleared and the old handler restored, so later tests start as
    // before.
    resetTerminated();
    setTerminateHandler(previous);
}
