// The dispatcher's cases of the meter clock, log memory, logged registers, log dump,
// linearization tables and macro program, one reply at a time on an offline-capable window:
// what each shows, what each sends, and that a backlog goes through them in order.
#include <gtest/gtest.h>

#include <QLocale>
#include <array>
#include <map>
#include <vector>

#include "plugin/dispatch/dispatcher.h"
#include "plugin/dispatch/reply_cases.h"
#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

class PluginDispatchClockLogCases : public ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
        host.sent.clear();
    }
    void receiveAll(const QStringList& lines) {
        for (const QString& l : lines) receive(l);
    }
    // The option flags of a meter with the custom programming option, its macros disabled
    // (so the intake reads nothing more).
    void fitMacroOption() { receive("192*16"); }
    // An entry table with every entry empty but the ones given {entry, start, length}; the
    // table's last word is put into the image without its reply unless asked for.
    void entryTable(const std::vector<std::array<int, 3>>& present, bool lastReply = true) {
        for (int i = 0; i < 32; ++i) {
            int w1 = 255, w2 = 65280, w3 = 65535;
            for (const auto& p : present)
                if (p[0] == i) {
                    w1 = 0x1200 | (p[1] >> 8);  // the other bytes do not count
                    w2 = ((p[1] & 255) << 8) | 0x34;
                    w3 = p[2];
                }
            receive(QStringLiteral("%1*%2").arg(2081 + 3 * i).arg(w1));
            receive(QStringLiteral("%1*%2").arg(2082 + 3 * i).arg(w2));
            if (i < 31 || lastReply)
                receive(QStringLiteral("%1*%2").arg(2083 + 3 * i).arg(w3));
            else
                child->StringGrid1->setCell(2176 % 8, 2176 / 8, QString::number(w3));
        }
    }
    static QStringList reads(int first, int last) {
        QStringList out;
        for (int r = first; r <= last; ++r) out << QStringLiteral("SR%1*").arg(r);
        return out;
    }
};

// ---- Clock ---------------------------------------------------------------------------

TEST_F(PluginDispatchClockLogCases, ClockRollOverReadsGoToALiveMeterOnly) {
    const struct {
        QStringList image;  // lines received before, with the meter not live
        QString line;
        bool portOpen, live;
        QStringList sent;
    } cases[] = {
        {{}, "245*0", true, true, {"SR214*"}},
        {{}, "245*30", true, true, {}},
        {{}, "246*0", true, true, {"SR215*"}},
        {{}, "246*7", true, true, {}},
        {{}, "247*0", true, true, {"SR216*"}},
        {{}, "247*13", true, true, {}},
        {{}, "250*12", true, true, {"SR219*"}},
        {{}, "250*11", true, true, {}},
        // After midnight the weekday's read brings the date along.
        {{"247*0"}, "248*5", true, true, {"SR217*", "SR218*", "SR219*"}},
        {{"247*9"}, "248*5", true, true, {}},
        // A meter that is not live (a file opened, the port closed) is not asked.
        {{}, "245*0", false, false, {}},
        {{}, "245*0", true, false, {}},
        {{}, "250*12", false, false, {}},
        {{"247*0"}, "248*5", false, false, {}},
        // A value that is no number is no roll-over.
        {{}, "245*", true, true, {}},
        {{}, "246*x", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        host.portOpen = false;
        host.live = false;
        receiveAll(c.image);
        host.sent.clear();
        host.portOpen = c.portOpen;
        host.live = c.live;
        receive(c.line);
        EXPECT_EQ(host.sent, c.sent);
        EXPECT_FALSE(child->Updating);
    }
}

TEST_F(PluginDispatchClockLogCases, TheTimeLabelShowsTheImagesClockAndRepairsItsCells) {
    host.live = false;
    const struct {
        QString hours, minutes, seconds;
        QString shown;
        QString hoursCell, minutesCell, secondsCell;  // afterwards
    } cases[] = {
        {"7", "5", "42", "07:05:42", "7", "5", "42"},
        {"23", "59", "59", "23:59:59", "23", "59", "59"},
        {"0", "0", "0", "00:00:00", "0", "0", "0"},
        {"25", "5", "42", "00:05:42", "0", "5", "42"},
        // Hour 24 is within the cells' bounds and stays, but is no time: the label stays.
        {"24", "6", "43", "00:05:42", "24", "6", "43"},
        {"-1", "60", "75", "00:00:00", "0", "0", "0"},
        {"12", "-3", "9", "12:00:09", "12", "0", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        receiveAll({"247*" + c.hours, "246*" + c.minutes, "245*" + c.seconds});
        EXPECT_EQ(child->Label272->Caption(), c.shown);
        EXPECT_EQ(cell(247), c.hoursCell);
        EXPECT_EQ(cell(246), c.minutesCell);
        EXPECT_EQ(cell(245), c.secondsCell);
    }
    // A cell that holds no number: the label keeps the last time shown, the cells stay.
    receiveAll({"247*7x", "245*1"});
    EXPECT_EQ(child->Label272->Caption(), "12:00:09");
    EXPECT_EQ(cell(247), "7x");
}

TEST_F(PluginDispatchClockLogCases, TheDateLabelShowsTheImagesDateWhateverTheLocale) {
    // The date is built from its registers, not read through the process's date format.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        QString day, month, year;
        QString shown;
        QString dayCell, monthCell, yearCell;
    } cases[] = {
        {"31", "12", "9", "Thursday, 31 Dec 2009", "31", "12", "9"},
        {"29", "2", "24", "Thursday, 29 Feb 2024", "29", "2", "24"},
        {"0", "13", "0", "Saturday, 1 Jan 2000", "1", "1", "2000"},  // repaired cells
        {"1", "7", "99", "Wednesday, 1 Jul 2099", "1", "7", "99"},
        {"32", "0", "100", "Saturday, 1 Jan 2000", "1", "1", "2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        receiveAll({"249*" + c.day, "250*" + c.month, "251*" + c.year});
        EXPECT_EQ(child->Label275->Caption(), c.shown);
        EXPECT_EQ(cell(249), c.dayCell);
        EXPECT_EQ(cell(250), c.monthCell);
        EXPECT_EQ(cell(251), c.yearCell);
    }
    // A date that does not exist, or a cell that holds no number, leaves the label.
    receiveAll({"249*31", "250*2", "251*23"});
    EXPECT_EQ(child->Label275->Caption(), "Saturday, 1 Jan 2000");
    receiveAll({"249*x", "250*5", "251*23"});
    EXPECT_EQ(child->Label275->Caption(), "Saturday, 1 Jan 2000");
    EXPECT_EQ(QLocale().language(), QLocale::German) << "the process's locale is left alone";
    QLocale::setDefault(before);
}

// ---- Log memory, logged registers, log dump -------------------------------------------

TEST_F(PluginDispatchClockLogCases, LogMemoryInKilobytesOrMegabytes) {
    const struct {
        QStringList lines;
        QString shown;
        bool tablesTwoToFour;
    } cases[] = {
        {{"255*8"}, "32kB", true},
        {{"255*7"}, "28kB", false},
        {{"255*0"}, "0kB", false},
        {{"255*8", "845*0"}, "32kB", true},
        {{"255*8", "845*2"}, "2 MBytes", true},
        {{"255*7", "845*x"}, "28kB", false},  // no number: the kB text stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(' ').toStdString());
        receiveAll(c.lines);
        EXPECT_EQ(child->Label366->Caption(), c.shown);
        for (platform::StringGrid* grid : {child->StringGrid4, child->StringGrid5, child->StringGrid6})
            EXPECT_EQ(grid->Enabled(), c.tablesTwoToFour);
        EXPECT_TRUE(child->StringGrid3->Enabled());
    }
}

TEST_F(PluginDispatchClockLogCases, LoggedRegistersFollowOneRule) {
    // Logging code 137 (buffer, time stamp, trigger), memory 223, Log No. 1 .. 4.
    const struct {
        QString code, memory;
        QString log1, log2, log3, log4;
        bool enabled[4];
    } cases[] = {
        {"100", "8", "255", "253", "249", "100", {true, true, true, true}},
        {"100", "8", "255", "0", "249", "100", {true, true, false, false}},  // a gap ends the list
        {"100", "8", "0", "253", "249", "100", {true, false, false, false}},
        {"100", "8", "255", "253", "0", "100", {true, true, true, false}},
        {"120", "8", "255", "253", "249", "100", {true, true, false, false}},    // time stamp
        {"140", "8", "255", "253", "249", "100", {true, true, true, true}},      // single line, no stamp
        {"000", "8", "255", "253", "249", "100", {false, false, false, false}},  // no logging
        {"200", "7", "255", "253", "249", "100", {false, false, false, false}},  // too little memory
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.code.toStdString() << " " << c.memory.toStdString() << " " << c.log1.toStdString()
                     << c.log2.toStdString() << c.log3.toStdString());
        receiveAll({"169*" + c.code, "255*" + c.memory, "755*" + c.log1, "756*" + c.log2, "757*" + c.log3,
                    "758*" + c.log4});
        const platform::ComboBox* combos[] = {child->ComboBox56, child->ComboBox57, child->ComboBox58,
                                              child->ComboBox59};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(combos[i]->Enabled(), c.enabled[i]) << "Log No. " << i + 1;
        EXPECT_EQ(child->ComboBox90->Enabled(), c.enabled[0]);
        EXPECT_EQ(child->CheckBox69->Enabled(), c.enabled[0]);
    }
    EXPECT_EQ(child->ComboBox56->Text(), "Primary Display");
    EXPECT_EQ(child->ComboBox57->Text(), "Channel 1");
    EXPECT_EQ(child->ComboBox58->Text(), "Totalisator 1");
    EXPECT_EQ(child->ComboBox59->Text(), "Register: 100");
    EXPECT_TRUE(host.sent.isEmpty()) << "a reply never writes";
}

TEST_F(PluginDispatchClockLogCases, EachLogDumpLineIsAddedToTheLogMemo) {
    receiveAll({"759*31/12/09 23:00:00  12345  1500\r\n", "759*31/12/09 23:15:00  12401  1512", "759*",
                "759*End Of Log Data\n"});
    EXPECT_EQ(child->Memo2->Lines(), QStringList({"31/12/09 23:00:00  12345  1500",
                                                  "31/12/09 23:15:00  12401  1512", "", "End Of Log Data"}));
}

// ---- Linearization tables --------------------------------------------------------------

TEST_F(PluginDispatchClockLogCases, TablePointsAndHeadersGoToTheirCellsAndLabels) {
    receive("255*7");  // tables 2 to 4 disabled: their grids are filled all the same
    const struct {
        int index;
        platform::StringGrid* grid;
        int col, row;
        QString value;
    } points[] = {
        {289, child->StringGrid3, 1, 0, "-10.5"},  {290, child->StringGrid3, 1, 1, "1500"},
        {320, child->StringGrid3, 1, 31, "31000"}, {321, child->StringGrid3, 2, 0, "7"},
        {352, child->StringGrid3, 2, 31, "65535"}, {353, child->StringGrid4, 1, 0, "-2"},
        {416, child->StringGrid4, 2, 31, "0.25"},  {417, child->StringGrid5, 1, 0, "3"},
        {480, child->StringGrid5, 2, 31, "4"},     {481, child->StringGrid6, 1, 0, "5"},
        {513, child->StringGrid6, 2, 0, "6"},      {544, child->StringGrid6, 2, 31, "-3.5"},
    };
    for (const auto& p : points) {
        receive(QStringLiteral("%1*%2").arg(p.index).arg(p.value));
        EXPECT_EQ(p.grid->Cell(p.col, p.row), p.value) << p.index;
        EXPECT_EQ(p.grid->Cell(0, p.row), QString::number(p.row)) << "the point number stays";
    }
    EXPECT_EQ(child->StringGrid3->Cell(2, 1), "10000") << "an untouched point keeps its value";

    const struct {
        int index;
        platform::Label* label;
    } headers[] = {
        {743, child->Label248}, {744, child->Label354}, {745, child->Label457}, {746, child->Label560},
        {747, child->Label250}, {748, child->Label355}, {749, child->Label458}, {750, child->Label561},
    };
    for (const auto& h : headers) {
        receive(QStringLiteral("%1*%2").arg(h.index).arg(h.index * 3));
        EXPECT_EQ(h.label->Caption(), QString::number(h.index * 3)) << h.index;
    }
}

// ---- Macro entry table and program upload ----------------------------------------------

TEST_F(PluginDispatchClockLogCases, MacroSlotsShowWhetherEachMacroIsPresent) {
    // Without the option every macro is absent, whatever the meter answers.
    receive("2086*12");
    EXPECT_EQ(child->Label450->Caption(), "No");

    fitMacroOption();
    receiveAll({"2083*65535", "2086*40", "2089*65535"});
    EXPECT_EQ(child->Label445->Caption(), "No");
    EXPECT_EQ(child->Label450->Caption(), "Yes");
    EXPECT_EQ(child->Label451->Caption(), "No");
    EXPECT_EQ(child->Label472->Caption(), "Yes");
    // A re-read: entry 0 resets the summary until a present macro's reply comes again.
    receive("2083*65535");
    EXPECT_EQ(child->Label472->Caption(), "No");
    receive("2086*40");
    EXPECT_EQ(child->Label472->Caption(), "Yes");

    const struct {
        int index;
        platform::Label* label;
    } slots_[] = {
        {2083, child->Label445}, {2086, child->Label450}, {2089, child->Label451},
        {2092, child->Label453}, {2095, child->Label454}, {2134, child->Label463},
        {2137, child->Label464}, {2140, child->Label466}, {2143, child->Label467},
    };
    for (const auto& s : slots_) {
        receive(QStringLiteral("%1*0").arg(s.index));
        EXPECT_EQ(s.label->Caption(), "Yes") << s.index;
        receive(QStringLiteral("%1*65535").arg(s.index));
        EXPECT_EQ(s.label->Caption(), "No") << s.index;
    }
    // Only entry 0 resets the summary; a word of an entry that is not shown changes nothing.
    EXPECT_EQ(child->Label472->Caption(), "Yes");
    receive("2084*7");
    EXPECT_EQ(child->Label472->Caption(), "Yes");
    receive("2083*65535");
    EXPECT_EQ(child->Label472->Caption(), "No");
}

TEST_F(PluginDispatchClockLogCases, TheProgramUploadReadsAsManyWordsAsTheEntryTableDescribes) {
    const struct {
        const char* what;
        std::vector<std::array<int, 3>> entries;
        int length;
    } cases[] = {
        {"no macro", {}, 0},
        {"entry 0 at 200, 40 bytes", {{0, 200, 40}}, 25},
        {"the furthest end counts", {{1, 192, 40}, {17, 232, 20}, {20, 252, 10}}, 96},
        {"a macro that ends within the table", {{0, 100, 40}}, 0},
        {"at most 1951 words", {{31, 65534, 65534}}, 1951},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(plugintest::cedarBProfile());
        completeRead();
        fitMacroOption();
        entryTable(c.entries, false);
        host.sent.clear();
        receive(QStringLiteral("2176*%1").arg(child->imageCell(2176)));
        const QStringList expected =
            c.length ? reads(2145, 2145 + c.length) + reads(5121, 6144) : QStringList();
        EXPECT_EQ(host.sent, expected);
        EXPECT_EQ(child->MacroLength, c.length);
        EXPECT_TRUE(child->DataLoaded);
        EXPECT_FALSE(child->Updating);
    }
}

TEST_F(PluginDispatchClockLogCases, NoUploadWithoutTheOption) {
    entryTable({{0, 200, 40}});
    child->MacroLength = 7;
    host.sent.clear();
    receive("2176*65535");
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(child->MacroLength, 7);
    EXPECT_TRUE(child->DataLoaded);
}

TEST_F(PluginDispatchClockLogCases, AFailedUploadLeavesTheWindowLiveAndLaterLinesGoOn) {
    fitMacroOption();
    entryTable({{0, 200, 40}});
    receive("2082*garbled");  // a word of the table that is no number
    child->MacroLength = 7;
    host.sent.clear();
    receive("2176*65535");
    EXPECT_TRUE(host.sent.isEmpty()) << "nothing is read for a table that cannot be read";
    EXPECT_EQ(child->MacroLength, 7);
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_FALSE(child->Updating);
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    receive("743*2401");
    EXPECT_EQ(child->Label248->Caption(), "2401");
    // Offline the window still answers from the image.
    host.portOpen = false;
    host.live = false;
    child->StringGrid1->setCell(747 % 8, 747 / 8, "5");
    child->SendCommand("SR715");
    EXPECT_EQ(child->Label250->Caption(), "5");
}

TEST_F(PluginDispatchClockLogCases, OfflineTheUploadReadsNothingFromTheImage) {
    host.portOpen = false;
    host.live = false;
    fitMacroOption();
    entryTable({{0, 200, 40}});
    receive("2177*999");  // program word 2145 and a word of the second area are in the image,
    receive("5153*999");  // but not asked for
    receive("2176*65535");
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(child->MacroLength, 25);
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
}

// ---- A backlog that re-enters the intake ------------------------------------------------

// A host that answers every read at once, from within the send: the reply re-enters the
// window's intake while the case that sent the read is still running.
class AnsweringHost : public plugintest::FakeHost {
  public:
    plugin::TChild* child = nullptr;
    std::map<int, QString> meter;  // registers that differ from the window's image
    void SendQueueAdd(const char* command) override {
        FakeHost::SendQueueAdd(command);
        const QString c = QString::fromUtf8(command);
        if (!child || !c.startsWith("SR") || !c.endsWith('*')) return;
        const int reg = c.mid(2, c.size() - 3).toInt();
        const auto it = meter.find(reg);
        child->ReceiveReply(QStringLiteral("%1*%2").arg(reg + 32).arg(
            it != meter.end() ? it->second : child->imageCell(reg + 32)));
    }
};

class PluginDispatchClockLogBacklog : public ::testing::Test {
  protected:
    AnsweringHost host;
    std::unique_ptr<plugin::TChild> child;
    void SetUp() override {
        child = std::make_unique<plugin::TChild>(plugintest::cedarBProfile(), &host);
        host.sent.clear();
    }
    void receive(const QString& line) { child->ReceiveReply(line); }
};

TEST_F(PluginDispatchClockLogBacklog, RepliesAnsweredWhileACaseRunsWaitTheirTurnAndNoLineIsLost) {
    // The backlog of a read at 23:59:59 on Tuesday 31 December 2024, the meter's seconds
    // just rolled over; the meter has moved on to Wednesday 1 January 2025 meanwhile.
    const QStringList backlog = {"169*100", "192*16",  "245*0",   "246*59", "247*23",   "248*3",
                                 "249*31",  "250*12",  "251*24",  "255*8",  "290*1500", "743*2401",
                                 "755*255", "756*253", "757*249", "758*100"};
    for (const QString& l : backlog) receive(l);
    host.meter = {{214, "0"}, {215, "0"}, {216, "4"}, {217, "1"}, {218, "1"}, {219, "25"}};
    host.child = child.get();
    receive("813*0");  // completes the read: the backlog is dispatched

    // Each roll-over read was sent once.
    // The month's read of December asks for the year at once; the chain seconds -> minutes ->
    // hours -> weekday -> day, month, year follows as each reply gets its turn.
    EXPECT_EQ(host.sent, QStringList({"SR214*", "SR219*", "SR215*", "SR216*", "SR217*", "SR218*", "SR219*"}));
    // Every case of the backlog ran, those after the clock too.
    EXPECT_EQ(child->Label272->Caption(), "23:00:00");  // the minutes' answer came first
    EXPECT_EQ(child->StringGrid3->Cell(1, 1), "1500");
    EXPECT_EQ(child->Label248->Caption(), "2401");
    EXPECT_EQ(child->Label366->Caption(), "32kB");
    EXPECT_EQ(child->ComboBox59->Text(), "Register: 100");
    EXPECT_TRUE(child->ComboBox59->Enabled());
    // The replies that came in meanwhile were shown after it, the last date last.
    EXPECT_EQ(child->Label275->Caption(), "Wednesday, 1 Jan 2025");
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    EXPECT_FALSE(child->Updating);
    EXPECT_TRUE(child->DataLoaded);

    // The program upload answered at once: its replies wait for the case too, and the window
    // is live again afterwards.
    for (int i = 0; i < 32; ++i) {
        receive(QStringLiteral("%1*%2").arg(2081 + 3 * i).arg(i == 0 ? 0 : 255));
        receive(QStringLiteral("%1*%2").arg(2082 + 3 * i).arg(i == 0 ? 200 << 8 : 65280));
        if (i < 31) receive(QStringLiteral("%1*%2").arg(2083 + 3 * i).arg(i == 0 ? 40 : 65535));
    }
    host.sent.clear();
    host.meter = {{2145, "4660"}, {6144, "22136"}};
    receive("2176*65535");
    EXPECT_EQ(host.sent.size(), 26 + 1024);
    EXPECT_EQ(child->MacroLength, 25);
    EXPECT_EQ(child->imageCell(2145 + 32), "4660");
    EXPECT_EQ(child->imageCell(6144 + 32), "22136");
    EXPECT_TRUE(child->DataLoaded);
    EXPECT_EQ(child->ReplyQueue->Count(), 0);
    receive("744*2352");
    EXPECT_EQ(child->Label354->Caption(), "2352");
}

}  // namespace
