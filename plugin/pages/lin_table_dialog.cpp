// The linearization table selection dialog and the table choice it makes. The dialog's form
// description is shared by every deliverable and embedded with the page code.
#include "plugin/pages/lin_table_dialog.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "plugin/core/window_objects.h"
#include "plugin/pages/dialog_forms.h"

namespace plugin {

TDLGForm::TDLGForm(platform::Component* owner, bool tablesTwoToFour)
    : Form(QStringLiteral("TDLGForm"), owner) {
    registerDialogForms();
    declare(CheckBox1, QStringLiteral("CheckBox1"));
    declare(CheckBox2, QStringLiteral("CheckBox2"));
    declare(CheckBox3, QStringLiteral("CheckBox3"));
    declare(CheckBox4, QStringLiteral("CheckBox4"));
    declare(Button1, QStringLiteral("Button1"));
    publish(QStringLiteral("ClickOK"), platform::NotifyEvent([this](platform::Component* s) { ClickOK(s); }));
    setFormStyle(Style::Dialog);
    load(QStringLiteral(":/plugin/forms/TDLGForm.yaml"));

    // No border icons: OK is the way out.
    window()->setWindowFlag(Qt::WindowCloseButtonHint, false);
    window()->setWindowFlag(Qt::WindowSystemMenuHint, false);
    for (platform::CheckBox* box : {CheckBox2, CheckBox3, CheckBox4}) box->setEnabled(tablesTwoToFour);

    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window()->move(area.center() - window()->rect().center());
    }
}

TDLGForm::~TDLGForm() {
    raiseDestroy();
}

// A box counts when it is ticked and can be ticked: a table the meter lacks is never chosen.
void TDLGForm::ClickOK(platform::Component*) {
    int result = ResultBase;
    for (platform::CheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        if (box->Checked() && box->Enabled()) result += box->Tag();
    setModalResult(result);
}

int SelectLinTables(bool tablesTwoToFour) {
    TDLGForm dialog(nullptr, tablesTwoToFour);
    _DLGForm = &dialog;
    int result = 0;
    try {
        result = dialog.ShowModal();
    } catch (...) {
        _DLGForm = nullptr;
        throw;
    }
    _DLGForm = nullptr;
    // Only OK gives a result of 16 or more; anything else (the window closed by a system
    // key) chooses no table.
    if (result < TDLGForm::ResultBase || result > TDLGForm::ResultBase + 15) return 0;
    return result - TDLGForm::ResultBase;
}

}  // namespace plugin
