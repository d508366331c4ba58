// Setpoints page edits on a window whose host records the commands queued (no meter answers,
// so no read-back arrives between two edits): each edit starts from the word the edit before
// it queued; a combo or group with no item selected builds no word; a control the reply
// dispatcher moves writes nothing and moves nothing else; a word never read is not written;
// the Setpoint Source grid asks before it replaces a source; the reset constant's typed
// register is written when the combo is left.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/dialogs.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

namespace {

class PluginSetpointsEdits : public plugintest::ChildTest {
  protected:
    // Setpoint 1 (and 2) as read from the meter: flag texts, sources, control words, reset
    // words, tracking, destinations, reset constants; then the read completes.
    void load(const QStringList& lines) {
        open(plugintest::cedarBProfile());
        const QStringList words = {"174*001", "175*000", "211*253", "212*253", "225*16", "226*16",
                                   "807*25",  "808*0",   "196*2",   "217*254", "147*253"};
        for (const QString& l : words + lines) receive(l);
        completeRead();
        host.sent.clear();
    }

    void leave(platform::WinControl* c) {
        showPageOf(c);
        ASSERT_TRUE(child->setActiveControl(c));
        child->SelectNext();
    }

    platform::ScopedScriptedDialogs dialogs;
};

using Action = std::function<void(plugin::TChild&)>;

Action choose(platform::ComboBox* plugin::TChild::*combo, int item) {
    return [=](plugin::TChild& c) { (c.*combo)->userSelect(item); };
}
Action click(platform::CheckBox* plugin::TChild::*box) {
    return [=](plugin::TChild& c) { (c.*box)->Click(); };
}

using C = plugin::TChild;

TEST_F(PluginSetpointsEdits, TwoQuickEditsOfOneWordBothReachTheMeter) {
    const struct {
        const char* what;
        QStringList lines;  // read before the edits
        Action first, second;
        QStringList sent;
    } cases[] = {
        {"display flash, then the timer",
         {},
         click(&C::CheckBox62),
         choose(&C::ComboBox67, 1),
         {"SW193,24*", "SR193*", "SW193,25*", "SR193*"}},
        {"timer, then its inversion",
         {},
         choose(&C::ComboBox67, 4),
         click(&C::CheckBox56),
         {"SW193,20*", "SR193*", "SW193,23*", "SR193*"}},
        {"activation, then startup inhibit",
         {},
         choose(&C::ComboBox49, 1),
         click(&C::CheckBox131),
         {"SW142,101*", "SR142*", "SW142,301*", "SR142*"}},
        // The meter sent "12": the padded text "012" is edited, digit by digit.
        {"an unpadded flag text",
         {"174*12"},
         click(&C::CheckBox131),
         choose(&C::ComboBox73, 2),
         {"SW142,212*", "SR142*", "SW142,214*", "SR142*"}},
        {"latching, then manual relay reset",
         {},
         choose(&C::ComboBox73, 0),
         click(&C::CheckBox19),
         {"SW142,000*", "SR142*", "SW142,002*", "SR142*"}},
        // The source's input digit queued: the activation edit keeps it.
        {"Hold Pin as the source, then activation",
         {},
         choose(&C::ComboBox31, 21),
         choose(&C::ComboBox49, 1),
         {"SW179,0*", "SW142,061*", "SR142*", "SR179*", "SR6*", "SRL*", "SR193*", "SR775*", "SR65*", "SR71*",
          "SR77*", "SR164*", "SR185*", "SR115*", "SR754*", "SR756*", "SW142,161*", "SR142*"}},
        {"print, then log",
         {},
         click(&C::CheckBox44),
         click(&C::CheckBox50),
         {"SW775,153*", "SR775*", "SW775,217*", "SR775*"}},
        {"reset value, then break",
         {},
         choose(&C::ComboBox80, 1),
         click(&C::CheckBox38),
         {"SW775,9*", "SR775*", "SW775,11*", "SR775*", "SR185*", "SR115*"}},
        // PID mode queued: the trigger click that follows writes the PID setpoint's 0.
        {"PID mode, then a trigger",
         {},
         choose(&C::ComboBox43, 3),
         click(&C::CheckBox26),
         {"SW193,48*", "SR193*", "SW775,24*", "SR775*", "SR142*", "SR179*", "SR6*",   "SRL*",
          "SR193*",    "SR775*", "SR65*",     "SR71*",  "SR77*",  "SR164*", "SR185*", "SR115*",
          "SR754*",    "SR756*", "SW775,0*",  "SR775*", "SR185*", "SR115*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.lines);
        c.first(*child);
        c.second(*child);
        EXPECT_EQ(host.sent, c.sent);
        EXPECT_FALSE(child->Updating);
    }
}

TEST_F(PluginSetpointsEdits, NoItemSelectedWritesNothing) {
    const struct {
        const char* what;
        Action action;
    } cases[] = {
        {"mode", choose(&C::ComboBox43, -1)},
        {"timer", choose(&C::ComboBox67, -1)},
        {"activation", choose(&C::ComboBox49, -1)},
        {"latching", choose(&C::ComboBox73, -1)},
        {"tracking", choose(&C::ComboBox32, -1)},
        {"reset value", choose(&C::ComboBox80, -1)},
        {"reset constant", choose(&C::ComboBox97, -1)},
        {"timer resolution", [](C& c) { c.RadioGroup5->userSelect(-1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load({});
        c.action(*child);
        EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    }
}

// The box of a combo with no item selected takes the meaning of the cached digit or bits.
TEST_F(PluginSetpointsEdits, AnEmptyComboStandsForTheCachedWord) {
    const struct {
        const char* what;
        QStringList lines;
        Action action;
        QStringList sent;
        bool boxChecked;
    } cases[] = {
        {"latch ON, manual relay reset checked",
         {"174*001"},
         click(&C::CheckBox19),
         {"SW142,003*", "SR142*"},
         true},
        {"latch OFF: no manual relay reset",
         {"174*004"},
         click(&C::CheckBox19),
         {"SW142,004*", "SR142*"},
         false},
        {"a latching digit without meaning", {"174*009"}, click(&C::CheckBox19), {}, true},
        {"a pulse timer inverted", {"225*19"}, click(&C::CheckBox56), {"SW193,22*", "SR193*"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.lines);
        child->ComboBox73->setItemIndex(-1);
        child->ComboBox67->setItemIndex(-1);
        c.action(*child);
        EXPECT_EQ(host.sent, c.sent);
        auto* box = c.sent.isEmpty() || c.sent[0].startsWith("SW142") ? child->CheckBox19 : child->CheckBox56;
        EXPECT_EQ(box->Checked(), c.boxChecked);
    }
}

// The replies move the page's controls; nothing is written back and no handler moves another
// control (the meter's manual relay reset stays shown beside a latch that was OFF before).
TEST_F(PluginSetpointsEdits, AControlMovedByAReplyWritesNothing) {
    load({"174*004", "807*4", "225*20"});
    ASSERT_EQ(child->ComboBox73->ItemIndex(), 2);
    for (const char* reply : {"174*003", "807*25", "807*4", "225*59", "225*16", "196*5", "225*123"})
        receive(reply);
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    EXPECT_TRUE(child->CheckBox19->Checked());
    EXPECT_EQ(child->ComboBox73->ItemIndex(), 1);
    EXPECT_TRUE(child->CheckBox26->Checked());
    EXPECT_FALSE(child->Updating);

    // The digital inputs going away (a case shows another input type) unchecks the grid's
    // boxes; the setpoints' sources are not written.
    dialogs->answers.push_back(platform::Answer::Yes);  // setpoint 1 takes channel 1
    child->CheckBox189->Click();                        // a user's choice: Digital Input 1 for setpoint 1
    ASSERT_EQ(child->ComboBox31->ItemIndex(), 23);
    host.sent.clear();
    child->dispatcher().setCase(6000, [](C& c, const QString&) {
        c.ComboBox11->setItemIndex(1);
        c.UpdateDigitalInputs();
    });
    receive("6000*1");
    EXPECT_FALSE(child->CheckBox189->Checked());
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
}

TEST_F(PluginSetpointsEdits, AWordNeverReadIsNotWritten) {
    // Before the read completes the first Display Flash box is bound by the form.
    open(plugintest::cedarBProfile());
    child->CheckBox62->Click();
    EXPECT_TRUE(host.sent.isEmpty());
    receive("225*16");
    child->CheckBox62->Click();
    EXPECT_EQ(host.sent, QStringList({"SW193,16*", "SR193*"}));
}

// The Setpoint Source grid is bound by the form: a click before the setpoint's flag text was
// read would write its activation and latching digits as zeros.
TEST_F(PluginSetpointsEdits, TheSourceGridWritesNoFlagTextNeverRead) {
    open(plugintest::cedarBProfile());
    dialogs->answers.push_back(platform::Answer::Yes);
    child->CheckBox178->Click();  // "Hold Pin" for setpoint 2
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
    EXPECT_FALSE(child->CheckBox178->Checked());
    EXPECT_FALSE(child->Updating);

    receive("175*101");  // setpoint 2: Below, latch ON
    dialogs->answers.push_back(platform::Answer::Yes);
    child->CheckBox178->Click();
    EXPECT_EQ(host.sent,
              QStringList({"SW180,0*", "SW143,161*", "SR143*", "SR180*", "SR7*", "SRM*", "SR194*", "SR776*",
                           "SR66*", "SR72*", "SR78*", "SR165*", "SR186*", "SR116*", "SR755*", "SR757*"}));
}

TEST_F(PluginSetpointsEdits, TheSourceGridAsksBeforeReplacingASource) {
    const QStringList setpoint2Reads = {"SR143*", "SR180*", "SR7*",   "SRM*",   "SR194*", "SR776*", "SR66*",
                                        "SR72*",  "SR78*",  "SR165*", "SR186*", "SR116*", "SR755*", "SR757*"};
    const struct {
        const char* what;
        const char* source;  // register 180 as read
        platform::CheckBox* C::*box;
        bool uncheckFirst;
        std::optional<platform::Answer> answer;
        QString question;
        QStringList sent;
        int item;
    } cases[] = {
        {"Channel 1, Yes", "253", &C::CheckBox178, false, platform::Answer::Yes,
         "Setpoint source is currently Channel 1 \r\nDo you want to change ?",
         QStringList({"SW180,0*", "SW143,060*"}) + setpoint2Reads, 21},
        {"Channel 1, No",
         "253",
         &C::CheckBox178,
         false,
         platform::Answer::No,
         "Setpoint source is currently Channel 1 \r\nDo you want to change ?",
         {},
         3},
        {"OFF: no question", "0", &C::CheckBox196, false, std::nullopt, "",
         QStringList({"SW180,0*", "SW143,040*"}) + setpoint2Reads, 24},
        {"a register: no item, asked", "100", &C::CheckBox172, false, platform::Answer::Yes,
         "Setpoint source is currently set \r\nDo you want to change ?",
         QStringList({"SW180,0*", "SW143,070*"}) + setpoint2Reads, 20},
        {"unchecked: OFF", "253", &C::CheckBox184, true, std::nullopt, "",
         QStringList({"SW180,0*", "SW143,000*"}) + setpoint2Reads, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load({QStringLiteral("212*%1").arg(c.source)});
        platform::CheckBox* box = (*child).*c.box;
        if (c.uncheckFirst) {
            child->Updating = true;  // checked as shown, not by a user
            box->setChecked(true);
            child->Updating = false;
        }
        dialogs->messages.clear();
        if (c.answer) dialogs->answers.push_back(*c.answer);
        box->Click();
        if (c.question.isEmpty()) {
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].text, c.question);
            EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
            EXPECT_EQ(dialogs->messages[0].buttons, platform::Buttons::YesNo);
        }
        EXPECT_EQ(host.sent, c.sent);
        EXPECT_EQ(child->ComboBox33->ItemIndex(), c.item);
        EXPECT_EQ(box->Checked(), !c.uncheckFirst && c.answer != platform::Answer::No);
        EXPECT_FALSE(child->Updating);
    }
}

TEST_F(PluginSetpointsEdits, AResetConstantRegisterIsWrittenOnLeaving) {
    const struct {
        const char* what;
        int item;  // chosen from the list
        const char* typed;
        QStringList sentWhileTyping;
        QStringList sentOnLeaving;
    } cases[] = {
        {"a list item at once", 2, "", {"SW115,253*", "SR115*"}, {}},
        {"a typed register", 13, "42", {}, {"SW115,42*", "SR115*", "SR115*"}},
        {"leading zeros kept", 13, "007", {}, {"SW115,007*", "SR115*", "SR115*"}},
        {"beyond 255", 13, "300", {}, {"SW115,255*", "SR115*", "SR115*"}},
        {"Register: and nothing typed", 13, "", {}, {"SR115*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load({});
        platform::ComboBox* combo = child->ComboBox97;
        showPageOf(combo);
        ASSERT_TRUE(child->setActiveControl(combo));
        combo->userSelect(c.item);
        combo->typeText(QString::fromLatin1(c.typed));
        EXPECT_EQ(host.sent, c.sentWhileTyping);
        host.sent.clear();
        child->SelectNext();
        EXPECT_EQ(host.sent, c.sentOnLeaving);
    }
}

}  // namespace
