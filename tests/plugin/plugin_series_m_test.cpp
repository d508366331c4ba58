// The series M variants (MapleA-C): each module's own profile and form on the series-variant
// code line with the bargraph, fed replies as the meter would send them.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "plugin/core/child.h"
#include "plugin_fixture.h"

namespace {

// Fixture for the series M deliverables. It reuses ChildTest's open, receive, completeRead and
// host recording, and each test opens one window per variant itself.
class PluginSeriesM : public plugintest::ChildTest {
  protected:
    // The empty override replaces ChildTest's SetUp, and it does not call the base. So nothing
    // from the base setup runs before a test picks its deliverable.
    void SetUp() override {}

    // The deliverable's window with the replies of the initial read given, then live.
    void openAs(const QString& name, const QStringList& lines = {}) {
        open(plugintest::deliverableProfile(name));
        // Lines given here arrive before completeRead, so they are taken as replies of the initial
        // read rather than live replies.
        for (const QString& l : lines) receive(l);
        completeRead();
        // Clearing the record drops the initial read's commands. Later checks then see only what
        // the test itself caused.
        host.sent.clear();
    }

    template <class T>
    T* form(const char* name) {
        // A missing name or a component of another type yields nullptr. It also records a
        // non-fatal failure tagged with the name, so a caller that dereferences the result must
        // ASSERT_NE first.
        auto* c = dynamic_cast<T*>(child->FindComponent(QLatin1String(name)));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Only commands starting with "SW" are kept. Read-backs such as "SR..." that follow a write do
    // not change a comparison.
    QStringList writes() const {
        QStringList out;
        for (const QString& c : host.sent)
            if (c.startsWith(QLatin1String("SW"))) out << c;
        return out;
    }
};

// Every test below that loops over all of series M runs once for each of these three deliverables.
const char* const kSeriesM[] = {"MapleA", "MapleB", "MapleC"};

TEST_F(PluginSeriesM, EachVariantCarriesItsModelItemsAndHandlerSet) {
    // MapleA publishes ResetValueExit in place of AutoZeroManual, which the loop checks as the
    // negation of resetValueExit. MapleB and MapleC instead publish ResetConstantChange.
    const struct {
        const char* name;
        bool resetValueExit;
        bool resetConstant;
    } rows[] = {{"MapleA", true, false}, {"MapleB", false, true}, {"MapleC", false, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const plugin::ModelProfile p = plugintest::deliverableProfile(QString::fromLatin1(r.name));
        EXPECT_EQ(p.codeLine, plugin::CodeLineKind::SeriesVariant);
        EXPECT_EQ(p.printStringEditorWidth, 240);
        EXPECT_EQ(p.printStringEditorHeight, 160);
        EXPECT_TRUE(p.pollIntervalReset);
        EXPECT_EQ(p.serialAddressLabel, "Label724");
        EXPECT_EQ(p.brightnessCaption, "Brightness");
        EXPECT_EQ(p.brightnessMax, 3);
        EXPECT_EQ(p.initialReadCommands().last(), "SR831");
        for (const char* h :
             {"BargraphDisplay", "BargraphScaling", "ChangeSegmentColor", "ConstrainCentreZero"})
            EXPECT_TRUE(p.publishes(QLatin1String(h), false)) << h;
        EXPECT_FALSE(p.publishes(QStringLiteral("ResetConstChange")));
        EXPECT_EQ(p.publishes(QStringLiteral("ResetValueExit")), r.resetValueExit);
        EXPECT_EQ(p.publishes(QStringLiteral("AutoZeroManual")), !r.resetValueExit);
        EXPECT_EQ(p.publishes(QStringLiteral("ResetConstantChange"), false), r.resetConstant);
        // The window is reopened for each row, so TrackBar1's maximum and the serial address label
        // come from that row's profile.
        open(p);
        EXPECT_EQ(child->TrackBar1->Max(), 3);
        // The label found by name on the form must be the very object the window holds as
        // SerialAddressLabel.
        EXPECT_EQ(form<platform::Label>("Label724"), child->SerialAddressLabel);
    }
}

TEST_F(PluginSeriesM, TheIntakeShowsSourcesTrailingCharactersAndFiveDigitsBeforeTheReadCompletes) {
    for (const char* name : kSeriesM) {
        SCOPED_TRACE(name);
        open(plugintest::deliverableProfile(QString::fromLatin1(name)));
        // All six replies come before completeRead. With the model "M51-SIM" the window settles on
        // 5 digits, the range 99999 to -19999 and 50 bars. Its caption becomes model, two spaces,
        // version.
        receive("182*1:2");
        receive("185*M51-SIM");
        receive("186*1.00");
        receive("203*251");
        receive("238*67");
        receive("239*0");
        EXPECT_EQ(child->DisplayDigits, 5);
        EXPECT_EQ(child->DisplayMax, 99999);
        EXPECT_EQ(child->DisplayMin, -19999);
        EXPECT_EQ(child->BarCount, 50);
        EXPECT_EQ(child->Caption(), "M51-SIM  1.00");
        EXPECT_EQ(form<platform::Label>("Label724")->Caption(), "12");
        EXPECT_EQ(child->ComboBox92->Text(), "Channel 3");
        EXPECT_EQ(child->Edit3->Text(), "C");
        EXPECT_EQ(child->Label679->Caption(), "C");
        EXPECT_EQ(child->Label667->Caption(), "OFF");
        // A model without "51" has 100 bars and still 5 digits.
        receive("185*M6-SIM");
        receive("186*1.00");
        // After the second model and version pair, the bar count follows the new model text (100)
        // while the digit count stays at 5.
        EXPECT_EQ(child->BarCount, 100);
        EXPECT_EQ(child->DisplayDigits, 5);
    }
}

TEST_F(PluginSeriesM, ABarValueBelowZeroIsDrawnBelowZero) {
    for (const char* name : kSeriesM) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name), {"203*255", "131*-200", "132*200"});
        // The box is checked before any bar value arrives, and every value below is read with it
        // on.
        child->CheckBox7->setChecked(true);
        receive("34*120");
        EXPECT_EQ(child->Bar.ProgressBar1->Position(), 120);
        receive("34*-12.5");
        // "-12.5" gives position -125, and "120" gave 120. So the position is the reply's digits
        // with the decimal point dropped, sign kept.
        EXPECT_EQ(child->Bar.ProgressBar1->Position(), -125);
        receive("34*----");  // no digits: the bar stays
        EXPECT_EQ(child->Bar.ProgressBar1->Position(), -125);
        EXPECT_TRUE(writes().isEmpty()) << writes().join(' ').toStdString();
    }
}

TEST_F(PluginSeriesM, TheTotalisersPeriodCombosWriteTheirOwnRegisters) {
    // The series M list is compared exactly, including "1 Seconds" and the double space in "10
    // Seconds". It differs from the series H/L list.
    const QStringList items = {"1 Seconds", "10  Seconds", "1 Minute", "10 Minutes",
                               "1 Hour",    "10 Hours",    "1 Day",    "1 Week"};
    for (const char* name : kSeriesM) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name), {"835*0", "836*0"});
        const struct {
            const char* combo;
            const char* box;
            const char* reg;
        } rows[] = {{"ComboBox96", "CheckBox220", "803"}, {"ComboBox97", "CheckBox221", "804"}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.combo);
            auto* combo = form<platform::ComboBox>(r.combo);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->Items(), items);
            EXPECT_TRUE(combo->Visible());
            host.sent.clear();
            // Item 2 is "1 Minute". Every write it causes must name only this row's register.
            combo->userSelect(2);
            ASSERT_FALSE(writes().isEmpty());
            for (const QString& w : writes())
                EXPECT_TRUE(w.startsWith(QStringLiteral("SW%1,").arg(r.reg))) << w.toStdString();
            auto* box = form<platform::CheckBox>(r.box);
            ASSERT_NE(box, nullptr);
            host.sent.clear();
            // Clicking the row's check box must likewise write only to the same register as its
            // combo.
            box->Click();
            ASSERT_FALSE(writes().isEmpty());
            for (const QString& w : writes())
                EXPECT_TRUE(w.startsWith(QStringLiteral("SW%1,").arg(r.reg))) << w.toStdString();
        }
        // The bargraph keeps its own scale combo and boundary label.
        EXPECT_EQ(child->Bar.ComboBox95, form<platform::ComboBox>("ComboBox95"));
        // The bargraph's first boundary label must be the same object as the form's Label512.
        EXPECT_EQ(child->Bar.Boundaries[0], form<platform::Label>("Label512"));
    }
}

TEST_F(PluginSeriesM, MapleBLeavingAResetValueComboWritesNothingButChangingItWritesTheResetType) {
    for (const char* name : {"MapleB", "MapleC"}) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name), {"213*1", "809*141"});
        platform::ComboBox* combo = child->ComboBox82;
        ASSERT_EQ(combo->Items(),
                  QStringList({"Constant", "Input - SP + Const.", "Dest. + Const.", "Register: "}));
        // The combo must be on the shown page and active, so that SelectNext leaves it the way a
        // user tabbing away would. Leaving it unchanged must send nothing at all.
        showPageOf(combo);
        ASSERT_TRUE(child->setActiveControl(combo));
        host.sent.clear();
        child->SelectNext();
        EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();

        host.sent.clear();
        combo->userSelect(2);  // "Dest. + Const.": reset type 2 in setpoint 3's reset word
        // Only this single write is expected, exactly as given; its value is not derived here.
        EXPECT_EQ(writes(), QStringList({"SW777,149*"}));
    }
}

TEST_F(PluginSeriesM, AResetConstantChoiceReachesTheMeter) {
    for (const char* name : {"MapleB", "MapleC"}) {
        SCOPED_TRACE(name);
        openAs(QString::fromLatin1(name), {"213*1", "809*157"});
        // Setpoint 3's "Reset Constant" combo carries register 117.
        auto* combo = form<platform::ComboBox>("ComboBox100");
        ASSERT_NE(combo, nullptr);
        // The combo's tag holds the register it writes, and the first write must go to that
        // register.
        EXPECT_EQ(combo->Tag(), 117);
        host.sent.clear();
        combo->userSelect(8);  // "Peak"
        ASSERT_FALSE(writes().isEmpty());
        EXPECT_TRUE(writes().first().startsWith(QLatin1String("SW117,"))) << writes().join(' ').toStdString();
    }
}

}  // namespace
