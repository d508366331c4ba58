// Dispatcher cases of the code registers 129-138 (indexes 161-170). Each register packs
// several settings into a three-digit code (digit 1 is the leftmost); the intake keeps the
// padded text in CodeTexts before the case runs, and the cases read their digits from it.
// The whole code goes into the register's summary label on the Notes page.
//
// The cases move combo boxes, radio groups, radio buttons and check boxes whose handlers
// write the register back when a person changes them; moved by a case they send nothing
// (the window drops what a handler asks for while a case runs).
#include <QStringList>
#include <array>
#include <vector>

#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/sub_type_buttons.h"
#include "plugin/dispatch/reply_cases.h"
#include "plugin/pages/tare_options.h"

namespace plugin {

namespace {

// The cached code text of a register 129..138.
QString codeText(const TChild& child, int reg) {
    return child.CodeTexts[reg - 129];
}

// Digit n (1..3, 1 the leftmost) of a code text as a number; throws platform::Error when
// the character is no digit or the code was never read (the case then leaves its controls).
int digit(const QString& code, int n) {
    if (n < 1 || n > code.size())
        throw platform::Error(QStringLiteral("The code '%1' has no digit %2").arg(code).arg(n));
    return platform::strToInt(QString(code.at(n - 1)));
}

// Selects an item; an index beyond the list leaves the control without a selection.
void selectItem(platform::ComboBox* combo, int item) {
    combo->setItemIndex(item >= 0 && item < combo->ItemCount() ? item : -1);
}
void selectItem(platform::RadioGroup* group, int item) {
    group->setItemIndex(item >= 0 && item < group->Items().size() ? item : -1);
}

// The text of a combo's selected item ("" when none).
QString selectedText(const platform::ComboBox* combo) {
    const int item = combo->ItemIndex();
    return item >= 0 ? combo->Items().at(item) : QString();
}

// The sub-type buttons and the caption lists every code family shows on them; the lists
// below are this line's own.
using namespace sub_type;

const Captions VoltageChannel1 = {"Direct", "with Peak Detect", "with Pressure and Auto Cal"};
const Captions CounterChannel1 = {
    "Counter && 16 bit Prescaler", "", "Counter with Debounce",  "Up / Down Counter with Prescaler",
    "0.1s Timer with Prescaler",   "", "External 24 hour clock", "Internal 24 hour clock"};
const Captions CounterChannel2 = {"Up / Down with Prescaler"};
const Captions RealTimeClock = {"Hrs:Min:Sec",          "Hrs:Min", "", "", "Up Timer (1 second)",
                                "Down Timer (1 second)"};
// The clock input of the deliverables whose meters count timers on it: buttons 1-4 by digit
// "0"-"3".
const Captions RealTimeClockTimers = {"Hrs:Min:Sec", "Hrs:Min", "Up Timer (1 second)",
                                      "Down Timer (1 second)"};
const Captions SmartModule7 = {"Output Register 1 (refer datasheet)",
                               "Output Register 2",
                               "Output Register 3",
                               "Output Register 4",
                               "Output Register 5",
                               "Output Register 6",
                               "Output Register 7"};
const Captions SmartModule4 = {"Output Register 1 (refer datasheet)", "Output Register 2",
                               "Output Register 3", "Output Register 4"};
const Captions None = {};

// The processing of channel 1 (register 132) or the result (register 136) from digits 1
// and 2: the combo's item and the six table-assignment boxes of the Linearization page
// (tables 1-4, the 125 point table, the table selected from the pins). Exactly the named
// box is checked for the table codes; square root and inverse leave the boxes.
void showProcessing(platform::ComboBox* combo, const std::array<platform::CheckBox*, 6>& boxes, int code,
                    int unknownItem) {
    if (code >= 0 && code <= 6) {
        selectItem(combo, code == 0 ? 0 : code + 2);
        for (int b = 0; b < 6; ++b) boxes[b]->setChecked(b + 1 == code);
    } else if (code == 10) {
        selectItem(combo, 1);
    } else if (code == 20) {
        selectItem(combo, 2);
    } else {
        selectItem(combo, unknownItem);
    }
}

// Register 129: the program button's function and its input.
void programButton(TChild& c, const QString&) {
    const QString code = codeText(c, 129);
    c.Label539->setCaption(code);
    const int function = digit(code, 2);
    const int input = digit(code, 3);
    platform::CheckBox* tareBoxes[] = {c.CheckBox68, c.CheckBox1, c.CheckBox71, c.CheckBox74, c.CheckBox77};
    for (int i = 0; i < 5; ++i) tareBoxes[i]->setChecked(function == 1 && input == i);
    selectItem(c.ComboBox103, function);
    selectItem(c.ComboBox104, input);
    ShowClearTareOptions(c);
}

// Register 130: annunciator mode and display mode.
void displayMode(TChild& c, const QString&) {
    const QString code = codeText(c, 130);
    c.Label541->setCaption(code);
    selectItem(c.ComboBox79, digit(code, 1));
    const int mode = digit(code, 2);
    c.ComboBox91->setItemIndex(mode == 1 || mode == 2 ? mode : 0);
}

// Register 131: channel 1 rejection and rate, input type and sub-type.
// Whether the deliverable's inputs take a Smart Input Module (the base models' do not).
bool hasSmartModule(const TChild& c) {
    return c.profile().inputSmartModule();
}

void channel1Input(TChild& c, const QString&) {
    const QString code = codeText(c, 131);
    c.Label681->setCaption(code);
    const int sampling = digit(code, 1);
    selectItem(c.ComboBox1, sampling % 2);
    selectItem(c.ComboBox55, sampling / 2);
    selectItem(c.ComboBox11, digit(code, 2));
    c.GroupBox11->setCaption(selectedText(c.ComboBox11));
    c.UpdateDigitalInputs();

    const Buttons buttons = {c.RadioButton11, c.RadioButton12, c.RadioButton13, c.RadioButton14,
                             c.RadioButton15, c.RadioButton16, c.RadioButton17, c.RadioButton18};
    for (platform::RadioButton* b : buttons) b->Hide();
    for (platform::Label* l : {c.Label47, c.Label263, c.Label254, c.Label259}) l->Hide();
    // Items: Voltage / Current, Thermocouple, RTD 3 Wire, RTD 2 / 4 Wire, Frequency, Period,
    // Counter, Smart Input Module.
    switch (c.ComboBox11->ItemIndex()) {
        case 0:
            showButtons(buttons, VoltageChannel1);
            break;
        case 1:
            showButtons(buttons, Thermocouple);
            break;
        case 2:
        case 3:
            showButtons(buttons, Rtd);
            break;
        case 4:
            showButtons(buttons, FrequencyChannel1);
            break;
        case 5:
            showButtons(buttons, PeriodChannel1);
            break;
        case 6:
            showButtons(buttons, CounterChannel1);
            c.Label47->Show();
            c.Label263->Show();
            break;
        case 7:
            if (!hasSmartModule(c)) {
                showButtons(buttons, None);
                break;
            }
            showButtons(buttons, SmartModule7);
            c.Label254->Show();
            c.Label259->Show();
            break;
        default:
            showButtons(buttons, None);
            break;
    }
    const int subType = digit(code, 3);
    checkButton(buttons, subType >= 1 && subType <= 7 ? subType : 0);
}

// Register 132: channel 1 processing and the serial mode.
void channel1Processing(TChild& c, const QString&) {
    const QString code = codeText(c, 132);
    c.Label686->setCaption(code);
    selectItem(c.RadioGroup4, digit(code, 3) & 7);
    showProcessing(c.ComboBox14,
                   {c.CheckBox2, c.CheckBox138, c.CheckBox145, c.CheckBox152, c.CheckBox148, c.CheckBox137},
                   digit(code, 1) * 10 + digit(code, 2), -1);
}

// The input type item of channel 2 from its whole code divided by 10 (-1: left as it is).
int channel2Type(int tens) {
    if (tens == 0) return 0;
    if (tens >= 1 && tens <= 3) return 1;
    if (tens >= 4 && tens <= 7) return 7;
    if (tens >= 10 && tens <= 17) return 2;
    if (tens >= 20 && tens <= 24) return 3;
    if (tens >= 30 && tens <= 33) return 4;
    if (tens == 34 || tens == 35) return 5;
    if (tens == 36 || tens == 37) return 6;
    return -1;
}

// Register 133: channel 2 input type, sub-type and processing.
void channel2Input(TChild& c, const QString&) {
    const QString code = codeText(c, 133);
    c.Label688->setCaption(code);
    const int subType = digit(code, 2);
    const int type = channel2Type(platform::strToInt(code) / 10);
    // Without the module on channel 2 its codes select no item (variant A) or leave the input
    // type as it is (the base models).
    const bool channel2Module = c.profile().channel2SmartModule();
    if (type == 7 && !channel2Module && c.profile().variant == Variant::A)
        c.ComboBox21->setItemIndex(-1);
    else if (type >= 0 && (type != 7 || channel2Module))
        c.ComboBox21->setItemIndex(type);
    c.GroupBox21->setCaption(selectedText(c.ComboBox21));
    c.UpdateDigitalInputs();
    c.Label264->Hide();
    c.Label266->Hide();

    const Buttons buttons = {c.RadioButton21, c.RadioButton22, c.RadioButton23, c.RadioButton24,
                             c.RadioButton25, c.RadioButton26, c.RadioButton27, c.RadioButton28};
    // Items: Disabled, Voltage / Current, Thermocouple, RTD 3 Wire, Frequency, Period,
    // Counter, Smart Input Module. The sub-type digit's value of button 1 and the count of
    // values that check a button.
    const Captions* captions = &None;
    int first = 0, count = 0;
    switch (c.ComboBox21->ItemIndex()) {
        case 1:
            captions = &VoltageOther, first = 1, count = 3;
            break;
        case 2:
            captions = &Thermocouple, first = 0, count = 8;
            break;
        case 3:
            captions = &Rtd, first = 0, count = 5;
            break;
        case 4:
            captions = &FrequencyChannel2, first = 0, count = 4;
            break;
        case 5:
            captions = &PeriodChannel2, first = 4, count = 2;
            break;
        case 6:
            captions = &CounterChannel2;
            c.Label264->Show();
            c.Label266->Show();
            break;
        case 7:
            if (c.profile().channel2SmartModule()) captions = &SmartModule4, first = 4, count = 4;
            break;
        default:
            break;
    }
    showButtons(buttons, *captions);
    int checked = -1;
    if (c.ComboBox21->ItemIndex() == 6)
        checked = 0;  // the counter has one sub-type
    else if (subType >= first && subType < first + count)
        checked = subType - first;
    checkButton(buttons, checked);

    // Processing: no processing, tables 1-4, the 125 point table.
    const int processing = digit(code, 3);
    if (processing >= 0 && processing <= 5) {
        c.ComboBox24->setItemIndex(processing);
        platform::CheckBox* boxes[] = {c.CheckBox134, c.CheckBox144, c.CheckBox151, c.CheckBox158,
                                       c.CheckBox149};
        for (int b = 0; b < 5; ++b) boxes[b]->setChecked(b + 1 == processing);
    } else {
        c.ComboBox24->setItemIndex(-1);
    }
}

// Registers 134 and 135: channel 3 or 4 processing, input type and sub-type.
struct Channel34 {
    int reg;
    platform::Label* summary;
    platform::Label* moduleValue;
    platform::Label* moduleCaption;
    platform::ComboBox* type;
    platform::ComboBox* processing;
    platform::GroupBox* group;
    Buttons buttons;
    platform::CheckBox* tableBox;  // the input's own linearization table applied
};

void channel34Input(TChild& c, const Channel34& ch, bool tableBoxFirst) {
    const QString code = codeText(c, ch.reg);
    ch.summary->setCaption(code);
    ch.moduleValue->Hide();
    ch.moduleCaption->Hide();
    const int type = digit(code, 2);
    // Digit 7 is the module (item 5); without the module it selects no item.
    selectItem(ch.type, c.profile().channel34TypeItem(type));
    selectItem(ch.processing, digit(code, 1));
    ch.group->setCaption(selectedText(ch.type));
    c.UpdateDigitalInputs();
    auto showTableBox = [&] { ch.tableBox->setChecked(ch.processing->ItemIndex() == 3); };
    if (tableBoxFirst) showTableBox();

    // Items: Disabled, Voltage/Current, Thermocouple, RTD 2 / 4 Wire, Real Time Clock, Smart
    // Input Module.
    const Captions* captions = &None;
    switch (ch.type->ItemIndex()) {
        case 1:
            captions = &VoltageOther;
            break;
        case 2:
            captions = &Thermocouple;
            break;
        case 3:
            captions = &Rtd;
            break;
        case 4:
            captions =
                c.profile().dispatcherCases.is(QStringLiteral("clock_timers"), QStringLiteral("timers"))
                    ? &RealTimeClockTimers
                    : &RealTimeClock;
            break;
        case 5:
            if (!hasSmartModule(c)) break;
            captions = &SmartModule7;
            ch.moduleValue->Show();
            ch.moduleCaption->Show();
            break;
        default:
            break;
    }
    showButtons(ch.buttons, *captions);
    // Sub-type digit d checks button d + 1 when the type has that button.
    const int subType = digit(code, 3);
    const bool hasButton = subType >= 0 && subType < int(captions->size()) && !(*captions)[subType].isEmpty();
    checkButton(ch.buttons, hasButton ? subType : -1);
    if (!tableBoxFirst) showTableBox();
}

// Register 136: result processing and result math.
void resultProcessing(TChild& c, const QString&) {
    const QString code = codeText(c, 136);
    c.Label703->setCaption(code);
    selectItem(c.ComboBox27, digit(code, 3));
    showProcessing(c.ComboBox30,
                   {c.CheckBox133, c.CheckBox140, c.CheckBox147, c.CheckBox154, c.CheckBox142, c.CheckBox136},
                   digit(code, 1) * 10 + digit(code, 2), 0);
}

// Register 137: the log buffer, time stamp and trigger, then what the logging page lets the
// user change.
void dataLogging(TChild& c, const QString&) {
    const QString code = codeText(c, 137);
    c.Label705->setCaption(code);
    selectItem(c.ComboBox89, digit(code, 1));
    const int stamp = digit(code, 2);
    c.CheckBox69->setChecked(stamp & 4);
    selectItem(c.ComboBox90, stamp & 3);
    platform::RadioButton* triggers[] = {c.RadioButton1, c.RadioButton2, c.RadioButton3,
                                         c.RadioButton4, c.RadioButton5, c.RadioButton6};
    const int trigger = digit(code, 3);
    triggers[trigger >= 1 && trigger <= 5 ? trigger : 0]->setChecked(true);

    // The logged registers follow the one rule of the logging page.
    reply::showLogSlots(c);
    const bool logging = c.ComboBox89->ItemIndex() != 0 && c.TablesTwoToFour;
    reply::showSetpointLogBoxes(c, logging);
}

// Register 138: the functions of the test, hold and lock pins.
void pinFunctions(TChild& c, const QString&) {
    const QString code = codeText(c, 138);
    c.Label707->setCaption(code);
    selectItem(c.RadioGroup3, digit(code, 1));
    selectItem(c.RadioGroup1, digit(code, 2));
    selectItem(c.RadioGroup2, digit(code, 3));
    ShowClearTareOptions(c);
}

}  // namespace

void installCodeRegisterCases(TChild&, ReplyDispatcher& dispatcher) {
    dispatcher.setCase(161, programButton);
    dispatcher.setCase(162, displayMode);
    dispatcher.setCase(163, channel1Input);
    dispatcher.setCase(164, channel1Processing);
    dispatcher.setCase(165, channel2Input);
    dispatcher.setCase(166, [](TChild& c, const QString&) {
        channel34Input(c,
                       {134,
                        c.Label693,
                        c.Label255,
                        c.Label262,
                        c.ComboBox15,
                        c.ComboBox18,
                        c.GroupBox20,
                        {c.RadioButton31, c.RadioButton32, c.RadioButton33, c.RadioButton34, c.RadioButton35,
                         c.RadioButton36, c.RadioButton37, c.RadioButton38},
                        c.CheckBox146},
                       false);
    });
    dispatcher.setCase(167, [](TChild& c, const QString&) {
        channel34Input(c,
                       {135,
                        c.Label698,
                        c.Label256,
                        c.Label265,
                        c.ComboBox19,
                        c.ComboBox26,
                        c.GroupBox23,
                        {c.RadioButton41, c.RadioButton42, c.RadioButton43, c.RadioButton44, c.RadioButton45,
                         c.RadioButton46, c.RadioButton47, c.RadioButton48},
                        c.CheckBox157},
                       true);
    });
    dispatcher.setCase(168, resultProcessing);
    dispatcher.setCase(169, dataLogging);
    dispatcher.setCase(170, pinFunctions);
}

}  // namespace plugin
