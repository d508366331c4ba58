// The older family's page handlers as the meter sees them: a user's change on a page sends
// the register write and its read-back; a change the dispatcher makes sends nothing.
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "plugin/core/edit_bindings.h"
#include "plugin/older_family/older_child.h"
#include "tests/plugin/plugin_fixture.h"

namespace {

using older_family::Model;
using plugintest::FakeHost;

// Joins the source directory with the form description of the given model; any model other than
// Alder gets Birch's form.
QString formOf(Model m) {
    return QStringLiteral(CORVANE_SOURCE_DIR) + (m == Model::Alder
                                                     ? QStringLiteral("/plugins/Alder/TChild.yaml")
                                                     : QStringLiteral("/plugins/Birch/TChild.yaml"));
}

// Gives the suffix of each parameterised test name and the label in failure messages; anything
// other than Alder is named Birch.
const char* modelName(Model m) {
    return m == Model::Alder ? "Alder" : "Birch";
}

// The source lists of the window: "OFF", the sources, "PID 1", "PID 2" (Birch with
// "Display 2" and "Display 3" after the first source), then for the setpoint sources the
// pins and, while usable, the digital inputs; "Register: " last.
QStringList sourceList(Model m) {
    // Birch puts two more displays right after "Display", so every later item sits two places
    // further on than in Alder's list. The source tests shift their item numbers by two to match.
    QStringList items = {"OFF", "Display"};
    if (m == Model::Birch)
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
          << "PID 2";
    return items;
}

// "Register: " is always last, so its position depends on the model and the flag. Alder with
// digital inputs has 14 sources, 3 pins and 3 inputs, which puts it at 20; without the inputs it
// is at 17.
QStringList setpointSourceList(Model m, bool digitalInputs) {
    QStringList items = sourceList(m);
    items << "Lock Pin"
          << "Hold Pin"
          << "Capture Pin";
    if (digitalInputs)
        items << "Digital1"
              << "Digital2"
              << "Digital3";
    return items << "Register: ";
}

// Builds count items named by position. For example, ("Format", 3) gives "Format 0", "Format 1"
// and "Format 2".
QStringList numbered(const char* prefix, int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) items << QStringLiteral("%1 %2").arg(QLatin1String(prefix)).arg(i);
    return items;
}

// The reads after a format or trailing-character write: every value shown in a format.
QStringList rereadScaled() {
    QStringList reads = {"SR27*", "SR28*", "SR29*", "SR104*", "SR105*"};
    for (int r = 6; r <= 11; ++r) reads << QStringLiteral("SR%1*").arg(r);
    for (int r = 65; r <= 70; ++r) reads << QStringLiteral("SR%1*").arg(r);
    for (int r = 115; r <= 120; ++r) reads << QStringLiteral("SR%1*").arg(r);
    for (int r = 30; r <= 37; ++r) reads << QStringLiteral("SR%1*").arg(r);
    return reads;
}

// Keeps only the register writes. A test can then ignore the reads that a handler or the
// dispatcher queues alongside them.
QStringList writes(const QStringList& sent) {
    QStringList out;
    for (const QString& c : sent)
        if (c.startsWith(QLatin1String("SW"))) out << c;
    return out;
}

// A window of either model with the items and registers of the controls these tests use, the
// meter's values arrived and the edit handlers bound; the send queue emptied.
class PageHandlersWindow {
  public:
    // Order matters here. The child queues its initial read into the host when it is built. Items
    // and tags are set before DataLoaded and before the binding, so filling the lists writes
    // nothing. The send list is cleared last, so each test sees only its own commands.
    explicit PageHandlersWindow(Model m, bool bind = true) : model(m) {
        child = std::make_unique<older_family::TChild>(m, formOf(m), &host);
        auto& c = *child;
        // A "Register: " entry is appended, so the last item of each source combo is the register
        // entry that SourceExit reads.
        c.ComboBox2->setItems(sourceList(m) << "Register: ");
        c.ComboBox2->setTag(170);
        c.ComboBox9->setItems(sourceList(m) << "Register: ");
        c.ComboBox9->setTag(174);
        // The six setpoint source combos get tags 179 to 184, in this order.
        platform::ComboBox* sources[] = {c.ComboBox31, c.ComboBox33, c.ComboBox34,
                                         c.ComboBox35, c.ComboBox36, c.ComboBox37};
        for (int k = 0; k < 6; ++k) {
            sources[k]->setItems(setpointSourceList(m, true));
            sources[k]->setTag(179 + k);
        }
        // The two trailing-character edits get tags 206 and 226. The test expects these registers
        // in SW206 and SW226.
        c.Edit3->setTag(206);
        c.Edit6->setTag(226);
        for (platform::ComboBox* f : {c.ComboBox5, c.ComboBox12, c.ComboBox22, c.ComboBox16, c.ComboBox20,
                                      c.ComboBox4, c.ComboBox7, c.ComboBox28})
            f->setItems(numbered("Format", 12));
        for (platform::ComboBox* r : {c.ComboBox8, c.ComboBox13, c.ComboBox23, c.ComboBox17, c.ComboBox25,
                                      c.ComboBox3, c.ComboBox6, c.ComboBox29})
            r->setItems({"None", "2 x", "5 x", "10 x"});
        c.ComboBox30->setItems({"No processing", "Square root", "Inverse", "Linearization Table 1", "Table 2",
                                "Table 3", "Table 4", "Linearization Tables Combined",
                                "External Table selection"});
        c.ComboBox90->setItems(numbered("Stamp", 4));
        c.ComboBox43->setItems({"Hysteresis", "Deviation", "PID"});
        for (platform::ComboBox* mode :
             {c.ComboBox44, c.ComboBox45, c.ComboBox46, c.ComboBox47, c.ComboBox48})
            mode->setItems({"Hysteresis", "Deviation"});
        for (platform::ComboBox* t :
             {c.ComboBox32, c.ComboBox38, c.ComboBox39, c.ComboBox40, c.ComboBox41, c.ComboBox42})
            t->setItems(
                {"OFF", "Setpoint 1", "Setpoint 2", "Setpoint 3", "Setpoint 4", "Setpoint 5", "Setpoint 6"});
        // The reset-value list is always built from Alder's sources, without "OFF". That puts
        // "Tare" at 13, "PID 2" at 15 and "Register: " at 16 for both models.
        QStringList resetValues = {"Constant", "Input - Setpoint + Constant", "Destination + Constant"};
        resetValues << sourceList(Model::Alder).mid(1) << "Register: ";
        for (platform::ComboBox* r :
             {c.ComboBox80, c.ComboBox81, c.ComboBox82, c.ComboBox83, c.ComboBox84, c.ComboBox85})
            r->setItems(resetValues);
        for (platform::RadioGroup* g : {c.RadioGroup1, c.RadioGroup2, c.RadioGroup3})
            g->setItems(numbered("Function", 8));
        // Marks the meter's values as arrived. The trailing-character test turns this off again to
        // check the empty edit before loading.
        c.DataLoaded = true;
        // Passing bind as false lets the binding test click a box before any handler is attached.
        if (bind) c.AttachEditHandlers();
        host.sent.clear();
    }

    // The members are declared in this order, so host is built before child and outlives it. The
    // child keeps a pointer to the host.
    Model model;
    FakeHost host;
    std::unique_ptr<older_family::TChild> child;
};

// w is built for every test from the model parameter. c and sent are references into w, declared
// after it so that they bind to an object that already exists.
class OlderFamilyPageHandlers : public ::testing::TestWithParam<Model> {
  protected:
    PageHandlersWindow w{GetParam()};
    older_family::TChild& c = *w.child;
    QStringList& sent = w.host.sent;
};

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyPageHandlers, ::testing::Values(Model::Alder, Model::Birch),
                         [](const auto& info) { return modelName(info.param); });

// ---- Pins ----------------------------------------------------------------------------------

TEST_P(OlderFamilyPageHandlers, PinFunctionsAreWrittenAsOneNumberTestHoldLock) {
    // The write packs three radio groups into one number: test gives the hundreds, lock the tens
    // and hold the units. For example, test 3, lock 5, hold 6 gives 365.
    struct Case {
        int test, lock, hold;
        const char* write;
    };
    for (const Case& k :
         {Case{0, 2, 5, "SW138,52*"}, Case{1, 0, 0, "SW138,100*"}, Case{3, 5, 6, "SW138,365*"}}) {
        c.RadioGroup3->setItemIndex(k.test);
        c.RadioGroup2->setItemIndex(k.lock);
        sent.clear();
        c.RadioGroup1->userSelect(k.hold);
        EXPECT_EQ(sent, QStringList({k.write, "SR138*"})) << k.write;
    }
}

// With no test function selected, not even the read-back goes out.
TEST_P(OlderFamilyPageHandlers, APinWithoutAFunctionShownWritesNothing) {
    c.RadioGroup3->setItemIndex(-1);
    c.RadioGroup2->setItemIndex(2);
    sent.clear();
    c.RadioGroup1->userSelect(5);
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
}

// ---- Access matrix ---------------------------------------------------------------------------

// Every box of register 705 writes the bits the window shows, Code 10 (bit 13) among them: with
// the meter's Code 10 on, a click on "Code 1" keeps it, and "Code 10" can be switched on.
TEST_P(OlderFamilyPageHandlers, TheVisibleMenuItemsKeepCode10AsTheWindowShowsIt) {
    // Image index 737 holds register 705, which is the register plus 32. The value 8192 is bit 13
    // alone, so the Code 10 box shows checked.
    c.ReceiveReply(QStringLiteral("737*8192"));
    EXPECT_TRUE(c.CheckBox129->Checked());
    // Receiving the reply moves the box but sends nothing.
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
    c.CheckBox120->Click();  // "Code 1"
    // 8211 is 8192 plus 19: the meter's bit 13 is kept next to the bits the other boxes show.
    EXPECT_EQ(sent, QStringList({"SW705,8211*", "SR705*"}));

    // With the value 3, bit 13 is clear. Clicking Code 10 sets it on top of the existing bits: 3 +
    // 8192 = 8195.
    c.ReceiveReply(QStringLiteral("737*3"));
    EXPECT_FALSE(c.CheckBox129->Checked());
    sent.clear();
    c.CheckBox129->Click();  // "Code 10"
    EXPECT_EQ(sent, QStringList({"SW705,8195*", "SR705*"}));
}

// ---- Trailing characters -------------------------------------------------------------------

TEST_P(OlderFamilyPageHandlers, LeavingATrailingCharacterEditWritesItsCodeAndRereadsTheScaledValues) {
    // The written code is the character's one-byte value, or 0 for an empty edit. For example, "C"
    // gives 67. The write, its read-back and the scaled reread go out in that order.
    struct Case {
        platform::Edit* edit;
        const char* text;
        QStringList expected;
    };
    for (const Case& k : {Case{c.Edit3, "", QStringList{"SW206,0*", "SR206*"} + rereadScaled()},
                          Case{c.Edit6, "C", QStringList{"SW226,67*", "SR226*"} + rereadScaled()}}) {
        k.edit->setText(QString::fromUtf8(k.text));
        // The edit is marked modified, as the user's typing would leave it.
        k.edit->setModified(true);  // as the user's typing leaves it
        sent.clear();
        c.CharacterSend(k.edit);
        EXPECT_EQ(sent, k.expected) << k.text;
        // CharacterSend also records which edit it handled.
        EXPECT_EQ(c.ActiveEdit, k.edit);
    }
}

TEST_P(OlderFamilyPageHandlers, ATrailingCharacterTheMeterCannotKeepOrAnEmptyEditBeforeLoadingWritesNothing) {
    // The euro sign has no one-byte code. The handler shows one message naming the character and
    // sends nothing.
    c.Edit3->setText(QString(QChar(0x20AC)));  // the euro sign: no one-byte code, pasted
    c.Edit3->setModified(true);
    sent.clear();
    {
        // Dialogs are scripted only inside this block, so the message is captured and not shown.
        // The block is closed before the next case.
        platform::ScopedScriptedDialogs dialogs;
        c.CharacterSend(c.Edit3);
        EXPECT_TRUE(sent.isEmpty());
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(
            dialogs->messages[0].text,
            QStringLiteral("A text cannot hold the character \"\u20AC\": the meter keeps only characters "
                           "of one byte."));
    }

    // The same empty text that wrote SW206,0 while the data was loaded writes nothing once
    // DataLoaded is false.
    c.DataLoaded = false;
    c.Edit3->setText(QString());
    c.Edit3->setModified(true);
    sent.clear();
    c.CharacterSend(c.Edit3);
    EXPECT_TRUE(sent.isEmpty());
}

// ---- Source combos -------------------------------------------------------------------------

TEST_P(OlderFamilyPageHandlers, ChoosingASourceWritesItsCode) {
    // For the entries from "Display" on, the codes count down from 255. Alder's "Display" is 255,
    // "Result" 254, the channels 253 to 250, "Totalisator 1" 249 and "Tare" 245. "PID 1" and "PID
    // 2" are 50 and 51. Birch's extra displays are 171 and 172.
    const bool birch = GetParam() == Model::Birch;
    struct Case {
        int item;
        int code;  // -1: nothing written
    };
    const std::vector<Case> cases = birch
                                        ? std::vector<Case>{{0, 0},    {1, 255}, {2, 171}, {3, 172}, {4, 254},
                                                            {13, 245}, {14, 50}, {15, 51}, {16, -1}}
                                        : std::vector<Case>{{0, 0},    {1, 255}, {2, 254}, {7, 249},
                                                            {11, 245}, {12, 50}, {13, 51}, {14, -1}};
    for (const Case& k : cases) {
        sent.clear();
        // setItemIndex does not raise the handler here, so SourceChange is called as the form's
        // change event would call it.
        c.ComboBox9->setItemIndex(k.item);  // the form's change event, raised directly
        c.SourceChange(c.ComboBox9);
        const QStringList expected =
            k.code < 0 ? QStringList{} : QStringList{QStringLiteral("SW174,%1*").arg(k.code), "SR174*"};
        EXPECT_EQ(sent, expected) << "item " << k.item;
    }
}

// The typed register is capped at 244, so 300 gives 244. At most three digits are taken, so 1234
// gives 123. Text with a non-digit, or text without the prefix, writes nothing.
TEST_P(OlderFamilyPageHandlers, LeavingASourceComboOnRegisterWritesTheTypedRegisterWithinZeroTo244) {
    struct Case {
        const char* text;
        const char* write;  // null: nothing written
    };
    for (const Case& k :
         {Case{"Register: 300", "SW170,244*"}, Case{"Register: ", "SW170,2*"},
          Case{"Register: 12", "SW170,12*"}, Case{"Register: 1234", "SW170,123*"},
          Case{"Register: 0", "SW170,0*"}, Case{"Register: 1x", nullptr}, Case{"", nullptr}}) {
        // Clearing the selection first makes the combo hold typed text, not a list item.
        c.ComboBox2->setItemIndex(-1);
        c.ComboBox2->userType(QString::fromUtf8(k.text));
        sent.clear();
        c.SourceExit(c.ComboBox2);
        const QStringList expected = k.write ? QStringList{k.write, "SR170*"} : QStringList{};
        EXPECT_EQ(sent, expected) << k.text;
    }
    // A source chosen from the list is written by its change, not by the exit.
    c.ComboBox2->setItemIndex(3);
    sent.clear();
    c.SourceExit(c.ComboBox2);
    EXPECT_TRUE(sent.isEmpty());
    // A setpoint source is never written without its flag text.
    c.ComboBox31->setItemIndex(-1);
    c.ComboBox31->setText("Register: 12");
    c.SourceExit(c.ComboBox31);
    c.ComboBox31->setItemIndex(1);
    c.SourceChange(c.ComboBox31);
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
}

// Selecting the last item ("Register: ") is what allows typing at all.
TEST_P(OlderFamilyPageHandlers, TypingIntoASourceComboKeepsThePrefixAndTakesOnlyDigits) {
    c.ComboBox2->setItemIndex(c.ComboBox2->ItemCount() - 1);
    c.ComboBox2->setText("Register: 1");
    // The caret is placed after "Register: 1", at position 11. A digit typed there is kept, while
    // a letter is zeroed, which cancels the key.
    c.ComboBox2->setSelection(11, 0);
    char key = '7';
    c.IgnoreKeys(c.ComboBox2, key);
    EXPECT_EQ(key, '7');
    key = 'a';
    c.IgnoreKeys(c.ComboBox2, key);
    EXPECT_EQ(key, 0);
    // Position 4 lies inside the prefix "Register: ", so Delete is cancelled and the prefix stays
    // whole.
    c.ComboBox2->setSelection(4, 0);
    unsigned short del = platform::Key::Delete;
    c.TrapDel(c.ComboBox2, del, 0);
    EXPECT_EQ(del, 0);
    // A source item chosen: no typing at all.
    c.ComboBox2->setItemIndex(2);
    key = '5';
    c.IgnoreKeys(c.ComboBox2, key);
    EXPECT_EQ(key, 0);
}

// ---- Setpoint sources ----------------------------------------------------------------------

TEST_P(OlderFamilyPageHandlers, ASetpointSourceItemIsReadByTheListAsItStands) {
    // Birch's items above the first source are two further on.
    const bool birch = GetParam() == Model::Birch;
    // Items are given as positions in Alder's list and moved two places on for Birch from item 2
    // on. Channel 1 (item 3) gives code 253. The pins give code 0 with a pin character: Lock '7',
    // Hold '6', Capture '2'. The digital inputs give '3' to '5'.
    struct Case {
        bool digitalInputs;
        int item;  // the position in Alder's list
        int code;  // -1: nothing
        char pin;
    };
    const Case cases[] = {
        {true, 0, 0, '0'},   {true, 1, 255, '0'},  {true, 3, 253, '0'}, {true, 13, 51, '0'},
        {true, 14, 0, '7'},  {true, 15, 0, '6'},   {true, 16, 0, '2'},  {true, 17, 0, '3'},
        {true, 19, 0, '5'},  {true, 20, -1, '0'},   // "Register: "
        {false, 16, 0, '2'}, {false, 17, -1, '0'},  // with the digital inputs removed, "Register: "
    };
    for (const Case& k : cases) {
        // The list is rebuilt for each case. With the inputs removed, position 17 becomes
        // "Register: " instead of Digital1, and the result follows the list as it stands.
        c.ComboBox31->setItems(setpointSourceList(GetParam(), k.digitalInputs));
        const int item = birch && k.item >= 2 ? k.item + 2 : k.item;
        const auto choice = c.SetpointSourceOfItem(c.ComboBox31, item);
        if (k.code < 0) {
            EXPECT_FALSE(choice.has_value()) << "item " << item;
            continue;
        }
        ASSERT_TRUE(choice.has_value()) << "item " << item;
        EXPECT_EQ(choice->code, k.code) << "item " << item;
        EXPECT_EQ(choice->pin, QChar(k.pin)) << "item " << item;
    }
    // Birch's own sources.
    if (birch) {
        c.ComboBox31->setItems(setpointSourceList(GetParam(), true));
        // Birch's two extra displays give the same codes, 171 and 172, as in the plain source
        // combo.
        EXPECT_EQ(c.SetpointSourceOfItem(c.ComboBox31, 2)->code, 171);
        EXPECT_EQ(c.SetpointSourceOfItem(c.ComboBox31, 3)->code, 172);
    }
}

TEST_P(OlderFamilyPageHandlers, RegisterOnASetpointSourceWithTheDigitalInputsRemovedWritesNothing) {
    // A flag text is present here, yet choosing "Register: " still writes nothing. Only writes are
    // checked, so a read may still go out.
    c.CodeTexts[10] = "135";
    c.ComboBox31->setItems(setpointSourceList(GetParam(), false));
    sent.clear();
    c.ComboBox31->userSelect(c.ComboBox31->ItemCount() - 1);
    EXPECT_TRUE(writes(sent).isEmpty()) << sent.join(' ').toStdString();
}

TEST_P(OlderFamilyPageHandlers, ASetpointSourceWithoutTheMetersFlagTextWritesNothing) {
    // With the flag text at CodeTexts[11] empty, selecting a source for ComboBox33 sends nothing
    // at all, not even a read.
    c.CodeTexts[11].clear();
    sent.clear();
    c.ComboBox33->userSelect(3);
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
}

// ---- Display formats -----------------------------------------------------------------------

TEST_P(OlderFamilyPageHandlers, AFormatOrRoundingChangeReplacesItsOwnPartOfTheFormatRegister) {
    // The cell holds three digits: the first is the rounding and the last two the format. A format
    // change replaces only the last two. For example, "105" becomes "106". A rounding change
    // replaces only the first, so "105" with item 2 becomes "205". A short reply such as "3" is
    // padded to "003" first.
    struct Case {
        platform::ComboBox* combo;
        int reg;
        const char* cell;
        int item;
        const char* write;
    };
    const Case cases[] = {
        {c.ComboBox5, 199, "105", 1, "SW199,106*"},  // "X . X": code 06, rounding kept
        {c.ComboBox8, 199, "105", 2, "SW199,205*"},  // rounding "5 x": the format kept
        {c.ComboBox12, 200, "3", 4, "SW200,003*"},   // a short reply is padded first
        // The Result's register holds its digits as the others do: the dispatcher reads them
        // back as written.
        {c.ComboBox28, 225, "100", 4, "SW225,103*"},
        {c.ComboBox29, 225, "006", 3, "SW225,306*"},
        {c.ComboBox28, 225, "000", 2, "SW225,005*"},
        {c.ComboBox29, 225, "025", 1, "SW225,125*"},  // "12 Hour Clock" keeps its code
    };
    for (const Case& k : cases) {
        // The image cell of a register is the register number plus 32.
        c.setImageCell(k.reg + 32, QString::fromUtf8(k.cell));
        sent.clear();
        k.combo->setItemIndex(k.item);
        c.FormatDisplay(k.combo);
        EXPECT_EQ(sent, QStringList({k.write, QStringLiteral("SR%1*").arg(k.reg)}) + rereadScaled())
            << k.write;
    }
}

TEST_P(OlderFamilyPageHandlers, AUsersRoundingChoiceWritesOnceTheHandlersAreBound) {
    // Through the bound handler, rounding item 3 turns "011" into "311": the rounding digit
    // becomes 3 and format 11 is kept.
    c.setImageCell(204 + 32, "011");
    sent.clear();
    c.ComboBox3->userSelect(3);  // Totalisator 1: "10 x"
    EXPECT_EQ(sent, QStringList({"SW204,311*", "SR204*"}) + rereadScaled());
}

TEST_P(OlderFamilyPageHandlers, AFormatChangeBeforeTheMetersFormatIsKnownWritesNothing) {
    // With the format cell empty, neither a format change nor a rounding change has anything to
    // keep, and nothing is written.
    c.setImageCell(199 + 32, QString());
    sent.clear();
    c.ComboBox5->setItemIndex(2);
    c.FormatDisplay(c.ComboBox5);
    c.ComboBox8->setItemIndex(1);
    c.FormatDisplay(c.ComboBox8);
    EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
}

// ---- Result processing and log time stamp --------------------------------------------------

TEST_P(OlderFamilyPageHandlers, ResultProcessingSetsDigitsOneAndTwoAndKeepsTheResultMath) {
    // The first two digits of register 136 are replaced, and the last digit is kept. For example,
    // "027" with item 3 gives "017", keeping its 7. "5" is padded to "005" first, so item 7 gives
    // "055". An empty cell writes nothing.
    struct Case {
        const char* cell;
        int item;
        const char* write;  // null: nothing
    };
    for (const Case& k : {Case{"027", 1, "SW136,107*"}, Case{"027", 2, "SW136,207*"},
                          Case{"027", 3, "SW136,017*"}, Case{"103", 8, "SW136,063*"},
                          Case{"117", 0, "SW136,007*"}, Case{"5", 7, "SW136,055*"}, Case{"", 1, nullptr}}) {
        c.setImageCell(136 + 32, QString::fromUtf8(k.cell));
        sent.clear();
        c.ComboBox30->setItemIndex(k.item);
        c.ResultProcessing(c.ComboBox30);
        const QStringList expected = k.write ? QStringList{k.write, "SR136*"} : QStringList{};
        EXPECT_EQ(sent, expected) << k.cell << " item " << k.item;
    }
}

TEST_P(OlderFamilyPageHandlers, TheTimeStampAndOneLinePerSampleMakeDigitTwoOfRegister137) {
    // The write keeps the first and last digits of "103", and only the middle digit changes. Stamp
    // 2 with the box unchecked gives 123. Stamp 1 with the box checked gives 153.
    c.CodeTexts[8] = "103";
    c.CheckBox69->setChecked(false);
    sent.clear();
    c.ComboBox90->userSelect(2);
    EXPECT_EQ(sent, QStringList({"SW137,123*", "SR137*"}));
    c.ComboBox90->setItemIndex(1);
    sent.clear();
    // Only the box's click raises the handler checked below. sent is cleared after setItemIndex,
    // so any command that call sends is not counted.
    c.CheckBox69->Click();  // checked: one line per sample
    EXPECT_EQ(sent, QStringList({"SW137,153*", "SR137*"}));
}

// ---- Setpoint words ------------------------------------------------------------------------

TEST_P(OlderFamilyPageHandlers, TheModeReplacesBits4And5OfTheControlWord) {
    // The mode item goes into bits 4 and 5 of control word 193+k. The other bits are kept. For
    // example, 0x87 (135) with item 1 gives 0x97 (151), and 0xFF with item 0 gives 0xCF (207).
    struct Case {
        platform::ComboBox* combo;
        int k;
        int word;
        int item;
        const char* write;
    };
    for (const Case& k :
         {Case{c.ComboBox45, 2, 0x87, 1, "SW195,151*"}, Case{c.ComboBox43, 0, 0x05, 2, "SW193,37*"},
          Case{c.ComboBox48, 5, 0xFF, 0, "SW198,207*"}}) {
        c.SetpointControl[size_t(k.k)] = k.word;
        sent.clear();
        k.combo->userSelect(k.item);
        EXPECT_EQ(sent, QStringList({k.write, QStringLiteral("SR%1*").arg(193 + k.k)})) << k.write;
    }
}

TEST_P(OlderFamilyPageHandlers, TheResetSourceReplacesBits0To2OfTheResetWord) {
    // Bits 0 to 2 of reset word 164+k take the item number. ComboBox40 is setpoint 4 (k=3), so
    // 0xA0 (160) with item 2 gives 162. ComboBox32 (k=0) turns 0xFF into 0xF8 (248).
    c.SetpointReset[3] = 0xA0;
    sent.clear();
    c.ComboBox40->userSelect(2);
    EXPECT_EQ(sent, QStringList({"SW167,162*", "SR167*"}));
    c.SetpointReset[0] = 0xFF;
    sent.clear();
    c.ComboBox32->userSelect(0);
    EXPECT_EQ(sent, QStringList({"SW164,248*", "SR164*"}));
}

TEST_P(OlderFamilyPageHandlers, AResetValueSourceWritesItsCodeToTheConstantThenTheTypeToTheResetWord) {
    // A source as reset value first writes its source code (Tare 245) to register 115+k, then sets
    // bits 5 and 6 of the reset word, so 0 becomes 96. The order of the two writes is part of the
    // expectation.
    c.SetpointReset[1] = 0;
    sent.clear();
    c.ComboBox81->userSelect(13);  // "Tare"
    EXPECT_EQ(sent, QStringList({"SW116,245*", "SR116*", "SW165,96*", "SR165*"}));
    EXPECT_EQ(c.EditedLabel, c.Label201);

    // Item 1 writes only the reset word. Bit 5 is set and bit 6 cleared, so 0x7F becomes 0x3F
    // (63).
    c.SetpointReset[0] = 0x7F;
    sent.clear();
    c.ComboBox80->userSelect(1);  // "Input - Setpoint + Constant"
    EXPECT_EQ(sent, QStringList({"SW164,63*", "SR164*"}));

    c.SetpointReset[5] = 0;
    sent.clear();
    c.ComboBox85->userSelect(15);  // "PID 2"
    EXPECT_EQ(sent, QStringList({"SW120,51*", "SR120*", "SW169,96*", "SR169*"}));

    sent.clear();
    // Choosing "Register: " as the reset value writes nothing.
    c.ComboBox85->userSelect(c.ComboBox85->ItemCount() - 1);  // "Register: "
    EXPECT_TRUE(sent.isEmpty());
}

// Bit 3 is Make, bit 4 is Break and bit 7 is Log in reset word 164+k. Checking Level clears Make
// and Break, so 0x1F becomes 7. Unchecking Level writes nothing.
TEST_P(OlderFamilyPageHandlers, MakeBreakLevelAndLogBoxesSetTheirBitsOfTheResetWord) {
    struct Case {
        platform::CheckBox* box;
        bool checkedBefore;
        int k;
        int word;
        const char* write;  // null: nothing
    };
    const Case cases[] = {
        {c.CheckBox26, false, 0, 0x1F, "SW164,7*"},    // Level checked: Make and Break cleared
        {c.CheckBox32, false, 0, 0x00, "SW164,8*"},    // Make
        {c.CheckBox39, true, 1, 0x18, "SW165,8*"},     // Break unchecked
        {c.CheckBox55, false, 5, 0x01, "SW169,129*"},  // Log
        {c.CheckBox53, true, 3, 0x83, "SW167,3*"},     // Log unchecked
        {c.CheckBox28, true, 2, 0x08, nullptr},        // Level unchecked: nothing
    };
    for (const Case& k : cases) {
        // Updating makes the handler ignore the change, so the starting state can be set without a
        // write.
        c.Updating = true;  // sets the box as it stands, without a write
        k.box->setChecked(k.checkedBefore);
        c.Updating = false;
        c.SetpointReset[size_t(k.k)] = k.word;
        sent.clear();
        k.box->Click();
        const QStringList expected =
            k.write ? QStringList{k.write, QStringLiteral("SR%1*").arg(164 + k.k)} : QStringList{};
        EXPECT_EQ(sent, expected) << k.box->Name().toStdString();
    }
}

// The Print box: bit 7 of the control word 193+k, written and read back; the reset word and
// the Log box stay as they are.
TEST_P(OlderFamilyPageHandlers, PrintSetsBit7OfTheControlWordAndNeverTheResetWordOrLog) {
    // Bit 7 of control word 193+k follows the box: 0x35 (53) becomes 181 and 0x92 (146) becomes
    // 18. Bit 7 that is already set (0x80) stays 128.
    struct Case {
        platform::CheckBox* box;
        bool checkedBefore;
        int k;
        int word;
        const char* write;
    };
    const Case cases[] = {
        {c.CheckBox44, false, 0, 0x35, "SW193,181*"},
        {c.CheckBox49, true, 5, 0x92, "SW198,18*"},
        {c.CheckBox46, false, 2, 0x80, "SW195,128*"},
    };
    platform::CheckBox* logs[] = {c.CheckBox50, c.CheckBox51, c.CheckBox52,
                                  c.CheckBox53, c.CheckBox54, c.CheckBox55};
    for (const Case& k : cases) {
        c.Updating = true;
        k.box->setChecked(k.checkedBefore);
        c.Updating = false;
        c.SetpointControl[size_t(k.k)] = k.word;
        // The reset word is set to a known value so that any stray write to it, or a change of
        // Log, would fail the checks below.
        c.SetpointReset[size_t(k.k)] = 0x01;
        const bool logBefore = logs[k.k]->Checked();
        sent.clear();
        k.box->Click();
        EXPECT_EQ(sent, QStringList({k.write, QStringLiteral("SR%1*").arg(193 + k.k)})) << k.write;
        EXPECT_EQ(logs[k.k]->Checked(), logBefore);
        EXPECT_EQ(c.SetpointReset[size_t(k.k)], 0x01);
    }
}

// ---- Bindings ------------------------------------------------------------------------------

TEST_P(OlderFamilyPageHandlers, EveryControlOfTheBindingTableIsOnTheFormWithItsEvent) {
    // checkEditBindings throws if a control or event named in the binding table is missing from
    // the form.
    EXPECT_NO_THROW(plugin::checkEditBindings(c, older_family::TChild::EditBindings()));
}

TEST_P(OlderFamilyPageHandlers, TheWindowsOwnHandlersAreAllPublishedForBinding) {
    // Each of these handler names must be absent from the pending list.
    const QStringList pending = c.PendingEditHandlers();
    for (const char* own :
         {"RGroupOnClick", "SPSourceChange", "LogStampChange", "SPModeChange", "SPTrackingChange",
          "ResetValueChange", "SPTrackingResetClick", "SPPrintClick", "Brightness"})
        EXPECT_FALSE(pending.contains(QLatin1String(own))) << own;
}

// Without binding, the first click only checks the box. Binding twice must still leave a single
// handler, so the second click (unchecking) gives exactly one write of 0 and one read.
TEST(OlderFamilyPageHandlersBinding, BeforeTheBindingAClickWritesNothingAndBindingTwiceWritesOnce) {
    for (Model m : {Model::Alder, Model::Birch}) {
        PageHandlersWindow w(m, false);
        auto& c = *w.child;
        c.SetpointControl[0] = 0;
        c.CheckBox44->Click();
        EXPECT_TRUE(w.host.sent.isEmpty()) << modelName(m);
        c.AttachEditHandlers();
        c.AttachEditHandlers();
        w.host.sent.clear();
        c.CheckBox44->Click();  // unchecked again
        EXPECT_EQ(w.host.sent, QStringList({"SW193,0*", "SR193*"})) << modelName(m);
    }
}

// A window whose dispatcher moves the page's controls as the meter's values arrive.
class MovingWindow : public older_family::TChild {
  public:
    using TChild::TChild;
    // On index 770 only, this moves the radio groups and toggles the print, level, make, log and
    // sample boxes, as a dispatcher showing new values would.
    void DispatchReply(int index, const QString&) override {
        if (index != 770) return;
        RadioGroup1->setItemIndex(4);
        RadioGroup2->setItemIndex(1);
        CheckBox44->setChecked(!CheckBox44->Checked());
        CheckBox26->setChecked(!CheckBox26->Checked());
        CheckBox32->setChecked(!CheckBox32->Checked());
        CheckBox50->setChecked(!CheckBox50->Checked());
        CheckBox69->setChecked(!CheckBox69->Checked());
    }
};

// Stamp 1 and the flag text "100" are set, so the moved sample box has values to build a write
// from.
TEST(OlderFamilyPageHandlersBinding, ControlsMovedByTheDispatcherWriteNothingAndLeaveTheScratchAlone) {
    for (Model m : {Model::Alder, Model::Birch}) {
        FakeHost host;
        MovingWindow c(m, formOf(m), &host);
        for (platform::RadioGroup* g : {c.RadioGroup1, c.RadioGroup2, c.RadioGroup3})
            g->setItems(numbered("F", 8));
        c.ComboBox90->setItems(numbered("Stamp", 4));
        c.ComboBox90->setItemIndex(1);
        c.CodeTexts[8] = "100";
        c.AttachEditHandlers();
        host.sent.clear();
        // Index 770 ends the initial read. Its dispatch is where the controls move.
        c.ReceiveReply("770*0");
        EXPECT_TRUE(writes(host.sent).isEmpty()) << modelName(m) << ": " << host.sent.join(' ').toStdString();
        // The dispatch must also leave the handlers' scratch state at rest: no active box, a work
        // value of 0 and Updating cleared.
        EXPECT_EQ(c.ActiveCheckBox, nullptr) << modelName(m);
        EXPECT_EQ(c.WorkValue, 0) << modelName(m);
        EXPECT_FALSE(c.Updating) << modelName(m);
        // The same boxes clicked by a person write.
        c.CheckBox44->Click();
        EXPECT_EQ(writes(host.sent).size(), 1) << modelName(m);
    }
}

}  // namespace
