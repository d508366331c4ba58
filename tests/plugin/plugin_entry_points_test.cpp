// The exported entry points as the host calls them.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "plugin/core/entry_points.h"
#include "plugin_fixture.h"

namespace {

class PluginEntryPoints : public ::testing::Test {
  protected:
    plugintest::FakeHost host;

    void SetUp() override {
        plugin::setDeliverableProfile(plugintest::cedarBProfilePath());
        ASSERT_TRUE(_ShowChild(&host, "DP5-CEDARB", "V2.10"));
        ASSERT_NE(plugin::childForm(), nullptr);
    }
    void TearDown() override { _KillChild(); }
    plugin::TChild& child() { return *plugin::childForm(); }
};

TEST_F(PluginEntryPoints, ShowChildOpensTheWindowInTheHostAndReads) {
    EXPECT_EQ(plugin::hostForm(), &host);
    EXPECT_EQ(host.childWindow, child().widget());
    EXPECT_EQ(child().Caption(), "DP5-CEDARB  V2.10");
    EXPECT_EQ(host.sent.size(), 949);
    EXPECT_EQ(host.sent.first(), "SRA*");
}

TEST_F(PluginEntryPoints, ShowChildBeforeAnyIdentification) {
    _KillChild();
    host.sent.clear();
    ASSERT_TRUE(_ShowChild(&host, "", ""));
    EXPECT_EQ(child().Caption(), "  ");
}

TEST_F(PluginEntryPoints, ShowChildWithoutAWindowDoesNothing) {
    plugin::TChild* before = plugin::childForm();
    host.sent.clear();
    EXPECT_TRUE(_ShowChild(nullptr, "M", "V"));
    EXPECT_EQ(plugin::childForm(), before);
    EXPECT_TRUE(host.sent.isEmpty());
}

// A line break inside a text value arrives as BEL and is kept as LF CR.
TEST_F(PluginEntryPoints, BelBecomesLineFeedAndCarriageReturn) {
    const struct {
        const char* line;
        int index;
        const char* stored;
    } cases[] = {
        {"23*AB\aCD", 23, "AB\n\rCD"},
        {"7*\aX\a", 7, "\n\rX\n\r"},
        {"8*A\a\aB", 8, "A\n\r\n\rB"},
        {"9*no break", 9, "no break"},
    };
    for (const auto& c : cases) {
        _ReceiveData(c.line);
        EXPECT_EQ(child().imageCell(c.index), c.stored) << c.line;
    }
}

TEST_F(PluginEntryPoints, RefreshReadsAgainAndDownloadNeverPretends) {
    _ReceiveData("813*0");
    ASSERT_TRUE(child().DataLoaded);
    host.sent.clear();
    EXPECT_TRUE(_Refresh());
    EXPECT_FALSE(child().DataLoaded);
    EXPECT_EQ(host.sent.size(), 949);
    host.sent.clear();
    platform::ScopedScriptedDialogs dialogs;
    // While the settings are being read again nothing is downloaded, and _Download says so.
    EXPECT_FALSE(_Download());
    EXPECT_TRUE(host.sent.isEmpty());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              "The meter's settings are still being read.\r\nNothing was downloaded.");
    // Once they are in, the configuration goes.
    _ReceiveData("813*0");
    EXPECT_TRUE(_Download());
    EXPECT_FALSE(host.sent.isEmpty());
}

// The writer is chosen by the active page. None is carried by this version: the save fails
// with an error for the host to report (the host then keeps the old file), and nothing is
// written through the handle.
TEST_F(PluginEntryPoints, SaveChoosesTheWriterByThePageAndFailsOpenly) {
    const QString config = "Saving a configuration file is not available in this version.";
    const struct {
        int page;
        QString error;
    } cases[] = {
        {9, "Saving a linearization file is not available in this version."},
        {10, "Saving the log is not available in this version."},
        {0, config},
        {1, config},
        {12, config},
        {13, config},
        {15, config},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        child().PageControl1->setActivePageIndex(c.page);
        QFile file(dir.filePath("save.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString error;
        try {
            _Save(file.handle());
        } catch (const platform::Error& e) {
            error = e.text();
        }
        file.close();
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(QFileInfo(file.fileName()).size(), 0);
    }
}

// Linearization tables (".csv") and compiled macro files (".out") by a case-sensitive search
// of the name; the readers are not carried by this version and say so. Other names are
// ignored.
TEST_F(PluginEntryPoints, LoadDataChoosesTheReaderByTheName) {
    const QString table = "Loading a linearization file is not available in this version.";
    const QString program = "Loading a compiled macro file is not available in this version.";
    const struct {
        const char* name;
        QString shown;  // empty: nothing happens
    } cases[] = {
        {"/data/table.csv", table},    {"/data/TABLE.CSV", ""},
        {"/data/prog.out", program},   {"/data/PROG.OUT", ""},
        {"/data/both.csv.out", table}, {"/data/notes.outline", program},
        {"/data/plant.cfg", ""},       {"/data/csv", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedScriptedDialogs dialogs;
        host.sent.clear();
        _LoadData(c.name);
        EXPECT_TRUE(host.sent.isEmpty());
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(dialogs->messages.empty());
            continue;
        }
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, c.shown);
        EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
        EXPECT_EQ(dialogs->messages[0].buttons, platform::Buttons::OK);
    }
}

// A window that cannot be built is reported to the user; the export still answers true.
TEST_F(PluginEntryPoints, ShowChildReportsAWindowThatCannotBeBuilt) {
    _KillChild();
    QStringList errors;
    const platform::ErrorReporter previous =
        platform::setErrorReporter([&](const QString& m) { errors << m; });
    plugin::setDeliverableProfile("/nonexistent/profile.yaml");
    EXPECT_TRUE(_ShowChild(&host, "DP5-CEDARB", "V2.10"));
    platform::setErrorReporter(previous);
    EXPECT_EQ(plugin::childForm(), nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("/nonexistent/profile.yaml")) << errors[0].toStdString();
}

TEST_F(PluginEntryPoints, PrintPagePrintsTheWindow) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    QPrinter& printer = platform::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    _PrintPage();
    printer.setOutputFileName(QString());
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST_F(PluginEntryPoints, KillChildDestroysTheWindow) {
    _KillChild();
    EXPECT_EQ(plugin::childForm(), nullptr);
    _ReceiveData("0*late");  // a line after the window is gone goes nowhere
    _KillChild();
    EXPECT_EQ(plugin::childForm(), nullptr);
}

}  // namespace
