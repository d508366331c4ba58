#pragma once
// Holds back the painting of a widget whose contents change in quick succession (the status
// bar's command text and the progress bar's position change with every command the host
// sends): the widget's contents are current at once, and it is painted at most once every
// kRepaintInterval milliseconds, the latest contents at the end of each interval. A change
// after a quiet interval is painted as usual.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

class RepaintLimiter : public QObject {
  public:
    static constexpr int kRepaintInterval = 50;

    // Lives as long as the widget (its child).
    explicit RepaintLimiter(QWidget* widget);

    // Called before each change of the widget's contents.
    void aboutToChange();
    // True while a change waits for the end of the interval to be painted.
    bool holding() const { return holding_; }

  private:
    void intervalEnded();
    QPointer<QWidget> widget_;
    QTimer interval_;
    bool holding_ = false;
};

}  // namespace platform
