// Files and downloads of every deliverable, whatever its code family, one row each, through
// the real program window and the simulated meter:
// - the configuration file: notes and meter texts that a file can hold are saved, opened with
//   no port and saved again byte for byte, and the notes come back as they were (a no-break
//   space, a BEL, a tab among them); a text it cannot hold (a control character, DEL) refuses
//   the save, naming the register or the notes, and leaves no file behind, so that every
//   saved file opens again; so does a text the file holds but a download could not send to
//   the meter (a tab, a "*"), so that every saved file can be downloaded;
// - a Download asked for while the start-up read is still running is refused with the same
//   words in every window, and nothing is written to the meter.
// A new deliverable is one more row in tests/plugin/all_deliverables.h.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "all_deliverables.h"
#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::AnyDeliverable;
using plugintest::kAllDeliverables;
using plugintest::sourcePath;

// A meter text that a configuration file holds and a download sends: a character of one byte
// beyond ASCII.
const QString kHoldableText = QStringLiteral("25\u00B0C A");
// Notes with the characters a file holds beside the printable ones: a no-break space, BEL,
// tab, vertical tab and form feed.
const QStringList kNotes = {QStringLiteral("Pump house,\u00A0north wall"),
                            QStringLiteral("Checked\a 2026-03-14\t\v\fok")};

class PluginAllDeliverablesFiles : public plugintest::EndToEndTest,
                                   public ::testing::WithParamInterface<AnyDeliverable> {
  protected:
    PluginAllDeliverablesFiles() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(GetParam().map));
    }

    // The meter's text register changed, and read by the window through the host.
    void meterText(const char* reg, const QString& text) {
        sim.setRegister(QLatin1String(reg), text);
        frame->SendQueueAdd((QByteArray("SR") + reg + '*').constData());
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    platform::Memo* notes() const { return control<platform::Memo>(QStringLiteral("Memo1")); }

    // File, Save with the first page shown.
    void save(const QString& path) {
        auto* pages = control<platform::PageControl>(QStringLiteral("PageControl1"));
        ASSERT_NE(pages, nullptr);
        pages->userSelect(0);
        metersim::MeterSim::pump(20);
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
    }

    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return f.readAll();
    }
};

TEST_P(PluginAllDeliverablesFiles, TextsAFileHoldsOpenAgainByteForByteAndOthersRefuseTheSaveNamingThem) {
    sim.setRegister(QStringLiteral("C"), kHoldableText);
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_NE(notes(), nullptr);
    notes()->setText(kNotes.join(QStringLiteral("\r\n")));

    // A text the file cannot hold: the save is refused, naming it, and no file is left.
    struct Refused {
        const char* what;
        QString text;  // register C; empty: the notes below
        QString notes;
        QString error;
    };
    const Refused refused[] = {
        {"DEL in a text register",
         QStringLiteral("Ab\x7f"),
         {},
         QStringLiteral("Register C holds the text \"Ab \", whose control character 127 a configuration file "
                        "cannot keep. Nothing was saved.")},
        {"a control character in a text register",
         QStringLiteral("x\x01y"),
         {},
         QStringLiteral("Register C holds the text \"x y\", whose control character 1 a configuration file "
                        "cannot keep. Nothing was saved.")},
        {"a tab in a text register, which a download cannot send",
         QStringLiteral("tab\there"),
         {},
         QStringLiteral(
             "Register C holds a \"*\" or a control character, which a download cannot send to the "
             "meter: a file saved with it could never be downloaded. Nothing was saved.")},
        {"a star in a text register, which a download cannot send",
         QStringLiteral("a*b"),
         {},
         QStringLiteral(
             "Register C holds a \"*\" or a control character, which a download cannot send to the "
             "meter: a file saved with it could never be downloaded. Nothing was saved.")},
        {"DEL at the start of the notes",
         {},
         QStringLiteral("\x7fPump house"),
         QStringLiteral("The notes hold the control character 127, which a configuration file cannot keep. "
                        "Nothing was saved.")},
    };
    const QString refusedFile = tmp.filePath(QStringLiteral("refused.cfg"));
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        errors.clear();
        if (!r.text.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(meterText("C", r.text));
        }
        if (!r.notes.isEmpty()) notes()->setText(r.notes);
        ASSERT_NO_FATAL_FAILURE(save(refusedFile));
        EXPECT_EQ(errors, QStringList{r.error});
        EXPECT_FALSE(QFileInfo::exists(refusedFile));
        ASSERT_NO_FATAL_FAILURE(meterText("C", kHoldableText));
        notes()->setText(kNotes.join(QStringLiteral("\r\n")));
    }
    errors.clear();

    // What the file holds: saved, opened with no port and saved again, byte for byte.
    const QString first = tmp.filePath(QStringLiteral("meter.cfg"));
    const QString second = tmp.filePath(QStringLiteral("again.cfg"));
    ASSERT_NO_FATAL_FAILURE(save(first));
    const QByteArray saved = fileBytes(first);
    const QByteArray notesBytes =
        "\r\n" + kNotes.join(QStringLiteral("\r\n")).toLatin1() + "\r\nDATA START\r\n";
    EXPECT_TRUE(saved.contains(notesBytes)) << saved.left(200).constData();
    EXPECT_TRUE(
        saved.contains(",25\xB0"
                       "C A,"))
        << "register C as the meter holds it";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialogs->openAnswers.push_back(round == 0 ? first : second);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
        metersim::MeterSim::pump(100);
        ASSERT_NE(notes(), nullptr);
        EXPECT_EQ(notes()->Lines(), kNotes) << "no line added on opening";
        ASSERT_NO_FATAL_FAILURE(save(second));
        EXPECT_EQ(fileBytes(second), saved);
    }
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text.toStdString();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

TEST_P(PluginAllDeliverablesFiles, ADownloadWhileTheStartUpReadRunsIsRefusedAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
    // The start-up read has only begun (Default's starts with the reply to its first read):
    // most of the register image is still to come.
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() > 20; }, 30000));
    frame->Download(nullptr);
    ASSERT_NO_FATAL_FAILURE(settle());
    for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(command.startsWith("SW")) << command.constData();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              "The meter's settings are still being read.\r\nNothing was downloaded.");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginAllDeliverablesFiles, ::testing::ValuesIn(kAllDeliverables),
                         [](const ::testing::TestParamInfo<AnyDeliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
