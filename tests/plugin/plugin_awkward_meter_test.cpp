// Every deliverable against an awkward meter: the real program window, on the build tree's
// settings, uploads a meter whose every register but the model and version holds an awkward
// value (a decimal, a negative, a number beyond 65535, an empty value, letters, blanks around
// digits, a trailing character, a long run of digits), for several seeds. The read completes
// in order (a value not of its register's kind asked for twice), the window goes live and shows
// what the meter answers later, nothing is written and no box is shown.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRegularExpression>
#include <QSet>
#include <cstdint>
#include <ostream>
#include <tuple>

#include "end_to_end_fixture.h"
#include "plugin/core/profile.h"
#include "tests/plugin/all_deliverables.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::AnyDeliverable;
using plugintest::Family;
using plugintest::sourcePath;

QList<QByteArray> readsOf(int first, int last) {
    QList<QByteArray> out;
    for (int r = first; r <= last; ++r) out << "SR" + QByteArray::number(r) + '*';
    return out;
}

// The commands of an upload as the meter receives them: the host's identification, then the
// deliverable's initial read (the generic plug-in reads the meter address before its read-all).
QList<QByteArray> uploadReads(const AnyDeliverable& d) {
    QList<QByteArray> out{"SR153*", "SR154*"};
    if (d.family == Family::Series) {
        const plugin::ModelProfile profile = plugin::loadModelProfile(sourcePath(d.profile));
        for (const QString& read : profile.initialReadCommands()) out << read.toLatin1() + '*';
        return out;
    }
    if (d.family == Family::Generic) out << "SR150*";
    for (char c = 'A'; c <= 'X'; ++c) out << QByteArray("SR") + c + '*';
    out << "SR142*"
        << "SR193*"
        << "SR225*";
    out += readsOf(199, 205) + readsOf(142, 147) + readsOf(170, 184);
    const int last = d.family == Family::Generic ? 729 : 779;
    for (int r = 1; r <= last; ++r)
        if (r != 722 && r != 727) out << "SR" + QByteArray::number(r) + '*';
    return out + readsOf(2049, 2144);
}

constexpr uint32_t kSeeds[] = {1, 2, 3, 4};

using AwkwardCase = std::tuple<AnyDeliverable, uint32_t>;

// The end-to-end fixture with the upload these suites make.
class AwkwardUploadTest : public plugintest::EndToEndTest {
  protected:
    // Every box and error report shown so far, one line each.
    QStringList boxes() {
        QStringList out = errors;
        for (const auto& m : dialogs->messages) out << "message: " + m.text;
        for (const QString& f : dialogs->modalForms) out << "form: " + f;
        return out;
    }

    // Connect and Upload, waited out: the meter has received at least the upload's reads and
    // the window has nothing more to send. The upload counts every command: a loaded machine's late reply
    // must not be resent.
    void uploadAwaiting(const QList<QByteArray>& expected) {
        const plugintest::SlowTimers slow;
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        ASSERT_TRUE(sim.waitWhileTalking([&] {
            return testsupport::windowCommands(sim.commands()).size() >= expected.size() &&
                   frame->SendQueueCount() == 0;
        })) << sim.commandCount()
            << " of " << expected.size() << " commands; shown: " << qPrintable(boxes().join('\n'));
        metersim::MeterSim::pump(100);
        ASSERT_TRUE(sim.waitWhileTalking([&] { return frame->SendQueueCount() == 0; }));
    }
};

class PluginAwkwardMeter : public AwkwardUploadTest, public ::testing::WithParamInterface<AwkwardCase> {
  protected:
    PluginAwkwardMeter() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(std::get<0>(GetParam()).map);
    }
};

// Connect, Upload from the awkward meter, and the user ticks the first live value; the meter's
// primary display then holds a plain value, which the window shows.
TEST_P(PluginAwkwardMeter, UploadsInOrderGoesLiveShowsLaterValuesAndNeitherWritesNorShowsABox) {
    const auto& [d, seed] = GetParam();
    const QString model = sim.registerValue(153);
    const QString version = sim.registerValue(154);
    sim.fillAwkward(seed);
    ASSERT_EQ(sim.registerValue(153), model);
    ASSERT_NE(sim.registerValue(2), QStringLiteral("0"));

    // The whole initial read, in order, each command once, and only reads.
    const QList<QByteArray> expected = uploadReads(d);
    ASSERT_NO_FATAL_FAILURE(uploadAwaiting(expected));
    EXPECT_TRUE(frame->LoadedPackage.endsWith("/lib" + QLatin1String(d.name) + ".so"))
        << qPrintable(frame->LoadedPackage);
    // A value that is not of its register's kind is asked for once more, and the meter's same
    // answer then taken as it stands: every command comes once, or twice in a row.
    const QList<QByteArray> received = testsupport::windowCommands(sim.commands());
    QList<QByteArray> once;
    for (qsizetype i = 0; i < received.size(); ++i) {
        const bool again =
            i > 0 && received[i] == received[i - 1] && (i < 2 || received[i - 1] != received[i - 2]);
        if (!again) once << received[i];
    }
    EXPECT_EQ(once.mid(0, expected.size()), expected);
    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_EQ(childWindow()->windowTitle(), model + "  " + version);

    // Live: a value the meter answers now reaches its control.
    sim.setRegister(2, QStringLiteral("4321"));
    auto* box = control<platform::CheckBox>(QStringLiteral("CheckBox7"));
    auto* label = control<platform::Label>(QStringLiteral("Label107"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(label, nullptr);
    if (!box->Checked()) box->Click();
    ASSERT_TRUE(box->Checked());
    EXPECT_TRUE(waitFor(
        [&] { return label->Caption().remove(QRegularExpression("[^0-9]")).contains("4321"); }, 30000))
        << "the live value shows " << qPrintable(label->Caption());
    box->Click();
    ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 30000));
    metersim::MeterSim::pump(50);

    EXPECT_EQ(writes(), QList<QByteArray>());
    EXPECT_EQ(boxes(), QStringList()) << qPrintable(boxes().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(AllDeliverables, PluginAwkwardMeter,
                         ::testing::Combine(::testing::ValuesIn(plugintest::kAllDeliverables),
                                            ::testing::ValuesIn(kSeeds)),
                         [](const ::testing::TestParamInfo<AwkwardCase>& info) {
                             return std::string(std::get<0>(info.param).name) + "_seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A meter whose live values (registers 2-5) change at every read and carry their trailing
// character ("1001C", "1002C", ...): the upload takes each at the first asking, with no resend,
// resynchronisation, hunt or box, and a ticked Display is polled as a steady value is, one
// read per poll.
class PluginChangingMeter : public AwkwardUploadTest, public ::testing::WithParamInterface<AnyDeliverable> {
  protected:
    PluginChangingMeter() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }
};

TEST_P(PluginChangingMeter, UploadsAndPollsEachChangingValueAtTheFirstAsking) {
    const AnyDeliverable& d = GetParam();
    sim.changeAtEveryRead({"2", "3", "4", "5"}, QStringLiteral("C"));
    const QList<QByteArray> expected = uploadReads(d);
    ASSERT_NO_FATAL_FAILURE(uploadAwaiting(expected));
    const QList<QByteArray> uploaded = testsupport::windowCommands(sim.commands());
    EXPECT_EQ(uploaded.mid(0, expected.size()), expected);
    const QList<QByteArray> live{"SR2*", "SR3*", "SR4*", "SR5*"};
    for (qsizetype i = 1; i < uploaded.size(); ++i)
        EXPECT_FALSE(live.contains(uploaded[i]) && uploaded[i] == uploaded[i - 1]) << "asked again at " << i;
    EXPECT_EQ(sim.resyncCount(), 0);
    EXPECT_TRUE(frame->PortOpen());

    // Live: each poll reads the display once, and the window shows the latest value.
    auto* box = control<platform::CheckBox>(QStringLiteral("CheckBox7"));
    auto* label = control<platform::Label>(QStringLiteral("Label107"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(label, nullptr);
    sim.clearTraffic();
    if (!box->Checked()) box->Click();
    ASSERT_TRUE(box->Checked());
    ASSERT_TRUE(
        sim.waitWhileTalking([&] { return testsupport::windowCommands(sim.commands()).count("SR2*") >= 5; }));
    box->Click();
    ASSERT_TRUE(sim.waitWhileTalking([&] { return frame->SendQueueCount() == 0; }));
    const QList<QByteArray> polled = testsupport::windowCommands(sim.commands());
    for (qsizetype i = 1; i < polled.size(); ++i)
        EXPECT_FALSE(polled[i] == "SR2*" && polled[i - 1] == "SR2*")
            << "the display was asked again at " << i;
    EXPECT_EQ(sim.resyncCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(dialogs->messages.front().text);
    EXPECT_TRUE(dialogs->modalForms.empty());
}

INSTANTIATE_TEST_SUITE_P(AllDeliverables, PluginChangingMeter,
                         ::testing::ValuesIn(plugintest::kAllDeliverables),
                         [](const ::testing::TestParamInfo<AnyDeliverable>& info) {
                             return std::string(info.param.name);
                         });

// One register holds a value its case cannot convert; every other register is the map's own.
struct OneAwkwardRegister {
    AnyDeliverable deliverable;
    int reg;
    const char* value;
};

void PrintTo(const OneAwkwardRegister& c, std::ostream* os) {
    *os << c.deliverable.name << " " << c.reg << "=\"" << c.value << "\"";
}

const OneAwkwardRegister kOneAwkward[] = {
    // Series M's bargraph source.
    {plugintest::deliverableNamed("MapleA"), 171, "182.76"},
    {plugintest::deliverableNamed("MapleB"), 171, "182.76"},
    {plugintest::deliverableNamed("MapleC"), 171, "182.76"},
    {plugintest::deliverableNamed("Maple"), 171, "182.76"},
};

class PluginAwkwardRegister : public AwkwardUploadTest,
                              public ::testing::WithParamInterface<OneAwkwardRegister> {
  protected:
    PluginAwkwardRegister() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().deliverable.map);
    }
};

TEST_P(PluginAwkwardRegister, UploadsToTheEndWithNoBoxAndNoWrite) {
    const OneAwkwardRegister& c = GetParam();
    sim.setRegister(c.reg, QLatin1String(c.value));
    const QList<QByteArray> expected = uploadReads(c.deliverable);
    ASSERT_NO_FATAL_FAILURE(uploadAwaiting(expected));
    EXPECT_EQ(testsupport::windowCommands(sim.commands()).mid(0, expected.size()), expected);
    for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
        EXPECT_FALSE(command.startsWith("SW")) << command.constData();
    EXPECT_TRUE(frame->PortOpen());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(dialogs->messages.front().text);
}

INSTANTIATE_TEST_SUITE_P(Registers, PluginAwkwardRegister, ::testing::ValuesIn(kOneAwkward),
                         [](const ::testing::TestParamInfo<OneAwkwardRegister>& info) {
                             return std::string(info.param.deliverable.name) + "_" +
                                    std::to_string(info.param.reg);
                         });

}  // namespace
