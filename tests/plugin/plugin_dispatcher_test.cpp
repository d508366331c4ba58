// The frame of the reply dispatcher: one line per change of the reply queue, the guard
// kinds of the cases, and what a case that fails leaves behind.
#include <gtest/gtest.h>

#include <stdexcept>

#include "plugin/pages/dispatcher.h"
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
