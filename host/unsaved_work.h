#pragma once
// What the plug-in's window holds that neither a file nor the meter holds: the registers it
// wrote with the port closed, notes the user changed, and a linearization table changed on
// its page (a configuration file does not hold it: a table file or a table download does). A register leaves
// the list when the meter answers a write of it with its value; everything goes when the window's
// configuration is saved (the configuration file holds every register and the notes) or the window is
// replaced.
#include <QSet>
#include <QString>
#include <QStringList>

namespace host {

class UnsavedWork {
  public:
    bool any() const { return configuration() || table_; }
    bool notes() const { return notes_; }
    bool writes() const { return !registers_.isEmpty() || unnamed_; }
    // Work that a configuration file holds: the writes and the notes.
    bool configuration() const { return writes() || notes_; }
    bool table() const { return table_; }

    // A write the window took with the port closed ("SW27,4321", the "*" optional).
    void noteWrite(const QString& command);
    void noteNotes() { notes_ = true; }
    void noteTable(bool unsaved) { table_ = unsaved; }
    // The configuration was saved: the writes and notes are in a file; a changed table is not.
    void configurationSaved();
    // The meter answered a write: it holds the register's value now. A meter that kept its
    // own value instead says so in the write's read-back, which the window then shows: the
    // edit is in neither, and nothing is left to save.
    void writeAnswered(const QString& command);
    void clear();

    // The question asked before a path drops the work, saying where it is not.
    QString question(const QString& dropping) const;

  private:
    QSet<QString> registers_;
    bool notes_ = false;
    // A write that names no register: only a saved configuration holds it.
    bool unnamed_ = false;
    bool table_ = false;
};

}  // namespace host
