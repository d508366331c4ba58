// Dispatcher cases of the numeric settings of the Result and Channel 1-4 pages (scale
// factor, offset, auto zero maintenance, averaging, smart module value, counter prescaler),
// the "Output && Scaling" page (scale factors and offsets again, the analog outputs, the
// serial port) and the "Totalisators" page (source, scale, cut-off, time base, roll-over).
// Every value is also shown in its summary label on the Notes page.
//
// The auto zero and "Roll Over" boxes that these cases move write their registers when a
// person changes them; moved by a case they send nothing (the window drops what a handler
// asks for while a case runs).
#include <QFontMetrics>

#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/register_value.h"
#include "plugin/pages/reply_cases.h"

namespace plugin {

namespace {

constexpr int OctalItem = 11;  // "Octal" in a display format combo

// A scale factor: padded to the display's digits, into each label and the summary.
void scaleFactor(ReplyDispatcher& d, int index, platform::Label* TChild::*own, platform::Label* TChild::*page,
                 platform::Label* TChild::*summary) {
    d.setCase(index, [own, page, summary](TChild& c, const QString& value) {
        const QString padded = c.PadFraction(value);
        reply::plain({c.*own, c.*page, c.*summary}, padded);
    });
}

// An offset: "0" in front while the input's format is "Octal".
void offset(ReplyDispatcher& d, int index, platform::ComboBox* TChild::*format, platform::Label* TChild::*own,
            platform::Label* TChild::*page, platform::Label* TChild::*summary) {
    d.setCase(index, [format, own, page, summary](TChild& c, const QString& value) {
        const QString shown = (c.*format)->ItemIndex() == OctalItem ? QStringLiteral("0") + value : value;
        reply::plain({c.*own, c.*page, c.*summary}, shown);
    });
    // The format combos are set by registers read after the offsets.
    d.setDependent(index);
}

// A value shown as it is in its label (if any) and its summary.
void plainCase(ReplyDispatcher& d, int index, platform::Label* TChild::*label,
               platform::Label* TChild::*summary) {
    d.setCase(index, [label, summary](TChild& c, const QString& value) {
        reply::plain({label ? c.*label : nullptr, c.*summary}, value);
    });
}

// A counter prescaler: the value as a whole number, with its "Prescaler" caption moved to
// the right of the number.
void prescaler(ReplyDispatcher& d, int index, platform::Label* TChild::*label,
               platform::Label* TChild::*caption, platform::Label* TChild::*summary) {
    d.setCase(index, [label, caption, summary](TChild& c, const QString& value) {
        const QString shown = QString::number(reply::digitsValue(c, value));
        reply::plain({c.*label, c.*summary}, shown);
        const int x = QFontMetrics(c.Font()).horizontalAdvance(QLatin1Char('X'));
        (c.*caption)->setLeft((c.*label)->Left() + (int(shown.size()) + 1) * x);
    });
}

// The auto zero maintenance of one input.
struct AutoZero {
    int source;  // source number, for the trailing character
    platform::CheckBox* TChild::*enabled;
    platform::CheckBox* TChild::*manual;
    platform::Label* TChild::*captureBand;
    platform::Label* TChild::*captureSummary;
    platform::Label* TChild::*rate;
    platform::Label* TChild::*rateSummary;
    platform::Label* TChild::*aperture;
    platform::Label* TChild::*apertureSummary;
    bool manualFirst;  // the Result and Channel 1 set "Manual Capture" before "Enabled"
};

const AutoZero AutoZeros[] = {
    {2, &TChild::CheckBox5, &TChild::CheckBox222, &TChild::Label136, &TChild::Label554, &TChild::Label123,
     &TChild::Label556, &TChild::Label125, &TChild::Label618, true},
    {3, &TChild::CheckBox90, &TChild::CheckBox223, &TChild::Label120, &TChild::Label553, &TChild::Label28,
     &TChild::Label551, &TChild::Label88, &TChild::Label620, true},
    {4, &TChild::CheckBox91, &TChild::CheckBox224, &TChild::Label25, &TChild::Label548, &TChild::Label19,
     &TChild::Label550, &TChild::Label23, &TChild::Label621, false},
    {5, &TChild::CheckBox92, &TChild::CheckBox225, &TChild::Label16, &TChild::Label587, &TChild::Label12,
     &TChild::Label588, &TChild::Label14, &TChild::Label623, false},
    {6, &TChild::CheckBox209, &TChild::CheckBox226, &TChild::Label378, &TChild::Label593, &TChild::Label138,
     &TChild::Label594, &TChild::Label363, &TChild::Label624, false},
};

// Capture band: 0 is off, 255 manual capture.
void captureBand(TChild& c, const AutoZero& z, const QString& value) {
    const int band = requireRegisterWord(c.DigitsOnly(value, true, c.TrailingChar(z.source) != 0));
    auto setEnabled = [&] { (c.*z.enabled)->setChecked(band != 0); };
    auto setManual = [&] { (c.*z.manual)->setChecked(band == 255); };
    if (z.manualFirst) {
        setManual();
        setEnabled();
    } else {
        setEnabled();
        setManual();
    }
    const QString shown = (c.*z.enabled)->Checked() ? value : QStringLiteral("OFF");
    const bool banded = !(c.*z.manual)->Checked();
    (c.*z.captureBand)->setVisible(banded);
    (c.*z.rate)->setVisible(banded);
    reply::plain({c.*z.captureBand, c.*z.captureSummary}, shown);
}

// Rate of change and aperture window: their summaries are shown only while auto zero is on.
void autoZeroValue(TChild& c, const AutoZero& z, platform::Label* label, platform::Label* summary,
                   const QString& value) {
    reply::plain({label, summary}, value);
    summary->setVisible((c.*z.enabled)->Checked());
}

// Averaging of one input: window and number of samples.
struct Averaging {
    platform::Label* TChild::*window;
    platform::Label* TChild::*windowSummary;
    platform::Label* TChild::*samples;
    platform::Label* TChild::*samplesSummary;
};

const Averaging Averagings[] = {
    {&TChild::Label347, &TChild::Label599, &TChild::Label348, &TChild::Label597},
    {&TChild::Label258, &TChild::Label600, &TChild::Label260, &TChild::Label602},
    {&TChild::Label150, &TChild::Label605, &TChild::Label151, &TChild::Label603},
    {&TChild::Label146, &TChild::Label606, &TChild::Label147, &TChild::Label608},
    {&TChild::Label133, &TChild::Label611, &TChild::Label134, &TChild::Label609},
};

// A totaliser's controls.
struct Totaliser {
    platform::ComboBox* TChild::*source;
    platform::Label* TChild::*sourceSummary;
    platform::Label* TChild::*sample;  // "10000" in the source's format
    platform::Label* TChild::*cutOff;
    platform::Label* TChild::*cutOffSummary;
    platform::Label* TChild::*scale;
    platform::ComboBox* TChild::*period;
    platform::CheckBox* TChild::*rollOver;
};

const Totaliser Totalisers[] = {
    {&TChild::ComboBox87, &TChild::Label638, &TChild::Label509, &TChild::Label39, &TChild::Label615,
     &TChild::Label40, &TChild::ComboBox95, &TChild::CheckBox220},
    {&TChild::ComboBox88, &TChild::Label641, &TChild::Label512, &TChild::Label44, &TChild::Label617,
     &TChild::Label45, &TChild::ComboBox96, &TChild::CheckBox221},
};

// The totaliser's sample text in the format of its source (the source combo's items 1-8 are
// the source numbers of the display formats).
void showSample(TChild& c, const Totaliser& t) {
    (c.*t.sample)->setCaption(c.FormatValue(QStringLiteral("10000"), (c.*t.source)->ItemIndex()));
}

void totaliserSource(TChild& c, const Totaliser& t, const QString& value) {
    // The deliverable's form of the case: "enabling_only" (the intake set the combo) and
    // "no_reformat" leave the cut-off and the sample as they are.
    const QString form = c.profile().dispatcherCases.of(QStringLiteral("totaliser_sources"));
    if (form != QLatin1String("enabling_only")) {
        c.SetSourceCombo(c.*t.source, value);
        c.ShowSourceName(c.*t.sourceSummary, value);
    }
    const int item = (c.*t.source)->ItemIndex();
    const bool on = item != 0;
    (c.*t.sample)->setEnabled(on);
    (c.*t.cutOff)->setEnabled(on);
    (c.*t.period)->setEnabled(on);
    (c.*t.scale)->setEnabled(on);
    if (form != QLatin1String("reference")) return;
    // The cut-off shown again in the new source's format.
    platform::Label* cutOff = c.*t.cutOff;
    cutOff->setCaption(c.FormatValue(c.DigitsOnly(cutOff->Caption(), true, false), item));
    showSample(c, t);
}

}  // namespace

void installScalingCases(TChild&, ReplyDispatcher& d) {
    // Scale factors: Output && Scaling page, the input's own page, summary.
    scaleFactor(d, 56, &TChild::Label60, &TChild::Label153, &TChild::Label518);
    scaleFactor(d, 57, &TChild::Label64, &TChild::Label68, &TChild::Label521);
    scaleFactor(d, 58, &TChild::Label76, &TChild::Label84, &TChild::Label524);
    scaleFactor(d, 134, &TChild::Label80, &TChild::Label127, &TChild::Label527);
    scaleFactor(d, 135, &TChild::Label72, &TChild::Label140, &TChild::Label530);
    // Offsets, by the input's display format combo.
    offset(d, 59, &TChild::ComboBox28, &TChild::Label63, &TChild::Label156, &TChild::Label517);
    offset(d, 60, &TChild::ComboBox12, &TChild::Label67, &TChild::Label71, &TChild::Label520);
    offset(d, 61, &TChild::ComboBox22, &TChild::Label79, &TChild::Label87, &TChild::Label523);
    offset(d, 136, &TChild::ComboBox16, &TChild::Label83, &TChild::Label130, &TChild::Label526);
    offset(d, 137, &TChild::ComboBox20, &TChild::Label75, &TChild::Label143, &TChild::Label529);

    // Analog outputs: the calibration points (summary only), zero and full scale.
    plainCase(d, 62, nullptr, &TChild::Label532);
    plainCase(d, 63, nullptr, &TChild::Label536);
    plainCase(d, 64, nullptr, &TChild::Label533);
    plainCase(d, 65, nullptr, &TChild::Label538);
    plainCase(d, 66, &TChild::Label93, &TChild::Label596);
    plainCase(d, 67, &TChild::Label102, &TChild::Label573);
    plainCase(d, 68, &TChild::Label94, &TChild::Label584);
    plainCase(d, 69, &TChild::Label103, &TChild::Label575);

    // Counter prescalers of channels 1 and 2.
    prescaler(d, 129, &TChild::Label47, &TChild::Label263, &TChild::Label684);
    prescaler(d, 130, &TChild::Label264, &TChild::Label266, &TChild::Label691);

    // Serial port: baud rate in bits 0-2, parity in bits 4-5.
    d.setCase(181, [](TChild& c, const QString& value) {
        const int v = reply::integer(value);
        const int baud = v & 7, parity = (v >> 4) & 3;
        c.ComboBox93->setItemIndex(baud < c.ComboBox93->ItemCount() ? baud : -1);
        c.ComboBox94->setItemIndex(parity < c.ComboBox94->ItemCount() ? parity : -1);
        c.Label566->setCaption(c.ComboBox93->Text());
        c.Label557->setCaption(c.ComboBox94->Text());
    });

    // Auto zero maintenance of the Result and Channels 1-4.
    for (int i = 0; i < 5; ++i) {
        const AutoZero& z = AutoZeros[i];
        d.setCase(766 + i, [&z](TChild& c, const QString& value) { captureBand(c, z, value); });
        d.setCase(771 + i, [&z](TChild& c, const QString& value) {
            autoZeroValue(c, z, c.*z.rate, c.*z.rateSummary, value);
        });
        d.setCase(798 + i, [&z](TChild& c, const QString& value) {
            autoZeroValue(c, z, c.*z.aperture, c.*z.apertureSummary, value);
        });
    }

    // Averaging: window, and number of samples (the window's summary only while averaging).
    for (int i = 0; i < 5; ++i) {
        const Averaging& a = Averagings[i];
        plainCase(d, 776 + i, a.window, a.windowSummary);
        d.setCase(781 + i, [&a](TChild& c, const QString& value) {
            reply::plain({c.*a.samples, c.*a.samplesSummary}, reply::offWhenZero(value, value));
            (c.*a.windowSummary)->setVisible(reply::integer(value) != 0);
        });
    }

    // Smart input module values of channels 1, 3 and 4.
    plainCase(d, 790, &TChild::Label254, &TChild::Label481);
    plainCase(d, 791, &TChild::Label255, &TChild::Label696);
    plainCase(d, 792, &TChild::Label256, &TChild::Label701);

    // Totalisers: source, scale, cut-off, time base and roll-over.
    for (int i = 0; i < 2; ++i) {
        const Totaliser& t = Totalisers[i];
        d.setCase(208 + i, [&t](TChild& c, const QString& value) { totaliserSource(c, t, value); });
        plainCase(d, 793 + i, t.scale, i == 0 ? &TChild::Label614 : &TChild::Label612);
        d.setCase(795 + i, [&t](TChild& c, const QString& value) {
            reply::plain({c.*t.cutOff, c.*t.cutOffSummary}, value);
            showSample(c, t);
        });
        // The sample is shown in the source's format, which registers read after the
        // cut-off set.
        d.setDependent(795 + i);
        d.setCase(835 + i, [&t](TChild& c, const QString& value) {
            const int v = reply::integer(value);
            (c.*t.period)->setItemIndex(v & 7);
            (c.*t.rollOver)->setChecked(v & 16);
        });
    }
}

}  // namespace plugin
