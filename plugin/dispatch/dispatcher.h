#pragma once
// The frame of the reply dispatcher: the change event of the reply queue looks at the
// oldest line, selects the case of its register index and runs it under the case's guard.
// The cases themselves (what each register shows in which control) are installed by the
// page code (installReplyCases); an index without a case does nothing.
//
// A reply never writes: while a case runs, the controls it moves raise their handlers as a
// user's change would, but the window sends nothing they ask for (the dispatcher's
// ReplyGuard, which TChild::SendCommand asks). Only the case itself sends, through
// sendFromCase: the clock's roll-over reads and the program upload.
#include <QString>
#include <functional>
#include <map>
#include <set>

#include "platform/stringlist.h"
#include "plugin/core/reply_guard.h"

namespace plugin {

class TChild;

// How a case treats the window's Updating guard.
enum class Guard {
    Unguarded,  // runs as it is
    Checked,    // returns at once while Updating is set; otherwise sets it around the body
    Held,       // sets Updating around the body without testing it
};

// The guard kind of an index (fixed: the cases of the code registers, totaliser sources,
// clock and access masks are checked; the log trigger, reset words and setpoint reset
// words are held; everything else is unguarded).
Guard guardKind(int index);

class ReplyDispatcher {
  public:
    using Body = std::function<void(TChild& child, const QString& value)>;

    explicit ReplyDispatcher(TChild& child) : child_(child) {}

    // Installs (or replaces) the case of an index.
    void setCase(int index, Body body);
    void removeCase(int index);
    // The body installed for an index (empty when none), for a deliverable that wraps it.
    Body caseOf(int index) const {
        const auto it = cases_.find(index);
        return it != cases_.end() ? it->second : Body{};
    }
    // Whether the deliverable has a case for the index (its profile may drop or add cases).
    bool hasCase(int index) const;
    int caseCount() const { return int(cases_.size()); }
    // Gives an index a guard kind other than its fixed one (a deliverable's own dispatcher).
    void setGuard(int index, Guard guard) { guards_[index] = guard; }
    Guard guardOf(int index) const;

    // Marks an index whose case shows its value with settings that later registers of the
    // initial read hold (a source's display format, say): when the backlog has been
    // dispatched its case runs once more, with the value of the register image.
    void setDependent(int index) { dependents_.insert(index); }
    // Runs the dependent cases again from the register image (after the backlog).
    void rerunDependents();

    // One change event of the queue: dispatches the oldest line. Nothing is dispatched while
    // the window is not live (DataLoaded clear: the initial read or a re-read runs) or while
    // a case is running (a line that arrives meanwhile, answered at once from the register
    // image, waits in the queue and is dispatched after it, in order). A case that fails on
    // a malformed value is abandoned; the guard is cleared again and later lines go on.
    void dispatch(const platform::StringList& queue);
    // Runs the case of an index with a value, as dispatch does for a line.
    void run(int index, const QString& value);

    // A case is being run: a control it changes raises its handler as a user's change would,
    // but the value is the meter's own.
    bool busy() const { return guard_.showing(); }
    // Whether a command asked for now may be sent: always, unless a case is running and the
    // command does not come from the case itself.
    bool mayHandlersSend() const { return guard_.mayHandlersSend(); }
    // Sends a command on behalf of the running case (reads the case itself asks for).
    void sendFromCase(const QString& command);

  private:
    ReplyGuard guard_;
    TChild& child_;
    std::map<int, Body> cases_;
    std::set<int> dependents_;
    std::map<int, Guard> guards_;
};

// Installs every case of the window's dispatcher (the page code's tables).
void installReplyCases(TChild& child, ReplyDispatcher& dispatcher);
// Installs the cases of the base-model dispatcher (Cedar, Larch, Hazel): the reference cases
// with the base models' own changes.
void installBaseModelReplyCases(TChild& child, ReplyDispatcher& dispatcher);

// Groups of the base models' cases that the deliverables of the other code lines take in
// place of the reference ones where their profile says so (ModelProfile::dispatcherCases).
enum class BaseModelCaseGroup {
    ResetWords,              // 147-152 and 807-812
    Destinations,            // 217-222
    Seconds,                 // 245
    LogMemory,               // 255
    CaptureBand,             // 766-770
    Buttons,                 // 183 (series L: "Function 3")
    LoggedRegisterEnabling,  // 755-757
};
void installBaseModelCaseGroup(TChild& child, ReplyDispatcher& dispatcher, BaseModelCaseGroup group);
// Replaces the reference cases whose groups the window's profile gives another form.
void installCaseForms(TChild& child, ReplyDispatcher& dispatcher);

}  // namespace plugin
