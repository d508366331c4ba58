/*
 * Builds the numeric-editor rule table: fixed sets of tags, each with the name of a limit handler,
 * the name of a key filter, a maximum length and the sources of the trailing character. The
 * reference table is built once on first use and then shared. deliverableNumericEditors puts a
 * profile's own rules ahead of copies of the reference rules, with the removed tags taken out.
 * findNumericEditor returns the first rule that matches, so the order of the rules decides which
 * one serves a tag.
 */
#include "plugin/core/numeric_editors.h"

namespace plugin {

namespace {

// Inclusive at both ends, so range(6, 11) holds six tags. A from above to gives an empty set.
std::set<int> range(int from, int to) {
    std::set<int> out;
    for (int i = from; i <= to; ++i) out.insert(i);
    return out;
}

// Set union for composing tag lists; a tag that appears in both sets is kept once.
std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// limit and filter are stored as handler names in text. When fromDigits is set, length is the
// number that follows "digits" in a profile's digits+<number> form.
NumericEditorRule rule(std::set<int> tags, const char* limit, const char* filter, int length,
                       bool fromDigits = false) {
    NumericEditorRule r;
    r.tags = std::move(tags);
    r.limit = QLatin1String(limit);
    r.filter = QLatin1String(filter);
    r.length = length;
    r.lengthFromDigits = fromDigits;
    return r;
}

// A numbered source with no combo; combo() is the opposite, source 0 with a combo name.
TrailingSource source(int n) {
    return TrailingSource{n, {}};
}
TrailingSource combo(const char* name) {
    return TrailingSource{0, QLatin1String(name)};
}

std::vector<NumericEditorRule> buildReference() {
    std::vector<NumericEditorRule> t;

    // Setpoint values carry the trailing character of the setpoint's source.
    auto values = rule(range(6, 11), "ConstrainLong", "ValidateFloat", 1, true);
    const char* sourceCombos[] = {"ComboBox31", "ComboBox33", "ComboBox34",
                                  "ComboBox35", "ComboBox36", "ComboBox37"};
    // Tags 6 to 11 take their trailing characters in order from the listed combos, so tag 6 uses
    // ComboBox31 and tag 11 uses ComboBox37.
    for (int k = 0; k < 6; ++k) values.trailingByTag[6 + k] = combo(sourceCombos[k]);
    t.push_back(values);

    // Scale factors and analog output scaling.
    t.push_back(rule(range(24, 26) + range(34, 37) + std::set<int>{102, 103}, "ConstrainFloat",
                     "ValidateFloat", 1, true));

    // Offsets of the result and channels 1-4.
    auto offsets = rule({27, 28, 29, 104, 105}, "ConstrainLong", "ValidateFloat", 1, true);
    offsets.trailingByTag = {
        {27, source(2)}, {28, source(3)}, {29, source(4)}, {104, source(5)}, {105, source(6)}};
    t.push_back(offsets);

    // Setpoint 1's band is its proportional term while it runs PID.
    auto proportional = rule({65}, "ConstrainPD", "ValidateFloat", 4);
    // With whilePid 1, tag 65 uses this rule only while setpoint 1 runs PID. It comes before the
    // ConstrainWord rule for 65-70, so it wins in PID mode, and that rule serves tag 65 otherwise.
    proportional.whilePid = 1;
    t.push_back(proportional);
    t.push_back(rule(range(65, 70), "ConstrainWord", "ValidateFloat", 6));
    t.push_back(rule(range(71, 76), "ConstrainI", "ValidateFloat", 4));
    t.push_back(rule(range(77, 82), "ConstrainPD", "ValidateFloat", 4));

    // Counter prescalers: their caption moves beside the editor.
    auto prescalers = rule({97, 98}, "ConstrainWord", "ValidatePos", 5);
    // captionByTag names, for each tag, the label that is moved beside the editor.
    prescalers.captionByTag = {{97, QStringLiteral("Label263")}, {98, QStringLiteral("Label266")}};
    t.push_back(prescalers);

    // Setpoint reset constants carry the primary display's trailing character.
    auto constants = rule(range(115, 120), "ConstrainLong", "ValidateFloat", 1, true);
    // One shared source for all six tags rather than a per-tag map; trailingOf falls back to it
    // for any tag that has no map entry.
    constants.trailing = source(1);
    t.push_back(constants);

    t.push_back(
        rule(std::set<int>{150} + range(723, 726) + range(749, 753), "ConstrainByte", "ValidatePos", 3));
    t.push_back(rule(range(711, 714), "ConstrainWeek", "ValidatePos", 4));
    t.push_back(rule(range(715, 718), "ConstrainWord", "ValidatePos", 5));

    // Auto zero capture bands and rates of change of the result and channels 1-4.
    auto bands = rule(range(734, 743), "ConstrainByte", "ValidateFloat", 3);
    // Capture bands 734-738 and rates of change 739-743 both map in order to sources 2 to 6, the
    // result and channels 1 to 4.
    for (int k = 0; k < 5; ++k) {
        bands.trailingByTag[734 + k] = source(2 + k);
        bands.trailingByTag[739 + k] = source(2 + k);
    }
    t.push_back(bands);

    // Averaging and aperture windows, totaliser scales and cut-offs.
    auto windows =
        rule(range(744, 748) + range(761, 764) + range(766, 770), "ConstrainWord", "ValidateFloat", 5);
    for (int k = 0; k < 5; ++k) {
        windows.trailingByTag[744 + k] = source(2 + k);
        windows.trailingByTag[766 + k] = source(2 + k);
    }
    // Tags 761 and 762 use sources 7 and 8; tags 763 and 764 take their trailing characters from
    // combos instead.
    windows.trailingByTag[761] = source(7);
    windows.trailingByTag[762] = source(8);
    windows.trailingByTag[763] = combo("ComboBox87");
    windows.trailingByTag[764] = combo("ComboBox88");
    t.push_back(windows);

    t.push_back(rule({754, 755}, "ConstrainWindup", "ValidateFloat", 4));
    t.push_back(rule({756, 757}, "ConstrainCycleTime", "ValidateFloat", 4));
    t.push_back(rule(range(758, 760), "ConstrainOctal", "ValidateOctal", 3));
    t.push_back(rule({2050}, "ConstrainWord", "ValidatePos", 4));
    return t;
}

}  // namespace

const std::vector<NumericEditorRule>& referenceNumericEditors() {
    // A function-local static, built on the first call; C++11 makes its initialisation happen only
    // once, even under concurrent calls.
    static const std::vector<NumericEditorRule> table = buildReference();
    return table;
}

std::vector<NumericEditorRule> deliverableNumericEditors(const ModelProfile& profile) {
    // The profile's rules come first, so findNumericEditor prefers them over any reference rule
    // that holds the same tag. The removals apply only to reference rules, not to these.
    std::vector<NumericEditorRule> out = profile.numericEditors.set;
    // Each rule is taken by value, so erasing tags changes a copy and leaves the shared reference
    // table unchanged.
    for (NumericEditorRule r : referenceNumericEditors()) {
        for (int tag : profile.numericEditors.remove) {
            r.tags.erase(tag);
            r.trailingByTag.erase(tag);
            r.captionByTag.erase(tag);
        }
        // A reference rule whose tags were all removed is dropped completely, together with its
        // per-tag maps.
        if (!r.tags.empty()) out.push_back(r);
    }
    return out;
}

}  // namespace plugin
