// Front-panel access matrix and view mode handlers.
//
// The grid of check boxes in the "Settings" group of the "Display Settings" page restricts
// the meter's front-panel menus. Three registers hold it as bit masks: 705 (visible menu
// items), 706 (editing rights) and 707 (the values shown in view mode). A click on a grid
// box writes the whole mask of its register, built from all the boxes of that register, and
// reads it back. The "View Mode" boxes of the channel and totaliser pages are mirrored into
// the grid.
#include <QString>
#include <array>
#include <utility>

#include "plugin/core/child.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

namespace {

using platform::CheckBox;

// A box and the bit of its register.
using BoxBit = std::pair<CheckBox*, int>;

template <size_t N>
int maskOf(const std::array<BoxBit, N>& boxes) {
    int mask = 0;
    for (const auto& [box, bit] : boxes)
        if (box->Checked()) mask |= 1 << bit;
    return mask;
}

// The decimal text of a mask.
QString IntToText(int value) {
    return QString::number(value);
}

// Register 705, visible menu items: bits 0 and 1 always set, 2 Lock Up, 3 Calibration, 4-13
// Code 1 .. Code 10. Code 10's box is hidden but follows the meter's bit 13, so a click on
// another box keeps what the meter holds there.
void Reg705(TChild& c, platform::Component*) {
    if (c.Updating) return;
    UpdatingScope updating(c);
    const std::array<BoxBit, 12> boxes = {{
        {c.CheckBox130, 2},
        {c.CheckBox119, 3},
        {c.CheckBox120, 4},
        {c.CheckBox121, 5},
        {c.CheckBox122, 6},
        {c.CheckBox123, 7},
        {c.CheckBox124, 8},
        {c.CheckBox125, 9},
        {c.CheckBox126, 10},
        {c.CheckBox127, 11},
        {c.CheckBox128, 12},
        {c.CheckBox129, 13},
    }};
    c.WriteRegister(QStringLiteral("705"), IntToText(3 + maskOf(boxes)));
}

// Register 706, editing rights: bit 0 Lock Down visible, 1-6 the values of setpoints 1-6
// editable, 7-12 their controls editable. A setpoint whose value is made editable while it
// has no source gets the primary display (source code 255) as its source first.
void Reg706(TChild& c, platform::Component*) {
    if (c.Updating) return;
    UpdatingScope updating(c);
    const std::array<CheckBox*, 6> valueEditable = {c.CheckBox106, c.CheckBox107, c.CheckBox108,
                                                    c.CheckBox109, c.CheckBox110, c.CheckBox111};
    const std::array<CheckBox*, 6> controlEditable = {c.CheckBox100, c.CheckBox101, c.CheckBox102,
                                                      c.CheckBox103, c.CheckBox104, c.CheckBox105};
    int mask = c.CheckBox118->Checked() ? 1 : 0;
    for (int n = 0; n < 6; ++n) {
        if (valueEditable[size_t(n)]->Checked()) mask |= 1 << (1 + n);
        if (controlEditable[size_t(n)]->Checked()) mask |= 1 << (7 + n);
    }
    for (int n = 1; n <= 6; ++n)
        if (valueEditable[size_t(n - 1)]->Checked() && !c.SetpointActive[size_t(n - 1)])
            c.WriteRegister(QString::number(178 + n), QStringLiteral("255"));
    c.WriteRegister(QStringLiteral("706"), IntToText(mask));
}

// Register 707, view mode: the even-numbered items in the low byte, the odd-numbered ones in
// the high byte; bit 7 is written as 0.
void Reg707(TChild& c, platform::Component*) {
    if (c.Updating) return;
    UpdatingScope updating(c);
    const std::array<BoxBit, 14> boxes = {{
        {c.CheckBox113, 0},   // Setpoint 2
        {c.CheckBox115, 1},   // Setpoint 4
        {c.CheckBox117, 2},   // Setpoint 6
        {c.CheckBox99, 3},    // Valley
        {c.CheckBox97, 4},    // Totaliser 2
        {c.CheckBox93, 5},    // Channel 2
        {c.CheckBox95, 6},    // Channel 4
        {c.CheckBox112, 8},   // Setpoint 1
        {c.CheckBox114, 9},   // Setpoint 3
        {c.CheckBox116, 10},  // Setpoint 5
        {c.CheckBox98, 11},   // Peak
        {c.CheckBox96, 12},   // Totaliser 1
        {c.CheckBox18, 13},   // Channel 1
        {c.CheckBox94, 14},   // Channel 3
    }};
    c.WriteRegister(QStringLiteral("707"), IntToText(maskOf(boxes)));
}

// OnClick of the "View Mode" boxes of the channel and totaliser pages (no guard): each grid
// box takes the state of its page box; the one that changes writes register 707. The
// dispatcher's case of register 707 sets the page and grid boxes itself: a page box it
// moves mirrors nothing.
void ChannelVisible(TChild& c, platform::Component*) {
    if (c.ShowingReply()) return;
    const std::array<std::pair<CheckBox*, CheckBox*>, 6> mirrors = {{
        {c.CheckBox11, c.CheckBox18},  // Channel 1
        {c.CheckBox21, c.CheckBox93},  // Channel 2
        {c.CheckBox16, c.CheckBox94},  // Channel 3
        {c.CheckBox17, c.CheckBox95},  // Channel 4
        {c.CheckBox3, c.CheckBox96},   // Totalisator 1
        {c.CheckBox4, c.CheckBox97},   // Totalisator 2
    }};
    for (const auto& [page, grid] : mirrors) grid->setChecked(page->Checked());
}

}  // namespace

void installAccessMatrixHandlers(TChild& child) {
    TChild* c = &child;
    child.registerEditHandler("Reg705", [c](platform::Component* s) { Reg705(*c, s); });
    child.registerEditHandler("Reg706", [c](platform::Component* s) { Reg706(*c, s); });
    child.registerEditHandler("Reg707", [c](platform::Component* s) { Reg707(*c, s); });
    child.publishHandler("ChannelVisible",
                         platform::NotifyEvent([c](platform::Component* s) { ChannelVisible(*c, s); }));
}

}  // namespace plugin
