/*
 * Picks and builds the object that turns the meter's command text into window updates for one code
 * line. makeCodeLine maps a CodeLineKind to a CodeLine, and CedarBLine is the one defined here.
 * CedarBLine routes replies through a table of TChild intake methods. Offline, it answers commands
 * from the window's register image in StringGrid1 (8 cells per row) instead of sending them to a
 * meter. Reads come back through TChild::ReceiveReply just as a meter reply would, and writes are
 * stored in the grid.
 */
#include "plugin/core/code_line.h"

#include "platform/errors.h"
#include "plugin/base_model/base_model_line.h"
#include "plugin/core/child.h"
#include "plugin/core/value_format.h"
#include "plugin/variants/series_variant_line.h"

namespace plugin {

// This base version throws, so only a code line that overrides it can measure the macro program.
int CodeLine::computeProgramLength(const TChild&) const {
    throw platform::Error(QStringLiteral("This code line does not measure the macro program"));
}

// Left-pads to three characters: "7" becomes "007". "1234" is returned unchanged.
QString PadZeros(const QString& text) {
    QString out = text;
    while (out.size() < 3) out.prepend('0');
    return out;
}

namespace {

// The reference line (CedarB, CedarC, CedarA).
class CedarBLine : public CodeLine {
  public:
    // Maps each listed key to the TChild intake method that handles its reply. Key -1 goes to the
    // notes line.
    CedarBLine() {
        cases_[-1] = &TChild::IntakeNotesLine;
        for (int i = 161; i <= 171; ++i) cases_[i] = &TChild::IntakeCodeText;
        for (int i = 174; i <= 179; ++i) cases_[i] = &TChild::IntakeCodeText;
        cases_[182] = &TChild::IntakeMeterAddress;
        cases_[186] = &TChild::IntakeVersion;
        cases_[192] = &TChild::IntakeOptionFlags;
        for (int i = 211; i <= 216; ++i) cases_[i] = &TChild::IntakeSetpointSource;
        for (int i = 225; i <= 230; ++i) cases_[i] = &TChild::IntakeSetpointControl;
        cases_[255] = &TChild::IntakeLogMemory;
        for (int i = 755; i <= 758; ++i) cases_[i] = &TChild::IntakeLogSource;
        cases_[795] = &TChild::IntakeCutOff;
        cases_[796] = &TChild::IntakeCutOff;
        for (int i = 807; i <= 812; ++i) cases_[i] = &TChild::IntakeSetpointReset;
    }

    CodeLineKind kind() const override { return CodeLineKind::CedarB; }
    const IntakeTable& intakeCases() const override { return cases_; }

    // Reads are answered with the image's value through the intake, exactly as a meter
    // reply; writes are stored. A write of a format, trailing-character or source register
    // then re-formats the image cells of the values shown in that source's format.
    void answerOffline(TChild& child, const QString& text) const override {
        // Before the data is loaded, offline commands get no answer and write nothing.
        if (!child.DataLoaded) return;
        // From the second character skip digits; the next character is the command letter.
        int pos = 1;
        while (pos < text.size() && text[pos].isDigit()) ++pos;
        if (pos >= text.size()) return;
        const bool read = text[pos] == 'R';
        const QString rest = text.mid(pos + 1);
        const int comma = rest.indexOf(',');
        const QString reg = comma < 0 ? rest : rest.left(comma);
        const int index = registerIndex(reg);
        // Registers beyond the profile's highest index are ignored.
        if (index < 0 || index > child.profile().highestIndex) return;
        const int row = index / 8, col = index % 8;
        if (read) {
            // Sends the reply as "index*value", for example "37*" followed by cell (5, 4), so the
            // same intake path handles it.
            child.ReceiveReply(QStringLiteral("%1*%2").arg(index).arg(child.StringGrid1->Cell(col, row)));
            return;
        }
        const QString value = comma < 0 ? QString() : rest.mid(comma + 1);
        // What the values were shown with, before the write changes it.
        const bool reformats = index >= 32 && TChild::ReformatsAfterWrite(index - 32);
        // The snapshot is taken before the cell is overwritten, because the reformat needs the
        // format the values were shown in.
        const ShownBefore before = reformats ? child.SnapshotShown() : ShownBefore{};
        // Adds rows one at a time until the target row exists.
        while (child.StringGrid1->RowCount() <= row)
            child.StringGrid1->setRowCount(child.StringGrid1->RowCount() + 1);
        child.StringGrid1->setCell(col, row, value);
        if (reformats) child.ReformatAfterOfflineWrite(index - 32, before);
    }

    // With dropLast and strip, "12.5A" becomes "12.5" and then "125". Text that is empty after the
    // chop becomes "0". Stripping text with no digits returns an empty string.
    QString digitsOnly(const QString& text, bool strip, bool dropLast) const override {
        QString out = text;
        if (dropLast) out.chop(1);
        if (out.isEmpty()) out = "0";
        if (strip) {
            QString digits;
            for (QChar c : out)
                if (c >= '0' && c <= '9') digits.append(c);
            out = digits;
        }
        return out;
    }

    QString formatValue(const QString& text, int format, int trailing) const override {
        return formatValueIn(text, format, trailing);
    }

  private:
    IntakeTable cases_;
};

}  // namespace

// A kind that no case returns for reaches the throw after the switch.
std::unique_ptr<CodeLine> makeCodeLine(CodeLineKind kind) {
    switch (kind) {
        case CodeLineKind::CedarB:
            return std::make_unique<CedarBLine>();
        case CodeLineKind::BaseModel:
            return makeBaseModelLine();
        case CodeLineKind::SeriesVariant:
            return makeSeriesVariantLine();
    }
    throw platform::Error(
        QStringLiteral("The %1 code line is not part of this build").arg(codeLineName(kind)));
}

}  // namespace plugin
