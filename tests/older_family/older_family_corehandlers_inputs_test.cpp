// The input pages' handlers of the older family's window (code registers 130-137, display
// rounding, the table boxes of the "Linearization" page, the logging boxes), as the meter
// receives their writes.
#include "tests/older_family/older_family_corehandlers_fixture.h"

namespace corehandlerstest {
namespace {

using platform::CheckBox;
using platform::ComboBox;
using platform::RadioButton;

class OlderFamilyCoreInputs : public CoreHandlersTest {};

// reg is the register the handler edits, and reported is its cached text before the act. expected
// lists the commands without "*": a write "SWreg,code" followed by the read "SRreg".
struct CodeCase {
    const char* what;
    int reg;
    const char* reported;  // "" for never reported
    std::function<void(CoreWindow&)> act;
    QStringList expected;
};

// Fills the combo with count placeholder items first, so the chosen index exists.
void choose(ComboBox* combo, int count, int item) {
    combo->setItems(items(count));
    combo->setItemIndex(item);
}

TEST_F(OlderFamilyCoreInputs, CodeRegisterChangesWriteTheWholeCodeWithTheirDigit) {
    const CodeCase cases[] = {
        {"Channel 1 input type is digit 2 of 131",
         131,
         "012",
         [](CoreWindow& c) {
             // Item 4 becomes digit 2 of 131, so "012" is written as "042" with digits 1 and 3
             // kept.
             choose(c.ComboBox11, 8, 4);
             c.Chnl1MeasurementChange(c.ComboBox11);
         },
         {"SW131,042", "SR131"}},
        {"Channel 1's third range button is digit 3 of 131",
         131,
         "010",
         [](CoreWindow& c) { c.Chnl1MeasurementChange(c.RadioButton13); },
         {"SW131,012", "SR131"}},
        {"Channel 3's range buttons write register 134",
         134,
         "100",
         [](CoreWindow& c) { c.Chnl3MeasurementChange(c.RadioButton38); },
         {"SW134,107", "SR134"}},
        {"Channel 4's input type writes register 135",
         135,
         "000",
         [](CoreWindow& c) {
             choose(c.ComboBox19, 6, 4);
             c.Chnl4MeasurementChange(c.ComboBox19);
         },
         {"SW135,040", "SR135"}},
        {"Counter on channel 2 writes digits 36",
         133,
         "001",
         [](CoreWindow& c) {
             // The counter item replaces digits 1-2 with "36" and keeps digit 3, so "001" becomes
             // "361".
             choose(c.ComboBox21, 8, 6);
             c.Chnl2MeasurementChange(c.ComboBox21);
         },
         {"SW133,361", "SR133"}},
        {"Period's second range button writes digit 2 as 5",
         133,
         "340",
         [](CoreWindow& c) {
             // Period with its second button writes digit 2 as 5, so "340" becomes "350".
             choose(c.ComboBox21, 8, 5);
             c.Chnl2MeasurementChange(c.RadioButton22);
         },
         {"SW133,350", "SR133"}},
        {"Voltage / Current's first range button writes digit 2 as 1",
         133,
         "000",
         [](CoreWindow& c) {
             choose(c.ComboBox21, 8, 1);
             c.Chnl2MeasurementChange(c.RadioButton21);
         },
         {"SW133,010", "SR133"}},
        {"Linearization Table 2 for channel 1 writes 02",
         132,
         "005",
         [](CoreWindow& c) {
             // Item 4 is table 2, which writes "02" into digits 1-2 and keeps digit 3, so "005"
             // becomes "025".
             choose(c.ComboBox14, 9, 4);
             c.Chnl1Processing(c.ComboBox14);
         },
         {"SW132,025", "SR132"}},
        {"Square root for channel 1 writes 10",
         132,
         "025",
         [](CoreWindow& c) {
             // Item 1 is square root, "10", so "025" becomes "105".
             choose(c.ComboBox14, 9, 1);
             c.Chnl1Processing(c.ComboBox14);
         },
         {"SW132,105", "SR132"}},
        {"Channel 2's table is digit 3 of 133",
         133,
         "010",
         [](CoreWindow& c) {
             choose(c.ComboBox24, 6, 3);
             c.Chnl2Processing(c.ComboBox24);
         },
         {"SW133,013", "SR133"}},
        {"Channel 3's processing is digit 1 of 134",
         134,
         "012",
         [](CoreWindow& c) {
             choose(c.ComboBox18, 4, 2);
             c.Chnl3Processing(c.ComboBox18);
         },
         {"SW134,212", "SR134"}},
        {"Channel 4's processing is digit 1 of 135",
         135,
         "212",
         [](CoreWindow& c) {
             choose(c.ComboBox26, 4, 3);
             c.Chnl4Processing(c.ComboBox26);
         },
         {"SW135,312", "SR135"}},
        {"The result's combination is digit 3 of 136",
         136,
         "027",
         [](CoreWindow& c) {
             // The combination item goes into digit 3 only, so "027" becomes "025".
             choose(c.ComboBox27, 8, 5);
             c.ResultMathChange(c.ComboBox27);
         },
         {"SW136,025", "SR136"}},
        {"The rejection alone is digit 1 of 131",
         131,
         "012",
         [](CoreWindow& c) {
             choose(c.ComboBox1, 3, 1);
             c.SampleRateChange(c.ComboBox1);
         },
         {"SW131,112", "SR131"}},
        {"Annunciators OFF with 012 writes 202",
         130,
         "012",
         [](CoreWindow& c) {
             // Digit 1 takes the annunciator item 2 and digit 2 the mode item 0, while digit 3
             // stays, so "012" becomes "202".
             choose(c.ComboBox79, 4, 2);
             choose(c.ComboBox91, 3, 0);
             c.Annunciators(c.ComboBox79);
         },
         {"SW130,202", "SR130"}},
        {"Annunciators edits the padded code: 12 becomes 202, never 22",
         130,
         "12",
         [](CoreWindow& c) {
             // The cached "12" is padded to "012" before its digits are replaced.
             choose(c.ComboBox79, 4, 2);
             choose(c.ComboBox91, 3, 0);
             c.Annunciators(c.ComboBox79);
         },
         {"SW130,202", "SR130"}},
        {"Annunciators with no code known writes nothing",
         130,
         "",
         [](CoreWindow& c) {
             // With no cached code there is nothing to edit, and no write or read goes out.
             choose(c.ComboBox79, 4, 2);
             c.Annunciators(c.ComboBox79);
         },
         {}},
        {"A channel code never reported writes nothing",
         131,
         "",
         [](CoreWindow& c) {
             choose(c.ComboBox11, 8, 4);
             c.Chnl1MeasurementChange(c.ComboBox11);
         },
         {}},
        {"A rounding of channel 1 writes digit 1 of 200 and reads its value",
         200,
         "006",
         [](CoreWindow& c) {
             // Rounding writes its item into digit 1 of register 200, then reads the register the
             // rounding affects: register 28 here and 27 for the result.
             choose(c.ComboBox13, 4, 2);
             c.DisplayRounding(c.ComboBox13);
         },
         {"SW200,206", "SR200", "SR28"}},
        {"A rounding of the result reads register 27",
         225,
         "005",
         [](CoreWindow& c) {
             choose(c.ComboBox29, 4, 3);
             c.DisplayRounding(c.ComboBox29);
         },
         {"SW225,305", "SR225", "SR27"}},
    };
    // Each case reopens the window, which clears host.sent, so the commands of cases never mix.
    for (const CodeCase& c : cases) {
        open();
        if (*c.reported) reported(c.reg, QString::fromLatin1(c.reported));
        c.act(*child);
        EXPECT_EQ(sent(), c.expected) << c.what;
    }
}

// The new type checks RadioButton11 through its hooked click. Yet only the type change writes,
// keeping digit 3 as 5, so the raised button adds no write of its own.
TEST_F(OlderFamilyCoreInputs, ANewInputTypeStartsAtTheFirstRangeWithoutWritingIt) {
    reported(131, "015");
    child->RadioButton15->setChecked(true);
    child->RadioButton11->OnClick = [this](platform::Component* s) { child->Chnl1MeasurementChange(s); };
    choose(child->ComboBox11, 8, 1);
    child->Chnl1MeasurementChange(child->ComboBox11);
    EXPECT_TRUE(child->RadioButton11->Checked());
    EXPECT_EQ(sent(), QStringList({"SW131,015", "SR131"}));
}

// alsoChecked is a box of the same input ticked before the act. alsoCheckedAfter is the state it
// must have afterwards.
struct TableBoxCase {
    const char* what;
    int reg;
    const char* reported;
    const char* box;
    bool check;
    const char* alsoChecked;  // a table box of the same input ticked before, "" for none
    QStringList expected;
    bool alsoCheckedAfter;
};

TEST_F(OlderFamilyCoreInputs, LinearizationTableBoxesWriteTheInputsTableDigit) {
    // Ticking table 2 writes digit 2 as 2 and unticks table 4. The combined table writes 5.
    // Channel 4's table 4 writes code 3 into digit 1, so "012" becomes "312". Unticking writes 0.
    const TableBoxCase cases[] = {
        {"The result's table 2 unticks its table 4",
         136,
         "040",
         "CheckBox140",
         true,
         "CheckBox154",
         {"SW136,020", "SR136"},
         false},
        {"Unticking the result's table 2 writes 0",
         136,
         "020",
         "CheckBox140",
         false,
         "",
         {"SW136,000", "SR136"},
         false},
        {"The result's combined table writes 5 and unticks its table boxes",
         136,
         "010",
         "CheckBox142",
         true,
         "CheckBox133",
         {"SW136,050", "SR136"},
         false},
        {"Channel 1's pin-selected table writes 6",
         132,
         "000",
         "CheckBox137",
         true,
         "",
         {"SW132,060", "SR132"},
         false},
        {"Channel 2's table 3 is digit 3",
         133,
         "010",
         "CheckBox151",
         true,
         "",
         {"SW133,013", "SR133"},
         false},
        {"Channel 4's table 4 writes code 3 into digit 1",
         135,
         "012",
         "CheckBox157",
         true,
         "",
         {"SW135,312", "SR135"},
         false},
        {"Channel 3's table 3 unticked writes 0",
         134,
         "312",
         "CheckBox146",
         false,
         "",
         {"SW134,012", "SR134"},
         false},
    };
    for (const TableBoxCase& c : cases) {
        open();
        reported(c.reg, QString::fromLatin1(c.reported));
        auto* box = find<CheckBox>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.what;
        CheckBox* other = *c.alsoChecked ? find<CheckBox>(QLatin1String(c.alsoChecked)) : nullptr;
        // Clearing OnClick stops setChecked from running handlers, so each handler runs once,
        // called directly below.
        for (CheckBox* b : {box, other})
            if (b) b->OnClick = nullptr;
        if (other) other->setChecked(true);
        // The box is first set opposite to its target, and the sent list cleared after, so only
        // the real change's commands count.
        box->setChecked(!c.check);
        host.sent.clear();
        box->setChecked(c.check);
        if (c.reg == 136) child->LinTableResult(box);
        if (c.reg == 132) child->LinTableChnl1(box);
        if (c.reg == 133) child->LinTableChnl2(box);
        if (c.reg == 134) child->LinTableChnl3(box);
        if (c.reg == 135) child->LinTableChnl4(box);
        EXPECT_EQ(sent(), c.expected) << c.what;
        if (other) {
            EXPECT_EQ(other->Checked(), c.alsoCheckedAfter) << c.what;
        }
    }
}

TEST_F(OlderFamilyCoreInputs, LoggingBoxesWriteTwoOrZeroToTheirRegister) {
    // The tag names the register, 166. Ticking writes 2, unticking writes 0, and each write is
    // followed by a read of the register.
    child->CheckBox90->setTag(166);
    child->CheckBox90->OnClick = [this](platform::Component* s) { child->LogRegister(s); };
    child->CheckBox90->setChecked(true);
    child->CheckBox90->setChecked(false);
    EXPECT_EQ(sent(), QStringList({"SW166,2", "SR166", "SW166,0", "SR166"}));
}

TEST_F(OlderFamilyCoreInputs, ATrailingCharacterEditShowsWhetherItHoldsACharacter) {
    // OnChange is cleared so setText alone runs nothing. CharacterChange then colours the edit
    // white only when it holds a character and makes it the active edit.
    child->Edit3->OnChange = nullptr;
    child->Edit3->setText(QString());
    child->CharacterChange(child->Edit3);
    const QColor empty = child->Edit3->Color();
    child->Edit3->setText(QStringLiteral("C"));
    child->CharacterChange(child->Edit3);
    EXPECT_NE(child->Edit3->Color(), empty);
    EXPECT_EQ(child->Edit3->Color(), QColor(Qt::white));
    EXPECT_EQ(child->ActiveEdit, child->Edit3);
}

}  // namespace
}  // namespace corehandlerstest
