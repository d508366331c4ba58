// The input pages' handlers: channel input types and ranges (registers 131, 133-135),
// processing (132-136), the result's combination (136), display rounding (199-205, 225),
// annunciators and display mode (130), the rejection (131), the trailing-character edits'
// colour, the logging boxes of register LogRegister, and the table boxes of the
// "Linearization" page.
//
// Most of these settings are single digits of three-digit code texts. A handler replaces its
// digit in the code the meter last reported and writes the whole text back, then reads it.
// A code the meter never reported is not written: its other digits are unknown.
#include <QColor>
#include <array>
#include <utility>

#include "plugin/older_family/core_handlers.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using core::Turn;
using platform::CheckBox;
using platform::ComboBox;
using platform::Component;
using platform::RadioButton;

namespace {

// The cached code text of a register 129..138, padded; null while the meter never reported
// it.
QString* cachedCode(TChild& c, int reg) {
    QString& code = c.CodeTexts[size_t(reg - 129)];
    if (code.isEmpty()) {
        const QString cell = c.imageCell(reg + 32).trimmed();
        if (cell.isEmpty()) return nullptr;
        code = cell;
    }
    code = core::padded(code);
    return &code;
}

// The code text of a register as the register image holds it, padded; empty when it holds
// none.
QString imageCode(const TChild& c, int reg) {
    const QString cell = c.imageCell(reg + 32).trimmed();
    return cell.isEmpty() ? QString() : core::padded(cell);
}

void writeCode(TChild& c, int reg, const QString& code) {
    core::writeAndRead(c, QString::number(reg), code);
}

// The position (0-7) of a range radio button among its channel's eight buttons.
int rangeOf(const TChild& c, int firstButton, const Component* sender) {
    for (int i = 0; i < 8; ++i)
        if (c.FindComponent(QStringLiteral("RadioButton%1").arg(firstButton + i)) == sender) return i;
    return -1;
}

// Channels 1, 3 and 4: digit 2 the input type (its combo's item), digit 3 the range (the
// position of the chosen range button). A new input type starts at the first range.
void measurementChange(TChild& c, Component* sender, int reg, ComboBox* typeCombo, RadioButton* firstRange,
                       int firstButton) {
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    QString* code = cachedCode(c, reg);
    if (!code) return;
    if (sender == typeCombo) {
        if (typeCombo->ItemIndex() < 0) return;
        core::setDigit(*code, 2, typeCombo->ItemIndex());
        if (firstRange) firstRange->setChecked(true);
    } else {
        const int range = rangeOf(c, firstButton, sender);
        if (range < 0) return;
        core::setDigit(*code, 3, range);
    }
    writeCode(c, reg, *code);
}

// Digits 1-2 of register 133 for each channel 2 input type, and the offset a range button
// adds for it (-1: the range digit is "0").
struct Channel2Type {
    const char* digits;
    int rangeOffset;
};
constexpr std::array<Channel2Type, 8> Channel2Types = {{
    {"00", -1},  // Disabled
    {"01", 1},   // Voltage / Current
    {"10", 0},   // Thermocouple
    {"20", 0},   // RTD 3 Wire
    {"30", 0},   // Frequency
    {"34", 4},   // Period
    {"36", 6},   // Counter
    {"04", 4},   // Smart Input Module
}};

// The processing items 0-8 of channel 1 and the result as the function digit and the table
// digit: 1 square root, 2 inverse; items 3-8 tables 1-4, combined, external selection.
std::pair<int, int> processingDigits(int item) {
    const int function = item == 1 ? 1 : item == 2 ? 2 : 0;
    const int table = item >= 3 && item <= 8 ? item - 2 : 0;
    return {function, table};
}

// The format register of each rounding combo and the read of the value its rounding shows.
struct Rounding {
    const char* combo;
    int reg;
    const char* reread;
};
constexpr std::array<Rounding, 8> Roundings = {{
    {"ComboBox8", 199, "SR0"},
    {"ComboBox29", 225, "SR27"},
    {"ComboBox13", 200, "SR28"},
    {"ComboBox23", 201, "SR29"},
    {"ComboBox17", 202, "SR104"},
    {"ComboBox25", 203, "SR105"},
    {"ComboBox3", 204, "SR0"},
    {"ComboBox6", 205, "SR0"},
}};

// The table boxes of the "Linearization" page: for each input its register, the digit it
// edits, and the boxes with the digit each writes when checked (the first four are the
// tables 1-4, kept exclusive).
struct TableBox {
    const char* name;
    int digit;
};
struct TableBoxes {
    int reg;
    int digit;
    std::array<TableBox, 6> boxes;  // tables 1-4, then the combined and the pin-selected
};
const TableBoxes ResultTables = {136,
                                 2,
                                 {{{"CheckBox133", 1},
                                   {"CheckBox140", 2},
                                   {"CheckBox147", 3},
                                   {"CheckBox154", 4},
                                   {"CheckBox142", 5},
                                   {"CheckBox136", 6}}}};
const TableBoxes Channel1Tables = {132,
                                   2,
                                   {{{"CheckBox2", 1},
                                     {"CheckBox138", 2},
                                     {"CheckBox145", 3},
                                     {"CheckBox152", 4},
                                     {"CheckBox148", 5},
                                     {"CheckBox137", 6}}}};
const TableBoxes Channel2Tables = {133,
                                   3,
                                   {{{"CheckBox134", 1},
                                     {"CheckBox144", 2},
                                     {"CheckBox151", 3},
                                     {"CheckBox158", 4},
                                     {"CheckBox149", 5},
                                     {"", 0}}}};
const TableBoxes Channel3Tables = {
    134,
    1,
    {{{"CheckBox150", 3}, {"CheckBox139", 0}, {"CheckBox146", 3}, {"CheckBox132", 0}, {"", 0}, {"", 0}}}};
const TableBoxes Channel4Tables = {
    135,
    1,
    {{{"CheckBox153", 3}, {"CheckBox143", 0}, {"CheckBox135", 0}, {"CheckBox157", 3}, {"", 0}, {"", 0}}}};

// A checked box makes its table the input's (its four table boxes exclusive) and writes its
// digit; an unchecked one writes "0".
void linTableClick(TChild& c, Component* sender, const TableBoxes& tables) {
    Turn turn(c, Turn::Guarded);
    if (!turn) return;
    auto* clicked = dynamic_cast<CheckBox*>(sender);
    if (!clicked) return;
    int digit = -1;
    for (const TableBox& box : tables.boxes)
        if (box.name[0] && c.FindComponent(QLatin1String(box.name)) == clicked) digit = box.digit;
    if (digit < 0) return;
    c.ActiveCheckBox = clicked;
    QString* code = cachedCode(c, tables.reg);
    if (!code) return;
    if (clicked->Checked()) {
        for (int t = 0; t < 4; ++t)
            if (auto* box = core::control<CheckBox>(c, QLatin1String(tables.boxes[size_t(t)].name)))
                box->setChecked(box == clicked);
        core::setDigit(*code, tables.digit, digit);
    } else {
        core::setDigit(*code, tables.digit, 0);
    }
    writeCode(c, tables.reg, *code);
}

}  // namespace

// ---- Input types and ranges ---------------------------------------------------------------

void TChild::Chnl1MeasurementChange(Component* Sender) {
    measurementChange(*this, Sender, 131, ComboBox11, RadioButton11, 11);
}

void TChild::Chnl3MeasurementChange(Component* Sender) {
    measurementChange(*this, Sender, 134, ComboBox15, RadioButton31, 31);
}

void TChild::Chnl4MeasurementChange(Component* Sender) {
    measurementChange(*this, Sender, 135, ComboBox19, RadioButton41, 41);
}

// Channel 2: the input type writes digits 1-2 as a pair; a range button writes digit 2 as the
// button's position plus the type's offset.
void TChild::Chnl2MeasurementChange(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    QString* code = cachedCode(*this, 133);
    if (!code) return;
    const int item = ComboBox21->ItemIndex();
    if (Sender == ComboBox21) {
        if (item < 0 || item >= int(Channel2Types.size())) return;
        const QString pair = QLatin1String(Channel2Types[size_t(item)].digits);
        (*code)[0] = pair[0];
        (*code)[1] = pair[1];
    } else {
        const int range = rangeOf(*this, 21, Sender);
        if (range < 0) return;
        const int offset =
            item >= 0 && item < int(Channel2Types.size()) ? Channel2Types[size_t(item)].rangeOffset : -1;
        core::setDigit(*code, 2, offset < 0 ? 0 : range + offset);
    }
    writeCode(*this, 133, *code);
}

// ---- Processing ---------------------------------------------------------------------------

void TChild::Chnl1Processing(Component*) {
    if (ShowingReply()) return;
    QString* code = cachedCode(*this, 132);
    const int item = ComboBox14->ItemIndex();
    if (!code || item < 0) return;
    const auto [function, table] = processingDigits(item);
    core::setDigit(*code, 1, function);
    core::setDigit(*code, 2, table);
    writeCode(*this, 132, *code);
}

void TChild::Chnl2Processing(Component*) {
    if (ShowingReply()) return;
    QString* code = cachedCode(*this, 133);
    const int item = ComboBox24->ItemIndex();
    if (!code || item < 0) return;
    core::setDigit(*code, 3, item);
    writeCode(*this, 133, *code);
}

void TChild::Chnl3Processing(Component*) {
    if (ShowingReply()) return;
    QString* code = cachedCode(*this, 134);
    const int item = ComboBox18->ItemIndex();
    if (!code || item < 0) return;
    core::setDigit(*code, 1, item);
    writeCode(*this, 134, *code);
}

void TChild::Chnl4Processing(Component*) {
    if (ShowingReply()) return;
    QString* code = cachedCode(*this, 135);
    const int item = ComboBox26->ItemIndex();
    if (!code || item < 0) return;
    core::setDigit(*code, 1, item);
    writeCode(*this, 135, *code);
}

// The result's combination: digit 3 of register 136, edited in the text the meter reported.
void TChild::ResultMathChange(Component*) {
    if (ShowingReply()) return;
    QString code = imageCode(*this, 136);
    const int item = ComboBox27->ItemIndex();
    if (code.isEmpty() || item < 0) return;
    core::setDigit(code, 3, item);
    writeCode(*this, 136, code);
}

// ---- Display settings ----------------------------------------------------------------------

// Annunciators (digit 1) and display mode (digit 2) of register 130, edited in the text the
// meter reported, padded to its three digits. Nothing is written while the meter's code is
// unknown.
void TChild::Annunciators(Component*) {
    if (ShowingReply()) return;
    QString code = imageCode(*this, 130);
    if (code.isEmpty()) return;
    if (ComboBox79->ItemIndex() >= 0) core::setDigit(code, 1, ComboBox79->ItemIndex());
    if (ComboBox91->ItemIndex() >= 0) core::setDigit(code, 2, ComboBox91->ItemIndex());
    writeCode(*this, 130, code);
}

// The rejection: digit 1 of register 131 is the rejection combo's item.
void TChild::SampleRateChange(Component*) {
    if (ShowingReply()) return;
    QString* code = cachedCode(*this, 131);
    const int item = ComboBox1->ItemIndex();
    if (!code || item < 0) return;
    core::setDigit(*code, 1, item);
    writeCode(*this, 131, *code);
}

// A rounding combo: digit 1 of its source's format register, then the read of the value
// shown with it.
void TChild::DisplayRounding(Component* Sender) {
    if (ShowingReply()) return;
    auto* combo = dynamic_cast<ComboBox*>(Sender);
    if (!combo) return;
    for (const Rounding& r : Roundings) {
        if (FindComponent(QLatin1String(r.combo)) != combo) continue;
        QString code = imageCode(*this, r.reg);
        if (code.isEmpty() || combo->ItemIndex() < 0) return;
        core::setDigit(code, 1, combo->ItemIndex());
        if (core::writeAndRead(*this, QString::number(r.reg), code)) SendCommand(QLatin1String(r.reread));
        return;
    }
}

// A trailing-character edit shows whether it holds a character: the window colour when it
// does, the colour of inactive caption text when it is empty.
void TChild::CharacterChange(Component* Sender) {
    auto* edit = dynamic_cast<platform::Edit*>(Sender);
    if (!edit) return;
    ActiveEdit = edit;
    edit->setColor(edit->Text().isEmpty() ? QColor(0xbf, 0xcd, 0xdb) : QColor(Qt::white));
}

// The logging boxes of the "Clock && Data Logging" page: ",2" when checked, ",0" when not, to
// the box's register, then its read.
void TChild::LogRegister(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box || box->Tag() <= 0) return;
    ActiveCheckBox = box;
    core::writeAndRead(*this, QString::number(box->Tag()),
                       box->Checked() ? QStringLiteral("2") : QStringLiteral("0"));
}

// ---- Table boxes of the "Linearization" page ------------------------------------------------

void TChild::LinTableResult(Component* Sender) {
    linTableClick(*this, Sender, ResultTables);
}
void TChild::LinTableChnl1(Component* Sender) {
    linTableClick(*this, Sender, Channel1Tables);
}
void TChild::LinTableChnl2(Component* Sender) {
    linTableClick(*this, Sender, Channel2Tables);
}
void TChild::LinTableChnl3(Component* Sender) {
    linTableClick(*this, Sender, Channel3Tables);
}
void TChild::LinTableChnl4(Component* Sender) {
    linTableClick(*this, Sender, Channel4Tables);
}

}  // namespace older_family
