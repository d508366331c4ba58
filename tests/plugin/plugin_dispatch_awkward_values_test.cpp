// A meter's value that a reply case cannot convert (a decimal where a whole number belongs,
// an empty value, letters, a negative, a number wider than the register, a trailing
// character) leaves the case's controls as the last good value left them, with no error box
// and nothing written. A trailing-character register's case takes the low 8 bits of any
// whole number.
#include <gtest/gtest.h>

#include <vector>

#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

// What a control shows, as one text: a combo's item and text, a box's tick, a label's
// caption, an edit's text.
QString state(const platform::Component* c) {
    if (auto* cb = dynamic_cast<const platform::ComboBox*>(c))
        return QStringLiteral("item %1 '%2'").arg(cb->ItemIndex()).arg(cb->Text());
    if (auto* b = dynamic_cast<const platform::CheckBox*>(c)) return b->Checked() ? "ticked" : "clear";
    if (auto* e = dynamic_cast<const platform::Edit*>(c)) return "edit '" + e->Text() + "'";
    if (auto* l = dynamic_cast<const platform::Label*>(c)) return "label '" + l->Caption() + "'";
    return QStringLiteral("?");
}

class PluginDispatchAwkwardValues : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        previous_ = platform::setErrorReporter([this](const QString& m) { errors << m; });
        completeRead();
        host.sent.clear();
    }
    void TearDown() override {
        platform::setErrorReporter(previous_);
        ChildTest::TearDown();
    }
    QStringList errors;

  private:
    platform::ErrorReporter previous_;
};

TEST_F(PluginDispatchAwkwardValues, AValueTheCaseCannotConvertLeavesItsControlsAsTheyWere) {
    plugin::TChild& c = *child;
    const struct {
        const char* what;
        int index;
        const char* good;
        std::vector<platform::Component*> controls;
        bool anyWholeNumber = false;  // the case reads the low 8 bits of every whole number
    } cases[] = {
        {"access matrix, register 705",
         737,
         "12",
         {c.CheckBox130, c.CheckBox119, c.CheckBox120, c.CheckBox129}},
        {"serial port, register 149", 181, "18", {c.ComboBox93, c.ComboBox94, c.Label566, c.Label557}},
        {"display format of the primary display", 231, "106", {c.ComboBox5, c.ComboBox8, c.Label663}},
        {"trailing character of the primary display", 238, "67", {c.Edit3, c.Label679}, true},
        {"totaliser 1 time base and roll-over", 835, "17", {c.ComboBox95, c.CheckBox220}},
    };
    const char* awkward[] = {
        "12.5", "", "ERR", "-1", "-67", "65536", "65603", "147C", "123456789012345678901"};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        receive(QStringLiteral("%1*%2").arg(k.index).arg(QLatin1String(k.good)));
        QStringList shown;
        for (const platform::Component* control : k.controls) shown << state(control);
        for (const char* value : awkward) {
            if (k.anyWholeNumber && platform::tryStrToInt(QLatin1String(value))) continue;
            SCOPED_TRACE(value);
            receive(QStringLiteral("%1*%2").arg(k.index).arg(QLatin1String(value)));
            QStringList now;
            for (const platform::Component* control : k.controls) now << state(control);
            EXPECT_EQ(now, shown);
        }
    }
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(host.sent, QStringList());
}

TEST_F(PluginDispatchAwkwardValues, ACodeRegisterKeepsItsCodeForAValueThatIsNoCode) {
    plugin::TChild& c = *child;
    // Register 130: annunciator mode (digit 1) and display mode (digit 2).
    receive("162*120");
    ASSERT_EQ(c.CodeTexts[1], "120");
    const QStringList shown{state(c.Label541), state(c.ComboBox79), state(c.ComboBox91)};
    for (const char* value : {"1.5", "ERR", "-12", "65536", "12C", "123456789012345678901"}) {
        SCOPED_TRACE(value);
        receive(QStringLiteral("162*%1").arg(QLatin1String(value)));
        EXPECT_EQ(c.CodeTexts[1], "120");
        EXPECT_EQ((QStringList{state(c.Label541), state(c.ComboBox79), state(c.ComboBox91)}), shown);
    }
    // Blanks around the digits are no part of the code; an empty value is the code "000".
    receive("162* 21 ");
    EXPECT_EQ(c.CodeTexts[1], "021");
    receive("162*");
    EXPECT_EQ(c.CodeTexts[1], "000");
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(host.sent, QStringList());
}

}  // namespace
