#pragma once
// The linearization table selection dialog: which of the meter's four tables a table
// upload, download or file concerns. Four boxes "Linearization Table 1" to "4" (tags 1, 2,
// 4, 8) and an OK button; the OK button ends the dialog with 16 + the tags of the ticked
// boxes as its modal result. Tables 2 to 4 can be ticked only where the meter has them.
#include "platform/controls.h"
#include "platform/form.h"

namespace plugin {

class TDLGForm : public platform::Form {
  public:
    // owner: null for the application; tablesTwoToFour: the meter holds tables 2 to 4.
    TDLGForm(platform::Component* owner, bool tablesTwoToFour);
    ~TDLGForm() override;
    TDLGForm(const TDLGForm&) = delete;
    TDLGForm& operator=(const TDLGForm&) = delete;

    platform::CheckBox* CheckBox1 = nullptr;
    platform::CheckBox* CheckBox2 = nullptr;
    platform::CheckBox* CheckBox3 = nullptr;
    platform::CheckBox* CheckBox4 = nullptr;
    platform::Button* Button1 = nullptr;

    void ClickOK(platform::Component* Sender);

    // The modal result of OK with no box ticked; the ticked boxes' tags are added to it.
    static constexpr int ResultBase = 16;
    static constexpr int ClientWidth = 319;
    static constexpr int ClientHeight = 94;
};

// Shows the dialog modally and returns the mask of the tables chosen (bit t - 1 for table t);
// 0 when no table is ticked, and 0 when the dialog is closed without OK (a closed dialog
// chooses no table).
int SelectLinTables(bool tablesTwoToFour);

}  // namespace plugin
