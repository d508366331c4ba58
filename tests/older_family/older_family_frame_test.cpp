// The older family's window as it opens: built from each deliverable's form description, it
// queues the initial read through the host, command by command.
#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyFrame,
                         ::testing::Values(ModelCase{Model::Alder, "/plugins/Alder/TChild.yaml"},
                                           ModelCase{Model::Birch, "/plugins/Birch/TChild.yaml"}),
                         [](const auto& info) {
                             return info.param.model == Model::Alder ? "Alder" : "Birch";
                         });

}  // namespace
