#pragma once
// A reply never writes. Setting a control from code raises its change or click handler as a
// user's change would, so while a received line is being shown every handler it raises would
// echo the meter's own value back to it, or change caches that the next user write relies on.
// Every configuration window (the series window, the older family's and the generic one)
// keeps one ReplyGuard: its dispatcher marks the time it shows a line (a Showing scope), and
// the window's command channel asks mayHandlersSend before it queues anything. Only the case
// that is showing the line may send, through sendFromCase: its own reads (the clock's
// roll-over, the program upload). While a line is shown, the edit or combo the user is
// editing keeps what they typed (platform::KeepUserEdits).
#include "platform/controls.h"

namespace plugin {

class ReplyGuard {
  public:
    // Marks a received line being shown for the time of a scope, also when its case throws.
    // Scopes nest: a command sent from a case with no port open is answered at once, and its
    // reply is shown inside the first.
    class Showing {
      public:
        explicit Showing(ReplyGuard& guard) : guard_(guard) { ++guard_.depth_; }
        ~Showing() { --guard_.depth_; }
        Showing(const Showing&) = delete;
        Showing& operator=(const Showing&) = delete;

      private:
        ReplyGuard& guard_;
        platform::KeepUserEdits keepUserEdits_;
    };

    // A line is being shown: a handler raised now was raised by a reply.
    bool showing() const { return depth_ > 0; }
    // Whether a command asked for now may be sent: always, unless a line is being shown and
    // the command does not come from the case showing it (a line shown inside that case's
    // own send is another line: its handlers send nothing either).
    bool mayHandlersSend() const { return depth_ == 0 || sendingDepth_ == depth_; }
    // Runs send on behalf of the case showing the innermost line.
    template <typename Send>
    auto sendFromCase(Send&& send) {
        const int saved = sendingDepth_;
        sendingDepth_ = depth_;
        struct Restore {
            int& slot;
            int value;
            ~Restore() { slot = value; }
        } restore{sendingDepth_, saved};
        return send();
    }

  private:
    int depth_ = 0;
    int sendingDepth_ = -1;
};

}  // namespace plugin
