// The older family's source selectors as the user sees them: the item a source register's
// value selects (pins and digital inputs from the setpoint's flag digit, Birch's two extra
// displays), the setpoint source grid, the digital-input items that come and go with the
// input modules, and the commands a setpoint's new source sends.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "tests/older_family/older_family_coderegs_fixture.h"

namespace {

using coderegstest::CodeRegsTest;
using older_family::Model;

// ---- Source selector case ------------------------------------------------------------------

struct SourceCase {
    Model model;
    const char* flags;  // the setpoint 1 flag text (register 142) received first
    const char* line;   // the source register's reply
    const char* item;   // the item selected; empty when none
    const char* text;   // the combo's text when no item is selected
    int gridRow;        // the setpoint 1 grid row checked (0 "Lock Pin" .. 5), -1 none
};

class OlderFamilyCodeRegsSources : public CodeRegsTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(OlderFamilyCodeRegsSources, ASetpointSourceReplySelectsTheItemAndTheGridShowsThePin) {
    const SourceCase& c = GetParam();
    open(c.model);
    // Flags go first so the source reply is read with setpoint 1's pin digit already known. Reply
    // 174 carries register 142, the same 32 offset that pairs reply 175 with register 143 and
    // reply 212 with register 180. With "070" and code 0 the table expects "Lock Pin" rather than
    // "OFF".
    receive(QStringLiteral("174*") + c.flags);
    receive(QString::fromLatin1(c.line));
    EXPECT_EQ(selected(child->ComboBox31), QString::fromLatin1(c.item));
    // When no item fits, the combo has no index and shows free text instead: code 123 gives
    // "Register: 123".
    if (QString::fromLatin1(c.item).isEmpty()) {
        EXPECT_EQ(child->ComboBox31->ItemIndex(), -1);
        EXPECT_EQ(child->ComboBox31->Text(), QString::fromLatin1(c.text));
    }
    // Setpoint 1's column of the source grid, one box per pin or digital-input row. The numbers
    // step by 6, and setpoint 2's column starts at CheckBox172.
    const std::array<platform::CheckBox*, 6> column = {child->CheckBox171, child->CheckBox177,
                                                       child->CheckBox183, child->CheckBox189,
                                                       child->CheckBox195, child->CheckBox201};
    // At most one row is ticked; a gridRow of -1 expects all six boxes clear.
    for (int row = 0; row < 6; ++row) EXPECT_EQ(column[row]->Checked(), row == c.gridRow) << "row " << row;
    // Showing a received value must never write back to the meter; on failure the stray writes are
    // printed.
    EXPECT_TRUE(writes().isEmpty()) << writes().join(' ').toStdString();
}

// The middle flag digit picks the pin (7 Lock, 6 Hold, 2 Capture, 3 and 5 Digital Input 1 and 3),
// while the last digit makes no difference ("001" and "011" both give Totalisator 1). Codes 16 and
// 249 land on the same item, and Birch adds 171 and 172 for its extra displays.
INSTANTIATE_TEST_SUITE_P(
    Table, OlderFamilyCodeRegsSources,
    ::testing::Values(SourceCase{Model::Alder, "001", "211*16", "Totalisator 1", "", -1},
                      SourceCase{Model::Alder, "011", "211*16", "Totalisator 1", "", -1},
                      SourceCase{Model::Alder, "000", "211*249", "Totalisator 1", "", -1},
                      SourceCase{Model::Alder, "000", "211*50", "PID 1", "", -1},
                      SourceCase{Model::Alder, "000", "211*0", "OFF", "", -1},
                      SourceCase{Model::Alder, "000", "211*123", "", "Register: 123", -1},
                      SourceCase{Model::Alder, "070", "211*123", "Lock Pin", "", 0},
                      SourceCase{Model::Alder, "060", "211*0", "Hold Pin", "", 1},
                      SourceCase{Model::Alder, "020", "211*0", "Capture Pin", "", 2},
                      SourceCase{Model::Alder, "050", "211*0", "Digital Input 3", "", 5},
                      SourceCase{Model::Alder, "090", "211*255", "OFF", "", -1},
                      SourceCase{Model::Birch, "000", "211*16", "Totalisator 1", "", -1},
                      SourceCase{Model::Birch, "000", "211*255", "Main Display", "", -1},
                      SourceCase{Model::Birch, "000", "211*171", "Display 2", "", -1},
                      SourceCase{Model::Birch, "000", "211*172", "Display 3", "", -1},
                      SourceCase{Model::Birch, "000", "211*51", "PID 2", "", -1},
                      SourceCase{Model::Birch, "070", "211*1", "Lock Pin", "", 0},
                      SourceCase{Model::Birch, "030", "211*1", "Digital Input 1", "", 3}));

TEST_F(CodeRegsTest, OtherSourceSelectorsFollowTheirRegisters) {
    struct Row {
        Model model;
        const char* line;
        // A pointer to a member lets one row name whichever combo its register fills.
        platform::ComboBox* older_family::TChild::*combo;
        const char* item;
    };
    const Row rows[] = {
        {Model::Alder, "202*255", &older_family::TChild::ComboBox2, "Default Source"},
        {Model::Alder, "205*13", &older_family::TChild::ComboBox86, "Valley"},
        {Model::Alder, "206*253", &older_family::TChild::ComboBox9, "Channel 1"},
        {Model::Alder, "209*248", &older_family::TChild::ComboBox88, "Totalisator 2"},
        {Model::Alder, "222*51", &older_family::TChild::ComboBox66, "PID 2"},
        {Model::Birch, "203*252", &older_family::TChild::ComboBox55, "Channel 2"},
        {Model::Birch, "204*172", &older_family::TChild::ComboBox56, "Display 3"},
        {Model::Birch, "217*254", &older_family::TChild::ComboBox61, "Result"},
    };
    for (const Row& r : rows) {
        // Each row reopens the window, so the model may change per row and no row sees another's
        // state.
        open(r.model);
        receive(QString::fromLatin1(r.line));
        // For example, "206*253" selects "Channel 1" on ComboBox9 and "217*254" selects "Result"
        // on Birch's ComboBox61.
        EXPECT_EQ(selected((*child).*r.combo), QString::fromLatin1(r.item)) << r.line;
    }
}

// The returned index is not a position in the combo list (16 gives 6, yet list item 6 is "Channel
// 4"). A live register such as 249 maps like the code it polls, and "0", unknown codes, empty text
// and non-numeric text all give 100.
TEST_F(CodeRegsTest, SourceCodesNameTheirSourcesAndLiveRegistersCountAsTheSourceTheyPoll) {
    open(Model::Alder);
    const std::pair<const char*, int> rows[] = {{"255", 0}, {"2", 0},     {"16", 6},  {"249", 6},
                                                {"50", 11}, {"51", 12},   {"14", 10}, {"245", 10},
                                                {"0", 100}, {"123", 100}, {"", 100},  {"x", 100}};
    for (const auto& [code, index] : rows) EXPECT_EQ(child->SourceCodeToIndex(code), index) << code;
}

// SetpointActive counts from zero: reply 213 (setpoint 3) sets index 2 and reply 214 sets index 3.
// Code 0 clears the flag and 255 sets it.
TEST_F(CodeRegsTest, ASourceOfZeroMarksTheSetpointInactive) {
    open(Model::Alder);
    receive("213*0");
    receive("214*255");
    EXPECT_FALSE(child->SetpointActive[2]);
    EXPECT_TRUE(child->SetpointActive[3]);
}

// ---- Digital inputs ------------------------------------------------------------------------

TEST_F(CodeRegsTest, AnInputModuleRemovesTheDigitalInputItemsWithOneWarningAndResetsTheirSetpoints) {
    open(Model::Alder);
    receive("175*030");  // setpoint 2's pin (register 143): digital input 1
    // Source 0 with pin digit 3 makes setpoint 2's source "Digital Input 1" and ticks row 3 of its
    // grid column (172, 178, 184, 190).
    receive("212*0");
    ASSERT_EQ(selected(child->ComboBox33), "Digital Input 1");
    ASSERT_TRUE(child->CheckBox190->Checked());
    // Two input modules arrive on consecutive replies, yet only one warning may result.
    receive("165*120");  // Channel 2: thermocouple
    receive("166*020");  // Channel 3: thermocouple
    // Not from inside the reply: once the lines have been shown.
    EXPECT_TRUE(dialogs->messages.empty());
    // The warning is posted to the event loop, so it only appears once queued events run.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "Digital Inputs from Input modules will\r\n be disabled");
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
    for (platform::ComboBox* combo : setpointSources()) {
        // 21 items less the three digital inputs leaves 18, with "Register: " still last.
        EXPECT_EQ(combo->ItemCount(), 18);
        EXPECT_EQ(combo->Items().at(17), "Register: ");
    }
    // A setpoint that used a removed input falls back to "OFF" and its grid box clears; row 3 of
    // setpoint 1's column is disabled.
    EXPECT_EQ(selected(child->ComboBox33), "OFF");
    EXPECT_FALSE(child->CheckBox190->Checked());
    EXPECT_FALSE(child->CheckBox189->Enabled());
    EXPECT_FALSE(child->CheckBox136->Enabled());
    // The fallback to "OFF" is shown only, never written to the meter.
    EXPECT_TRUE(writes().isEmpty()) << writes().join(' ').toStdString();

    // The modules removed again: the items come back under their short names.
    receive("165*000");
    receive("166*000");
    QCoreApplication::processEvents();
    for (platform::ComboBox* combo : setpointSources()) {
        ASSERT_EQ(combo->ItemCount(), 21);
        EXPECT_EQ(combo->Items().mid(17, 3), QStringList({"Digital1", "Digital2", "Digital3"}));
        EXPECT_EQ(combo->Items().at(20), "Register: ");
    }
    EXPECT_TRUE(child->CheckBox189->Enabled());
    // Restoring the items raises no second warning.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

TEST_F(CodeRegsTest, AChangeOfTypeByTheUserWarnsAtOnce) {
    open(Model::Alder);
    // Item 2 of ComboBox21 is "Thermocouple" in the list the fixture gives it, so channel 2 now
    // holds a module.
    child->ComboBox21->setItemIndex(2);
    child->UpdateDigitalInputs();
    // A change the user makes warns straight away, with no event loop run before the check.
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(child->ComboBox31->ItemCount(), 18);
}

// Birch's setpoint list has 23 items: two extra displays ahead of "Result", the same six pins and
// inputs, then "Register: ".
TEST_F(CodeRegsTest, BirchRemovesItsDigitalInputItemsWithoutAWarning) {
    open(Model::Birch);
    receive("163*010");  // Channel 1: thermocouple
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs->messages.empty());
    for (platform::ComboBox* combo : setpointSources()) {
        // 23 less three digital inputs gives 20, and no warning appears for this model.
        EXPECT_EQ(combo->ItemCount(), 20);
        EXPECT_EQ(combo->Items().at(19), "Register: ");
    }
    receive("163*000");
    EXPECT_EQ(child->ComboBox31->Items().mid(19, 3), QStringList({"Digital1", "Digital2", "Digital3"}));
}

// With the inputs removed, the combo selects nothing instead of falling through to the "Register:
// " item.
TEST_F(CodeRegsTest, ADigitalInputSourceWhileTheListLacksThoseItemsSelectsNoItemRatherThanRegister) {
    open(Model::Alder);
    receive("165*120");
    receive("174*040");
    receive("211*0");
    EXPECT_EQ(child->ComboBox31->ItemIndex(), -1);
}

// ---- Writing a setpoint's source -------------------------------------------------------

QStringList rereadScaled() {
    // The registers read back after a setpoint's source is written. The test compares the whole
    // send list, so this order is part of what is checked.
    QStringList r = {"SR27*", "SR28*", "SR29*", "SR104*", "SR105*"};
    for (int i = 6; i <= 11; ++i) r << QStringLiteral("SR%1*").arg(i);
    for (int i = 65; i <= 70; ++i) r << QStringLiteral("SR%1*").arg(i);
    for (int i = 115; i <= 120; ++i) r << QStringLiteral("SR%1*").arg(i);
    for (int i = 30; i <= 37; ++i) r << QStringLiteral("SR%1*").arg(i);
    return r;
}

struct SendCase {
    bool modules;       // an input module makes the digital inputs unusable
    const char* flags;  // the flag text handed over
    const char* source;
    QStringList expected;  // the first two commands
};

class OlderFamilyCodeRegsSend : public CodeRegsTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(OlderFamilyCodeRegsSend, ASetpointSourceWritesTheSourceAndTheFlagsThenReadsBack) {
    const SendCase& c = GetParam();
    open(Model::Alder);
    if (c.modules) receive("163*010");
    host.sent.clear();
    // ActiveComboBox chooses which setpoint is written: ComboBox33 means source register 180 and
    // flags register 143.
    child->ActiveComboBox = child->ComboBox33;  // setpoint 2, register 180
    child->SendSetpointSource(c.flags, c.source);
    QStringList expected = c.expected;
    // The source write comes before the flags write, then flags and source are read back, then 72,
    // 78 and the scaled registers.
    expected << "SR143*"
             << "SR180*"
             << "SR72*"
             << "SR78*" << rereadScaled();
    EXPECT_EQ(host.sent, expected);
}

// Without modules the flags pass through unchanged. With modules, a digital-input pin digit
// becomes 0 ("135" to "105", "241" to "201"), while "125" keeps Capture Pin's digit 2.
INSTANTIATE_TEST_SUITE_P(Table, OlderFamilyCodeRegsSend,
                         ::testing::Values(SendCase{false, "125", "0", {"SW180,0*", "SW143,125*"}},
                                           SendCase{false, "135", "0", {"SW180,0*", "SW143,135*"}},
                                           SendCase{false, "105", "253", {"SW180,253*", "SW143,105*"}},
                                           // Digital inputs unusable: only the pin digit is cleared.
                                           SendCase{true, "135", "0", {"SW180,0*", "SW143,105*"}},
                                           SendCase{true, "241", "0", {"SW180,0*", "SW143,201*"}},
                                           SendCase{true, "125", "0", {"SW180,0*", "SW143,125*"}}));

TEST_F(CodeRegsTest, NoSourceUnticksTheSetpointsAccessBox) {
    open(Model::Alder);
    child->CheckBox107->setChecked(true);
    child->ActiveComboBox = child->ComboBox33;
    // Flags "000" with source "0" means setpoint 2 has no source at all.
    child->SendSetpointSource("000", "0");
    EXPECT_FALSE(child->CheckBox107->Checked());
}

TEST_F(CodeRegsTest, AWriteAskedForWhileAReplyIsShownIsDropped) {
    open(Model::Alder);
    // This handler stands for a user change that writes setpoint 1's source as 255.
    child->ComboBox31->OnChange = [this](platform::Component*) {
        child->ActiveComboBox = child->ComboBox31;
        child->SendSetpointSource("000", "255");
    };
    // A combo moved by code raises nothing; a handler raised by a box the case moves
    // stands for one that writes.
    child->CheckBox171->OnClick = [this](platform::Component*) {
        child->ComboBox31->OnChange(child->ComboBox31);
    };
    // These two replies tick CheckBox171 from inside the reply. Its click raises the combo's
    // handler, which asks to send while the reply is still being shown.
    receive("174*070");
    receive("211*0");
    EXPECT_TRUE(child->CheckBox171->Checked());
    // That request is dropped rather than queued, so nothing reaches the meter.
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
}

// ---- What an item of a setpoint source list stands for ------------------------------

struct ChoiceCase {
    Model model;
    bool modules;  // the digital-input items removed
    int item;
    const char* source;  // empty: nothing to write
    char pin;
};

class OlderFamilyCodeRegsChoice : public CodeRegsTest, public ::testing::WithParamInterface<ChoiceCase> {};

// SetpointSourceChoice reports whether an item writes, and fills the source code and pin digit
// through its reference arguments. On Alder, item 14 "Lock Pin" gives source 0 with pin 7 and item
// 20 "Register: " writes nothing. With modules present, item 17 becomes "Register: " and item 18
// lies past the list, so neither writes.
TEST_P(OlderFamilyCodeRegsChoice, AnItemMapsByTheListAsItStands) {
    const ChoiceCase& c = GetParam();
    open(c.model);
    if (c.modules) receive("163*010");
    QString source;
    QChar pin;
    // The source and pin are filled only where the call returns true, so they are checked only in
    // that case.
    const bool writes = child->SetpointSourceChoice(child->ComboBox31, c.item, source, pin);
    if (QString::fromLatin1(c.source).isEmpty()) {
        EXPECT_FALSE(writes) << "item " << c.item;
    } else {
        ASSERT_TRUE(writes) << "item " << c.item;
        EXPECT_EQ(source, QString::fromLatin1(c.source));
        EXPECT_EQ(pin, QChar::fromLatin1(c.pin));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OlderFamilyCodeRegsChoice,
    ::testing::Values(
        ChoiceCase{Model::Alder, false, 0, "0", '0'}, ChoiceCase{Model::Alder, false, 1, "255", '0'},
        ChoiceCase{Model::Alder, false, 11, "245", '0'}, ChoiceCase{Model::Alder, false, 13, "51", '0'},
        ChoiceCase{Model::Alder, false, 14, "0", '7'}, ChoiceCase{Model::Alder, false, 15, "0", '6'},
        ChoiceCase{Model::Alder, false, 16, "0", '2'}, ChoiceCase{Model::Alder, false, 17, "0", '3'},
        ChoiceCase{Model::Alder, false, 19, "0", '5'}, ChoiceCase{Model::Alder, false, 20, "", '0'},
        ChoiceCase{Model::Alder, true, 16, "0", '2'}, ChoiceCase{Model::Alder, true, 17, "", '0'},
        ChoiceCase{Model::Alder, true, 18, "", '0'}, ChoiceCase{Model::Birch, false, 1, "255", '0'},
        ChoiceCase{Model::Birch, false, 2, "171", '0'}, ChoiceCase{Model::Birch, false, 3, "172", '0'},
        ChoiceCase{Model::Birch, false, 4, "254", '0'}, ChoiceCase{Model::Birch, false, 15, "51", '0'},
        ChoiceCase{Model::Birch, false, 16, "0", '7'}, ChoiceCase{Model::Birch, false, 21, "0", '5'},
        ChoiceCase{Model::Birch, false, 22, "", '0'}, ChoiceCase{Model::Birch, true, 19, "", '0'}));

// ---- Display format and trailing character ---------------------------------------------

TEST_F(CodeRegsTest, AFormatRegisterSelectsRoundingAndFormat) {
    open(Model::Alder);
    struct Row {
        const char* line;
        platform::ComboBox* older_family::TChild::*format;
        platform::ComboBox* older_family::TChild::*rounding;
        int formatItem;
        int roundingItem;
    };
    using T = older_family::TChild;
    // The value sets both combos, as in the rows' own numbers: "1002" gives format 5 with rounding
    // 1 and "6" gives format 1 with rounding 0. "099" on 257 leaves no format selected, and "9000"
    // leaves no rounding selected.
    const Row rows[] = {
        {"231*1002", &T::ComboBox5, &T::ComboBox8, 5, 1},  {"231*6", &T::ComboBox5, &T::ComboBox8, 1, 0},
        {"232*025", &T::ComboBox12, &T::ComboBox13, 7, 0}, {"233*370", &T::ComboBox22, &T::ComboBox23, 11, 3},
        {"234*211", &T::ComboBox16, &T::ComboBox17, 9, 2}, {"235*031", &T::ComboBox20, &T::ComboBox25, 10, 0},
        {"236*007", &T::ComboBox4, &T::ComboBox3, 6, 0},   {"237*135", &T::ComboBox7, &T::ComboBox6, 8, 1},
        {"257*3", &T::ComboBox28, &T::ComboBox29, 4, 0},   {"257*099", &T::ComboBox28, &T::ComboBox29, -1, 0},
        {"231*9000", &T::ComboBox5, &T::ComboBox8, 0, -1},
    };
    // All rows share one window, so a later reply on the same register overwrites the earlier
    // row's selection.
    for (const Row& r : rows) {
        receive(QString::fromLatin1(r.line));
        EXPECT_EQ(((*child).*r.format)->ItemIndex(), r.formatItem) << r.line;
        EXPECT_EQ(((*child).*r.rounding)->ItemIndex(), r.roundingItem) << r.line;
    }
}

TEST_F(CodeRegsTest, ATrailingCharacterRegisterShowsItsCharacter) {
    open(Model::Alder);
    using T = older_family::TChild;
    // The value is a character code: 65 shows "A" and 37 shows "%". Both 0 and an empty value
    // leave the edit blank, and 321 on register 258 also shows "A".
    const std::tuple<const char*, platform::Edit * T::*, const char*> rows[] = {
        {"238*65", &T::Edit3, "A"}, {"239*37", &T::Edit11, "%"}, {"240*0", &T::Edit21, ""},
        {"241*67", &T::Edit4, "C"}, {"242*68", &T::Edit5, "D"},  {"243*69", &T::Edit1, "E"},
        {"244*70", &T::Edit2, "F"}, {"258*321", &T::Edit6, "A"}, {"238*", &T::Edit3, ""},
    };
    for (const auto& [line, edit, text] : rows) {
        receive(QString::fromLatin1(line));
        EXPECT_EQ(((*child).*edit)->Text(), QString::fromLatin1(text)) << line;
    }
}

}  // namespace

namespace {

TEST_F(CodeRegsTest, OfflineANewSetpointSourceIsEchoedIntoTheImageAndShownWithItsPin) {
    open(Model::Alder);
    // With the port closed, a write is not sent; it goes into the window's image of replies
    // instead.
    host.portOpen = false;
    receive("175*105");
    receive("212*253");
    ASSERT_EQ(selected(child->ComboBox33), "Channel 1");
    child->ActiveComboBox = child->ComboBox33;
    child->SendSetpointSource("175", "0");  // "Lock Pin": pin digit 7
    // Reply 212 holds setpoint 2's source and reply 175 its flags, which CodeText reports as
    // register 143.
    EXPECT_EQ(child->imageCell(212), "0");
    EXPECT_EQ(child->imageCell(175), "175");
    EXPECT_EQ(child->CodeText(143), "175");
    // The echoed flags' middle digit 7 reselects "Lock Pin" and ticks row 0 of setpoint 2's
    // column, and source 0 marks the setpoint inactive.
    EXPECT_EQ(selected(child->ComboBox33), "Lock Pin");
    EXPECT_TRUE(child->CheckBox172->Checked());
    EXPECT_FALSE(child->SetpointActive[1]);
    EXPECT_TRUE(host.sent.isEmpty());
    // The echo is applied at once, so no reply is left waiting in the queue.
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

}  // namespace
