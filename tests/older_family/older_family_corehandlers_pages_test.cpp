// The tare groups, the front-panel access matrix, the data logging page, the linearization
// grids and the editors of the older family's window; and the rule that a
// control moved while a reply is shown writes nothing.
#include "plugin/pages/calibrate_analog.h"
#include "tests/older_family/older_family_corehandlers_fixture.h"

namespace corehandlerstest {
namespace {

using platform::CheckBox;
using platform::Component;

// Adds two helpers that attach the window's handlers to its boxes, so a setChecked call in a test
// reaches the same handler a user's click would.
class OlderFamilyCorePages : public CoreHandlersTest {
  protected:
    // The tare boxes run their handlers as the form binds them.
    void bindTare() {
        // The five boxes of this list go to TareOnDemand and the five of the next list go to
        // TareOnHold.
        for (CheckBox* b :
             {child->CheckBox68, child->CheckBox1, child->CheckBox71, child->CheckBox74, child->CheckBox77})
            b->OnClick = [this](Component* s) { child->TareOnDemand(s); };
        for (CheckBox* b :
             {child->CheckBox70, child->CheckBox6, child->CheckBox73, child->CheckBox76, child->CheckBox79})
            b->OnClick = [this](Component* s) { child->TareOnHold(s); };
        // The item order matters: the tests expect index 6 to be "Set Tare", index 5 "Clear Tare"
        // and index 0 "Display Hold", so inserting an item shifts every expectation.
        child->RadioGroup1->setItems({"Display Hold", "Reset Channel 1", "Reset Totalisers 1 && 2",
                                      "Reset Totaliser 2", "Reset Peak && Valley", "Clear Tare", "Set Tare",
                                      "De-energise all Setpoints"});
        // The second group only needs enough items for index 5 to exist when ClearTareLock sets
        // it.
        child->RadioGroup2->setItems(items(8));
        // A pin group's click would write register 138; none is expected from these boxes.
        for (platform::RadioGroup* g : {child->RadioGroup1, child->RadioGroup2})
            g->OnClick = [this](Component*) {
                // This guard uses Updating in the same way as the window's handlers. A group moved
                // by a tare handler while Updating is set adds nothing. With Updating cleared,
                // "SW138,0" would appear in sent() and break every test that expects an exact
                // list.
                if (!child->Updating) child->SendCommand(QStringLiteral("SW138,0"));
            };
    }

    // Boxes 119-130 write register 705, boxes 100-111 and 118 write 706, the fourteen listed boxes
    // write 707, and six boxes on the channel pages go to ChannelVisible.
    void bindAccessMatrix() {
        for (int n = 119; n <= 130; ++n)
            find<CheckBox>(QStringLiteral("CheckBox%1").arg(n))->OnClick = [this](Component* s) {
                child->Reg705(s);
            };
        for (int n = 100; n <= 111; ++n)
            find<CheckBox>(QStringLiteral("CheckBox%1").arg(n))->OnClick = [this](Component* s) {
                child->Reg706(s);
            };
        // CheckBox118 lies outside the 100-111 range but writes the same register 706; the "Lock
        // Down" mask case presets it before clicking 101.
        child->CheckBox118->OnClick = [this](Component* s) { child->Reg706(s); };
        for (int n : {18, 93, 94, 95, 96, 97, 98, 99, 112, 113, 114, 115, 116, 117})
            find<CheckBox>(QStringLiteral("CheckBox%1").arg(n))->OnClick = [this](Component* s) {
                child->Reg707(s);
            };
        // These six boxes are on the channel pages; ticking CheckBox21 also ticks CheckBox93 of
        // the matrix.
        for (CheckBox* b : {child->CheckBox11, child->CheckBox21, child->CheckBox16, child->CheckBox17,
                            child->CheckBox3, child->CheckBox4})
            b->OnClick = [this](Component* s) { child->ChannelVisible(s); };
    }
};

// ---- Tare ------------------------------------------------------------------------------------------

TEST_F(OlderFamilyCorePages, AProgramButtonBoxTaresItsInput) {
    bindTare();
    // Every write is followed by an SR of the same register, and unticking writes "000" in place
    // of the tick's "013".
    child->CheckBox74->setChecked(true);
    EXPECT_EQ(sent(), QStringList({"SW129,013", "SR129"}));
    // Clearing the record lets the second assertion see only the untick's commands.
    host.sent.clear();
    child->CheckBox74->setChecked(false);
    EXPECT_EQ(sent(), QStringList({"SW129,000", "SR129"}));
}

TEST_F(OlderFamilyCorePages, UntickingOneProgramButtonWhileAnotherIsTickedSendsNothing) {
    bindTare();
    // The two presets are ticked with their handlers detached, so they send nothing and the test
    // starts with two program buttons ticked.
    child->CheckBox68->OnClick = nullptr;
    child->CheckBox68->setChecked(true);
    child->CheckBox71->OnClick = nullptr;
    child->CheckBox71->setChecked(true);
    // Only CheckBox71's handler is restored. Unticking it while CheckBox68 stays ticked must send
    // nothing.
    child->CheckBox71->OnClick = [this](Component* s) { child->TareOnDemand(s); };
    host.sent.clear();
    child->CheckBox71->setChecked(false);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(OlderFamilyCorePages, TheHoldPinTaresOneInputAndShowsSetTareWithoutWritingThePins) {
    bindTare();
    child->CheckBox68->setChecked(true);  // the Result's program button
    host.sent.clear();
    child->CheckBox6->setChecked(true);  // Channel 1's "Set Tare from:" Hold Pin
    // The Hold Pin first writes "000", which unticks the earlier program button CheckBox68, and
    // then writes "011", which ticks CheckBox1.
    EXPECT_EQ(sent(), QStringList({"SW129,000", "SR129", "SW129,011", "SR129"}));
    EXPECT_FALSE(child->CheckBox68->Checked());
    EXPECT_TRUE(child->CheckBox1->Checked());
    // Index 6 is "Set Tare" in bindTare's list. No SW138 appears, so the group moves while
    // Updating is set, and Updating is cleared again afterwards.
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 6);
    EXPECT_FALSE(child->Updating);
}

TEST_F(OlderFamilyCorePages, ClearTareBoxesSetThePinGroups) {
    bindTare();
    child->CheckBox161->OnClick = [this](Component* s) { child->ClearTareHold(s); };
    child->CheckBox162->OnClick = [this](Component* s) { child->ClearTareLock(s); };
    // ClearTareHold puts group 1 on index 5 ("Clear Tare"), and ClearTareLock does the same for
    // group 2.
    child->CheckBox161->setChecked(true);
    child->CheckBox162->setChecked(true);
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 5);
    EXPECT_EQ(child->RadioGroup2->ItemIndex(), 5);
    // Unticking returns group 1 to index 0 ("Display Hold"). No SW138 is sent for any of these
    // moves.
    child->CheckBox161->setChecked(false);
    EXPECT_EQ(child->RadioGroup1->ItemIndex(), 0);
    EXPECT_TRUE(sent().isEmpty());
}

// ---- Access matrix ----------------------------------------------------------------------------------

struct MaskCase {
    // This label is printed with a failing expectation to name the case.
    const char* what;
    std::vector<int> ticked;  // boxes ticked before the click, without their handlers
    int clicked;              // the box the user ticks
    // This is the full command list after the click: one SW carrying the whole register value,
    // then its SR.
    QStringList expected;
};

TEST_F(OlderFamilyCorePages, AccessMatrixClicksWriteTheWholeMask) {
    const MaskCase cases[] = {
        {"Only Lock Up and Code 1 visible", {130}, 120, {"SW705,23", "SR705"}},
        {"Calibration visible", {}, 119, {"SW705,11", "SR705"}},
        {"Lock Down and setpoint 2's controls editable", {118}, 101, {"SW706,257", "SR706"}},
        {"View mode of setpoint 1 and channel 1, with bit 15", {112}, 18, {"SW707,41216", "SR707"}},
        {"View mode of valley alone", {}, 99, {"SW707,32776", "SR707"}},
    };
    for (const MaskCase& c : cases) {
        open();
        // All setpoints are marked active, so the 706 case writes no register 181, which
        // ASetpointMadeEditableWithoutASourceGetsTheDisplay shows happening for an inactive
        // setpoint.
        child->SetpointActive.fill(true);
        bindAccessMatrix();
        // Each preset box is ticked with its handler detached and then reattached. The preset
        // therefore changes only the box state, and the single click must still produce a value
        // covering every ticked box.
        for (int n : c.ticked) {
            auto* b = find<CheckBox>(QStringLiteral("CheckBox%1").arg(n));
            auto handler = b->OnClick;
            b->OnClick = nullptr;
            b->setChecked(true);
            b->OnClick = handler;
        }
        host.sent.clear();
        find<CheckBox>(QStringLiteral("CheckBox%1").arg(c.clicked))->setChecked(true);
        EXPECT_EQ(sent(), c.expected) << c.what;
    }
}

TEST_F(OlderFamilyCorePages, ASetpointMadeEditableWithoutASourceGetsTheDisplay) {
    bindAccessMatrix();
    // Setpoint index 2 is inactive. Ticking CheckBox108 therefore writes register 181 and reads it
    // back before it writes the 706 mask.
    child->SetpointActive = {true, true, false, true, true, true};
    child->CheckBox108->setChecked(true);
    EXPECT_EQ(sent(), QStringList({"SW181,255", "SR181", "SW706,8", "SR706"}));
}

TEST_F(OlderFamilyCorePages, AChannelPagesViewModeBoxIsMirroredAndWrittenOnce) {
    bindAccessMatrix();
    // Only one SW707/SR707 pair results, although both CheckBox21 and its mirror CheckBox93
    // change.
    child->CheckBox21->setChecked(true);
    EXPECT_TRUE(child->CheckBox93->Checked());
    EXPECT_EQ(sent(), QStringList({"SW707,32800", "SR707"}));
}

// ---- Data logging ------------------------------------------------------------------------------------

TEST_F(OlderFamilyCorePages, LogUploadSwitchesLoggingOffAroundTheDump) {
    // Register 137 starts as "210". The upload writes "010" with the first digit zeroed, reads the
    // log through 727, and then writes "210" back.
    reported(137, "210");
    child->ComboBox89->setItems({"No Data Logging", "Cyclic Buffer", "Linear Buffer"});
    child->ComboBox89->setItemIndex(2);
    child->Memo2->setText(QStringLiteral("old log"));
    child->ClickReadLog(child->Button9);
    EXPECT_TRUE(child->Memo2->Text().isEmpty());
    EXPECT_EQ(sent(), QStringList({"SW137,010", "SR137", "SR727", "SW137,210", "SR137"}));
    // The buffer combo is left on index 2 after 137 is restored.
    EXPECT_EQ(child->ComboBox89->ItemIndex(), 2);
}

TEST_F(OlderFamilyCorePages, BufferModeAndTriggerAreDigitsOneAndThreeOf137) {
    reported(137, "100");
    child->ComboBox89->setItems({"No Data Logging", "Cyclic Buffer", "Linear Buffer"});
    child->ComboBox89->setItemIndex(2);
    // The combo's index 2 replaces the first digit, so "100" becomes "200". The trigger write
    // starts from that "200", not from the reported "100", and puts 4 in the third digit, which
    // gives "204".
    child->LogBufferChange(child->ComboBox89);
    child->LogTrigger(child->RadioButton5);
    EXPECT_EQ(sent(), QStringList({"SW137,200", "SR137", "SW137,204", "SR137"}));
}

TEST_F(OlderFamilyCorePages, ThePagesPrintAndLogBoxesAreMirroredIntoTheSetpointsPage) {
    QStringList raised;
    // These handlers only record that they ran. PrintLogClick must tick CheckBox47 and CheckBox51
    // through setChecked, which raises each handler once and in call order.
    child->CheckBox47->OnClick = [&raised](Component*) { raised << "print 4"; };
    child->CheckBox51->OnClick = [&raised](Component*) { raised << "log 2"; };
    child->CheckBox89->setChecked(true);
    child->PrintLogClick(child->CheckBox89);
    child->CheckBox80->setChecked(true);
    child->PrintLogClick(child->CheckBox80);
    EXPECT_TRUE(child->CheckBox47->Checked());
    EXPECT_TRUE(child->CheckBox51->Checked());
    EXPECT_EQ(raised, QStringList({"print 4", "log 2"}));
}

// ---- Linearization grids ----------------------------------------------------------------------------

TEST_F(OlderFamilyCorePages, AnEditedInputMovesItsRowToItsPlace) {
    platform::StringGrid* grid = child->StringGrid3;
    grid->setColCount(3);
    grid->setRowCount(32);
    // Row r holds input r*100 and table value r*10, so the inputs start sorted.
    for (int r = 0; r < 32; ++r) {
        grid->setCell(1, r, QString::number(r * 100));
        grid->setCell(2, r, QString::number(r * 10));
    }
    // The grid asks this handler before moving the selection, and the can flag decides whether the
    // move is allowed.
    grid->OnSelectCell = [this](Component* s, int col, int row, bool& can) {
        child->OnChangeCell(s, col, row, can);
    };
    // Row 10's input is set to 250, and leaving that cell moves the whole row between the inputs
    // 200 and 300. Row 3 becomes 250/100, keeping row 10's table value. The old rows 3-9 shift
    // down one, so row 4 holds 300 and row 10 holds 900.
    ASSERT_TRUE(grid->selectCell(1, 10));
    grid->setCell(1, 10, QStringLiteral("250"));
    ASSERT_TRUE(grid->selectCell(2, 10));
    EXPECT_EQ(grid->Cell(1, 3), "250");
    EXPECT_EQ(grid->Cell(2, 3), "100");
    EXPECT_EQ(grid->Cell(1, 4), "300");
    EXPECT_EQ(grid->Cell(1, 10), "900");
    // A cell without a table value cannot be left.
    grid->setCell(2, 10, QStringLiteral("x"));
    EXPECT_FALSE(grid->selectCell(1, 11));
    // Reordering and refusing stay inside the grid; nothing is sent to the meter.
    EXPECT_TRUE(sent().isEmpty());
}

// ---- Editors -------------------------------------------------------------------------------------------

TEST_F(OlderFamilyCorePages, EnterInThePrintStringMemoWritesItsLines) {
    auto* memo = find<platform::Memo>(QStringLiteral("Memo6"));
    ASSERT_NE(memo, nullptr);
    // Double-clicking the label opens Memo6 for the print string, and Enter in the memo then
    // writes register X.
    child->DblClickPrintString(child->Label35);
    memo->setText(QStringLiteral("AB\r\nCD"));
    char key = '\r';
    child->MemoKeyPress(memo, key);
    // The lines go out as one value, with the CR LF between them kept.
    EXPECT_EQ(sent(), QStringList({"SWX,AB\r\nCD", "SRX"}));
}

// A comma (a configuration file could not keep it) or a character no single byte holds (the
// meter would get "?") is refused with a box that says why; the memo stays open.
TEST_F(OlderFamilyCorePages, ThePrintStringMemoRefusesACommaOrACharacterBeyondOneByte) {
    auto* memo = find<platform::Memo>(QStringLiteral("Memo6"));
    ASSERT_NE(memo, nullptr);
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {QStringLiteral("A,B"),
         QStringLiteral("A text cannot hold a comma (\",\"): a configuration file could not "
                        "keep it.")},
        {QStringLiteral("P\u20AC1"),
         QStringLiteral("A text cannot hold the character \"\u20AC\": the meter keeps "
                        "only characters of one byte.")},
    };
    // Each case reopens the memo and clears earlier messages, so exactly one box with that case's
    // text must appear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        dialogs->messages.clear();
        child->DblClickPrintString(child->Label35);
        memo->setText(c.typed);
        char key = '\r';
        child->MemoKeyPress(memo, key);
        EXPECT_TRUE(sent().isEmpty()) << qPrintable(sent().join(' '));
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text, c.message);
        EXPECT_TRUE(memo->Visible());
    }
}

// ---- A reply never writes -------------------------------------------------------------------------------

// Every control these handlers serve, moved by the dispatcher while it shows a reply, as the
// dispatcher moves them: the handlers raised write nothing and change no other control.
TEST_F(OlderFamilyCorePages, ControlsMovedWhileAReplyIsShownWriteNothing) {
    // Registers 129-137, 142-147 and 193-198 get reported values, so their handlers would have a
    // text or word to write if nothing held them back.
    for (int reg : {129, 130, 131, 132, 133, 134, 135, 136, 137}) reported(reg, QStringLiteral("012"));
    for (int reg = 142; reg <= 147; ++reg) reported(reg, QStringLiteral("013"));
    for (int reg = 193; reg <= 198; ++reg) reported(reg, QStringLiteral("9"));
    bindTare();
    bindAccessMatrix();
    // One member handler is bound to several boxes through a pointer to member, called on the
    // window that child owns.
    auto bindAll = [this](std::initializer_list<CheckBox*> boxes, void (CoreWindow::*fn)(Component*)) {
        for (CheckBox* b : boxes) b->OnClick = [this, fn](Component* s) { (child.get()->*fn)(s); };
    };
    bindAll({child->CheckBox131, child->CheckBox141, child->CheckBox155}, &CoreWindow::SPInhibitClick);
    bindAll({child->CheckBox19, child->CheckBox20}, &CoreWindow::SPLatchClick);
    bindAll({child->CheckBox56, child->CheckBox57}, &CoreWindow::SPDelayInvertChange);
    bindAll({child->CheckBox62, child->CheckBox63}, &CoreWindow::SPFlashClick);
    bindAll({child->CheckBox171, child->CheckBox178}, &CoreWindow::SPActivation);
    bindAll({child->CheckBox140, child->CheckBox2}, &CoreWindow::LinTableResult);
    bindAll({child->CheckBox86, child->CheckBox72}, &CoreWindow::PrintLogClick);
    child->CheckBox161->OnClick = [this](Component* s) { child->ClearTareHold(s); };
    child->RadioButton13->OnClick = [this](Component* s) { child->Chnl1MeasurementChange(s); };
    child->RadioButton3->OnClick = [this](Component* s) { child->LogTrigger(s); };
    child->sourceCombos()[0]->setItems(items(21));
    child->sourceCombos()[0]->setItemIndex(3);
    // This runs while the window shows the reply. It flips every listed box and sets two radio
    // buttons, and each of them has a handler bound.
    child->onDispatch = [this](int, const QString&) {
        for (CheckBox* b : {child->CheckBox74, child->CheckBox6, child->CheckBox161, child->CheckBox131,
                            child->CheckBox19, child->CheckBox56, child->CheckBox62, child->CheckBox171,
                            child->CheckBox140, child->CheckBox86, child->CheckBox72, child->CheckBox21,
                            child->CheckBox119, child->CheckBox108, child->CheckBox112})
            b->setChecked(!b->Checked());
        child->RadioButton13->setChecked(true);
        child->RadioButton3->setChecked(true);
    };
    // The two replies flip every box twice, so both the ticking and the unticking path of each
    // handler run during a reply.
    child->ReceiveReply(QStringLiteral("161*012"));
    child->ReceiveReply(QStringLiteral("161*012"));
    // The SW check names any offending command; the empty check after it also rules out reads.
    for (const QString& command : sent()) EXPECT_FALSE(command.startsWith("SW")) << command.toStdString();
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(dialogs->messages.empty());
    // The source combo keeps item 3 and no message was shown, so SPActivation neither asked nor
    // replaced a source.
    EXPECT_EQ(child->sourceCombos()[0]->ItemIndex(), 3);
    EXPECT_FALSE(child->CheckBox1->Checked());   // the Hold Pin box moved no program button
    EXPECT_FALSE(child->CheckBox93->Checked());  // the view mode box was not mirrored
}

}  // namespace
}  // namespace corehandlerstest

namespace corehandlerstest {
namespace {

class OlderFamilyCoreCalibration : public CoreHandlersTest {};

// The calibration dialog of the series windows, run for the family's window: the output
// follows its zero while the low bar is entered, a bar's move writes its calibration register,
// and closing reads the four calibration registers back and restores the output's source.
TEST_F(OlderFamilyCoreCalibration, TheDialogCalibratesOutputTwoAndRestoresItsSource) {
    // The values of 174 and 175 are restored on close, and 31 and 33 set the second output's two
    // bars.
    reported(174, "253");
    reported(175, "251");
    reported(31, "-7450");
    reported(33, "28350");
    QStringList inside;
    dialogs->onModal = [&](platform::Form& form) {
        auto& d = static_cast<plugin::TCalibrateAnalog&>(form);
        EXPECT_EQ(d.TrackBar1->Position(), -7450);
        EXPECT_EQ(d.TrackBar2->Position(), 28350);
        // With TrackBar2 focused, N10V1 writes 175 a second time and then writes 30000 into
        // register 33.
        d.TrackBar2->SetFocus();
        d.N10V1->Click();
        // The commands are captured inside the modal call so the test can separate those sent
        // while the dialog is open from those sent on close.
        inside = sent();
        return 0;
    };
    child->CalibrateAnalog(nullptr);  // the second output's button
    EXPECT_EQ(inside, QStringList({"SW175,35", "SW175,37", "SW33,30000"}));
    // After close, registers 30-33 are read, and then 174 and 175 get their reported texts back,
    // each followed by an SR.
    EXPECT_EQ(sent().mid(inside.size()),
              QStringList({"SR30", "SR31", "SR32", "SR33", "SW174,253", "SR174", "SW175,251", "SR175"}));
    EXPECT_EQ(dialogs->modalForms, std::vector<QString>{"TCalibrateAnalog"});
}

TEST_F(OlderFamilyCoreCalibration, AButtonMovedWhileAReplyIsShownOpensNothing) {
    // A calibrate call raised during a reply opens no dialog and sends nothing.
    child->onDispatch = [this](int, const QString&) { child->CalibrateAnalog(nullptr); };
    child->ReceiveReply(QStringLiteral("40*0"));
    EXPECT_TRUE(dialogs->modalForms.empty());
    EXPECT_TRUE(sent().isEmpty());
}

// The "Calibrate Analog Output" button of the "Calibration" page's first output opens the
// dialog for that output, starting from the meter's calibration values.
TEST_F(OlderFamilyCoreCalibration, TheFirstOutputsButtonOpensTheDialogForTheFirstOutput) {
    reported(174, "253");
    reported(175, "251");
    // Registers 30 and 32 set the first output's bars, where 31 and 33 set the second's.
    reported(30, "-1200");
    reported(32, "31000");
    int low = 0, high = 0;
    dialogs->onModal = [&](platform::Form& form) {
        auto& d = static_cast<plugin::TCalibrateAnalog&>(form);
        low = d.TrackBar1->Position();
        high = d.TrackBar2->Position();
        return 0;
    };
    // The button is found by name and its caption checked, so the test follows the form's own
    // wiring instead of calling the handler directly.
    auto* button = dynamic_cast<platform::Button*>(child->FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption(), "Calibrate Analog Output");
    button->Click();
    EXPECT_EQ(dialogs->modalForms, std::vector<QString>{"TCalibrateAnalog"});
    EXPECT_EQ(low, -1200);
    EXPECT_EQ(high, 31000);
    // The first output follows its zero while the dialog is open; closing reads the four
    // calibration registers back.
    EXPECT_EQ(sent().mid(0, 5), QStringList({"SW174,34", "SR30", "SR31", "SR32", "SR33"}));
}

}  // namespace

}  // namespace corehandlerstest
