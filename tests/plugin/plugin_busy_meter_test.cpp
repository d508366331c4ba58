// A busy meter: it falls silent for a while and then answers everything it received, the
// command and its resend both. Through the real program window and the plug-in modules of the
// build tree over the simulated meter, each reply still answers its own command: an upload
// ends with every value the meter's, and an identification on a reopened port takes the
// model and the version each from its own answer.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/plugin/end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

// The register index of a read command ("SRA*" -> 0, "SR160*" -> 192); -1 for any other.
int readIndex(const QByteArray& command) {
    if (!command.startsWith("SR") || !command.endsWith('*') || command.size() < 4) return -1;
    const QByteArray reg = command.mid(2, command.size() - 3);
    if (reg[0] >= 'A' && reg[0] <= 'Z') return reg[0] - 'A';
    bool ok = false;
    const int n = reg.toInt(&ok);
    return ok ? n + 32 : -1;
}

struct Deliverable {
    const char* name;
    const char* map;
};

void PrintTo(const Deliverable& d, std::ostream* os) {
    *os << d.name;
}

class PluginBusyMeter : public plugintest::EndToEndTest, public ::testing::WithParamInterface<Deliverable> {
  protected:
    PluginBusyMeter() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(GetParam().map));
    }

    // The image cell of an index, whatever the code family of the window.
    QString cell(int index) const {
        auto* grid = control<platform::StringGrid>(QStringLiteral("StringGrid1"));
        return grid ? grid->Cell(index % 8, index / 8) : QStringLiteral("<no data table>");
    }
};

// The meter falls silent for half a second at its 300th reply, then answers the read and its
// resend. Every cell the upload read shows what the meter answered for that register.
TEST_P(PluginBusyMeter, UploadWithAPauseMidWayEndsWithEveryValueTheMeters) {
    sim.delayReply(500, 300);
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_TRUE(waitFor([&] { return sim.commandCount() > 800 && frame->SendQueueCount() == 0; }, 120000));
    ASSERT_NO_FATAL_FAILURE(settle());

    const auto exchanges = sim.exchanges();
    // The pause made the program resend that read.
    int resent = 0;
    for (size_t i = 1; i < exchanges.size(); ++i)
        if (exchanges[i].command == exchanges[i - 1].command && readIndex(exchanges[i].command) >= 0)
            ++resent;
    EXPECT_GE(resent, 1);

    int checked = 0;
    QStringList wrong;
    // The identification's two exchanges come before the window.
    for (size_t i = 2; i < exchanges.size(); ++i) {
        const metersim::Exchange& e = exchanges[i];
        const int index = readIndex(e.command);
        if (index < 0 || !e.answered || !e.reply.endsWith("\r\n")) continue;
        const QByteArray value = e.reply.chopped(2);
        // Values of more than one line are shown with their line breaks; plain ones as sent.
        if (value.contains('\a') || value.contains('\r') || value.contains('\n')) continue;
        ++checked;
        if (cell(index) != QString::fromLatin1(value))
            wrong << QStringLiteral("%1: \"%2\" where the meter answered \"%3\"")
                         .arg(QString::fromLatin1(e.command), cell(index), QString::fromLatin1(value));
    }
    EXPECT_GT(checked, 500);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size()
                                 << " cells wrong, first: " << qPrintable(wrong.mid(0, 5).join('\n'));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

const Deliverable kDeliverables[] = {
    {"CedarB", "tests/support/maps/cedarb.map"},
    {"Default", "tests/support/maps/default.map"},
    {"MapleB", "tests/support/maps/mapleb.map"},
};

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginBusyMeter, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<Deliverable>& info) {
                             return std::string(info.param.name);
                         });

using PluginBusyMeterIdentification = plugintest::EndToEndTest;

// Disconnect and Connect the same meter, whose model answer comes 300 ms late (the reply
// timeout after a disconnect is 100 ms, so the model read is resent and answered twice): the
// meter is identified as the one the window was made for, and nothing is dropped.
TEST_F(PluginBusyMeterIdentification, ALateModelAnswerAfterConnectIsNotTakenForTheVersion) {
    ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
    ASSERT_NO_FATAL_FAILURE(settle());
    frame->ToogleConnection(nullptr);
    ASSERT_FALSE(frame->PortOpen());
    dialogs->messages.clear();
    sim.clearTraffic();
    sim.delayReply(300, 1, "SR153*");
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 3 && frame->SendQueueCount() == 0; }, 30000));
    ASSERT_NO_FATAL_FAILURE(settle());

    EXPECT_GE(sim.commands().count("SR153*"), 2);
    EXPECT_EQ(frame->MeterModel, kModel);
    EXPECT_EQ(frame->MeterVersion, kVersion);
    EXPECT_TRUE(frame->MeterLive);
    EXPECT_TRUE(dialogs->messages.empty()) << qPrintable(dialogs->messages.front().text);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
