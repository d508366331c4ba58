#pragma once
// The watch over a queued download: the host sends the queued commands one at a time, and
// the window follows them until the meter has answered the last of them. A download whose
// commands are still waiting when the port closes (the user disconnected, or the meter stayed
// silent until the host gave up looking for it) was interrupted: the user is told how many of
// its commands the meter never answered.
#include <QString>
#include <memory>

#include "platform/controls.h"

namespace host {
class HostInterface;
}

namespace plugin {

class TChild;

// A download that writes the serial port register (149) changes the meter's baud rate and
// parity: the meter answers that write at the old setting and listens only at the new one
// from then on. Called right after a download's command was queued to an open port: for such
// a write, the host is given the new setting as pending, as the serial page does, so that it
// follows the meter instead of losing it. Any other command, and a value that is no
// setting, leaves the host as it is.
void followSerialWrite(host::HostInterface* host, const QString& command);

// A configuration download asked for while the meter's settings are still being read would
// send only the part read so far: every window tells the user so, in the same words, and
// sends nothing. True when the settings are all in (dataLoaded).
bool settingsReadForDownload(bool dataLoaded);

class DownloadWatch {
  public:
    // The download's commands are the last `commands` the window added to the host's queue.
    DownloadWatch(TChild& child, const QString& what, int commands);
    ~DownloadWatch();
    DownloadWatch(const DownloadWatch&) = delete;
    DownloadWatch& operator=(const DownloadWatch&) = delete;

    // Commands of the download still waiting in the host's queue (the one in flight counts).
    int remaining() const;
    int total() const { return total_; }
    // Looks at the host's queue and port: true while the download is still under way.
    // An interruption is reported here, once.
    bool check();
    // Ends the watch without a report (a newer download watches its commands).
    void stop() { timer_->setEnabled(false); }
    // Still watching: the download has neither ended nor been reported interrupted.
    bool active() const { return timer_->Enabled(); }

    // How often the watch looks (ms).
    static constexpr int Interval = 100;

  private:
    TChild& child_;
    QString what_;
    int total_;
    qint64 queuedAtEnd_;
    int lastRemaining_;
    std::unique_ptr<platform::Timer> timer_;
};

}  // namespace plugin
