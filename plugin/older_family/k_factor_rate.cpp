// The K factor dialog in its rate form ("Calculate K Factor"): an input rate over a time
// gives a total, and the K factor written to the totaliser.
#include "plugin/older_family/k_factor_rate.h"

#include <QtGlobal>
#include <memory>

#include "platform/convert.h"
#include "plugin/base_model/k_factor_dialog.h"
#include "plugin/older_family/older_child.h"

static void initOlderFamilyDialogs() {
    Q_INIT_RESOURCE(older_family_dialogs);
}

namespace older_family {

using platform::Component;
using platform::Label;
using plugin::TDLGKFactor;

TDLGKFactorRate::TDLGKFactorRate(Component* owner) : Form(QStringLiteral("TDLGKFactor"), owner) {
    declare(Label42, "Label42");
    declare(Label7, "Label7");
    declare(Label1, "Label1");
    declare(Label2, "Label2");
    declare(Label8, "Label8");
    declare(ComboBox1, "ComboBox1");
    declare(Label3, "Label3");
    declare(Label9, "Label9");
    declare(Label4, "Label4");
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
    publish("UnitChange", platform::NotifyEvent([this](Component* s) { UnitChange(s); }));
    publish("Calculate", platform::NotifyEvent([this](Component* s) { Calculate(s); }));
    publish("KFactorClose", platform::NotifyEvent([this](Component* s) { KFactorClose(s); }));
    setFormStyle(Style::Dialog);
    static const bool resources = (initOlderFamilyDialogs(), true);
    (void)resources;
    load(QStringLiteral(":/older_family/forms/TDLGKFactorRate.yaml"));
}

TDLGKFactorRate::~TDLGKFactorRate() {
    raiseDestroy();
    if (Edit1) Edit1->OnExit = nullptr;
}

void TDLGKFactorRate::SetupKFactor(Component*) {
    ComboBox1->setFont(Label1->Font());
    ComboBox1->setItemIndex(1);  // "Minutes"
    Label6->setCaption(QString::number(Tag()));
    Button1->setEnabled(false);
}

// Only the three inputs open the editor; editing one takes back the K worked out before.
void TDLGKFactorRate::OnDbleClick(Component* Sender) {
    auto* label = dynamic_cast<Label*>(Sender);
    if (!label || (label != Label7 && label != Label8 && label != Label9)) return;
    if (ActiveLabel) ActiveLabel->Show();
    ActiveLabel = label;
    Button1->setEnabled(false);
    Edit1->setFont(label->Font());
    Edit1->setText(label->Caption());
    Edit1->setBounds(label->Left(), label->Top(), label->Width(), Edit1->Height());
    Edit1->Show();
    label->Hide();
    Edit1->SetFocus();
}

// Digits, one leading "-" and Backspace; Enter moves on to the next control.
void TDLGKFactorRate::ValidateKeys(Component*, char& Key) {
    if (Key == '\r') {
        Key = 0;
        SelectNext();
        return;
    }
    plugin::FilterKFactorKey(*Edit1, Key);
}

void TDLGKFactorRate::EditExit(Component*) {
    if (ActiveLabel) {
        if (!Edit1->Text().isEmpty()) ActiveLabel->setCaption(Edit1->Text());
        ActiveLabel->Show();
    }
    Edit1->Hide();
}

// Another unit is another test: its K has to be worked out again.
void TDLGKFactorRate::UnitChange(Component*) {
    Button1->setEnabled(false);
}

// K = rate x time x seconds per unit / total, truncated toward zero. Empty inputs and inputs
// of 0 (a total of 0 would divide by zero) work nothing out; a K beyond -10000000..10000000
// shows "Value to large". OK is enabled only by a K within the bounds.
void TDLGKFactorRate::Calculate(Component*) {
    Button1->setEnabled(false);
    const auto rate = TDLGKFactor::EnteredValue(Label7->Caption());
    const auto time = TDLGKFactor::EnteredValue(Label8->Caption());
    const auto total = TDLGKFactor::EnteredValue(Label9->Caption());
    if (!rate || !time || !total || *rate == 0 || *time == 0 || *total == 0) return;
    const auto k = TDLGKFactor::WorkOutK(*rate, *time, TDLGKFactor::UnitSeconds(ComboBox1->Text()), *total);
    if (!k) return;
    if (*k < TDLGKFactor::KLowest || *k > TDLGKFactor::KHighest) {
        Label6->setCaption(QStringLiteral("Value to large"));
        return;
    }
    Label6->setCaption(QString::number(*k));
    Button1->setEnabled(true);
}

void TDLGKFactorRate::KFactorClose(Component* Sender) {
    if (Sender == Button1) {
        if (!Button1->Enabled()) return;
        const auto k = TDLGKFactor::EnteredValue(Label6->Caption());
        if (!k) return;
        setTag(*k);
        setModalResult(int(platform::ModalResult::OK));
        return;
    }
    setModalResult(int(platform::ModalResult::Cancel));
    Close();
}

// ---- The K factor labels' handler ----------------------------------------------------------

// The dialog seeded with the label's value; OK writes the K worked out and reads it back.
// Cancel (or closing the dialog) writes nothing: the meter keeps its value.
void TChild::KFactor(Component* Sender) {
    auto* label = dynamic_cast<Label*>(Sender);
    if (!label || ShowingReply()) return;
    // A caption that is no whole number (before the meter's value arrived) cannot seed the
    // dialog: the conversion error is reported and nothing opens.
    const int seed = platform::strToInt(label->Caption());
    auto dialog = std::make_unique<TDLGKFactorRate>();
    dialog->setTag(seed);
    _DLGKFactor = dialog.get();
    struct Release {
        ~Release() { _DLGKFactor = nullptr; }
    } release;
    const int result = dialog->ShowModal();
    if (result != int(platform::ModalResult::OK)) return;
    label->setCaption(QString::number(dialog->Tag()));
    const QString reg = QString::number(label->Tag());
    if (SendCommand(QStringLiteral("SW") + reg + QLatin1Char(',') + label->Caption()))
        SendCommand(QStringLiteral("SR") + reg);
}

}  // namespace older_family
