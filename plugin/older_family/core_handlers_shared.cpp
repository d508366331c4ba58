// Handlers the older family's windows and the generic window share: the front-panel access
// matrix (registers 705 and 706), the focus helpers of the pages, and the linearization
// table grids (sorted by input as they are edited, filled down, reset to the default points).
// The grids change only the page: the tables reach the meter through the table download.
#include <QColor>

#include "plugin/core/register_value.h"
#include "plugin/older_family/core_handlers.h"
#include "plugin/pages/linearization_page.h"

namespace older_family {

using core::Turn;
using platform::CheckBox;
using platform::Component;
using platform::StringGrid;

namespace {

const QColor Highlight(0x00, 0x78, 0xd7);
const QColor ButtonFace(0xf0, 0xf0, 0xf0);

bool boxChecked(const FamilyChild& w, int number) {
    auto* box = core::control<CheckBox>(w, QStringLiteral("CheckBox%1").arg(number));
    return box && box->Checked();
}

}  // namespace

// ---- Access matrix -------------------------------------------------------------------------

// Register 705, visible menu items: bits 0 and 1 always set, 2 Lock Up, 3 Calibration, 4-13
// Code 1 .. Code 10. Every box writes the bits the window shows, Code 10 with them: a click
// on any box keeps the Code 10 the meter reported.
void FamilyChild::Reg705(Component*) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    int mask = 3;
    if (boxChecked(*this, 130)) mask |= 1 << 2;
    if (boxChecked(*this, 119)) mask |= 1 << 3;
    for (int code = 1; code <= 10; ++code)
        if (boxChecked(*this, 119 + code)) mask |= 1 << (3 + code);
    core::writeAndRead(*this, QStringLiteral("705"), QString::number(mask));
}

// Register 706, editing rights: bit 0 Lock Down visible, 1-6 the values of setpoints 1-6
// editable, 7-12 their controls. A setpoint whose value is made editable while it has no
// source gets one first.
void FamilyChild::Reg706(Component*) {
    Turn turn(*this, Turn::Guarded);
    if (!turn) return;
    int mask = boxChecked(*this, 118) ? 1 : 0;
    for (int k = 0; k < 6; ++k) {
        if (boxChecked(*this, 106 + k)) mask |= 1 << (1 + k);
        if (boxChecked(*this, 100 + k)) mask |= 1 << (7 + k);
    }
    for (int k = 0; k < 6; ++k)
        if (boxChecked(*this, 106 + k) && !setpointHasSource(k))
            core::writeAndRead(*this, QString::number(179 + k), editableSetpointSource());
    core::writeAndRead(*this, QStringLiteral("706"), QString::number(mask));
}

// ---- Focus helpers ---------------------------------------------------------------------------

void FamilyChild::EnterCheckBox(Component* Sender) {
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box) return;
    ActiveCheckBox = box;
    box->setColor(Highlight);
}

void FamilyChild::ExitCheckBox(Component* Sender) {
    auto* box = dynamic_cast<CheckBox*>(Sender);
    if (!box) return;
    ActiveCheckBox = box;
    box->setColor(ButtonFace);
}

// Enter in a trailing-character edit moves on, which sends the character.
void FamilyChild::Tab(Component*, char& Key) {
    if (Key != '\r') return;
    Key = 0;
    SelectNext();
}

// ---- Linearization grids -------------------------------------------------------------------------

void FamilyChild::OnChangeCell(Component* Sender, int ACol, int ARow, bool& CanSelect) {
    auto* grid = dynamic_cast<StringGrid*>(Sender);
    if (!grid) return;
    CanSelect = gridEvents_.changeCell(
        grid, ACol, ARow, core::control<platform::ScrollBox>(*this, QStringLiteral("ScrollBox2")));
}

void FamilyChild::LinTableExit(Component* Sender) {
    if (auto* grid = dynamic_cast<StringGrid*>(Sender)) gridEvents_.tableExit(grid);
}

void FamilyChild::OnKeyStringGrid(Component* Sender, unsigned short& Key, unsigned) {
    plugin::LinTableGridEvents::keyUp(dynamic_cast<StringGrid*>(Sender), Key);
}

void FamilyChild::LinTableFillDown(Component* Sender) {
    plugin::LinTableGridEvents::fillDownFromMenu(Sender);
    LinTableEdited(plugin::LinTableGridEvents::popupGrid(Sender));
}

void FamilyChild::LinTableDefaults(Component* Sender) {
    plugin::FillDefaultPoints(plugin::LinTableGridEvents::popupGrid(Sender), DisplayDigits);
    LinTableEdited(plugin::LinTableGridEvents::popupGrid(Sender));
}

void FamilyChild::MouseDownHint(Component*, platform::MouseButton, unsigned, int X, int Y) {
    if (!StringGrid1) return;
    const auto [col, row] = StringGrid1->MouseToCell(X, Y);
    StringGrid1->setHint(col >= 0 && row >= 0 ? plugin::registerHint(row * 8 + col) : QString());
}

// ---- Publishing -----------------------------------------------------------------------------------

bool FamilyChild::setpointHasSource(int) const {
    return true;
}

void FamilyChild::publishSharedCoreHandlers() {
    auto notify = [this](const char* name, void (FamilyChild::*fn)(Component*)) {
        publish(QLatin1String(name), platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); }));
    };
    notify("Reg705", &FamilyChild::Reg705);
    notify("Reg706", &FamilyChild::Reg706);
    notify("EnterCheckBox", &FamilyChild::EnterCheckBox);
    notify("ExitCheckBox", &FamilyChild::ExitCheckBox);
    notify("DblClickPrintString", &FamilyChild::DblClickPrintString);
    notify("MemoExit", &FamilyChild::MemoExit);
    notify("LinTableExit", &FamilyChild::LinTableExit);
    // The grids' edits count as work while they leave a table other than the meter holds.
    gridEvents_.onEdit = [this](StringGrid* grid) { LinTableEdited(grid); };
    notify("LinTableFillDown", &FamilyChild::LinTableFillDown);
    notify("LinTableDefaults", &FamilyChild::LinTableDefaults);
    notify("CalibrateAnalog", &FamilyChild::CalibrateAnalog);
    publish(QStringLiteral("Tab"), platform::KeyPressEvent([this](Component* s, char& k) { Tab(s, k); }));
    publish(QStringLiteral("MemoKeyPress"),
            platform::KeyPressEvent([this](Component* s, char& k) { MemoKeyPress(s, k); }));
    publish(QStringLiteral("OnKeyStringGrid"),
            platform::KeyEvent(
                [this](Component* s, unsigned short& k, unsigned sh) { OnKeyStringGrid(s, k, sh); }));
    publish(QStringLiteral("MouseDownHint"),
            platform::MouseEvent([this](Component* s, platform::MouseButton b, unsigned sh, int x, int y) {
                MouseDownHint(s, b, sh, x, y);
            }));
    publish(QStringLiteral("OnChangeCell"),
            platform::SelectCellEvent(
                [this](Component* s, int col, int row, bool& can) { OnChangeCell(s, col, row, can); }));
}

}  // namespace older_family
