// The real program window and its plug-ins across a closed and reopened port, end to end over
// the simulated meters: a download cut off part-way goes on only to the meter it was made for,
// and the ticked live values go on updating once the meter is live again, in every code
// family.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <ostream>

#include "tests/plugin/end_to_end_fixture.h"

namespace {

using plugintest::sourcePath;

QList<QByteArray> writesOf(const QList<QByteArray>& commands) {
    QList<QByteArray> out;
    for (const QByteArray& c : commands)
        if (c.startsWith("SW")) out << c;
    return out;
}

int countOf(const QList<QByteArray>& commands, const QByteArray& command) {
    return int(commands.count(command));
}

class PluginReconnect : public plugintest::EndToEndTest {
  protected:
    PluginReconnect() { settings = Settings::BuildTree; }

    // A CedarB window uploads its meter and starts File, Download; after some 150 writes the
    // meter falls silent (the cable pulled) and the user disconnects. Returns what was left in
    // the host's queue.
    QStringList interruptDownload() {
        [&] { ASSERT_NO_FATAL_FAILURE(uploadAll()); }();
        if (HasFatalFailure()) return {};
        sim.clearTraffic();
        frame->Download(nullptr);
        [&] {
            ASSERT_TRUE(waitFor([&] { return writesOf(sim.commands()).size() >= 150; }, 60000));
            sim.setSilent(true);
            ASSERT_TRUE(waitFor(
                [&] {
                    const auto ex = sim.exchanges();
                    return !ex.empty() && ex.back().why == QStringLiteral("silent");
                },
                30000));
            frame->ToogleConnection(nullptr);
            ASSERT_FALSE(frame->PortOpen());
            // The window tells the user the download was cut off.
            ASSERT_TRUE(waitFor(
                [&] {
                    return !dialogs->messages.empty() &&
                           dialogs->messages.back().text.startsWith("The download");
                },
                30000));
        }();
        sim.setSilent(false);
        return frame->SendQueue->list();
    }

    // After a disconnect the reply timeout is short (100 ms): lengthened, so that a loaded
    // machine's late reply is not resent and the meter receives each command once.
    static void slowReplyTimeout() { platform::Timer::setTimeScale(20.0); }
};

// The meter connected next is of another model (G5-SIM, which Default serves): it is
// identified before anything else goes to it, and it receives not one write; the reads left
// may go. The user is told how many writes were dropped and why; the window stays CedarB's.
TEST_F(PluginReconnect, DownloadCutOffPartWayWritesNothingToAMeterOfAnotherModelConnectedNext) {
    const QStringList left = interruptDownload();
    ASSERT_FALSE(HasFatalFailure());
    const qsizetype leftWrites =
        std::count_if(left.begin(), left.end(), [](const QString& c) { return c.startsWith("SW"); });
    ASSERT_GT(leftWrites, 100);
    const QString cedarB = frame->LoadedPackage;
    dialogs->messages.clear();

    metersim::MeterSim other(sourcePath(QStringLiteral("tests/support/maps/default.map")));
    const QString otherModel = other.registerValue(153);
    const QString otherVersion = other.registerValue(154);
    dialogs->portAnswers.push_back(other.devicePath());
    slowReplyTimeout();
    frame->ToogleConnection(nullptr);
    ASSERT_TRUE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 60000));
    metersim::MeterSim::pump(100);

    const QList<QByteArray> received = other.commands();
    ASSERT_GE(received.size(), 2);
    EXPECT_EQ(received.mid(0, 2), (QList<QByteArray>{"SR153*", "SR154*"}));
    EXPECT_EQ(writesOf(received), QList<QByteArray>()) << "a write reached the meter of another model";
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral(
                  "The meter on the port is not the meter the waiting commands were made for: it reports "
                  "model \"%1\", version \"%2\".\r\n%3 waiting writes were dropped; nothing was written to "
                  "this meter.")
                  .arg(otherModel, otherVersion)
                  .arg(leftWrites));
    EXPECT_EQ(frame->LoadedPackage, cedarB);
    EXPECT_FALSE(frame->MeterLive);
}

// The same meter connected again: identified first, then it receives exactly what was left,
// in order, and the download completes.
TEST_F(PluginReconnect, DownloadCutOffPartWayGoesOnToTheSameMeterOnceItIsIdentified) {
    const QStringList left = interruptDownload();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(left.isEmpty());
    dialogs->messages.clear();
    sim.clearTraffic();
    slowReplyTimeout();
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 120000));
    metersim::MeterSim::pump(100);

    QList<QByteArray> expected{"SR153*", "SR154*"};
    for (const QString& c : left) expected << c.toLatin1();
    const QList<QByteArray> received = sim.commands();
    ASSERT_GE(received.size(), expected.size());
    EXPECT_EQ(received.mid(0, expected.size()), expected);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(frame->MeterLive);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// One deliverable of each code family.
struct Family {
    const char* name;
    const char* map;
};

void PrintTo(const Family& f, std::ostream* os) {
    *os << f.name;
}

class PluginReconnectLiveValues : public PluginReconnect, public ::testing::WithParamInterface<Family> {
  protected:
    PluginReconnectLiveValues() { mapFile = sourcePath(QLatin1String(GetParam().map)); }

    // Upload, and every command of the window's read answered.
    void uploadRead() {
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_TRUE(waitFor([&] { return sim.commandCount() > 800 && frame->SendQueueCount() == 0; }, 120000))
            << sim.commandCount() << " commands";
    }
};

// File, Disconnect, File, Connect and Upload with the window still up: the ticked value is
// read again and again, and its label follows the meter.
TEST_P(PluginReconnectLiveValues, TickedValueKeepsUpdatingAfterTheMeterIsConnectedAgain) {
    sim.setRegister(2, QStringLiteral("1234"));
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(uploadRead());
    EXPECT_TRUE(frame->LoadedPackage.endsWith(QStringLiteral("/lib%1.so").arg(GetParam().name)))
        << qPrintable(frame->LoadedPackage);

    auto* box = control<platform::CheckBox>(QStringLiteral("CheckBox7"));
    auto* label = control<platform::Label>(QStringLiteral("Label107"));
    auto* pollTimer = control<platform::Timer>(QStringLiteral("Timer1"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(pollTimer, nullptr);
    sim.clearTraffic();
    box->setChecked(false);
    box->Click();
    ASSERT_TRUE(box->Checked());
    ASSERT_TRUE(waitFor([&] { return countOf(sim.commands(), "SR2*") >= 2; }, 30000));
    ASSERT_TRUE(waitFor([&] { return label->Caption() != QStringLiteral("-----"); }, 30000));
    const QString before = label->Caption();

    // File, Disconnect: the next poll finds no live meter.
    frame->ToogleConnection(nullptr);
    ASSERT_FALSE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return !pollTimer->Enabled(); }, 30000));

    // The meter's display moves on; File, Connect and Upload.
    sim.setRegister(2, QStringLiteral("4321"));
    sim.clearTraffic();
    slowReplyTimeout();
    ASSERT_NO_FATAL_FAILURE(connect());
    platform::Timer::setTimeScale(1.0);
    ASSERT_NO_FATAL_FAILURE(uploadRead());
    const int readsAfterUpload = countOf(sim.commands(), "SR2*");
    ASSERT_TRUE(waitFor([&] { return countOf(sim.commands(), "SR2*") >= readsAfterUpload + 3; }, 30000))
        << "the ticked value was read " << countOf(sim.commands(), "SR2*") - readsAfterUpload
        << " times after the upload";
    EXPECT_TRUE(waitFor([&] { return label->Caption() != before; }, 30000)) << qPrintable(label->Caption());
    EXPECT_EQ(sim.commands().mid(0, 2), (QList<QByteArray>{"SR153*", "SR154*"}));
    EXPECT_EQ(writesOf(sim.commands()), QList<QByteArray>());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

const Family kFamilies[] = {
    {"CedarB", "tests/support/maps/cedarb.map"},
    {"Alder", "tests/support/maps/alder.map"},
    {"Default", "tests/support/maps/default.map"},
};

INSTANTIATE_TEST_SUITE_P(Families, PluginReconnectLiveValues, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
