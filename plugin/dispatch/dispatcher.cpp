// The reply dispatcher's frame: case selection by register index, the Updating guard, the
// rule that the controls a case moves send nothing, and the re-run of the cases that depend
// on registers read after them.
#include "plugin/dispatch/dispatcher.h"

#include <exception>

#include "platform/convert.h"
#include "plugin/core/child.h"

namespace plugin {

Guard guardKind(int index) {
    if ((index >= 163 && index <= 168) || index == 208 || index == 209 || (index >= 245 && index <= 248) ||
        index == 250 || (index >= 737 && index <= 739))
        return Guard::Checked;
    if (index == 169 || index == 170 || (index >= 807 && index <= 812)) return Guard::Held;
    return Guard::Unguarded;
}

void ReplyDispatcher::setCase(int index, Body body) {
    cases_[index] = std::move(body);
}

void ReplyDispatcher::removeCase(int index) {
    cases_.erase(index);
}

Guard ReplyDispatcher::guardOf(int index) const {
    const auto it = guards_.find(index);
    return it != guards_.end() ? it->second : guardKind(index);
}

bool ReplyDispatcher::hasCase(int index) const {
    return cases_.count(index) && child_.profile().dispatcherIndexes.applies(index, true);
}

void ReplyDispatcher::dispatch(const platform::StringList& queue) {
    if (queue.IsEmpty() || busy() || !child_.DataLoaded) return;
    const QString line = queue[0];
    const int star = line.indexOf('*');
    if (star < 0) return;
    const auto index = platform::tryStrToInt(line.left(star));
    if (!index) return;
    run(*index, line.mid(star + 1));
}

void ReplyDispatcher::run(int index, const QString& value) {
    if (!hasCase(index)) return;
    // A copy: a case may replace its own entry while it runs.
    const Body body = cases_.at(index);

    const Guard guard = guardOf(index);
    if (guard == Guard::Checked && child_.Updating) return;
    const bool before = child_.Updating;
    if (guard != Guard::Unguarded) child_.Updating = true;
    const ReplyGuard::Showing showing(guard_);
    try {
        body(child_, value);
    } catch (const std::exception&) {
        // A value the case cannot read (a garbled reply, an empty cell of a file): the case
        // is abandoned and shows nothing more; the value stays in the register image.
        child_.Updating = guard == Guard::Unguarded ? before : false;
        return;
    }
    if (guard != Guard::Unguarded) child_.Updating = false;
}

void ReplyDispatcher::rerunDependents() {
    for (int index : dependents_) {
        const QString value = child_.imageCell(index);
        if (!value.isEmpty()) run(index, value);
    }
}

void ReplyDispatcher::sendFromCase(const QString& command) {
    guard_.sendFromCase([&] { return child_.SendCommand(command); });
}

}  // namespace plugin
