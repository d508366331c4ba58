#pragma once
// The table of the numeric in-place editor: for each value label (by its tag, the register
// it shows) the limit handler that checks and writes the edited number, the key filter that
// admits keys, the editor's maximum length and where the value's trailing character comes
// from. The reference table is the CedarB window's; a deliverable's profile removes tags
// and sets rules of its own, which take precedence.
#include <vector>

#include "plugin/core/profile.h"

namespace plugin {

const std::vector<NumericEditorRule>& referenceNumericEditors();

// The reference table with the profile's changes: its own rules first, then the reference
// rules without the removed tags.
std::vector<NumericEditorRule> deliverableNumericEditors(const ModelProfile& profile);

// The rule for a tag: the first that holds the tag and whose PID condition holds
// (pidMode(n) tells whether setpoint n runs PID); null when the editor does not serve it.
template <class PidMode>
const NumericEditorRule* findNumericEditor(const std::vector<NumericEditorRule>& table, int tag,
                                           PidMode pidMode) {
    for (const NumericEditorRule& rule : table) {
        if (!rule.tags.count(tag)) continue;
        if (rule.whilePid != 0 && !pidMode(rule.whilePid)) continue;
        return &rule;
    }
    return nullptr;
}

// The trailing-character source of a tag under a rule.
inline const TrailingSource& trailingOf(const NumericEditorRule& rule, int tag) {
    auto it = rule.trailingByTag.find(tag);
    return it == rule.trailingByTag.end() ? rule.trailing : it->second;
}

}  // namespace plugin
