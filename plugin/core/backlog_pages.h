#pragma once
// The window's pages cannot be switched while the host holds a backlog of commands (an
// upload, a download): from BusyBacklog waiting commands on they are disabled, and the reply
// that finds the backlog below that enables them again. Waiting commands can also go without
// a reply: dropped for another meter on the port, or on the user's word. So while the pages
// are disabled a watch looks at the host's queue, and enables them once the backlog is gone
// by whatever way; the window never stays greyed with nothing left to send.
#include <functional>
#include <memory>

#include "platform/controls.h"

namespace plugin {

class BacklogPages {
  public:
    static constexpr int BusyBacklog = 20;
    // How often the watch looks at the host's queue while the pages are disabled.
    static constexpr int WatchInterval = 250;

    BacklogPages() : watch_(std::make_unique<platform::Timer>()) {
        watch_->setEnabled(false);
        watch_->setInterval(WatchInterval);
        watch_->OnTimer = [this](platform::Component*) { apply(pages_); };
    }
    BacklogPages(const BacklogPages&) = delete;
    BacklogPages& operator=(const BacklogPages&) = delete;

    // How to count the commands waiting in the host's queue (none set: nothing ever waits).
    void watchWith(std::function<int()> waiting) { waiting_ = std::move(waiting); }

    // Enables the pages when fewer than BusyBacklog commands wait, disables them otherwise;
    // while they are disabled the watch runs.
    void apply(platform::Control* pages) {
        pages_ = pages;
        const bool busy = waiting_ && waiting_() >= BusyBacklog;
        if (pages_) pages_->setEnabled(!busy);
        if (!busy)
            watch_->setEnabled(false);
        else if (!watch_->Enabled())
            watch_->setEnabled(true);
    }

  private:
    platform::Control* pages_ = nullptr;
    std::function<int()> waiting_;
    std::unique_ptr<platform::Timer> watch_;
};

}  // namespace plugin
