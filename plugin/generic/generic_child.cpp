// The generic window: building it, the start-up read, the reply intake with its immediate
// actions, the read-all, the refresh of the active page and the choice of the writer and
// reader of a file.
#include "plugin/generic/generic_child.h"

#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "plugin/base_model/base_model_line.h"
#include "plugin/core/notes_watch.h"
#include "plugin/pages/lin_table_dialog.h"

namespace generic {

using platform::Component;

TChild::TChild(const QString& formPath, host::HostInterface* host) : FamilyChild(host) {
    // The table dialog: tables 2-4 can be chosen only on a meter with several tables.
    declareShared();
#define GENERIC_CONTROL(Kind, Name) declare(Name, QStringLiteral(#Name));
#include "plugin/generic/generic_controls.def"
#undef GENERIC_CONTROL
    publishShared();
    publishHandlers();
    // Builds the controls; the form's OnCreate (Init) sends the first read.
    load(formPath);
    ClockTimer = Timer2;
    PcTimeLabel = Label270;
    MeterTimeLabel = Label272;
    MeterDateLabel = Label275;
    plugin::watchNotes(Memo1, host);
    watchLinTableEdits();
}

TChild::~TChild() {
    // Nothing the controls raise while they are taken down may reach a handler.
    if (Timer2) Timer2->setEnabled(false);
    raiseDestroy();
}

void TChild::publishHandlers() {
    auto notify = [this](const char* name, void (TChild::*fn)(Component*)) {
        publish(QLatin1String(name), platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); }));
    };
    notify("Init", &TChild::Init);
    notify("ChangePage", &TChild::ChangePage);
    notify("PollMeter", &TChild::PollMeter);
    notify("PollEnable", &TChild::PollEnable);
    notify("Reg707", &TChild::Reg707);
    notify("Annunciators", &TChild::Annunciators);
    notify("ClickReadLog", &TChild::ClickReadLog);
    notify("ClickLogReset", &TChild::ClickLogReset);
}

// ---- Start-up --------------------------------------------------------------------------

// Only the meter address is read now; its reply starts the read-all.
void TChild::Init(Component*) {
    DataLoaded = false;
    DisplayDigits = 5;
    if (Label273) {
        if (Memo1) Memo1->setFont(Label273->Font());
        if (Memo2) Memo2->setFont(Label273->Font());
    }
    RegisterLimit = 730;
    SendCommand(QStringLiteral("SR150"));
}

QStringList TChild::ReadAllCommands() const {
    QStringList commands;
    auto read = [&commands](int from, int to) {
        for (int r = from; r <= to; ++r) commands << QStringLiteral("SR%1").arg(r);
    };
    for (char c = 'A'; c <= 'X'; ++c) commands << QStringLiteral("SR") + QLatin1Char(c);
    commands << QStringLiteral("SR142") << QStringLiteral("SR193") << QStringLiteral("SR225");
    read(199, 205);
    read(142, 147);
    read(170, 184);
    // Registers 722 and 727 are never read here (727 streams the log).
    for (int r = 1; r < RegisterLimit; ++r)
        if (r != 722 && r != 727) commands << QStringLiteral("SR%1").arg(r);
    read(2049, 2144);
    return commands;
}

void TChild::Update() {
    for (const QString& command : ReadAllCommands()) SendCommand(command);
}

// ---- Reply intake ----------------------------------------------------------------------

void TChild::ReceiveReply(const QString& line) {
    // What the intake shows leaves a control the user is editing as they typed it.
    const platform::KeepUserEdits keepUserEdits;
    enablePagesByBacklog();
    int index = 0;
    QString value;
    if (!splitReply(line, index, value)) return;
    storeReply(index, value);
    switch (index) {
        case 182:
            ShowMeterAddress(value);
            break;
        case 186:
            TakeVersion(value);
            break;
        case LiveIndex:
            readCompleted();
            break;
        default:
            break;
    }
    // The first reply after start (or after a drained backlog) starts the read-all.
    if (!DataLoaded && ReplyQueue->Count() == 0) Update();
    queueReply(line);
}

void TChild::ShowMeterAddress(const QString& value) {
    if (Label23) Label23->setCaption(value);
}

// The model text decides the display digits; the version gives the caption and the version
// number; the controls of tables 2-4 and of the log follow the meter's table option.
void TChild::TakeVersion(const QString& value) {
    const QString model = imageCell(185);
    DisplayDigits = model.contains(QLatin1Char('5')) ? 5 : 6;
    DisplayMax = DisplayDigits == 5 ? 99999 : 999999;
    DisplayMin = DisplayDigits == 5 ? -19999 : -199999;
    setCaption(model + QStringLiteral("  ") + value);
    // A version text that is no number once its "." and ":" are gone counts as 0.
    VersionNumber = platform::tryStrToInt(plugin::base_model::DigitsOnly(value, true, false)).value_or(0);
    ApplyTableOption();
}

void TChild::ApplyTableOption() {
    const bool several = !SingleTable;
    for (platform::Control* c :
         std::initializer_list<platform::Control*>{GroupBox39, Panel15, Panel16, Panel17, StringGrid4,
                                                   StringGrid5, StringGrid6, Button9, Button11, Memo2})
        if (c) c->setEnabled(several);
}

// ---- Refresh, files --------------------------------------------------------------------

bool TChild::UploadFromMeter() {
    if (PageControl1->ActivePageIndex() != LinearizationPage) {
        // The read-all again; the window stays live, so the replies show as they come.
        Update();
        return true;
    }
    for (int t : chosenLinTables()) {
        SendCommand(QStringLiteral("SR%1").arg(710 + t));
        SendCommand(QStringLiteral("SR%1").arg(714 + t));
        const int first = 193 + 64 * t;
        for (int r = first; r < first + 64; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
    }
    return true;
}

// On the "Linearization" page the chosen tables, on every other page the configuration up to
// the register limit. True when commands were queued: with no table chosen, or a table or
// register the meter could not take, or the meter's settings still being read, nothing is
// written.
bool TChild::DownloadToMeter() {
    if (ShowingReply()) return false;
    if (PageControl1->ActivePageIndex() == LinearizationPage) return downloadLinTables();
    return downloadConfiguration(configurationHighest());
}

QString TChild::SaveKind() const {
    switch (PageControl1->ActivePageIndex()) {
        case LinearizationPage:
            return QStringLiteral("Linearization Data|*.csv");
        case LoggingPage:
            return QStringLiteral("Log Data|*.txt");
        default:
            return QStringLiteral("Configuration Data|*.cfg");
    }
}

void TChild::SaveFile(int fileHandle) {
    switch (PageControl1->ActivePageIndex()) {
        case LinearizationPage:
            SaveLinTable(fileHandle);
            break;
        case LoggingPage:
            SaveLog(fileHandle);
            break;
        default:
            SaveConfiguration(fileHandle);
            break;
    }
}

// The log text as the memo holds it.
void TChild::SaveLog(int fileHandle) {
    platform::writeFileText(fileHandle, Memo2->Text());
}

// The generic window reads linearization files only.
bool TChild::loadByKind(const QString& kind, const QString& text) {
    if (!kind.contains(QLatin1String("Linearization"), Qt::CaseInsensitive)) return false;
    PageControl1->setActivePageIndex(linearizationPage());
    LoadLinTable(text);
    return true;
}

}  // namespace generic
