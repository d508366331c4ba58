// CedarB end to end: the real program window uploads the simulated meter, and the pages of
// the meter clock, data logging, linearization tables and custom programming show the
// meter's values; the meter's macro program is read after its entry table.
#include <gtest/gtest.h>

#include <functional>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

// The program window on settings that map the simulator's model to the build tree's CedarB
// module, uploaded with its macro program.
class PluginDispatchClockLog : public plugintest::EndToEndTest {};

// Uploads the whole simulated meter through the real program window, then checks the traffic, the
// macro program and what each page shows, one row per control. The rows build deferred getters so
// every check runs after the upload and reports its own label on failure. The second test asks for
// a log dump and waits until the simulator's lines reach the memo.
TEST_F(PluginDispatchClockLog, ThePagesShowTheMetersClockLogTablesAndMacros) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);

    // After the entry table, the program the table describes and the second macro area are
    // read, once; nothing is written.
    EXPECT_EQ(testsupport::windowCommands(sim.commands()),
              (QList<QByteArray>{"SR153*", "SR154*"} + initialRead() + programReads()));
    // Image cells sit 32 above the meter's register numbers, so register 2146 is cell 2178 and the
    // last second-area word 6144 is cell 6176; a filled cell 6176 shows the upload ran to the
    // area's end.
    EXPECT_EQ(c->MacroLength, kProgramLength);
    EXPECT_EQ(c->imageCell(2146 + 32), sim.registerValue(2146));
    EXPECT_EQ(c->imageCell(6144 + 32), "4660");
    EXPECT_TRUE(c->DataLoaded);

    // Each factory returns a closure rather than a value, so a row reads its control only when the
    // loop below calls it, after all rows are built.
    const auto caption = [](platform::Label* l) { return [l] { return l->Caption(); }; };
    const auto text = [](platform::ComboBox* b) { return [b] { return b->Text(); }; };
    // Enabled state is turned into text so every row compares a QString against its expected
    // value.
    const auto enabled = [](platform::Control* w) {
        return [w] { return w->Enabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"); };
    };
    // Captures by copy, so the grid pointer, column and row outlive this factory call.
    const auto point = [](platform::StringGrid* g, int col, int row) {
        return [=] { return g->Cell(col, row); };
    };
    const struct {
        const char* what;
        std::function<QString()> shown;
        QString expected;
    } rows[] = {
        {"meter time (213-215)", caption(c->Label272), "09:15:30"},
        {"meter date (217-219)", caption(c->Label275), "Wednesday, 28 Feb 2024"},
        {"log memory (223 = 8)", caption(c->Label366), "32kB"},
        {"table 2 grid (32 kB)", enabled(c->StringGrid4), "enabled"},
        {"table 4 grid (32 kB)", enabled(c->StringGrid6), "enabled"},
        {"Log No. 1 (723)", text(c->ComboBox56), "Primary Display"},
        {"Log No. 2 (724)", text(c->ComboBox57), "Channel 1"},
        {"Log No. 3 (725)", text(c->ComboBox58), "Totalisator 1"},
        {"Log No. 4 (726)", text(c->ComboBox59), "Register: 100"},
        {"Log No. 1 usable (137 = 120)", enabled(c->ComboBox56), "enabled"},
        {"Log No. 2 usable", enabled(c->ComboBox57), "enabled"},
        {"Log No. 3 with a time stamp", enabled(c->ComboBox58), "disabled"},
        {"Log No. 4 with a time stamp", enabled(c->ComboBox59), "disabled"},
        {"table 1 x, point 0 (257)", point(c->StringGrid3, 1, 0), "0"},
        {"table 1 x, point 31 (288)", point(c->StringGrid3, 1, 31), "31000"},
        {"table 1 y, point 1 (290)", point(c->StringGrid3, 2, 1), "2000"},
        {"table 1 y, point 31 (320)", point(c->StringGrid3, 2, 31), "38750"},
        {"table 2 x, point 0 (321)", point(c->StringGrid4, 1, 0), "-10.5"},
        {"table 2 y, point 3 (356)", point(c->StringGrid4, 2, 3), "375.25"},
        {"table 2 x, point 5 (unset)", point(c->StringGrid4, 1, 5), "0"},
        {"table 3 y, point 1 (418)", point(c->StringGrid5, 2, 1), "-50"},
        {"table 4 x, point 1 (450)", point(c->StringGrid6, 1, 1), "200"},
        {"table 4 y, point 1 (482)", point(c->StringGrid6, 2, 1), "4"},
        {"table 1 date (711)", caption(c->Label248), "2401"},
        {"table 2 date (712)", caption(c->Label354), "2352"},
        {"table 3 date (713)", caption(c->Label457), "1907"},
        {"table 4 date (714)", caption(c->Label560), "2210"},
        {"table 1 serial (715)", caption(c->Label250), "17"},
        {"table 2 serial (716)", caption(c->Label355), "1024"},
        {"table 3 serial (717)", caption(c->Label458), "3"},
        {"table 4 serial (718)", caption(c->Label561), "65535"},
        {"Customer ID Macro (2051)", caption(c->Label445), "No"},
        {"Main Macro (2054)", caption(c->Label450), "Yes"},
        {"Edit Macro (2057)", caption(c->Label451), "No"},
        {"Edit Down Macro (2060)", caption(c->Label453), "No"},
        {"View Mode Macro (2063)", caption(c->Label454), "No"},
        {"F1 Macro (2102)", caption(c->Label463), "Yes"},
        {"F2 Macro (2105)", caption(c->Label464), "No"},
        {"F3 Macro (2108)", caption(c->Label466), "No"},
        {"Reset Macro (2111)", caption(c->Label467), "Yes"},
        {"Macro running in Meter", caption(c->Label472), "Yes"},
    };
    // The row's label travels with each failure, naming the register behind a wrong value.
    for (const auto& r : rows) EXPECT_EQ(r.shown(), r.expected) << r.what;
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

TEST_F(PluginDispatchClockLog, TheLogDumpFillsTheLogMemo) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);
    // Clearing earlier traffic makes the command check below see only what the dump request sent.
    sim.clearTraffic();
    // The command goes without its terminator, yet the simulator receives "SR727*", so the window
    // adds the '*' itself.
    ASSERT_TRUE(c->SendCommand(QStringLiteral("SR727")));
    // Waits for at least four memo lines and an emptied send queue; the test fails if this never
    // happens within the limit.
    ASSERT_TRUE(metersim::MeterSim::waitUntil(
        [&] { return c->Memo2->Lines().size() >= 4 && frame->SendQueueCount() == 0; }, 10000));
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), QList<QByteArray>({"SR727*"}));
    QStringList expected = sim.logLines();
    expected << "End Of Log Data";
    EXPECT_EQ(c->Memo2->Lines(), expected);
    // Pins the simulator's log at three lines plus the end marker, so the memo comparison cannot
    // pass on a short log.
    EXPECT_EQ(expected.size(), 4);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
