#pragma once
// The Display page's live-value polling, as every code family keeps it. The poll timer
// stops itself at the first cycle that finds no live meter (the port closed, or the meter on
// it not identified yet); the polling then waits for the meter, and goes on by itself once
// the meter's settings have been read again from a live meter, so that a ticked value keeps
// updating whenever the meter is live. Leaving the Display page ends the polling, as it did.
#include "platform/controls.h"

namespace plugin {

class LivePolling {
  public:
    // A poll cycle ran, or the Display page was shown: the timer runs while the meter is
    // live; otherwise the polling waits for it.
    void follow(platform::Timer& timer, bool live) {
        timer.setEnabled(live);
        waiting_ = !live;
    }
    // The Display page was left: the timer stops and nothing waits for the meter.
    void stop(platform::Timer& timer) {
        timer.setEnabled(false);
        waiting_ = false;
    }
    // The meter's settings were read again: polling that waited goes on if the meter is live.
    void resume(platform::Timer& timer, bool live) {
        if (!waiting_ || !live) return;
        waiting_ = false;
        timer.setEnabled(true);
    }
    bool waiting() const { return waiting_; }

  private:
    bool waiting_ = false;
};

}  // namespace plugin
