#include "platform/repaint_limiter.h"

#include <QApplication>
#include <QEvent>

namespace platform {

RepaintLimiter::RepaintLimiter(QWidget* widget) : QObject(widget), widget_(widget) {
    interval_.setSingleShot(true);
    interval_.setInterval(kRepaintInterval);
    QObject::connect(&interval_, &QTimer::timeout, this, [this] { intervalEnded(); });
}

void RepaintLimiter::aboutToChange() {
    if (!widget_ || holding_) return;
    // A hidden widget is not painted: nothing to hold back.
    if (!widget_->isVisible()) return;
    if (!interval_.isActive()) {
        // The first change after a quiet interval is painted as usual; those that follow
        // within the interval wait for its end.
        interval_.start();
        return;
    }
    // Updates off: the changes schedule no paint meanwhile (and a synchronous repaint is
    // skipped); turning them on again at the end schedules one paint of the whole widget.
    holding_ = true;
    widget_->setUpdatesEnabled(false);
}

void RepaintLimiter::intervalEnded() {
    if (!holding_ || !widget_) return;
    holding_ = false;
    widget_->setUpdatesEnabled(true);
    // Changes may go on: the next interval starts with this paint.
    interval_.start();
}

void WindowPaintLimiter::install() {
    static QPointer<WindowPaintLimiter> installed;
    if (installed || !qApp) return;
    installed = new WindowPaintLimiter();
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}

WindowPaintLimiter::WindowPaintLimiter() {
    clock_.start();
}

bool WindowPaintLimiter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::UpdateRequest) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow()) return false;
    auto it = windows_.find(watched);
    if (it == windows_.end()) {
        it = windows_.insert(watched, Window{});
        connect(watched, &QObject::destroyed, this, [this](QObject* gone) { windows_.remove(gone); });
    }
    const qint64 now = clock_.elapsed();
    if (it->lastPaint < 0 || now - it->lastPaint >= kInterval) {
        it->lastPaint = now;
        return false;
    }
    // Painted a moment ago: this paint waits for the end of the interval. The window asks
    // for no other paint meanwhile (its request is taken as pending); the one posted at the
    // end paints everything that changed.
    if (!it->held) {
        it->held = true;
        QPointer<QWidget> window(widget);
        QTimer::singleShot(int(kInterval - (now - it->lastPaint)), this, [this, window] {
            if (!window) return;
            auto held = windows_.find(window.data());
            if (held != windows_.end()) held->held = false;
            QCoreApplication::postEvent(window.data(), new QEvent(QEvent::UpdateRequest),
                                        Qt::LowEventPriority);
        });
    }
    return true;
}

}  // namespace platform
