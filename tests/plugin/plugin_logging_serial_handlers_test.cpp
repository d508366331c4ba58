// The data logging, printing and serial port handlers on a window whose host records what
// it is sent: the commands of each change, the host's pending serial setting told right
// after the write, what a reply or a configuration file moves without writing or asking,
// two quick changes of one code register, and the controls with no item selected.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dialogs.h"
#include "plugin_fixture.h"

namespace {

// A host that records the pending serial setting among the commands, in the order told.
class RecordingHost : public plugintest::FakeHost {
  public:
    void SetPendingBaud(int baud) override {
        FakeHost::SetPendingBaud(baud);
        sent << QStringLiteral("pending baud %1").arg(baud);
    }
    void SetPendingParity(unsigned char parity) override {
        FakeHost::SetPendingParity(parity);
        sent << QStringLiteral("pending parity %1").arg(parity);
    }
};

const QString ModeQuestion = "Changing will cause program to terminate.\r\nDo you want to do this ?";

class PluginLoggingSerialHandlers : public ::testing::Test {
  protected:
    RecordingHost host;
    std::unique_ptr<plugin::TChild> child;
    platform::ScopedScriptedDialogs dialogs;

    void SetUp() override { open(true); }

    void open(bool portOpen) {
        child.reset();
        host.portOpen = portOpen;
        host.live = portOpen;
        child = std::make_unique<plugin::TChild>(plugintest::cedarBProfile(), &host);
        host.sent.clear();
    }

    void receive(const QString& line) { child->ReceiveReply(line); }

    // The window goes live and shows the meter's replies; nothing sent or asked so far counts.
    // The log memory is large enough for the logging controls to be enabled.
    void liveWith(const QStringList& replies) {
        receive("813*0");
        receive("255*8");
        for (const QString& r : replies) receive(r);
        host.sent.clear();
        dialogs->messages.clear();
    }

    int questions() { return int(dialogs->messages.size()); }
};

TEST_F(PluginLoggingSerialHandlers, EachChangeSendsExactlyItsCommands) {
    using A = platform::Answer;
    struct Row {
        const char* name;
        QStringList replies;  // what the meter showed before the change
        std::function<void(plugin::TChild&)> act;
        std::vector<A> answers;
        QStringList sent;  // commands and the host's pending setting, in order
        int questions;
    };
    const std::vector<Row> rows = {
        {"\"Even\" parity at 9600 baud",
         {"181*5"},
         [](plugin::TChild& c) { c.ComboBox94->userSelect(2); },
         {},
         {"SW149,37*", "pending baud 9600", "pending parity 2", "SR149*"},
         0},
        {"the baud rate 19200 keeps the parity shown",
         {"181*37"},
         [](plugin::TChild& c) { c.ComboBox93->userSelect(6); },
         {},
         {"SW149,38*", "pending baud 19200", "pending parity 2", "SR149*"},
         0},
        {"the first of two \"600\" writes the index of 600 baud",
         {"192*16", "181*37"},
         [](plugin::TChild& c) { c.ComboBox93->userSelect(0); },
         {},
         {"SW149,33*", "pending baud 600", "pending parity 2", "SR149*"},
         0},
        {"the second of two \"19200\" writes the index of 19200 baud",
         {"192*1", "181*37"},
         [](plugin::TChild& c) { c.ComboBox93->userSelect(7); },
         {},
         {"SW149,38*", "pending baud 19200", "pending parity 2", "SR149*"},
         0},
        {"a parity typed instead of chosen keeps the meter's parity",
         {"181*37"},
         [](plugin::TChild& c) {
             c.ComboBox94->userType("Space");
             c.ComboBox93->userSelect(6);
         },
         {},
         {"SW149,37*", "pending baud 9600", "pending parity 2", "SR149*", "SW149,38*", "pending baud 19200",
          "pending parity 2", "SR149*"},
         0},
        {"no parity item shown (the meter's parity bits are 3): nothing is sent",
         {"181*53"},
         [](plugin::TChild& c) { c.ComboBox93->userSelect(6); },
         {},
         {},
         0},
        {"\"Linear Buffer\"",
         {"169*120"},
         [](plugin::TChild& c) { c.ComboBox89->userSelect(2); },
         {},
         {"SW137,220*", "SR137*"},
         0},
        {"a code the meter sent without leading zeros keeps its digits in place",
         {"169*12"},
         [](plugin::TChild& c) { c.ComboBox89->userSelect(2); },
         {},
         {"SW137,212*", "SR137*"},
         0},
        {"a buffer combo left without an item sends nothing",
         {"169*520"},
         [](plugin::TChild& c) { c.ComboBox89->userSelect(-1); },
         {},
         {},
         0},
        {"time stamp and single line, both before any read-back",
         {"169*100"},
         [](plugin::TChild& c) {
             c.ComboBox90->userSelect(3);
             c.CheckBox69->Click();
         },
         {},
         {"SW137,130*", "SR137*", "SW137,170*", "SR137*"},
         0},
        {"buffer, stamp and trigger, all before any read-back",
         {"169*100"},
         [](plugin::TChild& c) {
             c.ComboBox89->userSelect(2);
             c.ComboBox90->userSelect(2);
             c.RadioButton6->Click();
         },
         {},
         {"SW137,200*", "SR137*", "SW137,220*", "SR137*", "SW137,225*", "SR137*"},
         0},
        {"the trigger \"F2 Button\"",
         {"169*120"},
         [](plugin::TChild& c) { c.RadioButton4->Click(); },
         {},
         {"SW137,123*", "SR137*"},
         0},
        {"\"Log &Upload\" with \"Linear Buffer\" in force",
         {"169*231"},
         [](plugin::TChild& c) { c.Button9->Click(); },
         {},
         {"SW137,031*", "SR137*", "SR727*", "SW137,231*", "SR137*"},
         0},
        {"\"Log &Upload\" with a buffer mode the list lacks restores the meter's digit",
         {"169*520"},
         [](plugin::TChild& c) { c.Button9->Click(); },
         {},
         {"SW137,020*", "SR137*", "SR727*", "SW137,520*", "SR137*"},
         0},
        {"\"Log &Reset\"",
         {},
         [](plugin::TChild& c) { c.Button11->Click(); },
         {},
         {"SW721,0*", "SW720,0*"},
         0},
        {"\"Modbus\", OK",
         {"164*010"},
         [](plugin::TChild& c) { c.RadioGroup4->userSelect(1); },
         {A::OK},
         {"SW132,011*", "SR132*"},
         1},
        {"\"Device Net\", OK, on a code sent without leading zeros",
         {"164*10"},
         [](plugin::TChild& c) { c.RadioGroup4->userSelect(5); },
         {A::OK},
         {"SW132,015*", "SR132*"},
         1},
        {"\"Modbus\", Cancel",
         {"164*010"},
         [](plugin::TChild& c) { c.RadioGroup4->userSelect(1); },
         {A::Cancel},
         {"SW132,010*", "SR132*"},
         1},
        {"back to \"ASCII\" from \"Print\"",
         {"164*013"},
         [](plugin::TChild& c) { c.RadioGroup4->userSelect(0); },
         {},
         {"SW132,010*", "SR132*"},
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open(true);
        liveWith(row.replies);
        for (A a : row.answers) dialogs->answers.push_back(a);
        row.act(*child);
        EXPECT_EQ(host.sent, row.sent);
        ASSERT_EQ(questions(), row.questions);
        for (const auto& m : dialogs->messages) {
            EXPECT_EQ(m.text, ModeQuestion);
            EXPECT_EQ(m.kind, platform::MsgKind::Warning);
            EXPECT_EQ(m.buttons, platform::Buttons::OKCancel);
        }
    }
}

// The dispatcher moves the serial mode group and the trigger buttons from the meter's code:
// their handlers ask nothing, write nothing and leave the cached code as the meter sent it.
TEST_F(PluginLoggingSerialHandlers, ARepliedCodeMovesTheControlsWithoutWritingOrAsking) {
    liveWith({});
    receive("164*015");
    EXPECT_EQ(child->RadioGroup4->ItemIndex(), 5);
    receive("169*122");
    EXPECT_TRUE(child->RadioButton3->Checked());
    // A trigger digit that names no button shows "No External Trigger"; the code stays.
    receive("169*127");
    EXPECT_TRUE(child->RadioButton1->Checked());
    EXPECT_EQ(questions(), 0);
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
    EXPECT_EQ(child->CodeTexts[132 - 129], "015");
    EXPECT_EQ(child->CodeTexts[137 - 129], "127");

    // The next change by a person keeps the meter's other digits.
    child->ComboBox89->userSelect(2);
    EXPECT_EQ(host.sent, QStringList({"SW137,227*", "SR137*"}));
}

// A configuration file fed in with no port open: the mode group shows the file's mode without
// the question; afterwards a person's change is answered from the register image.
TEST_F(PluginLoggingSerialHandlers, AConfigurationFileShowsTheSerialModeWithoutAsking) {
    open(false);
    for (const char* line : {"164*013", "169*122", "181*37", "813*0"}) receive(line);
    EXPECT_EQ(child->RadioGroup4->ItemIndex(), 3);
    EXPECT_TRUE(child->RadioButton3->Checked());
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(child->imageCell(164), "013");
    EXPECT_EQ(child->imageCell(169), "122");

    child->RadioGroup4->userSelect(0);
    EXPECT_EQ(questions(), 0);
    EXPECT_EQ(child->imageCell(164), "010");
    EXPECT_EQ(child->RadioGroup4->ItemIndex(), 0);
    EXPECT_EQ(child->Label686->Caption(), "010");
}

// Offline the new serial setting goes into the register image only: the host's link, which
// talks to no meter, is not told to change.
TEST_F(PluginLoggingSerialHandlers, AnOfflineSerialChangeLeavesTheHostsLinkAlone) {
    open(false);
    for (const char* line : {"181*37", "813*0"}) receive(line);
    child->ComboBox93->userSelect(6);
    EXPECT_EQ(child->imageCell(181), "38");
    EXPECT_EQ(child->ComboBox93->Text(), "19200");
    EXPECT_EQ(host.pendingBaud, -1);
    EXPECT_EQ(host.pendingParity, -1);
    EXPECT_TRUE(host.sent.isEmpty());
}

// "Log No. 3" and "Log No. 4" follow the time stamp and the registers before them.
TEST_F(PluginLoggingSerialHandlers, LogNoThreeAndFourAreEnabledOnlyWithoutATimeStamp) {
    struct Row {
        const char* sources;  // codes of registers 723-726
        int stamp;
        bool single;
        bool log3, log4;
    };
    const Row rows[] = {
        {"255 253 249 0", 3, true, false, false},  {"255 253 249 0", 0, false, true, true},
        {"255 253 0 0", 0, false, true, false},    {"255 0 249 0", 0, false, false, false},
        {"255 253 249 0", 1, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.sources << " stamp " << row.stamp);
        open(true);
        const QStringList codes = QString(row.sources).split(' ');
        QStringList replies = {"169*100"};
        for (int i = 0; i < 4; ++i) replies << QStringLiteral("%1*%2").arg(755 + i).arg(codes[i]);
        liveWith(replies);
        if (row.single) child->CheckBox69->Click();
        child->ComboBox90->userSelect(row.stamp);
        EXPECT_EQ(child->ComboBox58->Enabled(), row.log3);
        EXPECT_EQ(child->ComboBox59->Enabled(), row.log4);
        EXPECT_EQ(host.sent.last(), "SR137*");
        EXPECT_EQ(host.sent.at(host.sent.size() - 2),
                  QStringLiteral("SW137,1%1").arg(row.stamp + (row.single ? 4 : 0)) + "0*");
    }
}

// Each "Print" and "Log" box of the logging page sets the Setpoints page's box of its setpoint.
TEST_F(PluginLoggingSerialHandlers, TheTriggerGridSetsTheSetpointPageBoxes) {
    liveWith({});
    const std::pair<const char*, const char*> pairs[] = {
        {"CheckBox86", "CheckBox44"}, {"CheckBox85", "CheckBox45"}, {"CheckBox84", "CheckBox46"},
        {"CheckBox89", "CheckBox47"}, {"CheckBox88", "CheckBox48"}, {"CheckBox87", "CheckBox49"},
        {"CheckBox72", "CheckBox50"}, {"CheckBox80", "CheckBox51"}, {"CheckBox81", "CheckBox52"},
        {"CheckBox75", "CheckBox53"}, {"CheckBox78", "CheckBox54"}, {"CheckBox82", "CheckBox55"},
    };
    for (const auto& [page10, setpoints] : pairs) {
        SCOPED_TRACE(page10);
        auto* box = dynamic_cast<platform::CheckBox*>(child->FindComponent(page10));
        auto* mirror = dynamic_cast<platform::CheckBox*>(child->FindComponent(setpoints));
        ASSERT_TRUE(box && mirror);
        box->Click();
        EXPECT_TRUE(mirror->Checked());
        box->Click();
        EXPECT_FALSE(mirror->Checked());
    }
}

// The log memo fills its page, 10 pixels short of the right and 20 of the bottom.
TEST_F(PluginLoggingSerialHandlers, TheLogMemoFillsItsPage) {
    platform::TabSheet* page = child->TabSheet10;
    ASSERT_TRUE(page->OnResize);
    page->OnResize(page);
    EXPECT_EQ(child->Memo2->Width(), page->Width() - child->Memo2->Left() - 10);
    EXPECT_EQ(child->Memo2->Height(), page->Height() - child->Memo2->Top() - 20);
}

}  // namespace
