#pragma once
// A window of the older family (Alder or Birch) on a fake host with its port open, for the
// tests of value editing, downloads and data files: lines are fed through the reply intake,
// and what the meter would receive is the host's send queue.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/dialogs.h"
#include "plugin/older_family/older_child.h"
#include "tests/plugin/plugin_fixture.h"

namespace editfilestest {

using older_family::Model;

inline QString formOf(Model model) {
    return QStringLiteral(CORVANE_SOURCE_DIR) + (model == Model::Alder
                                                     ? QStringLiteral("/plugins/Alder/TChild.yaml")
                                                     : QStringLiteral("/plugins/Birch/TChild.yaml"));
}

inline const char* modelName(Model model) {
    return model == Model::Alder ? "Alder" : "Birch";
}

class FamilyWindow {
  public:
    explicit FamilyWindow(Model model) {
        child = std::make_unique<older_family::TChild>(model, formOf(model), &host);
        host.sent.clear();
    }

    // A received line, as _ReceiveData passes it on (each BEL becomes LF CR).
    void receive(const QString& line) {
        QString text = line;
        text.replace(QChar(7), QStringLiteral("\n\r"));
        child->ReceiveReply(text);
    }
    // The model and version the file headers carry; the window as after a complete read.
    void loadModel(const QString& model = QStringLiteral("AL-5"),
                   const QString& version = QStringLiteral("1.07")) {
        child->setImageCell(185, model);
        child->setImageCell(186, version);
        child->DataLoaded = true;
        host.sent.clear();
    }
    // Cells of the image, as a read or a file leaves them.
    void cells(std::initializer_list<std::pair<int, const char*>> values) {
        for (const auto& [index, value] : values) child->setImageCell(index, QString::fromUtf8(value));
    }

    plugintest::FakeHost host;
    std::unique_ptr<older_family::TChild> child;
};

// A file of the test's temporary folder, written by a writer through its descriptor.
class WrittenFile {
  public:
    WrittenFile() : path_(dir_.filePath(QStringLiteral("file"))) {}
    // Runs the writer on a new file; the file's bytes afterwards.
    template <class Writer>
    QByteArray write(Writer&& writer) {
        QFile file(path_);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        writer(file.handle());
        file.close();
        return bytes();
    }
    QByteArray bytes() const {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
    const QString& path() const { return path_; }

  private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace editfilestest
