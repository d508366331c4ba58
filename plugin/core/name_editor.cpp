/*
 * Lays a shared edit box over a name label and handles its keys. showNameEditor sets the handlers
 * and the length limit, then places the box over the label. nameEditorKeyPress limits typing, and
 * on Enter it checks, pads and writes the name before closing the editor and moving the focus.
 */
#include "plugin/core/name_editor.h"

#include "platform/application.h"
#include "platform/form.h"
#include "plugin/core/child.h"

namespace plugin {

void showEditorOverLabel(platform::Edit& editor, platform::Label& label, int width) {
    // A right-aligned label keeps its right edge, so left is the label's right edge minus width:
    // Left 100 and Width 60 with width 80 give 80.
    const int left = label.getAlignment() == platform::Alignment::Right ? label.Left() + label.Width() - width
                                                                        : label.Left();
    editor.setFont(label.Font());
    editor.setBounds(left, label.Top(), width, label.Height());
    editor.setText(label.Caption());
    editor.Show();
    label.Hide();
    editor.SetFocus();
}

void showNameEditor(platform::Edit& editor, platform::Label& label, int displayDigits,
                    platform::NotifyEvent exit, platform::KeyPressEvent keyPress) {
    editor.setTag(0);
    editor.OnExit = std::move(exit);
    editor.OnKeyDown = nullptr;
    editor.OnKeyPress = std::move(keyPress);
    editor.setMaxLength(displayDigits);
    constexpr int Width = 80;
    showEditorOverLabel(editor, label, Width);
    editor.SelectAll();
}

void nameEditorKeyPress(platform::Edit& editor, platform::Label* label, int displayDigits, char& key,
                        const std::function<void(const QString& reg, const QString& name)>& write,
                        const std::function<void()>& close) {
    if (key != '\r') {
        // Once the box is full, a key is dropped by zeroing it, unless it is Backspace or there is
        // a selection for it to replace.
        if (key != '\b' && editor.SelLength() == 0 && editor.Text().size() >= displayDigits) key = 0;
        return;
    }
    key = 0;
    QString text = editor.Text();
    if (text.isEmpty() || !label) return;
    if (TChild::RefuseText(text)) return;
    const int t = label->Tag();
    // Tags 7 to 22 map to the letters 'A' plus tag, which are H to W. Other tags fall back to "A"
    // and are never passed to write.
    const bool named = t >= 7 && t <= 22;
    const QString reg = named ? QString(QChar('A' + t)) : QStringLiteral("A");
    if (!TChild::CommandSafe(TChild::WriteCommand(reg, text))) {
        platform::beep();
        return;
    }
    while (text.size() < displayDigits) text.prepend(QLatin1Char(' '));
    // Padding comes after the command check, so the check sees the bare text, while the label and
    // write get the padded one. For example, "AB" with 6 digits becomes "    AB".
    label->setCaption(text);
    if (named) write(reg, text);
    close();
    if (platform::Form* form = editor.form()) form->SelectNext();
}

}  // namespace plugin
