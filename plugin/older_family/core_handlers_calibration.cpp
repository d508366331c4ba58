// The "Calibrate Analog Output" buttons of the "Calibration" page: the analog output
// calibration dialog the series windows use, run for the family's window.
#include <algorithm>

#include "plugin/core/register_value.h"
#include "plugin/older_family/core_handlers.h"
#include "plugin/pages/calibrate_analog.h"

namespace older_family {

namespace {

constexpr int LowestPosition = -32768;
constexpr int HighestPosition = 32767;

// The family's window as the dialog sees it.
class FamilyCalibrationWindow : public plugin::CalibrationWindow {
  public:
    explicit FamilyCalibrationWindow(FamilyChild& window) : window_(window) {}
    platform::Form& calibrationOwner() override { return window_; }
    bool calibrationSend(const QString& command) override { return window_.SendCommand(command); }
    QString calibrationImageCell(int index) const override { return window_.imageCell(index); }
    // The image text without the primary display's trailing character (register 206), its
    // sign kept and its other non-digits ignored, within the bar's range; no digits give 0.
    int calibrationStartPosition(const QString& imageText) const override {
        QString text = imageText.trimmed();
        const int trailing = plugin::registerWord(window_.imageCell(206 + 32)).value_or(0);
        if (trailing > 0 && !text.isEmpty() && text.back().unicode() == trailing) text.chop(1);
        qint64 magnitude = 0;
        bool digits = false;
        for (QChar c : text) {
            if (c < '0' || c > '9') continue;
            digits = true;
            if (magnitude <= HighestPosition + 1) magnitude = magnitude * 10 + (c.unicode() - '0');
        }
        if (!digits) return 0;
        const qint64 value = text.startsWith(QLatin1Char('-')) ? -magnitude : magnitude;
        return int(std::clamp<qint64>(value, LowestPosition, HighestPosition));
    }
    platform::Timer* calibrationClock() const override {
        return core::control<platform::Timer>(window_, QStringLiteral("Timer2"));
    }
    bool calibrationBlocked() const override { return window_.ShowingReply(); }
    void calibrationSourceFromPage(int output) override {
        if (auto* combo = core::control<platform::ComboBox>(
                window_, output == 1 ? QStringLiteral("ComboBox9") : QStringLiteral("ComboBox10")))
            window_.calibrationSourceChange(combo);
    }

  private:
    FamilyChild& window_;
};

}  // namespace

void FamilyChild::CalibrateAnalog(platform::Component* Sender) {
    FamilyCalibrationWindow window(*this);
    const bool first = Sender && Sender == FindComponent(QStringLiteral("Button1"));
    plugin::RunCalibration(window, first ? 1 : 2);
}

// The output's source is written again from its combo on the page.
void FamilyChild::calibrationSourceChange(platform::ComboBox* combo) {
    SourceChange(combo);
}

}  // namespace older_family
