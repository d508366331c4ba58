// Notes typed on the Notes page are held by the window alone (no meter holds notes): the title
// is marked, Close asks whether to save them, and Yes writes a configuration file that holds
// them and opens with them again. Notes pasted or cut with the memo's own keys are asked about
// as well. In every kind of window: the series, the older family and the generic one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <string>
#include <vector>

#include "platform/application.h"
#include "tests/plugin/all_deliverables.h"
#include "tests/plugin/deliverable_fixture.h"

namespace {

const QString kNote = QStringLiteral("Checked on site, probe 7");
const QString kPasted = QStringLiteral("Probe replaced");

class PluginUnsavedNotes : public plugintest::DeliverableEndToEndTest {
  protected:
    platform::Memo* notes() const { return control<platform::Memo>(QStringLiteral("Memo1")); }
    QString title() const { return frame->window()->windowTitle(); }

    // File, Save with the first page shown, File, Open of the file with the port closed.
    void saveAndOpen(const QString& path) {
        pages()->userSelect(0);
        metersim::MeterSim::pump(20);
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
        ASSERT_TRUE(QFile::exists(path));
        ASSERT_NO_FATAL_FAILURE(open(path));
    }

    // File, Open; the window beeps when it has read the whole file.
    void open(const QString& path) {
        const int beeps = platform::beepCount();
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
        waitFor([&] { return platform::beepCount() > beeps; }, 10000);
        metersim::MeterSim::pump(50);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
    }

    // The user shows the Notes page.
    void showNotes() {
        platform::Memo* memo = notes();
        ASSERT_NE(memo, nullptr);
        for (platform::Container* p = memo->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p); sheet && sheet->pageControl() == pages())
                pages()->userSelect(sheet->PageIndex());
    }

    // The user shows the Notes page and types a line into its memo.
    void typeNote(const QString& text) {
        ASSERT_NO_FATAL_FAILURE(showNotes());
        notes()->typeText(text);
    }

    // Ctrl and a letter pressed in the notes memo, as the window system delivers it.
    void pressCtrl(Qt::Key key) {
        const QString control(QChar(char16_t(key - Qt::Key_A + 1)));
        QKeyEvent down(QEvent::KeyPress, key, Qt::ControlModifier, control);
        QApplication::sendEvent(notes()->widget(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::ControlModifier, control);
        QApplication::sendEvent(notes()->widget(), &up);
    }

    QStringList questions() {
        QStringList out;
        for (const auto& m : dialogs->messages)
            if (m.text.startsWith(QStringLiteral("The window holds"))) out << m.text;
        return out;
    }
};

TEST_P(PluginUnsavedNotes, NotesTypedOfflineAreAskedAboutAndSaved) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    const QString opened = tmp.filePath(QStringLiteral("opened.cfg"));
    ASSERT_NO_FATAL_FAILURE(saveAndOpen(opened));
    ASSERT_FALSE(frame->UnsavedEdits);
    ASSERT_FALSE(title().contains(QLatin1Char('*'))) << qPrintable(title());
    const int commands = sim.commandCount();

    ASSERT_NO_FATAL_FAILURE(typeNote(kNote));
    ASSERT_TRUE(notes()->Text().contains(kNote)) << qPrintable(notes()->Text());
    EXPECT_TRUE(frame->UnsavedEdits);
    EXPECT_TRUE(title().endsWith(QStringLiteral(" *"))) << qPrintable(title());
    EXPECT_EQ(sim.commandCount(), commands) << "notes go to no meter";

    // Close: the question, and Yes saves the notes with the configuration.
    const QString saved = tmp.filePath(QStringLiteral("noted.cfg"));
    dialogs->answers = {platform::Answer::Yes};
    dialogs->saveAnswers.push_back(saved);
    frame->Close1->Click();
    ASSERT_EQ(questions().size(), 1);
    EXPECT_EQ(
        questions()[0],
        QStringLiteral("The window holds changed notes: no file holds them.\r\nSave them to a configuration "
                       "file before the window closes?"));
    EXPECT_FALSE(frame->PluginLoaded);

    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const qsizetype dataStart = bytes.indexOf("DATA START\r\n");
    ASSERT_GT(dataStart, 0);
    EXPECT_TRUE(bytes.left(dataStart).contains(kNote.toLatin1() + "\r\n"))
        << bytes.left(dataStart).constData();

    // The file opens with the note.
    ASSERT_NO_FATAL_FAILURE(open(saved));
    ASSERT_TRUE(waitFor([&] { return notes() && notes()->Lines().contains(kNote); }, 10000))
        << qPrintable(notes() ? notes()->Text() : QStringLiteral("<no memo>"));
    EXPECT_FALSE(frame->UnsavedEdits) << "notes read from a file are the file's";

    // The memo's own editing keys change the notes as typing does: a paste, a cut of them all.
    QGuiApplication::clipboard()->setText(kPasted);
    const struct {
        const char* what;
        std::vector<Qt::Key> keys;
        QString kept;  // what the notes hold then
        QString gone;  // what they no longer hold
    } edits[] = {
        {"Ctrl+V", {Qt::Key_V}, kPasted, QString()},
        {"Ctrl+A, Ctrl+X", {Qt::Key_A, Qt::Key_X}, QString(), kNote},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        ASSERT_NO_FATAL_FAILURE(open(saved));
        ASSERT_TRUE(waitFor([&] { return notes() && notes()->Lines().contains(kNote); }, 10000));
        ASSERT_FALSE(frame->UnsavedEdits);
        ASSERT_NO_FATAL_FAILURE(showNotes());
        for (Qt::Key key : edit.keys) pressCtrl(key);
        if (!edit.kept.isEmpty()) {
            EXPECT_TRUE(notes()->Text().contains(edit.kept)) << qPrintable(notes()->Text());
        }
        if (!edit.gone.isEmpty()) {
            EXPECT_FALSE(notes()->Text().contains(edit.gone)) << qPrintable(notes()->Text());
        }
        EXPECT_TRUE(frame->UnsavedEdits);
        EXPECT_TRUE(title().endsWith(QStringLiteral(" *"))) << qPrintable(title());
        const qsizetype asked = questions().size();
        dialogs->answers = {platform::Answer::No};
        frame->Close1->Click();
        EXPECT_EQ(questions().size(), asked + 1);
        EXPECT_TRUE(questions().value(asked).startsWith(QStringLiteral("The window holds changed notes")))
            << qPrintable(questions().value(asked));
        EXPECT_FALSE(frame->PluginLoaded);
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowKind, PluginUnsavedNotes,
                         ::testing::ValuesIn(plugintest::oneWindowOfEachFamily()),
                         plugintest::deliverableRowName);

}  // namespace
