// The windows of Alder and Birch as their form descriptions build them: the sixteen pages in
// the order the user sees them, each control on its page with the captions and items the
// user reads, the register each value label, source combo and format control stands for
// (the editor and the handlers write the register in the control's tag), and every page
// laid out within the window at its 800 x 600 design size. The pages are also rendered to
// <build>/pages-forms/<Name>/ for people to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "plugin/older_family/older_child.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/meter_sim.h"

namespace {

using older_family::Model;
using plugintest::FakeHost;

struct FormCase {
    Model model;
    const char* name;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

const FormCase kForms[] = {{Model::Alder, "Alder"}, {Model::Birch, "Birch"}};

class OlderFamilyForms : public ::testing::TestWithParam<FormCase> {
  protected:
    FakeHost host;
    std::unique_ptr<older_family::TChild> child;

    void SetUp() override {
        const QString form =
            QStringLiteral(CORVANE_SOURCE_DIR "/plugins/%1/TChild.yaml").arg(GetParam().name);
        child = std::make_unique<older_family::TChild>(GetParam().model, form, &host);
        host.sent.clear();
    }
    bool birch() const { return GetParam().model == Model::Birch; }

    template <class T>
    T* find(const QString& name) const {
        auto* c = dynamic_cast<T*>(child->FindComponent(name));
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }

    // The page of PageControl1 that holds the control (-1 when none does).
    int pageOf(const QString& name) const {
        auto* c = dynamic_cast<platform::Control*>(child->FindComponent(name));
        if (!c) return -1;
        for (platform::Container* p = c->Parent(); p; p = p->Parent()) {
            auto* sheet = dynamic_cast<platform::TabSheet*>(p);
            if (sheet && sheet->pageControl() == child->PageControl1) return sheet->PageIndex();
        }
        return -1;
    }

    // The caption of the group box around the control (empty when none).
    QString groupOf(const QString& name) const {
        auto* c = dynamic_cast<platform::Control*>(child->FindComponent(name));
        for (platform::Container* p = c ? c->Parent() : nullptr; p; p = p->Parent())
            if (auto* g = dynamic_cast<platform::GroupBox*>(p)) return g->Caption();
        return {};
    }
};

// Runs the event loop until the window system has laid out and shown what `shown` asks for,
// at most 30 s; false when it has not.
bool settle(const std::function<bool()>& shown) {
    return metersim::MeterSim::waitUntil(shown, 30000);
}

TEST_P(OlderFamilyForms, TheSixteenPagesAreInTheOrderTheWindowShowsThem) {
    const QStringList expected = {"Display",
                                  "Display Settings",
                                  "Result",
                                  "Channel 1",
                                  "Channel 2",
                                  "Channel 3",
                                  "Channel 4",
                                  "Setpoints",
                                  "Totalisators",
                                  "Linearization",
                                  "Clock && Data Logging",
                                  "Digital Inputs",
                                  "Macro Control",
                                  "Calibration",
                                  "Notes",
                                  "Data Table"};
    ASSERT_EQ(child->PageControl1->PageCount(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(child->PageControl1->Pages(i)->Caption(), expected[i]) << "page " << i;
    EXPECT_EQ(child->PageControl1->ActivePageIndex(), 0);
}

// Each control sits on the page whose replies and handlers it serves.
TEST_P(OlderFamilyForms, EachControlIsOnThePageItServes) {
    const std::map<QString, int> pages = {
        {"Label107", 0},    {"Label116", 0},      {"TrackBar1", 0},     {"Label273", 0},
        {"Label291", 0},    {"Image6", 0},        {"CheckBox119", 1},   {"CheckBox18", 1},
        {"CheckBox117", 1}, {"ComboBox5", 1},     {"Edit3", 1},         {"ComboBox2", 1},
        {"ComboBox86", 1},  {"Label35", 1},       {"ComboBox79", 1},    {"ComboBox91", 1},
        {"Label153", 2},    {"Label156", 2},      {"ComboBox30", 2},    {"CheckBox68", 2},
        {"ComboBox11", 3},  {"ComboBox1", 3},     {"RadioButton18", 3}, {"Label47", 3},
        {"CheckBox164", 3}, {"ComboBox21", 4},    {"Label264", 4},      {"RadioButton28", 4},
        {"ComboBox15", 5},  {"RadioButton38", 5}, {"ComboBox19", 6},    {"RadioButton48", 6},
        {"ComboBox31", 7},  {"Label214", 7},      {"Label242", 7},      {"ComboBox61", 7},
        {"ComboBox85", 7},  {"Label40", 8},       {"Label45", 8},       {"ComboBox87", 8},
        {"StringGrid3", 9}, {"StringGrid6", 9},   {"Panel17", 9},       {"GroupBox39", 9},
        {"Label561", 9},    {"Label272", 10},     {"Label275", 10},     {"CheckBox5", 10},
        {"Label327", 10},   {"RadioButton6", 10}, {"ComboBox89", 10},   {"Memo2", 10},
        {"Button9", 10},    {"CheckBox87", 10},   {"RadioGroup3", 11},  {"CheckBox206", 11},
        {"GroupBox46", 11}, {"Label60", 13},      {"Label75", 13},      {"ComboBox10", 13},
        {"Label103", 13},   {"Memo1", 14},        {"StringGrid1", 15},
    };
    for (const auto& [name, page] : pages) EXPECT_EQ(pageOf(name), page) << name.toStdString();
    // The access matrix, the trigger buttons and the table panels are in the groups the
    // dispatcher enables and disables as a whole.
    EXPECT_EQ(groupOf("CheckBox130"), "Settings");
    EXPECT_EQ(groupOf("RadioButton1"), "Trigger");
    EXPECT_EQ(find<platform::GroupBox>("GroupBox27")->Caption(), "Trigger");
    EXPECT_EQ(find<platform::GroupBox>("GroupBox39")->Caption(), "Apply 125 point Table to");
    EXPECT_EQ(groupOf("CheckBox142"), "Apply 125 point Table to");
}

// The registers the value labels stand for: the numeric editor writes the register in the
// label's tag, and a double click opens it.
TEST_P(OlderFamilyForms, ValueLabelsCarryTheRegisterTheEditorWrites) {
    const std::map<QString, int> registers = {
        {"Label48", 6},    {"Label176", 11},  {"Label153", 24},  {"Label60", 24},   {"Label64", 25},
        {"Label68", 25},   {"Label76", 26},   {"Label84", 26},   {"Label63", 27},   {"Label156", 27},
        {"Label67", 28},   {"Label71", 28},   {"Label79", 29},   {"Label87", 29},   {"Label93", 34},
        {"Label102", 35},  {"Label94", 36},   {"Label103", 37},  {"Label191", 65},  {"Label214", 65},
        {"Label196", 70},  {"Label183", 71},  {"Label221", 71},  {"Label188", 76},  {"Label165", 77},
        {"Label228", 77},  {"Label181", 82},  {"Label47", 97},   {"Label264", 98},  {"Label80", 102},
        {"Label127", 102}, {"Label72", 103},  {"Label140", 103}, {"Label83", 104},  {"Label130", 104},
        {"Label75", 105},  {"Label143", 105}, {"Label200", 115}, {"Label207", 115}, {"Label205", 120},
        {"Label248", 711}, {"Label560", 714}, {"Label250", 715}, {"Label561", 718}, {"Label317", 723},
        {"Label327", 726}, {"Label136", 734}, {"Label378", 738}, {"Label123", 739}, {"Label138", 743},
        {"Label347", 744}, {"Label133", 748}, {"Label348", 749}, {"Label134", 753}, {"Label235", 754},
        {"Label242", 756}, {"Label39", 763},  {"Label44", 764},  {"Label125", 766}, {"Label363", 770},
    };
    for (const auto& [name, reg] : registers) {
        auto* label = find<platform::Label>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Tag(), reg) << name.toStdString();
        EXPECT_TRUE(bool(label->OnDblClick)) << name.toStdString() << " opens no editor";
    }
    // The totalisers' K factors open the K factor dialog on their own registers.
    EXPECT_EQ(find<platform::Label>("Label40")->Tag(), 761);
    EXPECT_EQ(find<platform::Label>("Label45")->Tag(), 762);
    EXPECT_TRUE(bool(find<platform::Label>("Label40")->OnDblClick));
}

// The names of the display texts: the text editor writes the letter register whose index is
// the label's tag (A = 0).
TEST_P(OlderFamilyForms, NameLabelsCarryTheirTextRegister) {
    const std::map<QString, int> letters = {
        {"Label1", 7},   {"Label2", 8},   {"Label3", 9},    {"Label41", 9},  {"Label4", 10},
        {"Label46", 10}, {"Label5", 11},  {"Label166", 11}, {"Label10", 16}, {"Label171", 16},
        {"Label20", 17}, {"Label30", 18}, {"Label31", 19},  {"Label11", 19}, {"Label32", 20},
        {"Label21", 20}, {"Label33", 21}, {"Label118", 21}, {"Label34", 22}, {"Label131", 22},
    };
    for (const auto& [name, index] : letters) {
        auto* label = find<platform::Label>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Tag(), index) << name.toStdString();
        EXPECT_TRUE(bool(label->OnDblClick)) << name.toStdString() << " opens no editor";
    }
    EXPECT_EQ(find<platform::Label>("Label35")->Caption(), "Print String");
}

QStringList sourceItems(bool birch, const QString& first) {
    QStringList items = {"OFF", first};
    if (birch)
        items << "Display 2"
              << "Display 3";
    items << "Result"
          << "Channel 1"
          << "Channel 2"
          << "Channel 3"
          << "Channel 4"
          << "Totalisator 1"
          << "Totalisator 2"
          << "Peak"
          << "Valley"
          << "Tare"
          << "PID 1"
          << "PID 2"
          << "Register: ";
    return items;
}

// Every source combo lists the family's sources (Birch's with Display 2 and 3 after the
// first source) and carries its source register; the setpoint sources go on with the pins.
TEST_P(OlderFamilyForms, SourceCombosListTheFamilysSourcesAndCarryTheirRegister) {
    const bool b = birch();
    EXPECT_EQ(find<platform::ComboBox>("ComboBox2")->Items(), sourceItems(b, "Default Source"));
    EXPECT_EQ(find<platform::ComboBox>("ComboBox2")->Tag(), 170);
    const std::map<QString, int> plain = {{"ComboBox86", 173}, {"ComboBox9", 174},  {"ComboBox10", 175},
                                          {"ComboBox87", 176}, {"ComboBox88", 177}, {"ComboBox61", 185},
                                          {"ComboBox66", 190}};
    for (const auto& [name, reg] : plain) {
        auto* combo = find<platform::ComboBox>(name);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Items(), sourceItems(b, "Display")) << name.toStdString();
        EXPECT_EQ(combo->Tag(), reg) << name.toStdString();
        EXPECT_TRUE(bool(combo->OnChange)) << name.toStdString();
    }
    QStringList setpointItems = sourceItems(b, b ? "Main Display" : "Display");
    setpointItems.removeLast();
    setpointItems << "Lock Pin"
                  << "Hold Pin"
                  << "Capture Pin"
                  << "Digital Input 1"
                  << "Digital Input 2"
                  << "Digital Input 3"
                  << "Register: ";
    const QStringList setpoints = {"ComboBox31", "ComboBox33", "ComboBox34",
                                   "ComboBox35", "ComboBox36", "ComboBox37"};
    for (int k = 0; k < 6; ++k) {
        auto* combo = find<platform::ComboBox>(setpoints[k]);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Items(), setpointItems) << setpoints[k].toStdString();
        EXPECT_EQ(combo->Tag(), 179 + k);
        EXPECT_TRUE(bool(combo->OnChange)) << setpoints[k].toStdString();
    }
    EXPECT_EQ(setpointItems.indexOf("Lock Pin"), b ? 16 : 14);
    EXPECT_EQ(setpointItems.indexOf("Register: "), b ? 22 : 20);
}

TEST_P(OlderFamilyForms, OnlyBirchHasTheSourcesOfDisplayTwoAndThree) {
    if (!birch()) {
        EXPECT_EQ(child->FindComponent("ComboBox55"), nullptr);
        EXPECT_EQ(child->FindComponent("ComboBox56"), nullptr);
        return;
    }
    for (const auto& [name, reg] : std::map<QString, int>{{"ComboBox55", 171}, {"ComboBox56", 172}}) {
        auto* combo = find<platform::ComboBox>(name);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Tag(), reg);
        EXPECT_EQ(combo->Items(), sourceItems(true, "Display"));
        EXPECT_EQ(pageOf(name), 1);
        EXPECT_TRUE(bool(combo->OnChange));
    }
}

// The format and rounding combos carry their format register, the trailing-character edits
// theirs; the handlers write the register in the tag.
TEST_P(OlderFamilyForms, FormatControlsCarryTheirFormatRegisters) {
    const std::map<QString, int> formats = {
        {"ComboBox5", 199},  {"ComboBox8", 199},  {"ComboBox12", 200}, {"ComboBox13", 200},
        {"ComboBox22", 201}, {"ComboBox23", 201}, {"ComboBox16", 202}, {"ComboBox17", 202},
        {"ComboBox20", 203}, {"ComboBox25", 203}, {"ComboBox4", 204},  {"ComboBox3", 204},
        {"ComboBox7", 205},  {"ComboBox6", 205},  {"ComboBox28", 225}, {"ComboBox29", 225},
    };
    for (const auto& [name, reg] : formats)
        EXPECT_EQ(find<platform::ComboBox>(name)->Tag(), reg) << name.toStdString();
    EXPECT_EQ(find<platform::ComboBox>("ComboBox5")->ItemCount(), 12);
    EXPECT_EQ(find<platform::ComboBox>("ComboBox5")->Items().at(11), "Octal");
    EXPECT_EQ(find<platform::ComboBox>("ComboBox8")->Items(), QStringList({"None", "2 x", "5 x", "10 x"}));
    const std::map<QString, int> characters = {{"Edit3", 206}, {"Edit11", 207}, {"Edit21", 208},
                                               {"Edit4", 209}, {"Edit5", 210},  {"Edit1", 211},
                                               {"Edit2", 212}, {"Edit6", 226}};
    for (const auto& [name, reg] : characters) {
        auto* edit = find<platform::Edit>(name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->Tag(), reg) << name.toStdString();
        EXPECT_EQ(edit->MaxLength(), 1) << name.toStdString();
        EXPECT_TRUE(bool(edit->OnExit)) << name.toStdString() << " sends nothing when left";
    }
}

// The setpoint columns: the combos and boxes carry the register their handlers write (the
// flag digits 142-147, the reset words 164-169, the control words 193-198).
TEST_P(OlderFamilyForms, SetpointControlsCarryTheRegisterTheirHandlersWrite) {
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k + 1);
        auto name = [](const char* kind, int n) { return QStringLiteral("%1%2").arg(kind).arg(n); };
        EXPECT_EQ(find<platform::ComboBox>(name("ComboBox", 43 + k))->Tag(), 193 + k);  // mode
        EXPECT_EQ(find<platform::ComboBox>(name("ComboBox", 49 + k))->Tag(), 142 + k);  // direction
        EXPECT_EQ(find<platform::ComboBox>(name("ComboBox", 67 + k))->Tag(), 193 + k);  // action
        EXPECT_EQ(find<platform::ComboBox>(name("ComboBox", 73 + k))->Tag(), 142 + k);  // latch
        EXPECT_EQ(find<platform::ComboBox>(name("ComboBox", 80 + k))->Tag(), 164 + k);  // reset value
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 26 + k))->Caption(), "Level");
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 26 + k))->Tag(), 164 + k);
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 32 + k))->Caption(), "Make");
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 32 + k))->Tag(), 164 + k);
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 38 + k))->Caption(), "Break");
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 38 + k))->Tag(), 164 + k);
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 50 + k))->Caption(), "Log");
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 50 + k))->Tag(), 164 + k);
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 44 + k))->Caption(), "Print");
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 44 + k))->Tag(), 193 + k);
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 56 + k))->Caption(), "Inverted");
        EXPECT_EQ(find<platform::CheckBox>(name("CheckBox", 62 + k))->Caption(), "Display Flash");
    }
    const QStringList tracking = {"OFF",        "Setpoint 1", "Setpoint 2", "Setpoint 3",
                                  "Setpoint 4", "Setpoint 5", "Setpoint 6"};
    EXPECT_EQ(find<platform::ComboBox>("ComboBox32")->Items(), tracking);
    EXPECT_EQ(find<platform::ComboBox>("ComboBox32")->Tag(), 164);
    EXPECT_EQ(find<platform::ComboBox>("ComboBox43")->Items(),
              QStringList({"Hysteresis", "Deviation", "PID"}));
    EXPECT_EQ(find<platform::ComboBox>("ComboBox44")->Items(), QStringList({"Hysteresis", "Deviation"}));
    EXPECT_EQ(find<platform::ComboBox>("ComboBox67")->Items(),
              QStringList({"Normal", "One Shot", "Pulse", "Repeat"}));
    EXPECT_EQ(find<platform::ComboBox>("ComboBox68")->Items(),
              QStringList({"Normal", "Repeat", "Pulse", "One Shot"}));
    EXPECT_EQ(find<platform::ComboBox>("ComboBox73")->Items(),
              QStringList({"None", "Latch ON", "Latch OFF"}));
    const QStringList resetValues = find<platform::ComboBox>("ComboBox80")->Items();
    ASSERT_EQ(resetValues.size(), 17);
    EXPECT_EQ(resetValues.first(), "Constant");
    EXPECT_EQ(resetValues.at(3), "Display");
    EXPECT_EQ(resetValues.at(15), "PID 2");
    EXPECT_EQ(resetValues.last(), "Register: ");
}

// The "Setpoint Source" grid of the Digital Inputs page: a row of six boxes per pin, the
// pin groups tagged with the pin's position in the setpoint source lists.
TEST_P(OlderFamilyForms, TheSetpointSourceGridHasARowOfSixBoxesPerPin) {
    const QStringList pins = {"Lock Pin",        "Hold Pin",        "Capture Pin",
                              "Digital Input 1", "Digital Input 2", "Digital Input 3"};
    for (int row = 0; row < 6; ++row) {
        auto* group = find<platform::GroupBox>(QStringLiteral("GroupBox%1").arg(41 + row));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->Caption(), pins[row]);
        EXPECT_EQ(group->Tag(), (birch() ? 16 : 14) + row);
        for (int k = 0; k < 6; ++k) {
            const QString box = QStringLiteral("CheckBox%1").arg(171 + 6 * row + k);
            EXPECT_EQ(groupOf(box), pins[row]) << box.toStdString();
            EXPECT_EQ(find<platform::CheckBox>(box)->Caption(), QStringLiteral("Setpoint %1").arg(k + 1));
        }
    }
}

// Alder's "Macro Control" page: the macro table and the three code pages; Birch's page is
// empty.
TEST_P(OlderFamilyForms, OnlyAlderHasTheMacroTableAndTheCodePages) {
    platform::TabSheet* macro = child->PageControl1->Pages(12);
    if (birch()) {
        EXPECT_EQ(child->FindComponent("PageControl2"), nullptr);
        EXPECT_EQ(child->FindComponent("Memo3"), nullptr);
        EXPECT_EQ(child->FindComponent("RadioButton7"), nullptr);
        EXPECT_TRUE(macro->Controls().empty());
        return;
    }
    auto* inner = find<platform::PageControl>("PageControl2");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(pageOf("PageControl2"), 12);
    ASSERT_EQ(inner->PageCount(), 3);
    const QStringList pages = {"Source Code", "Compiled Code", "Code currently loaded"};
    const QStringList memos = {"Memo3", "Memo4", "Memo5"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(inner->Pages(i)->Caption(), pages[i]);
        auto* memo = find<platform::Memo>(memos[i]);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Parent(), inner->Pages(i));
    }
    EXPECT_EQ(inner->ActivePageIndex(), 0);
    const std::map<QString, QString> entries = {{"RadioButton7", "Model ID"},
                                                {"RadioButton8", "Edit Up"},
                                                {"RadioButton20", "Edit Down"},
                                                {"RadioButton29", "View Mode"},
                                                {"RadioButton30", "Main Loop"}};
    for (const auto& [name, caption] : entries) {
        EXPECT_EQ(find<platform::RadioButton>(name)->Caption(), caption);
        EXPECT_EQ(pageOf(name), 12);
    }
    for (const char* label : {"Label405", "Label406", "Label423", "Label424", "Label109", "Label110",
                              "Label426", "Label433", "Label427", "Label435"}) {
        EXPECT_EQ(find<platform::Label>(label)->Caption(), "------") << label;
        EXPECT_EQ(pageOf(label), 12) << label;
    }
}

// The four table grids (32 points of input and output, the point number in the fixed
// column) and the register image of 8 columns by 700 rows.
TEST_P(OlderFamilyForms, TheTableGridsHoldThirtyTwoPointsOfInputAndOutput) {
    for (int n = 3; n <= 6; ++n) {
        auto* grid = find<platform::StringGrid>(QStringLiteral("StringGrid%1").arg(n));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->ColCount(), 3);
        EXPECT_EQ(grid->RowCount(), 32);
        EXPECT_EQ(pageOf(QStringLiteral("StringGrid%1").arg(n)), 9);
    }
    auto* image = child->StringGrid1;
    EXPECT_EQ(image->ColCount(), 8);
    EXPECT_EQ(image->RowCount(), 700);
}

// The "Clock && Data Logging" page: the four entries of registers to be logged, their value
// labels hidden until an entry is on, and the trigger buttons in the order of their codes.
TEST_P(OlderFamilyForms, TheLoggingPageShowsTheLoggedRegistersAndTriggers) {
    const QStringList boxes = {"CheckBox5", "CheckBox90", "CheckBox91", "CheckBox92"};
    const QStringList labels = {"Label317", "Label324", "Label326", "Label327"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(find<platform::CheckBox>(boxes[k])->Tag(), 723 + k);
        EXPECT_EQ(groupOf(boxes[k]), "Registers to be Logged");
        auto* label = find<platform::Label>(labels[k]);
        EXPECT_FALSE(label->Visible()) << labels[k].toStdString();
        // Shown when its entry is on: beside the entry's box, inside the group.
        label->setVisible(true);
        auto* box = find<platform::CheckBox>(boxes[k]);
        EXPECT_GE(label->Left(), box->Left() + box->Width()) << labels[k].toStdString();
        EXPECT_LE(label->Left() + label->Width(), label->Parent()->Width()) << labels[k].toStdString();
        EXPECT_LT(std::abs(label->Top() - box->Top()), box->Height()) << labels[k].toStdString();
    }
    const QStringList triggers = {"No External Trigger", "PROGRAM Button", "F1 Button",
                                  "F2 Button",           "HOLD Pin",       "LOCK Pin"};
    for (int k = 0; k < 6; ++k) {
        auto* button = find<platform::RadioButton>(QStringLiteral("RadioButton%1").arg(k + 1));
        EXPECT_EQ(button->Caption(), triggers[k]);
        EXPECT_EQ(button->Tag(), k);
    }
    EXPECT_EQ(find<platform::ComboBox>("ComboBox89")->Items(),
              QStringList({"No Data Logging", "Cyclic Buffer", "Linear Buffer"}));
    EXPECT_EQ(find<platform::Label>("Label272")->Caption(), "--:--:--");
}

// Every page fits the window at its design size: no control of a page reaches beyond the
// page (the setpoint columns and the table grids scroll inside their own boxes).
TEST_P(OlderFamilyForms, EveryPageFitsTheWindowAtItsDesignSize) {
    QMainWindow* window = child->window();
    ASSERT_NE(window, nullptr);
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(settle([&] { return window->isVisible(); }));

    const QString build = qEnvironmentVariable("CORVANE_BUILD_DIR", QDir::currentPath());
    QDir folder(build + QStringLiteral("/pages-forms/") + QString::fromLatin1(GetParam().name));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (int i = 0; i < child->PageControl1->PageCount(); ++i) {
        platform::TabSheet* sheet = child->PageControl1->Pages(i);
        SCOPED_TRACE(sheet->Caption().toStdString());
        child->PageControl1->setActivePageIndex(i);
        QWidget* page = sheet->clientWidget();
        EXPECT_TRUE(settle([&] { return page->isVisible() && page->width() > 700 && page->height() > 450; }));
        const QRect area = page->rect();
        ASSERT_GT(area.width(), 700);
        ASSERT_GT(area.height(), 450);
        for (QWidget* w : page->findChildren<QWidget*>()) {
            auto* c = platform::Control::ofWidget(w);
            if (!c || c->widget() != w || !w->isVisibleTo(page)) continue;
            bool scrolled = false;
            for (platform::Container* p = c->Parent(); p && p != sheet; p = p->Parent())
                if (p->kind() == "ScrollBox" || p->kind() == "PageControl") scrolled = true;
            if (scrolled) continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            EXPECT_TRUE(area.contains(r))
                << c->Name().toStdString() << " (" << c->kind().toStdString() << ") at " << r.x() << ","
                << r.y() << " " << r.width() << "x" << r.height() << " outside " << area.width() << "x"
                << area.height();
        }
        const QString path = folder.filePath(QStringLiteral("%1.png").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_TRUE(window->grab().toImage().save(path)) << path.toStdString();
    }
    window->hide();
}

// The handlers the form binds from the start, before the edit handlers are bound in code:
// the editors, the tare and pin boxes, the view-mode boxes, the display format and
// character controls, the access-matrix focus colours, the clock and the log upload.
TEST_P(OlderFamilyForms, TheFormBindsThePagesHandlersFromTheStart) {
    struct Bound {
        const char* control;
        const char* event;
    };
    const Bound bound[] = {
        {"CheckBox68", "OnClick"},  {"CheckBox70", "OnClick"},  {"CheckBox161", "OnClick"},
        {"CheckBox162", "OnClick"}, {"CheckBox1", "OnClick"},   {"CheckBox170", "OnClick"},
        {"CheckBox11", "OnClick"},  {"CheckBox21", "OnClick"},  {"CheckBox16", "OnClick"},
        {"CheckBox17", "OnClick"},  {"CheckBox3", "OnClick"},   {"CheckBox4", "OnClick"},
        {"CheckBox62", "OnClick"},  {"CheckBox171", "OnClick"}, {"CheckBox206", "OnClick"},
        {"CheckBox119", "OnEnter"}, {"CheckBox119", "OnExit"},  {"CheckBox18", "OnEnter"},
        {"ComboBox8", "OnChange"},  {"ComboBox29", "OnChange"}, {"ComboBox79", "OnChange"},
        {"ComboBox91", "OnChange"}, {"ComboBox27", "OnChange"}, {"ComboBox80", "OnExit"},
        {"Edit3", "OnKeyPress"},    {"Edit3", "OnChange"},      {"Edit3", "OnEnter"},
        {"Label35", "OnDblClick"},  {"Memo6", "OnExit"},        {"Memo6", "OnKeyPress"},
        {"Button8", "OnClick"},     {"Button9", "OnClick"},     {"Timer2", "OnTimer"},
    };
    for (const Bound& b : bound) {
        platform::Component* c = child->FindComponent(QLatin1String(b.control));
        ASSERT_NE(c, nullptr) << b.control;
        const QString event = QLatin1String(b.event);
        bool isBound = false;
        if (event == "OnTimer")
            isBound = bool(dynamic_cast<platform::Timer*>(c)->OnTimer);
        else if (event == "OnChange")
            isBound =
                bool(dynamic_cast<platform::ComboBox*>(c) ? dynamic_cast<platform::ComboBox*>(c)->OnChange
                                                          : dynamic_cast<platform::Edit*>(c)->OnChange);
        else if (event == "OnClick")
            isBound = bool(dynamic_cast<platform::Control*>(c)->OnClick);
        else if (event == "OnDblClick")
            isBound = bool(dynamic_cast<platform::Control*>(c)->OnDblClick);
        else if (event == "OnEnter")
            isBound = bool(dynamic_cast<platform::WinControl*>(c)->OnEnter);
        else if (event == "OnExit")
            isBound = bool(dynamic_cast<platform::WinControl*>(c)->OnExit);
        else if (event == "OnKeyPress")
            isBound = bool(dynamic_cast<platform::WinControl*>(c)->OnKeyPress);
        EXPECT_TRUE(isBound) << b.control << "." << b.event;
    }
    // Leaving the clock page stops the clock (the page change starts it).
    EXPECT_TRUE(bool(child->PageControl1->Pages(10)->OnExit));
    // The older family has no log reset: its button does nothing.
    EXPECT_FALSE(bool(find<platform::Button>("Button11")->OnClick));
    // The table grids: Birch's four carry the menu and the grid events, Alder's table 1 only
    // the menu.
    for (int n = 3; n <= 6; ++n) {
        auto* grid = find<platform::StringGrid>(QStringLiteral("StringGrid%1").arg(n));
        const bool menu = birch() || n == 3;
        EXPECT_EQ(grid->getPopupMenu() != nullptr, menu) << n;
        EXPECT_EQ(bool(grid->OnSelectCell), birch()) << n;
        EXPECT_EQ(bool(grid->OnExit), birch()) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyForms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
