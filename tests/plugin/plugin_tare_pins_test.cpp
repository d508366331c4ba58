// The tare groups of the input pages, the pin groups of the "Digital Inputs" page and the
// program button combos: what a click or a choice writes to registers 129 and 138, and what
// the window shows once the meter's values are read back. End to end through the program
// window and the simulated meter, then on a window whose host records what it sends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "end_to_end_fixture.h"
#include "plugin_fixture.h"

namespace {

using plugintest::Shown;

using plugintest::Shows;
using plugintest::Step;

using PluginTarePinsEndToEnd = plugintest::EndToEndTest;

// The map: register 129 "102" (no function, input Channel 2); register 138 "165" (Test Pin
// item 1, Hold Pin "Set Tare", Lock Pin "Clear Tare").
TEST_F(PluginTarePinsEndToEnd, ClicksAndChoicesWriteTheirCodesAndShowTheReadBack) {
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    const Step steps[] = {
        {"check the Channel 3 Program Button",
         [](plugin::TChild& c) { c.CheckBox74->Click(); },
         {"SW129,013*", "SR129*"},
         {{"Label539", Shown::Caption, "013"},
          {"CheckBox74", Shown::Checked, "1"},
          {"ComboBox103", Shown::Text, "Tare"},
          {"ComboBox104", Shown::Text, "Channel 3"},
          {"Label441", Shown::Visible, "1"},
          {"CheckBox76", Shown::Checked, "1"},
          {"CheckBox167", Shown::Visible, "1"},
          {"CheckBox167", Shown::Checked, "0"},
          {"CheckBox168", Shown::Checked, "1"},
          {"Label439", Shown::Visible, "0"}}},
        {"uncheck it: no program button is left checked",
         [](plugin::TChild& c) { c.CheckBox74->Click(); },
         // The Hold Pin box it unchecks chooses "Display Hold", which the meter gets at once.
         {"SW138,105*", "SR138*", "SW129,000*", "SR129*"},
         {{"CheckBox74", Shown::Checked, "0"},
          {"ComboBox103", Shown::Text, "No Function"},
          {"ComboBox104", Shown::Text, "Result"},
          {"Label441", Shown::Visible, "0"},
          {"CheckBox168", Shown::Visible, "0"},
          {"Label707", Shown::Caption, "105"},
          {"RadioGroup1", Shown::Item, "0"}}},
        {"choose \"Set Tare\" for the Hold Pin again: the pins are written",
         [](plugin::TChild& c) { c.RadioGroup1->userSelect(6); },
         {"SW138,165*", "SR138*"},
         {{"Label707", Shown::Caption, "165"},
          {"RadioGroup3", Shown::Item, "1"},
          {"RadioGroup1", Shown::Item, "6"},
          {"RadioGroup2", Shown::Item, "5"}}},
        {"choose \"Channel 2\" on the Output page",
         [](plugin::TChild& c) { c.ComboBox104->userSelect(2); },
         {"SW129,002*", "SR129*"},
         {{"ComboBox104", Shown::Text, "Channel 2"}, {"ComboBox103", Shown::Text, "No Function"}}},
        {"choose \"Single Point Calibration\" for it",
         [](plugin::TChild& c) { c.ComboBox103->userSelect(2); },
         {"SW129,022*", "SR129*"},
         {{"Label539", Shown::Caption, "022"},
          {"ComboBox103", Shown::Text, "Single Point Calibration"},
          {"ComboBox104", Shown::Text, "Channel 2"},
          {"CheckBox71", Shown::Checked, "0"}}},
        {"check the Result's Program Button",
         [](plugin::TChild& c) { c.CheckBox68->Click(); },
         {"SW129,010*", "SR129*"},
         {{"CheckBox68", Shown::Checked, "1"},
          {"CheckBox70", Shown::Checked, "1"},
          {"Label436", Shown::Visible, "1"},
          {"ComboBox103", Shown::Text, "Tare"},
          {"ComboBox104", Shown::Text, "Result"}}},
        {"check Channel 1's \"Set Tare from:\" Hold Pin box",
         [](plugin::TChild& c) { c.CheckBox6->Click(); },
         {"SW129,000*", "SR129*", "SW129,011*", "SR129*"},
         {{"CheckBox68", Shown::Checked, "0"},
          {"CheckBox70", Shown::Checked, "0"},
          {"Label436", Shown::Visible, "0"},
          {"CheckBox1", Shown::Checked, "1"},
          {"CheckBox6", Shown::Checked, "1"},
          {"Label438", Shown::Visible, "1"},
          {"CheckBox73", Shown::Checked, "0"},
          {"RadioGroup1", Shown::Item, "6"},
          {"ComboBox104", Shown::Text, "Channel 1"}}},
        {"uncheck Channel 1's \"Clear Tare from:\" Lock Pin box",
         [](plugin::TChild& c) { c.CheckBox164->Click(); },
         {"SW138,160*", "SR138*"},
         {{"CheckBox164", Shown::Checked, "0"},
          {"Label707", Shown::Caption, "160"},
          {"RadioGroup2", Shown::Item, "0"}}},
        {"choose \"Display Test\" for the Test Pin",
         [](plugin::TChild& c) { c.RadioGroup3->userSelect(0); },
         {"SW138,60*", "SR138*"},
         {{"Label707", Shown::Caption, "060"},
          {"RadioGroup3", Shown::Item, "0"},
          {"RadioGroup1", Shown::Item, "6"},
          {"RadioGroup2", Shown::Item, "0"},
          {"CheckBox6", Shown::Checked, "1"},
          {"CheckBox164", Shown::Checked, "0"}}},
    };
    for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_EQ(sim.registerValue(129), "011");
    EXPECT_EQ(sim.registerValue(138), "60");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// The window on a host that records what it sends and answers nothing: a write's read-back
// arrives when the test hands it in.
class PluginTarePins : public plugintest::ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
    }
    QStringList sent() {
        QStringList out = host.sent;
        host.sent.clear();
        return out;
    }
};

// A reply that moves the program buttons, and with them the pin boxes of the tare groups,
// writes nothing and leaves the pin groups at the meter's functions.
TEST_F(PluginTarePins, RepliesMovingTheTareBoxesWriteNothingAndKeepThePinFunctions) {
    const struct {
        const char* pins;  // register 138
        const char* codes[4];
        int hold;
        int lock;
    } cases[] = {
        {"065", {"011", "000", "013", "023"}, 6, 5},
        {"055", {"010", "000", "014", "011"}, 5, 5},
        {"160", {"012", "000", "012", "042"}, 6, 0},
        {"050", {"013", "010", "000", "013"}, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pins);
        receive(QStringLiteral("170*%1").arg(c.pins));
        for (const char* code : c.codes) {
            receive(QStringLiteral("161*%1").arg(code));
            EXPECT_EQ(sent(), QStringList()) << code;
            EXPECT_EQ(child->RadioGroup1->ItemIndex(), c.hold) << code;
            EXPECT_EQ(child->RadioGroup2->ItemIndex(), c.lock) << code;
            EXPECT_EQ(child->CodeTexts[0], code);
        }
    }
    // The meter's hold function is still the one a pin group click writes.
    receive("170*065");
    receive("161*011");
    receive("161*000");
    ASSERT_FALSE(child->CheckBox6->Checked());
    child->RadioGroup3->userSelect(1);
    EXPECT_EQ(sent(), QStringList({"SW138,165*", "SR138*"}));
}

// A "Clear Tare from:" box that a reply unchecks leaves the pin group as the user chose it.
TEST_F(PluginTarePins, ClearTareBoxMovedByAReplyLeavesThePinGroupAlone) {
    receive("170*055");
    receive("161*011");
    ASSERT_TRUE(child->CheckBox163->Checked());
    ASSERT_TRUE(child->CheckBox164->Checked());
    child->RadioGroup1->userSelect(2);  // written; its read-back is still to come
    child->RadioGroup2->userSelect(3);
    EXPECT_EQ(sent(), QStringList({"SW138,25*", "SR138*", "SW138,23*", "SR138*"}));
    receive("161*011");
    EXPECT_FALSE(child->CheckBox163->Checked());
    EXPECT_FALSE(child->CheckBox164->Checked());
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(child->RadioGroup2->ItemIndex(), 3);
    EXPECT_EQ(sent(), QStringList());
}

// Changes made one after the other before their read-backs arrive each start from the code
// the change before wrote; the code is the padded one, also when the meter sent fewer digits.
TEST_F(PluginTarePins, QuickChangesBeforeTheReadBackKeepEachOther) {
    const struct {
        const char* does;
        const char* reply;  // the meter's code shown first (index*value), or null
        std::function<void(plugin::TChild&)> act;
        QStringList commands;
        const char* cached;
    } steps[] = {
        {"Channel 3 tares on demand",
         "161*102",
         [](plugin::TChild& c) { c.CheckBox74->Click(); },
         {"SW129,013*", "SR129*"},
         "013"},
        {"then its input becomes Channel 1: the tare stays",
         nullptr,
         [](plugin::TChild& c) { c.ComboBox104->userSelect(1); },
         {"SW129,011*", "SR129*"},
         "011"},
        {"then the function becomes Input Compensation",
         nullptr,
         [](plugin::TChild& c) { c.ComboBox103->userSelect(4); },
         {"SW129,041*", "SR129*"},
         "041"},
        {"a code of two digits is the padded code",
         "161*13",
         [](plugin::TChild& c) { c.ComboBox104->userSelect(4); },
         {"SW129,014*", "SR129*"},
         "014"},
        {"the hold pin changes on a test digit beyond the list",
         "170*765",
         [](plugin::TChild& c) { c.RadioGroup1->userSelect(2); },
         {"SW138,725*", "SR138*"},
         "725"},
        {"then the lock pin",
         nullptr,
         [](plugin::TChild& c) { c.RadioGroup2->userSelect(1); },
         {"SW138,721*", "SR138*"},
         "721"},
        {"pins of two digits",
         "170*65",
         [](plugin::TChild& c) { c.RadioGroup2->userSelect(2); },
         {"SW138,62*", "SR138*"},
         "062"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.does);
        if (s.reply) receive(s.reply);
        sent();
        s.act(*child);
        EXPECT_EQ(sent(), s.commands);
        const int reg = s.commands.first().mid(2, 3).toInt();
        EXPECT_EQ(child->CodeTexts[size_t(reg - 129)], s.cached);
    }
}

// A combo or pin group with no item selected never puts "-1" into a command: the meter's
// digit is used, and with no digit known nothing is sent.
TEST_F(PluginTarePins, NoCommandFromAnUnselectedItem) {
    // Nothing read yet: no code is known.
    ASSERT_EQ(child->ComboBox103->ItemIndex(), -1);
    child->ComboBox104->userSelect(1);
    child->RadioGroup1->userSelect(2);
    EXPECT_EQ(sent(), QStringList());

    // The changed combo itself without an item.
    receive("161*012");
    sent();
    child->ComboBox103->userSelect(-1);
    child->ComboBox104->userSelect(-1);
    EXPECT_EQ(sent(), QStringList());

    // A function digit beyond the list shows no item: the meter's digit is kept.
    receive("161*072");
    ASSERT_EQ(child->ComboBox103->ItemIndex(), -1);
    child->ComboBox104->userSelect(3);
    EXPECT_EQ(sent(), QStringList({"SW129,073*", "SR129*"}));

    // A pin digit beyond its group's list: the meter's digit is kept.
    receive("170*197");
    ASSERT_EQ(child->RadioGroup2->ItemIndex(), 7);
    ASSERT_EQ(child->RadioGroup1->ItemIndex(), -1);
    child->RadioGroup3->userSelect(2);
    EXPECT_EQ(sent(), QStringList({"SW138,297*", "SR138*"}));
}

// Unchecking a program button while another one is still checked sends nothing; checking
// one writes its input, before the read completes too (the form binds these boxes).
TEST_F(PluginTarePins, ProgramButtonsWriteTheirInput) {
    open(plugintest::cedarBProfile());
    child->CheckBox77->Click();
    EXPECT_EQ(sent(), QStringList({"SW129,014*", "SR129*"}));
    completeRead();
    receive("161*010");
    sent();
    child->CheckBox1->Click();
    EXPECT_EQ(sent(), QStringList({"SW129,011*", "SR129*"}));
    child->CheckBox1->Click();
    EXPECT_EQ(sent(), QStringList()) << "the Result's box is still checked";
    child->CheckBox68->Click();
    EXPECT_EQ(sent(), QStringList({"SW129,000*", "SR129*"}));
    EXPECT_FALSE(child->Label436->Visible());
}

// A pin function chosen through a tare box is written as soon as the pin group shows it, as a
// click on the group writes it; a box that leaves the group's function as it was writes
// nothing, and a reply of register 138 moves the groups without a write.
TEST_F(PluginTarePins, PinFunctionsChosenThroughTheTareBoxesAreWrittenAtOnce) {
    receive("170*000");
    receive("161*012");
    sent();
    child->CheckBox73->Click();  // Channel 2 "Set Tare from:" Hold Pin
    EXPECT_EQ(sent(), QStringList({"SW138,60*", "SR138*"}));
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 6);
    child->CheckBox166->Click();  // Channel 2 "Clear Tare from:" Lock Pin
    EXPECT_EQ(sent(), QStringList({"SW138,65*", "SR138*"}));
    EXPECT_EQ(child->RadioGroup2->ItemIndex(), 5);
    child->CheckBox73->Click();
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(sent(), QStringList({"SW138,5*", "SR138*"}));
    child->CheckBox73->Click();
    EXPECT_EQ(sent(), QStringList({"SW138,65*", "SR138*"}));
    child->CheckBox166->setChecked(true);  // already checked: no click, nothing written
    EXPECT_EQ(sent(), QStringList());
    receive("170*165");
    EXPECT_EQ(sent(), QStringList());
    child->RadioGroup3->userSelect(1);
    EXPECT_EQ(sent(), QStringList());  // already at item 1: no click
    child->RadioGroup3->userSelect(3);
    EXPECT_EQ(sent(), QStringList({"SW138,365*", "SR138*"}));
}

}  // namespace
