// Maple end to end: the real program window, run on the build tree's settings, loads the Maple
// module for its simulated meter. The live bar follows the polled primary display, the band
// preview shows the setpoints on the bar's source in the meter's colours, and each bargraph
// setting writes its exact commands and shows the meter's read-back. On all four series M
// windows, the bar's nominal point is written as the bar nearest the value typed.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "end_to_end_fixture.h"
#include "platform/application.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;
using plugintest::sourcePath;
using plugintest::Step;

const QColor Black(0, 0, 0), Lime(0, 255, 0), Red(255, 0, 0), Orange(255, 128, 64);

class PluginMapleEndToEnd : public plugintest::EndToEndTest {
  protected:
    PluginMapleEndToEnd() {
        settings = Settings::BuildTree;
        mapFile = sourcePath("tests/support/maps/maple.map");
    }

    // Connects, uploads and waits until every read (and the nominal point's reads again) is
    // answered.
    void upload() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_TRUE(frame->LoadedPackage.endsWith("/libMaple.so")) << qPrintable(frame->LoadedPackage);
        ASSERT_NE(child(), nullptr);
        const int commands = 2 + int(child()->initialReadCommands().size());
        ASSERT_TRUE(
            waitFor([&] { return sim.replyCount() >= commands && frame->SendQueueCount() == 0; }, 90000));
        metersim::MeterSim::pump(200);
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 10000));
        ASSERT_TRUE(child()->DataLoaded);
    }

    void showPage(int index) {
        child()->PageControl1->userSelect(index);
        metersim::MeterSim::pump(20);
    }

    // The cells of a saved configuration file by register.
    static QMap<int, QByteArray> savedCells(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        QMap<int, QByteArray> cells;
        bool data = false;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QByteArray l = line.trimmed();
            if (!data) {
                data = l == "DATA START";
                continue;
            }
            const QList<QByteArray> fields = l.split(',');
            for (int column = 0; column + 1 < fields.size(); ++column)
                cells[fields[0].toInt() * 8 + column - 32] = fields[column + 1];
        }
        return cells;
    }

    // The user types into the editor over a label and moves on.
    static void typeInto(plugin::TChild& c, platform::Label* label, const QString& text) {
        label->DblClick();
        ASSERT_TRUE(c.Edit7->Visible());
        c.Edit7->setText(text);
        c.SelectNext();
    }
};

TEST_F(PluginMapleEndToEnd, TheBarFollowsTheLiveValueAndTheBandsShowTheSetpointsInTheMetersColours) {
    ASSERT_NO_FATAL_FAILURE(upload());
    plugin::TChild* c = child();
    EXPECT_EQ(childWindow()->windowTitle(), "M5-SIM  1.00");
    EXPECT_EQ(c->BarCount, 100);
    // The range ends beside the bar.
    EXPECT_EQ(c->Bar.Label485->Caption(), "0");
    EXPECT_EQ(c->Bar.Label482->Caption(), "200");
    EXPECT_EQ(c->Bar.ProgressBar1->Max(), 200);

    // The user ticks "Display": the polled primary display (120) moves the bar.
    sim.clearTraffic();
    c->CheckBox7->Click();
    ASSERT_TRUE(waitFor([&] { return c->Bar.ProgressBar1->Position() == 120; }, 5000));
    EXPECT_EQ(c->Label107->Caption(), "120");
    sim.setRegister(2, "75");
    ASSERT_TRUE(waitFor([&] { return c->Bar.ProgressBar1->Position() == 75; }, 5000));

    // The Display Settings page: setpoints 5 (12), 2 (50) and 1 (150) follow the primary
    // display and lie on the bar; setpoint 3 follows the result.
    showPage(1);
    EXPECT_EQ(c->BandCount, 4);
    const char* boundaries[] = {"12", "50", "150"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(c->Bar.Boundaries[size_t(k)]->Visible()) << k;
        EXPECT_EQ(c->Bar.Boundaries[size_t(k)]->Caption(), boundaries[k]) << k;
    }
    EXPECT_FALSE(c->Bar.Boundaries[3]->Visible());
    EXPECT_FALSE(c->Bar.Bands[4]->Visible());
    EXPECT_EQ(c->Bar.Bands[0]->Height(), 26);
    // Colour word 27: orange, red, lime, then black.
    const QColor colours[] = {Orange, Red, Lime, Black};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(c->Bar.Bands[size_t(k)]->Color(), colours[k]) << k;

    // The user clicks the red band: it turns lime with the meter's read-back.
    sim.clearTraffic();
    c->Bar.Bands[1]->Click();
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 2 && frame->SendQueueCount() == 0; }, 5000));
    metersim::MeterSim::pump(100);
    // The poll's reads may still come between on a slow machine: the colour's own commands
    // are the write and its read-back.
    QList<QByteArray> colourCommands;
    for (const QByteArray& cmd : testsupport::windowCommands(sim.commands()))
        if (cmd.startsWith("SW") || cmd == "SR101*") colourCommands << cmd;
    EXPECT_EQ(colourCommands, QList<QByteArray>({"SW101,23*", "SR101*"}));
    EXPECT_EQ(sim.registerValue(101), "23");
    EXPECT_EQ(c->Bar.Bands[1]->Color(), Lime);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

TEST_F(PluginMapleEndToEnd, EachBargraphSettingWritesItsExactCommandsAndShowsTheReadBack) {
    ASSERT_NO_FATAL_FAILURE(upload());
    showPage(1);
    const Step steps[] = {
        {"the scale \"20 bar/Decade Log\"",
         [](plugin::TChild& c) { c.Bar.ComboBox95->userSelect(3); },
         {"SW139,004*", "SR139*"},
         {{"ComboBox95", Shown::Item, "3"},
          {"Label714", Shown::Caption, "Reference"},
          {"Label718", Shown::Visible, "0"}}},
        {"\"Bar Shows\" on \"Peak/Valley\"",
         [](plugin::TChild& c) { c.Bar.RadioGroup12->userSelect(1); },
         {"SW139,044*", "SR139*"},
         {{"RadioGroup12", Shown::Item, "1"}, {"RadioGroup11", Shown::Item, "1"}}},
        {"\"Tick Marks\" off, the bar showing the signal",
         [](plugin::TChild& c) {
             c.Bar.RadioGroup12->userSelect(0);
             c.Bar.RadioGroup11->userSelect(0);
         },
         {"SW139,004*", "SR139*", "SW139,074*", "SR139*"},
         {{"RadioGroup12", Shown::Item, "0"}, {"RadioGroup11", Shown::Item, "0"}}},
        {"the scale \"Linear\"",
         [](plugin::TChild& c) { c.Bar.ComboBox95->userSelect(0); },
         {"SW139,070*", "SR139*"},
         {{"ComboBox95", Shown::Item, "0"},
          {"Label714", Shown::Caption, "Min"},
          {"Label718", Shown::Visible, "1"}}},
        {"the bar minimum 20",
         [](plugin::TChild& c) { typeInto(c, c.Bar.Label717, "20"); },
         {"SW99,20*", "SR99*", "SR220*"},
         {{"Label717", Shown::Caption, "20"},
          {"Label485", Shown::Caption, "20"},
          {"Label719", Shown::Caption, "110"}}},  // 20 + 180 x 50 / 100
        {"the bar maximum 380",
         [](plugin::TChild& c) { typeInto(c, c.Bar.Label718, "380"); },
         {"SW100,380*", "SR100*", "SR220*"},
         {{"Label718", Shown::Caption, "380"},
          {"Label482", Shown::Caption, "380"},
          {"Label719", Shown::Caption, "200"}}},  // 20 + 360 x 50 / 100
        {"the nominal point 65",
         [](plugin::TChild& c) { typeInto(c, c.Bar.Label719, "65"); },
         {"SW220,13*", "SR220*"},                  // (65 - 20) x 100 / 360 = 12.5, rounded up
         {{"Label719", Shown::Caption, "66.8"}}},  // 20 + 360 x 13 / 100
    };
    for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_EQ(sim.registerValue(139), "070");
    EXPECT_EQ(sim.registerValue(99), "20");
    EXPECT_EQ(sim.registerValue(100), "380");
    EXPECT_EQ(sim.registerValue(220), "13");
    EXPECT_EQ(child()->Bar.ProgressBar1->Min(), 20);
    EXPECT_EQ(child()->Bar.ProgressBar1->Max(), 380);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// With no port: a Maple configuration file opened, the bar limits and nominal point edited;
// the labels show the edits at once, "Bar Nominal" is worked out again from the image, and the
// next saved file holds them.
TEST_F(PluginMapleEndToEnd, ABarEditedInAnOpenedFileShowsAtOnceAndReachesTheSavedFile) {
    ASSERT_NO_FATAL_FAILURE(upload());
    const QString first = tmp.filePath("meter.cfg");
    const QString second = tmp.filePath("edited.cfg");
    ASSERT_NO_FATAL_FAILURE(saveFile(first));
    ASSERT_NO_FATAL_FAILURE(openFileOffline(first));
    EXPECT_EQ(child()->Bar.Label719->Caption(), "100");
    showPage(1);
    sim.clearTraffic();
    const Step steps[] = {
        {"the bar maximum 400",
         [](plugin::TChild& c) { typeInto(c, c.Bar.Label718, "400"); },
         {},
         {{"Label718", Shown::Caption, "400"},
          {"Label482", Shown::Caption, "400"},
          {"Label719", Shown::Caption, "200"}}},
        {"the bar minimum -100",
         [](plugin::TChild& c) { typeInto(c, c.Bar.Label717, "-100"); },
         {},
         {{"Label717", Shown::Caption, "-100"}, {"Label719", Shown::Caption, "150"}}},
        {"the nominal point 0",
         [](plugin::TChild& c) { typeInto(c, c.Bar.Label719, "0"); },
         {},
         {{"Label719", Shown::Caption, "0"}}},  // bar 20 of 100
        {"the scale \"Via Lin.  Table 1\"",
         [](plugin::TChild& c) { c.Bar.ComboBox95->userSelect(1); },
         {},
         {{"ComboBox95", Shown::Item, "1"}}},
    };
    for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_EQ(sim.commandCount(), 0);
    ASSERT_NO_FATAL_FAILURE(saveFile(second));
    const QMap<int, QByteArray> cells = savedCells(second);
    const struct {
        int reg;
        const char* value;
    } saved[] = {{99, "-100"}, {100, "400"}, {220, "20"}, {139, "001"}};
    for (const auto& c : saved) EXPECT_EQ(cells.value(c.reg), c.value) << c.reg;
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// "Bar Nominal" on every series M window, on a bar of 0 to 10 (a tenth a bar): the user types
// a value into the editor and presses Enter; the nearest bar number is written, and the label
// shows the meter's bar as a value: the value typed, or the nearest a bar gives. The value
// keeps its decimals whatever the label showed, and a bargraph source whose values carry a
// trailing character ("Channel 4", "C") takes none here: every digit typed counts.
struct MapleWindow {
    const char* name;
    const char* map;
};

void PrintTo(const MapleWindow& w, std::ostream* os) {
    *os << w.name;
}

const MapleWindow kMapleWindows[] = {
    {"Maple", "tests/support/maps/maple.map"},
    {"MapleA", "tests/support/maps/maplea.map"},
    {"MapleB", "tests/support/maps/mapleb.map"},
    {"MapleC", "tests/support/maps/maplec.map"},
};

class PluginMapleNominal : public plugintest::EndToEndTest,
                           public ::testing::WithParamInterface<MapleWindow> {
  protected:
    PluginMapleNominal() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(GetParam().map));
    }

    // Waits until the host's queue has stayed empty for a moment: every read-back answered.
    bool settle() {
        if (!waitFor([&] { return frame->SendQueueCount() == 0; }, 30000)) return false;
        metersim::MeterSim::pump(50);
        return waitFor([&] { return frame->SendQueueCount() == 0; }, 30000);
    }
};

TEST_P(PluginMapleNominal, TheValueTypedIsWrittenAsTheNearestBarAndShownBack) {
    sim.setRegister(100, QStringLiteral("10"));
    ASSERT_NO_FATAL_FAILURE(connect());
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    ASSERT_TRUE(waitFor([&] { return child() && child()->DataLoaded; }, 120000));
    ASSERT_TRUE(settle());
    plugin::TChild* c = child();
    c->PageControl1->userSelect(1);
    ASSERT_TRUE(settle());
    ASSERT_EQ(c->Bar.Label719->Caption(), "5");  // bar 50 of 100

    const struct {
        int barSource;  // item of "Bargraph Source" chosen first, -1 to leave it
        const char* typed;
        const char* bar;
        const char* shown;
    } rows[] = {
        {-1, "5.3", "53", "5.3"},   // a decimal the label did not show
        {-1, "7.25", "73", "7.3"},  // 72.5 bars: the half rounds up
        {-1, "12", "100", "10"},    // beyond the bar: its top
        {-1, "-1", "0", "0"},       // below it: its bottom
        {6, "6.5", "65", "6.5"},    // "Channel 4", whose values end in "C"
        {-1, "4", "40", "4"},       // its last digit typed over, as any other
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        if (r.barSource >= 0) {
            c->ComboBox92->userSelect(r.barSource);
            ASSERT_TRUE(settle());
            ASSERT_EQ(c->ComboBox92->ItemIndex(), r.barSource);
        }
        sim.clearTraffic();
        c->Bar.Label719->DblClick();
        ASSERT_TRUE(c->Edit7->Visible());
        c->Edit7->typeText(QLatin1String(r.typed));
        c->Edit7->typeKey(platform::Key::Return, '\r');
        ASSERT_TRUE(settle());
        QList<QByteArray> writes;
        for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
            if (command.startsWith("SW")) writes << command;
        EXPECT_EQ(writes, QList<QByteArray>({QByteArray("SW220,") + r.bar + "*"}));
        EXPECT_EQ(sim.registerValue(220), QLatin1String(r.bar));
        EXPECT_EQ(c->Bar.Label719->Caption(), QLatin1String(r.shown));
        EXPECT_FALSE(c->Edit7->Visible());
        EXPECT_TRUE(c->Bar.Label719->Visible());
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginMapleNominal, ::testing::ValuesIn(kMapleWindows),
                         [](const ::testing::TestParamInfo<MapleWindow>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
