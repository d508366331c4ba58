// Resending and hunting for the meter's baud rate and parity, with the reply timeouts run
// by hand (each as soon as the simulator has seen the sending before it):
// the settings tried in turn, "Meter Not Found." with the Quit/Retry box at the 111th
// timeout, a meter found at 9600 baud, and a link the plug-in set to 300 baud.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "host_test_support.h"

namespace hosttest {
namespace {

using HostSerialHunt = HostTest;
using metersim::LineParity;

const QString kCannotContact = QStringLiteral(
    "Cannot contact meter.\r\nPlease ensure meter is NOT in PRINT mode.\r\n\r\n"
    "Do you want to Quit or Retry communications");

// Answers the "Cannot contact meter" box: the first time with what `first` picks (noting in
// `atFirstBox` how many commands the meter had received by then), every later time `then`.
std::function<std::optional<platform::Answer>(const platform::ScriptedDialogs::Shown&)> answerCannotContact(
    const metersim::MeterSim& sim, size_t* atFirstBox,
    std::function<platform::Answer(const platform::ScriptedDialogs::Shown&)> first, platform::Answer then) {
    return [&sim, atFirstBox, first,
            then](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text != kCannotContact) return std::nullopt;
        if (*atFirstBox == 0) {
            *atFirstBox = sim.exchanges().size();
            return first(shown);
        }
        return then;
    };
}

using Setting = std::pair<int, LineParity>;

// The line settings at which the program sent the given command, in order.
std::vector<Setting> settingsOf(const metersim::MeterSim& sim, const QByteArray& command) {
    std::vector<Setting> out;
    for (const auto& e : sim.exchanges())
        if (e.command == command) out.emplace_back(e.baud, e.parity);
    return out;
}

// Each setting of the hunt after its first step, twice (resend, ESC LF CR, resend, ...).
std::vector<Setting> huntFrom38400(int lowestBaud, LineParity lastParity) {
    std::vector<Setting> out;
    for (int baud = 38400; baud >= lowestBaud; baud /= 2)
        for (LineParity p : {LineParity::None, LineParity::Odd, LineParity::Even}) {
            out.emplace_back(baud, p);
            if (baud == lowestBaud && p == lastParity) return out;
        }
    return out;
}

TEST_F(HostSerialHunt, SilentMeterEndsInMeterNotFoundAtThe111thTimeout) {
    sim.setSilent(true);
    makeFrame();
    stepTimeoutsByHand();
    ASSERT_NO_FATAL_FAILURE(connect());
    countTimeouts();
    // The link's status panel after each timeout, each new text once.
    QStringList statusTexts;
    {
        auto counted = frame->Timer2->OnTimer;
        frame->Timer2->OnTimer = [&, counted](platform::Component* s) {
            counted(s);
            const QString text = frame->StatusBar1->PanelText(1);
            if (statusTexts.isEmpty() || statusTexts.last() != text) statusTexts << text;
        };
    }
    int timeoutsAtBox = -1;
    QString statusAtBox;
    QByteArray wireAtBox;
    dialogs->onMessage =
        [&](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text != kCannotContact) return std::nullopt;
        timeoutsAtBox = timeouts;
        statusAtBox = frame->StatusBar1->PanelText(1);
        wireAtBox = sim.received();
        return platform::Answer::No;
    };
    frame->UpLoad(nullptr);

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
    EXPECT_EQ(dialogs->messages[0].buttons, platform::Buttons::YesNoRetry);
    EXPECT_EQ(timeoutsAtBox, 111);
    EXPECT_EQ(statusAtBox, QStringLiteral("Meter Not Found."));

    // Resending leaves the status alone; the hunt names the baud rate before odd parity
    // (the first step names the setting it leaves) and says it is looking before even
    // parity. The box's No closes the port.
    const QString lost = QStringLiteral("Communication lost... Looking for meter");
    QStringList expectedTexts{
        QStringLiteral("Port : ") + sim.devicePath() + QStringLiteral(" Open at 9600 Baud.  SR153*"),
        QStringLiteral("....9600 Baud...")};
    for (int baud = 38400; baud >= 600; baud /= 2)
        expectedTexts << QStringLiteral("....%1 Baud...").arg(baud) << lost;
    expectedTexts << QStringLiteral("Disconnected");
    EXPECT_EQ(statusTexts, expectedTexts) << qPrintable(statusTexts.join(" | "));

    // The first sending and two resends at 9600 baud, then two sendings at each of the 21
    // settings from 38400 baud down to 600 baud, even parity; never 300 baud.
    std::vector<Setting> expected(3, Setting{9600, LineParity::None});
    for (const Setting& s : huntFrom38400(600, LineParity::Even)) {
        expected.push_back(s);
        expected.push_back(s);
    }
    EXPECT_EQ(settingsOf(sim, "SR153*"), expected);
    EXPECT_EQ(sim.commandCount(), 45);
    EXPECT_EQ(sim.resyncCount(), 45);
    EXPECT_EQ(sim.received(), wireAtBox) << "nothing is sent in the last hunt step";

    // No: the port closes, the queue keeps the identification's commands and nothing is loaded.
    EXPECT_FALSE(frame->PortOpen());
    EXPECT_EQ(frame->SendQueueCount(), 4);
    EXPECT_FALSE(frame->PluginLoaded);
    EXPECT_EQ(plugin.calls(), QStringList());
    EXPECT_EQ(frame->StatusBar1->PanelText(1), QStringLiteral("Disconnected"));
    EXPECT_EQ(platform::screenCursor(), platform::Cursor::Default);
    EXPECT_EQ(terminations, 0);
}

TEST_F(HostSerialHunt, RetryStartsAgainAt38400AndYesQuits) {
    sim.setSilent(true);
    makeFrame();
    stepTimeoutsByHand();
    ASSERT_NO_FATAL_FAILURE(connect());
    size_t exchangesAtFirstBox = 0;
    dialogs->onMessage = answerCannotContact(
        sim, &exchangesAtFirstBox, [](const auto&) { return platform::Answer::Retry; },
        platform::Answer::Yes);
    frame->UpLoad(nullptr);

    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(terminations, 1);
    // After Retry: 38400 baud, no parity, twice over (the restart takes one more cycle),
    // then the whole hunt once more.
    const auto all = settingsOf(sim, "SR153*");
    ASSERT_GT(all.size(), exchangesAtFirstBox);
    const std::vector<Setting> afterRetry(all.begin() + long(exchangesAtFirstBox), all.end());
    std::vector<Setting> expected(4, Setting{38400, LineParity::None});
    auto hunt = huntFrom38400(600, LineParity::Even);
    for (size_t i = 1; i < hunt.size(); ++i) {
        expected.push_back(hunt[i]);
        expected.push_back(hunt[i]);
    }
    EXPECT_EQ(afterRetry, expected);
}

// The "Cannot contact meter" box answered with Return: the program does not quit (an
// unsaved configuration would be lost with it); it retries at 38400 baud, no parity.
TEST_F(HostSerialHunt, ReturnInTheCannotContactBoxRetries) {
    sim.setSilent(true);
    makeFrame();
    stepTimeoutsByHand();
    ASSERT_NO_FATAL_FAILURE(connect());
    size_t exchangesAtFirstBox = 0;
    dialogs->onMessage = answerCannotContact(
        sim, &exchangesAtFirstBox, [](const auto& shown) { return shown.onReturn; }, platform::Answer::No);
    frame->UpLoad(nullptr);

    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].onReturn, platform::Answer::Retry);
    EXPECT_EQ(terminations, 0);
    const auto all = settingsOf(sim, "SR153*");
    ASSERT_GT(all.size(), exchangesAtFirstBox);
    EXPECT_EQ(all[exchangesAtFirstBox], (Setting{38400, LineParity::None}));
}

// The meter was lost with a write left in the queue, and the user chose Retry with another
// meter on the line meanwhile: that meter is identified before anything else goes to it, and
// the write left for the lost one is dropped, with a word to the user.
TEST_F(HostSerialHunt, RetryWithAPluginUpIdentifiesTheMeterBeforeTheCommandsLeft) {
    makeFrame();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    sim.setSilent(true);
    sim.clearTraffic();
    stepTimeoutsByHand();
    size_t exchangesAtBox = 0;
    dialogs->onMessage =
        [&](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text != kCannotContact) return std::nullopt;
        exchangesAtBox = sim.exchanges().size();
        sim.setRegister(153, kOtherModel);
        sim.setSilent(false);
        return platform::Answer::Retry;
    };
    plugin.host()->SendQueueAdd("SW1,5*");
    ASSERT_TRUE(waitFor([&] { return exchangesAtBox > 0 && frame->SendQueueCount() == 0; }, 60000));

    QList<QByteArray> afterRetry;
    const auto exchanges = sim.exchanges();
    for (size_t i = exchangesAtBox; i < exchanges.size(); ++i) afterRetry << exchanges[i].command;
    EXPECT_EQ(afterRetry, bytesList(identification()));
    EXPECT_EQ(settingsOf(sim, "SR153*"), (std::vector<Setting>(2, {38400, LineParity::None})));
    EXPECT_EQ(sim.registerValue(1), QStringLiteral("0"));
    EXPECT_EQ(
        messageTexts(),
        QStringList(
            {kCannotContact,
             QStringLiteral("The meter on the port is not the meter this window was made for: it reports "
                            "model \"DP5-NOPRINT\", version \"V1.00\".\r\n1 waiting command (a write) was "
                            "dropped. Nothing is sent to this meter from this window and no live value is "
                            "read from it.\r\nUpload to load this meter's own window, or Connect the meter "
                            "this window was made for.")}));
    EXPECT_FALSE(frame->MeterLive);
    EXPECT_TRUE(frame->PortOpen());
    EXPECT_EQ(terminations, 0);
}

TEST_F(HostSerialHunt, HuntFindsAMeterThatAnswersOnlyAt9600Baud) {
    struct Case {
        const char* what;
        int startBaud;
        LineParity meterParity;
        std::vector<Setting> tried;  // after the first sending and two resends at the start
    };
    const std::vector<Setting> down9600None = huntFrom38400(9600, LineParity::None);
    const std::vector<Setting> down9600Odd = huntFrom38400(9600, LineParity::Odd);
    const Case cases[] = {
        {"port left at 2400 baud", 2400, LineParity::None, down9600None},
        {"meter at 9600 baud, odd parity", 9600, LineParity::Odd, down9600Odd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearTraffic();
        sim.answerOnlyAt(9600, c.meterParity);
        plugin.reset();
        makeFrame();
        stepTimeoutsByHand();
        frame->ApdComPort->setBaud(c.startBaud);
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        EXPECT_EQ(plugin.calls().value(0), QStringLiteral("_ShowChild:DP5-TEST|V1.00"));
        EXPECT_EQ(frame->ApdComPort->baud(), 9600);
        EXPECT_TRUE(dialogs->messages.empty());

        // Three sendings at the start, every setting of the hunt tried twice up to the one
        // the meter answers at, where the first sending is answered.
        std::vector<Setting> expected(3, Setting{c.startBaud, LineParity::None});
        for (size_t i = 0; i < c.tried.size(); ++i) {
            expected.push_back(c.tried[i]);
            if (i + 1 < c.tried.size()) expected.push_back(c.tried[i]);
        }
        // The identification's second asking of the model text, at the setting found.
        expected.push_back(c.tried.back());
        EXPECT_EQ(settingsOf(sim, "SR153*"), expected);
        // The simulator settles an exchange once its answer is written, which may be just
        // after the program has read it.
        EXPECT_TRUE(metersim::MeterSim::waitUntil(
            [&] {
                const auto exchanges = sim.exchanges();
                return !exchanges.empty() && exchanges.back().answered;
            },
            2000));
        const auto exchanges = sim.exchanges();
        ASSERT_FALSE(exchanges.empty());
        EXPECT_EQ(exchanges.back().command, QByteArray("SR154*"));
        frame.reset();
    }
}

TEST_F(HostSerialHunt, LinkThePluginSetTo300BaudGivesUpAtItsFirstHuntStep) {
    // A meter at 38400 baud: the first identification hunts once, so the next hunt steps
    // go on from the port's own setting.
    sim.answerOnlyAt(38400, LineParity::None);
    makeFrame();
    stepTimeoutsByHand();
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    EXPECT_EQ(frame->ApdComPort->baud(), 38400);
    EXPECT_FALSE(frame->link().huntsFromTop());

    sim.clearTraffic();
    rearmStepper();
    countTimeouts();
    int timeoutsAtBox = -1;
    dialogs->onMessage =
        [&](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
        if (shown.text != kCannotContact) return std::nullopt;
        timeoutsAtBox = timeouts;
        return platform::Answer::No;
    };
    host::HostInterface* host = plugin.host();
    ASSERT_NE(host, nullptr);
    // The meter takes the new setting after its reply; the program follows it as soon as
    // the reply is in, and the meter (silent from now on) is not found at 300 baud.
    host->SendQueueAdd("SW149,0*");
    host->SetPendingBaud(300);
    host->SetPendingParity(0);
    ASSERT_TRUE(waitFor([&] { return host->SendQueueCount() == 0 && frame->link().pendingBaud() == 0; }));
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(settingsOf(sim, "SW149,0*"), (std::vector<Setting>{{38400, LineParity::None}}));
    EXPECT_EQ(frame->ApdComPort->baud(), 300);
    sim.setSilent(true);
    host->SendQueueAdd("SR1*");
    ASSERT_TRUE(waitFor([&] { return !frame->PortOpen(); }));

    EXPECT_EQ(timeoutsAtBox, 6);
    EXPECT_EQ(frame->ApdComPort->baud(), 300);
    EXPECT_EQ(
        settingsOf(sim, "SR1*"),
        (std::vector<Setting>{{300, LineParity::None}, {300, LineParity::None}, {300, LineParity::None}}));
    EXPECT_EQ(sim.resyncCount(), 3);
    EXPECT_EQ(frame->link().pendingBaud(), 0);
    EXPECT_EQ(frame->SendQueueCount(), 1);
}

}  // namespace
}  // namespace hosttest
