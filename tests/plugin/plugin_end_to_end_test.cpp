// CedarB end to end: the real program window loads the CedarB module of the build tree for
// the simulated CedarB meter, reads it, and shows every value in the Data Table.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "end_to_end_fixture.h"
#include "host/answer_proof.h"
#include "platform/application.h"
#include "tests/support/window_commands.h"

namespace {

class PluginEndToEnd : public plugintest::EndToEndTest {
  protected:
    // The Data Table: the grid with eight columns.
    QAbstractItemModel* dataTable() const {
        QWidget* window = childWindow();
        if (!window) return nullptr;
        for (QTableView* view : window->findChildren<QTableView*>())
            if (view->model() && view->model()->columnCount() == 8) return view->model();
        return nullptr;
    }

    QString shown(QAbstractItemModel* table, int index) const {
        return table->data(table->index(index / 8, index % 8), Qt::DisplayRole).toString();
    }

    // A user's click on a page's tab.
    void showPage(int index) {
        QTabBar* tabs = childWindow()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(index);
        metersim::MeterSim::pump(20);
    }

    QLabel* visibleLabel(const QString& text) const {
        for (QLabel* l : childWindow()->findChildren<QLabel*>())
            if (l->text() == text && l->isVisible()) return l;
        return nullptr;
    }

    // The edit box shown where the label was.
    static QLineEdit* editorOver(const QLabel* label) {
        for (QLineEdit* e : label->parentWidget()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
            if (e->isVisible() && e->geometry().topLeft() == label->geometry().topLeft()) return e;
        return nullptr;
    }

    static void doubleClick(QWidget* w) {
        const QPointF at(2, 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
        QApplication::sendEvent(w, &dbl);
    }

    static void key(QWidget* w, int qtKey, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }

    static void type(QWidget* w, const QString& text) {
        for (QChar c : text) key(w, c.unicode(), QString(c));
    }

    // Opens a configuration file of the simulated model with no port open: the host loads
    // CedarB for it and feeds the file to it.
    void openOfflineConfiguration() {
        QByteArray file = "Quarnel " + kModel.toLatin1() + " " + kVersion.toLatin1() + " Configuration\r\n";
        file += "Pump station 3\r\nsecond notes line\r\nDATA START\r\n";
        file += "0,Tank 1,Tank 2,,,,,,\r\n";
        file += "4,,,,,,,,99\r\n";             // index 39: register 7
        file += "22,,,,,,,12,\r\n";            // index 182: meter address
        file += "23,,CB5-SIM,B1.00,,,,,\r\n";  // indexes 185, 186
        file += "24,,,,,,,,17\r\n";            // index 199: register 167
        file += "99,,,,12.5,3,,,\r\n";         // indexes 795, 796: the cut-off values
        file += "101,,,,,,1,,\r\n";            // index 813 completes the read
        const QString path = tmp.filePath("cedarb_offline.cfg");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
    }

    QCheckBox* checkBox(const QString& text) const {
        for (QCheckBox* box : childWindow()->findChildren<QCheckBox*>())
            if (box->text() == text) return box;
        return nullptr;
    }
};

TEST_F(PluginEndToEnd, UploadReadsTheMeterGoesLiveWithABeepAndFillsTheDataTable) {
    ASSERT_NO_FATAL_FAILURE(connect());
    // Hold the replies around the completing register (within the host's reply timeout,
    // stretched for the purpose), to see when the window goes live.
    platform::Timer::setTimeScale(10.0);
    sim.delayReply(1000, 1, "SR781*");
    sim.delayReply(1000, 1, "SR782*");
    const int beeps = platform::beepCount();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    EXPECT_TRUE(frame->LoadedPackage.endsWith("/libCedarB.so")) << qPrintable(frame->LoadedPackage);
    ASSERT_NE(childWindow(), nullptr);

    // Up to register 781 the replies only fill the image: no beep while its reply is held.
    const int through781 = 2 + 24 + 779;  // identification, A..X, 1..781 without 722 and 727
    const auto windowAsked = [&] { return int(testsupport::windowCommands(sim.commands()).size()); };
    ASSERT_TRUE(waitFor([&] { return windowAsked() >= through781; }, 30000));
    EXPECT_EQ(platform::beepCount(), beeps);
    // Its reply completes the read.
    // The beep comes once the link's next check has proven that reply: within one check's
    // span of commands after it, long before the upload ends.
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 30000));
    EXPECT_LE(windowAsked(), through781 + host::AnswerProof::kCheckEvery + 1);

    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= uploadExchanges() && frame->SendQueueCount() == 0; },
                        60000));
    metersim::MeterSim::pump(50);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    const QList<QByteArray> expected = QList<QByteArray>{"SR153*", "SR154*"} + initialRead() + programReads();
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), expected);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_EQ(childWindow()->windowTitle(), kModel + "  " + kVersion);

    // Every register read shows the meter's value in its cell (a line break of a text value
    // as LF CR); cells of registers not read stay empty.
    QAbstractItemModel* table = dataTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), (6144 + 32) / 8 + 1);  // up to the second macro area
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
    EXPECT_EQ(testsupport::windowCommands(sim.commands()).mid(0, 5),
              QList<QByteArray>({"SR2*", "SR163*", "SR151*", "SR152*", "SR148*"}));
}

// Editing a value in place: the user double-clicks the cut-off value of Totalisator 1 on its
// page, types a new value and leaves the editor; the write and its read-back go over the
// wire, the meter takes the value and the window shows it and keeps it in the image.
TEST_F(PluginEndToEnd, AValueEditedInPlaceIsWrittenAndReadBack) {
    sim.setRegister(763, "12.5");
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    ASSERT_NO_FATAL_FAILURE(showPage(8));  // "Totalisators"
    QLabel* value = visibleLabel("12.5");
    ASSERT_NE(value, nullptr);
    sim.clearTraffic();

    doubleClick(value);
    QLineEdit* editor = editorOver(value);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "12.5");
    EXPECT_FALSE(value->isVisible());

    // Letters are refused; the whole text was selected, so the digits replace it.
    type(editor, "3x.25");
    EXPECT_EQ(editor->text(), "3.25");
    EXPECT_EQ(sim.commandCount(), 0) << "nothing is written while the editor has the focus";

    key(editor, Qt::Key_Tab);  // leaves the editor
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 2 && frame->SendQueueCount() == 0; }, 5000));
    metersim::MeterSim::pump(50);
    // The shown value has one decimal: so has the value written.
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), QList<QByteArray>({"SW763,3.2*", "SR763*"}));
    EXPECT_EQ(sim.registerValue(763), "3.2");
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(value->isVisible());
    EXPECT_EQ(value->text(), "3.2");
    QAbstractItemModel* table = dataTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(shown(table, 763 + 32), "3.2");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// With no port open, a configuration file fills the image; the window answers its own
// reads from it and nothing goes to a meter.
TEST_F(PluginEndToEnd, ConfigurationFileOpenedOfflineFillsTheImage) {
    const int beeps = platform::beepCount();
    ASSERT_NO_FATAL_FAILURE(openOfflineConfiguration());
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

    // An edit offline: the write goes into the image and changes no label; its read-back is
    // answered from the image, and that answer is what puts the new value on the label.
    ASSERT_NO_FATAL_FAILURE(showPage(8));  // "Totalisators"
    QLabel* cutOff = visibleLabel("12.5");
    ASSERT_NE(cutOff, nullptr);
    doubleClick(cutOff);
    QLineEdit* editor = editorOver(cutOff);
    ASSERT_NE(editor, nullptr);
    type(editor, "3.25");
    key(editor, Qt::Key_Tab);
    EXPECT_TRUE(waitFor([&] { return shown(table, 795) == "3.2" && cutOff->text() == "3.2"; }, 30000));
    EXPECT_EQ(shown(table, 795), "3.2");
    EXPECT_TRUE(cutOff->isVisible());
    EXPECT_EQ(cutOff->text(), "3.2");
    EXPECT_EQ(sim.commandCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// With no port open, opening a configuration file changes no cell of the image that the file
// does not hold, and the cells it holds show as the file has them (single-byte characters
// too), also after every page was looked at.
TEST_F(PluginEndToEnd, AFileOpenedOfflineChangesNoCellItDoesNotHold) {
    // index -> the file's text; rows of eight cells, empty ones not stored.
    const std::map<int, QString> cells = {
        {0, "Tank 1"},
        {1, QStringLiteral("Caf\u00E9")},
        {39, "99"},
        {182, "12"},
        {185, "CB5-SIM"},
        {186, "B1.00"},
        {199, "17"},
        {795, "12.5"},
        {796, "3"},
        {813, "1"},
        {9, QStringLiteral("25\u00B0C")},
    };
    QByteArray file = "Quarnel " + kModel.toLatin1() + " " + kVersion.toLatin1() + " Configuration\r\n";
    file += "Notes\r\nDATA START\r\n";
    int lastRow = -1;
    for (const auto& [index, text] : cells) lastRow = std::max(lastRow, index / 8);
    for (int row = 0; row <= lastRow; ++row) {
        QString line = QString::number(row);
        bool any = false;
        for (int column = 0; column < 8; ++column) {
            auto it = cells.find(row * 8 + column);
            line += QLatin1Char(',') + (it == cells.end() ? QString() : it->second);
            any = any || it != cells.end();
        }
        if (any) file += line.toLatin1() + "\r\n";  // the file's bytes are Latin-1
    }
    const QString path = tmp.filePath("small.cfg");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
    }
    const int beeps = platform::beepCount();
    dialogs->openAnswers.push_back(path);
    frame->Open1Click(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_FALSE(frame->PortOpen());
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 5000));
    QTabBar* tabs = childWindow()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) ASSERT_NO_FATAL_FAILURE(showPage(page));
    metersim::MeterSim::pump(100);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_EQ(sim.commandCount(), 0);

    QAbstractItemModel* table = dataTable();
    ASSERT_NE(table, nullptr);
    QStringList changed;
    for (int index = 0; index < table->rowCount() * 8; ++index) {
        auto it = cells.find(index);
        const QString expected = it == cells.end() ? QString() : it->second;
        if (shown(table, index) != expected)
            changed
                << QStringLiteral("%1: \"%2\" (file \"%3\")").arg(index).arg(shown(table, index), expected);
    }
    EXPECT_TRUE(changed.isEmpty()) << qPrintable(changed.join('\n'));
}

// Saving over a file the user chose: a file the window cannot write as it should (notes that
// would end early, a table without its points) is abandoned, the old file stays as it was
// and the user is told why.
TEST_F(PluginEndToEnd, ASaveTheWindowCannotWriteKeepsTheChosenFile) {
    const int beeps = platform::beepCount();
    ASSERT_NO_FATAL_FAILURE(openOfflineConfiguration());
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 5000));
    const struct {
        int page;
        QString notes;
        bool tickTable1;  // in the table dialog
        QString error;
    } cases[] = {
        {0, "DATA START", false, "The notes cannot hold the words \"DATA START\". Nothing was saved."},
        {9, "", true,
         "Register 257 holds \"12a\", which a linearization file cannot keep as a table value. Nothing was "
         "saved."},
        {9, "", false, "No linearization table was chosen. Nothing was saved."},
    };
    // The table page shows a point a linearization file cannot keep; the file writes the page.
    child()->StringGrid3->setCell(1, 0, "12a");
    QTemporaryDir folder;
    const QString path = folder.filePath("plant.cfg");
    const QByteArray old = "Quarnel CB5-SIM B1.00 Configuration\r\nDATA START\r\n0,Tank 1,,,,,,,\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_NO_FATAL_FAILURE(showPage(c.page));
        child()->Memo1->setText(c.notes);
        errors.clear();
        dialogs->onModal = [&c](platform::Form& form) {
            auto* box = dynamic_cast<platform::CheckBox*>(form.FindComponent(QStringLiteral("CheckBox1")));
            if (box && c.tickTable1) box->Click();
            if (auto* ok = dynamic_cast<platform::Button*>(form.FindComponent(QStringLiteral("Button1"))))
                ok->Click();
            return 0;
        };
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
        EXPECT_EQ(errors, QStringList({c.error}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        // Nothing of the abandoned save is left beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"plant.cfg"}));
    }
}

}  // namespace
