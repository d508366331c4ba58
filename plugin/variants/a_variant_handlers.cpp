// The A-variant setpoint reset handlers and the check-box table choice (see
// a_variant_handlers.h).
#include "plugin/variants/a_variant_handlers.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/pages/input_pages.h"
#include "plugin/pages/setpoints_page.h"

namespace plugin {

using platform::CheckBox;
using platform::ComboBox;
using platform::Component;

namespace {

using setpoints::setpointOf;
using setpoints::Turn;

// ---- Setpoint reset ------------------------------------------------------------------------

// The reset constant codes of the source items 3 ("Display") to 15 ("PID 2").
constexpr int SourceCodes[13] = {255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 50, 51};
// A typed register number is kept within the registers a reset may read.
constexpr int HighestTypedRegister = 244;
// The item that takes a typed register number.
bool typedRegisterItem(const ComboBox* combo) {
    const int item = combo->ItemIndex();
    return item < 0 || item == combo->ItemCount() - 1;
}

// The register a "Reset Value" combo's text names: "Register: " followed by a number, of
// which three characters at most count (none gives 2; kept within 0..244). Nothing for any
// other text.
std::optional<int> typedRegister(const QString& text) {
    static const QString Prefix = QStringLiteral("Register: ");
    if (!text.startsWith(Prefix)) return std::nullopt;
    const QString typed = text.mid(Prefix.size(), 3);
    if (typed.isEmpty()) return 2;
    const int digitsFrom = typed.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (typed.size() == digitsFrom) return std::nullopt;
    for (int i = digitsFrom; i < typed.size(); ++i)
        if (typed[i] < QLatin1Char('0') || typed[i] > QLatin1Char('9')) return std::nullopt;
    return std::clamp(typed.toInt(), 0, HighestTypedRegister);
}

// Writes setpoint k's reset word and keeps the window's cache in step with what was queued.
bool writeResetWord(TChild& c, int k, int word) {
    if (!c.SendCommand(TChild::WriteCommand(QString::number(775 + k), QString::number(word)))) return false;
    c.SetpointReset[size_t(k)] = word;
    c.ResetType[size_t(k)] = (word >> 3) & 3;
    return true;
}

// An item of a setpoint's "Reset Value" combo chosen: its reset type, and for a source item
// its code in the reset constant register. "Register: " (and typed text) waits for the exit.
void ResetValueChange(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 775);
    if (k < 0) return;
    Turn turn(c, Turn::Unguarded);
    if (!turn) return;
    c.ActiveComboBox = combo;
    if (typedRegisterItem(combo)) return;
    // A reset word never read is not rebuilt from the cache's placeholder.
    if (!setpoints::wordRead(c, 775 + k)) return;
    const int item = combo->ItemIndex();
    const int type = item > 2 ? 3 : item;
    const int word = (c.SetpointReset[size_t(k)] & 0xE7) + type * 8;
    const QString constant = QString::number(115 + k);
    if (item >= 3 && item <= 15 &&
        !c.SendCommand(TChild::WriteCommand(constant, QString::number(SourceCodes[item - 3]))))
        return;
    if (!writeResetWord(c, k, word)) return;
    c.SendCommand(QStringLiteral("SR") + constant);
    c.SendCommand(QStringLiteral("SR%1").arg(775 + k));
}

// Leaving a setpoint's "Reset Value" combo with "Register: " and a number typed after it:
// the number (three characters at most; none gives 2; kept within 0..244) is written to the
// reset constant register. When the reset word does not yet say "Reg", it is written with
// type 3 as well, so that the meter reads the register rather than taking its number as a
// constant. The focus goes where the user moved it.
void ResetValueExit(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    const int k = setpointOf(combo, 775);
    if (k < 0) return;
    Turn turn(c, Turn::Unguarded);
    if (!turn) return;
    c.ActiveComboBox = combo;
    // Passing through a combo the user did not change writes nothing.
    if (!combo->Modified()) return;
    if (!typedRegisterItem(combo)) return;
    const auto number = typedRegister(combo->Text());
    // Any other text (the form's "Reset Value" before an item was chosen, a half-typed
    // source name, letters after the prefix) is no register: nothing is written.
    if (!number) return;
    const QString constant = QString::number(115 + k);
    if (!c.SendCommand(TChild::WriteCommand(constant, QString::number(*number)))) return;
    const bool setType = setpoints::wordRead(c, 775 + k) && c.ResetType[size_t(k)] != 3;
    if (setType) writeResetWord(c, k, (c.SetpointReset[size_t(k)] & 0xE7) + 3 * 8);
    c.SendCommand(QStringLiteral("SR") + constant);
    if (setType) c.SendCommand(QStringLiteral("SR%1").arg(775 + k));
}

// ---- Check-box table choice ----------------------------------------------------------------

// One input's boxes: the four table boxes (tables 1-4) and the digit each box writes.
struct TableBoxes {
    int reg;
    int digit;  // the digit of the code text the boxes set (1 = leftmost)
    std::array<CheckBox * TChild::*, 4> tables;
    std::array<int, 4> tableDigits;
    std::array<CheckBox * TChild::*, 2> others;  // "Apply 125 point Table to" (5), the pins' table (6)
};

const TableBoxes ResultBoxes = {
    136,
    2,
    {&TChild::CheckBox133, &TChild::CheckBox140, &TChild::CheckBox147, &TChild::CheckBox154},
    {1, 2, 3, 4},
    {&TChild::CheckBox142, &TChild::CheckBox136}};
const TableBoxes Channel1Boxes = {
    132,
    2,
    {&TChild::CheckBox2, &TChild::CheckBox138, &TChild::CheckBox145, &TChild::CheckBox152},
    {1, 2, 3, 4},
    {&TChild::CheckBox148, &TChild::CheckBox137}};
const TableBoxes Channel2Boxes = {
    133,
    3,
    {&TChild::CheckBox134, &TChild::CheckBox144, &TChild::CheckBox151, &TChild::CheckBox158},
    {1, 2, 3, 4},
    {&TChild::CheckBox149, nullptr}};
// Channel 3 can use table 3 only and channel 4 table 4 only: each writes the code 3 for its
// table (the boxes of the other tables are disabled on the form).
const TableBoxes Channel3Boxes = {
    134,
    1,
    {&TChild::CheckBox150, &TChild::CheckBox139, &TChild::CheckBox146, &TChild::CheckBox132},
    {3, 0, 3, 0},
    {nullptr, nullptr}};
const TableBoxes Channel4Boxes = {
    135,
    1,
    {&TChild::CheckBox153, &TChild::CheckBox143, &TChild::CheckBox135, &TChild::CheckBox157},
    {3, 0, 0, 3},
    {nullptr, nullptr}};

// The digit a box of the input writes when checked; -1 for a box that is not the input's.
int digitOfBox(const TChild& c, const TableBoxes& boxes, const CheckBox* box) {
    for (size_t i = 0; i < 4; ++i)
        if (c.*boxes.tables[i] == box) return boxes.tableDigits[i];
    for (size_t i = 0; i < 2; ++i)
        if (boxes.others[i] && c.*boxes.others[i] == box) return int(5 + i);
    return -1;
}

void linTableBox(TChild& c, Component* sender, const TableBoxes& boxes) {
    if (c.Updating) return;
    auto* box = dynamic_cast<CheckBox*>(sender);
    const int digit = digitOfBox(c, boxes, box);
    if (digit < 0) return;
    QString& code = c.CodeTexts[size_t(boxes.reg - 129)];
    // A code never read has no known other digits: nothing is written.
    if (code.isEmpty()) return;
    c.ActiveCheckBox = box;
    {
        // The input's table boxes are kept exclusive; their clicks are held off meanwhile.
        inputs::UpdatingHold hold(c);
        if (box->Checked())
            for (CheckBox* TChild::*table : boxes.tables) (c.*table)->setChecked(c.*table == box);
    }
    inputs::setDigit(code, boxes.digit, box->Checked() ? digit : 0);
    // Updating is clear again before the write: with no port open the read-back is answered
    // at once and the dispatcher shows it.
    c.WriteRegister(QString::number(boxes.reg), code);
}

void LinTableResult(TChild& c, Component* sender) {
    linTableBox(c, sender, ResultBoxes);
}
void LinTableChnl1(TChild& c, Component* sender) {
    linTableBox(c, sender, Channel1Boxes);
}
void LinTableChnl2(TChild& c, Component* sender) {
    linTableBox(c, sender, Channel2Boxes);
}
void LinTableChnl3(TChild& c, Component* sender) {
    linTableBox(c, sender, Channel3Boxes);
}
void LinTableChnl4(TChild& c, Component* sender) {
    linTableBox(c, sender, Channel4Boxes);
}

}  // namespace

void installVariantHandlers(TChild& child) {
    TChild* c = &child;
    auto handler = [c](void (*fn)(TChild&, Component*)) {
        return platform::NotifyEvent([c, fn](Component* sender) { fn(*c, sender); });
    };
    const ModelProfile& profile = child.profile();
    if (profile.variantAResets()) {
        child.registerEditHandler(QStringLiteral("ResetValueChange"), handler(ResetValueChange));
        // Bound by the form description, and again by the binding table when the profile adds
        // it there.
        child.publishHandler(QStringLiteral("ResetValueExit"), handler(ResetValueExit));
        child.registerEditHandler(QStringLiteral("ResetValueExit"), handler(ResetValueExit));
    }
    if (profile.linTableChoice == LinTableChoice::CheckBoxes) {
        // Raised by a box that a reply moved, they do nothing.
        child.registerEditHandler(QStringLiteral("LinTableResult"),
                                  inputs::userHandler(child, LinTableResult));
        child.registerEditHandler(QStringLiteral("LinTableChnl1"), inputs::userHandler(child, LinTableChnl1));
        child.registerEditHandler(QStringLiteral("LinTableChnl2"), inputs::userHandler(child, LinTableChnl2));
        child.registerEditHandler(QStringLiteral("LinTableChnl3"), inputs::userHandler(child, LinTableChnl3));
        child.registerEditHandler(QStringLiteral("LinTableChnl4"), inputs::userHandler(child, LinTableChnl4));
    }
}

}  // namespace plugin
