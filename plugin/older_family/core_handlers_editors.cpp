// The delay-time editor (MaskEdit1 over a delay label) and the print-string memo (Memo6 over
// a print-string label). Both write only on Enter, with a read-back, and close without
// writing when the focus goes elsewhere or another label is double-clicked.
#include "platform/application.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/core/edit_rules.h"
#include "plugin/core/value_format.h"
#include "plugin/older_family/core_handlers.h"

namespace older_family {

using platform::Component;

namespace {

// The delay-time registers hold tenths of seconds as an unsigned 16-bit number.
constexpr qint64 MaxDelayTenths = 65535;

}  // namespace

// ---- Opening and closing ------------------------------------------------------------------------

platform::MaskEdit* FamilyChild::timeEditor() const {
    return core::control<platform::MaskEdit>(*this, QStringLiteral("MaskEdit1"));
}

platform::Memo* FamilyChild::printStringEditor() const {
    return core::control<platform::Memo>(*this, QStringLiteral("Memo6"));
}

// An editor still open is hidden without its exit handler (nothing is written for it) and the
// label under it shows again; then the label becomes the edited one.
void FamilyChild::openLabelEditor(platform::WinControl* editor, platform::Label* label) {
    bool open = false;
    for (platform::WinControl* e :
         {static_cast<platform::WinControl*>(Edit7), static_cast<platform::WinControl*>(timeEditor()),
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

// ---- Delay-time editor ------------------------------------------------------------------------

// The caption holds tenths of seconds or a time h:mm:ss.t; the editor shows the time.
void FamilyChild::DblClickDelayTime(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    platform::MaskEdit* editor = timeEditor();
    if (!label || !editor || ShowingReply()) return;
    openLabelEditor(editor, label);
    editor->setFont(label->Font());
    editor->setBounds(label->Left() + label->Width() - editor->Width(), label->Top(), editor->Width(),
                      label->Height());
    editor->setText(plugin::delayEditorText(label->Caption()));
    editor->Show();
    label->Hide();
    editor->SetFocus();
}

// The mask keeps its layout: digits overwrite, nothing is deleted.
void FamilyChild::TimeLabelKeyDown(Component*, unsigned short& Key, unsigned) {
    if (Key == platform::Key::Back || Key == platform::Key::Delete) Key = 0;
}

// Enter writes the delay as tenths of seconds to the label's register (71-82). A time longer
// than the register holds is refused with a box that says so and stays in the editor.
void FamilyChild::TimeLabelKeyPress(Component*, char& Key) {
    platform::MaskEdit* editor = timeEditor();
    if (Key != '\r' || !editor || !EditedLabel) return;
    Key = 0;
    QString text = editor->Text();
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    editor->setText(text);
    QString tenths;
    try {
        tenths = plugin::convertTime(text);
    } catch (const platform::Error&) {
        return;
    }
    if (tenths.toLongLong() > MaxDelayTenths) {
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("A delay time can be at most %1.")
                                 .arg(plugin::convertTime(QString::number(MaxDelayTenths))),
                             platform::Buttons::OK);
        return;
    }
    platform::Label* label = EditedLabel;
    label->setCaption(tenths);
    closeLabelEditor(editor);
    const int reg = label->Tag();
    if (reg >= 71 && reg <= 82) core::writeAndRead(*this, QString::number(reg), tenths);
}

void FamilyChild::TimeLabelExit(Component*) {
    closeLabelEditor(timeEditor());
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
// stays in the memo.
void FamilyChild::MemoKeyPress(Component*, char& Key) {
    platform::Memo* memo = printStringEditor();
    if (Key != '\r' || !memo || !EditedLabel) return;
    Key = 0;
    const QString text = memo->Text();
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
