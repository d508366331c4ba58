// Check boxes and radio buttons: a state set from code raises the click event only when it
// changes; a radio button unchecks its siblings.
#include <QCheckBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/controls.h"
#include "platform/controls_internal.h"
#include "platform/errors.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// CheckBox, RadioButton

CheckBox::CheckBox(Component* owner) : WinControl(owner, new QCheckBox) {
    auto* box = static_cast<QCheckBox*>(widget_);
    box->resize(97, 17);
    QObject::connect(box, &QCheckBox::clicked, box, [this, box](bool) {
        guarded([this, box] {
            checked_ = box->isChecked();
            Control::Click();
        });
    });
}

QString CheckBox::Caption() const {
    return captionOf(widget_);
}
void CheckBox::setCaption(const QString& c) {
    setCaptionOf(widget_, c);
}

void CheckBox::show() {
    auto* box = static_cast<QCheckBox*>(widget_);
    QSignalBlocker block(box);
    box->setChecked(checked_);
}

void CheckBox::setChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    show();
    Control::Click();
}

void CheckBox::Click() {
    setChecked(!checked_);
}

RadioButton::RadioButton(Component* owner) : WinControl(owner, new QRadioButton) {
    auto* rb = static_cast<QRadioButton*>(widget_);
    rb->setAutoExclusive(false);  // the layer unchecks the siblings itself
    rb->resize(113, 17);
    QObject::connect(rb, &QRadioButton::clicked, rb, [this](bool) {
        show();  // a click on a checked button leaves it checked
        guarded([this] { setChecked(true); });
    });
}

QString RadioButton::Caption() const {
    return captionOf(widget_);
}
void RadioButton::setCaption(const QString& c) {
    setCaptionOf(widget_, c);
}

void RadioButton::show() {
    auto* rb = static_cast<QRadioButton*>(widget_);
    QSignalBlocker block(rb);
    rb->setChecked(checked_);
}

void RadioButton::setChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    show();
    if (!c) return;
    if (Parent()) {
        for (Control* sibling : Parent()->Controls()) {
            auto* rb = dynamic_cast<RadioButton*>(sibling);
            if (rb && rb != this) rb->setChecked(false);
        }
    }
    Control::Click();
}

void RadioButton::Click() {
    setChecked(true);
}

}  // namespace platform
