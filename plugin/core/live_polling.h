#pragma once
// The Display page's live-value polling, as every code family keeps it. The poll timer
// stops itself at the first cycle that finds no live meter (the port closed, or the meter on
// it not identified yet); the polling then waits for the meter, and goes on by itself as
// soon as the meter is live again: identified again on a reopened port, or its settings
// read again by an Upload. So a ticked value keeps updating whenever the meter is live.
// Leaving the Display page ends the polling, as it did.
//
// A poll adds no read while the reads of the poll before still wait in the host's queue: a
// meter that is silent for a while gets no pile of reads to answer when it is back.
#include <functional>
#include <memory>

#include "platform/controls.h"

namespace plugin {

class LivePolling {
  public:
    // How often polling that waits looks whether the meter is live again.
    static constexpr int WatchInterval = 500;

    LivePolling() : watch_(std::make_unique<platform::Timer>()) {
        watch_->setEnabled(false);
        watch_->setInterval(WatchInterval);
        watch_->OnTimer = [this](platform::Component*) {
            if (!waiting_ || !timer_ || !isLive_) {
                watch_->setEnabled(false);
                return;
            }
            if (isLive_()) resume(*timer_, true);
        };
    }
    LivePolling(const LivePolling&) = delete;
    LivePolling& operator=(const LivePolling&) = delete;

    // Tells the polling how to ask whether the meter is live now, so that polling that
    // waits goes on by itself once it is.
    void watchWith(std::function<bool()> isLive) { isLive_ = std::move(isLive); }

    // A poll cycle ran, or the Display page was shown: the timer runs while the meter is
    // live; otherwise the polling waits for it.
    void follow(platform::Timer& timer, bool live) {
        timer.setEnabled(live);
        waiting_ = !live;
        timer_ = &timer;
        watch_->setEnabled(waiting_ && isLive_);
    }
    // The Display page was left: the timer stops and nothing waits for the meter.
    void stop(platform::Timer& timer) {
        timer.setEnabled(false);
        waiting_ = false;
        watch_->setEnabled(false);
    }
    // The meter is live again: polling that waited goes on.
    void resume(platform::Timer& timer, bool live) {
        if (!waiting_ || !live) return;
        waiting_ = false;
        watch_->setEnabled(false);
        timer.setEnabled(true);
    }
    bool waiting() const { return waiting_; }

    // The reads of the last poll still wait: of the hostQueue commands waiting in the
    // host's queue, only queuedNow - (the window's count at that poll) came after them.
    bool previousPollWaits(int hostQueue, qint64 queuedNow) const {
        return polled_ && hostQueue > queuedNow - polledAt_;
    }
    // A poll queued its reads; queuedNow counts every command the window has queued.
    void polled(qint64 queuedNow) {
        polled_ = true;
        polledAt_ = queuedNow;
    }

  private:
    bool waiting_ = false;
    platform::Timer* timer_ = nullptr;
    std::function<bool()> isLive_;
    std::unique_ptr<platform::Timer> watch_;
    bool polled_ = false;
    qint64 polledAt_ = 0;
};

}  // namespace plugin
