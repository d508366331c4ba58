// The analog output calibration dialog and the handler of the "Calibrate Analog Output"
// buttons that runs it (see calibrate_analog.h for the registers and the rules).
#include "plugin/pages/calibrate_analog.h"

#include <algorithm>
#include <memory>

#include "platform/application.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/window_objects.h"
#include "plugin/pages/dialog_forms.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

using platform::Component;
using platform::TrackBar;

namespace {

const QString FormPath = QStringLiteral(":/plugin/forms/TCalibrateAnalog.yaml");

// The range of the bars while the dialog runs: the meter's 16-bit calibration values.
constexpr int LowestPosition = -32768;
constexpr int HighestPosition = 32767;

// The registers of each output: low and high calibration, source.
struct OutputRegisters {
    int low, high, source;
};
constexpr OutputRegisters Outputs[2] = {{30, 32, 174}, {31, 33, 175}};

// A source register's text as the meter holds it, when it is a plain source code or register
// number; empty otherwise.
QString sourceCodeText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5) return {};
    for (QChar c : t)
        if (c < '0' || c > '9') return {};
    return QString::number(t.toInt());
}

}  // namespace

TCalibrateAnalog::TCalibrateAnalog(CalibrationWindow& owner)
    : Form(QStringLiteral("TCalibrateAnalog"), &owner.calibrationOwner()), Child(owner) {
    declare(TrackBar1, "TrackBar1");
    declare(Label1, "Label1");
    declare(TrackBar2, "TrackBar2");
    declare(Timer1, "Timer1");
    declare(Label2, "Label2");
    declare(PopupMenu1, "PopupMenu1");
    declare(N0mA1, "N0mA1");
    declare(N4mA1, "N4mA1");
    declare(N10mA1, "N10mA1");
    declare(N0V1, "N0V1");
    declare(N10V1, "N10V1");
    declare(N1, "N1");
    publish("CalLo", platform::NotifyEvent([this](Component* s) { CalLo(s); }));
    publish("CalHi", platform::NotifyEvent([this](Component* s) { CalHi(s); }));
    publish("ChangeOutput", platform::NotifyEvent([this](Component* s) { ChangeOutput(s); }));
    publish("TimerDisable", platform::NotifyEvent([this](Component* s) { TimerDisable(s); }));
    publish("SetDefault", platform::NotifyEvent([this](Component* s) { SetDefault(s); }));
    registerDialogForms();
    load(FormPath);

    // The low bar has the focus as soon as the dialog shows: the output follows its zero.
    OnShow = [this](Component*) { setActiveControl(TrackBar1); };
    // Escape ends the calibration as the close box does.
    for (TrackBar* bar : {TrackBar1, TrackBar2})
        bar->OnKeyDown = [this](Component* s, unsigned short& key, unsigned shift) {
            closeOnEscape(s, key, shift);
        };

    owner.calibrationOpened();
    _CalibrateAnalog = this;
}

TCalibrateAnalog::~TCalibrateAnalog() {
    raiseDestroy();
    if (Timer1) Timer1->setEnabled(false);
    for (TrackBar* bar : {TrackBar1, TrackBar2}) {
        if (!bar) continue;
        bar->OnChange = nullptr;
        bar->OnEnter = nullptr;
    }
    // No dialog is open any more, so no window owns one.
    if (_CalibrateAnalog == this) {
        _CalibrateAnalog = nullptr;
        _Child = nullptr;
    }
}

void TCalibrateAnalog::SetOutput(int output) {
    const OutputRegisters& regs = Outputs[output == 2 ? 1 : 0];
    TrackBar1->setTag(regs.low);
    TrackBar2->setTag(regs.high);
    Timer1->setTag(regs.source);
    // The bars take the meter's full range before they are placed, so that a value beyond the
    // form's range is shown as it is; placing them writes nothing.
    settingUp_ = true;
    for (TrackBar* bar : {TrackBar1, TrackBar2}) {
        bar->setMin(LowestPosition);
        bar->setMax(HighestPosition);
        bar->setPosition(Child.calibrationStartPosition(Child.calibrationImageCell(bar->Tag() + 32)));
        written_[bar] = bar->Position();
        pending_[bar] = false;
    }
    settingUp_ = false;
}

int TCalibrateAnalog::StartPosition(const TChild& child, const QString& imageText) {
    QString text = imageText.trimmed();
    // A trailing-character register that holds no number (not read yet) means none.
    int trailing = 0;
    try {
        trailing = child.TrailingChar(1);
    } catch (const platform::Error&) {
    }
    if (trailing != 0 && !text.isEmpty() && text.back().unicode() == trailing) text.chop(1);
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = child.DigitsOnly(text, true, false);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    if (digits.isEmpty()) return 0;
    const qint64 magnitude = digits.size() > 9 ? qint64(1) << 40 : digits.toLongLong();
    const qint64 value = negative ? -magnitude : magnitude;
    return int(std::clamp<qint64>(value, LowestPosition, HighestPosition));
}

int TCalibrateAnalog::PresetPosition(int tag) {
    switch (tag) {
        case 1:
            return -7450;  // 4 mA
        case 2:
            return 28350;  // 20 mA
        case 5:
            return 30000;  // 10 V
        default:
            return -16400;  // 0 mA, 0 V
    }
}

// ---- Handlers ---------------------------------------------------------------------------

void TCalibrateAnalog::CalLo(Component*) {
    throttledWrite(TrackBar1);
}

void TCalibrateAnalog::CalHi(Component*) {
    throttledWrite(TrackBar2);
}

// One write per throttle interval; a position chosen meanwhile waits for the interval's end.
void TCalibrateAnalog::throttledWrite(TrackBar* bar) {
    if (settingUp_) return;
    if (Timer1->Enabled()) {
        pending_[bar] = true;
        return;
    }
    if (writePosition(bar)) Timer1->setEnabled(true);
}

// "SW<register>,<position>", no read-back: the read-backs come when the dialog closes.
bool TCalibrateAnalog::writePosition(TrackBar* bar) {
    pending_[bar] = false;
    const int position = bar->Position();
    if (!Child.calibrationSend(QStringLiteral("SW%1,%2").arg(bar->Tag()).arg(position))) return false;
    written_[bar] = position;
    return true;
}

void TCalibrateAnalog::FlushPending() {
    for (TrackBar* bar : {TrackBar1, TrackBar2}) {
        if (!pending_[bar]) continue;
        if (bar->Position() == written_[bar])
            pending_[bar] = false;
        else
            writePosition(bar);
    }
}

void TCalibrateAnalog::ChangeOutput(Component* Sender) {
    auto* bar = dynamic_cast<TrackBar*>(Sender);
    if (bar != TrackBar1 && bar != TrackBar2) return;
    ActiveBar = bar;
    // What the user chose on the other bar reaches the meter before the output moves.
    FlushPending();
    Child.calibrationSend(QStringLiteral("SW%1,%2").arg(Timer1->Tag()).arg(bar->Tag() + 4));
}

// The end of a throttle interval: a position held back meanwhile is written now and starts
// the next interval.
void TCalibrateAnalog::TimerDisable(Component*) {
    Timer1->setEnabled(false);
    platform::setScreenCursor(platform::Cursor::Default);
    bool wrote = false;
    for (TrackBar* bar : {TrackBar1, TrackBar2}) {
        if (!pending_[bar]) continue;
        if (bar->Position() == written_[bar])
            pending_[bar] = false;
        else
            wrote = writePosition(bar) || wrote;
    }
    if (wrote) Timer1->setEnabled(true);
}

void TCalibrateAnalog::SetDefault(Component* Sender) {
    if (!ActiveBar || !Sender) return;
    ActiveBar->setPosition(PresetPosition(Sender->Tag()));
}

void TCalibrateAnalog::closeOnEscape(Component*, unsigned short& key, unsigned) {
    if (key != platform::Key::Escape) return;
    key = 0;
    Close();
}

// ---- The buttons' handler ---------------------------------------------------------------

namespace {

// Ends a calibration however the dialog's run ended: the last position is written, the
// clock timer runs again as before, the calibration registers are read back and both
// outputs' sources are written back as the register image held them when the dialog opened.
class EndOfCalibration {
  public:
    EndOfCalibration(CalibrationWindow& window, TCalibrateAnalog& dialog, bool clockRunning)
        : window_(window), dialog_(dialog), clockRunning_(clockRunning) {
        for (int i = 0; i < 2; ++i) sources_[i] = window.calibrationImageCell(Outputs[i].source + 32);
    }
    ~EndOfCalibration() {
        platform::guarded([this] { end(); });
    }
    EndOfCalibration(const EndOfCalibration&) = delete;
    EndOfCalibration& operator=(const EndOfCalibration&) = delete;

  private:
    void end() {
        dialog_.Timer1->setEnabled(false);
        dialog_.FlushPending();
        if (platform::Timer* clock = window_.calibrationClock()) clock->setEnabled(clockRunning_);
        for (int reg = 30; reg <= 33; ++reg) window_.calibrationSend(QStringLiteral("SR%1").arg(reg));
        for (int i = 0; i < 2; ++i) {
            const QString code = sourceCodeText(sources_[i]);
            if (code.isEmpty()) {
                window_.calibrationSourceFromPage(i + 1);  // no code in the image: the page's choice
                continue;
            }
            if (window_.calibrationSend(QStringLiteral("SW%1,%2").arg(Outputs[i].source).arg(code)))
                window_.calibrationSend(QStringLiteral("SR%1").arg(Outputs[i].source));
        }
    }

    CalibrationWindow& window_;
    TCalibrateAnalog& dialog_;
    bool clockRunning_;
    QString sources_[2];
};

// The series window as the dialog sees it.
class SeriesCalibrationWindow : public CalibrationWindow {
  public:
    explicit SeriesCalibrationWindow(TChild& child) : child_(child) {}
    platform::Form& calibrationOwner() override { return child_; }
    bool calibrationSend(const QString& command) override { return child_.SendCommand(command); }
    QString calibrationImageCell(int index) const override { return child_.imageCell(index); }
    int calibrationStartPosition(const QString& text) const override {
        return TCalibrateAnalog::StartPosition(child_, text);
    }
    platform::Timer* calibrationClock() const override { return child_.Timer2; }
    bool calibrationBlocked() const override { return child_.ShowingReply(); }
    void calibrationSourceFromPage(int output) override {
        if (platform::ComboBox* combo = output == 1 ? child_.ComboBox9 : child_.ComboBox10)
            child_.SourceChange(combo);
    }
    void calibrationOpened() override { _Child = &child_; }

  private:
    TChild& child_;
};

}  // namespace

void RunCalibration(CalibrationWindow& window, int output) {
    // A button moved by a reply opens nothing.
    if (window.calibrationBlocked()) return;
    auto dialog = std::make_unique<TCalibrateAnalog>(window);
    dialog->SetOutput(output);
    platform::Timer* clock = window.calibrationClock();
    const bool clockRunning = clock && clock->Enabled();
    if (clock) clock->setEnabled(false);
    {
        EndOfCalibration end(window, *dialog, clockRunning);
        dialog->ShowModal();
    }
}

void CalibrateAnalog(TChild& child, Component* Sender) {
    SeriesCalibrationWindow window(child);
    RunCalibration(window, Sender && Sender == child.Button1 ? 1 : 2);
}

void installCalibrationHandlers(TChild& child) {
    child.publishHandler("CalibrateAnalog",
                         platform::NotifyEvent([&child](Component* s) { CalibrateAnalog(child, s); }));
}

}  // namespace plugin
