#pragma once
// An older-family window for the dispatcher's tests: built from the deliverable's form with a
// host that records what it sends, made live by the reply that completes the initial read,
// and fed reply lines as the meter sends them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/controls.h"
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

struct DispatcherWindow {
    plugintest::FakeHost host;
    std::unique_ptr<older_family::TChild> child;

    explicit DispatcherWindow(Model model, bool live = true) {
        child = std::make_unique<older_family::TChild>(model, formPath(model), &host);
        host.sent.clear();
        if (live) {
            reply(770, QStringLiteral("0"));
            host.sent.clear();
        }
    }

    void reply(int index, const QString& value) {
        child->ReceiveReply(QStringLiteral("%1*%2").arg(index).arg(value));
    }

    template <class T>
    T* control(const QString& name) const {
        auto* c = dynamic_cast<T*>(child->FindComponent(name));
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    QString caption(const QString& label) const {
        auto* l = control<platform::Label>(label);
        return l ? l->Caption() : QStringLiteral("<missing>");
    }
    // The commands that write to the meter, among those sent.
    QStringList writes() const { return host.sent.filter(QStringLiteral("SW")); }
};

// Gives a combo box the items of a source list or format list, for a test that picks one.
inline void giveItems(platform::ComboBox* combo, int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) items << QStringLiteral("item %1").arg(i);
    combo->setItems(items);
}

}  // namespace olderfamilytest
