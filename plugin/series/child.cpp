#include "plugin/core/child.h"

#include <QtGlobal>
#include <utility>

#include "host/host_interface.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "plugin/base_model/k_factor_dialog.h"
#include "plugin/core/code_line.h"
#include "plugin/core/edit_bindings.h"
#include "plugin/core/notes_watch.h"
#include "plugin/core/numeric_editors.h"
#include "plugin/dispatch/dispatcher.h"
#include "plugin/pages/bargraph.h"
#include "plugin/pages/bulk_transfers.h"
#include "plugin/pages/page_handlers.h"
#include "plugin/variants/a_variant_handlers.h"

// The series window's base form (":/core/forms/TChild.yaml"), embedded with the shared code:
// each deliverable's form names it as its base.
static void initChildForm() {
    Q_INIT_RESOURCE(child_form);
}

namespace plugin {

using platform::Component;

int registerIndex(const QString& registerText) {
    if (registerText.isEmpty()) return -1;
    const QChar first = registerText[0];
    if (first >= 'A' && first <= 'Z') return first.unicode() - 'A';
    bool ok = false;
    const int n = registerText.toInt(&ok);
    return ok && n >= 0 ? n + 32 : -1;
}

TChild::TChild(const ModelProfile& profile, host::HostInterface* host)
    : Form("TChild"),
      ReplyQueue(std::make_unique<platform::StringList>()),
      profile_(profile),
      host_(host),
      codeLine_(makeCodeLine(profile.codeLine)),
      dispatcher_(std::make_unique<ReplyDispatcher>(*this)),
      initialRead_(profile.initialReadCommands()),
      fileFeed_(widget(), [this] { return ConfigurationSettings(); }) {
    Now = [] { return QDateTime::currentDateTime(); };
    livePolling_.watchWith([this] { return meterLive(); });
    backlogPages_.watchWith([this] { return host_ ? host_->SendQueueCount() : 0; });

#define CHILD_CONTROL(Kind, Name) declare(Name, profile_.formName(QStringLiteral(#Name)));
#include "plugin/core/child_controls.def"
#undef CHILD_CONTROL
    if (!profile_.serialAddressLabel.isEmpty()) declare(SerialAddressLabel, profile_.serialAddressLabel);
    if (profile_.series == QLatin1Char('L')) declare(FunctionThreeLabel, QStringLiteral("Label482"));
    if (profile_.dispatcherCases.is(QStringLiteral("memory"), QStringLiteral("capacity_label")))
        declare(MemoryRowLabel, QStringLiteral("Label367"));
    // The bargraph's controls; ComboBox95, Panel15-Panel17 and Label512, which every form
    // holds, are taken from the form once it is built.
    if (profile_.pieces.bargraph) {
        declare(Bar.ProgressBar1, QStringLiteral("ProgressBar1"));
        declare(Bar.Label482, QStringLiteral("Label482"));
        declare(Bar.Label485, QStringLiteral("Label485"));
        declare(Bar.Label714, QStringLiteral("Label714"));
        declare(Bar.Label715, QStringLiteral("Label715"));
        declare(Bar.Label717, QStringLiteral("Label717"));
        declare(Bar.Label718, QStringLiteral("Label718"));
        declare(Bar.Label719, QStringLiteral("Label719"));
        declare(Bar.RadioGroup11, QStringLiteral("RadioGroup11"));
        declare(Bar.RadioGroup12, QStringLiteral("RadioGroup12"));
        for (int k : {0, 1, 5, 6}) declare(Bar.Bands[size_t(k)], QStringLiteral("Panel%1").arg(13 + k));
        const char* boundaries[] = {nullptr, "Label514", "Label711", "Label710", "Label709", "Label515"};
        for (int k = 1; k < 6; ++k) declare(Bar.Boundaries[size_t(k)], QLatin1String(boundaries[k]));
        // A form that names the totaliser controls otherwise leaves these two to the bar alone.
        if (profile_.formNames.count(QStringLiteral("ComboBox95")))
            declare(Bar.ComboBox95, QStringLiteral("ComboBox95"));
        if (profile_.formNames.count(QStringLiteral("Label512")))
            declare(Bar.Boundaries[0], QStringLiteral("Label512"));
    }

    publish("Init", platform::NotifyEvent([this](Component* s) { Init(s); }));
    publish("ChangePage", platform::NotifyEvent([this](Component* s) { ChangePage(s); }));
    publish("PollMeter", platform::NotifyEvent([this](Component* s) { PollMeter(s); }));
    publish("GetTime", platform::NotifyEvent([this](Component* s) { GetTime(s); }));
    publish("StopClock", platform::NotifyEvent([this](Component* s) { StopClock(s); }));
    publish("SetClock", platform::NotifyEvent([this](Component* s) { SetClock(s); }));
    publish("MouseDownHint",
            platform::MouseEvent([this](Component* s, platform::MouseButton b, unsigned shift, int x, int y) {
                MouseDownHint(s, b, shift, x, y);
            }));

    registerEditHandler("PollEnable", [this](Component* s) { PollEnable(s); });
    publishHandlers();
    installPageHandlers(*this);
    // The pieces the profile selects in place of CedarB's, and the K factor calculator.
    installVariantHandlers(*this);
    installKFactorHandler(*this);
    if (profile_.pieces.bargraph) installBargraphHandlers(*this);
    if (profile_.dispatcher == DispatcherKind::BaseModel)
        installBaseModelReplyCases(*this, *dispatcher_);
    else
        installReplyCases(*this, *dispatcher_);
    // Groups of cases the profile shows another way.
    installCaseForms(*this, *dispatcher_);
    // The series-variant line's bargraph cases (Maple's come with the base-model cases).
    if (profile_.pieces.bargraph && profile_.dispatcher != DispatcherKind::BaseModel)
        installBargraphCases(*this, *dispatcher_);

    bindings_ = deliverableEditBindings(profile_);
    numericEditors_ = deliverableNumericEditors(profile_);

    // Builds the controls; the form's OnCreate (Init) queues the initial read.
    static const bool baseFormRegistered = (initChildForm(), true);
    (void)baseFormRegistered;
    load(profile_.formPath);

    if (profile_.pieces.bargraph) {
        // Taken by the form's own names: a form that gives the totaliser controls other names
        // keeps ComboBox95 and Label512 for the bar.
        Bar.ComboBox95 = dynamic_cast<platform::ComboBox*>(FindComponent(QStringLiteral("ComboBox95")));
        Bar.Bands[2] = Panel15;
        Bar.Bands[3] = Panel16;
        Bar.Bands[4] = Panel17;
        Bar.Boundaries[0] = dynamic_cast<platform::Label*>(FindComponent(QStringLiteral("Label512")));
        if (!Bar.ComboBox95 || !Bar.Boundaries[0])
            throw platform::Error(
                QStringLiteral("%1: the bargraph needs ComboBox95 and Label512").arg(className()));
    }
    checkEditBindings(*this, bindings_);
    checkNumericEditors();
    TrackBar1->setMax(profile_.brightnessMax);
    if (auto* group = dynamic_cast<platform::GroupBox*>(TrackBar1->Parent()))
        group->setCaption(profile_.brightnessCaption);
    // Display Settings shows the second and third display's source only on the models that
    // have that display (series M keeps the second as its bargraph source).
    const std::pair<platform::ComboBox*, bool> displaySources[] = {
        {ComboBox92, profile_.pieces.secondDisplaySource}, {ComboBox60, profile_.pieces.thirdDisplaySource}};
    for (const auto& [combo, shown] : displaySources)
        if (auto* group = dynamic_cast<platform::GroupBox*>(combo->Parent())) group->setVisible(shown);
    watchNotes(Memo1, host_);
}

TChild::~TChild() {
    // The window's members go before its controls: nothing that the controls may still
    // raise while they are taken down (a page change, a focus leaving a page, a timer)
    // must reach a handler of this window, nor a received line the dispatcher.
    ReplyQueue->OnChange = nullptr;
    downloadWatch_.reset();
    replacedWatch_.reset();
    if (Timer1) Timer1->setEnabled(false);
    if (Timer2) Timer2->setEnabled(false);
    if (PageControl1) PageControl1->OnChange = nullptr;
    if (TabSheet10) {
        TabSheet10->OnExit = nullptr;
        TabSheet10->OnShow = nullptr;
    }
}

bool TChild::portOpen() const {
    return host_ && host_->PortOpen();
}

bool TChild::meterLive() const {
    return host_ && host_->IsMeterLive();
}

QString TChild::imageCell(int index) const {
    if (index < 0) return {};
    return StringGrid1->Cell(index % 8, index / 8);
}

void TChild::KeepAnswered(int index, const QString& value) {
    // Within the registers the window reads, as the reply intake keeps them.
    if (index < 32 || index > profile_.highestIndex) return;
    const int row = index / 8;
    if (profile_.dataTableGrows && StringGrid1->RowCount() <= row) StringGrid1->setRowCount(row + 1);
    StringGrid1->setCell(index % 8, row, value);
    // A table point the meter took: a changed table it now holds as the page shows it is
    // no longer unsaved work.
    if (ChangedLinTables != 0 && index >= 289 && index < 545) RecheckChangedLinTables();
}

// The source combo's register as the register image holds it, shown by the register's reply
// case.
void TChild::ShowHeldSource(platform::ComboBox* combo) {
    const int index = combo->Tag() + 32;
    const QString held = imageCell(index);
    const ReplyDispatcher::Body show = dispatcher().caseOf(index);
    // Setting a combo's text or item from code raises no change: nothing is written.
    const bool before = Updating;
    Updating = true;
    try {
        if (show && !held.isEmpty())
            show(*this, held);
        else if (!held.isEmpty())
            SetSourceCombo(combo, held);
        else
            combo->setItemIndex(-1);
    } catch (const std::exception&) {
        // A value its case cannot read leaves the combo empty rather than showing the text
        // the meter was not sent.
        combo->setItemIndex(-1);
    }
    Updating = before;
}

void TChild::registerEditHandler(const QString& name, platform::NotifyEvent handler) {
    editHandlers_[name] = std::move(handler);
}

void TChild::publishHandler(const QString& name, platform::Handler handler) {
    if (profile_.publishes(name)) publish(name, std::move(handler));
}

bool TChild::hasEditHandler(const QString& name) const {
    return editHandlers_.count(name) > 0;
}

QStringList TChild::PendingEditHandlers() const {
    QStringList pending;
    for (const EditBinding& b : bindings_)
        if (!hasEditHandler(b.handler) && !pending.contains(b.handler)) pending << b.handler;
    return pending;
}

// ---- Command channel -------------------------------------------------------------------

// A command travels as one line ended by "*": a "*" or a control character inside it would
// end or break it on the way, and the meter would act on the pieces. Such a command is never
// sent. The one exception is the print string (a write of register X), whose line breaks
// travel as CR LF pairs. A character no single byte holds would reach the meter as "?": such
// a command is not sent either. Every command the window sends is checked here, by this one
// rule.
bool TChild::CommandSafe(const QString& command) {
    const bool printString = command.startsWith(QLatin1String("SWX,"));
    for (qsizetype i = 0; i < command.size(); ++i) {
        const char16_t c = command[i].unicode();
        if (c == '*' || !platform::isOneByte(command[i])) return false;
        if (c < 32 || c == 127) {
            if (printString && c == '\r' && i + 1 < command.size() && command[i + 1] == QLatin1Char('\n')) {
                ++i;
                continue;
            }
            return false;
        }
    }
    return true;
}

QString TChild::WriteCommand(const QString& reg, const QString& value) {
    return QStringLiteral("SW%1,%2").arg(reg, value);
}

bool TChild::WriteRegister(const QString& reg, const QString& value, bool readBack) {
    if (!SendCommand(WriteCommand(reg, value))) return false;
    if (readBack) SendCommand(QStringLiteral("SR") + reg);
    return true;
}

bool TChild::SendCommand(const QString& text) {
    if (!CommandSafe(text)) return false;
    // A reply never writes: what the controls moved by a dispatcher case ask for is dropped.
    if (!dispatcher_->mayHandlersSend()) return false;
    if (portOpen()) {
        ++commandsQueued_;
        host_->SendQueueAdd((text + QLatin1Char('*')).toUtf8().constData());
        noteQueued(text);
        return true;
    }
    // Offline every command is answered at once: nothing is waiting for the meter. A write
    // is then held by this window alone, until it is saved: the host asks before dropping it.
    ForgetQueuedReads();
    if (host_ && text.startsWith(QLatin1String("SW"))) host_->NoteUnsavedEdit(text.toUtf8().constData());
    AnswerOffline(text);
    return true;
}

bool TChild::SharedCodeWord(int index) {
    const int reg = index - 32;
    return (reg >= 129 && reg <= 139) || (reg >= 142 && reg <= 147) || (reg >= 193 && reg <= 198) ||
           (reg >= 775 && reg <= 780);
}

// A read of a shared code word is counted; a write of one makes every read of the word
// queued before it stale (the host sends one command at a time, in order, so their replies
// all come before the write reaches the meter).
void TChild::noteQueued(const QString& command) {
    const bool read = command.startsWith(QLatin1String("SR"));
    if (!read && !command.startsWith(QLatin1String("SW"))) return;
    const qsizetype comma = command.indexOf(QLatin1Char(','));
    const QString reg = read ? command.mid(2) : command.mid(2, comma < 0 ? -1 : comma - 2);
    const int index = registerIndex(reg);
    if (index < 0 || !SharedCodeWord(index)) return;
    if (read) {
        ++queuedReads_[index].outstanding;
    } else if (auto it = queuedReads_.find(index); it != queuedReads_.end()) {
        it->second.stale = it->second.outstanding;
    }
}

bool TChild::StaleReadBack(int index) {
    if (queuedReads_.empty()) return false;
    // With the host's queue empty the reply is the last one that was waiting: no later write
    // can follow it. A closed port gets no replies (a configuration file's lines come then).
    if (!portOpen() || host_->SendQueueCount() == 0) {
        ForgetQueuedReads();
        return false;
    }
    const auto it = queuedReads_.find(index);
    if (it == queuedReads_.end()) return false;
    QueuedReads& reads = it->second;
    const bool stale = reads.stale > 0;
    if (stale) --reads.stale;
    if (--reads.outstanding <= 0) queuedReads_.erase(it);
    return stale;
}

void TChild::ForgetQueuedReads() {
    queuedReads_.clear();
}

bool TChild::ShowingReply() const {
    return dispatcher_->busy();
}

void TChild::AnswerOffline(const QString& text) {
    codeLine_->answerOffline(*this, text);
}

// True only when the page's transfer queued its commands for the meter.
bool TChild::DownloadToMeter() {
    switch (PageControl1->ActivePageIndex()) {
        case LinearizationPage:
            return DownloadLinTables();
        case CustomProgrammingPage:
            return DownloadProgram();
        default:
            return DownloadConfiguration(profile_.downloadBound);
    }
}

bool TChild::UploadFromMeter() {
    if (PageControl1->ActivePageIndex() != 9) {
        Init(this);
        return true;
    }
    // Tables 2 to 4 are chosen in the table dialog; without it, table 1 is read.
    int mask = 1;
    if (TablesTwoToFour && SelectLinTables) mask = SelectLinTables();
    for (int t = 1; t <= 4; ++t) {
        if (!(mask & (1 << (t - 1)))) continue;
        SendCommand(QStringLiteral("SR%1").arg(710 + t));
        SendCommand(QStringLiteral("SR%1").arg(714 + t));
        for (int r = 193 + 64 * t; r <= 256 + 64 * t; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
    }
    return true;
}

// ---- Dispatcher --------------------------------------------------------------------------

void TChild::DispatchReply(platform::StringList* Sender) {
    if (Sender) dispatcher_->dispatch(*Sender);
}

}  // namespace plugin
