// Input validation and limits of the numeric editor: the keys each filter refuses, the number
// repair, the decimals matched to the value shown, and each limit handler's clamps.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/errors.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginLimits : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
        for (int index : {238, 239, 240, 241, 242, 243, 244, 258}) receive(QStringLiteral("%1*0").arg(index));
        host.sent.clear();
    }

    void open(platform::Label* label, const QString& caption) {
        label->setCaption(caption);
        showPageOf(label);
        label->DblClick();
        ASSERT_EQ(child->ActiveControl(), child->Edit7);
    }

    // The editor's text as a paste would leave it (no key filter), then the focus moves on;
    // what was sent.
    QStringList commit(platform::Label* label, const QString& caption, const QString& text) {
        host.sent.clear();
        open(label, caption);
        child->Edit7->setText(text);
        child->SelectNext();
        EXPECT_FALSE(child->Edit7->Visible());
        EXPECT_TRUE(label->Visible());
        return host.sent;
    }

    // Keys typed over the whole text; the editor's text afterwards.
    QString typed(platform::Label* label, const QString& keys) {
        open(label, QString());
        child->Edit7->typeText(keys);
        return child->Edit7->Text();
    }

    platform::Label* label(const char* name) {
        return static_cast<platform::Label*>(child->FindComponent(name));
    }
};

TEST_F(PluginLimits, ClampsOfEachLimitHandler) {
    const struct {
        const char* label;    // its tag is the register written
        const char* caption;  // the value shown: its decimals are matched
        const char* text;
        const char* written;  // null: nothing is written
    } cases[] = {
        // ConstrainByte (meter address, capture bands)
        {"Label515", "---", "300", "SW150,255"},
        {"Label515", "---", "007", "SW150,007"},
        {"Label515", "---", "12.7", "SW150,12"},
        {"Label136", "5", "-5", "SW734,5"},
        {"Label136", "5", "-300", "SW734,255"},  // the absolute value is clamped as well
        // ConstrainWord (averaging windows, table serial numbers, prescalers)
        {"Label347", "10", "-5", "SW744,5"},
        {"Label347", "10", "70000", "SW744,65535"},
        {"Label250", "-----", "65535", "SW715,65535"},
        {"Label47", "------", "123", "SW97,123"},
        // ConstrainLong (offsets, setpoint values, reset constants)
        {"Label156", "1.00", "-12.34", "SW27,-12.34"},
        {"Label156", "1.00", "12.345", "SW27,12.34"},
        {"Label156", "1.00", "12.3", "SW27,12.30"},
        {"Label156", "1.00", "5.", "SW27,5.00"},
        {"Label156", "1.00", ".5", "SW27,0.50"},
        {"Label156", "1.00", "-.5", "SW27,-0.50"},
        {"Label156", "1.00", "99999999", "SW27,10000000"},
        {"Label156", "1.00", "-99999999", "SW27,-10000000"},
        {"Label156", "1", "12.5", "SW27,12"},
        {"Label48", "0", "10000000", "SW6,10000000"},
        // ConstrainFloat (scale factors, analog output scaling)
        {"Label60", "1.5000", "12.5", "SW24,12.5000"},
        {"Label60", "1.5000", "20000000", "SW24,10000000"},
        {"Label93", "0", "-20000000", "SW34,-10000000"},
        // The PID terms: one decimal, no trailing character
        {"Label228", "0.0", "999.5", "SW77,999.5"},
        {"Label228", "0.0", "1000", "SW77,999.9"},
        {"Label228", "0.0", "-1", "SW77,0.0"},
        {"Label235", "0.0", "-3", "SW754,0.1"},
        {"Label235", "0.0", "0", "SW754,0.0"},
        {"Label235", "0.0", "150", "SW754,100.0"},
        {"Label242", "0.0", "1200", "SW756,1000.0"},
        {"Label242", "0.0", "-2", "SW756,0.0"},
        {"Label221", "0.0", "250", "SW71,250.0"},
        {"Label221", "0.0", "-5", "SW71,0.0"},
        // ConstrainWeek (table dates YYWW)
        {"Label248", "-----", "351", "SW711,0351"},
        {"Label248", "-----", "353", "SW711,0352"},
        {"Label248", "-----", "1299", "SW711,1252"},
        {"Label248", "-----", "1.5", nullptr},
        {"Label248", "-----", "1.24", nullptr},  // a point in the year is no date either
        {"Label248", "-----", "-124", nullptr},
        // Not a number: nothing is written
        {"Label156", "1.00", "", nullptr},
        {"Label156", "1.00", "-", nullptr},
        {"Label156", "1.00", "+5", nullptr},
        {"Label156", "1.00", "1e", nullptr},
        {"Label156", "1.00", "1*2", nullptr},
        {"Label156", "1.00", "abc", nullptr},
        {"Label228", "0.0", "1.2.3", nullptr},
    };
    for (const auto& c : cases) {
        const QStringList sent = commit(label(c.label), c.caption, c.text);
        QStringList expected;
        if (c.written) {
            const QString w = c.written;
            expected << w + "*"
                     << "SR" + w.mid(2, w.indexOf(',') - 2) + "*";
        }
        EXPECT_EQ(sent, expected) << c.label << " " << c.text;
    }
}

TEST_F(PluginLimits, TheTrailingCharacterTravelsWithTheValue) {
    receive("258*67");  // the result's trailing character: "C"
    EXPECT_EQ(commit(child->Label156, "1.00C", "12.345C"), QStringList({"SW27,12.34C*", "SR27*"}));
    EXPECT_EQ(commit(child->Label156, "1.00C", "-99999999C"), QStringList({"SW27,-10000000C*", "SR27*"}));
    EXPECT_EQ(commit(child->Label136, "5C", "-7C"), QStringList({"SW734,7C*", "SR734*"}));
    // A number pasted over the whole text lacks the character: none of its digits is lost.
    const struct {
        platform::Label* label;
        const char* caption;
        const char* pasted;
        const char* written;
    } pastes[] = {{child->Label156, "1.00C", "12", "SW27,12.00C"},
                  {child->Label156, "1.00C", "-0.5", "SW27,-0.50C"},
                  {child->Label136, "5C", "42", "SW734,42C"}};
    for (const auto& p : pastes) {
        const QString w = p.written;
        EXPECT_EQ(commit(p.label, p.caption, p.pasted),
                  QStringList({w + "*", "SR" + w.mid(2, w.indexOf(',') - 2) + "*"}))
            << p.pasted;
    }
    // A trailing character that would end the command is never sent.
    receive("258*42");
    EXPECT_TRUE(commit(child->Label156, "1.00*", "3*").isEmpty());
}

TEST_F(PluginLimits, OctalRegisters) {
    child->Label47->setTag(758);  // the CedarB window shows no octal register; any label serves
    const struct {
        const char* text;
        const char* written;
    } cases[] = {{"377", "255"}, {"17", "15"}, {"400", "255"}, {"7.1", "7"}};
    for (const auto& c : cases)
        EXPECT_EQ(commit(child->Label47, "---", c.text),
                  QStringList({QStringLiteral("SW758,%1*").arg(c.written), "SR758*"}))
            << c.text;
    EXPECT_EQ(commit(child->Label47, "0.0", "7.1"), QStringList({"SW758,57*", "SR758*"}))
        << "the point is skipped";
    EXPECT_EQ(typed(child->Label47, "1892"), "12");

    // The C variants read the text as a decimal number.
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.octalEditor = plugin::OctalEditor::Decimal;
    ChildTest::open(profile);
    completeRead();
    child->Label47->setTag(758);
    EXPECT_EQ(commit(child->Label47, "---", "17"), QStringList({"SW758,17*", "SR758*"}));
    EXPECT_EQ(commit(child->Label47, "---", "300"), QStringList({"SW758,255*", "SR758*"}));
}

TEST_F(PluginLimits, SetpointOneBandIsItsProportionalTermInPidMode) {
    EXPECT_EQ(commit(child->Label191, "10", "70000"), QStringList({"SW65,65535*", "SR65*"}));
    receive("225*48");  // setpoint 1 control word: mode 3, PID
    ASSERT_TRUE(child->SetpointPID[0]);
    EXPECT_EQ(commit(child->Label191, "10", "1000"), QStringList({"SW65,999.9*", "SR65*"}));
    EXPECT_EQ(child->Edit7->MaxLength(), 4);
    EXPECT_EQ(commit(child->Label192, "10", "70000"), QStringList({"SW66,65535*", "SR66*"}))
        << "only setpoint 1";
}

// The table is the profile's: a deliverable may serve other registers with other handlers.
TEST_F(PluginLimits, ProfileRulesTakePrecedence) {
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    plugin::NumericEditorRule rule;
    rule.tags = {27};
    rule.limit = "ConstrainInt";
    rule.filter = "ValidateFloat";
    rule.length = 6;
    profile.numericEditors.set.push_back(rule);
    profile.numericEditors.remove = {150};
    ChildTest::open(profile);
    completeRead();
    receive("258*0");
    EXPECT_EQ(commit(child->Label156, "0", "40000"), QStringList({"SW27,32767*", "SR27*"}));
    EXPECT_EQ(commit(child->Label156, "0", "-40000"), QStringList({"SW27,-32768*", "SR27*"}));
    EXPECT_EQ(commit(child->Label156, "0", "123"), QStringList({"SW27,123*", "SR27*"}));
    EXPECT_EQ(child->Edit7->MaxLength(), 6);

    // Tag 150 is not served any more: no editor opens over it, so nothing typed there could be
    // written with the limits of the editor opened before.
    host.sent.clear();
    child->SerialAddressLabel->setCaption("12");
    showPageOf(child->SerialAddressLabel);
    child->SerialAddressLabel->DblClick();
    EXPECT_FALSE(child->Edit7->Visible());
    EXPECT_TRUE(child->SerialAddressLabel->Visible());
    EXPECT_NE(child->ActiveControl(), child->Edit7);
    child->SelectNext();
    EXPECT_TRUE(host.sent.isEmpty());

    // A handler this build lacks cannot be named.
    rule.limit = "ConstrainCentreZero";
    profile.numericEditors.set = {rule};
    try {
        ChildTest::open(profile);
        ADD_FAILURE() << "loaded";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.text().contains("ConstrainCentreZero")) << e.text().toStdString();
    }
}

TEST_F(PluginLimits, KeyFilters) {
    const struct {
        const char* label;
        const char* keys;
        const char* text;
    } cases[] = {
        // ValidateFloat: digits; a sign at the start or after an exponent letter; one point,
        // after a digit
        {"Label156", ".5", "5"},
        {"Label156", "5.5.5", "5.55"},
        {"Label156", "1-2", "12"},
        {"Label156", "-1e-5", "-15"},  // no exponent letter is typed
        {"Label156", "+3", "+3"},
        {"Label156", "a1x", "1"},
        {"Label156", "-.5", "-5"},
        // ValidatePos: digits and a point, no sign
        {"Label515", "-1.5a", "1.5"},
        {"Label347", "4 2", "42"},
        // ValidateOctal comes with the octal registers (above)
    };
    for (const auto& c : cases) EXPECT_EQ(typed(label(c.label), c.keys), c.text) << c.label << " " << c.keys;
    // A sign may follow an exponent letter that is already there (pasted).
    typed(child->Label156, "");
    child->Edit7->setText("1e");
    child->Edit7->setSelStart(2);
    child->Edit7->typeText("-5");
    EXPECT_EQ(child->Edit7->Text(), "1e-5");
    // Backspace passes every filter.
    typed(child->Label156, "123");
    child->Edit7->typeKey(platform::Key::Back, '\b');
    EXPECT_EQ(child->Edit7->Text(), "12");
    // No more characters than the editor's maximum length.
    EXPECT_EQ(typed(child->SerialAddressLabel, "123456"), "123");
}

TEST_F(PluginLimits, TypingKeepsTheTrailingCharacterLast) {
    receive("258*67");
    open(child->Label156, "1.00C");
    platform::Edit* e = child->Edit7;
    ASSERT_EQ(e->SelLength(), 5) << "opened with the whole text selected";
    e->typeText("3");
    EXPECT_EQ(e->Text(), "3C");
    e->typeText("4");
    EXPECT_EQ(e->Text(), "34C");
    e->setSelStart(3);  // caret after the character
    e->typeText("5");
    EXPECT_EQ(e->Text(), "345C");
    e->setSelStart(4);
    e->typeKey(platform::Key::Back, '\b');
    EXPECT_EQ(e->Text(), "34C");
    e->typeKey(platform::Key::Delete, 0);
    EXPECT_EQ(e->Text(), "34C");
    child->SelectNext();
    EXPECT_EQ(host.sent, QStringList({"SW27,34.00C*", "SR27*"}));
}

}  // namespace
