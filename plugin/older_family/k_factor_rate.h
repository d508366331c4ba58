#pragma once
// The K factor calculator of the older family in its rate form ("Calculate K Factor"): an
// input rate in counts per second (Label7), kept for a time (Label8, in the unit of
// ComboBox1), equals a total in counts (Label9); K = rate x time in seconds / total. OK
// starts disabled and only a successful Calculate enables it; editing an input or changing
// the unit disables it again, so OK always takes the K worked out from what is shown.
#include "platform/controls.h"
#include "platform/form.h"

namespace older_family {

class TDLGKFactorRate : public platform::Form {
  public:
    explicit TDLGKFactorRate(platform::Component* owner = nullptr);
    ~TDLGKFactorRate() override;
    TDLGKFactorRate(const TDLGKFactorRate&) = delete;
    TDLGKFactorRate& operator=(const TDLGKFactorRate&) = delete;

    platform::Label* Label42 = nullptr;       // "Input rate of "
    platform::Label* Label7 = nullptr;        // input rate
    platform::Label* Label1 = nullptr;        // "Counts / Sec"
    platform::Label* Label2 = nullptr;        // "after"
    platform::Label* Label8 = nullptr;        // time
    platform::ComboBox* ComboBox1 = nullptr;  // its unit
    platform::Label* Label3 = nullptr;        // "equals Total of"
    platform::Label* Label9 = nullptr;        // total counts
    platform::Label* Label4 = nullptr;        // "Counts"
    platform::Label* Label5 = nullptr;        // "K Factor :"
    platform::Label* Label6 = nullptr;        // the K factor (not editable)
    platform::Button* Button2 = nullptr;      // "Calculate"
    platform::Button* Button1 = nullptr;      // "OK"
    platform::Button* Button3 = nullptr;      // "Cancel"
    platform::Edit* Edit1 = nullptr;          // the editor laid over an input

    void SetupKFactor(platform::Component* Sender);
    void OnDbleClick(platform::Component* Sender);
    void ValidateKeys(platform::Component* Sender, char& Key);
    void EditExit(platform::Component* Sender);
    void UnitChange(platform::Component* Sender);
    void Calculate(platform::Component* Sender);
    void KFactorClose(platform::Component* Sender);

    platform::Label* activeLabel() const { return ActiveLabel; }

  private:
    platform::Label* ActiveLabel = nullptr;
};

}  // namespace older_family
