// Value editing in the older family: the numeric editor laid over a value label writes the
// register the label shows only when its text is a number, clamped to the register's range,
// with the decimals of the value shown; the key filters; the text editor of the name labels;
// and the K factor calculator in its rate form.
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "plugin/older_family/k_factor_rate.h"
#include "tests/older_family/older_family_editfiles_fixture.h"

namespace {

using editfilestest::FamilyWindow;
using older_family::Model;

// Each test starts from a loaded model. The fixture reuses Label60 for any register by retagging
// it and changing its caption.
class OlderFamilyEditing : public ::testing::TestWithParam<Model> {
  protected:
    void SetUp() override {
        w = std::make_unique<FamilyWindow>(GetParam());
        w->loadModel();
        label = w->child->Label60;
    }

    // Parents are walked upward until a tab sheet of PageControl1 is found, and that sheet becomes
    // the active page. The label is then on the page shown when the editor opens over it.
    void showPageOf(platform::Control* c) {
        for (platform::Container* p = c->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p);
                sheet && sheet->pageControl() == w->child->PageControl1)
                w->child->PageControl1->setActivePage(sheet);
    }

    // The tag picks the register and the caption is the value shown. Edit7 is the numeric editor,
    // and open fails the test if it did not appear.
    void open(int reg, const QString& caption) {
        label->setTag(reg);
        label->setCaption(caption);
        showPageOf(label);
        w->child->OnDblClickNumericEdit(label);
        ASSERT_TRUE(w->child->Edit7->Visible());
    }

    // The editor's text as a paste leaves it, then the focus moves on; what was sent.
    QStringList commit(int reg, const QString& caption, const QString& text) {
        // The queue is cleared first, so the returned list holds only this edit's commands.
        w->host.sent.clear();
        open(reg, caption);
        w->child->Edit7->setText(text);
        // The edit is committed when focus leaves. The editor then hides and the label shows
        // again.
        w->child->SelectNext();
        EXPECT_FALSE(w->child->Edit7->Visible());
        EXPECT_TRUE(label->Visible());
        return w->host.sent;
    }

    std::unique_ptr<FamilyWindow> w;
    platform::Label* label = nullptr;
};

// Values are truncated, not rounded: 12.7 gives 12 and -12.345 gives -12.34. The sign is dropped
// for bytes and words (-5 gives 5) but not for long and int registers. "1..2" and letters write
// nothing. A week date keeps four digits, so 353 gives "0352".
TEST_P(OlderFamilyEditing, EachLimitHandlerWritesOnlyANumberWithinItsRegistersRange) {
    const struct {
        int reg;
        const char* caption;
        const char* text;
        const char* written;  // null: nothing is written
    } cases[] = {
        // ConstrainByte: logged registers, capture bands, rates
        {723, "5", "300", "SW723,255"},
        {723, "5", "", "SW723,0"},
        {723, "5", "12.7", "SW723,12"},
        {723, "5", "1..2", nullptr},
        {723, "5", "abc", nullptr},
        {734, "5", "-300", "SW734,255"},
        // ConstrainWord: serial numbers, windows, cut-offs
        {715, "10", "70000", "SW715,65535"},
        {744, "10", "-5", "SW744,5"},
        {766, "10", "1..2", nullptr},
        // ConstrainLong: setpoint values and offsets
        {27, "1.00", "-12.345", "SW27,-12.34"},
        {27, "1.00", "99999999", "SW27,10000000"},
        {6, "1", "12.5", "SW6,12"},
        {104, "1.0", "x", nullptr},
        // ConstrainFloat: scale factors
        {24, "1.000", "2", "SW24,2.000"},
        {102, "1.000", "-99999999", "SW102,-10000000"},
        {24, "1.000", "1..2", nullptr},
        // ConstrainInt: analog output zero and full scale
        {34, "0", "40000", "SW34,32767"},
        {35, "0", "-40000", "SW35,-32768"},
        {36, "0", "1..2", nullptr},
        // PID terms, one decimal
        {77, "1.0", "1000", "SW77,999.9"},
        {71, "1.0", "12000", "SW71,9999.9"},
        {71, "1.0", "-1", "SW71,0.0"},
        {754, "1.0", "-3", "SW754,0.1"},
        {756, "1.0", "2000", "SW756,1000.0"},
        // ConstrainWeek: table dates
        {711, "0712", "353", "SW711,0352"},
        {712, "0712", "1299", "SW712,1252"},
        {713, "0712", "1.2", nullptr},
    };
    for (const auto& c : cases) {
        const QStringList sent = commit(c.reg, QString::fromUtf8(c.caption), QString::fromUtf8(c.text));
        if (!c.written) {
            EXPECT_TRUE(sent.isEmpty()) << c.reg << " " << c.text << ": " << sent.join(' ').toStdString();
            continue;
        }
        // A commit writes the clamped value, then reads the register back.
        EXPECT_EQ(sent, QStringList({QString::fromUtf8(c.written) + "*", QStringLiteral("SR%1*").arg(c.reg)}))
            << c.reg << " " << c.text;
    }
}

TEST_P(OlderFamilyEditing, TheRegisterTableSetsTheEditorsLength) {
    // Byte registers give 3, words 5 and PID terms 4. Longs and floats give 8 and ints 6.
    // Registers 754 and 757 stand apart with 5 and 6.
    w->child->DisplayDigits = 5;
    const struct {
        int reg;
        int length;
    } cases[] = {{6, 8},   {27, 8},  {105, 8}, {24, 8},  {103, 8}, {34, 6},  {66, 6},
                 {71, 4},  {82, 4},  {711, 4}, {715, 5}, {744, 5}, {764, 5}, {770, 5},
                 {723, 3}, {737, 3}, {753, 3}, {754, 5}, {757, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        commit(c.reg, "1", "1");
        EXPECT_EQ(w->child->Edit7->MaxLength(), c.length) << c.reg;
    }
}

// A register the table does not serve opens no editor: whatever editor was used before it,
// nothing typed there is written with that editor's limits.
TEST_P(OlderFamilyEditing, ARegisterTheTableDoesNotServeOpensNoEditor) {
    auto* unserved = static_cast<platform::Label*>(w->child->FindComponent(QStringLiteral("Label201")));
    ASSERT_NE(unserved, nullptr);
    // before = 0 opens no editor first. The other values prime the editor with a byte, a long and
    // an int register. Registers 500 and 2050 must leave the editor hidden, focus elsewhere and
    // the queue empty.
    for (int before : {0, 723, 6, 34}) {
        for (int reg : {500, 2050}) {
            SCOPED_TRACE(QStringLiteral("%1 after %2").arg(reg).arg(before).toStdString());
            if (before) commit(before, "1", "1");
            w->host.sent.clear();
            unserved->setTag(reg);
            unserved->setCaption(QStringLiteral("1"));
            showPageOf(unserved);
            w->child->OnDblClickNumericEdit(unserved);
            EXPECT_FALSE(w->child->Edit7->Visible());
            EXPECT_TRUE(unserved->Visible());
            EXPECT_NE(w->child->ActiveControl(), w->child->Edit7);
            EXPECT_EQ(w->host.sent, QStringList());
        }
    }
}

// The setpoint reset constants (115-120, shown as the meter sends them) and the channel
// prescalers (97, 98) open their editor with their own register's limits, whichever editor
// was opened before.
TEST_P(OlderFamilyEditing, ResetConstantsAndPrescalersOpenTheirEditorWithTheirOwnLimits) {
    w->child->DisplayDigits = 5;
    const struct {
        const char* label;
        int reg;
        const char* text;
        const char* written;
        int length;
    } cases[] = {
        {"Label200", 115, "-12", "SW115,-12", 8},
        {"Label203", 118, "12.5", "SW118,12", 8},
        {"Label205", 120, "99999999", "SW120,10000000", 8},
        {"Label47", 97, "70000", "SW97,65535", 5},
        {"Label264", 98, "250", "SW98,250", 5},
    };
    for (int before : {0, 723, 34, 6}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 after %2").arg(c.label).arg(before).toStdString());
            if (before) commit(before, "1", "1");
            w->host.sent.clear();
            auto* shown = static_cast<platform::Label*>(w->child->FindComponent(QLatin1String(c.label)));
            ASSERT_NE(shown, nullptr);
            ASSERT_EQ(shown->Tag(), c.reg);
            shown->setCaption(QStringLiteral("1"));
            // The label is shown explicitly, in case the form keeps it hidden before this
            // double-click.
            shown->Show();
            showPageOf(shown);
            w->child->OnDblClickNumericEdit(shown);
            ASSERT_TRUE(w->child->Edit7->Visible());
            EXPECT_EQ(w->child->Edit7->MaxLength(), c.length);
            // A tag of 0 means no trailing character is kept behind the number.
            EXPECT_EQ(w->child->Edit7->Tag(), 0) << "no trailing character";
            w->child->Edit7->setText(QString::fromUtf8(c.text));
            w->child->SelectNext();
            EXPECT_EQ(w->host.sent,
                      QStringList({QString::fromUtf8(c.written) + "*", QStringLiteral("SR%1*").arg(c.reg)}));
            EXPECT_TRUE(shown->Visible());
        }
    }
}

// The edited number takes the decimals of the value the label showed when the editor opened:
// a reply shown in the label meanwhile (another value of the register) does not change the
// edit.
TEST_P(OlderFamilyEditing, AReplyShownUnderTheOpenEditorLeavesItsDecimals) {
    // Reply 148 lands in the label of register 116, the same +32 offset the image cells use. The
    // write at the end goes to register 116.
    w->receive(QStringLiteral("148*12.34"));  // setpoint 2's reset constant
    platform::Label* constant = w->child->Label201;
    ASSERT_EQ(constant->Caption(), "12.34");
    showPageOf(constant);
    w->child->OnDblClickNumericEdit(constant);
    ASSERT_TRUE(w->child->Edit7->Visible());
    w->receive(QStringLiteral("148*1234"));
    ASSERT_EQ(constant->Caption(), "1234");
    w->host.sent.clear();
    w->child->Edit7->setText(QStringLiteral("5.5"));
    w->child->SelectNext();
    // The caption was "12.34" when the editor opened, so "5.5" is written with two decimals. The
    // later caption "1234" does not change that.
    EXPECT_EQ(w->host.sent, QStringList({"SW116,5.50*", "SR116*"}));
}

// A trailing-character register holding a negative number holds its low 8 bits: "-189" is
// "C" (67), shown in the edit and carried by the editor of the values of its source.
TEST_P(OlderFamilyEditing, ANegativeTrailingCharacterCodeShowsItsLow8Bits) {
    // -189 + 256 = 67, the code of "C". Reply 238 is register 206, shown in Edit3. Reply 258 is
    // register 226, shown in Edit6.
    w->receive(QStringLiteral("238*-189"));
    EXPECT_EQ(w->child->Edit3->Text(), "C");
    w->receive(QStringLiteral("258*-189"));
    EXPECT_EQ(w->child->Edit6->Text(), "C");
    platform::Label* offset = w->child->Label156;  // the result's offset
    offset->setCaption(QStringLiteral("5C"));
    showPageOf(offset);
    w->child->OnDblClickNumericEdit(offset);
    ASSERT_TRUE(w->child->Edit7->Visible());
    // The editor's tag holds the trailing character it will keep.
    EXPECT_EQ(w->child->Edit7->Tag(), 'C');
}

TEST_P(OlderFamilyEditing, Register65IsAProportionalTermWhileSetpoint1RunsPid) {
    // While Setpoint1PID is set, register 65 is a one-decimal PID term capped at 999.9 with length
    // 4. Otherwise it caps at 65535 with length 6.
    w->child->Setpoint1PID = true;
    EXPECT_EQ(commit(65, "1.0", "1000"), QStringList({"SW65,999.9*", "SR65*"}));
    EXPECT_EQ(w->child->Edit7->MaxLength(), 4);
    w->child->Setpoint1PID = false;
    EXPECT_EQ(commit(65, "1", "70000"), QStringList({"SW65,65535*", "SR65*"}));
    EXPECT_EQ(w->child->Edit7->MaxLength(), 6);
}

TEST_P(OlderFamilyEditing, DecimalsFollowTheValueShownAndItsTrailingCharacterIsNoDecimal) {
    // Cell 258 is register 226, and 67 is "C". Decimals copy the caption: "3.50" gives two and "7"
    // gives none. Register 27 appends "C"; register 28 appends nothing.
    w->child->setImageCell(226 + 32, QStringLiteral("67"));  // the result's trailing "C"
    const struct {
        int reg;
        const char* caption;
        const char* text;
        const char* written;
    } cases[] = {
        {28, "3.50", "12", "SW28,12.00"},  // no trailing character on channel 1
        {28, "7", "12.5", "SW28,12"},
        {27, "3.50C", "12", "SW27,12.00C"},  // the result's value ends in "C"
        {27, "3.50C", "12.5C", "SW27,12.50C"},
        {27, "7C", "12.5", "SW27,12C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commit(c.reg, c.caption, c.text),
                  QStringList({QString(c.written) + "*", QStringLiteral("SR%1*").arg(c.reg)}))
            << c.caption << " " << c.text;
}

TEST_P(OlderFamilyEditing, TheTrailingCharacterOfASetpointsSourceCannotBeTypedOver) {
    // Setpoint 1's source: channel 1 (Alder, position 3) or, in Birch, two positions on.
    const int position = GetParam() == Model::Birch ? 5 : 3;
    // The combo is given 23 items, so the position exists in its list. Cell 239 is register 207,
    // and 86 is "V".
    QStringList items;
    for (int i = 0; i < 23; ++i) items << QStringLiteral("item %1").arg(i);
    w->child->ComboBox31->setItems(items);
    w->child->ComboBox31->setItemIndex(position);
    w->child->setImageCell(207 + 32, QStringLiteral("86"));  // channel 1's trailing "V"
    open(6, "12.5V");
    platform::Edit* edit = w->child->Edit7;
    EXPECT_EQ(edit->Tag(), 'V');
    EXPECT_EQ(edit->SelStart(), 0);
    // "12.5" is selected so that typing replaces the number only.
    EXPECT_EQ(edit->SelLength(), 4);  // the number, not the "V"
    char key = '5';
    edit->setSelStart(5);
    edit->setSelLength(0);
    // Caret 5 lies past the "V". A digit or a backspace there is refused, which would otherwise
    // put text after or remove the "V".
    w->child->ValidateFloat(edit, key);
    EXPECT_EQ(key, 0);
    key = '\b';
    w->child->ValidateFloat(edit, key);
    EXPECT_EQ(key, 0);
    key = '5';
    edit->setSelStart(4);
    // Caret 4 is just before the "V", so a digit there is admitted.
    w->child->ValidateFloat(edit, key);
    EXPECT_EQ(key, '5');
    unsigned short del = platform::Key::Delete;
    // Delete at caret 4 would remove the "V", so the key is cleared.
    edit->OnKeyDown(edit, del, 0);
    EXPECT_EQ(del, 0);
}

// The three filters share one signature. Calling through a member pointer lets one table drive
// them all. A filter refuses a key by setting it to 0.
TEST_P(OlderFamilyEditing, KeyFiltersAdmitTheKeysOfTheirNumbers) {
    using Filter = void (older_family::FamilyChild::*)(platform::Component*, char&);
    const Filter pos = &older_family::FamilyChild::ValidatePos;
    const Filter neg = &older_family::FamilyChild::ValidateNeg;
    const Filter flt = &older_family::FamilyChild::ValidateFloat;
    const struct {
        Filter filter;
        const char* text;
        int caret;
        char key;
        bool admitted;
    } cases[] = {
        {flt, "", 0, '.', false},  {flt, "12", 2, '.', true},  {flt, "1.2", 3, '.', false},
        {flt, "1e", 2, '-', true}, {flt, "12", 1, '-', false}, {flt, "", 0, '-', true},
        {flt, "1", 1, 'e', false}, {flt, "1", 1, '7', true},   {flt, "1", 1, '\b', true},
        {neg, "", 0, '-', true},   {neg, "5", 1, '-', false},  {neg, "-5", 0, '3', false},
        {neg, "-5", 2, '3', true}, {neg, "5", 1, '.', true},   {neg, "5", 1, 'a', false},
        {pos, "5", 1, '.', true},  {pos, "5", 1, '-', false},  {pos, "5", 1, '9', true},
    };
    platform::Edit* edit = w->child->Edit7;
    // Tag 0 leaves no trailing character, so only the text and caret decide each case.
    edit->setTag(0);
    for (const auto& c : cases) {
        edit->setText(QString::fromUtf8(c.text));
        edit->setSelStart(c.caret);
        edit->setSelLength(0);
        char key = c.key;
        (w->child.get()->*c.filter)(edit, key);
        EXPECT_EQ(key != 0, c.admitted) << c.text << " " << c.caret << " " << c.key;
    }
}

TEST_P(OlderFamilyEditing, ANameIsWrittenPaddedToTheDisplaysWidthOnEnter) {
    // With DisplayDigits 6, "PUMP" is padded on the left to "  PUMP". Tag 11 writes letter L (A +
    // 11), and Enter commits.
    w->child->DisplayDigits = 6;
    label->setTag(11);
    label->setCaption(QStringLiteral("SP1"));
    showPageOf(label);
    w->child->DblClickTextEdit(label);
    ASSERT_TRUE(w->child->Edit7->Visible());
    w->child->Edit7->setText(QStringLiteral("PUMP"));
    char key = '\r';
    w->child->Edit7->OnKeyPress(w->child->Edit7, key);
    EXPECT_EQ(w->host.sent, QStringList({"SWL,  PUMP*", "SRL*"}));
    EXPECT_EQ(label->Caption(), "  PUMP");
    EXPECT_FALSE(w->child->Edit7->Visible());

    // A comma is refused and the editor stays open.
    w->host.sent.clear();
    // Dialogs are recorded from here on, so the refusal messages can be counted.
    platform::ScopedScriptedDialogs dialogs;
    w->child->DblClickTextEdit(label);
    w->child->Edit7->setText(QStringLiteral("A,B"));
    key = '\r';
    w->child->Edit7->OnKeyPress(w->child->Edit7, key);
    EXPECT_TRUE(w->host.sent.isEmpty());
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(w->child->Edit7->Visible());

    // So is a character no single byte holds, which would reach the meter as "?".
    dialogs->messages.clear();
    // The euro sign is refused with a message naming it. The caption keeps the last name written.
    w->child->Edit7->setText(QStringLiteral("P\u20AC1"));
    key = '\r';
    w->child->Edit7->OnKeyPress(w->child->Edit7, key);
    EXPECT_TRUE(w->host.sent.isEmpty()) << qPrintable(w->host.sent.join(' '));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(
        dialogs->messages[0].text,
        QStringLiteral("A text cannot hold the character \"\u20AC\": the meter keeps only characters of one "
                       "byte."));
    EXPECT_TRUE(w->child->Edit7->Visible());
    EXPECT_EQ(label->Caption(), "  PUMP");
}

INSTANTIATE_TEST_SUITE_P(BothModels, OlderFamilyEditing, ::testing::Values(Model::Alder, Model::Birch),
                         [](const auto& info) { return editfilestest::modelName(info.param); });

// ---- The K factor calculator ---------------------------------------------------------------

class OlderFamilyEditingKFactor : public ::testing::Test {
  protected:
    // A double-click opens Edit1 over the input label. EditExit then copies the typed text back
    // into that label.
    void enter(platform::Label* input, const QString& value) {
        dialog.OnDbleClick(input);
        dialog.Edit1->setText(value);
        dialog.EditExit(dialog.Edit1);
    }
    older_family::TDLGKFactorRate dialog;
};

TEST_F(OlderFamilyEditingKFactor, OkIsEnabledOnlyByASuccessfulCalculation) {
    // The starting K factor, taken from the tag, shows in Label6. OK (Button1) stays disabled
    // until Calculate (Button2) succeeds.
    dialog.setTag(17);
    dialog.SetupKFactor(&dialog);
    EXPECT_EQ(dialog.Label6->Caption(), "17");
    EXPECT_FALSE(dialog.Button1->Enabled());
    EXPECT_TRUE(dialog.Button2->Enabled());
    enter(dialog.Label7, "1000");
    enter(dialog.Label8, "2");
    enter(dialog.Label9, "5000");
    dialog.Calculate(dialog.Button2);
    EXPECT_EQ(dialog.Label6->Caption(), "24");  // 1000 x 2 x 60 / 5000
    EXPECT_TRUE(dialog.Button1->Enabled());
    // Editing an input, or another unit, takes the result back until Calculate again.
    dialog.OnDbleClick(dialog.Label8);
    EXPECT_FALSE(dialog.Button1->Enabled());
    dialog.Edit1->setText("1");
    dialog.EditExit(dialog.Edit1);
    EXPECT_FALSE(dialog.Button1->Enabled());
    dialog.Calculate(dialog.Button2);
    EXPECT_TRUE(dialog.Button1->Enabled());
    // Unit index 3 uses 86400 where the first calculation used 60.
    dialog.ComboBox1->setItemIndex(3);
    dialog.UnitChange(dialog.ComboBox1);
    EXPECT_FALSE(dialog.Button1->Enabled());
    dialog.Calculate(dialog.Button2);
    EXPECT_EQ(dialog.Label6->Caption(), "17280");  // 1000 x 1 x 86400 / 5000
    // Closing with OK stores the shown result in the dialog's tag.
    dialog.KFactorClose(dialog.Button1);
    EXPECT_EQ(dialog.Tag(), 17280);
}

// Empty inputs and zeros (including "00") leave Label6 as it was. A result too large shows a
// message in its place. OK stays disabled in every case.
TEST_F(OlderFamilyEditingKFactor, CalculateRefusesEmptyAndZeroInputsAndKeepsOkDisabledBeyondTheBounds) {
    dialog.setTag(5);
    dialog.SetupKFactor(&dialog);
    const struct {
        const char* rate;
        const char* time;
        const char* total;
        const char* shown;
    } cases[] = {
        {"1000", "2", "0", "5"}, {"1000", "2", "00", "5"}, {"1000", "0", "5", "5"},
        {"1000", "", "5", "5"},  {"0", "2", "5", "5"},     {"20000", "100", "1", "Value to large"},
    };
    for (const auto& c : cases) {
        dialog.Label6->setCaption("5");
        dialog.Label7->setCaption(c.rate);
        dialog.Label8->setCaption(c.time);
        dialog.Label9->setCaption(c.total);
        dialog.Calculate(dialog.Button2);
        EXPECT_EQ(dialog.Label6->Caption(), c.shown) << c.rate << " " << c.time << " " << c.total;
        EXPECT_FALSE(dialog.Button1->Enabled());
    }
    dialog.KFactorClose(dialog.Button1);  // disabled: nothing is taken
    EXPECT_EQ(dialog.Tag(), 5);
}

// KFactor runs the dialog modally, and onModal drives it in place of a user. The label's caption
// "3" is the starting value.
TEST(OlderFamilyEditingKFactorLabel, OkWritesTheKFactorAndCancelWritesNothing) {
    for (bool ok : {true, false}) {
        FamilyWindow w(Model::Alder);
        w.loadModel();
        w.child->Label40->setTag(761);
        w.child->Label40->setCaption(QStringLiteral("3"));
        platform::ScopedScriptedDialogs dialogs;
        dialogs->onModal = [ok](platform::Form& form) {
            auto& d = dynamic_cast<older_family::TDLGKFactorRate&>(form);
            d.SetupKFactor(&d);
            EXPECT_EQ(d.Label6->Caption(), "3");
            d.Label7->setCaption("1000");
            d.Label8->setCaption("2");
            d.Label9->setCaption("5000");
            d.Calculate(d.Button2);
            d.KFactorClose(ok ? d.Button1 : d.Button3);
            return 0;
        };
        w.child->KFactor(w.child->Label40);
        // OK writes 24 to register 761, reads it back and updates the caption. Button3 leaves both
        // the queue and the caption untouched.
        if (ok) {
            EXPECT_EQ(w.host.sent, QStringList({"SW761,24*", "SR761*"}));
            EXPECT_EQ(w.child->Label40->Caption(), "24");
        } else {
            EXPECT_TRUE(w.host.sent.isEmpty());
            EXPECT_EQ(w.child->Label40->Caption(), "3");
        }
    }
}

}  // namespace
