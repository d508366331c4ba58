// The K factor calculator dialog and the K factor labels' handler that runs it (see
// k_factor_dialog.h for what it does).
#include "plugin/base_model/k_factor_dialog.h"

#include <memory>

#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/core/child.h"
#include "plugin/pages/dialog_forms.h"

extern "C" {
platform::Form* _DLGKFactor = nullptr;
}

namespace plugin {

using platform::Component;
using platform::Label;

TDLGKFactor::TDLGKFactor(Component* owner) : Form(QStringLiteral("TDLGKFactor"), owner) {
    declare(Label42, "Label42");
    declare(Label7, "Label7");
    declare(Label1, "Label1");
    declare(Label3, "Label3");
    declare(Label9, "Label9");
    declare(Label4, "Label4");
    declare(Label2, "Label2");
    declare(Label8, "Label8");
    declare(ComboBox1, "ComboBox1");
    declare(Label5, "Label5");
    declare(Label6, "Label6");
    declare(Button2, "Button2");
    declare(Button1, "Button1");
    declare(Button3, "Button3");
    declare(Edit1, "Edit1");
    publish("SetupKFactor", platform::NotifyEvent([this](Component* s) { SetupKFactor(s); }));
    publish("OnDbleClick", platform::NotifyEvent([this](Component* s) { OnDbleClick(s); }));
    publish("ValidateKeys", platform::KeyPressEvent([this](Component* s, char& k) { ValidateKeys(s, k); }));
    publish("EditExit", platform::NotifyEvent([this](Component* s) { EditExit(s); }));
    publish("Calculate", platform::NotifyEvent([this](Component* s) { Calculate(s); }));
    publish("KFactorClose", platform::NotifyEvent([this](Component* s) { KFactorClose(s); }));
    setFormStyle(Style::Dialog);
    registerDialogForms();
    load(QStringLiteral(":/plugin/forms/TDLGKFactor.yaml"));
}

TDLGKFactor::~TDLGKFactor() {
    raiseDestroy();
    if (Edit1) Edit1->OnExit = nullptr;
}

std::optional<int> TDLGKFactor::EnteredValue(const QString& text) {
    const int digitsFrom = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() <= digitsFrom || text.size() > 11) return std::nullopt;
    for (int i = digitsFrom; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<long long> TDLGKFactor::WorkOutK(int inputCounts, int time, int unitSeconds, int totalCounts) {
    if (totalCounts == 0) return std::nullopt;
    // The product first, then a division truncating toward zero; 128 bits hold any product of
    // three 32-bit numbers.
    const __int128 product = __int128(inputCounts) * time * unitSeconds;
    const __int128 k = product / totalCounts;
    // Anything beyond the bounds only needs to stay beyond them.
    constexpr long long Far = 1LL << 40;
    if (k > Far) return Far;
    if (k < -Far) return -Far;
    return static_cast<long long>(k);
}

int TDLGKFactor::UnitSeconds(const QString& unit) {
    if (unit == QLatin1String("Minutes")) return 60;
    if (unit == QLatin1String("Hours")) return 3600;
    if (unit == QLatin1String("Days")) return 86400;
    return 1;
}

bool TDLGKFactor::testEntered() const {
    const auto total = EnteredValue(Label9->Caption());
    return EnteredValue(Label7->Caption()) && EnteredValue(Label8->Caption()) && total && *total != 0;
}

// ---- Handlers ---------------------------------------------------------------------------

void TDLGKFactor::SetupKFactor(Component*) {
    ComboBox1->setFont(Label1->Font());
    ComboBox1->setItemIndex(1);  // "Minutes"
    Label6->setCaption(QString::number(Tag()));
}

void TDLGKFactor::OnDbleClick(Component* Sender) {
    auto* label = dynamic_cast<Label*>(Sender);
    if (!label) return;
    if (ActiveLabel) ActiveLabel->Show();
    ActiveLabel = label;
    // Typing K allows OK at once; editing a test value disables it until Calculate succeeds.
    Button1->setEnabled(label == Label6);
    Edit1->setFont(label->Font());
    Edit1->setText(label->Caption());
    Edit1->setBounds(label->Left(), label->Top(), label->Width(), Edit1->Height());
    Edit1->Show();
    label->Hide();
    Edit1->SetFocus();
}

// Digits, one leading "-" and Backspace; Enter moves on to the next control.
void TDLGKFactor::ValidateKeys(Component*, char& Key) {
    if (Key == '\r') {
        Key = 0;
        SelectNext();
        return;
    }
    FilterKFactorKey(*Edit1, Key);
}

void FilterKFactorKey(const platform::Edit& edit, char& key) {
    if (key == '\b') return;
    const QString text = edit.Text();
    const int caret = edit.SelStart();
    // The text's own "-" stays unless the selection covers it.
    const bool keepsMinus = text.startsWith(QLatin1Char('-')) && !(caret == 0 && edit.SelLength() > 0);
    if (key == '-') {
        if (caret != 0 || keepsMinus) key = 0;
        return;
    }
    if (key >= '0' && key <= '9') {
        // Nothing may precede the minus.
        if (caret == 0 && keepsMinus) key = 0;
        return;
    }
    key = 0;
}

void TDLGKFactor::EditExit(Component*) {
    if (ActiveLabel) {
        if (!Edit1->Text().isEmpty()) ActiveLabel->setCaption(Edit1->Text());
        ActiveLabel->Show();
    }
    Edit1->Hide();
    Button2->setEnabled(testEntered());
}

void TDLGKFactor::Calculate(Component*) {
    if (!testEntered()) return;
    const auto k = WorkOutK(*EnteredValue(Label7->Caption()), *EnteredValue(Label8->Caption()),
                            UnitSeconds(ComboBox1->Text()), *EnteredValue(Label9->Caption()));
    if (!k) return;
    if (*k < KLowest || *k > KHighest) {
        Label6->setCaption(QStringLiteral("Value to large"));
        return;
    }
    Label6->setCaption(QString::number(*k));
    Button1->setEnabled(true);
}

void TDLGKFactor::KFactorClose(Component* Sender) {
    if (Sender != Button1) {
        setModalResult(int(platform::ModalResult::Cancel));
        Close();
        return;
    }
    const auto k = EnteredValue(Label6->Caption());
    if (!k) {
        // No K to accept (the last calculation was out of range): the dialog stays open.
        platform::messageBox(
            platform::MsgKind::Warning,
            QStringLiteral("The K Factor must be a whole number from %1 to %2.").arg(KLowest).arg(KHighest),
            platform::Buttons::OK);
        return;
    }
    if (*k < KLowest) {
        Label6->setCaption(QString::number(KLowest));
        return;
    }
    if (*k > KHighest) {
        Label6->setCaption(QString::number(KHighest));
        return;
    }
    setTag(*k);
    setModalResult(int(platform::ModalResult::OK));
}

// ---- The labels' handler ----------------------------------------------------------------

void KFactor(TChild& child, Component* Sender) {
    auto* label = dynamic_cast<Label*>(Sender);
    if (!label || child.ShowingReply()) return;
    // A caption that is no whole number (the design caption before the meter's value
    // arrived) cannot seed the dialog: the conversion error is reported and nothing opens.
    const int seed = platform::strToInt(label->Caption());
    // The label is kept here, not in the window's EditedLabel: an in-place editor still open
    // elsewhere on the window keeps its own label.
    auto dialog = std::make_unique<TDLGKFactor>();
    dialog->setTag(seed);
    _DLGKFactor = dialog.get();
    struct Release {
        ~Release() { _DLGKFactor = nullptr; }
    } release;
    const int result = dialog->ShowModal();
    // Cancel, or the window closed: the meter keeps its value and nothing is written.
    if (result != int(platform::ModalResult::OK)) return;
    label->setCaption(QString::number(dialog->Tag()));
    child.WriteRegister(QString::number(label->Tag()), label->Caption());
}

void installKFactorHandler(TChild& child) {
    if (!child.profile().publishes(QStringLiteral("KFactor"), false)) return;
    TChild* c = &child;
    child.publish(QStringLiteral("KFactor"), platform::NotifyEvent([c](Component* s) { KFactor(*c, s); }));
}

}  // namespace plugin
