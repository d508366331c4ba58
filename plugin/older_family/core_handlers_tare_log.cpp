// The "Tare" groups of the Result and Channel 1-4 pages (register 129, the program button's
// function, and the "Hold Pin" and "Lock Pin" groups of the "Digital Inputs" page), the
// front-panel view mode mask (register 707) with the "View Mode" boxes of the channel and
// totaliser pages, and the data logging handlers of the "Clock && Data Logging" page
// (register 137 and the log dump of register 727).
#include <array>
#include <utility>

#include "plugin/older_family/core_handlers.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using core::Turn;
using platform::CheckBox;
using platform::Component;

namespace {

constexpr int DisplayHoldItem = 0;
constexpr int ClearTareItem = 5;
constexpr int SetTareItem = 6;

// The tare boxes of Result, Channel 1..4 (digit 3 of register 129 is the input's number).
struct TareBoxes {
    CheckBox* programButton;
    CheckBox* setFromHold;
    CheckBox* clearFromHold;
    CheckBox* clearFromLock;
};

std::array<TareBoxes, 5> tareBoxes(const TChild& c) {
    return {{
        {c.CheckBox68, c.CheckBox70, c.CheckBox161, c.CheckBox162},
        {c.CheckBox1, c.CheckBox6, c.CheckBox163, c.CheckBox164},
        {c.CheckBox71, c.CheckBox73, c.CheckBox165, c.CheckBox166},
        {c.CheckBox74, c.CheckBox76, c.CheckBox167, c.CheckBox168},
        {c.CheckBox77, c.CheckBox79, c.CheckBox169, c.CheckBox170},
    }};
}

// Writes a code register 129..138 with its read-back; the cache takes the written code.
void writeCode(TChild& c, int reg, const QString& code) {
    if (core::writeAndRead(c, QString::number(reg), code)) c.CodeTexts[size_t(reg - 129)] = code;
}

// The logging code (register 137) as the meter last reported it; empty when never reported.
QString loggingCode(const TChild& c) {
    QString code = c.CodeTexts[8];
    if (code.isEmpty()) code = c.imageCell(137 + 32).trimmed();
    return code.isEmpty() ? QString() : core::padded(code);
}

}  // namespace

// ---- Tare ----------------------------------------------------------------------------------

// A "Program Button" box (no guard): an on-demand tare of its input; with no box left checked
// the program button gets no function.
void TChild::TareOnDemand(Component* Sender) {
    Turn turn(*this, Turn::Unguarded);
    if (!turn) return;
    auto* box = dynamic_cast<CheckBox*>(Sender);
    const auto boxes = tareBoxes(*this);
    int input = -1;
    bool anyChecked = false;
    for (int i = 0; i < 5; ++i) {
        if (boxes[size_t(i)].programButton == box) input = i;
        anyChecked = anyChecked || boxes[size_t(i)].programButton->Checked();
    }
    if (input < 0) return;
    ActiveCheckBox = box;
    if (!anyChecked) {
        ShowClearTareOptions();
        writeCode(*this, 129, QStringLiteral("000"));
        return;
    }
    if (!box->Checked()) return;
    writeCode(*this, 129, QStringLiteral("01%1").arg(input));
}

// A "Set Tare from:" Hold Pin box: checked, it becomes the one input the hold pin tares (its
// program button with it) and the "Hold Pin" group shows "Set Tare"; unchecked, the group goes
// back to "Display Hold" unless every input's box is still checked.
void TChild::TareOnHold(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    auto* box = dynamic_cast<CheckBox*>(Sender);
    const auto boxes = tareBoxes(*this);
    bool known = false, allChecked = true;
    for (const TareBoxes& b : boxes) {
        known = known || b.setFromHold == box;
        allChecked = allChecked && b.setFromHold->Checked();
    }
    if (!known) return;
    ActiveCheckBox = box;
    if (box->Checked()) {
        for (const TareBoxes& b : boxes) {
            b.setFromHold->setChecked(b.setFromHold == box);
            b.programButton->setChecked(b.setFromHold->Checked());
        }
        RadioGroup1->setItemIndex(SetTareItem);
    } else if (!allChecked) {
        RadioGroup1->setItemIndex(DisplayHoldItem);
    }
}

// "Clear Tare from:" Hold Pin / Lock Pin: the pin group shows "Clear Tare" while checked,
// its first function otherwise.
void TChild::ClearTareHold(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box) return;
    ActiveCheckBox = box;
    RadioGroup1->setItemIndex(box->Checked() ? ClearTareItem : DisplayHoldItem);
}

void TChild::ClearTareLock(Component* Sender) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box) return;
    ActiveCheckBox = box;
    RadioGroup2->setItemIndex(box->Checked() ? ClearTareItem : 0);
}

// ---- View mode (register 707) ----------------------------------------------------------------

// The mask of the "View Mode" boxes: the even-numbered items in the low byte, the odd ones in
// the high byte, bit 7 clear and bit 15 always set.
void TChild::Reg707(Component*) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    const std::array<std::pair<CheckBox*, int>, 14> boxes = {{
        {CheckBox113, 0},   // Setpoint 2
        {CheckBox115, 1},   // Setpoint 4
        {CheckBox117, 2},   // Setpoint 6
        {CheckBox99, 3},    // Valley
        {CheckBox97, 4},    // Totaliser 2
        {CheckBox93, 5},    // Channel 2
        {CheckBox95, 6},    // Channel 4
        {CheckBox112, 8},   // Setpoint 1
        {CheckBox114, 9},   // Setpoint 3
        {CheckBox116, 10},  // Setpoint 5
        {CheckBox98, 11},   // Peak
        {CheckBox96, 12},   // Totaliser 1
        {CheckBox18, 13},   // Channel 1
        {CheckBox94, 14},   // Channel 3
    }};
    int mask = 1 << 15;
    for (const auto& [box, bit] : boxes)
        if (box->Checked()) mask |= 1 << bit;
    core::writeAndRead(*this, QStringLiteral("707"), QString::number(mask));
}

// The "View Mode" boxes of the channel and totaliser pages are mirrored into the grid of the
// "Display Settings" page; the grid box that changes writes register 707 once.
void TChild::ChannelVisible(Component*) {
    Turn turn(*this, Turn::Unguarded);
    if (!turn) return;
    const std::array<std::pair<CheckBox*, CheckBox*>, 6> mirrors = {{
        {CheckBox11, CheckBox18},  // Channel 1
        {CheckBox21, CheckBox93},  // Channel 2
        {CheckBox16, CheckBox94},  // Channel 3
        {CheckBox17, CheckBox95},  // Channel 4
        {CheckBox3, CheckBox96},   // Totalisator 1
        {CheckBox4, CheckBox97},   // Totalisator 2
    }};
    for (const auto& [page, grid] : mirrors) grid->setChecked(page->Checked());
}

// ---- Data logging (register 137) ---------------------------------------------------------------

// The page's "Print" and "Log" trigger boxes are mirrored into the Setpoints page's boxes,
// whose handlers write the setpoint's word.
void TChild::PrintLogClick(Component* Sender) {
    Turn turn(*this, Turn::Unguarded);
    if (!turn) return;
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box) return;
    const std::array<std::pair<CheckBox*, CheckBox*>, 12> mirrors = {{
        {CheckBox86, CheckBox44},
        {CheckBox85, CheckBox45},
        {CheckBox84, CheckBox46},
        {CheckBox89, CheckBox47},
        {CheckBox88, CheckBox48},
        {CheckBox87, CheckBox49},
        {CheckBox72, CheckBox50},
        {CheckBox80, CheckBox51},
        {CheckBox81, CheckBox52},
        {CheckBox75, CheckBox53},
        {CheckBox78, CheckBox54},
        {CheckBox82, CheckBox55},
    }};
    ActiveCheckBox = box;
    for (const auto& [page, setpoints] : mirrors)
        if (page == box) setpoints->setChecked(box->Checked());
}

// The buffer mode: digit 1 of register 137.
void TChild::LogBufferChange(Component*) {
    Turn turn(*this, Turn::Unguarded);
    if (!turn) return;
    QString code = loggingCode(*this);
    if (code.isEmpty() || ComboBox89->ItemIndex() < 0) return;
    core::setDigit(code, 1, ComboBox89->ItemIndex());
    writeCode(*this, 137, code);
}

// The external trigger: digit 3 of register 137 is the chosen trigger button's position.
void TChild::LogTrigger(Component* Sender) {
    Turn turn(*this, Turn::Unguarded);
    if (!turn) return;
    const std::array<platform::RadioButton*, 6> buttons = {RadioButton1, RadioButton2, RadioButton3,
                                                           RadioButton4, RadioButton5, RadioButton6};
    int trigger = -1;
    for (int i = 0; i < 6; ++i)
        if (buttons[size_t(i)] == Sender) trigger = i;
    QString code = loggingCode(*this);
    if (trigger < 0 || code.isEmpty()) return;
    core::setDigit(code, 3, trigger);
    writeCode(*this, 137, code);
}

// "Log Upload": the memo is emptied, logging is switched off while the log is dumped
// (register 727) and switched back to the buffer mode in force.
void TChild::ClickReadLog(Component*) {
    if (ShowingReply()) return;
    Memo2->clear();
    const int mode = ComboBox89->ItemIndex();
    ComboBox89->setItemIndex(0);
    LogBufferChange(ComboBox89);
    SendCommand(QStringLiteral("SR727"));
    ComboBox89->setItemIndex(mode);
    LogBufferChange(ComboBox89);
}

// ---- Publishing -------------------------------------------------------------------------------

bool TChild::setpointHasSource(int k) const {
    return k >= 0 && k < 6 && SetpointActive[size_t(k)];
}

void TChild::publishCoreHandlers() {
    auto notify = [this](const char* name, void (TChild::*fn)(Component*)) {
        publish(QLatin1String(name), platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); }));
    };
    notify("SPActivationChange", &TChild::SPActivationChange);
    notify("SPInhibitClick", &TChild::SPInhibitClick);
    notify("SPLatchChange", &TChild::SPLatchChange);
    notify("SPLatchClick", &TChild::SPLatchClick);
    notify("SPDelayChange", &TChild::SPDelayChange);
    notify("SPDelayInvertChange", &TChild::SPDelayInvertChange);
    notify("SPFlashClick", &TChild::SPFlashClick);
    notify("ResetValueExit", &TChild::ResetValueExit);
    notify("SPActivation", &TChild::SPActivation);
    notify("Chnl1MeasurementChange", &TChild::Chnl1MeasurementChange);
    notify("Chnl2MeasurementChange", &TChild::Chnl2MeasurementChange);
    notify("Chnl3MeasurementChange", &TChild::Chnl3MeasurementChange);
    notify("Chnl4MeasurementChange", &TChild::Chnl4MeasurementChange);
    notify("Chnl1Processing", &TChild::Chnl1Processing);
    notify("Chnl2Processing", &TChild::Chnl2Processing);
    notify("Chnl3Processing", &TChild::Chnl3Processing);
    notify("Chnl4Processing", &TChild::Chnl4Processing);
    notify("ResultMathChange", &TChild::ResultMathChange);
    notify("Annunciators", &TChild::Annunciators);
    notify("SampleRateChange", &TChild::SampleRateChange);
    notify("DisplayRounding", &TChild::DisplayRounding);
    notify("CharacterChange", &TChild::CharacterChange);
    notify("LogRegister", &TChild::LogRegister);
    notify("LinTableResult", &TChild::LinTableResult);
    notify("LinTableChnl1", &TChild::LinTableChnl1);
    notify("LinTableChnl2", &TChild::LinTableChnl2);
    notify("LinTableChnl3", &TChild::LinTableChnl3);
    notify("LinTableChnl4", &TChild::LinTableChnl4);
    notify("TareOnDemand", &TChild::TareOnDemand);
    notify("TareOnHold", &TChild::TareOnHold);
    notify("ClearTareHold", &TChild::ClearTareHold);
    notify("ClearTareLock", &TChild::ClearTareLock);
    notify("Reg707", &TChild::Reg707);
    notify("ChannelVisible", &TChild::ChannelVisible);
    notify("PrintLogClick", &TChild::PrintLogClick);
    notify("LogBufferChange", &TChild::LogBufferChange);
    notify("LogTrigger", &TChild::LogTrigger);
    notify("ClickReadLog", &TChild::ClickReadLog);
}

}  // namespace older_family
