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
#include "plugin/core/register_value.h"
#include "plugin/pages/lin_table_dialog.h"

namespace older_family {

using platform::Component;

namespace {

// Counts a level for the time of a scope, also when what runs in it throws.
struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
};

// A file larger than this is no data file of the window.
constexpr qint64 MaxDataFileBytes = 16 * 1024 * 1024;

}  // namespace

FamilyChild::FamilyChild(host::HostInterface* host)
    : Form("TChild"),
      ReplyQueue(std::make_unique<platform::StringList>()),
      host_(host),
      fileFeed_(widget(), [this] { return configurationSettings(); }) {
    // The table dialog: tables 2 to 4 can be ticked only on a meter that has them.
    SelectLinTables = [this] { return plugin::SelectLinTables(!SingleTable); };
    livePolling.watchWith([this] { return meterLive(); });
    backlogPages_.watchWith([this] { return host_ ? host_->SendQueueCount() : 0; });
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

// ---- The meter clock's replies -----------------------------------------------------------

namespace {

// Clock registers by index.
constexpr int Seconds = 245;
constexpr int Minutes = 246;
constexpr int Hours = 247;
constexpr int Register216 = 248;
constexpr int Day = 249;
constexpr int Month = 250;
constexpr int Year = 251;

// What the time and date labels show while the clock cells make no time or date.
const QString NoTime = QStringLiteral("--:--:--");
const QString NoDate = QStringLiteral("--/--/--");

}  // namespace

void FamilyChild::ShowMeterClock(int index, const QString& value) {
    // The register read next when this one is at the value where it turns over. The read is
    // the case's own: with no port open it is answered at once from the register image, and
    // that answer is shown (once) before this case goes on.
    if (const auto n = plugin::registerWord(value)) {
        int next = 0;
        if ((index == Seconds || index == Minutes || index == Hours) && *n == 0) next = index - 31;
        if (index == Register216 && *n > 28) next = 218;
        if (index == Month && *n == 12) next = 219;
        if (next) sendFromCase(QStringLiteral("SR%1").arg(next));
    }
    if (index == Seconds && !imageCell(Hours).isEmpty() && MeterTimeLabel) {
        const auto h = plugin::registerWord(imageCell(Hours));
        const auto m = plugin::registerWord(imageCell(Minutes));
        const auto s = plugin::registerWord(imageCell(Seconds));
        const QTime time = h && m && s ? QTime(*h, *m, *s) : QTime();
        MeterTimeLabel->setCaption(
            time.isValid()
                ? platform::formatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(QDate(2000, 1, 1), time))
                : NoTime);
    }
    if (index != Year || !MeterDateLabel) return;
    // A number outside low..high is replaced in the image by the fallback; a cell that holds
    // no number is left as it is and gives nothing. The year cell "2000" is the year 2000
    // itself, any other year one of the century. Nothing of the process's date settings is
    // changed for it.
    const auto cell = [this](int at, int low, int high, int fallback) -> std::optional<int> {
        const auto n = plugin::registerWord(imageCell(at));
        if (!n) return std::nullopt;
        if (*n >= low && *n <= high) return n;
        setImageCell(at, QString::number(fallback));
        return fallback;
    };
    const auto d = cell(Day, 1, 31, 1);
    const auto m = cell(Month, 1, 12, 1);
    const auto y = cell(Year, 1, 99, 2000);
    const QDate date = d && m && y ? QDate(*y >= 2000 ? *y : 2000 + *y, *m, *d) : QDate();
    MeterDateLabel->setCaption(date.isValid() ? platform::formatDateTime(QStringLiteral("dddd, d mmm yyyy"),
                                                                         QDateTime(date, QTime(0, 0)))
                                              : NoDate);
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
    if (!replyGuard_.mayHandlersSend()) return false;
    // A person's write with the port closed is held by this window alone, until it is saved:
    // the host asks before dropping it.
    if (host_ && !portOpen() && text.startsWith(QLatin1String("SW")) && plugin::TChild::CommandSafe(text))
        host_->NoteUnsavedEdit(text.toUtf8().constData());
    return transmit(text);
}

bool FamilyChild::sendFromCase(const QString& text) {
    return replyGuard_.sendFromCase([&] { return transmit(text); });
}

bool FamilyChild::transmit(const QString& text) {
    if (!plugin::TChild::CommandSafe(text)) return false;
    if (portOpen()) {
        ++commandsQueued_;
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
    fileFeed_.took(index);
}

void FamilyChild::enablePagesByBacklog() {
    backlogPages_.apply(PageControl1);
}

void FamilyChild::ReceiveReply(const QString& line) {
    // What the intake shows leaves a control the user is editing as they typed it.
    const platform::KeepUserEdits keepUserEdits;
    enablePagesByBacklog();
    int index = 0;
    QString value;
    if (!splitReply(line, index, value)) return;
    storeReply(index, value);
    if (index == completionIndex()) {
        readCompleted();
        DepthScope upload(uploadDepth_);
        queueReply(line);
        return;
    }
    queueReply(line);
}

void FamilyChild::readCompleted() {
    DataLoaded = true;
    if (Timer1) livePolling.resume(*Timer1, meterLive());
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
    const plugin::ReplyGuard::Showing showing(replyGuard_);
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
