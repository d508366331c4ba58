// The base models Cedar, Hazel and Larch as shipped: each model profile, and each form
// description loaded into the window with that profile on the base-model code line, every
// handler it names bound. What is checked is the form: every control the window declares is
// in it, every handler it binds is one the deliverable publishes, and the captions, item
// lists, steps and bindings that set the model apart from CedarB are those the user sees.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "plugin/core/edit_bindings.h"
#include "plugin_fixture.h"

namespace {

struct BaseModel {
    const char* name;
    QChar series;
    const char* brightnessCaption;
    int brightnessMax;
    bool secondDisplaySource;
    bool thirdDisplaySource;
    bool functionThree;       // the eighth front-panel button label
    bool dispatchesIndex758;  // index 758 (register 726) has a dispatcher case
};

void PrintTo(const BaseModel& m, std::ostream* os) {
    *os << m.name;
}

const BaseModel kBaseModels[] = {
    {"Cedar", 'C', "Brightness", 7, false, false, false, true},
    {"Hazel", 'H', "Brightness", 3, true, true, false, false},
    {"Larch", 'L', "Contrast", 7, true, false, true, true},
};

QString folderOf(const BaseModel& m) {
    return QStringLiteral(CORVANE_SOURCE_DIR "/plugins/") + QString::fromLatin1(m.name);
}

platform::GroupBox* groupOf(platform::Control* c) {
    return dynamic_cast<platform::GroupBox*>(c->Parent());
}

class PluginBaseModelForms : public ::testing::TestWithParam<BaseModel> {
  protected:
    plugintest::FakeHost host;
    plugin::ModelProfile profile;
    std::unique_ptr<plugin::TChild> child;
    QTemporaryDir dir;

    void SetUp() override { profile = plugin::loadModelProfile(folderOf(GetParam()) + "/profile.yaml"); }

    // The window on the base-model line with the deliverable's own form and profile; the
    // form's lamp picture is found beside the description, as the module's resources hold it.
    void open() {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(profile.formPath, dir.filePath("TChild.yaml")));
        ASSERT_TRUE(QFile::copy(plugintest::cedarBFolder() + "/lamp.png", dir.filePath("lamp.png")));
        plugin::ModelProfile shipped = profile;
        shipped.formPath = dir.filePath("TChild.yaml");
        child = std::make_unique<plugin::TChild>(shipped, &host);
        host.sent.clear();
    }
};

TEST_P(PluginBaseModelForms, ProfileIsTheBaseModelsOwn) {
    const BaseModel& m = GetParam();
    EXPECT_EQ(profile.deliverable, m.name);
    EXPECT_EQ(profile.series, m.series);
    EXPECT_EQ(profile.variant, plugin::Variant::Base);
    EXPECT_EQ(profile.codeLine, plugin::CodeLineKind::BaseModel);
    EXPECT_EQ(profile.helpFile, "Cedar.hlp");
    EXPECT_EQ(profile.readCompleteIndex, 813);
    EXPECT_EQ(profile.typedRegisterClamp, 244);
    EXPECT_EQ(profile.downloadBound, 803);
    EXPECT_EQ(profile.brightnessCaption, m.brightnessCaption);
    EXPECT_EQ(profile.brightnessMax, m.brightnessMax);
    EXPECT_FALSE(profile.brightnessGuarded);
    EXPECT_EQ(profile.printStringEditorWidth, 250);
    EXPECT_EQ(profile.printStringEditorHeight, 160);
    EXPECT_FALSE(profile.pollIntervalReset);
    EXPECT_FALSE(profile.dataTableGrows);
    EXPECT_TRUE(profile.serialAddressLabel.isEmpty());
    EXPECT_TRUE(profile.pieces.kFactorDialog);
    EXPECT_FALSE(profile.pieces.bargraph);
    EXPECT_EQ(profile.pieces.secondDisplaySource, m.secondDisplaySource);
    EXPECT_EQ(profile.pieces.thirdDisplaySource, m.thirdDisplaySource);
    EXPECT_EQ(profile.sourceLists, plugin::SourceListMapping::Shifted);
    EXPECT_EQ(profile.resetConstantCombos, plugin::ResetConstantCombos::Absent);
    EXPECT_EQ(profile.octalEditor, plugin::OctalEditor::Absent);
    EXPECT_EQ(profile.formPath, folderOf(m) + "/TChild.yaml");

    // SRA..SRX, then SR1..SR799 without 722 and 727.
    const QStringList reads = profile.initialReadCommands();
    ASSERT_EQ(reads.size(), 24 + 797);
    EXPECT_EQ(reads.first(), "SRA");
    EXPECT_EQ(reads.at(24), "SR1");
    EXPECT_EQ(reads.last(), "SR799");
    EXPECT_FALSE(reads.contains("SR722"));
    EXPECT_FALSE(reads.contains("SR727"));
    EXPECT_FALSE(reads.contains("SR2049"));

    for (int index : {182, 795, 796}) EXPECT_FALSE(profile.intakeIndexes.applies(index, true)) << index;
    for (int index : {161, 186}) EXPECT_TRUE(profile.intakeIndexes.applies(index, true)) << index;
    for (int index : {182, 186}) EXPECT_TRUE(profile.dispatcherIndexes.applies(index, false)) << index;
    for (int index : {835, 836, 845}) EXPECT_FALSE(profile.dispatcherIndexes.applies(index, true)) << index;
    EXPECT_EQ(profile.dispatcherIndexes.applies(758, true), m.dispatchesIndex758);

    EXPECT_TRUE(profile.publishes("KFactor", false));
    for (const char* lacking : {"AutoZeroManual", "ConstrainOctal", "ResetConstChange", "TotalPeriod",
                                "TotalRollOver", "ValidateOctal"})
        EXPECT_FALSE(profile.publishes(lacking)) << lacking;
    EXPECT_TRUE(profile.publishes("SPActivation"));

    EXPECT_EQ(profile.numericEditors.remove, std::set<int>({150, 758, 759, 760, 761, 762}));
    ASSERT_EQ(profile.numericEditors.set.size(), 1u);
    const plugin::NumericEditorRule& word = profile.numericEditors.set.front();
    EXPECT_EQ(word.tags, std::set<int>({763, 764}));
    EXPECT_EQ(word.limit, "ConstrainWord");
    EXPECT_EQ(word.filter, "ValidatePos");
    EXPECT_EQ(word.length, 5);
    EXPECT_FALSE(word.lengthFromDigits);
    EXPECT_TRUE(word.trailing.none());
}

// The binding table: no manual capture, reset constant or period handlers, the reset value
// combos left by the exit handler.
TEST_P(PluginBaseModelForms, EditBindingsFollowVariantA) {
    std::map<QString, QStringList> bound;
    for (const auto& b : plugin::deliverableEditBindings(profile)) bound[b.handler] += b.controls;
    for (const char* absent : {"AutoZeroManual", "ResetConstChange", "TotalPeriod", "TotalRollOver"})
        EXPECT_FALSE(bound.count(absent)) << absent;
    EXPECT_EQ(bound["ResetValueExit"], QStringList({"ComboBox80", "ComboBox81", "ComboBox82", "ComboBox83",
                                                    "ComboBox84", "ComboBox85"}));
    EXPECT_EQ(bound["ResetValueChange"], QStringList({"ComboBox80", "ComboBox81", "ComboBox82", "ComboBox83",
                                                      "ComboBox84", "ComboBox85"}));
}

TEST_P(PluginBaseModelForms, FormLoadsWithEveryControlAndHandler) {
    const BaseModel& m = GetParam();
    open();
    ASSERT_TRUE(child);

    // Pages: the same sixteen, page 12 under its base-model caption.
    ASSERT_EQ(child->PageControl1->PageCount(), 16);
    EXPECT_EQ(child->PageControl1->Pages(12)->Caption(), "Scaling && Communications");

    // Display: brightness or contrast steps, the front-panel buttons.
    EXPECT_EQ(child->TrackBar1->Max(), m.brightnessMax);
    ASSERT_NE(groupOf(child->TrackBar1), nullptr);
    EXPECT_EQ(groupOf(child->TrackBar1)->Caption(), m.brightnessCaption);
    platform::Label* function3 = child->FunctionThreeLabel;
    EXPECT_EQ(function3 != nullptr, m.functionThree);
    EXPECT_EQ(child->FindComponent("Label482") != nullptr, m.functionThree);
    if (function3) {
        EXPECT_EQ(function3->Caption(), "Function 3");
        EXPECT_FALSE(function3->Enabled());
        EXPECT_EQ(function3->Parent(), child->Label284->Parent());
    }
    EXPECT_FALSE(child->Label273->Enabled());

    // Display Settings: the second and third display sources.
    EXPECT_EQ(groupOf(child->ComboBox92)->Visible(), m.secondDisplaySource);
    EXPECT_EQ(groupOf(child->ComboBox60)->Visible(), m.thirdDisplaySource);

    // Channels: seven input types on channel 2, channel 4's list ends at "Real Time Clock".
    EXPECT_EQ(child->ComboBox21->Items(), QStringList({"Disabled", "Voltage / Current", "Thermocouple",
                                                       "RTD 3 Wire", "Frequency", "Period", "Counter"}));
    EXPECT_EQ(child->ComboBox19->Items().last(), "Real Time Clock");
    for (platform::CheckBox* manual :
         {child->CheckBox222, child->CheckBox223, child->CheckBox224, child->CheckBox225, child->CheckBox226})
        EXPECT_FALSE(manual->Visible()) << qPrintable(manual->Name());

    // Setpoints: the reset value combos carry the whole source list; no reset constant combos.
    const QStringList& resetItems = plugintest::resetValueItemsA();
    for (platform::ComboBox* reset : {child->ComboBox80, child->ComboBox85}) {
        EXPECT_EQ(reset->Items(), resetItems) << qPrintable(reset->Name());
        EXPECT_TRUE(reset->OnExit) << qPrintable(reset->Name());
    }
    for (platform::ComboBox* constant : {child->ComboBox97, child->ComboBox102}) {
        EXPECT_FALSE(constant->Visible()) << qPrintable(constant->Name());
        EXPECT_FALSE(constant->OnExit) << qPrintable(constant->Name());
    }

    // Totalisators: "K Factor" values, no period or roll-over.
    EXPECT_EQ(child->Label40->Tag(), 761);
    EXPECT_EQ(child->Label45->Tag(), 762);
    for (platform::Label* kFactor : {child->Label40, child->Label45})
        EXPECT_TRUE(kFactor->OnDblClick) << qPrintable(kFactor->Name());
    for (platform::ComboBox* period : {child->ComboBox95, child->ComboBox96}) {
        EXPECT_FALSE(period->Visible());
        EXPECT_FALSE(period->OnChange);
    }
    for (platform::CheckBox* rollOver : {child->CheckBox220, child->CheckBox221}) {
        EXPECT_FALSE(rollOver->Visible());
        EXPECT_FALSE(rollOver->OnClick);
    }

    // No serial address; the table grids carry no table numbers; a fixed Data Table.
    EXPECT_EQ(child->FindComponent("Label515"), nullptr);
    for (platform::StringGrid* grid :
         {child->StringGrid3, child->StringGrid4, child->StringGrid5, child->StringGrid6})
        EXPECT_EQ(grid->Tag(), 0) << qPrintable(grid->Name());
    EXPECT_EQ(child->StringGrid1->RowCount(), 700);

    // Linearization: each table box's tag is the digit it writes; channels 3 and 4 only have
    // their own table's box enabled.
    const struct {
        const char* box;
        int tag;
        bool enabled;
    } tableBoxes[] = {
        {"CheckBox133", 1, true},  {"CheckBox140", 2, true},  {"CheckBox147", 3, true},
        {"CheckBox154", 4, true},  {"CheckBox142", 5, true},  {"CheckBox136", 6, true},
        {"CheckBox2", 1, true},    {"CheckBox138", 2, true},  {"CheckBox145", 3, true},
        {"CheckBox152", 4, true},  {"CheckBox148", 5, true},  {"CheckBox137", 6, true},
        {"CheckBox134", 1, true},  {"CheckBox144", 2, true},  {"CheckBox151", 3, true},
        {"CheckBox158", 4, true},  {"CheckBox149", 5, true},  {"CheckBox150", 3, false},
        {"CheckBox139", 0, false}, {"CheckBox146", 3, true},  {"CheckBox132", 0, false},
        {"CheckBox153", 3, false}, {"CheckBox143", 0, false}, {"CheckBox135", 0, false},
        {"CheckBox157", 3, true},
    };
    for (const auto& t : tableBoxes) {
        auto* box = dynamic_cast<platform::CheckBox*>(child->FindComponent(QLatin1String(t.box)));
        ASSERT_NE(box, nullptr) << t.box;
        EXPECT_EQ(box->Tag(), t.tag) << t.box;
        EXPECT_EQ(box->Enabled(), t.enabled) << t.box;
    }

    EXPECT_TRUE(host.sent.isEmpty());
}

// The log memory (register 223) makes room for tables 2-4: their groups, the 125 point table
// group and their grids are enabled with 32K or more and disabled below.
TEST_P(PluginBaseModelForms, LogMemoryEnablesTablesTwoToFour) {
    open();
    ASSERT_TRUE(child);
    child->ReceiveReply(QStringLiteral("813*0"));
    const QStringList controls = {"Panel15",     "Panel16",     "Panel17",    "GroupBox39",
                                  "StringGrid4", "StringGrid5", "StringGrid6"};
    const auto enabled = [&](const QString& name) {
        auto* c = dynamic_cast<platform::Control*>(child->FindComponent(name));
        EXPECT_NE(c, nullptr) << qPrintable(name);
        return c && c->Enabled();
    };
    child->ReceiveReply(QStringLiteral("255*7"));
    EXPECT_EQ(child->Label366->Caption(), "28K");
    for (const QString& name : controls) EXPECT_FALSE(enabled(name)) << qPrintable(name);
    EXPECT_EQ(dynamic_cast<platform::GroupBox*>(child->FindComponent("Panel16"))->Caption(), "Table 3");
    EXPECT_EQ(dynamic_cast<platform::GroupBox*>(child->FindComponent("GroupBox39"))->Caption(),
              "Apply 125 point Table to");
    child->ReceiveReply(QStringLiteral("255*8"));
    EXPECT_EQ(child->Label366->Caption(), "32K");
    for (const QString& name : controls) EXPECT_TRUE(enabled(name)) << qPrintable(name);
    EXPECT_TRUE(host.sent.isEmpty());
}

// Once the read completes every handler of the binding table is bound, and none that the
// model lacks.
TEST_P(PluginBaseModelForms, CompletedReadBindsTheModelsHandlersOnly) {
    open();
    ASSERT_TRUE(child);
    child->ReceiveReply(QStringLiteral("813*0"));
    EXPECT_EQ(child->PendingEditHandlers(), QStringList());
    EXPECT_TRUE(child->CheckBox171->OnClick);
    EXPECT_TRUE(child->CheckBox206->OnClick);
    EXPECT_FALSE(child->CheckBox222->OnClick);
    EXPECT_FALSE(child->ComboBox97->OnChange);
    EXPECT_TRUE(child->ComboBox80->OnChange);
    EXPECT_TRUE(child->TrackBar1->OnChange);
}

INSTANTIATE_TEST_SUITE_P(BaseModels, PluginBaseModelForms, ::testing::ValuesIn(kBaseModels),
                         [](const ::testing::TestParamInfo<BaseModel>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
