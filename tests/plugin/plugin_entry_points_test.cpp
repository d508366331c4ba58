// The exported entry points as the host calls them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "plugin/series/entry_points.h"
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

// The writer is chosen by the active page: the linearization file on page 9, the log on
// page 10, the configuration file on every other page. A writer that cannot write its file
// fails with an error for the host to report (the host then keeps the old file), and nothing
// is written through the handle.
TEST_F(PluginEntryPoints, SaveChoosesTheWriterByThePageAndFailsOpenly) {
    _ReceiveData("185*CB5");
    _ReceiveData("186*B1.00");
    child().Memo2->setText("12:00 1500");
    const QByteArray config = "Quarnel CB5 B1.00 Configuration\r\n\r\nDATA START\r\n23,,CB5,B1.00,,,,,\r\n";
    const struct {
        int page;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {9, "",
         "Register 257 holds \"12a\", which a linearization file cannot keep as a table value. Nothing was "
         "saved."},
        {10, "12:00 1500", ""},
        {0, config, ""},
        {1, config, ""},
        {12, config, ""},
        {13, config, ""},
        {15, config, ""},
    };
    // The table page shows a point a linearization file cannot keep; the file writes the page.
    child().StringGrid3->setCell(1, 0, "12a");
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        child().PageControl1->setActivePageIndex(c.page);
        QFile file(dir.filePath("save.cfg"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QString error;
        try {
            _Save(file.handle());
        } catch (const platform::Error& e) {
            error = e.text();
        }
        file.close();
        EXPECT_EQ(error, c.error);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
    }
}

// Linearization tables (".csv") and compiled macro files (".out") by a case-sensitive search
// of the name; a reader that cannot take its file says so. Other names are ignored.
TEST_F(PluginEntryPoints, LoadDataChoosesTheReaderByTheName) {
    const QString table = "was not loaded: it cannot be read";
    const QString program = "was not loaded: this meter has no custom programming option.";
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
        EXPECT_TRUE(dialogs->messages[0].text.startsWith(QStringLiteral("The file \"%1\" ").arg(c.name)))
            << dialogs->messages[0].text.toStdString();
        EXPECT_TRUE(dialogs->messages[0].text.contains(c.shown)) << dialogs->messages[0].text.toStdString();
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

// A print that cannot start (a PDF into a folder that does not exist, no printer at all)
// says so in a message box; nothing is written.
TEST_F(PluginEntryPoints, PrintThatCannotStartSaysSo) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("missing/page.pdf");
    QPrinter& printer = platform::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const struct {
        QString file;
        QString message;
    } cases[] = {
        {pdf,
         "The page was not printed: the file \"" + QDir::toNativeSeparators(pdf) + "\" cannot be written."},
        {QString(), "The page was not printed: no printer is ready. Choose one in File, Print Setup."},
    };
    for (const auto& c : cases) {
        platform::ScopedScriptedDialogs dialogs;
        printer.setOutputFileName(c.file);
        _PrintPage();
        ASSERT_EQ(dialogs->messages.size(), 1u) << qPrintable(c.file);
        EXPECT_EQ(dialogs->messages[0].text, c.message);
    }
    printer.setOutputFileName(QString());
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

// A print that could not start leaves the printer ready: the settings Print Setup makes
// next take hold (the file the page goes to, the copies) and the next print writes its PDF.
TEST_F(PluginEntryPoints, PrintAfterAFailedPrintWorks) {
    QTemporaryDir dir;
    QPrinter& printer = platform::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString failing[] = {QString(), dir.filePath("missing/page.pdf")};
    int n = 0;
    for (const QString& failed : failing) {
        SCOPED_TRACE(failed.toStdString());
        platform::ScopedScriptedDialogs dialogs;
        printer.setOutputFileName(failed);
        _PrintPage();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        // As Print Setup does: a file to print to, and a number of copies.
        const QString pdf = dir.filePath(QStringLiteral("page%1.pdf").arg(++n));
        printer.setOutputFileName(pdf);
        printer.setCopyCount(2);
        EXPECT_EQ(printer.outputFileName(), pdf);
        EXPECT_EQ(printer.copyCount(), 2);
        _PrintPage();
        EXPECT_TRUE(dialogs->messages.size() == 1u) << qPrintable(dialogs->messages.back().text);
        EXPECT_GT(QFileInfo(pdf).size(), 1000);
    }
    printer.setCopyCount(1);
    printer.setOutputFileName(QString());
}

TEST_F(PluginEntryPoints, KillChildDestroysTheWindow) {
    _KillChild();
    EXPECT_EQ(plugin::childForm(), nullptr);
    _ReceiveData("0*late");  // a line after the window is gone goes nowhere
    _KillChild();
    EXPECT_EQ(plugin::childForm(), nullptr);
}

}  // namespace
