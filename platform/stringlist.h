#pragma once
// A list of texts with a change event raised synchronously on every add, delete and clear.
// Re-entrant: deleting the head inside the event raises the event again (so a handler that
// deletes the head drains the list oldest first), and an add inside an event is delivered
// inside that add.
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class StringList {
  public:
    std::function<void(StringList* sender)> OnChange;

    int Count() const { return items_.size(); }
    bool IsEmpty() const { return items_.isEmpty(); }
    const QString& operator[](int i) const { return items_.at(i); }
    QString Strings(int i) const { return items_.value(i); }
    const QStringList& list() const { return items_; }
    int IndexOf(const QString& s) const { return items_.indexOf(s); }

    int Add(const QString& s);  // appends, then raises OnChange; returns the index
    void Insert(int index, const QString& s);
    void Delete(int index);             // removes, then raises OnChange
    void Clear();                       // empties; raises OnChange when it held anything
    void setText(const QString& text);  // replaces the whole list by the lines of text

  private:
    void changed();
    QStringList items_;
};

}  // namespace platform
