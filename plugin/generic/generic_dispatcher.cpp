// The generic window's reply dispatcher: each received line, once the window is live, shows
// its value on the seven pages. Only the indexes below have a case; any other does nothing.
// Cases keep their scratch in locals, and nothing a case moves writes to the meter (the
// family's command channel drops what handlers ask for while a line is shown); the clock
// cases' own roll-over reads are the only commands a case sends.
#include <optional>

#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/core/value_format.h"
#include "plugin/generic/generic_child.h"
#include "plugin/pages/file_text.h"

namespace generic {

namespace {

// The value of a register that holds a whole number (a bit field, a position, a code):
// plain decimal digits, at most highest; empty for any other value, which leaves the
// case's controls as they were.
std::optional<int> numberOf(const QString& value, int highest = int(plugin::RegisterWordMax)) {
    const auto n = plugin::registerNumber(value, 0, highest);
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

bool bit(int value, int n) {
    return (value >> n) & 1;
}

}  // namespace

int TChild::SourceItemOfCode(int code) {
    switch (code) {
        case 0:
            return 0;
        case 255:
        case 2:
            return 1;
        case 254:
        case 3:
            return 2;
        case 253:
        case 4:
            return 3;
        case 252:
        case 5:
            return 4;
        case 251:
        case 39:
            return 5;
        case 250:
        case 40:
            return 6;
        case 249:
        case 16:
            return 7;
        case 248:
        case 17:
            return 8;
        case 247:
        case 12:
            return 9;
        case 246:
        case 13:
            return 10;
        case 245:
        case 14:
            return 11;
        default:
            return -1;
    }
}

void TChild::DispatchReply(int index, const QString& value) {
    switch (index) {
        case -1:
            // A notes line comes with the file's line end, which is no part of the note.
            Memo1->addLine(plugin::memoLine(value));
            return;
        case 23:
            Label35->setCaption(value);
            return;
        case 34:
            return ShowLiveValue(CheckBox7, Label107, value);
        case 35:
            return ShowLiveValue(CheckBox8, Label108, value);
        case 36:
            return ShowLiveValue(CheckBox9, Label111, value);
        case 37:
            return ShowLiveValue(CheckBox10, Label112, value);
        case 71:
            return ShowLiveValue(CheckBox12, Label113, value);
        case 72:
            return ShowLiveValue(CheckBox13, Label114, value);
        // The totalisers are polled like the other live values and shown like them.
        case 48:
            return ShowLiveValue(CheckBox14, Label115, value);
        case 49:
            return ShowLiveValue(CheckBox15, Label116, value);
        case 44:
            return ShowLiveValue(CheckBox1, Label20, value);
        case 45:
            return ShowLiveValue(CheckBox3, Label21, value);
        case 38:
        case 39:
        case 40:
        case 41:
        case 42:
        case 43: {
            platform::Label* const setpoints[] = {Label5, Label6, Label7, Label8, Label9, Label10};
            setpoints[index - 38]->setCaption(value);
            return;
        }
        case 56:
            Label60->setCaption(plugin::padFraction(value, DisplayDigits));
            return;
        case 57:
            Label64->setCaption(plugin::padFraction(value, DisplayDigits));
            return;
        case 58:
            Label76->setCaption(plugin::padFraction(value, DisplayDigits));
            return;
        case 134:
            Label80->setCaption(plugin::padFraction(value, DisplayDigits));
            return;
        case 135:
            Label72->setCaption(plugin::padFraction(value, DisplayDigits));
            return;
        case 59:
            Label63->setCaption(value);
            return;
        case 60:
            Label67->setCaption(value);
            return;
        case 61:
            Label79->setCaption(value);
            return;
        case 136:
            Label83->setCaption(value);
            return;
        case 137:
            Label75->setCaption(value);
            return;
        case 66:
            Label93->setCaption(value);
            return;
        case 67:
            Label102->setCaption(value);
            return;
        case 68:
            Label94->setCaption(value);
            return;
        case 69:
            Label103->setCaption(value);
            return;
        case 180:
            // With Brightness bound, a move made here writes nothing (a reply never writes). A
            // position the bar does not have leaves it where it is.
            if (const auto v = numberOf(value, TrackBar1->Max()); v && *v >= TrackBar1->Min())
                TrackBar1->setPosition(*v);
            return;
        case 183:
            if (const auto v = numberOf(value)) {
                platform::Label* const buttons[] = {Label273, Label278, Label276, Label279,
                                                    Label281, Label282, Label284};
                for (int b = 0; b < 7; ++b) buttons[b]->setEnabled(bit(*v, b));
            }
            return;
        case 184:
            // The rear digital inputs, polled with every cycle: a label is enabled while its
            // input is active.
            if (const auto v = numberOf(value)) {
                platform::Label* const inputs[] = {Label89, Label90, Label91, Label92, Label98, Label99};
                for (int b = 0; b < 6; ++b) inputs[b]->setEnabled(bit(*v, b));
            }
            return;
        case 192:
            if (const auto v = numberOf(value)) {
                SingleTable = bit(*v, 0);
                // The version arrives before the option flags in the read-all: the table and
                // log controls follow the flag as soon as it is known.
                ApplyTableOption();
            }
            return;
        case 195:
            if (const auto v = numberOf(value)) {
                platform::Image* const lamps[] = {Image6, Image5, Image4, Image3, Image2, Image1};
                for (int b = 0; b < 6; ++b) lamps[b]->setVisible(bit(*v, b));
            }
            return;
        case 202:
            return ShowSource(ComboBox2, value);
        case 206:
            return ShowSource(ComboBox9, value);
        case 207:
            return ShowSource(ComboBox10, value);
        case 211:
        case 212:
        case 213:
        case 214:
        case 215:
        case 216: {
            // Before version 2.03 every setpoint counts as active; from it on a value that is no
            // source code leaves the setpoint as it was.
            if (VersionNumber <= 202) {
                SetpointActive[index - 211] = true;
            } else if (const auto v = numberOf(value)) {
                SetpointActive[index - 211] = *v != 0;
            }
            return;
        }
        case 245:
        case 246:
        case 247:
        case 248:
        case 250:
            return ShowMeterClock(index, value);
        case 251:
            return ShowMeterClock(index, value);
        case 737:
        case 738:
        case 739: {
            const auto v = numberOf(value);
            if (!v) return;
            // The boxes' click handlers write nothing while the boxes are set from the meter.
            const bool was = Updating;
            Updating = true;
            if (index == 737) ShowAccess705(*v);
            if (index == 738) ShowAccess706(*v);
            if (index == 739) ShowAccess707(*v);
            Updating = was;
            return;
        }
        case 743:
            Label248->setCaption(value);
            return;
        case 744:
            Label354->setCaption(value);
            return;
        case 745:
            Label457->setCaption(value);
            return;
        case 746:
            Label560->setCaption(value);
            return;
        case 747:
            Label250->setCaption(value);
            return;
        case 748:
            Label355->setCaption(value);
            return;
        case 749:
            Label458->setCaption(value);
            return;
        case 750:
            Label561->setCaption(value);
            return;
        case 751:
            AttachEditHandlers();
            return;
        case 759:
            // The log's end line comes with a line end of its own.
            Memo2->addLine(plugin::memoLine(value));
            return;
        default:
            break;
    }
    if (index >= 161 && index <= 171) return ShowCodeRegister(index - 32, value);
    if (index >= 289 && index <= 544) return ShowTablePoint(index, value);
}

void TChild::ShowLiveValue(platform::CheckBox* box, platform::Label* label, const QString& value) {
    label->setCaption(box->Checked() ? value : QStringLiteral("-----"));
}

void TChild::ShowCodeRegister(int reg, const QString& value) {
    // A value that is no code of three digits at most leaves the cache and the labels as they
    // were.
    const auto number = numberOf(value, 999);
    if (!number) return;
    const QString text = plugin::PadZeros(QString::number(*number));
    CodeTexts[reg - 129] = text;
    platform::Label* const labels[] = {Label17, Label1,  Label2,  Label3,  Label4, Label11,
                                       Label12, Label13, Label14, Label15, Label16};
    labels[reg - 129]->setCaption(text);
    if (reg == 130) {
        // The annunciator mode is the first digit.
        const int mode = text.isEmpty() ? -1 : text[0].digitValue();
        ComboBox79->setItemIndex(mode >= 0 && mode < ComboBox79->ItemCount() ? mode : -1);
    }
}

// A source combo follows the meter only from version 2.03 on; before it, it stays off.
void TChild::ShowSource(platform::ComboBox* combo, const QString& value) {
    if (VersionNumber <= 202) {
        combo->setEnabled(false);
        combo->setItemIndex(0);
        return;
    }
    combo->setEnabled(true);
    const auto code = numberOf(value);
    if (!code) return;
    const int item = SourceItemOfCode(*code);
    if (item >= 0)
        combo->setItemIndex(item);
    else
        combo->setText(QStringLiteral("Register: ") + QString::number(*code));
}

void TChild::ShowAccess705(int bits) {
    CheckBox130->setChecked(bit(bits, 2));
    CheckBox119->setChecked(bit(bits, 3));
    platform::CheckBox* const codes[] = {CheckBox120, CheckBox121, CheckBox122, CheckBox123, CheckBox124,
                                         CheckBox125, CheckBox126, CheckBox127, CheckBox128, CheckBox129};
    for (int i = 0; i < 10; ++i) codes[i]->setChecked(bit(bits, 4 + i));
}

void TChild::ShowAccess706(int bits) {
    CheckBox118->setChecked(bit(bits, 0));
    platform::CheckBox* const value[] = {CheckBox106, CheckBox107, CheckBox108,
                                         CheckBox109, CheckBox110, CheckBox111};
    platform::CheckBox* const control[] = {CheckBox100, CheckBox101, CheckBox102,
                                           CheckBox103, CheckBox104, CheckBox105};
    for (int n = 0; n < 6; ++n) {
        value[n]->setChecked(bit(bits, 1 + n) && SetpointActive[n]);
        control[n]->setChecked(bit(bits, 7 + n));
    }
}

void TChild::ShowAccess707(int bits) {
    CheckBox112->setChecked(bit(bits, 0));
    CheckBox114->setChecked(bit(bits, 1));
    CheckBox116->setChecked(bit(bits, 2));
    CheckBox113->setChecked(bit(bits, 8));
    CheckBox115->setChecked(bit(bits, 9));
    CheckBox117->setChecked(bit(bits, 10));
}

void TChild::ShowTablePoint(int index, const QString& value) {
    platform::StringGrid* const grids[] = {StringGrid3, StringGrid4, StringGrid5, StringGrid6};
    const int offset = index - 289;
    const int table = offset / 64;
    const int column = (offset % 64) / 32 + 1;
    const int row = offset % 32;
    grids[table]->setCell(column, row, value);
}

}  // namespace generic
