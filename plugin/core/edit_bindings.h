#pragma once
// The edit handlers that are bound in code once the initial read is complete (most controls
// of the window carry no handler before then, so that the replies of the initial read set
// them without writing anything back).
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

#include "plugin/core/profile.h"

namespace platform {
class Component;
class Form;
}  // namespace platform

namespace plugin {

class TChild;

// Control names "<prefix><n>": for n from `from` to `to`, or for the numbers listed.
QStringList controlNames(const char* prefix, int from, int to);
QStringList controlNames(const char* prefix, std::initializer_list<int> numbers);

// The reference table (the CedarB window): 46 handlers on 264 control events.
const std::vector<EditBinding>& referenceEditBindings();

// The reference table with the profile's changes: handlers the deliverable lacks and the
// listed removals dropped, its additions appended.
std::vector<EditBinding> deliverableEditBindings(const ModelProfile& profile);

// Checks that every control of the table exists on the form and has the event; throws
// platform::Error naming the first that does not.
void checkEditBindings(const platform::Form& form, const std::vector<EditBinding>& bindings);

// Sets the handler on the named control's event (checked beforehand).
void bindEditHandler(const platform::Form& form, const QString& control, EditEvent event,
                     const std::function<void(platform::Component*)>& handler);

}  // namespace plugin
