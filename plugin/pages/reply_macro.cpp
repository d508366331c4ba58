// Dispatcher cases: see reply_cases.h. The macro entry table of a meter with the custom
// programming option: whether each of nine macros is present, and the upload of the program
// when the table's last word arrives.
//
// The entry table occupies registers 2049-2144: 32 entries of three words. Of entry i the
// low byte of the first word and the high byte of the second form the macro's start (65535:
// the entry is empty); the third word is the macro's length (65535 when it is empty).
#include <algorithm>

#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/register_value.h"
#include "plugin/pages/reply_cases.h"

namespace plugin {

namespace {

constexpr int TableRegister = 2049;  // first word of entry 0
constexpr int Entries = 32;
constexpr int ProgramRegister = 2145;  // first word of the program
constexpr int MaxProgramLength = 1951;
constexpr int SecondAreaFirst = 5121;  // the second macro area, read whole
constexpr int SecondAreaLast = 6144;
constexpr int Absent = 65535;

int wordOf(const TChild& child, int reg) {
    return requireRegisterWord(child.imageCell(reg + 32));
}

// The program length in words that the entry table in the register image describes: half
// the furthest end of a macro, counted in bytes from the end of the 192-byte table, at most
// 1951. A word of the table that is not a register word throws platform::Error: the case
// is abandoned and no program is read.
int programLength(const TChild& child) {
    int length = 0;
    for (int i = 0; i < Entries; ++i) {
        const int w1 = wordOf(child, TableRegister + 3 * i);
        const int w2 = wordOf(child, TableRegister + 3 * i + 1);
        const int w3 = wordOf(child, TableRegister + 3 * i + 2);
        const int start = (w1 & 255) * 256 + (w2 & 65280) / 256;
        if (start == Absent) continue;
        const int candidate = start + w3 - (189 - 6 * i);
        if (candidate >= length) length = candidate;
    }
    return std::min(length / 2, MaxProgramLength);
}

// Reads the meter's macro program: its words, and the second macro area. Returns the
// program length in words (0: no program, nothing read).
int uploadProgram(TChild& child, ReplyDispatcher& dispatcher) {
    const int length = programLength(child);
    if (length == 0) return 0;
    for (int r = ProgramRegister; r <= ProgramRegister + length; ++r)
        dispatcher.sendFromCase(QStringLiteral("SR%1").arg(r));
    for (int r = SecondAreaFirst; r <= SecondAreaLast; ++r)
        dispatcher.sendFromCase(QStringLiteral("SR%1").arg(r));
    return length;
}

}  // namespace

void installMacroCases(TChild&, ReplyDispatcher& dispatcher) {
    // The length word of the entries shown on "Advanced Settings": "Yes" when the macro is
    // present. The DialScript page's label says whether any of them is: entry 0 sets it
    // and every later present macro sets it to "Yes" (the entries arrive in ascending order).
    // The cases are installed before the form is loaded: they name their labels by member.
    const struct {
        int index;
        platform::Label* TChild::*label;
    } entries[] = {
        {2083, &TChild::Label445}, {2086, &TChild::Label450}, {2089, &TChild::Label451},
        {2092, &TChild::Label453}, {2095, &TChild::Label454}, {2134, &TChild::Label463},
        {2137, &TChild::Label464}, {2140, &TChild::Label466}, {2143, &TChild::Label467},
    };
    for (const auto& s : entries) {
        const bool first = s.index == 2083;
        dispatcher.setCase(s.index, [label = s.label, first](TChild& c, const QString& v) {
            // A meter without the option shows every macro as absent, whatever it answers.
            const QString value = c.MacroFitted ? v : QString::number(Absent);
            const QString shown =
                reply::integer(value) != Absent ? QStringLiteral("Yes") : QStringLiteral("No");
            (c.*label)->setCaption(shown);
            if (shown == QLatin1String("Yes") || first) c.Label472->setCaption(shown);
        });
    }

    // The table's last word: the program is uploaded. Meanwhile the window is not live, so
    // that with no port open the program's reads are not answered from the register image
    // (which holds no program); it is live again afterwards whatever happens in the upload.
    dispatcher.setCase(2176, [&dispatcher](TChild& c, const QString&) {
        if (!c.MacroFitted) return;
        const reply::NotLiveScope notLive(c.DataLoaded);
        c.MacroLength = uploadProgram(c, dispatcher);
    });
}

}  // namespace plugin
