// The older family's window: building it, the initial read, live-value polling, the page
// change, the refresh of the active page and the choice of the writer and reader of a file.
#include "plugin/older_family/older_child.h"

#include <unistd.h>

#include <QtGlobal>

#include "host/host_interface.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/formdesc.h"
#include "plugin/core/notes_watch.h"

// The family window's base form (":/older_family/forms/TChild.yaml"), embedded with the
// family's code: Alder's and Birch's forms name it as their base.
static void initFamilyForm() {
    Q_INIT_RESOURCE(older_family_form);
}

namespace older_family {

using platform::Component;

TChild::TChild(Model m, const QString& formPath, host::HostInterface* host)
    : FamilyChild(host), model(m), Birch(m == Model::Birch) {
    declareShared();
#define FAMILY_CONTROL(Kind, Name) declare(Name, QStringLiteral(#Name));
#define ALDER_CONTROL(Kind, Name) \
    if (!Birch) declare(Name, QStringLiteral(#Name));
#define BIRCH_CONTROL(Kind, Name) \
    if (Birch) declare(Name, QStringLiteral(#Name));
#include "plugin/older_family/family_controls.def"
#undef FAMILY_CONTROL
#undef ALDER_CONTROL
#undef BIRCH_CONTROL
    publishShared();
    publishHandlers();
    // The meter clock's timer and the PC's time label, on the forms that show the clock.
    static const bool baseFormRegistered = (initFamilyForm(), true);
    (void)baseFormRegistered;
    const platform::FormDescription description = platform::loadFormDescription(formPath);
    if (description.find(QStringLiteral("Timer2"))) declare(ClockTimer, QStringLiteral("Timer2"));
    if (description.find(QStringLiteral("Label270"))) declare(PcTimeLabel, QStringLiteral("Label270"));
    publishCoreHandlers();
    // Builds the controls; the form's OnCreate (Init) queues the initial read.
    load(description);
    // The meter clock's time and date labels, for the family's clock cases.
    MeterTimeLabel = Label272;
    MeterDateLabel = Label275;
    plugin::watchNotes(Memo1, host);
    watchLinTableEdits();
}

TChild::~TChild() {
    raiseDestroy();
    if (ClockTimer) ClockTimer->setEnabled(false);
}

void TChild::publishHandlers() {
    auto notify = [this](const char* name, void (TChild::*fn)(Component*)) {
        publish(QLatin1String(name), platform::NotifyEvent([this, fn](Component* s) { (this->*fn)(s); }));
    };
    notify("Init", &TChild::Init);
    notify("ChangePage", &TChild::ChangePage);
    notify("PollMeter", &TChild::PollMeter);
    notify("PollEnable", &TChild::PollEnable);
    notify("DblClickTextEdit", &TChild::DblClickTextEdit);
    notify("KFactor", &TChild::KFactor);
    notify("RGroupOnClick", &TChild::RGroupOnClick);
    notify("CharacterSend", &TChild::CharacterSend);
    notify("SourceExit", &TChild::SourceExit);
    notify("SourceChange", &TChild::SourceChange);
    notify("SPSourceChange", &TChild::SPSourceChange);
    notify("FormatDisplay", &TChild::FormatDisplay);
    notify("ResultProcessing", &TChild::ResultProcessing);
    notify("LogStampChange", &TChild::LogStampChange);
    notify("SPModeChange", &TChild::SPModeChange);
    notify("SPTrackingChange", &TChild::SPTrackingChange);
    notify("ResetValueChange", &TChild::ResetValueChange);
    notify("SPTrackingResetClick", &TChild::SPTrackingResetClick);
    notify("SPPrintClick", &TChild::SPPrintClick);
    publish(QStringLiteral("TrapDel"),
            platform::KeyEvent([this](Component* s, unsigned short& k, unsigned sh) { TrapDel(s, k, sh); }));
    publish(QStringLiteral("IgnoreKeys"),
            platform::KeyPressEvent([this](Component* s, char& k) { IgnoreKeys(s, k); }));
}

// ---- Initial read ----------------------------------------------------------------------

QStringList TChild::InitialReadCommands() const {
    QStringList commands;
    auto read = [&commands](int from, int to) {
        for (int r = from; r <= to; ++r) commands << QStringLiteral("SR%1").arg(r);
    };
    for (char c = 'A'; c <= 'X'; ++c) commands << QStringLiteral("SR") + QLatin1Char(c);
    commands << QStringLiteral("SR142") << QStringLiteral("SR193") << QStringLiteral("SR225");
    read(199, 205);
    read(142, 147);
    read(170, 184);
    // The numeric sweep; the model and version (153, 154) are read by both models, so that
    // the caption, the digit count and the file headers carry them. Registers 722 and 727
    // are never read here.
    for (int r = 1; r <= 779; ++r)
        if (r != 722 && r != 727) commands << QStringLiteral("SR%1").arg(r);
    read(2049, 2144);
    return commands;
}

void TChild::Init(Component*) {
    DataLoaded = false;
    DisplayDigits = 5;
    // A new read shows every setpoint's reset value as the meter holds it.
    ResetValueShown.fill(std::nullopt);
    for (platform::ComboBox* combo : {ComboBox1, ComboBox11, ComboBox12, ComboBox13, ComboBox14, ComboBox15,
                                      ComboBox19, ComboBox21, ComboBox22, ComboBox23, ComboBox24})
        if (combo->Items().size() > 0) combo->setItemIndex(0);
    GroupBox11->setCaption(ComboBox11->Text());
    GroupBox21->setCaption(ComboBox21->Text());
    // The input-pin groups carry the positions of their sources in the setpoint source lists.
    const int first = Birch ? 16 : 14;
    platform::GroupBox* pins[] = {GroupBox41, GroupBox42, GroupBox43, GroupBox44, GroupBox45, GroupBox46};
    for (int k = 0; k < 6; ++k) pins[k]->setTag(first + k);
    for (const QString& command : InitialReadCommands()) SendCommand(command);
}

// ---- Polling and pages -----------------------------------------------------------------

void TChild::PollEnable(Component*) {
    Timer1->setEnabled(true);
}

void TChild::PollMeter(Component*) {
    livePolling.follow(*Timer1, meterLive());
    // The reads of the last poll are not answered yet (the meter is silent): none is added.
    if (portOpen() && livePolling.previousPollWaits(host()->SendQueueCount(), CommandsQueued())) return;
    const struct {
        platform::CheckBox* box;
        const char* read;
        platform::Label* label;
    } values[] = {{CheckBox7, "SR2", Label107},   {CheckBox8, "SR3", Label108},
                  {CheckBox9, "SR4", Label111},   {CheckBox10, "SR5", Label112},
                  {CheckBox12, "SR39", Label113}, {CheckBox13, "SR40", Label114},
                  {CheckBox14, "SR16", Label115}, {CheckBox15, "SR17", Label116}};
    for (const auto& v : values) {
        if (v.box->Checked())
            SendCommand(QLatin1String(v.read));
        else
            v.label->setCaption(QStringLiteral("-----"));
    }
    SendCommand(QStringLiteral("SR163"));
    SendCommand(QStringLiteral("SR152"));
    livePolling.polled(CommandsQueued());
}

void TChild::ChangePage(Component*) {
    const int page = PageControl1->ActivePageIndex();
    if (page == DisplayPage)
        livePolling.follow(*Timer1, meterLive());
    else
        livePolling.stop(*Timer1);
    // The meter clock on the "Clock && Data Logging" page, where the form holds one.
    if (ClockTimer) {
        ClockTimer->setEnabled(page == LoggingPage);
        if (page == LoggingPage && meterLive())
            for (int r = 213; r <= 219; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
    }
}

// On the "Linearization" page the chosen tables are read (the fixed table alone when the
// meter has one), one after the other in table order; on any other page the whole initial
// read runs again.
bool TChild::UploadFromMeter() {
    if (PageControl1->ActivePageIndex() != LinearizationPage) {
        Init(nullptr);
        return true;
    }
    const int mask = SingleTable ? 1 : SelectLinTables();
    for (int t = 1; t <= 4; ++t) {
        if (!(mask & (1 << (t - 1)))) continue;
        SendCommand(QStringLiteral("SR%1").arg(710 + t));
        SendCommand(QStringLiteral("SR%1").arg(714 + t));
        for (int r = 193 + 64 * t; r <= 256 + 64 * t; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
    }
    return true;
}

// ---- Files -----------------------------------------------------------------------------

namespace {

// The position of an open file, -1 when it has none (a pipe).
qint64 filePosition(int fileHandle) {
    return qint64(::lseek(fileHandle, 0, SEEK_CUR));
}

}  // namespace

// The writer of the active page. A page or writer that writes nothing raises an error, so
// that the host abandons the file it created and says so: an empty file is never reported
// as saved.
// The macro page's code files have no extension of their own: any name is taken as typed.
QString TChild::SaveKind() const {
    const int page = PageControl1->ActivePageIndex();
    if (page == LinearizationPage) return QStringLiteral("Linearization Data|*.csv");
    if (page == LoggingPage) return QStringLiteral("Log Data|*.txt");
    if (page != MacroPage) return QStringLiteral("Configuration Data|*.cfg");
    if (Birch || !PageControl2) return {};
    switch (PageControl2->ActivePageIndex()) {
        case 0:
            return QStringLiteral("Macro Source Code|*.*");
        case 1:
        case 2:
            return QStringLiteral("Compiled Macro Code|*.*");
        default:
            return {};
    }
}

void TChild::SaveFile(int fileHandle) {
    const qint64 before = filePosition(fileHandle);
    const int page = PageControl1->ActivePageIndex();
    if (page == LinearizationPage) {
        SaveLinTable(fileHandle);
    } else if (page == LoggingPage) {
        SaveLog(fileHandle);
    } else if (page == MacroPage) {
        if (Birch || !PageControl2)
            throw platform::Error(QStringLiteral("The \"Macro Control\" page has nothing to save."));
        switch (PageControl2->ActivePageIndex()) {
            case 0:
                SaveSource(fileHandle);
                break;
            case 1:
                SaveCompiled(fileHandle);
                break;
            case 2:
                SaveLoadedCode(fileHandle);
                break;
            default:
                break;
        }
    } else {
        SaveConfiguration(fileHandle);
    }
    const qint64 after = filePosition(fileHandle);
    if (before >= 0 && after == before)
        throw platform::Error(
            QStringLiteral("Nothing was saved: this page has nothing to write to the file."));
}

// The kind word of a file header, without regard to case, in this order: a linearization
// table, then (Alder) a macro source and a compiled macro program.
bool TChild::loadByKind(const QString& kind, const QString& text) {
    if (kind.contains(QLatin1String("Linearization"), Qt::CaseInsensitive)) {
        LoadLinTable(text);
        return true;
    }
    if (Birch) return false;
    if (kind.contains(QLatin1String("Source"), Qt::CaseInsensitive)) {
        LoadSource(text);
        return true;
    }
    if (kind.contains(QLatin1String("Compiled"), Qt::CaseInsensitive)) {
        LoadCompiled(text);
        return true;
    }
    return false;
}

}  // namespace older_family
