// Offline re-formatting. With no port open the window answers its own commands from the
// register image; a write of a source's format or trailing-character register (or of a
// register choosing a source) changes how the values of that source are shown, so the image
// cells of those values are re-formatted: each value is read back (from its cell, or else
// from its label) with the format it was shown in and stored in the source's new format, as
// the meter would now answer it. A value that does not decode leaves its cell alone.
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/value_format.h"

namespace plugin {

// The format of a source as the image gives it: its format register's code, or while that
// cell is empty the combo's item; its trailing character, 0 when the cell holds no number.
namespace {

ShownFormat formatFromImage(const TChild& child, int source) {
    ShownFormat f;
    const QString formatCell = child.imageCell(TChild::FormatRegister(source) + 32);
    f.format = formatCell.trimmed().isEmpty() ? child.FormatCombo(source)->ItemIndex()
                                              : formatOfRegisterText(formatCell);
    f.trailing =
        platform::tryStrToInt(child.imageCell(TChild::TrailingRegister(source) + 32)).value_or(0) & 0xFF;
    return f;
}

}  // namespace

ShownBefore TChild::SnapshotShown() const {
    ShownBefore before;
    for (int s = 1; s <= 8; ++s) before.sources[size_t(s)] = formatFromImage(*this, s);
    for (int reg : {174, 175, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190})
        before.sourceOf[reg] = SourceCodeToIndex(imageCell(reg + 32));
    return before;
}

bool TChild::ReformatsAfterWrite(int reg) {
    return reg == 174 || reg == 175 || (reg >= 179 && reg <= 190) || (reg >= 199 && reg <= 212) ||
           reg == 225 || reg == 226;
}

ShownFormat TChild::PresentFormat(int source) const {
    return formatFromImage(*this, source);
}

// The value comes from its image cell when the cell holds exactly the text the former format
// shows for it: that is what an earlier re-format stored (or the meter answered in that
// format), while the label may still show an older text: offline nothing re-reads the value
// after a format write, so after two format writes in a row the caption is two formats
// behind. A cell in any other form (never read, a placeholder, a raw number) leaves the
// caption to decode.
bool TChild::ReformatLabelIntoImage(platform::Label* label, int source, const ShownFormat& shownIn) {
    const int index = label->Tag() + 32;
    const QString cellText = imageCell(index);
    auto value = decodeShownValue(cellText, shownIn.format, shownIn.trailing);
    if (value &&
        codeLine_->formatValue(QString::number(*value), shownIn.format, shownIn.trailing) != cellText)
        value.reset();
    if (!value) {
        QString caption = label->Caption();
        // A capture band of 0 is shown as "OFF".
        if (label->Tag() >= 734 && label->Tag() <= 738 && caption == QLatin1String("OFF"))
            caption = QStringLiteral("0");
        value = decodeShownValue(caption, shownIn.format, shownIn.trailing);
    }
    if (!value) return false;
    const ShownFormat now = PresentFormat(source);
    const QString text = codeLine_->formatValue(QString::number(*value), now.format, now.trailing);
    if (StringGrid1->RowCount() <= index / 8) StringGrid1->setRowCount(index / 8 + 1);
    StringGrid1->setCell(index % 8, index / 8, text);
    return true;
}

void TChild::ReformatAfterOfflineWrite(int reg, const ShownBefore& before) {
    auto step = [&](const char* name, int source) {
        if (auto it = rescaleSteps_.find(QLatin1String(name)); it != rescaleSteps_.end())
            it->second(source, before);
    };
    auto rescale = [&](int source) {
        step("RescaleSetpointValues", source);
        step("RescaleResetValues", source);
        step("RescaleAnalogOutputs", source);
        step("RescaleTotals", source);
    };
    const QString written = imageCell(reg + 32);
    if (reg == 174 || reg == 175) return step("RescaleAnalogOutputs", SourceCodeToIndex(written));
    if (reg >= 179 && reg <= 184) return step("RescaleSetpointValues", SourceCodeToIndex(written));
    if (reg >= 185 && reg <= 190) return step("RescaleResetValues", SourceCodeToIndex(written));

    int source = 0;
    if (reg == 199 || reg == 206)
        source = 1;
    else if (reg == 225 || reg == 226)
        source = 2;
    else if (reg >= 200 && reg <= 205)
        source = reg - 197;
    else if (reg >= 207 && reg <= 212)
        source = reg - 204;
    if (source == 0) return;

    if (source >= 2 && source <= 6) {
        // The value labels of the result and channels 1-4: offset, auto zero capture band,
        // rate of change, averaging window, aperture window.
        platform::Label* const labels[5][5] = {
            {Label156, Label136, Label123, Label347, Label125},  // result
            {Label71, Label120, Label28, Label258, Label88},     // channel 1
            {Label87, Label25, Label19, Label150, Label23},      // channel 2
            {Label130, Label16, Label12, Label146, Label14},     // channel 3
            {Label143, Label378, Label138, Label133, Label363},  // channel 4
        };
        for (platform::Label* label : labels[source - 2])
            ReformatLabelIntoImage(label, source, before.ofSource(source));
    }
    rescale(source);
}

}  // namespace plugin
