// Edits made with the port closed are held by the window alone: the title marks it with "*",
// and every path that would drop them (File, Exit; File, Close; the window's close box;
// Upload; Quit in "Cannot contact meter"; a port failure) first asks whether to save them.
// Yes saves them as File, Save does (the configuration, whatever page is in view), No drops
// them, Cancel stops the path. Edits made while connected go to the meter at once and ask
// nothing; so do offline edits once a Download has put them into the meter, though notes typed
// beside them, which no meter holds, are still asked about.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>

#include "end_to_end_fixture.h"
#include "platform/application.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::EndToEndTest;

const QString kQuestion = QStringLiteral("The window holds changes made while disconnected");
const QString kSaveQuestion = QStringLiteral("Save them to a configuration file before %1?");

class PluginUnsavedEdits : public EndToEndTest {
  protected:
    void SetUp() override {
        EndToEndTest::SetUp();
        // The close box's test closes the program's only window: the test goes on.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        platform::resetTerminated();
        previousTerminate_ = platform::setTerminateHandler([this] { ++terminations; });
    }
    void TearDown() override {
        platform::setTerminateHandler(previousTerminate_);
        platform::resetTerminated();
        EndToEndTest::TearDown();
    }

    // A configuration file of the simulated meter, as the window saves it after an Upload:
    // made once for all the tests of the program.
    QString meterFile() {
        static QByteArray saved;
        const QString path = tmp.filePath(QStringLiteral("meter.cfg"));
        if (saved.isEmpty()) {
            uploadAll();
            saveFile(path);
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) saved = f.readAll();
            EXPECT_FALSE(saved.isEmpty());
            return path;
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(saved);
        return path;
    }

    // A fresh program window.
    void restart() {
        frame.reset();
        platform::resetTerminated();
        terminations = 0;
        dialogs->messages.clear();
        dialogs->answers.clear();
        dialogs->saveAnswers.clear();
        dialogs->onMessage = nullptr;
        frame = std::make_unique<host::TMainFrame>(QStringList{QStringLiteral("Utility")});
        frame->Show();
    }

    QString title() const { return frame->window()->windowTitle(); }
    platform::Label* offset() const { return control<platform::Label>(QStringLiteral("Label156")); }

    void showPageOf(platform::Control* c) {
        for (platform::Container* p = c->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p);
                sheet && sheet->pageControl() == child()->PageControl1)
                child()->PageControl1->setActivePage(sheet);
    }

    // The user changes Result Offset (register 27) in its editor.
    void editOffset(const QString& typed) {
        showPageOf(offset());
        offset()->DblClick();
        child()->Edit7->SelectAll();
        child()->Edit7->typeText(typed);
        child()->SelectNext();
    }

    // File, Open of the meter's file with no port, and Result Offset changed in it.
    void editOffline() {
        const QString file = meterFile();
        const int commandsBefore = sim.commandCount();
        ASSERT_NO_FATAL_FAILURE(openFileOffline(file));
        ASSERT_FALSE(frame->UnsavedEdits);
        ASSERT_FALSE(title().contains(QLatin1Char('*'))) << qPrintable(title());
        meterOffset = child()->imageCell(59);
        editOffset(QStringLiteral("4321"));
        editedOffset = child()->imageCell(59);
        ASSERT_NE(editedOffset, meterOffset);
        ASSERT_EQ(sim.commandCount(), commandsBefore) << "nothing went to the meter";
    }

    // Whether Result Offset's write reached the meter.
    bool sentOffset() const {
        const auto sent = testsupport::windowCommands(sim.commands());
        return std::any_of(sent.begin(), sent.end(),
                           [](const QByteArray& c) { return c.startsWith("SW27,"); });
    }

    // Nothing is left that no file or meter holds: no mark, and Close asks nothing.
    void expectNothingUnsavedThenClose() {
        EXPECT_FALSE(frame->UnsavedEdits);
        EXPECT_FALSE(title().contains(QLatin1Char('*'))) << qPrintable(title());
        ASSERT_NO_FATAL_FAILURE(settle());
        frame->Close1->Click();
        EXPECT_FALSE(frame->PluginLoaded);
        EXPECT_TRUE(questions().isEmpty()) << qPrintable(questions().join('\n'));
    }

    // Every question about unsaved work asked so far.
    QStringList questions() {
        QStringList out;
        for (const auto& m : dialogs->messages)
            if (m.text.startsWith(QStringLiteral("The window holds"))) out << m.text;
        return out;
    }

    // The file's Result Offset cell.
    static QString savedOffset(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<no file>");
        const auto cells = plugintest::configurationCells(f.readAll());
        const auto it = cells.find(59);
        return it == cells.end() ? QString() : it->second;
    }

    int terminations = 0;
    QString meterOffset, editedOffset;

  private:
    std::function<void()> previousTerminate_;
};

// Each path that drops the window, with each answer to the question it asks first.
TEST_F(PluginUnsavedEdits, EveryPathThatDropsOfflineEditsAsksFirst) {
    using platform::Answer;
    struct Path {
        const char* name;
        QString dropping;  // what the question says happens
        bool canStop;
        std::function<void()> before;  // what the user did before it
        std::function<void()> run;
        std::function<bool()> dropped;  // the path went on
    };
    const auto windowGone = [this]() { return !frame->PluginLoaded; };
    const auto ended = [this]() { return terminations > 0; };
    const auto nothing = []() {};
    const auto connectMeter = [this]() {
        ASSERT_NO_FATAL_FAILURE(connect());
        // The meter on the port is identified as the window's own: nothing is asked, and
        // the edits stay in the window.
        ASSERT_TRUE(frame->IsMeterLive());
        sim.clearTraffic();
    };
    const Path paths[] = {
        {"File, Exit", QStringLiteral("the program ends"), true, nothing, [this]() { frame->Exit2->Click(); },
         ended},
        {"File, Close", QStringLiteral("the window closes"), true, nothing,
         [this]() { frame->Close1->Click(); }, windowGone},
        {"the close box", QStringLiteral("the program ends"), true, nothing,
         [this]() { frame->window()->close(); }, [this]() { return !frame->window()->isVisible(); }},
        {"Connect and Upload", QStringLiteral("the meter's data is uploaded"), true, connectMeter,
         [this]() { frame->UpLoad(nullptr); },
         // The upload's reads are queued at once.
         [this]() { return frame->SendQueueCount() > 0; }},
        {"Quit in Cannot contact meter", QStringLiteral("the program ends"), true, nothing,
         [this]() {
             // The meter does not answer: the identification of the reopened port hunts,
             // on short timers, until the box asks to Quit or Retry.
             sim.setSilent(true);
             platform::Timer::setTimeScale(0.02);
             dialogs->portAnswers.push_back(sim.devicePath());
             frame->ToogleConnection(nullptr);
             platform::Timer::setTimeScale(1.0);
         },
         ended},
        {"a port failure", QStringLiteral("the window closes"), false, connectMeter,
         [this]() { emit frame->ApdComPort->closedOnError(QStringLiteral("Input/output error")); },
         windowGone},
    };
    enum class Reply { Cancel, No, YesSaved, YesSaveCancelled };
    for (const Path& path : paths) {
        for (Reply reply : {Reply::Cancel, Reply::No, Reply::YesSaved, Reply::YesSaveCancelled}) {
            if (reply == Reply::Cancel && !path.canStop) continue;
            SCOPED_TRACE(std::string(path.name) + ", answer " + std::to_string(int(reply)));
            restart();
            sim.setSilent(false);
            ASSERT_NO_FATAL_FAILURE(editOffline());
            EXPECT_TRUE(frame->UnsavedEdits);
            EXPECT_TRUE(title().endsWith(QStringLiteral(" *"))) << qPrintable(title());
            EXPECT_TRUE(title().contains(QStringLiteral("[CB5-SIM  B1.00]"))) << qPrintable(title());
            ASSERT_NO_FATAL_FAILURE(path.before());

            const QString saved = tmp.filePath(QStringLiteral("kept.cfg"));
            QFile::remove(saved);
            int asked = 0;
            dialogs->onMessage = [&](const platform::ScriptedDialogs::Shown& box) -> std::optional<Answer> {
                if (box.text.startsWith(QStringLiteral("Cannot contact meter."))) return Answer::Yes;
                if (!box.text.startsWith(kQuestion)) return std::nullopt;
                EXPECT_TRUE(box.text.contains(kSaveQuestion.arg(path.dropping))) << qPrintable(box.text);
                EXPECT_EQ(box.buttons,
                          path.canStop ? platform::Buttons::YesNoCancel : platform::Buttons::YesNo);
                ++asked;
                switch (reply) {
                    case Reply::Cancel:
                        return Answer::Cancel;
                    case Reply::No:
                        return Answer::No;
                    case Reply::YesSaved:
                        dialogs->saveAnswers.push_back(saved);
                        return Answer::Yes;
                    case Reply::YesSaveCancelled:
                        // Where the path cannot stop, the question comes again: No then.
                        if (asked > 1) return Answer::No;
                        dialogs->saveAnswers.push_back(std::nullopt);
                        return Answer::Yes;
                }
                return std::nullopt;
            };
            path.run();
            const bool wentOn = path.dropped();
            dialogs->onMessage = nullptr;

            switch (reply) {
                case Reply::Cancel:
                    EXPECT_EQ(asked, 1);
                    EXPECT_FALSE(wentOn);
                    EXPECT_TRUE(frame->UnsavedEdits);
                    EXPECT_EQ(child()->imageCell(59), editedOffset);
                    EXPECT_TRUE(title().endsWith(QStringLiteral(" *"))) << qPrintable(title());
                    break;
                case Reply::No:
                    EXPECT_EQ(asked, 1);
                    EXPECT_TRUE(wentOn);
                    break;
                case Reply::YesSaved:
                    EXPECT_EQ(asked, 1);
                    EXPECT_TRUE(wentOn);
                    EXPECT_EQ(savedOffset(saved), editedOffset) << "the file holds the edit";
                    break;
                case Reply::YesSaveCancelled:
                    EXPECT_FALSE(QFile::exists(saved));
                    if (path.canStop) {
                        EXPECT_EQ(asked, 1);
                        EXPECT_FALSE(wentOn) << "a cancelled Save drops nothing";
                        EXPECT_TRUE(frame->UnsavedEdits);
                        EXPECT_EQ(child()->imageCell(59), editedOffset);
                    } else {
                        EXPECT_EQ(asked, 2) << "asked again until saved or dropped";
                        EXPECT_TRUE(wentOn);
                    }
                    break;
            }
            EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
            errors.clear();
            platform::Timer::setTimeScale(1.0);
        }
    }
}

// Opened, saved and uploaded windows hold nothing of their own; edits made while connected
// went to the meter: none of them is asked about, and the title has no mark.
TEST_F(PluginUnsavedEdits, WindowsThatAFileOrTheMeterHoldsCloseWithoutAQuestion) {
    ASSERT_NO_FATAL_FAILURE(editOffline());
    // Saved: the mark goes, and Close asks nothing.
    const QString saved = tmp.filePath(QStringLiteral("saved.cfg"));
    ASSERT_NO_FATAL_FAILURE(saveFile(saved));
    EXPECT_FALSE(frame->UnsavedEdits);
    EXPECT_FALSE(title().contains(QLatin1Char('*'))) << qPrintable(title());
    EXPECT_EQ(savedOffset(saved), editedOffset);
    frame->Close1->Click();
    EXPECT_FALSE(frame->PluginLoaded);

    // Opened and left as it is: Exit asks nothing.
    ASSERT_NO_FATAL_FAILURE(openFileOffline(saved));
    EXPECT_FALSE(frame->UnsavedEdits);
    frame->Exit2->Click();
    EXPECT_EQ(terminations, 1);
    platform::resetTerminated();

    // An edit while connected goes to the meter at once.
    frame->Close1->Click();
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    ASSERT_NO_FATAL_FAILURE(settle());
    sim.clearTraffic();
    editOffset(QStringLiteral("77"));
    ASSERT_TRUE(waitFor([&] { return sentOffset(); }, 30000));
    expectNothingUnsavedThenClose();
}

// File, Open of another configuration replaces the window: it asks first as well.
TEST_F(PluginUnsavedEdits, OpeningAFileOverOfflineEditsAsksFirst) {
    ASSERT_NO_FATAL_FAILURE(editOffline());
    dialogs->answers = {platform::Answer::Cancel};
    dialogs->openAnswers.push_back(meterFile());
    frame->Open1Click(nullptr);
    ASSERT_EQ(questions().size(), 1);
    EXPECT_TRUE(questions()[0].contains(kSaveQuestion.arg(QStringLiteral("the file is opened"))));
    EXPECT_EQ(child()->imageCell(59), editedOffset) << "Cancel keeps the window";
    EXPECT_TRUE(frame->UnsavedEdits);

    dialogs->answers = {platform::Answer::No};
    ASSERT_NO_FATAL_FAILURE(openFileOffline(meterFile()));
    EXPECT_EQ(questions().size(), 2);
    EXPECT_EQ(child()->imageCell(59), meterOffset) << "the file's value";
    EXPECT_FALSE(frame->UnsavedEdits);
    EXPECT_FALSE(title().contains(QLatin1Char('*'))) << qPrintable(title());
}

// Whichever page is in view, Yes to the question (and File, Save while the edits stand) writes
// the configuration, which holds the edit and opens with it again; the Save dialog offers a
// configuration file.
TEST_F(PluginUnsavedEdits, YesSavesTheConfigurationWhateverPageIsInView) {
    struct Page {
        const char* name;
        int index;
    };
    const Page pages[] = {{"Linearization", plugin::TChild::LinearizationPage},
                          {"Data Logging && Printing", plugin::TChild::LoggingPage},
                          {"Channel 1", 3}};
    for (const Page& page : pages) {
        for (const bool viaClose : {true, false}) {
            SCOPED_TRACE(std::string(page.name) + (viaClose ? ", Close and Yes" : ", File Save"));
            restart();
            ASSERT_NO_FATAL_FAILURE(editOffline());
            child()->PageControl1->userSelect(page.index);
            ASSERT_EQ(child()->PageControl1->ActivePageIndex(), page.index);
            ASSERT_EQ(child()->PageControl1->ActivePage()->Caption(), QLatin1String(page.name));

            const QString saved = tmp.filePath(QStringLiteral("kept.cfg"));
            QFile::remove(saved);
            dialogs->saveRequests.clear();
            dialogs->saveAnswers.push_back(saved);
            if (viaClose) {
                dialogs->answers = {platform::Answer::Yes};
                frame->Close1->Click();
                ASSERT_EQ(questions().size(), 1);
                EXPECT_FALSE(frame->PluginLoaded) << "the window closes once saved";
            } else {
                frame->Save1Click(nullptr);
                EXPECT_TRUE(questions().isEmpty());
                EXPECT_FALSE(frame->UnsavedEdits);
                EXPECT_FALSE(title().contains(QLatin1Char('*'))) << qPrintable(title());
                frame->Close1->Click();
                EXPECT_TRUE(questions().isEmpty()) << "the edit is in a file: nothing to ask";
                EXPECT_FALSE(frame->PluginLoaded);
            }
            ASSERT_EQ(dialogs->saveRequests.size(), 1u);
            EXPECT_EQ(dialogs->saveRequests[0].defaultExt, QStringLiteral("cfg"));
            EXPECT_EQ(dialogs->saveRequests[0].filter, QStringLiteral("Configuration Data|*.cfg"))
                << "the dialog offers only the file it writes";

            QFile file(saved);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_TRUE(bytes.startsWith("Quarnel CB5-SIM B1.00 Configuration\r\n"))
                << bytes.left(60).constData();
            EXPECT_EQ(savedOffset(saved), editedOffset) << "the file holds the edit";

            ASSERT_NO_FATAL_FAILURE(openFileOffline(saved));
            EXPECT_EQ(child()->imageCell(59), editedOffset) << "the file opens with the edit";
            EXPECT_FALSE(frame->UnsavedEdits);
            EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
            errors.clear();
        }
    }
}

// A Download that puts every offline edit into the meter leaves nothing unsaved: the mark
// goes and Close asks nothing.
TEST_F(PluginUnsavedEdits, ADownloadOfTheEditsToTheMeterLeavesNoMarkAndNoQuestion) {
    ASSERT_NO_FATAL_FAILURE(editOffline());
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(frame->IsMeterLive());
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_TRUE(frame->UnsavedEdits);

    // A loaded machine may answer later than the reply timeout: no write is resent meanwhile.
    const plugintest::SlowTimers slow;
    EXPECT_TRUE(title().endsWith(QStringLiteral(" *"))) << qPrintable(title());

    // The configuration's Download, from a settings page: the edit reaches the meter.
    child()->PageControl1->userSelect(3);
    sim.clearTraffic();
    frame->Download(nullptr);
    ASSERT_NO_FATAL_FAILURE(settle());
    ASSERT_TRUE(sentOffset());
    EXPECT_EQ(sim.registerValue(27), editedOffset) << "the meter holds the edit";
    expectNothingUnsavedThenClose();
}

// Offline edits and typed notes: the question names both. A Download puts the edits into the
// meter, but no meter holds notes: the mark stays, and the question names the notes alone.
TEST_F(PluginUnsavedEdits, ADownloadOfTheEditsLeavesTypedNotesMarkedAndAskedAbout) {
    ASSERT_NO_FATAL_FAILURE(editOffline());
    auto* notes = control<platform::Memo>(QStringLiteral("Memo1"));
    ASSERT_NE(notes, nullptr);
    showPageOf(notes);
    notes->typeText(QStringLiteral("Offset set on the bench"));
    dialogs->answers = {platform::Answer::Cancel};
    frame->Close1->Click();
    ASSERT_EQ(questions().size(), 1);
    EXPECT_EQ(questions()[0],
              QStringLiteral("The window holds changes made while disconnected and changed notes: no "
                             "file holds them, and no meter holds the changes.\r\nSave them to a "
                             "configuration file before the window closes?"));
    ASSERT_TRUE(frame->PluginLoaded);

    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(frame->IsMeterLive());
    ASSERT_NO_FATAL_FAILURE(settle());
    const plugintest::SlowTimers slow;
    child()->PageControl1->userSelect(3);
    frame->Download(nullptr);
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_EQ(sim.registerValue(27), editedOffset) << "the meter holds the edit";
    EXPECT_TRUE(frame->UnsavedEdits);
    EXPECT_TRUE(title().endsWith(QStringLiteral(" *"))) << qPrintable(title());

    dialogs->answers = {platform::Answer::No};
    frame->Close1->Click();
    ASSERT_EQ(questions().size(), 2);
    EXPECT_EQ(questions()[1],
              QStringLiteral("The window holds changed notes: no file holds them.\r\nSave them to a "
                             "configuration file before the window closes?"));
    EXPECT_FALSE(frame->PluginLoaded);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
