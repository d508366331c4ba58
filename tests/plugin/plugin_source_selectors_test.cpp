// Source codes and the source selectors: items, typed "Register: " numbers and source codes,
// both ways, on the general, logging, setpoint and reset-constant lists.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "platform/application.h"
#include "platform/errors.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

const int GeneralCodes[20] = {0,   255, 254, 253, 252, 251, 250, 249, 248, 247,
                              246, 245, 6,   7,   8,   9,   10,  11,  50,  51};

class PluginSourceSelectors : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
        showAllSourcesOff();
        host.sent.clear();
    }

    // Every source combo shows a source, as after the dispatcher has shown the meter's.
    void showAllSourcesOff() {
        for (const char* name :
             {"ComboBox2",  "ComboBox92", "ComboBox60", "ComboBox86", "ComboBox9",  "ComboBox10",
              "ComboBox87", "ComboBox88", "ComboBox61", "ComboBox62", "ComboBox63", "ComboBox64",
              "ComboBox65", "ComboBox66", "ComboBox56", "ComboBox57", "ComboBox58", "ComboBox59",
              "ComboBox31", "ComboBox33", "ComboBox34", "ComboBox35", "ComboBox36", "ComboBox37"})
            child->SetSourceCombo(static_cast<platform::ComboBox*>(child->FindComponent(name)), "0");
    }

    // Types a text into an editable source combo on its page and leaves it, as a user would.
    void typeAndLeave(platform::ComboBox* combo, const QString& text) {
        showPageOf(combo);
        ASSERT_TRUE(child->setActiveControl(combo));
        combo->userType(text);
        child->SelectNext();
        ASSERT_NE(child->ActiveControl(), combo);
    }

    static QLineEdit* lineEdit(platform::ComboBox* combo) {
        return qobject_cast<QComboBox*>(combo->widget())->lineEdit();
    }
};

TEST_F(PluginSourceSelectors, ChoosingAnItemWritesItsCode) {
    for (int item = 0; item < 20; ++item) {
        host.sent.clear();
        child->ComboBox2->userSelect(item);
        EXPECT_EQ(host.sent, QStringList({QStringLiteral("SW170,%1*").arg(GeneralCodes[item]), "SR170*"}))
            << item;
    }
    host.sent.clear();
    child->ComboBox2->userSelect(20);  // "Register: " waits for the number
    EXPECT_TRUE(host.sent.isEmpty());
    child->ComboBox9->userSelect(11);
    EXPECT_EQ(host.sent, QStringList({"SW174,245*", "SR174*"})) << "Tare on analog output 1";
    // The setpoint reset destinations: item 1 reads "Display" and writes the primary display.
    host.sent.clear();
    child->ComboBox63->userSelect(1);
    EXPECT_EQ(host.sent, QStringList({"SW187,255*", "SR187*"}));
}

// The logging list has fewer items; the item's position decides the code as on the general
// list, and the same positions show the codes again.
TEST_F(PluginSourceSelectors, LoggingListUsesTheGeneralPositions) {
    const struct {
        int item;
        const char* written;
    } cases[] = {{0, "0"}, {1, "255"}, {11, "245"}, {12, "6"}, {13, "7"}, {14, "8"}};
    for (const auto& c : cases) {
        host.sent.clear();
        child->ComboBox57->userSelect(c.item);
        EXPECT_EQ(host.sent, QStringList({QStringLiteral("SW724,%1*").arg(c.written), "SR724*"})) << c.item;
        child->SetSourceCombo(child->ComboBox57, c.written);
        EXPECT_EQ(child->ComboBox57->ItemIndex(), c.item) << c.written;
    }
    // The codes whose general items lie beyond the shorter list show as register numbers.
    for (const char* code : {"9", "10", "11", "50", "51"}) {
        child->SetSourceCombo(child->ComboBox57, code);
        EXPECT_EQ(child->ComboBox57->ItemIndex(), -1) << code;
        EXPECT_EQ(child->ComboBox57->Text(), QStringLiteral("Register: %1").arg(code)) << code;
    }
}

TEST_F(PluginSourceSelectors, TypedRegisterNumbers) {
    const struct {
        const char* typed;
        const char* written;  // null: nothing is sent
    } cases[] = {
        {"Register: 7", "7"},
        {"Register: 007", "007"},
        {"Register: 255", "255"},
        {"Register: 256", "255"},
        {"Register: 300", "255"},
        {"Register: 250", "250"},
        {"Register: ", "2"},
        // A combo left empty with nothing chosen is no "Register: " choice: nothing is sent.
        {"", nullptr},
        // Nothing but digits reaches the meter: the command must not be split or mangled.
        {"Register: 1*2", nullptr},
        {"Register: 12a", nullptr},
        {"Register: -5", nullptr},
        {"Register: 1\r2", nullptr},
        {"Register:12", nullptr},
        {"Tank", nullptr},
    };
    for (const auto& c : cases) {
        host.sent.clear();
        typeAndLeave(child->ComboBox2, c.typed);
        const QStringList expected =
            c.written ? QStringList({QStringLiteral("SW170,%1*").arg(c.written), "SR170*"}) : QStringList();
        EXPECT_EQ(host.sent, expected) << qPrintable(QString(c.typed));
    }
    // A named item is written when it is chosen, not again when the combo is left.
    child->ComboBox2->userSelect(11);
    host.sent.clear();
    child->SourceExit(child->ComboBox2);
    EXPECT_TRUE(host.sent.isEmpty());
    // Choosing "Register: " and leaving it with nothing typed means register 2.
    showPageOf(child->ComboBox2);
    ASSERT_TRUE(child->setActiveControl(child->ComboBox2));
    child->ComboBox2->userSelect(20);
    child->SelectNext();
    EXPECT_EQ(host.sent, QStringList({"SW170,2*", "SR170*"}));
}

// A text that names no register is not sent, and the combo does not keep it: it shows again
// the source the meter holds. Escape drops what was typed the same way. On a display source
// (170) and a setpoint's source (179).
TEST_F(PluginSourceSelectors, RefusedTextShowsTheMetersSourceAgain) {
    const struct {
        const char* what;
        platform::ComboBox* combo;
        int reg;
    } combos[] = {{"Primary Display Source", child->ComboBox2, 170},
                  {"Setpoint 1 Source", child->ComboBox31, 179}};
    for (const auto& c : combos) {
        SCOPED_TRACE(c.what);
        receive(QStringLiteral("%1*100").arg(c.reg + 32));
        ASSERT_EQ(c.combo->Text(), "Register: 100");
        for (const char* typed : {"Register:12", "Tank", "Register: 12a"}) {
            host.sent.clear();
            typeAndLeave(c.combo, typed);
            EXPECT_TRUE(host.sent.isEmpty()) << typed;
            EXPECT_EQ(c.combo->Text(), "Register: 100") << typed;
        }
        // Escape while typing.
        showPageOf(c.combo);
        ASSERT_TRUE(child->setActiveControl(c.combo));
        c.combo->userType("Register: 12");
        c.combo->typeKey(platform::Key::Escape, 27);
        EXPECT_EQ(c.combo->Text(), "Register: 100");
        host.sent.clear();
        child->SelectNext();
        EXPECT_TRUE(host.sent.isEmpty());
    }
}

// Backspace right after the prefix does not take its blank.
TEST_F(PluginSourceSelectors, BackspaceKeepsThePrefix) {
    platform::ComboBox* combo = child->ComboBox2;
    showPageOf(combo);
    child->SetSourceCombo(combo, "60");
    ASSERT_TRUE(child->setActiveControl(combo));
    lineEdit(combo)->setCursorPosition(10);
    combo->typeKey(platform::Key::Back, '\b');
    EXPECT_EQ(combo->Text(), "Register: 60");
}

// Before the meter's sources are shown the combos are empty: tabbing through them (on the
// display page and the setpoints page) writes nothing.
TEST_F(PluginSourceSelectors, EmptyCombosWriteNothingWhenLeft) {
    open(plugintest::cedarBProfile());
    const int beeps = platform::beepCount();
    for (platform::ComboBox* combo : {child->ComboBox2, child->ComboBox31}) {
        ASSERT_EQ(combo->ItemIndex(), -1);
        ASSERT_TRUE(combo->Text().isEmpty());
        host.sent.clear();
        showPageOf(combo);
        ASSERT_TRUE(child->setActiveControl(combo));
        child->SelectNext();
        ASSERT_NE(child->ActiveControl(), combo);
        EXPECT_TRUE(host.sent.isEmpty()) << combo->Name().toStdString();
    }
    EXPECT_EQ(platform::beepCount(), beeps);
}

TEST_F(PluginSourceSelectors, OtherDeliverablesClampTypedNumbersTo244) {
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.typedRegisterClamp = 244;
    open(profile);
    completeRead();
    showAllSourcesOff();
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"Register: 250", "244"},
                 {"Register: 245", "244"},
                 {"Register: 244", "244"},
                 {"Register: 243", "243"}};
    for (const auto& c : cases) {
        host.sent.clear();
        typeAndLeave(child->ComboBox86, c.typed);
        EXPECT_EQ(host.sent, QStringList({QStringLiteral("SW173,%1*").arg(c.written), "SR173*"})) << c.typed;
    }
    host.sent.clear();
    typeAndLeave(child->ComboBox33, "Register: 250");
    ASSERT_FALSE(host.sent.isEmpty());
    EXPECT_EQ(host.sent[0], "SW180,244*");
}

TEST_F(PluginSourceSelectors, CodesShowAsItems) {
    platform::ComboBox* combo = child->ComboBox10;
    for (int item = 0; item < 20; ++item) {
        child->SetSourceCombo(combo, QString::number(GeneralCodes[item]));
        EXPECT_EQ(combo->ItemIndex(), item) << GeneralCodes[item];
    }
    // The live-value registers count as the sources they poll.
    const struct {
        int reg;
        int item;
    } live[] = {{2, 1},  {3, 2},  {4, 3},  {5, 4},   {39, 5}, {40, 6},
                {16, 7}, {17, 8}, {12, 9}, {13, 10}, {14, 11}};
    for (const auto& l : live) {
        child->SetSourceCombo(combo, QString::number(l.reg));
        EXPECT_EQ(combo->ItemIndex(), l.item) << l.reg;
    }
    child->SetSourceCombo(combo, "8");
    EXPECT_EQ(combo->Text(), "Setpoint 3");
    child->SetSourceCombo(combo, "100");
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "Register: 100");
    child->SetSourceCombo(child->ComboBox31, "244");
    EXPECT_EQ(child->ComboBox31->Text(), "Register: 244");
    // A value that is no register word leaves the combo as it was, with no error.
    for (const char* awkward : {"x1", "", "182.76", "-5", "65536", "147C"}) {
        EXPECT_NO_THROW(child->SetSourceCombo(combo, awkward)) << awkward;
        EXPECT_EQ(combo->Text(), "Register: 100") << awkward;
    }
    // No change event from code: nothing is written.
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginSourceSelectors, ResetConstantsAndSourceNames) {
    platform::ComboBox* combo = child->ComboBox97;
    const struct {
        const char* value;
        const char* shown;
    } resets[] = {{"255", "Display"}, {"254", "Result"},    {"245", "Tare"},      {"50", "PID 1"},
                  {"51", "PID 2"},    {"2", "Register: 2"}, {"0", "Register: 0"}, {"12.5", "Register: 125"}};
    for (const auto& r : resets) {
        child->SetResetCombo(combo, r.value);
        EXPECT_EQ(combo->Text(), r.shown) << r.value;
    }
    const struct {
        const char* code;
        int reference;
        int shifted;
    } indexes[] = {{"255", 1, 0},  {"2", 1, 0},    {"3", 2, 1},    {"40", 6, 5}, {"245", 11, 10},
                   {"14", 11, 10}, {"50", 12, 11}, {"51", 13, 12}, {"0", 0, -1}, {"100", 0, -1}};
    for (const auto& i : indexes) EXPECT_EQ(child->SourceCodeToIndex(i.code), i.reference) << i.code;

    const struct {
        const char* code;
        const char* caption;
    } names[] = {{"0", "OFF"}, {"247", "Peak"}, {"255", "Primary Display"},
                 {"51", "51"}, {"7", "7"},      {"2", "2"}};
    for (const auto& n : names) {
        child->ShowSourceName(child->Label590, n.code);
        EXPECT_EQ(child->Label590->Caption(), n.caption) << n.code;
    }

    // The shifted lists of the other series: the same captions through another numbering.
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.sourceLists = plugin::SourceListMapping::Shifted;
    open(profile);
    for (const auto& i : indexes) EXPECT_EQ(child->SourceCodeToIndex(i.code), i.shifted) << i.code;
    for (const auto& n : names) {
        child->ShowSourceName(child->Label590, n.code);
        EXPECT_EQ(child->Label590->Caption(), n.caption) << n.code;
    }
}

TEST_F(PluginSourceSelectors, SetpointSourceWritesSourceAndInputDigit) {
    receive("175*1");  // setpoint 2's flags (register 143)
    int editableClicks = 0;
    child->registerEditHandler("Reg706", [&](platform::Component*) { ++editableClicks; });
    child->AttachEditHandlers();  // as the next completed read does
    child->CheckBox107->setChecked(true);
    editableClicks = 0;
    host.sent.clear();

    const QStringList reads = {"SR143*", "SR180*", "SR7*",   "SRM*",   "SR194*", "SR776*", "SR66*",
                               "SR72*",  "SR78*",  "SR165*", "SR186*", "SR116*", "SR755*", "SR757*"};
    // Hold Pin: source off, input digit 6; the setpoint value is no longer editable.
    child->ComboBox33->userSelect(21);
    EXPECT_EQ(host.sent, QStringList({"SW180,0*", "SW143,061*"}) + reads);
    EXPECT_FALSE(child->CheckBox107->Checked());
    EXPECT_EQ(editableClicks, 1);

    child->CheckBox107->setChecked(true);
    editableClicks = 0;
    const struct {
        int item;
        const char* source;
        const char* flag;
    } cases[] = {{2, "254", "001"}, {13, "7", "001"}, {20, "0", "071"}, {22, "0", "021"},
                 {23, "0", "031"},  {24, "0", "041"}, {25, "0", "051"}};
    for (const auto& c : cases) {
        host.sent.clear();
        child->ComboBox33->userSelect(c.item);
        ASSERT_GE(host.sent.size(), 2) << c.item;
        EXPECT_EQ(host.sent.mid(0, 2), QStringList({QStringLiteral("SW180,%1*").arg(c.source),
                                                    QStringLiteral("SW143,%1*").arg(c.flag)}))
            << c.item;
        EXPECT_EQ(host.sent.mid(2), reads);
    }
    // Only the choices with code 0 cleared the box.
    EXPECT_FALSE(child->CheckBox107->Checked());

    // "Register: " waits for the number; leaving writes it with the input digit cleared.
    host.sent.clear();
    child->ComboBox33->userSelect(26);
    EXPECT_TRUE(host.sent.isEmpty());
    typeAndLeave(child->ComboBox33, "Register: 100");
    EXPECT_EQ(host.sent.mid(0, 2), QStringList({"SW180,100*", "SW143,001*"}));
}

TEST_F(PluginSourceSelectors, DigitalInputChoicesNeedUsableInputs) {
    child->CheckBox189->setEnabled(false);
    for (int item : {23, 24, 25}) {
        host.sent.clear();
        child->ComboBox31->userSelect(item);
        EXPECT_TRUE(host.sent.isEmpty()) << item;
        EXPECT_EQ(child->ComboBox31->ItemIndex(), item) << "the choice stays shown until the next read-back";
    }
}

TEST_F(PluginSourceSelectors, KeysInASourceCombo) {
    platform::ComboBox* combo = child->ComboBox2;
    showPageOf(combo);
    child->SetSourceCombo(combo, "60");
    ASSERT_EQ(combo->Text(), "Register: 60");
    QLineEdit* le = lineEdit(combo);
    // Delete inside the prefix does nothing.
    le->setCursorPosition(4);
    combo->typeKey(platform::Key::Delete, 0);
    EXPECT_EQ(combo->Text(), "Register: 60");
    // After the prefix only digits (and Backspace) are taken.
    le->setCursorPosition(12);
    combo->typeText("a*-3");
    EXPECT_EQ(combo->Text(), "Register: 603");
    combo->typeKey(platform::Key::Back, '\b');
    EXPECT_EQ(combo->Text(), "Register: 60");
    // A key typed inside the prefix goes to the number instead.
    le->setCursorPosition(3);
    combo->typeText("5");
    EXPECT_EQ(combo->Text(), "Register: 5");
    // With a named item chosen nothing can be typed.
    combo->setItemIndex(11);
    combo->typeText("7");
    EXPECT_EQ(combo->Text(), "Tare");
    EXPECT_TRUE(host.sent.isEmpty());

    // Enter moves on, which writes the number typed; the number the meter's value shows,
    // left as it is, is not written back.
    child->SetSourceCombo(combo, "20");
    ASSERT_TRUE(child->setActiveControl(combo));
    combo->typeKey(platform::Key::Return, '\r');
    EXPECT_NE(child->ActiveControl(), combo);
    EXPECT_TRUE(host.sent.isEmpty());
    ASSERT_TRUE(child->setActiveControl(combo));
    le->setCursorPosition(12);
    combo->typeText("1");
    EXPECT_EQ(combo->Text(), "Register: 201");
    combo->typeKey(platform::Key::Return, '\r');
    EXPECT_NE(child->ActiveControl(), combo);
    EXPECT_EQ(host.sent, QStringList({"SW170,201*", "SR170*"}));
}

TEST_F(PluginSourceSelectors, LoggedRegistersAreShownWhenTheyArrive) {
    receive("755*250");
    EXPECT_EQ(child->ComboBox56->Text(), "Channel 4");
    receive("756*100");
    EXPECT_EQ(child->ComboBox57->Text(), "Register: 100");
    child->ComboBox58->setItemIndex(3);
    receive("757*");
    EXPECT_EQ(child->ComboBox58->ItemIndex(), 3) << "an empty value leaves the combo";
    EXPECT_TRUE(host.sent.isEmpty());
}

}  // namespace
