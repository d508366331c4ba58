#pragma once
// Shared pieces of the older family's window tests: the window of either model built from
// its deliverable's form description, over a host that records what the window sends, with
// a record of every line the reply dispatcher was handed.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "plugin/older_family/older_child.h"
#include "tests/plugin/plugin_fixture.h"

namespace olderfamilytest {

using older_family::Model;

inline QString formPath(Model model) {
    return QStringLiteral(CORVANE_SOURCE_DIR) + (model == Model::Alder
                                                     ? QStringLiteral("/plugins/Alder/TChild.yaml")
                                                     : QStringLiteral("/plugins/Birch/TChild.yaml"));
}

inline const char* modelName(Model model) {
    return model == Model::Alder ? "Alder" : "Birch";
}

// The window, with every line handed to its dispatcher recorded before the dispatcher shows
// it; `during` runs inside the dispatch, as a case (or a control it moves) would.
class RecordingWindow : public older_family::TChild {
  public:
    RecordingWindow(Model model, host::HostInterface* host) : TChild(model, formPath(model), host) {}
    std::vector<std::pair<int, QString>> dispatched;
    std::function<void(int index, const QString& value)> during;

    void DispatchReply(int index, const QString& value) override {
        dispatched.emplace_back(index, value);
        if (during) during(index, value);
        TChild::DispatchReply(index, value);
    }
};

// One window per test, of the test's model; the host's queue is emptied of the initial read.
class WindowTest : public ::testing::TestWithParam<Model> {
  protected:
    void SetUp() override {
        window = std::make_unique<RecordingWindow>(GetParam(), &host);
        host.sent.clear();
    }
    // Feeds the lines through the intake, as the host hands over received lines.
    void receive(const QStringList& lines) {
        for (const QString& line : lines) window->ReceiveReply(line);
    }
    // Completes the initial read with the line of index 770.
    void complete() { window->ReceiveReply(QStringLiteral("770*0")); }

    plugintest::FakeHost host;
    std::unique_ptr<RecordingWindow> window;
};

inline std::string testName(const ::testing::TestParamInfo<Model>& info) {
    return modelName(info.param);
}

}  // namespace olderfamilytest

#define OLDER_FAMILY_BOTH_MODELS(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(BothModels, Suite,                                                         \
                             ::testing::Values(older_family::Model::Alder, older_family::Model::Birch), \
                             olderfamilytest::testName)
