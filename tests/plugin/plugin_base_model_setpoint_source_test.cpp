// The "Setpoint Source" boxes of the Digital Inputs page in the base models, end to end: the
// real program window on the build tree's settings loads each base model's module for its
// simulated meter. A box the user ticks makes a pin the setpoint's source: the meter receives
// the source and flag text writes and the setpoint's read-backs, and the Setpoints page shows
// the pin the meter now holds. A box the user clears writes "OFF"; a tick refused at the
// question writes nothing and the box stays clear. No box changes without reaching the meter.
#include <gtest/gtest.h>

#include <ostream>

#include "end_to_end_fixture.h"
#include "plugin/core/profile.h"

namespace {

using plugintest::Shown;
using plugintest::sourcePath;

struct BaseModel {
    const char* name;
    const char* profile;
    const char* map;
};

void PrintTo(const BaseModel& m, std::ostream* os) {
    *os << m.name;
}

const BaseModel kBaseModels[] = {
    {"Cedar", "plugins/Cedar/profile.yaml", "tests/support/maps/cedar.map"},
    {"Hazel", "plugins/Hazel/profile.yaml", "tests/support/maps/hazel.map"},
    {"Larch", "plugins/Larch/profile.yaml", "tests/support/maps/larch.map"},
};

// Every read setpoint 1 gets after its source changed.
QList<QByteArray> setpoint1Reads() {
    return {"SR142*", "SR179*", "SR6*",   "SRL*",   "SR193*", "SR775*", "SR65*",
            "SR71*",  "SR77*",  "SR164*", "SR185*", "SR115*", "SR754*", "SR756*"};
}

constexpr int kDigitalInputsPage = 11;

class PluginBaseModelSetpointSource : public plugintest::EndToEndTest,
                                      public ::testing::WithParamInterface<BaseModel> {
  protected:
    PluginBaseModelSetpointSource() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }

    // Connects and uploads, and waits until the model's initial read is answered.
    void upload() {
        const plugin::ModelProfile profile = plugin::loadModelProfile(sourcePath(GetParam().profile));
        const int commands = 2 + int(profile.initialReadCommands().size());
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_TRUE(frame->LoadedPackage.endsWith(QStringLiteral("/lib%1.so").arg(GetParam().name)))
            << qPrintable(frame->LoadedPackage);
        ASSERT_TRUE(
            waitFor([&] { return sim.replyCount() >= commands && frame->SendQueueCount() == 0; }, 60000));
        metersim::MeterSim::pump(100);
    }

    platform::CheckBox* box(const char* name) {
        auto* b = control<platform::CheckBox>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
};

TEST_P(PluginBaseModelSetpointSource, EveryTickedOrClearedBoxReachesTheMeter) {
    // Setpoint 1 as the map has it: flag text "001", source register 1 ("Register: 1");
    // setpoint 2: flag text "010", source 248.
    ASSERT_NO_FATAL_FAILURE(upload());
    child()->PageControl1->userSelect(kDigitalInputsPage);
    metersim::MeterSim::pump(50);
    for (const char* name : {"CheckBox171", "CheckBox177", "CheckBox183", "CheckBox189", "CheckBox206"})
        ASSERT_TRUE(child()->FindComponent(QString::fromLatin1(name)) != nullptr && bool(box(name)->OnClick))
            << name << " has no click handler";

    const plugintest::Step steps[] = {
        {"Ticking Hold Pin for setpoint 1 asks about its source, Yes",
         [this](plugin::TChild&) {
             dialogs->answers.push_back(platform::Answer::Yes);
             box("CheckBox177")->Click();
         },
         QList<QByteArray>({"SW179,0*", "SW142,061*"}) + setpoint1Reads(),
         {{"CheckBox177", Shown::Checked, "1"}, {"ComboBox31", Shown::Text, "Hold Pin"}}},
        {"Clearing Hold Pin for setpoint 1 takes the source away",
         [this](plugin::TChild&) { box("CheckBox177")->Click(); },
         QList<QByteArray>({"SW179,0*", "SW142,001*"}) + setpoint1Reads(),
         {{"CheckBox177", Shown::Checked, "0"}, {"ComboBox31", Shown::Item, "0"}}},
        {"Ticking Lock Pin for setpoint 1, which has no source now, writes without a question",
         [this](plugin::TChild&) { box("CheckBox171")->Click(); },
         QList<QByteArray>({"SW179,0*", "SW142,071*"}) + setpoint1Reads(),
         {{"CheckBox171", Shown::Checked, "1"}, {"ComboBox31", Shown::Text, "Lock Pin"}}},
        {"Ticking Capture Pin for setpoint 2 asks about its source, No: nothing changes",
         [this](plugin::TChild&) {
             dialogs->answers.push_back(platform::Answer::No);
             box("CheckBox184")->Click();
         },
         {},
         {{"CheckBox184", Shown::Checked, "0"}, {"ComboBox33", Shown::Item, "8"}}},
    };
    for (const plugintest::Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));

    // The two questions named the source each setpoint had.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages.front().text, "Setpoint source is currently set \r\nDo you want to change ?");
    EXPECT_EQ(dialogs->messages.back().text,
              "Setpoint source is currently Totaliser 2 \r\nDo you want to change ?");
    // The meter holds the last choice.
    EXPECT_EQ(sim.registerValue(142), "071");
    EXPECT_EQ(sim.registerValue(179), "0");
    EXPECT_EQ(sim.registerValue(143), "010");
    EXPECT_EQ(sim.registerValue(180), "248");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(BaseModels, PluginBaseModelSetpointSource, ::testing::ValuesIn(kBaseModels),
                         [](const ::testing::TestParamInfo<BaseModel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
