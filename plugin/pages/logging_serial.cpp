// Data logging, printing and serial port handlers: the page "Data Logging && Printing" (the
// logging code, register 137, the trigger grid, the log memo and its buttons) and the group
// "Serial Port" of the page "Output && Scaling" (register 149 and the serial mode, digit 3 of
// register 132).
//
// The code registers are changed one digit at a time on the padded cached text (CodeTexts),
// and the cache takes the new code as soon as the write is queued: a second change of the
// same register before the read-back arrives keeps the first one. A control that the reply
// dispatcher moves raises its handler, which then changes nothing and asks nothing: the value
// shown is the meter's own. A combo or group with no item selected writes nothing built from
// it: the handler takes the register's cached field instead, or sends nothing.
//
// A change of the baud rate or parity tells the host the new setting right after the write is
// queued; the host keeps its port at the old setting until its next reply timeout.
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>

#include "host/host_interface.h"
#include "platform/dialogs.h"
#include "plugin/core/child.h"
#include "plugin/pages/page_handlers.h"

namespace plugin {

namespace {

using platform::Component;

constexpr int LoggingCode = 137;     // buffer mode, time stamp, external trigger
constexpr int ChannelOneCode = 132;  // channel 1 processing, serial mode in digit 3
constexpr int SerialPort = 149;      // parity index * 16 + baud index
constexpr int SerialPortIndex = SerialPort + 32;

// The baud rates the meter's baud index stands for (index 0-7).
constexpr std::array<int, 8> BaudRates = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

const QString ModeQuestion =
    QStringLiteral("Changing will cause program to terminate.\r\nDo you want to do this ?");

// The cached text of a code register, at least three characters (as the intake keeps it).
QString paddedCode(const TChild& c, int reg) {
    QString code = c.CodeTexts[reg - 129];
    while (code.size() < 3) code.prepend(QLatin1Char('0'));
    return code;
}

bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
}

// Digit n (1..3) of a code register as a number, or nothing when it is no digit.
std::optional<int> cachedDigit(const TChild& c, int reg, int n) {
    const QChar ch = paddedCode(c, reg).at(n - 1);
    if (!ch.isDigit()) return std::nullopt;
    return ch.digitValue();
}

// Replaces digit n (1..3) of the cached code of a register by a digit, keeps the new code in
// the cache and writes it, then reads it back. A code that would not be all digits (a cached
// text the meter never sent as a code) is not written.
void writeCodeDigit(TChild& c, int reg, int n, int value) {
    if (value < 0 || value > 9) return;
    QString code = paddedCode(c, reg);
    code[n - 1] = QChar(u'0' + value);
    if (!allDigits(code)) return;
    c.CodeTexts[reg - 129] = code;
    c.WriteRegister(QString::number(reg), code);
}

// ---- Logging code (register 137) ---------------------------------------------------------

void writeBufferMode(TChild& c, int mode) {
    writeCodeDigit(c, LoggingCode, 1, mode);
}

void LogBufferChange(TChild& c) {
    if (c.ShowingReply()) return;
    const int item = c.ComboBox89->ItemIndex();
    if (item < 0) return;
    writeBufferMode(c, item);
}

// "Log No. 3" and "Log No. 4" can be logged only without a time stamp and when the registers
// before them are logged.
void enableLogSources(TChild& c, int stamp) {
    const auto logged = [](const platform::ComboBox* combo) { return combo->Text() != QLatin1String("OFF"); };
    const bool noStamp = stamp == 0;
    c.ComboBox58->setEnabled(logged(c.ComboBox56) && logged(c.ComboBox57) && noStamp);
    c.ComboBox59->setEnabled(logged(c.ComboBox56) && logged(c.ComboBox57) && logged(c.ComboBox58) && noStamp);
}

void LogStampChange(TChild& c) {
    if (c.Updating || c.ShowingReply()) return;
    // The time stamp item; with none selected, the one the cached code holds (bits 0-1).
    int stamp = c.ComboBox90->ItemIndex();
    if (stamp < 0) {
        const std::optional<int> cached = cachedDigit(c, LoggingCode, 2);
        if (!cached) return;
        stamp = *cached & 3;
    }
    const int value = stamp + (c.CheckBox69->Checked() ? 4 : 0);
    if (c.profile().variant == Variant::C) {
        // Variant C: "Log No. 3" and "Log No. 4" follow "Log No. 1" alone, whatever the time
        // stamp and "Log No. 2".
        const bool first = c.ComboBox56->Text() != QLatin1String("OFF");
        c.ComboBox58->setEnabled(first);
        c.ComboBox59->setEnabled(first);
    } else {
        enableLogSources(c, stamp);
    }
    writeCodeDigit(c, LoggingCode, 2, value);
}

// The trigger buttons: a button's Tag is its trigger number.
void LogTrigger(TChild& c, Component* sender) {
    if (c.ShowingReply()) return;
    auto* button = dynamic_cast<platform::RadioButton*>(sender);
    if (!button || !button->Checked()) return;
    writeCodeDigit(c, LoggingCode, 3, button->Tag());
}

// "Log &Upload": logging off while the log is dumped into the memo, then the buffer mode in
// force again. With the port open the commands wait in the host's queue in this order, so
// the restore goes out only after the dump's end line.
void ClickReadLog(TChild& c) {
    if (c.ShowingReply()) return;
    c.Memo2->clear();
    const std::optional<int> mode = cachedDigit(c, LoggingCode, 1);
    c.ComboBox89->setItemIndex(0);
    writeBufferMode(c, 0);
    c.SendCommand(QStringLiteral("SR727"));
    if (!mode) return;  // no buffer mode known to restore
    c.ComboBox89->setItemIndex(*mode < c.ComboBox89->ItemCount() ? *mode : -1);
    writeBufferMode(c, *mode);
}

// "Log &Reset": clears the log memory counters; no read-back.
void LogReset(TChild& c) {
    if (c.ShowingReply()) return;
    c.SendCommand(QStringLiteral("SW721,0"));
    c.SendCommand(QStringLiteral("SW720,0"));
}

// The log memo fills its page to the right and below.
void SizeLogMemo(TChild& c) {
    c.Memo2->setWidth(std::max(0, c.TabSheet10->Width() - c.Memo2->Left() - 10));
    c.Memo2->setHeight(std::max(0, c.TabSheet10->Height() - c.Memo2->Top() - 20));
}

// ---- Trigger grid --------------------------------------------------------------------------

// The "Print" and "Log" boxes of page 10 and the Setpoints page boxes they stand for.
struct Mirror {
    platform::CheckBox* TChild::*page10;
    platform::CheckBox* TChild::*setpoints;
};
const std::array<Mirror, 12> Mirrors = {{
    {&TChild::CheckBox86, &TChild::CheckBox44},  // setpoint 1 print
    {&TChild::CheckBox85, &TChild::CheckBox45},
    {&TChild::CheckBox84, &TChild::CheckBox46},
    {&TChild::CheckBox89, &TChild::CheckBox47},
    {&TChild::CheckBox88, &TChild::CheckBox48},
    {&TChild::CheckBox87, &TChild::CheckBox49},  // setpoint 6 print
    {&TChild::CheckBox72, &TChild::CheckBox50},  // setpoint 1 log
    {&TChild::CheckBox80, &TChild::CheckBox51},
    {&TChild::CheckBox81, &TChild::CheckBox52},
    {&TChild::CheckBox75, &TChild::CheckBox53},
    {&TChild::CheckBox78, &TChild::CheckBox54},
    {&TChild::CheckBox82, &TChild::CheckBox55},  // setpoint 6 log
}};

// The Setpoints page box takes the state of the page 10 box; its own handler writes the
// setpoint's reset word.
void PrintLogClick(TChild& c, Component* sender) {
    for (const Mirror& m : Mirrors) {
        platform::CheckBox* box = c.*m.page10;
        if (box != sender) continue;
        (c.*m.setpoints)->setChecked(box->Checked());
        return;
    }
}

// ---- Serial port (register 149) ------------------------------------------------------------

// The register's cached value, when it holds a number.
std::optional<int> cachedSerialPort(const TChild& c) {
    bool ok = false;
    const int value = c.imageCell(SerialPortIndex).trimmed().toInt(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

struct BaudChoice {
    int index;  // the meter's baud index
    int rate;   // the rate the host switches to
};

// The baud index and rate chosen in the baud combo. The list may name one rate twice ("600"
// in place of "300", or "19200" in place of "38400"): the index written is the one that
// stands for the rate shown, so that the meter and the host change to the same rate. With
// no item chosen, the meter's present baud index stays.
std::optional<BaudChoice> chosenBaud(const TChild& c) {
    const platform::ComboBox* combo = c.ComboBox93;
    int item = combo->ItemIndex();
    if (item < 0) {
        const std::optional<int> cached = cachedSerialPort(c);
        if (!cached) return std::nullopt;
        item = *cached & 7;
    }
    if (item >= combo->ItemCount()) return std::nullopt;
    bool ok = false;
    const int rate = combo->Items().at(item).toInt(&ok);
    if (!ok || rate <= 0) return std::nullopt;
    const auto standard = std::find(BaudRates.begin(), BaudRates.end(), rate);
    const int index = standard != BaudRates.end() ? int(standard - BaudRates.begin()) : item;
    return BaudChoice{index, rate};
}

// The parity index chosen; with none chosen, the meter's present parity when it is one of
// the three.
std::optional<int> chosenParity(const TChild& c) {
    const int item = c.ComboBox94->ItemIndex();
    if (item >= 0) return item;
    const std::optional<int> cached = cachedSerialPort(c);
    if (!cached) return std::nullopt;
    const int parity = (*cached >> 4) & 3;
    if (parity >= c.ComboBox94->ItemCount()) return std::nullopt;
    return parity;
}

void CommsChange(TChild& c) {
    if (c.ShowingReply()) return;
    const std::optional<BaudChoice> baud = chosenBaud(c);
    const std::optional<int> parity = chosenParity(c);
    if (!baud || !parity) return;
    const int value = *parity * 16 + baud->index;
    if (!c.SendCommand(QStringLiteral("SW%1,%2").arg(SerialPort).arg(value))) return;
    // The host follows the meter only when the write went to the meter: an offline edit of a
    // configuration file leaves the host's link alone.
    host::HostInterface* host = c.hostInterface();
    if (host && host->PortOpen()) {
        host->SetPendingBaud(baud->rate);
        host->SetPendingParity(static_cast<unsigned char>(*parity));
    }
    c.SendCommand(QStringLiteral("SR%1").arg(SerialPort));
}

// ---- Serial mode (register 132, digit 3) ---------------------------------------------------

void RadioGroup4Click(TChild& c) {
    // Moved by a reply (a read-back, a configuration file fed in): the meter's own mode,
    // nothing to ask and nothing to write.
    if (c.ShowingReply()) return;
    const int item = c.RadioGroup4->ItemIndex();
    if (item < 0) return;
    std::optional<int> mode = 0;  // "ASCII" is set without a question
    if (item != 0) {
        const platform::Answer answer =
            platform::messageBox(platform::MsgKind::Warning, ModeQuestion, platform::Buttons::OKCancel);
        mode = answer == platform::Answer::OK ? std::optional<int>(item) : std::nullopt;
    }
    if (mode) {
        writeCodeDigit(c, ChannelOneCode, 3, *mode);
        return;
    }
    // Cancelled: the cached code unchanged, and its read-back shows the meter's mode again.
    const QString code = paddedCode(c, ChannelOneCode);
    if (allDigits(code)) c.WriteRegister(QString::number(ChannelOneCode), code);
}

}  // namespace

void installLoggingSerialHandlers(TChild& child) {
    TChild* c = &child;
    child.registerEditHandler("LogBufferChange", [c](Component*) { LogBufferChange(*c); });
    child.registerEditHandler("LogStampChange", [c](Component*) { LogStampChange(*c); });
    child.registerEditHandler("LogTrigger", [c](Component* s) { LogTrigger(*c, s); });
    child.registerEditHandler("PrintLogClick", [c](Component* s) { PrintLogClick(*c, s); });
    child.registerEditHandler("CommsChange", [c](Component*) { CommsChange(*c); });
    child.registerEditHandler("RadioGroup4Click", [c](Component*) { RadioGroup4Click(*c); });
    // Bound by the form description.
    child.publishHandler("ClickReadLog", platform::NotifyEvent([c](Component*) { ClickReadLog(*c); }));
    child.publishHandler("LogReset", platform::NotifyEvent([c](Component*) { LogReset(*c); }));
    child.publishHandler("SizeLogMemo", platform::NotifyEvent([c](Component*) { SizeLogMemo(*c); }));
}

}  // namespace plugin
