// The command channel: commands go to the host's queue while the port is open and are
// answered from the register image while it is closed; the initial read; re-reads.
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginCommands : public ChildTest {};

TEST_F(PluginCommands, OpenPortQueuesTheCommandWithItsEnd) {
    child->SendCommand("SR5");
    child->SendCommand("SW213,59");
    child->SendCommand("SRX");
    EXPECT_EQ(host.sent, QStringList({"SR5*", "SW213,59*", "SRX*"}));
}

// A command travels as one line ended by "*": one that holds a "*" or a control character
// would reach the meter in pieces, and is never sent. Only a written value may hold line
// breaks, as CR LF pairs (the print string).
TEST_F(PluginCommands, CommandsThatWouldSplitAreNotSent) {
    for (const char* bad :
         {"SW170,1*2", "SR1*", "SW7,a\tb", "SWX,AB\nCD", "SWX,AB\rCD", "SW7,\x1b", "SR\r\n5"})
        child->SendCommand(bad);
    EXPECT_TRUE(host.sent.isEmpty());
    child->SendCommand("SWX,AB\r\nCD");
    EXPECT_EQ(host.sent, QStringList({"SWX,AB\r\nCD*"}));

    // A refused write is not read back either.
    host.sent.clear();
    EXPECT_FALSE(child->WriteRegister("27", "5*"));
    EXPECT_FALSE(child->WriteRegister("L", "AB\r\nCD"));
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(child->WriteRegister("X", "AB\r\nCD"));
    EXPECT_TRUE(child->WriteRegister("27", "-5"));
    EXPECT_EQ(host.sent, QStringList({"SWX,AB\r\nCD*", "SRX*", "SW27,-5*", "SR27*"}));
}

TEST_F(PluginCommands, InitialReadInOrder) {
    open(plugintest::cedarBProfile(), true);
    const QStringList& sent = host.sent;
    ASSERT_EQ(sent.size(), 949);
    EXPECT_EQ(sent[0], "SRA*");
    EXPECT_EQ(sent[23], "SRX*");
    EXPECT_EQ(sent[24], "SR1*");
    EXPECT_EQ(sent[24 + 720], "SR721*");
    EXPECT_EQ(sent[24 + 721], "SR723*");  // 722 is never read
    EXPECT_EQ(sent[24 + 724], "SR726*");
    EXPECT_EQ(sent[24 + 725], "SR728*");  // 727 is the log dump
    EXPECT_EQ(sent[24 + 828], "SR831*");
    EXPECT_EQ(sent[853], "SR2049*");
    EXPECT_EQ(sent.last(), "SR2144*");
    EXPECT_FALSE(sent.contains("SR722*"));
    EXPECT_FALSE(sent.contains("SR727*"));
    EXPECT_FALSE(sent.contains("SR2145*"));
    // Every register once, ascending within its run.
    QStringList expected;
    for (char c = 'A'; c <= 'X'; ++c) expected << QStringLiteral("SR%1*").arg(c);
    for (int r = 1; r <= 831; ++r)
        if (r != 722 && r != 727) expected << QStringLiteral("SR%1*").arg(r);
    for (int r = 2049; r <= 2144; ++r) expected << QStringLiteral("SR%1*").arg(r);
    EXPECT_EQ(sent, expected);
}

TEST_F(PluginCommands, InitSetsTheControlsTheMeterDoesNotSet) {
    EXPECT_FALSE(child->DataLoaded);
    EXPECT_FALSE(child->Updating);
    EXPECT_EQ(child->DisplayDigits, 5);
    for (auto* combo : {child->ComboBox1, child->ComboBox55, child->ComboBox11, child->ComboBox12,
                        child->ComboBox13, child->ComboBox14, child->ComboBox15, child->ComboBox19,
                        child->ComboBox21, child->ComboBox22, child->ComboBox23, child->ComboBox24})
        EXPECT_EQ(combo->ItemIndex(), 0) << combo->Name().toStdString();
    EXPECT_EQ(child->GroupBox11->Caption(), "Voltage / Current");
    EXPECT_EQ(child->GroupBox21->Caption(), "Disabled");
    const int tags[] = {child->GroupBox41->Tag(), child->GroupBox42->Tag(), child->GroupBox43->Tag(),
                        child->GroupBox44->Tag(), child->GroupBox45->Tag(), child->GroupBox46->Tag()};
    EXPECT_EQ(std::vector<int>(std::begin(tags), std::end(tags)), std::vector<int>({20, 21, 22, 23, 24, 25}));
    for (auto* grid : {child->StringGrid3, child->StringGrid4, child->StringGrid5, child->StringGrid6}) {
        EXPECT_EQ(grid->Cell(0, 0), "0");
        EXPECT_EQ(grid->Cell(1, 0), "0");
        EXPECT_EQ(grid->Cell(0, 7), "7");
        EXPECT_EQ(grid->Cell(1, 7), "70000");
        EXPECT_EQ(grid->Cell(2, 31), "310000");
    }
    for (auto* grid : {child->StringGrid7, child->StringGrid8, child->StringGrid9, child->StringGrid10}) {
        EXPECT_EQ(grid->Cell(1, 0), "Input");
        EXPECT_EQ(grid->Cell(2, 0), "Output");
    }
    // Table and heading grids: a 20-pixel point column; input and output share the rest of
    // the grid's width, less 5 pixels each.
    for (auto* grid : {child->StringGrid3, child->StringGrid4, child->StringGrid5, child->StringGrid6,
                       child->StringGrid7, child->StringGrid8, child->StringGrid9, child->StringGrid10}) {
        SCOPED_TRACE(grid->Name().toStdString());
        ASSERT_EQ(grid->Width(), 158);
        EXPECT_EQ(grid->ColWidths(0), 20);
        EXPECT_EQ(grid->ColWidths(1), (158 - 20) / 2 - 5);
        EXPECT_EQ(grid->ColWidths(2), (158 - 20) / 2 - 5);
    }
    for (auto* grid : {child->StringGrid3, child->StringGrid4, child->StringGrid5, child->StringGrid6})
        EXPECT_EQ(grid->DefaultColWidth(), 60) << grid->Name().toStdString();
}

class PluginOffline : public plugintest::OfflineChildTest {};

TEST_F(PluginOffline, BeforeTheImageIsLoadedCommandsAreDropped) {
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(child->ReplyQueue->Count(), 0) << "the initial read is not answered";
    child->SendCommand("SW100,5");
    child->SendCommand("SR100");
    EXPECT_EQ(cell(132), "");
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginOffline, ReadsAreAnsweredThroughTheIntake) {
    QStringList dispatched;
    child->dispatcher().setCase(192, [&](plugin::TChild&, const QString& v) { dispatched << "192*" + v; });
    child->dispatcher().setCase(0, [&](plugin::TChild&, const QString& v) { dispatched << "0*" + v; });
    loadFile({"192*1", "795*7.5", "0*TANK"});
    dispatched.clear();

    const struct {
        const char* command;
        const char* reaches;
    } cases[] = {{"SR160", "192*1"}, {"SRA", "0*TANK"}};
    for (const auto& c : cases) {
        child->SendCommand(c.command);
        ASSERT_FALSE(dispatched.isEmpty()) << c.command;
        EXPECT_EQ(dispatched.takeLast(), c.reaches);
    }
    EXPECT_TRUE(host.sent.isEmpty());

    child->Label39->setCaption("old");
    child->SendCommand("SR763");  // a cut-off value: the intake shows it at once
    EXPECT_EQ(child->Label39->Caption(), "7.5");
    child->SendCommand("SR764");  // never set: answered with an empty value
    EXPECT_EQ(child->Label44->Caption(), "");
}

TEST_F(PluginOffline, EmptyCellIsAnsweredEmpty) {
    QStringList dispatched;
    child->dispatcher().setCase(192, [&](plugin::TChild&, const QString& v) { dispatched << "192*" + v; });
    loadFile({});
    child->SendCommand("SR160");
    EXPECT_EQ(dispatched, QStringList({"192*"}));
    EXPECT_TRUE(child->MacroFitted) << "no digits read as 0: the option is fitted";
}

TEST_F(PluginOffline, WritesAreStored) {
    loadFile({"232*001", "100*9"});
    const struct {
        const char* command;
        int index;
        const char* stored;
    } cases[] = {
        {"SWA,NAME", 0, "NAME"},   {"SWX,two,parts", 23, "two,parts"},
        {"SW200,003", 232, "003"}, {"SW68,", 100, ""},
        {"SW1,-5", 33, "-5"},
    };
    for (const auto& c : cases) {
        child->SendCommand(c.command);
        EXPECT_EQ(cell(c.index), c.stored) << c.command;
    }
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginOffline, AWriteBeyondTheLastRowGrowsTheImage) {
    loadFile({});
    EXPECT_EQ(child->StringGrid1->RowCount(), 102);  // row of index 813
    child->SendCommand("SW5000,17");
    EXPECT_EQ(child->StringGrid1->RowCount(), 5032 / 8 + 1);
    EXPECT_EQ(cell(5032), "17");
}

// Re-reading: on any page but the Linearization page everything is read again; there, the
// table headers and points.
TEST_F(PluginCommands, RefreshReadsEverythingAgain) {
    completeRead();
    ASSERT_TRUE(child->DataLoaded);
    child->Updating = true;
    child->PageControl1->setActivePageIndex(3);
    EXPECT_TRUE(child->UploadFromMeter());
    EXPECT_FALSE(child->DataLoaded);
    EXPECT_FALSE(child->Updating);
    EXPECT_EQ(host.sent.size(), 949);

    // During a re-read lines wait; the completing reply dispatches them again.
    QStringList shown;
    child->dispatcher().setCase(600, [&](plugin::TChild&, const QString& v) { shown << v; });
    receive("0*A");
    receive("600*5");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(child->ReplyQueue->Count(), 2);
    completeRead();
    EXPECT_EQ(shown, QStringList({"5"}));
    EXPECT_TRUE(child->DataLoaded);
}

TEST_F(PluginCommands, RefreshOnTheLinearizationPage) {
    child->PageControl1->setActivePageIndex(9);
    const struct {
        bool tablesTwoToFour;
        int mask;  // what the table dialog answers
        QList<int> tables;
        bool dialog = true;  // whether the table dialog is installed
    } cases[] = {{false, 0, {1}},
                 {true, 0b1010, {2, 4}},
                 {true, 0, {}},
                 {true, 0b1111, {1, 2, 3, 4}},
                 {true, 0b1111, {1}, false}};
    for (const auto& c : cases) {
        host.sent.clear();
        child->TablesTwoToFour = c.tablesTwoToFour;
        child->SelectLinTables = nullptr;
        if (c.dialog) child->SelectLinTables = [&] { return c.mask; };
        child->UploadFromMeter();
        QStringList expected;
        for (int t : c.tables) {
            expected << QStringLiteral("SR%1*").arg(710 + t) << QStringLiteral("SR%1*").arg(714 + t);
            for (int r = 193 + 64 * t; r <= 256 + 64 * t; ++r) expected << QStringLiteral("SR%1*").arg(r);
        }
        EXPECT_EQ(host.sent, expected) << c.mask;
    }
    // Without tables 2 to 4: "SR711", "SR715", then registers 257 to 320.
    child->TablesTwoToFour = false;
    host.sent.clear();
    child->UploadFromMeter();
    ASSERT_EQ(host.sent.size(), 66);
    EXPECT_EQ(host.sent.mid(0, 3), QStringList({"SR711*", "SR715*", "SR257*"}));
    EXPECT_EQ(host.sent.last(), "SR320*");
}

// A download is chosen by the active page: the linearization tables, the macro program, or
// the configuration up to the deliverable's download bound.
TEST_F(PluginCommands, DownloadIsChosenByThePage) {
    const struct {
        int page;
        QStringList firstSent;
    } cases[] = {
        {9, {"SW711,2401*", "SR711*"}},   // table 1, ticked in the table dialog
        {13, {"SW160,16*", "SW160,0*"}},  // the program: the code grid is empty
        {0, {"SW160,16*", "SWA,*"}},      // the configuration
        {10, {"SW160,16*", "SWA,*"}},    {12, {"SW160,16*", "SWA,*"}}, {15, {"SW160,16*", "SWA,*"}},
    };
    completeRead();
    child->Label248->setCaption("2401");
    child->CheckBox219->setChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        platform::ScopedScriptedDialogs dialogs;
        dialogs->onModal = [](platform::Form& form) {
            if (auto* box =
                    dynamic_cast<platform::CheckBox*>(form.FindComponent(QStringLiteral("CheckBox1"))))
                box->Click();
            if (auto* ok = dynamic_cast<platform::Button*>(form.FindComponent(QStringLiteral("Button1"))))
                ok->Click();
            return 0;
        };
        host.sent.clear();
        child->PageControl1->setActivePageIndex(c.page);
        EXPECT_TRUE(child->DownloadToMeter());
        EXPECT_TRUE(dialogs->messages.empty());
        EXPECT_EQ(host.sent.mid(0, 2), c.firstSent);
    }

    // The bound comes from the deliverable's profile: register 805 is written with 806 only.
    const struct {
        int bound;
        bool writes805;
    } bounds[] = {{806, true}, {803, false}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.bound);
        plugin::ModelProfile profile = plugintest::cedarBProfile();
        profile.downloadBound = b.bound;
        open(profile);
        completeRead();
        receive("837*5");
        receive("834*2");
        host.sent.clear();
        EXPECT_TRUE(child->DownloadToMeter());
        EXPECT_EQ(host.sent.contains("SW805,5*"), b.writes805);
        EXPECT_TRUE(host.sent.contains("SW802,2*"));
    }
}

}  // namespace
