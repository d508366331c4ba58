// A linearization table edited on its page is in neither the meter nor a file until it is
// downloaded or saved: the title is marked, every path that would drop it asks first, and Yes
// writes the table as the page shows it into a linearization file. File, Save offers the kind
// of file it writes by the page in view, and the status bar names only a file that holds the
// window's configuration. In every kind of window: the series, the older family and the
// generic one.
#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>

#include "platform/application.h"
#include "tests/plugin/all_deliverables.h"
#include "tests/plugin/deliverable_fixture.h"

namespace {

const QString kEdited = QStringLiteral("3952");

class PluginUnsavedTables : public plugintest::DeliverableEndToEndTest {
  protected:
    void SetUp() override {
        DeliverableEndToEndTest::SetUp();
        platform::resetTerminated();
        previousTerminate_ = platform::setTerminateHandler([this] { ++terminations; });
    }
    void TearDown() override {
        platform::setTerminateHandler(previousTerminate_);
        platform::resetTerminated();
        DeliverableEndToEndTest::TearDown();
    }

    QString title() const { return frame->window()->windowTitle(); }
    platform::StringGrid* table1() const {
        return control<platform::StringGrid>(QStringLiteral("StringGrid3"));
    }

    // The user shows the page that holds the control.
    void showPageOf(platform::Control* c) {
        for (platform::Container* p = c->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p); sheet && sheet->pageControl() == pages())
                pages()->userSelect(sheet->PageIndex());
    }

    // The user types a value into table 1's row 1 output and leaves the grid.
    void editTable1(const QString& value) {
        platform::StringGrid* grid = table1();
        ASSERT_NE(grid, nullptr);
        showPageOf(grid);
        ASSERT_TRUE(childForm()->setActiveControl(grid));
        ASSERT_TRUE(grid->selectCell(2, 1));
        ASSERT_NE(grid->Cell(2, 1), value);
        grid->userEdit(2, 1, value);
        ASSERT_TRUE(childForm()->setActiveControl(nullptr));
        ASSERT_EQ(grid->Cell(2, 1), value);
    }

    QStringList questions() {
        QStringList out;
        for (const auto& m : dialogs->messages)
            if (m.text.startsWith(QStringLiteral("The window holds"))) out << m.text;
        return out;
    }

    // The lines of a saved file.
    static QStringList fileLines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    }

    int terminations = 0;

  private:
    std::function<void()> previousTerminate_;
};

TEST_P(PluginUnsavedTables, AnEditedTableIsMarkedAskedAboutAndSavedAsShown) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_FALSE(frame->UnsavedEdits);
    const int commands = sim.commandCount();
    ASSERT_NO_FATAL_FAILURE(editTable1(kEdited));
    EXPECT_EQ(sim.commandCount(), commands) << "an edit of the page goes to no meter";
    EXPECT_TRUE(frame->UnsavedEdits);
    EXPECT_TRUE(title().endsWith(QStringLiteral(" *"))) << qPrintable(title());

    // File, Exit asks; Cancel keeps the program and the edit.
    dialogs->answers = {platform::Answer::Cancel};
    frame->Exit(nullptr);
    ASSERT_EQ(questions().size(), 1);
    EXPECT_EQ(questions()[0],
              QStringLiteral("The window holds a changed linearization table: no file and no meter holds "
                             "it.\r\nSave it to a linearization file before the program ends?"));
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(table1()->Cell(2, 1), kEdited);

    // File, Close asks; Yes saves the table as the page shows it, whatever page is in view,
    // in a linearization file, and the window closes.
    pages()->userSelect(0);
    const QString saved = tmp.filePath(QStringLiteral("tables.csv"));
    dialogs->answers = {platform::Answer::Yes};
    dialogs->saveAnswers.push_back(saved);
    frame->Close1->Click();
    EXPECT_EQ(questions().size(), 2);
    ASSERT_FALSE(dialogs->saveRequests.empty());
    EXPECT_EQ(dialogs->saveRequests.back().filter, QStringLiteral("Linearization Data|*.csv"));
    EXPECT_EQ(dialogs->saveRequests.back().defaultExt, QStringLiteral("csv"));
    EXPECT_FALSE(frame->PluginLoaded);
    const QStringList lines = fileLines(saved);
    ASSERT_GT(lines.size(), 4) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Linearization"))) << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("DATA START"));
    // The date and serial number, then row 0, then row 1 with the edited output.
    EXPECT_TRUE(lines[4].endsWith(QLatin1Char(',') + kEdited)) << qPrintable(lines.join('\n'));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// File, Save with nothing unsaved offers the kind of file the page in view writes, and a
// table or log file does not become the file the status bar names.
TEST_P(PluginUnsavedTables, SaveOffersTheKindThePageWrites) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_FALSE(frame->UnsavedEdits);
    platform::StringGrid* grid = table1();
    ASSERT_NE(grid, nullptr);
    auto* log = control<platform::Memo>(QStringLiteral("Memo2"));
    ASSERT_NE(log, nullptr);
    // Log lines as the log upload collects them.
    log->setText(QStringLiteral("14:02:11 1234.5"));
    const struct {
        const char* what;
        platform::Control* onPage;
        QString filter;
        QString extension;
        bool named;  // the status bar names the file saved
    } cases[] = {
        {"Linearization", grid, QStringLiteral("Linearization Data|*.csv"), QStringLiteral("csv"), false},
        {"Data Logging", log, QStringLiteral("Log Data|*.txt"), QStringLiteral("txt"), false},
        {"first page", nullptr, QStringLiteral("Configuration Data|*.cfg"), QStringLiteral("cfg"), true},
    };
    // The table dialog of a table save chooses table 1 (its modal result is 16 + the tables).
    dialogs->onModal = [](platform::Form&) { return 16 + 1; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onPage)
            showPageOf(c.onPage);
        else
            pages()->userSelect(0);
        const QString before = frame->StatusBar1->PanelText(0);
        const QString path = tmp.filePath(QStringLiteral("saved.") + c.extension);
        dialogs->saveAnswers.push_back(path);
        frame->Save1Click(nullptr);
        ASSERT_FALSE(dialogs->saveRequests.empty());
        EXPECT_EQ(dialogs->saveRequests.back().filter, c.filter);
        EXPECT_EQ(dialogs->saveRequests.back().defaultExt, c.extension);
        EXPECT_TRUE(QFile::exists(path));
        if (c.named)
            EXPECT_EQ(frame->StatusBar1->PanelText(0), path);
        else
            EXPECT_EQ(frame->StatusBar1->PanelText(0), before);
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(EveryWindowKind, PluginUnsavedTables,
                         ::testing::ValuesIn(plugintest::oneWindowOfEachFamily()),
                         plugintest::deliverableRowName);

}  // namespace
