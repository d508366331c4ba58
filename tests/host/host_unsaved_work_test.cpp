// What the window holds that neither a file nor the meter holds, and the question that says
// where it is not.
#include <gtest/gtest.h>

#include "host/unsaved_work.h"

namespace {

// A step: "w:<command>" a write taken with the port closed, "a:<command>" the meter answered a
// write, "n" notes changed, "c" the work cleared.
struct WorkCase {
    const char* name;
    // Applied in order to one fresh UnsavedWork; a step in none of the forms above is skipped,
    // since the loop has no branch for it.
    std::vector<const char*> steps;
    // The expected writes() after all the steps: whether some write is still unanswered.
    bool writes;
    bool notes;
};

// Gives gtest the case's name to print, so a failing parameter shows as "AWrite" rather than as
// raw bytes.
void PrintTo(const WorkCase& c, std::ostream* os) {
    *os << c.name;
}

class HostUnsavedWork : public ::testing::TestWithParam<WorkCase> {};

TEST_P(HostUnsavedWork, HoldsTheWritesNoMeterAnsweredAndTheNotes) {
    host::UnsavedWork work;
    for (const char* step : GetParam().steps) {
        const QString s = QString::fromLatin1(step);
        // mid(2) drops the two-character prefix, so "w:SW27,4321" passes "SW27,4321".
        if (s.startsWith(QLatin1String("w:")))
            work.noteWrite(s.mid(2));
        else if (s.startsWith(QLatin1String("a:")))
            work.writeAnswered(s.mid(2));
        else if (s == QLatin1String("n"))
            work.noteNotes();
        else if (s == QLatin1String("c"))
            work.clear();
    }
    EXPECT_EQ(work.writes(), GetParam().writes);
    EXPECT_EQ(work.notes(), GetParam().notes);
    // any() is checked in every case to be exactly writes() or notes().
    EXPECT_EQ(work.any(), GetParam().writes || GetParam().notes);
}

// By these cases, an answer clears a write when it names the same register in any letter case,
// whatever its value ("a:SW27,5*" clears "SW27,4321"). Reads, other registers and "SW," with no
// register clear nothing, and notes survive answers until clear().
INSTANTIATE_TEST_SUITE_P(
    Steps, HostUnsavedWork,
    ::testing::Values(
        WorkCase{"Nothing", {}, false, false}, WorkCase{"AWrite", {"w:SW27,4321"}, true, false},
        WorkCase{"AWriteTheMeterAnswered", {"w:SW27,4321", "a:SW27,5*"}, false, false},
        WorkCase{"AnAnswerInAnotherCase", {"w:SW27,4321*", "a:sw27,1*"}, false, false},
        WorkCase{"AnAnswerToAnotherRegister", {"w:SW27,1*", "a:SW28,1*"}, true, false},
        WorkCase{"AnAnswerToARead", {"w:SW27,1*", "a:SR27*"}, true, false},
        WorkCase{"TwoRegistersOneAnswered", {"w:SW27,1*", "w:SWA,x*", "a:SWA,x*"}, true, false},
        WorkCase{"BothAnswered", {"w:SW27,1*", "w:SWA,x*", "a:SWA,x*", "a:SW27,2*"}, false, false},
        // A write that names no register stays until the configuration is saved.
        WorkCase{"AWriteNamingNoRegister", {"w:SW,5*", "a:SW,5*"}, true, false},
        WorkCase{"NotAWrite", {"w:SR27*", "a:SR27*"}, true, false}, WorkCase{"Notes", {"n"}, false, true},
        WorkCase{"NotesStayWhenTheWritesAreAnswered", {"n", "w:SW1,1*", "a:SW1,1*"}, false, true},
        WorkCase{"Cleared", {"n", "w:SW1,1*", "w:S,1", "c"}, false, false}));

TEST(HostUnsavedWorkQuestion, SaysWhereTheWorkIsNot) {
    const struct {
        bool write;
        bool notes;
        const char* held;
    } cases[] = {
        {true, false, "changes made while disconnected: no file and no meter holds them"},
        {false, true, "changed notes: no file holds them"},
        {true, true,
         "changes made while disconnected and changed notes: no file holds them, and no meter holds the "
         "changes"},
    };
    // Each case starts from an empty UnsavedWork, so only its own flags shape the text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        host::UnsavedWork work;
        // The command's value is irrelevant here; any noted write sets writes().
        if (c.write) work.noteWrite(QStringLiteral("SW27,1*"));
        if (c.notes) work.noteNotes();
        // "closing" is the action word and ends up in "before closing?"; the held text fills %1.
        EXPECT_EQ(work.question(QStringLiteral("closing")),
                  QStringLiteral("The window holds %1.\r\nSave them to a configuration file before closing?")
                      .arg(QLatin1String(c.held)));
    }
}

}  // namespace
