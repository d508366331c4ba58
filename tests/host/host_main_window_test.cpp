// The main window: its start-up state, test mode, the enabled state of every command for
// each link and plug-in state, the status bar and the connect/disconnect timing.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "host_test_support.h"

namespace hosttest {
namespace {

using HostMainWindow = HostTest;

TEST_F(HostMainWindow, StartsDisconnectedWithLogoMenuAndToolBar) {
    host::TMainFrame& f = makeFrame();
    EXPECT_EQ(f.Caption(), QStringLiteral("Quarnel Corvane"));
    EXPECT_EQ(f.StatusBar1->PanelCount(), 2);
    EXPECT_EQ(f.StatusBar1->PanelText(0), QStringLiteral("Open configuration file or Upload data"));
    EXPECT_EQ(f.ReleaseText, kRelease);
    EXPECT_EQ(f.LoadedPackage, QStringLiteral("0"));
    EXPECT_FALSE(f.PluginLoaded);
    // Nothing goes before a port is open.
    EXPECT_EQ(f.link().state(), host::LinkState::Closed);
    EXPECT_EQ(f.Timer2->Interval(), 200);
    EXPECT_FALSE(f.Timer2->Enabled());
    EXPECT_EQ(f.ProgressBar1->Max(), 10);
    EXPECT_EQ(f.ProgressBar1->Height(), 7);
    EXPECT_EQ(f.ApdComPort->baud(), 9600);
    EXPECT_TRUE(f.link().huntsFromTop());
    EXPECT_TRUE(f.ApdComPort->rs485());
    EXPECT_EQ(f.ApdDataPacket->endString(), QStringLiteral("\r\n"));
    ASSERT_NE(f.mdiArea(), nullptr);

    // The logo is our own JPEG, decoded, and shown while no plug-in window is up.
    EXPECT_FALSE(f.Image1->Picture().isNull());
    EXPECT_GT(f.Image1->Picture().width(), 100);
    EXPECT_TRUE(f.Image1->Visible());

    // Ten tool bar images, the connection button showing "disconnected".
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(f.ToolBar2->image(i).isNull()) << i;
    EXPECT_EQ(f.ToolButton2->ImageIndex(), 8);

    struct Item {
        platform::MenuItem* item;
        const char* caption;
        bool enabled;
    };
    const Item items[] = {
        {f.Open1, "&Open", true},
        {f.Save1, "&Save", false},
        {f.Close1, "&Close", false},
        {f.Connect1, "Co&nnect", true},
        {f.Upload1, "&Upload", false},
        {f.Download1, "&Download", false},
        {f.Logging1, "&Logging", false},
        {f.PrintSetup1, "Print Set&up", false},
        {f.Print1, "&Print", false},
        {f.Exit2, "&Exit", true},
        {f.Cut1, "Cut            Ctrl+X", false},
        {f.CopyCtrlC1, "Copy        Ctrl+C", false},
        {f.PasteCtrlV1, "Paste       Ctrl+V", false},
        {f.About1, "&About", true},
    };
    for (const Item& i : items) {
        EXPECT_EQ(i.item->Caption(), QString::fromUtf8(i.caption));
        EXPECT_EQ(i.item->Enabled(), i.enabled) << i.caption;
    }
    struct Button {
        platform::ToolButton* button;
        int image;
        bool enabled;
    };
    const Button buttons[] = {{f.ToolButton9, 0, true},  {f.ToolButton1, 1, false}, {f.ToolButton6, 5, false},
                              {f.ToolButton8, 6, false}, {f.ToolButton5, 4, false}, {f.ToolButton4, 3, false},
                              {f.ToolButton10, 9, true}};
    for (const Button& b : buttons) {
        EXPECT_EQ(b.button->ImageIndex(), b.image);
        EXPECT_EQ(b.button->Enabled(), b.enabled) << b.image;
    }
}

TEST_F(HostMainWindow, FirstArgumentTestingInAnyCaseSelectsTestMode) {
    struct Case {
        QStringList arguments;
        bool testMode;
    };
    const Case cases[] = {
        {{"Utility", "testing"}, true},      {{"Utility", "TESTING"}, true},
        {{"Utility", "Testing", "x"}, true}, {{"Utility"}, false},
        {{"Utility", "test"}, false},        {{"Utility", "other", "testing"}, false},
    };
    for (const Case& c : cases) {
        host::TMainFrame& f = makeFrame(c.arguments);
        EXPECT_EQ(f.TestMode, c.testMode) << qPrintable(c.arguments.join(' '));
        // Test mode takes the "testfiles" folder and the "Debug" file names.
        EXPECT_EQ(f.FindPackage(kModel, kVersion),
                  binDir() + (c.testMode ? "/DebuglibTestPlugin.so" : "/libTestPlugin.so"));
    }
}

TEST_F(HostMainWindow, CommandsFollowTheLinkAndPluginState) {
    host::TMainFrame& f = makeFrame();
    auto expectState = [&](const char* what, bool upload, bool download, bool save, bool logging,
                           bool print) {
        SCOPED_TRACE(what);
        EXPECT_EQ(f.Upload1->Enabled(), upload);
        EXPECT_EQ(f.ToolButton6->Enabled(), upload);
        EXPECT_EQ(f.Download1->Enabled(), download);
        EXPECT_EQ(f.ToolButton8->Enabled(), download);
        EXPECT_EQ(f.Save1->Enabled(), save);
        EXPECT_EQ(f.Close1->Enabled(), save);
        EXPECT_EQ(f.ToolButton1->Enabled(), save);
        EXPECT_EQ(f.Logging1->Enabled(), logging);
        EXPECT_EQ(f.Print1->Enabled(), print);
        EXPECT_EQ(f.PrintSetup1->Enabled(), print);
        EXPECT_EQ(f.ToolButton4->Enabled(), print);
        EXPECT_EQ(f.ToolButton5->Enabled(), print);
        EXPECT_TRUE(f.Open1->Enabled());
        EXPECT_TRUE(f.ToolBar2->Enabled());
    };

    ASSERT_NO_FATAL_FAILURE(connect());
    expectState("connected, no plug-in", true, false, false, true, false);
    EXPECT_EQ(f.ToolButton2->ImageIndex(), 7);
    EXPECT_EQ(f.ToolButton2->Hint(), QStringLiteral("Connected... Click to disconnect"));
    EXPECT_EQ(f.Connect1->Caption(), QStringLiteral("Disco&nnect"));
    EXPECT_EQ(f.StatusBar1->PanelText(1),
              QStringLiteral("Port : ") + sim.devicePath() + QStringLiteral(" Open at 9600 Baud."));
    EXPECT_EQ(f.ApdComPort->portLabel(), sim.devicePath()) << "the device typed into the chooser";

    f.UpLoad(nullptr);
    ASSERT_TRUE(f.PluginLoaded);
    expectState("connected, plug-in up", true, true, true, false, true);
    EXPECT_TRUE(f.MeterLive);

    f.ToogleConnection(nullptr);
    expectState("disconnected, plug-in up", false, false, true, false, true);
    EXPECT_FALSE(f.MeterLive);
    EXPECT_EQ(f.ToolButton2->ImageIndex(), 8);
    EXPECT_EQ(f.ToolButton2->Hint(), QStringLiteral("Disconnected... Click to connect"));
    EXPECT_EQ(f.Connect1->Caption(), QStringLiteral("Co&nnect"));
    EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Disconnected"));

    f.CloseChild(nullptr);
    expectState("disconnected, no plug-in", false, false, false, false, false);

    // A plug-in without _PrintPage leaves printing off.
    sim.setRegister(153, kOtherModel);
    ASSERT_NO_FATAL_FAILURE(connect());
    f.UpLoad(nullptr);
    ASSERT_TRUE(f.PluginLoaded);
    EXPECT_EQ(f.LoadedPackage, noPrint.path());
    expectState("connected, plug-in without printing", true, true, true, false, false);
    EXPECT_EQ(noPrint.count(QStringLiteral("_PrintPage")), 0);
}

TEST_F(HostMainWindow, PluginWindowOpensMaximizedInTheMdiAreaInPlaceOfTheLogo) {
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    ASSERT_NE(plugin.child(), nullptr);
    const auto windows = f.mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->widget(), plugin.child());
    EXPECT_TRUE(windows[0]->isMaximized());
    EXPECT_FALSE(f.Image1->Visible());

    // The user cannot close the plug-in's window; Close takes it down with the plug-in.
    windows[0]->close();
    pump(20);
    EXPECT_EQ(f.mdiArea()->subWindowList().size(), 1);
    f.CloseChild(nullptr);
    pump(20);
    EXPECT_TRUE(f.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(f.Image1->Visible());
    EXPECT_EQ(plugin.calls().last(), QStringLiteral("_KillChild"));
}

TEST_F(HostMainWindow, StatusBarKeepsPanelZeroAtHalfItsWidth) {
    host::TMainFrame& f = makeFrame();
    for (int width : {701, 640, 555, 900}) {
        f.setWidth(width);
        pump(10);
        EXPECT_EQ(f.StatusBar1->PanelWidth(0), f.StatusBar1->Width() / 2) << width;
    }
    // The window is never wider than 800 pixels.
    EXPECT_EQ(f.window()->width(), 800);
}

TEST_F(HostMainWindow, DisconnectShortensTheReplyTimeoutUntilAnUpload) {
    host::TMainFrame& f = makeFrame();
    ASSERT_NO_FATAL_FAILURE(connect());
    f.ToogleConnection(nullptr);
    EXPECT_EQ(f.Timer2->Interval(), 100);
    // Closing forgets the port: the next Connect offers the chooser again.
    EXPECT_TRUE(f.ApdComPort->port().isEmpty());
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_EQ(dialogs->portRequests.size(), 2u);
    EXPECT_EQ(dialogs->portRequests[0], platform::ComPort::availablePorts());
    EXPECT_EQ(f.Timer2->Interval(), 100);
    f.UpLoad(nullptr);
    EXPECT_EQ(f.Timer2->Interval(), 200);
}

// A path typed into the chooser that cannot be opened as a serial port (no such device, a
// device that is no terminal) is named in a box with the system's reason, and the chooser
// comes again: cancelled, the window stays disconnected; given the meter's port, it connects.
TEST_F(HostMainWindow, PortThatCannotBeOpenedIsNamedWithItsReasonAndTheChooserComesAgain) {
    const struct {
        QString path;
        const char* reason;  // the system's reason, as it begins
    } cases[] = {
        {QStringLiteral("/dev/ttyNOPE9"), "No such file or directory"},
        {tmpPath(QStringLiteral("no-such-device")), "No such file or directory"},
        {QStringLiteral("/dev/null"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        host::TMainFrame& f = makeFrame();
        dialogs->messages.clear();
        dialogs->portRequests.clear();
        dialogs->portAnswers.push_back(c.path);
        f.ToogleConnection(nullptr);
        EXPECT_FALSE(f.PortOpen());
        EXPECT_TRUE(f.ApdComPort->port().isEmpty());
        EXPECT_EQ(f.StatusBar1->PanelText(1), QStringLiteral("Disconnected"));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        const QStringList lines = dialogs->messages[0].text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << qPrintable(dialogs->messages[0].text);
        EXPECT_EQ(lines[0], QStringLiteral("Error using COM port,   Error using COM port"));
        const QString named = QStringLiteral("Port ") + c.path + QStringLiteral(": ");
        EXPECT_TRUE(lines[1].startsWith(named + QLatin1String(c.reason))) << qPrintable(lines[1]);
        EXPECT_GT(lines[1].size(), named.size() + 3) << "the system's reason";
        // The chooser came again after the box, and was cancelled.
        EXPECT_EQ(dialogs->portRequests.size(), 2u);

        // Connect again: the chooser, and the meter's port opens.
        dialogs->portAnswers.push_back(c.path);
        dialogs->portAnswers.push_back(sim.devicePath());
        f.ToogleConnection(nullptr);
        EXPECT_TRUE(f.PortOpen());
        EXPECT_EQ(f.ApdComPort->port(), sim.devicePath());
        EXPECT_EQ(dialogs->messages.size(), 2u);
        EXPECT_EQ(dialogs->portRequests.size(), 4u);
        f.ToogleConnection(nullptr);
        frame.reset();
    }
}

// The status bar names the port by its device path, whether it was chosen by name or by path.
TEST_F(HostMainWindow, StatusBarNamesThePortByItsPath) {
    host::TMainFrame& f = makeFrame();
    dialogs->portAnswers.push_back(sim.ptyPath());
    f.ToogleConnection(nullptr);
    ASSERT_TRUE(f.PortOpen());
    EXPECT_EQ(f.StatusBar1->PanelText(1),
              QStringLiteral("Port : ") + sim.ptyPath() + QStringLiteral(" Open at 9600 Baud."));
    EXPECT_TRUE(sim.ptyPath().startsWith(QLatin1String("/dev/pts/")));
    f.ToogleConnection(nullptr);
    // A port chosen by its name ("pts/5") is the device of that name under /dev.
    dialogs->portAnswers.push_back(sim.ptyPath().mid(5));
    f.ToogleConnection(nullptr);
    ASSERT_TRUE(f.PortOpen());
    EXPECT_EQ(f.StatusBar1->PanelText(1),
              QStringLiteral("Port : ") + sim.ptyPath() + QStringLiteral(" Open at 9600 Baud."));
}

TEST_F(HostMainWindow, ExitAsksTheApplicationToEnd) {
    host::TMainFrame& f = makeFrame();
    f.Exit2->Click();
    EXPECT_EQ(terminations, 1);
}

}  // namespace
}  // namespace hosttest
