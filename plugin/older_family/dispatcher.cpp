// The older family's reply dispatcher: shows each received register value on the window's
// pages, by register index. The frame looks up the case of the index and runs it; the cases
// themselves are in the dispatcher_*.cpp files, one group each.
//
// A reply never writes: controls moved here raise their handlers as a user's change would,
// and the window drops every command those handlers ask for while a line is shown. Only a
// case itself sends (the clock's roll-over reads), through sendFromCase.
#include <QStringList>

#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/base_model/base_model_line.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/core/value_format.h"
#include "plugin/dispatch/reply_cases.h"
#include "plugin/older_family/dispatcher_cases.h"
#include "plugin/pages/file_text.h"

namespace older_family {

namespace dispatch {

const CaseTable& caseTable(bool birch) {
    auto build = [](bool b) {
        CaseTable t;
        addDisplayCases(t, b);
        addScalingCases(t);
        addSetpointCases(t);
        addClockLogCases(t);
        addInputMatrixCases(t);
        addMacroCases(t, b);
        addCodeRegisterCases(t, b);
        return t;
    };
    static const CaseTable alder = build(false);
    static const CaseTable birchTable = build(true);
    return birch ? birchTable : alder;
}

void text(std::initializer_list<platform::Label*> labels, const QString& value) {
    for (platform::Label* label : labels)
        if (label) label->setCaption(value);
}

std::optional<int> integer(const QString& value, int highest) {
    const auto n = plugin::registerNumber(value, 0, highest);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

namespace {

// The largest scaled value a register of the family holds (the bound of its widest editors).
constexpr int LargestScaled = 10000000;

// A scaled value as the meter sends it: the point or colon of its display stripped and, when
// the primary display has a trailing character, the last character dropped; what is left
// must be a whole number within the widest register's range.
std::optional<QString> scaledDigits(const TChild& c, const QString& value) {
    QString digits = plugin::base_model::DigitsOnly(value, true, c.TrailingChar(1) != 0).trimmed();
    if (!plugin::registerNumber(digits, -LargestScaled, LargestScaled)) return std::nullopt;
    // The digits as they came (leading zeros and all), without a sign that says nothing.
    if (digits.startsWith(QLatin1Char('+'))) digits.remove(0, 1);
    return digits;
}

}  // namespace

std::optional<QString> tenths(const TChild& c, const QString& value, int precision) {
    const auto digits = scaledDigits(c, value);
    if (!digits) return std::nullopt;
    return plugin::reply::tenths(QString::number(digits->toInt()), precision);
}

std::optional<QString> formatted(const TChild& c, const QString& value,
                                 const platform::ComboBox* sourceCombo) {
    const auto digits = scaledDigits(c, value);
    if (!digits) return std::nullopt;
    try {
        return c.FormatValue(*digits, c.SourceOfPosition(sourceCombo ? sourceCombo->ItemIndex() : -1));
    } catch (const platform::Error&) {
        // A clock, time or octal format needs a whole number.
        return std::nullopt;
    }
}

namespace {

// ---- Texts, live values, front-panel buttons, digital inputs, annunciators -------------

// A notes line of a configuration file arrives with the file's line end still on it: the
// line end is no part of the note (the memo ends every line itself), or every reload would
// add an empty line to the notes.
void notesLine(TChild& c, int, const QString& v) {
    c.Memo1->addLine(plugin::memoLine(v));
}

// The text registers H..X (indexes 7-23) and the labels that show them.
struct TextRegister {
    int index;
    platform::Label* TChild::*first;
    platform::Label* TChild::*second;
};
const TextRegister TextRegisters[] = {
    {7, &TChild::Label1, nullptr},
    {8, &TChild::Label2, nullptr},
    {9, &TChild::Label3, &TChild::Label41},
    {10, &TChild::Label4, &TChild::Label46},
    {11, &TChild::Label5, &TChild::Label166},
    {12, &TChild::Label6, &TChild::Label167},
    {13, &TChild::Label7, &TChild::Label168},
    {14, &TChild::Label8, &TChild::Label169},
    {15, &TChild::Label9, &TChild::Label170},
    {16, &TChild::Label10, &TChild::Label171},
    {17, &TChild::Label20, nullptr},
    {18, &TChild::Label30, nullptr},
    {19, &TChild::Label31, &TChild::Label11},
    {20, &TChild::Label32, &TChild::Label21},
    {21, &TChild::Label33, &TChild::Label118},
    {22, &TChild::Label34, &TChild::Label131},
    {23, &TChild::Label35, nullptr},
};

void textRegister(TChild& c, int index, const QString& v) {
    for (const TextRegister& r : TextRegisters) {
        if (r.index != index) continue;
        text({c.*r.first, r.second ? c.*r.second : nullptr}, v);
    }
}

// The live values of the Display page: shown while their box is checked (only those are
// polled), else dashes.
struct LiveValue {
    int index;
    platform::CheckBox* TChild::*box;
    platform::Label* TChild::*label;
};
const LiveValue LiveValues[] = {
    {34, &TChild::CheckBox7, &TChild::Label107},  {35, &TChild::CheckBox8, &TChild::Label108},
    {36, &TChild::CheckBox9, &TChild::Label111},  {37, &TChild::CheckBox10, &TChild::Label112},
    {48, &TChild::CheckBox14, &TChild::Label115}, {49, &TChild::CheckBox15, &TChild::Label116},
    {71, &TChild::CheckBox12, &TChild::Label113}, {72, &TChild::CheckBox13, &TChild::Label114},
};

void liveValue(TChild& c, int index, const QString& v) {
    for (const LiveValue& l : LiveValues)
        if (l.index == index) (c.*l.label)->setCaption((c.*l.box)->Checked() ? v : Dashes);
}

// Register 148: the brightness bar's position. The bar's change handler raised by this
// move writes nothing (a reply never writes).
void brightness(TChild& c, int, const QString& v) {
    // A position the bar does not have leaves it where it is.
    const auto n = integer(v, c.TrackBar1->Max());
    if (n && *n >= c.TrackBar1->Min()) c.TrackBar1->setPosition(*n);
}

void meterAddress(TChild& c, int, const QString& v) {
    const auto n = integer(v);
    if (n) c.MeterAddressText = QString::number(*n);
}

// Register 151: which front-panel buttons are on (a label enabled per bit), bit 7 the
// buttons disabled altogether.
void buttons(TChild& c, int, const QString& v) {
    const auto n = integer(v);
    if (!n) return;
    platform::Label* labels[] = {c.Label273, c.Label278, c.Label276, c.Label279,
                                 c.Label281, c.Label282, c.Label284};
    for (int bit = 0; bit < 7; ++bit) labels[bit]->setEnabled((*n >> bit) & 1);
    c.CheckBox83->setChecked((*n >> 7) & 1);
}

// Register 152: a digital input's label is enabled while its bit is clear.
void digitalInputs(TChild& c, int, const QString& v) {
    const auto n = integer(v);
    if (!n) return;
    platform::Label* labels[] = {c.Label117, c.Label285, c.Label287, c.Label288, c.Label290, c.Label291};
    for (int bit = 0; bit < 6; ++bit) labels[bit]->setEnabled(!((*n >> bit) & 1));
}

// Register 163: the annunciator pictures, one per bit.
void annunciators(TChild& c, int, const QString& v) {
    const auto n = integer(v);
    if (!n) return;
    platform::Image* images[] = {c.Image6, c.Image5, c.Image4, c.Image3, c.Image2, c.Image1};
    for (int bit = 0; bit < 6; ++bit) images[bit]->setVisible((*n >> bit) & 1);
}

// The controls that only a meter with more than one linearization table uses: enabled
// while SingleTable is clear. Birch leaves the table group and the grids of tables 2-4 as
// its form has them.
void showTableEnabling(TChild& c) {
    const bool enabled = !c.SingleTable;
    for (platform::Control* control : std::initializer_list<platform::Control*>{
             c.ComboBox89, c.ComboBox90, c.CheckBox69, c.CheckBox72, c.CheckBox80, c.CheckBox81, c.CheckBox75,
             c.CheckBox78, c.CheckBox82, c.GroupBox27, c.Panel15, c.Panel16, c.Panel17, c.Button9, c.Button11,
             c.Memo2})
        control->setEnabled(enabled);
    if (c.Birch) return;
    for (platform::Control* control :
         std::initializer_list<platform::Control*>{c.GroupBox39, c.StringGrid4, c.StringGrid5, c.StringGrid6})
        control->setEnabled(enabled);
}

// Register 154, the version text (the model text, register 153, has arrived before it): the
// display's digits and range, the window's caption, and the table controls.
void version(TChild& c, int, const QString&) {
    const QString model = c.imageCell(185);
    c.DisplayDigits = model.contains(QLatin1Char('5')) ? 5 : 6;
    c.DisplayMax = QString(c.DisplayDigits, QLatin1Char('9')).toInt();
    c.DisplayMin = (QStringLiteral("-1") + QString(c.DisplayDigits - 1, QLatin1Char('9'))).toInt();
    c.setCaption(model + QStringLiteral("  ") + c.imageCell(186));
    showTableEnabling(c);
}

// Register 160: bit 0 tells a meter with one fixed table. The version's case, which enables
// the table controls, comes before it in every read, so they follow it again here.
void options(TChild& c, int, const QString& v) {
    const auto n = integer(v);
    if (!n) return;
    c.SingleTable = *n & 1;
    showTableEnabling(c);
}

}  // namespace

void addDisplayCases(CaseTable& t, bool) {
    t[-1] = notesLine;
    for (const TextRegister& r : TextRegisters) t[r.index] = textRegister;
    for (const LiveValue& l : LiveValues) t[l.index] = liveValue;
    t[180] = brightness;
    t[182] = meterAddress;
    t[183] = buttons;
    t[184] = digitalInputs;
    t[186] = version;
    t[192] = options;
    t[195] = annunciators;
}

}  // namespace dispatch

// ---- Frame -----------------------------------------------------------------------------

void TChild::DispatchReply(int index, const QString& value) {
    const dispatch::CaseTable& table = dispatch::caseTable(Birch);
    const auto it = table.find(index);
    if (it == table.end()) return;
    try {
        it->second(*this, index, value);
    } catch (const platform::Error&) {
        // A value the case cannot show is left unshown; the lines after it go on.
    }
}

// ---- Value formatting ------------------------------------------------------------------

int TChild::SourceOfPosition(int position) const {
    if (!Birch || position < 2) return position;
    // "Display 2" and "Display 3" have no format of their own: the primary display's.
    if (position < 4) return 1;
    return position - 2;
}

namespace {

// The format and trailing-character registers of sources 1-8.
constexpr int FormatRegisters[] = {199, 225, 200, 201, 202, 203, 204, 205};
constexpr int TrailingRegisters[] = {206, 226, 207, 208, 209, 210, 211, 212};

int sourceSlot(int source) {
    return source >= 1 && source <= 8 ? source - 1 : 0;
}

}  // namespace

int TChild::DisplayFormat(int source) const {
    const platform::ComboBox* combos[] = {ComboBox5,  ComboBox28, ComboBox12, ComboBox22,
                                          ComboBox16, ComboBox20, ComboBox4,  ComboBox7};
    return combos[sourceSlot(source)]->ItemIndex();
}

int TChild::TrailingChar(int source) const {
    // The register holds the character's code; only its low 8 bits count.
    return plugin::trailingCharacterCode(imageCell(TrailingRegisters[sourceSlot(source)] + 32)).value_or(0);
}

QString TChild::FormatValue(const QString& text, int source) const {
    return plugin::base_model::FormatValue(text, DisplayFormat(source), TrailingChar(source));
}

QString TChild::FormatForSource(const platform::ComboBox* sourceCombo) const {
    const int source = SourceOfPosition(sourceCombo ? sourceCombo->ItemIndex() : -1);
    const int slot = source >= 2 && source <= 8 ? source - 1 : 0;
    QString code = plugin::PadZeros(imageCell(FormatRegisters[slot] + 32));
    const QString format = plugin::formatCodeOfItem(DisplayFormat(slot + 1));
    if (!format.isEmpty() && code.size() >= 3) code.replace(1, 2, format);
    return code;
}

QString TChild::PadFraction(const QString& text) const {
    return plugin::padFraction(text, DisplayDigits);
}

}  // namespace older_family
