// Pieces the family window's page handlers share (see core_handlers.h).
#include "plugin/older_family/core_handlers.h"

namespace older_family::core {

bool writeAndRead(FamilyChild& window, const QString& reg, const QString& value) {
    // True once the write went out; the read-back's own result is not checked.
    if (!window.SendCommand(QStringLiteral("SW%1,%2").arg(reg, value))) return false;
    window.SendCommand(QStringLiteral("SR") + reg);
    return true;
}

Turn::Turn(FamilyChild& window, Kind kind) : window_(window) {
    if (window.ShowingReply()) return;
    if (kind == Guarded) {
        // A guarded turn arriving while another holds Updating may not act, and since holds_ stays
        // false its destructor leaves Updating alone.
        if (window.Updating) return;
        window.Updating = true;
        holds_ = true;
    }
    mayAct_ = true;
}

Turn::~Turn() {
    // Only the turn that set Updating clears it.
    if (holds_) window_.Updating = false;
}

QString padded(const QString& code) {
    QString text = code;
    while (text.size() < 3) text.prepend(QLatin1Char('0'));
    return text;
}

void setDigit(QString& code, int digit, int value) {
    // Padding first keeps digits 1-3 addressable, e.g. "5" becomes "005".
    code = padded(code);
    code[digit - 1] = QString::number(value).at(0);
}

void setDigitBit(QString& code, int digit, int bit, bool on) {
    code = padded(code);
    const char16_t c = code[digit - 1].unicode();
    // For example, '5' (0x35) with bit 1 set becomes 0x37, '7'.
    code[digit - 1] = QChar(on ? char16_t(c | (1u << bit)) : char16_t(c & ~(1u << bit)));
}

}  // namespace older_family::core
