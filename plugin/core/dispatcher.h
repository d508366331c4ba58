#pragma once
// The frame of the reply dispatcher: the change event of the reply queue looks at the
// oldest line, selects the case of its register index and runs it under the case's guard.
// The cases themselves (what each register shows in which control) are installed by the
// page code; an index without a case does nothing.
#include <QString>
#include <functional>
#include <map>

#include "platform/stringlist.h"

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
    // Whether the deliverable has a case for the index (its profile may drop or add cases).
    bool hasCase(int index) const;
    int caseCount() const { return int(cases_.size()); }

    // One change event of the queue: dispatches the oldest line. A case that fails on a
    // malformed value is abandoned; the guard is cleared again and later lines go on.
    void dispatch(const platform::StringList& queue);

    // A case is being run: a control it changes raises its handler as a user's change would,
    // but the value is the meter's own.
    bool busy() const { return depth_ > 0; }

private:
    int depth_ = 0;
    TChild& child_;
    std::map<int, Body> cases_;
};

}  // namespace plugin
