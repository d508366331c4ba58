// The older family's reply intake and offline answering: every received line lands in the
// register image, waits until the initial read completes at index 770, and is then handed to
// the dispatcher exactly once, in arrival order; while no port is open the window answers its
// own commands from the image.
#include "older_family_fixture.h"
#include "platform/errors.h"
#include "tests/support/meter_sim.h"

namespace {

using olderfamilytest::WindowTest;
using Dispatched = std::vector<std::pair<int, QString>>;

class OlderFamilyIntake : public WindowTest {};

TEST_P(OlderFamilyIntake, TheBacklogIsDispatchedOnceInArrivalOrderEndingWithIndex770) {
    receive({"0*Tank 1", "23*Report", "174*2", "-1*First note", "37*5"});
    EXPECT_TRUE(window->dispatched.empty()) << "nothing is shown before the read completes";
    EXPECT_FALSE(window->DataLoaded);
    complete();
    EXPECT_TRUE(window->DataLoaded);
    const Dispatched expected{{0, "Tank 1"},      {23, "Report"}, {174, "2"},
                              {-1, "First note"}, {37, "5"},      {770, "0"}};
    EXPECT_EQ(window->dispatched, expected);
    EXPECT_EQ(window->ReplyQueue->Count(), 0);
    // From then on every line is shown as it arrives.
    receive({"180*4"});
    ASSERT_EQ(window->dispatched.size(), expected.size() + 1);
    EXPECT_EQ(window->dispatched.back(), std::make_pair(180, QStringLiteral("4")));
    EXPECT_EQ(window->ReplyQueue->Count(), 0);
}

TEST_P(OlderFamilyIntake, EveryValueLandsInItsImageCellAndAnEmptyValueClearsIt) {
    receive({"0*Tank 1", "37*5", "5599*last", "2082*18"});
    EXPECT_EQ(window->StringGrid1->Cell(0, 0), "Tank 1");
    EXPECT_EQ(window->StringGrid1->Cell(5, 4), "5");
    EXPECT_EQ(window->StringGrid1->Cell(7, 699), "last");
    EXPECT_EQ(window->StringGrid1->Cell(2, 260), "18");
    receive({"37*"});
    EXPECT_EQ(window->StringGrid1->Cell(5, 4), "");
}

TEST_P(OlderFamilyIntake, NotesLinesAndLinesOutsideTheImageAreNeverStored) {
    receive({"-1*Note", "5600*beyond", "-9*below", "abc*1", "no star"});
    EXPECT_EQ(window->StringGrid1->RowCount(), 700);
    for (int row = 0; row < 700; ++row)
        for (int col = 0; col < 8; ++col)
            ASSERT_EQ(window->StringGrid1->Cell(col, row), "") << row << "," << col;
    complete();
    // The notes line and the out-of-range lines still reach the dispatcher; the lines without
    // a decimal index do not.
    const Dispatched expected{{-1, "Note"}, {5600, "beyond"}, {-9, "below"}, {770, "0"}};
    EXPECT_EQ(window->dispatched, expected);
}

TEST_P(OlderFamilyIntake, ThePagesAreDisabledWhileTheHostHoldsTwentyCommandsOrMore) {
    host.queueCount = 20;
    receive({"0*A"});
    EXPECT_FALSE(window->PageControl1->Enabled());
    host.queueCount = 19;
    receive({"1*B"});
    EXPECT_TRUE(window->PageControl1->Enabled());
}

// The waiting commands go without a reply (dropped for another meter on the port, or on the
// user's word): the pages do not stay locked.
TEST_P(OlderFamilyIntake, ThePagesComeBackWhenTheBacklogGoesWithoutAReply) {
    host.queueCount = 300;
    receive({"0*A"});
    ASSERT_FALSE(window->PageControl1->Enabled());
    host.queueCount = 0;
    EXPECT_TRUE(metersim::MeterSim::waitUntil([&] { return window->PageControl1->Enabled(); }, 10000));
}

TEST_P(OlderFamilyIntake, AnOfflineWriteBeforeTheDataIsLoadedIsStoredAndAReadIsDropped) {
    host.portOpen = false;
    EXPECT_TRUE(window->SendCommand("SW148,3"));
    EXPECT_EQ(window->StringGrid1->Cell(180 % 8, 180 / 8), "3");
    EXPECT_EQ(window->ReplyQueue->Count(), 1);
    EXPECT_TRUE(window->SendCommand("SR148"));
    EXPECT_EQ(window->ReplyQueue->Count(), 1) << "a read before the data is loaded produces nothing";
    EXPECT_TRUE(window->SendCommand("SWA,Tank 9"));
    EXPECT_EQ(window->StringGrid1->Cell(0, 0), "Tank 9");
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(window->dispatched.empty());
}

TEST_P(OlderFamilyIntake, OfflineOnceLoadedAReadIsAnsweredFromTheImageAndDispatched) {
    host.portOpen = false;
    receive({"180*6"});
    complete();
    window->dispatched.clear();
    EXPECT_TRUE(window->SendCommand("SR148"));
    const Dispatched expected{{180, "6"}};
    EXPECT_EQ(window->dispatched, expected);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_P(OlderFamilyIntake, AReadACaseSendsOfflineIsDispatchedOnceInsideThatCase) {
    host.portOpen = false;
    receive({"246*59", "245*30"});
    // The case of index 245 reads register 214 itself (as the clock's roll-over does).
    Dispatched insideCase;
    window->during = [&](int index, const QString&) {
        if (index != 245) return;
        const size_t before = window->dispatched.size();
        window->sendFromCase("SR214");
        insideCase.assign(window->dispatched.begin() + long(before), window->dispatched.end());
    };
    complete();
    const Dispatched nested{{246, "59"}};
    EXPECT_EQ(insideCase, nested) << "the answer is shown at once, inside the case that asked";
    const Dispatched expected{{246, "59"}, {245, "30"}, {246, "59"}, {770, "0"}};
    EXPECT_EQ(window->dispatched, expected);
    EXPECT_EQ(window->ReplyQueue->Count(), 0);
}

TEST_P(OlderFamilyIntake, AControlMovedWhileAReplyIsShownWritesNothing) {
    receive({"180*3"});
    QStringList asked;
    window->during = [&](int index, const QString& value) {
        if (index != 180) return;
        EXPECT_TRUE(window->ShowingReply());
        // What a handler raised by a moved control would ask for.
        EXPECT_FALSE(window->SendCommand("SW148," + value));
        EXPECT_FALSE(window->SendCommand("SR148"));
    };
    complete();
    EXPECT_FALSE(window->ShowingReply());
    EXPECT_TRUE(host.sent.isEmpty());
    // Outside a dispatch the same command goes out.
    EXPECT_TRUE(window->SendCommand("SW148,3"));
    EXPECT_EQ(host.sent, QStringList{"SW148,3*"});
}

TEST_P(OlderFamilyIntake, ACommandThatCouldNotTravelAsOneLineIsNeverSent) {
    EXPECT_FALSE(window->SendCommand("SWA,two*parts"));
    EXPECT_FALSE(window->SendCommand(QStringLiteral("SWA,line\rbreak")));
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_P(OlderFamilyIntake, ALineTheDispatcherCannotShowIsReportedAndTheLinesAfterItAreShown) {
    QStringList reported;
    const platform::ErrorReporter previous =
        platform::setErrorReporter([&](const QString& text) { reported << text; });
    window->during = [](int index, const QString&) {
        if (index == 37) throw platform::Error("Cannot show register 5");
    };
    receive({"0*Tank 1", "37*5", "38*1000"});
    complete();
    platform::setErrorReporter(previous);
    const Dispatched expected{{0, "Tank 1"}, {37, "5"}, {38, "1000"}, {770, "0"}};
    EXPECT_EQ(window->dispatched, expected);
    EXPECT_EQ(reported, QStringList{"Cannot show register 5"});
    EXPECT_EQ(window->ReplyQueue->Count(), 0);
    EXPECT_FALSE(window->ShowingReply());
}

OLDER_FAMILY_BOTH_MODELS(OlderFamilyIntake);

}  // namespace
