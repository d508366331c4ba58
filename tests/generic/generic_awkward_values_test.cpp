// The generic window's intake and dispatcher cases against values a meter's register should
// never hold: a decimal where a whole number belongs, an empty value, letters, blanks around
// the digits, a sign, a number beyond the register, a character after the digits, a long run
// of digits. Every case that reads a number leaves what the window shows as it was (or shows
// its placeholder); no line writes, shows a box or reports an error, and the lines after it
// are still shown.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/errors.h"
#include "tests/generic/generic_fixture.h"
#include "tests/plugin/window_state.h"

namespace {

// Values no register of the meter holds. (Blanks around the digits and a "+" before them
// still make the number: " 12 " is 12.)
const QStringList AwkwardValues = {
    "12.5", "182.76", "",     "   ", "abc", "1 2", "-5", "70000", "65536", "147C", "123456789012345678901",
    "1e3",  "$10",    "0x10", "-",
};

// The cases that read a number from their value (the others show it as it stands).
QList<int> numberCases() {
    QList<int> indexes = {180, 183, 184, 192, 195, 202, 206, 207, 245,
                          246, 247, 248, 250, 251, 737, 738, 739};
    for (int index = 161; index <= 171; ++index) indexes << index;
    for (int index = 211; index <= 216; ++index) indexes << index;
    return indexes;
}

bool isPlaceholder(const QString& caption) {
    return caption == QLatin1String("-----") || caption == QLatin1String("--:--:--") ||
           caption == QLatin1String("--/--/--");
}

class GenericAwkwardValues : public generictest::GenericWindowTest {
  protected:
    QStringList reported;
    platform::ErrorReporter previous;

    void SetUp() override {
        previous = platform::setErrorReporter([this](const QString& text) { reported << text; });
        GenericWindowTest::SetUp();
        goLiveWithHandlers();
    }
    void TearDown() override { platform::setErrorReporter(previous); }

    void reply(int index, const QString& value) { receive(QStringLiteral("%1*%2").arg(index).arg(value)); }
    QStringList writes() const { return sent().filter(QRegularExpression(QStringLiteral("^SW"))); }
};

TEST_F(GenericAwkwardValues, EveryCaseThatReadsANumberLeavesTheWindowAsItWas) {
    const QStringList image = {QStringLiteral("StringGrid1")};
    for (const int index : numberCases()) {
        for (const QString& value : AwkwardValues) {
            SCOPED_TRACE(QStringLiteral("%1*%2").arg(index).arg(value).toStdString());
            // The case first shows a value of its register, so that there is something to keep.
            reply(index, QStringLiteral("1"));
            const plugintest::WindowState before = plugintest::windowState(*child, image);
            reply(index, value);
            const plugintest::WindowState after = plugintest::windowState(*child, image);
            QStringList changed;
            for (const QString& name : plugintest::changedControls(before, after)) {
                const auto* label = dynamic_cast<platform::Label*>(child->FindComponent(name));
                if (!label || !isPlaceholder(label->Caption()))
                    changed << name + QStringLiteral(": ") + after.at(name);
            }
            EXPECT_EQ(changed, QStringList());
        }
    }
    EXPECT_EQ(writes(), QStringList());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(reported, QStringList());
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

TEST_F(GenericAwkwardValues, NoLineOfAnyIndexWritesShowsABoxOrReportsAnError) {
    for (int index = -1; index <= 800; ++index)
        for (const QString& value : AwkwardValues + QStringList{" 12 ", "+5"}) reply(index, value);
    EXPECT_EQ(writes(), QStringList());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(reported, QStringList());
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    EXPECT_FALSE(child->ShowingReply());
}

TEST_F(GenericAwkwardValues, AValueShownAfterAnAwkwardOneReachesItsControl) {
    const struct {
        int index;
        const char* before;  // a good value shown first
        const char* good;
        const char* control;
        const char* shown;
    } rows[] = {
        {180, "2", "5", "TrackBar1", "position=5"},  {162, "100", "200", "ComboBox79", "item=2"},
        {737, "0", "8", "CheckBox119", "checked=1"}, {202, "254", "253", "ComboBox2", "item=3"},
        {195, "2", "1", "Image6", "visible=1"},      {165, "7", "42", "Label4", "caption=042"},
    };
    for (const auto& row : rows) {
        for (const QString& value : AwkwardValues) {
            SCOPED_TRACE(QStringLiteral("%1*%2").arg(row.index).arg(value).toStdString());
            reply(row.index, QString::fromUtf8(row.before));
            reply(row.index, value);
            reply(row.index, QString::fromUtf8(row.good));
            const QString state = plugintest::controlState(*child->FindComponent(QLatin1String(row.control)));
            EXPECT_TRUE(state.contains(QLatin1String(row.shown))) << state.toStdString();
        }
    }
    EXPECT_EQ(writes(), QStringList());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(reported, QStringList());
}

}  // namespace
