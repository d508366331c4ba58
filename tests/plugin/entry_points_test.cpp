// The exported entry points as the host calls them.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/printer.h"
#include "plugin/core/entry_points.h"
#include "plugin_fixture.h"

namespace {

// Each test starts with the CedarB profile set and a child window open for model "DP5-CEDARB",
// version "V2.10", so every test begins after the window has sent its initial read.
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
    // 949 reads are expected: 24 for letters A-X, 829 for registers 1-831 less 722 and 727, and 96
    // for 2049-2144.
    EXPECT_EQ(host.sent.size(), 949);
    EXPECT_EQ(host.sent.first(), "SRA*");
}

TEST_F(PluginEntryPoints, ShowChildBeforeAnyIdentification) {
    _KillChild();
    host.sent.clear();
    // The caption is model, two spaces, version, so empty identification leaves just the two
    // spaces.
    ASSERT_TRUE(_ShowChild(&host, "", ""));
    EXPECT_EQ(child().Caption(), "  ");
}

TEST_F(PluginEntryPoints, ShowChildWithoutAWindowDoesNothing) {
    plugin::TChild* before = plugin::childForm();
    host.sent.clear();
    // A null host still returns true, but the window already open stays and no read is sent.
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
    // Each line is "index*value"; each BEL in the value is stored as LF CR, however many there are
    // and wherever they fall.
    for (const auto& c : cases) {
        _ReceiveData(c.line);
        EXPECT_EQ(child().imageCell(c.index), c.stored) << c.line;
    }
}

TEST_F(PluginEntryPoints, RefreshReadsAgainAndDownloadSendsNothingYet) {
    // The reply for index 813 completes the read and sets DataLoaded, which Refresh then clears
    // while it sends the 949 reads again.
    _ReceiveData("813*0");
    ASSERT_TRUE(child().DataLoaded);
    host.sent.clear();
    EXPECT_TRUE(_Refresh());
    EXPECT_FALSE(child().DataLoaded);
    EXPECT_EQ(host.sent.size(), 949);
    host.sent.clear();
    EXPECT_TRUE(_Download());
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginEntryPoints, PrintPagePrintsTheWindow) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    QPrinter& printer = platform::printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    _PrintPage();
    // The shared printer is pointed away from the temporary file before the directory goes.
    printer.setOutputFileName(QString());
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST_F(PluginEntryPoints, KillChildDestroysTheWindow) {
    _KillChild();
    EXPECT_EQ(plugin::childForm(), nullptr);
    _ReceiveData("0*late");  // a line after the window is gone goes nowhere
    // A second _KillChild with no window open leaves the child null.
    _KillChild();
    EXPECT_EQ(plugin::childForm(), nullptr);
}

}  // namespace
