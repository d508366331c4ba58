// The one rule every configuration window keeps: a handler raised while a received line is
// shown sends nothing; only the case showing the line sends its own reads, and a line shown
// inside that send (answered at once with no port open) raises handlers that send nothing.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "plugin/core/reply_guard.h"

namespace {

// A window's command channel reduced to the guard: what it would put on the wire.
struct Channel {
    plugin::ReplyGuard guard;
    QStringList sent;
    bool send(const QString& command) {
        if (!guard.mayHandlersSend()) return false;
        sent << command;
        return true;
    }
};

TEST(PluginReplyGuard, HandlersRaisedWhileALineIsShownSendNothing) {
    Channel c;
    EXPECT_TRUE(c.send("SW148,3"));
    {
        const plugin::ReplyGuard::Showing showing(c.guard);
        EXPECT_TRUE(c.guard.showing());
        EXPECT_FALSE(c.send("SW148,4"));
    }
    EXPECT_FALSE(c.guard.showing());
    EXPECT_TRUE(c.send("SW148,5"));
    EXPECT_EQ(c.sent, QStringList({"SW148,3", "SW148,5"}));
}

TEST(PluginReplyGuard, OnlyTheCaseShowingTheLineSendsAndNotTheLinesShownInsideItsSend) {
    Channel c;
    {
        const plugin::ReplyGuard::Showing outer(c.guard);
        const bool sent = c.guard.sendFromCase([&] {
            // With no port open the read is answered at once: its line is shown inside.
            const plugin::ReplyGuard::Showing inner(c.guard);
            EXPECT_FALSE(c.send("SW214,0"));  // a handler raised by the inner line
            return true;
        });
        EXPECT_TRUE(sent);
        EXPECT_TRUE(c.guard.sendFromCase([&] { return c.send("SR214"); }));
        EXPECT_FALSE(c.send("SW215,1"));  // the send is over: handlers are silent again
    }
    EXPECT_EQ(c.sent, QStringList({"SR214"}));
}

TEST(PluginReplyGuard, AScopeLeftByAnExceptionStillEndsTheShowing) {
    Channel c;
    try {
        const plugin::ReplyGuard::Showing showing(c.guard);
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(c.guard.showing());
    EXPECT_TRUE(c.send("SR148"));
}

}  // namespace
