#pragma once
// The form descriptions of the dialogs every deliverable shares (the table selection dialog,
// the analog output calibration dialog) are embedded with the page code, whose resources are
// registered only when asked for: a dialog calls this before it loads its description.
namespace plugin {

void registerDialogForms();

}  // namespace plugin
