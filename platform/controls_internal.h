#pragma once
// What the files of the controls share and nothing outside them uses: the event filter every
// control's widget carries, and the caption a button keeps as given.
#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "platform/controls.h"

class QKeyEvent;
class QMouseEvent;

namespace platform {

// The event filter every control's widget carries: keys, mouse, resizes, fonts.
class ControlEvents : public QObject {
  public:
    static ControlEvents* instance();
    static Control* controlOf(const QObject* o);
    static void attach(QWidget* w, Control* c);
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    static bool keyPress(WinControl* w, QKeyEvent* e);
    static QWidget* mouseOrigin(QWidget* w, const QMouseEvent* e);
    static Control* clickOwner(QWidget* origin);
};

// Buttons keep the caption as given; the widget shows it in Qt's convention.
inline const char* const kCaptionProperty = "platformCaption";

inline QString captionOf(const QWidget* w) {
    return w->property(kCaptionProperty).toString();
}

inline void setCaptionOf(QWidget* w, const QString& c) {
    w->setProperty(kCaptionProperty, c);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(qtCaption(c));
}

}  // namespace platform
