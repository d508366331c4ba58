#pragma once
// What the host lets go into a meter, and how it tells whether the meter kept a write.
//
// A write to a register that holds a number goes only when its value is a number in one of
// the meter's forms (value_forms.h), or empty; a value that is none (an error text the meter
// once answered in its place) is held back and its register named once the queue is done.
// A write the meter answered is remembered until the register is read again: that
// read-back, not the write's own answer, tells whether the meter kept the value. It is a
// refusal only when the value read back is clearly another one (heldAs), and no later read
// of the register (a read sent again because its answer may have been another line's) shows
// the written value after all.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <map>

class QObject;

namespace host {

class RegisterKinds;

// Whether a register that was written `written` and read back `read` holds what was written.
// A text is compared without the blanks around it and with its line breaks in any form. A
// number is held when the values are equal in any of the meter's forms ("0012" = "12",
// "12.50" = "12.5") or when the meter answers it as an integer of its smallest unit: the
// written digits without the decimal point ("12.5" read back as "125"), or tenths ("12" as
// "120"). A read-back that is no number tells nothing and is taken as held.
bool heldAs(QStringView written, QStringView read, bool text);

class WriteCheck {
  public:
    static constexpr int kQuietBeforeTellingMs = 100;

    // True when `command` may go to the meter. A write to a numeric register whose value is
    // no number, or whose value is a line the meter printed unasked (`printed`), is held
    // back: its register is noted for the box at the end.
    bool maySend(QStringView command, const RegisterKinds& kinds, const QStringList& printed);
    // The meter's answer to `command` was taken: a write is remembered, a read of a register
    // written before is its read-back.
    void answered(QStringView command, QStringView answer, const RegisterKinds& kinds);
    // Something to tell: writes held back or refused since the last tell().
    bool hasNews() const { return !skipped_.isEmpty() || !refused_.isEmpty(); }
    // One box for the writes held back, one for the refused ones, then both forgotten: told
    // from `context`'s event loop a moment later, when `done` still holds then (no more
    // commands came).
    void tellWhenDone(QObject* context, std::function<bool()> done);
    // The commands were dropped: nothing gathered for them is told.
    void clear();

  private:
    void tell();
    std::map<QString, QString> awaitingReadBack_;
    QStringList skipped_;
    QStringList refused_;
    std::map<QString, QString> refusedWritten_;  // what was written to each refused register
    bool posted_ = false;
};

}  // namespace host
