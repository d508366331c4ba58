// The reply dispatcher of the base models (Cedar, Larch, Hazel): the reference cases, with
// the cases the base models change. Their forms show the display digits, caption and meter
// address from the dispatcher, have no Smart Input Module, totaliser time base or roll-over,
// no "Manual Capture" boxes and no "Reset Constant" combos (the "Reset Value" combos carry
// the whole source list), and Cedar measures its macro program instead of uploading it.
//
// As everywhere, a reply never writes and a case keeps its working values in locals: the
// shared source case moves its own combo and label only, never the window's EditedLabel or
// ActiveComboBox, which may belong to an edit in progress.
#include <QDate>
#include <QTime>

#include "host/host_interface.h"
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/dispatch/reply_cases.h"
#include "plugin/pages/bargraph.h"

namespace plugin {

namespace {

const QString Dashes = QStringLiteral("-----");
// The meter time label's text while the clock cells make no time (the form's own).
const QString NoTime = QStringLiteral("--:--:--");

bool isSeriesL(const TChild& c) {
    return c.profile().series == QChar('L');
}
bool isSeriesH(const TChild& c) {
    return c.profile().series == QChar('H');
}
bool isSeriesM(const TChild& c) {
    return c.profile().series == QChar('M');
}

// ---- Shared source case: 202-209 and 211-222 ----

struct SourceSlot {
    int index;
    platform::ComboBox* TChild::*combo;
    platform::Label* TChild::*label;
};

const SourceSlot SourceSlots[] = {
    {202, &TChild::ComboBox2, &TChild::Label490},   {203, &TChild::ComboBox92, &TChild::Label511},
    {204, &TChild::ComboBox60, &TChild::Label508},  {205, &TChild::ComboBox86, &TChild::Label505},
    {206, &TChild::ComboBox9, &TChild::Label502},   {207, &TChild::ComboBox10, &TChild::Label629},
    {208, &TChild::ComboBox87, &TChild::Label638},  {209, &TChild::ComboBox88, &TChild::Label641},
    {211, &TChild::ComboBox31, &TChild::Label1064}, {212, &TChild::ComboBox33, &TChild::Label1101},
    {213, &TChild::ComboBox34, &TChild::Label1142}, {214, &TChild::ComboBox35, &TChild::Label1157},
    {215, &TChild::ComboBox36, &TChild::Label1194}, {216, &TChild::ComboBox37, &TChild::Label1235},
    {217, &TChild::ComboBox61, &TChild::Label1082}, {218, &TChild::ComboBox62, &TChild::Label1104},
    {219, &TChild::ComboBox63, &TChild::Label1121}, {220, &TChild::ComboBox64, &TChild::Label1175},
    {221, &TChild::ComboBox65, &TChild::Label1197}, {222, &TChild::ComboBox66, &TChild::Label1214},
};

// The source kind of a setpoint: the second character of its flag text (registers 142-147)
// as a number; -1 when it is none.
int setpointSourceKind(const TChild& c, int n) {
    const QString flags = c.CodeTexts[size_t(11 + n)];
    if (flags.size() < 2 || !flags[1].isDigit()) return -1;
    return flags[1].digitValue();
}

void showSharedSource(TChild& c, const SourceSlot& s, const QString& value) {
    platform::ComboBox* combo = c.*s.combo;
    platform::Label* label = c.*s.label;
    const int kind = s.index >= 211 && s.index <= 216 ? setpointSourceKind(c, s.index - 211) : 0;
    switch (kind) {
        case 0:
        case 1:
            c.SetSourceCombo(combo, value);
            c.ShowSourceName(label, value);
            return;
        // The pins and digital inputs (only the setpoint source combos have these items);
        // the summary keeps its text.
        case 2:
            combo->setItemIndex(22);
            return;
        case 3:
        case 4:
        case 5:
            combo->setItemIndex(23 + kind - 3);
            return;
        case 6:
            combo->setItemIndex(21);
            return;
        case 7:
            combo->setItemIndex(20);
            return;
        default:
            combo->setItemIndex(0);
            return;
    }
}

// ---- Reset constants (147-152) and reset words (807-812) ----

struct ResetColumn {
    platform::Label* TChild::*label;     // the reset value label (tag 115 + n)
    platform::ComboBox* TChild::*combo;  // the "Reset Value" combo (tag 775 + n)
    platform::ComboBox* TChild::*destination;
    platform::Label* TChild::*span;  // setpoints 1 and 2 only
    platform::Label* TChild::*summary;
};

const ResetColumn ResetColumns[] = {
    {&TChild::Label200, &TChild::ComboBox80, &TChild::ComboBox61, &TChild::Label207, &TChild::Label1069},
    {&TChild::Label201, &TChild::ComboBox81, &TChild::ComboBox62, &TChild::Label208, &TChild::Label1102},
    {&TChild::Label202, &TChild::ComboBox82, &TChild::ComboBox63, nullptr, &TChild::Label1123},
    {&TChild::Label203, &TChild::ComboBox83, &TChild::ComboBox64, nullptr, &TChild::Label1177},
    {&TChild::Label204, &TChild::ComboBox84, &TChild::ComboBox65, nullptr, &TChild::Label1203},
    {&TChild::Label205, &TChild::ComboBox85, &TChild::ComboBox66, nullptr, &TChild::Label1216},
};

// Items of the "Reset Value" list for the register type: the built-in sources 255 .. 245,
// then PID 1 (code 50) and PID 2 (code 51); any other code is a "Register: " source.
constexpr int FirstSourceItem = 3;
constexpr int Pid1Item = 14;
constexpr int Pid2Item = 15;
const QString RegisterPrefix = QStringLiteral("Register: ");

// Sets the "Reset Value" combo from the reset type, and for the register type (3) from the
// source code the reset constant register holds. A code that is no number leaves it.
void showResetValueItem(TChild& c, int n, const QString& code) {
    platform::ComboBox* combo = c.*ResetColumns[n].combo;
    const int type = c.ResetType[size_t(n)];
    if (type < 3) {
        combo->setItemIndex(type);
        return;
    }
    const auto v = platform::tryStrToInt(c.DigitsOnly(code, true, false));
    if (!v) return;
    if (*v >= 245 && *v <= 255)
        combo->setItemIndex(FirstSourceItem + 255 - *v);
    else if (*v == 50)
        combo->setItemIndex(Pid1Item);
    else if (*v == 51)
        combo->setItemIndex(Pid2Item);
    else
        combo->setText(RegisterPrefix + QString::number(*v));
}

// Whether the combo holds one of the three constant items. A typed "Register: " text (no
// item) counts by the reset type.
bool holdsConstant(const TChild& c, int n) {
    const int item = (c.*ResetColumns[n].combo)->ItemIndex();
    return item >= 0 ? item < 3 : c.ResetType[size_t(n)] < 3;
}

void showResetConstant(TChild& c, int n, const QString& value) {
    const ResetColumn& col = ResetColumns[n];
    platform::Label* label = c.*col.label;
    const bool active = c.SetpointActive[size_t(n)];
    const bool pid = c.SetpointPID[size_t(n)];
    const int reset = c.SetpointReset[size_t(n)];
    const bool configured = n == 0 ? (reset & 7) != 0 : reset != 0;
    label->setEnabled(active && !pid && configured);
    if (c.ResetType[size_t(n)] == 3) showResetValueItem(c, n, value);
    const bool constant = holdsConstant(c, n);

    if (col.span) {
        platform::Label* span = c.*col.span;
        span->setEnabled(active && pid);
        label->setVisible(constant);
        if (pid) {
            label->setCaption(Dashes);
            reply::plain({span, c.*col.summary}, value);
        } else {
            label->setCaption(value);
            span->setCaption(Dashes);
        }
        return;
    }
    label->setCaption(value);
    label->setVisible(constant);
    if (c.ResetType[size_t(n)] == 3)
        c.ShowSourceName(c.*col.summary, value);
    else
        (c.*col.summary)->setCaption(value);
}

// After the reference body of a reset word: the reset value label's states stay as the
// reset constant case set them; the "Reset Value" combo is usable exactly when the
// destination is, and shows the reset type (the source for the register type).
void finishResetWord(TChild& c, int n) {
    const ResetColumn& col = ResetColumns[n];
    platform::ComboBox* combo = c.*col.combo;
    combo->setEnabled((c.*col.destination)->Enabled());
    const bool pidColumn = n < 2 && c.SetpointPID[size_t(n)];
    if (!pidColumn) showResetValueItem(c, n, c.imageCell(147 + n));
}

// ---- Capture band (766-770) ----

struct CaptureBand {
    int source;
    int formatIndex;  // the index of the input's display format register
    platform::CheckBox* TChild::*enabled;
    platform::Label* TChild::*band;
    platform::Label* TChild::*summary;
    platform::ComboBox* TChild::*format;
};

const CaptureBand CaptureBands[] = {
    {2, 257, &TChild::CheckBox5, &TChild::Label136, &TChild::Label554, &TChild::ComboBox28},
    {3, 232, &TChild::CheckBox90, &TChild::Label120, &TChild::Label553, &TChild::ComboBox12},
    {4, 233, &TChild::CheckBox91, &TChild::Label25, &TChild::Label548, &TChild::ComboBox22},
    {5, 234, &TChild::CheckBox92, &TChild::Label16, &TChild::Label587, &TChild::ComboBox16},
    {6, 235, &TChild::CheckBox209, &TChild::Label378, &TChild::Label593, &TChild::ComboBox20},
};

// Series H: formats above item 6 are clocks, times and octal, which have no capture band.
constexpr int LastBandedFormat = 6;

// Whether the input has a capture band in its display format.
bool banded(const TChild& c, const CaptureBand& z) {
    return !isSeriesH(c) || (c.*z.format)->ItemIndex() <= LastBandedFormat;
}

// Series H: an input without a capture band shows its auto zero "OFF", whatever the meter
// holds, and the user cannot set it there: a band written for it would never be shown. Its
// "Enabled" box and band value are usable again once its format has a band. Returns whether
// the input has a band (always, outside series H).
bool showBandUsable(TChild& c, const CaptureBand& z) {
    if (!isSeriesH(c)) return true;
    const bool hasBand = banded(c, z);
    (c.*z.enabled)->setEnabled(hasBand);
    (c.*z.band)->setEnabled(hasBand);
    if (!hasBand) {
        (c.*z.enabled)->setChecked(false);
        reply::plain({c.*z.band, c.*z.summary}, QStringLiteral("OFF"));
    }
    return hasBand;
}

void showCaptureBand(TChild& c, const CaptureBand& z, const QString& value) {
    if (!showBandUsable(c, z)) return;
    const int band = requireRegisterWord(c.DigitsOnly(value, true, c.TrailingChar(z.source) != 0));
    const bool on = band != 0;
    (c.*z.enabled)->setChecked(on);
    reply::plain({c.*z.band, c.*z.summary}, on ? value : QStringLiteral("OFF"));
}

// Series H: a new display format of an input decides whether it has a capture band, so the
// band is shown again from the register image (a read of the band need not follow the
// format's: the window reads it again only while its "Enabled" box is ticked). A band not
// read yet, or one the case cannot read, is left to its own reply.
void showCaptureBandOfFormat(TChild& c, const CaptureBand& z) {
    if (!showBandUsable(c, z)) return;
    const QString cell = c.imageCell(766 + int(&z - CaptureBands));
    if (cell.isEmpty() || !registerWord(c.DigitsOnly(cell, true, c.TrailingChar(z.source) != 0))) return;
    showCaptureBand(c, z, cell);
}

}  // namespace

void installBaseModelCaseGroup(TChild&, ReplyDispatcher& d, BaseModelCaseGroup group) {
    switch (group) {
        case BaseModelCaseGroup::Destinations:
            // The setpoint destinations take the shared source case; the "Reset Value" combos
            // are enabled by the reset words instead.
            for (const SourceSlot& s : SourceSlots) {
                if (s.index < 217) continue;
                d.setCase(s.index, [&s](TChild& c, const QString& value) { showSharedSource(c, s, value); });
                d.setGuard(s.index, Guard::Unguarded);
            }
            return;
        case BaseModelCaseGroup::ResetWords:
            for (int n = 0; n < 6; ++n) {
                d.setCase(147 + n, [n](TChild& c, const QString& v) { showResetConstant(c, n, v); });
                // The reference body of the reset word sets the trigger, destination, print and
                // log controls; the base models then settle the reset value combo and label.
                if (!d.hasCase(807 + n)) continue;
                ReplyDispatcher::Body reference = d.caseOf(807 + n);
                d.setCase(807 + n, [n, reference](TChild& c, const QString& v) {
                    platform::Label* label = c.*ResetColumns[n].label;
                    const bool enabled = label->Enabled(), visible = label->Visible();
                    reference(c, v);
                    label->setEnabled(enabled);
                    label->setVisible(visible);
                    finishResetWord(c, n);
                });
            }
            return;
        case BaseModelCaseGroup::Seconds:
            // Register 213, the meter's seconds: at 0 the minutes are read, from a live meter
            // only (with the port closed the image holds the cells, and its answer would come
            // back into the intake while a configuration file is still being fed). The time is
            // shown from the clock cells as they are (none is replaced) once the hours are in;
            // cells that make no time show the form's placeholder instead, quietly, as every
            // poll brings them again.
            d.setCase(245, [&d](TChild& c, const QString& v) {
                const auto seconds = platform::tryStrToInt(v);
                const host::HostInterface* host = c.hostInterface();
                if (seconds && *seconds == 0 && host && host->PortOpen() && host->IsMeterLive())
                    d.sendFromCase(QStringLiteral("SR214"));
                if (c.imageCell(247).isEmpty()) return;
                const auto h = platform::tryStrToInt(c.imageCell(247));
                const auto m = platform::tryStrToInt(c.imageCell(246));
                const auto s = platform::tryStrToInt(c.imageCell(245));
                const QTime time = h && m && s ? QTime(*h, *m, *s) : QTime();
                c.Label272->setCaption(time.isValid()
                                           ? platform::formatDateTime(QStringLiteral("hh:nn:ss"),
                                                                      QDateTime(QDate(2000, 1, 1), time))
                                           : NoTime);
            });
            return;
        case BaseModelCaseGroup::LogMemory:
            // Register 223: the log memory, and the tables 2-4 it makes room for.
            d.setCase(255, [](TChild& c, const QString& v) {
                const qint64 k = qint64(reply::integer(v)) * 4;
                c.Label366->setCaption(QString::number(k) + QStringLiteral("K"));
                // On the bargraph forms Panel15-Panel17 are colour panels of the bar, not
                // table groups: only the table grids follow there.
                if (!c.profile().pieces.bargraph)
                    for (platform::Control* group :
                         {c.Panel15, c.Panel16, c.Panel17, static_cast<platform::Control*>(c.GroupBox39)})
                        group->setEnabled(c.TablesTwoToFour);
                for (platform::StringGrid* grid : {c.StringGrid4, c.StringGrid5, c.StringGrid6})
                    grid->setEnabled(c.TablesTwoToFour);
            });
            return;
        case BaseModelCaseGroup::CaptureBand:
            // Capture bands without "Manual Capture".
            for (int i = 0; i < 5; ++i) {
                const CaptureBand& z = CaptureBands[i];
                d.setCase(766 + i, [&z](TChild& c, const QString& v) { showCaptureBand(c, z, v); });
                // Series H: the band follows the input's display format.
                ReplyDispatcher::Body format = d.caseOf(z.formatIndex);
                if (!format) continue;
                d.setCase(z.formatIndex, [&z, format](TChild& c, const QString& v) {
                    format(c, v);
                    if (isSeriesH(c)) showCaptureBandOfFormat(c, z);
                });
            }
            return;
        case BaseModelCaseGroup::Buttons:
            // Larch: bit 7 of the buttons enables "Function 3" instead of checking "Disable
            // meter buttons" (hidden there).
            if (d.hasCase(183)) {
                ReplyDispatcher::Body reference = d.caseOf(183);
                d.setCase(183, [reference](TChild& c, const QString& v) {
                    if (!isSeriesL(c)) {
                        reference(c, v);
                        return;
                    }
                    const bool disabled = c.CheckBox83->Checked();
                    reference(c, v);
                    c.CheckBox83->setChecked(disabled);
                    if (c.FunctionThreeLabel)
                        c.FunctionThreeLabel->setEnabled((reply::digitsValue(c, v) & 128) != 0);
                });
            }
            return;
        case BaseModelCaseGroup::LoggedRegisterEnabling:
            // The intake set the logged-register combos; the case only enables them.
            for (int index : {755, 756, 757})
                d.setCase(index, [](TChild& c, const QString&) { reply::showLogSlots(c); });
            return;
    }
}

void installBaseModelReplyCases(TChild& child, ReplyDispatcher& d) {
    installReplyCases(child, d);

    // No totaliser time base or roll-over, no log memory in megabytes; the notes line and
    // the option flags show nothing here.
    for (int index : {835, 836, 845, -1, 192}) d.removeCase(index);

    // Register 150: the meter address.
    d.setCase(182, [](TChild& c, const QString& value) {
        c.MeterAddress = QString::number(requireRegisterWord(c.DigitsOnly(value, true, false)));
        c.Label590->setCaption(c.MeterAddress);
    });
    d.setGuard(182, Guard::Unguarded);

    // Register 154, the version text: the display digits follow the model text (register
    // 153), and the codes and setpoints summaries and the window's caption name both.
    d.setCase(186, [](TChild& c, const QString&) {
        const QString model = c.imageCell(185);
        const QString version = c.imageCell(186);
        const int digits = model.contains('5') ? 5 : 6;
        c.DisplayDigits = digits;
        c.DisplayMax = platform::strToInt(QString(digits, '9'));
        c.DisplayMin = platform::strToInt(QStringLiteral("-1") + QString(digits - 1, '9'));
        const QString caption = model + QStringLiteral("  ") + version;
        reply::plain({c.Label473, c.Label708}, caption);
        c.setCaption(caption);
    });
    d.setGuard(186, Guard::Unguarded);

    // Sources, totaliser sources, setpoint sources and destinations: one body.
    for (const SourceSlot& s : SourceSlots) {
        d.setCase(s.index, [&s](TChild& c, const QString& value) { showSharedSource(c, s, value); });
        d.setGuard(s.index, Guard::Unguarded);
    }

    for (BaseModelCaseGroup group :
         {BaseModelCaseGroup::ResetWords, BaseModelCaseGroup::Seconds, BaseModelCaseGroup::LogMemory,
          BaseModelCaseGroup::CaptureBand, BaseModelCaseGroup::Buttons})
        installBaseModelCaseGroup(child, d, group);

    // Registers 758-760: summaries only (no module value labels).
    d.setCase(790, [](TChild& c, const QString& v) { c.Label481->setCaption(v); });
    d.setCase(791, [](TChild& c, const QString& v) { c.Label696->setCaption(v); });
    d.setCase(792, [](TChild& c, const QString& v) { c.Label701->setCaption(v); });

    // Totaliser cut-offs: no sample label.
    d.setCase(795, [](TChild& c, const QString& v) { reply::plain({c.Label39, c.Label615}, v); });
    d.setCase(796, [](TChild& c, const QString& v) { reply::plain({c.Label44, c.Label617}, v); });

    // Hazel and Maple: the intake set the logged-register combos; the case only enables
    // them. No fifth logged register.
    if (isSeriesH(child) || isSeriesM(child)) {
        installBaseModelCaseGroup(child, d, BaseModelCaseGroup::LoggedRegisterEnabling);
        d.removeCase(758);
    }

    // Maple: the bargraph of series M.
    if (child.profile().pieces.bargraph) installBargraphCases(child, d);

    // Cedar measures its macro program from the slot table instead of uploading it: no reads
    // are queued; the window is live again afterwards whatever happens.
    if (!isSeriesL(child) && !isSeriesH(child) && !isSeriesM(child)) {
        d.setCase(2176, [](TChild& c, const QString&) {
            if (!c.MacroFitted) return;
            const reply::NotLiveScope notLive(c.DataLoaded);
            c.MacroLength = c.codeLine().computeProgramLength(c);
        });
    }
}

}  // namespace plugin
