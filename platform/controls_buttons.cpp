// The image and the button (whose modal result ends its form's modal run).
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "platform/controls.h"
#include "platform/controls_internal.h"
#include "platform/errors.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Image, Button

Image::Image(Component* owner) : Control(owner, new QLabel) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAutoFillBackground(false);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->resize(105, 105);
    clicksFromMouse_ = true;
}

void Image::setPicture(const QImage& img) {
    picture_ = img;
    apply();
}

void Image::setCenter(bool c) {
    center_ = c;
    apply();
}

void Image::setStretch(bool s) {
    stretch_ = s;
    apply();
}

// Only a stretched picture depends on the label's size, so only then is the pixmap rebuilt when
// the bounds change; a plain or centered picture keeps its pixmap.
void Image::boundsChanged() {
    if (stretch_) apply();
}

// A stretched picture is scaled to the widget's current size without keeping its aspect ratio: a
// 50×20 picture in a 105×105 image shows as 105×105. A null or unstretched picture is returned
// unchanged.
QImage Image::shownPicture() const {
    if (picture_.isNull() || !stretch_) return picture_;
    return picture_.scaled(widget_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void Image::apply() {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(center_ ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
    if (picture_.isNull())
        l->setPixmap(QPixmap());
    else
        l->setPixmap(QPixmap::fromImage(shownPicture()));
}

Button::Button(Component* owner) : WinControl(owner, new QPushButton) {
    auto* b = static_cast<QPushButton*>(widget_);
    b->setAutoDefault(false);
    b->resize(75, 25);
    QObject::connect(b, &QPushButton::clicked, b, [this](bool) { guarded([this] { Click(); }); });
}

QString Button::Caption() const {
    return captionOf(widget_);
}
void Button::setCaption(const QString& c) {
    setCaptionOf(widget_, c);
}

// The ordinary click event runs first. A nonzero modal result is then handed to the form the
// button sits on, if there is one, which ends that form's modal run; a result of zero ends
// nothing.
void Button::Click() {
    Control::Click();
    if (modalResult_ != 0) {
        if (FormSite* f = site()) f->setModalResult(modalResult_);
    }
}

}  // namespace platform
