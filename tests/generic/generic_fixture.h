#pragma once
// The generic window on a fake host, built from the Default deliverable's own form
// description: the tests feed replies through the intake and read what the controls show and
// what the window queued for the meter.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "platform/dialogs.h"
#include "plugin/generic/generic_child.h"
#include "tests/plugin/plugin_fixture.h"

namespace generictest {

using plugintest::FakeHost;

// The Default form with the picture it shows, copied into a folder of their own.
inline QString defaultFormPath() {
    static QTemporaryDir dir;
    const QString form = dir.filePath(QStringLiteral("TChild.yaml"));
    if (!QFile::exists(form)) {
        EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/Default/TChild.yaml"), form));
        EXPECT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/plugins/CedarB/lamp.png"),
                                dir.filePath(QStringLiteral("lamp.png"))));
    }
    return form;
}

class GenericWindowTest : public ::testing::Test {
  protected:
    // Message boxes are answered by script: nothing waits for a person.
    platform::ScopedScriptedDialogs dialogs;
    FakeHost host;
    std::unique_ptr<generic::TChild> child;

    void SetUp() override { open(); }

    // A new window; what its start-up queued is forgotten unless asked to keep it.
    void open(bool keepStartUp = false) {
        child.reset();
        child = std::make_unique<generic::TChild>(defaultFormPath(), &host);
        if (!keepStartUp) host.sent.clear();
    }

    void receive(const QString& line) { child->ReceiveReply(line); }

    // The version of a meter whose source choices follow the meter, then the reply that
    // makes the window live; the commands queued meanwhile are forgotten.
    void goLive(const QString& version = QStringLiteral("2.03")) {
        receive(QStringLiteral("185*G5-SIM"));
        receive(QStringLiteral("186*") + version);
        receive(QStringLiteral("720*0"));
        host.sent.clear();
    }

    // Live and with the edit handlers bound, as after a whole start-up read.
    void goLiveWithHandlers(const QString& version = QStringLiteral("2.03")) {
        goLive(version);
        receive(QStringLiteral("751*0"));
        host.sent.clear();
    }

    template <class T>
    T* control(const char* name) const {
        auto* c = dynamic_cast<T*>(child->FindComponent(QLatin1String(name)));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The commands sent, without their "*".
    QStringList sent() const {
        QStringList out;
        for (const QString& c : host.sent) out << (c.endsWith('*') ? c.chopped(1) : c);
        return out;
    }
};

}  // namespace generictest
