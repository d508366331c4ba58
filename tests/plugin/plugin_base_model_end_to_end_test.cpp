// The base models Cedar, Hazel and Larch end to end: the real program window, run on the
// build tree's settings, loads each deliverable's module for its simulated meter. The window
// goes live with the reply for register 781 and its pages show the meter's values; each kind
// of editor writes its exact command and shows the meter's read-back; the K factor dialog
// writes the K it works out to the label it was opened from; a configuration file saved from
// the meter opens with no port and saves again byte for byte, and downloads exactly as the
// meter's own image does; with no port, edits show at once and reach the file saved next.
// Every test runs once for each deliverable.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <ostream>

#include "end_to_end_fixture.h"
#include "host/answer_proof.h"
#include "platform/application.h"
#include "plugin/base_model/k_factor_dialog.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::Shown;
using plugintest::Shows;
using plugintest::sourcePath;
using plugintest::Step;

// One base model: its module, its simulator map (relative to the source root), the highest
// position of its brightness (or contrast) bar, whether it reads its macro program after the
// entry table (Cedar only measures it), and what the Result's capture band (register 734 =
// 5) shows: Hazel shows "OFF" for an input in a clock, time or octal format, as the maps'
// Result is.
struct BaseModel {
    const char* name;
    const char* map;
    int brightnessMax;
    bool uploadsProgram;
    const char* resultBand;
};

void PrintTo(const BaseModel& m, std::ostream* os) {
    *os << m.name;
}

const BaseModel kBaseModels[] = {
    {"Cedar", "tests/support/maps/cedar.map", 7, false, "5"},
    {"Hazel", "tests/support/maps/hazel.map", 3, true, "OFF"},
    {"Larch", "tests/support/maps/larch.map", 7, true, "5"},
};

// The maps' macro program: the entry table puts its end 96 words after register 2145.
constexpr int kProgramWords = 96;

// Cedar measures the program from the entry table: its furthest slot (start 252, 10 words)
// gives 252 / 2 + 10 - 34.
constexpr int kCedarMacroLength = 102;

// The clock a download writes, the same for every download of a test.
QDateTime fixedNow() {
    return QDateTime(QDate(2026, 3, 14), QTime(14, 25, 37));
}

class PluginBaseModelEndToEnd : public plugintest::EndToEndTest,
                                public ::testing::WithParamInterface<BaseModel> {
  protected:
    PluginBaseModelEndToEnd() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }

    QString model() const { return sim.registerValue(153); }
    QString version() const { return sim.registerValue(154); }

    // The base models' initial read: the text registers, then 1 to 799 without 722 and 727.
    static QList<QByteArray> baseInitialRead() {
        QList<QByteArray> out;
        for (char c = 'A'; c <= 'X'; ++c) out << QByteArray("SR") + c + '*';
        for (int r = 1; r <= 799; ++r)
            if (r != 722 && r != 727) out << "SR" + QByteArray::number(r) + '*';
        return out;
    }

    // Every command of an upload: the identification and the initial read; when the meter's
    // option flags (register 160) show the macro option fitted (bit 0 clear) and its macros
    // enabled (bit 4 clear), the macro entry table and, where the model uploads it, the
    // program and the second macro area. The maps' flags (16) say disabled.
    int uploadCommands() const {
        int n = 2 + int(baseInitialRead().size());
        const int flags = sim.registerValue(160).toInt();
        if ((flags & 1) || (flags & 16)) return n;
        n += 2145 - 2049 + 1;
        if (GetParam().uploadsProgram) n += kProgramWords + 1 + (6144 - 5121 + 1);
        return n;
    }

    // Connects unless connected, uploads and waits until the meter has answered every read.
    void upload() {
        if (!frame->PortOpen()) {
            ASSERT_NO_FATAL_FAILURE(connect());
        }
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NE(child(), nullptr);
        ASSERT_NO_FATAL_FAILURE(settle(uploadCommands(), 90000));
    }

    // Waits until the meter received at least `commands` commands and answered everything.
    void settle(int commands, int timeoutMs) {
        ASSERT_TRUE(
            waitFor([&] { return sim.replyCount() >= commands && frame->SendQueueCount() == 0; }, timeoutMs))
            << sim.commandCount() << " of " << commands << " commands";
        metersim::MeterSim::pump(100);
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, timeoutMs));
    }

    // A user's click on a tab of the window's pages.
    void showPage(int index) {
        child()->PageControl1->userSelect(index);
        metersim::MeterSim::pump(20);
    }

    template <class T>
    T* ctl(const char* name) const {
        T* c = control<T>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The user's Download with the Display page shown; the commands the meter received for
    // it once everything is answered.
    QList<QByteArray> download() {
        showPage(0);
        child()->Now = fixedNow;
        sim.clearTraffic();
        frame->Download(nullptr);
        EXPECT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 240000));
        metersim::MeterSim::pump(200);
        EXPECT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 60000));
        return testsupport::windowCommands(sim.commands());
    }

    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return f.readAll();
    }

    // The registers written ("SW<r>,...") among the commands, in order.
    static QList<int> writtenRegisters(const QList<QByteArray>& commands, int first, int last) {
        QList<int> out;
        for (const QByteArray& c : commands) {
            if (!c.startsWith("SW")) continue;
            bool ok = false;
            const int reg = c.mid(2, c.indexOf(',') - 2).toInt(&ok);
            if (ok && reg >= first && reg <= last) out << reg;
        }
        return out;
    }
    static QList<int> range(int first, int last) {
        QList<int> out;
        for (int r = first; r <= last; ++r) out << r;
        return out;
    }
};

// Upload: nothing is shown until the reply for register 781 completes the read; then the
// window beeps, takes its caption from the model and version, and every page shows the map's
// values.
TEST_P(PluginBaseModelEndToEnd, GoesLiveWithRegister781AndThePagesShowTheMeterValues) {
    sim.setRegister(150, "07");  // the meter address, shown without its leading zero
    ASSERT_NO_FATAL_FAILURE(connect());
    // The replies around the completing register are held (within the host's reply timeout,
    // stretched for the purpose), to see when the window goes live.
    platform::Timer::setTimeScale(10.0);
    sim.delayReply(1000, 1, "SR781*");
    sim.delayReply(1000, 1, "SR782*");
    const int beeps = platform::beepCount();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(frame->PluginLoaded);
    EXPECT_TRUE(frame->LoadedPackage.endsWith(QStringLiteral("/lib%1.so").arg(GetParam().name)))
        << qPrintable(frame->LoadedPackage);
    ASSERT_NE(childWindow(), nullptr);
    const QString caption = model() + "  " + version();

    const int through781 = 2 + 24 + 779;  // identification, A..X, 1..781 without 722 and 727
    const auto windowAsked = [&] { return int(testsupport::windowCommands(sim.commands()).size()); };
    ASSERT_TRUE(waitFor([&] { return windowAsked() >= through781; }, 30000));
    EXPECT_EQ(platform::beepCount(), beeps);
    // The version reply came long ago, but it is only shown when the window goes live.
    EXPECT_NE(child()->Label473->Caption(), caption);
    EXPECT_FALSE(child()->DataLoaded);
    // The beep comes once the link's next check has proven that reply: within one check's
    // span of commands after it, long before the upload ends.
    ASSERT_TRUE(waitFor([&] { return platform::beepCount() > beeps; }, 30000));
    EXPECT_LE(windowAsked(), through781 + host::AnswerProof::kCheckEvery + 1);
    EXPECT_TRUE(child()->DataLoaded);
    EXPECT_EQ(child()->Label473->Caption(), caption);
    EXPECT_EQ(childWindow()->windowTitle(), caption);

    ASSERT_NO_FATAL_FAILURE(settle(uploadCommands(), 90000));
    platform::Timer::setTimeScale(1.0);
    EXPECT_EQ(platform::beepCount(), beeps + 1);
    EXPECT_EQ(windowAsked(), uploadCommands());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));

    // The map's registers as the pages show them.
    const QString brightness = QString::number(std::min(5, GetParam().brightnessMax));
    const QString resultBandOn = QLatin1String(GetParam().resultBand) == "OFF" ? "0" : "1";
    const struct {
        int page;
        const char* control;
        Shown what;
        QString expected;
    } shown[] = {
        {0, "TrackBar1", Shown::Position, brightness},           // 148 = 5, within the bar
        {1, "Label5", Shown::Caption, "Hi Alm"},                 // L
        {1, "Label1", Shown::Caption, "SP-1"},                   // H
        {2, "Label136", Shown::Caption, GetParam().resultBand},  // 734, the Result's capture band
        {2, "CheckBox5", Shown::Checked, resultBandOn},
        {7, "Label166", Shown::Caption, "Hi Alm"},  // L again, as setpoint 1's name
        // Setpoint 1 resets by register type (775 = 24) from code 253 (115): "Channel 1".
        {7, "ComboBox80", Shown::Text, "Channel 1"},
        // Setpoint 3 resets to a constant (777 = 129): "Constant", 50 (117).
        {7, "ComboBox82", Shown::Text, "Constant"},
        {7, "Label202", Shown::Caption, "50"},
        {7, "Label202", Shown::Visible, "1"},
        {8, "Label40", Shown::Caption, "24"},         // 761, Totalisator 1's K factor
        {8, "Label45", Shown::Caption, "17280"},      // 762
        {8, "Label39", Shown::Caption, "12.5"},       // 763, its cut-off
        {8, "Label44", Shown::Caption, "3"},          // 764
        {8, "ComboBox87", Shown::Text, "Channel 1"},  // 176 = 253
        {9, "CheckBox133", Shown::Checked, "1"},      // 136 = "013": the Result uses table 1
        {10, "Label366", Shown::Caption, "32K"},      // 223 = 8, four kilobytes each
        {12, "ComboBox9", Shown::Text, "Channel 4"},  // 174 = 250
        {12, "Label502", Shown::Caption, "Channel 4"},
        {12, "Label272", Shown::Caption, "09:15:30"},  // 215, 214, 213
        {14, "Label590", Shown::Caption, "7"},         // 150 = "07"
        {14, "Label473", Shown::Caption, caption},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.control);
        ASSERT_NO_FATAL_FAILURE(showPage(s.page));
        auto* c = control<platform::Component>(QLatin1String(s.control));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(plugintest::readControl(c, s.what), s.expected);
    }
    // The linearization tables, point for point as the meter holds them.
    const struct {
        const char* grid;
        int table;
    } grids[] = {{"StringGrid3", 1}, {"StringGrid4", 2}};
    for (const auto& g : grids) {
        auto* grid = ctl<platform::StringGrid>(g.grid);
        ASSERT_NE(grid, nullptr);
        for (int row = 0; row < 32; ++row) {
            EXPECT_EQ(grid->Cell(1, row), sim.registerValue(193 + 64 * g.table + row)) << g.grid << row;
            EXPECT_EQ(grid->Cell(2, row), sim.registerValue(225 + 64 * g.table + row)) << g.grid << row;
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// One table of user steps, one of each kind of editor; each writes its exact command, the
// meter's read-back comes in and the control shows it. The steps run in order on one meter.
TEST_P(PluginBaseModelEndToEnd, EachKindOfEditorWritesItsCommandAndShowsTheReadBack) {
    ASSERT_NO_FATAL_FAILURE(upload());
    plugin::TChild* w = child();
    const auto page = [this](int index) { showPage(index); };
    const auto focus = [w](platform::WinControl* c) { ASSERT_TRUE(w->setActiveControl(c)); };
    // The common reads after a trailing character or format was written: the setpoint
    // values and the analog output scaling values.
    const QList<QByteArray> commonRereads = {"SR6*",  "SR7*",  "SR8*",  "SR9*",  "SR10*",
                                             "SR11*", "SR34*", "SR35*", "SR36*", "SR37*"};
    const Step steps[] = {
        // The value shown had one decimal: so has the value written.
        {"in-place numeric editor: Totalisator 1's cut-off",
         [&](plugin::TChild& c) {
             page(8);
             c.Label39->DblClick();
             c.Edit7->typeText("250");
             c.SelectNext();
         },
         {"SW763,250.0*", "SR763*"},
         {{"Label39", Shown::Caption, "250.0"},
          {"Label39", Shown::Visible, "1"},
          {"Edit7", Shown::Visible, "0"}}},
        {"in-place numeric editor: setpoint 1's value",
         [&](plugin::TChild& c) {
             page(7);
             c.Label48->DblClick();
             c.Edit7->typeText("1234");
             c.SelectNext();
         },
         {"SW6,1234*", "SR6*"},
         {{"Label48", Shown::Caption, "1234"}, {"Label1058", Shown::Caption, "1234"}}},
        {"in-place text editor: setpoint 1's name on the Setpoints page",
         [&](plugin::TChild& c) {
             page(7);
             c.Label166->DblClick();
             c.Edit7->typeText("PUMP");
             c.Edit7->typeKey(platform::Key::Return, '\r');
         },
         {"SWL, PUMP*", "SRL*"},
         {{"Label166", Shown::Caption, " PUMP"}, {"Label5", Shown::Caption, " PUMP"}}},
        {"combo box: setpoint 1's timer to Pulse",
         [&](plugin::TChild& c) { c.ComboBox67->userSelect(3); },
         {"SW193,19*", "SR193*"},
         {{"ComboBox67", Shown::Item, "3"}}},
        {"check box: setpoint 1's display flash",
         [&](plugin::TChild& c) { c.CheckBox62->Click(); },
         {"SW193,27*", "SR193*"},
         {{"CheckBox62", Shown::Checked, "1"}, {"ComboBox67", Shown::Item, "3"}}},
        {"radio group: setpoint 1's timer resolution 1 mS",
         [&](plugin::TChild& c) { c.RadioGroup5->userSelect(1); },
         {"SW193,91*", "SR193*"},
         {{"RadioGroup5", Shown::Item, "1"}, {"CheckBox62", Shown::Checked, "1"}}},
        {"Reset Value combo: setpoint 3 resets to the Peak",
         [&](plugin::TChild& c) { c.ComboBox82->userSelect(11); },
         {"SW117,247*", "SW777,153*", "SR117*", "SR777*"},
         {{"ComboBox82", Shown::Text, "Peak"}, {"Label202", Shown::Visible, "0"}}},
        {"Reset Value combo: a typed register, written on leaving",
         [&](plugin::TChild& c) {
             platform::ComboBox* combo = c.ComboBox82;
             focus(combo);
             combo->userSelect(16);
             combo->typeText("42");
             c.SelectNext();
         },
         {"SW117,42*", "SR117*"},
         {{"ComboBox82", Shown::Text, "Register: 42"}}},
        {"channel 2's input type: Thermocouple",
         [&](plugin::TChild& c) {
             page(4);
             c.ComboBox21->userSelect(2);
         },
         {"SW133,106*", "SR133*"},
         {{"ComboBox21", Shown::Text, "Thermocouple"}}},
        {"edit box: Totalisator 1's trailing character",
         [&](plugin::TChild& c) {
             page(8);
             focus(c.Edit1);
             c.Edit1->typeText("K");
             c.SelectNext();
         },
         QList<QByteArray>{"SW211,75*", "SR211*", "SR763*"} + commonRereads,
         {{"Edit1", Shown::Text, "K"}, {"Label39", Shown::Caption, "250.0"}}},
        {"brightness bar: written with no read-back",
         [&](plugin::TChild& c) {
             page(0);
             c.TrackBar1->setPosition(2);
         },
         {"SW148,2*"},
         {{"TrackBar1", Shown::Position, "2"}}},
        {"table check box: the Result takes table 2",
         [&](plugin::TChild& c) {
             page(9);
             c.CheckBox140->Click();
         },
         {"SW136,023*", "SR136*"},
         {{"CheckBox140", Shown::Checked, "1"}, {"CheckBox133", Shown::Checked, "0"}}},
        {"table check box: channel 4 takes its table",
         [&](plugin::TChild& c) { c.CheckBox157->Click(); },
         {"SW135,351*", "SR135*"},
         {{"CheckBox157", Shown::Checked, "1"}}},
        {"table check box: and leaves it again",
         [&](plugin::TChild& c) { c.CheckBox157->Click(); },
         {"SW135,051*", "SR135*"},
         {{"CheckBox157", Shown::Checked, "0"}}},
    };
    for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));

    // The meter holds every change.
    const struct {
        const char* reg;
        const char* value;
    } meter[] = {{"763", "250.0"}, {"6", "1234"},  {"133", "106"}, {"L", " PUMP"},
                 {"193", "91"},    {"117", "42"},  {"777", "153"}, {"211", "75"},
                 {"148", "2"},     {"136", "023"}, {"135", "051"}};
    for (const auto& m : meter) EXPECT_EQ(sim.registerValue(QLatin1String(m.reg)), m.value) << m.reg;
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// The K factor dialog through the window: a double click on Totalisator 1's K factor opens
// it seeded with the shown value; the user enters a test, calculates and accepts; the K it
// works out is written to register 761 and read back.
TEST_P(PluginBaseModelEndToEnd, TheKFactorWorkedOutInTheDialogIsWrittenAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(upload());
    ASSERT_NO_FATAL_FAILURE(showPage(8));
    // Types a value into one of the dialog's value labels: a double click opens the editor
    // over it, the text is typed and Enter moves on.
    const auto enter = [](plugin::TDLGKFactor& d, platform::Label* label, const QString& text) {
        label->DblClick();
        ASSERT_TRUE(d.Edit1->Visible());
        d.Edit1->typeText(text);
        d.Edit1->typeKey(platform::Key::Return, '\r');
    };
    QString seed;
    dialogs->onModal = [&](platform::Form& form) {
        auto& d = dynamic_cast<plugin::TDLGKFactor&>(form);
        seed = d.Label6->Caption();
        // 1000 input counts gave 4000 total counts in 3 minutes: K = 1000 * 180 / 4000.
        enter(d, d.Label7, "1000");
        enter(d, d.Label9, "4000");
        enter(d, d.Label8, "3");
        d.ComboBox1->userSelect(1);  // "Minutes"
        d.Button2->Click();
        EXPECT_EQ(d.Label6->Caption(), "45");
        d.Button1->Click();
        return 0;
    };
    ASSERT_NO_FATAL_FAILURE(run({"K factor of Totalisator 1 from a test",
                                 [](plugin::TChild& c) { c.Label40->DblClick(); },
                                 {"SW761,45*", "SR761*"},
                                 {{"Label40", Shown::Caption, "45"}, {"Label614", Shown::Caption, "45"}}}));
    EXPECT_EQ(seed, "24");
    EXPECT_EQ(sim.registerValue(761), "45");
    EXPECT_EQ(dialogs->modalForms, (std::vector<QString>{"TDLGKFactor"}));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// Replies that the window shows while the dialog is open (the source of Totalisator 1, whose
// case moves a combo and a summary label, and the cut-off of an in-place editor's label) do
// not move the dialog's target: K goes to the register of the label it was opened from.
TEST_P(PluginBaseModelEndToEnd, RepliesShownWhileTheKFactorDialogIsOpenDoNotRedirectItsWrite) {
    ASSERT_NO_FATAL_FAILURE(upload());
    ASSERT_NO_FATAL_FAILURE(showPage(8));
    int dispatchedInside = -1;
    dialogs->onModal = [&](platform::Form& form) {
        auto& d = dynamic_cast<plugin::TDLGKFactor&>(form);
        // The meter's replies to the reads queued before come in while the dialog is shown.
        EXPECT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 5000));
        metersim::MeterSim::pump(50);
        dispatchedInside = int(testsupport::windowCommands(sim.commands()).size());
        d.Label6->DblClick();
        d.Edit1->typeText("99");
        d.Edit1->typeKey(platform::Key::Return, '\r');
        d.Button1->Click();
        return 0;
    };
    sim.setRegister(176, "252");  // Totalisator 1 now counts Channel 2
    sim.setRegister(763, "40");
    ASSERT_NO_FATAL_FAILURE(run({"K factor of Totalisator 2 typed while replies come in",
                                 [](plugin::TChild& c) {
                                     c.SendCommand("SR176");
                                     c.SendCommand("SR763");
                                     c.Label45->DblClick();
                                 },
                                 {"SR176*", "SR763*", "SW762,99*", "SR762*"},
                                 {{"Label45", Shown::Caption, "99"},
                                  {"Label40", Shown::Caption, "24"},
                                  {"ComboBox87", Shown::Text, "Channel 2"},
                                  {"Label39", Shown::Caption, "40"}}}));
    EXPECT_EQ(dispatchedInside, 2);
    EXPECT_EQ(sim.registerValue(762), "99");
    EXPECT_EQ(sim.registerValue(761), "24");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// Save after the upload, open the file with no port, save again: the same bytes. Downloaded
// to the meter, the window opened from the file sends exactly the commands that the window
// read from the meter sends. Only macro registers the window read are written: Cedar, which
// reads the entry table and the program's first word only, writes nothing else of the macro
// areas.
TEST_P(PluginBaseModelEndToEnd, ASavedFileOpensSavesAgainByteForByteAndDownloadsAsTheMeterImage) {
    sim.setRegister(160, "0");  // the macro option fitted and running: its areas are read
    ASSERT_NO_FATAL_FAILURE(upload());
    ASSERT_EQ(child()->MacroLength, GetParam().uploadsProgram ? kProgramWords : kCedarMacroLength);
    const QString first = tmp.filePath("meter.cfg");
    const QString second = tmp.filePath("again.cfg");
    ASSERT_NO_FATAL_FAILURE(saveFile(first));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    const QByteArray saved = fileBytes(first);
    EXPECT_TRUE(saved.startsWith("Quarnel " + model().toLatin1() + " " + version().toLatin1() +
                                 " Configuration\r\n\r\nDATA START\r\n0,Tank 1,Tank 2,"))
        << saved.left(120).constData();

    const QList<QByteArray> live = download();
    ASSERT_GE(live.size(), 4);
    EXPECT_EQ(live.mid(0, 3), (QList<QByteArray>{"SR153*", "SR154*", "SW160,16*"}));
    EXPECT_TRUE(live.contains("SW160,0*"));
    // The image goes back as read: a text of two lines, a value with its decimals, a code.
    EXPECT_TRUE(live.contains("SWX,Quarnel Corvane\r\nLevel report*"));
    EXPECT_TRUE(live.contains("SW763,12.5*"));
    EXPECT_TRUE(live.contains("SW136,013*"));
    // Cedar's program length, measured from the entry table, reaches past what it read.
    EXPECT_EQ(child()->MacroLength, GetParam().uploadsProgram ? kProgramWords : kCedarMacroLength);
    EXPECT_TRUE(dialogs->messages.empty());
    // The macro areas: the registers read, each once, and nothing else.
    const int lastProgramWord = GetParam().uploadsProgram ? 2145 + kProgramWords : 2145;
    QList<int> macroWrites = range(2049, lastProgramWord);
    if (GetParam().uploadsProgram) macroWrites += range(5121, 6144);
    EXPECT_EQ(writtenRegisters(live, 2049, 6144), macroWrites);

    // The file, opened with no port, saves the same bytes.
    ASSERT_NO_FATAL_FAILURE(openFileOffline(first));
    EXPECT_EQ(testsupport::windowCommands(sim.commands()).size(), live.size()) << "nothing went to the meter";
    ASSERT_NO_FATAL_FAILURE(saveFile(second));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_EQ(fileBytes(second), saved);

    // And downloads as the meter's image did.
    ASSERT_NO_FATAL_FAILURE(connect());
    const QList<QByteArray> reopened = download();
    EXPECT_EQ(reopened.size(), live.size());
    EXPECT_EQ(reopened, live);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// With no port open the window opened from a saved file answers its own commands: edits of
// each kind show their value at once, nothing goes to the meter, and the file saved next
// holds them.
TEST_P(PluginBaseModelEndToEnd, EditsMadeOfflineShowAtOnceAndReachTheSavedFile) {
    ASSERT_NO_FATAL_FAILURE(upload());
    const QString first = tmp.filePath("meter.cfg");
    const QString second = tmp.filePath("edited.cfg");
    ASSERT_NO_FATAL_FAILURE(saveFile(first));
    ASSERT_NO_FATAL_FAILURE(openFileOffline(first));
    sim.clearTraffic();
    dialogs->onModal = [](platform::Form& form) {
        auto& d = dynamic_cast<plugin::TDLGKFactor&>(form);
        d.Label6->DblClick();
        d.Edit1->typeText("123");
        d.Edit1->typeKey(platform::Key::Return, '\r');
        d.Button1->Click();
        return 0;
    };
    const auto page = [this](int index) { showPage(index); };
    const Step steps[] = {
        {"cut-off",
         [&](plugin::TChild& c) {
             page(8);
             c.Label39->DblClick();
             c.Edit7->typeText("7.5");
             c.SelectNext();
         },
         {},
         {{"Label39", Shown::Caption, "7.5"}}},
        {"K factor",
         [](plugin::TChild& c) { c.Label45->DblClick(); },
         {},
         {{"Label45", Shown::Caption, "123"}}},
        {"Reset Value: Peak",
         [&](plugin::TChild& c) {
             page(7);
             c.ComboBox82->userSelect(11);
         },
         {},
         {{"ComboBox82", Shown::Text, "Peak"}}},
        {"combo box",
         [](plugin::TChild& c) { c.ComboBox67->userSelect(3); },
         {},
         {{"ComboBox67", Shown::Item, "3"}}},
        {"table box",
         [&](plugin::TChild& c) {
             page(9);
             c.CheckBox140->Click();
         },
         {},
         {{"CheckBox140", Shown::Checked, "1"}, {"CheckBox133", Shown::Checked, "0"}}},
    };
    for (const Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_EQ(sim.commandCount(), 0);
    ASSERT_NO_FATAL_FAILURE(saveFile(second));
    // The saved cells by register, as the file's data rows hold them.
    QMap<int, QByteArray> cells;
    bool data = false;
    for (const QByteArray& line : fileBytes(second).split('\n')) {
        const QByteArray l = line.trimmed();
        if (!data) {
            data = l == "DATA START";
            continue;
        }
        const QList<QByteArray> fields = l.split(',');
        for (int column = 0; column + 1 < fields.size(); ++column)
            cells[fields[0].toInt() * 8 + column - 32] = fields[column + 1];
    }
    const struct {
        int reg;
        const char* value;
    } saved[] = {{763, "7.5"}, {762, "123"}, {117, "247"}, {777, "153"}, {193, "19"}, {136, "023"}};
    for (const auto& c : saved) EXPECT_EQ(cells.value(c.reg), c.value) << c.reg;
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(BaseModels, PluginBaseModelEndToEnd, ::testing::ValuesIn(kBaseModels),
                         [](const ::testing::TestParamInfo<BaseModel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
