// The analog output calibration dialog on a window with a recording host: what each action in
// the dialog sends, the write throttle, and how every way of ending the dialog puts the
// outputs back.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <functional>
#include <stdexcept>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin/pages/calibrate_analog.h"
#include "plugin/series/entry_points.h"
#include "plugin_fixture.h"

namespace {

using plugin::TCalibrateAnalog;

// The calibration and source registers as the meter holds them (register index = reg + 32).
const QStringList kImage = {"62*100", "63*-7450", "64*4000", "65*30000", "206*250", "207*120"};

// The commands that end every calibration: the read-backs of the four calibration registers,
// then both outputs' sources written back as the meter held them, each read back.
const QStringList kEnd = {"SR30*", "SR31*", "SR32*", "SR33*", "SW174,250*", "SR174*", "SW175,120*", "SR175*"};

class PluginCalibrateDialog : public plugintest::ChildTest {
  protected:
    platform::ScopedScriptedDialogs dialogs;

    void SetUp() override {
        ChildTest::SetUp();
        for (const QString& line : kImage) receive(line);
        completeRead();
        host.sent.clear();
    }

    // Opens the dialog with the button of an output; `inside` runs while it is shown and
    // returns its modal result (0: none set, as when the window is closed).
    void calibrate(platform::Button* button, const std::function<int(TCalibrateAnalog&)>& inside) {
        int opened = 0;
        dialogs->onModal = [&](platform::Form& form) {
            ++opened;
            return inside(static_cast<TCalibrateAnalog&>(form));
        };
        button->Click();
        EXPECT_EQ(opened, 1) << "the calibration dialog did not open";
    }
};

// Opening the dialog points the output at its zero (the low bar has the focus); the bars
// start at the meter's values of the output's calibration registers, beyond the form's own
// range of -32000 .. 32000 too.
TEST_F(PluginCalibrateDialog, OpeningPointsTheOutputAtItsZeroAndPlacesTheBarsAtTheMetersValues) {
    receive("65*32500");
    host.sent.clear();
    const struct {
        platform::Button* button;
        int low, high, source;
        QStringList opening;
        int lowAt, highAt;
    } outputs[] = {
        {child->Button1, 30, 32, 174, {"SW174,34*"}, 100, 4000},
        {child->Button2, 31, 33, 175, {"SW175,35*"}, -7450, 32500},
    };
    for (const auto& o : outputs) {
        host.sent.clear();
        calibrate(o.button, [&](TCalibrateAnalog& d) {
            EXPECT_EQ(host.sent, o.opening);
            EXPECT_EQ(d.TrackBar1->Tag(), o.low);
            EXPECT_EQ(d.TrackBar2->Tag(), o.high);
            EXPECT_EQ(d.Timer1->Tag(), o.source);
            EXPECT_EQ(d.TrackBar1->Position(), o.lowAt);
            EXPECT_EQ(d.TrackBar2->Position(), o.highAt);
            EXPECT_EQ(d.TrackBar1->Min(), -32768);
            EXPECT_EQ(d.TrackBar1->Max(), 32767);
            EXPECT_EQ(d.activeBar(), d.TrackBar1);
            EXPECT_EQ(d.Caption(), "Calibrate Analog Output");
            EXPECT_EQ(_CalibrateAnalog, &d);
            EXPECT_EQ(_Child, child.get());
            return 0;
        });
        EXPECT_EQ(host.sent, o.opening + kEnd);
        EXPECT_EQ(_CalibrateAnalog, nullptr);
        EXPECT_EQ(_Child, nullptr);
    }
    EXPECT_EQ(dialogs->modalForms, (std::vector<QString>{"TCalibrateAnalog", "TCalibrateAnalog"}));
}

// The starting position from the register image: the primary display's trailing character
// dropped when the text ends in it, the sign kept, the bar's range kept.
TEST_F(PluginCalibrateDialog, StartingPositionsKeepTheSignAndDropTheTrailingCharacter) {
    const struct {
        const char* trailing;  // register 206 (index 238): the primary display's character code
        const char* text;
        int position;
    } cases[] = {
        {"0", "-7450", -7450},
        {"0", "28350", 28350},
        {"0", "", 0},
        {"0", "12.5", 125},
        {"0", "40000", 32767},
        {"0", "-99999999999", -32768},
        {"67", "30000C", 30000},
        {"67", "-16400C", -16400},
        {"67", "-16400", -16400},
        {"0", "007", 7},
        {"0", "-", 0},
        {"0", "-32768", -32768},
    };
    for (const auto& c : cases) {
        receive(QStringLiteral("238*") + c.trailing);
        EXPECT_EQ(TCalibrateAnalog::StartPosition(*child, c.text), c.position) << c.text << " " << c.trailing;
    }
}

// Each preset of the bars' menu, on the bar entered last: clicking the high bar points the
// output at its full scale, the preset is written to the high calibration register.
TEST_F(PluginCalibrateDialog, PresetsMoveTheBarEnteredLast) {
    calibrate(child->Button2, [&](TCalibrateAnalog& d) {
        const struct {
            platform::MenuItem* item;
            int position;
        } presets[] = {
            {d.N0mA1, -16400}, {d.N4mA1, -7450}, {d.N10mA1, 28350}, {d.N0V1, -16400}, {d.N10V1, 30000},
        };
        d.TrackBar2->SetFocus();
        EXPECT_EQ(host.sent, QStringList({"SW175,35*", "SW175,37*"}));
        EXPECT_EQ(d.N10mA1->Caption(), "20 mA");
        EXPECT_EQ(d.N1->Caption(), "-");
        for (const auto& p : presets) {
            host.sent.clear();
            d.Timer1->fire();  // the last write's interval is over
            p.item->Click();
            EXPECT_EQ(d.TrackBar2->Position(), p.position) << qPrintable(p.item->Caption());
            EXPECT_EQ(host.sent, QStringList{QStringLiteral("SW33,%1*").arg(p.position)})
                << qPrintable(p.item->Caption());
        }
        EXPECT_EQ(d.TrackBar1->Position(), -7450);
        host.sent.clear();
        d.Timer1->fire();
        d.N10V1->Click();  // already there: nothing moves, nothing is written
        EXPECT_TRUE(host.sent.isEmpty());
        return 0;
    });
}

// The throttle: a write, then nothing for 100 ms; the last position chosen meanwhile is
// written when the interval ends, and starts the next one. A bar moved back to the position
// written meanwhile writes nothing more.
TEST_F(PluginCalibrateDialog, TheThrottleWritesTheLastPositionWhenItsIntervalEnds) {
    calibrate(child->Button2, [&](TCalibrateAnalog& d) {
        host.sent.clear();
        for (int i = 0; i < 3; ++i) d.TrackBar1->typeKey(platform::Key::Right, 0);
        EXPECT_EQ(host.sent, QStringList({"SW31,-7449*"}));
        EXPECT_TRUE(d.Timer1->Enabled());

        d.Timer1->fire();
        EXPECT_EQ(host.sent, QStringList({"SW31,-7449*", "SW31,-7447*"}));
        EXPECT_TRUE(d.Timer1->Enabled()) << "the trailing write starts the next interval";

        d.Timer1->fire();
        EXPECT_FALSE(d.Timer1->Enabled());
        EXPECT_EQ(host.sent.size(), 2);

        host.sent.clear();
        d.TrackBar1->typeKey(platform::Key::Prior, 0);
        d.TrackBar1->typeKey(platform::Key::Right, 0);
        d.TrackBar1->typeKey(platform::Key::Left, 0);  // back where it was written
        d.Timer1->fire();
        EXPECT_EQ(host.sent, QStringList({"SW31,-7347*"}));
        EXPECT_FALSE(d.Timer1->Enabled());
        d.TrackBar1->typeKey(platform::Key::Next, 0);
        EXPECT_EQ(host.sent, QStringList({"SW31,-7347*", "SW31,-7447*"}));
        return 0;
    });
}

// Entering the other bar writes what the throttle held back on the first before the output
// moves; ending the dialog writes what it holds back before the read-backs.
TEST_F(PluginCalibrateDialog, AHeldBackPositionIsWrittenBeforeTheOutputMovesAndBeforeTheEnd) {
    calibrate(child->Button1, [&](TCalibrateAnalog& d) {
        host.sent.clear();
        d.TrackBar1->typeKey(platform::Key::Right, 0);
        d.TrackBar1->typeKey(platform::Key::Right, 0);
        d.TrackBar2->SetFocus();
        EXPECT_EQ(host.sent, QStringList({"SW30,101*", "SW30,102*", "SW174,36*"}));
        host.sent.clear();
        d.TrackBar2->typeKey(platform::Key::Left, 0);
        EXPECT_EQ(host.sent, QStringList({}));
        return 0;
    });
    EXPECT_EQ(host.sent, QStringList{"SW32,3999*"} + kEnd);
}

// However the dialog ends, the last position is written, the calibration registers are read
// back, both sources are written back as the meter held them, and the clock timer runs again.
TEST_F(PluginCalibrateDialog, EveryWayOfEndingTheDialogPutsTheOutputsBack) {
    const struct {
        const char* way;
        std::function<int(TCalibrateAnalog&)> end;
    } ways[] = {
        {"close box",
         [](TCalibrateAnalog& d) {
             d.window()->close();
             return 0;
         }},
        {"Escape",
         [](TCalibrateAnalog& d) {
             d.TrackBar2->typeKey(platform::Key::Escape, 27);
             return 0;
         }},
        {"OK", [](TCalibrateAnalog&) { return int(platform::ModalResult::OK); }},
        {"Cancel", [](TCalibrateAnalog&) { return int(platform::ModalResult::Cancel); }},
        {"window hidden",
         [](TCalibrateAnalog& d) {
             d.window()->hide();
             return 0;
         }},
        {"an error inside",
         [](TCalibrateAnalog&) -> int { throw platform::Error(QStringLiteral("no more room")); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        child->Timer2->setEnabled(true);
        host.sent.clear();
        bool clockStopped = false;
        platform::Button* button = child->Button2;
        try {
            calibrate(button, [&](TCalibrateAnalog& d) {
                clockStopped = !child->Timer2->Enabled();
                d.TrackBar2->SetFocus();
                d.TrackBar2->typeKey(platform::Key::Right, 0);
                d.TrackBar2->typeKey(platform::Key::Right, 0);
                return w.end(d);
            });
        } catch (const platform::Error&) {
        }
        EXPECT_TRUE(clockStopped);
        EXPECT_TRUE(child->Timer2->Enabled());
        EXPECT_EQ(host.sent, QStringList({"SW175,35*", "SW175,37*", "SW33,30001*", "SW33,30002*"}) + kEnd);
        EXPECT_EQ(_CalibrateAnalog, nullptr);
    }
}

// A source whose image cell holds no source code is put back from its combo, as the page
// shows it.
TEST_F(PluginCalibrateDialog, ASourceWithoutACodeInTheImageIsPutBackFromItsCombo) {
    receive("207*?");
    child->ComboBox10->setItemIndex(2);  // "Result"
    child->Timer2->setEnabled(false);
    host.sent.clear();
    calibrate(child->Button1, [](TCalibrateAnalog&) { return 0; });
    EXPECT_EQ(host.sent, QStringList({"SW174,34*", "SR30*", "SR31*", "SR32*", "SR33*", "SW174,250*", "SR174*",
                                      "SW175,254*", "SR175*"}));
    EXPECT_FALSE(child->Timer2->Enabled()) << "a clock that was not running stays stopped";
}

// A button moved by a reply opens nothing and writes nothing.
TEST_F(PluginCalibrateDialog, AReplyOpensNoDialog) {
    child->dispatcher().setCase(9000, [](plugin::TChild& c, const QString&) { c.Button1->Click(); });
    child->dispatcher().run(9000, QStringLiteral("1"));
    EXPECT_TRUE(dialogs->modalForms.empty());
    EXPECT_TRUE(host.sent.isEmpty());
}

// Offline, the dialog's writes go into the register image; closing puts the sources back as
// the image held them when the dialog opened.
class PluginCalibrateDialogOffline : public plugintest::OfflineChildTest {};

TEST_F(PluginCalibrateDialogOffline, TheImageGetsItsSourcesBack) {
    platform::ScopedScriptedDialogs dialogs;
    loadFile(kImage);
    dialogs->onModal = [&](platform::Form& form) {
        auto& d = static_cast<TCalibrateAnalog&>(form);
        EXPECT_EQ(cell(207), "35");
        d.TrackBar2->SetFocus();
        d.TrackBar2->typeKey(platform::Key::Left, 0);
        EXPECT_EQ(cell(207), "37");
        EXPECT_EQ(cell(65), "29999");
        return 0;
    };
    child->Button2->Click();
    EXPECT_EQ(cell(206), "250");
    EXPECT_EQ(cell(207), "120");
    EXPECT_EQ(cell(65), "29999");
}

}  // namespace
