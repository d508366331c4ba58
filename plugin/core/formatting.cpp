// Value formatting: the window's side of the display formats (the format combo and registers
// of each source, its trailing character) and the small label routines of the pages.
#include <QFontMetrics>

#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/core/value_format.h"

namespace plugin {

platform::ComboBox* TChild::FormatCombo(int source) const {
    switch (source) {
        case 2:
            return ComboBox28;
        case 3:
            return ComboBox12;
        case 4:
            return ComboBox22;
        case 5:
            return ComboBox16;
        case 6:
            return ComboBox20;
        case 7:
            return ComboBox4;
        case 8:
            return ComboBox7;
        default:
            return ComboBox5;
    }
}

int TChild::FormatRegister(int source) {
    if (source == 2) return 225;
    if (source >= 3 && source <= 8) return 197 + source;  // 200..205
    return 199;
}

int TChild::TrailingRegister(int source) {
    if (source == 2) return 226;
    if (source >= 3 && source <= 8) return 204 + source;  // 207..212
    return 206;
}

int TChild::DisplayFormat(int source) const {
    return FormatCombo(source)->ItemIndex();
}

QString TChild::FormatValue(const QString& text, int source) const {
    return codeLine_->formatValue(text, DisplayFormat(source), TrailingChar(source));
}

QString TChild::FormatCode(platform::ComboBox* formatCombo) {
    ActiveComboBox = formatCombo;
    QString text = PadZeros(imageCell(formatCombo->Tag() + 32));
    const QString code = formatCodeOfItem(formatCombo->ItemIndex());
    if (!code.isEmpty()) text.replace(1, 2, code);
    return text;
}

QString TChild::FormatForSource(platform::ComboBox* sourceCombo) {
    ActiveComboBox = sourceCombo;
    const int item = sourceCombo->ItemIndex();
    return FormatCode(item >= 2 && item <= 8 ? FormatCombo(item) : ComboBox5);
}

// The register holds the character's code as a decimal number; only the low 8 bits count. A
// value that is no whole number (an unset cell, a meter's odd value) is no trailing
// character: the values of the source are still shown.
int TChild::TrailingChar(int source) const {
    return trailingCharacterCode(imageCell(TrailingRegister(source) + 32)).value_or(0);
}

QString TChild::ConvertTime(const QString& text) const {
    return convertTime(text);
}

QString TChild::FormatDaysHoursMins(const QString& minutes) const {
    return formatDaysHoursMins(minutes);
}

// A scaling value padded with zeros to the display's width.
QString TChild::PadFraction(const QString& text) const {
    return padFraction(text, DisplayDigits);
}

QString TChild::DigitsOnly(const QString& text, bool strip, bool dropLast) const {
    return codeLine_->digitsOnly(text, strip, dropLast);
}

// A right-justified, auto-sized live value: the font shrinks until the value keeps 10 pixels
// from its parent's edge, grows while it is more than 50 pixels away, and stays between 1
// and 18 points (a text too wide even at the smallest size ends the shrinking there).
void TChild::FitLabelFont(platform::Label* label) {
    constexpr int Smallest = 1, Largest = 18;
    QFont font = label->Font();
    const bool pixels = font.pointSize() <= 0;
    int size = pixels ? font.pixelSize() : font.pointSize();
    auto apply = [&](int s) {
        size = s;
        if (pixels)
            font.setPixelSize(s);
        else
            font.setPointSize(s);
        label->setFont(font);
    };
    while (label->Left() < 10 && size > Smallest) apply(size - 1);
    while (label->Left() > 50 && size < Largest) apply(size + 1);
    if (size > Largest) apply(Largest);
}

void TChild::ShowOnOff(platform::CheckBox* box, platform::Label* label) {
    label->setCaption(box->Checked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

void TChild::ShowEdgeMode(int value, platform::Label* label) {
    static const char* const modes[] = {"OFF", "Make", "Break", "Both", "Level", "OFF", "OFF", "OFF"};
    label->setCaption(QLatin1String(modes[value & 7]));
}

void TChild::ShowResetType(int type, platform::Label* label) {
    static const char* const types[] = {"Const", "i-s+C", "d+C"};
    label->setCaption(type >= 0 && type <= 2 ? QLatin1String(types[type]) : QLatin1String("Reg"));
}

}  // namespace plugin
