/*
 * Reads a deliverable's model profile from YAML into a ModelProfile. loadModelProfile reads the
 * file, and parseModelProfile walks the top-level keys, using Reader to turn yaml-cpp nodes into
 * text, numbers, flags, lists and index sets. Any bad, missing or unknown item throws
 * platform::Error with the source path and a 1-based line, so a profile either loads whole or not
 * at all. Most optional keys keep ModelProfile's defaults when absent or null. initialReadCommands
 * and publishes then answer questions from the parsed data.
 */
#include "plugin/core/profile.h"

#include <yaml-cpp/yaml.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/errors.h"

namespace plugin {

namespace {

// Holds only the source path, so every failure can name the file; all its readers are const and
// either return a checked value or throw.
class Reader {
  public:
    explicit Reader(QString source) : source_(std::move(source)) {}

    [[noreturn]] void fail(const YAML::Node& node, const QString& what) const {
        const int line = node.IsDefined() ? node.Mark().line + 1 : 0;
        throw platform::Error(QStringLiteral("%1:%2: %3").arg(source_).arg(line).arg(what));
    }

    QString text(const YAML::Node& node, const QString& key) const {
        // Only scalars pass, so a list, a map, a null value or a missing key given where text is
        // expected fails here.
        if (!node.IsScalar()) fail(node, QStringLiteral("'%1' must be a text").arg(key));
        return QString::fromStdString(node.Scalar());
    }

    int number(const YAML::Node& node, const QString& key) const {
        bool ok = false;
        // Surrounding blanks are trimmed, so "12 " parses, while "12.0" and empty text fail.
        const int v = text(node, key).trimmed().toInt(&ok);
        if (!ok) fail(node, QStringLiteral("'%1' must be a whole number").arg(key));
        return v;
    }

    bool flag(const YAML::Node& node, const QString& key) const {
        const QString t = text(node, key).trimmed().toLower();
        // Matched after lowercasing, so "Yes", "ON" and "True" all read as true.
        if (t == "true" || t == "yes" || t == "on") return true;
        if (t == "false" || t == "no" || t == "off") return false;
        // fail never returns, so every other word ends the function with an error.
        fail(node, QStringLiteral("'%1' must be true or false").arg(key));
    }

    QStringList texts(const YAML::Node& node, const QString& key) const {
        QStringList out;
        // A missing or null list reads as empty, while a single scalar in place of a list fails.
        if (!node.IsDefined() || node.IsNull()) return out;
        if (!node.IsSequence()) fail(node, QStringLiteral("'%1' must be a list").arg(key));
        for (const auto& item : node) out << text(item, key);
        return out;
    }

    // Numbers and "from-to" ranges; a leading "-" is a sign ("-1").
    std::set<int> indexes(const YAML::Node& node, const QString& key) const {
        std::set<int> out;
        if (!node.IsDefined() || node.IsNull()) return out;
        if (!node.IsSequence()) fail(node, QStringLiteral("'%1' must be a list").arg(key));
        for (const auto& item : node) {
            const QString t = text(item, key).trimmed();
            // The search starts at index 1, so a leading minus is a sign. "-1" is the number -1,
            // "3-5" gives 3, 4 and 5, and "-3--1" runs from -3 to -1.
            const int dash = t.indexOf('-', 1);
            bool ok1 = false, ok2 = true;
            const int from = t.left(dash < 0 ? t.size() : dash).toInt(&ok1);
            const int to = dash < 0 ? from : t.mid(dash + 1).toInt(&ok2);
            // A reversed range such as "5-3" fails instead of giving an empty set, and so does a
            // non-number on either side.
            if (!ok1 || !ok2 || to < from)
                fail(item, QStringLiteral("'%1': bad index or range '%2'").arg(key, t));
            for (int i = from; i <= to; ++i) out.insert(i);
        }
        return out;
    }

    IndexSetChange indexSetChange(const YAML::Node& node, const QString& key) const {
        IndexSetChange change;
        if (!node.IsDefined() || node.IsNull()) return change;
        if (!node.IsMap()) fail(node, QStringLiteral("'%1' must be a map with add and remove").arg(key));
        // Only add and remove are allowed, and each may be absent, which gives an empty set.
        checkKeys(node, key, {"add", "remove"});
        change.add = indexes(node["add"], key + ".add");
        change.remove = indexes(node["remove"], key + ".remove");
        return change;
    }

    void checkKeys(const YAML::Node& node, const QString& where, const QStringList& known) const {
        // Iterating a map yields key/value pairs. Any key not in the known list fails at that
        // key's own line.
        for (const auto& kv : node) {
            const QString k = QString::fromStdString(kv.first.Scalar());
            if (!known.contains(k)) fail(kv.first, QStringLiteral("unknown item '%1' in %2").arg(k, where));
        }
    }

    // A register of a read range: a capital letter, or a number.
    std::pair<bool, int> readRegister(const YAML::Node& node, const QString& key) const {
        const QString t = text(node, key).trimmed();
        // A single capital letter gives its offset from A (A is 0, C is 2) and is marked as a
        // letter register. Anything else must be a non-negative number.
        if (t.size() == 1 && t[0] >= 'A' && t[0] <= 'Z') return {true, t[0].unicode() - 'A'};
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok || n < 0) fail(node, QStringLiteral("'%1' must be a register letter or number").arg(key));
        return {false, n};
    }

  private:
    QString source_;
};

EditEvent parseEvent(const Reader& r, const YAML::Node& node) {
    const QString t = r.text(node, "event");
    // Event names are matched exactly, case included, so "onclick" fails.
    if (t == "OnClick") return EditEvent::OnClick;
    if (t == "OnChange") return EditEvent::OnChange;
    if (t == "OnExit") return EditEvent::OnExit;
    r.fail(node, QStringLiteral("unknown event '%1' (OnClick, OnChange or OnExit)").arg(t));
}

// A trailing-character source: a source number or the name of a source combo.
TrailingSource parseTrailing(const Reader& r, const YAML::Node& node) {
    const QString t = r.text(node, "trailing").trimmed();
    bool isNumber = false;
    const int n = t.toInt(&isNumber);
    TrailingSource out;
    if (isNumber) {
        // A number must be 0 to 8. Any text that does not parse as a number is taken as a combo
        // name, so "9" fails but "x9" is read as a combo.
        if (n < 0 || n > 8)
            r.fail(node, QStringLiteral("'trailing': %1 is not a source number (0 to 8)").arg(t));
        out.source = n;
    } else {
        if (t.isEmpty()) r.fail(node, "'trailing' names a source number or a source combo");
        out.combo = t;
    }
    return out;
}

NumericEditorRule parseEditorRule(const Reader& r, const YAML::Node& item) {
    if (!item.IsMap()) r.fail(item, "a numeric editor rule is a map with tags, limit, filter and length");
    r.checkKeys(item, "a numeric editor rule",
                {"tags", "limit", "filter", "length", "trailing", "caption", "while_pid"});
    NumericEditorRule rule;
    rule.tags = r.indexes(item["tags"], "tags");
    // A missing, null or empty tag list fails, since indexes returns an empty set for the first
    // two.
    if (rule.tags.empty()) r.fail(item, "a numeric editor rule names at least one tag");
    if (!item["limit"].IsDefined() || !item["filter"].IsDefined() || !item["length"].IsDefined())
        r.fail(item, "a numeric editor rule needs limit, filter and length");
    rule.limit = r.text(item["limit"], "limit");
    rule.filter = r.text(item["filter"], "filter");
    QString length = r.text(item["length"], "length").trimmed();
    // "digits", "digits+3" and "digits 3" all set lengthFromDigits, with the number that follows,
    // or 0 when there is none.
    if (length.startsWith("digits")) {
        rule.lengthFromDigits = true;
        length = length.mid(6).trimmed();
        if (length.startsWith('+')) length = length.mid(1);
        if (length.isEmpty()) length = "0";
    }
    bool ok = false;
    rule.length = length.toInt(&ok);
    // "digits-1" leaves "-1", which parses but is rejected here as negative.
    if (!ok || rule.length < 0) r.fail(item["length"], "'length' is a number or digits+<number>");
    if (YAML::Node t = item["trailing"]; t.IsDefined() && !t.IsNull()) {
        // A map gives each listed tag its own source and must name only tags of this rule; a
        // single value gives one source for all the tags.
        if (t.IsMap()) {
            for (const auto& kv : t) {
                bool tagOk = false;
                // Map keys are read as text and converted, so a key that is not a whole number, or
                // not one of the rule's tags, fails at the key.
                const int tag = QString::fromStdString(kv.first.Scalar()).toInt(&tagOk);
                if (!tagOk || !rule.tags.count(tag)) r.fail(kv.first, "'trailing' maps tags of the rule");
                rule.trailingByTag[tag] = parseTrailing(r, kv.second);
            }
        } else {
            rule.trailing = parseTrailing(r, t);
        }
    }
    if (YAML::Node c = item["caption"]; c.IsDefined() && !c.IsNull()) {
        if (!c.IsMap()) r.fail(c, "'caption' maps tags to caption labels");
        for (const auto& kv : c) {
            bool tagOk = false;
            const int tag = QString::fromStdString(kv.first.Scalar()).toInt(&tagOk);
            if (!tagOk || !rule.tags.count(tag)) r.fail(kv.first, "'caption' maps tags of the rule");
            rule.captionByTag[tag] = r.text(kv.second, "caption");
        }
    }
    if (YAML::Node w = item["while_pid"]; w.IsDefined() && !w.IsNull()) {
        rule.whilePid = r.number(w, "while_pid");
        // Only setpoints 1 to 6 are accepted. A while_pid of 0 is rejected here, although 0 in the
        // rule means the rule has no PID condition.
        if (rule.whilePid < 1 || rule.whilePid > 6) r.fail(w, "'while_pid' names a setpoint 1 to 6");
    }
    return rule;
}

}  // namespace

// Gives the spelling a profile uses for a code line, the same texts that code_line is parsed from
// below.
QString codeLineName(CodeLineKind kind) {
    switch (kind) {
        case CodeLineKind::CedarB:
            return "cedarb";
        case CodeLineKind::SeriesVariant:
            return "series_variant";
        case CodeLineKind::BaseModel:
            return "base_model";
    }
    // Reached only for a value outside the enum's three cases.
    return {};
}

ModelProfile parseModelProfile(const QString& yamlText, const QString& sourcePath) {
    Reader r(sourcePath);
    YAML::Node root;
    try {
        // yaml-cpp throws on malformed text, and the error is rethrown as platform::Error in the
        // same path:line: message form as Reader's failures.
        root = YAML::Load(yamlText.toStdString());
    } catch (const YAML::Exception& e) {
        throw platform::Error(QStringLiteral("%1:%2: %3")
                                  .arg(sourcePath)
                                  .arg(e.mark.line + 1)
                                  .arg(QString::fromStdString(e.msg)));
    }
    // An empty document loads as a null node and fails here, as does a top-level list or scalar.
    if (!root.IsMap()) r.fail(root, "a model profile must be a map");
    // Unknown top-level keys fail, so a misspelt optional key is reported instead of being
    // silently ignored.
    r.checkKeys(root, "the profile",
                {"deliverable",
                 "series",
                 "variant",
                 "code_line",
                 "dispatcher",
                 "form",
                 "help_file",
                 "read_complete_index",
                 "highest_index",
                 "typed_register_clamp",
                 "download_bound",
                 "brightness",
                 "print_string_editor",
                 "poll_interval_reset",
                 "data_table_grows",
                 "serial_address_label",
                 "form_names",
                 "pieces",
                 "initial_read",
                 "intake_indexes",
                 "dispatcher_indexes",
                 "handlers",
                 "edit_bindings",
                 "source_lists",
                 "reset_constant_combos",
                 "octal_editor",
                 "lin_table_choice",
                 "numeric_editors",
                 "dispatcher_cases"});

    auto required = [&](const char* key) {
        YAML::Node n = root[key];
        // Null counts as missing, so "deliverable:" with no value fails like an absent key. The
        // error points at the root, because an absent key has no line of its own.
        if (!n.IsDefined() || n.IsNull()) r.fail(root, QStringLiteral("'%1' is missing").arg(key));
        return n;
    };

    ModelProfile p;
    p.deliverable = r.text(required("deliverable"), "deliverable");
    const QString series = r.text(required("series"), "series");
    // Exactly one of the letters C, H, L or M; "CH" fails on its length.
    if (series.size() != 1 || !QString("CHLM").contains(series))
        r.fail(root["series"], "series must be C, H, L or M");
    p.series = series[0];

    const QString variant = r.text(required("variant"), "variant");
    if (variant == "A")
        p.variant = Variant::A;
    else if (variant == "B")
        p.variant = Variant::B;
    else if (variant == "C")
        p.variant = Variant::C;
    else if (variant == "base")
        p.variant = Variant::Base;
    else
        r.fail(root["variant"], "variant must be A, B, C or base");

    const QString line = r.text(required("code_line"), "code_line");
    if (line == "cedarb")
        p.codeLine = CodeLineKind::CedarB;
    else if (line == "series_variant")
        p.codeLine = CodeLineKind::SeriesVariant;
    else if (line == "base_model")
        p.codeLine = CodeLineKind::BaseModel;
    else
        r.fail(root["code_line"], "code_line must be cedarb, series_variant or base_model");
    // The dispatcher follows the code line unless an explicit dispatcher key overrides it.
    p.dispatcher =
        p.codeLine == CodeLineKind::BaseModel ? DispatcherKind::BaseModel : DispatcherKind::Reference;
    // This test only asks whether the key is defined, so a null dispatcher reaches text() and
    // fails there instead of being skipped.
    if (root["dispatcher"]) {
        const QString kind = r.text(root["dispatcher"], "dispatcher");
        if (kind == "reference")
            p.dispatcher = DispatcherKind::Reference;
        else if (kind == "base_model")
            p.dispatcher = DispatcherKind::BaseModel;
        else
            r.fail(root["dispatcher"], "dispatcher must be reference or base_model");
    }

    const QString form = r.text(required("form"), "form");
    // Resource paths starting ":/" and absolute paths are kept as given. A relative form is
    // resolved beside the profile, so "profiles/x.yaml" with "x.ui" gives "profiles/x.ui".
    if (form.startsWith(":/") || QFileInfo(form).isAbsolute()) {
        p.formPath = form;
    } else {
        const int slash = sourcePath.lastIndexOf('/');
        // When the source path has no slash, the form name is used as it stands.
        p.formPath = (slash < 0 ? QString() : sourcePath.left(slash + 1)) + form;
    }

    p.helpFile = r.text(required("help_file"), "help_file");
    p.readCompleteIndex = r.number(required("read_complete_index"), "read_complete_index");
    p.highestIndex = r.number(required("highest_index"), "highest_index");
    p.typedRegisterClamp = r.number(required("typed_register_clamp"), "typed_register_clamp");
    p.downloadBound = r.number(required("download_bound"), "download_bound");

    YAML::Node bright = required("brightness");
    // caption and max are required, since text and number fail on a missing node; guarded is
    // optional and keeps its default.
    r.checkKeys(bright, "brightness", {"caption", "max", "guarded"});
    p.brightnessCaption = r.text(bright["caption"], "brightness.caption");
    p.brightnessMax = r.number(bright["max"], "brightness.max");
    if (bright["guarded"].IsDefined()) p.brightnessGuarded = r.flag(bright["guarded"], "brightness.guarded");

    YAML::Node editor = required("print_string_editor");
    r.checkKeys(editor, "print_string_editor", {"width", "height"});
    p.printStringEditorWidth = r.number(editor["width"], "print_string_editor.width");
    p.printStringEditorHeight = r.number(editor["height"], "print_string_editor.height");

    p.pollIntervalReset = r.flag(required("poll_interval_reset"), "poll_interval_reset");
    p.dataTableGrows = r.flag(required("data_table_grows"), "data_table_grows");
    if (root["serial_address_label"].IsDefined() && !root["serial_address_label"].IsNull())
        p.serialAddressLabel = r.text(root["serial_address_label"], "serial_address_label");
    if (YAML::Node names = root["form_names"]; names.IsDefined() && !names.IsNull()) {
        if (!names.IsMap()) r.fail(names, "form_names must map reference names to form names");
        for (const auto& entry : names) {
            const QString from = r.text(entry.first, "form_names");
            const QString to = r.text(entry.second, "form_names");
            // A target form name may be given only once; mapping a second reference name to a
            // target that is already taken fails.
            for (const auto& [other, taken] : p.formNames)
                if (taken == to) r.fail(entry.second, QStringLiteral("form_names: %1 given twice").arg(to));
            p.formNames[from] = to;
        }
    }

    if (YAML::Node pieces = root["pieces"]; pieces.IsDefined() && !pieces.IsNull()) {
        r.checkKeys(pieces, "pieces",
                    {"bargraph", "k_factor_dialog", "second_display_source", "third_display_source",
                     "macro_page", "lin_file_runs_on"});
        // Each piece flag is optional and keeps its default when absent, but a present value must
        // be a valid flag.
        auto piece = [&](const char* key, bool& out) {
            if (pieces[key].IsDefined()) out = r.flag(pieces[key], QStringLiteral("pieces.%1").arg(key));
        };
        piece("bargraph", p.pieces.bargraph);
        piece("k_factor_dialog", p.pieces.kFactorDialog);
        piece("second_display_source", p.pieces.secondDisplaySource);
        piece("third_display_source", p.pieces.thirdDisplaySource);
        piece("macro_page", p.pieces.macroPage);
        piece("lin_file_runs_on", p.pieces.linFileRunsOn);
    }

    YAML::Node reads = required("initial_read");
    if (!reads.IsSequence()) r.fail(reads, "'initial_read' must be a list of ranges");
    for (const auto& item : reads) {
        if (!item.IsMap()) r.fail(item, "a read range is a map with from, to and skip");
        r.checkKeys(item, "a read range", {"from", "to", "skip"});
        // from and to must be of one kind, both letters or both numbers, and ascending, so "A" to
        // "C" covers A, B and C.
        auto [fromLetter, from] = r.readRegister(item["from"], "from");
        auto [toLetter, to] = r.readRegister(item["to"], "to");
        if (fromLetter != toLetter || to < from)
            r.fail(item, "a read range runs from a register up to one of its kind");
        ReadRange range;
        range.letters = fromLetter;
        range.from = from;
        range.to = to;
        // A missing skip gives an empty set, so every register in the range is read.
        range.skip = r.indexes(item["skip"], "skip");
        p.initialRead.push_back(range);
    }

    // Both may be absent, which gives empty add and remove sets.
    p.intakeIndexes = r.indexSetChange(root["intake_indexes"], "intake_indexes");
    p.dispatcherIndexes = r.indexSetChange(root["dispatcher_indexes"], "dispatcher_indexes");

    if (YAML::Node handlers = root["handlers"]; handlers.IsDefined() && !handlers.IsNull()) {
        r.checkKeys(handlers, "handlers", {"add", "lack"});
        // A missing add or lack list reads as empty.
        p.handlersAdded = r.texts(handlers["add"], "handlers.add");
        p.handlersLacking = r.texts(handlers["lack"], "handlers.lack");
    }

    if (YAML::Node bindings = root["edit_bindings"]; bindings.IsDefined() && !bindings.IsNull()) {
        r.checkKeys(bindings, "edit_bindings", {"add", "remove"});
        if (YAML::Node rm = bindings["remove"]; rm.IsDefined() && !rm.IsNull()) {
            if (!rm.IsSequence()) r.fail(rm, "'edit_bindings.remove' must be a list");
            for (const auto& item : rm) {
                // Each removal names one handler and the controls it is taken off; an empty
                // controls list is accepted here.
                r.checkKeys(item, "a binding removal", {"handler", "controls"});
                p.bindingRemovals.push_back(
                    {r.text(item["handler"], "handler"), r.texts(item["controls"], "controls")});
            }
        }
        if (YAML::Node add = bindings["add"]; add.IsDefined() && !add.IsNull()) {
            if (!add.IsSequence()) r.fail(add, "'edit_bindings.add' must be a list");
            for (const auto& item : add) {
                r.checkKeys(item, "a binding", {"handler", "event", "controls"});
                EditBinding b;
                b.handler = r.text(item["handler"], "handler");
                b.event = parseEvent(r, item["event"]);
                b.controls = r.texts(item["controls"], "controls");
                // Unlike removals, an addition with no controls fails.
                if (b.controls.isEmpty()) r.fail(item, "a binding names at least one control");
                p.bindingAdditions.push_back(b);
            }
        }
    }

    if (YAML::Node n = root["source_lists"]; n.IsDefined() && !n.IsNull()) {
        // Each of these enum choices keeps its default when absent and fails on any spelling not
        // listed.
        const QString t = r.text(n, "source_lists");
        if (t == "reference")
            p.sourceLists = SourceListMapping::Reference;
        else if (t == "shifted")
            p.sourceLists = SourceListMapping::Shifted;
        else
            r.fail(n, "source_lists must be reference or shifted");
    }
    if (YAML::Node n = root["reset_constant_combos"]; n.IsDefined() && !n.IsNull()) {
        const QString t = r.text(n, "reset_constant_combos");
        if (t == "reference")
            p.resetConstantCombos = ResetConstantCombos::Reference;
        else if (t == "variant")
            p.resetConstantCombos = ResetConstantCombos::Variant;
        else if (t == "absent")
            p.resetConstantCombos = ResetConstantCombos::Absent;
        else
            r.fail(n, "reset_constant_combos must be reference, variant or absent");
    }
    if (YAML::Node n = root["octal_editor"]; n.IsDefined() && !n.IsNull()) {
        const QString t = r.text(n, "octal_editor");
        if (t == "octal")
            p.octalEditor = OctalEditor::Octal;
        else if (t == "decimal")
            p.octalEditor = OctalEditor::Decimal;
        else if (t == "absent")
            p.octalEditor = OctalEditor::Absent;
        else
            r.fail(n, "octal_editor must be octal, decimal or absent");
    }
    if (YAML::Node n = root["lin_table_choice"]; n.IsDefined() && !n.IsNull()) {
        const QString t = r.text(n, "lin_table_choice");
        if (t == "processing_combos")
            p.linTableChoice = LinTableChoice::ProcessingCombos;
        else if (t == "check_boxes")
            p.linTableChoice = LinTableChoice::CheckBoxes;
        else
            r.fail(n, "lin_table_choice must be processing_combos or check_boxes");
    }
    if (YAML::Node editors = root["numeric_editors"]; editors.IsDefined() && !editors.IsNull()) {
        if (!editors.IsMap()) r.fail(editors, "'numeric_editors' must be a map with remove and set");
        r.checkKeys(editors, "numeric_editors", {"remove", "set"});
        // Tags to strip from the reference table. The rules under set are added ahead of the
        // reference rules, in file order, by deliverableNumericEditors.
        p.numericEditors.remove = r.indexes(editors["remove"], "numeric_editors.remove");
        if (YAML::Node set = editors["set"]; set.IsDefined() && !set.IsNull()) {
            if (!set.IsSequence()) r.fail(set, "'numeric_editors.set' must be a list");
            for (const auto& item : set) p.numericEditors.set.push_back(parseEditorRule(r, item));
        }
    }
    if (YAML::Node cases = root["dispatcher_cases"]; cases.IsDefined() && !cases.IsNull()) {
        if (!cases.IsMap()) r.fail(cases, "'dispatcher_cases' must be a map of case groups to forms");
        // The groups and the forms each may take besides "reference".
        static const std::map<QString, QStringList> Known = {
            {"reset_words", {"base_model"}},
            {"destinations", {"base_model"}},
            {"seconds", {"base_model"}},
            {"log_memory", {"base_model"}},
            {"capture_band", {"base_model"}},
            {"log_buffer", {"variant_c"}},
            {"logged_registers", {"combos_only", "enabling_only"}},
            {"memory", {"capacity_label"}},
            {"buttons", {"function_three"}},
            {"clock_timers", {"timers"}},
            {"sources", {"name_only"}},
            {"totaliser_sources", {"enabling_only", "no_reformat"}},
        };
        for (const auto& item : cases) {
            const QString group = r.text(item.first, "dispatcher_cases");
            const QString form = r.text(item.second, QStringLiteral("dispatcher_cases.") + group);
            const auto known = Known.find(group);
            if (known == Known.end())
                r.fail(item.first, QStringLiteral("unknown case group '%1'").arg(group));
            if (form != QLatin1String("reference") && !known->second.contains(form))
                r.fail(item.second, QStringLiteral("case group '%1' takes reference or %2")
                                        .arg(group, known->second.join(QStringLiteral(", "))));
            p.dispatcherCases.forms[group] = form;
        }
    }
    return p;
}

ModelProfile loadModelProfile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(QStringLiteral("Cannot read the model profile %1").arg(path));
    // The file is read as UTF-8. The path also serves as the source in error messages and as the
    // base for a relative form path.
    return parseModelProfile(QString::fromUtf8(file.readAll()), path);
}

QStringList ModelProfile::initialReadCommands() const {
    QStringList out;
    for (const ReadRange& range : initialRead) {
        for (int r = range.from; r <= range.to; ++r) {
            if (range.skip.count(r)) continue;
            // Letter ranges give "SR" plus the letter, so A..C gives SRA, SRB and SRC. Number
            // ranges give SR plus the number, so 3..4 gives SR3 and SR4. Skipped registers are
            // left out, and the output keeps the order of the ranges.
            out << (range.letters ? QStringLiteral("SR") + QChar('A' + r) : QStringLiteral("SR%1").arg(r));
        }
    }
    return out;
}

bool ModelProfile::publishes(const QString& handler, bool inReference) const {
    // lack overrides everything: a handler listed there is never published, even if it is also
    // added or in the reference.
    if (handlersLacking.contains(handler)) return false;
    return inReference || handlersAdded.contains(handler);
}

}  // namespace plugin
