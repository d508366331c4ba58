// CedarB end to end: the real program window loads the CedarB module of the build tree for
// the simulated CedarB meter, reads it, and shows every value in the Data Table.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "host/TMainFrame.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "tests/support/meter_sim.h"

namespace {

const QString kModel = QStringLiteral("CB5-SIM");
const QString kVersion = QStringLiteral("B1.00");

QString mapFile() {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../support/maps/cedarb.map");
}

// The commands of CedarB's initial read, in order.
QList<QByteArray> initialRead() {
    QList<QByteArray> out;
    for (char c = 'A'; c <= 'X'; ++c) out << QByteArray("SR") + c + '*';
    for (int r = 1; r <= 831; ++r)
        if (r != 722 && r != 727) out << "SR" + QByteArray::number(r) + '*';
    for (int r = 2049; r <= 2144; ++r) out << "SR" + QByteArray::number(r) + '*';
    return out;
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs) { return metersim::MeterSim::waitUntil(cond, timeoutMs); }

class PluginEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        qputenv("CORVANE_SETTINGS", QFile::encodeName(tmp_.filePath("Corvane.ini")));
        qputenv("CORVANE_DATA_DIR", QFile::encodeName(tmp_.filePath("data")));
        {
            platform::SettingsStore store;
            ASSERT_TRUE(store.openKey(QStringLiteral("Software\\Quarnel\\Corvane"), true));
            store.writeString("bpls", QCoreApplication::applicationDirPath() + '/');
            store.writeString("testfiles", QCoreApplication::applicationDirPath() + '/');
            store.writeSubkeyValue(kModel, kVersion, QStringLiteral("libCedarB.so"));
        }
        ASSERT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/libCedarB.so"));
        previousReporter_ = platform::setErrorReporter([this](const QString& m) { errors << m; });
        sim.loadMap(mapFile());
        sim.start();
        frame = std::make_unique<host::TMainFrame>(QStringList{QStringLiteral("Utility")});
        frame->Show();
    }

    void TearDown() override {
        frame.reset();
        sim.stop();
        platform::Timer::setTimeScale(1.0);
        platform::setErrorReporter(previousReporter_);
        qunsetenv("CORVANE_SETTINGS");
        qunsetenv("CORVANE_DATA_DIR");
    }

    void connect() {
        dialogs->portAnswers.push_back(sim.devicePath());
        frame->ToogleConnection(nullptr);
        ASSERT_TRUE(frame->PortOpen());
    }

    // The plug-in's window in the MDI area.
    QWidget* childWindow() const {
        const auto subs = frame->mdiArea()->subWindowList();
        return subs.isEmpty() ? nullptr : subs.first()->widget();
    }

    // The Data Table: the grid with eight columns.
    QAbstractItemModel* dataTable() const {
        QWidget* child = childWindow();
        if (!child) return nullptr;
        for (QTableView* view : child->findChildren<QTableView*>())
            if (view->model() && view->model()->columnCount() == 8) return view->model();
        return nullptr;
    }

    QString shown(QAbstractItemModel* table, int index) const {
        return table->data(table->index(index / 8, index % 8), Qt::DisplayRole).toString();
    }

    QCheckBox* checkBox(const QString& text) const {
        for (QCheckBox* box : childWindow()->findChildren<QCheckBox*>())
            if (box->text() == text) return box;
        return nullptr;
    }

    platform::ScopedScriptedDialogs dialogs;
    metersim::MeterSim sim;
    std::unique_ptr<host::TMainFrame> frame;
    QStringList errors;

private:
    QTemporaryDir tmp_;
    platform::ErrorReporter previousReporter_;
};

TEST_F(PluginEndToEnd, UploadReadsTheMeterGoesLiveWithABeepAndFillsTheDataTable) {
    ASSERT_NO_FATAL_FAILURE(connect());
    // Hold the replies around the completing register (within the host's reply timeout,
    // stretched for the purpose), to see when the window goes live.
    platform::Timer::setTimeScale(4.0);
    sim.delayReply(500, 1, "SR781*");
    sim.delayReply(500, 1, "SR782*");
    const int beeps = platform::beepCount();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    EXPECT_TRUE(frame->LoadedPackage.endsWith("/libCedarB.so")) << qPrintable(frame->LoadedPackage);
    ASSERT_NE(childWindow(), nullptr);

    // Up to register 781 the replies only fill the image: no beep while its reply is held.
    const int through781 = 2 + 24 + 779;  // identification, A..X, 1..781 without 722 and 727
    ASSERT_TRUE(waitFor([&] { return sim.commandCount() >= through781; }, 30000));
    EXPECT_EQ(platform::beepCount(), beeps);
    // Its reply completes the read: the beep comes while the next reply is still held.
    ASSERT_TRUE(waitFor([&] { return sim.commandCount() >= through781 + 1; }, 5000));
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 450));
    EXPECT_EQ(sim.replyCount(), through781);

    ASSERT_TRUE(waitFor([&] { return sim.commandCount() >= 951 && frame->SendQueueCount() == 0; }, 30000));
    metersim::MeterSim::pump(50);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    const QList<QByteArray> expected = QList<QByteArray>{"SR153*", "SR154*"} + initialRead();
    EXPECT_EQ(sim.commands(), expected);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_EQ(childWindow()->windowTitle(), kModel + "  " + kVersion);

    // Every register read shows the meter's value in its cell (a line break of a text value
    // as LF CR); cells of registers not read stay empty.
    QAbstractItemModel* table = dataTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 273);
    int checked = 0;
    for (const QByteArray& command : initialRead()) {
        const QString reg = QString::fromLatin1(command.mid(2, command.size() - 3));
        const int index = reg[0].isLetter() ? reg[0].unicode() - 'A' : reg.toInt() + 32;
        QString value = sim.registerValue(reg);
        value.replace('\n', QStringLiteral("\n\r"));
        EXPECT_EQ(shown(table, index), value) << qPrintable(reg);
        ++checked;
    }
    EXPECT_EQ(checked, 949);
    for (int index : {24, 31, 32, 754, 759, 864, 2080}) EXPECT_EQ(shown(table, index), "") << index;

    // Live: a poll box now starts polling the meter.
    platform::Timer::setTimeScale(0.1);
    sim.clearTraffic();
    QCheckBox* display = checkBox("Display");
    ASSERT_NE(display, nullptr);
    display->click();
    ASSERT_TRUE(waitFor([&] { return sim.commandCount() >= 5; }, 5000));
    EXPECT_EQ(sim.commands().mid(0, 5), QList<QByteArray>({"SR2*", "SR163*", "SR151*", "SR152*", "SR148*"}));
}

// With no port open, a configuration file fills the image; the window answers its own
// reads from it and nothing goes to a meter.
TEST_F(PluginEndToEnd, ConfigurationFileOpenedOfflineFillsTheImage) {
    QByteArray file = "Quarnel " + kModel.toLatin1() + " " + kVersion.toLatin1() + " Configuration\r\n";
    file += "Pump station 3\r\nsecond notes line\r\nDATA START\r\n";
    file += "0,Tank 1,Tank 2,,,,,,\r\n";
    file += "4,,,,,,,,99\r\n";                     // index 39: register 7
    file += "22,,,,,,,12,\r\n";                    // index 182: meter address
    file += "23,,CB5-SIM,B1.00,,,,,\r\n";          // indexes 185, 186
    file += "24,,,,,,,,17\r\n";                    // index 199: register 167
    file += "99,,,,12.5,3,,,\r\n";                 // indexes 795, 796: the cut-off values
    file += "101,,,,,,1,,\r\n";                    // index 813 completes the read
    const QString path = QDir(QDir::tempPath()).filePath("cedarb_offline.cfg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    const int beeps = platform::beepCount();
    dialogs->openAnswers.push_back(path);
    frame->Open1Click(nullptr);
    QFile::remove(path);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_FALSE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 5000));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));

    QAbstractItemModel* table = dataTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(shown(table, 0), "Tank 1");
    EXPECT_EQ(shown(table, 1), "Tank 2");
    EXPECT_EQ(shown(table, 39), "99");
    EXPECT_EQ(shown(table, 182), "12");
    EXPECT_EQ(shown(table, 185), "CB5-SIM");
    EXPECT_EQ(shown(table, 199), "17");
    EXPECT_EQ(shown(table, 795), "12.5");
    EXPECT_EQ(shown(table, 796), "3");
    EXPECT_EQ(shown(table, 813), "1");
    EXPECT_EQ(shown(table, 40), "");
    EXPECT_EQ(childWindow()->windowTitle(), kModel + "  " + kVersion);
    QStringList labels;
    for (QLabel* l : childWindow()->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("12.5"));  // the cut-off value of Totalisator 1
    QStringList memos;
    for (QPlainTextEdit* m : childWindow()->findChildren<QPlainTextEdit*>()) memos << m->toPlainText();
    EXPECT_TRUE(memos.contains("Pump station 3\nsecond notes line\n")) << qPrintable(memos.join("|"));

    // A poll cycle offline is answered from the image, not sent anywhere.
    platform::Timer::setTimeScale(0.1);
    QCheckBox* display = checkBox("Display");
    ASSERT_NE(display, nullptr);
    display->click();
    metersim::MeterSim::pump(200);
    EXPECT_EQ(sim.commandCount(), 0);
    EXPECT_EQ(shown(table, 34), "");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
