#pragma once
// A register's value read as a number where the window needs one. A meter, or a file written
// apart from this program, may hold anything in a register: a decimal ("12.5"), an empty value,
// letters, a trailing character ("147C"), a negative or a number wider than the register. The
// intake and the reply cases read every value through these helpers: a value they cannot read
// leaves the control as it was (or shows the case's placeholder), and never stops an upload
// with an error box.
#include <QString>
#include <optional>

namespace plugin {

// The widest value a register holds.
constexpr qint64 RegisterWordMax = 65535;

// The whole decimal number a value holds (blanks around it and a leading sign allowed) when it
// lies within low..high; nothing for any other value.
std::optional<qint64> registerNumber(const QString& value, qint64 low, qint64 high);

// A register word: a whole number 0..65535.
std::optional<int> registerWord(const QString& value);

// The character code a trailing-character register holds: the low 8 bits of the whole decimal
// number it holds, of either sign ("-189" is 67, "C"); nothing for a value that is no whole
// number.
std::optional<int> trailingCharacterCode(const QString& value);

// The register word of a value, for a reply case: a value that is no word throws
// platform::Error naming it, and the dispatcher abandons the case with its controls as
// they were.
int requireRegisterWord(const QString& value);

// The hint of the Data Table's cell of a register-image index: "Register: A" to "Register: Z"
// for the letter registers (0-25), "Register: <n>" for numeric register n (index n + 32), and
// nothing for the indexes between, which name no register.
QString registerHint(int index);

}  // namespace plugin
