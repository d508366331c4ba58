// The frame of the reply dispatcher: one line per change of the reply queue, the guard
// kinds of the cases, and what a case that fails leaves behind.
#include <gtest/gtest.h>

#include <stdexcept>

#include "plugin/dispatch/dispatcher.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginDispatcher : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
    }
};

TEST_F(PluginDispatcher, GuardKinds) {
    const struct {
        int index;
        plugin::Guard guard;
    } cases[] = {
        {163, plugin::Guard::Checked},   {168, plugin::Guard::Checked},   {208, plugin::Guard::Checked},
        {209, plugin::Guard::Checked},   {245, plugin::Guard::Checked},   {248, plugin::Guard::Checked},
        {250, plugin::Guard::Checked},   {737, plugin::Guard::Checked},   {739, plugin::Guard::Checked},
        {169, plugin::Guard::Held},      {170, plugin::Guard::Held},      {807, plugin::Guard::Held},
        {812, plugin::Guard::Held},      {162, plugin::Guard::Unguarded}, {171, plugin::Guard::Unguarded},
        {249, plugin::Guard::Unguarded}, {231, plugin::Guard::Unguarded}, {813, plugin::Guard::Unguarded},
    };
    for (const auto& c : cases) EXPECT_EQ(plugin::guardKind(c.index), c.guard) << c.index;
}

// Each case records whether it ran and the guard it saw.
TEST_F(PluginDispatcher, CasesRunUnderTheirGuard) {
    const struct {
        int index;
        bool updatingBefore;
        bool runs;
        bool updatingInside;
        bool updatingAfter;
    } cases[] = {
        {737, false, true, true, false},   // checked: sets the guard around the body
        {737, true, false, false, true},   // checked: returns at once while it is set
        {169, false, true, true, false},   // held
        {169, true, true, true, false},    // held: runs anyway and clears the guard
        {231, false, true, false, false},  // unguarded
        {231, true, true, true, true},
    };
    for (const auto& c : cases) {
        bool ran = false, inside = false;
        child->dispatcher().setCase(c.index, [&](plugin::TChild& ch, const QString&) {
            ran = true;
            inside = ch.Updating;
        });
        child->Updating = c.updatingBefore;
        receive(QStringLiteral("%1*1").arg(c.index));
        SCOPED_TRACE(testing::Message() << c.index << " updating " << c.updatingBefore);
        EXPECT_EQ(ran, c.runs);
        if (c.runs) {
            EXPECT_EQ(inside, c.updatingInside);
        }
        EXPECT_EQ(child->Updating, c.updatingAfter);
        EXPECT_EQ(cell(c.index), "1") << "the value is in the image either way";
    }
}

TEST_F(PluginDispatcher, AFailingCaseIsAbandonedAndLaterLinesGoOn) {
    QStringList shown;
    for (int index : {163, 169, 300}) {
        child->dispatcher().setCase(index, [&shown, index](plugin::TChild&, const QString& v) {
            if (v == "bad") throw std::runtime_error("'bad' is not a valid integer value");
            shown << QStringLiteral("%1:%2").arg(index).arg(v);
        });
    }
    for (const char* line : {"163*bad", "169*bad", "300*bad"}) {
        receive(line);
        EXPECT_FALSE(child->Updating) << line;
        EXPECT_EQ(child->ReplyQueue->Count(), 0) << line;
    }
    receive("163*1");
    receive("300*2");
    EXPECT_EQ(shown, QStringList({"163:1", "300:2"}));
}

TEST_F(PluginDispatcher, ValuesAreTakenWholeAfterTheFirstStar) {
    QString value;
    child->dispatcher().setCase(7, [&](plugin::TChild&, const QString& v) { value = v; });
    receive("7*A*B**");
    EXPECT_EQ(value, "A*B**");
}

TEST_F(PluginDispatcher, IndexesWithoutACaseAndDroppedCases) {
    int runs = 0;
    child->dispatcher().setCase(600, [&](plugin::TChild&, const QString&) { ++runs; });
    receive("601*1");
    EXPECT_EQ(runs, 0);
    receive("600*1");
    EXPECT_EQ(runs, 1);

    // A deliverable whose profile drops a case of the reference set.
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.dispatcherIndexes.remove.insert(758);
    open(profile);
    completeRead();
    runs = 0;
    child->dispatcher().setCase(758, [&](plugin::TChild&, const QString&) { ++runs; });
    child->dispatcher().setCase(757, [&](plugin::TChild&, const QString&) { ++runs; });
    receive("758*1");
    receive("757*1");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(child->dispatcher().hasCase(758));
}

}  // namespace

// What a case moves raises handlers as a user's change would; the window sends none of what
// they ask for. Only the case itself sends.
TEST_F(PluginDispatcher, AReplyNeverWritesButACaseMayReadWhatItNeeds) {
    child->dispatcher().setCase(300, [](plugin::TChild& ch, const QString&) {
        EXPECT_TRUE(ch.ShowingReply());
        EXPECT_FALSE(ch.SendCommand("SW5,1")) << "a handler's write raised by the case";
        EXPECT_FALSE(ch.WriteRegister("5", "1"));
        ch.dispatcher().sendFromCase("SR214");
    });
    receive("300*1");
    EXPECT_EQ(host.sent, QStringList({"SR214*"}));
    EXPECT_FALSE(child->ShowingReply());
    // The user's own write afterwards goes out.
    EXPECT_TRUE(child->WriteRegister("5", "1"));
    EXPECT_EQ(host.sent, QStringList({"SR214*", "SW5,1*", "SR5*"}));
}

// Nothing is shown while a read runs (the image fills); the backlog is shown once it is
// complete, oldest first, each line once.
TEST_F(PluginDispatcher, NothingIsShownDuringARereadAndTheBacklogOnceAfterIt) {
    QStringList shown;
    for (int index : {300, 301, 302})
        child->dispatcher().setCase(index, [&shown, index](plugin::TChild&, const QString& v) {
            shown << QStringLiteral("%1:%2").arg(index).arg(v);
        });
    child->Init(child.get());  // a re-read: the window is not live until it completes
    receive("301*a");
    receive("300*b");
    receive("302*c");
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(child->ReplyQueue->Count(), 3);
    completeRead();
    EXPECT_EQ(shown, QStringList({"301:a", "300:b", "302:c"}));
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

class PluginDispatcherOffline : public plugintest::OfflineChildTest {};

// Offline, a read sent by a case is answered at once from the image. That line waits until
// the case is done: the rest of the backlog is shown after it, in order, each line once, and
// no line is shown under the case's guard.
TEST_F(PluginDispatcherOffline, ALineAnsweredDuringACaseIsShownAfterTheBacklogInOrder) {
    QStringList shown;
    child->dispatcher().setCase(245, [&](plugin::TChild& ch, const QString& v) {
        shown << "245:" + v;
        ch.dispatcher().sendFromCase("SR214");  // index 246, answered from the image at once
    });
    // 246 is a checked case (it runs under its own guard); 300 and 301 are unguarded and
    // must not find the guard of 245 still set.
    for (int index : {246, 300, 301})
        child->dispatcher().setCase(index, [&shown, index](plugin::TChild& ch, const QString& v) {
            const bool stale = index != 246 && ch.Updating;
            shown << QStringLiteral("%1:%2%3").arg(index).arg(v).arg(stale ? " (guarded)" : "");
        });
    loadFile({"245*1", "246*2", "300*3", "301*4"});
    EXPECT_EQ(shown, QStringList({"245:1", "246:2", "300:3", "301:4", "246:2"}));
    EXPECT_FALSE(child->Updating);
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    EXPECT_TRUE(host.sent.isEmpty());
}

// A case marked dependent shows its value again once the backlog is complete, from the
// image, when the settings it is shown with arrived after it.
TEST_F(PluginDispatcher, DependentCasesAreShownAgainAfterTheBacklog) {
    open(plugintest::cedarBProfile());
    QStringList shown;
    child->dispatcher().setCase(
        300, [&](plugin::TChild& ch, const QString& v) { shown << v + "/" + ch.imageCell(301); });
    child->dispatcher().setDependent(300);
    receive("300*7");
    receive("301*x");
    completeRead();
    EXPECT_EQ(shown, QStringList({"7/x", "7/x"}));
    receive("300*8");
    EXPECT_EQ(shown.last(), "8/x");
    EXPECT_EQ(shown.size(), 3) << "a live reply is shown once";
}
