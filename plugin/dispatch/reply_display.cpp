// Dispatcher cases of the display values, the text registers and the display settings: the
// names and texts the meter shows, the live values of the "Current Value" group, brightness,
// front-panel buttons, digital input states and annunciator lamps, the sources of the
// displays and analog outputs, each source's display format, rounding and trailing
// character, and the front-panel access matrix ("Settings").
//
// Every case keeps its working values in locals: a reply may arrive while the user edits a
// label in place, and the editor's label and the window's scratch members stay as they are.
// The cases are installed before the form builds its controls: the tables name the controls
// by member, and each case looks them up on the window when it runs.
#include <QChar>
#include <array>
#include <vector>

#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/core/value_format.h"
#include "plugin/dispatch/reply_cases.h"

namespace plugin {

namespace {

using platform::CheckBox;
using platform::Label;
using LabelOf = Label* TChild::*;
using CheckBoxOf = CheckBox* TChild::*;
using ComboOf = platform::ComboBox* TChild::*;
using EditOf = platform::Edit* TChild::*;

bool bit(int value, int n) {
    return (value >> n) & 1;
}

// A register value made of decimal digits only, a register word; anything else is no value of
// the register (the case is abandoned and its controls stay as they were).
QString digitsOnlyValue(const QString& value) {
    const QString text = value.trimmed();
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw platform::Error(QStringLiteral("'%1' is not a register value").arg(value));
    requireRegisterWord(text);
    return text;
}

// The controls of one source's display format: its format combo, rounding combo and summary.
struct FormatControls {
    ComboOf format;
    ComboOf rounding;
    LabelOf summary;
};

// The controls of one source's trailing character: its edit and summary.
struct TrailingControls {
    EditOf edit;
    LabelOf summary;
};

// Display format case: the first digit of the three-digit format text is the rounding (item
// of the rounding combo), the other two the format code (item of the format combo). A text
// of fewer than three digits counts as padded with leading zeros ("6" is "006"); the summary
// shows the value as the meter sent it.
void showDisplayFormat(TChild& child, const FormatControls& c, const QString& value) {
    const QString digits = digitsOnlyValue(value);
    const QString text = PadZeros(digits);
    (child.*c.rounding)->setItemIndex(text[0].digitValue());
    (child.*c.summary)->setCaption(digits);
    QString code = text;
    code[0] = QLatin1Char('0');
    (child.*c.format)->setItemIndex(formatOfCode(platform::strToInt(code)));
}

// Trailing character case: the edit shows the character whose code the register holds (its
// low 8 bits, as the meter keeps it); a code of 0 is no character: the edit is empty and the
// summary says "OFF".
void showTrailingChar(TChild& child, const TrailingControls& c, const QString& value) {
    const auto read = trailingCharacterCode(value);
    if (!read) throw platform::Error(QStringLiteral("'%1' is not a character code").arg(value));
    const int code = *read;
    const QString character = code == 0 ? QString() : QString(QChar(code));
    (child.*c.edit)->setText(character);
    (child.*c.summary)->setCaption(code == 0 ? QStringLiteral("OFF") : character);
}

// A page box and the matrix box that stands for the same item: the page box takes the bit,
// the matrix box copies the page box.
void setPair(CheckBox* page, CheckBox* matrix, bool on) {
    page->setChecked(on);
    matrix->setChecked(page->Checked());
}

void installTexts(ReplyDispatcher& d) {
    // Register H..K, R..X: the page's label and the second label that shows the same name.
    const std::vector<std::pair<int, std::vector<LabelOf>>> texts = {
        {7, {&TChild::Label1}},
        {8, {&TChild::Label2}},
        {9, {&TChild::Label3, &TChild::Label41}},
        {10, {&TChild::Label4, &TChild::Label46}},
        {17, {&TChild::Label20}},
        {18, {&TChild::Label30}},
        {19, {&TChild::Label31, &TChild::Label11}},
        {20, {&TChild::Label32, &TChild::Label21}},
        {21, {&TChild::Label33, &TChild::Label118}},
        {22, {&TChild::Label34, &TChild::Label131}},
        {23, {&TChild::Label35, &TChild::Label288}},
    };
    for (const auto& [index, labels] : texts)
        d.setCase(index, [labels = labels](TChild& c, const QString& value) {
            for (LabelOf label : labels) (c.*label)->setCaption(value);
        });

    // Registers L..Q: the setpoint names, enabled while the setpoint has a source.
    const std::array<LabelOf, 6> names = {&TChild::Label5, &TChild::Label6, &TChild::Label7,
                                          &TChild::Label8, &TChild::Label9, &TChild::Label10};
    const std::array<LabelOf, 6> setpointNames = {&TChild::Label166, &TChild::Label167, &TChild::Label168,
                                                  &TChild::Label169, &TChild::Label170, &TChild::Label171};
    for (size_t n = 0; n < 6; ++n)
        d.setCase(int(11 + n), [n, a = names[n], b = setpointNames[n]](TChild& c, const QString& value) {
            const bool active = c.SetpointActive[n];
            for (LabelOf label : {a, b}) {
                (c.*label)->setEnabled(active);
                (c.*label)->setCaption(value);
            }
        });
}

void installLiveValues(ReplyDispatcher& d) {
    const struct {
        int index;
        CheckBoxOf box;
        LabelOf label;
    } live[] = {
        {34, &TChild::CheckBox7, &TChild::Label107},   {35, &TChild::CheckBox8, &TChild::Label108},
        {36, &TChild::CheckBox9, &TChild::Label111},   {37, &TChild::CheckBox10, &TChild::Label112},
        {71, &TChild::CheckBox12, &TChild::Label113},  {72, &TChild::CheckBox13, &TChild::Label114},
        {48, &TChild::CheckBox14, &TChild::Label115},  {49, &TChild::CheckBox15, &TChild::Label116},
        {44, &TChild::CheckBox207, &TChild::Label158}, {45, &TChild::CheckBox208, &TChild::Label290},
    };
    for (const auto& v : live)
        d.setCase(v.index, [box = v.box, label = v.label](TChild& c, const QString& value) {
            reply::live(c, c.*box, c.*label, value);
        });
}

void installStates(ReplyDispatcher& d) {
    // Brightness: the track bar follows the meter. The move raises the brightness handler as
    // a user's move would; what it asks to send while the case runs is dropped (a reply
    // never writes), so register 148 is not written back.
    d.setCase(
        180, [](TChild& c, const QString& value) { c.TrackBar1->setPosition(reply::digitsValue(c, value)); });

    // Front-panel buttons: bits 0-6 light the button names, bit 7 is "Disable meter buttons".
    d.setCase(183, [](TChild& c, const QString& value) {
        const int v = reply::digitsValue(c, value);
        reply::bitLabels({c.Label273, c.Label278, c.Label276, c.Label279, c.Label281, c.Label282, c.Label284},
                         v);
        c.CheckBox83->setChecked(bit(v, 7));
    });

    // Rear digital inputs.
    d.setCase(184, [](TChild& c, const QString& value) {
        reply::bitLabels({c.Label89, c.Label90, c.Label91, c.Label92, c.Label98, c.Label99},
                         reply::digitsValue(c, value));
    });

    // Annunciator lamps, the rightmost (Image6) on bit 0; an empty value leaves them.
    d.setCase(195, [](TChild& c, const QString& value) {
        if (value.isEmpty()) return;
        const int v = reply::digitsValue(c, value);
        platform::Image* lamps[] = {c.Image6, c.Image5, c.Image4, c.Image3, c.Image2, c.Image1};
        for (int n = 0; n < 6; ++n) lamps[n]->setVisible(bit(v, n));
    });
}

void installSources(ReplyDispatcher& d) {
    const struct {
        int index;
        ComboOf combo;
        LabelOf summary;
    } sources[] = {
        {202, &TChild::ComboBox2, &TChild::Label490},  {203, &TChild::ComboBox92, &TChild::Label511},
        {204, &TChild::ComboBox60, &TChild::Label508}, {205, &TChild::ComboBox86, &TChild::Label505},
        {206, &TChild::ComboBox9, &TChild::Label502},  {207, &TChild::ComboBox10, &TChild::Label629},
    };
    for (const auto& s : sources)
        d.setCase(s.index, [combo = s.combo, summary = s.summary](TChild& c, const QString& value) {
            // "name_only": the intake set the combo; the case shows the source's name.
            if (!c.profile().dispatcherCases.is(QStringLiteral("sources"), QStringLiteral("name_only")))
                c.SetSourceCombo(c.*combo, value);
            c.ShowSourceName(c.*summary, value);
        });
}

void installFormats(ReplyDispatcher& d) {
    const std::pair<int, FormatControls> formats[] = {
        {231, {&TChild::ComboBox5, &TChild::ComboBox8, &TChild::Label663}},
        {232, {&TChild::ComboBox12, &TChild::ComboBox13, &TChild::Label647}},
        {233, {&TChild::ComboBox22, &TChild::ComboBox23, &TChild::Label648}},
        {234, {&TChild::ComboBox16, &TChild::ComboBox17, &TChild::Label653}},
        {235, {&TChild::ComboBox20, &TChild::ComboBox25, &TChild::Label654}},
        {236, {&TChild::ComboBox4, &TChild::ComboBox3, &TChild::Label662}},
        {237, {&TChild::ComboBox7, &TChild::ComboBox6, &TChild::Label661}},
        {257, {&TChild::ComboBox28, &TChild::ComboBox29, &TChild::Label644}},
    };
    for (const auto& [index, controls] : formats)
        d.setCase(index, [controls = controls](TChild& c, const QString& value) {
            showDisplayFormat(c, controls, value);
        });

    const std::pair<int, TrailingControls> trailing[] = {
        {238, {&TChild::Edit3, &TChild::Label679}},  {239, {&TChild::Edit11, &TChild::Label667}},
        {240, {&TChild::Edit21, &TChild::Label668}}, {241, {&TChild::Edit4, &TChild::Label671}},
        {242, {&TChild::Edit5, &TChild::Label672}},  {243, {&TChild::Edit1, &TChild::Label678}},
        {244, {&TChild::Edit2, &TChild::Label677}},  {258, {&TChild::Edit6, &TChild::Label665}},
    };
    for (const auto& [index, controls] : trailing)
        d.setCase(index, [controls = controls](TChild& c, const QString& value) {
            showTrailingChar(c, controls, value);
        });
}

void installAccessMatrix(ReplyDispatcher& d) {
    // Register 705: Lock Up, Calibration and codes 1-10 visible.
    d.setCase(737, [](TChild& c, const QString& value) {
        const int v = reply::integer(value);
        c.CheckBox130->setChecked(bit(v, 2));
        c.CheckBox119->setChecked(bit(v, 3));
        CheckBox* codes[] = {c.CheckBox120, c.CheckBox121, c.CheckBox122, c.CheckBox123, c.CheckBox124,
                             c.CheckBox125, c.CheckBox126, c.CheckBox127, c.CheckBox128, c.CheckBox129};
        for (int n = 0; n < 10; ++n) codes[n]->setChecked(bit(v, 4 + n));
    });

    // Register 706: Lock Down visible; setpoint values editable (only for a setpoint that has
    // a source); setpoint controls editable.
    d.setCase(738, [](TChild& c, const QString& value) {
        const int v = reply::integer(value);
        c.CheckBox118->setChecked(bit(v, 0));
        CheckBox* values[] = {c.CheckBox106, c.CheckBox107, c.CheckBox108,
                              c.CheckBox109, c.CheckBox110, c.CheckBox111};
        for (int n = 0; n < 6; ++n) values[n]->setChecked(bit(v, 1 + n) && c.SetpointActive[size_t(n)]);
        CheckBox* controls[] = {c.CheckBox100, c.CheckBox101, c.CheckBox102,
                                c.CheckBox103, c.CheckBox104, c.CheckBox105};
        for (int n = 0; n < 6; ++n) controls[n]->setChecked(bit(v, 7 + n));
    });

    // Register 707: the view modes, the even-numbered items in the low byte and the
    // odd-numbered ones in the high byte.
    d.setCase(739, [](TChild& c, const QString& value) {
        const int v = reply::integer(value);
        c.CheckBox113->setChecked(bit(v, 0));
        c.CheckBox115->setChecked(bit(v, 1));
        c.CheckBox117->setChecked(bit(v, 2));
        c.CheckBox99->setChecked(bit(v, 3));
        setPair(c.CheckBox4, c.CheckBox97, bit(v, 4));
        setPair(c.CheckBox21, c.CheckBox93, bit(v, 5));
        setPair(c.CheckBox17, c.CheckBox95, bit(v, 6));
        c.CheckBox112->setChecked(bit(v, 8));
        c.CheckBox114->setChecked(bit(v, 9));
        c.CheckBox116->setChecked(bit(v, 10));
        c.CheckBox98->setChecked(bit(v, 11));
        setPair(c.CheckBox3, c.CheckBox96, bit(v, 12));
        setPair(c.CheckBox11, c.CheckBox18, bit(v, 13));
        setPair(c.CheckBox16, c.CheckBox94, bit(v, 14));
    });
}

}  // namespace

void installDisplayCases(TChild&, ReplyDispatcher& dispatcher) {
    installTexts(dispatcher);
    installLiveValues(dispatcher);
    installStates(dispatcher);
    installSources(dispatcher);
    installFormats(dispatcher);
    installAccessMatrix(dispatcher);
}

}  // namespace plugin
