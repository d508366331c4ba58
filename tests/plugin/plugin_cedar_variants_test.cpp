// CedarC and CedarA, the variants C and A of series C on CedarB's code line, as shipped: each
// model profile and form description loaded into the window, and what the user and the meter
// see differ from CedarB: the typed-register clamp, the download's numeric sweep, the reset
// value scheme, the channel 2 input types, the logging cases and time-stamp handler, the
// octal editor and the memory cases.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "end_to_end_fixture.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/core/edit_bindings.h"
#include "plugin_fixture.h"

namespace {

const QStringList kResetValueC = {"Constant", "Input - SP + Const.", "Dest. + Const.", "Register"};
const QStringList kChannel2A = {
    "Disabled", "Voltage / Current", "Thermocouple", "RTD 3 Wire", "Frequency", "Period", "Counter"};

// One variant and what sets it apart.
struct Variant {
    const char* name;
    plugin::Variant variant;
    int clamp;
    int downloadBound;
    plugin::OctalEditor octal;
    plugin::LinTableChoice tables;
    const QStringList* resetValueItems;
    int channel2Items;
    bool manualCapture;       // "Manual Capture" boxes and "Reset Constant" combos shown
    int programButtonGroups;  // invisible "On Demand Functions - Program Button" groups
    int firstTableNumber;     // the table number of the first linearization grid
    bool memoryCase;          // index 845 (register 813) has a case
};

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

const Variant kCedarC = {"CedarC",
                         plugin::Variant::C,
                         255,
                         806,
                         plugin::OctalEditor::Decimal,
                         plugin::LinTableChoice::ProcessingCombos,
                         &kResetValueC,
                         8,
                         true,
                         5,
                         1,
                         true};
const Variant kCedarA = {"CedarA",
                         plugin::Variant::A,
                         244,
                         803,
                         plugin::OctalEditor::Octal,
                         plugin::LinTableChoice::CheckBoxes,
                         &plugintest::resetValueItemsA(),
                         7,
                         false,
                         0,
                         0,
                         false};
const Variant kVariants[] = {kCedarC, kCedarA};

QString folderOf(const char* name) {
    return QStringLiteral(CORVANE_SOURCE_DIR "/plugins/") + QString::fromLatin1(name);
}

// A window of the deliverable on a fake host, its form copied beside the lamp picture that
// the module's resources place next to it.
class VariantWindow : public plugintest::ChildTest {
  protected:
    QTemporaryDir dir;
    plugin::ModelProfile profile;

    void SetUp() override {}

    void openVariant(const char* name) {
        profile = plugin::loadModelProfile(folderOf(name) + "/profile.yaml");
        ASSERT_TRUE(dir.isValid());
        const QString form = dir.filePath(QStringLiteral("%1.yaml").arg(QLatin1String(name)));
        QFile::remove(form);
        ASSERT_TRUE(QFile::copy(profile.formPath, form));
        if (!QFile::exists(dir.filePath("lamp.png"))) {
            ASSERT_TRUE(QFile::copy(plugintest::cedarBFolder() + "/lamp.png", dir.filePath("lamp.png")));
        }
        profile.formPath = form;
        open(profile);
    }

    void openLive(const char* name) {
        openVariant(name);
        completeRead();
        host.sent.clear();
    }

    template <class T>
    T* control(const char* name) const {
        return dynamic_cast<T*>(child->FindComponent(QLatin1String(name)));
    }
};

class PluginCedarVariants : public VariantWindow, public ::testing::WithParamInterface<Variant> {};

TEST_P(PluginCedarVariants, ProfileIsTheVariantsOwn) {
    const Variant& v = GetParam();
    ASSERT_NO_FATAL_FAILURE(openVariant(v.name));
    EXPECT_EQ(profile.deliverable, v.name);
    EXPECT_EQ(profile.series, QChar('C'));
    EXPECT_EQ(profile.variant, v.variant);
    EXPECT_EQ(profile.codeLine, plugin::CodeLineKind::CedarB);
    EXPECT_EQ(profile.dispatcher, plugin::DispatcherKind::Reference);
    EXPECT_EQ(profile.typedRegisterClamp, v.clamp);
    EXPECT_EQ(profile.downloadBound, v.downloadBound);
    EXPECT_EQ(profile.octalEditor, v.octal);
    EXPECT_EQ(profile.linTableChoice, v.tables);
    EXPECT_EQ(profile.initialReadCommands(), plugintest::cedarBProfile().initialReadCommands());
    EXPECT_EQ(profile.brightnessMax, 7);
    EXPECT_EQ(profile.serialAddressLabel, "Label515");
    EXPECT_TRUE(profile.dataTableGrows);
    EXPECT_EQ(profile.dispatcherIndexes.applies(845, true), v.memoryCase);
    EXPECT_EQ(profile.publishes("AutoZeroManual"), v.manualCapture);
    EXPECT_EQ(profile.publishes("ResetConstChange"), v.manualCapture);

    std::map<QString, QStringList> bound;
    for (const auto& b : plugin::deliverableEditBindings(profile)) bound[b.handler] += b.controls;
    EXPECT_EQ(bound.count("AutoZeroManual") > 0, v.manualCapture);
    EXPECT_EQ(bound.count("ResetConstChange") > 0, v.manualCapture);
    // CedarA's reset value combos are bound again to their exit handler when the read completes.
    EXPECT_EQ(bound.count("ResetValueExit") > 0, !v.manualCapture);
    EXPECT_EQ(bound["ResetValueChange"], QStringList({"ComboBox80", "ComboBox81", "ComboBox82", "ComboBox83",
                                                      "ComboBox84", "ComboBox85"}));
}

TEST_P(PluginCedarVariants, FormShowsTheVariantsControls) {
    const Variant& v = GetParam();
    ASSERT_NO_FATAL_FAILURE(openVariant(v.name));
    ASSERT_EQ(child->PageControl1->PageCount(), 16);
    EXPECT_EQ(child->PageControl1->Pages(12)->Caption(), "Output && Scaling");
    EXPECT_EQ(child->TrackBar1->Max(), 7);

    EXPECT_EQ(child->ComboBox21->Items().size(), v.channel2Items);
    EXPECT_EQ(child->ComboBox21->Items().mid(0, 7), kChannel2A);
    if (v.channel2Items == 8) {
        EXPECT_EQ(child->ComboBox21->Items().last(), "Smart Input Module");
    }
    EXPECT_EQ(child->ComboBox19->Items().last(), "Smart Input Module");

    for (platform::ComboBox* reset : {child->ComboBox80, child->ComboBox81, child->ComboBox82,
                                      child->ComboBox83, child->ComboBox84, child->ComboBox85})
        EXPECT_EQ(reset->Items(), *v.resetValueItems) << qPrintable(reset->Name());
    for (platform::CheckBox* manual :
         {child->CheckBox222, child->CheckBox223, child->CheckBox224, child->CheckBox225, child->CheckBox226})
        EXPECT_EQ(manual->Visible(), v.manualCapture) << qPrintable(manual->Name());
    for (const char* name :
         {"ComboBox97", "ComboBox98", "ComboBox99", "ComboBox100", "ComboBox101", "ComboBox102"})
        EXPECT_EQ(control<platform::ComboBox>(name)->Visible(), v.manualCapture) << name;

    // The totalisers' period and roll-over and the serial address stay as in CedarB.
    for (const char* name : {"ComboBox95", "ComboBox96", "CheckBox220", "CheckBox221", "Label515"})
        EXPECT_TRUE(control<platform::Control>(name)->Visible()) << name;

    // The invisible program-button groups of CedarC, one on each of the Result and Channel
    // pages, bound to nothing.
    int groups = 0;
    for (int page = 2; page <= 6; ++page) {
        int onPage = 0;
        for (const auto& c : child->Components()) {
            auto* g = dynamic_cast<platform::RadioGroup*>(c.get());
            if (!g || g->Caption() != "On Demand Functions - Program Button") continue;
            platform::Container* p = g->Parent();
            while (p && p != child->PageControl1->Pages(page)) p = p->Parent();
            if (!p) continue;
            ++onPage;
            EXPECT_FALSE(g->Visible());
            EXPECT_EQ(g->Items(), QStringList({"Off", "Tare", "Single Point Cal", "Two Point Cal",
                                               "Input Compensation", "Manual Loader"}));
            EXPECT_FALSE(g->OnClick);
        }
        groups += onPage;
    }
    EXPECT_EQ(groups, v.programButtonGroups);

    // Table numbers of the linearization grids.
    EXPECT_EQ(child->StringGrid3->Tag(), v.firstTableNumber);
    EXPECT_EQ(child->StringGrid6->Tag(), v.firstTableNumber * 4);
}

// The case groups a profile names take only their known forms; a wrong one names the line.
TEST(PluginCedarVariantProfile, CaseGroupsTakeOnlyTheirForms) {
    QFile f(plugintest::cedarBProfilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString yaml = QString::fromUtf8(f.readAll());
    const plugin::ModelProfile p = plugin::parseModelProfile(
        yaml + "dispatcher_cases: {seconds: base_model, logged_registers: combos_only, memory: reference}\n",
        plugintest::cedarBProfilePath());
    EXPECT_TRUE(p.dispatcherCases.is("seconds", "base_model"));
    EXPECT_EQ(p.dispatcherCases.of("logged_registers"), "combos_only");
    EXPECT_EQ(p.dispatcherCases.of("memory"), "reference");
    EXPECT_EQ(p.dispatcherCases.of("log_buffer"), "reference");
    EXPECT_EQ(plugintest::cedarBProfile().dispatcherCases.forms.size(), 0u);

    for (const char* wrong : {"dispatcher_cases: {seconds: variant_c}", "dispatcher_cases: {clock: timers}",
                              "dispatcher_cases: [seconds]"}) {
        try {
            plugin::parseModelProfile(yaml + wrong + "\n", plugintest::cedarBProfilePath());
            ADD_FAILURE() << wrong << " was taken";
        } catch (const platform::Error& e) {
            EXPECT_TRUE(e.text().contains("profile.yaml:")) << qPrintable(e.text());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, PluginCedarVariants, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return std::string(info.param.name);
                         });

// ---- What the user and the meter see ----

class PluginCedarVariantBehaviour : public VariantWindow {
  protected:
    // Types a text into an editable combo on its page and leaves it, as a user would.
    void typeAndLeave(platform::ComboBox* combo, const QString& text) {
        showPageOf(combo);
        ASSERT_TRUE(child->setActiveControl(combo));
        combo->userType(text);
        child->SelectNext();
    }
};

// A typed "Register: 250" goes to the meter as typed in CedarC; CedarA clamps it to 244.
TEST_F(PluginCedarVariantBehaviour, TypedRegisterIsClampedByTheVariant) {
    const struct {
        const char* name;
        const char* typed;
        const char* written;
    } cases[] = {{"CedarC", "Register: 250", "250"},
                 {"CedarC", "Register: 300", "255"},
                 {"CedarA", "Register: 250", "244"},
                 {"CedarA", "Register: 244", "244"},
                 {"CedarA", "Register: 12", "12"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.typed);
        ASSERT_NO_FATAL_FAILURE(openLive(c.name));
        child->SetSourceCombo(child->ComboBox2, "0");
        host.sent.clear();
        ASSERT_NO_FATAL_FAILURE(typeAndLeave(child->ComboBox2, c.typed));
        EXPECT_EQ(host.sent, QStringList({QStringLiteral("SW170,%1*").arg(c.written), "SR170*"}));
    }
}

// The configuration download's numeric sweep ends at register 805 in CedarC and 802 in
// CedarA.
TEST_F(PluginCedarVariantBehaviour, DownloadSweepEndsAtTheVariantsBound) {
    const struct {
        const char* name;
        int last;
    } cases[] = {{"CedarC", 805}, {"CedarA", 802}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openLive(c.name));
        for (int r = 795; r <= 812; ++r) {
            const int index = r + 32;
            if (child->StringGrid1->RowCount() <= index / 8) child->StringGrid1->setRowCount(index / 8 + 1);
            child->StringGrid1->setCell(index % 8, index / 8, QString::number(r));
        }
        host.sent.clear();
        platform::ScopedScriptedDialogs dialogs;
        EXPECT_TRUE(child->DownloadToMeter());
        int last = 0;
        for (const QString& cmd : host.sent) {
            if (!cmd.startsWith("SW")) continue;
            const int reg = cmd.mid(2, cmd.indexOf(',') - 2).toInt();
            if (reg >= 795 && reg <= 812) last = std::max(last, reg);
        }
        EXPECT_EQ(last, c.last);
    }
}

// CedarA's "Reset Value" combos choose the reset type and the source together.
TEST_F(PluginCedarVariantBehaviour, CedarAResetValueWritesSourceAndType) {
    ASSERT_NO_FATAL_FAILURE(openLive("CedarA"));
    receive("213*1");    // setpoint 3 has a source
    receive("809*141");  // setpoint 3's reset word: a reset edge, so the combo is usable
    ASSERT_TRUE(child->ComboBox82->Enabled());
    host.sent.clear();
    child->ComboBox82->userSelect(11);  // "Peak"
    EXPECT_EQ(host.sent, QStringList({"SW117,247*", "SW777,157*", "SR117*", "SR777*"}));
    host.sent.clear();
    child->ComboBox82->userSelect(2);  // "Dest. + Const."
    EXPECT_EQ(host.sent, QStringList({"SW777,149*", "SR117*", "SR777*"}));

    // The meter's answer shows the source: type 3 with code 247 is "Peak".
    receive("149*247");
    receive("809*157");
    EXPECT_EQ(child->ComboBox82->Text(), "Peak");
    receive("149*300");
    receive("809*157");
    EXPECT_EQ(child->ComboBox82->Text(), "Register: 300");
    // The form's hidden "Reset Constant" combos stay hidden whatever the reset type.
    for (const char* name :
         {"ComboBox97", "ComboBox98", "ComboBox99", "ComboBox100", "ComboBox101", "ComboBox102"})
        EXPECT_FALSE(control<platform::ComboBox>(name)->Visible()) << name;
}

// CedarA's channel 2 input types write digits 1-2 of register 133 without the module's item,
// and its linearization boxes write the table digit of their input's code register directly.
TEST_F(PluginCedarVariantBehaviour, CedarAInputTypeAndTableBoxesWriteTheirDigits) {
    ASSERT_NO_FATAL_FAILURE(openLive("CedarA"));
    receive("165*010");
    host.sent.clear();
    child->ComboBox21->userSelect(6);  // "Counter"
    EXPECT_EQ(host.sent, QStringList({"SW133,360*", "SR133*"}));

    receive("167*000");
    host.sent.clear();
    child->CheckBox157->Click();  // channel 4, table 4
    EXPECT_EQ(host.sent, QStringList({"SW135,300*", "SR135*"}));
    host.sent.clear();
    child->CheckBox157->Click();
    EXPECT_EQ(host.sent, QStringList({"SW135,000*", "SR135*"}));
}

// Dispatcher cases that differ: the log memory, the memory in megabytes, channel 2's input
// type codes of the module, and the clock cells.
TEST_F(PluginCedarVariantBehaviour, DispatcherCasesOfEachVariant) {
    ASSERT_NO_FATAL_FAILURE(openLive("CedarA"));
    receive("255*8");
    EXPECT_EQ(child->Label366->Caption(), "32K");
    receive("845*2");
    EXPECT_EQ(child->Label366->Caption(), "32K") << "no case for the memory in megabytes";
    receive("165*010");
    ASSERT_EQ(child->ComboBox21->ItemIndex(), 1);
    receive("165*040");
    EXPECT_EQ(child->ComboBox21->ItemIndex(), -1) << "no Smart Input Module on channel 2";
    receive("247*12");
    receive("246*34");
    receive("245*56");
    EXPECT_EQ(child->Label272->Caption(), "12:34:56");
    receive("246*75");
    receive("245*10");
    EXPECT_EQ(child->Label272->Caption(), "--:--:--");
    EXPECT_EQ(cell(246), "75") << "the cells are not repaired";
    EXPECT_TRUE(host.sent.isEmpty());

    ASSERT_NO_FATAL_FAILURE(openLive("CedarC"));
    receive("255*8");
    EXPECT_EQ(child->Label366->Caption(), "32kB");
    auto* row = control<platform::Label>("Label367");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption(), "Avaliable Memory:");
    receive("845*0");
    EXPECT_EQ(row->Caption(), "Avaliable Memory:");
    receive("845*2");
    EXPECT_EQ(child->Label366->Caption(), "2 MBytes");
    EXPECT_EQ(row->Caption(), "Logging Capacity");
    receive("165*040");
    EXPECT_EQ(child->ComboBox21->ItemIndex(), 7);
    EXPECT_TRUE(host.sent.isEmpty());
}

// CedarC's logging code makes the logged-register combos usable by the buffer item alone; its
// logged-register replies set their combo only.
TEST_F(PluginCedarVariantBehaviour, CedarCLoggingCasesFollowTheBufferItem) {
    const struct {
        const char* name;
        bool enabled;  // the logged-register combos after "Cyclic Buffer" with a time stamp
    } cases[] = {{"CedarC", true}, {"CedarA", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openLive(c.name));
        receive("192*0");  // no memory for tables 2-4
        receive("755*0");
        receive("169*110");  // cyclic buffer, time stamp 1
        for (platform::ComboBox* combo :
             {child->ComboBox56, child->ComboBox57, child->ComboBox58, child->ComboBox59})
            EXPECT_EQ(combo->Enabled(), c.enabled) << qPrintable(combo->Name());
        EXPECT_EQ(child->ComboBox90->Enabled(), c.enabled);
    }
    // A logged register's reply leaves the enabling as it is in CedarC.
    ASSERT_NO_FATAL_FAILURE(openLive("CedarC"));
    receive("169*000");
    ASSERT_FALSE(child->ComboBox57->Enabled());
    receive("755*255");
    EXPECT_EQ(child->ComboBox56->ItemIndex(), 1);
    EXPECT_FALSE(child->ComboBox57->Enabled());
    // And a buffer with a time stamp keeps the four combos usable when the registers arrive.
    receive("169*110");
    for (const char* reply : {"756*253", "757*0", "758*249"}) receive(reply);
    for (platform::ComboBox* combo :
         {child->ComboBox56, child->ComboBox57, child->ComboBox58, child->ComboBox59})
        EXPECT_TRUE(combo->Enabled()) << qPrintable(combo->Name());
    EXPECT_EQ(child->ComboBox59->Text(), "Totalisator 1");
    EXPECT_TRUE(host.sent.isEmpty());
}

// Choosing a time stamp in CedarC keeps "Log No. 3" and "Log No. 4" usable while "Log No. 1"
// logs a register, also with "Log No. 2" off; CedarA disables them.
TEST_F(PluginCedarVariantBehaviour, TimeStampLeavesLogSourcesToTheFirstInCedarC) {
    const struct {
        const char* name;
        bool enabled;
    } cases[] = {{"CedarC", true}, {"CedarA", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openLive(c.name));
        receive("255*8");  // memory for logging
        receive("169*100");
        child->SetSourceCombo(child->ComboBox56, "255");
        child->SetSourceCombo(child->ComboBox57, "0");
        host.sent.clear();
        child->ComboBox90->userSelect(1);
        EXPECT_EQ(host.sent, QStringList({"SW137,110*", "SR137*"}));
        EXPECT_EQ(child->ComboBox58->Enabled(), c.enabled);
        EXPECT_EQ(child->ComboBox59->Enabled(), c.enabled);
    }
}

// The octal registers: CedarC reads the editor's text as a decimal number, CedarA as octal.
TEST_F(PluginCedarVariantBehaviour, OctalEditorReadsTheVariantsBase) {
    const struct {
        const char* name;
        const char* typed;
        const char* written;
    } cases[] = {
        {"CedarC", "17", "17"}, {"CedarC", "300", "255"}, {"CedarA", "17", "15"}, {"CedarA", "377", "255"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.typed);
        ASSERT_NO_FATAL_FAILURE(openLive(c.name));
        platform::Label* octal = control<platform::Label>("Label254");  // register 758
        ASSERT_NE(octal, nullptr);
        octal->setCaption("---");
        showPageOf(octal);
        octal->DblClick();
        ASSERT_EQ(child->ActiveControl(), child->Edit7);
        child->Edit7->setText(c.typed);
        child->SelectNext();
        EXPECT_EQ(host.sent, QStringList({QStringLiteral("SW758,%1*").arg(c.written), "SR758*"}));
    }
}

// CedarA through the program window and its simulated meter: the build tree's settings load
// the CedarA module for the meter's model and version. Setpoint 1 resets to "Channel 1"
// (register 775 type 3, register 115 code 253); setpoint 3's reset word is 129 (a reset
// edge: its "Reset Value" combo is usable).
class PluginCedarAEndToEnd : public plugintest::EndToEndTest {
  protected:
    PluginCedarAEndToEnd() {
        settings = Settings::BuildTree;
        mapFile = plugintest::sourcePath(QStringLiteral("tests/support/maps/cedara.map"));
    }
};

TEST_F(PluginCedarAEndToEnd, ResetValueCombosWriteTheSourceAndShowTheReadBack) {
    using plugintest::Shown;
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    EXPECT_TRUE(frame->LoadedPackage.endsWith("/libCedarA.so")) << qPrintable(frame->LoadedPackage);
    ASSERT_NE(child(), nullptr);
    EXPECT_EQ(child()->ComboBox80->Text(), "Channel 1");
    EXPECT_EQ(child()->ComboBox80->Items().size(), 17);

    const plugintest::Step steps[] = {
        {"choose \"Peak\" for setpoint 3",
         [](plugin::TChild& c) { c.ComboBox82->userSelect(11); },
         {"SW117,247*", "SW777,153*", "SR117*", "SR777*"},
         {{"ComboBox82", Shown::Text, "Peak"}}},
        {"choose \"Input - SP + Const.\" for setpoint 3",
         [](plugin::TChild& c) { c.ComboBox82->userSelect(1); },
         {"SW777,137*", "SR117*", "SR777*"},
         {{"ComboBox82", Shown::Item, "1"}}},
        {"choose \"PID 2\" for setpoint 3",
         [](plugin::TChild& c) { c.ComboBox82->userSelect(15); },
         {"SW117,51*", "SW777,153*", "SR117*", "SR777*"},
         {{"ComboBox82", Shown::Text, "PID 2"}}},
    };
    for (const plugintest::Step& step : steps) ASSERT_NO_FATAL_FAILURE(run(step));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
