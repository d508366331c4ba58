#pragma once
// The K factor calculator of the base models' Totalisators page. A double click on a
// totaliser's K factor label (Label40, register 761; Label45, register 762) opens the modal
// dialog "Calculate K Factor" seeded with the label's value. The user types K, or works it out
// from a test: K = input counts * elapsed time in seconds / total counts, kept within
// -10000000..10000000. OK puts K on the label and writes it to the meter, followed by a read
// of the same register; Cancel (or closing the window) writes nothing.
#include <optional>

#include "platform/controls.h"
#include "platform/form.h"

namespace plugin {

class TChild;

class TDLGKFactor : public platform::Form {
  public:
    // owner: null for the application.
    explicit TDLGKFactor(platform::Component* owner = nullptr);
    ~TDLGKFactor() override;
    TDLGKFactor(const TDLGKFactor&) = delete;
    TDLGKFactor& operator=(const TDLGKFactor&) = delete;

    // Components of the form description.
    platform::Label* Label42 = nullptr;       // "Input of "
    platform::Label* Label7 = nullptr;        // input counts
    platform::Label* Label1 = nullptr;        // "Counts"
    platform::Label* Label3 = nullptr;        // "equals Total of"
    platform::Label* Label9 = nullptr;        // total counts
    platform::Label* Label4 = nullptr;        // "Counts"
    platform::Label* Label2 = nullptr;        // "after"
    platform::Label* Label8 = nullptr;        // elapsed time
    platform::ComboBox* ComboBox1 = nullptr;  // its unit
    platform::Label* Label5 = nullptr;        // "K Factor :"
    platform::Label* Label6 = nullptr;        // the K factor
    platform::Button* Button2 = nullptr;      // "Calculate"
    platform::Button* Button1 = nullptr;      // "OK"
    platform::Button* Button3 = nullptr;      // "Cancel"
    platform::Edit* Edit1 = nullptr;          // the editor laid over a value label

    // The handlers the form description binds.
    void SetupKFactor(platform::Component* Sender);
    void OnDbleClick(platform::Component* Sender);
    void ValidateKeys(platform::Component* Sender, char& Key);
    void EditExit(platform::Component* Sender);
    void Calculate(platform::Component* Sender);
    void KFactorClose(platform::Component* Sender);

    // The value label under Edit1 (null before the first double click).
    platform::Label* activeLabel() const { return ActiveLabel; }

    // The K factor's bounds.
    static constexpr int KLowest = -10000000;
    static constexpr int KHighest = 10000000;
    // A value label's text as a whole number: an optional "-" and digits, nothing else (a
    // label still holding its blanks, or holding a lone "-", is not entered).
    static std::optional<int> EnteredValue(const QString& text);
    // K from a test; nullopt when the total is 0. Worked out in a width that cannot overflow.
    static std::optional<long long> WorkOutK(int inputCounts, int time, int unitSeconds, int totalCounts);
    // The seconds in one unit of ComboBox1's item text.
    static int UnitSeconds(const QString& unit);

  private:
    // Calculate is possible: the three test values are entered and the total is not 0.
    bool testEntered() const;

    platform::Label* ActiveLabel = nullptr;
};

// The K factor labels' double-click handler: runs the dialog for the label's register.
void KFactor(TChild& child, platform::Component* Sender);

// Publishes KFactor for the deliverables whose profile adds it.
void installKFactorHandler(TChild& child);

// The key filter of the K factor dialogs' editor: digits, one leading "-" and Backspace pass;
// Enter is left to the caller; any other key is refused (set to 0).
void FilterKFactorKey(const platform::Edit& edit, char& key);

}  // namespace plugin

// The dialog while KFactor runs it (null otherwise); exported by the deliverables that carry
// the K factor calculator.
extern "C" {
__attribute__((visibility("default"))) extern platform::Form* _DLGKFactor;
}
