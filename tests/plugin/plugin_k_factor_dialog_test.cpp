// The K factor calculator of the base models' Totalisators page, scripted through the dialog
// service on a window whose form binds the K factor labels to KFactor: what the dialog works
// out, what OK writes to the meter and that Cancel writes nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "plugin/base_model/k_factor_dialog.h"
#include "plugin_fixture.h"

namespace {

using plugin::TDLGKFactor;

// CedarB's window with the K factor labels of the base models: Label40 (register 761) and
// Label45 (register 762) open the dialog.
class PluginKFactorDialog : public plugintest::ChildTest {
  protected:
    platform::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    QStringList errors;
    platform::ErrorReporter previousReporter;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The form's picture is found beside the description.
        ASSERT_TRUE(QFile::copy(plugintest::cedarBFolder() + "/lamp.png", dir.filePath("lamp.png")));
        const QString form = dir.filePath(QStringLiteral("TChild.yaml"));
        QFile file(form);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("base: %1/TChild.yaml\n"
                                  "change:\n"
                                  "  Label40: {OnDblClick: KFactor}\n"
                                  "  Label45: {OnDblClick: KFactor}\n")
                       .arg(plugintest::cedarBFolder())
                       .toUtf8());
        file.close();
        plugin::ModelProfile profile = plugintest::cedarBProfile();
        profile.formPath = form;
        profile.handlersAdded << QStringLiteral("KFactor");
        profile.pieces.kFactorDialog = true;
        open(profile);
        completeRead();
        child->Label40->setCaption(QStringLiteral("24"));
        child->Label45->setCaption(QStringLiteral("-7"));
        host.sent.clear();
        previousReporter = platform::setErrorReporter([this](const QString& m) { errors << m; });
    }

    void TearDown() override { platform::setErrorReporter(previousReporter); }

    // Double-clicks a K factor label; `inside` runs while the dialog is shown. The dialog
    // must open, and nothing may be reported as an error meanwhile.
    void runDialog(platform::Label* label, const std::function<void(TDLGKFactor&)>& inside) {
        int opened = 0;
        dialogs->onModal = [&](platform::Form& form) {
            ++opened;
            inside(static_cast<TDLGKFactor&>(form));
            return 0;
        };
        platform::guarded([&] { label->DblClick(); });
        EXPECT_EQ(opened, 1) << "the K factor dialog did not open";
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    }

    // Types a value into one of the dialog's value labels as a user would: a double click
    // opens the editor over it, the text is typed and Enter moves on.
    static void enter(TDLGKFactor& d, platform::Label* label, const QString& text) {
        label->DblClick();
        ASSERT_TRUE(d.Edit1->Visible());
        d.Edit1->typeText(text);
        d.Edit1->typeKey(platform::Key::Return, '\r');
    }
};

TEST_F(PluginKFactorDialog, OpensSeededWithTheLabelsValue) {
    runDialog(child->Label45, [&](TDLGKFactor& d) {
        EXPECT_EQ(_DLGKFactor, &d);
        EXPECT_EQ(d.Caption(), "Calculate K Factor");
        EXPECT_EQ(d.Label6->Caption(), "-7");
        EXPECT_EQ(d.ComboBox1->Text(), "Minutes");
        EXPECT_EQ(d.ComboBox1->Items(), (QStringList{"Seconds", "Minutes", "Hours", "Days"}));
        EXPECT_EQ(d.Label7->Caption(), QString(20, QLatin1Char(' ')));
        EXPECT_FALSE(d.Button2->Enabled());
        EXPECT_TRUE(d.Button1->Enabled());
        EXPECT_FALSE(d.Edit1->Visible());
    });
    EXPECT_EQ(_DLGKFactor, nullptr);
    EXPECT_EQ(dialogs->modalForms, (std::vector<QString>{"TDLGKFactor"}));
}

// K = input counts * time * unit seconds / total counts, truncated toward zero; OK puts it on
// the label and writes it, with a read of the register after it.
TEST_F(PluginKFactorDialog, CalculatedKIsWrittenOnOk) {
    const struct {
        const char* input;
        const char* total;
        const char* time;
        int unit;  // item of ComboBox1
        const char* k;
    } cases[] = {
        {"1000", "5000", "2", 1, "24"},            // 1000 * 2 * 60 / 5000
        {"1000", "5000", "1", 3, "17280"},         // 1000 * 1 * 86400 / 5000
        {"-300", "7", "1", 0, "-42"},              // toward zero
        {"3", "2", "1", 2, "5400"},                // hours
        {"50000", "1000", "50000", 0, "2500000"},  // a product beyond 32 bits
    };
    for (const auto& c : cases) {
        host.sent.clear();
        runDialog(child->Label40, [&](TDLGKFactor& d) {
            enter(d, d.Label7, c.input);
            enter(d, d.Label9, c.total);
            EXPECT_FALSE(d.Button2->Enabled());
            EXPECT_FALSE(d.Button1->Enabled());  // editing a test value waits for Calculate
            enter(d, d.Label8, c.time);
            EXPECT_TRUE(d.Button2->Enabled());
            d.ComboBox1->userSelect(c.unit);
            d.Button2->Click();
            EXPECT_EQ(d.Label6->Caption(), c.k);
            EXPECT_TRUE(d.Button1->Enabled());
            d.Button1->Click();
        });
        EXPECT_EQ(child->Label40->Caption(), c.k) << c.input;
        EXPECT_EQ(host.sent, (QStringList{QStringLiteral("SW761,%1*").arg(c.k), "SR761*"})) << c.input;
    }
}

TEST_F(PluginKFactorDialog, CancelWritesNothingAndKeepsTheLabel) {
    runDialog(child->Label40, [&](TDLGKFactor& d) {
        enter(d, d.Label7, "1000");
        enter(d, d.Label9, "5000");
        enter(d, d.Label8, "2");
        d.Button2->Click();
        EXPECT_EQ(d.Label6->Caption(), "24");
        enter(d, d.Label6, "99");
        d.Button3->Click();
    });
    EXPECT_TRUE(host.sent.isEmpty()) << host.sent.join(' ').toStdString();
    EXPECT_EQ(child->Label40->Caption(), "24");
    // Closing the window without a button is a Cancel too.
    runDialog(child->Label45, [&](TDLGKFactor& d) { enter(d, d.Label6, "5"); });
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_EQ(child->Label45->Caption(), "-7");
}

// A result beyond -10000000..10000000 is shown as "Value to large"; a typed K beyond them is
// replaced by the bound at the first OK and accepted at the second.
TEST_F(PluginKFactorDialog, OutOfRangeValuesAreKeptWithinTheBounds) {
    runDialog(child->Label40, [&](TDLGKFactor& d) {
        enter(d, d.Label7, "1000");
        enter(d, d.Label9, "1");
        enter(d, d.Label8, "12000");
        d.ComboBox1->userSelect(0);
        d.Button2->Click();
        EXPECT_EQ(d.Label6->Caption(), "Value to large");
        EXPECT_FALSE(d.Button1->Enabled());
        enter(d, d.Label6, "12000000");
        EXPECT_TRUE(d.Button1->Enabled());
        d.Button1->Click();
        EXPECT_EQ(d.Label6->Caption(), "10000000");
        EXPECT_EQ(d.getModalResult(), 0);  // still open
        d.Button1->Click();
        EXPECT_EQ(d.getModalResult(), int(platform::ModalResult::OK));
    });
    EXPECT_EQ(host.sent, (QStringList{"SW761,10000000*", "SR761*"}));
    EXPECT_EQ(child->Label40->Caption(), "10000000");
}

// The product of the test values is worked out exactly: one that a 32-bit or 64-bit product
// would wrap is reported as too large, or divided down into range, never shown wrapped.
TEST_F(PluginKFactorDialog, AProductBeyondAnyIntegerWidthIsNeverShownWrapped) {
    const struct {
        const char* input;
        const char* total;
        const char* time;
        int unit;
        const char* k;
    } cases[] = {
        {"65536", "1", "65536", 0, "Value to large"},        // 2^32 wraps to 0 in 32 bits
        {"99999999", "1", "99999999", 3, "Value to large"},  // beyond 64 bits
        {"99999999", "99999999", "100", 0, "100"},           // beyond 32 bits, divided back
        {"-99999999", "-99999999", "99999999", 3, "Value to large"},
    };
    for (const auto& c : cases) {
        runDialog(child->Label40, [&](TDLGKFactor& d) {
            enter(d, d.Label7, c.input);
            enter(d, d.Label9, c.total);
            enter(d, d.Label8, c.time);
            d.ComboBox1->userSelect(c.unit);
            d.Button2->Click();
            EXPECT_EQ(d.Label6->Caption(), c.k) << c.input << " " << c.time;
            d.Button3->Click();
        });
    }
    EXPECT_TRUE(host.sent.isEmpty());
}

// The dialog keeps the label it was opened for: replies dispatched while it is open, and a
// window whose working label points elsewhere, do not move the write.
TEST_F(PluginKFactorDialog, RepliesWhileTheDialogIsOpenCannotRedirectTheWrite) {
    runDialog(child->Label40, [&](TDLGKFactor& d) {
        child->EditedLabel = child->Label45;
        for (const char* line : {"217*0", "206*250", "211*180"}) receive(line);
        enter(d, d.Label6, "33");
        d.Button1->Click();
    });
    EXPECT_EQ(host.sent, (QStringList{"SW761,33*", "SR761*"}));
    EXPECT_EQ(child->Label40->Caption(), "33");
    EXPECT_EQ(child->Label45->Caption(), "-7");
}

// OK still enabled from an earlier calculation while the K factor reads "Value to large": the
// user is told, the dialog stays open and nothing is written.
TEST_F(PluginKFactorDialog, OkWithNoNumberToAcceptStaysOpen) {
    runDialog(child->Label40, [&](TDLGKFactor& d) {
        enter(d, d.Label7, "100000");
        enter(d, d.Label9, "1");
        enter(d, d.Label8, "1");
        d.ComboBox1->userSelect(0);
        d.Button2->Click();
        EXPECT_EQ(d.Label6->Caption(), "100000");
        d.ComboBox1->userSelect(3);
        d.Button2->Click();
        EXPECT_EQ(d.Label6->Caption(), "Value to large");
        EXPECT_TRUE(d.Button1->Enabled());
        d.Button1->Click();
        EXPECT_EQ(d.getModalResult(), 0);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text,
                  "The K Factor must be a whole number from -10000000 to 10000000.");
        d.Button3->Click();
    });
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_F(PluginKFactorDialog, CalculateWaitsForEveryTestValueAndANonZeroTotal) {
    runDialog(child->Label40, [&](TDLGKFactor& d) {
        enter(d, d.Label7, "1000");
        enter(d, d.Label8, "2");
        EXPECT_FALSE(d.Button2->Enabled());  // the total still holds its blanks
        d.Button2->Click();
        EXPECT_EQ(d.Label6->Caption(), "24");
        enter(d, d.Label9, "0");
        EXPECT_FALSE(d.Button2->Enabled());
        enter(d, d.Label9, "-");
        EXPECT_FALSE(d.Button2->Enabled());
        enter(d, d.Label9, "4");
        EXPECT_TRUE(d.Button2->Enabled());
        // An emptied editor leaves the label as it was.
        d.Label9->DblClick();
        d.Edit1->setText(QString());
        d.Edit1->typeKey(platform::Key::Return, '\r');
        EXPECT_EQ(d.Label9->Caption(), "4");
        EXPECT_TRUE(d.Label9->Visible());
        EXPECT_FALSE(d.Edit1->Visible());
        d.Button3->Click();
    });
}

// The editor's key filter: digits, a leading "-" and Backspace.
TEST_F(PluginKFactorDialog, EditorTakesDigitsAndALeadingMinus) {
    runDialog(child->Label40, [&](TDLGKFactor& d) {
        d.Label7->DblClick();
        const struct {
            const char* text;
            int caret;
            char key;
            bool passes;
        } cases[] = {
            {"5", 1, '-', false},  {"", 0, '-', true},    {"5", 0, '-', true},   {"-5", 0, '-', false},
            {"-5", 0, '7', false}, {"-5", 1, '7', true},  {"-5", 2, '0', true},  {"12", 0, '3', true},
            {"12", 2, '.', false}, {"12", 2, 'a', false}, {"12", 2, ' ', false}, {"12", 2, '\b', true},
        };
        for (const auto& c : cases) {
            d.Edit1->setText(c.text);
            d.Edit1->setSelStart(c.caret);
            char key = c.key;
            d.ValidateKeys(d.Edit1, key);
            EXPECT_EQ(key != 0, c.passes) << c.text << " " << c.caret << " " << c.key;
        }
        d.Button3->Click();
    });
}

// A K factor label that shows no whole number (before the meter's value arrived) opens no
// dialog: the conversion error is reported.
TEST_F(PluginKFactorDialog, ALabelWithoutANumberOpensNoDialog) {
    child->Label40->setCaption(QStringLiteral("-----"));
    dialogs->onModal = [&](platform::Form&) {
        ADD_FAILURE() << "no dialog expected";
        return 0;
    };
    platform::guarded([&] { child->Label40->DblClick(); });
    EXPECT_TRUE(dialogs->modalForms.empty());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(host.sent.isEmpty());
}

// Without KFactor in its handler set the window publishes none: a form naming it fails to
// load.
TEST_F(PluginKFactorDialog, OnlyDeliverablesAddingKFactorPublishIt) {
    plugin::ModelProfile profile = plugintest::cedarBProfile();
    profile.formPath = dir.filePath(QStringLiteral("TChild.yaml"));
    EXPECT_THROW({ plugin::TChild window(profile, &host); }, platform::Error);
}

}  // namespace
