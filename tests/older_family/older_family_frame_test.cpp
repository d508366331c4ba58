// The older family's window as it opens: built from each deliverable's form description, it
// queues the initial read through the host, command by command.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibrary>

#include "plugin/older_family/older_child.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

using older_family::Model;
using plugintest::FakeHost;

struct ModelCase {
    Model model;
    const char* form;
};

class OlderFamilyFrame : public ::testing::TestWithParam<ModelCase> {};

// The initial read as the meter receives it: the text registers, the registers the
// dispatcher needs first, the numeric sweep and the macro block.
QStringList expectedRead() {
    QStringList read;
    for (char c = 'A'; c <= 'X'; ++c) read << QStringLiteral("SR%1*").arg(QLatin1Char(c));
    read << "SR142*"
         << "SR193*"
         << "SR225*";
    for (int r = 199; r <= 205; ++r) read << QStringLiteral("SR%1*").arg(r);
    for (int r = 142; r <= 147; ++r) read << QStringLiteral("SR%1*").arg(r);
    for (int r = 170; r <= 184; ++r) read << QStringLiteral("SR%1*").arg(r);
    for (int r = 1; r <= 779; ++r)
        if (r != 722 && r != 727) read << QStringLiteral("SR%1*").arg(r);
    for (int r = 2049; r <= 2144; ++r) read << QStringLiteral("SR%1*").arg(r);
    return read;
}

TEST_P(OlderFamilyFrame, OpeningTheWindowQueuesTheWholeInitialReadInOrder) {
    FakeHost host;
    older_family::TChild child(GetParam().model, QStringLiteral(CORVANE_SOURCE_DIR) + GetParam().form, &host);
    // Both models read the model and version registers: 928 commands.
    EXPECT_EQ(host.sent.size(), 928);
    EXPECT_EQ(host.sent, expectedRead());
    EXPECT_TRUE(host.sent.contains(QStringLiteral("SR153*")));
    EXPECT_TRUE(host.sent.contains(QStringLiteral("SR154*")));
    EXPECT_FALSE(host.sent.contains(QStringLiteral("SR722*")));
    EXPECT_FALSE(host.sent.contains(QStringLiteral("SR727*")));
}

TEST_P(OlderFamilyFrame, InitSelectsTheFirstTypesCaptionsTheirGroupsAndTagsTheInputPinGroups) {
    FakeHost host;
    older_family::TChild child(GetParam().model, QStringLiteral(CORVANE_SOURCE_DIR) + GetParam().form, &host);
    child.ComboBox11->setItems({"Voltage", "Current"});
    child.ComboBox11->setItemIndex(1);
    child.ComboBox21->setItems({"Frequency", "Counter"});
    child.ComboBox21->setItemIndex(1);
    child.DisplayDigits = 6;
    child.Init(nullptr);
    EXPECT_EQ(child.ComboBox11->ItemIndex(), 0);
    EXPECT_EQ(child.GroupBox11->Caption(), "Voltage");
    EXPECT_EQ(child.ComboBox21->ItemIndex(), 0);
    EXPECT_EQ(child.GroupBox21->Caption(), "Frequency");
    EXPECT_EQ(child.DisplayDigits, 5);
    // The pin groups carry the positions of the pins in the setpoint source lists, two
    // further on in Birch's lists.
    const int first = GetParam().model == Model::Alder ? 14 : 16;
    platform::GroupBox* pins[] = {child.GroupBox41, child.GroupBox42, child.GroupBox43,
                                  child.GroupBox44, child.GroupBox45, child.GroupBox46};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(pins[k]->Tag(), first + k) << k;
}

// The module's exports as the host binds them: every entry point but _PrintPage, and the
// window objects with the K factor dialog's.
TEST_P(OlderFamilyFrame, TheModuleExportsEveryEntryPointButPrintPage) {
    const QString name = GetParam().model == Model::Alder ? "Alder" : "Birch";
    QLibrary module(QCoreApplication::applicationDirPath() + "/lib" + name + ".so");
    ASSERT_TRUE(module.load()) << qPrintable(module.errorString());
    for (const char* symbol : {"_ShowChild", "_KillChild", "_Refresh", "_ReceiveData", "_Download",
                               "_LoadData", "_Save", "_Child", "_DLGForm", "_CalibrateAnalog", "_DLGKFactor"})
        EXPECT_NE(module.resolve(symbol), nullptr) << symbol;
    EXPECT_EQ(module.resolve("_PrintPage"), nullptr);
    module.unload();
}

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyFrame,
                         ::testing::Values(ModelCase{Model::Alder, "/plugins/Alder/TChild.yaml"},
                                           ModelCase{Model::Birch, "/plugins/Birch/TChild.yaml"}),
                         [](const auto& info) {
                             return info.param.model == Model::Alder ? "Alder" : "Birch";
                         });

}  // namespace
