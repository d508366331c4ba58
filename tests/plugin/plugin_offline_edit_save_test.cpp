// An offline edit reaches the saved file: with no port open the real program opens a CedarB
// configuration file, the user changes a setpoint's source, the display format of that source
// and a setpoint's activation, saves with File Save, and opens the saved file again. The file
// holds the edited values, each in the format its source now shows it in, and the window
// opened from it shows them; nothing goes to a meter.
#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "end_to_end_fixture.h"
#include "platform/application.h"

namespace {

class PluginOfflineEditSave : public plugintest::EndToEndTest {
  protected:
    // index -> value: the primary display with two decimals (199: "005"), channel 1 with
    // three (200: "004"); setpoint 1 on the primary display, value 12.50; setpoint 2 on
    // channel 1, value 0.500; setpoint 1's reset of type "Constant" into channel 1, -0.750.
    const std::map<int, QString> fileCells = {
        {38, "12.50"}, {39, "0.500"},   {147, "-0.750"}, {174, "000"}, {175, "000"},
        {185, kModel}, {186, kVersion}, {211, "255"},    {212, "253"}, {217, "253"},
        {225, "16"},   {226, "16"},     {231, "005"},    {232, "004"}, {238, "0"},
        {239, "0"},    {807, "1"},      {808, "1"},      {813, "1"},
    };

    // File Open with no port: the host loads CedarB for the file, which completes the read.
    void openFile(const QString& path) {
        const int beeps = platform::beepCount();
        dialogs->openAnswers.push_back(path);
        frame->Open1Click(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_FALSE(frame->PortOpen());
        ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 5000));
        ASSERT_NE(child(), nullptr);
    }
};

TEST_F(PluginOfflineEditSave, EditedValuesAreSavedInTheirSourcesFormatsAndOpenAgain) {
    const QString original = tmp.filePath("bench.cfg");
    {
        QFile f(original);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(plugintest::configurationFile(kModel, kVersion, QStringLiteral("Bench notes"), fileCells));
    }
    ASSERT_NO_FATAL_FAILURE(openFile(original));
    plugin::TChild* window = child();
    ASSERT_EQ(window->Label48->Caption(), "12.50");
    ASSERT_EQ(window->Label172->Caption(), "0.500");
    ASSERT_EQ(window->Label200->Caption(), "-0.750");

    // The user's edits, each with what the window shows after it.
    window->PageControl1->userSelect(7);
    window->ComboBox31->userSelect(3);  // setpoint 1's source: Channel 1 (three decimals)
    EXPECT_EQ(window->Label48->Caption(), "1.250");
    window->PageControl1->userSelect(3);
    window->ComboBox12->userSelect(2);  // channel 1's format: "X . XX"
    EXPECT_EQ(window->Label48->Caption(), "12.50");
    EXPECT_EQ(window->Label172->Caption(), "5.00");
    EXPECT_EQ(window->Label200->Caption(), "-7.50");
    window->PageControl1->userSelect(7);
    window->ComboBox49->userSelect(1);  // setpoint 1 switches "Below"
    EXPECT_EQ(window->ComboBox49->ItemIndex(), 1);

    const QString saved = tmp.filePath("bench-saved.cfg");
    dialogs->saveAnswers.push_back(saved);
    frame->Save1Click(nullptr);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));

    QByteArray bytes;
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    EXPECT_TRUE(bytes.startsWith("Quarnel " + kModel.toLatin1() + " " + kVersion.toLatin1() +
                                 " Configuration\r\nBench notes\r\nDATA START\r\n"))
        << bytes.left(120).constData();
    const std::map<int, QString> cells = plugintest::configurationCells(bytes);
    const struct {
        int index;
        const char* value;
        const char* what;
    } expected[] = {
        {38, "12.50", "setpoint 1 value, channel 1's two decimals"},
        {39, "5.00", "setpoint 2 value, channel 1's two decimals"},
        {147, "-7.50", "setpoint 1 reset constant, into channel 1"},
        {174, "100", "setpoint 1 flag text: Below"},
        {211, "253", "setpoint 1 source: Channel 1"},
        {232, "005", "channel 1 format: two decimals"},
        {231, "005", "primary display format unchanged"},
        {225, "16", "setpoint 1 control word unchanged"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.what);
        auto it = cells.find(e.index);
        ASSERT_NE(it, cells.end());
        EXPECT_EQ(it->second, QString::fromLatin1(e.value));
    }

    // Opened again, the window shows what was saved.
    ASSERT_NO_FATAL_FAILURE(openFile(saved));
    window = child();
    EXPECT_EQ(window->Label48->Caption(), "12.50");
    EXPECT_EQ(window->Label172->Caption(), "5.00");
    EXPECT_EQ(window->Label200->Caption(), "-7.50");
    EXPECT_EQ(window->ComboBox31->ItemIndex(), 3);
    EXPECT_EQ(window->ComboBox12->ItemIndex(), 2);
    EXPECT_EQ(window->ComboBox49->ItemIndex(), 1);
    EXPECT_EQ(sim.commandCount(), 0);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
