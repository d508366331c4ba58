// The older family's packed registers as the dispatcher shows them: the three-digit code
// registers of the input, display, logging and pin pages (129-138), the setpoint flag
// digits (142-147), the setpoint reset words (164-169) and control words (193-198), and the
// helpers that enable and show the controls depending on them.
//
// Every case keeps the meter's value in its cache first and moves the controls after: a
// radio group or check box moved by a case raises its click handler, which (while the reply
// is shown) writes nothing, and a later user edit builds its word from the meter's value.
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "platform/errors.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/core/sub_type_buttons.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using platform::CheckBox;
using platform::ComboBox;
using platform::Control;
using platform::Label;
using platform::RadioButton;
using platform::RadioGroup;

namespace {

// Digit n (1 the leftmost) of a code text as a number; -1 when it is missing or no digit.
int digitAt(const QString& text, int n) {
    if (n < 1 || n > text.size()) return -1;
    const QChar c = text.at(n - 1);
    return c.isDigit() ? c.digitValue() : -1;
}

// The number a text stands for; -1 for a text that is no word of a register.
int numberOf(const QString& text) {
    return plugin::registerWord(text).value_or(-1);
}

// The text of a three-digit register (a code register or a setpoint's flag digits) as the
// cases read it: its value padded with "0" to three digits. Empty when the value is no
// number of three digits at most.
std::optional<QString> threeDigits(const QString& value) {
    const auto n = plugin::registerNumber(value, 0, 999);
    if (!n) return std::nullopt;
    return plugin::PadZeros(QString::number(*n));
}

// Selects an item; a number outside the list leaves no item selected.
void selectItem(ComboBox* combo, int item) {
    combo->setItemIndex(item >= 0 && item < combo->ItemCount() ? item : -1);
}
void selectItem(RadioGroup* group, int item) {
    group->setItemIndex(item >= 0 && item < int(group->Items().size()) ? item : -1);
}

// The text of a combo's selected item; empty when none is selected.
QString selectedText(const ComboBox* combo) {
    const int item = combo->ItemIndex();
    return item >= 0 && item < combo->ItemCount() ? combo->Items().at(item) : QString();
}

// A group's caption follows its type combo's item (kept when no item is selected).
void captionFromCombo(platform::Container* group, const ComboBox* combo) {
    if (combo->ItemIndex() >= 0) group->setCaption(selectedText(combo));
}

// ---- Measurement range buttons ---------------------------------------------------------

// The sub-type buttons and the caption lists every code family shows on them; the lists
// below are this family's own.
using namespace plugin::sub_type;

const Captions VoltageChannel1 = {"No function", "Peak Detect", "Pressure with Auto Cal"};
const Captions CounterChannel1 = {"Counter && 16 bit Prescaler", "",
                                  "Prescaler with Debounce",     "Up / Down Counter with prescaler",
                                  "Stop Watch Hrs:Min:Sec",      "Stop Watch Days:Hrs:Min",
                                  "External 24 hour clock",      "Internal 24 hour clock"};
const Captions CounterChannel2 = {"Up / Down with prescaler"};
const Captions RealTimeClock = {"Hrs:Min:Sec", "Hrs:Min", "Up Timer (1 second)", "Down Timer (1 second)"};

// The number of buttons a type shows (the counter of Channel 1 counts its hidden button 2).
int buttonCount(const Captions* captions) {
    return captions ? int(captions->size()) : 0;
}

// ---- Processing and table boxes ---------------------------------------------------------

// The boxes of the "Linearization" page that apply a table to an input, in the order
// Table 1..4, 125 point table, table from pins (a box the input lacks is null).
using TableBoxes = std::array<CheckBox*, 6>;

// Checks the box at `which` (0-5) and unchecks every other box of the input; -1 unchecks all.
void checkTableBox(const TableBoxes& boxes, int which) {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i] && int(i) != which) boxes[i]->setChecked(false);
    if (which >= 0 && which < int(boxes.size()) && boxes[which]) boxes[which]->setChecked(true);
}

// The processing number of a code text: digits 1 and 2 with digit 3 taken as "0" (the
// cached text itself keeps the meter's digit 3, which the input's other settings use).
int processingNumber(const QString& code) {
    QString text = code;
    if (text.size() >= 3) text[2] = QLatin1Char('0');
    return numberOf(text);
}

// Selects the processing combo and the table boxes of Channel 1 or the Result by the
// processing number; `otherItem` is the item of a number that names no processing.
void showProcessing(ComboBox* combo, const TableBoxes& boxes, int number, int otherItem) {
    switch (number) {
        case 0:
            selectItem(combo, 0);
            checkTableBox(boxes, -1);
            break;
        case 10:
            selectItem(combo, 3);
            checkTableBox(boxes, 0);
            break;
        case 20:
            selectItem(combo, 4);
            checkTableBox(boxes, 1);
            break;
        case 30:
            selectItem(combo, 5);
            checkTableBox(boxes, 2);
            break;
        case 40:
            selectItem(combo, 6);
            checkTableBox(boxes, 3);
            break;
        case 50:
            selectItem(combo, 7);
            checkTableBox(boxes, 4);
            break;
        case 60:
            selectItem(combo, 8);
            checkTableBox(boxes, 5);
            break;
        case 100:
            selectItem(combo, 1);
            break;
        case 200:
            selectItem(combo, 2);
            break;
        default:
            selectItem(combo, otherItem);
            break;
    }
}

}  // namespace

// ---- The cache ----------------------------------------------------------------------------

QString& TChild::CodeText(int reg) {
    if (reg >= 129 && reg <= 138) return CodeTexts[reg - 129];
    if (reg >= 142 && reg <= 147) return CodeTexts[10 + reg - 142];
    throw platform::Error(QStringLiteral("Register %1 is no code register").arg(reg));
}

bool TChild::DispatchCodeCase(int index, const QString& value) {
    if (index >= 161 && index <= 170) {
        ShowCodeRegister(index, value);
    } else if (index >= 174 && index <= 179) {
        ShowSetpointFlags(index, value);
    } else if (index >= 196 && index <= 201) {
        ShowSetpointReset(index, value);
    } else if (index == 202 || (index >= 205 && index <= 209) || (index >= 211 && index <= 222) ||
               (Birch && (index == 203 || index == 204))) {
        ShowSource(index, value);
    } else if (index >= 225 && index <= 230) {
        ShowSetpointControl(index, value);
    } else if ((index >= 231 && index <= 237) || index == 257) {
        ShowDisplayFormat(index, value);
    } else if ((index >= 238 && index <= 244) || index == 258) {
        ShowTrailingCharacter(index, value);
    } else {
        return false;
    }
    return true;
}

// ---- Code registers 129-138 -----------------------------------------------------------

void TChild::ShowCodeRegister(int index, const QString& value) {
    const int reg = index - 32;
    // A value that is no code leaves the cache and the controls as they were. The padded text
    // is kept before any control moves.
    const auto padded = threeDigits(value);
    if (!padded) return;
    const QString code = *padded;
    CodeText(reg) = code;
    const int d1 = digitAt(code, 1);
    const int d2 = digitAt(code, 2);
    const int d3 = digitAt(code, 3);
    const Buttons channel1 = {RadioButton11, RadioButton12, RadioButton13, RadioButton14,
                              RadioButton15, RadioButton16, RadioButton17, RadioButton18};
    const Buttons channel2 = {RadioButton21, RadioButton22, RadioButton23, RadioButton24,
                              RadioButton25, RadioButton26, RadioButton27, RadioButton28};
    const Buttons channel3 = {RadioButton31, RadioButton32, RadioButton33, RadioButton34,
                              RadioButton35, RadioButton36, RadioButton37, RadioButton38};
    const Buttons channel4 = {RadioButton41, RadioButton42, RadioButton43, RadioButton44,
                              RadioButton45, RadioButton46, RadioButton47, RadioButton48};

    // Channels 3 and 4: range buttons by type, digit 3 checks button 1 for "0", 2 for "1"
    // and so on up to the last button shown; the hidden buttons are unchecked.
    auto showChannel34 = [&](const Buttons& buttons, int type) {
        const Captions* captions = nullptr;
        switch (type) {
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
                captions = &RealTimeClock;
                break;
            default:
                break;
        }
        showButtons(buttons, captions);
        const int n = d3 >= 0 && d3 < buttonCount(captions) ? d3 + 1 : 0;
        checkButton(buttons, n - 1);
    };

    switch (index) {
        case 161: {  // 129: program button of the input pages
            const std::array<CheckBox*, 5> boxes = {CheckBox68, CheckBox1, CheckBox71, CheckBox74,
                                                    CheckBox77};
            for (int i = 0; i < 5; ++i) boxes[i]->setChecked(d2 == 1 && d3 == i);
            for (Label* l : {Label28, Label88, Label120}) l->setEnabled(CheckBox1->Checked());
            EnableProgramButtonLabels();
            ShowClearTareOptions();
            break;
        }
        case 162:  // 130: annunciators and display mode
            selectItem(ComboBox79, d1);
            selectItem(ComboBox91, d2 == 1 ? 1 : d2 == 2 ? 2 : 0);
            break;
        case 163: {  // 131: Channel 1 rejection, type and range
            selectItem(ComboBox1, d1);
            selectItem(ComboBox11, d2);
            captionFromCombo(GroupBox11, ComboBox11);
            UpdateDigitalInputs();
            const Captions* captions = nullptr;
            switch (ComboBox11->ItemIndex()) {
                case 0:
                    captions = &VoltageChannel1;
                    break;
                case 1:
                    captions = &Thermocouple;
                    break;
                case 2:
                case 3:
                    captions = &Rtd;
                    break;
                case 4:
                    captions = &FrequencyChannel1;
                    break;
                case 5:
                    captions = &PeriodChannel1;
                    break;
                case 6:
                    captions = &CounterChannel1;
                    break;
                default:
                    break;
            }
            showButtons(channel1, captions);
            // The prescaler belongs to the counter.
            const bool counter = captions == &CounterChannel1;
            Label47->setVisible(counter);
            Label263->setVisible(counter);
            checkButton(channel1, d3 >= 1 && d3 <= 7 ? d3 : 0);
            break;
        }
        case 164:  // 132: Channel 1 processing
            showProcessing(ComboBox14,
                           {CheckBox2, CheckBox138, CheckBox145, CheckBox152, CheckBox148, CheckBox137},
                           processingNumber(code), -1);
            break;
        case 165: {  // 133: Channel 2 type, range and processing
            const int m = numberOf(code.left(2));
            int type = -2;  // unchanged
            if (m == 0)
                type = 0;
            else if (m >= 1 && m <= 3)
                type = 1;
            else if (m >= 10 && m <= 17)
                type = 2;
            else if (m >= 20 && m <= 24)
                type = 3;
            else if (m >= 30 && m <= 33)
                type = 4;
            else if (m >= 34 && m <= 35)
                type = 5;
            else if (m >= 36 && m <= 37)
                type = 6;
            if (type >= 0) selectItem(ComboBox21, type);
            captionFromCombo(GroupBox21, ComboBox21);
            UpdateDigitalInputs();
            Label264->setVisible(false);
            Label266->setVisible(false);
            // Buttons by type; the digit each button stands for.
            const Captions* captions = nullptr;
            std::vector<int> digits;
            switch (ComboBox21->ItemIndex()) {
                case 1:
                    captions = &VoltageOther;
                    digits = {1, 2, 3};
                    break;
                case 2:
                    captions = &Thermocouple;
                    digits = {0, 1, 2, 3, 4, 5, 6, 7};
                    break;
                case 3:
                    captions = &Rtd;
                    digits = {0, 1, 2, 3, 4};
                    break;
                case 4:
                    captions = &FrequencyChannel2;
                    digits = {0, 1, 2, 3};
                    break;
                case 5:
                    captions = &PeriodChannel2;
                    digits = {4, 5};
                    break;
                case 6:
                    captions = &CounterChannel2;
                    break;
                default:
                    break;
            }
            showButtons(channel2, captions);
            int checked = 0;
            if (captions == &CounterChannel2) {
                Label264->setVisible(true);
                Label266->setVisible(true);
                checked = 1;
            } else {
                for (size_t i = 0; i < digits.size(); ++i)
                    if (digits[i] == d2) checked = int(i) + 1;
            }
            checkButton(channel2, checked - 1);
            // Digit 3: Channel 2 processing and its table boxes.
            const std::array<CheckBox*, 5> boxes = {CheckBox134, CheckBox144, CheckBox151, CheckBox158,
                                                    CheckBox149};
            if (d3 >= 0 && d3 <= 5) {
                selectItem(ComboBox24, d3);
                for (int i = 0; i < 5; ++i)
                    if (i != d3 - 1) boxes[i]->setChecked(false);
                if (d3 >= 1) boxes[d3 - 1]->setChecked(true);
            } else {
                selectItem(ComboBox24, -1);
            }
            break;
        }
        case 166:  // 134: Channel 3 type, processing and range
            selectItem(ComboBox15, d2);
            selectItem(ComboBox18, d1);
            captionFromCombo(GroupBox20, ComboBox15);
            UpdateDigitalInputs();
            showChannel34(channel3, ComboBox15->ItemIndex());
            CheckBox146->setChecked(ComboBox18->ItemIndex() == 3);
            break;
        case 167:  // 135: Channel 4 type, processing and range
            selectItem(ComboBox19, d2);
            selectItem(ComboBox26, d1);
            CheckBox157->setChecked(ComboBox26->ItemIndex() == 3);
            captionFromCombo(GroupBox23, ComboBox19);
            UpdateDigitalInputs();
            showChannel34(channel4, ComboBox19->ItemIndex());
            break;
        case 168:  // 136: Result math and processing
            selectItem(ComboBox27, d3);
            showProcessing(ComboBox30,
                           {CheckBox133, CheckBox140, CheckBox147, CheckBox154, CheckBox142, CheckBox136},
                           processingNumber(code), 0);
            break;
        case 169: {  // 137: logging buffer, time stamp and trigger
            selectItem(ComboBox89, d1);
            CheckBox69->setChecked(d2 >= 0 && (d2 & 4) != 0);
            selectItem(ComboBox90, d2 >= 0 ? (d2 & 3) : -1);
            RadioButton* trigger = RadioButton1;
            switch (d3) {
                case 1:
                    trigger = RadioButton2;
                    break;
                case 2:
                    trigger = RadioButton3;
                    break;
                case 3:
                    trigger = RadioButton4;
                    break;
                case 4:
                    trigger = RadioButton5;
                    break;
                case 5:
                    trigger = RadioButton6;
                    break;
                default:
                    break;
            }
            trigger->setChecked(true);
            break;
        }
        case 170:  // 138: test, hold and lock pin functions
            selectItem(RadioGroup3, d1);
            selectItem(RadioGroup1, d2);
            selectItem(RadioGroup2, d3);
            ShowClearTareOptions();
            break;
        default:
            break;
    }
}

// ---- Setpoint flag digits 142-147 -----------------------------------------------------

void TChild::ShowSetpointFlags(int index, const QString& value) {
    const int n = index - 173;  // setpoint 1..6
    const auto padded = threeDigits(value);
    if (!padded) return;  // no flag digits: the cache and the controls stay as they were
    const QString flags = *padded;
    CodeText(index - 32) = flags;
    const std::array<ComboBox*, 6> direction = {ComboBox49, ComboBox50, ComboBox51,
                                                ComboBox52, ComboBox53, ComboBox54};
    const std::array<CheckBox*, 6> inhibit = {CheckBox131, CheckBox141, CheckBox155,
                                              CheckBox156, CheckBox159, CheckBox160};
    const std::array<CheckBox*, 6> latchBox = {CheckBox19, CheckBox20, CheckBox22,
                                               CheckBox23, CheckBox24, CheckBox25};
    const std::array<ComboBox*, 6> latch = {ComboBox73, ComboBox74, ComboBox75,
                                            ComboBox76, ComboBox77, ComboBox78};
    const int d1 = digitAt(flags, 1);
    if (d1 >= 0) {
        selectItem(direction[n - 1], d1 & 1);
        inhibit[n - 1]->setChecked((d1 & 2) != 0);
    }
    // Digit 2 is the pin source, shown by the source case. Digit 3: the latch.
    const int d3 = digitAt(flags, 3);
    struct Latch {
        bool box;
        int item;  // "None", "Latch ON", "Latch OFF"
    };
    static const std::array<Latch, 5> latches = {{{false, 0}, {false, 1}, {true, 0}, {true, 1}, {false, 2}}};
    if (d3 >= 0 && d3 < int(latches.size())) {
        latchBox[n - 1]->setChecked(latches[d3].box);
        selectItem(latch[n - 1], latches[d3].item);
    }
}

// ---- Setpoint reset words 164-169 -----------------------------------------------------

void TChild::ShowSetpointReset(int index, const QString& value) {
    const int n = index - 195;  // setpoint 1..6
    const int word = numberOf(value);
    if (word < 0) return;  // not a word the meter keeps: nothing to show
    SetpointReset[n - 1] = word;
    struct Row {
        ComboBox* source;
        CheckBox* make;
        CheckBox* brk;
        CheckBox* level;
        CheckBox* log;
        CheckBox* logMirror;
        ComboBox* resetValue;
        Label* constant;
    };
    const std::array<Row, 6> rows = {{
        {ComboBox32, CheckBox32, CheckBox38, CheckBox26, CheckBox50, CheckBox72, ComboBox80, Label200},
        {ComboBox38, CheckBox33, CheckBox39, CheckBox27, CheckBox51, CheckBox80, ComboBox81, Label201},
        {ComboBox39, CheckBox34, CheckBox40, CheckBox28, CheckBox52, CheckBox81, ComboBox82, Label202},
        {ComboBox40, CheckBox35, CheckBox41, CheckBox29, CheckBox53, CheckBox75, ComboBox83, Label203},
        {ComboBox41, CheckBox36, CheckBox42, CheckBox30, CheckBox54, CheckBox78, ComboBox84, Label204},
        {ComboBox42, CheckBox37, CheckBox43, CheckBox31, CheckBox55, CheckBox82, ComboBox85, Label205},
    }};
    const Row& r = rows[n - 1];
    selectItem(r.source, word & 7);
    const bool make = (word & 8) != 0;
    const bool brk = (word & 16) != 0;
    r.make->setChecked(make);
    r.brk->setChecked(brk);
    r.level->setChecked(!make && !brk);
    r.log->setChecked((word & 128) != 0);
    r.logMirror->setChecked(r.log->Checked());
    const int type = (word >> 5) & 3;
    // The reset constants of setpoints 3-6 are shown afresh from the image first.
    if (n >= 3) r.constant->setCaption(imageCell(149 + n - 3));
    int item = type;
    if (type == 3) {
        // The constant is a source code: its low byte names the source.
        // A label that shows no number (a placeholder) is left as it is and names no source.
        const int code = numberOf(r.constant->Caption());
        if (code >= 0) r.constant->setCaption(QString::number(code & 255));
        item = SourceCodeToIndex(r.constant->Caption()) + 3;
        r.constant->setVisible(false);
    } else {
        r.constant->setVisible(true);
    }
    if (item >= r.resetValue->ItemCount()) item = -1;
    if (n == 1 && Setpoint1PID) item = -1;
    // The same word comes back after every write of the setpoint's trigger, log or reset
    // source, whose handlers carry the reset value bits as the meter sent them. The "Reset
    // Value" combo follows the word only when the reset value it names is another than the
    // one it named before: a choice the user made there and the meter does not hold (the
    // last item, "Register: ", writes nothing) stays until the meter's reset value changes.
    std::optional<int>& shown = ResetValueShown[size_t(n - 1)];
    if (shown != item) {
        r.resetValue->setItemIndex(item);
        shown = item;
    }
}

// ---- Setpoint control words 193-198 ---------------------------------------------------

namespace {

// The captions of a setpoint's delay label pair by its action item and "Inverted" box.
std::pair<QString, QString> delayCaptions(int action, bool inverted) {
    switch (action) {
        case 0:
            return {"Make delay", "Break delay"};
        case 1:
            return inverted ? std::pair<QString, QString>{"Min OFF Time", "Break delay"}
                            : std::pair<QString, QString>{"Make delay", "Min ON Time"};
        case 2:
            return inverted ? std::pair<QString, QString>{"Max OFF Time", "Break delay"}
                            : std::pair<QString, QString>{"Make delay", "Max ON Time"};
        case 3:
            return {"OFF Time", "ON Time"};
        default:
            return {"P.I.D", "P.I.D"};
    }
}

// The timer of a control word, bits 0-2, as the timer handlers write it: the timer combo's
// item, plus 3 for an inverted timer (every item but the first, which runs no timer). 1-3 are
// the items 1-3 and 4-6 the same items inverted; 0 and 7 show the first item.
struct Timer {
    int item;
    bool inverted;
};
Timer timerOfWord(int word) {
    const int bits = word & 7;
    if (bits >= 1 && bits <= 3) return {bits, false};
    if (bits >= 4 && bits <= 6) return {bits - 3, true};
    return {0, false};
}

}  // namespace

void TChild::ShowSetpointControl(int index, const QString& value) {
    const int n = index - 224;  // setpoint 1..6
    const int word = numberOf(value);
    if (word < 0) return;  // not a word the meter keeps: nothing to show
    SetpointControl[n - 1] = word;
    const int mode = (word >> 4) & 3;
    const std::array<ComboBox*, 6> direction = {ComboBox49, ComboBox50, ComboBox51,
                                                ComboBox52, ComboBox53, ComboBox54};
    // The direction items follow the mode; the item is digit 1 of the flag text, bit 0.
    auto showDirection = [&](ComboBox* combo) {
        if (mode == 1)
            combo->setItems({QStringLiteral("Inside Band"), QStringLiteral("Outside Band")});
        else
            combo->setItems({QStringLiteral("Above"), QStringLiteral("Below")});
        const int d1 = digitAt(plugin::PadZeros(CodeText(141 + n)), 1);
        selectItem(combo, d1 >= 0 ? (d1 & 1) : -1);
    };
    if (n == 1) {
        selectItem(ComboBox43, mode);
        if (mode == 2) {
            ComboBox67->setItemIndex(-1);
        } else {
            const Timer timer = timerOfWord(word);
            selectItem(ComboBox67, timer.item);
            CheckBox56->setChecked(timer.inverted);
        }
        CheckBox62->setChecked((word & 8) != 0);
        CheckBox44->setChecked((word & 128) != 0);
        CheckBox86->setChecked(CheckBox44->Checked());
        showDirection(ComboBox49);
        const auto [first, second] = delayCaptions(ComboBox67->ItemIndex(), CheckBox56->Checked());
        Label182->setCaption(first);
        Label403->setCaption(second);
        Setpoint1PID = mode == 2;
        EnableSetpointControls(Setpoint1PID);
        return;
    }
    const int k = n - 2;  // setpoints 2-6
    const std::array<ComboBox*, 5> action = {ComboBox68, ComboBox69, ComboBox70, ComboBox71, ComboBox72};
    const std::array<CheckBox*, 5> flash = {CheckBox63, CheckBox64, CheckBox65, CheckBox66, CheckBox67};
    const std::array<ComboBox*, 5> modes = {ComboBox44, ComboBox45, ComboBox46, ComboBox47, ComboBox48};
    const std::array<CheckBox*, 5> print = {CheckBox45, CheckBox46, CheckBox47, CheckBox48, CheckBox49};
    const std::array<CheckBox*, 5> printMirror = {CheckBox85, CheckBox84, CheckBox89, CheckBox88, CheckBox87};
    const std::array<CheckBox*, 5> inverted = {CheckBox57, CheckBox58, CheckBox59, CheckBox60, CheckBox61};
    const std::array<std::pair<Label*, Label*>, 5> delays = {{{Label411, Label409},
                                                              {Label414, Label412},
                                                              {Label417, Label415},
                                                              {Label429, Label418},
                                                              {Label432, Label430}}};
    const Timer timer = timerOfWord(word);
    selectItem(action[k], timer.item);
    inverted[k]->setChecked(timer.inverted);
    flash[k]->setChecked((word & 8) != 0);
    selectItem(modes[k], mode);
    print[k]->setChecked((word & 128) != 0);
    printMirror[k]->setChecked(print[k]->Checked());
    showDirection(direction[n - 1]);
    const int a = action[k]->ItemIndex();
    inverted[k]->setEnabled(a != 0);
    const auto [first, second] = delayCaptions(a, inverted[k]->Checked());
    delays[k].first->setCaption(first);
    delays[k].second->setCaption(second);
}

// ---- Enabling helpers -------------------------------------------------------------------

void TChild::EnableSetpointControls(bool pid) {
    const std::vector<Control*> setpoint1 = {Label182,   Label165,    Label183,   Label191,   Label200,
                                             Label403,   CheckBox131, ComboBox61, ComboBox67, ComboBox80,
                                             CheckBox26, CheckBox32,  CheckBox38, CheckBox44, CheckBox86,
                                             CheckBox50, CheckBox72,  CheckBox62};
    for (Control* c : setpoint1) c->setEnabled(!pid);
    CheckBox56->setEnabled(!pid && ComboBox67->ItemIndex() != 0);
    for (Label* l : {Label207, Label214, Label221, Label228, Label235, Label242}) l->setEnabled(pid);
}

void TChild::EnableProgramButtonLabels() {
    const std::vector<std::pair<CheckBox*, std::array<Label*, 3>>> pages = {
        {CheckBox68, {Label123, Label136, Label125}}, {CheckBox1, {Label28, Label88, Label120}},
        {CheckBox71, {Label19, Label25, Label23}},    {CheckBox74, {Label12, Label16, Label14}},
        {CheckBox77, {Label138, Label378, Label363}},
    };
    for (const auto& [box, labels] : pages)
        for (Label* l : labels) l->setEnabled(box->Checked());
}

void TChild::ShowClearTareOptions() {
    struct Page {
        CheckBox* program;
        CheckBox* holdTare;
        Label* clearLabel;
        CheckBox* clearHold;
        CheckBox* clearLock;
    };
    const std::array<Page, 5> pages = {{
        {CheckBox68, CheckBox70, Label436, CheckBox161, CheckBox162},
        {CheckBox1, CheckBox6, Label438, CheckBox163, CheckBox164},
        {CheckBox71, CheckBox73, Label439, CheckBox165, CheckBox166},
        {CheckBox74, CheckBox76, Label441, CheckBox167, CheckBox168},
        {CheckBox77, CheckBox79, Label442, CheckBox169, CheckBox170},
    }};
    // Hold pin item 6 "Set Tare", 5 "Clear Tare"; Lock pin item 5 "Clear Tare".
    const int hold = RadioGroup1->ItemIndex();
    const int lock = RadioGroup2->ItemIndex();
    for (const Page& p : pages) {
        const bool program = p.program->Checked();
        p.holdTare->setChecked(program && hold == 6);
        p.clearHold->setChecked(hold == 5);
        p.clearLock->setChecked(lock == 5);
        p.clearLabel->setVisible(program);
        p.clearHold->setVisible(program);
        p.clearLock->setVisible(program);
    }
}

}  // namespace older_family
