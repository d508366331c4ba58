// The bargraph of the series M meters. Registers: 99 the bar minimum (the "Reference" on the
// logarithmic scales), 100 the bar maximum, 101 the band colour word (two bits per band),
// 139 the bar mode (digit 2 the display mode, digit 3 the scale), 171 the bargraph source and
// 220 the nominal (centre-zero) point as a bar number.
//
// A reply never writes: the cases keep their scratch in locals and set Updating around the
// radio groups they move, so the display handler they raise sends nothing.
#include "plugin/pages/bargraph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/convert.h"
#include "platform/dialogs.h"
#include "plugin/core/child.h"
#include "plugin/core/number_text.h"
#include "plugin/core/register_value.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin/pages/input_pages.h"

namespace plugin {

namespace {

using platform::Component;

// The bargraph of the base-model line (Maple) differs from the series-variant line's
// (MapleA-MapleC); this tells them apart.
bool onBaseModelLine(const TChild& c) {
    return c.profile().codeLine == CodeLineKind::BaseModel;
}

// The item of the bargraph source (0: "OFF").
int barSource(const TChild& c) {
    return c.ComboBox92->ItemIndex();
}

// Whether the bargraph source's values end with a trailing character (sources 1-8 have one;
// an empty or unreadable cell gives none).
bool barTrailing(const TChild& c) {
    const int source = barSource(c);
    if (source < 1 || source > 8) return false;
    const auto code = platform::tryStrToInt(c.imageCell(TChild::TrailingRegister(source) + 32));
    return code && (*code & 0xFF) != 0;
}

// A value text read as a 32-bit float; letters removed first when told.
std::optional<float> barNumber(const QString& text, bool stripLetters) {
    const auto v = platform::tryStrToFloat(seriesMDigitsOnly(text.trimmed(), false, stripLetters));
    if (!v) return std::nullopt;
    return float(*v);
}

// The cached text of register 139, three digits at least.
QString modeText(const TChild& c) {
    QString text = c.CodeTexts[10];
    while (text.size() < 3) text.prepend(QLatin1Char('0'));
    return text;
}

const QColor Black(0, 0, 0), Lime(0, 255, 0), Red(255, 0, 0), Orange(255, 128, 64);

// Paints a colour panel with the colour of a two-bit code.
void ShowSegmentColor(platform::Control* panel, int code) {
    switch (code) {
        case 0:
            panel->setColor(Black);
            return;
        case 1:
            panel->setColor(Lime);
            return;
        case 3:
            panel->setColor(Orange);
            return;
        default:
            panel->setColor(Red);
            return;
    }
}

// The live registers by the item of the bargraph source list they belong to.
int liveSourceItem(int reg) {
    switch (reg) {
        case 2:
            return 1;  // "Primary Display"
        case 3:
            return 2;  // "Result"
        case 4:
            return 3;
        case 5:
            return 4;
        case 39:
            return 5;
        case 40:
            return 6;  // "Channel 1" .. "Channel 4"
        case 16:
            return 7;
        case 17:
            return 8;  // "Totalisator 1", "Totalisator 2"
        case 12:
            return 9;  // "Peak"
        case 13:
            return 10;  // "Valley"
        default:
            return -1;
    }
}

// Whether the "Current Value" box of a live value's index is checked.
bool liveBoxChecked(const TChild& c, int index) {
    switch (index) {
        case 34:
            return c.CheckBox7->Checked();
        case 35:
            return c.CheckBox8->Checked();
        case 36:
            return c.CheckBox9->Checked();
        case 37:
            return c.CheckBox10->Checked();
        case 71:
            return c.CheckBox12->Checked();
        case 72:
            return c.CheckBox13->Checked();
        case 48:
            return c.CheckBox14->Checked();
        case 49:
            return c.CheckBox15->Checked();
        case 44:
            return c.CheckBox207->Checked();
        case 45:
            return c.CheckBox208->Checked();
        default:
            return false;
    }
}

// The setpoints' source combos (registers 179-184) and value labels (registers 6-11).
platform::ComboBox* setpointSource(const TChild& c, int n) {
    platform::ComboBox* const combos[] = {c.ComboBox31, c.ComboBox33, c.ComboBox34,
                                          c.ComboBox35, c.ComboBox36, c.ComboBox37};
    return combos[n];
}
platform::Label* setpointValue(const TChild& c, int n) {
    platform::Label* const labels[] = {c.Label48, c.Label172, c.Label173, c.Label174, c.Label175, c.Label176};
    return labels[n];
}

// Whether setpoint n follows the bargraph's source: the two lists share their first items
// ("OFF" .. "PID 2") but not the last ones ("Register: " against "Lock Pin" and the pins), so
// the selected items are compared by their texts, not by position alone.
bool onBarSource(const TChild& c, int n) {
    const platform::ComboBox* bar = c.ComboBox92;
    const platform::ComboBox* sp = setpointSource(c, n);
    const int i = bar->ItemIndex(), j = sp->ItemIndex();
    if (i < 0 || j < 0 || i != j) return false;
    const QStringList barItems = bar->Items(), spItems = sp->Items();
    return i < barItems.size() && j < spItems.size() && barItems[i] == spItems[j];
}

// "Bar Nominal" as a value: the bar number of register 220 on the bar's range. No result
// without segments.
void showNominal(TChild& c) {
    if (c.BarCount == 0) return;
    const double v = double(c.BarMin) + double(c.BarMax - c.BarMin) * double(c.BarNominal) / c.BarCount;
    c.Bar.Label719->setCaption(platform::floatToStr(v));
}

// ---- Reply dispatcher cases ----

// A range end as the progress bar's whole number: an end beyond what the bar can hold (a
// meter's odd value such as 2.0e24) stands at the bar's limit, one that is not a number at 0.
int barEnd(double v) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

void showRangeEnd(TChild& c, bool top, const QString& value) {
    if (top) {
        c.Bar.Label482->setCaption(value);
        c.Bar.Label718->setCaption(value);
        c.Bar.ProgressBar1->setMax(barEnd(c.BarMax));
    } else {
        c.Bar.Label485->setCaption(value);
        c.Bar.Label717->setCaption(value);
        c.Bar.ProgressBar1->setMin(barEnd(c.BarMin));
    }
    DrawBargraphBands(c);
    // Maple reads the nominal point again, shown from the new range. The read is the case's
    // own; offline it is answered at once and waits in the queue until this case is done.
    if (onBaseModelLine(c)) c.dispatcher().sendFromCase(QStringLiteral("SR220"));
}

void showColours(TChild& c, const QString& value) {
    const auto w = registerWord(value);
    if (!w) return;  // no register word: the panels keep their colours
    for (int k = 0; k < 7; ++k) ShowSegmentColor(c.Bar.Bands[size_t(k)], (*w >> (2 * k)) & 3);
}

void showMode(TChild& c) {
    const QString text = modeText(c);
    const QChar mode = text[1];
    int shows = 0, ticks = 1;  // "Signal", "Setpoints"
    if (mode == QLatin1Char('4')) {
        shows = 1;
    } else if (mode == QLatin1Char('1')) {
        ticks = 2;
    } else if (mode == QLatin1Char('7')) {
        ticks = 0;
    }
    {
        // The radio groups raise their click handler when moved: it must write nothing.
        const bool saved = c.Updating;
        c.Updating = true;
        c.Bar.RadioGroup12->setItemIndex(shows);
        c.Bar.RadioGroup11->setItemIndex(ticks);
        c.Updating = saved;
    }
    const int d = text[2].isDigit() ? text[2].digitValue() : 2;
    if (d <= 1) {
        c.Bar.Label715->Show();
        c.Bar.Label718->Show();
        c.Bar.Label714->setCaption(QStringLiteral("Min"));
        c.Bar.ComboBox95->setItemIndex(d);
    } else if (d == 2) {
        c.Bar.ComboBox95->setItemIndex(-1);
    } else {
        c.Bar.Label715->Hide();
        c.Bar.Label718->Hide();
        c.Bar.Label714->setCaption(QStringLiteral("Reference"));
        c.Bar.ComboBox95->setItemIndex(d - 1);
    }
    DrawBargraphBands(c);
}

// ---- Handlers ----

void BargraphScaling(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<platform::ComboBox*>(sender);
    if (!combo) return;
    const int i = combo->ItemIndex();
    if (i < 0) return;  // no scale chosen: nothing to write
    QString text = modeText(c);
    text[2] = QChar('0' + (i <= 1 ? i : i + 1));
    c.WriteRegister(QString::number(combo->Tag()), text);
}

void BargraphDisplay(TChild& c, Component*) {
    if (c.Updating) return;
    c.Updating = true;
    QString text = modeText(c);
    QChar digit = QLatin1Char('0');
    if (c.Bar.RadioGroup12->ItemIndex() == 1) {
        digit = QLatin1Char('4');
    } else {
        switch (c.Bar.RadioGroup11->ItemIndex()) {
            case 0:
                digit = QLatin1Char('7');
                break;
            case 2:
                digit = QLatin1Char('1');
                break;
            default:
                digit = QLatin1Char('0');
                break;
        }
    }
    text[1] = digit;
    c.WriteRegister(QString::number(c.Bar.RadioGroup11->Tag()), text);
    c.Updating = false;
}

void ChangeSegmentColor(TChild& c, Component* sender) {
    auto* panel = dynamic_cast<platform::Control*>(sender);
    if (!panel) return;
    const QString cell = c.imageCell(133);
    const auto word = platform::tryStrToInt(cell.trimmed());
    if (!word) {
        platform::messageBox(platform::MsgKind::Error,
                             QStringLiteral("'%1' is not a valid integer value").arg(cell),
                             platform::Buttons::OK);
        return;
    }
    const int t = std::clamp(panel->Tag(), 0, 6);
    const int p = 1 << (2 * t);
    int w = *word & (0xFFFF - 3 * p);
    const QColor colour = panel->Color();
    if (colour == Red)
        w |= p;  // lime next
    else if (colour == Lime)
        w |= 3 * p;  // orange next
    else if (colour == Orange)
        ;  // black next
    else
        w |= 2 * p;  // red next
    c.WriteRegister(QStringLiteral("101"), QString::number(w));
}

// The exit of the editor over "Bar Nominal": the typed value, clamped to the bar, written
// as the nearest bar number. The number is repaired as every editor's is, but keeps the
// decimals typed: the register holds a bar number, not the value shown, so the decimals the
// label happens to show do not limit the point typed ("5.3" on a bar of 0 to 10 is bar 53,
// not bar 50). Without segments or with a range of no width there is no bar number, and
// nothing is written.
void ConstrainCentreZero(TChild& c, Component*) {
    platform::Label* edited = c.EditedLabel;
    QString text = c.Edit7->Text();
    if (c.Edit7->Tag() != 0 && text.endsWith(QChar(c.Edit7->Tag() & 0xFF))) text.chop(1);
    const std::optional<QString> repaired = repairNumber(text);
    c.NumberValid = repaired.has_value();
    if (repaired && c.BarCount != 0 && c.BarMax != c.BarMin) {
        if (const auto typed = platform::tryStrToFloat(*repaired)) {
            float v = float(*typed);
            const float low = std::min(c.BarMin, c.BarMax), high = std::max(c.BarMin, c.BarMax);
            v = std::clamp(v, low, high);
            const double b = double(v - c.BarMin) * c.BarCount / double(c.BarMax - c.BarMin);
            const QString bar = QString::number(qint64(std::floor(b + 0.5)));
            c.Edit7->setText(bar);
            if (edited) c.WriteRegister(QString::number(edited->Tag()), bar);
        }
    }
    c.Edit7->Hide();
    if (edited) edited->Show();
}

}  // namespace

QString seriesMDigitsOnly(const QString& text, bool stripNonDigits, bool stripLetters) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (stripNonDigits && !(ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))) continue;
        if (stripLetters && ((ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) ||
                             (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))))
            continue;
        out += ch;
    }
    return out;
}

bool InBargraphRange(const TChild& c, const platform::Label* label) {
    const auto x = barNumber(label->Caption(), barTrailing(c));
    if (!x) return false;
    float top = c.BarMax;
    const int item = c.Bar.ComboBox95->ItemIndex();
    if (item >= 2 && item <= 6 && c.BarCount > 0) {
        const int perDecade[] = {10, 20, 25, 33, 50};
        top = c.BarMin * float(std::pow(10.0, c.BarCount / perDecade[item - 2]));
    }
    return c.BarMin <= *x && *x <= top;
}

void DrawBargraphBands(TChild& c) {
    const bool letters = barTrailing(c);
    std::vector<std::pair<float, QString>> values;
    for (int n = 0; n < 6; ++n) {
        if (!onBarSource(c, n)) continue;
        platform::Label* label = setpointValue(c, n);
        if (!InBargraphRange(c, label)) continue;
        const QString text = seriesMDigitsOnly(label->Caption().trimmed(), false, letters);
        values.emplace_back(barNumber(text, false).value_or(0.0f), text);
    }
    // Ascending by value; equal values keep their order.
    std::stable_sort(values.begin(), values.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    c.BandCount = 1 + int(values.size());

    auto& bands = c.Bar.Bands;
    const int h = 105 / c.BandCount;
    bands[0]->setHeight(h);
    for (int k = 1; k < 7; ++k) {
        bands[size_t(k)]->setHeight(h);
        bands[size_t(k)]->setLeft(bands[0]->Left());
        const bool shown = c.BandCount > k;
        bands[size_t(k)]->setVisible(shown);
        c.Bar.Boundaries[size_t(k - 1)]->setVisible(shown);
    }
    bands[0]->setTop(bands[6]->Top() + h * (c.BandCount - 1));
    for (int k = 1; k < c.BandCount; ++k) {
        platform::Control* below = bands[size_t(k - 1)];
        bands[size_t(k)]->setTop(below->Top() - below->Height());
        platform::Label* boundary = c.Bar.Boundaries[size_t(k - 1)];
        boundary->setTop(below->Top() - 8);
        boundary->setCaption(values[size_t(k - 1)].second);
    }
}

void ShowBargraphValue(TChild& c, int index, const QString& value) {
    const int item = liveSourceItem(index - 32);
    if (item < 0 || item != barSource(c)) return;
    const bool trailing = barTrailing(c);
    // Maple: "." and ":" removed and the trailing character dropped; the series-variant line:
    // the digits and the sign.
    QString digits = c.DigitsOnly(value, true, trailing);
    if (!onBaseModelLine(c)) {
        // The series-variant line keeps the digits alone, but a value below zero stays below
        // zero: "-12.5" is drawn at -125, never at 125.
        digits = seriesMDigitsOnly(seriesMDigitsOnly(value, true, false), false, trailing);
        if (value.trimmed().startsWith(QLatin1Char('-')) && !digits.isEmpty())
            digits.prepend(QLatin1Char('-'));
    }
    const auto position = platform::tryStrToInt(digits);
    if (!position) return;  // no digits: the bar stays where it is
    c.Bar.ProgressBar1->setPosition(*position);
}

void installBargraphCases(TChild&, ReplyDispatcher& d) {
    d.setCase(131, [](TChild& c, const QString& v) { showRangeEnd(c, false, v); });
    d.setCase(132, [](TChild& c, const QString& v) { showRangeEnd(c, true, v); });
    d.setCase(133, [](TChild& c, const QString& v) { showColours(c, v); });
    d.setCase(171, [](TChild& c, const QString&) { showMode(c); });
    d.setCase(252, [](TChild& c, const QString&) {
        showNominal(c);
        DrawBargraphBands(c);
    });
    for (int index : {131, 132, 133, 171, 252}) d.setGuard(index, Guard::Unguarded);

    // The live values also move the bar when they are its source.
    for (int index : {34, 35, 36, 37, 44, 45, 48, 49, 71, 72}) {
        ReplyDispatcher::Body shown = d.caseOf(index);
        if (!shown) continue;
        d.setCase(index, [shown, index](TChild& c, const QString& value) {
            shown(c, value);
            if (liveBoxChecked(c, index)) ShowBargraphValue(c, index, value);
        });
    }
    // The bands follow the bargraph source (the setpoints on it change).
    if (ReplyDispatcher::Body source = d.caseOf(203)) {
        d.setCase(203, [source](TChild& c, const QString& value) {
            source(c, value);
            if (onBaseModelLine(c)) DrawBargraphBands(c);
        });
    }
}

void installBargraphHandlers(TChild& child) {
    TChild* c = &child;
    auto handler = [c](void (*fn)(TChild&, Component*)) {
        return platform::NotifyEvent([c, fn](Component* sender) { fn(*c, sender); });
    };
    // Moved by a reply, the scale combo and the radio groups write nothing.
    child.registerEditHandler(QStringLiteral("BargraphScaling"), inputs::userHandler(child, BargraphScaling));
    child.registerEditHandler(QStringLiteral("BargraphDisplay"), inputs::userHandler(child, BargraphDisplay));
    // A 50-segment meter's panels only show the colours read from it.
    child.registerEditHandler(QStringLiteral("ChangeSegmentColor"), [c](Component* sender) {
        if (c->BarCount == 50 || c->ShowingReply()) return;
        ChangeSegmentColor(*c, sender);
    });
    child.registerLimitHandler(QStringLiteral("ConstrainCentreZero"), handler(ConstrainCentreZero));
}

void bargraphIntake(TChild& c, int index, const QString& value) {
    switch (index) {
        case 131:
            if (const auto v = barNumber(value, true)) c.BarMin = *v;
            return;
        case 132:
            if (const auto v = barNumber(value, true)) c.BarMax = *v;
            return;
        case 252:
            if (const auto v = barNumber(value, false)) c.BarNominal = *v;
            return;
        case 186: {
            const QString model = c.imageCell(185);
            c.BarCount = model.contains(QStringLiteral("51")) ? 50 : 100;
            // A range wider than the bar can count (a meter's odd range ends) steps by the widest.
            c.Bar.ProgressBar1->setStep(barEnd(double(c.BarMax) - double(c.BarMin)) / c.BarCount);
            if (onBaseModelLine(c)) {
                // Maple: 5 digits until the dispatcher shows the same reply; the caption now.
                c.DisplayDigits = 5;
                c.setCaption(model + QStringLiteral("  ") + c.imageCell(186));
            }
            return;
        }
        default:
            return;
    }
}

bool seriesMIntake(TChild& c, int index, const QString& value) {
    if (onBaseModelLine(c) || !c.profile().pieces.bargraph) return false;
    using ComboOf = platform::ComboBox* TChild::*;
    using EditOf = platform::Edit* TChild::*;
    using LabelOf = platform::Label* TChild::*;
    static const std::map<int, ComboOf> sources = {
        {202, &TChild::ComboBox2},  {203, &TChild::ComboBox92}, {204, &TChild::ComboBox60},
        {205, &TChild::ComboBox86}, {206, &TChild::ComboBox9},  {207, &TChild::ComboBox10},
        {208, &TChild::ComboBox87}, {209, &TChild::ComboBox88},
    };
    static const std::map<int, std::pair<EditOf, LabelOf>> trailing = {
        {238, {&TChild::Edit3, &TChild::Label679}},  {239, {&TChild::Edit11, &TChild::Label667}},
        {240, {&TChild::Edit21, &TChild::Label668}}, {241, {&TChild::Edit4, &TChild::Label671}},
        {242, {&TChild::Edit5, &TChild::Label672}},  {243, {&TChild::Edit1, &TChild::Label678}},
        {244, {&TChild::Edit2, &TChild::Label677}},  {258, {&TChild::Edit6, &TChild::Label665}},
    };
    switch (index) {
        case 182: {
            // The meter address: its digits alone, shown in decimal; no digits shows "0".
            const auto number = platform::tryStrToInt(seriesMDigitsOnly(value, true, false));
            c.MeterAddress = QString::number(number ? *number : 0);
            if (c.SerialAddressLabel) c.SerialAddressLabel->setCaption(c.MeterAddress);
            c.Label590->setCaption(c.MeterAddress);
            return true;
        }
        case 186:
            // The caption from the model and version texts; series M always shows 5 digits.
            c.IntakeVersion(index, value);
            c.DisplayDigits = 5;
            c.DisplayMax = 99999;
            c.DisplayMin = -19999;
            return true;
        case 192:
            c.IntakeOptionFlagsKeepTables(index, seriesMDigitsOnly(value, true, false));
            return true;
        default:
            break;
    }
    if (const auto s = sources.find(index); s != sources.end()) {
        c.SetSourceCombo(c.*(s->second), value);
        return true;
    }
    if (const auto t = trailing.find(index); t != trailing.end()) {
        // The character whose code is the value; "0" is none and its summary shows "OFF". A
        // value that is no number leaves both as they are.
        const auto code = trailingCharacterCode(value);
        if (!code) return true;
        const int ch = *code;
        const QString character = ch == 0 ? QString() : QString(QChar(ch));
        (c.*(t->second.first))->setText(character);
        (c.*(t->second.second))->setCaption(ch == 0 ? QStringLiteral("OFF") : character);
        return true;
    }
    return false;
}

}  // namespace plugin
