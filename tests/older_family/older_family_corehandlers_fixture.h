#pragma once
// The older family's window on a fake host with an open port, its initial read complete, and
// a dispatcher the test scripts: what the handlers send is what reaches the meter.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>

#include "platform/dialogs.h"
#include "plugin/older_family/older_child.h"
#include "tests/plugin/plugin_fixture.h"

namespace corehandlerstest {

using older_family::Model;

// The window with a scripted dispatcher: a test says what showing a reply moves.
class CoreWindow : public older_family::TChild {
  public:
    using older_family::TChild::TChild;
    std::function<void(int, const QString&)> onDispatch;
    void DispatchReply(int index, const QString& value) override {
        if (onDispatch) onDispatch(index, value);
    }
};

inline QString formPath(Model model) {
    return QStringLiteral(CORVANE_SOURCE_DIR) + (model == Model::Alder
                                                     ? QStringLiteral("/plugins/Alder/TChild.yaml")
                                                     : QStringLiteral("/plugins/Birch/TChild.yaml"));
}

inline QStringList items(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i) list << QStringLiteral("item %1").arg(i);
    return list;
}

class CoreHandlersTest : public ::testing::Test {
  protected:
    platform::ScopedScriptedDialogs dialogs;
    plugintest::FakeHost host;
    std::unique_ptr<CoreWindow> child;

    void open(Model model = Model::Alder) {
        child.reset();
        child = std::make_unique<CoreWindow>(model, formPath(model), &host);
        child->DataLoaded = true;
        child->Updating = false;
        host.sent.clear();
    }

    void SetUp() override { open(); }

    // The meter reported a value for a register: it is in the image, and the caches the
    // dispatcher keeps hold it.
    void reported(int reg, const QString& value) {
        child->setImageCell(reg + 32, value);
        if (reg >= 129 && reg <= 138) child->CodeTexts[size_t(reg - 129)] = value;
        if (reg >= 142 && reg <= 147) child->CodeTexts[size_t(reg - 132)] = value;
        if (reg >= 193 && reg <= 198) child->SetpointControl[size_t(reg - 193)] = value.toInt();
    }

    // The commands that reached the meter since the window opened, without their "*".
    QStringList sent() const {
        QStringList commands;
        for (const QString& c : host.sent) commands << (c.endsWith('*') ? c.chopped(1) : c);
        return commands;
    }

    template <class T>
    T* find(const QString& name) const {
        return dynamic_cast<T*>(child->FindComponent(name));
    }
};

}  // namespace corehandlerstest
