// The input pages end to end: the real program window with the CedarB module reads the
// simulated meter; then, page by page, a user's choice, click or typed character goes over
// the wire as the exact write and reads, and the control shows the meter's read-back.
#include <gtest/gtest.h>

#include <QTabBar>
#include <functional>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;

// The rows below run in order on one window, so each row starts from the meter state the earlier
// rows left behind. SetUp fixes those starting registers, showPage switches tabs, and received()
// hides the polling traffic.
class PluginInputPages : public plugintest::EndToEndTest {
  protected:
    // The base SetUp runs first, and the registers are set after it but before uploadAll reads
    // them. The rows' expected writes follow from these values. For example, 199 starts at "005":
    // the format row writes "004", and the rounding row after it writes "104", keeping the format
    // just written.
    void SetUp() override {
        EndToEndTest::SetUp();
        // Formats and codes the rows start from (the map's own values stay for other tests).
        sim.setRegister(199, "005");
        sim.setRegister(204, "104");
        sim.setRegister(206, "0");
        sim.setRegister(226, "0");
        // 734 starts at "5": the auto zero row writes "0", then the manual capture row writes
        // "255".
        sim.setRegister(734, "5");
        // 803 starts at "2": the period row writes "4", and the Roll Over row then writes "20".
        // The test's last checks expect that "20" in the meter.
        sim.setRegister(803, "2");
    }

    // A user's click on a page's tab.
    void showPage(int index) {
        // ASSERT_NE inside a void helper only returns from the helper, so callers wrap showPage in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        QTabBar* tabs = childWindow()->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        // The index is the tab's position. Page 12 is Output && Scaling, the clock's page.
        tabs->setCurrentIndex(index);
        // The short pump lets the page change run its handlers and start the reads it sends.
        metersim::MeterSim::pump(20);
    }

    // The commands the meter received, without the status reads of the live-value polling
    // and the clock's read of its seconds, which the Output && Scaling page (the clock's
    // page) repeats every 500 ms, however long a step takes on a busy machine.
    QList<QByteArray> received() const {
        QList<QByteArray> out;
        // A read of 163, 151, 152, 148 or 213 is dropped wherever it appears. So no row can expect
        // one of them, and a handler that sent one would go unseen.
        for (const QByteArray& c : testsupport::windowCommands(sim.commands()))
            if (c != "SR163*" && c != "SR151*" && c != "SR152*" && c != "SR148*" && c != "SR213*") out << c;
        return out;
    }

    // These are the ten reads, SR6 to SR11 and SR34 to SR37, that end every format or
    // trailing-character row.
    static QList<QByteArray> scaledTail() { return reads(6, 11) + reads(34, 37); }
};

TEST_F(PluginInputPages, UserChangesAreWrittenAndTheReadBackShown) {
    // uploadAll reads the whole meter into the window. If it fails fatally, the rows would start
    // from unknown values, so the test stops.
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    plugin::TChild* c = child();
    ASSERT_NE(c, nullptr);

    // Each row names a tab, a label for failure messages, and the user's act. It also gives the
    // exact filtered commands expected, and a control found by name with the property that must
    // show the given string.
    const struct {
        int page;
        const char* action;
        std::function<void()> act;
        QList<QByteArray> commands;
        const char* control;
        Shown what;
        const char* shows;
    } rows[] = {
        // Display Settings
        {1,
         "Annunciators OFF",
         [&] { c->ComboBox79->userSelect(2); },
         {"SW130,210*", "SR130*"},
         "ComboBox79",
         Shown::Text,
         "Annunciators OFF"},
        {1,
         "Fast Display Mode",
         [&] { c->ComboBox91->userSelect(2); },
         {"SW130,220*", "SR130*"},
         "Label541",
         Shown::Caption,
         "220"},
        {1, "format X . XXX", [&] { c->ComboBox5->userSelect(3); },
         QList<QByteArray>{"SW199,004*", "SR199*", "SR763*"} + scaledTail(), "Label663", Shown::Caption,
         "004"},
        {1,
         "rounding 2 x",
         [&] { c->ComboBox8->userSelect(1); },
         {"SW199,104*", "SR199*", "SR0*"},
         "ComboBox8",
         Shown::Text,
         "2 x"},
        {1, "character C",
         [&] {
             // SelectAll before typing replaces whatever text the edit held. Only the focus move
             // to ComboBox5 leaves the edit and makes it write. The write carries 67, the code of
             // 'C'.
             c->Edit3->SetFocus();
             c->Edit3->SelectAll();
             c->Edit3->typeText("C");
             c->ComboBox5->SetFocus();
         },
         QList<QByteArray>{"SW206,67*", "SR206*", "SR763*"} + scaledTail(), "Label679", Shown::Caption, "C"},
        // Result
        {2,
         "Square root",
         [&] { c->ComboBox30->userSelect(1); },
         {"SW136,103*", "SR136*"},
         "Label703",
         Shown::Caption,
         "103"},
        {2,
         "math Ch 1 - Ch 2",
         [&] { c->ComboBox27->userSelect(4); },
         {"SW136,104*", "SR136*"},
         "ComboBox27",
         Shown::Text,
         "Ch 1 - Ch 2"},
        {2,
         "auto zero off",
         [&] { c->CheckBox5->Click(); },
         {"SW734,0*", "SR734*"},
         "Label136",
         Shown::Caption,
         "OFF"},
        {2,
         "manual capture",
         [&] { c->CheckBox222->Click(); },
         {"SW734,255*", "SR734*"},
         "CheckBox5",
         Shown::Checked,
         "1"},
        {2, "character C",
         [&] {
             // The result's character is written the same way, but its re-read also covers the
             // result's auto zero registers (734, 739, 766, 744) before the common tail.
             c->Edit6->SetFocus();
             c->Edit6->SelectAll();
             c->Edit6->typeText("C");
             c->ComboBox28->SetFocus();
         },
         QList<QByteArray>{"SW226,67*", "SR226*", "SR27*", "SR734*", "SR739*", "SR766*", "SR744*"} +
             scaledTail(),
         "Label665", Shown::Caption, "C"},
        // Channel 1
        {3,
         "Counter",
         [&] { c->ComboBox11->userSelect(6); },
         {"SW131,060*", "SR131*"},
         "GroupBox11",
         Shown::Caption,
         "Counter"},
        {3,
         "Counter with Debounce",
         [&] { c->RadioButton13->Click(); },
         {"SW131,062*", "SR131*"},
         "RadioButton13",
         Shown::Checked,
         "1"},
        {3,
         "Linearization Table 2",
         [&] { c->ComboBox14->userSelect(4); },
         {"SW132,020*", "SR132*"},
         "CheckBox138",
         Shown::Checked,
         "1"},
        // Output && Scaling
        {12,
         "50 Hz rejection",
         [&] { c->ComboBox1->userSelect(1); },
         {"SW131,162*", "SR131*"},
         "Label681",
         Shown::Caption,
         "162"},
        {12,
         "10mS",
         [&] { c->ComboBox55->userSelect(1); },
         {"SW131,362*", "SR131*"},
         "ComboBox55",
         Shown::Text,
         "10mS"},
        // Channel 2
        {4,
         "Period",
         [&] { c->ComboBox21->userSelect(5); },
         {"SW133,346*", "SR133*"},
         "RadioButton21",
         Shown::Caption,
         "9.9999 S"},
        {4,
         "99.999 mS",
         [&] { c->RadioButton22->Click(); },
         {"SW133,356*", "SR133*"},
         "RadioButton22",
         Shown::Checked,
         "1"},
        {4,
         "Linearization Table 2",
         [&] { c->ComboBox24->userSelect(2); },
         {"SW133,352*", "SR133*"},
         "CheckBox144",
         Shown::Checked,
         "1"},
        // Channel 3
        {5,
         "Smart Input Module",
         [&] { c->ComboBox15->userSelect(5); },
         {"SW134,073*", "SR134*"},
         "GroupBox20",
         Shown::Caption,
         "Smart Input Module"},
        {5,
         "Square root",
         [&] { c->ComboBox18->userSelect(1); },
         {"SW134,173*", "SR134*"},
         "Label693",
         Shown::Caption,
         "173"},
        {5, "character left empty",
         [&] {
             // Delete on the selected text empties the edit. Leaving it writes "0", and Label671
             // then shows "OFF".
             c->Edit4->SetFocus();
             c->Edit4->SelectAll();
             c->Edit4->typeKey(platform::Key::Delete, 0);
             c->ComboBox16->SetFocus();
         },
         QList<QByteArray>{"SW209,0*", "SR209*", "SR104*", "SR737*", "SR742*", "SR769*", "SR747*"} +
             scaledTail(),
         "Label671", Shown::Caption, "OFF"},
        // Channel 4
        {6,
         "Output Register 3",
         [&] { c->RadioButton43->Click(); },
         {"SW135,152*", "SR135*"},
         "RadioButton43",
         Shown::Checked,
         "1"},
        {6,
         "Linearization Table 4",
         [&] { c->ComboBox26->userSelect(3); },
         {"SW135,352*", "SR135*"},
         "CheckBox157",
         Shown::Checked,
         "1"},
        // Totalisators
        {8,
         "period 1 Hour",
         [&] { c->ComboBox95->userSelect(4); },
         {"SW803,4*", "SR803*"},
         "ComboBox95",
         Shown::Item,
         "4"},
        {8,
         "Roll Over",
         [&] { c->CheckBox220->Click(); },
         {"SW803,20*", "SR803*"},
         "CheckBox220",
         Shown::Checked,
         "1"},
        {8, "totaliser 1 format X . XX", [&] { c->ComboBox4->userSelect(2); },
         QList<QByteArray>{"SW204,105*", "SR204*", "SR761*", "SR763*"} + scaledTail(), "ComboBox4",
         Shown::Item, "2"},
        // Linearization
        {9,
         "Apply 125 point Table to the Result",
         [&] { c->CheckBox142->Click(); },
         {"SW136,054*", "SR136*"},
         "ComboBox30",
         Shown::Text,
         "Linearization Tables Combined"},
        {9,
         "the 125 point table off again",
         [&] { c->CheckBox142->Click(); },
         {"SW136,004*", "SR136*"},
         "ComboBox30",
         Shown::Text,
         "No processing"},
    };
    for (const auto& r : rows) {
        // A missing tab bar ends the test here rather than letting the row act on the wrong page.
        ASSERT_NO_FATAL_FAILURE(showPage(r.page));
        // What showing the page read (the meter clock's page reads the clock) is answered
        // before the user acts; a loaded machine may still be sending it.
        EXPECT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 10000));
        metersim::MeterSim::pump(100);
        // After this, received() holds only what the row's act sent and what its read-back caused.
        sim.clearTraffic();
        r.act();
        // The wait ends once at least this many filtered commands have arrived and nothing is
        // queued, or after ten seconds.
        const int expected = int(r.commands.size());
        EXPECT_TRUE(
            waitFor([&] { return received().size() >= expected && frame->SendQueueCount() == 0; }, 10000))
            << r.action;
        // A further pump lets any extra command arrive. The exact comparison below then fails on
        // surplus traffic as well as on missing traffic.
        metersim::MeterSim::pump(100);
        EXPECT_EQ(received(), r.commands) << r.action;
        // The control is looked up by its name, and the property named by the row is read as text.
        // For a checked box that text is "1".
        EXPECT_EQ(plugintest::readControl(c->FindComponent(r.control), r.what), r.shows) << r.action;
    }
    // The two linearization rows wrote "054" and then "004". The meter itself, not just the
    // window, must hold the last one.
    EXPECT_EQ(sim.registerValue(136), "004");
    EXPECT_EQ(sim.registerValue(803), "20");
    // Errors gathered over every row must be empty, even when each row's own checks passed.
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
