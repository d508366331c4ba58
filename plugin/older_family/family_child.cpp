#include "plugin/older_family/family_child.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

#include "host/host_interface.h"
#include "platform/convert.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "plugin/core/child.h"
#include "plugin/pages/lin_table_dialog.h"

namespace older_family {

using platform::Component;

namespace {

// Counts a level of dispatch for the time of a scope, also when a case throws.
struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
};

// A file larger than this is no data file of the window.
constexpr qint64 MaxDataFileBytes = 16 * 1024 * 1024;

}  // namespace

FamilyChild::FamilyChild(host::HostInterface* host)
    : Form("TChild"), ReplyQueue(std::make_unique<platform::StringList>()), host_(host) {
    // The table dialog: tables 2 to 4 can be ticked only on a meter that has them.
    SelectLinTables = [this] { return plugin::SelectLinTables(!SingleTable); };
}

FamilyChild::~FamilyChild() {
    // Nothing the controls raise while they are taken down may reach a handler.
    if (Timer1) Timer1->setEnabled(false);
    if (PageControl1) PageControl1->OnChange = nullptr;
    if (TrackBar1) TrackBar1->OnChange = nullptr;
}

void FamilyChild::declareShared() {
    declare(StringGrid1, QStringLiteral("StringGrid1"));
    declare(StringGrid3, QStringLiteral("StringGrid3"));
    declare(StringGrid4, QStringLiteral("StringGrid4"));
    declare(StringGrid5, QStringLiteral("StringGrid5"));
    declare(StringGrid6, QStringLiteral("StringGrid6"));
    declare(PageControl1, QStringLiteral("PageControl1"));
    declare(TrackBar1, QStringLiteral("TrackBar1"));
    declare(Memo1, QStringLiteral("Memo1"));
    declare(Memo2, QStringLiteral("Memo2"));
    declare(Edit7, QStringLiteral("Edit7"));
    declare(Timer1, QStringLiteral("Timer1"));
}

void FamilyChild::publishShared() {
    auto notify = [this](const char* name, void (FamilyChild::*fn)(Component*)) {
        publish(QLatin1String(name), platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); }));
    };
    auto keyPress = [this](const char* name, void (FamilyChild::*fn)(Component*, char&)) {
        publish(QLatin1String(name),
                platform::KeyPressEvent([this, fn](Component* s, char& k) { (this->*fn)(s, k); }));
    };
    notify("Brightness", &FamilyChild::Brightness);
    notify("GetTime", &FamilyChild::GetTime);
    notify("StopClock", &FamilyChild::StopClock);
    notify("SetClock", &FamilyChild::SetClock);
    notify("OnDblClickNumericEdit", &FamilyChild::OnDblClickNumericEdit);
    keyPress("ValidatePos", &FamilyChild::ValidatePos);
    keyPress("ValidateNeg", &FamilyChild::ValidateNeg);
    keyPress("ValidateFloat", &FamilyChild::ValidateFloat);
    notify("ConstrainByte", &FamilyChild::ConstrainByte);
    notify("ConstrainOctal", &FamilyChild::ConstrainOctal);
    notify("ConstrainWord", &FamilyChild::ConstrainWord);
    notify("ConstrainLong", &FamilyChild::ConstrainLong);
    notify("ConstrainInt", &FamilyChild::ConstrainInt);
    notify("ConstrainFloat", &FamilyChild::ConstrainFloat);
    notify("ConstrainWindup", &FamilyChild::ConstrainWindup);
    notify("ConstrainCycleTime", &FamilyChild::ConstrainCycleTime);
    notify("ConstrainPD", &FamilyChild::ConstrainPD);
    notify("ConstrainI", &FamilyChild::ConstrainI);
    notify("ConstrainWeek", &FamilyChild::ConstrainWeek);
    // Source combos and trailing characters.
    notify("SourceChange", &FamilyChild::SourceChange);
    notify("SourceExit", &FamilyChild::SourceExit);
    notify("CharacterSend", &FamilyChild::CharacterSend);
    publish(QStringLiteral("TrapDel"),
            platform::KeyEvent([this](Component* s, unsigned short& k, unsigned sh) { TrapDel(s, k, sh); }));
    keyPress("IgnoreKeys", &FamilyChild::IgnoreKeys);
    publishSharedCoreHandlers();
}

// ---- The meter clock ---------------------------------------------------------------------

void FamilyChild::GetTime(Component*) {
    if (PcTimeLabel)
        PcTimeLabel->setCaption(platform::formatDateTime(QStringLiteral("hh:nn:ss dddd, d mmm yyyy"), Now()));
    if (meterLive()) SendCommand(QStringLiteral("SR213"));
}

void FamilyChild::StopClock(Component*) {
    if (ClockTimer) ClockTimer->setEnabled(false);
}

// Writes the PC's date and time into the meter clock, then reads the clock back.
void FamilyChild::SetClock(Component*) {
    const QDateTime now = Now();
    const QDate date = now.date();
    const QTime time = now.time();
    const int values[] = {time.second(), time.minute(), time.hour(),      date.dayOfWeek() % 7 + 1,
                          date.day(),    date.month(),  date.year() % 100};
    for (int i = 0; i < 7; ++i) SendCommand(QStringLiteral("SW%1,%2").arg(213 + i).arg(values[i]));
    for (int r = 213; r <= 219; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
}

bool FamilyChild::portOpen() const {
    return host_ && host_->PortOpen();
}

bool FamilyChild::meterLive() const {
    return host_ && host_->IsMeterLive();
}

QString FamilyChild::imageCell(int index) const {
    if (index < 0 || index >= ImageSize || !StringGrid1) return {};
    return StringGrid1->Cell(index % 8, index / 8);
}

void FamilyChild::setImageCell(int index, const QString& value) {
    if (index < 0 || index >= ImageSize || !StringGrid1) return;
    StringGrid1->setCell(index % 8, index / 8, value);
}

// ---- Command channel -------------------------------------------------------------------

bool FamilyChild::SendCommand(const QString& text) {
    // A reply never writes: what the controls moved by the dispatcher ask for is dropped.
    if (ShowingReply() && caseSending_ == 0) return false;
    return transmit(text);
}

bool FamilyChild::sendFromCase(const QString& text) {
    DepthScope sending(caseSending_);
    return transmit(text);
}

bool FamilyChild::transmit(const QString& text) {
    if (!plugin::TChild::CommandSafe(text)) return false;
    if (portOpen()) {
        host_->SendQueueAdd((text + QLatin1Char('*')).toUtf8().constData());
        return true;
    }
    AnswerOffline(text);
    return true;
}

void FamilyChild::AnswerOffline(const QString& text) {
    if (text.startsWith(QLatin1String("SW"))) {
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma < 0) return;
        const int index = plugin::registerIndex(text.mid(2, comma - 2));
        if (index < 0) return;
        ReceiveReply(QStringLiteral("%1*%2").arg(index).arg(text.mid(comma + 1)));
    } else if (text.startsWith(QLatin1String("SR"))) {
        // Before the data is loaded the image holds nothing worth answering.
        if (!DataLoaded) return;
        const int index = plugin::registerIndex(text.mid(2));
        if (index < 0) return;
        ReceiveReply(QStringLiteral("%1*%2").arg(index).arg(imageCell(index)));
    }
}

// ---- Reply intake ----------------------------------------------------------------------

bool FamilyChild::splitReply(const QString& line, int& index, QString& value) {
    const qsizetype star = line.indexOf(QLatin1Char('*'));
    if (star < 0) return false;
    const auto parsed = platform::tryStrToInt(line.left(star));
    if (!parsed) return false;
    index = *parsed;
    value = line.mid(star + 1);
    return true;
}

void FamilyChild::storeReply(int index, const QString& value) {
    // Negative indexes (notes lines) and indexes beyond the image are never stored: a damaged
    // file must not write outside the image.
    setImageCell(index, value);
}

void FamilyChild::enablePagesByBacklog() {
    if (PageControl1) PageControl1->setEnabled(!host_ || host_->SendQueueCount() < BusyBacklog);
}

void FamilyChild::ReceiveReply(const QString& line) {
    enablePagesByBacklog();
    int index = 0;
    QString value;
    if (!splitReply(line, index, value)) return;
    storeReply(index, value);
    if (index == completionIndex()) DataLoaded = true;
    queueReply(line);
}

void FamilyChild::queueReply(const QString& line) {
    ReplyQueue->Add(line);
    if (!DataLoaded) return;
    if (ShowingReply()) {
        // A line answered at once while a case runs (offline): this call shows its own line,
        // and the loop that runs the case goes on with the lines after it.
        const int last = ReplyQueue->Count() - 1;
        const QString own = ReplyQueue->Strings(last);
        ReplyQueue->Delete(last);
        dispatchLine(own);
        return;
    }
    drainReplyQueue();
}

void FamilyChild::drainReplyQueue() {
    while (ReplyQueue->Count() > 0) {
        const QString next = ReplyQueue->Strings(0);
        ReplyQueue->Delete(0);
        dispatchLine(next);
    }
}

// A line the dispatcher cannot show is reported, and the lines after it are still shown.
void FamilyChild::dispatchLine(const QString& line) {
    int index = 0;
    QString value;
    if (!splitReply(line, index, value)) return;
    DepthScope depth(dispatchDepth_);
    platform::guarded([&] { DispatchReply(index, value); });
}

// ---- Brightness ------------------------------------------------------------------------

void FamilyChild::Brightness(Component*) {
    // A position the dispatcher set is the meter's already.
    if (ShowingReply() || !TrackBar1) return;
    const QString position = QString::number(TrackBar1->Position());
    if (SendCommand(QStringLiteral("SW148,") + position)) SendCommand(QStringLiteral("SR148"));
}

// ---- File loading ----------------------------------------------------------------------

int FamilyChild::LoadData(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxDataFileBytes) {
        platform::messageBox(platform::MsgKind::Warning,
                             QStringLiteral("The file \"%1\" could not be read.").arg(fileName),
                             platform::Buttons::OK);
        return 0;
    }
    const QString text = platform::fileText(file.readAll());
    // Bytes that no data file holds (the rule every writer keeps): no file of ours.
    if (platform::firstNotInFile(text)) {
        platform::messageBox(
            platform::MsgKind::Warning,
            QStringLiteral("The file \"%1\" was not loaded: it is not a text file.").arg(fileName),
            platform::Buttons::OK);
        return 0;
    }
    // The header: maker word, model, version and kind, separated by white space.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = text.trimmed().split(space, Qt::SkipEmptyParts);
    if (words.size() < 4) return 0;
    return loadByKind(words[3], text) ? 1 : 0;
}

}  // namespace older_family
