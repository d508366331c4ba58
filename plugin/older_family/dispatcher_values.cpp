// Dispatcher cases of the older family (see dispatcher_cases.h): the scaling values of the
// "Result", "Channel 1".."Channel 4" and "Calibration" pages, the analog outputs, the
// prescalers, and the setpoint values, bands, times and reset constants of the
// "Setpoints" page.
#include <utility>

#include "plugin/older_family/dispatcher_cases.h"

namespace older_family::dispatch {

namespace {

using Labels = std::pair<platform::Label * TChild::*, platform::Label * TChild::*>;

// ---- Scaling, calibration and analog outputs ----------------------------------------

// padded: the value padded to the display's width.
struct Padded {
    int index;
    Labels labels;
};
const Padded PaddedValues[] = {
    {56, {&TChild::Label60, &TChild::Label153}},  {57, {&TChild::Label64, &TChild::Label68}},
    {58, {&TChild::Label76, &TChild::Label84}},   {134, {&TChild::Label80, &TChild::Label127}},
    {135, {&TChild::Label72, &TChild::Label140}},
};

void padded(TChild& c, int index, const QString& v) {
    for (const Padded& p : PaddedValues)
        if (p.index == index) text({c.*p.labels.first, c.*p.labels.second}, c.PadFraction(v));
}

// octal-aware: a "0" in front of the value while the input's format is "Octal".
struct OctalAware {
    int index;
    platform::ComboBox* TChild::*format;
    Labels labels;
};
const OctalAware OctalAwareValues[] = {
    {59, &TChild::ComboBox28, {&TChild::Label63, &TChild::Label156}},
    {60, &TChild::ComboBox12, {&TChild::Label67, &TChild::Label71}},
    {61, &TChild::ComboBox22, {&TChild::Label79, &TChild::Label87}},
    {136, &TChild::ComboBox16, {&TChild::Label83, &TChild::Label130}},
    {137, &TChild::ComboBox20, {&TChild::Label75, &TChild::Label143}},
};

constexpr int OctalItem = 11;

void octalAware(TChild& c, int index, const QString& v) {
    for (const OctalAware& o : OctalAwareValues) {
        if (o.index != index) continue;
        const QString shown = (c.*o.format)->ItemIndex() == OctalItem ? QStringLiteral("0") + v : v;
        text({c.*o.labels.first, c.*o.labels.second}, shown);
    }
}

// The analog outputs' scaling values, in the format of the output's source.
struct OutputValue {
    int index;
    platform::ComboBox* TChild::*source;
    platform::Label* TChild::*label;
};
const OutputValue OutputValues[] = {
    {66, &TChild::ComboBox9, &TChild::Label93},
    {67, &TChild::ComboBox10, &TChild::Label102},
    {68, &TChild::ComboBox9, &TChild::Label94},
    {69, &TChild::ComboBox10, &TChild::Label103},
};

void outputValue(TChild& c, int index, const QString& v) {
    for (const OutputValue& o : OutputValues) {
        if (o.index != index) continue;
        if (const auto shown = formatted(c, v, c.*o.source)) (c.*o.label)->setCaption(*shown);
    }
}

// The prescalers of channels 1 and 2.
void prescaler(TChild& c, int index, const QString& v) {
    const auto n = integer(v);
    if (n) (index == 129 ? c.Label47 : c.Label264)->setCaption(QString::number(*n));
}

// ---- Setpoints ------------------------------------------------------------------------

platform::ComboBox* sourceCombo(const TChild& c, int setpoint) {
    platform::ComboBox* combos[] = {c.ComboBox31, c.ComboBox33, c.ComboBox34,
                                    c.ComboBox35, c.ComboBox36, c.ComboBox37};
    return combos[setpoint];
}

// Registers 6-11: the setpoint values as the meter sends them; a source shown in octal
// without rounding carries a leading "0" on the meter's display.
void setpointValue(TChild& c, int index, const QString& v) {
    platform::Label* labels[] = {c.Label48, c.Label172, c.Label173, c.Label174, c.Label175, c.Label176};
    const int n = index - 38;
    QString shown = v;
    if (c.FormatForSource(sourceCombo(c, n)) == QLatin1String("070")) shown.prepend(QLatin1Char('0'));
    labels[n]->setCaption(shown);
}

// A band in its source's format; a 12-hour clock text loses its "A"/"P" mark.
std::optional<QString> band(const TChild& c, int setpoint, const QString& v) {
    auto shown = formatted(c, v, sourceCombo(c, setpoint));
    if (shown && shown->contains(QLatin1Char(':')) && shown->contains(QLatin1Char('A'))) shown->chop(1);
    return shown;
}

// Register 65: setpoint 1's band, or its proportional term in PID mode.
void band1(TChild& c, int, const QString& v) {
    if (c.Setpoint1PID) {
        const auto term = tenths(c, v, 5);
        if (!term) return;
        c.Label191->setCaption(Dashes);
        c.Label214->setCaption(*term);
        return;
    }
    const auto shown = band(c, 0, v);
    if (!shown) return;
    c.Label191->setCaption(*shown);
    c.Label214->setCaption(Dashes);
}

// Registers 66-70: the bands of setpoints 2-6.
void bands(TChild& c, int index, const QString& v) {
    platform::Label* labels[] = {c.Label192, c.Label193, c.Label194, c.Label195, c.Label196};
    const int n = index - 97;
    if (const auto shown = band(c, n, v)) labels[n - 1]->setCaption(*shown);
}

// A time of setpoint 1 (in tenths of seconds), or in PID mode the PID term its register
// holds then: the time's label shows dashes and the term's label the term.
void setpoint1Time(TChild& c, platform::Label* time, platform::Label* term, const QString& v) {
    const auto shown = tenths(c, v, c.Setpoint1PID ? 5 : 6);
    if (!shown) return;
    time->setCaption(c.Setpoint1PID ? Dashes : *shown);
    term->setCaption(c.Setpoint1PID ? *shown : Dashes);
}

void makeDelay1(TChild& c, int, const QString& v) {
    setpoint1Time(c, c.Label183, c.Label221, v);
}

void breakDelay1(TChild& c, int, const QString& v) {
    setpoint1Time(c, c.Label165, c.Label228, v);
}

// Registers 72-76 and 78-82: the make and break delays of setpoints 2-6, in tenths.
void delays(TChild& c, int index, const QString& v) {
    const auto shown = tenths(c, v, 6);
    if (!shown) return;
    platform::Label* make[] = {c.Label184, c.Label185, c.Label186, c.Label187, c.Label188};
    platform::Label* brk[] = {c.Label177, c.Label178, c.Label179, c.Label180, c.Label181};
    if (index >= 104 && index <= 108)
        make[index - 104]->setCaption(*shown);
    else
        brk[index - 110]->setCaption(*shown);
}

// Register 115: setpoint 1's reset constant, or in PID mode the PID term it holds.
void resetConstant1(TChild& c, int, const QString& v) {
    c.Label200->setCaption(c.Setpoint1PID ? Dashes : v);
    c.Label207->setCaption(c.Setpoint1PID ? v : Dashes);
}

// Registers 116-120: the reset constants of setpoints 2-6.
void resetConstants(TChild& c, int index, const QString& v) {
    platform::Label* labels[] = {c.Label201, c.Label202, c.Label203, c.Label204, c.Label205};
    labels[index - 148]->setCaption(v);
}

// Registers 754 and 756: PID terms of setpoint 1, a word in tenths; dashes off PID mode.
void pidTerm(TChild& c, int index, const QString& v) {
    platform::Label* label = index == 786 ? c.Label235 : c.Label242;
    if (!c.Setpoint1PID) {
        label->setCaption(Dashes);
        return;
    }
    const auto number = integer(v);
    if (!number) return;
    label->setCaption(QString::number(*number * 0.1, 'f', 1));
}

}  // namespace

void addScalingCases(CaseTable& t) {
    for (const Padded& p : PaddedValues) t[p.index] = padded;
    for (const OctalAware& o : OctalAwareValues) t[o.index] = octalAware;
    for (const OutputValue& o : OutputValues) t[o.index] = outputValue;
    t[129] = prescaler;
    t[130] = prescaler;
}

void addSetpointCases(CaseTable& t) {
    for (int index = 38; index <= 43; ++index) t[index] = setpointValue;
    t[97] = band1;
    for (int index = 98; index <= 102; ++index) t[index] = bands;
    t[103] = makeDelay1;
    for (int index = 104; index <= 108; ++index) t[index] = delays;
    t[109] = breakDelay1;
    for (int index = 110; index <= 114; ++index) t[index] = delays;
    t[147] = resetConstant1;
    for (int index = 148; index <= 152; ++index) t[index] = resetConstants;
    t[786] = pidTerm;
    t[788] = pidTerm;
}

}  // namespace older_family::dispatch
