// What the host lets go into a meter, how it tells whether the meter kept a write, and when
// it tells the writes held back and refused.
#include <gtest/gtest.h>

#include <QObject>

#include "host/reply_fit.h"
#include "host/write_check.h"
#include "host_test_support.h"
#include "platform/dialogs.h"

namespace {

host::RegisterKinds textsAtoX() {
    host::RegisterKinds kinds;
    kinds.setTextRegisters(u"A-X,153,154");
    return kinds;
}

QStringList shownTexts(const platform::ScriptedDialogs& dialogs) {
    QStringList out;
    for (const auto& m : dialogs.messages) out << m.text;
    return out;
}

TEST(HostWriteCheck, AWriteGoesOnlyWithAValueItsRegisterCanTake) {
    const struct {
        const char* command;
        QStringList printed;
        bool goes;
    } cases[] = {
        // A numeric register takes a number in one of the meter's forms, or nothing.
        {"SW2,12.5*", {}, true},
        {"SW2,  42*", {}, true},
        {"SW2,+003984*", {}, true},
        {"SW2,1.5E+02*", {}, true},
        {"SW2,12.5C*", {}, true},
        {"SW2,*", {}, true},
        {"SW2,ERR 2*", {}, false},
        {"SW2,12.5 C*", {}, false},
        {"SW2,12-*", {}, false},
        {"SW2,1e999*", {}, false},
        {"SW2,1.5E+02C*", {}, false},
        // A text register takes any text.
        {"SWA,ERR 2*", {}, true},
        {"SW153,12-*", {}, true},
        // A line the meter printed unasked is no value to write, blanks around it or not.
        {"SW2,42*", {QStringLiteral("42")}, false},
        {"SW2, 42 *", {QStringLiteral("42")}, false},
        {"SWA,Tank*", {QStringLiteral("Tank")}, false},
        {"SW2,42*", {QStringLiteral("43")}, true},
        // Reads and anything else go.
        {"SR2*", {QStringLiteral("SR2*")}, true},
        {"\x1b\n\r", {}, true},
    };
    const host::RegisterKinds kinds = textsAtoX();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        host::WriteCheck check;
        EXPECT_EQ(check.maySend(QString::fromLatin1(c.command), kinds, c.printed), c.goes);
        EXPECT_EQ(check.hasNews(), !c.goes);
    }
}

TEST(HostWriteCheck, TheReadBackTellsWhetherTheMeterHoldsTheWrite) {
    const struct {
        const char* written;
        const char* read;
        bool text;
        bool held;
    } cases[] = {
        {"12.5", "12.5", false, true},
        {"12.5", "125", false, true},  // kept in tenths: the written digits without the point
        {"12", "120", false, true},    // kept in tenths
        {"1.25", "125", false, true},  // kept in its smallest unit, hundredths
        {"0.005", "5", false, true},
        {"12", "12.0", false, true},
        {"0012", "12", false, true},
        {"12.50", "12.5", false, true},
        {"-1.5", "-15", false, true},
        {"1.5E+02", "150", false, true},
        {"12.5", "12.6", false, false},
        {"12.5", "1250", false, false},
        {"12", "13", false, false},
        {"12", "ERR", false, true},  // a read-back that is no number tells nothing
        {"", "5", false, true},
        {"Tank 2", " Tank 2 ", true, true},
        {"a\r\nb",
         "a\x07"
         "b",
         true, true},
        {"a", "b", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + " / " + c.read);
        EXPECT_EQ(host::heldAs(QString::fromLatin1(c.written), QString::fromLatin1(c.read), c.text), c.held);
    }
}

TEST(HostWriteCheck, AWriteReadBackInTenthsIsHeldAndAnotherValueIsRefused) {
    const host::RegisterKinds kinds = textsAtoX();
    host::WriteCheck held;
    held.answered(u"SW2,12.5*", u"12.5", kinds);
    held.answered(u"SR2*", u"125", kinds);
    EXPECT_FALSE(held.hasNews());

    host::WriteCheck refused;
    refused.answered(u"SW2,12.5*", u"12.5", kinds);
    refused.answered(u"SR2*", u"130", kinds);
    EXPECT_TRUE(refused.hasNews());
    // Read again, the register shows the written value after all: the first read-back was
    // another line's answer.
    refused.answered(u"SR2*", u"12.5", kinds);
    EXPECT_FALSE(refused.hasNews());
}

TEST(HostWriteCheck, NothingGatheredForDroppedCommandsIsToldAfterClear) {
    platform::ScopedScriptedDialogs dialogs;
    QObject context;
    const host::RegisterKinds kinds = textsAtoX();
    host::WriteCheck check;
    EXPECT_FALSE(check.maySend(u"SW2,ERR*", kinds, {}));
    check.answered(u"SW3,5*", u"5", kinds);
    check.answered(u"SR3*", u"7", kinds);
    check.answered(u"SW4,5*", u"5", kinds);
    ASSERT_TRUE(check.hasNews());
    check.clear();
    EXPECT_FALSE(check.hasNews());
    // The read-back of a write that was dropped judges nothing.
    check.answered(u"SR4*", u"7", kinds);
    EXPECT_FALSE(check.hasNews());
    check.tellWhenDone(&context, [] { return true; });
    hosttest::pump(400);
    EXPECT_EQ(shownTexts(*dialogs), QStringList());
}

TEST(HostWriteCheck, TheBoxWaitsWhileCommandsStillCome) {
    platform::ScopedScriptedDialogs dialogs;
    QObject context;
    const host::RegisterKinds kinds = textsAtoX();
    host::WriteCheck check;
    EXPECT_FALSE(check.maySend(u"SW2,ERR*", kinds, {}));
    check.answered(u"SW3,5*", u"5", kinds);
    check.answered(u"SR3*", u"7", kinds);
    check.tellWhenDone(&context, [] { return false; });
    hosttest::pump(400);
    EXPECT_EQ(shownTexts(*dialogs), QStringList());
    EXPECT_TRUE(check.hasNews());

    // Done now: one box for the write held back, one for the refused one, then both forgotten.
    check.tellWhenDone(&context, [] { return true; });
    ASSERT_TRUE(hosttest::waitFor([&] { return dialogs->messages.size() >= 2; }, 5000));
    const QStringList shown = shownTexts(*dialogs);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("register 2 can take"))) << qPrintable(shown[0]);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("write to register 3 "))) << qPrintable(shown[1]);
    EXPECT_FALSE(check.hasNews());
    check.tellWhenDone(&context, [] { return true; });
    hosttest::pump(400);
    EXPECT_EQ(dialogs->messages.size(), 2u);
}

}  // namespace
