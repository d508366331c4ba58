// The error reporter, the text list with its change events, and the application services.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/stringlist.h"

using namespace platform;

namespace {

// Collects what the error reporter is given, for the life of the object.
class ReportCollector {
  public:
    ReportCollector() {
        previous_ = setErrorReporter([this](const QString& m) { messages.append(m); });
    }
    ~ReportCollector() { setErrorReporter(previous_); }
    QStringList messages;

  private:
    ErrorReporter previous_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Error reporting

TEST(ServicesErrors, GuardedReportsWhatEscapesAndGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> body;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"platform error", [] { throw Error(QStringLiteral("'12x' is not a valid integer value")); },
         QStringLiteral("'12x' is not a valid integer value")},
        {"standard exception", [] { throw std::runtime_error("List index out of bounds (3)"); },
         QStringLiteral("List index out of bounds (3)")},
        {"non-ASCII text", [] { throw Error(QStringLiteral("Fehler: Größe")); },
         QStringLiteral("Fehler: Größe")},
        {"not an exception class", [] { throw 42; }, QStringLiteral("Unknown exception")},
    };
    for (const Case& c : cases) {
        ReportCollector collector;
        guarded(c.body);
        EXPECT_EQ(collector.messages, QStringList{c.expected}) << c.name;
    }
}

TEST(ServicesErrors, NothingIsReportedWhenNothingEscapes) {
    ReportCollector collector;
    int runs = 0;
    guarded([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(collector.messages.isEmpty());
}

TEST(ServicesErrors, ReportCurrentExceptionInsideCatch) {
    ReportCollector collector;
    try {
        throw Error(QStringLiteral("Can't open"));
    } catch (...) {
        reportCurrentException();
    }
    reportCurrentException();  // outside any handler: still a report, never a crash
    EXPECT_EQ(collector.messages,
              (QStringList{QStringLiteral("Can't open"), QStringLiteral("Unknown exception")}));
}

TEST(ServicesErrors, AFailingReporterDoesNotEscapeGuarded) {
    ErrorReporter previous =
        setErrorReporter([](const QString&) { throw std::runtime_error("reporter broke"); });
    EXPECT_NO_THROW(guarded([] { throw Error(QStringLiteral("first")); }));
    setErrorReporter(previous);
}

TEST(ServicesErrors, DefaultReporterShowsAPlainBoxThroughDialogs) {
    ScopedScriptedDialogs dialogs;
    ErrorReporter previous = setErrorReporter(nullptr);  // the program's own reporter
    guarded([] { throw Error(QStringLiteral("Dynamic Linked Library Error.")); });
    setErrorReporter(previous);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MsgKind::Plain);
    EXPECT_EQ(dialogs->messages[0].buttons, Buttons::OK);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("Dynamic Linked Library Error."));
}

// ---------------------------------------------------------------------------------------
// StringList

TEST(ServicesStringList, EveryChangeRaisesOneEventAfterTheChange) {
    StringList list;
    QStringList seen;  // the list's content as each event saw it
    list.OnChange = [&](StringList* sender) {
        EXPECT_EQ(sender, &list);
        seen.append(sender->list().join(QLatin1Char(',')));
    };
    EXPECT_EQ(list.Add(QStringLiteral("a")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("c")), 1);
    list.Insert(1, QStringLiteral("b"));
    list.Delete(0);
    list.Clear();
    list.Clear();  // already empty: no event
    list.setText(QStringLiteral("x\r\ny\nz\r\n"));
    list.setText(QStringLiteral("one\rtwo"));
    EXPECT_EQ(seen, (QStringList{"a", "a,c", "a,b,c", "b,c", "", "x,y,z", "one,two"}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1], QStringLiteral("two"));
    EXPECT_EQ(list.Strings(5), QString());
    EXPECT_EQ(list.IndexOf(QStringLiteral("two")), 1);
}

TEST(ServicesStringList, OutOfBoundsIsAnErrorAndChangesNothing) {
    struct Case {
        int count;
        int index;
        bool insert;
        const char* message;
    };
    const Case cases[] = {
        {0, 0, false, "List index out of bounds (0)"},   {2, 2, false, "List index out of bounds (2)"},
        {2, -1, false, "List index out of bounds (-1)"}, {1, 3, true, "List index out of bounds (3)"},
        {1, -1, true, "List index out of bounds (-1)"},
    };
    for (const Case& c : cases) {
        StringList list;
        for (int i = 0; i < c.count; ++i) list.Add(QString::number(i));
        int events = 0;
        list.OnChange = [&](StringList*) { ++events; };
        try {
            if (c.insert)
                list.Insert(c.index, QStringLiteral("x"));
            else
                list.Delete(c.index);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_EQ(e.text(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(events, 0);
        EXPECT_EQ(list.Count(), c.count);
    }
}

// The host's delivery: the handler passes the head on and deletes it; the deletion raises
// the event again, so a backlog drains oldest first. While it passes a line on, the
// receiver may add lines; the nested event finds the handler busy, and the deletion that
// follows delivers them in turn.
TEST(ServicesStringList, DeliverAndDeleteDrainsInOrderWithLinesAddedByTheReceiver) {
    StringList queue;
    QStringList received;
    int maxDepth = 0, depth = 0;
    bool delivering = false;
    auto receive = [&](const QString& line) {
        received.append(line);
        if (line == QLatin1String("b")) {
            queue.Add(QStringLiteral("b1"));
            queue.Add(QStringLiteral("b2"));
        }
        if (line == QLatin1String("b1")) queue.Add(QStringLiteral("b1a"));
    };
    queue.Add(QStringLiteral("a"));  // a backlog from before the handler was installed
    queue.Add(QStringLiteral("b"));
    queue.OnChange = [&](StringList* q) {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (!q->IsEmpty() && !delivering) {
            delivering = true;
            receive(q->Strings(0));
            delivering = false;
            q->Delete(0);
        }
        --depth;
    };
    queue.Add(QStringLiteral("c"));
    EXPECT_EQ(received, (QStringList{"a", "b", "c", "b1", "b2", "b1a"}));
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_GE(maxDepth, 3);  // the drain runs nested inside the deletions
}

// What the reply dispatcher relies on: an Add inside the event raises the event again at
// once, inside that Add, with the old head still in place; the caller then removes the
// head lines itself.
TEST(ServicesStringList, AddInsideTheEventIsDeliveredInsideThatAdd) {
    StringList queue;
    QStringList heads;  // the head each event saw
    bool updating = false;
    queue.OnChange = [&](StringList* q) {
        if (q->IsEmpty()) return;
        heads.append(q->Strings(0));
        if (updating) return;
        updating = true;
        if (q->Strings(0) == QLatin1String("x")) {
            q->Add(QStringLiteral("y"));  // nested event: head is still "x"
            EXPECT_EQ(heads.last(), QStringLiteral("x"));
            while (!q->IsEmpty()) q->Delete(0);  // nested events: "y", then empty
        }
        updating = false;
    };
    queue.Add(QStringLiteral("x"));
    EXPECT_EQ(heads, (QStringList{"x", "x", "y"}));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(ServicesStringList, AHandlerMayReplaceItselfWhileItRuns) {
    StringList list;
    auto counter = std::make_shared<int>(0);
    list.OnChange = [&list, counter](StringList*) {
        list.OnChange = nullptr;  // removes the running handler
        ++*counter;               // its captures are still valid
        list.Add(QStringLiteral("no event"));
    };
    list.Add(QStringLiteral("first"));
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(list.Count(), 2);
}

// ---------------------------------------------------------------------------------------
// Application services

TEST(ServicesApplication, ProcessMessagesRunsPendingEvents) {
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++ran; }, Qt::QueuedConnection);
    processMessages();
    EXPECT_EQ(ran, 2);
}

TEST(ServicesApplication, WaitMessagesSleepsUntilAnEventOrTheLimit) {
    // With nothing to do, a wait sleeps up to its limit: four turns of an idle wait loop
    // take at least half their limits (a stray event of the window system may cut one
    // short; a busy machine only makes them longer).
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int turn = 0; turn < 4; ++turn) waitMessages(30);
    EXPECT_GE(clock.elapsed(), 4 * 30 / 2);

    // An event ends the wait long before a limit of a minute: woken by the event, not by
    // the limit.
    int ran = 0;
    QTimer::singleShot(5, [&] { ++ran; });
    clock.restart();
    while (ran == 0 && clock.elapsed() < 60000) waitMessages(60000);
    EXPECT_EQ(ran, 1);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST(ServicesApplication, TerminateCallsTheTestHandlerAndSetsTheFlag) {
    resetTerminated();
    int calls = 0;
    auto previous = setTerminateHandler([&] { ++calls; });
    EXPECT_FALSE(terminated());
    terminate();
    EXPECT_TRUE(terminated());
    EXPECT_EQ(calls, 1);
    resetTerminated();
    EXPECT_FALSE(terminated());
    setTerminateHandler(previous);
}

// In the program terminate() ends the main loop and every loop running inside it (a modal
// dialog, a wait loop). Run here inside the application's own exec(), which leaves the
// loops usable again when it returns.
TEST(ServicesApplication, DefaultTerminateEndsTheRunningEventLoops) {
    resetTerminated();
    auto previous = setTerminateHandler(nullptr);
    int nestedCode = -2;
    QTimer::singleShot(0, [&] {
        QEventLoop nested;
        QTimer::singleShot(0, [] { terminate(); });
        nestedCode = nested.exec();
    });
    QTimer safetyNet;  // ends the test loop should terminate() fail to
    safetyNet.setSingleShot(true);
    QObject::connect(&safetyNet, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    safetyNet.start(5000);
    const int code = QCoreApplication::exec();
    safetyNet.stop();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(nestedCode, 0);
    EXPECT_TRUE(terminated());
    resetTerminated();
    setTerminateHandler(previous);

    QEventLoop after;
    QTimer::singleShot(0, &after, [&] { after.exit(7); });
    EXPECT_EQ(after.exec(), 7);
}

TEST(ServicesApplication, ScreenCursorIsOneOverride) {
    setScreenCursor(Cursor::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    setScreenCursor(Cursor::Hourglass);
    setScreenCursor(Cursor::Hourglass);  // does not stack
    EXPECT_EQ(screenCursor(), Cursor::Hourglass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    setScreenCursor(Cursor::Default);
    EXPECT_EQ(screenCursor(), Cursor::Default);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ServicesApplication, BeepIsCounted) {
    const int before = beepCount();
    beep();
    beep();
    EXPECT_EQ(beepCount(), before + 2);
}

TEST(ServicesApplication, UserDataDirHonoursTheOverrideAndIsCreated) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString wanted = tmp.filePath(QStringLiteral("data/user"));
    const QByteArray old = qgetenv("CORVANE_DATA_DIR");
    qputenv("CORVANE_DATA_DIR", wanted.toLocal8Bit());
    const QString dir = userDataDir();
    if (old.isNull())
        qunsetenv("CORVANE_DATA_DIR");
    else
        qputenv("CORVANE_DATA_DIR", old);
    EXPECT_EQ(dir, QDir::cleanPath(wanted));
    EXPECT_TRUE(QDir(wanted).exists());
}
