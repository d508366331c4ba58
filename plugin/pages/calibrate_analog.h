#pragma once
// The analog output calibration dialog. Each of the two analog outputs is trimmed at its low
// and high end while the user watches an external instrument: moving the "Low" or "High" bar
// writes its position to the output's calibration register, and entering a bar makes the
// output follow its own zero or full-scale register, so that the output sits at the end
// being trimmed.
//
//   output | low cal. | high cal. | source register | zero (low bar) | full scale (high bar)
//   1      | 30       | 32        | 174 (ComboBox9)  | 34             | 36
//   2      | 31       | 33        | 175 (ComboBox10) | 35             | 37
//
// Writes are throttled: one per 100 ms. A position chosen while a write's interval runs is
// written when the interval ends, so the last position the user chose always reaches the
// meter. However the dialog ends (its close box, Escape, a result set by code, the window
// going away, an error), the last position is written, the four calibration registers are
// read back and both outputs' sources are written back as the register image held them when
// the dialog opened.
//
// Every command goes through the window that opened the dialog.
#include <QString>
#include <map>

#include "platform/controls.h"
#include "platform/form.h"

namespace plugin {

class TChild;

// What the dialog needs of the configuration window that opens it (the series windows, the
// older family's and the generic one).
class CalibrationWindow {
  public:
    virtual ~CalibrationWindow() = default;
    // The window: the dialog's owner.
    virtual platform::Form& calibrationOwner() = 0;
    // Sends a command to the meter; false when it was not sent.
    virtual bool calibrationSend(const QString& command) = 0;
    // The register image cell of an index.
    virtual QString calibrationImageCell(int index) const = 0;
    // A bar's starting position from the image text of its calibration register.
    virtual int calibrationStartPosition(const QString& imageText) const = 0;
    // The window's clock timer (stopped while the dialog is open); null when it has none.
    virtual platform::Timer* calibrationClock() const = 0;
    // A reply is being shown: a button it moved opens nothing.
    virtual bool calibrationBlocked() const = 0;
    // Writes output 1's or 2's source register from the page's choice (the image held no
    // source code when the dialog opened).
    virtual void calibrationSourceFromPage(int output) = 0;
    // The dialog opened for this window (the exported window objects follow it).
    virtual void calibrationOpened() {}
};

class TCalibrateAnalog : public platform::Form {
  public:
    // Builds the dialog from its form description; the window that opens it owns it.
    explicit TCalibrateAnalog(CalibrationWindow& owner);
    ~TCalibrateAnalog() override;
    TCalibrateAnalog(const TCalibrateAnalog&) = delete;
    TCalibrateAnalog& operator=(const TCalibrateAnalog&) = delete;

    // Components of the form description.
    platform::TrackBar* TrackBar1 = nullptr;  // the low bar; tag: its calibration register
    platform::Label* Label1 = nullptr;
    platform::TrackBar* TrackBar2 = nullptr;  // the high bar; tag: its calibration register
    platform::Timer* Timer1 = nullptr;        // the write throttle; tag: the output's source register
    platform::Label* Label2 = nullptr;
    platform::PopupMenu* PopupMenu1 = nullptr;
    platform::MenuItem* N0mA1 = nullptr;
    platform::MenuItem* N4mA1 = nullptr;
    platform::MenuItem* N10mA1 = nullptr;  // "20 mA"
    platform::MenuItem* N0V1 = nullptr;
    platform::MenuItem* N10V1 = nullptr;
    platform::MenuItem* N1 = nullptr;  // the separator

    // The handlers the form description binds.
    void CalLo(platform::Component* Sender);
    void CalHi(platform::Component* Sender);
    void ChangeOutput(platform::Component* Sender);
    void TimerDisable(platform::Component* Sender);
    void SetDefault(platform::Component* Sender);

    // Sets the dialog up for output 1 or 2: the registers in the tags and each bar at the
    // value of its calibration register in the register image. Writes nothing.
    void SetOutput(int output);
    // Writes at once every position the throttle is holding back.
    void FlushPending();

    // The bar entered last (null before any).
    platform::TrackBar* activeBar() const { return ActiveBar; }

    // The preset positions of the menu items, by item tag.
    static int PresetPosition(int tag);
    // A bar's starting position from the text the register image holds for its register:
    // the trailing character of the primary display (when it has one and the text ends in
    // it) is dropped, the sign kept, other non-digits ignored, and the number kept within the
    // bar's range; no digits give 0.
    static int StartPosition(const TChild& child, const QString& imageText);

  private:
    void throttledWrite(platform::TrackBar* bar);
    bool writePosition(platform::TrackBar* bar);
    void closeOnEscape(platform::Component* Sender, unsigned short& Key, unsigned Shift);

    CalibrationWindow& Child;
    platform::TrackBar* ActiveBar = nullptr;
    bool settingUp_ = false;
    std::map<platform::TrackBar*, int> written_;   // the position last written, by bar
    std::map<platform::TrackBar*, bool> pending_;  // a later position waits for the throttle
};

// Runs the dialog for output 1 or 2 of a window, modally, with the window's clock timer
// stopped; however it ends, the calibration registers are read back and both outputs'
// sources written back as the register image held them when it opened.
void RunCalibration(CalibrationWindow& window, int output);

// The handler of the buttons "Calibrate Analog Output": runs the dialog for output 1
// (Button1) or output 2 (Button2), modally, with the window's clock timer stopped.
void CalibrateAnalog(TChild& child, platform::Component* Sender);

}  // namespace plugin
