// The older family's window: building it, the initial read, live-value polling, the page
// change, the refresh of the active page and the choice of the writer and reader of a file.
#include "plugin/older_family/older_child.h"

#include "platform/errors.h"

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
    // Builds the controls; the form's OnCreate (Init) queues the initial read.
    load(formPath);
}

TChild::~TChild() {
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
    publish(QStringLiteral("IgnoreKeys"), platform::KeyPressEvent([this](Component* s, char& k) { IgnoreKeys(s, k); }));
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
    for (platform::ComboBox* combo :
         {ComboBox1, ComboBox11, ComboBox12, ComboBox13, ComboBox14, ComboBox15, ComboBox19, ComboBox21,
          ComboBox22, ComboBox23, ComboBox24})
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

void TChild::PollMeter(Component*) {}

void TChild::PollEnable(Component*) {}

void TChild::ChangePage(Component*) {}

bool TChild::UploadFromMeter() {
    return true;
}

// ---- Files -----------------------------------------------------------------------------

void TChild::SaveFile(int) {
    throw platform::Error(QStringLiteral("This page has nothing to save."));
}

bool TChild::loadByKind(const QString&, const QString&) {
    return false;
}

}  // namespace older_family
