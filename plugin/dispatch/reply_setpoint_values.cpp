// Dispatcher cases of the six setpoint columns of the Setpoints page: value, band, make and
// break delay times, reset constant, flag digits, tracking, source and reset destination, and
// the PID terms of setpoints 1 and 2. Every value is mirrored into the "Summary of Setpoints"
// labels of the Notes page. A value that does not apply to the setpoint's mode shows "-----"
// in its label while the other label of the pair shows the value.
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/value_format.h"
#include "plugin/dispatch/reply_cases.h"

namespace plugin {

namespace {

const QString Dashes = QStringLiteral("-----");

// Source list items that a flag text's input digit selects.
constexpr int LockPinItem = 20;
constexpr int HoldPinItem = 21;
constexpr int CapturePinItem = 22;
constexpr int FirstDigitalInputItem = 23;
// The setpoint source lists hold the three digital inputs only while they are usable.
constexpr int ItemsWithDigitalInputs = 26;

// The controls of setpoint column n (0..5). The PID rows of integral, derivative, anti reset
// windup and cycle time exist for setpoints 1 and 2 only (null for the others).
struct Column {
    platform::ComboBox* source;
    platform::Label* value;
    platform::Label* valueSummary;
    platform::Label* band;
    platform::Label* bandSummary;
    platform::Label* proportional;
    platform::Label* proportionalSummary;
    platform::Label* makeTime;
    platform::Label* makeSummary;
    platform::Label* breakTime;
    platform::Label* breakSummary;
    platform::Label* integral;
    platform::Label* integralSummary;
    platform::Label* derivative;
    platform::Label* derivativeSummary;
    platform::ComboBox* resetConstant;
    platform::Label* resetConstantLabel;
    platform::Label* span;
    platform::ComboBox* latching;
    platform::CheckBox* manualReset;
    platform::CheckBox* startupInhibit;
    platform::Label* flagSummary;
    platform::ComboBox* tracking;
    platform::Label* trackingSummary;
    platform::Label* pidTrackingSummary;
    platform::Label* sourceSummary;
    platform::ComboBox* destination;
    platform::Label* destinationSummary;
    platform::ComboBox* resetMode;
};

Column column(TChild& c, int n) {
    switch (n) {
        case 0:
            return {c.ComboBox31, c.Label48,    c.Label1058,   c.Label191,   c.Label1069,  c.Label214,
                    c.Label1070,  c.Label183,   c.Label1079,   c.Label165,   c.Label1080,  c.Label221,
                    c.Label1071,  c.Label228,   c.Label1072,   c.ComboBox97, c.Label200,   c.Label207,
                    c.ComboBox73, c.CheckBox19, c.CheckBox131, c.Label1061,  c.ComboBox32, c.Label1071,
                    c.Label1075,  c.Label1064,  c.ComboBox61,  c.Label1082,  c.ComboBox80};
        case 1:
            return {c.ComboBox33, c.Label172,   c.Label1090,   c.Label192,   c.Label1102,  c.Label215,
                    c.Label1107,  c.Label184,   c.Label1106,   c.Label177,   c.Label1109,  c.Label222,
                    c.Label1108,  c.Label229,   c.Label1112,   c.ComboBox98, c.Label201,   c.Label208,
                    c.ComboBox74, c.CheckBox20, c.CheckBox141, c.Label1092,  c.ComboBox38, c.Label1108,
                    c.Label1117,  c.Label1101,  c.ComboBox62,  c.Label1104,  c.ComboBox81};
        case 2:
            return {c.ComboBox34, c.Label173,   c.Label1146,   c.Label193,   c.Label1134,  c.Label216,
                    nullptr,      c.Label185,   c.Label1129,   c.Label178,   c.Label1128,  nullptr,
                    nullptr,      nullptr,      nullptr,       c.ComboBox99, c.Label202,   c.Label209,
                    c.ComboBox75, c.CheckBox22, c.CheckBox155, c.Label1145,  c.ComboBox39, c.Label1136,
                    nullptr,      c.Label1142,  c.ComboBox63,  c.Label1121,  c.ComboBox82};
        case 3:
            return {c.ComboBox35, c.Label174,   c.Label1151,   c.Label194,    c.Label1162,  c.Label217,
                    nullptr,      c.Label186,   c.Label1171,   c.Label179,    c.Label1172,  nullptr,
                    nullptr,      nullptr,      nullptr,       c.ComboBox100, c.Label203,   c.Label210,
                    c.ComboBox76, c.CheckBox23, c.CheckBox156, c.Label1154,   c.ComboBox40, c.Label1164,
                    nullptr,      c.Label1157,  c.ComboBox64,  c.Label1175,   c.ComboBox83};
        case 4:
            return {c.ComboBox36, c.Label175,   c.Label1183,   c.Label195,    c.Label1195,  c.Label218,
                    nullptr,      c.Label187,   c.Label1196,   c.Label180,    c.Label1199,  nullptr,
                    nullptr,      nullptr,      nullptr,       c.ComboBox101, c.Label204,   c.Label211,
                    c.ComboBox77, c.CheckBox24, c.CheckBox159, c.Label1185,   c.ComboBox41, c.Label1201,
                    nullptr,      c.Label1194,  c.ComboBox65,  c.Label1197,   c.ComboBox84};
        default:
            return {c.ComboBox37, c.Label176,   c.Label1239,   c.Label196,    c.Label1227,  c.Label219,
                    nullptr,      c.Label188,   c.Label1222,   c.Label181,    c.Label1221,  nullptr,
                    nullptr,      nullptr,      nullptr,       c.ComboBox102, c.Label205,   c.Label212,
                    c.ComboBox78, c.CheckBox25, c.CheckBox160, c.Label1238,   c.ComboBox42, c.Label1229,
                    nullptr,      c.Label1235,  c.ComboBox66,  c.Label1214,   c.ComboBox85};
    }
}

// Setpoints 1 and 2 can run in PID mode and carry the PID rows.
bool hasPID(int n) {
    return n < 2;
}

bool inPID(const TChild& c, int n) {
    return hasPID(n) && c.SetpointPID[size_t(n)];
}

// The format code (three digits: rounding, then the display format's code) of the source a
// setpoint's source combo selects, as the source's format combo and register show it. Kept
// apart from FormatForSource, which leaves the combos in the window's scratch pointers.
QString formatCodeOfSource(const TChild& c, const platform::ComboBox* sourceCombo) {
    const platform::ComboBox* format = c.FormatCombo(sourceCombo->ItemIndex());
    QString text = PadZeros(c.imageCell(format->Tag() + 32));
    const QString code = formatCodeOfItem(format->ItemIndex());
    if (!code.isEmpty()) text.replace(1, 2, code);
    return text;
}

// The band's register text: its digits, the primary display's trailing character dropped
// when it has one (as for every setpoint).
QString bandDigits(const TChild& c, const QString& value) {
    return c.DigitsOnly(value, true, c.TrailingChar(1) != 0);
}

void showValue(TChild& c, int n, const QString& value) {
    const Column col = column(c, n);
    col.value->setEnabled(c.SetpointActive[size_t(n)]);
    QString shown = value;
    // Octal without rounding: the meter's display puts a "0" in front.
    if (formatCodeOfSource(c, col.source) == QLatin1String("070")) shown.prepend('0');
    reply::plain({col.value, col.valueSummary}, shown);
}

void showBand(TChild& c, int n, const QString& value) {
    const Column col = column(c, n);
    const bool active = c.SetpointActive[size_t(n)];
    const bool pid = c.SetpointPID[size_t(n)];
    col.band->setEnabled(active && c.SetpointMode[size_t(n)] != 0 && !pid);
    col.proportional->setEnabled(active && pid);
    const QString digits = bandDigits(c, value);
    if (inPID(c, n)) {
        const QString term = reply::tenths(digits, 5);
        col.band->setCaption(Dashes);
        reply::plain({col.proportional, col.proportionalSummary}, term);
        return;
    }
    QString shown = c.FormatValue(digits, col.source->ItemIndex());
    if (shown.contains(':') && shown.contains('A')) shown.chop(1);
    reply::plain({col.band, col.bandSummary}, shown);
    if (hasPID(n)) col.proportional->setCaption(Dashes);
}

// Make and break delay times (tenths of seconds), or the integral and derivative terms of a
// PID setpoint. Their registers hold plain numbers: no trailing character is dropped.
void showTime(TChild& c, int n, bool make, const QString& value) {
    const Column col = column(c, n);
    const bool active = c.SetpointActive[size_t(n)];
    const bool pid = c.SetpointPID[size_t(n)];
    platform::Label* time = make ? col.makeTime : col.breakTime;
    platform::Label* timeSummary = make ? col.makeSummary : col.breakSummary;
    platform::Label* term = make ? col.integral : col.derivative;
    platform::Label* termSummary = make ? col.integralSummary : col.derivativeSummary;
    time->setEnabled(active && !pid);
    if (term) term->setEnabled(active && pid);
    const QString digits = c.DigitsOnly(value, true, false);
    if (inPID(c, n)) {
        const QString shown = reply::tenths(digits, 5);
        time->setCaption(Dashes);
        reply::plain({term, termSummary}, shown);
        return;
    }
    const QString shown = reply::tenths(digits, 6);
    reply::plain({time, timeSummary}, shown);
    if (term) term->setCaption(Dashes);
}

// Reset constant, or the span of a PID setpoint (which shares the band's summary label).
void showResetConstant(TChild& c, int n, const QString& value) {
    const Column col = column(c, n);
    if (inPID(c, n)) {
        col.resetConstantLabel->setCaption(Dashes);
        reply::plain({col.span, col.bandSummary}, value);
        return;
    }
    c.SetResetCombo(col.resetConstant, value);
    col.resetConstantLabel->setCaption(value);
    col.span->setCaption(Dashes);
}

// The low three bits of a flag digit's character code are the digit's bits.
int flagBits(const QString& flags, int digit) {
    return digit < flags.size() ? flags[digit].unicode() & 7 : 0;
}

void showFlags(TChild& c, int n) {
    const Column col = column(c, n);
    const QString flags = c.CodeTexts[size_t(11 + n)];
    const bool active = c.SetpointActive[size_t(n)];
    col.flagSummary->setCaption(flags);
    col.startupInhibit->setEnabled(active);
    col.startupInhibit->setChecked((flagBits(flags, 0) & 2) != 0);
    col.latching->setEnabled(active);
    col.manualReset->setEnabled(active);
    const QChar latch = flags.size() > 2 ? flags[2] : QChar('?');
    int item = 0;
    bool manual = false;
    switch (latch.unicode()) {
        case '0':
            break;
        case '1':
            item = 1;
            break;
        case '2':
            manual = true;
            break;
        case '3':
            manual = true;
            item = 1;
            break;
        case '4':
            item = 2;
            break;
        default:
            return;  // a digit without meaning leaves both as they are
    }
    col.manualReset->setChecked(manual);
    col.latching->setItemIndex(item);
}

void showTracking(TChild& c, int n, const QString& value) {
    const Column col = column(c, n);
    const int v = reply::digitsValue(c, value);
    col.tracking->setEnabled(c.SetpointMode[size_t(n)] != 0);
    col.tracking->setItemIndex((v & 7) % 7);
    platform::Label* summary = inPID(c, n) ? col.pidTrackingSummary : col.trackingSummary;
    summary->setCaption(col.tracking->Items().value(col.tracking->ItemIndex()));
}

void showSource(TChild& c, int n, const QString& value) {
    const Column col = column(c, n);
    const QString flags = c.CodeTexts[size_t(11 + n)];
    const QChar input = flags.size() > 1 ? flags[1] : QChar('0');
    int item = 0;
    switch (input.unicode()) {
        case '0':
        case '1':
            c.SetSourceCombo(col.source, value);
            c.ShowSourceName(col.sourceSummary, value);
            return;
        case '2':
            item = CapturePinItem;
            break;
        case '3':
        case '4':
        case '5':
            item = FirstDigitalInputItem + (input.unicode() - '3');
            // While the digital inputs are not usable the list lacks them (the item at their
            // place is "Register: "): the setpoint shows "OFF", in the window only.
            if (!c.CheckBox189->Enabled() || col.source->ItemCount() < ItemsWithDigitalInputs) item = 0;
            break;
        case '6':
            item = HoldPinItem;
            break;
        case '7':
            item = LockPinItem;
            break;
        default:
            item = 0;
            break;
    }
    col.source->setItemIndex(item);
}

void showDestination(TChild& c, int n, const QString& value) {
    const Column col = column(c, n);
    c.SetSourceCombo(col.destination, value);
    c.ShowSourceName(col.destinationSummary, value);
    col.resetMode->setEnabled(col.destination->ItemIndex() != 0);
}

// Anti reset windup and minimum cycle time of setpoints 1 and 2.
void showPIDLimit(TChild& c, int n, platform::Label* label, platform::Label* summary, const QString& value) {
    const bool pid = c.SetpointPID[size_t(n)];
    label->setEnabled(c.SetpointActive[size_t(n)] && pid);
    reply::plain({label, summary}, pid ? value : Dashes);
}

}  // namespace

void installSetpointValueCases(TChild&, ReplyDispatcher& dispatcher) {
    for (int n = 0; n < 6; ++n) {
        // The value and the band are shown in the format of the setpoint's source, which the
        // initial read brings after them: both are shown again once the read is in.
        dispatcher.setCase(38 + n, [n](TChild& c, const QString& v) { showValue(c, n, v); });
        dispatcher.setDependent(38 + n);
        dispatcher.setCase(97 + n, [n](TChild& c, const QString& v) { showBand(c, n, v); });
        dispatcher.setDependent(97 + n);
        dispatcher.setCase(103 + n, [n](TChild& c, const QString& v) { showTime(c, n, true, v); });
        dispatcher.setCase(109 + n, [n](TChild& c, const QString& v) { showTime(c, n, false, v); });
        dispatcher.setCase(147 + n, [n](TChild& c, const QString& v) { showResetConstant(c, n, v); });
        dispatcher.setCase(174 + n, [n](TChild& c, const QString&) { showFlags(c, n); });
        dispatcher.setCase(196 + n, [n](TChild& c, const QString& v) { showTracking(c, n, v); });
        dispatcher.setCase(211 + n, [n](TChild& c, const QString& v) { showSource(c, n, v); });
        dispatcher.setCase(217 + n, [n](TChild& c, const QString& v) { showDestination(c, n, v); });
    }
    dispatcher.setCase(786,
                       [](TChild& c, const QString& v) { showPIDLimit(c, 0, c.Label235, c.Label1073, v); });
    dispatcher.setCase(787,
                       [](TChild& c, const QString& v) { showPIDLimit(c, 1, c.Label236, c.Label1113, v); });
    dispatcher.setCase(788,
                       [](TChild& c, const QString& v) { showPIDLimit(c, 0, c.Label242, c.Label1074, v); });
    dispatcher.setCase(789,
                       [](TChild& c, const QString& v) { showPIDLimit(c, 1, c.Label243, c.Label1116, v); });
}

}  // namespace plugin
