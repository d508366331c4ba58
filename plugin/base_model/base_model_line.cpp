#include "plugin/base_model/base_model_line.h"

#include "platform/convert.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/value_format.h"

namespace plugin {

namespace base_model {

QString DigitsOnly(const QString& text, bool strip, bool dropLast) {
    QString out = text;
    if (strip && !out.isEmpty()) {
        // The walk examines the first character always, then goes on only while its position
        // lies before the last character: the final character is kept as it is.
        int pos = 0;
        do {
            if (out[pos] == '.' || out[pos] == ':')
                out.remove(pos, 1);
            else
                ++pos;
        } while (pos + 1 < out.size());
    }
    if (dropLast) out.chop(1);
    return out;
}

namespace {

// "h:mm" of a number of minutes.
QString hoursMinutes(int minutes) {
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar('0'));
}

// Minutes of the day of a clock register: a value outside the day wraps into it.
int minuteOfDay(const QString& text) {
    const int m = platform::strToInt(text) % 1440;
    return m < 0 ? m + 1440 : m;
}

// Nine octal digits, the highest first, each written as a decimal number; then leading
// characters go while the text is longer than two and its second character is "0".
QString octal(const QString& text) {
    const qint64 value = platform::strToInt(text);
    qint64 rest = value < 0 ? -value : value;
    QString out;
    qint64 weight = 1;
    for (int k = 0; k < 8; ++k) weight *= 8;
    for (int k = 8; k >= 0; --k) {
        out += QString::number(rest / weight);
        rest %= weight;
        weight /= 8;
    }
    while (out.size() > 2 && out[1] == '0') out.remove(0, 1);
    return value < 0 ? QStringLiteral("-") + out : out;
}

}  // namespace

QString FormatValue(const QString& text, int format, int trailing) {
    QString out = text;
    const int c = trailing & 0xFF;
    // The trailing character stands in a decimal layout only: a clock, time or octal value
    // is shown without it (it would make the number unreadable).
    const bool decimal = format >= 0 && format <= FormatExternalPoint;
    if (c != 0 && (decimal || format < 0)) out += QChar(c);
    if (decimal) {
        const bool negative = out.startsWith('-');
        const int start = negative ? 1 : 0;
        while (out.size() - start < format + 1) out.insert(start, '0');
        if (format == 0) {
            while (out.size() > 1 && out.startsWith('0')) out.remove(0, 1);
        } else if (format < FormatExternalPoint) {
            out.insert(out.size() - format, '.');
        }
        return out;
    }
    switch (format) {
        case Format12Hour: {
            const int m = minuteOfDay(out);
            return hoursMinutes(m % 720) + (m < 720 ? QStringLiteral("A") : QStringLiteral("P"));
        }
        case Format24Hour:
            return hoursMinutes(minuteOfDay(out));
        case FormatHoursMinsSecs: {
            QString time = convertTime(out);
            if (const int point = time.lastIndexOf('.'); point >= 0) time.remove(point, 2);
            return time;
        }
        case FormatDaysHoursMins:
            return formatDaysHoursMins(out);
        case FormatOctal:
            return octal(out);
        default:
            return out;
    }
}

QStringList RereadCommands(int reg) {
    QStringList reads;
    auto row = [&reads](int value, int autoZero, int rate, int aperture, int averaging) {
        for (int r : {value, autoZero, rate, aperture, averaging}) reads << QStringLiteral("SR%1").arg(r);
    };
    switch (reg) {
        case 199:
        case 206:
        case 204:
        case 211:
            reads << QStringLiteral("SR763");
            break;
        case 205:
        case 212:
            reads << QStringLiteral("SR764");
            break;
        case 225:
        case 226:
            row(27, 734, 739, 766, 744);
            break;
        case 200:
        case 207:
            row(28, 735, 740, 767, 745);
            break;
        case 201:
        case 208:
            row(29, 736, 741, 768, 746);
            break;
        case 202:
        case 209:
            row(104, 737, 742, 769, 747);
            break;
        case 203:
        case 210:
            row(105, 738, 743, 770, 748);
            break;
        default:
            break;
    }
    for (int r = 6; r <= 11; ++r) reads << QStringLiteral("SR%1").arg(r);
    for (int r = 34; r <= 37; ++r) reads << QStringLiteral("SR%1").arg(r);
    return reads;
}

int ComputeProgramLength(const TChild& child) {
    // A register holds a 16-bit word.
    auto word = [&child](int reg) { return quint32(platform::strToInt(child.imageCell(reg + 32))) & 0xFFFF; };
    qint64 result = 0;
    qint64 k = 94;
    for (int i = 0; i < 31; ++i) {
        const int a = 2049 + 3 * i;
        quint32 start = (((word(a) & 0xFF) << 8) + ((word(a + 1) & 0xFF00) >> 8)) & 0xFFFF;
        if (start == 0xFFFF) start = 0;
        quint32 len = word(a + 2);
        if (len == 0xFFFF) len = 0;
        const qint64 v = qint64(start / 2) + len;
        if (v > result + k) result = v - k;
        k -= 3;
    }
    return int(result);
}

}  // namespace base_model

namespace {

class BaseModelLine : public CodeLine {
  public:
    BaseModelLine() {
        cases_[-1] = &TChild::IntakeNotesLine;
        for (int i = 161; i <= 171; ++i) cases_[i] = &TChild::IntakeCodeText;
        for (int i = 174; i <= 179; ++i) cases_[i] = &TChild::IntakeCodeText;
        // The display digits are taken in at once, so that the values the backlog shows when
        // the read completes (the scale factors come before the version text) are laid out
        // for the meter's own display; the caption stays with the dispatcher.
        cases_[186] = &TChild::IntakeDisplayDigits;
        // The table check boxes keep the states the form gives them.
        cases_[192] = &TChild::IntakeOptionFlagsKeepTables;
        for (int i = 211; i <= 216; ++i) cases_[i] = &TChild::IntakeSetpointSource;
        for (int i = 225; i <= 230; ++i) cases_[i] = &TChild::IntakeSetpointControl;
        cases_[255] = &TChild::IntakeLogMemory;
        for (int i = 755; i <= 758; ++i) cases_[i] = &TChild::IntakeLogSource;
        for (int i = 807; i <= 812; ++i) cases_[i] = &TChild::IntakeSetpointReset;
    }

    CodeLineKind kind() const override { return CodeLineKind::BaseModel; }
    const IntakeTable& intakeCases() const override { return cases_; }
    bool setsUpTableGrids() const override { return false; }

    // A read is answered with the image's cell, a write with its own value; either line
    // passes through the intake (which stores it) and the dispatcher, as a meter reply does.
    void answerOffline(TChild& child, const QString& command) const override {
        if (!child.DataLoaded || command.size() < 3) return;
        const bool write = command[1] == 'W';
        const QString rest = command.mid(2);
        const int comma = rest.indexOf(',');
        const QString reg = comma < 0 ? rest : rest.left(comma);
        int index;
        if (reg[0] >= 'A' && reg <= QStringLiteral("Z")) {
            index = reg[0].unicode() - 'A';
        } else {
            // Only the window's own commands come here; a register that is no number is
            // answered with nothing.
            const auto number = platform::tryStrToInt(reg);
            if (!number) return;
            index = *number + 32;
        }
        const QString value = write ? (comma < 0 ? QString() : rest.mid(comma + 1)) : child.imageCell(index);
        child.ReceiveReply(QStringLiteral("%1*%2").arg(index).arg(value));
    }

    QString digitsOnly(const QString& text, bool strip, bool dropLast) const override {
        return base_model::DigitsOnly(text, strip, dropLast);
    }

    QString formatValue(const QString& text, int format, int trailing) const override {
        return base_model::FormatValue(text, format, trailing);
    }

    bool rereadScaled(TChild& child, int reg) const override {
        for (const QString& command : base_model::RereadCommands(reg)) child.SendCommand(command);
        return true;
    }

    int computeProgramLength(const TChild& child) const override {
        return base_model::ComputeProgramLength(child);
    }

  private:
    IntakeTable cases_;
};

}  // namespace

std::unique_ptr<CodeLine> makeBaseModelLine() {
    return std::make_unique<BaseModelLine>();
}

}  // namespace plugin
