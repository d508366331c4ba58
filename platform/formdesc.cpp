/*
 * Parses YAML form descriptions into a ControlDesc tree rooted at a Form. yaml-cpp nodes are first
 * converted into DescValue trees that carry 1-based source lines. Each component is read either
 * from a "<Kind> <Name>: {...}" entry or from a map with kind and name keys. A description with a
 * base key loads its base through the loader callback and parses it fully, recursing through
 * further bases, while the chain of sources rejects loops. It then applies its own form properties
 * and the remove, rename, replace, add and change steps in that fixed order. Every error is thrown
 * as Error, prefixed with "source:line:".
 */
#include "platform/formdesc.h"

#include <yaml-cpp/yaml.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <set>

#include "platform/errors.h"

namespace platform {

namespace {

// Formats a position as "source:line", for example "a.yaml:12". A line of 0 means unknown and
// gives the source alone.
QString where(const QString& source, int line) {
    return line > 0 ? QString("%1:%2").arg(source).arg(line) : source;
}

// Never returns, so callers may go on as though each checked condition held.
[[noreturn]] void fail(const QString& source, int line, const QString& text) {
    throw Error(QString("%1: %2").arg(where(source, line), text));
}

DescValue convert(const YAML::Node& node) {
    DescValue v;
    v.line = node.Mark().is_null() ? 0 : node.Mark().line + 1;
    switch (node.Type()) {
        case YAML::NodeType::Scalar:
            v.type = DescValue::Type::Scalar;
            v.scalar = QString::fromStdString(node.Scalar());
            break;
        case YAML::NodeType::Sequence:
            v.type = DescValue::Type::List;
            for (const auto& item : node) v.list.push_back(convert(item));
            break;
        case YAML::NodeType::Map:
            v.type = DescValue::Type::Map;
            for (const auto& kv : node) {
                // A map key that is not a scalar makes as<std::string> throw a YAML exception.
                // parseYaml reports that exception with its position.
                QString key = QString::fromStdString(kv.first.as<std::string>());
                v.map.emplace_back(key, convert(kv.second));
            }
            break;
        default:
            v.type = DescValue::Type::Null;
            break;
    }
    return v;
}

// The try block also covers convert. An Error thrown by fail is not a YAML::Exception, so it
// passes through unchanged.
DescValue parseYaml(const QString& text, const QString& source) {
    try {
        YAML::Node node = YAML::Load(text.toStdString());
        DescValue v = convert(node);
        if (!v.isMap()) fail(source, v.line, "a form description must be a map");
        return v;
    } catch (const YAML::Exception& e) {
        fail(source, e.mark.is_null() ? 0 : e.mark.line + 1, QString::fromStdString(e.msg));
    }
}

// Declared ahead because parseChildren and parseComponent call each other.
ControlDesc parseComponent(const DescValue& v, const QString& source);

void parseChildren(ControlDesc& parent, const DescValue& list, const QString& source) {
    // A children key with no value means no children.
    if (list.isNull()) return;
    if (!list.isList()) fail(source, list.line, QString("%1: children must be a list").arg(parent.label()));
    for (const auto& item : list.list) parent.children.push_back(parseComponent(item, source));
}

// In long form, kind and name have already been read, so they are skipped. children and id are
// taken out of the property list. The duplicate check covers only the keys that end up in props.
void takeProps(ControlDesc& c, const DescValue& map, const QString& source, bool longForm) {
    if (map.isNull()) return;
    if (!map.isMap()) fail(source, map.line, QString("%1: properties must be a map").arg(c.label()));
    for (const auto& [key, value] : map.map) {
        if (longForm && (key == "kind" || key == "name")) continue;
        if (key == "children") {
            parseChildren(c, value, source);
            continue;
        }
        if (key == "id") {
            if (!value.isScalar() || value.scalar.trimmed().isEmpty())
                fail(source, value.line, QString("%1: id must be a name").arg(c.label()));
            c.id = value.scalar.trimmed();
            continue;
        }
        for (const auto& p : c.props)
            if (p.first == key)
                fail(source, value.line, QString("%1: property %2 given twice").arg(c.label(), key));
        c.props.emplace_back(key, value);
    }
}

// A kind key anywhere in the map selects the long form. Otherwise the map must have one entry, as
// in "Button OkBtn: {caption: OK}", which gives kind Button and name OkBtn.
ControlDesc parseComponent(const DescValue& v, const QString& source) {
    ControlDesc c;
    c.origin = where(source, v.line);
    if (!v.isMap() || v.map.empty())
        fail(source, v.line, "a component must be written as \"<Kind> <Name>: {properties}\"");
    if (const DescValue* kind = v.find("kind")) {
        c.kind = kind->scalar.trimmed();
        if (const DescValue* name = v.find("name")) c.name = name->scalar.trimmed();
        takeProps(c, v, source, true);
    } else {
        if (v.map.size() != 1)
            fail(source, v.line,
                 QString("a component must be one entry \"<Kind> <Name>: {...}\" (found %1 keys, first %2)")
                     .arg(v.map.size())
                     .arg(v.map.front().first));
        // Empty parts are skipped, so extra spaces between kind and name are harmless. A blank key
        // yields no parts and fails.
        const QStringList head = v.map.front().first.split(' ', Qt::SkipEmptyParts);
        if (head.size() < 1 || head.size() > 2)
            fail(source, v.line, QString("\"%1\" is not \"<Kind> <Name>\"").arg(v.map.front().first));
        c.kind = head[0];
        if (head.size() == 2) c.name = head[1];
        takeProps(c, v.map.front().second, source, false);
    }
    if (c.kind.isEmpty()) fail(source, v.line, QString("%1: no kind given").arg(c.label()));
    return c;
}

// Names and ids go into one set, so a name may not repeat another control's id. The error reports
// the origins of both the later and the earlier use.
void collectNames(const ControlDesc& c, std::map<QString, const ControlDesc*>& seen, const QString& source) {
    // Names and ids share one set: an override finds a control by either.
    for (const QString& key : {c.name, c.id}) {
        if (key.isEmpty()) continue;
        auto [it, inserted] = seen.emplace(key, &c);
        if (!inserted)
            throw Error(QString("%1: %2: name used twice (also at %3)")
                            .arg(c.origin.isEmpty() ? source : c.origin, key, it->second->origin));
    }
    for (const auto& child : c.children) collectNames(child, seen, source);
}

QString resolvePath(const QString& base, const QString& from) {
    // Resource paths beginning with ":/", absolute paths, and paths with no naming file are
    // returned unchanged. Otherwise the path is relative to the folder of from: common.yaml named
    // from forms/main.yaml becomes forms/common.yaml.
    if (base.startsWith(":/") || QDir::isAbsolutePath(base) || from.isEmpty()) return base;
    return QDir::cleanPath(QFileInfo(from).path() + "/" + base);
}

std::pair<QString, QString> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QString("%1: cannot read the form description").arg(path));
    // The path doubles as the source name used in messages and in the loop check.
    return {QString::fromUtf8(f.readAll()), path};
}

// chain holds the sources being parsed, from the top description down, and each description is
// pushed before its base is loaded. A base whose source is already in the chain is a loop.
FormDescription parseDocument(const QString& yaml, const QString& sourceName, const DescTextLoader& loadText,
                              std::vector<QString>& chain) {
    chain.push_back(sourceName);
    const DescValue doc = parseYaml(yaml, sourceName);
    FormDescription d;
    if (const DescValue* base = doc.find("base")) {
        // The base may have a base of its own: each description's steps apply in turn, from
        // the first base up. A base that cannot be read, or that leads back to a description
        // of the chain, is named with the line that names it.
        if (!loadText) fail(sourceName, base->line, "a base description cannot be read here");
        std::pair<QString, QString> loaded;
        try {
            loaded = loadText(base->scalar, sourceName);
        } catch (const Error& e) {
            // A base that cannot be loaded is reported at the line that names it.
            fail(sourceName, base->line, QString("base %1: %2").arg(base->scalar, e.text()));
        }
        const auto& [text, baseSource] = loaded;
        for (const auto& s : chain)
            if (s == baseSource)
                fail(sourceName, base->line,
                     QString("base %1 leads back to %2: a description cannot be its own base")
                         .arg(base->scalar, baseSource));
        // The base is parsed completely, including its own steps and name check, before this
        // description's steps apply to the result.
        d = parseDocument(text, baseSource, loadText, chain);
        applyOverrides(d, doc, sourceName);
    } else {
        // Without a base, class names the root, children become its controls, and every other key
        // becomes a form property. Override steps are rejected here because there is nothing for
        // them to change.
        d.root.kind = "Form";
        d.root.origin = where(sourceName, doc.line);
        for (const auto& [key, value] : doc.map) {
            if (key == "class") {
                d.root.name = value.scalar.trimmed();
            } else if (key == "children") {
                parseChildren(d.root, value, sourceName);
            } else if (key == "add" || key == "remove" || key == "replace" || key == "change") {
                fail(sourceName, value.line, QString("%1 needs a base description").arg(key));
            } else {
                d.root.props.emplace_back(key, value);
            }
        }
        if (d.root.name.isEmpty()) fail(sourceName, doc.line, "the description names no class");
    }
    // After a merge, the source is the description that was parsed last, not its base.
    d.source = sourceName;
    checkUniqueNames(d);
    chain.pop_back();
    return d;
}

// Where a new control goes among its parent's children.
size_t insertPosition(const ControlDesc& parent, const DescValue& spec, const QString& source) {
    // No return is needed after fail, because fail never returns.
    auto indexOf = [&](const QString& name) -> size_t {
        for (size_t i = 0; i < parent.children.size(); ++i)
            if (parent.children[i].is(name)) return i;
        fail(source, spec.line, QString("add: %1 is not a child of %2").arg(name, parent.label()));
    };
    // after is checked first, then before, then index, and otherwise the control is appended. For
    // example, after: OkBtn when OkBtn is child 2 inserts at position 3. An index equal to the
    // child count also appends.
    if (const DescValue* after = spec.find("after")) return indexOf(after->scalar) + 1;
    if (const DescValue* before = spec.find("before")) return indexOf(before->scalar);
    if (const DescValue* index = spec.find("index")) {
        bool ok = false;
        int i = index->scalar.toInt(&ok);
        if (!ok || i < 0 || size_t(i) > parent.children.size())
            fail(source, index->line,
                 QString("add: index %1 is outside %2's children").arg(index->scalar, parent.label()));
        return size_t(i);
    }
    return parent.children.size();
}

}  // namespace

const DescValue* DescValue::find(const QString& key) const {
    for (const auto& kv : map)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

const DescValue* ControlDesc::prop(const QString& key) const {
    for (const auto& kv : props)
        if (kv.first == key) return &kv.second;
    return nullptr;
}

// A null value, such as color: ~ inside a change, removes the property. Otherwise an existing
// entry is replaced in place, keeping its position, or a new entry is appended.
void ControlDesc::setProp(const QString& key, const DescValue& value) {
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (it->first == key) {
            if (value.isNull())
                props.erase(it);
            else
                it->second = value;
            return;
        }
    }
    if (!value.isNull()) props.emplace_back(key, value);
}

bool ControlDesc::is(const QString& n) const {
    // An empty string never matches, so unnamed controls cannot be found by an empty name.
    return !n.isEmpty() && (name == n || id == n);
}

// Searches depth-first, checking this node before its children, and returns the first control
// whose name or id matches.
ControlDesc* ControlDesc::find(const QString& n) {
    if (n.isEmpty()) return nullptr;
    if (is(n)) return this;
    for (auto& c : children)
        if (ControlDesc* f = c.find(n)) return f;
    return nullptr;
}

const ControlDesc* ControlDesc::find(const QString& n) const {
    return const_cast<ControlDesc*>(this)->find(n);
}

// Returns the direct parent of the first match. The root itself is never matched, so it can be
// neither removed nor replaced.
ControlDesc* ControlDesc::parentOf(const QString& n) {
    for (auto& c : children) {
        if (c.is(n)) return this;
        if (ControlDesc* p = c.parentOf(n)) return p;
    }
    return nullptr;
}

// Uses the name if there is one, then the id, then "<unnamed Kind>".
QString ControlDesc::label() const {
    if (!name.isEmpty()) return name;
    return id.isEmpty() ? QString("<unnamed %1>").arg(kind) : id;
}

void checkUniqueNames(const FormDescription& description) {
    std::map<QString, const ControlDesc*> seen;
    collectNames(description.root, seen, description.source);
}

// Form properties go through setProp, so a ~ value removes a property inherited from the base.
// Step keys are skipped here.
void applyOverrides(FormDescription& d, const DescValue& doc, const QString& source) {
    static const std::set<QString> steps = {"base", "add", "remove", "rename", "replace", "change", "class"};
    // The form's own properties and class.
    for (const auto& [key, value] : doc.map) {
        if (key == "class") {
            d.root.name = value.scalar.trimmed();
        } else if (key == "children") {
            fail(source, value.line, "a description with a base adds its controls with add:");
        } else if (!steps.count(key)) {
            d.root.setProp(key, value);
        }
    }
    if (const DescValue* remove = doc.find("remove")) {
        // remove accepts one name or a list of names. Each name removes the first matching child
        // under its parent.
        std::vector<DescValue> names = remove->isList() ? remove->list : std::vector<DescValue>{*remove};
        for (const auto& n : names) {
            ControlDesc* parent = d.root.parentOf(n.scalar);
            if (!parent) fail(source, n.line, QString("remove: %1: no such control").arg(n.scalar));
            auto& kids = parent->children;
            for (auto it = kids.begin(); it != kids.end(); ++it)
                if (it->is(n.scalar)) {
                    kids.erase(it);
                    break;
                }
        }
    }
    if (const DescValue* rename = doc.find("rename")) {
        if (!rename->isMap()) fail(source, rename->line, "rename: expects a map of old names to new names");
        // The renames apply together, so that names can move along a row (A to B, B to C).
        std::vector<ControlDesc*> renamed;
        for (const auto& [oldName, newName] : rename->map) {
            ControlDesc* c = d.root.find(oldName);
            if (!c) fail(source, newName.line, QString("rename: %1: no such control").arg(oldName));
            if (!newName.isNull() && !newName.isScalar())
                fail(source, newName.line,
                     QString("rename: %1: the new name must be a name or ~").arg(oldName));
            renamed.push_back(c);
        }
        // Clearing every old name before assigning any new one lets names move along a row. With A
        // to B and B to C, B is free by the time A takes it. A new name of ~ leaves the control
        // unnamed.
        for (ControlDesc* c : renamed) c->name.clear();
        size_t i = 0;
        for (const auto& [oldName, newName] : rename->map) {
            const QString to = newName.scalar.trimmed();
            if (const ControlDesc* taken = d.root.find(to))
                fail(source, newName.line,
                     QString("rename: %1: %2 is taken by the control at %3").arg(oldName, to, taken->origin));
            renamed[i++]->name = to;
        }
    }
    if (const DescValue* replace = doc.find("replace")) {
        if (!replace->isMap()) fail(source, replace->line, "replace: expects a map of names to controls");
        for (const auto& [oldName, spec] : replace->map) {
            ControlDesc* parent = d.root.parentOf(oldName);
            if (!parent) fail(source, spec.line, QString("replace: %1: no such control").arg(oldName));
            // The new component takes the old one's position among its parent's children. Its own
            // children come only from the spec.
            ControlDesc fresh = parseComponent(spec, source);
            for (auto& child : parent->children)
                if (child.is(oldName)) {
                    child = std::move(fresh);
                    break;
                }
        }
    }
    if (const DescValue* add = doc.find("add")) {
        std::vector<DescValue> specs = add->isList() ? add->list : std::vector<DescValue>{*add};
        for (const auto& spec : specs) {
            if (!spec.isMap()) fail(source, spec.line, "add: each entry is a map with parent and children");
            // Controls are added to the root unless parent names another control.
            ControlDesc* parent = &d.root;
            if (const DescValue* p = spec.find("parent")) {
                parent = d.root.find(p->scalar);
                if (!parent) fail(source, p->line, QString("add: parent %1: no such control").arg(p->scalar));
            }
            const DescValue* kids = spec.find("children");
            if (!kids || !kids->isList()) fail(source, spec.line, "add: children: list missing");
            size_t at = insertPosition(*parent, spec, source);
            for (const auto& k : kids->list) {
                parent->children.insert(parent->children.begin() + long(at), parseComponent(k, source));
                // Each new control goes right after the one before it, so the list keeps its
                // written order at the chosen position.
                ++at;
            }
        }
    }
    if (const DescValue* change = doc.find("change")) {
        if (!change->isMap()) fail(source, change->line, "change: expects a map of names to properties");
        for (const auto& [name, props] : change->map) {
            ControlDesc* c = d.root.find(name);
            if (!c) fail(source, props.line, QString("change: %1: no such control").arg(name));
            if (!props.isMap())
                fail(source, props.line, QString("change: %1: expects a map of properties").arg(name));
            for (const auto& [key, value] : props.map) {
                if (key == "children" || key == "kind")
                    fail(source, value.line,
                         QString("change: %1: %2 cannot be changed; use replace").arg(name, key));
                if (key == "name" || key == "id")
                    fail(source, value.line,
                         QString("change: %1: %2 cannot be changed; use rename").arg(name, key));
                c->setProp(key, value);
            }
        }
    }
    // Checked again after all the steps, which catches added or replaced controls that reuse an
    // existing name.
    checkUniqueNames(d);
}

FormDescription parseFormDescription(const QString& yaml, const QString& sourceName,
                                     const DescTextLoader& loadText) {
    // Each top-level call starts with an empty chain.
    std::vector<QString> chain;
    return parseDocument(yaml, sourceName, loadText, chain);
}

FormDescription loadFormDescription(const QString& path) {
    auto [text, source] = readFile(path);
    // Each base path is resolved against the file that names it, so nested bases may use paths
    // relative to their own folders.
    return parseFormDescription(text, source, [](const QString& base, const QString& from) {
        return readFile(resolvePath(base, from));
    });
}

}  // namespace platform
