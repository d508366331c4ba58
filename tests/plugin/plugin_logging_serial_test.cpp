// The "Data Logging && Printing" page and the "Serial Port" group end to end: the real program
// window with the CedarB module and the simulated meter. A person changes a control; the
// meter receives exactly the writes and reads of that change, and the window shows what the
// meter reads back. A change of the meter's baud rate or parity moves the meter to the new
// setting at once, and the program follows it: the next commands reach the meter and are
// answered at the new setting.
#include <gtest/gtest.h>

#include <QList>
#include <functional>
#include <vector>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using metersim::LineParity;

// Like the meter, the simulator takes a new serial setting once it has answered the write of
// register 149: from then on it answers only at that baud rate and parity.
class PluginLoggingSerial : public plugintest::EndToEndTest {
  protected:
    // Waits until the meter has received at least `commands` commands and the program has
    // nothing more to send, then lets the replies settle.
    void settle(int commands) {
        ASSERT_TRUE(
            waitFor([&] { return sim.commandCount() >= commands && frame->SendQueueCount() == 0; }, 10000));
        metersim::MeterSim::pump(100);
    }
};

TEST_F(PluginLoggingSerial, EachChangeWritesItsRegisterAndTheWindowShowsTheMetersReadBack) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild& c = *child();
    // The meter's logging code is 120: "Cyclic Buffer", day-month-year stamp, no trigger; the
    // serial mode (digit 3 of register 132 = 010) is ASCII.
    ASSERT_EQ(c.CodeTexts[137 - 129], "120");
    ASSERT_EQ(c.RadioGroup4->ItemIndex(), 0);

    // The "Print" box of setpoint 4 stands for the Setpoints page's box, whose own handler
    // writes the setpoint's reset word (register 778, bit 7) where it is part of the window.
    const QList<QByteArray> printBoxWrites =
        c.hasEditHandler("SPPrintClick") ? QList<QByteArray>{"SW778,128*", "SR778*"} : QList<QByteArray>{};
    const auto checked = [](bool on) { return on ? "checked" : "unchecked"; };

    struct Row {
        const char* action;
        std::function<void()> act;
        std::vector<platform::Answer> answers;  // to the questions asked
        int questions;                          // question boxes shown
        QList<QByteArray> commands;             // as the meter receives them
        std::function<QString()> shown;         // what the window shows afterwards
        QString expected;
    };
    const std::vector<Row> rows = {
        {"choose the buffer \"Linear Buffer\"",
         [&] { c.ComboBox89->userSelect(2); },
         {},
         0,
         {"SW137,220*", "SR137*"},
         [&] { return c.ComboBox89->Text() + " / " + c.Label705->Caption(); },
         "Linear Buffer / 220"},
        {"choose the time stamp \"Hours:Minutes:Seconds\"",
         [&] { c.ComboBox90->userSelect(3); },
         {},
         0,
         {"SW137,230*", "SR137*"},
         [&] { return c.ComboBox90->Text() + " / " + c.Label705->Caption(); },
         "Hours:Minutes:Seconds / 230"},
        {"check \"Single line per sample\"",
         [&] { c.CheckBox69->Click(); },
         {},
         0,
         {"SW137,270*", "SR137*"},
         [&] {
             return QString(checked(c.CheckBox69->Checked())) + " / " + c.Label705->Caption() +
                    " / Log No. 3 " + (c.ComboBox58->Enabled() ? "enabled" : "disabled");
         },
         "checked / 270 / Log No. 3 disabled"},
        {"choose the trigger \"F1 Button\"",
         [&] { c.RadioButton3->Click(); },
         {},
         0,
         {"SW137,272*", "SR137*"},
         [&] { return QString(checked(c.RadioButton3->Checked())) + " / " + c.Label705->Caption(); },
         "checked / 272"},
        {"check \"Print\" of setpoint 4 on the logging page",
         [&] { c.CheckBox89->Click(); },
         {},
         0,
         printBoxWrites,
         [&] { return QString("Setpoints page box ") + checked(c.CheckBox47->Checked()); },
         "Setpoints page box checked"},
        {"choose the serial mode \"Modbus\" and answer OK",
         [&] { c.RadioGroup4->userSelect(1); },
         {platform::Answer::OK},
         1,
         {"SW132,011*", "SR132*"},
         [&] {
             return c.RadioGroup4->Items().at(c.RadioGroup4->ItemIndex()) + " / " + c.Label686->Caption();
         },
         "Modbus / 011"},
        {"choose the serial mode \"Print\" and answer Cancel",
         [&] { c.RadioGroup4->userSelect(3); },
         {platform::Answer::Cancel},
         1,
         {"SW132,011*", "SR132*"},
         [&] {
             return c.RadioGroup4->Items().at(c.RadioGroup4->ItemIndex()) + " / " + c.Label686->Caption();
         },
         "Modbus / 011"},
        {"choose the serial mode \"ASCII\"",
         [&] { c.RadioGroup4->userSelect(0); },
         {},
         0,
         {"SW132,010*", "SR132*"},
         [&] {
             return c.RadioGroup4->Items().at(c.RadioGroup4->ItemIndex()) + " / " + c.Label686->Caption();
         },
         "ASCII / 010"},
        {"click \"Log &Reset\"",
         [&] { c.Button11->Click(); },
         {},
         0,
         {"SW721,0*", "SW720,0*"},
         [&] { return "meter counters " + sim.registerValue(721) + " " + sim.registerValue(720); },
         "meter counters 0 0"},
        {"click \"Log &Upload\" with \"Linear Buffer\" in force",
         [&] { c.Button9->Click(); },
         {},
         0,
         {"SW137,072*", "SR137*", "SR727*", "SW137,272*", "SR137*"},
         [&] { return c.Memo2->Lines().join(" | ") + " / " + c.ComboBox89->Text(); },
         "31/12/09 23:00:00  12345  1500 | 31/12/09 23:15:00  12401  1512 | 31/12/09 23:30:00  12456  1523 | "
         "End Of Log Data / Linear Buffer"},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        sim.clearTraffic();
        dialogs->messages.clear();
        for (platform::Answer a : row.answers) dialogs->answers.push_back(a);
        row.act();
        ASSERT_NO_FATAL_FAILURE(settle(int(row.commands.size())));
        EXPECT_EQ(testsupport::windowCommands(sim.commands()), row.commands);
        EXPECT_EQ(int(dialogs->messages.size()), row.questions);
        for (const auto& m : dialogs->messages)
            EXPECT_EQ(m.text, "Changing will cause program to terminate.\r\nDo you want to do this ?");
        EXPECT_EQ(row.shown(), row.expected);
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// The meter answers the write at the old setting and then only at the new one; the program
// switches as soon as the write is answered and gets the read-back's answer at the new
// setting, without a reply timeout. The meter's list of rates names "600" twice (the option flags report
// the macro language): the first "600" writes the index that stands for 600 baud.
TEST_F(PluginLoggingSerial, ABaudRateOrParityChangeIsFollowedByTheProgram) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild& c = *child();
    ASSERT_EQ(c.ComboBox93->Items().mid(0, 2), QStringList({"600", "600"}));
    ASSERT_EQ(c.ComboBox93->Text(), "9600");
    ASSERT_EQ(c.ComboBox94->Text(), "Even");
    ASSERT_EQ(frame->ApdComPort->baud(), 9600);

    struct Row {
        const char* action;
        std::function<void()> act;
        QByteArray write;  // the write the meter receives
        int baud;          // the setting the meter and the program take
        LineParity parity;
        QString shown;  // baud and parity shown after the read-back
    };
    const std::vector<Row> rows = {
        {"choose the baud rate 19200", [&] { c.ComboBox93->userSelect(6); }, "SW149,38*", 19200,
         LineParity::Even, "19200 Even"},
        {"choose the parity Odd", [&] { c.ComboBox94->userSelect(1); }, "SW149,22*", 19200, LineParity::Odd,
         "19200 Odd"},
        {"choose the first \"600\"", [&] { c.ComboBox93->userSelect(0); }, "SW149,17*", 600, LineParity::Odd,
         "600 Odd"},
        {"choose the parity None", [&] { c.ComboBox94->userSelect(0); }, "SW149,1*", 600, LineParity::None,
         "600 None"},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        const int oldBaud = frame->ApdComPort->baud();
        sim.clearTraffic();
        row.act();
        // The write answered at the old setting, the read-back at the new one.
        ASSERT_NO_FATAL_FAILURE(settle(2));
        // (The link's own read of the model text, which proves the answers, goes after them.)
        std::vector<metersim::Exchange> ex = sim.exchanges();
        std::erase_if(ex, [](const metersim::Exchange& e) { return e.command == "SR153*"; });
        ASSERT_EQ(ex.size(), 2u);
        EXPECT_EQ(ex[0].command, row.write);
        EXPECT_TRUE(ex[0].answered);
        EXPECT_EQ(ex[0].baud, oldBaud);
        EXPECT_EQ(ex[1].command, "SR149*");
        EXPECT_TRUE(ex[1].answered);
        EXPECT_EQ(ex[1].baud, row.baud);
        EXPECT_EQ(ex[1].parity, row.parity);
        EXPECT_EQ(sim.resyncCount(), 0);
        EXPECT_EQ(frame->ApdComPort->baud(), row.baud);
        EXPECT_EQ(int(frame->ApdComPort->parity()), int(row.parity));
        EXPECT_EQ(frame->link().pendingBaud(), 0);
        EXPECT_EQ(c.ComboBox93->Text() + " " + c.ComboBox94->Text(), row.shown);
        EXPECT_EQ(c.Label566->Caption() + " " + c.Label557->Caption(), row.shown);
    }

    // The link stays at the new setting: the next change reaches the meter and is answered
    // at once.
    sim.clearTraffic();
    c.ComboBox89->userSelect(2);
    ASSERT_NO_FATAL_FAILURE(settle(2));
    std::vector<metersim::Exchange> ex = sim.exchanges();
    std::erase_if(ex, [](const metersim::Exchange& e) { return e.command == "SR153*"; });
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_EQ(ex[0].command, "SW137,220*");
    EXPECT_EQ(ex[1].command, "SR137*");
    for (const metersim::Exchange& e : ex) {
        EXPECT_TRUE(e.answered) << e.command.constData();
        EXPECT_EQ(e.baud, 600);
        EXPECT_EQ(e.parity, LineParity::None);
    }
    EXPECT_EQ(sim.resyncCount(), 0);
    EXPECT_EQ(c.ComboBox89->Text(), "Linear Buffer");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
