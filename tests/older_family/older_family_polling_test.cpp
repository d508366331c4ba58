// The older family's live values and brightness: the Display page polls the ticked values
// twice a second, and a brightness move by the user writes once and reads back while a move
// made by the reply dispatcher writes nothing.
#include "older_family_fixture.h"

namespace {

using olderfamilytest::WindowTest;

class OlderFamilyPolling : public WindowTest {};

struct PollBox {
    const char* box;
    const char* label;
    const char* read;
};

const PollBox kPollBoxes[] = {{"CheckBox7", "Label107", "SR2*"},   {"CheckBox8", "Label108", "SR3*"},
                              {"CheckBox9", "Label111", "SR4*"},   {"CheckBox10", "Label112", "SR5*"},
                              {"CheckBox12", "Label113", "SR39*"}, {"CheckBox13", "Label114", "SR40*"},
                              {"CheckBox14", "Label115", "SR16*"}, {"CheckBox15", "Label116", "SR17*"}};

TEST_P(OlderFamilyPolling, EachTickedValueIsReadInOrderThenTheStatesAndAnUntickedOneShowsDashes) {
    // Every box ticked but "Totaliser 2", whose label shows an old value.
    QStringList expected;
    for (const PollBox& p : kPollBoxes) {
        auto* box = dynamic_cast<platform::CheckBox*>(window->FindComponent(p.box));
        ASSERT_NE(box, nullptr) << p.box;
        const bool tick = QLatin1String(p.box) != QLatin1String("CheckBox15");
        box->setChecked(tick);
        if (tick) expected << p.read;
    }
    window->Label116->setCaption("4500");
    expected << "SR163*"
             << "SR152*";
    window->PollMeter(nullptr);
    EXPECT_EQ(host.sent, expected);
    EXPECT_FALSE(host.sent.contains("SR17*"));
    EXPECT_EQ(window->Label116->Caption(), "-----");
    EXPECT_TRUE(window->Timer1->Enabled());
}

TEST_P(OlderFamilyPolling, WithNoBoxTickedEveryLabelShowsDashesAndOnlyTheStatesAreRead) {
    for (const PollBox& p : kPollBoxes)
        dynamic_cast<platform::Label*>(window->FindComponent(p.label))->setCaption("1");
    window->PollMeter(nullptr);
    EXPECT_EQ(host.sent, (QStringList{"SR163*", "SR152*"}));
    for (const PollBox& p : kPollBoxes)
        EXPECT_EQ(dynamic_cast<platform::Label*>(window->FindComponent(p.label))->Caption(), "-----")
            << p.label;
}

TEST_P(OlderFamilyPolling, TheCycleThatFindsTheMeterGoneIsSentAndStopsThePoll) {
    window->Timer1->setEnabled(true);
    host.live = false;
    window->PollMeter(nullptr);
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_EQ(host.sent, (QStringList{"SR163*", "SR152*"}));
}

TEST_P(OlderFamilyPolling, PollingRunsOnTheDisplayPageAloneWhileTheMeterIsLive) {
    window->PageControl1->userSelect(3);
    EXPECT_FALSE(window->Timer1->Enabled());
    window->PageControl1->userSelect(0);
    EXPECT_TRUE(window->Timer1->Enabled());
    host.live = false;
    window->PageControl1->userSelect(1);
    window->PageControl1->userSelect(0);
    EXPECT_FALSE(window->Timer1->Enabled());
}

// The brightness bar as the window binds it once the edit handlers are attached.
void bindBrightness(olderfamilytest::RecordingWindow& w) {
    w.TrackBar1->OnChange = [&w](platform::Component* s) { w.Brightness(s); };
}

TEST_P(OlderFamilyPolling, AUsersBrightnessMoveWritesOnceAndReadsBack) {
    bindBrightness(*window);
    window->TrackBar1->setPosition(3);
    EXPECT_EQ(host.sent, (QStringList{"SW148,3*", "SR148*"}));
}

TEST_P(OlderFamilyPolling, ABrightnessMoveByTheDispatcherWritesNothing) {
    bindBrightness(*window);
    complete();
    host.sent.clear();
    // The dispatcher shows register 148 (index 180) by moving the bar.
    window->during = [&](int index, const QString& value) {
        if (index == 180) window->TrackBar1->setPosition(value.toInt());
    };
    receive({"180*6"});
    EXPECT_EQ(window->TrackBar1->Position(), 6);
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_P(OlderFamilyPolling, OfflineAUsersBrightnessMoveIsEchoedOnceAndReadOnceWithoutLooping) {
    bindBrightness(*window);
    host.portOpen = false;
    complete();
    window->dispatched.clear();
    // The echoed write moves the bar as the dispatcher shows it.
    window->during = [&](int index, const QString& value) {
        if (index == 180) window->TrackBar1->setPosition(value.toInt());
    };
    window->TrackBar1->setPosition(2);
    const std::vector<std::pair<int, QString>> expected{{180, "2"}, {180, "2"}};
    EXPECT_EQ(window->dispatched, expected) << "the write's echo, then the read-back";
    EXPECT_EQ(window->StringGrid1->Cell(180 % 8, 180 / 8), "2");
}

OLDER_FAMILY_BOTH_MODELS(OlderFamilyPolling);

}  // namespace
