#include "plugin/variants/series_variant_line.h"

#include "plugin/base_model/base_model_line.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"

namespace plugin {

namespace {

class SeriesVariantLine : public CodeLine {
  public:
    SeriesVariantLine() : baseModel_(makeBaseModelLine()) {
        // The reference intake without the totaliser cut-offs (795, 796): the meter address
        // is read as a number, the option flags leave the table check boxes as the form
        // gives them.
        cases_[-1] = &TChild::IntakeNotesLine;
        for (int i = 161; i <= 171; ++i) cases_[i] = &TChild::IntakeCodeText;
        for (int i = 174; i <= 179; ++i) cases_[i] = &TChild::IntakeCodeText;
        cases_[182] = &TChild::IntakeMeterAddressNumber;
        cases_[186] = &TChild::IntakeVersionOrCaption;
        cases_[192] = &TChild::IntakeOptionFlagsKeepTables;
        for (int i = 211; i <= 216; ++i) cases_[i] = &TChild::IntakeSetpointSource;
        for (int i = 225; i <= 230; ++i) cases_[i] = &TChild::IntakeSetpointControl;
        cases_[255] = &TChild::IntakeLogMemory;
        for (int i = 755; i <= 758; ++i) cases_[i] = &TChild::IntakeLogSource;
        for (int i = 807; i <= 812; ++i) cases_[i] = &TChild::IntakeSetpointReset;
        // Series L: the model text sets the display digits as soon as it arrives.
        optional_[185] = &TChild::IntakeModelDigits;
    }

    CodeLineKind kind() const override { return CodeLineKind::SeriesVariant; }
    const IntakeTable& intakeCases() const override { return cases_; }
    const IntakeTable& optionalIntakeCases() const override { return optional_; }

    // The offline image stores and answers only, as the base models' does.
    void answerOffline(TChild& child, const QString& command) const override {
        baseModel_->answerOffline(child, command);
    }

    QString digitsOnly(const QString& text, bool strip, bool dropLast) const override {
        return base_model::DigitsOnly(text, strip, dropLast);
    }

    QString formatValue(const QString& text, int format, int trailing) const override {
        return base_model::FormatValue(text, format, trailing);
    }

  private:
    std::unique_ptr<CodeLine> baseModel_;
    IntakeTable cases_;
    IntakeTable optional_;
};

}  // namespace

std::unique_ptr<CodeLine> makeSeriesVariantLine() {
    return std::make_unique<SeriesVariantLine>();
}

}  // namespace plugin
