#pragma once
// Whether the meter is in print mode: it sends lines nobody asked for (a reading every few
// hundred milliseconds), so its lines cannot be taken as answers and nothing may be written
// to it while it lasts.
//
// Every command put on the wire owes one line (a written text with line breaks may come back
// with one line for each; a meter known to answer twice owes two), for a while after it went
// out. A line that comes when nothing is owed is unasked, unless it is the first repeat of one
// of the two answers before it (a meter that answers twice) or a line of the log dump. Print mode is
// recognised when six unasked lines come within three seconds. It lasts until the user has chosen to retry
// and the meter has then sent nothing for a second.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>
#include <deque>
#include <functional>

#include "platform/dialogs.h"

namespace host {

// The system's question when the meter cannot be reached, or prints unasked lines: Yes
// quits, No gives up the port, Retry tries again.
platform::Answer askCannotContact();

class PrintModeWatch {
  public:
    static constexpr int kUnaskedLines = 6;
    static constexpr int kWithinMs = 3000;
    static constexpr int kOwedForMs = 2000;
    static constexpr int kQuietMs = 1000;

    PrintModeWatch();
    // A command went on the wire; a meter that answers twice owes two `copies` of each line.
    void sent(QStringView command, int copies = 1);
    // A line came. True while print mode lasts: the line is
    // no answer. When this line makes it recognised (again, after a retry), onRecognised is
    // called and the user is asked, from the event loop: Retry waits for the meter to be
    // quiet, Yes and No end print mode and go to onGiveUp.
    bool line(const QString& text);
    // Recognised, and not quiet since the user chose to retry.
    bool active() const { return state_ != State::Off; }
    // The user chose to retry: print mode ends once the meter has been quiet for a while,
    // and onQuiet is called then.
    void retry();
    // Forgets everything (the port closed).
    void end();
    std::function<void()> onRecognised;
    std::function<void()> onQuiet;
    std::function<void(platform::Answer)> onGiveUp;

  private:
    void ask();
    enum class State { Off, Recognised, Retrying };
    State state_ = State::Off;
    QElapsedTimer clock_;
    std::deque<qint64> owed_;     // when each owed line's command went out
    std::deque<qint64> unasked_;  // when each recent unasked line came
    // The last two lines that answered a command, each with whether its one repeat has come.
    struct OwedAnswer {
        QString text;
        bool repeatGranted = true;
    };
    OwedAnswer answers_[2];
    bool dumping_ = false;
    QTimer quiet_;
};

}  // namespace host
