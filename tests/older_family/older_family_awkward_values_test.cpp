// The older family's dispatcher cases against values a meter's register should never hold: a
// decimal where a whole number belongs, an empty value, letters, blanks around the digits, a
// sign, a number beyond the register, a character after the digits, a long run of digits.
// Every case that reads a number leaves what the window shows as it was (or shows its
// placeholder); none writes, shows a box or reports an error, and the lines after it are
// still shown.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <set>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/older_family/dispatcher_cases.h"
#include "tests/older_family/older_family_dispatcher_fixture.h"
#include "tests/plugin/window_state.h"

namespace {

using older_family::Model;
using olderfamilytest::DispatcherWindow;

// Values no register of the family holds. (Blanks around the digits and a "+" before them
// still make the number: " 12 " is 12.)
const QStringList AwkwardValues = {
    "12.5", "182.76", "",     "   ", "abc", "1 2", "-5", "70000", "65536", "147C", "123456789012345678901",
    "1e3",  "$10",    "0x10", "-",
};

// The values among them that a scaled case reads: a scaled value may come with its display's
// point, which the scaled cases strip (they show "12.5" as the value 125 in the source's
// format), and it may be signed and wider than a word.
bool isScaledValue(const QString& value) {
    return QStringList{"12.5", "182.76", "-5", "70000", "65536"}.contains(value);
}

// Cases that show the value as it stands (texts, live values, names, table points, input
// values, scaling factors): they convert nothing, so any value is shown.
bool showsText(int index) {
    static const std::set<int> single = {-1,  34,  35,  36,  37,  48,   49,   56,   57,   58,  59,
                                         60,  61,  71,  72,  134, 135,  136,  137,  147,  148, 149,
                                         150, 151, 152, 186, 759, 2083, 2086, 2089, 2092, 2095};
    return single.count(index) || (index >= 7 && index <= 23) || (index >= 38 && index <= 43) ||
           (index >= 289 && index <= 544) || (index >= 743 && index <= 750) || (index >= 766 && index <= 802);
}

// Trailing-character cases (registers 206-212, 226): the character's code is the low 8 bits of
// any whole number, signed or wider than a byte, as the meter may send it.
bool readsCharacterCode(int index, const QString& value) {
    return ((index >= 238 && index <= 244) || index == 258) &&
           QStringList{"-5", "70000", "65536"}.contains(value);
}

// Cases of scaled values: the point of a decimal is stripped before the value is read.
bool isScaled(int index) {
    return (index >= 66 && index <= 69) || (index >= 97 && index <= 114);
}

// What a label shows while its value does not apply or cannot be shown; a trailing
// character's edit is empty for a register that holds no character.
bool showsPlaceholder(const platform::Component* control) {
    if (const auto* edit = dynamic_cast<const platform::Edit*>(control)) return edit->Text().isEmpty();
    const auto* label = dynamic_cast<const platform::Label*>(control);
    if (!label) return false;
    const QString caption = label->Caption();
    return caption == QLatin1String("-----") || caption == QLatin1String("------") ||
           caption == QLatin1String("--:--:--") || caption == QLatin1String("--/--/--");
}

class OlderFamilyAwkwardValues : public ::testing::TestWithParam<Model> {
  protected:
    platform::ScopedScriptedDialogs dialogs;
    QStringList reported;
    platform::ErrorReporter previous;

    void SetUp() override {
        previous = platform::setErrorReporter([this](const QString& text) { reported << text; });
    }
    void TearDown() override { platform::setErrorReporter(previous); }
};

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyAwkwardValues, ::testing::Values(Model::Alder, Model::Birch),
                         [](const auto& info) { return olderfamilytest::modelName(info.param); });

TEST_P(OlderFamilyAwkwardValues, EveryCaseThatReadsANumberLeavesTheWindowAsItWas) {
    DispatcherWindow w(GetParam());
    const auto& cases = older_family::dispatch::caseTable(GetParam() == Model::Birch);
    ASSERT_GT(cases.size(), 100u);
    const QStringList image = {QStringLiteral("StringGrid1")};
    int checked = 0;
    for (const auto& entry : cases) {
        const int index = entry.first;
        if (showsText(index)) continue;
        for (const QString& value : AwkwardValues) {
            if (isScaled(index) && isScaledValue(value)) continue;
            if (readsCharacterCode(index, value)) continue;
            SCOPED_TRACE(QStringLiteral("%1*%2").arg(index).arg(value).toStdString());
            // The case first shows a value of its register, so that there is something to keep.
            w.reply(index, QStringLiteral("1"));
            const plugintest::WindowState before = plugintest::windowState(*w.child, image);
            w.reply(index, value);
            const plugintest::WindowState after = plugintest::windowState(*w.child, image);
            QStringList changed;
            for (const QString& name : plugintest::changedControls(before, after)) {
                if (!showsPlaceholder(w.child->FindComponent(name)))
                    changed << name + QStringLiteral(": ") + after.at(name);
            }
            EXPECT_EQ(changed, QStringList());
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_EQ(w.writes(), QStringList());
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text.toStdString();
    EXPECT_EQ(reported, QStringList());
    EXPECT_EQ(w.child->ReplyQueue->Count(), 0);
    EXPECT_FALSE(w.child->ShowingReply());
}

TEST_P(OlderFamilyAwkwardValues, AValueShownAfterAnAwkwardOneReachesItsControl) {
    DispatcherWindow w(GetParam());
    const struct {
        int index;
        const char* before;  // a good value shown first
        const char* good;
        const char* control;
        const char* shown;
    } rows[] = {
        {104, "7", "125", "Label184", "caption=12.5"}, {180, "2", "5", "TrackBar1", "position=5"},
        {170, "010", "030", "RadioGroup1", "item=3"},  {737, "0", "8", "CheckBox119", "checked=1"},
        {225, "0", "32", "ComboBox43", "item=2"},      {211, "0", "255", "ComboBox31", "item=1"},
        {238, "66", "65", "Edit3", "text=A"},
    };
    for (const auto& row : rows) {
        for (const QString& value : AwkwardValues) {
            SCOPED_TRACE(QStringLiteral("%1*%2").arg(row.index).arg(value).toStdString());
            w.reply(row.index, QString::fromUtf8(row.before));
            w.reply(row.index, value);
            w.reply(row.index, QString::fromUtf8(row.good));
            EXPECT_TRUE(plugintest::controlState(*w.child->FindComponent(QLatin1String(row.control)))
                            .contains(QLatin1String(row.shown)))
                << plugintest::controlState(*w.child->FindComponent(QLatin1String(row.control)))
                       .toStdString();
        }
    }
    EXPECT_EQ(w.writes(), QStringList());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(reported, QStringList());
}

// An upload from a meter with an input module on a channel (an awkward meter's channel type
// may read as one): the digital-input items go without a box; a later change of the type,
// once the window is live, warns as before.
TEST(OlderFamilyUploadWarning, AnInputModuleInTheUploadRemovesTheDigitalInputsWithoutABox) {
    platform::ScopedScriptedDialogs dialogs;
    DispatcherWindow w(Model::Alder, /*live=*/false);
    older_family::TChild& c = *w.child;
    ASSERT_EQ(c.ComboBox31->ItemCount(), 21);
    w.reply(165, QStringLiteral(" 120 "));  // Channel 2: thermocouple
    w.reply(770, QStringLiteral("0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(c.ComboBox31->ItemCount(), 18);
    EXPECT_FALSE(c.CheckBox189->Enabled());
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text.toStdString();

    w.reply(165, QStringLiteral("000"));
    w.reply(165, QStringLiteral("120"));
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "Digital Inputs from Input modules will\r\n be disabled");
    EXPECT_EQ(w.writes(), QStringList());
}

}  // namespace
