/*
 * Keeps string values in two INI files read through QSettings: the machine store, under a key the
 * caller opens, and a per-user store under a fixed group. openKey turns a backslash key path into
 * an encoded group and remembers it. Every value and subkey call then joins that group with the
 * encoded names and reads or writes the machine store. While no key is open, reads answer nullopt
 * or false and writes throw Error. Each write is synced at once, so a failure surfaces as an Error
 * from that call.
 */
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "platform/errors.h"

namespace platform {

namespace {

// Used as it stands, as three group levels of the user file; only the value names below it are
// encoded.
const QString kUserGroup = QStringLiteral("Software/Quarnel/Corvane");

// The key path "Software\Quarnel\Corvane" as a settings group, one encoded name per level.
QString groupOf(const QString& keyPath) {
    // Empty levels are skipped, so "\Software\\Quarnel\" gives "Software/Quarnel", and a path of
    // backslashes alone gives an empty group, which openKey refuses.
    QStringList levels;
    for (const QString& level : keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        levels.append(SettingsStore::encodeName(level));
    return levels.join(QLatin1Char('/'));
}

bool groupHasKeys(QSettings& settings, const QString& group) {
    // allKeys within the group also lists the keys of its subgroups, so a key that holds only
    // subkeys counts as present.
    settings.beginGroup(group);
    const bool any = !settings.allKeys().isEmpty();
    settings.endGroup();
    return any;
}

std::optional<QString> readValue(const QSettings& settings, const QString& key) {
    // The contains check keeps a missing value (nullopt) apart from one stored as empty.
    if (!settings.contains(key)) return std::nullopt;
    const QVariant v = settings.value(key);
    // A hand-written INI value with unquoted commas reads back as a list.
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void writeValue(QSettings& settings, const QString& key, const QString& name, const QString& data) {
    if (!settings.isWritable()) throw Error(QStringLiteral("Failed to set data for '%1'").arg(name));
    settings.setValue(key, data);
    // Syncing at once writes the file now, so status() reports a failed write to this caller. Both
    // failures name the value as given, not its encoded form.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw Error(QStringLiteral("Failed to set data for '%1'").arg(name));
}

}  // namespace

// QSettings writes every character of a name outside [A-Za-z0-9._-] escaped in the INI
// file, so "=", "[", ";", spaces and non-ASCII text stay inside their name there. What it
// does not keep apart are its own separators: "/" and "\" both split a name into levels,
// and empty levels vanish. Those, and "%" so that the escape stays one-to-one, are
// escaped here; the empty name becomes a lone "%", which no other name produces.
QString SettingsStore::encodeName(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("%");
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        // For example "a/b%" becomes "a%2Fb%25"; since every "%" in a name is escaped, a lone "%"
        // comes only from the empty name.
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            out += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString SettingsStore::machineFile() {
    const QString overridden = qEnvironmentVariable("CORVANE_SETTINGS");
    if (!overridden.isEmpty()) return overridden;
    return QStringLiteral("/etc/xdg/Quarnel/Corvane.ini");
}

QString SettingsStore::userFile() {
    const QString overridden = qEnvironmentVariable("CORVANE_SETTINGS");
    if (!overridden.isEmpty()) {
        const QFileInfo info(overridden);
        // The user file sits beside the overriding file: "/tmp/t/test.ini" gives
        // "/tmp/t/test.user.ini".
        return info.dir().filePath(info.completeBaseName() + QStringLiteral(".user.ini"));
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quarnel/Corvane.ini");
}

SettingsStore::SettingsStore()
    : machine_(std::make_unique<QSettings>(machineFile(), QSettings::IniFormat)),
      user_(std::make_unique<QSettings>(userFile(), QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::openKey(const QString& path, bool canCreate) {
    const QString group = groupOf(path);
    if (group.isEmpty()) return false;
    // Only the machine store is asked, and nothing is written here: with canCreate the group comes
    // into being with its first write. A key open before is replaced without closeKey.
    if (!canCreate && !groupHasKeys(*machine_, group)) return false;
    current_ = path;
    group_ = group;
    return true;
}

void SettingsStore::closeKey() {
    current_.clear();
    group_.clear();
}

std::optional<QString> SettingsStore::value(const QString& name) const {
    if (!isOpen()) return std::nullopt;
    return readValue(*machine_, group_ + QLatin1Char('/') + encodeName(name));
}

void SettingsStore::writeString(const QString& name, const QString& data) {
    if (!isOpen()) throw Error(QStringLiteral("Failed to set data for '%1'").arg(name));
    writeValue(*machine_, group_ + QLatin1Char('/') + encodeName(name), name, data);
}

std::optional<QString> SettingsStore::subkeyValue(const QString& subkey, const QString& name) const {
    if (!isOpen()) return std::nullopt;
    return readValue(*machine_,
                     group_ + QLatin1Char('/') + encodeName(subkey) + QLatin1Char('/') + encodeName(name));
}

bool SettingsStore::subkeyExists(const QString& subkey) const {
    if (!isOpen()) return false;
    return groupHasKeys(*machine_, group_ + QLatin1Char('/') + encodeName(subkey));
}

void SettingsStore::writeSubkeyValue(const QString& subkey, const QString& name, const QString& data) {
    if (!isOpen()) throw Error(QStringLiteral("Failed to set data for '%1'").arg(name));
    writeValue(*machine_,
               group_ + QLatin1Char('/') + encodeName(subkey) + QLatin1Char('/') + encodeName(name), name,
               data);
}

QString SettingsStore::readUserString(const QString& name) const {
    return readValue(*user_, kUserGroup + QLatin1Char('/') + encodeName(name)).value_or(QString());
}

void SettingsStore::writeUserString(const QString& name, const QString& data) {
    // The folder is made before the write so that the first value can create the user file.
    QDir().mkpath(QFileInfo(user_->fileName()).absolutePath());
    writeValue(*user_, kUserGroup + QLatin1Char('/') + encodeName(name), name, data);
}

}  // namespace platform
