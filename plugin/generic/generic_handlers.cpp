// The generic window's own handlers: the run-time binding of its edit handlers, the register
// table of its numeric editor, the setpoint view-mode boxes (register 707), the annunciator
// mode, the log buttons and the codes of its source lists (which hold no PID items). The
// access matrix (705, 706) and the source combos use the family's shared handlers. Every
// handler writes through the family's command channel, which drops what a control moved by
// the reply dispatcher asks for: only a person's action writes.
#include "platform/controls.h"
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/generic/generic_child.h"

namespace generic {

using platform::Component;

namespace {

// Sets a flag for the time of a scope.
struct UpdatingScope {
    bool& flag;
    explicit UpdatingScope(bool& f) : flag(f) { flag = true; }
    ~UpdatingScope() { flag = false; }
};

}  // namespace

// ---- Binding ---------------------------------------------------------------------------

// Bound each time the reply for register 719 is shown; binding again changes nothing.
void TChild::AttachEditHandlers() {
    const auto click = [this](void (TChild::*fn)(Component*)) {
        return platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); });
    };
    for (platform::CheckBox* box :
         {CheckBox119, CheckBox120, CheckBox121, CheckBox122, CheckBox123, CheckBox124, CheckBox125,
          CheckBox126, CheckBox127, CheckBox128, CheckBox129, CheckBox130})
        box->OnClick = click(&TChild::Reg705);
    for (platform::CheckBox* box :
         {CheckBox118, CheckBox106, CheckBox107, CheckBox108, CheckBox109, CheckBox110, CheckBox111,
          CheckBox100, CheckBox101, CheckBox102, CheckBox103, CheckBox104, CheckBox105})
        box->OnClick = click(&TChild::Reg706);
    for (platform::CheckBox* box :
         {CheckBox112, CheckBox113, CheckBox114, CheckBox115, CheckBox116, CheckBox117})
        box->OnClick = click(&TChild::Reg707);
    TrackBar1->OnChange = platform::NotifyEvent([this](Component* s) { Brightness(s); });
    for (platform::CheckBox* box : {CheckBox1, CheckBox3, CheckBox7, CheckBox8, CheckBox9, CheckBox10,
                                    CheckBox12, CheckBox13, CheckBox14, CheckBox15})
        box->OnClick = click(&TChild::PollEnable);
    for (platform::ComboBox* combo : {ComboBox2, ComboBox9, ComboBox10})
        combo->OnChange = click(&TChild::SourceChange);
    handlersAttached_ = true;
}

// ---- The numeric editor ----------------------------------------------------------------

bool TChild::SetUpNumericEdit() {
    if (!EditedLabel || !Edit7) return false;
    const int reg = EditedLabel->Tag();
    const auto limit = [this](void (FamilyChild::*fn)(Component*)) {
        return platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); });
    };
    const auto filter = [this](void (TChild::*fn)(Component*, char&)) {
        return platform::KeyPressEvent([this, fn](Component* s, char& k) { (this->*fn)(s, k); });
    };
    // The trailing character a source's values end with (0 for none).
    const auto trailing = [this](int source) {
        return plugin::trailingCharacterCode(imageCell(plugin::TChild::TrailingRegister(source) + 32))
            .value_or(0);
    };
    const auto setUp = [&](platform::NotifyEvent onExit, platform::KeyPressEvent onKey, int length, int tag) {
        Edit7->OnExit = std::move(onExit);
        Edit7->OnKeyPress = std::move(onKey);
        Edit7->setMaxLength(length);
        Edit7->setTag(tag);
    };
    const int wide = DisplayDigits + 3;
    if (reg >= 6 && reg <= 11) {
        setUp(limit(&FamilyChild::ConstrainLong), filter(&TChild::ValidateFloat), wide, trailing(1));
    } else if (reg == 27 || reg == 28 || reg == 29 || reg == 104 || reg == 105) {
        // Result, Channel 1, Channel 2, Channel 3, Channel 4.
        const int source = reg == 104 ? 5 : reg == 105 ? 6 : reg - 25;
        setUp(limit(&FamilyChild::ConstrainLong), filter(&TChild::ValidateFloat), wide, trailing(source));
    } else if ((reg >= 24 && reg <= 26) || reg == 102 || reg == 103) {
        setUp(limit(&FamilyChild::ConstrainFloat), filter(&TChild::ValidateFloat), wide, 0);
    } else if (reg >= 34 && reg <= 37) {
        setUp(limit(&FamilyChild::ConstrainInt), filter(&TChild::ValidateFloat), 6, 0);
    } else if (reg >= 129 && reg <= 139) {
        setUp(limit(&FamilyChild::ConstrainOctal), filter(&TChild::ValidateOctal), 3, 0);
    } else if (reg == 150) {
        setUp(limit(&FamilyChild::ConstrainByte), filter(&TChild::ValidatePos), 3, 0);
    } else if (reg >= 711 && reg <= 714) {
        setUp(limit(&FamilyChild::ConstrainWeek), filter(&TChild::ValidatePos), 4, 0);
    } else if ((reg >= 715 && reg <= 718) || reg == 763 || reg == 764) {
        setUp(limit(&FamilyChild::ConstrainWord), filter(&TChild::ValidatePos), 5, 0);
    } else {
        return false;
    }
    return true;
}

// ---- Front-panel access ----------------------------------------------------------------

// View mode of the setpoints: 1, 3, 5 in bits 0-2, 2, 4, 6 in bits 8-10; the constant 30840
// keeps bits 3-6 and 11-14 set.
void TChild::Reg707(Component*) {
    if (Updating || ShowingReply()) return;
    UpdatingScope scope(Updating);
    const struct {
        platform::CheckBox* box;
        int bit;
    } boxes[] = {{CheckBox112, 0}, {CheckBox114, 1}, {CheckBox116, 2},
                 {CheckBox113, 8}, {CheckBox115, 9}, {CheckBox117, 10}};
    int mask = 30840;
    for (const auto& b : boxes)
        if (b.box->Checked()) mask |= 1 << b.bit;
    SendCommand(QStringLiteral("SW707,%1").arg(mask));
    SendCommand(QStringLiteral("SR707"));
}

// ---- Annunciator mode, log -------------------------------------------------------------

// The mode is the first digit of register 130's three-digit code text; with no value known
// for the register there is nothing to edit.
void TChild::Annunciators(Component*) {
    if (ShowingReply()) return;
    const int mode = ComboBox79->ItemIndex();
    const QString cell = imageCell(130 + 32).trimmed();
    if (cell.isEmpty() || mode < 0 || mode > 9) return;
    QString text = plugin::PadZeros(cell);
    text[0] = QLatin1Char(char('0' + mode));
    SendCommand(QStringLiteral("SW130,") + text);
    SendCommand(QStringLiteral("SR130"));
}

void TChild::ClickReadLog(Component*) {
    if (ShowingReply()) return;
    Memo2->clear();
    SendCommand(QStringLiteral("SR727"));
}

// Clears the meter's log memory counters.
void TChild::ClickLogReset(Component*) {
    if (ShowingReply()) return;
    SendCommand(QStringLiteral("SW721,0"));
    SendCommand(QStringLiteral("SW720,0"));
}

// ---- Source combos ---------------------------------------------------------------------

// The named sources of the display and analog output combos: "OFF", the default source,
// Result, Channel 1-4, Totalisator 1-2, Peak, Valley, Tare.
int TChild::SourceItemCode(int item) const {
    static const int codes[] = {0, 255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245};
    return item >= 0 && item < int(std::size(codes)) ? codes[item] : -1;
}

}  // namespace generic
