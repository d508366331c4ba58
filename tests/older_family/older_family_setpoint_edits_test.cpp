// Alder and Birch end to end on the "Setpoints" page: the real program window reads the
// simulated meter, a user changes a setpoint's reset value, trigger or band, and the meter's
// read-back shows what the user chose:
//  - a click on a setpoint's trigger box ("Make") writes the reset word with the reset value
//    the meter holds, and leaves the "Reset Value" combo on the choice it shows, "Register: "
//    included (an item that writes nothing), until the meter's reset value changes or the
//    meter is read again;
//  - a band whose setpoint's source is shown in octal takes octal digits: the meter gets the
//    number they spell, and the label then shows the digits typed.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "plugin/older_family/older_child.h"
#include "tests/plugin/end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

struct Deliverable {
    const char* name;
    const char* map;
};

void PrintTo(const Deliverable& d, std::ostream* os) {
    *os << d.name;
}

const Deliverable kDeliverables[] = {{"Alder", "tests/support/maps/alder.map"},
                                     {"Birch", "tests/support/maps/birch.map"}};

constexpr int kSetpointsPage = 7;

// Commands as one text, for the failure messages.
std::string joined(const QList<QByteArray>& commands) {
    return commands.join(' ').toStdString();
}

class OlderFamilySetpointEdits : public plugintest::EndToEndTest,
                                 public ::testing::WithParamInterface<Deliverable> {
  protected:
    OlderFamilySetpointEdits() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }
    older_family::TChild* window() const { return static_cast<older_family::TChild*>(childForm()); }

    // Upload (a first one connects), every command answered, the "Setpoints" page shown.
    void upload() {
        if (!frame->PortOpen()) {
            ASSERT_NO_FATAL_FAILURE(connect());
        }
        const int before = sim.commandCount();
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_TRUE(waitFor(
            [&] { return sim.commandCount() >= before + 926 && frame->SendQueueCount() == 0; }, 60000));
        ASSERT_NO_FATAL_FAILURE(settle());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(window()->DataLoaded);
        window()->PageControl1->userSelect(kSetpointsPage);
        metersim::MeterSim::pump(20);
    }
    // The commands the meter receives for a user's action once everything is answered.
    QList<QByteArray> commandsFor(const std::function<void()>& act) {
        sim.clearTraffic();
        act();
        settle();
        return testsupport::windowCommands(sim.commands());
    }
    // A double click on a value label, the text typed key by key over the value (or pasted),
    // then Enter.
    void edit(platform::Label* label, const QString& text, bool paste) {
        label->DblClick();
        platform::Edit* editor = window()->Edit7;
        ASSERT_TRUE(editor->Visible()) << label->Name().toStdString() << " opened no editor";
        if (paste) {
            editor->setText(text);
        } else {
            editor->SelectAll();
            editor->typeText(text);
        }
        editor->typeKey(platform::Key::Return, '\r');
    }
};

// Setpoints 1 and 3 (setpoint 1's constant label is the one the reset value was worked out
// from, setpoint 3's is taken afresh from the register image).
TEST_P(OlderFamilySetpointEdits, ATriggerClickLeavesTheResetValueChoiceAndTheMetersResetValue) {
    ASSERT_NO_FATAL_FAILURE(upload());
    older_family::TChild* w = window();
    const struct {
        int k;  // setpoint - 1
        platform::ComboBox* resetValue;
        platform::CheckBox* make;
    } setpoints[] = {{0, w->ComboBox80, w->CheckBox32}, {2, w->ComboBox82, w->CheckBox34}};
    constexpr int PID2 = 15;
    for (const auto& s : setpoints) {
        SCOPED_TRACE(s.resetValue->Name().toStdString());
        const int constantReg = 115 + s.k, wordReg = 164 + s.k;
        const int registerItem = s.resetValue->ItemCount() - 1;
        ASSERT_EQ(s.resetValue->Items().value(registerItem), "Register: ");
        // The meter resets the setpoint from "PID 2": its code in the constant, type 3.
        commandsFor([&] { s.resetValue->userSelect(PID2); });
        ASSERT_EQ(sim.registerValue(constantReg), "51");
        const int held = sim.registerValue(wordReg).toInt();
        ASSERT_EQ(held & 0x60, 0x60);
        ASSERT_EQ(s.resetValue->ItemIndex(), PID2);
        // "Register: " writes nothing.
        EXPECT_TRUE(commandsFor([&] { s.resetValue->userSelect(registerItem); }).isEmpty());
        // "Make" on, then off: only bit 3 of the word changes, and the combo keeps its choice.
        for (const bool on : {true, false}) {
            const int word = on ? held | 0x08 : held & ~0x08;
            EXPECT_EQ(joined(commandsFor([&] { s.make->Click(); })),
                      joined({"SW" + QByteArray::number(wordReg) + "," + QByteArray::number(word) + "*",
                              "SR" + QByteArray::number(wordReg) + "*"}));
            EXPECT_EQ(sim.registerValue(wordReg), QString::number(word));
            EXPECT_EQ(sim.registerValue(constantReg), "51");
            EXPECT_EQ(s.make->Checked(), on);
            EXPECT_EQ(s.resetValue->ItemIndex(), registerItem)
                << "\"Make\" " << (on ? "ticked" : "cleared") << " moved the reset value to \""
                << s.resetValue->Text().toStdString() << "\"";
        }
        // A reset value the meter takes is shown: "Constant".
        commandsFor([&] { s.resetValue->userSelect(0); });
        EXPECT_EQ(sim.registerValue(wordReg).toInt() & 0x60, 0);
        EXPECT_EQ(s.resetValue->ItemIndex(), 0);
    }
    // A new read shows the meter's reset value, not a choice the meter never took.
    commandsFor([&] { w->ComboBox80->userSelect(PID2); });
    commandsFor([&] { w->ComboBox80->userSelect(w->ComboBox80->ItemCount() - 1); });
    ASSERT_NO_FATAL_FAILURE(upload());
    EXPECT_EQ(window()->ComboBox80->ItemIndex(), PID2);
}

// Setpoint 1 takes the display, setpoint 2 channel 2, both shown in octal; setpoint 3 takes
// channel 1, shown without a decimal point.
TEST_P(OlderFamilySetpointEdits, ABandShownInOctalIsWrittenAsTheNumberItsDigitsSpell) {
    sim.setRegister(179, "255");
    sim.setRegister(180, "252");
    sim.setRegister(181, "253");
    sim.setRegister(199, "070");
    sim.setRegister(201, "070");
    sim.setRegister(200, "000");
    sim.setRegister(65, "10");
    sim.setRegister(66, "20");
    sim.setRegister(67, "30");
    ASSERT_NO_FATAL_FAILURE(upload());
    older_family::TChild* w = window();
    EXPECT_EQ(w->Label191->Caption(), "012");
    EXPECT_EQ(w->Label192->Caption(), "024");
    EXPECT_EQ(w->Label193->Caption(), "30");
    const struct {
        platform::Label* label;
        int reg;
        const char* typed;
        bool paste;
        const char* written;  // null: nothing is written
        const char* held;     // what the meter holds after
        const char* shown;    // what the label shows after
    } cases[] = {
        {w->Label191, 65, "017", false, "15", "15", "017"},
        {w->Label191, 65, "12", false, "10", "10", "012"},
        // "8" and "9" are no octal digits: the keys are refused.
        {w->Label191, 65, "0189", false, "1", "1", "01"},
        {w->Label191, 65, "0177777", false, "65535", "65535", "0177777"},
        // Beyond the word: its largest value.
        {w->Label191, 65, "0200000", false, "65535", "65535", "0177777"},
        {w->Label191, 65, "0100", false, "64", "64", "0100"},
        // A pasted text with a digit that is not octal names no number: nothing is written.
        {w->Label191, 65, "019", true, nullptr, "64", "0100"},
        {w->Label192, 66, "0100", false, "64", "64", "0100"},
        {w->Label192, 66, "0777", false, "511", "511", "0777"},
        // A band shown in decimal takes decimal digits, as before.
        {w->Label193, 67, "17", false, "17", "17", "17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->Name().toStdString() + " " + (c.paste ? "pasted " : "typed ") + c.typed);
        const QList<QByteArray> sent =
            commandsFor([&] { edit(c.label, QString::fromLatin1(c.typed), c.paste); });
        const QByteArray reg = QByteArray::number(c.reg);
        const QList<QByteArray> expected =
            c.written ? QList<QByteArray>{"SW" + reg + "," + c.written + "*", "SR" + reg + "*"}
                      : QList<QByteArray>{};
        EXPECT_EQ(joined(sent), joined(expected));
        EXPECT_EQ(sim.registerValue(c.reg).toStdString(), c.held);
        EXPECT_EQ(c.label->Caption().toStdString(), c.shown);
        EXPECT_FALSE(w->Edit7->Visible());
    }
}

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilySetpointEdits, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<Deliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
