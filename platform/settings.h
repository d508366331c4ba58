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
// In the INI file a key is a section and a subkey a section below it, as QSettings
// writes them; an installation writes, for example:
//   [Software\Quarnel\Corvane]
//   bpls=/usr/lib/corvane/
//   Installation=Corvane 1.0
//   [Software\Quarnel\Corvane\CR%201000]
//   1.0=libCedarB.so
// (QSettings' own escapes: "%20" for a space, "%25" for "%", and so on.)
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

    // Opens a key path like "Software\Quarnel\Corvane"; false when it is absent and
    // canCreate is not set. With canCreate the key comes into being with its first value.
    bool openKey(const QString& path, bool canCreate = false);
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

    // The form in which one key or value name is handed to QSettings: "%", "/" and "\" as
    // "%25", "%2F", "%5C", the empty name as "%"; QSettings escapes every other character
    // in the file itself. No name can reach another one.
    static QString encodeName(const QString& name);

  private:
    std::unique_ptr<QSettings> machine_;
    std::unique_ptr<QSettings> user_;
    QString current_;
    QString group_;  // the open key as an encoded settings group
};

}  // namespace platform
