#pragma once
// Small pieces the family window's page handlers share: writing a register with its
// read-back, finding an optional control by name, the turn of a handler (nothing while a
// reply is shown; the guarded ones also nothing while Updating is held), and the digit
// fields of the three-digit code texts.
#include <QString>

#include "plugin/older_family/family_child.h"

namespace older_family::core {

// "SW<reg>,<value>" and, when that was sent, "SR<reg>". False when nothing was sent.
bool writeAndRead(FamilyChild& window, const QString& reg, const QString& value);

// The component of that name as the kind asked for; null when the form has none.
template <class T>
T* control(const FamilyChild& window, const QString& name) {
    return dynamic_cast<T*>(window.FindComponent(name));
}

// A handler's turn. Unguarded: it may act unless a reply is being shown (a control the
// dispatcher moved raised it). Guarded: besides, it returns at once while Updating is set
// and otherwise holds Updating until it ends, so that the controls it moves itself run no
// handler.
class Turn {
  public:
    enum Kind { Guarded, Unguarded };
    Turn(FamilyChild& window, Kind kind);
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    explicit operator bool() const { return mayAct_; }

  private:
    FamilyChild& window_;
    bool mayAct_ = false;
    bool holds_ = false;
};

// The code text padded with leading zeros to three characters.
QString padded(const QString& code);
// Replaces digit d (1 = leftmost) of a three-digit code by the first character of the
// decimal text of v.
void setDigit(QString& code, int digit, int value);
// Sets or clears bit b of digit d of a code ("0".."7" carry their value in the character's
// low bits).
void setDigitBit(QString& code, int digit, int bit, bool on);

}  // namespace older_family::core
