// Calibrating an analog output end to end: the real program window with CedarB and the
// simulated meter. The user opens the dialog with "Calibrate Analog Output" on the "Output &&
// Scaling" page, trims the output with the bars and the presets, and closes the dialog; the
// meter receives exactly the writes of the user's moves, the last position chosen included,
// and gets its output's source back however the dialog is closed.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <functional>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

namespace Key = platform::Key;

class PluginCalibrateAnalog : public plugintest::EndToEndTest {
  protected:
    static constexpr int OutputPage = 12;  // "Output && Scaling"

    void SetUp() override {
        EndToEndTest::SetUp();
        sim.setRegister(31, "-7450");
        sim.setRegister(33, "30000");
        ASSERT_NO_FATAL_FAILURE(uploadAll(Await::InitialRead));
        auto* pages = control<platform::PageControl>("PageControl1");
        ASSERT_NE(pages, nullptr);
        pages->userSelect(OutputPage);
        settle();
    }

    // Waits until the meter has answered everything queued; with the dialog up, until its
    // throttle is over too (its timer stops once an interval ends with no write held back).
    void settle(platform::Form* dialog = nullptr) {
        auto* throttle = dialog ? part<platform::Timer>(*dialog, "Timer1") : nullptr;
        if (dialog) {
            ASSERT_NE(throttle, nullptr);
        }
        ASSERT_TRUE(waitFor(
            [&] {
                return (!throttle || !throttle->Enabled()) && frame->SendQueueCount() == 0 &&
                       sim.replyCount() == sim.commandCount();
            },
            30000));
    }

    // The commands the meter received since the last call, the clock's reads aside (the
    // clock runs on this page whenever the dialog is closed).
    QList<QByteArray> received() {
        QList<QByteArray> out;
        for (const QByteArray& c : testsupport::windowCommands(sim.commands())) {
            const bool clock = c.startsWith("SR21") && c.size() == 6 && c[4] >= '3' && c[4] <= '9';
            if (!clock) out << c;
        }
        sim.clearTraffic();
        return out;
    }

    // A user's click on a button of the window; `inside` runs while the dialog is shown.
    void calibrate(const QString& button, const std::function<int(platform::Form&)>& inside) {
        auto* b = control<platform::Button>(button);
        ASSERT_NE(b, nullptr);
        int opened = 0;
        dialogs->onModal = [&](platform::Form& form) {
            ++opened;
            return inside(form);
        };
        b->Click();
        EXPECT_EQ(opened, 1) << "the calibration dialog did not open";
    }

    template <class T>
    static T* part(platform::Form& dialog, const char* name) {
        return dynamic_cast<T*>(dialog.FindComponent(QString::fromLatin1(name)));
    }

    // What ends every calibration: the four calibration registers read back, then both
    // outputs' sources written back as the meter held them and read back.
    QList<QByteArray> ending() const {
        return {"SR30*",
                "SR31*",
                "SR32*",
                "SR33*",
                "SW174," + sim.registerValue(174).toLatin1() + '*',
                "SR174*",
                "SW175," + sim.registerValue(175).toLatin1() + '*',
                "SR175*"};
    }
};

// One calibration of output 2, step by step: each step's commands as the meter receives
// them. Closing the dialog reads the calibration back (the summary shows it) and the output
// follows its own source again.
TEST_F(PluginCalibrateAnalog, TheDialogTrimsAnOutputAndGivesItItsSourceBack) {
    const QList<QByteArray> end = ending();
    ASSERT_EQ(sim.registerValue(175), "120");
    received();
    QStringList failures;
    calibrate("Button2", [&](platform::Form& d) {
        auto* low = part<platform::TrackBar>(d, "TrackBar1");
        auto* high = part<platform::TrackBar>(d, "TrackBar2");
        auto* twentyMilliamps = part<platform::MenuItem>(d, "N10mA1");
        auto* zeroVolts = part<platform::MenuItem>(d, "N0V1");
        if (!low || !high || !twentyMilliamps || !zeroVolts) {
            failures << "the dialog lacks its bars or presets";
            return 0;
        }
        EXPECT_EQ(low->Position(), -7450);
        EXPECT_EQ(high->Position(), 30000);
        const struct {
            const char* action;
            std::function<void()> act;
            QList<QByteArray> commands;
        } steps[] = {
            {"the dialog opens on the low bar", [] {}, {"SW175,35*"}},
            {"Right arrow on the low bar", [&] { low->typeKey(Key::Right, 0); }, {"SW31,-7449*"}},
            {"click on the high bar", [&] { high->SetFocus(); }, {"SW175,37*"}},
            {"\"20 mA\" from the bar's menu", [&] { twentyMilliamps->Click(); }, {"SW33,28350*"}},
            {"Page Up three times at once: the first now, the last when 100 ms are over",
             [&] {
                 for (int i = 0; i < 3; ++i) high->typeKey(Key::Prior, 0);
             },
             {"SW33,28450*", "SW33,28650*"}},
            {"click on the low bar, then \"0 V\"",
             [&] {
                 low->SetFocus();
                 zeroVolts->Click();
             },
             {"SW175,35*", "SW31,-16400*"}},
        };
        for (const auto& step : steps) {
            step.act();
            settle(&d);
            const QList<QByteArray> got = received();
            if (got != step.commands)
                failures << QStringLiteral("%1: %2").arg(step.action, QString::fromLatin1(got.join(' ')));
        }
        return 0;  // the close box
    });
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join('\n'));
    settle();
    EXPECT_EQ(received(), end);
    EXPECT_EQ(sim.registerValue(175), "120");
    EXPECT_EQ(sim.registerValue(31), "-16400");
    EXPECT_EQ(sim.registerValue(33), "28650");
    EXPECT_EQ(plugintest::readControl(control<platform::Label>("Label536"), plugintest::Shown::Caption),
              "-16400");
    EXPECT_EQ(plugintest::readControl(control<platform::Label>("Label538"), plugintest::Shown::Caption),
              "28650");
    EXPECT_EQ(dialogs->modalForms, std::vector<QString>{"TCalibrateAnalog"});
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// However the dialog is closed, and with a position still held back by the throttle, the
// last position reaches the meter and the output gets its source back.
TEST_F(PluginCalibrateAnalog, EveryWayOfClosingWritesTheLastPositionAndGivesTheSourceBack) {
    const struct {
        const char* way;
        std::function<int(platform::Form&)> close;
    } ways[] = {
        {"close box",
         [](platform::Form& d) {
             d.window()->close();
             return 0;
         }},
        {"Escape",
         [](platform::Form& d) {
             part<platform::TrackBar>(d, "TrackBar2")->typeKey(Key::Escape, 27);
             return 0;
         }},
        {"OK", [](platform::Form&) { return int(platform::ModalResult::OK); }},
        {"Cancel", [](platform::Form&) { return int(platform::ModalResult::Cancel); }},
        {"the window going away",
         [](platform::Form& d) {
             d.window()->hide();
             return 0;
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const int high = sim.registerValue(32).toInt();
        const QList<QByteArray> end = ending();
        received();
        calibrate("Button1", [&](platform::Form& d) {
            auto* bar = part<platform::TrackBar>(d, "TrackBar2");
            if (!bar) return 0;
            bar->SetFocus();
            bar->typeKey(Key::Right, 0);
            bar->typeKey(Key::Right, 0);  // within 100 ms: held back
            return w.close(d);
        });
        settle();
        const QList<QByteArray> moves = {"SW174,34*", "SW174,36*",
                                         "SW32," + QByteArray::number(high + 1) + '*',
                                         "SW32," + QByteArray::number(high + 2) + '*'};
        EXPECT_EQ(received(), moves + end);
        EXPECT_EQ(sim.registerValue(174), "250");
        EXPECT_EQ(sim.registerValue(32), QString::number(high + 2));
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
