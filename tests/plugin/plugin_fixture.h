#pragma once
// Shared pieces of the plug-in tests: a host that records what the window sends, and the
// CedarB window built from the deliverable's own profile and form description.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <ostream>

#include "host/host_interface.h"
#include "plugin/core/child.h"
#include "plugin/core/profile.h"

// Texts in test messages as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace plugintest {

// A host main window as the plug-in sees it: the test sets the port, live flag and backlog,
// and reads the commands queued.
class FakeHost : public host::HostInterface {
  public:
    QStringList sent;  // every command added to the send queue, "*" included
    bool portOpen = true;
    bool live = true;
    int backlog = 0;     // the progress bar's position
    int queueCount = 0;  // commands waiting in the send queue
    QWidget* childWindow = nullptr;
    int pendingBaud = -1;
    int pendingParity = -1;
    QString textRegisters;  // what the plug-in said holds text

    int SendQueueCount() const override { return queueCount; }
    void SendQueueAdd(const char* command) override { sent << QString::fromUtf8(command); }
    bool PortOpen() const override { return portOpen; }
    bool IsMeterLive() const override { return live; }
    int ProgressPosition() const override { return backlog; }
    void SetPendingBaud(int baud) override { pendingBaud = baud; }
    void SetPendingParity(unsigned char parity) override { pendingParity = parity; }
    void SetTextRegisters(const char* registers) override { textRegisters = QString::fromUtf8(registers); }
    void AddChildWindow(QWidget* child) override { childWindow = child; }
    QWidget* MainWindow() const override { return nullptr; }
};

// The source tree's CedarB deliverable folder.
inline QString cedarBFolder() {
    return QStringLiteral(CORVANE_SOURCE_DIR "/plugins/CedarB");
}
inline QString cedarBProfilePath() {
    return cedarBFolder() + QStringLiteral("/profile.yaml");
}

inline const plugin::ModelProfile& cedarBProfile() {
    static const plugin::ModelProfile profile = plugin::loadModelProfile(cedarBProfilePath());
    return profile;
}

// The items of an A-variant or base-model "Reset Value" combo, as the meter's tables give them.
inline const QStringList& resetValueItemsA() {
    static const QStringList items = {"Constant",       "Input - SP + Const.",
                                      "Dest. + Const.", "Display",
                                      "Result",         "Channel 1",
                                      "Channel 2",      "Channel 3",
                                      "Channel 4",      "Totalisator 1",
                                      "Totalisator 2",  "Peak",
                                      "Valley",         "Tare",
                                      "PID 1",          "PID 2",
                                      "Register: "};
    return items;
}

// A deliverable's profile (plugins/<name>/) with its form copied into a folder beside the
// picture that every module embeds from CedarB's folder.
inline plugin::ModelProfile deliverableProfile(const QString& name) {
    static QTemporaryDir dir;
    const QString folder = QStringLiteral(CORVANE_SOURCE_DIR "/plugins/") + name;
    plugin::ModelProfile p = plugin::loadModelProfile(folder + QStringLiteral("/profile.yaml"));
    const QString form = dir.filePath(name + QStringLiteral(".yaml"));
    if (!QFile::exists(form)) {
        EXPECT_TRUE(QFile::copy(folder + QStringLiteral("/TChild.yaml"), form));
        if (!QFile::exists(dir.filePath("lamp.png"))) {
            EXPECT_TRUE(QFile::copy(cedarBFolder() + "/lamp.png", dir.filePath("lamp.png")));
        }
    }
    p.formPath = form;
    return p;
}

// A CedarB window on a fake host; the initial read it queued is cleared from the host's
// record unless asked to keep it.
class ChildTest : public ::testing::Test {
  protected:
    FakeHost host;
    std::unique_ptr<plugin::TChild> child;

    void SetUp() override { open(cedarBProfile()); }

    void open(const plugin::ModelProfile& profile, bool keepInitialRead = false) {
        child.reset();
        child = std::make_unique<plugin::TChild>(profile, &host);
        if (!keepInitialRead) host.sent.clear();
    }

    void receive(const QString& line) { child->ReceiveReply(line); }

    // The reply that completes the initial read: the window goes live.
    void completeRead() { receive(QStringLiteral("813*0")); }

    QString cell(int index) const { return child->imageCell(index); }

    // Makes the page holding a control the active page, as a user's tab click would (the
    // page change event aside), so that the control can take the focus.
    void showPageOf(platform::Control* c) {
        for (platform::Container* p = c->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p);
                sheet && sheet->pageControl() == child->PageControl1)
                child->PageControl1->setActivePage(sheet);
    }
};

// Offline: no port. Commands are dropped until the image is loaded, then answered from it.
class OfflineChildTest : public ChildTest {
  protected:
    void SetUp() override {
        host.portOpen = false;
        host.live = false;
        ChildTest::SetUp();
    }
    // Fills the image the way the host feeds a configuration file, ending the read.
    void loadFile(const QStringList& lines) {
        for (const QString& l : lines) receive(l);
        completeRead();
    }
};

}  // namespace plugintest
