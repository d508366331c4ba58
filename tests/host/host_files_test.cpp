// Open, Save and Print: the configuration file's header and feed, other kinds of file,
// saving through a temporary file, and printing to a PDF file headless.
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include "host/config_reader.h"
#include "host_test_support.h"
#include "platform/printer.h"
#include "tests/support/cpu_time.h"

namespace hosttest {
namespace {

using HostFiles = HostTest;

const QString kOpenFailed =
    QStringLiteral("Can't perform one of the following file operations: Open, Seek, Read, Close.");
const QString kReplace = QStringLiteral("Incompatable Model or Version.\r\nLoad new data ?");

QByteArray configuration(const QByteArray& model, const QByteArray& body) {
    return "Quarnel " + model + " V1.00 Configuration\r\n" + body;
}

TEST_F(HostFiles, ConfigurationFileIsFedToThePluginAsReceivedLines) {
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());
    // Lower-case maker word and kind, words split by tabs and line ends, two notes lines.
    const QString path = writeFile(QStringLiteral("meter.cfg"),
                                   "quarnel\tDP5-TEST\r\n  V1.00 \t configuration\r\n"
                                   "First note\r\n"
                                   "Second note\r\n"
                                   "DATA START\r\n"
                                   "3,a,,c,d,e,f,g,h\r\n"
                                   "101,813\r\n");
    openFile(path);

    ASSERT_TRUE(f.PluginLoaded);
    EXPECT_FALSE(f.PortOpen()) << "opening a configuration file closes the port";
    EXPECT_EQ(plugin.calls().value(0), QStringLiteral("_ShowChild:|"));
    EXPECT_EQ(plugin.received(), QStringList({"-1*First note\r\n", "-1*Second note\r\n", "24*a", "25*",
                                              "26*c", "27*d", "28*e", "29*f", "30*g", "31*h", "808*813"}));
    EXPECT_EQ(f.StatusText, path);
    EXPECT_EQ(f.StatusBar1->PanelText(0), path);
    EXPECT_TRUE(dialogs->messages.empty());

    // The Open dialog as the window sets it up, starting in the last folder used.
    ASSERT_EQ(dialogs->openRequests.size(), 1u);
    EXPECT_EQ(dialogs->openRequests[0].title, QStringLiteral("Open Quarnel Data File"));
    EXPECT_EQ(dialogs->openRequests[0].defaultExt, QStringLiteral("csv"));
    EXPECT_EQ(dialogs->openRequests[0].filter,
              QStringLiteral("Configuration Data|*.cfg|Linearization Data|*.csv|Compiled Macro Code|*.out"));
    openFile(path);
    EXPECT_EQ(dialogs->openRequests[1].initialDir, QFileInfo(path).absolutePath());
    // The folder is kept per user, not in the machine's store.
    EXPECT_EQ(platform::SettingsStore().readUserString(QStringLiteral("path")),
              QFileInfo(path).absolutePath());
    platform::SettingsStore machine;
    ASSERT_TRUE(machine.openKey(kSettingsKey));
    EXPECT_FALSE(machine.valueExists(QStringLiteral("path")));
}

TEST_F(HostFiles, PluginLoadedForAFileGetsTheRepliesToItsCommandsOnceConnected) {
    sim.setRegister(1, QStringLiteral("live"));
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n0,a\r\n")));
    ASSERT_TRUE(f.PluginLoaded);
    ASSERT_NO_FATAL_FAILURE(connect());
    plugin.setRefreshCommands(QStringLiteral("SR1*"));
    f.UpLoad(nullptr);
    ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }));
    EXPECT_EQ(plugin.received(), QStringList({QStringLiteral("0*a"), QStringLiteral("33*live")}));
    // Connect identified the meter as the file's (it is live now), so Upload reads it at once.
    EXPECT_EQ(sim.commands(), bytesList(identification() + confirmed("SR1*") + check()));
    EXPECT_TRUE(f.MeterLive);
}

// A last line without its line end was cut short: its last cell, perhaps cut, is not fed.
TEST_F(HostFiles, DataLinesOutsideTheImageAreDroppedAndTheCutCellOfALastLineIsNotFed) {
    struct Case {
        const char* what;
        QByteArray data;
        QStringList lines;
    };
    const Case cases[] = {
        {"negative row", "-2,x,y\r\n1,p\r\n", {"8*p"}},
        {"row past the image", "1024,x\r\n1023,y\r\n", {"8184*y"}},
        {"huge row", "99999999999999999999,x\r\n4294967296,y\r\n2147483647,z\r\n0,w\r\n", {"0*w"}},
        {"more than eight cells",
         "0,a,b,c,d,e,f,g,h,i,j\r\n",
         {"0*a", "1*b", "2*c", "3*d", "4*e", "5*f", "6*g", "7*h"}},
        {"last line without line end", "1,p\r\n2,q,r", {"8*p", "16*q"}},
        {"last line ended by its CR", "1,p\r\n2,q,r\r", {"8*p", "16*q", "17*r"}},
        {"line without a cell", "1,p\r\n\r\n7\r\n2,q\r\n", {"8*p", "16*q"}},
        {"LF line ends", "1,p,\n2,q\n", {"8*p", "9*", "16*q"}},
    };
    makeFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plugin.reset();
        const QByteArray header = "Quarnel DP5-TEST V1.00 Configuration\r\nNote\r\n";
        const QByteArray body = "DATA START\r\n" + c.data;
        openFile(writeFile(QStringLiteral("case.cfg"), header + body));
        EXPECT_TRUE(frame->PluginLoaded);
        EXPECT_EQ(plugin.received(), QStringList{QStringLiteral("-1*Note\r\n")} + c.lines);
        EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('|'));
    }
}

// A file that cannot be what it claims is refused with a box that names it and says why,
// before anything is done: the port, the plug-in and its window stay as they were.
TEST_F(HostFiles, ABadFileIsRefusedAndChangesNothing) {
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n0,a\r\n")));
    ASSERT_TRUE(f.PluginLoaded);
    ASSERT_NO_FATAL_FAILURE(connect());
    const QString package = f.LoadedPackage;
    const QStringList calls = plugin.calls();

    QByteArray binary = configuration("DP5-TEST", "DATA START\r\n");
    for (int i = 0; i < 256; ++i) binary += char(i);
    struct Case {
        const char* what;
        QByteArray bytes;
        QString why;
    };
    const Case cases[] = {
        {"truncated before its data", configuration("DP5-TEST", "Notes\r\nDATA ST"),
         "it has no \"DATA START\" line."},
        {"binary", binary, "it is not a text file."},
        {"wrong header", "Other DP5-TEST V1.00 Configuration\r\nDATA START\r\n0,b\r\n",
         "it is not a Quarnel data file."},
        {"huge",
         configuration("DP5-TEST", "DATA START\r\n0,b\r\n") + QByteArray(host::kMaxDataFileBytes, ' '),
         "it is larger than any Quarnel data file."},
        {"a row that is not a number", configuration("DP5-TEST", "DATA START\r\n1,a\r\nx1,b\r\n"),
         "a data line does not start with its row number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        const QString path = writeFile(QStringLiteral("bad.cfg"), c.bytes);
        openFile(path);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text,
                  QStringLiteral("The file \"%1\" was not loaded: %2").arg(path, c.why));
        EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("File Error"));
        EXPECT_TRUE(f.PluginLoaded);
        EXPECT_EQ(f.LoadedPackage, package);
        EXPECT_TRUE(f.PortOpen());
        EXPECT_EQ(plugin.calls(), calls);
    }
}

// A plug-in that fails while it takes the lines: the File Error box, and the plug-in is
// closed.
TEST_F(HostFiles, APluginThatRefusesALineIsClosed) {
    host::TMainFrame& f = makeFrame();
    plugin.setReceiveFailsOn(QStringLiteral("8*b"));
    openFile(writeFile(QStringLiteral("refused.cfg"), configuration("DP5-TEST", "DATA START\r\n1,b\r\n")));
    EXPECT_EQ(messageTexts(), QStringList({kOpenFailed}));
    EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("File Error"));
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Plain);
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_EQ(f.LoadedPackage, QStringLiteral("0"));
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_KillChild"));
}

TEST_F(HostFiles, ANameThatNamesNoFileLeavesTheWindowThatIsUpAlone) {
    host::TMainFrame& f = makeFrame();
    const QString path = writeFile(QStringLiteral("meter.cfg"), configuration("DP5-TEST", "DATA START\r\n"));
    openFile(path);
    ASSERT_TRUE(f.PluginLoaded);
    ASSERT_FALSE(dialogs->openRequests.empty());
    EXPECT_TRUE(dialogs->openRequests[0].fileMustExist);
    plugin.reset();

    // A mistyped name, and a folder's name: nothing is opened, nothing closed.
    for (const QString& name : {tmpPath(QStringLiteral("meter.cgf")), tmpPath(QString())}) {
        openFile(name);
        EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('|'));
        EXPECT_TRUE(f.PluginLoaded) << qPrintable(name);
        EXPECT_EQ(plugin.calls(), QStringList()) << qPrintable(name);
        EXPECT_EQ(f.StatusText, path);
        EXPECT_EQ(f.StatusBar1->PanelText(0), path);
        EXPECT_TRUE(f.Save1->Enabled());
    }
}

TEST_F(HostFiles, SingleByteCharactersOfAFileReachThePluginAsTheyStand) {
    host::TMainFrame& f = makeFrame();
    // Latin-1 bytes: B0 the degree sign, E9 e acute.
    openFile(writeFile(QStringLiteral("latin.cfg"), configuration("DP5-TEST",
                                                                  "Room at 25\xB0"
                                                                  "C\r\n"
                                                                  "DATA START\r\n"
                                                                  "3,caf\xE9,25\xB0"
                                                                  "C\r\n")));
    ASSERT_TRUE(f.PluginLoaded);
    EXPECT_EQ(plugin.received(),
              QStringList({QStringLiteral("-1*Room at 25\u00B0C\r\n"), QStringLiteral("24*caf\u00E9"),
                           QStringLiteral("25*25\u00B0C")}));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(messageTexts().join('|'));
}

TEST_F(HostFiles, OpeningAFileForThePluginThatIsUpReloadsIt) {
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"),
                       configuration("DP5-TEST", "Old note\r\nDATA START\r\n0,a,b\r\n")));
    ASSERT_TRUE(f.PluginLoaded);
    plugin.reset();
    const QString two =
        writeFile(QStringLiteral("two.cfg"), configuration("DP5-TEST", "New note\r\nDATA START\r\n0,,c\r\n"));
    openFile(two);
    EXPECT_EQ(plugin.calls(), QStringList({"_KillChild", "_ShowChild:|", "_ReceiveData:-1*New note\r\n",
                                           "_ReceiveData:0*", "_ReceiveData:1*c"}));
    EXPECT_TRUE(dialogs->messages.empty()) << "no replace question for the same plug-in";
    EXPECT_EQ(f.StatusBar1->PanelText(0), two) << "the status bar names the file, as for any file opened";
    EXPECT_FALSE(f.Image1->Visible());
    pump(20);
    EXPECT_EQ(f.mdiArea()->subWindowList().size(), 1);
}

TEST_F(HostFiles, FileForAnotherModelIsNeverFedIntoThePluginThatIsUp) {
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n0,a\r\n")));
    ASSERT_TRUE(f.PluginLoaded);
    const QStringList before = plugin.calls();

    // No plug-in for the file's model.
    openFile(writeFile(QStringLiteral("unknown.cfg"), configuration("DP5-UNKNOWN", "DATA START\r\n0,z\r\n")));
    // The refusal's text, and under it the file's model and version.
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].startsWith(
        QStringLiteral("Sorry I cannot find the required data file for this meter.\r\n\r\n"
                       "Model \"DP5-UNKNOWN\", version \"V1.00\": ")))
        << qPrintable(messageTexts()[0]);
    EXPECT_EQ(plugin.calls(), before);
    EXPECT_EQ(f.LoadedPackage, plugin.path());

    // Another plug-in's file, and No to the question: the old plug-in stays, unfed.
    dialogs->answers.push_back(platform::Answer::No);
    openFile(writeFile(QStringLiteral("other.cfg"), configuration("DP5-NOPRINT", "DATA START\r\n0,y\r\n")));
    EXPECT_EQ(messageTexts().last(), kReplace);
    EXPECT_EQ(dialogs->messages.back().buttons, platform::Buttons::YesNo);
    EXPECT_EQ(plugin.calls(), before);
    EXPECT_EQ(noPrint.calls(), QStringList());
    EXPECT_TRUE(f.PluginLoaded);
    EXPECT_EQ(f.LoadedPackage, plugin.path());
    EXPECT_EQ(f.mdiArea()->subWindowList().size(), 1);

    // Yes: the old one goes, the new one comes up and gets the file.
    dialogs->answers.push_back(platform::Answer::Yes);
    openFile(writeFile(QStringLiteral("other.cfg"), configuration("DP5-NOPRINT", "DATA START\r\n0,y\r\n")));
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_KillChild"));
    EXPECT_EQ(noPrint.calls(), QStringList({"_ShowChild:|", "_ReceiveData:0*y"}));
    EXPECT_EQ(f.LoadedPackage, noPrint.path());
    EXPECT_FALSE(f.Print1->Enabled());
}

// No to the question whether another plug-in's file replaces the window: the window keeps its
// file, and the status bar goes on naming it (or what else the window shows).
TEST_F(HostFiles, ARefusedFileLeavesTheStatusBarNamingWhatTheWindowHolds) {
    host::TMainFrame& f = makeFrame();
    const QString one =
        writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n0,a\r\n"));
    openFile(one);
    ASSERT_TRUE(f.PluginLoaded);
    ASSERT_EQ(f.StatusBar1->PanelText(0), one);

    dialogs->answers.push_back(platform::Answer::No);
    openFile(writeFile(QStringLiteral("other.cfg"), configuration("DP5-NOPRINT", "DATA START\r\n0,y\r\n")));
    ASSERT_EQ(messageTexts().last(), kReplace);
    ASSERT_EQ(f.LoadedPackage, plugin.path());
    EXPECT_EQ(f.StatusBar1->PanelText(0), one);
    EXPECT_EQ(f.StatusText, one);

    // A window uploaded from the meter: the status bar goes on showing what it showed.
    f.Close1->Click();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    const QString uploaded = f.StatusText;
    ASSERT_FALSE(uploaded.endsWith(QStringLiteral(".cfg"))) << qPrintable(uploaded);
    dialogs->answers.push_back(platform::Answer::No);
    openFile(writeFile(QStringLiteral("other.cfg"), configuration("DP5-NOPRINT", "DATA START\r\n0,y\r\n")));
    ASSERT_EQ(f.LoadedPackage, plugin.path());
    EXPECT_EQ(f.StatusBar1->PanelText(0), uploaded);
}

TEST_F(HostFiles, ReplacedPluginTakesItsWaitingCommandsAlong) {
    sim.setRegister(1, QStringLiteral("11"));
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    // The meter stops answering with two of the plug-in's commands waiting.
    sim.setSilent(true);
    plugin.host()->SendQueueAdd("SR1*");
    plugin.host()->SendQueueAdd("SW2,7*");
    ASSERT_TRUE(sim.waitForCommands(3));

    dialogs->answers.push_back(platform::Answer::Yes);
    openFile(writeFile(QStringLiteral("other.cfg"), configuration("DP5-NOPRINT", "DATA START\r\n0,y\r\n")));
    ASSERT_EQ(f.LoadedPackage, noPrint.path());
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_KillChild"));

    // Connecting again sends nothing of the plug-in that went: the meter gets no write
    // from it (only the identification of the meter now on the port), and the new plug-in
    // no reply meant for the old one.
    sim.setSilent(false);
    sim.clearTraffic();
    slowTimers();
    ASSERT_NO_FATAL_FAILURE(connect());
    // The link is idle once the meter is identified and whatever was left has gone out.
    ASSERT_TRUE(
        waitFor([&] { return sim.commandCount() >= 4 && f.SendQueueCount() == 0 && f.link().maySend(); }));
    EXPECT_EQ(sim.commands(), bytesList(identification()));
    EXPECT_EQ(sim.registerValue(2), QStringLiteral("0"));
    EXPECT_EQ(noPrint.received(), QStringList{QStringLiteral("0*y")});
    // The meter on the port is of another model than the file's: the new window sends it
    // nothing either, and gets none of its values.
    noPrint.host()->SendQueueAdd("SR1*");
    pump(300);
    EXPECT_EQ(sim.commands(), bytesList(identification()));
    EXPECT_EQ(noPrint.received(), QStringList{QStringLiteral("0*y")});
}

TEST_F(HostFiles, LogoComesBackWhenTheReplacingPluginCannotBeLoaded) {
    {
        platform::SettingsStore store;
        ASSERT_TRUE(store.openKey(kSettingsKey));
        store.writeSubkeyValue(QStringLiteral("DP5-GONE"), kVersion, QStringLiteral("libNoSuchPlugin.so"));
    }
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n0,a\r\n")));
    ASSERT_TRUE(f.PluginLoaded);
    EXPECT_FALSE(f.Image1->Visible());

    dialogs->answers.push_back(platform::Answer::Yes);
    openFile(writeFile(QStringLiteral("gone.cfg"), configuration("DP5-GONE", "DATA START\r\n0,z\r\n")));
    EXPECT_EQ(messageTexts(), QStringList{kReplace});
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_KillChild"));
    EXPECT_FALSE(f.PluginLoaded);
    EXPECT_EQ(f.LoadedPackage, QStringLiteral("0"));
    EXPECT_TRUE(f.Image1->Visible()) << "no plug-in window is up";
    EXPECT_TRUE(f.Panel1->Visible());
    EXPECT_FALSE(f.Save1->Enabled());
    pump(20);
    EXPECT_TRUE(f.mdiArea()->subWindowList().isEmpty());
}

TEST_F(HostFiles, NotesWithoutLineEndsAreReadInOnePass) {
    // Two megabytes of notes in one line that runs into the data marker: read at once; the
    // line that holds the marker is never fed.
    host::TMainFrame& f = makeFrame();
    QByteArray notes(2 * 1024 * 1024, 'n');
    const QString path =
        writeFile(QStringLiteral("long.cfg"), configuration("DP5-TEST", notes + "DATA START"));
    const double start = testsupport::threadCpuMs();  // the work, whatever the machine's load
    openFile(path);
    EXPECT_LT(testsupport::threadCpuMs() - start, 5000);
    ASSERT_TRUE(f.PluginLoaded);
    EXPECT_EQ(plugin.received(), QStringList());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(HostFiles, ReplaceQuestionAnsweredNoEmptiesTheQueuesAndClosesThePort) {
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    sim.setSilent(true);
    plugin.host()->SendQueueAdd("SR1*");
    plugin.host()->SendQueueAdd("SR2*");
    // The silent meter has taken the command in flight before the question comes.
    ASSERT_TRUE(waitFor([&] { return sim.commands().contains("SR1*"); }));
    dialogs->answers.push_back(platform::Answer::No);
    EXPECT_TRUE(f.LoadPlugin(noPrint.path()));
    EXPECT_EQ(f.SendQueueCount(), 0);
    EXPECT_FALSE(f.PortOpen());
    EXPECT_FALSE(f.Timer2->Enabled());
    EXPECT_EQ(f.LoadedPackage, plugin.path());

    // Connecting again: the link is free for the next command.
    sim.setSilent(false);
    ASSERT_NO_FATAL_FAILURE(connect());
    sim.clearTraffic();
    plugin.host()->SendQueueAdd("SR3*");
    ASSERT_TRUE(waitFor([&] { return f.SendQueueCount() == 0; }));
    EXPECT_EQ(sim.commands(), bytesList(confirmed("SR3*") + check()));
}

TEST_F(HostFiles, OtherKindsGoToThePluginByName) {
    host::TMainFrame& f = makeFrame();
    const QString table =
        writeFile(QStringLiteral("table.csv"), "Quarnel DP5-TEST V1.00 Linearization\r\n1,2\r\n");
    const QString foreign =
        writeFile(QStringLiteral("foreign.cfg"), "Other DP5-TEST V1.00 Configuration\r\n");
    const QString shortFile = writeFile(QStringLiteral("short.cfg"), "Quarnel DP5-TEST");

    // No plug-in: only the status text changes.
    openFile(table);
    EXPECT_EQ(f.StatusBar1->PanelText(0), QStringLiteral("Open configuration file or Upload data"));
    EXPECT_EQ(plugin.calls(), QStringList());

    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n")));
    ASSERT_TRUE(f.PluginLoaded);
    plugin.reset();
    openFile(table);
    EXPECT_EQ(plugin.calls(), QStringList{QStringLiteral("_LoadData:") + table});
    EXPECT_EQ(f.StatusBar1->PanelText(0), table);

    // Without the maker word the file is refused with a box; a file too short for a header is
    // read to its end and goes to the plug-in like any other kind.
    EXPECT_TRUE(dialogs->messages.empty());
    openFile(foreign);
    EXPECT_EQ(plugin.calls().size(), 1);
    EXPECT_EQ(
        messageTexts(),
        QStringList(
            {QStringLiteral("The file \"%1\" was not loaded: it is not a Quarnel data file.").arg(foreign)}));
    openFile(shortFile);
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_LoadData:") + shortFile);
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(HostFiles, SaveReplacesTheFileOnlyWhenThePluginsWriterFinishes) {
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n")));
    ASSERT_TRUE(f.Save1->Enabled());
    const QString folder = tmpPath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto entries = [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden); };

    // A new file name.
    const QString target = folder + QStringLiteral("/meter.cfg");
    plugin.setSaveText("Quarnel DP5-TEST V1.00 Configuration\r\nfirst\r\n");
    dialogs->saveAnswers.push_back(target);
    f.Save1Click(nullptr);
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_Save"));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("Quarnel DP5-TEST V1.00 Configuration\r\nfirst\r\n"));
    saved.close();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("meter.cfg")});
    EXPECT_EQ(f.StatusBar1->PanelText(0), target);
    EXPECT_EQ(platform::SettingsStore().readUserString(QStringLiteral("path")), folder);
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].title, QStringLiteral("Save data to file"));
    EXPECT_EQ(dialogs->saveRequests[0].filter,
              QStringLiteral("Configuration Data|*.cfg|Linearization Data|*.csv|Log Data|*.txt"));
    EXPECT_FALSE(dialogs->saveRequests[0].fileMustExist);
    EXPECT_TRUE(dialogs->saveRequests[0].overwritePrompt);

    // A writer that fails half way: the old file stays whole, nothing is left behind.
    plugin.setSaveText("Quarnel DP5-TEST V1.00 Configuration\r\nsecond, much longer than the first\r\n");
    plugin.setSaveFails(true);
    dialogs->saveAnswers.push_back(target);
    f.Save1Click(nullptr);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("Quarnel DP5-TEST V1.00 Configuration\r\nfirst\r\n"));
    saved.close();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("meter.cfg")});
    EXPECT_EQ(errors.size(), 1);

    // A file that cannot be created (its folder is not there, or the user cannot write into
    // it): the File Error box, with the file and the system's reason under its message.
    plugin.setSaveFails(false);
    const int saves = plugin.count(QStringLiteral("_Save"));
    const QString readOnly = tmpPath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The administrator writes into any folder: there the read-only case tells nothing.
    const bool writable = QFile(readOnly + QStringLiteral("/probe")).open(QIODevice::WriteOnly);
    const struct {
        QString file;
        int error;
    } cases[] = {
        {tmpPath(QStringLiteral("no-such-folder/meter.cfg")), ENOENT},
        {readOnly + QStringLiteral("/meter.cfg"), EACCES},
    };
    for (const auto& c : cases) {
        if (c.error == EACCES && writable) continue;
        SCOPED_TRACE(c.file.toStdString());
        dialogs->messages.clear();
        dialogs->saveAnswers.push_back(c.file);
        f.Save1Click(nullptr);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("File Error"));
        EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Plain);
        EXPECT_EQ(
            dialogs->messages[0].text,
            QStringLiteral("Can't perform one of the following file operations: Create, Write, Close.") +
                QStringLiteral("\n\n") + c.file + QLatin1Char('\n') +
                QString::fromLocal8Bit(std::strerror(c.error)));
        EXPECT_FALSE(QFile::exists(c.file));
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(plugin.count(QStringLiteral("_Save")), saves);

    // Cancelled: nothing happens.
    f.Save1Click(nullptr);
    EXPECT_EQ(plugin.count(QStringLiteral("_Save")), saves);
}

// File, Save with the program's own save dialog: a name typed without an extension takes
// the extension of the type chosen in the dialog, "Configuration Data" (the first) unless
// the user picks another.
TEST_F(HostFiles, SaveGivesATypedNameTheExtensionOfTheChosenType) {
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n")));
    const QString folder = tmpPath(QStringLiteral("typed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    platform::SettingsStore().writeUserString(QStringLiteral("path"), folder);
    plugin.setSaveText("Quarnel DP5-TEST V1.00 Configuration\r\nDATA START\r\n");
    // The interactive dialogs for the rest of the test.
    std::unique_ptr<platform::DialogService> scripted = platform::setDialogs(nullptr);
    struct Case {
        const char* type;  // null: the type the dialog opens with
        const char* typed;
        const char* saved;
    };
    const Case cases[] = {
        {nullptr, "meter", "meter.cfg"},
        {"Linearization Data (*.csv)", "table", "table.csv"},
        {"Log Data (*.txt)", "log", "log.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bool acted = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || acted) return;
            acted = true;
            if (c.type) {
                auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                if (types) {
                    types->setCurrentIndex(types->findText(QString::fromLatin1(c.type)));
                    emit types->activated(types->currentIndex());
                }
            }
            if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QString::fromLatin1(c.typed));
            static_cast<QDialog*>(d)->accept();  // as the Save button does
        });
        timer.start(10);
        f.Save1Click(nullptr);
        timer.stop();
        EXPECT_TRUE(acted);
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(c.saved)))
            << qPrintable(QDir(folder).entryList(QDir::Files).join(' '));
        EXPECT_EQ(f.StatusBar1->PanelText(0), folder + QLatin1Char('/') + QLatin1String(c.saved));
    }
    platform::setDialogs(std::move(scripted));
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files),
        QStringList({QStringLiteral("log.txt"), QStringLiteral("meter.cfg"), QStringLiteral("table.csv")}));
}

// A save through a symbolic link writes the file the link leads to (created when it is not
// there yet) and keeps the link; a name that is no plain file (a pipe, a folder, a link that
// leads round in a circle) is refused with a box and left as it was, and the plug-in's writer
// is not asked.
TEST_F(HostFiles, SaveWritesThroughALinkAndLeavesWhatIsNoFileAlone) {
    host::TMainFrame& f = makeFrame();
    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n")));
    const QString folder = tmpPath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/kept")));
    const auto path = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    const auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<cannot be read>");
    };
    const QByteArray text = "Quarnel DP5-TEST V1.00 Configuration\r\nnew\r\n";
    plugin.setSaveText(text);

    // A link to a file, and a link to a file not there yet, in another folder.
    {
        QFile old(path("kept/real.cfg"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("kept/real.cfg"), path("link.cfg")));
    ASSERT_TRUE(QFile::link(QStringLiteral("kept/new.cfg"), path("new-link.cfg")));
    for (const char* link : {"link.cfg", "new-link.cfg"}) {
        SCOPED_TRACE(link);
        dialogs->saveAnswers.push_back(path(link));
        f.Save1Click(nullptr);
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink()) << "the link stays a link";
        EXPECT_EQ(bytes(path(link)), text);
    }
    EXPECT_EQ(bytes(path("kept/real.cfg")), text);
    EXPECT_EQ(bytes(path("kept/new.cfg")), text);
    EXPECT_EQ(QDir(folder + QStringLiteral("/kept")).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("new.cfg"), QStringLiteral("real.cfg")}))
        << "no temporary file is left";
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty());

    // A pipe, a folder and a circle of links: refused, each left as it was.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.cfg")).constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder.cfg")));
    ASSERT_TRUE(QFile::link(QStringLiteral("circle.cfg"), path("circle.cfg")));
    const int saves = plugin.count(QStringLiteral("_Save"));
    for (const char* name : {"pipe.cfg", "folder.cfg", "circle.cfg"}) {
        SCOPED_TRACE(name);
        dialogs->messages.clear();
        dialogs->saveAnswers.push_back(path(name));
        f.Save1Click(nullptr);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].title, QStringLiteral("File Error"));
        EXPECT_EQ(
            dialogs->messages[0].text,
            QStringLiteral("\"%1\" is not a file that can be saved to (it is a folder, a device, a pipe "
                           "or a circle of links). Nothing was saved.")
                .arg(path(name)));
    }
    EXPECT_EQ(plugin.count(QStringLiteral("_Save")), saves);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("pipe.cfg")).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(path("folder.cfg")).isDir());
    EXPECT_TRUE(QFileInfo(path("circle.cfg")).isSymLink());
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("circle.cfg"), QStringLiteral("folder.cfg"), QStringLiteral("kept"),
                           QStringLiteral("link.cfg"), QStringLiteral("new-link.cfg"),
                           QStringLiteral("pipe.cfg")}));
}

TEST_F(HostFiles, PrintGoesToThePluginAndToAPdfFileHeadless) {
    host::TMainFrame& f = makeFrame();
    const QString pdf = tmpPath(QStringLiteral("page.pdf"));
    QPrinter& printer = platform::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);

    openFile(writeFile(QStringLiteral("one.cfg"), configuration("DP5-TEST", "DATA START\r\n")));
    ASSERT_TRUE(f.Print1->Enabled());
    f.Print1->Click();
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_PrintPage"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 500);

    f.PrintSetup1->Click();
    EXPECT_EQ(dialogs->printerSetups, 1);

    // A plug-in without a page to print: both stay off.
    dialogs->answers.push_back(platform::Answer::Yes);
    openFile(writeFile(QStringLiteral("two.cfg"), configuration("DP5-NOPRINT", "DATA START\r\n")));
    ASSERT_EQ(f.LoadedPackage, noPrint.path());
    EXPECT_FALSE(f.Print1->Enabled());
    EXPECT_FALSE(f.PrintSetup1->Enabled());
    QFile::remove(pdf);
    f.ClickPrint(nullptr);
    EXPECT_FALSE(QFile::exists(pdf));
    printer.setOutputFileName(QString());
}

}  // namespace
}  // namespace hosttest
