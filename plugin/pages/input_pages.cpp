// Input page handlers: display settings, Result, channels and totalisers.
//
// Most settings of these pages live in the code registers 130-136, three decimal digits of
// which each is one setting. A handler replaces its digit in the window's cached copy of the
// code (CodeTexts, always padded to three digits), writes the whole code ("SW<reg>,<code>")
// and reads it back ("SR<reg>"); the dispatcher shows the read-back. Because the cache
// changes when the write is queued, two quick changes of the same code before its read-back
// both reach the meter.
//
// Updating: the guarded handlers return at once while it is set, and set it while they move
// controls themselves (a range button checked by a type change raises its click). It is
// clear again before the write: with no port open the read-back is answered at once, inside
// the handler, and the dispatcher then shows it as it shows a meter's read-back.
//
// A reply never writes: a control that the dispatcher moves raises its handler as a user's
// change would; the handlers then do nothing at all (no write, no change of the cache or of
// other controls). A combo or radio group without a selected item writes nothing of its
// own; its digit keeps the cached value.
#include "plugin/pages/input_pages.h"

#include <algorithm>
#include <utility>

#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/register_value.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

using platform::CheckBox;
using platform::ComboBox;
using platform::Component;
using platform::RadioButton;

namespace inputs {

UpdatingHold::UpdatingHold(TChild& child) : child_(child) {
    child_.Updating = true;
}

UpdatingHold::~UpdatingHold() {
    child_.Updating = false;
}

platform::NotifyEvent userHandler(TChild& c, void (*handler)(TChild&, Component*)) {
    return [&c, handler](Component* sender) {
        if (c.ShowingReply()) return;
        handler(c, sender);
    };
}

void setDigit(QString& code, int digit, int value) {
    while (code.size() < 3) code.prepend(QLatin1Char('0'));
    code[digit - 1] = QString::number(value).at(0);
}

}  // namespace inputs

namespace {

using inputs::setDigit;
using inputs::UpdatingHold;
using inputs::userHandler;

// The cached code of a register 129..145; null while the register was never read (its
// other digits are unknown, so nothing can be written).
QString* cachedCode(TChild& c, int reg) {
    QString& code = c.CodeTexts[size_t(reg - 129)];
    if (code.isEmpty()) return nullptr;
    while (code.size() < 3) code.prepend(QLatin1Char('0'));
    return &code;
}

// The digit d of a code as a number (-1 when it is no digit).
int digitOf(const QString& code, int d) {
    return code.size() >= d && code.at(d - 1).isDigit() ? code.at(d - 1).digitValue() : -1;
}

void writeCode(TChild& c, int reg, const QString& code) {
    c.WriteRegister(QString::number(reg), code);
}

// ---- Display mode (register 130) ----------------------------------------------------------

// Digit 1: the annunciator mode; digit 2: the display mode.
void Annunciators(TChild& c, Component*) {
    QString* code = cachedCode(c, 130);
    if (!code) return;
    if (c.ComboBox79->ItemIndex() >= 0) setDigit(*code, 1, c.ComboBox79->ItemIndex());
    if (c.ComboBox91->ItemIndex() >= 0) setDigit(*code, 2, c.ComboBox91->ItemIndex());
    c.WorkText = *code;
    writeCode(c, 130, *code);
}

// ---- Sampling (register 131 digit 1) ------------------------------------------------------

// Digit 1 of 131: 1 for 50 Hz rejection plus 2 for the 10 ms rate. A combo showing no item
// keeps its part of the cached digit.
void SampleRateChange(TChild& c, Component*) {
    QString* code = cachedCode(c, 131);
    if (!code) return;
    const int cached = std::max(digitOf(*code, 1), 0);
    const int rejection = c.ComboBox1->ItemIndex();
    const int rate = c.ComboBox55->ItemIndex();
    const int value = (rejection >= 0 ? (rejection != 0 ? 1 : 0) : cached % 2) +
                      2 * (rate >= 0 ? (rate != 0 ? 1 : 0) : cached / 2);
    setDigit(*code, 1, value);
    writeCode(c, 131, *code);
}

// ---- Input type and range (131, 133, 134, 135) --------------------------------------------

// Channels 1, 3 and 4: digit 2 is the input type, digit 3 the range (the Tag of the range
// button chosen).
void measurementChange(TChild& c, Component* sender, int reg, ComboBox* typeCombo, RadioButton* firstButton,
                       bool channels34) {
    if (c.Updating) return;
    QString* code = cachedCode(c, reg);
    if (!code) return;
    if (sender == typeCombo) {
        int item = typeCombo->ItemIndex();
        if (item < 0) return;
        // Channels 3 and 4 write the digit their read-back selects the item by.
        if (channels34) item = c.profile().channel34TypeDigit(item);
        setDigit(*code, 2, item);
        // The first range button is shown checked; its click is held off by Updating. The
        // range digit written stays the cached one.
        UpdatingHold hold(c);
        firstButton->setChecked(true);
    } else if (auto* button = dynamic_cast<RadioButton*>(sender)) {
        c.ActiveRadioButton = button;
        setDigit(*code, 3, button->Tag());
    } else {
        return;
    }
    writeCode(c, reg, *code);
}

void Chnl1MeasurementChange(TChild& c, Component* sender) {
    measurementChange(c, sender, 131, c.ComboBox11, c.RadioButton11, false);
}
void Chnl3MeasurementChange(TChild& c, Component* sender) {
    measurementChange(c, sender, 134, c.ComboBox15, c.RadioButton31, true);
}
void Chnl4MeasurementChange(TChild& c, Component* sender) {
    measurementChange(c, sender, 135, c.ComboBox19, c.RadioButton41, true);
}

// Channel 2 (register 133): the input type writes digits 1 and 2 together; a range button
// writes digit 2 as the first character of (Tag + the offset of the type).
void Chnl2MeasurementChange(TChild& c, Component* sender) {
    if (c.Updating) return;
    QString* code = cachedCode(c, 133);
    if (!code) return;
    // By item: Disabled, Voltage / Current, Thermocouple, RTD 3 Wire, Frequency, Period,
    // Counter, Smart Input Module.
    static const char* const Pairs[8] = {"00", "01", "10", "20", "30", "34", "36", "04"};
    static const int Offsets[8] = {0, 1, 0, 0, 0, 4, 6, 4};
    const int item = c.ComboBox21->ItemIndex();
    if (item < 0 || item > 7) return;
    if (sender == c.ComboBox21) {
        code->replace(0, 2, QLatin1String(Pairs[item]));
    } else if (auto* button = dynamic_cast<RadioButton*>(sender)) {
        c.ActiveRadioButton = button;
        setDigit(*code, 2, item == 0 ? 0 : button->Tag() + Offsets[item]);
    } else {
        return;
    }
    writeCode(c, 133, *code);
}

// ---- Processing (132, 133 digit 3, 134 and 135 digit 1, 136) ------------------------------

// Channel 1 and the result: digit 1 the function (1 square root, 2 inverse), digit 2 the
// table (1-4, 5 combined, 6 external) by the item of "No processing", "Square root",
// "Inverse", "Linearization Table 1" .. "4", "... Combined", "External Table selection".
void functionAndTable(TChild& c, int reg, ComboBox* combo) {
    const int item = combo->ItemIndex();
    QString* code = cachedCode(c, reg);
    if (code && item >= 0) {
        setDigit(*code, 1, item == 1 ? 1 : item == 2 ? 2 : 0);
        setDigit(*code, 2, item >= 3 && item <= 8 ? item - 2 : 0);
        writeCode(c, reg, *code);
    }
    c.Updating = false;
}

void Chnl1Processing(TChild& c, Component*) {
    functionAndTable(c, 132, c.ComboBox14);
}
void ResultProcessing(TChild& c, Component*) {
    functionAndTable(c, 136, c.ComboBox30);
}

// One digit of a code register := the processing combo's item.
void processingDigit(TChild& c, int reg, int digit, ComboBox* combo) {
    const int item = combo->ItemIndex();
    QString* code = cachedCode(c, reg);
    if (code && item >= 0) {
        setDigit(*code, digit, item);
        writeCode(c, reg, *code);
    }
    c.Updating = false;
}

void Chnl2Processing(TChild& c, Component*) {
    processingDigit(c, 133, 3, c.ComboBox24);
}
void Chnl3Processing(TChild& c, Component*) {
    processingDigit(c, 134, 1, c.ComboBox18);
}
void Chnl4Processing(TChild& c, Component*) {
    processingDigit(c, 135, 1, c.ComboBox26);
}

// Result math: digit 3 of 136.
void ResultMathChange(TChild& c, Component*) {
    const int item = c.ComboBox27->ItemIndex();
    QString* code = cachedCode(c, 136);
    if (!code || item < 0) return;
    setDigit(*code, 3, item);
    c.WorkText = *code;
    writeCode(c, 136, *code);
}

// ---- Table-assignment boxes of the Linearization page -------------------------------------

// A box checked selects its processing item (a box not in the list leaves the item); a box
// unchecked selects "No processing". Then the processing is written.
void linTable(TChild& c, Component* sender, ComboBox* combo,
              std::initializer_list<std::pair<CheckBox*, int>> items,
              void (*processing)(TChild&, Component*)) {
    if (c.Updating) return;
    auto* box = dynamic_cast<CheckBox*>(sender);
    if (!box) return;
    c.ActiveCheckBox = box;
    if (!box->Checked()) {
        combo->setItemIndex(0);
    } else {
        for (const auto& [listed, item] : items)
            if (listed == box) combo->setItemIndex(item);
    }
    processing(c, combo);
}

void LinTableResult(TChild& c, Component* sender) {
    linTable(c, sender, c.ComboBox30,
             {{c.CheckBox133, 3},
              {c.CheckBox140, 4},
              {c.CheckBox147, 5},
              {c.CheckBox154, 6},
              {c.CheckBox142, 7},
              {c.CheckBox136, 8}},
             ResultProcessing);
}
void LinTableChnl1(TChild& c, Component* sender) {
    linTable(c, sender, c.ComboBox14,
             {{c.CheckBox2, 3},
              {c.CheckBox138, 4},
              {c.CheckBox145, 5},
              {c.CheckBox152, 6},
              {c.CheckBox148, 7},
              {c.CheckBox137, 8}},
             Chnl1Processing);
}
void LinTableChnl2(TChild& c, Component* sender) {
    linTable(
        c, sender, c.ComboBox24,
        {{c.CheckBox134, 1}, {c.CheckBox144, 2}, {c.CheckBox151, 3}, {c.CheckBox158, 4}, {c.CheckBox149, 5}},
        Chnl2Processing);
}
void LinTableChnl3(TChild& c, Component* sender) {
    linTable(c, sender, c.ComboBox18, {{c.CheckBox146, 3}}, Chnl3Processing);
}
void LinTableChnl4(TChild& c, Component* sender) {
    linTable(c, sender, c.ComboBox26, {{c.CheckBox157, 3}}, Chnl4Processing);
}

// ---- Auto zero (734-738) -------------------------------------------------------------------

// The register holds 0 (off), 10 (on) or 255 (manual capture).
void autoZero(TChild& c, Component* sender, const char* checked, const char* unchecked) {
    if (c.Updating) return;
    auto* box = dynamic_cast<CheckBox*>(sender);
    if (!box) return;
    c.ActiveCheckBox = box;
    c.WriteRegister(QString::number(box->Tag()), QLatin1String(box->Checked() ? checked : unchecked));
}

void AutoZeroEnabled(TChild& c, Component* sender) {
    autoZero(c, sender, "10", "0");
}
void AutoZeroManual(TChild& c, Component* sender) {
    autoZero(c, sender, "255", "10");
}

// ---- Totaliser time base (803, 804) --------------------------------------------------------

// Value: the period item (0-7) plus 16 while "Roll Over" is checked. A period combo showing
// no item keeps the period of the register's cached value; with none cached nothing is
// written.
void totalTimeBase(TChild& c, Component* sender) {
    const int reg = sender->Tag();
    if (reg != 803 && reg != 804) return;
    CheckBox* rollOver = reg == 803 ? c.CheckBox220 : c.CheckBox221;
    ComboBox* period = reg == 803 ? c.ComboBox95 : c.ComboBox96;
    bool roll = rollOver->Checked();
    if (sender == period && !c.DataLoaded) {
        // Until the first read is complete the "Roll Over" box does not show the meter's
        // roll-over: the register's value gives it, and while that is unknown nothing is
        // written (rather than roll-over off).
        const auto cached = registerWord(c.imageCell(reg + 32));
        if (!cached) return;
        roll = (*cached & 16) != 0;
    }
    int item = period->ItemIndex();
    if (item < 0) {
        if (sender == period) return;
        const auto cached = registerWord(c.imageCell(reg + 32));
        if (!cached) return;
        item = *cached & 7;
    }
    c.WorkValue = (roll ? 16 : 0) + item;
    c.WriteRegister(QString::number(reg), QString::number(c.WorkValue));
}

void TotalPeriod(TChild& c, Component* sender) {
    if (auto* combo = dynamic_cast<ComboBox*>(sender)) c.ActiveComboBox = combo;
    totalTimeBase(c, sender);
}

void TotalRollOver(TChild& c, Component* sender) {
    if (c.Updating) return;
    if (auto* box = dynamic_cast<CheckBox*>(sender)) c.ActiveCheckBox = box;
    totalTimeBase(c, sender);
}

}  // namespace

void installInputPageHandlers(TChild& child) {
    // Bound by the binding table when the initial read completes.
    const std::pair<const char*, void (*)(TChild&, Component*)> edit[] = {
        {"Chnl1Processing", Chnl1Processing},
        {"Chnl2Processing", Chnl2Processing},
        {"Chnl3Processing", Chnl3Processing},
        {"Chnl4Processing", Chnl4Processing},
        {"Chnl1MeasurementChange", Chnl1MeasurementChange},
        {"Chnl2MeasurementChange", Chnl2MeasurementChange},
        {"Chnl3MeasurementChange", Chnl3MeasurementChange},
        {"Chnl4MeasurementChange", Chnl4MeasurementChange},
        {"SampleRateChange", SampleRateChange},
        {"LinTableResult", LinTableResult},
        {"LinTableChnl1", LinTableChnl1},
        {"LinTableChnl2", LinTableChnl2},
        {"LinTableChnl3", LinTableChnl3},
        {"LinTableChnl4", LinTableChnl4},
        {"AutoZeroEnabled", AutoZeroEnabled},
        {"AutoZeroManual", AutoZeroManual},
    };
    for (const auto& [name, fn] : edit)
        child.registerEditHandler(QLatin1String(name), userHandler(child, fn));

    // Bound by the form description.
    const std::pair<const char*, void (*)(TChild&, Component*)> form[] = {
        {"Annunciators", Annunciators},         {"ResultProcessing", ResultProcessing},
        {"ResultMathChange", ResultMathChange}, {"TotalPeriod", TotalPeriod},
        {"TotalRollOver", TotalRollOver},
    };
    for (const auto& [name, fn] : form) child.publishHandler(QLatin1String(name), userHandler(child, fn));

    inputs::installFormatHandlers(child);
}

}  // namespace plugin
