// The print-string memo (Memo6 over a print-string label). It writes only on Enter, with a
// read-back, and closes without writing when the focus goes elsewhere or another label is
// double-clicked. (The family edits its delay times in the numeric editor.)
#include "platform/application.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/core/edit_rules.h"
#include "plugin/core/value_format.h"
#include "plugin/older_family/core_handlers.h"

namespace older_family {

using platform::Component;

// ---- Opening and closing ------------------------------------------------------------------------

platform::Memo* FamilyChild::printStringEditor() const {
    return core::control<platform::Memo>(*this, QStringLiteral("Memo6"));
}

// An editor still open is hidden without its exit handler (nothing is written for it) and the
// label under it shows again; then the label becomes the edited one.
void FamilyChild::openLabelEditor(platform::WinControl* editor, platform::Label* label) {
    bool open = false;
    for (platform::WinControl* e : {static_cast<platform::WinControl*>(Edit7),
                                    static_cast<platform::WinControl*>(printStringEditor())}) {
        if (!e || !e->Visible()) continue;
        open = true;
        dropFocus(e);
        e->Hide();
    }
    if (open && EditedLabel) EditedLabel->Show();
    EditedLabel = label;
    editor->setParent(label->Parent());
}

void FamilyChild::closeLabelEditor(platform::WinControl* editor) {
    if (editor) editor->Hide();
    if (EditedLabel) EditedLabel->Show();
}

// ---- Print string ---------------------------------------------------------------------------------

void FamilyChild::DblClickPrintString(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    platform::Memo* memo = printStringEditor();
    if (!label || !memo || ShowingReply()) return;
    openLabelEditor(memo, label);
    memo->setFont(label->Font());
    memo->setBounds(label->Left(), label->Top(), 250, 80);
    memo->setText(plugin::printStringEditorText(label->Caption()));
    memo->Show();
    label->Hide();
    memo->SetFocus();
}

// Enter writes the print string to register X (its line breaks travel as CR LF). A string the
// meter could not take as one command ("*", a control character other than the line breaks)
// stays in the memo; so does one with a comma or a character no single byte holds, which the
// user is told of, as in every window.
void FamilyChild::MemoKeyPress(Component*, char& Key) {
    if (escapeAbandons(Key)) return;
    platform::Memo* memo = printStringEditor();
    if (Key != '\r' || !memo || !EditedLabel) return;
    Key = 0;
    const QString text = memo->Text();
    if (plugin::TChild::RefuseText(text)) return;
    if (!core::writeAndRead(*this, QStringLiteral("X"), text)) {
        platform::beep();
        return;
    }
    EditedLabel->setCaption(text);
    closeLabelEditor(memo);
}

void FamilyChild::MemoExit(Component*) {
    closeLabelEditor(printStringEditor());
}

}  // namespace older_family
