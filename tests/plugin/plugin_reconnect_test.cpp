// The real program window and its plug-ins across a closed and reopened port, end to end over
// the simulated meters: a download cut off part-way goes on only to the meter it was made for,
// and the ticked live values go on updating once the meter is live again, in every code
// family.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <ostream>
#include <set>

#include "tests/plugin/reconnect_cases.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::countOf;
using plugintest::Family;
using plugintest::PluginReconnect;
using plugintest::PluginReconnectLiveValues;
using plugintest::sourcePath;
using plugintest::writesOf;

// Every box answered as a person pressing Return would.
std::optional<platform::Answer> pressReturn(const platform::ScriptedDialogs::Shown& shown) {
    return shown.onReturn;
}

// The meter connected after the cut.
struct NextMeter {
    const char* name;
    const char* map;
    bool sameModel;  // a second CedarB meter: it reports the window's model and version
};

void PrintTo(const NextMeter& m, std::ostream* os) {
    *os << m.name;
}

class PluginReconnectNextMeter : public PluginReconnect, public ::testing::WithParamInterface<NextMeter> {};

// After a download cut off part-way, another meter is connected and every box is answered
// with Return. That meter is identified and then receives nothing at all: no write, no read
// whose reply would enter the window, no live value. The box says what happened and what to
// do. The meter the window was made for, connected again and downloaded, ends holding the
// window's values.
TEST_P(PluginReconnectNextMeter,
       DownloadCutOffPartWaySendsNothingToTheNextMeterAndTheFirstGetsTheWindowsValues) {
    const QStringList left = interruptDownload(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(child()->PageControl1->Enabled()) << "the backlog locks the pages";
    const qsizetype leftWrites =
        std::count_if(left.begin(), left.end(), [](const QString& c) { return c.startsWith("SW"); });
    ASSERT_GT(leftWrites, 100);
    const QString cedarB = frame->LoadedPackage;
    plugin::TChild* window = child();
    ASSERT_NE(window, nullptr);
    constexpr int kImage = 6200;
    QStringList image;
    for (int i = 0; i < kImage; ++i) image << window->imageCell(i);
    dialogs->messages.clear();
    dialogs->onMessage = pressReturn;

    metersim::MeterSim other(sourcePath(QLatin1String(GetParam().map)));
    if (GetParam().sameModel) {
        // Another meter of the same model, holding settings of its own.
        for (int r = 1; r <= 831; ++r)
            if (r != 153 && r != 154 && r != 727) other.setRegister(r, QString::number(7000 + r));
    }
    const QString otherModel = other.registerValue(153);
    const QString otherVersion = other.registerValue(154);
    dialogs->portAnswers.push_back(other.devicePath());
    slowReplyTimeout();
    frame->ToogleConnection(nullptr);
    ASSERT_TRUE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && other.commandCount() >= 2; }, 60000));
    // Long enough for several live-value polls.
    platform::Timer::setTimeScale(1.0);
    metersim::MeterSim::pump(1500);

    // A meter of this model that the user did not confirm may show its live values; nothing
    // else goes to it. Another model's meter gets nothing but the identification.
    const QList<QByteArray> received = testsupport::windowCommands(other.commands());
    ASSERT_GE(received.size(), 2);
    EXPECT_EQ(received.mid(0, 2), (QList<QByteArray>{"SR153*", "SR154*"}));
    EXPECT_EQ(writesOf(received), QList<QByteArray>()) << "a write reached the next meter";
    std::set<int> polled;
    if (GetParam().sameModel) {
        for (const QByteArray& c : received.mid(2)) {
            const QString reg = QString::fromLatin1(c.mid(2, c.size() - 3));
            polled.insert(reg[0].isLetter() ? reg[0].unicode() - 'A' : reg.toInt() + 32);
        }
        EXPECT_LE(polled.size(), 14u) << "more than the live values were read";
    } else {
        EXPECT_EQ(received.size(), 2);
    }
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const auto& box = dialogs->messages[0];
    if (GetParam().sameModel) {
        EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
        EXPECT_EQ(box.onReturn, platform::Answer::No);
        EXPECT_EQ(box.text,
                  QStringLiteral(
                      "%1 writes for a meter of model \"%2\", version \"%3\" are waiting since the port was "
                      "closed (an interrupted download or edits).\r\nThe meter on the port reports the same "
                      "model and version, but it may be another meter.\r\n\r\nSend the waiting writes to "
                      "this meter?\r\nYes sends them. No drops them and every command waiting with them; "
                      "nothing is written to this meter.")
                      .arg(leftWrites)
                      .arg(otherModel, otherVersion));
    } else {
        EXPECT_EQ(box.buttons, platform::Buttons::OK);
        EXPECT_EQ(box.text,
                  QStringLiteral(
                      "The meter on the port is not the meter this window was made for: it reports model "
                      "\"%1\", version \"%2\".\r\n%3 waiting commands were dropped (%4 of them writes). "
                      "Nothing is sent to this meter from this window and no live value is read from "
                      "it.\r\nUpload to load this meter's own window, or Connect the meter this window was "
                      "made for.")
                      .arg(otherModel, otherVersion)
                      .arg(left.size())
                      .arg(leftWrites));
        EXPECT_FALSE(frame->MeterLive);
    }
    EXPECT_EQ(frame->LoadedPackage, cedarB);
    // Nothing waits any more: the pages, locked while the download's backlog waited, can be
    // switched again.
    EXPECT_TRUE(waitFor([&] { return window->PageControl1->Enabled(); }, 10000));
    int changed = 0;
    for (int i = 0; i < kImage; ++i)
        if (!polled.count(i) && window->imageCell(i) != image[i]) ++changed;
    EXPECT_EQ(changed, 0) << "cells of the window took the other meter's values";

    // The first meter again: nothing waits any more, and a Download gives it the window's
    // values.
    frame->ToogleConnection(nullptr);
    sim.clearTraffic();
    dialogs->messages.clear();
    slowReplyTimeout();
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && sim.commandCount() >= 2; }, 60000));
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(frame->MeterLive);
    platform::Timer::setTimeScale(1.0);
    sim.clearTraffic();
    frame->Download(nullptr);
    ASSERT_NO_FATAL_FAILURE(settle());
    int writes = 0, wrong = 0;
    for (const QByteArray& c : writesOf(testsupport::windowCommands(sim.commands()))) {
        const QString command = QString::fromLatin1(c.mid(2, c.size() - 3));
        const qsizetype comma = command.indexOf(',');
        const QString reg = command.left(comma);
        const QString value = command.mid(comma + 1);
        const int index = reg[0].isLetter() ? reg[0].unicode() - 'A' : reg.toInt() + 32;
        ++writes;
        // The download's own bracket, and live values the window may have shown since.
        // Text registers travel with their line breaks changed; the clock is set from the PC.
        const int r = reg.toInt();
        if (index < 26 || r == 160 || (r >= 213 && r <= 219) || index >= kImage || polled.count(index))
            continue;
        if (value != image[index] || sim.registerValue(reg) != image[index]) ++wrong;
    }
    EXPECT_GT(writes, 1000);
    EXPECT_EQ(wrong, 0) << "of " << writes << " writes";
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

const NextMeter kNextMeters[] = {
    {"Default", "tests/support/maps/default.map", false},
    {"Alder", "tests/support/maps/alder.map", false},
    {"AnotherCedarB", "tests/support/maps/cedarb.map", true},
};

INSTANTIATE_TEST_SUITE_P(Meters, PluginReconnectNextMeter, ::testing::ValuesIn(kNextMeters),
                         [](const ::testing::TestParamInfo<NextMeter>& info) {
                             return std::string(info.param.name);
                         });

// A baud rate change the window queued with the download goes with the writes dropped for
// another meter of the same model: the port stays at its setting when the next reply is late.
TEST_F(PluginReconnect, ADroppedBaudChangeLeavesThePortAsItWas) {
    const QStringList left = interruptDownload();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(left.isEmpty());
    const int baud = frame->ApdComPort->baud();
    // As the window does right after it queues a change of the meter's baud rate.
    frame->SetPendingBaud(baud / 4);
    frame->SetPendingParity(0);
    dialogs->onMessage = pressReturn;

    metersim::MeterSim other(sourcePath(QStringLiteral("tests/support/maps/cedarb.map")));
    dialogs->portAnswers.push_back(other.devicePath());
    slowReplyTimeout();
    frame->ToogleConnection(nullptr);
    ASSERT_TRUE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0 && other.commandCount() >= 2; }, 60000));
    EXPECT_TRUE(writesOf(other.commands()).isEmpty());

    // The meter misses one read: the reply timeout resends it.
    other.dropReply(1, "SR1*");
    frame->SendQueueAdd("SR1*");
    ASSERT_TRUE(waitFor(
        [&] { return countOf(other.commands(), "SR1*") >= 2 && frame->SendQueueCount() == 0; }, 60000));
    for (const metersim::Exchange& e : other.exchanges()) EXPECT_EQ(e.baud, baud) << e.command.constData();
    EXPECT_EQ(frame->ApdComPort->baud(), baud);
}

// The same meter connected again: identified first, the user is asked whether the writes
// left go to it, and on Yes it receives exactly what was left, in order, and the download
// completes.
TEST_F(PluginReconnect, DownloadCutOffPartWayGoesOnToTheSameMeterOnceItIsIdentified) {
    const QStringList left = interruptDownload();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(left.isEmpty());
    dialogs->messages.clear();
    // The user says this is the meter the writes were made for.
    dialogs->answers.push_back(platform::Answer::Yes);
    sim.clearTraffic();
    slowReplyTimeout();
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 120000));
    metersim::MeterSim::pump(100);

    QList<QByteArray> expected{"SR153*", "SR154*"};
    for (const QString& c : left) expected << c.toLatin1();
    const QList<QByteArray> received = testsupport::windowCommands(sim.commands());
    ASSERT_GE(received.size(), expected.size());
    EXPECT_EQ(received.mid(0, expected.size()), expected);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith(
        QStringLiteral("%1 writes for a meter of model \"%2\", version \"%3\" are waiting")
            .arg(std::count_if(left.begin(), left.end(), [](const QString& c) { return c.startsWith("SW"); }))
            .arg(kModel, kVersion)))
        << qPrintable(dialogs->messages[0].text);
    EXPECT_TRUE(frame->MeterLive);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// One deliverable of the series family; the older family and the generic plug-in run the
// live-value cases in their own suites.
const Family kFamilies[] = {
    {"CedarB", "tests/support/maps/cedarb.map"},
};

INSTANTIATE_TEST_SUITE_P(Families, PluginReconnectLiveValues, ::testing::ValuesIn(kFamilies),
                         plugintest::familyName);

}  // namespace
