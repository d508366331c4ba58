// Identifying the meter and loading its plug-in through the settings store: Upload,
// Download, Close, Logging, the lookup rules and the failures.
#include <QTimer>

#include "host_test_support.h"

namespace hosttest {
namespace {

using HostIdentification = HostTest;

const QString kNotFound = QStringLiteral("Sorry I cannot find the required data file for this meter.");

TEST_F(HostIdentification, UploadIdentifiesTheMeterAndLoadsItsPlugin) {
    sim.setRegister(1, QStringLiteral("11"));
    sim.setRegister(2, QStringLiteral("22"));
    plugin.setShowCommands(QStringLiteral("SR1*\nSR2*"));
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());
    f.UpLoad(nullptr);

    EXPECT_EQ(f.MeterModel, kModel);
    EXPECT_EQ(f.MeterVersion, kVersion);
    EXPECT_TRUE(f.PluginLoaded);
    EXPECT_TRUE(f.MeterLive);
    EXPECT_EQ(f.LoadedPackage, binDir() + QStringLiteral("/libTestPlugin.so"));
    EXPECT_EQ(plugin.calls().value(0), QStringLiteral("_ShowChild:DP5-TEST|V1.00"));
    EXPECT_EQ(plugin.host(), static_cast<host::HostInterface*>(&f));
    EXPECT_EQ(plugin.host()->MainWindow(), static_cast<QWidget*>(f.window()));

    // The plug-in's own commands are answered and forwarded once it is up.
    ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }));
    EXPECT_EQ(plugin.received(), QStringList({QStringLiteral("33*11"), QStringLiteral("34*22")}));
    EXPECT_EQ(sim.commands(), bytesList(identification() + confirmed("SR1*") + confirmed("SR2*") + check()));
    EXPECT_EQ(f.StatusBar1->PanelText(0), QStringLiteral("Data loaded from COM port"));

    // Upload again: the plug-in refreshes, nothing is identified.
    sim.clearTraffic();
    f.UpLoad(nullptr);
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_Refresh"));
    EXPECT_EQ(plugin.count(QStringLiteral("_ShowChild:DP5-TEST|V1.00")), 1);
    pump(50);
    EXPECT_EQ(sim.commandCount(), 0);
}

TEST_F(HostIdentification, LookupTakesThePluginFolderAndTheModelAndVersionLiterally) {
    {
        platform::SettingsStore store;
        ASSERT_TRUE(store.openKey(kSettingsKey));
        store.writeString(QStringLiteral("bpls"), QStringLiteral("/opt/plugins/"));
        store.writeString(QStringLiteral("testfiles"), QStringLiteral("/opt/trial"));
        store.writeSubkeyValue(QStringLiteral("M/1"), QStringLiteral("V\\2"), QStringLiteral("libM.so"));
        store.writeSubkeyValue(QStringLiteral("M"), QStringLiteral("1"), QStringLiteral("libWrong.so"));
    }
    struct Case {
        bool testMode;
        QString model, version, path;
    };
    const Case cases[] = {
        {false, kModel, kVersion, "/opt/plugins/libTestPlugin.so"},
        {true, kModel, kVersion, "/opt/trialDebuglibTestPlugin.so"},
        {false, "M/1", "V\\2", "/opt/plugins/libM.so"},
        {false, kModel, "V9.99", "0"},  // the model is there, the version is not
        {false, "DP5-NONE", kVersion, "0"},
        {false, "", "", "0"},
        {false, "M", "1/V\\2", "0"},
    };
    for (const Case& c : cases) {
        host::TMainFrame& f = makeFrame({QStringLiteral("Utility"), c.testMode ? "testing" : ""});
        EXPECT_EQ(f.FindPackage(c.model, c.version), c.path) << qPrintable(c.model + " " + c.version);
        EXPECT_EQ(f.ReleaseText, kRelease);
    }
}

TEST_F(HostIdentification, UnknownMeterGivesTheNotFoundWarningAndLoadsNothing) {
    sim.setRegister(153, QStringLiteral("DP5-UNKNOWN"));
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());
    f.UpLoad(nullptr);
    // The refusal's text, and under it the meter's model and version.
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].startsWith(kNotFound +
                                             QStringLiteral("\r\n\r\nModel \"DP5-UNKNOWN\", version \"") +
                                             kVersion + QStringLiteral("\": ")))
        << qPrintable(messageTexts()[0]);
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_EQ(f.LoadedPackage, QStringLiteral("0"));
    EXPECT_TRUE(f.Image1->Visible());
    EXPECT_EQ(plugin.calls(), QStringList());
}

TEST_F(HostIdentification, ModuleThatCannotBeLoadedOrShownIsALibraryError) {
    {
        platform::SettingsStore store;
        ASSERT_TRUE(store.openKey(kSettingsKey));
        store.writeSubkeyValue(QStringLiteral("DP5-GONE"), kVersion, QStringLiteral("libNoSuchPlugin.so"));
    }
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());

    sim.setRegister(153, QStringLiteral("DP5-GONE"));
    f.UpLoad(nullptr);
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Dynamic Linked Library Error."));

    // A plug-in whose window fails: no window, the module is let go.
    sim.setRegister(153, kModel);
    plugin.setShowChildFails(true);
    f.UpLoad(nullptr);
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_EQ(f.LoadedPackage, QStringLiteral("0"));
    EXPECT_EQ(f._ReceiveData, nullptr);
    EXPECT_EQ(f._PrintPage, nullptr);
    EXPECT_FALSE(f.Print1->Enabled());
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Dynamic Linked Library Error."));
    EXPECT_TRUE(f.Image1->Visible());
    EXPECT_TRUE(f.mdiArea()->subWindowList().isEmpty());
}

TEST_F(HostIdentification, DownloadWritesOnlyToTheSameModelAndVersion) {
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    plugin.setDownloadCommands(QStringLiteral("SW160,16*\nSW1,5*\nSW160,0*"));

    // Another model on the line: refused, nothing written.
    sim.setRegister(153, kOtherModel);
    sim.clearTraffic();
    f.Download(nullptr);
    EXPECT_EQ(messageTexts(),
              QStringList{QStringLiteral("Incompatable Model && Version.\r\n  Download cancelled.")});
    EXPECT_EQ(plugin.count(QStringLiteral("_Download")), 0);
    EXPECT_FALSE(f.MeterLive);
    EXPECT_EQ(sim.commands(), bytesList(identification()));

    // The same model and version: the plug-in downloads, with the long reply timeout.
    sim.setRegister(153, kModel);
    sim.clearTraffic();
    f.Download(nullptr);
    EXPECT_EQ(plugin.count(QStringLiteral("_Download")), 1);
    EXPECT_TRUE(f.MeterLive);
    EXPECT_EQ(f.Timer2->Interval(), 6000);  // 19200000 / 9600 baud + 4000
    ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }));
    EXPECT_EQ(sim.commands(),
              bytesList(identification() + QStringList{"SW160,16*", "SW1,5*", "SW160,0*"} + check()));
    EXPECT_EQ(sim.registerValue(1), QStringLiteral("5"));
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// Commands left in the queue when the port closed go only to the meter they were made for:
// when the port opens again the meter on it is identified first. A meter of the plug-in's
// model gets the rest once the user says it is the meter they were made for; another model
// gets none of them, reads neither, and the user is told how many were dropped and what to
// do. Upload then offers that meter's own plug-in.
TEST_F(HostIdentification, CommandsLeftWhenThePortClosedGoOnlyToTheMeterTheyWereMadeFor) {
    struct Case {
        const char* what;
        QString modelAtReconnect;
        QList<QByteArray> sent;
        QStringList shown;
        bool live;
    };
    const Case cases[] = {
        {"the same meter",
         kModel,
         bytesList(identification() + QStringList{"SW1,5*"} + confirmed("SR2*") + QStringList{"SW3,7*"} +
                   confirmed("SR4*") + check()),
         {QStringLiteral(
             "2 writes for a meter of model \"DP5-TEST\", version \"V1.00\" are waiting since the "
             "port was closed (an interrupted download or edits).\r\nThe meter on the port reports "
             "the same model and version, but it may be another meter.\r\n\r\nSend the waiting "
             "writes to this meter?\r\nYes sends them. No drops them and every command waiting "
             "with them; nothing is written to this meter.")},
         true},
        {"another model",
         kOtherModel,
         bytesList(identification()),
         {QStringLiteral(
             "The meter on the port is not the meter this window was made for: it reports model "
             "\"DP5-NOPRINT\", version \"V1.00\".\r\n4 waiting commands were dropped (2 of them writes). "
             "Nothing is sent to this meter from this window and no live value is read from it.\r\nUpload "
             "to load this meter's own window, or Connect the meter this window was made for.")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.setRegister(153, kModel);
        host::TMainFrame& f = makeFrame();
        ASSERT_NO_FATAL_FAILURE(connectAndUpload());
        ASSERT_TRUE(f.MeterLive);

        // The meter falls silent with a write in flight; File, Disconnect.
        sim.setSilent(true);
        sim.clearTraffic();
        plugin.host()->SendQueueAdd("SW1,5*");
        plugin.host()->SendQueueAdd("SR2*");
        plugin.host()->SendQueueAdd("SW3,7*");
        ASSERT_TRUE(sim.waitForCommands(1, 10000));
        f.ToogleConnection(nullptr);
        ASSERT_FALSE(f.PortOpen());
        EXPECT_FALSE(f.MeterLive);
        EXPECT_EQ(f.SendQueueCount(), 3);

        // A meter answers on the port chosen next; a command the plug-in queues while it is
        // identified waits behind the ones left. (The reply timeout, short after a disconnect,
        // is made long enough that a loaded machine's late reply is not resent.)
        platform::Timer::setTimeScale(20.0);
        sim.setSilent(false);
        sim.setRegister(153, c.modelAtReconnect);
        sim.clearTraffic();
        bool queued = false;
        sim.setTrafficHook([&](const metersim::Exchange& e) {
            if (e.command == "SR153*" && !std::exchange(queued, true))
                QMetaObject::invokeMethod(f.window(), [&] { plugin.host()->SendQueueAdd("SR4*"); });
        });
        // The same model asks whether the writes go to this meter: it is the one.
        if (c.live) dialogs->answers.push_back(platform::Answer::Yes);
        ASSERT_NO_FATAL_FAILURE(connect());
        ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }, 30000));
        sim.setTrafficHook(nullptr);
        platform::Timer::setTimeScale(1.0);
        pump(50);
        EXPECT_EQ(sim.commands(), c.sent);
        EXPECT_EQ(messageTexts(), c.shown);
        EXPECT_EQ(f.MeterLive, c.live);
        EXPECT_EQ(f.MeterModel, c.modelAtReconnect);
        EXPECT_TRUE(f.PluginLoaded);
        EXPECT_EQ(f.LoadedPackage, plugin.path());

        // Upload reads the plug-in's own meter, and offers another meter its own plug-in.
        sim.clearTraffic();
        dialogs->answers.push_back(platform::Answer::Yes);
        f.UpLoad(nullptr);
        ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }, 30000));
        if (c.live) {
            EXPECT_EQ(plugin.calls().last(), QStringLiteral("_Refresh"));
            EXPECT_EQ(dialogs->answers.size(), 1u);
            dialogs->answers.clear();
        } else {
            EXPECT_EQ(messageTexts().last(),
                      QStringLiteral("Incompatable Model or Version.\r\nLoad new data ?"));
            EXPECT_EQ(plugin.count(QStringLiteral("_Refresh")), 0);
            EXPECT_EQ(f.LoadedPackage, noPrint.path());
            EXPECT_TRUE(f.MeterLive);
        }
        EXPECT_EQ(sim.registerValue(1), c.live ? QStringLiteral("5") : QStringLiteral("0"));
        EXPECT_EQ(sim.registerValue(3), c.live ? QStringLiteral("7") : QStringLiteral("0"));

        frame.reset();
        dialogs->messages.clear();
        sim.clearRegisters();
        plugin.reset();
        noPrint.reset();
        sim.setRegister(154, kVersion);
    }
}

// The same model's question answered with Return (its default, No): nothing that waited is
// written to that meter, and the baud rate and parity change queued with the writes goes with
// them: a later late reply is resent at the port's own setting, and the port keeps it.
TEST_F(HostIdentification, SameModelQuestionAnsweredWithReturnWritesNothingAndDropsThePendingBaud) {
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    const int baud = f.ApdComPort->baud();

    // The meter falls silent with a write in flight, a serial change waiting; File, Disconnect.
    sim.setSilent(true);
    sim.clearTraffic();
    plugin.host()->SendQueueAdd("SW1,5*");
    plugin.host()->SendQueueAdd("SW149,38*");
    plugin.host()->SetPendingBaud(19200);
    plugin.host()->SetPendingParity(2);
    plugin.host()->SendQueueAdd("SR149*");
    ASSERT_TRUE(sim.waitForCommands(1, 10000));
    f.ToogleConnection(nullptr);
    ASSERT_FALSE(f.PortOpen());

    // File, Connect: the same model answers; every box is answered with Return.
    platform::Timer::setTimeScale(20.0);
    sim.setSilent(false);
    sim.clearTraffic();
    dialogs->onMessage =
        [](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        return shown.onReturn;
    };
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0 && sim.commandCount() >= 4; }, 30000));
    pump(50);
    EXPECT_EQ(sim.commands(), bytesList(identification()));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(dialogs->messages[0].onReturn, platform::Answer::No);
    EXPECT_EQ(sim.registerValue(1), QStringLiteral("0"));
    EXPECT_EQ(sim.registerValue(149), QStringLiteral("0"));
    EXPECT_EQ(f.link().pendingBaud(), 0);

    // The meter misses one read: the reply timeout resends it at the port's own setting.
    sim.dropReply(1, "SR1*");
    plugin.host()->SendQueueAdd("SR1*");
    ASSERT_TRUE(waitFor([&] { return sim.commands().count("SR1*") >= 2 && f.SendQueueCount() == 0; }, 30000));
    for (const metersim::Exchange& e : sim.exchanges()) {
        EXPECT_EQ(e.baud, baud) << e.command.constData();
        EXPECT_EQ(e.parity, metersim::LineParity::None) << e.command.constData();
    }
    EXPECT_EQ(f.ApdComPort->baud(), baud);
    EXPECT_EQ(f.ApdComPort->parity(), platform::Parity::None);
}

TEST_F(HostIdentification, CloseUnloadsThePluginAndEmptiesBothQueues) {
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    sim.setSilent(true);
    sim.clearTraffic();
    plugin.host()->SendQueueAdd("SR1*");
    plugin.host()->SendQueueAdd("SR2*");
    f.CloseChild(nullptr);
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_KillChild"));
    EXPECT_EQ(f.SendQueueCount(), 0);
    EXPECT_TRUE(f.link().maySend());
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_EQ(f.LoadedPackage, QStringLiteral("0"));
    EXPECT_EQ(f._ShowChild, nullptr);
    EXPECT_EQ(f.StatusBar1->PanelText(0), QStringLiteral("Open configuration file or Upload data"));
    EXPECT_TRUE(f.Logging1->Enabled());
    // The timeout of the command in flight finds the queue empty and does nothing: a timer of
    // the same interval, started after, fires twice meanwhile.
    ASSERT_TRUE(sim.waitForCommands(1));
    int probeTicks = 0;
    platform::Timer probe;
    probe.setInterval(f.Timer2->Interval());
    probe.OnTimer = [&](platform::Component*) { ++probeTicks; };
    ASSERT_TRUE(waitFor([&] { return probeTicks >= 2; }));
    probe.setEnabled(false);
    EXPECT_EQ(sim.received(), QByteArray("SR1*"));
    EXPECT_EQ(sim.resyncCount(), 0);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HostIdentification, LoggingLoadsKestrelFromThePluginFolderOnly) {
    const QString folder = tmpPath(QStringLiteral("plugins/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        platform::SettingsStore store;
        ASSERT_TRUE(store.openKey(kSettingsKey));
        store.writeString(QStringLiteral("bpls"), folder);
    }
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_TRUE(f.Logging1->Enabled());

    // Not in the plug-in folder: the program's own folder and the library path don't count.
    f.Logging1->Click();
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Dynamic Linked Library Error."));

    // In the folder: loaded, shown, and its commands answered.
    ASSERT_TRUE(QFile::copy(plugin.path(), folder + QStringLiteral("libKestrel.so")));
    PluginControl kestrel(folder + QStringLiteral("libKestrel.so"));
    ASSERT_TRUE(kestrel.ready()) << qPrintable(kestrel.error());
    kestrel.reset();
    f.Logging1->Click();
    ASSERT_TRUE(f.PluginLoaded);
    EXPECT_EQ(QFileInfo(f.LoadedPackage).canonicalFilePath(),
              QFileInfo(folder + QStringLiteral("libKestrel.so")).canonicalFilePath());
    EXPECT_EQ(kestrel.calls().value(0), QStringLiteral("_ShowChild:|"));
    EXPECT_FALSE(f.Logging1->Enabled());
    kestrel.setRefreshCommands(QStringLiteral("SR727*"));
    sim.setLogLines({QStringLiteral("a,1")});
    f.UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }));
    EXPECT_EQ(kestrel.received(),
              QStringList({QStringLiteral("759*a,1"), QStringLiteral("759*End Of Log Data\n")}));
    f.CloseChild(nullptr);
    EXPECT_EQ(kestrel.calls().last(), QStringLiteral("_KillChild"));
}

TEST_F(HostIdentification, IdentificationWaitEndsWhenThePortClosesOrTheProgramEnds) {
    platform::Timer::setTimeScale(0.1);
    sim.setSilent(true);
    host::TMainFrame& f = makeFrame();

    ASSERT_NO_FATAL_FAILURE(connect());
    QTimer::singleShot(60, [&] { f.ToogleConnection(nullptr); });
    f.UpLoad(nullptr);
    EXPECT_FALSE(f.PortOpen());
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(f.SendQueueCount(), 4);

    // The program is ending: the wait ends too, and nothing is loaded.
    f.CloseChild(nullptr);
    ASSERT_NO_FATAL_FAILURE(connect());
    QTimer::singleShot(60, [] { platform::terminate(); });
    f.UpLoad(nullptr);
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(plugin.calls(), QStringList());
}

}  // namespace
}  // namespace hosttest

namespace hosttest {
namespace {

// The build tree's own settings, as scripts/run uses them with the demo meter.
class HostBuildTree : public HostTest {
  protected:
    // The source folder of this build, from its CMake cache.
    static QString sourceDir() {
        QFile cache(binDir() + QStringLiteral("/../CMakeCache.txt"));
        if (!cache.open(QIODevice::ReadOnly)) return {};
        const QByteArray key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (const QByteArray& line : cache.readAll().split('\n'))
            if (line.startsWith(key)) return QString::fromUtf8(line.mid(key.size()).trimmed());
        return {};
    }
};

TEST_F(HostBuildTree, DemoMeterLoadsTheTestPluginThroughTheBuildTreeSettings) {
    const QString settings = binDir() + QStringLiteral("/../settings/Corvane.ini");
    const QString map = sourceDir() + QStringLiteral("/tests/support/maps/demo.map");
    ASSERT_TRUE(QFile::exists(settings));
    ASSERT_TRUE(QFile::exists(map));
    qputenv("CORVANE_SETTINGS", QFile::encodeName(settings));
    sim.clearRegisters();
    sim.loadMap(map);

    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());
    f.UpLoad(nullptr);
    ASSERT_TRUE(f.PluginLoaded);
    EXPECT_EQ(QFileInfo(f.LoadedPackage).canonicalFilePath(), QFileInfo(plugin.path()).canonicalFilePath());
    EXPECT_EQ(plugin.calls().value(0), QStringLiteral("_ShowChild:") + sim.registerValue(153) +
                                           QLatin1Char('|') + sim.registerValue(154));
    EXPECT_FALSE(f.ReleaseText.isEmpty());
}

}  // namespace
}  // namespace hosttest
