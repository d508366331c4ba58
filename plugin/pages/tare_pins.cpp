// Tare, digital input pin and program button handlers.
//
// Register 129 is the program button's function (digit 2, "1" a tare) and the input it acts
// on (digit 3: Result, Channel 1..4); register 138 the functions of the "Test", "Hold" and
// "Lock" pins (digits 1, 2, 3). The "Tare" groups of the Result and Channel 1-4 pages show
// both: a "Program Button" box per input writes register 129; the "Set Tare from:" and
// "Clear Tare from:" pin boxes choose the "Hold Pin" and "Lock Pin" functions, which are
// written at once, as a click on the pin groups of the "Digital Inputs" page writes them: a
// function the groups show is the meter's.
//
// A reply never writes: a box that the reply dispatcher moves (the program buttons of
// register 129, the pin boxes that ShowClearTareOptions sets) raises its handler, which then
// leaves everything as the meter's values show it. A code written is kept as the cached code
// text at once, so that a second change before the read-back starts from the first.
#include <QString>
#include <array>

#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/pages/page_handlers.h"
#include "plugin/pages/tare_options.h"

namespace plugin {

namespace {

// "Hold Pin" and "Lock Pin" items of the pin groups.
constexpr int DisplayHoldItem = 0;
constexpr int ClearTareItem = 5;
constexpr int SetTareItem = 6;

// The program button register and the pin functions register.
constexpr int ProgramButtonRegister = 129;
constexpr int PinRegister = 138;

// The tare boxes of one input.
struct TareBoxes {
    platform::CheckBox* programButton;
    platform::CheckBox* setFromHold;
    platform::CheckBox* clearFromHold;
    platform::CheckBox* clearFromLock;
};

// Result, Channel 1..4: the input's number is digit 3 of register 129.
std::array<TareBoxes, 5> tareBoxes(TChild& c) {
    return {{
        {c.CheckBox68, c.CheckBox70, c.CheckBox161, c.CheckBox162},
        {c.CheckBox1, c.CheckBox6, c.CheckBox163, c.CheckBox164},
        {c.CheckBox71, c.CheckBox73, c.CheckBox165, c.CheckBox166},
        {c.CheckBox74, c.CheckBox76, c.CheckBox167, c.CheckBox168},
        {c.CheckBox77, c.CheckBox79, c.CheckBox169, c.CheckBox170},
    }};
}

// The cached code text of a register 129..138.
QString& cachedCode(TChild& c, int reg) {
    return c.CodeTexts[size_t(reg - 129)];
}

// Digit n (1..3) of a register's cached code text; -1 when the meter's code is not known or
// has no digit there.
int cachedDigit(TChild& c, int reg, int n) {
    if (cachedCode(c, reg).isEmpty()) return -1;
    const QString code = PadZeros(cachedCode(c, reg));
    if (!code.at(n - 1).isDigit()) return -1;
    return code.at(n - 1).digitValue();
}

// Writes a code register and reads it back. The cached code text takes the written code as
// soon as the write is queued, before its read-back is (offline, the read-back answers at
// once from the image and sets the cache again from there).
void writeCode(TChild& c, int reg, const QString& code) {
    const QString r = QString::number(reg);
    if (!c.SendCommand(TChild::WriteCommand(r, code))) return;
    cachedCode(c, reg) = PadZeros(code);
    c.SendCommand(QStringLiteral("SR") + r);
}

// Register 138 from the three pin groups' items (Test * 100 + Hold * 10 + Lock). A group
// without a selected item keeps the meter's digit; with no such digit cached nothing is sent.
void writePinFunctions(TChild& c) {
    const std::array<std::pair<platform::RadioGroup*, int>, 3> digits = {{
        {c.RadioGroup3, 1},
        {c.RadioGroup1, 2},
        {c.RadioGroup2, 3},
    }};
    int value = 0;
    for (const auto& [group, n] : digits) {
        int item = group->ItemIndex();
        if (item < 0) item = cachedDigit(c, PinRegister, n);
        if (item < 0 || item > 9) return;
        value = value * 10 + item;
    }
    writeCode(c, PinRegister, QString::number(value));
}

// Shows a pin function chosen through a tare box in its group and writes the pin functions
// when the group's item changes. The group's own click handler does nothing meanwhile (the
// tare handlers hold Updating), so the write is made here; before the meter's pin functions
// were read, the other digits are unknown and nothing is written.
void choosePinFunction(TChild& c, platform::RadioGroup* group, int item) {
    if (group->ItemIndex() == item) return;
    group->setItemIndex(item);
    if (!cachedCode(c, PinRegister).isEmpty()) writePinFunctions(c);
}

// OnClick of the five "Program Button" boxes (no guard): an on-demand tare of the box's
// input, or no program button function when no box is left checked.
void TareOnDemand(TChild& c, platform::Component* sender) {
    // Moved by the dispatcher (register 129's case): the case shows the tare options itself.
    if (c.ShowingReply()) return;
    const auto groups = tareBoxes(c);
    bool anyChecked = false;
    for (const TareBoxes& g : groups) anyChecked = anyChecked || g.programButton->Checked();
    if (!anyChecked) {
        ShowClearTareOptions(c);
        writeCode(c, ProgramButtonRegister, QStringLiteral("000"));
        return;
    }
    for (int input = 0; input < int(groups.size()); ++input) {
        platform::CheckBox* box = groups[size_t(input)].programButton;
        if (box != sender) continue;
        // Unchecking one box while another is still checked leaves the meter as it is.
        if (!box->Checked()) return;
        writeCode(c, ProgramButtonRegister, QStringLiteral("01%1").arg(input));
        return;
    }
}

// OnClick of the five "Set Tare from:" Hold Pin boxes (guarded): the hold pin sets the tare
// of one input, the one whose program button tares on demand.
void TareOnHold(TChild& c, platform::Component* sender) {
    if (c.Updating) return;
    // Moved by the dispatcher: the program buttons and the pin group show the meter's values.
    if (c.ShowingReply()) return;
    UpdatingScope updating(c);
    auto* clicked = dynamic_cast<platform::CheckBox*>(sender);
    if (!clicked) return;
    const auto groups = tareBoxes(c);
    if (clicked->Checked()) {
        // Each program button follows its Hold Pin box; a program button that changes runs
        // TareOnDemand, which writes register 129.
        for (const TareBoxes& g : groups) {
            g.setFromHold->setChecked(g.setFromHold == clicked);
            g.programButton->setChecked(g.setFromHold->Checked());
        }
        choosePinFunction(c, c.RadioGroup1, SetTareItem);
        return;
    }
    bool allChecked = true;
    for (const TareBoxes& g : groups) allChecked = allChecked && g.setFromHold->Checked();
    if (!allChecked) choosePinFunction(c, c.RadioGroup1, DisplayHoldItem);
}

// OnClick of the "Clear Tare from:" Hold Pin and Lock Pin boxes (guarded): the pin's group
// shows "Clear Tare" while the box is checked, its first item when it is not.
void ClearTareFromPin(TChild& c, platform::Component* sender, platform::RadioGroup* pinGroup) {
    if (c.Updating) return;
    if (c.ShowingReply()) return;
    UpdatingScope updating(c);
    auto* box = dynamic_cast<platform::CheckBox*>(sender);
    if (!box) return;
    choosePinFunction(c, pinGroup, box->Checked() ? ClearTareItem : 0);
}

// OnClick of the three pin groups: register 138 from the three groups' items.
void RGroupOnClick(TChild& c, platform::Component*) {
    if (c.Updating) return;
    writePinFunctions(c);
}

// OnChange of the program button's function and input combos: register 129 as "0", the
// function, the input. The combo changed gives its item; the other digit is the cached code
// text's, which is what that combo shows once every write has been read back, and keeps a
// change made meanwhile (a program button box's tare); with no code cached, the other
// combo's item. A combo without a selected item sends nothing.
void OnDemandChange(TChild& c, platform::Component* sender) {
    const auto digit = [&](platform::ComboBox* combo, int n) {
        if (sender == combo) return combo->ItemIndex();
        const int cached = cachedDigit(c, ProgramButtonRegister, n);
        return cached >= 0 ? cached : combo->ItemIndex();
    };
    const int function = digit(c.ComboBox103, 2);
    const int input = digit(c.ComboBox104, 3);
    if (function < 0 || function > 9 || input < 0 || input > 9) return;
    writeCode(c, ProgramButtonRegister, QStringLiteral("0%1%2").arg(function).arg(input));
}

}  // namespace

void installTarePinHandlers(TChild& child) {
    TChild* c = &child;
    child.publishHandler("TareOnDemand",
                         platform::NotifyEvent([c](platform::Component* s) { TareOnDemand(*c, s); }));
    child.publishHandler("TareOnHold",
                         platform::NotifyEvent([c](platform::Component* s) { TareOnHold(*c, s); }));
    child.publishHandler("ClearTareHold", platform::NotifyEvent([c](platform::Component* s) {
                             ClearTareFromPin(*c, s, c->RadioGroup1);
                         }));
    child.publishHandler("ClearTareLock", platform::NotifyEvent([c](platform::Component* s) {
                             ClearTareFromPin(*c, s, c->RadioGroup2);
                         }));
    child.registerEditHandler("RGroupOnClick", [c](platform::Component* s) { RGroupOnClick(*c, s); });
    child.registerEditHandler("OnDemandChange", [c](platform::Component* s) { OnDemandChange(*c, s); });
}

}  // namespace plugin
