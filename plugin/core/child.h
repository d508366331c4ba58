#pragma once
// TChild: the configuration window of the plug-ins of series C, H, L and M. One class serves
// every deliverable; what differs is the deliverable's form description and its model
// profile, and the code-line strategy the profile selects.
//
// The window keeps an image of every register it has read (the Data Table grid), sends its
// commands through the host's send queue (or answers them itself from the image while no
// port is open), takes every received line through one intake, reads the meter's whole
// register set when it opens, and polls live values and the meter clock.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/stringlist.h"
#include "plugin/core/profile.h"

namespace host {
class HostInterface;
}

namespace plugin {

class CodeLine;
class ReplyDispatcher;

class TChild : public platform::Form {
public:
    // Builds the window from the profile's form description; the form's OnCreate (Init)
    // queues the initial read through the host. Throws platform::Error when the description
    // does not fit the class or the profile selects a code line this build lacks.
    TChild(const ModelProfile& profile, host::HostInterface* host);
    ~TChild() override;
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // Components of the form description.
#define CHILD_CONTROL(Kind, Name) platform::Kind* Name = nullptr;
#include "plugin/core/child_controls.def"
#undef CHILD_CONTROL
    // The meter address label of the "Serial Port" group: its name differs by series (the
    // profile names it); null when the form has none.
    platform::Label* SerialAddressLabel = nullptr;

    // State shared by the window's handlers.
    platform::Label* EditedLabel = nullptr;         // value label under the in-place editor
    std::unique_ptr<platform::StringList> ReplyQueue;  // received lines waiting for the dispatcher
    platform::CheckBox* ActiveCheckBox = nullptr;
    platform::ComboBox* ActiveComboBox = nullptr;
    platform::RadioButton* ActiveRadioButton = nullptr;
    platform::Edit* ActiveEdit = nullptr;
    platform::StringGrid* ActiveLinGrid = nullptr;  // grid of the table being transferred
    int32_t WorkValue = 0;                          // scratch; the intake leaves the log memory size here
    int32_t DisplayDigits = 0;                      // 5 or 6
    int32_t MacroLength = 0;
    int32_t CompiledLength = 0;
    std::array<int32_t, 6> SetpointControl{};  // registers 193-198
    std::array<int32_t, 6> SetpointMode{};     // bits 4-5 of SetpointControl
    std::array<int32_t, 6> SetpointReset{};    // registers 775-780
    std::array<int32_t, 6> ResetType{};        // bits 3-4 of SetpointReset
    int32_t OptionFlags = 0;                   // register 160
    QString WorkText;
    QString MeterAddress;                // register 150 as a number text
    std::array<QString, 17> CodeTexts;   // registers 129-139 and 142-147, three digits at least
    std::array<bool, 6> SetpointActive{};  // setpoint n has a source
    std::array<bool, 6> SetpointPID{};     // setpoint n is in PID mode
    bool NumberValid = false;
    bool TablesTwoToFour = false;
    bool MacroFitted = false;
    bool MacrosDisabled = false;
    bool DataLoaded = false;  // the initial read is complete and the window is live
    bool Updating = false;    // set while controls are changed from code: handlers send nothing

    // The PC's clock, read by the clock handlers (tests fix it).
    std::function<QDateTime()> Now;
    // The linearization table selection dialog: the mask of the tables to read (bit t - 1
    // for table t). Until the dialog is installed, no table beyond the first is chosen.
    std::function<int()> SelectLinTables;

    // Command channel.
    void SendCommand(const QString& text);
    void AnswerOffline(const QString& text);
    bool DownloadToMeter();
    bool UploadFromMeter();

    // Reply intake.
    void ReceiveReply(const QString& line);
    void MouseDownHint(platform::Component* Sender, platform::MouseButton Button, unsigned Shift, int X, int Y);

    // Initial read and edit-handler binding.
    void Init(platform::Component* Sender);
    void InitLinTableGrid(platform::StringGrid* grid);
    void InitTableHeaderGrid(platform::StringGrid* grid);
    bool AttachEditHandlers();

    // Live-value polling and the meter clock.
    void PollEnable(platform::Component* Sender);
    void PollMeter(platform::Component* Sender);
    void GetTime(platform::Component* Sender);
    void StopClock(platform::Component* Sender);
    void ChangePage(platform::Component* Sender);
    void SetClock(platform::Component* Sender);

    // The reply dispatcher: the change event of ReplyQueue once the initial read is complete.
    void DispatchReply(platform::StringList* Sender);
    ReplyDispatcher& dispatcher() { return *dispatcher_; }

    // Edit handlers that AttachEditHandlers binds by name. A handler of the binding table
    // that is not registered (or that the deliverable does not publish) stays unbound.
    void registerEditHandler(const QString& name, platform::NotifyEvent handler);
    bool hasEditHandler(const QString& name) const;
    // The binding table of this deliverable (the reference table with the profile's changes).
    const std::vector<EditBinding>& editBindings() const { return bindings_; }
    // Handlers of the binding table that are not available yet, in table order.
    QStringList PendingEditHandlers() const;

    const ModelProfile& profile() const { return profile_; }
    const CodeLine& codeLine() const { return *codeLine_; }
    host::HostInterface* hostInterface() const { return host_; }
    // The commands of the initial read, in order, without the final "*".
    const QStringList& initialReadCommands() const { return initialRead_; }

    // The reply intake's cases run at intake time, by index (the code line's set).
    void IntakeNotesLine(int index, const QString& value);
    void IntakeCodeText(int index, const QString& value);
    void IntakeMeterAddress(int index, const QString& value);
    void IntakeVersion(int index, const QString& value);
    void IntakeOptionFlags(int index, const QString& value);
    void IntakeSetpointSource(int index, const QString& value);
    void IntakeSetpointControl(int index, const QString& value);
    void IntakeLogMemory(int index, const QString& value);
    void IntakeCutOff(int index, const QString& value);
    void IntakeSetpointReset(int index, const QString& value);

    // The register image (the Data Table grid): cell of an index, empty when unset.
    QString imageCell(int index) const;

    // Lowest and highest poll intervals (ms): the interval doubles while the host has a
    // backlog, up to the cap.
    static constexpr int PollInterval = 500;
    static constexpr int PollIntervalCap = 64000;

private:
    bool portOpen() const;
    bool meterLive() const;
    void ReadComplete();

    const ModelProfile profile_;
    host::HostInterface* host_ = nullptr;
    std::unique_ptr<CodeLine> codeLine_;
    std::unique_ptr<ReplyDispatcher> dispatcher_;
    std::map<QString, platform::NotifyEvent> editHandlers_;
    std::vector<EditBinding> bindings_;
    QStringList initialRead_;
};

// Register index of a register text: "A".."Z" give 0..25, a number n gives n + 32.
int registerIndex(const QString& registerText);

}  // namespace plugin
