#include "platform/repaint_limiter.h"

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

}  // namespace platform
