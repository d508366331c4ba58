// The code-register combos of channels 1 and 3 on every deliverable of series C, H, L and M,
// end to end: the real program window uploads the deliverable's simulated meter, a user
// chooses each item of the mains rejection combo (register 131, digit 1) and of channel 3's
// input type combo (register 134, digit 2) in turn; the meter receives the one exact write
// and its read, and the combo shows the item chosen from the meter's answer. The rejection
// combo offers only the two rejections the digit holds. Channel 3's "Smart Input Module" is
// written as the meter's code 7 where the inputs take a module; the base models take none,
// and write the item itself, which is how their read-back shows it.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "all_deliverables.h"
#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::AnyDeliverable;
using plugintest::Family;
using plugintest::sourcePath;

std::vector<AnyDeliverable> seriesDeliverables() {
    std::vector<AnyDeliverable> out;
    for (const AnyDeliverable& d : plugintest::kAllDeliverables)
        if (d.family == Family::Series) out.push_back(d);
    return out;
}

bool isBaseModel(const AnyDeliverable& d) {
    return QStringList{"Cedar", "Hazel", "Larch", "Maple"}.contains(QLatin1String(d.name));
}

class PluginInputCodesReadBack : public plugintest::EndToEndTest,
                                 public ::testing::WithParamInterface<AnyDeliverable> {
  protected:
    PluginInputCodesReadBack() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }

    void SetUp() override {
        plugintest::EndToEndTest::SetUp();
        // Codes the choices start from: channel 1 at 60 Hz with the 10 ms rate, input type 0,
        // range 5; channel 3 with "Square root", input type 0, range 2. The digits the
        // choices do not change must come back unchanged.
        sim.setRegister(131, "205");
        sim.setRegister(134, "102");
    }

    // Waits until the host's queue has stayed empty for a moment.
    bool settle(int timeoutMs) {
        for (int round = 0; round < 100; ++round) {
            if (!waitFor([&] { return frame->SendQueueCount() == 0; }, timeoutMs)) return false;
            metersim::MeterSim::pump(1);
            if (frame->SendQueueCount() == 0) return true;
        }
        return false;
    }

    void upload() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NE(child(), nullptr);
        ASSERT_TRUE(settle(120000)) << "the upload never ended";
    }

    // The writes the meter received since the traffic was cleared.

    // A user's choice of an item; waits until the meter has answered the write's read.
    void choose(platform::ComboBox* combo, int item, const QByteArray& read) {
        sim.clearTraffic();
        combo->userSelect(item);
        ASSERT_TRUE(
            waitFor([&] { return testsupport::windowCommands(sim.commands()).contains(read); }, 30000));
        ASSERT_TRUE(settle(30000));
    }
};

TEST_P(PluginInputCodesReadBack, EachRejectionAndChannel3InputTypeChosenIsWrittenAndShownBack) {
    ASSERT_NO_FATAL_FAILURE(upload());
    plugin::TChild* c = child();

    // Mains rejection (Output && Scaling or Scaling && Communications page).
    c->PageControl1->userSelect(12);
    ASSERT_TRUE(settle(30000));
    EXPECT_EQ(c->ComboBox1->Items(), (QStringList{"60 Hz rejection", "50 Hz rejection"}));
    const struct {
        int item;
        const char* write;
        const char* shows;
    } rejections[] = {{1, "SW131,305*", "50 Hz rejection"}, {0, "SW131,205*", "60 Hz rejection"}};
    for (const auto& r : rejections) {
        SCOPED_TRACE(r.shows);
        ASSERT_NO_FATAL_FAILURE(choose(c->ComboBox1, r.item, "SR131*"));
        EXPECT_EQ(writes(), QList<QByteArray>{r.write});
        EXPECT_EQ(c->ComboBox1->ItemIndex(), r.item);
        EXPECT_EQ(c->ComboBox1->Text(), r.shows);
        EXPECT_EQ(c->ComboBox55->Text(), "10mS");
    }

    // Channel 3's input type.
    c->PageControl1->userSelect(5);
    ASSERT_TRUE(settle(30000));
    const QStringList types = {"Disabled",        "Voltage/Current", "Thermocouple",
                               "RTD 2 / 4  Wire", "Real Time Clock", "Smart Input Module"};
    ASSERT_EQ(c->ComboBox15->Items(), types);
    const char* const moduleWrite = isBaseModel(GetParam()) ? "SW134,152*" : "SW134,172*";
    const struct {
        int item;
        const char* write;
    } choices[] = {{5, moduleWrite},  {1, "SW134,112*"}, {2, "SW134,122*"},
                   {3, "SW134,132*"}, {4, "SW134,142*"}, {0, "SW134,102*"}};
    for (const auto& ch : choices) {
        SCOPED_TRACE(types[ch.item].toStdString());
        ASSERT_NO_FATAL_FAILURE(choose(c->ComboBox15, ch.item, "SR134*"));
        EXPECT_EQ(writes(), QList<QByteArray>{ch.write});
        EXPECT_EQ(c->ComboBox15->ItemIndex(), ch.item);
        EXPECT_EQ(c->GroupBox20->Caption(), types[ch.item]);
        EXPECT_EQ(c->ComboBox18->Text(), "Square root");
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginInputCodesReadBack, ::testing::ValuesIn(seriesDeliverables()),
                         [](const ::testing::TestParamInfo<AnyDeliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
