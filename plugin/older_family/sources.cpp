// The older family's sources: the source selector combos (display, peak/valley, analog
// outputs, totalisers, setpoint sources and destinations), the setpoint source grid of the
// "Digital Inputs" page, the digital-input items of the setpoint source lists, the display
// format and trailing character of each source, and the writes of a setpoint's source.
//
// Source lists, by position: "OFF", "Display", "Result", "Channel 1".."Channel 4",
// "Totalisator 1", "Totalisator 2", "Peak", "Valley", "Tare", "PID 1", "PID 2", then in the
// setpoint source lists the pins "Lock Pin", "Hold Pin", "Capture Pin", the digital inputs
// 1-3 (only while they are usable), and last "Register: ". Birch's lists hold "Display 2"
// and "Display 3" at positions 2 and 3, every later position 2 higher.
#include <QStringList>
#include <QTimer>
#include <array>

#include "platform/convert.h"
#include "platform/dialogs.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using platform::CheckBox;
using platform::ComboBox;

namespace {

// The source code of each position of the source list without its "OFF" item (Alder's
// positions - 1), and the live-value register that counts as the same source.
struct Source {
    int code;
    int liveRegister;  // 0: none
};
constexpr std::array<Source, 13> Sources = {{{255, 2},
                                             {254, 3},
                                             {253, 4},
                                             {252, 5},
                                             {251, 39},
                                             {250, 40},
                                             {249, 16},
                                             {248, 17},
                                             {247, 12},
                                             {246, 13},
                                             {245, 14},
                                             {50, 0},
                                             {51, 0}}};

// Birch's Display 2 and Display 3.
constexpr int Display2Code = 171;
constexpr int Display3Code = 172;

// The number of items of a setpoint source list without the digital inputs.
int shortListSize(bool birch) {
    return birch ? 20 : 18;
}

// The six setpoint source combos and their grid columns' boxes, row by row.
std::array<ComboBox*, 6> setpointSources(TChild& c) {
    return {c.ComboBox31, c.ComboBox33, c.ComboBox34, c.ComboBox35, c.ComboBox36, c.ComboBox37};
}

// The "Setpoint Source" grid of the "Digital Inputs" page: rows "Lock Pin", "Hold Pin",
// "Capture Pin", "Digital Input 1".."3"; the box of setpoint n is the n-th of its row.
std::array<std::array<CheckBox*, 6>, 6> sourceGrid(TChild& c) {
    return {{
        {c.CheckBox171, c.CheckBox172, c.CheckBox173, c.CheckBox174, c.CheckBox175, c.CheckBox176},
        {c.CheckBox177, c.CheckBox178, c.CheckBox179, c.CheckBox180, c.CheckBox181, c.CheckBox182},
        {c.CheckBox183, c.CheckBox184, c.CheckBox185, c.CheckBox186, c.CheckBox187, c.CheckBox188},
        {c.CheckBox189, c.CheckBox190, c.CheckBox191, c.CheckBox192, c.CheckBox193, c.CheckBox194},
        {c.CheckBox195, c.CheckBox196, c.CheckBox197, c.CheckBox198, c.CheckBox199, c.CheckBox200},
        {c.CheckBox201, c.CheckBox202, c.CheckBox203, c.CheckBox204, c.CheckBox205, c.CheckBox206},
    }};
}

// Sets a flag and restores it on leaving.
class FlagScope {
  public:
    FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = was_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool was_;
};

}  // namespace

// ---- Source codes -------------------------------------------------------------------------

int TChild::SourceCodeToIndex(const QString& code) const {
    const auto n = plugin::registerWord(code);
    if (!n) return 100;
    for (int i = 0; i < int(Sources.size()); ++i)
        if (Sources[i].code == *n || (Sources[i].liveRegister != 0 && Sources[i].liveRegister == *n))
            return i;
    return 100;
}

bool TChild::DigitalInputItemsShown() const {
    return ComboBox31 && ComboBox31->ItemCount() > shortListSize(Birch);
}

// ---- Source selector case ----------------------------------------------------------------

void TChild::ShowSource(int index, const QString& value) {
    ComboBox* combo = nullptr;
    switch (index) {
        case 202:
            combo = ComboBox2;
            break;
        case 203:
            combo = ComboBox55;
            break;
        case 204:
            combo = ComboBox56;
            break;
        case 205:
            combo = ComboBox86;
            break;
        case 206:
            combo = ComboBox9;
            break;
        case 207:
            combo = ComboBox10;
            break;
        case 208:
            combo = ComboBox87;
            break;
        case 209:
            combo = ComboBox88;
            break;
        case 211:
            combo = ComboBox31;
            break;
        case 212:
            combo = ComboBox33;
            break;
        case 213:
            combo = ComboBox34;
            break;
        case 214:
            combo = ComboBox35;
            break;
        case 215:
            combo = ComboBox36;
            break;
        case 216:
            combo = ComboBox37;
            break;
        case 217:
            combo = ComboBox61;
            break;
        case 218:
            combo = ComboBox62;
            break;
        case 219:
            combo = ComboBox63;
            break;
        case 220:
            combo = ComboBox64;
            break;
        case 221:
            combo = ComboBox65;
            break;
        case 222:
            combo = ComboBox66;
            break;
        default:
            return;
    }
    if (!combo) return;
    // A value that is no source code (nor a register number) leaves the combo, the source
    // grid and the setpoint's state as they were.
    const auto code = plugin::registerWord(value);
    if (!code) return;
    const QString text = QString::number(*code);

    const int shift = Birch ? 2 : 0;
    // The pin digit of a setpoint's flag text; '0' for the other sources.
    int pin = 0;
    if (index >= 211 && index <= 216) {
        const int n = index - 210;
        SetpointActive[n - 1] = *code != 0;
        const QString flags = plugin::PadZeros(CodeText(141 + n));
        pin = flags.at(1).isDigit() ? flags.at(1).digitValue() : 0;
    }
    int position = -1;
    bool shown = true;  // the position is an item of the list as it stands
    if (pin > 7) {
        position = 0;
    } else if (pin >= 2) {
        // A pin whatever the value: 7 "Lock Pin", 6 "Hold Pin", 2 "Capture Pin", 3-5 the
        // digital inputs (items the list holds only while they are usable).
        const int row = pin == 7 ? 0 : pin == 6 ? 1 : pin == 2 ? 2 : pin;
        position = FirstPinPosition() + row;
        shown = row < 3 || DigitalInputItemsShown();
    } else if (*code == 0) {
        position = 0;
    } else if (Birch && (*code == Display2Code || *code == Display3Code)) {
        position = *code == Display2Code ? 2 : 3;
    } else {
        const int i = SourceCodeToIndex(text);
        if (i != 100) position = i + 1 >= 2 ? i + 1 + shift : i + 1;
    }
    if (position >= 0 && shown) {
        combo->setItemIndex(position < combo->ItemCount() ? position : -1);
    } else if (position >= 0) {
        // A digital input while the list lacks those items: no item of the list stands for it.
        combo->setItemIndex(-1);
    } else {
        // A register read directly.
        combo->setItemIndex(-1);
        combo->setText(QStringLiteral("Register: ") + text);
    }
    ShowActivationSource(index, position >= 0 ? position : combo->ItemIndex());
}

// ---- Setpoint source grid ----------------------------------------------------------------

void TChild::ShowActivationSource(int index, int position) {
    if (index < 211 || index > 216) return;
    if (Updating) return;
    FlagScope updating(Updating);
    const int n = index - 210;
    const auto grid = sourceGrid(*this);
    for (int row = 0; row < 6; ++row) grid[row][n - 1]->setChecked(position == FirstPinPosition() + row);
}

// ---- Digital inputs ------------------------------------------------------------------------

void TChild::UpdateDigitalInputs() {
    const bool usable = ComboBox11->ItemIndex() == 0 && ComboBox21->ItemIndex() == 0 &&
                        ComboBox15->ItemIndex() == 0 && ComboBox19->ItemIndex() == 0;
    CheckBox136->setEnabled(usable);
    CheckBox137->setEnabled(usable);
    const auto grid = sourceGrid(*this);
    for (int row = 3; row < 6; ++row)
        for (CheckBox* box : grid[row]) box->setEnabled(usable);
    const int first = FirstPinPosition() + 3;  // the first digital-input position
    const int shortSize = shortListSize(Birch);
    const auto combos = setpointSources(*this);
    if (usable) {
        if (ComboBox31->ItemCount() > shortSize) return;
        for (ComboBox* combo : combos) {
            QStringList items = combo->Items();
            const int at = std::min<int>(first, items.size());
            items.insert(at, QStringLiteral("Digital3"));
            items.insert(at, QStringLiteral("Digital2"));
            items.insert(at, QStringLiteral("Digital1"));
            // The selected item stays selected ("Register: " moves down with the list).
            const int item = combo->ItemIndex();
            combo->setItems(items);
            if (item >= at) combo->setItemIndex(item + 3);
        }
        return;
    }
    if (ComboBox31->ItemCount() < shortSize + 2) return;
    if (!Birch && !ShowingUpload()) {
        // The warning is shown once per removal, and never from inside a reply being shown:
        // there it waits until the received lines have been shown. A meter whose upload
        // shows an input module has had its digital inputs off all along: nothing is
        // disabled by it, and no box stops the upload.
        const auto warn = [] {
            platform::messageBox(platform::MsgKind::Warning,
                                 QStringLiteral("Digital Inputs from Input modules will\r\n be disabled"),
                                 platform::Buttons::OK);
        };
        if (ShowingReply())
            QTimer::singleShot(0, widget(), warn);
        else
            warn();
    }
    for (int k = 0; k < 6; ++k) {
        ComboBox* combo = combos[k];
        if (combo->ItemIndex() >= first) {
            combo->setItemIndex(0);
            ShowActivationSource(211 + k, 0);
        }
        QStringList items = combo->Items();
        for (int i = first + 2; i >= first; --i)
            if (i < items.size()) items.removeAt(i);
        combo->setItems(items);
    }
    // Unchecking the digital-input rows only shows what the lists now hold: the boxes'
    // handlers write nothing meanwhile.
    FlagScope updating(Updating);
    for (int row = 3; row < 6; ++row)
        for (CheckBox* box : grid[row]) box->setChecked(false);
}

// ---- Writing a setpoint's source ---------------------------------------------------------

void TChild::SendSetpointSource(const QString& flagText, const QString& source) {
    if (!ActiveComboBox) return;
    const int t = ActiveComboBox->Tag();
    if (t < 179 || t > 184) return;
    QString flags = plugin::PadZeros(flagText);
    // A digital input cannot be the pin while the digital inputs are unusable: the pin digit
    // becomes "0"; the other digits (direction, inhibit, latch) stay as they are.
    const QChar pin = flags.at(1);
    if (!CheckBox189->Enabled() && (pin == u'3' || pin == u'4' || pin == u'5')) flags[1] = QLatin1Char('0');
    if (source.trimmed() == QLatin1String("0")) {
        const std::array<CheckBox*, 6> matrix = {CheckBox106, CheckBox107, CheckBox108,
                                                 CheckBox109, CheckBox110, CheckBox111};
        matrix[t - 179]->setChecked(false);
    }
    SendCommand(QStringLiteral("SW%1,%2").arg(t).arg(source));
    SendCommand(QStringLiteral("SW%1,%2").arg(t - 37).arg(flags));
    SendCommand(QStringLiteral("SR%1").arg(t - 37));
    SendCommand(QStringLiteral("SR%1").arg(t));
    SendCommand(QStringLiteral("SR%1").arg(t - 108));
    SendCommand(QStringLiteral("SR%1").arg(t - 102));
    RereadScaled();
}

void TChild::RereadScaled() {
    QStringList reads = {"SR27", "SR28", "SR29", "SR104", "SR105"};
    for (int r = 6; r <= 11; ++r) reads << QStringLiteral("SR%1").arg(r);
    for (int r = 65; r <= 70; ++r) reads << QStringLiteral("SR%1").arg(r);
    for (int r = 115; r <= 120; ++r) reads << QStringLiteral("SR%1").arg(r);
    for (int r = 30; r <= 37; ++r) reads << QStringLiteral("SR%1").arg(r);
    for (const QString& r : reads) SendCommand(r);
}

// ---- Display format and trailing character ------------------------------------------------

void TChild::ShowDisplayFormat(int index, const QString& value) {
    struct Pair {
        ComboBox* format;
        ComboBox* rounding;
    };
    Pair p{};
    switch (index) {
        case 231:
            p = {ComboBox5, ComboBox8};
            break;
        case 232:
            p = {ComboBox12, ComboBox13};
            break;
        case 233:
            p = {ComboBox22, ComboBox23};
            break;
        case 234:
            p = {ComboBox16, ComboBox17};
            break;
        case 235:
            p = {ComboBox20, ComboBox25};
            break;
        case 236:
            p = {ComboBox4, ComboBox3};
            break;
        case 237:
            p = {ComboBox7, ComboBox6};
            break;
        case 257:
            p = {ComboBox28, ComboBox29};
            break;
        default:
            return;
    }
    // A text of fewer than three digits counts as padded with leading zeros ("6" is "006"):
    // the first digit is the rounding, the rest the format code. A value that is no word of
    // the register leaves both combos as they were.
    const auto number = plugin::registerWord(value);
    if (!number) return;
    QString text = plugin::PadZeros(QString::number(*number));
    const QChar first = text.at(0);
    p.rounding->setItemIndex(
        first.isDigit() && first.digitValue() < p.rounding->ItemCount() ? first.digitValue() : -1);
    text[0] = QLatin1Char('0');
    const auto code = platform::tryStrToInt(text);
    int item = -1;
    if (code) {
        static const std::array<std::pair<int, int>, 12> formats = {{{0, 0},
                                                                     {6, 1},
                                                                     {5, 2},
                                                                     {4, 3},
                                                                     {3, 4},
                                                                     {2, 5},
                                                                     {7, 6},
                                                                     {25, 7},
                                                                     {35, 8},
                                                                     {11, 9},
                                                                     {31, 10},
                                                                     {70, 11}}};
        for (const auto& [c, i] : formats)
            if (c == *code) item = i;
    }
    p.format->setItemIndex(item < p.format->ItemCount() ? item : -1);
}

void TChild::ShowTrailingCharacter(int index, const QString& value) {
    platform::Edit* edit = nullptr;
    switch (index) {
        case 238:
            edit = Edit3;
            break;
        case 239:
            edit = Edit11;
            break;
        case 240:
            edit = Edit21;
            break;
        case 241:
            edit = Edit4;
            break;
        case 242:
            edit = Edit5;
            break;
        case 243:
            edit = Edit1;
            break;
        case 244:
            edit = Edit2;
            break;
        case 258:
            edit = Edit6;
            break;
        default:
            return;
    }
    // The meter keeps the character's code in one byte; 0, or a cleared register, is no
    // character (an empty edit). Any other value that is no character code leaves the edit as
    // it was.
    const auto code = value.isEmpty() ? std::optional<int>(0) : plugin::trailingCharacterCode(value);
    if (!code) return;
    const int c = *code;
    edit->setText(c == 0 ? QString() : QString(QChar(c)));
}

}  // namespace older_family
