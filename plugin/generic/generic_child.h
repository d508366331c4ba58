#pragma once
// The generic plug-in's window (Default): what the host shows for any model and version that
// the settings map to the generic module. Seven pages (Display, Display Settings,
// Calibration with the meter clock, Linearization, Data Logging, Notes, Data Table) over a
// part of the meter's register set.
//
// Start-up: Init reads the meter address only; its reply starts the read-all (878 reads);
// the reply for register 688 (index 720) makes the window live and works off the backlog in
// arrival order; the reply for register 719 (index 751) binds the edit handlers.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include "plugin/older_family/family_child.h"

namespace generic {

class TChild : public older_family::FamilyChild {
  public:
    // Builds the window from its form description; the form's OnCreate (Init) sends the first
    // read through the host. Throws platform::Error when the description does not fit.
    TChild(const QString& formPath, host::HostInterface* host);
    ~TChild() override;

#define GENERIC_CONTROL(Kind, Name) platform::Kind* Name = nullptr;
#include "plugin/generic/generic_controls.def"
#undef GENERIC_CONTROL

    // The page indexes that choose a file writer, a download or a refresh.
    static constexpr int ClockPage = 2;
    static constexpr int LinearizationPage = 3;
    static constexpr int LoggingPage = 4;
    // The index whose reply completes the start-up read (register 688).
    static constexpr int LiveIndex = 720;

    int32_t VersionNumber = 0;          // the version text as a number ("2.03" gives 203)
    int32_t RegisterLimit = 730;        // the read-all reads registers below it, the download none above it
    std::array<QString, 11> CodeTexts;  // registers 129-139, three digits at least
    std::array<bool, 6> SetpointActive{};  // setpoint n has a source

    // ---- start-up, intake and read-all (generic_child.cpp) ------------------------------
    void Init(platform::Component* Sender);
    // The read-all: every command it sends, in order.
    QStringList ReadAllCommands() const;
    void Update();
    void ReceiveReply(const QString& line) override;
    void SaveFile(int fileHandle) override;
    QString SaveKind() const override;
    bool UploadFromMeter() override;
    void SaveLog(int fileHandle);

    // ---- live values and the meter clock (generic_polling.cpp) --------------------------
    void PollEnable(platform::Component* Sender);
    void PollMeter(platform::Component* Sender);
    void ChangePage(platform::Component* Sender);

    // ---- the reply dispatcher (generic_dispatcher.cpp) ----------------------------------
    // Item of the source combos for a source code; -1 for a code that names a register.
    static int SourceItemOfCode(int code);

    // ---- handlers, editor set-up and download (generic_handlers.cpp, generic_download.cpp)
    void AttachEditHandlers();
    bool EditHandlersAttached() const {
        return handlersAttached_;
    }
    bool SetUpNumericEdit() override;
    void Reg707(platform::Component* Sender);
    void Annunciators(platform::Component* Sender);
    void ClickReadLog(platform::Component* Sender);
    void ClickLogReset(platform::Component* Sender);
    bool DownloadToMeter() override;

    // What the window's access-matrix, source and table handlers ask of it: a setpoint has a
    // source; the source code a setpoint made editable without one is given; the source code
    // of a source combo's item (-1: none,
    // "Register: " waits for the typed number); the page of the linearization tables.
    bool setpointHasSource(int k) const override {
        return k >= 0 && k < 6 && SetpointActive[k];
    }
    QString editableSetpointSource() const override {
        return QStringLiteral("1");
    }
    int SourceItemCode(int item) const override;
    int linearizationPage() const override {
        return LinearizationPage;
    }

  protected:
    int completionIndex() const override {
        return LiveIndex;
    }
    void DispatchReply(int index, const QString& value) override;
    bool loadByKind(const QString& kind, const QString& text) override;
    QStringList startUpReads() const override {
        return ReadAllCommands();
    }
    // Registers up to the register limit, and never above 770.
    int configurationHighest() const override {
        return std::min(RegisterLimit, 770);
    }

  private:
    void publishHandlers();
    // Intake-time actions: the meter address and the version.
    void ShowMeterAddress(const QString& value);
    void TakeVersion(const QString& value);
    // Tables 2-4 and the log controls are usable only on a meter with several tables.
    void ApplyTableOption();
    // Dispatcher pieces.
    void ShowLiveValue(platform::CheckBox* box, platform::Label* label, const QString& value);
    void ShowCodeRegister(int reg, const QString& value);
    void ShowSource(platform::ComboBox* combo, const QString& value);
    void ShowAccess705(int bits);
    void ShowAccess706(int bits);
    void ShowAccess707(int bits);
    void ShowTablePoint(int index, const QString& value);
    bool handlersAttached_ = false;
};

}  // namespace generic
