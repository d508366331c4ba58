// The Cedar module end to end: the real program window on a copy of the build tree's
// settings, which load Cedar for the simulated Cedar meter and for a Cedar configuration
// file. An edit in progress survives the source replies that arrive while it is open, and a
// configuration file opened with no port is shown without being rewritten: a brightness
// beyond the bar and clock cells that make no time stay in the saved file, and the cases
// after the clock are still shown.
#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "end_to_end_fixture.h"
#include "platform/application.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

class PluginCedarEditsAndFiles : public plugintest::EndToEndTest {
  protected:
    PluginCedarEditsAndFiles() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QStringLiteral("tests/support/maps/cedar.map"));
    }

    // The identification of the simulated Cedar meter, which the settings map to Cedar.
    QString model() const { return sim.registerValue(153); }
    QString version() const { return sim.registerValue(154); }

    // Writes the file and opens it with File Open and no port; the read completes with it.
    void openFile(const std::map<int, QString>& cells) {
        const QString path = tmp.filePath(QStringLiteral("bench.cfg"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(plugintest::configurationFile(model(), version(), QStringLiteral("Bench notes"), cells));
        }
        const int beeps = platform::beepCount();
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
        EXPECT_TRUE(frame->LoadedPackage.endsWith(QStringLiteral("/libCedar.so")))
            << qPrintable(frame->LoadedPackage);
        ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 5000));
        ASSERT_NE(child(), nullptr);
        metersim::MeterSim::pump(50);
    }

    // File Save; the cells of the saved file.
    std::map<int, QString> save() {
        const QString saved = tmp.filePath(QStringLiteral("bench-saved.cfg"));
        dialogs->saveAnswers.push_back(saved);
        frame->Save1Click(nullptr);
        QFile f(saved);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return plugintest::configurationCells(f.readAll());
    }

    // A file's cells: the given ones, the identification, no trailing characters on the
    // display sources, and the end of the read.
    std::map<int, QString> fileCells(std::map<int, QString> own) const {
        for (int index : {238, 239, 240, 241, 242, 243, 244, 258}) own.emplace(index, QStringLiteral("0"));
        own.emplace(185, model());
        own.emplace(186, version());
        own.emplace(813, QStringLiteral("1"));
        return own;
    }
};

// The writes among the commands the meter received, in order.
QList<QByteArray> writesAmong(const QList<QByteArray>& commands) {
    QList<QByteArray> out;
    for (const QByteArray& c : commands)
        if (c.startsWith("SW")) out << c;
    return out;
}

// The user opens setpoint 1's value editor right after choosing a destination; the
// destination's read-back arrives while the editor is open. Leaving the editor writes the
// typed value to setpoint 1's register and shows the label again.
TEST_F(PluginCedarEditsAndFiles, ASourceReplyDuringASetpointEditLeavesTheEditAlone) {
    // Connect and Upload: the identification and Cedar's initial read (its macros are
    // disabled, so no macro area is read).
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_NE(child(), nullptr);
    const int upload = 2 + int(child()->initialReadCommands().size());
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= upload && frame->SendQueueCount() == 0; }, 30000));
    metersim::MeterSim::pump(50);
    plugin::TChild* window = child();
    ASSERT_TRUE(window->DataLoaded);
    window->PageControl1->userSelect(12);
    metersim::MeterSim::pump(50);
    sim.clearTraffic();

    // Analog output 1's source, then at once to the Setpoints page, setpoint 1's value.
    window->ComboBox9->userSelect(3);
    window->PageControl1->userSelect(7);
    window->Label48->DblClick();
    ASSERT_TRUE(window->Edit7->Visible());
    window->Edit7->setText(QStringLiteral("1234"));
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 2 && frame->SendQueueCount() == 0; }, 5000));
    metersim::MeterSim::pump(100);
    // The choice is written and read back; whatever else the window reads meanwhile (on a
    // slow machine the clock's reads may come between), it writes nothing else.
    const QList<QByteArray> chosen = testsupport::windowCommands(sim.commands());
    const QList<QByteArray> chosenWrites = writesAmong(chosen);
    ASSERT_EQ(chosenWrites.size(), 1);
    EXPECT_TRUE(chosenWrites[0].startsWith("SW174,")) << chosenWrites[0].constData();
    EXPECT_TRUE(chosen.indexOf("SR174*") > chosen.indexOf(chosenWrites[0]));
    EXPECT_EQ(window->ComboBox9->ItemIndex(), 3);
    EXPECT_TRUE(window->Edit7->Visible());
    EXPECT_EQ(window->Edit7->Text(), "1234");
    EXPECT_EQ(window->EditedLabel, window->Label48);

    sim.clearTraffic();
    window->SelectNext();
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 2 && frame->SendQueueCount() == 0; }, 5000));
    metersim::MeterSim::pump(100);
    EXPECT_EQ(writesAmong(testsupport::windowCommands(sim.commands())), QList<QByteArray>{"SW6,1234*"});
    EXPECT_EQ(sim.registerValue(6), "1234");
    EXPECT_TRUE(window->Label48->Visible());
    EXPECT_FALSE(window->Edit7->Visible());
    EXPECT_EQ(window->Label48->Caption(), "1234");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// A brightness of 9 on a bar of 0..7 is shown at 7; the file keeps 9 and nothing is written.
TEST_F(PluginCedarEditsAndFiles, AnOpenedFileIsShownWithoutRewritingItsCells) {
    ASSERT_NO_FATAL_FAILURE(openFile(fileCells({{180, "9"}, {255, "8"}, {766, "15"}})));
    plugin::TChild* window = child();
    EXPECT_EQ(window->TrackBar1->Position(), 7);
    EXPECT_EQ(window->imageCell(180), "9");
    EXPECT_EQ(window->Label366->Caption(), "32K");
    EXPECT_EQ(window->Label136->Caption(), "15");
    const std::map<int, QString> saved = save();
    ASSERT_TRUE(saved.count(180));
    EXPECT_EQ(saved.at(180), "9");
    EXPECT_EQ(frame->SendQueueCount(), 0);
    EXPECT_EQ(sim.commandCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// A file whose seconds cell is 0: no roll-over read is answered from the image, the cases
// after the clock are shown, and clock cells that make no time show the placeholder without
// an error.
TEST_F(PluginCedarEditsAndFiles, AFileWithTheSecondsAtZeroShowsEveryLaterCase) {
    const struct {
        const char* hours;
        const char* minutes;
        const char* shown;
    } rows[] = {{"12", "34", "12:34:00"}, {"12", "75", "--:--:--"}, {"x", "34", "--:--:--"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.minutes);
        ASSERT_NO_FATAL_FAILURE(openFile(fileCells({{245, "0"},
                                                    {246, r.minutes},
                                                    {247, r.hours},
                                                    {255, "8"},
                                                    {766, "15"},
                                                    {795, "4"},
                                                    {807, "1"}})));
        plugin::TChild* window = child();
        EXPECT_EQ(window->Label272->Caption(), r.shown);
        EXPECT_EQ(window->Label366->Caption(), "32K");
        EXPECT_EQ(window->Label136->Caption(), "15");
        EXPECT_EQ(window->Label39->Caption(), "4");
        EXPECT_EQ(window->imageCell(246), r.minutes);
        const std::map<int, QString> saved = save();
        EXPECT_EQ(saved.at(245), "0");
        EXPECT_EQ(saved.at(246), r.minutes);
        EXPECT_EQ(sim.commandCount(), 0);
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
        // The only box is the one that says how many settings this bench file lacks.
        for (const auto& m : dialogs->messages)
            EXPECT_TRUE(m.text.startsWith(QLatin1String("The file lacks "))) << qPrintable(m.text);
        EXPECT_LE(dialogs->messages.size(), 1u);
        dialogs->messages.clear();
    }
}

}  // namespace
