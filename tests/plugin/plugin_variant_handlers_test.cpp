// The setpoint reset scheme of the A variants and base models and the check-box table choice
// of the Linearization page, on CedarB's window with its profile switched to them: the exact
// commands a user's choice sends, that a reply never writes, and that a control without a
// chosen item (or a selection the profile does not make) sends none of them.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>

#include "platform/errors.h"
#include "plugin_fixture.h"

namespace {

using plugin::LinTableChoice;
using plugin::Variant;

// The A variants' "Reset Value" items.
const char* const kResetItems =
    "[\"Constant\", \"Input - SP + Const.\", \"Dest. + Const.\", \"Display\", \"Result\", \"Channel 1\", "
    "\"Channel 2\", \"Channel 3\", \"Channel 4\", \"Totalisator 1\", \"Totalisator 2\", \"Peak\", "
    "\"Valley\", \"Tare\", \"PID 1\", \"PID 2\", \"Register: \"]";

class PluginVariantHandlers : public plugintest::ChildTest {
  protected:
    QTemporaryDir dir;
    QStringList errors;
    platform::ErrorReporter previousReporter;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The form's picture is found beside the description.
        ASSERT_TRUE(QFile::copy(plugintest::cedarBFolder() + "/lamp.png", dir.filePath("lamp.png")));
        previousReporter = platform::setErrorReporter([this](const QString& m) { errors << m; });
        openSelecting(Variant::A, LinTableChoice::CheckBoxes);
    }
    void TearDown() override { platform::setErrorReporter(previousReporter); }

    // CedarB's window with the A variants' reset combos, its profile selecting the reset
    // scheme (by variant) and the table choice given; live, with the setpoint reset words and
    // the code registers read.
    void openSelecting(Variant variant, LinTableChoice choice) {
        const QString form = dir.filePath(QStringLiteral("TChild.yaml"));
        QFile file(form);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString text = QStringLiteral("base: %1/TChild.yaml\nchange:\n").arg(plugintest::cedarBFolder());
        for (int n = 80; n <= 85; ++n)
            text += QStringLiteral("  ComboBox%1: {items: %2}\n").arg(n).arg(kResetItems);
        file.write(text.toUtf8());
        file.close();
        plugin::ModelProfile profile = plugintest::cedarBProfile();
        profile.formPath = form;
        profile.variant = variant;
        profile.linTableChoice = choice;
        open(profile);
        // Every setpoint has a source and a destination (registers 179-190, indexes 211-222),
        // reset words 775-780 (indexes 807-812), code registers 132-136 (164-168).
        for (int index = 211; index <= 222; ++index) receive(QStringLiteral("%1*253").arg(index));
        for (const char* line : {"807*0", "808*0", "809*141", "810*0", "811*0", "812*255", "164*000",
                                 "165*013", "166*000", "167*000", "168*040"})
            receive(QString::fromLatin1(line));
        completeRead();
        for (platform::ComboBox* combo : resetCombos()) combo->setEnabled(true);
        host.sent.clear();
    }

    std::array<platform::ComboBox*, 6> resetCombos() const {
        return {child->ComboBox80, child->ComboBox81, child->ComboBox82,
                child->ComboBox83, child->ComboBox84, child->ComboBox85};
    }

    // Sets a box as the dispatcher would, without its handler.
    void setQuietly(platform::CheckBox* box, bool checked) {
        child->Updating = true;
        box->setChecked(checked);
        child->Updating = false;
    }

    // Types a text into a reset combo and moves the focus on to the first setpoint's timer
    // combo, as a user's click there would.
    void typeAndLeave(platform::ComboBox* combo, const QString& text) {
        showPageOf(combo);
        child->ComboBox67->setEnabled(true);
        combo->setEnabled(true);  // whatever state the replies above left it in
        ASSERT_TRUE(child->setActiveControl(combo));
        combo->userType(text);
        platform::guarded([&] { child->setActiveControl(child->ComboBox67); });
    }
};

TEST_F(PluginVariantHandlers, ChoosingAResetItemWritesItsTypeAndSource) {
    const struct {
        int setpoint;
        int item;
        QStringList sent;
    } cases[] = {
        // 141 and 0xE7 is 133, plus type 3 (24).
        {3, 11, {"SW117,247*", "SW777,157*", "SR117*", "SR777*"}},
        {1, 2, {"SW775,16*", "SR115*", "SR775*"}},
        {2, 13, {"SW116,245*", "SW776,24*", "SR116*", "SR776*"}},
        {6, 14, {"SW120,50*", "SW780,255*", "SR120*", "SR780*"}},
        {4, 15, {"SW118,51*", "SW778,24*", "SR118*", "SR778*"}},
        {5, 3, {"SW119,255*", "SW779,24*", "SR119*", "SR779*"}},
        {5, 0, {"SW779,0*", "SR119*", "SR779*"}},
        // "Register: " waits for the exit.
        {2, 16, {}},
    };
    for (const auto& c : cases) {
        host.sent.clear();
        resetCombos()[size_t(c.setpoint - 1)]->userSelect(c.item);
        EXPECT_EQ(host.sent, c.sent) << "setpoint " << c.setpoint << " item " << c.item;
    }
}

TEST_F(PluginVariantHandlers, LeavingATypedRegisterWritesTheNumber) {
    receive("807*24");  // setpoint 1 resets from a register already
    host.sent.clear();
    const struct {
        const char* typed;
        QStringList sent;
    } cases[] = {
        {"Register: 300", {"SW115,244*", "SR115*"}},   {"Register: ", {"SW115,2*", "SR115*"}},
        {"Register: 12345", {"SW115,123*", "SR115*"}}, {"Register: 7", {"SW115,7*", "SR115*"}},
        {"Register: -5", {"SW115,0*", "SR115*"}},
    };
    for (const auto& c : cases) {
        host.sent.clear();
        typeAndLeave(child->ComboBox80, c.typed);
        EXPECT_EQ(host.sent, c.sent) << c.typed;
        // The focus went where the user moved it.
        EXPECT_EQ(child->ActiveControl(), child->ComboBox67);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A reset word that does not say "Reg" yet gets type 3 with the number.
TEST_F(PluginVariantHandlers, LeavingATypedRegisterSetsTheRegisterType) {
    typeAndLeave(child->ComboBox82, "Register: 100");
    EXPECT_EQ(host.sent, (QStringList{"SW117,100*", "SW777,157*", "SR117*", "SR777*"}));
}

// The form's own text, or any text that is not "Register: " and a number, names no
// register: leaving the combo writes nothing and raises nothing.
TEST_F(PluginVariantHandlers, LeavingWithoutANumberWritesNothing) {
    for (const char* typed : {"Reset Value", "Register: ab", "Register: 1x", "Register: -", "Registe",
                              "Peak 2", "12", "register: 12"}) {
        host.sent.clear();
        typeAndLeave(child->ComboBox81, typed);
        EXPECT_TRUE(host.sent.isEmpty()) << typed << ": " << host.sent.join(' ').toStdString();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // An item chosen: the exit writes nothing of its own.
    host.sent.clear();
    showPageOf(child->ComboBox81);
    ASSERT_TRUE(child->setActiveControl(child->ComboBox81));
    child->ComboBox81->userSelect(11);
    host.sent.clear();
    child->setActiveControl(child->ComboBox67);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginVariantHandlers, TableBoxesWriteTheirDigit) {
    const struct {
        const char* name;
        platform::CheckBox* box;
        QStringList sent;
    } cases[] = {
        {"channel 4 table 4", child->CheckBox157, {"SW135,300*", "SR135*"}},
        {"channel 4 table 4 again", child->CheckBox157, {"SW135,000*", "SR135*"}},
        {"channel 3 table 3", child->CheckBox146, {"SW134,300*", "SR134*"}},
        {"result table 2", child->CheckBox140, {"SW136,020*", "SR136*"}},
        {"channel 1 pins", child->CheckBox137, {"SW132,060*", "SR132*"}},
        {"channel 1 125 point", child->CheckBox148, {"SW132,050*", "SR132*"}},
        {"channel 2 125 point", child->CheckBox149, {"SW133,015*", "SR133*"}},
        {"channel 2 table 4", child->CheckBox158, {"SW133,014*", "SR133*"}},
        {"result 125 point", child->CheckBox142, {"SW136,050*", "SR136*"}},
    };
    for (const auto& c : cases) {
        host.sent.clear();
        c.box->Click();
        EXPECT_EQ(host.sent, c.sent) << c.name;
    }
}

// The input's four table boxes stay exclusive; a 125 point box unchecks them all.
TEST_F(PluginVariantHandlers, TableBoxesOfAnInputAreExclusive) {
    setQuietly(child->CheckBox154, true);
    setQuietly(child->CheckBox136, true);
    child->CheckBox140->Click();
    EXPECT_EQ(host.sent, (QStringList{"SW136,020*", "SR136*"}));
    EXPECT_TRUE(child->CheckBox140->Checked());
    EXPECT_FALSE(child->CheckBox154->Checked());
    EXPECT_TRUE(child->CheckBox136->Checked());  // the pins' box is left as it is

    setQuietly(child->CheckBox134, true);
    host.sent.clear();
    child->CheckBox149->Click();
    EXPECT_FALSE(child->CheckBox134->Checked());
    EXPECT_EQ(host.sent, (QStringList{"SW133,015*", "SR133*"}));
}

TEST_F(PluginVariantHandlers, RepliesNeverWrite) {
    for (const char* line : {"164*020", "165*014", "166*300", "167*300", "168*060", "807*24", "809*1",
                             "812*0", "147*250", "149*7"})
        receive(QString::fromLatin1(line));
    for (const QString& c : host.sent) EXPECT_FALSE(c.startsWith("SW")) << c.toStdString();
}

// Only what the profile selects: with CedarB's selection the same choices take CedarB's
// handlers (a source item beyond "Register" writes nothing there; a table box goes through its
// processing combo and leaves the other boxes alone).
TEST_F(PluginVariantHandlers, UnselectedPiecesKeepCedarBsHandlers) {
    openSelecting(Variant::B, LinTableChoice::ProcessingCombos);
    child->ComboBox82->userSelect(11);
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    typeAndLeave(child->ComboBox80, "Register: 100");
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    setQuietly(child->CheckBox154, true);
    child->CheckBox140->Click();
    EXPECT_TRUE(child->CheckBox154->Checked());

    // Each selection alone.
    openSelecting(Variant::A, LinTableChoice::ProcessingCombos);
    setQuietly(child->CheckBox154, true);
    child->CheckBox140->Click();
    EXPECT_TRUE(child->CheckBox154->Checked());
    host.sent.clear();
    child->ComboBox82->userSelect(11);
    EXPECT_EQ(host.sent, (QStringList{"SW117,247*", "SW777,157*", "SR117*", "SR777*"}));

    openSelecting(Variant::B, LinTableChoice::CheckBoxes);
    child->ComboBox82->userSelect(11);
    EXPECT_TRUE(host.sent.isEmpty());
    setQuietly(child->CheckBox154, true);
    child->CheckBox140->Click();
    EXPECT_FALSE(child->CheckBox154->Checked());
    EXPECT_EQ(host.sent, (QStringList{"SW136,020*", "SR136*"}));
}

// A combo showing no item (typed text) chooses nothing: its change sends nothing.
TEST_F(PluginVariantHandlers, NoItemChosenSendsNothing) {
    child->ComboBox83->userType(QStringLiteral("Peak"));  // an item's text selects it
    EXPECT_EQ(host.sent, (QStringList{"SW118,247*", "SW778,24*", "SR118*", "SR778*"}));
    host.sent.clear();
    child->ComboBox83->userType(QStringLiteral("Pea"));
    EXPECT_TRUE(host.sent.isEmpty());
}

// The profile item that selects the table choice.
TEST_F(PluginVariantHandlers, ProfileNamesTheTableChoice) {
    EXPECT_EQ(plugintest::cedarBProfile().linTableChoice, LinTableChoice::ProcessingCombos);
    EXPECT_FALSE(plugintest::cedarBProfile().variantAResets());
    QFile f(plugintest::cedarBProfilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_EQ(plugin::parseModelProfile(text + "lin_table_choice: check_boxes\n", "p.yaml").linTableChoice,
              LinTableChoice::CheckBoxes);
    EXPECT_THROW(plugin::parseModelProfile(text + "lin_table_choice: combos\n", "p.yaml"), platform::Error);
}

}  // namespace
