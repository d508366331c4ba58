// Dispatcher cases of the older family (see dispatcher_cases.h): the auto-zero, averaging
// and totaliser values of the input pages, the front-panel access matrix of the "Display
// Settings" page, and Alder's macro table with the binding of the edit handlers.
#include "plugin/older_family/dispatcher_cases.h"

namespace older_family::dispatch {

namespace {

// ---- Input pages ----------------------------------------------------------------------

struct InputValue {
    int index;
    platform::Label* TChild::*label;
};
const InputValue InputValues[] = {
    {766, &TChild::Label136}, {767, &TChild::Label120}, {768, &TChild::Label25},  {769, &TChild::Label16},
    {770, &TChild::Label378}, {771, &TChild::Label123}, {772, &TChild::Label28},  {773, &TChild::Label19},
    {774, &TChild::Label12},  {775, &TChild::Label138}, {776, &TChild::Label347}, {777, &TChild::Label258},
    {778, &TChild::Label150}, {779, &TChild::Label146}, {780, &TChild::Label133}, {781, &TChild::Label348},
    {782, &TChild::Label260}, {783, &TChild::Label151}, {784, &TChild::Label147}, {785, &TChild::Label134},
    {793, &TChild::Label40},  {794, &TChild::Label45},  {795, &TChild::Label39},  {796, &TChild::Label44},
    {798, &TChild::Label125}, {799, &TChild::Label88},  {800, &TChild::Label23},  {801, &TChild::Label14},
    {802, &TChild::Label363},
};

void inputValue(TChild& c, int index, const QString& v) {
    for (const InputValue& i : InputValues)
        if (i.index == index) (c.*i.label)->setCaption(v);
}

// ---- Front-panel access matrix --------------------------------------------------------

// A box of the matrix: the bit of the register that ticks it, and the box that mirrors it
// on another page (or none).
struct AccessBox {
    int bit;
    platform::CheckBox* TChild::*box;
    platform::CheckBox* TChild::*mirror;
};

const AccessBox Register705[] = {
    {2, &TChild::CheckBox130, nullptr},  {3, &TChild::CheckBox119, nullptr},
    {4, &TChild::CheckBox120, nullptr},  {5, &TChild::CheckBox121, nullptr},
    {6, &TChild::CheckBox122, nullptr},  {7, &TChild::CheckBox123, nullptr},
    {8, &TChild::CheckBox124, nullptr},  {9, &TChild::CheckBox125, nullptr},
    {10, &TChild::CheckBox126, nullptr}, {11, &TChild::CheckBox127, nullptr},
    {12, &TChild::CheckBox128, nullptr}, {13, &TChild::CheckBox129, nullptr},
};

// Register 706 without the setpoint boxes (bits 1-6), which need their setpoint active.
const AccessBox Register706[] = {
    {0, &TChild::CheckBox118, nullptr},  {7, &TChild::CheckBox100, nullptr},
    {8, &TChild::CheckBox101, nullptr},  {9, &TChild::CheckBox102, nullptr},
    {10, &TChild::CheckBox103, nullptr}, {11, &TChild::CheckBox104, nullptr},
    {12, &TChild::CheckBox105, nullptr},
};

const AccessBox Register707[] = {
    {0, &TChild::CheckBox113, nullptr},
    {1, &TChild::CheckBox115, nullptr},
    {2, &TChild::CheckBox117, nullptr},
    {3, &TChild::CheckBox99, nullptr},
    {4, &TChild::CheckBox4, &TChild::CheckBox97},
    {5, &TChild::CheckBox21, &TChild::CheckBox93},
    {6, &TChild::CheckBox17, &TChild::CheckBox95},
    {8, &TChild::CheckBox112, nullptr},
    {9, &TChild::CheckBox114, nullptr},
    {10, &TChild::CheckBox116, nullptr},
    {11, &TChild::CheckBox98, nullptr},
    {12, &TChild::CheckBox3, &TChild::CheckBox96},
    {13, &TChild::CheckBox11, &TChild::CheckBox18},
    {14, &TChild::CheckBox16, &TChild::CheckBox94},
};

template <size_t N>
void tick(TChild& c, const AccessBox (&boxes)[N], int mask) {
    for (const AccessBox& b : boxes) {
        const bool on = (mask >> b.bit) & 1;
        (c.*b.box)->setChecked(on);
        if (b.mirror) (c.*b.mirror)->setChecked(on);
    }
}

// Sets Updating for a scope and clears it again, also when the case fails.
struct UpdatingScope {
    bool& updating;
    explicit UpdatingScope(bool& u) : updating(u) { updating = true; }
    ~UpdatingScope() { updating = false; }
};

// Registers 705-707: which settings the meter's front panel may change. The boxes' click
// handlers raised here see Updating set.
void accessMatrix(TChild& c, int index, const QString& v) {
    if (c.Updating) return;
    const auto mask = integer(v);
    if (!mask) return;
    UpdatingScope guard(c.Updating);
    if (index == 737) {
        tick(c, Register705, *mask);
    } else if (index == 738) {
        tick(c, Register706, *mask);
        platform::CheckBox* setpoints[] = {c.CheckBox106, c.CheckBox107, c.CheckBox108,
                                           c.CheckBox109, c.CheckBox110, c.CheckBox111};
        for (int n = 0; n < 6; ++n)
            setpoints[n]->setChecked(c.SetpointActive[size_t(n)] && ((*mask >> (n + 1)) & 1));
    } else {
        tick(c, Register707, *mask);
    }
}

// ---- Macro table (Alder) --------------------------------------------------------------

// The five macro entries: three registers each (start address low part, high part, length
// in bytes), from register 2049 (index 2081).
constexpr int FirstEntryIndex = 2081;
constexpr int MacroEntries = 5;
constexpr int Absent = 0xFFFF;
const QString NoMacro = QStringLiteral("------");

platform::Label* startLabel(const TChild& c, int entry) {
    platform::Label* labels[] = {c.Label405, c.Label423, c.Label109, c.Label426, c.Label427};
    return labels[entry];
}

platform::Label* lengthLabel(const TChild& c, int entry) {
    platform::Label* labels[] = {c.Label406, c.Label424, c.Label110, c.Label433, c.Label435};
    return labels[entry];
}

// An entry's start address: the low byte of its first register and the high byte (in
// place) of its second, both from the register image.
void macroStart(TChild& c, int index, const QString&) {
    const int entry = (index - FirstEntryIndex) / 3;
    const auto low = integer(c.imageCell(index - 1));
    const auto high = integer(c.imageCell(index));
    if (!low || !high) return;
    const int address = (*low & 0xFF) + (*high & 0xFF00);
    startLabel(c, entry)->setCaption(address == Absent ? NoMacro : QString::number(address));
}

void macroLength(TChild& c, int index, const QString& v) {
    const int entry = (index - FirstEntryIndex) / 3;
    lengthLabel(c, entry)->setCaption(v == QLatin1String("65535") ? NoMacro : v);
}

// Register 2050 (in the last block of the initial read): the edit handlers are bound, then
// the "Model ID" entry's start address is shown.
void modelIdStart(TChild& c, int index, const QString& v) {
    c.AttachEditHandlers();
    macroStart(c, index, v);
}

// Birch has no macro table: register 2051 binds the edit handlers.
void birchBinding(TChild& c, int, const QString&) {
    c.AttachEditHandlers();
}

}  // namespace

void addInputMatrixCases(CaseTable& t) {
    for (const InputValue& i : InputValues) t[i.index] = inputValue;
    for (int index = 737; index <= 739; ++index) t[index] = accessMatrix;
}

void addMacroCases(CaseTable& t, bool birch) {
    if (birch) {
        t[2083] = birchBinding;
        return;
    }
    t[FirstEntryIndex + 1] = modelIdStart;
    t[FirstEntryIndex + 2] = macroLength;
    for (int entry = 1; entry < MacroEntries; ++entry) {
        t[FirstEntryIndex + 3 * entry + 1] = macroStart;
        t[FirstEntryIndex + 3 * entry + 2] = macroLength;
    }
}

}  // namespace older_family::dispatch
