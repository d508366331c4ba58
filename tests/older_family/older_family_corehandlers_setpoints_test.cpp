// The Setpoints page's flag-text and control-word handlers and the "Setpoint Source" grid of
// the older family's window, as the meter receives their writes.
#include "tests/older_family/older_family_corehandlers_fixture.h"

namespace corehandlerstest {
namespace {

using platform::CheckBox;
using platform::ComboBox;

class OlderFamilyCoreSetpoints : public CoreHandlersTest {};

// ---- Flag texts ----------------------------------------------------------------------------------

struct FlagCase {
    const char* what;
    int setpoint;         // 1-6
    const char* flags;    // the flag text the meter reported; "" for none
    int activation;       // item of the activation combo, -1 leaves it
    int latch;            // item of the latching combo, -1 leaves it
    bool relayReset;      // the "Manual Relay Reset" box
    bool inhibit;         // the "Startup Inhibit" box
    const char* handler;  // which control the user changed
    QStringList expected;
};

TEST_F(OlderFamilyCoreSetpoints, FlagTextChangesWriteTheWholeTextWithOneDigitChanged) {
    // These cases trace the flag digits. "005" with Below gives "105". "305" with Above clears bit
    // 0 of 3 and gives "205". Startup inhibit turns "000" into "200". The latch setting is the
    // third digit, so Latch OFF turns "013" into "014" and None turns "013" into "010".
    const FlagCase cases[] = {
        {"Below sets bit 0 of digit 1", 2, "005", 1, -1, false, false, "activation", {"SW143,105", "SR143"}},
        {"Above clears bit 0 of digit 1",
         3,
         "305",
         0,
         -1,
         false,
         false,
         "activation",
         {"SW144,205", "SR144"}},
        {"Startup inhibit sets bit 1 of digit 1",
         1,
         "000",
         -1,
         -1,
         false,
         true,
         "inhibit",
         {"SW142,200", "SR142"}},
        {"Unticking startup inhibit clears it",
         6,
         "300",
         -1,
         -1,
         false,
         false,
         "inhibit",
         {"SW147,100", "SR147"}},
        {"Latch OFF writes 4 whatever the relay reset box",
         4,
         "013",
         -1,
         2,
         true,
         false,
         "latch",
         {"SW145,014", "SR145"}},
        {"Latch ON with manual relay reset writes 3",
         5,
         "010",
         -1,
         1,
         true,
         false,
         "latch",
         {"SW146,013", "SR146"}},
        {"None without manual relay reset writes 0",
         2,
         "013",
         -1,
         0,
         false,
         false,
         "latch",
         {"SW143,010", "SR143"}},
        {"The relay reset box with latch ON writes 3",
         1,
         "011",
         -1,
         1,
         true,
         false,
         "relay",
         {"SW142,013", "SR142"}},
        {"A flag text never reported writes nothing", 1, "", 1, -1, false, false, "activation", {}},
    };
    for (const FlagCase& c : cases) {
        open();
        // Flag texts are kept at 142 + k, so setpoint 2 uses register 143 and setpoint 6 uses 147.
        const int k = c.setpoint - 1;
        // An empty flags string leaves the register unreported, which the last case relies on to
        // get no write at all.
        if (*c.flags) reported(142 + k, QString::fromLatin1(c.flags));
        ComboBox* activation = child->activationCombos()[size_t(k)];
        ComboBox* latch = child->latchCombos()[size_t(k)];
        activation->setItems({"Above", "Below"});
        latch->setItems({"None", "Latch ON", "Latch OFF"});
        if (c.activation >= 0) activation->setItemIndex(c.activation);
        if (c.latch >= 0) latch->setItemIndex(c.latch);
        CheckBox* relay = child->relayResetBoxes()[size_t(k)];
        CheckBox* inhibit = child->inhibitBoxes()[size_t(k)];
        // The handlers are cleared so presetting the two boxes writes nothing; only the chosen
        // handler call below sends.
        relay->OnClick = nullptr;
        inhibit->OnClick = nullptr;
        relay->setChecked(c.relayReset);
        inhibit->setChecked(c.inhibit);
        host.sent.clear();
        const QString h = QString::fromLatin1(c.handler);
        // The handler gets its own control as the sender, as a form event would pass it.
        if (h == "activation") child->SPActivationChange(activation);
        if (h == "inhibit") child->SPInhibitClick(inhibit);
        if (h == "latch") child->SPLatchChange(latch);
        if (h == "relay") child->SPLatchClick(relay);
        EXPECT_EQ(sent(), c.expected) << c.what;
    }
}

TEST_F(OlderFamilyCoreSetpoints, TheRelayResetBoxCannotBeTickedWhileLatchOffIsChosen) {
    reported(143, "010");
    child->latchCombos()[1]->setItems({"None", "Latch ON", "Latch OFF"});
    child->latchCombos()[1]->setItemIndex(2);
    CheckBox* relay = child->relayResetBoxes()[1];
    relay->OnClick = [this](platform::Component* s) { child->SPLatchClick(s); };
    // With Latch OFF chosen, SPLatchClick undoes the tick, and the write puts 4 in the third
    // digit, so "010" becomes "014".
    relay->setChecked(true);
    EXPECT_FALSE(relay->Checked());
    EXPECT_EQ(sent(), QStringList({"SW143,014", "SR143"}));
}

// ---- Control words -------------------------------------------------------------------------------

struct WordCase {
    const char* what;
    int setpoint;
    int word;       // the control word the meter reported
    int timer;      // item of the timer combo
    bool inverted;  // the "Inverted" box
    bool flash;     // the "Display Flash" box
    const char* handler;
    QStringList expected;
};

TEST_F(OlderFamilyCoreSetpoints, ControlWordChangesKeepTheOtherBits) {
    // Timer items fill bits 0-2, and inverted adds 3. So 56 with Pulse (2) gives 58, or 61 when
    // inverted, and 61 with Normal gives 56. The word 135 is 128+7, so inverted Pulse writes
    // 128+5=133, and unticking writes 130. Flash is bit 3, so 0 becomes 8 and 15 becomes 7.
    const WordCase cases[] = {
        {"A timer item is written as bits 0-2", 1, 56, 2, false, false, "timer", {"SW193,58", "SR193"}},
        {"An inverted timer adds 3", 1, 56, 2, true, false, "timer", {"SW193,61", "SR193"}},
        {"The first timer item writes 0 even when inverted",
         2,
         61,
         0,
         true,
         false,
         "timer",
         {"SW194,56", "SR194"}},
        {"Inverting One Shot writes 4", 3, 0, 1, true, false, "inverted", {"SW195,4", "SR195"}},
        {"Inverted Pulse of setpoint 4 writes 5 into its own word",
         4,
         135,
         2,
         true,
         false,
         "inverted",
         {"SW196,133", "SR196"}},
        {"Unticking inverted writes the item alone",
         4,
         133,
         2,
         false,
         false,
         "inverted",
         {"SW196,130", "SR196"}},
        {"Display flash sets bit 3", 5, 0, 0, false, true, "flash", {"SW197,8", "SR197"}},
        {"Unticking display flash clears bit 3", 6, 15, 0, false, false, "flash", {"SW198,7", "SR198"}},
    };
    for (const WordCase& c : cases) {
        open();
        const int k = c.setpoint - 1;
        // Control words are kept at 193 + k and are reported as decimal numbers.
        reported(193 + k, QString::number(c.word));
        ComboBox* timer = child->timerCombos()[size_t(k)];
        timer->setItems({"Normal", "One Shot", "Pulse", "Repeat"});
        timer->setItemIndex(c.timer);
        CheckBox* inverted = child->invertedBoxes()[size_t(k)];
        CheckBox* flash = child->flashBoxes()[size_t(k)];
        inverted->OnClick = nullptr;
        flash->OnClick = nullptr;
        inverted->setChecked(c.inverted);
        flash->setChecked(c.flash);
        host.sent.clear();
        const QString h = QString::fromLatin1(c.handler);
        if (h == "timer") child->SPDelayChange(timer);
        if (h == "inverted") child->SPDelayInvertChange(inverted);
        if (h == "flash") child->SPFlashClick(flash);
        EXPECT_EQ(sent(), c.expected) << c.what;
    }
}

TEST_F(OlderFamilyCoreSetpoints, TheInvertedBoxIsDisabledWhileNoTimerRuns) {
    reported(193, "0");
    child->timerCombos()[0]->setItems({"Normal", "One Shot", "Pulse", "Repeat"});
    child->timerCombos()[0]->setItemIndex(0);
    // With Normal (item 0) the handler disables the Inverted box, and with Repeat (item 3) it
    // enables it again, matching item 0 never getting the offset.
    child->SPDelayInvertChange(child->invertedBoxes()[0]);
    EXPECT_FALSE(child->invertedBoxes()[0]->Enabled());
    child->timerCombos()[0]->setItemIndex(3);
    child->SPDelayInvertChange(child->invertedBoxes()[0]);
    EXPECT_TRUE(child->invertedBoxes()[0]->Enabled());
}

TEST_F(OlderFamilyCoreSetpoints, ASecondChangeBeforeTheReadBackKeepsTheFirst) {
    reported(193, "48");
    child->timerCombos()[0]->setItems({"Normal", "One Shot", "Pulse", "Repeat"});
    child->timerCombos()[0]->setItemIndex(1);
    child->flashBoxes()[0]->OnClick = nullptr;
    child->flashBoxes()[0]->setChecked(true);
    // The flash write turns 48 into 56. The timer write then starts from 56, not from the reported
    // 48, and puts One Shot (1) into bits 0-2, which gives 57.
    child->SPFlashClick(child->flashBoxes()[0]);
    child->SPDelayChange(child->timerCombos()[0]);
    EXPECT_EQ(sent(), QStringList({"SW193,56", "SR193", "SW193,57", "SR193"}));
}

TEST_F(OlderFamilyCoreSetpoints, AControlWordNeverReportedIsNotWritten) {
    // Setpoint 3's word, register 195, was never reported, so the flash handler has no word to
    // change.
    child->flashBoxes()[2]->OnClick = nullptr;
    child->flashBoxes()[2]->setChecked(true);
    child->SPFlashClick(child->flashBoxes()[2]);
    EXPECT_TRUE(sent().isEmpty());
}

// ---- Setpoint Source grid ----------------------------------------------------------------------

struct GridCase {
    const char* what;
    // The two models differ in their number of source items (21 for Alder, 23 for Birch) and in
    // the first row's tag.
    Model model;
    int box;                                 // CheckBox171..206
    int sourceItem;                          // the setpoint's source item before the click
    std::optional<platform::Answer> answer;  // the question's answer; none: no question
    int expectedItem;
    bool boxChecked;  // the box afterwards
};

TEST_F(OlderFamilyCoreSetpoints, TheSetpointSourceGridChoosesAPinAndAsksBeforeReplacingASource) {
    const GridCase cases[] = {
        {"An unused setpoint takes the Hold Pin without a question", Model::Alder, 178, 0, std::nullopt, 15,
         true},
        {"Channel 1 is replaced on Yes", Model::Alder, 178, 3, platform::Answer::Yes, 15, true},
        {"No keeps Channel 1 and unticks the box", Model::Alder, 178, 3, platform::Answer::No, 3, false},
        {"A pin source is replaced without a question", Model::Alder, 183, 14, std::nullopt, 16, true},
        {"Birch asks for PID 2 (item 15)", Model::Birch, 171, 15, platform::Answer::Yes, 16, true},
        {"Birch's Digital Input 3 row sets item 21", Model::Birch, 206, 0, std::nullopt, 21, true},
    };
    for (const GridCase& c : cases) {
        open(c.model);
        // Boxes run six to a row: position / 6 picks the row and position % 6 the setpoint. Box
        // 178 is row 1 of setpoint 2, and box 206 is row 5 of setpoint 6.
        const int position = c.box - 171;
        const int k = position % 6;
        const std::array<platform::GroupBox*, 6> rows = {child->GroupBox41, child->GroupBox42,
                                                         child->GroupBox43, child->GroupBox44,
                                                         child->GroupBox45, child->GroupBox46};
        // The row tags match the expected items: Alder rows start at 14 and Birch rows at 16. So
        // box 178 gives 14+1=15, box 183 gives 14+2=16, and Birch box 206 gives 16+5=21.
        rows[0]->setTag(c.model == Model::Birch ? 16 : 14);
        for (int r = 1; r < 6; ++r) rows[size_t(r)]->setTag(rows[0]->Tag() + r);
        ComboBox* source = child->sourceCombos()[size_t(k)];
        source->setItems(items(c.model == Model::Birch ? 23 : 21));
        source->setItemIndex(c.sourceItem);
        auto* box = find<CheckBox>(QStringLiteral("CheckBox%1").arg(c.box));
        ASSERT_NE(box, nullptr);
        box->OnClick = [this](platform::Component* s) { child->SPActivation(s); };
        dialogs->messages.clear();
        // A case with an answer queues it for the question; a case without one expects no message
        // at all.
        if (c.answer) dialogs->answers.push_back(*c.answer);
        box->setChecked(true);
        EXPECT_EQ(dialogs->messages.size(), c.answer ? 1u : 0u) << c.what;
        if (c.answer && !dialogs->messages.empty()) {
            EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Setpoint source is currently ") +
                                                     source->Items().value(c.sourceItem) +
                                                     QStringLiteral(" \r\nDo you want to change ?"))
                << c.what;
        }
        // On No the source keeps its item and the handler unticks the box.
        EXPECT_EQ(source->ItemIndex(), c.expectedItem) << c.what;
        EXPECT_EQ(box->Checked(), c.boxChecked) << c.what;
        EXPECT_FALSE(child->Updating) << c.what;
    }
}

TEST_F(OlderFamilyCoreSetpoints, UntickingAGridBoxTurnsTheSourceOff) {
    child->sourceCombos()[0]->setItems(items(21));
    child->sourceCombos()[0]->setItemIndex(15);
    // Box 177 is position 6, so it is setpoint 1's box in row 1, and it is preset without its
    // handler.
    child->CheckBox177->OnClick = nullptr;
    child->CheckBox177->setChecked(true);
    child->CheckBox177->OnClick = [this](platform::Component* s) { child->SPActivation(s); };
    // Unticking turns setpoint 1's source back to item 0 without asking.
    child->CheckBox177->setChecked(false);
    EXPECT_EQ(child->sourceCombos()[0]->ItemIndex(), 0);
    EXPECT_TRUE(dialogs->messages.empty());
}

}  // namespace
}  // namespace corehandlerstest
