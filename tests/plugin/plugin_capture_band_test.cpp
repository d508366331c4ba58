// The Result's auto zero capture band end to end, in the real program window on the
// deliverable's simulated meter. In series H an input shown as a clock, a time or in octal
// has no capture band: its "Enabled" box shows it off, whatever the meter holds, and the
// user cannot tick it there (a band written then would never be shown). Once the input's
// format has a band, the box shows the meter's band again and writes what the user ticks.
// Series L, on the same meter, shows the band whatever the format.
#include <gtest/gtest.h>

#include "end_to_end_fixture.h"

namespace {

using plugintest::sourcePath;

struct CaptureBandRow {
    const char* name;
    const char* map;
    bool formatDecides;  // series H: a clock, time or octal format has no capture band
};

void PrintTo(const CaptureBandRow& r, std::ostream* os) {
    *os << r.name;
}

const CaptureBandRow kRows[] = {
    {"Hazel", "tests/support/maps/hazel.map", true},
    {"HazelA", "tests/support/maps/hazela.map", true},
    {"Larch", "tests/support/maps/larch.map", false},
    {"LarchA", "tests/support/maps/larcha.map", false},
};

// The Result's display format items (register 225).
constexpr int NoDecimalPoint = 0;
constexpr int DaysHoursMins = 10;  // the map's 225 = 231
constexpr int Octal = 11;

class PluginCaptureBand : public plugintest::EndToEndTest,
                          public ::testing::WithParamInterface<CaptureBandRow> {
  protected:
    PluginCaptureBand() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(GetParam().map));
    }

    // Waits until the host's queue has stayed empty for a moment: every read-back answered.
    bool settle() {
        if (!waitFor([&] { return frame->SendQueueCount() == 0; }, 30000)) return false;
        metersim::MeterSim::pump(50);
        return waitFor([&] { return frame->SendQueueCount() == 0; }, 30000);
    }

    // The writes the meter received since the traffic was last cleared.

    // The user picks a Result format; the window writes it and reads the Result's values again.
    void chooseFormat(int item) {
        sim.clearTraffic();
        child()->ComboBox28->userSelect(item);
        ASSERT_TRUE(settle());
        ASSERT_EQ(child()->ComboBox28->ItemIndex(), item);
        for (const QByteArray& w : writes()) EXPECT_TRUE(w.startsWith("SW225,")) << w.constData();
    }

    // The user clicks the Result's "Enabled" box; it writes the register and reads it back.
    void clickEnabled(const QByteArray& written) {
        sim.clearTraffic();
        child()->CheckBox5->Click();
        ASSERT_TRUE(settle());
        EXPECT_EQ(writes(), QList<QByteArray>({"SW734," + written + "*"}));
        EXPECT_EQ(sim.registerValue(734), QString::fromLatin1(written));
    }

    // What the Result's auto zero shows: the box, its usability and the band's value.
    void expectShown(bool ticked, bool usable, const char* band) {
        plugin::TChild* c = child();
        EXPECT_EQ(c->CheckBox5->Checked(), ticked);
        EXPECT_EQ(c->CheckBox5->EnabledToForm(), usable);
        EXPECT_EQ(c->Label136->EnabledToForm(), usable);
        EXPECT_EQ(c->Label136->Caption(), QLatin1String(band));
        EXPECT_EQ(c->Label554->Caption(), QLatin1String(band));
    }
};

TEST_P(PluginCaptureBand, AnInputWithoutACaptureBandCannotBeGivenOneAndShowsTheMetersBandAgainWithOne) {
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_NE(child(), nullptr);
    ASSERT_TRUE(waitFor([&] { return child()->DataLoaded; }, 120000));
    ASSERT_TRUE(settle());
    plugin::TChild* c = child();
    for (platform::Container* p = c->CheckBox5->Parent(); p; p = p->Parent())
        if (auto* sheet = dynamic_cast<platform::TabSheet*>(p))
            c->PageControl1->userSelect(sheet->PageIndex());
    ASSERT_TRUE(settle());
    const bool h = GetParam().formatDecides;

    // The map's inputs: channel 3 shows "Hrs : Mins : Secs", channel 4 a "12 Hour Clock" with
    // the trailing character "C" (the meter's 0 carries none, so the band cannot be read);
    // channels 1 and 2 show numbers.
    const struct {
        platform::CheckBox* enabled;
        bool usable;
    } inputs[] = {{c->CheckBox90, true}, {c->CheckBox91, true}, {c->CheckBox92, !h}, {c->CheckBox209, !h}};
    for (const auto& in : inputs) {
        EXPECT_EQ(in.enabled->EnabledToForm(), in.usable) << qPrintable(in.enabled->Name());
        if (!in.usable) {
            EXPECT_FALSE(in.enabled->Checked()) << qPrintable(in.enabled->Name());
        }
    }

    // The map's Result: "Days : Hrs : Mins", a capture band of 5.
    ASSERT_EQ(c->ComboBox28->ItemIndex(), DaysHoursMins);
    if (h) {
        {
            SCOPED_TRACE("a clock format: no band, and none to set");
            expectShown(false, false, "OFF");
        }
    } else {
        SCOPED_TRACE("the band whatever the format");
        expectShown(true, true, "5");
    }

    {
        SCOPED_TRACE("\"No decimal point\": the meter's band is shown");
        ASSERT_NO_FATAL_FAILURE(chooseFormat(NoDecimalPoint));
        expectShown(true, true, "5");
        EXPECT_EQ(sim.registerValue(734), "5");
    }
    {
        SCOPED_TRACE("cleared: auto zero off");
        ASSERT_NO_FATAL_FAILURE(clickEnabled("0"));
        expectShown(false, true, "OFF");
    }
    {
        SCOPED_TRACE("ticked: auto zero on");
        ASSERT_NO_FATAL_FAILURE(clickEnabled("10"));
        expectShown(true, true, "10");
    }
    {
        SCOPED_TRACE("\"Octal\"");
        ASSERT_NO_FATAL_FAILURE(chooseFormat(Octal));
        if (h)
            expectShown(false, false, "OFF");
        else
            expectShown(true, true, "10");
        // The meter keeps its band: a reply never writes.
        EXPECT_EQ(sim.registerValue(734), "10");
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginCaptureBand, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CaptureBandRow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
