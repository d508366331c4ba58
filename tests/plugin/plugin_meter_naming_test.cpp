// What the program says about the meter a window serves: the main window's title names it
// after the port was closed and opened again and the meter uploaded once more; a meter or
// file of a model and version that no plug-in serves is refused with its texts and the
// command that maps them, and the status bar goes on naming the file that is shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMainWindow>

#include "end_to_end_fixture.h"

namespace {

using plugintest::EndToEndTest;

const QString kSorry = QStringLiteral("Sorry I cannot find the required data file for this meter.");

class PluginMeterNaming : public EndToEndTest {
  protected:
    QString title() const { return frame->window()->windowTitle(); }

    QStringList sorryTexts() {
        QStringList out;
        for (const auto& m : dialogs->messages)
            if (m.text.startsWith(kSorry)) out << m.text;
        return out;
    }

    // The lines under the refusal's own text for a model and version, with the texts as the
    // shell is to read them.
    static QString mapHint(const QString& model, const QString& version, const QString& quotedModel,
                           const QString& quotedVersion) {
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/corvane-settings");
        const QString ini = qEnvironmentVariable("CORVANE_SETTINGS");
        return QStringLiteral(
                   "Model \"%1\", version \"%2\": no plug-in is mapped to this model and version. "
                   "Map one with\r\n\"%3\" \"%4\" map %5 %6 <plug-in>\r\n"
                   "(libDefault.so serves any model; see README).")
            .arg(model, version, tool, ini, quotedModel, quotedVersion);
    }
};

TEST_F(PluginMeterNaming, TheTitleNamesTheMeterAfterDisconnectConnectAndUpload) {
    const QString named = QStringLiteral("[CB5-SIM  B1.00]");
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(title().contains(named)) << qPrintable(title());

    frame->ToogleConnection(nullptr);  // Disconnect
    ASSERT_FALSE(frame->PortOpen());
    EXPECT_TRUE(title().contains(named)) << qPrintable(title());
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    ASSERT_NO_FATAL_FAILURE(settle());
    EXPECT_TRUE(title().contains(named)) << qPrintable(title());
    EXPECT_TRUE(title().startsWith(QStringLiteral("Quarnel Corvane"))) << qPrintable(title());

    // With no window up the title is the program's own.
    frame->CloseChild(nullptr);
    EXPECT_EQ(title(), QStringLiteral("Quarnel Corvane"));
}

TEST_F(PluginMeterNaming, AModelNoPluginServesIsRefusedWithItsTextsAndTheCommandThatMapsThem) {
    // A file of an unmapped model over the window the user has from a saved file.
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    ASSERT_NO_FATAL_FAILURE(settle());
    const QString shown = tmp.filePath(QStringLiteral("meter.cfg"));
    ASSERT_NO_FATAL_FAILURE(saveFile(shown));
    ASSERT_NO_FATAL_FAILURE(openFileOffline(shown));
    ASSERT_EQ(frame->StatusBar1->PanelText(0), shown);

    const QString model = QStringLiteral("ZQ7-\"NEW\"");
    const QString version = QStringLiteral("V$9");
    const QString refused = tmp.filePath(QStringLiteral("other.cfg"));
    {
        QFile f(refused);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plugintest::configurationFile(model, version, QString(), {{32, QStringLiteral("1")}}));
    }
    dialogs->openAnswers.push_back(refused);
    frame->Open1Click(nullptr);
    ASSERT_EQ(sorryTexts().size(), 1);
    // The quotes and the dollar are escaped for the shell.
    EXPECT_EQ(sorryTexts()[0], kSorry + QStringLiteral("\r\n\r\n") +
                                   mapHint(model, version, QStringLiteral("\"ZQ7-\\\"NEW\\\"\""),
                                           QStringLiteral("\"V\\$9\"")));
    EXPECT_EQ(frame->StatusBar1->PanelText(0), shown) << "the status bar names the file shown";
    EXPECT_TRUE(frame->PluginLoaded);

    // A meter of an unmapped model: its own texts.
    frame->CloseChild(nullptr);
    sim.setRegister(153, QStringLiteral("XK5-SIM"));
    sim.setRegister(154, QStringLiteral("K2.00"));
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_EQ(sorryTexts().size(), 2);
    EXPECT_EQ(sorryTexts()[1], kSorry + QStringLiteral("\r\n\r\n") +
                                   mapHint(QStringLiteral("XK5-SIM"), QStringLiteral("K2.00"),
                                           QStringLiteral("\"XK5-SIM\""), QStringLiteral("\"K2.00\"")));
    EXPECT_FALSE(frame->PluginLoaded);
}

}  // namespace
