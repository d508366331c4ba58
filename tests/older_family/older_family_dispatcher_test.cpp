// The older family's reply dispatcher as the user sees it: each reply line shown in the
// labels, boxes, grids and caption of the window's pages, by register index, for Alder and
// Birch; a reply never writes to the meter, and the clock's own reads reach it once.
#include <gtest/gtest.h>

#include "plugin/core/child.h"
#include "tests/older_family/older_family_dispatcher_fixture.h"
#include "tests/support/meter_sim.h"

namespace {

using older_family::Model;
using olderfamilytest::DispatcherWindow;
using olderfamilytest::giveItems;

// A fixture with no state: each test builds its own DispatcherWindow, which is live unless
// constructed with false.
class OlderFamilyDispatcher : public ::testing::TestWithParam<Model> {};

// Runs every test of the suite for both models, named by modelName.
INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyDispatcher, ::testing::Values(Model::Alder, Model::Birch),
                         [](const auto& info) { return olderfamilytest::modelName(info.param); });

// ---- Texts and values shown as they come -------------------------------------------------

struct LabelRow {
    // A reply's register index, the value it carries, the label to look at and the caption
    // expected there.
    int index;
    const char* value;
    const char* label;
    const char* shown;
};

// Some indexes drive two labels (9, 10, 11, 16, 19 and 22), so the same reply is listed once per
// label. Index 129's "0042" is shown as "42", the only value that changes on its way to a label.
TEST_P(OlderFamilyDispatcher, TextAndValueRegistersShowInTheirLabels) {
    DispatcherWindow w(GetParam());
    const LabelRow rows[] = {
        {7, "Peak", "Label1", "Peak"},        {8, "Valley", "Label2", "Valley"},
        {9, "Flow", "Label3", "Flow"},        {9, "Flow", "Label41", "Flow"},
        {10, "Vol", "Label4", "Vol"},         {10, "Vol", "Label46", "Vol"},
        {11, "SP-1", "Label5", "SP-1"},       {11, "SP-1", "Label166", "SP-1"},
        {16, "SP-6", "Label10", "SP-6"},      {16, "SP-6", "Label171", "SP-6"},
        {17, "Over", "Label20", "Over"},      {18, "Under", "Label30", "Under"},
        {19, "Tank", "Label31", "Tank"},      {19, "Tank", "Label11", "Tank"},
        {22, "Pipe", "Label34", "Pipe"},      {22, "Pipe", "Label131", "Pipe"},
        {23, "Report", "Label35", "Report"},  {129, "0042", "Label47", "42"},
        {130, "7", "Label264", "7"},          {148, "250", "Label201", "250"},
        {152, "-5", "Label205", "-5"},        {743, "2407", "Label248", "2407"},
        {746, "2410", "Label560", "2410"},    {747, "1001", "Label250", "1001"},
        {750, "1004", "Label561", "1004"},    {766, "12", "Label136", "12"},
        {769, "3", "Label16", "3"},           {785, "9", "Label134", "9"},
        {793, "1.2345", "Label40", "1.2345"}, {794, "2.5", "Label45", "2.5"},
        {796, "4", "Label44", "4"},           {798, "5", "Label125", "5"},
        {802, "6", "Label363", "6"},
    };
    for (const LabelRow& row : rows) {
        // Names a failing reply as "index*value", the same form ReceiveReply takes.
        SCOPED_TRACE(QStringLiteral("%1*%2").arg(row.index).arg(row.value).toStdString());
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(w.caption(row.label), QString::fromUtf8(row.shown));
    }
    // After every reply, no command containing "SW" was sent.
    EXPECT_TRUE(w.writes().isEmpty());
}

// Index -1 appends one notes line per reply: two replies give two lines, in order, with no
// duplicates.
TEST_P(OlderFamilyDispatcher, NotesLinesAreAddedToTheNotesMemoOnceEach) {
    DispatcherWindow w(GetParam());
    w.reply(-1, QStringLiteral("First note"));
    w.reply(-1, QStringLiteral("Second note"));
    EXPECT_EQ(w.child->Memo1->Lines(), (QStringList{"First note", "Second note"}));
}

// For each pair the box is set first, then the reply arrives. A ticked box shows the value; a
// clear box shows five dashes even for a new value.
TEST_P(OlderFamilyDispatcher, LiveValuesShowWhileTheirBoxIsCheckedAndDashesOtherwise) {
    DispatcherWindow w(GetParam());
    const struct {
        int index;
        const char* box;
        const char* label;
    } rows[] = {{34, "CheckBox7", "Label107"},  {35, "CheckBox8", "Label108"},
                {36, "CheckBox9", "Label111"},  {37, "CheckBox10", "Label112"},
                {48, "CheckBox14", "Label115"}, {49, "CheckBox15", "Label116"},
                {71, "CheckBox12", "Label113"}, {72, "CheckBox13", "Label114"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto* box = w.control<platform::CheckBox>(row.box);
        box->setChecked(true);
        w.reply(row.index, QStringLiteral("12345"));
        EXPECT_EQ(w.caption(row.label), "12345");
        box->setChecked(false);
        w.reply(row.index, QStringLiteral("678"));
        EXPECT_EQ(w.caption(row.label), "-----");
    }
}

// ---- Brightness, buttons, digital inputs, annunciators ------------------------------------

TEST_P(OlderFamilyDispatcher, BrightnessMovedByAReplyWritesNothingAndAUsersMoveWritesOnceAndReadsBack) {
    // In these tests a reply index runs 32 above the register number it answers: reply 180 moves
    // the bar, and the bar writes to register 148.
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    // Bound by hand, because this window never receives the line that binds the form's own edit
    // handlers.
    c.TrackBar1->OnChange = [&c](platform::Component* s) { c.Brightness(s); };
    w.reply(180, QStringLiteral("3"));
    EXPECT_EQ(c.TrackBar1->Position(), 3);
    w.reply(180, QStringLiteral("6"));
    EXPECT_EQ(c.TrackBar1->Position(), 6);
    // Two replies moved the bar, and nothing was sent.
    EXPECT_TRUE(w.host.sent.isEmpty());
    c.TrackBar1->setPosition(2);  // the user's move
    // A user's move sends exactly one write of the new position, followed by one read of the same
    // register.
    EXPECT_EQ(w.host.sent, (QStringList{"SW148,2*", "SR148*"}));
}

TEST_P(OlderFamilyDispatcher, ButtonLabelsFollowTheirBitsAndBitSevenDisablesTheMeterButtons) {
    DispatcherWindow w(GetParam());
    // 133 = 128 + 4 + 1. Bits 0 and 2 enable Label273 and Label276, the other five labels stay
    // disabled, and bit 7 ticks CheckBox83.
    w.reply(183, QStringLiteral("133"));  // bits 0, 2 and 7
    const char* labels[] = {"Label273", "Label278", "Label276", "Label279",
                            "Label281", "Label282", "Label284"};
    const bool enabled[] = {true, false, true, false, false, false, false};
    for (int bit = 0; bit < 7; ++bit)
        EXPECT_EQ(w.control<platform::Label>(labels[bit])->Enabled(), enabled[bit]) << labels[bit];
    EXPECT_TRUE(w.child->CheckBox83->Checked());
    // 96 = 64 + 32. Bit 5 enables Label282; bit 0 is now clear, so Label273 goes off; and with bit
    // 7 clear, CheckBox83 is cleared.
    w.reply(183, QStringLiteral("96"));  // bits 5 and 6
    EXPECT_TRUE(w.child->Label282->Enabled());
    EXPECT_FALSE(w.child->Label273->Enabled());
    EXPECT_FALSE(w.child->CheckBox83->Checked());
}

TEST_P(OlderFamilyDispatcher, DigitalInputLabelsAreEnabledWhileTheirBitIsClear) {
    DispatcherWindow w(GetParam());
    // 5 = 4 + 1. The labels of bits 0 and 2 (Label117 and Label287) go disabled and the other four
    // are enabled, the reverse of the button labels.
    w.reply(184, QStringLiteral("5"));  // bits 0 and 2
    const char* labels[] = {"Label117", "Label285", "Label287", "Label288", "Label290", "Label291"};
    const bool enabled[] = {false, true, false, true, true, true};
    for (int bit = 0; bit < 6; ++bit)
        EXPECT_EQ(w.control<platform::Label>(labels[bit])->Enabled(), enabled[bit]) << labels[bit];
}

TEST_P(OlderFamilyDispatcher, AnnunciatorPicturesFollowTheirBitsAndAnEmptyValueChangesNothing) {
    DispatcherWindow w(GetParam());
    w.reply(195, QStringLiteral("3"));  // bits 0 and 1: Image6 and Image5
    // The images are listed from bit 0 upward, so Image6 is bit 0 and Image1 is bit 5.
    const char* images[] = {"Image6", "Image5", "Image4", "Image3", "Image2", "Image1"};
    const bool visible[] = {true, true, false, false, false, false};
    for (int bit = 0; bit < 6; ++bit)
        EXPECT_EQ(w.control<platform::Image>(images[bit])->Visible(), visible[bit]) << images[bit];
    // An empty value is no number, so the pictures keep the state that the reply of 3 gave them.
    w.reply(195, QString());
    EXPECT_TRUE(w.child->Image6->Visible());
    EXPECT_FALSE(w.child->Image1->Visible());
}

// ---- Model, version and the table controls ------------------------------------------------

TEST_P(OlderFamilyDispatcher, TheVersionReplySetsTheCaptionAndTheDisplayRangeFromTheModelText) {
    // The caption joins model and version with two spaces. The digit count and range follow the
    // model text: 5 gives 99999 down to -19999, and 6 gives 999999 down to -199999.
    const struct {
        const char* model;
        int digits, max, min;
    } rows[] = {{"A5-SIM", 5, 99999, -19999}, {"B6-SIM", 6, 999999, -199999}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.model);
        DispatcherWindow w(GetParam());
        // The model (185) arrives before the version (186), as in a read.
        w.reply(185, QString::fromUtf8(row.model));
        w.reply(186, QStringLiteral("1.00"));
        EXPECT_EQ(w.child->Caption(), QString::fromUtf8(row.model) + "  1.00");
        EXPECT_EQ(w.child->DisplayDigits, row.digits);
        EXPECT_EQ(w.child->DisplayMax, row.max);
        EXPECT_EQ(w.child->DisplayMin, row.min);
    }
}

TEST_P(OlderFamilyDispatcher, TableControlsFollowTheSingleTableBitAlsoWhenItArrivesAfterTheVersion) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    const std::vector<platform::Control*> shared = {c.ComboBox89, c.ComboBox90, c.CheckBox69, c.CheckBox72,
                                                    c.CheckBox80, c.CheckBox81, c.CheckBox75, c.CheckBox78,
                                                    c.CheckBox82, c.GroupBox27, c.Panel15,    c.Panel16,
                                                    c.Panel17,    c.Button9,    c.Button11,   c.Memo2};
    const std::vector<platform::Control*> alderOnly = {c.GroupBox39, c.StringGrid4, c.StringGrid5,
                                                       c.StringGrid6};
    // Counts how many controls of a list are enabled.
    auto enabledCount = [](const std::vector<platform::Control*>& controls) {
        return std::count_if(controls.begin(), controls.end(),
                             [](platform::Control* x) { return x->Enabled(); });
    };
    // The order of every read: the version (154) first, then the option bits (160).
    w.reply(186, QStringLiteral("1.00"));
    // 17 = 16 + 1. Since 16 and 17 differ only in bit 0, the later reply of 16 isolates that bit.
    w.reply(192, QStringLiteral("17"));  // bit 0: one fixed table
    EXPECT_TRUE(c.SingleTable);
    EXPECT_EQ(enabledCount(shared), 0);
    const bool birch = GetParam() == Model::Birch;
    // Birch leaves the table group and the grids of tables 2-4 as they are.
    EXPECT_EQ(enabledCount(alderOnly), birch ? 4 : 0);
    w.reply(192, QStringLiteral("16"));
    EXPECT_FALSE(c.SingleTable);
    // With bit 0 clear, every shared and model-specific control is enabled again.
    EXPECT_EQ(enabledCount(shared), long(shared.size()));
    EXPECT_EQ(enabledCount(alderOnly), 4);
    // The version's reply applies the bit as it stands.
    w.reply(192, QStringLiteral("1"));
    w.reply(186, QStringLiteral("1.01"));
    EXPECT_EQ(enabledCount(shared), 0);
}

// ---- Scaling and outputs ------------------------------------------------------------------

TEST_P(OlderFamilyDispatcher, ScalingValuesArePaddedToTheDisplayWidth) {
    // Values are filled with trailing zeros to five positions, a minus sign taking one. "1.5"
    // becomes "1.5000", "-2.5" becomes "-2.500" and "10" becomes "10.000"; "12345" already fills
    // all five. Each index drives two labels.
    DispatcherWindow w(GetParam());
    const LabelRow rows[] = {
        {56, "1.5", "Label60", "1.5000"},   {56, "1.5", "Label153", "1.5000"},
        {57, "12345", "Label64", "12345"},  {57, "12345", "Label68", "12345"},
        {58, "-2.5", "Label76", "-2.500"},  {58, "-2.5", "Label84", "-2.500"},
        {134, "10", "Label80", "10.000"},   {134, "10", "Label127", "10.000"},
        {135, "0.25", "Label72", "0.2500"}, {135, "0.25", "Label140", "0.2500"},
    };
    for (const LabelRow& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1*%2").arg(row.index).arg(row.value).toStdString());
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(w.caption(row.label), QString::fromUtf8(row.shown));
    }
}

TEST_P(OlderFamilyDispatcher, InputValuesCarryALeadingZeroWhileTheirFormatIsOctal) {
    DispatcherWindow w(GetParam());
    const struct {
        int index;
        const char* format;
        const char* labels[2];
    } rows[] = {{59, "ComboBox28", {"Label63", "Label156"}},
                {60, "ComboBox12", {"Label67", "Label71"}},
                {61, "ComboBox22", {"Label79", "Label87"}},
                {136, "ComboBox16", {"Label83", "Label130"}},
                {137, "ComboBox20", {"Label75", "Label143"}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.format);
        auto* format = w.control<platform::ComboBox>(row.format);
        // Twelve items, so index 11, the octal format here, exists.
        giveItems(format, 12);
        format->setItemIndex(11);
        // With format 11, "17" shows as "017" in both labels; with format 2, the same reply shows
        // as "17".
        w.reply(row.index, QStringLiteral("17"));
        for (const char* label : row.labels) EXPECT_EQ(w.caption(label), "017");
        format->setItemIndex(2);
        w.reply(row.index, QStringLiteral("17"));
        for (const char* label : row.labels) EXPECT_EQ(w.caption(label), "17");
    }
}

// The position of "Channel 1" in a source list: Birch's lists hold Display 2 and 3 before it.
int channel1Position(Model model) {
    // Birch's lists hold two more entries before Channel 1, so its position is two higher.
    return model == Model::Birch ? 5 : 3;
}

TEST_P(OlderFamilyDispatcher, AnalogOutputValuesShowInTheFormatOfTheOutputsSource) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    for (platform::ComboBox* source : {c.ComboBox9, c.ComboBox10}) {
        // Both output sources point at Channel 1, whose format combo, ComboBox12, decides how the
        // values look.
        giveItems(source, 17);
        source->setItemIndex(channel1Position(GetParam()));
    }
    giveItems(c.ComboBox12, 12);
    c.ComboBox12->setItemIndex(2);  // Channel 1: "X . XX"
    giveItems(c.ComboBox5, 12);
    c.ComboBox5->setItemIndex(0);
    // Format 2 puts two digits after the point: 1234 gives "12.34", -5 gives "-0.05" and 100 gives
    // "1.00". A reply that already holds a point, "12.34", shows as it came.
    const LabelRow rows[] = {{66, "1234", "Label93", "12.34"},
                             {67, "-5", "Label102", "-0.05"},
                             {68, "12.34", "Label94", "12.34"},
                             {69, "100", "Label103", "1.00"}};
    for (const LabelRow& row : rows) {
        SCOPED_TRACE(row.label);
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(w.caption(row.label), QString::fromUtf8(row.shown));
    }
}

// ---- Setpoints ----------------------------------------------------------------------------

TEST_P(OlderFamilyDispatcher, SetpointValuesOfAnOctalSourceWithoutRoundingCarryALeadingZero) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    // The source combo points at Display, so ComboBox5 holds the format that governs the value
    // shown in Label48.
    giveItems(c.ComboBox31, 21);
    c.ComboBox31->setItemIndex(1);  // Display
    giveItems(c.ComboBox5, 12);
    const struct {
        const char* formatCell;  // register 199
        int format;
        const char* shown;
    } rows[] = {{"70", 11, "0123"}, {"170", 11, "123"}, {"0", 0, "123"}, {"2", 2, "123"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.formatCell);
        // Each row only sets cell 231 and the format, then replies again, so both are read when
        // each reply arrives.
        c.setImageCell(231, QString::fromUtf8(row.formatCell));
        c.ComboBox5->setItemIndex(row.format);
        w.reply(38, QStringLiteral("123"));
        EXPECT_EQ(w.caption("Label48"), QString::fromUtf8(row.shown));
    }
}

TEST_P(OlderFamilyDispatcher, SetpointOneShowsItsPidTermsInPidModeAndItsBandAndTimesOtherwise) {
    // Each row gets a fresh window, with Setpoint1PID set before the reply. Indexes 97, 103, 109
    // and 147 go to one of two labels while the other shows dashes. Indexes 786 and 788 each have
    // a single label, which shows dashes outside PID mode.
    const struct {
        bool pid;
        int index;
        const char* value;
        const char* label;
        const char* shown;
        const char* other;
        const char* otherShown;
    } rows[] = {
        {true, 97, "1234", "Label214", "123.4", "Label191", "-----"},
        {false, 97, "1234", "Label191", "12.34", "Label214", "-----"},
        {true, 103, "25", "Label221", "2.5", "Label183", "-----"},
        {false, 103, "25", "Label183", "2.5", "Label221", "-----"},
        {true, 109, "7", "Label228", "0.7", "Label165", "-----"},
        {false, 109, "7", "Label165", "0.7", "Label228", "-----"},
        {true, 147, "55", "Label207", "55", "Label200", "-----"},
        {false, 147, "55", "Label200", "55", "Label207", "-----"},
        {true, 786, "1234", "Label235", "123.4", "Label235", "123.4"},
        {false, 786, "1234", "Label235", "-----", "Label235", "-----"},
        {true, 788, "15", "Label242", "1.5", "Label242", "1.5"},
        {false, 788, "15", "Label242", "-----", "Label242", "-----"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1*%2 PID %3").arg(row.index).arg(row.value).arg(row.pid).toStdString());
        DispatcherWindow w(GetParam());
        older_family::TChild& c = *w.child;
        giveItems(c.ComboBox31, 21);
        c.ComboBox31->setItemIndex(1);
        giveItems(c.ComboBox5, 12);
        c.ComboBox5->setItemIndex(2);
        c.Setpoint1PID = row.pid;
        // Index 97's 1234 shows as "123.4" in PID mode but "12.34" otherwise, under format 2.
        // Indexes 103 and 109 keep one decimal in both modes, and 147 shows none.
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(w.caption(row.label), QString::fromUtf8(row.shown));
        EXPECT_EQ(w.caption(row.other), QString::fromUtf8(row.otherShown));
    }
}

TEST_P(OlderFamilyDispatcher, DelaysOfSetpointsTwoToSixShowInTenthsOfSeconds) {
    DispatcherWindow w(GetParam());
    // Each delay is divided by ten and shown with one decimal: 123 gives 12.3, 5 gives 0.5, 999999
    // gives 99999.9 and -15 gives -1.5.
    const LabelRow rows[] = {{104, "123", "Label184", "12.3"}, {106, "5", "Label186", "0.5"},
                             {107, "10", "Label187", "1.0"},   {108, "999999", "Label188", "99999.9"},
                             {110, "40", "Label177", "4.0"},   {114, "-15", "Label181", "-1.5"}};
    for (const LabelRow& row : rows) {
        SCOPED_TRACE(row.label);
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(w.caption(row.label), QString::fromUtf8(row.shown));
    }
}

TEST_P(OlderFamilyDispatcher, TheDisplaysTrailingCharacterIsDroppedFromTimesAndBands) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    c.setImageCell(238, QStringLiteral("67"));  // register 206: "C"
    // Cell 238 gives the display's trailing character. The reply "123C" loses its "C" before the
    // tenths are shown as "12.3".
    w.reply(104, QStringLiteral("123C"));
    EXPECT_EQ(w.caption("Label184"), "12.3");
    giveItems(c.ComboBox33, 21);
    // Setpoint 2's source is Display with format 1, so the band keeps the character after a point.
    c.ComboBox33->setItemIndex(1);
    giveItems(c.ComboBox5, 12);
    c.ComboBox5->setItemIndex(1);
    // The character stands in the last position of the value shown.
    w.reply(98, QStringLiteral("1234C"));
    EXPECT_EQ(w.caption("Label192"), "1234.C");
}

// ---- Values a case cannot read ------------------------------------------------------------

TEST_P(OlderFamilyDispatcher, AValueThatIsNotANumberLeavesItsControlsAsTheyWere) {
    // Each register first gets a number, then "abc". Every control keeps the number's result: 1.2,
    // "176", the bar at 4, and CheckBox5 ticked with "3".
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    w.reply(104, QStringLiteral("12"));
    w.reply(255, QStringLiteral("8"));
    w.reply(180, QStringLiteral("4"));
    w.reply(755, QStringLiteral("3"));
    for (int index : {104, 255, 180, 755}) w.reply(index, QStringLiteral("abc"));
    EXPECT_EQ(w.caption("Label184"), "1.2");
    EXPECT_EQ(w.caption("Label361"), "176");
    EXPECT_EQ(c.TrackBar1->Position(), 4);
    EXPECT_TRUE(c.CheckBox5->Checked());
    EXPECT_EQ(w.caption("Label317"), "3");
    // None of these replies wrote anything.
    EXPECT_TRUE(w.writes().isEmpty());
}

TEST_P(OlderFamilyDispatcher, AValueItsFormatCannotShowIsLeftOutAndTheNextLinesAreStillShown) {
    // Not live: no 770 reply has come yet, so these lines are the backlog before the read
    // completes.
    DispatcherWindow w(GetParam(), false);
    older_family::TChild& c = *w.child;
    giveItems(c.ComboBox31, 21);
    c.ComboBox31->setItemIndex(1);
    giveItems(c.ComboBox5, 12);
    c.ComboBox5->setItemIndex(9);  // "Hrs : Mins : Secs" needs a number
    // A backlog: the band without digits, then a text, then the completing line.
    w.reply(97, QStringLiteral("-"));
    w.reply(7, QStringLiteral("Peak"));
    // The 770 reply completes the read, and its value shows in Label378.
    w.reply(770, QStringLiteral("1"));
    EXPECT_EQ(w.caption("Label1"), "Peak");
    EXPECT_EQ(w.caption("Label378"), "1");
    EXPECT_NE(w.caption("Label191"), "-");
}

// ---- Clock ----------------------------------------------------------------------------------

TEST_P(OlderFamilyDispatcher, ClockRollOversReadTheNextRegister) {
    // Each row gets a fresh window, so host.sent holds only what that one reply asked for. A 0 at
    // 245, 246 or 247, 29 at 248 and 12 at 250 each send one read; the neighbouring values send
    // nothing.
    const struct {
        int index;
        const char* value;
        const char* read;  // nullptr: nothing
    } rows[] = {{245, "0", "SR214*"},  {245, "1", nullptr},  {246, "0", "SR215*"},  {246, "59", nullptr},
                {247, "0", "SR216*"},  {247, "23", nullptr}, {248, "29", "SR218*"}, {248, "28", nullptr},
                {250, "12", "SR219*"}, {250, "11", nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1*%2").arg(row.index).arg(row.value).toStdString());
        DispatcherWindow w(GetParam());
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(w.host.sent, row.read ? QStringList{QString::fromUtf8(row.read)} : QStringList{});
    }
}

TEST_P(OlderFamilyDispatcher, TheSecondsReplyShowsTheMeterTimeOnceTheHoursAreIn) {
    DispatcherWindow w(GetParam());
    // Label272's caption before any clock reply, kept for comparison.
    const QString before = w.caption("Label272");
    // The roll-over read is sent, but without hours the caption does not change.
    w.reply(245, QStringLiteral("0"));
    EXPECT_EQ(w.host.sent, QStringList{"SR214*"});
    EXPECT_EQ(w.caption("Label272"), before);  // no hours yet
    w.reply(247, QStringLiteral("9"));
    w.reply(246, QStringLiteral("15"));
    // Once the hours are in, the seconds reply shows the time with each field padded to two
    // digits, so 9 shows as "09".
    w.reply(245, QStringLiteral("30"));
    EXPECT_EQ(w.caption("Label272"), "09:15:30");
}

TEST_P(OlderFamilyDispatcher, ClockCellsThatMakeNoTimeShowThePlaceholder) {
    const struct {
        const char *hours, *minutes, *seconds;
    } rows[] = {{"25", "0", "0"}, {"9", "60", "0"}, {"9", "x", "1"}, {"9", "1", "-1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hours);
        DispatcherWindow w(GetParam());
        w.reply(247, QString::fromUtf8(row.hours));
        w.reply(246, QString::fromUtf8(row.minutes));
        w.reply(245, QString::fromUtf8(row.seconds));
        EXPECT_EQ(w.caption("Label272"), "--:--:--");
    }
}

TEST_P(OlderFamilyDispatcher, TheYearReplyRepairsTheDateCellsAndShowsTheDate) {
    const struct {
        const char *day, *month, *year;
        const char* shown;
        const char *dayCell, *monthCell, *yearCell;
    } rows[] = {
        {"0", "13", "0", "Saturday, 1 Jan 2000", "1", "1", "2000"},
        {"28", "2", "24", "Wednesday, 28 Feb 2024", "28", "2", "24"},
        {"31", "2", "24", "--/--/--", "31", "2", "24"},
        {"32", "0", "100", "Saturday, 1 Jan 2000", "1", "1", "2000"},
        {"", "5", "24", "--/--/--", "", "5", "24"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        DispatcherWindow w(GetParam());
        older_family::TChild& c = *w.child;
        c.setImageCell(249, QString::fromUtf8(row.day));
        c.setImageCell(250, QString::fromUtf8(row.month));
        // The year reply (251) is what checks the day and month already held in cells 249 and 250.
        w.reply(251, QString::fromUtf8(row.year));
        EXPECT_EQ(w.caption("Label275"), QString::fromUtf8(row.shown));
        EXPECT_EQ(c.imageCell(249), QString::fromUtf8(row.dayCell));
        EXPECT_EQ(c.imageCell(250), QString::fromUtf8(row.monthCell));
        EXPECT_EQ(c.imageCell(251), QString::fromUtf8(row.yearCell));
    }
}

// A configuration file opened with no port open: its clock cells roll over (seconds and
// minutes "0"), so the dispatcher's own reads are answered from the image while the file's
// lines are shown. Each line is shown once and the file opens.
TEST_P(OlderFamilyDispatcher, AnOfflineFileWhoseSecondsAreZeroOpensAndShowsEachLineOnce) {
    plugintest::FakeHost host;
    host.portOpen = false;
    // Built directly, so the host can report that no port is open.
    older_family::TChild c(GetParam(), olderfamilytest::formPath(GetParam()), &host);
    c.Label272->setCaption(QStringLiteral("none"));
    const QStringList file = {"-1*Notes of the file", "245*0", "246*0", "247*10", "770*1"};
    // Lines are fed in file order: notes, seconds 0, minutes 0, hours 10, then 770.
    for (const QString& line : file) c.ReceiveReply(line);
    EXPECT_EQ(c.Memo1->Lines(), QStringList{"Notes of the file"});
    // The time shows although the seconds line came before the hours line. The reads the zeros ask
    // for send nothing, and the reply queue is empty at the end.
    EXPECT_EQ(c.Label272->Caption(), "10:00:00");
    EXPECT_EQ(c.Label378->Caption(), "1");
    EXPECT_TRUE(c.ReplyQueue->Count() == 0);
    EXPECT_TRUE(host.sent.isEmpty());
}

// ---- Data logging -------------------------------------------------------------------------

TEST_P(OlderFamilyDispatcher, TheLogMemoryShowsSamplesAndKilobytesAndEndsTheUpdatingGuard) {
    DispatcherWindow w(GetParam());
    // Updating is set by hand to check that this reply clears it.
    w.child->Updating = true;
    w.reply(255, QStringLiteral("8"));
    // From a reply of 8, the window shows "176" samples and "32K".
    EXPECT_EQ(w.caption("Label361"), "176");
    EXPECT_EQ(w.caption("Label366"), "32K");
    EXPECT_FALSE(w.child->Updating);
}

TEST_P(OlderFamilyDispatcher, LoggedRegistersFormAChainWithoutGaps) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    platform::CheckBox* boxes[] = {c.CheckBox5, c.CheckBox90, c.CheckBox91, c.CheckBox92};
    platform::Label* labels[] = {c.Label317, c.Label324, c.Label326, c.Label327};
    // Encodes each entry as one letter: V means ticked and shown, c ticked but hidden, ! shown but
    // clear, - neither. So "VV--" means the first two entries are on.
    auto state = [&] {
        QString s;
        for (int k = 0; k < 4; ++k)
            s +=
                boxes[k]->Checked() ? (labels[k]->Visible() ? 'V' : 'c') : (labels[k]->Visible() ? '!' : '-');
        return s;
    };
    // The entry before is off: the entry stays off and its label hidden.
    w.reply(755, QStringLiteral("0"));
    EXPECT_EQ(state(), "----");
    // 756 with "5" cannot switch its entry on while 755 is off.
    w.reply(756, QStringLiteral("5"));
    EXPECT_EQ(state(), "----");
    const struct {
        int index;
        const char* value;
        const char* state;
    } steps[] = {{755, "4", "V---"}, {756, "5", "VV--"}, {757, "6", "VVV-"}, {758, "7", "VVVV"},
                 {757, "0", "VV--"}, {758, "7", "VV--"}, {757, "6", "VVV-"}, {755, "0", "----"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1*%2").arg(step.index).arg(step.value).toStdString());
        w.reply(step.index, QString::fromUtf8(step.value));
        EXPECT_EQ(state(), QString::fromUtf8(step.state));
    }
    // Label326 keeps the last value given to 757.
    EXPECT_EQ(c.Label326->Caption(), "6");
    EXPECT_TRUE(w.writes().isEmpty());
}

TEST_P(OlderFamilyDispatcher, ALogDumpLineIsAddedToTheLogMemo) {
    DispatcherWindow w(GetParam());
    // Each 759 reply appends one line to Memo2, in order.
    w.reply(759, QStringLiteral("12:00:01 123.4"));
    w.reply(759, QStringLiteral("12:00:02 123.5"));
    EXPECT_EQ(w.child->Memo2->Lines(), (QStringList{"12:00:01 123.4", "12:00:02 123.5"}));
}

// ---- Linearization tables -----------------------------------------------------------------

TEST_P(OlderFamilyDispatcher, TablePointsGoToTheirGridColumnAndRow) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    // Reply indexes run through the four tables 64 apart, 32 x values then 32 y values. 289 is
    // table 1's x at row 0, 320 its x at row 31 and 321 its y at row 0. 480 = 449 + 31 is table
    // 3's y at row 31, and 544 = 513 + 31 is table 4's.
    const struct {
        int index;
        const char* value;
        platform::StringGrid* grid;
        int col, row;
    } rows[] = {{289, "1000", c.StringGrid3, 1, 0}, {320, "1031", c.StringGrid3, 1, 31},
                {321, "5", c.StringGrid3, 2, 0},    {353, "1000", c.StringGrid4, 1, 0},
                {385, "2000", c.StringGrid4, 2, 0}, {417, "3", c.StringGrid5, 1, 0},
                {480, "4", c.StringGrid5, 2, 31},   {544, "7", c.StringGrid6, 2, 31}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(row.grid->Cell(row.col, row.row), QString::fromUtf8(row.value));
    }
}

// ---- Access matrix --------------------------------------------------------------------------

TEST_P(OlderFamilyDispatcher, AccessMatrixBoxesFollowTheirBitsWithTheirMirrors) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    // Bits 2 and 8 together tick CheckBox130 and CheckBox124 and leave CheckBox119 clear.
    w.reply(737, QString::number((1 << 2) | (1 << 8)));
    EXPECT_TRUE(c.CheckBox130->Checked());
    EXPECT_TRUE(c.CheckBox124->Checked());
    EXPECT_FALSE(c.CheckBox119->Checked());
    // Bits 4, 12 and 14 tick six boxes, three bits each with a mirror; CheckBox21 and CheckBox93
    // stay clear.
    w.reply(739, QString::number((1 << 4) | (1 << 12) | (1 << 14)));
    EXPECT_TRUE(c.CheckBox4->Checked());
    EXPECT_TRUE(c.CheckBox97->Checked());
    EXPECT_TRUE(c.CheckBox3->Checked());
    EXPECT_TRUE(c.CheckBox96->Checked());
    EXPECT_TRUE(c.CheckBox16->Checked());
    EXPECT_TRUE(c.CheckBox94->Checked());
    EXPECT_FALSE(c.CheckBox21->Checked());
    EXPECT_FALSE(c.CheckBox93->Checked());
    // The reply leaves Updating false afterwards.
    EXPECT_FALSE(c.Updating);
}

TEST_P(OlderFamilyDispatcher, ASetpointsAccessBoxIsTickedOnlyWhileTheSetpointHasASource) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    // 9 = 8 + 1. With SetpointActive[2] false, bit 3 leaves CheckBox108 clear, while bit 0 ticks
    // CheckBox118.
    w.reply(738, QString::number((1 << 3) | 1));  // setpoint 3's bit and bit 0
    EXPECT_FALSE(c.CheckBox108->Checked());
    EXPECT_TRUE(c.CheckBox118->Checked());
    // Once index 2 is active, bit 3 alone ticks CheckBox108 and clears CheckBox118.
    c.SetpointActive[2] = true;
    w.reply(738, QString::number(1 << 3));
    EXPECT_TRUE(c.CheckBox108->Checked());
    EXPECT_FALSE(c.CheckBox118->Checked());
}

TEST_P(OlderFamilyDispatcher, AccessMatrixRepliesChangeNothingWhileUpdatingAndHoldItWhileTheyTick) {
    DispatcherWindow w(GetParam());
    older_family::TChild& c = *w.child;
    bool updatingSeen = false;
    // Records the value of Updating that the box's click handler sees.
    c.CheckBox130->OnClick = [&](platform::Component*) { updatingSeen = c.Updating; };
    c.Updating = true;
    // With Updating set by hand, the reply changes nothing.
    w.reply(737, QStringLiteral("4"));
    EXPECT_FALSE(c.CheckBox130->Checked());
    c.Updating = false;
    w.reply(737, QStringLiteral("4"));
    EXPECT_TRUE(c.CheckBox130->Checked());
    // While the reply ticks the box, the handler sees Updating as true; afterwards it is false
    // again.
    EXPECT_TRUE(updatingSeen);
    EXPECT_FALSE(c.Updating);
}

// ---- Macro table --------------------------------------------------------------------------

TEST(OlderFamilyDispatcherMacro, AlderShowsMacroStartAddressesAndLengths) {
    DispatcherWindow w(Model::Alder);
    older_family::TChild& c = *w.child;
    // The macro table exists in Model::Alder only. A value of 65535 in a length or address shows
    // as six dashes.
    w.reply(2083, QStringLiteral("65535"));
    EXPECT_EQ(w.caption("Label406"), "------");
    w.reply(2083, QStringLiteral("52"));
    EXPECT_EQ(w.caption("Label406"), "52");
    // The start address takes the low byte of the cell before and the high byte of the reply: 1234
    // & 0xFF = 210 and 4660 & 0xFF00 = 4608, giving 4818.
    c.setImageCell(2081, QStringLiteral("1234"));
    w.reply(2082, QStringLiteral("4660"));
    EXPECT_EQ(w.caption("Label405"), "4818");  // 0xD2 + 0x1200
    // The same rule per entry: 255 + 65280 = 65535 gives dashes, 16 + 256 = 272, and 511 with 767
    // gives 255 + 512 = 767.
    const struct {
        int first;
        const char *low, *high;
        const char *startLabel, *shown;
    } rows[] = {{2084, "255", "65280", "Label423", "------"},
                {2087, "16", "256", "Label109", "272"},
                {2090, "0", "0", "Label426", "0"},
                {2093, "511", "767", "Label427", "767"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.startLabel);
        c.setImageCell(row.first, QString::fromUtf8(row.low));
        w.reply(row.first + 1, QString::fromUtf8(row.high));
        EXPECT_EQ(w.caption(row.startLabel), QString::fromUtf8(row.shown));
    }
    // Lengths show as they come, with 65535 shown as dashes.
    const LabelRow lengths[] = {{2086, "65535", "Label424", "------"},
                                {2089, "8", "Label110", "8"},
                                {2092, "9", "Label433", "9"},
                                {2095, "65535", "Label435", "------"}};
    for (const LabelRow& row : lengths) {
        w.reply(row.index, QString::fromUtf8(row.value));
        EXPECT_EQ(w.caption(row.label), QString::fromUtf8(row.shown));
    }
}

TEST(OlderFamilyDispatcherMacro, BirchHasNoMacroTableAndTakesItsLinesQuietly) {
    DispatcherWindow w(Model::Birch);
    // The same fifteen indexes, 2083 among them, arrive in Model::Birch, which has no Label405;
    // nothing is sent.
    for (int index = 2081; index <= 2095; ++index) w.reply(index, QStringLiteral("65535"));
    EXPECT_EQ(w.child->Label405, nullptr);
    EXPECT_TRUE(w.host.sent.isEmpty());
}

// ---- A reply never writes -------------------------------------------------------------------

// Every check box, radio button, radio group, combo box and the brightness bar of the form
// carries a handler that writes, as the window's edit handlers do; the whole initial read of
// the simulator's meter is then received (its last lines bind the window's own edit
// handlers). What the dispatcher moves writes nothing; a user's move afterwards does.
TEST_P(OlderFamilyDispatcher, AWholeInitialReadWritesNothingWhateverTheControlsItMovesAsk) {
    const Model model = GetParam();
    // The simulated meter answers with register values from the model's map file.
    metersim::MeterSim meter;
    meter.loadMap(QStringLiteral(CORVANE_SOURCE_DIR) +
                  (model == Model::Alder ? QStringLiteral("/tests/support/maps/alder.map")
                                         : QStringLiteral("/tests/support/maps/birch.map")));
    // Not live, so the read's own 770 reply is what completes it.
    DispatcherWindow w(model, false);
    older_family::TChild& c = *w.child;
    int raised = 0;
    // Counts each call and sends a write, so any handler that a reply fires would show up as an
    // "SW" command.
    auto writer = [&c, &raised](platform::Component*) {
        ++raised;
        c.SendCommand(QStringLiteral("SW999,1"));
    };
    auto bind = [&](platform::Component* component) {
        if (auto* box = dynamic_cast<platform::CheckBox*>(component)) box->OnClick = writer;
        if (auto* radio = dynamic_cast<platform::RadioButton*>(component)) radio->OnClick = writer;
        if (auto* group = dynamic_cast<platform::RadioGroup*>(component)) group->OnClick = writer;
        if (auto* combo = dynamic_cast<platform::ComboBox*>(component)) combo->OnChange = writer;
    };
// The controls file lists the form's controls, and each macro binds one. The model-specific ones
// are checked for null because a window may lack them.
#define FAMILY_CONTROL(Kind, Name) bind(c.Name);
#define ALDER_CONTROL(Kind, Name) \
    if (c.Name) bind(c.Name);
#define BIRCH_CONTROL(Kind, Name) \
    if (c.Name) bind(c.Name);
#include "plugin/older_family/family_controls.def"
#undef FAMILY_CONTROL
#undef ALDER_CONTROL
#undef BIRCH_CONTROL
    c.TrackBar1->OnChange = [&c, &raised](platform::Component* s) {
        ++raised;
        c.Brightness(s);
    };
    // Ticks one live-value box, then resets the counter and the sent list so that only the read
    // counts.
    c.CheckBox7->setChecked(true);
    raised = 0;
    w.host.sent.clear();
    // The replies of the initial read, in its order, as the meter answers them.
    for (const QString& command : c.InitialReadCommands()) {
        // Each command's register is asked of the simulator, and its value is replied under the
        // index that registerIndex gives.
        const QString reg = command.mid(2);
        // Line breaks are sent as "\n\r", the form in which a reply carries them.
        const QString value = meter.registerValue(reg).replace(QLatin1Char('\n'), QStringLiteral("\n\r"));
        c.ReceiveReply(QStringLiteral("%1*%2").arg(plugin::registerIndex(reg)).arg(value));
    }
    EXPECT_TRUE(c.DataLoaded);
    // At least one handler fired, so the empty write list checked below means something.
    EXPECT_GT(raised, 0);  // the replies did move controls with handlers
    // The bar ends at the value of the meter's register 148.
    EXPECT_EQ(c.TrackBar1->Position(), meter.registerValue(148).toInt());
    EXPECT_TRUE(w.writes().isEmpty()) << w.writes().join(' ').toStdString();
    // Live values and the clock read by the replies are reads only.
    for (const QString& sent : w.host.sent) EXPECT_TRUE(sent.startsWith("SR")) << sent.toStdString();
    // The user's move of the brightness bar writes once and reads back.
    w.host.sent.clear();
    // Picks a position different from the current one, so setPosition is a real move.
    c.TrackBar1->setPosition(c.TrackBar1->Position() == 2 ? 3 : 2);
    EXPECT_EQ(w.host.sent, (QStringList{QStringLiteral("SW148,%1*").arg(c.TrackBar1->Position()), "SR148*"}));
}

}  // namespace

namespace {

// ---- Handler binding and Birch's extra sources ----------------------------------------------

// The brightness bar's handler is one of those bound at run time: a user's move writes only
// once the binding line has been shown.
TEST(OlderFamilyDispatcherBinding, EachModelBindsItsEditHandlersAtItsOwnLine) {
    // Model::Alder binds at 2082 and Model::Birch at 2083. Each row first replies with the other
    // model's index, which must bind nothing.
    const struct {
        Model model;
        int bindingIndex, otherIndex;
    } rows[] = {{Model::Alder, 2082, 2083}, {Model::Birch, 2083, 2082}};
    for (const auto& row : rows) {
        SCOPED_TRACE(olderfamilytest::modelName(row.model));
        DispatcherWindow w(row.model);
        older_family::TChild& c = *w.child;
        w.reply(row.otherIndex, QStringLiteral("1"));
        c.TrackBar1->setPosition(4);
        // Before binding, moving the bar sends nothing.
        EXPECT_TRUE(w.host.sent.isEmpty());
        w.reply(row.bindingIndex, QStringLiteral("1"));
        w.reply(row.bindingIndex, QStringLiteral("1"));  // every read binds again, once
        c.TrackBar1->setPosition(5);
        // Two binding replies and one move give exactly one write and one read, so the handler is
        // bound once, not twice.
        EXPECT_EQ(w.host.sent, (QStringList{"SW148,5*", "SR148*"}));
    }
}

TEST(OlderFamilyDispatcherBirch, TheSourcesOfDisplayTwoAndThreeShowInTheirCombos) {
    DispatcherWindow w(Model::Birch);
    older_family::TChild& c = *w.child;
    giveItems(c.ComboBox55, 17);
    giveItems(c.ComboBox56, 17);
    w.reply(203, QStringLiteral("253"));  // Channel 1: position 5 of Birch's lists
    w.reply(204, QStringLiteral("254"));  // Result: position 4
    // ComboBox55 and ComboBox56 take the positions that 253 and 254 stand for in Birch's lists,
    // and no write follows.
    EXPECT_EQ(c.ComboBox55->ItemIndex(), 5);
    EXPECT_EQ(c.ComboBox56->ItemIndex(), 4);
    EXPECT_TRUE(w.host.sent.isEmpty());
}

}  // namespace
