// The per-machine settings store over an INI file, located through CORVANE_SETTINGS.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "platform/errors.h"
#include "platform/settings.h"

using namespace platform;

namespace {

// This is the key every test opens; backslashes separate its levels.
const QString kKey = QStringLiteral("Software\\Quarnel\\Corvane");

// Points the store at a file of its own for the life of the object.
class SettingsFile {
  public:
    // The file goes into this object's own temporary folder unless a path is given. The variable's
    // earlier value is kept so the destructor can put it back.
    explicit SettingsFile(const QString& path = {}) {
        // qgetenv gives a null array when the variable is unset, and the destructor uses that to
        // tell an unset variable from one that is set but empty.
        old_ = qgetenv("CORVANE_SETTINGS");
        path_ = path.isEmpty() ? dir_.filePath(QStringLiteral("Corvane.ini")) : path;
        qputenv("CORVANE_SETTINGS", path_.toLocal8Bit());
    }
    // Restoring the environment keeps one test's file from carrying over into the next.
    ~SettingsFile() {
        if (old_.isNull())
            qunsetenv("CORVANE_SETTINGS");
        else
            qputenv("CORVANE_SETTINGS", old_);
    }
    const QString& path() const { return path_; }
    void write(const QByteArray& text) const {
        QFile f(path_);
        // ASSERT_TRUE in a void function returns only from write, so the calling test goes on and
        // fails at its own checks.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

  private:
    // The folder and everything in it are removed with this object, so each test starts with no
    // file.
    QTemporaryDir dir_;
    QString path_;
    QByteArray old_;
};

}  // namespace

TEST(ServicesSettings, FileLocationsFollowTheOverride) {
    SettingsFile file;
    // The machine file is exactly the override, and the user file sits beside it under its own
    // name.
    EXPECT_EQ(SettingsStore::machineFile(), file.path());
    EXPECT_EQ(SettingsStore::userFile(),
              QFileInfo(file.path()).dir().filePath(QStringLiteral("Corvane.user.ini")));
    // Without the variable, both files take their default places and must differ; the destructor
    // still restores the variable afterwards.
    qunsetenv("CORVANE_SETTINGS");
    EXPECT_EQ(SettingsStore::machineFile(), QStringLiteral("/etc/xdg/Quarnel/Corvane.ini"));
    EXPECT_TRUE(SettingsStore::userFile().endsWith(QStringLiteral("/Quarnel/Corvane.ini")));
    EXPECT_NE(SettingsStore::userFile(), SettingsStore::machineFile());
}

TEST(ServicesSettings, MissingKeyAndValues) {
    // With no file, opening fails and every read returns empty or false instead of failing.
    SettingsFile file;  // no file at all
    SettingsStore store;
    EXPECT_FALSE(store.openKey(kKey));
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.readString(QStringLiteral("bpls")), QString());
    EXPECT_FALSE(store.subkeyExists(QStringLiteral("CR1000")));

    // A fresh store is made after the file is written, and only the group written in it opens.
    file.write("[Software\\Quarnel\\Corvane]\nbpls=/opt/corvane/\n");
    SettingsStore reread;
    EXPECT_FALSE(reread.openKey(QStringLiteral("Software\\Quarnel\\Other")));
    ASSERT_TRUE(reread.openKey(kKey));
    EXPECT_EQ(reread.currentKey(), kKey);
    EXPECT_EQ(reread.readString(QStringLiteral("bpls")), QStringLiteral("/opt/corvane/"));
    EXPECT_EQ(reread.readString(QStringLiteral("testfiles")), QString());
    EXPECT_FALSE(reread.valueExists(QStringLiteral("Installation")));
    // nullopt marks a value that is absent, as distinct from an empty text.
    EXPECT_EQ(reread.subkeyValue(QStringLiteral("CR1000"), QStringLiteral("1.0")), std::nullopt);
    // After closeKey, reads give empty text again.
    reread.closeKey();
    EXPECT_FALSE(reread.isOpen());
    EXPECT_EQ(reread.readString(QStringLiteral("bpls")), QString());
}

// The layout an installation writes by hand (QSettings' INI conventions).
TEST(ServicesSettings, ReadsAnInstallationFile) {
    SettingsFile file;
    // In this INI layout %20 stands for a space in group and key names, so the subkey and the
    // version are asked for below with real spaces.
    file.write(
        "[Software\\Quarnel\\Corvane]\n"
        "bpls=/usr/lib/corvane/\n"
        "testfiles=/home/dev/corvane/\n"
        "Installation=Corvane 1.0, release 3\n"
        "\n"
        "[Software\\Quarnel\\Corvane\\CR%201000]\n"
        "1.0=libCedarB.so\n"
        "2.0%20beta=libCedarC.so\n");
    SettingsStore store;
    ASSERT_TRUE(store.openKey(kKey));
    EXPECT_EQ(store.readString(QStringLiteral("bpls")), QStringLiteral("/usr/lib/corvane/"));
    EXPECT_EQ(store.readString(QStringLiteral("testfiles")), QStringLiteral("/home/dev/corvane/"));
    // The unquoted comma in this line must not split the value: readString gives back the whole
    // text.
    EXPECT_EQ(store.readString(QStringLiteral("Installation")), QStringLiteral("Corvane 1.0, release 3"));
    EXPECT_TRUE(store.subkeyExists(QStringLiteral("CR 1000")));
    EXPECT_EQ(store.subkeyValue(QStringLiteral("CR 1000"), QStringLiteral("1.0")),
              QStringLiteral("libCedarB.so"));
    EXPECT_EQ(store.subkeyValue(QStringLiteral("CR 1000"), QStringLiteral("2.0 beta")),
              QStringLiteral("libCedarC.so"));
    EXPECT_EQ(store.subkeyValue(QStringLiteral("CR 1000"), QStringLiteral("3.0")), std::nullopt);
}

TEST(ServicesSettings, WrittenValuesReadBackFromANewStore) {
    SettingsFile file;
    {
        SettingsStore store;
        // Without the create flag, a key that is not in the file does not open; with the flag, the
        // key is created.
        EXPECT_FALSE(store.openKey(kKey));
        ASSERT_TRUE(store.openKey(kKey, true));
        // Quotes, =, ; and # are special in INI lines, so this value tests that writing escapes
        // them and reading undoes it.
        store.writeString(QStringLiteral("Installation"), QStringLiteral("Release 2, \"final\" = yes; #1"));
        store.writeString(QStringLiteral("path"), QStringLiteral("/home/user/data files"));
        store.writeSubkeyValue(QStringLiteral("CR1000"), QStringLiteral("1.0"),
                               QStringLiteral("libCedarB.so"));
    }
    // The writing store is gone before this one is made, so the values must come from the file.
    SettingsStore store;
    ASSERT_TRUE(store.openKey(kKey));
    EXPECT_EQ(store.readString(QStringLiteral("Installation")),
              QStringLiteral("Release 2, \"final\" = yes; #1"));
    EXPECT_EQ(store.readString(QStringLiteral("path")), QStringLiteral("/home/user/data files"));
    EXPECT_EQ(store.subkeyValue(QStringLiteral("CR1000"), QStringLiteral("1.0")),
              QStringLiteral("libCedarB.so"));
}

// Model and version texts come from a meter or a file; whatever they hold, each names
// exactly one subkey and one value, never the key's own values or another model's.
TEST(ServicesSettings, NamesAreLiteral) {
    // The names mix path separators, dot segments, INI syntax, percent escapes, non-ASCII text, an
    // empty name, a newline, the key's own path and words used as other names, e.g. "bpls" and a
    // path ending in \bpls.
    const QStringList names = {
        QStringLiteral("../x"),        QStringLiteral("a/b"),
        QStringLiteral("a\\b"),        QStringLiteral("a"),
        QStringLiteral("b"),           QStringLiteral("Corvane"),
        QStringLiteral("bpls"),        QStringLiteral(""),
        QStringLiteral("/"),           QStringLiteral("\\"),
        QStringLiteral("//"),          QStringLiteral(".."),
        QStringLiteral("x=y"),         QStringLiteral("%2F"),
        QStringLiteral("%"),           QStringLiteral("[General]"),
        QStringLiteral("; c"),         QStringLiteral("# c"),
        QStringLiteral(" spaced "),    QStringLiteral("Größe 5"),
        QStringLiteral("General"),     QStringLiteral("Software\\Quarnel\\Corvane\\bpls"),
        QStringLiteral("CR1000\n1.0"),
    };
    SettingsFile file;
    std::map<std::pair<QString, QString>, QString> written;
    std::map<QString, QString> keyValues;
    {
        SettingsStore store;
        ASSERT_TRUE(store.openKey(kKey, true));
        // Values of the key itself under some of the names, subkeys under every name.
        for (int i = 0; i < names.size(); i += 3) {
            const QString data = QStringLiteral("key value %1").arg(i);
            store.writeString(names[i], data);
            keyValues[names[i]] = data;
        }
        for (int m = 0; m < names.size(); ++m)
            for (int v = (m % 3); v < names.size(); v += 6) {
                const QString data = QStringLiteral("model %1 version %2").arg(m).arg(v);
                store.writeSubkeyValue(names[m], names[v], data);
                written[{names[m], names[v]}] = data;
            }
    }
    SettingsStore store;
    ASSERT_TRUE(store.openKey(kKey));
    for (const QString& model : names) {
        // Every model exists, since each one writes at least version m % 3.
        EXPECT_TRUE(store.subkeyExists(model)) << model.toStdString();
        for (const QString& version : names) {
            const auto it = written.find({model, version});
            // Unwritten pairs must read as nullopt, so no name reaches another model's value.
            const std::optional<QString> expected =
                it == written.end() ? std::nullopt : std::optional<QString>(it->second);
            EXPECT_EQ(store.subkeyValue(model, version), expected)
                << "model \"" << model.toStdString() << "\" version \"" << version.toStdString() << "\"";
        }
    }
    for (const QString& name : names) {
        const auto it = keyValues.find(name);
        // Subkey entries must not show up as values of the key, e.g. "a/b" must not read model
        // "a", version "b".
        EXPECT_EQ(store.value(name),
                  it == keyValues.end() ? std::nullopt : std::optional<QString>(it->second))
            << "value \"" << name.toStdString() << "\"";
    }
    EXPECT_FALSE(store.subkeyExists(QStringLiteral("never written")));
    // A name that holds a backslash is one subkey, not a path to nested keys.
    EXPECT_FALSE(store.openKey(QStringLiteral("Software\\Quarnel\\Corvane\\a\\b\\x")));
}

TEST(ServicesSettings, ReadOnlyMachineStoreRefusesWrites) {
    // /dev/null is not a folder, so nothing can be created under it.
    SettingsFile file(QStringLiteral("/dev/null/Corvane.ini"));  // a folder that cannot exist
    SettingsStore store;
    // Opening with create still succeeds; only the writes fail, and they fail by throwing Error.
    ASSERT_TRUE(store.openKey(kKey, true));
    EXPECT_EQ(store.readString(QStringLiteral("bpls")), QString());
    try {
        store.writeString(QStringLiteral("path"), QStringLiteral("/tmp"));
        ADD_FAILURE() << "write to a read-only store succeeded";
    } catch (const Error& e) {
        // The error text quotes the name of the value that failed.
        EXPECT_EQ(e.text(), QStringLiteral("Failed to set data for 'path'"));
    }
    EXPECT_THROW(store.writeSubkeyValue(QStringLiteral("CR1000"), QStringLiteral("1.0"), QStringLiteral("x")),
                 Error);
}

TEST(ServicesSettings, UserValuesAreKeptApartFromTheMachineStore) {
    SettingsFile file;
    {
        SettingsStore store;
        // User values are written before any key is opened, so they do not need an open key.
        store.writeUserString(QStringLiteral("path"), QStringLiteral("/home/user/meters"));
        ASSERT_TRUE(store.openKey(kKey, true));
        store.writeString(QStringLiteral("path"), QStringLiteral("/machine"));
    }
    SettingsStore store;
    EXPECT_EQ(store.readUserString(QStringLiteral("path")), QStringLiteral("/home/user/meters"));
    EXPECT_EQ(store.readUserString(QStringLiteral("bpls")), QString());
    ASSERT_TRUE(store.openKey(kKey));
    EXPECT_EQ(store.readString(QStringLiteral("path")), QStringLiteral("/machine"));
    // The user file lies in the same temporary folder as the machine file, so it is removed along
    // with it.
    EXPECT_TRUE(QFile::exists(SettingsStore::userFile()));
}
