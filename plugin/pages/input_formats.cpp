// Display format, rounding and trailing character of each source (primary display, result,
// channels 1-4, totalisers 1-2), the re-read of the values shown in them, and the offline
// re-formatting of the analog output scaling values and the totaliser values.
//
// A format register (199-205, 225) holds three digits: the rounding (digit 1) and the format
// code (digits 2-3); a trailing-character register (206-212, 226) the character's code.
#include <QColor>
#include <QStringList>

#include "platform/application.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/pages/input_pages.h"

namespace plugin {

using platform::CheckBox;
using platform::ComboBox;
using platform::Component;
using platform::Edit;

namespace inputs {

namespace {

// The colours of a trailing-character edit: the window colour while it holds a character,
// the colour of inactive caption text while it is empty.
const QColor WindowColor(0xff, 0xff, 0xff);
const QColor InactiveCaptionTextColor(0x43, 0x4e, 0x54);

// The source number of a format or trailing-character register (0 for any other).
int sourceOfRegister(int reg) {
    if (reg == 199 || reg == 206) return 1;
    if (reg == 225 || reg == 226) return 2;
    if (reg >= 200 && reg <= 205) return reg - 197;
    if (reg >= 207 && reg <= 212) return reg - 204;
    return 0;
}

// The rounding combo of a source.
ComboBox* roundingCombo(const TChild& c, int source) {
    switch (source) {
        case 2:
            return c.ComboBox29;
        case 3:
            return c.ComboBox13;
        case 4:
            return c.ComboBox23;
        case 5:
            return c.ComboBox17;
        case 6:
            return c.ComboBox25;
        case 7:
            return c.ComboBox3;
        case 8:
            return c.ComboBox6;
        default:
            return c.ComboBox8;
    }
}

// The value read again after a source's rounding changed.
const char* roundingRead(int source) {
    static const char* const reads[9] = {"SR0",   "SR0",   "SR27", "SR28", "SR29",
                                         "SR104", "SR105", "SR0",  "SR0"};
    return reads[source >= 1 && source <= 8 ? source : 1];
}

void sendAll(TChild& c, const QStringList& commands) {
    for (const QString& command : commands) c.SendCommand(command);
}

// Whether the meter's value of a register is known: its image cell holds one. These handlers
// are bound by the form and run while the first values are still arriving, when the combos
// and edits show nothing of the meter yet.
bool registerRead(const TChild& c, int reg) {
    return !c.imageCell(reg + 32).trimmed().isEmpty();
}

}  // namespace

// Queues the reads of the values shown in the format of the register's source, then the
// setpoint values and the analog output scaling values. A source's auto-zero register is
// read only while its auto zero is enabled.
void RereadScaled(TChild& c, int reg) {
    if (c.codeLine().rereadScaled(c, reg)) return;
    struct Row {
        int offset;
        int autoZero;
        CheckBox* enabled;
        int rate, aperture, averaging;
    };
    QStringList reads;
    const int source = sourceOfRegister(reg);
    if (source == 1) {
        reads << "SR763";
    } else if (source >= 2 && source <= 6) {
        const Row rows[5] = {
            {27, 734, c.CheckBox5, 739, 766, 744},    {28, 735, c.CheckBox90, 740, 767, 745},
            {29, 736, c.CheckBox91, 741, 768, 746},   {104, 737, c.CheckBox92, 742, 769, 747},
            {105, 738, c.CheckBox209, 743, 770, 748},
        };
        const Row& r = rows[source - 2];
        reads << QStringLiteral("SR%1").arg(r.offset);
        if (r.enabled->Checked()) reads << QStringLiteral("SR%1").arg(r.autoZero);
        reads << QStringLiteral("SR%1").arg(r.rate) << QStringLiteral("SR%1").arg(r.aperture)
              << QStringLiteral("SR%1").arg(r.averaging);
    } else if (source == 7) {
        reads << "SR761"
              << "SR763";
    } else if (source == 8) {
        reads << "SR762"
              << "SR764";
    }
    for (int r = 6; r <= 11; ++r) reads << QStringLiteral("SR%1").arg(r);
    for (int r = 34; r <= 37; ++r) reads << QStringLiteral("SR%1").arg(r);
    sendAll(c, reads);
}

namespace {

// The format combo changed: the format code with the rounding shown (the cached rounding
// while the rounding combo shows none), written and read back, then the values shown in it
// read again.
void FormatDisplay(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    if (!combo || combo->ItemIndex() < 0) return;
    const int reg = combo->Tag();
    const int source = sourceOfRegister(reg);
    if (source == 0) return;
    // The rounding as the rounding combo shows it once the window is live, else as read;
    // while it is unknown nothing is written rather than a rounding of "None".
    const int rounding = roundingCombo(c, source)->ItemIndex();
    const bool roundingShown = c.DataLoaded && rounding >= 0;
    if (!roundingShown && !registerRead(c, reg)) return;
    QString text = c.FormatCode(combo);  // sets ActiveComboBox; padded to three digits
    if (roundingShown) setDigit(text, 1, rounding);
    c.WriteRegister(QString::number(reg), text);
    RereadScaled(c, reg);
}

// The rounding combo changed: digit 1 of the format register := the rounding item ("None",
// "2 x", "5 x", "10 x"), the format code as the format combo shows it (the cached code while
// it shows none); written, read back, and the source's companion value read.
void DisplayRounding(TChild& c, Component* sender) {
    auto* combo = dynamic_cast<ComboBox*>(sender);
    if (!combo || combo->ItemIndex() < 0) return;
    const int reg = combo->Tag();
    const int source = sourceOfRegister(reg);
    if (source == 0) return;
    // The format as the format combo shows it once the window is live, else as read; while
    // it is unknown nothing is written rather than "No decimal point".
    ComboBox* format = c.FormatCombo(source);
    const bool formatShown = c.DataLoaded && format->ItemIndex() >= 0;
    if (!formatShown && !registerRead(c, reg)) return;
    QString text = formatShown ? c.FormatCode(format) : PadZeros(c.imageCell(reg + 32).trimmed());
    c.ActiveComboBox = combo;
    setDigit(text, 1, combo->ItemIndex());
    c.WriteRegister(QString::number(reg), text);
    c.SendCommand(QLatin1String(roundingRead(source)));
}

void CharacterChange(TChild& c, Component* sender) {
    auto* edit = dynamic_cast<Edit*>(sender);
    if (!edit) return;
    // Raised by a reply being shown, it only colours: the window's scratch is left alone.
    if (!c.ShowingReply()) c.ActiveEdit = edit;
    edit->setColor(edit->Text().isEmpty() ? InactiveCaptionTextColor : WindowColor);
}

// Leaving a trailing-character edit writes its first character's code (0 when empty: no
// character), reads it back and reads again the values shown with it.
void CharacterSend(TChild& c, Component* sender) {
    auto* edit = dynamic_cast<Edit*>(sender);
    if (!edit || sourceOfRegister(edit->Tag()) == 0) return;
    const QString text = edit->Text();
    // An empty edit that does not show the meter's character yet (the window is not live,
    // or the character was never read) clears nothing in the meter.
    if (text.isEmpty() && (!c.DataLoaded || !registerRead(c, edit->Tag()))) return;
    c.ActiveEdit = edit;
    // Passing through the edit writes nothing: only a character the user changed is sent.
    if (!edit->Modified()) return;
    // The meter keeps a one-byte character: a character beyond Latin-1 would come back as
    // another one, and is not written; the user is told, as by every text editor.
    if (TChild::RefuseCharacters(text)) return;
    const int code = text.isEmpty() ? 0 : int(text.at(0).unicode());
    const QString reg = QString::number(edit->Tag());
    c.WriteRegister(reg, QString::number(code));
    RereadScaled(c, edit->Tag());
}

// Offline: an analog output whose data source is the source re-formats its two scaling
// values into the source's format. After a write of the output's source register the values
// were shown in the former source's format, after a format write in the source's own.
void RescaleAnalogOutputs(TChild& c, int source, const ShownBefore& before) {
    const struct {
        ComboBox* combo;
        int reg;
        platform::Label* low;
        platform::Label* high;
    } outputs[2] = {{c.ComboBox9, 174, c.Label93, c.Label94}, {c.ComboBox10, 175, c.Label102, c.Label103}};
    for (const auto& o : outputs) {
        if (o.combo->ItemIndex() != source) continue;
        const auto was = before.sourceOf.find(o.reg);
        const int sourceNow = c.SourceCodeToIndex(c.imageCell(o.reg + 32));
        const bool sourceWritten = was != before.sourceOf.end() && was->second != sourceNow;
        const ShownFormat shownIn = sourceWritten ? before.ofSourceRegister(o.reg) : before.ofSource(source);
        for (platform::Label* label : {o.low, o.high}) c.ReformatLabelIntoImage(label, source, shownIn);
    }
}

// Offline: the totaliser values (registers 761, 762) into their totaliser's format.
void RescaleTotals(TChild& c, const ShownBefore& before) {
    c.ReformatLabelIntoImage(c.Label40, 7, before.ofSource(7));
    c.ReformatLabelIntoImage(c.Label45, 8, before.ofSource(8));
}

}  // namespace

void installFormatHandlers(TChild& child) {
    child.publishHandler("FormatDisplay", userHandler(child, FormatDisplay));
    child.publishHandler("DisplayRounding", userHandler(child, DisplayRounding));
    child.publishHandler("CharacterSend", userHandler(child, CharacterSend));
    // Colouring shows what the edit holds, whoever changed it.
    child.publishHandler("CharacterChange",
                         platform::NotifyEvent([&child](Component* s) { CharacterChange(child, s); }));

    child.registerRescaleStep("RescaleAnalogOutputs", [&child](int source, const ShownBefore& before) {
        RescaleAnalogOutputs(child, source, before);
    });
    child.registerRescaleStep("RescaleTotals",
                              [&child](int, const ShownBefore& before) { RescaleTotals(child, before); });
    // The spare step re-formats nothing.
    child.registerRescaleStep("RescaleSpare", [](int, const ShownBefore&) {});
}

}  // namespace inputs
}  // namespace plugin
