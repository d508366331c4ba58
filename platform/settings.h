#pragma once
// The per-machine settings store: a key "Software\Quarnel\Corvane" with string values and
// one subkey per meter model text, holding one value per version text.
//
// The machine store is an INI file read through QSettings. Its location is the
// environment variable CORVANE_SETTINGS when set (tests, the build tree), otherwise the
// system-wide configuration folder (/etc/xdg/Quarnel/Corvane.ini). Values that the
// program itself keeps for the user (the last folder used) go to a per-user file beside
// the user's own configuration, or beside CORVANE_SETTINGS when that is set.
//
// Key and value names are literal: a model or version text from a meter or a file is
// encoded so that no character of it ("/", "\", "=", ...) can reach another key or value.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace platform {

class SettingsStore {
public:
    SettingsStore();
    ~SettingsStore();

    // Opens a key path like "Software\Quarnel\Corvane" without creating it; false when absent.
    bool openKey(const QString& path);
    void closeKey();
    bool isOpen() const { return !current_.isEmpty(); }
    QString currentKey() const { return current_; }

    // Values of the open key; empty / nullopt when missing.
    std::optional<QString> value(const QString& name) const;
    QString readString(const QString& name) const { return value(name).value_or(QString()); }
    bool valueExists(const QString& name) const { return value(name).has_value(); }
    // Writes a value of the open key to the machine store; throws Error when it is read-only.
    void writeString(const QString& name, const QString& data);

    // A value in a subkey of the open key (the model / version lookup).
    std::optional<QString> subkeyValue(const QString& subkey, const QString& name) const;
    bool subkeyExists(const QString& subkey) const;
    // Writes a value in a subkey (installation, tests).
    void writeSubkeyValue(const QString& subkey, const QString& name, const QString& data);

    // Per-user values (not the machine store).
    QString readUserString(const QString& name) const;
    void writeUserString(const QString& name, const QString& data);

    // Where the machine store and the user store live.
    static QString machineFile();
    static QString userFile();

private:
    std::unique_ptr<QSettings> machine_;
    std::unique_ptr<QSettings> user_;
    QString current_;
};

}  // namespace platform
