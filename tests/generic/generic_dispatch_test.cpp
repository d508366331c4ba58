// The generic window's reply dispatcher: what each received line shows, and that nothing a
// line moves writes to the meter.
#include <vector>

#include "generic_fixture.h"
#include "tests/plugin/end_to_end_fixture.h"

namespace {

using generictest::GenericWindowTest;
using plugintest::readControl;
using plugintest::Shown;

class GenericDispatch : public GenericWindowTest {
  protected:
    QString shows(const char* name, Shown what) {
        return readControl(control<platform::Component>(name), what);
    }
};

// Lines and what they show, one row each, on a live window of version 2.03.
struct Row {
    const char* line;
    const char* control;
    Shown what;
    const char* expected;
};

TEST_F(GenericDispatch, EachLineShowsItsValue) {
    const Row rows[] = {
        {"23*Level report", "Label35", Shown::Caption, "Level report"},
        {"40*3000", "Label7", Shown::Caption, "3000"},
        {"56*1.5", "Label60", Shown::Caption, "1.5000"},
        {"57*12345", "Label64", Shown::Caption, "12345"},
        {"135*2", "Label72", Shown::Caption, "2.0000"},
        {"59*-20", "Label63", Shown::Caption, "-20"},
        {"137*50", "Label75", Shown::Caption, "50"},
        {"66*100", "Label93", Shown::Caption, "100"},
        {"69*9500", "Label103", Shown::Caption, "9500"},
        {"161*5", "Label17", Shown::Caption, "005"},
        {"162*12", "Label1", Shown::Caption, "012"},
        {"162*212", "ComboBox79", Shown::Item, "2"},
        {"171*777", "Label16", Shown::Caption, "777"},
        {"180*6", "TrackBar1", Shown::Position, "6"},
        {"183*5", "Label273", Shown::Enabled, "1"},
        {"183*5", "Label278", Shown::Enabled, "0"},
        {"183*5", "Label276", Shown::Enabled, "1"},
        {"183*64", "Label284", Shown::Enabled, "1"},
        {"184*4", "Label91", Shown::Enabled, "1"},
        {"184*4", "Label89", Shown::Enabled, "0"},
        {"184*32", "Label99", Shown::Enabled, "1"},
        {"202*253", "ComboBox2", Shown::Item, "3"},
        {"202*253", "ComboBox2", Shown::Enabled, "1"},
        {"202*4", "ComboBox2", Shown::Text, "Channel 1"},
        {"206*7", "ComboBox9", Shown::Text, "Register: 7"},
        {"207*245", "ComboBox10", Shown::Text, "Tare"},
        {"743*2624", "Label248", Shown::Caption, "2624"},
        {"750*99", "Label561", Shown::Caption, "99"},
        {"739*257", "CheckBox112", Shown::Checked, "1"},
        {"739*257", "CheckBox113", Shown::Checked, "1"},
        {"739*257", "CheckBox114", Shown::Checked, "0"},
        {"737*8", "CheckBox119", Shown::Checked, "1"},
        {"737*8192", "CheckBox129", Shown::Checked, "1"},
        {"737*4", "CheckBox130", Shown::Checked, "1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        open();
        goLiveWithHandlers();
        receive(QLatin1String(r.line));
        EXPECT_EQ(shows(r.control, r.what), r.expected) << r.control;
        EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    }
}

// The row's CheckBox14 tick lets the value of reply 48 reach Label115, while Label116 (reply 49)
// and Label20 (reply 44) keep the "-----" placeholder because their values arrive with no tick
// that lets them through.
TEST_F(GenericDispatch, LiveValuesShowWhileTheirBoxIsTicked) {
    goLiveWithHandlers();
    control<platform::CheckBox>("CheckBox14")->setChecked(true);
    receive("48*99000");
    receive("49*4500");
    EXPECT_EQ(shows("Label115", Shown::Caption), "99000");
    EXPECT_EQ(shows("Label116", Shown::Caption), "-----");
    receive("44*13000");
    EXPECT_EQ(shows("Label20", Shown::Caption), "-----");
}

// Each table takes 64 reply indexes from 289: 32 x values, then 32 y values. Column 1 of a grid
// holds x, column 2 holds y, and the row is the point. For table 4 that gives 289 + 3*64 = 481,
// with y starting at 513, so y of point 31 is 544.
TEST_F(GenericDispatch, TablePointsFillTheirGrids) {
    goLive();
    receive("290*1500");  // table 1, x of point 1
    receive("321*7");     // table 1, y of point 0
    receive("544*-3");    // table 4, y of point 31
    EXPECT_EQ(child->StringGrid3->Cell(1, 1), "1500");
    EXPECT_EQ(child->StringGrid3->Cell(2, 0), "7");
    EXPECT_EQ(child->StringGrid6->Cell(2, 31), "-3");
}

// 195*5 sets bits 0 and 2 (5 = 1 + 4), so only Image6 and Image4 are visible. The empty value that
// follows must leave all six lamps as they were rather than clear them.
TEST_F(GenericDispatch, AnnunciatorLampsFollowTheBitsAndAnEmptyValueLeavesThem) {
    goLive();
    receive("195*5");
    const std::vector<std::pair<const char*, const char*>> lamps = {
        {"Image6", "1"}, {"Image5", "0"}, {"Image4", "1"}, {"Image3", "0"}, {"Image2", "0"}, {"Image1", "0"}};
    for (const auto& [name, visible] : lamps) EXPECT_EQ(shows(name, Shown::Visible), visible) << name;
    receive("195*");
    for (const auto& [name, visible] : lamps) EXPECT_EQ(shows(name, Shown::Visible), visible) << name;
}

TEST_F(GenericDispatch, SourceCombosFollowTheMeterFromVersion203On) {
    goLive("2.02");
    receive("202*253");
    EXPECT_EQ(shows("ComboBox2", Shown::Enabled), "0");
    EXPECT_EQ(shows("ComboBox2", Shown::Text), "OFF");
    open();
    goLive("2.03");
    receive("202*253");
    EXPECT_EQ(shows("ComboBox2", Shown::Enabled), "1");
    EXPECT_EQ(shows("ComboBox2", Shown::Text), "Channel 1");
}

// 738*6 has bits 1 and 2 set, yet only CheckBox106 is ticked because reply 212*0 gives setpoint 2
// no source. At 2.02 the same bits tick CheckBox107, since the source is not consulted there.
TEST_F(GenericDispatch, ValueEditableIsTickedOnlyForSetpointsWithASource) {
    goLive();
    receive("211*255");  // setpoint 1 has a source
    receive("212*0");    // setpoint 2 has none
    receive("738*6");    // bits 1 and 2
    EXPECT_EQ(shows("CheckBox106", Shown::Checked), "1");
    EXPECT_EQ(shows("CheckBox107", Shown::Checked), "0");
    // Before version 2.03 every setpoint counts as having a source.
    open();
    goLive("2.02");
    receive("212*0");
    receive("738*6");
    EXPECT_EQ(shows("CheckBox107", Shown::Checked), "1");
}

// The whole value after "-1*" becomes one line of Memo1, commas included. An empty note adds an
// empty line.
TEST_F(GenericDispatch, ANotesLineIsAppendedAsOneLine) {
    goLive();
    receive("-1*first, with a comma");
    receive("-1*");
    EXPECT_EQ(child->Memo1->Lines(), (QStringList{"first, with a comma", ""}));
}

// A notes line of a file comes with its line end, which is no part of the note: opening a
// file adds no empty line to the notes, however often it is opened and saved again.
TEST_F(GenericDispatch, ANotesLineLeavesItsLineEndBehind) {
    // Each trailing "\r\n" or "\n" is dropped before the note is appended. Memo1's text then joins
    // the lines with "\r\n" and ends with one, so the four notes make four lines.
    goLive();
    for (const char* line : {"-1*first\r\n", "-1*\r\n", "-1*third\n", "-1*last"}) receive(line);
    EXPECT_EQ(child->Memo1->Lines(), (QStringList{"first", "", "third", "last"}));
    EXPECT_EQ(child->Memo1->Text(), "first\r\n\r\nthird\r\nlast\r\n");
}

// Reply 247 is hours, 246 minutes and 245 seconds, each padded to two digits in Label272. Replies
// 249, 250 and 251 fill the date label with weekday, day, month name and four-digit year. None of
// these lines sends anything.
TEST_F(GenericDispatch, TheMeterClockShowsTimeAndDate) {
    goLive();
    receive("247*10");
    receive("246*5");
    receive("245*7");
    EXPECT_EQ(shows("Label272", Shown::Caption), "10:05:07");
    receive("249*12");
    receive("250*6");
    receive("251*26");
    EXPECT_EQ(shows("Label275", Shown::Caption), "Friday, 12 Jun 2026");
    EXPECT_TRUE(host.sent.isEmpty());
}

// Each case spoils one cell of the time in its own way: hours past 23, minutes past 59, seconds
// that are no number, or an hours value with a colon in it. Each reply is received in turn, and
// the label shows "--:--:--" instead of a partial time.
TEST_F(GenericDispatch, ClockCellsThatMakeNoTimeShowAPlaceholder) {
    struct Case {
        const char* hours;
        const char* minutes;
        const char* seconds;
    } cases[] = {{"25", "5", "7"}, {"10", "61", "7"}, {"10", "5", "x"}, {"1:2", "5", "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        open();
        goLive();
        receive(QStringLiteral("247*") + c.hours);
        receive(QStringLiteral("246*") + c.minutes);
        receive(QStringLiteral("245*") + c.seconds);
        EXPECT_EQ(shows("Label272", Shown::Caption), "--:--:--");
    }
}

// The out-of-range day 40 and month 13 become 1, and year 0 becomes 2000. The corrected values are
// written back into the image cells, not only shown in the label.
TEST_F(GenericDispatch, ADateOutOfRangeIsPutRightInTheImage) {
    goLive();
    receive("249*40");
    receive("250*13");
    receive("251*0");
    EXPECT_EQ(child->imageCell(249), "1");
    EXPECT_EQ(child->imageCell(250), "1");
    EXPECT_EQ(child->imageCell(251), "2000");
    EXPECT_EQ(shows("Label275", Shown::Caption), "Saturday, 1 Jan 2000");
}

// A reply index is its register plus 32, so 245*0 (register 213) reads 214, 246*0 reads 215 and
// 247*0 reads 216. 248*29 reads 218 and 250*12 reads 219, while 248*28 and 250*11 read nothing.
TEST_F(GenericDispatch, ClockRollOversReadTheNextRegister) {
    struct Case {
        const char* line;
        const char* read;
    } cases[] = {
        {"245*0", "SR214"}, {"246*0", "SR215"}, {"247*0", "SR216"}, {"248*29", "SR218"}, {"250*12", "SR219"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        open();
        goLive();
        receive(QLatin1String(c.line));
        EXPECT_EQ(sent(), QStringList{c.read});
    }
    open();
    goLive();
    receive("248*28");
    receive("250*11");
    EXPECT_TRUE(host.sent.isEmpty());
}

// With the port closed, a seconds value of 0 takes the minutes from the image. Their 0 in turn
// takes the hours, and the queue is empty once the chain has been shown.
TEST_F(GenericDispatch, OfflineASecondsCellOfZeroReadsTheMinutesOnce) {
    host.portOpen = false;
    host.live = false;
    open();
    receive("245*30");
    receive("246*0");
    receive("247*0");
    receive("720*0");
    // The seconds roll over: the minutes are read from the image, and their 0 reads the
    // hours; each answer is shown once.
    receive("245*0");
    EXPECT_EQ(shows("Label272", Shown::Caption), "00:00:00");
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

// Each 759 line is appended to Memo2 as it arrives. The final line's own "\n" is dropped, so the
// text ends with a single "\r\n".
TEST_F(GenericDispatch, TheLogDumpIsAppendedToTheLogMemo) {
    goLive();
    receive("759*06/12/26 10:00:00  12345");
    receive("759*06/12/26 10:01:00  12350");
    EXPECT_EQ(child->Memo2->Lines(), (QStringList{"06/12/26 10:00:00  12345", "06/12/26 10:01:00  12350"}));
    // The end line comes with a line end of its own: no empty line follows it.
    receive("759*End Of Log Data\n");
    EXPECT_EQ(child->Memo2->Text(),
              "06/12/26 10:00:00  12345\r\n06/12/26 10:01:00  12350\r\nEnd Of Log Data\r\n");
}

// 211*255 first gives setpoint 1 a source, so that the 738 lines can tick its box too. The lines
// then move each bound control back and forth, and none of those moves may send a command.
// TrackBar1 ends at 7, the last 180 value.
TEST_F(GenericDispatch, LinesMovingBoundControlsWriteNothing) {
    goLiveWithHandlers();
    receive("211*255");
    const QStringList lines = {"180*3", "180*7",   "737*4095", "737*0", "738*8191", "738*0",  "739*1799",
                               "739*0", "202*250", "206*7",    "207*0", "162*312",  "162*012"};
    for (const QString& l : lines) receive(l);
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    EXPECT_EQ(child->TrackBar1->Position(), 7);
}

}  // namespace
