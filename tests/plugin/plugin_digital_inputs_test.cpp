// Digital-input availability: the digital inputs are usable only while channel 1 measures
// voltage or current and channels 2-4 are off; the controls that depend on them follow. And
// the display brightness.
#include <gtest/gtest.h>

#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginDigitalInputs : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
        host.sent.clear();
    }

    std::vector<platform::CheckBox*> setpointBoxes() const {
        std::vector<platform::CheckBox*> out;
        for (int n = 189; n <= 206; ++n)
            out.push_back(
                static_cast<platform::CheckBox*>(child->FindComponent(QStringLiteral("CheckBox%1").arg(n))));
        return out;
    }
    std::vector<platform::ComboBox*> sources() const {
        return {child->ComboBox31, child->ComboBox33, child->ComboBox34,
                child->ComboBox35, child->ComboBox36, child->ComboBox37};
    }

    // The input types as the dispatcher shows them, then its call.
    void inputTypes(int ch1, int ch2, int ch3, int ch4) {
        child->ComboBox11->setItemIndex(ch1);
        child->ComboBox21->setItemIndex(ch2);
        child->ComboBox15->setItemIndex(ch3);
        child->ComboBox19->setItemIndex(ch4);
        child->UpdateDigitalInputs();
    }

    void expectUsable(bool usable) {
        EXPECT_EQ(child->CheckBox136->Enabled(), usable);
        EXPECT_EQ(child->CheckBox137->Enabled(), usable);
        for (platform::CheckBox* box : setpointBoxes())
            EXPECT_EQ(box->Enabled(), usable) << box->Name().toStdString();
    }
};

TEST_F(PluginDigitalInputs, InputsComeAndGoWithTheInputTypes) {
    // As the form has them: usable, 27 items; the first call changes nothing.
    inputTypes(0, 0, 0, 0);
    expectUsable(true);
    for (platform::ComboBox* combo : sources()) {
        ASSERT_EQ(combo->ItemCount(), 27);
        EXPECT_EQ(combo->Items()[24], "Digital Input 2");
    }

    child->ComboBox31->setItemIndex(21);  // Hold Pin
    child->ComboBox33->setItemIndex(24);  // Digital Input 2
    child->ComboBox34->setItemIndex(3);   // Channel 1
    // Shown checked, not a user's click (Updating keeps the grid's handler from running).
    child->Updating = true;
    for (platform::CheckBox* box : {child->CheckBox190, child->CheckBox201}) box->setChecked(true);
    child->Updating = false;
    int activations = 0;
    for (platform::CheckBox* box : setpointBoxes())
        box->OnClick = [&](platform::Component*) { ++activations; };

    // Channel 1 now measures a thermocouple.
    inputTypes(1, 0, 0, 0);
    expectUsable(false);
    for (platform::ComboBox* combo : sources()) {
        EXPECT_EQ(combo->ItemCount(), 24);
        EXPECT_EQ(combo->Items()[23], "Register: ");
    }
    EXPECT_EQ(child->ComboBox31->Text(), "Hold Pin");
    EXPECT_EQ(child->ComboBox33->Text(), "OFF");
    EXPECT_EQ(child->ComboBox34->Text(), "Channel 1");
    for (platform::CheckBox* box : setpointBoxes()) EXPECT_FALSE(box->Checked());
    EXPECT_EQ(activations, 2) << "each box that was checked ran its own click handler";
    EXPECT_TRUE(host.sent.isEmpty()) << "the window only; the meter's source registers are not written";

    // Still unusable (channel 3 on): nothing changes again.
    inputTypes(1, 0, 2, 0);
    EXPECT_EQ(child->ComboBox31->ItemCount(), 24);

    // Back to voltage / current with channels 2-4 off: enabled again, unchecked, three items
    // captioned "Digital1".."Digital3" in their place.
    inputTypes(0, 0, 0, 0);
    expectUsable(true);
    for (platform::ComboBox* combo : sources()) {
        ASSERT_EQ(combo->ItemCount(), 27);
        EXPECT_EQ(combo->Items().mid(22, 5),
                  QStringList({"Capture Pin", "Digital1", "Digital2", "Digital3", "Register: "}));
    }
    EXPECT_EQ(child->ComboBox31->Text(), "Hold Pin");
    for (platform::CheckBox* box : setpointBoxes()) EXPECT_FALSE(box->Checked());
}

TEST_F(PluginDigitalInputs, AnyChannelMakesThemUnusable) {
    const struct {
        int ch1, ch2, ch3, ch4;
        bool usable;
    } cases[] = {{0, 0, 0, 0, true},  {1, 0, 0, 0, false},  {0, 1, 0, 0, false}, {0, 0, 1, 0, false},
                 {0, 0, 0, 3, false}, {0, -1, 0, 0, false}, {-1, 0, 0, 0, false}};
    for (const auto& c : cases) {
        inputTypes(c.ch1, c.ch2, c.ch3, c.ch4);
        SCOPED_TRACE(testing::Message() << c.ch1 << c.ch2 << c.ch3 << c.ch4);
        expectUsable(c.usable);
        EXPECT_EQ(child->ComboBox31->ItemCount(), c.usable ? 27 : 24);
    }
}

// A setpoint whose source is a register read directly keeps showing it when the inputs go,
// and after they come back.
TEST_F(PluginDigitalInputs, ARegisterSourceStaysShown) {
    child->SetSourceCombo(child->ComboBox35, "100");
    child->ComboBox36->userSelect(26);  // "Register: " chosen, no number typed yet
    // The user is typing a register into setpoint 6's source when the lists change.
    showPageOf(child->ComboBox37);
    ASSERT_TRUE(child->setActiveControl(child->ComboBox37));
    child->ComboBox37->userType("Register: 42");
    host.sent.clear();
    inputTypes(0, 2, 0, 0);
    EXPECT_EQ(child->ComboBox35->Text(), "Register: 100");
    EXPECT_EQ(child->ComboBox36->Text(), "Register: ");
    EXPECT_EQ(child->ComboBox36->ItemIndex(), 23) << "still the list's last item";
    EXPECT_EQ(child->ComboBox37->Text(), "Register: 42");
    inputTypes(0, 0, 0, 0);
    EXPECT_EQ(child->ComboBox35->Text(), "Register: 100");
    EXPECT_EQ(child->ComboBox36->ItemIndex(), 26);
    EXPECT_EQ(child->ComboBox37->Text(), "Register: 42");
    EXPECT_TRUE(host.sent.isEmpty());
    // Leaving the combo writes the register typed.
    ASSERT_EQ(child->ActiveControl(), child->ComboBox37);
    child->SelectNext();
    ASSERT_FALSE(host.sent.isEmpty());
    EXPECT_EQ(host.sent[0], "SW184,42*");
}

TEST_F(PluginDigitalInputs, BrightnessWritesTheUsersChoiceOnly) {
    child->TrackBar1->setPosition(5);  // a user's move
    EXPECT_EQ(host.sent, QStringList({"SW148,5*"}));
    EXPECT_FALSE(child->Updating);

    // The dispatcher showing the meter's brightness moves the bar; nothing is written back.
    host.sent.clear();
    child->dispatcher().setCase(
        180, [](plugin::TChild& c, const QString& v) { c.TrackBar1->setPosition(v.toInt()); });
    receive("180*2");
    EXPECT_EQ(child->TrackBar1->Position(), 2);
    EXPECT_TRUE(host.sent.isEmpty());

    // While another write holds the guard nothing is written either.
    child->Updating = true;
    child->TrackBar1->setPosition(7);
    EXPECT_TRUE(host.sent.isEmpty());
    child->Updating = false;
    child->TrackBar1->setPosition(0);
    EXPECT_EQ(host.sent, QStringList({"SW148,0*"}));
}

// With no port open the write is answered from the image at once, inside the handler.
TEST_F(PluginDigitalInputs, BrightnessOffline) {
    host.portOpen = false;
    child->TrackBar1->setPosition(3);
    EXPECT_EQ(cell(180), "3");
    EXPECT_FALSE(child->Updating);
    EXPECT_TRUE(host.sent.isEmpty());
}

}  // namespace
