// The reply intake: every received line, from the meter through the host, from a
// configuration file the host feeds, or from the window's own offline answering, enters
// here as "<index>*<value>". The value is kept in the register image, a few registers that
// shape the window are acted on at once, and the line is queued for the reply dispatcher.
#include "host/host_interface.h"
#include "platform/application.h"
#include "platform/convert.h"
#include "plugin/core/child.h"
#include "plugin/core/code_line.h"
#include "plugin/core/register_value.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin/pages/bargraph.h"
#include "plugin/pages/file_text.h"

namespace plugin {

namespace {

// Setpoint n (0..5) of an index in a run of six registers.
int setpointOf(int index, int first) {
    return index - first;
}

}  // namespace

void TChild::ReceiveReply(const QString& line) {
    // What the intake shows leaves a control the user is editing as they typed it.
    const platform::KeepUserEdits keepUserEdits;
    backlogPages_.apply(PageControl1);

    const int star = line.indexOf('*');
    if (star < 0) return;
    const auto parsed = platform::tryStrToInt(line.left(star));
    if (!parsed) return;
    const int index = *parsed;
    // Nothing below the notes lines or beyond the highest register the window reads is kept:
    // a damaged file must neither grow the image without bound nor write outside it.
    if (index < -1 || index > profile_.highestIndex) return;
    fileFeed_.took(index);
    const QString value = line.mid(star + 1);
    // A stale read-back of a shared code word is kept in the image (it is what the meter
    // answered) but changes neither the cached word nor the controls: the read-back of the
    // newer write follows it.
    const bool stale = StaleReadBack(index);

    // Index -1 (a notes line) gives row 0, column -1: it is never stored.
    const int row = index / 8;
    const int col = index % 8;
    if (profile_.dataTableGrows && StringGrid1->RowCount() <= row) StringGrid1->setRowCount(row + 1);
    if (col != -1 && !value.isEmpty()) StringGrid1->setCell(col, row, value);

    const IntakeTable& cases = codeLine_->intakeCases();
    const IntakeTable& optional = codeLine_->optionalIntakeCases();
    // Series M takes its own cases for the indexes it shows at intake time.
    if (!stale && profile_.pieces.bargraph && seriesMIntake(*this, index, value)) {
    } else if (auto it = cases.find(index);
               !stale && it != cases.end() && profile_.intakeIndexes.applies(index, true))
        (this->*(it->second))(index, value);
    else if (auto extra = optional.find(index);
             !stale && extra != optional.end() && profile_.intakeIndexes.applies(index, false))
        (this->*(extra->second))(index, value);
    // The bargraph's range, nominal point and segment count, known before the backlog is shown.
    if (!stale && profile_.pieces.bargraph) bargraphIntake(*this, index, value);
    const bool completes = index == profile_.readCompleteIndex && !DataLoaded;
    if (completes) ReadComplete();

    if (!stale) ReplyQueue->Add(line);
    // A line that arrives while a dispatcher case runs (a read the case sent, answered at once
    // from the register image) waits in the queue: the loop that runs the case dispatches it
    // next, so every line is shown once and in the order it arrived.
    if (dispatcher_->busy()) return;
    drainReplyQueue();
    // Values shown with settings that arrived later in the backlog are shown again now.
    if (completes && DataLoaded) {
        dispatcher_->rerunDependents();
        drainReplyQueue();
    }
}

// Each removal of the head lets the dispatcher show the next line.
void TChild::drainReplyQueue() {
    while (DataLoaded && !ReplyQueue->IsEmpty()) ReplyQueue->Delete(0);
}

// The reply that completes the initial read: from now on the dispatcher shows every line,
// the backlog first; the edit handlers are bound and the user hears it.
void TChild::ReadComplete() {
    ReplyQueue->OnChange = [this](platform::StringList* sender) { DispatchReply(sender); };
    DataLoaded = AttachEditHandlers();
    platform::beep();
    // Read again from a live meter (Upload after the port was opened again): the ticked
    // values go on updating.
    livePolling_.resume(*Timer1, meterLive());
}

// A notes line of a configuration file arrives with its line end, which ends the memo's line.
void TChild::IntakeNotesLine(int, const QString& value) {
    Memo1->addLine(memoLine(value));
}

// A code the meter keeps is a register word of digits. Any other value (a decimal, letters, a
// negative, a wider number) leaves the cached code as it was: the pages keep showing it, and
// a user's change of one digit never writes the odd characters back to the meter. An empty
// value (an empty cell of a file) is the code "000".
void TChild::IntakeCodeText(int index, const QString& value) {
    const int entry = index <= 171 ? index - 161 : index - 174 + 11;
    const QString code = value.trimmed();
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return;
    if (!code.isEmpty() && !registerWord(code)) return;
    CodeTexts[entry] = PadZeros(code);
}

void TChild::IntakeMeterAddress(int, const QString& value) {
    QString digits = codeLine_->digitsOnly(value, true, false);
    while (digits.size() > 1 && digits.startsWith('0')) digits.remove(0, 1);
    MeterAddress = digits.isEmpty() ? QStringLiteral("0") : digits;
    if (SerialAddressLabel) SerialAddressLabel->setCaption(MeterAddress);
    Label590->setCaption(MeterAddress);
}

void TChild::IntakeVersion(int, const QString&) {
    const QString model = imageCell(185);
    DisplayDigits = model.contains('5') ? 5 : 6;
    const QString caption = model + QStringLiteral("  ") + imageCell(186);
    Label473->setCaption(caption);
    Label708->setCaption(caption);
    setCaption(caption);
}

// The meter address with "." and ":" removed, read as a number and shown in decimal; a value
// that is no number shows "0".
void TChild::IntakeMeterAddressNumber(int, const QString& value) {
    const auto number = platform::tryStrToInt(codeLine_->digitsOnly(value, true, false));
    MeterAddress = QString::number(number ? *number : 0);
    if (SerialAddressLabel) SerialAddressLabel->setCaption(MeterAddress);
    Label590->setCaption(MeterAddress);
}

// The model text sets the display digits at once: 8 for a model of 80 000 counts, else 6.
void TChild::IntakeModelDigits(int, const QString& value) {
    DisplayDigits = value.contains(QStringLiteral("80")) ? 8 : 6;
    DisplayMax = platform::strToInt(QString(DisplayDigits, QLatin1Char('9')));
    DisplayMin = platform::strToInt(QStringLiteral("-1") + QString(DisplayDigits - 1, QLatin1Char('9')));
}

// The version reply: where the model text already set the display digits, only the caption.
void TChild::IntakeVersionOrCaption(int index, const QString& value) {
    if (!profile_.intakeIndexes.add.count(185)) {
        IntakeVersion(index, value);
        return;
    }
    const QString caption = imageCell(185) + QStringLiteral("  ") + imageCell(186);
    Label473->setCaption(caption);
    Label708->setCaption(caption);
    setCaption(caption);
}

void TChild::IntakeDisplayDigits(int, const QString&) {
    const int digits = imageCell(185).contains('5') ? 5 : 6;
    DisplayDigits = digits;
    DisplayMax = digits == 5 ? 99999 : 999999;
    DisplayMin = digits == 5 ? -19999 : -199999;
}

void TChild::IntakeOptionFlags(int index, const QString& value) {
    IntakeOptionFlagsKeepTables(index, value);
    if (!registerWord(codeLine_->digitsOnly(value, true, false))) return;
    CheckBox146->setEnabled(MacroFitted);
    CheckBox157->setEnabled(MacroFitted);
    CheckBox150->setEnabled(!MacroFitted);
    CheckBox153->setEnabled(!MacroFitted);
}

void TChild::IntakeOptionFlagsKeepTables(int, const QString& value) {
    const auto flags = registerWord(codeLine_->digitsOnly(value, true, false));
    if (!flags) return;  // no register word: the flags stay as they were
    OptionFlags = *flags;
    MacroFitted = (OptionFlags & 1) == 0;
    MacrosDisabled = (OptionFlags & 16) != 0;
    PageControl1->Pages(13)->setTabVisible(MacroFitted);
    PageControl2->Pages(1)->setTabVisible(!MacrosDisabled);
    Label472->setVisible(!MacrosDisabled);
    if (MacroFitted) {
        ComboBox93->setItem(0, QStringLiteral("600"));
        if (MacrosDisabled) {
            Label470->setCaption(QStringLiteral("Macro's Disabled"));
        } else {
            Label470->setCaption(QStringLiteral("Macro running in Meter"));
            for (int r = 2049; r <= 2145; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
        }
    } else {
        ComboBox93->setItem(7, QStringLiteral("19200"));
    }
}

// The cases below read the value as a register word; any other value (an empty cell of a
// configuration file, an unset cell answered offline, a decimal, letters, a negative or a
// wider number from a meter) leaves the member as it was.

void TChild::IntakeSetpointSource(int index, const QString& value) {
    const auto v = registerWord(value);
    if (!v) return;
    SetpointActive[setpointOf(index, 211)] = *v != 0;
}

void TChild::IntakeSetpointControl(int index, const QString& value) {
    const auto v = registerWord(value);
    if (!v) return;
    const int n = setpointOf(index, 225);
    SetpointControl[n] = *v;
    SetpointMode[n] = (*v >> 4) & 3;
    SetpointPID[n] = SetpointMode[n] == 3;
}

void TChild::IntakeLogMemory(int, const QString& value) {
    const auto v = registerWord(value);
    if (!v) return;
    const qint64 bytes = qint64(*v) * 4;
    WorkValue = int32_t(bytes);
    TablesTwoToFour = bytes >= 32;
}

void TChild::IntakeCutOff(int index, const QString& value) {
    (index == 795 ? Label39 : Label44)->setCaption(value);
}

void TChild::IntakeSetpointReset(int index, const QString& value) {
    const auto v = registerWord(value);
    if (!v) return;
    const int n = setpointOf(index, 807);
    SetpointReset[n] = *v;
    ResetType[n] = (*v >> 3) & 3;
}

// The hint of the Data Table names the register of the cell under the mouse.
void TChild::MouseDownHint(platform::Component*, platform::MouseButton, unsigned, int X, int Y) {
    const auto [col, row] = StringGrid1->MouseToCell(X, Y);
    StringGrid1->setHint(col >= 0 && row >= 0 ? registerHint(row * 8 + col) : QString());
}

}  // namespace plugin
