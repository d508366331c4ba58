#pragma once
// Holds back the painting of a widget whose contents change in quick succession (the status
// bar's command text and the progress bar's position change with every command the host
// sends): the widget's contents are current at once, and it is painted at most once every
// kRepaintInterval milliseconds, the latest contents at the end of each interval. A change
// after a quiet interval is painted as usual.
#include <QElapsedTimer>
#include <QHash>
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

// Paints each window at most once every kInterval milliseconds. While replies stream in, every
// one changes a few controls and each turn of the event loop would paint the window again,
// far more often than a screen shows; a window is painted as usual after a quiet interval,
// and otherwise once at the end of the interval with all that changed meanwhile. Installed
// once on the application.
class WindowPaintLimiter : public QObject {
  public:
    static constexpr int kInterval = 20;
    static void install();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    WindowPaintLimiter();
    struct Window {
        qint64 lastPaint = -1;
        bool held = false;
    };
    QElapsedTimer clock_;
    QHash<QObject*, Window> windows_;
};

}  // namespace platform
