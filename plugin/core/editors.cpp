// The in-place editors of the value labels. A double click lays an editor over the label
// with the label's text: the shared edit box Edit7 as numeric or text editor, the time
// editor MaskEdit1 for delay times, the memo Memo6 for the print string. The numeric editor
// writes when it loses the focus (its limit handler is its exit handler); the others write
// only on Enter and close without writing when the focus goes elsewhere. Opening an editor
// abandons one still open, without writing, and Escape closes one without writing. Every write is read back,
// so that the label ends up showing the meter's own value.
#include <QFontMetrics>

#include "platform/application.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "plugin/core/child.h"
#include "plugin/core/edit_rules.h"
#include "plugin/core/name_editor.h"
#include "plugin/core/numeric_editors.h"
#include "plugin/core/value_format.h"

namespace plugin {

using platform::Component;

namespace {

const QColor Highlight(0x00, 0x78, 0xd7);
const QColor ButtonFace(0xf0, 0xf0, 0xf0);

int xWidth(const platform::Form& form) {
    return QFontMetrics(form.Font()).horizontalAdvance(QLatin1Char('X'));
}

// The delay-time registers hold tenths of seconds as an unsigned 16-bit number: 1:49:13.5
// is the longest delay they keep.
constexpr qint64 MaxDelayTenths = 65535;

}  // namespace

// ---- Opening and closing ------------------------------------------------------------------------

// An editor still open is hidden without its exit handler (nothing is written for it) and
// the label under it shows again. With no editor open nothing is shown: a label that the
// dispatcher hid since its edit (a prescaler of a channel that is no counter any more)
// stays hidden.
void TChild::abandonOpenEditor() {
    bool open = false;
    for (platform::WinControl* editor :
         {static_cast<platform::WinControl*>(Edit7), static_cast<platform::WinControl*>(MaskEdit1),
          static_cast<platform::WinControl*>(Memo6)}) {
        if (!editor->Visible()) continue;
        open = true;
        dropFocus(editor);
        editor->Hide();
    }
    if (open && EditedLabel) EditedLabel->Show();
}

bool TChild::escapeAbandons(char& key) {
    if (key != 27) return false;
    key = 0;
    abandonOpenEditor();
    return true;
}

void TChild::openEditor(platform::WinControl* editor, platform::Label* label) {
    abandonOpenEditor();
    EditedLabel = label;
    editor->setParent(label->Parent());
}

void TChild::closeEditor(platform::WinControl* editor) {
    editor->Hide();
    if (EditedLabel) EditedLabel->Show();
}

int TChild::registerOfEditedLabel() const {
    return EditedLabel ? EditedLabel->Tag() : 0;
}

// ---- Numeric editor -------------------------------------------------------------------------------

void TChild::OnDblClickNumericEdit(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    if (!label) return;
    openEditor(Edit7, label);
    // A register the editor does not serve opens no editor: it would write with the limits
    // of the editor opened before it. An editor still open was abandoned all the same.
    if (!SetUpNumericEdit(label)) return;
    if (Edit7->Tag() != 0)
        Edit7->OnKeyDown = [this](Component* s, unsigned short& k, unsigned sh) { EditTrapDel(s, k, sh); };
    else
        Edit7->OnKeyDown = nullptr;
    EditedCaption = {label, label->Caption()};
    showEditorOverLabel(*Edit7, *label, xWidth(*this) * (Edit7->MaxLength() + 1));
}

// Chooses the limit handler, key filter, maximum length and trailing character of the
// value under the editor by its register, all of them each time: nothing is kept from the
// editor opened before. False, with nothing set up, for a register the editor does not serve.
bool TChild::SetUpNumericEdit(platform::Label* label) {
    Edit7->setTag(0);
    const int tag = label->Tag();
    const NumericEditorRule* rule =
        findNumericEditor(numericEditors_, tag, [this](int n) { return SetpointPID[size_t(n - 1)]; });
    if (!rule) return false;

    if (auto it = rule->captionByTag.find(tag); it != rule->captionByTag.end())
        if (auto* caption = dynamic_cast<platform::Label*>(FindComponent(it->second)))
            caption->setLeft(label->Left() + 6 * xWidth(*this));

    Edit7->OnExit = limitHandlers_.at(rule->limit);
    Edit7->OnKeyPress = keyFilters_.at(rule->filter);
    int length = rule->lengthFromDigits ? DisplayDigits + rule->length : rule->length;

    const TrailingSource& trailing = trailingOf(*rule, tag);
    if (!trailing.none()) {
        int source = trailing.source;
        if (!trailing.combo.isEmpty())
            source = static_cast<platform::ComboBox*>(FindComponent(trailing.combo))->ItemIndex();
        // A cell a configuration file left empty means no trailing character.
        const int code =
            imageCell(TrailingRegister(source) + 32).trimmed().isEmpty() ? 0 : TrailingChar(source);
        Edit7->setTag(static_cast<signed char>(code));  // the register's low 8 bits as a signed byte
    }
    if (Edit7->Tag() != 0) ++length;
    if (label->Caption().contains('.')) ++length;
    Edit7->setMaxLength(length);
    return true;
}

// Delete cannot remove the trailing character at the end of the text.
void TChild::EditTrapDel(Component*, unsigned short& Key, unsigned) {
    if (Key != platform::Key::Delete) return;
    if (Edit7->SelStart() + Edit7->SelLength() >= int(Edit7->Text().size()) - 1) Key = 0;
}

// ---- Text editor ------------------------------------------------------------------------------------

void TChild::DblClickTextEdit(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    if (!label) return;
    openEditor(Edit7, label);
    showNameEditor(
        *Edit7, *label, DisplayDigits, [this](Component* s) { LabelEditExit(s); },
        [this](Component* s, char& k) { TextLabelKeyPress(s, k); });
}

void TChild::TextLabelKeyPress(Component*, char& Key) {
    if (escapeAbandons(Key)) return;
    nameEditorKeyPress(
        *Edit7, EditedLabel, DisplayDigits, Key,
        [this](const QString& reg, const QString& name) { WriteRegister(reg, name); },
        [this] { closeEditor(Edit7); });
}

// A text for the meter with a character no single byte holds would reach the meter as "?";
// one with a comma could not be saved in a configuration file (its cells are separated by
// commas) and opened again. The user is told and the editor stays open.
bool TChild::RefuseCharacters(const QString& text) {
    const auto c = platform::firstNotOneByte(text);
    if (!c) return false;
    platform::messageBox(platform::MsgKind::Warning,
                         QStringLiteral("A text cannot hold the character \"%1\": the meter keeps only "
                                        "characters of one byte.")
                             .arg(*c),
                         platform::Buttons::OK);
    return true;
}

bool TChild::RefuseText(const QString& text) {
    if (text.contains(QLatin1Char(','))) {
        platform::messageBox(
            platform::MsgKind::Warning,
            QStringLiteral("A text cannot hold a comma (\",\"): a configuration file could not "
                           "keep it."),
            platform::Buttons::OK);
        return true;
    }
    return RefuseCharacters(text);
}

void TChild::LabelEditExit(Component*) {
    closeEditor(Edit7);
}

// ---- Time editor --------------------------------------------------------------------------------------

void TChild::DblClickDelayTime(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    if (!label) return;
    openEditor(MaskEdit1, label);
    MaskEdit1->setFont(label->Font());
    MaskEdit1->setBounds(label->Left() + label->Width() - MaskEdit1->Width(), label->Top(),
                         MaskEdit1->Width(), label->Height());
    const QString text = delayEditorText(label->Caption());
    MaskEdit1->setText(text);
    MaskEdit1->Show();
    label->Hide();
    MaskEdit1->SetFocus();
}

// The mask keeps its layout: digits overwrite, nothing is deleted.
void TChild::TimeLabelKeyDown(Component*, unsigned short& Key, unsigned) {
    if (Key == platform::Key::Back || Key == platform::Key::Delete) Key = 0;
}

// Enter writes the delay in tenths of seconds. A time longer than the register holds is
// refused with a box that says so, and stays in the editor to be corrected: the meter would
// otherwise keep some other delay than the one typed.
void TChild::TimeLabelKeyPress(Component*, char& Key) {
    if (escapeAbandons(Key)) return;
    if (Key != '\r') return;
    Key = 0;
    QString text = MaskEdit1->Text();
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    MaskEdit1->setText(text);
    const QString tenths = ConvertTime(text);
    if (tenths.toLongLong() > MaxDelayTenths) {
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("A delay time can be at most %1.")
                                 .arg(ConvertTime(QString::number(MaxDelayTenths))),
                             platform::Buttons::OK);
        return;
    }
    platform::Label* label = EditedLabel;
    label->setCaption(tenths);
    closeEditor(MaskEdit1);
    const int t = label->Tag();
    if (t >= 71 && t <= 82) WriteRegister(QString::number(t), tenths);
}

void TChild::TimeLabelExit(Component*) {
    closeEditor(MaskEdit1);
}

// ---- Print string -----------------------------------------------------------------------------------

void TChild::DblClickPrintString(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    if (!label) return;
    openEditor(Memo6, label);
    Memo6->setFont(label->Font());
    Memo6->setBounds(label->Left(), label->Top(), profile_.printStringEditorWidth,
                     profile_.printStringEditorHeight);
    Memo6->setText(printStringEditorText(label->Caption()));
    Memo6->Show();
    label->Hide();
    Memo6->SetFocus();
}

// Enter writes the print string (Ctrl-Enter breaks the line instead); its line breaks travel
// as CR LF. A string with a "*" or another control character is refused and stays open, and
// so is one with a comma or a character no single byte holds, with a box that says why.
void TChild::MemoKeyPress(Component*, char& Key) {
    if (escapeAbandons(Key)) return;
    if (Key != '\r') return;
    Key = 0;
    const QString text = Memo6->Text();
    if (RefuseText(text)) return;
    if (!CommandSafe(WriteCommand(QStringLiteral("X"), text))) {
        platform::beep();
        return;
    }
    platform::Label* label = EditedLabel;
    label->setCaption(text);
    closeEditor(Memo6);
    WriteRegister(QStringLiteral("X"), text);
}

void TChild::MemoExit(Component*) {
    closeEditor(Memo6);
}

// ---- Focus helpers of the pages ---------------------------------------------------------------------

void TChild::EnterCheckBox(Component* Sender) {
    auto* box = dynamic_cast<platform::CheckBox*>(Sender);
    if (!box) return;
    ActiveCheckBox = box;
    box->setColor(Highlight);
}

void TChild::ExitCheckBox(Component* Sender) {
    auto* box = dynamic_cast<platform::CheckBox*>(Sender);
    if (!box) return;
    ActiveCheckBox = box;
    box->setColor(ButtonFace);
}

// Enter in a trailing-character edit moves on, which sends the character.
void TChild::Tab(Component*, char& Key) {
    if (Key != '\r') return;
    Key = 0;
    SelectNext();
}

}  // namespace plugin
