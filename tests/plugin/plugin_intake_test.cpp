// The reply intake: what a received line stores in the register image, what it changes in
// the window at once, and how the initial read completes.
#include <gtest/gtest.h>

#include <QTableView>

#include "platform/application.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"
#include "tests/support/meter_sim.h"

using plugintest::ChildTest;

namespace {

class PluginIntake : public ChildTest {};

TEST_F(PluginIntake, NotesLineGoesToTheMemoAndNoCell) {
    receive("-1*Tank 3\r\n");  // as the host feeds a configuration file's notes
    receive("-1*\r\n");
    receive("-1*Last line");
    EXPECT_EQ(child->Memo1->Lines(), QStringList({"Tank 3", "", "Last line"}));
    for (int col = 0; col < 8; ++col) EXPECT_EQ(child->StringGrid1->Cell(col, 0), "") << col;
}

TEST_F(PluginIntake, ValuesLandInTheirCellsAndEmptyValuesClearNothing) {
    receive("500*42");
    receive("0*NAME");
    receive("37*1.5*2");  // a value may itself hold "*"
    EXPECT_EQ(child->StringGrid1->Cell(500 % 8, 500 / 8), "42");
    EXPECT_EQ(cell(0), "NAME");
    EXPECT_EQ(cell(37), "1.5*2");
    receive("500*");
    EXPECT_EQ(cell(500), "42");
}

TEST_F(PluginIntake, TheDataTableGrowsToTheRowOfTheIndex) {
    EXPECT_EQ(child->StringGrid1->RowCount(), 15);
    receive("119*x");  // row 14: no growth
    EXPECT_EQ(child->StringGrid1->RowCount(), 15);
    receive("2176*65535");  // the last word of the macro entry table
    EXPECT_EQ(child->StringGrid1->RowCount(), 273);
}

// Lines the intake refuses: neither stored nor queued, the image keeps its size.
TEST_F(PluginIntake, RefusedLines) {
    const struct {
        const char* line;
    } cases[] = {{"no star"}, {"abc*1"}, {"*5"}, {"-2*x"}, {"-800*x"}, {"6177*x"}, {"99999999*x"}};
    for (const auto& c : cases) {
        const int rows = child->StringGrid1->RowCount();
        const int queued = child->ReplyQueue->Count();
        receive(c.line);
        EXPECT_EQ(child->StringGrid1->RowCount(), rows) << c.line;
        EXPECT_EQ(child->ReplyQueue->Count(), queued) << c.line;
    }
    EXPECT_EQ(cell(6177), "");
    receive("6176*7");  // the highest index the window reads is kept
    EXPECT_EQ(cell(6176), "7");
    EXPECT_EQ(child->StringGrid1->RowCount(), 773);
}

TEST_F(PluginIntake, ModelTextSetsDisplayDigitsAndCaption) {
    const struct {
        const char* model;
        const char* version;
        int digits;
    } cases[] = {{"DP5-CEDARB", "V2.10", 5}, {"DP6-CEDAR", "V1.05", 6}, {"CEDAR", "X", 6}, {"55", "", 5}};
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        child->DisplayDigits = 0;
        receive(QStringLiteral("185*") + c.model);
        EXPECT_EQ(child->DisplayDigits, 0) << "the model text alone only stores";
        EXPECT_EQ(child->Caption(), "Loading data...");
        receive(QStringLiteral("186*") + c.version);
        const QString caption = QString(c.model) + "  " + c.version;
        EXPECT_EQ(child->DisplayDigits, c.digits) << c.model;
        EXPECT_EQ(child->Caption(), caption);
        EXPECT_EQ(child->Label473->Caption(), caption);
        EXPECT_EQ(child->Label708->Caption(), caption);
    }
}

TEST_F(PluginIntake, MeterAddress) {
    const struct {
        const char* value;
        const char* address;
    } cases[] = {{"", "0"}, {"abc", "0"}, {"007", "7"}, {"12", "12"}, {"0", "0"}, {"1a2", "12"}};
    for (const auto& c : cases) {
        receive(QStringLiteral("182*") + c.value);
        EXPECT_EQ(child->MeterAddress, c.address) << c.value;
        EXPECT_EQ(child->SerialAddressLabel->Caption(), c.address);
        EXPECT_EQ(child->Label590->Caption(), c.address);
    }
}

// Register 160: the macro option and its state shape the window, and a running macro has
// its entry table read.
TEST_F(PluginIntake, OptionFlags) {
    const struct {
        const char* value;
        bool fitted, disabled;
        const char* status;  // Label470
        int reads;           // SR2049 .. SR2145 sent
        const char* baud0;
        const char* baud7;
    } cases[] = {
        {"0", true, false, "Macro running in Meter", 97, "600", "38400"},
        {"16", true, true, "Macro's Disabled", 0, "600", "38400"},
        {"17", false, true, "", 0, "300", "19200"},
        {"1", false, false, "", 0, "300", "19200"},
    };
    for (const auto& c : cases) {
        open(plugintest::cedarBProfile());
        receive(QStringLiteral("192*") + c.value);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(child->MacroFitted, c.fitted);
        EXPECT_EQ(child->MacrosDisabled, c.disabled);
        EXPECT_EQ(child->PageControl1->Pages(13)->TabVisible(), c.fitted);
        EXPECT_EQ(child->PageControl2->Pages(1)->TabVisible(), !c.disabled);
        EXPECT_EQ(child->Label472->Visible(), !c.disabled);
        EXPECT_EQ(child->Label470->Caption(), c.status);
        EXPECT_EQ(child->CheckBox146->Enabled(), c.fitted);
        EXPECT_EQ(child->CheckBox157->Enabled(), c.fitted);
        EXPECT_EQ(child->CheckBox150->Enabled(), !c.fitted);
        EXPECT_EQ(child->CheckBox153->Enabled(), !c.fitted);
        EXPECT_EQ(child->ComboBox93->Items().value(0), c.baud0);
        EXPECT_EQ(child->ComboBox93->Items().value(7), c.baud7);
        ASSERT_EQ(host.sent.size(), c.reads);
        if (c.reads) {
            EXPECT_EQ(host.sent.first(), "SR2049*");
            EXPECT_EQ(host.sent.last(), "SR2145*");
        }
    }
}

TEST_F(PluginIntake, LogMemorySize) {
    const struct {
        const char* value;
        int work;
        bool tables;
    } cases[] = {{"7", 28, false}, {"8", 32, true}, {"0", 0, false}, {"100", 400, true}};
    for (const auto& c : cases) {
        receive(QStringLiteral("255*") + c.value);
        EXPECT_EQ(child->WorkValue, c.work) << c.value;
        EXPECT_EQ(child->TablesTwoToFour, c.tables) << c.value;
    }
}

// The logged registers 723-726 set their source combos as they arrive, before the window
// is live; a value that is no number leaves the combo as it was.
TEST_F(PluginIntake, LogSourcesSetTheirCombos) {
    const struct {
        const char* line;
        platform::ComboBox* plugin::TChild::*combo;
        const char* shown;  // the item selected afterwards, or the text typed into the combo
    } cases[] = {
        {"755*255", &plugin::TChild::ComboBox56, "Primary Display"},
        {"756*0", &plugin::TChild::ComboBox57, "OFF"},
        {"757*6", &plugin::TChild::ComboBox58, "PID 1"},
        {"758*245", &plugin::TChild::ComboBox59, "Tare"},
        {"755*100", &plugin::TChild::ComboBox56, "Register: 100"},
        {"756*", &plugin::TChild::ComboBox57, "OFF"},
        {"757*abc", &plugin::TChild::ComboBox58, "PID 1"},
        {"758*250", &plugin::TChild::ComboBox59, "Channel 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        receive(c.line);
        const platform::ComboBox* combo = child.get()->*c.combo;
        const int item = combo->ItemIndex();
        EXPECT_EQ(item >= 0 ? combo->Items().value(item) : combo->Text(), c.shown);
    }
    EXPECT_EQ(cell(757), "abc");  // stored all the same
    EXPECT_FALSE(child->DataLoaded);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginIntake, SetpointWordsAndCodeTexts) {
    receive("212*3");     // setpoint 2 has a source
    receive("225*48");    // setpoint 1: mode bits 11 (PID)
    receive("226*16");    // setpoint 2: hysteresis
    receive("807*24");    // setpoint 1 reset type 3
    receive("812*8");     // setpoint 6 reset type 1
    receive("161*7");     // code register 129
    receive("171*42");    // 139
    receive("179*1234");  // 147
    EXPECT_FALSE(child->SetpointActive[0]);
    EXPECT_TRUE(child->SetpointActive[1]);
    EXPECT_EQ(child->SetpointControl[0], 48);
    EXPECT_EQ(child->SetpointMode[0], 3);
    EXPECT_TRUE(child->SetpointPID[0]);
    EXPECT_EQ(child->SetpointMode[1], 1);
    EXPECT_FALSE(child->SetpointPID[1]);
    EXPECT_EQ(child->SetpointReset[0], 24);
    EXPECT_EQ(child->ResetType[0], 3);
    EXPECT_EQ(child->ResetType[5], 1);
    EXPECT_EQ(child->CodeTexts[0], "007");
    EXPECT_EQ(child->CodeTexts[10], "042");
    EXPECT_EQ(child->CodeTexts[16], "1234");
    receive("795*12.5");
    receive("796*3");
    EXPECT_EQ(child->Label39->Caption(), "12.5");
    EXPECT_EQ(child->Label44->Caption(), "3");
}

// A value read as an integer that is empty or not a number leaves the member as it was;
// the line is still stored and queued.
TEST_F(PluginIntake, NonNumericIntegerValuesLeaveTheMember) {
    receive("211*5");
    receive("227*48");
    receive("255*8");
    receive("809*24");
    const struct {
        const char* line;
        int index;
    } cases[] = {{"211*", 211}, {"211*abc", 211},  {"227*", 227}, {"227*4x", 227},
                 {"255*", 255}, {"255*many", 255}, {"809*", 809}, {"809*--", 809}};
    for (const auto& c : cases) {
        const int queued = child->ReplyQueue->Count();
        receive(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(child->SetpointActive[0]);
        EXPECT_EQ(child->SetpointControl[2], 48);
        EXPECT_EQ(child->SetpointMode[2], 3);
        EXPECT_TRUE(child->SetpointPID[2]);
        EXPECT_EQ(child->WorkValue, 32);
        EXPECT_TRUE(child->TablesTwoToFour);
        EXPECT_EQ(child->SetpointReset[2], 24);
        EXPECT_EQ(child->ResetType[2], 3);
        EXPECT_EQ(child->ReplyQueue->Count(), queued + 1);
        EXPECT_EQ(child->ReplyQueue->list().last(), c.line);
    }
    EXPECT_EQ(cell(255), "many");  // a non-empty value is stored as received
}

TEST_F(PluginIntake, PagesAreLockedWhileTheHostHasABacklog) {
    const struct {
        int waiting;
        bool enabled;
    } cases[] = {{0, true}, {19, true}, {20, false}, {300, false}, {5, true}};
    for (const auto& c : cases) {
        host.queueCount = c.waiting;
        receive("40*1");
        EXPECT_EQ(child->PageControl1->Enabled(), c.enabled) << c.waiting;
    }
}

// The waiting commands go without a reply (dropped for another meter on the port, or on the
// user's word): the pages do not stay locked.
TEST_F(PluginIntake, PagesComeBackWhenTheBacklogGoesWithoutAReply) {
    host.queueCount = 300;
    receive("40*1");
    ASSERT_FALSE(child->PageControl1->Enabled());
    host.queueCount = 0;
    EXPECT_TRUE(metersim::MeterSim::waitUntil([&] { return child->PageControl1->Enabled(); }, 10000));
}

// Until the completing reply, lines only accumulate; at index 813 the whole backlog is
// dispatched oldest first, the window goes live and beeps; later lines pass one by one.
TEST_F(PluginIntake, ReadCompletesAtIndex813) {
    QStringList shown;
    for (int index : {0, 600, 192, 813, 900})
        child->dispatcher().setCase(index, [&shown, index](plugin::TChild& c, const QString& v) {
            shown << QStringLiteral("%1=%2 queued %3").arg(index).arg(v).arg(c.ReplyQueue->Count());
        });
    receive("0*A");
    receive("600*7");
    receive("192*16");
    EXPECT_EQ(child->ReplyQueue->Count(), 3);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(child->DataLoaded);

    const int beeps = platform::beepCount();
    receive("813*0");
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    EXPECT_EQ(shown, QStringList({"0=A queued 4", "600=7 queued 3", "192=16 queued 2", "813=0 queued 1"}));

    shown.clear();
    receive("900*x");
    receive("813*1");  // again: stored and dispatched, no second beep
    EXPECT_EQ(shown, QStringList({"900=x queued 1", "813=1 queued 1"}));
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(cell(813), "1");
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

TEST_F(PluginIntake, DataTableHintNamesTheRegister) {
    child->StringGrid1->setRowCount(40);
    QTableView* view = child->StringGrid1->view();
    const struct {
        int row, col;
        const char* hint;
    } cases[] = {{24, 1, "Register: 161"}, {0, 3, "Register: D"}, {3, 4, ""},
                 {0, 0, "Register: A"},    {4, 0, "Register: 0"}, {3, 1, "Register: Z"}};
    for (const auto& c : cases) {
        child->StringGrid1->setTopRow(c.row);
        child->StringGrid1->setHint("stale");
        child->StringGrid1->MouseDown(platform::MouseButton::Left, 0, view->columnViewportPosition(c.col) + 3,
                                      view->rowViewportPosition(c.row) + 3);
        EXPECT_EQ(child->StringGrid1->Hint(), c.hint) << c.row << "," << c.col;
    }
}

}  // namespace
