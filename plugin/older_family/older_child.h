#pragma once
// TChild of the older meter family: the configuration window of Alder (first model) and
// Birch (the three-display model). One class serves both; the model, fixed when the window
// is built, selects the differences (Birch's source lists hold two more items, it has the
// Display 2 and Display 3 sources and no macro table, and it reads the model and version
// registers in its initial read as Alder does).
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "plugin/core/profile.h"
#include "plugin/older_family/family_child.h"

namespace older_family {

enum class Model { Alder, Birch };

class TChild : public FamilyChild {
  public:
    // Builds the window from the form description at formPath; the form's OnCreate (Init)
    // queues the initial read through the host.
    TChild(Model model, const QString& formPath, host::HostInterface* host);
    ~TChild() override;

    const Model model;
    const bool Birch;  // the three-display model

    // Components of the form description (those of the other model stay null).
#define FAMILY_CONTROL(Kind, Name) platform::Kind* Name = nullptr;
#define ALDER_CONTROL(Kind, Name) platform::Kind* Name = nullptr;
#define BIRCH_CONTROL(Kind, Name) platform::Kind* Name = nullptr;
#include "plugin/older_family/family_controls.def"
#undef FAMILY_CONTROL
#undef ALDER_CONTROL
#undef BIRCH_CONTROL

    // State the dispatcher, the code-register bodies and the page handlers share.
    std::array<QString, 16> CodeTexts;         // registers 129-138 and 142-147, padded to 3 digits
    std::array<int32_t, 6> SetpointControl{};  // registers 193-198
    std::array<int32_t, 6> SetpointReset{};    // registers 164-169
    std::array<bool, 6> SetpointActive{};      // setpoint n has a source
    bool Setpoint1PID = false;                 // setpoint 1's mode is PID
    QString MeterAddressText;                  // register 150 as a decimal text
    // The "Reset Value" item (-1: none) the reset word of each setpoint last named; empty
    // until a reset word arrives after the initial read was started.
    std::array<std::optional<int>, 6> ResetValueShown;

    // Page indexes of PageControl1.
    static constexpr int DisplayPage = 0;
    static constexpr int LinearizationPage = 9;
    static constexpr int LoggingPage = 10;
    static constexpr int MacroPage = 12;

    // ---- frame (older_child.cpp) --------------------------------------------------------
    void Init(platform::Component* Sender);
    void ChangePage(platform::Component* Sender);
    void PollMeter(platform::Component* Sender);
    void PollEnable(platform::Component* Sender);
    bool UploadFromMeter() override;
    void SaveFile(int fileHandle) override;
    QString SaveKind() const override;
    // The read Init queues, command by command (without "*").
    QStringList InitialReadCommands() const;

    // ---- dispatcher (dispatcher.cpp) ----------------------------------------------------
    void DispatchReply(int index, const QString& value) override;
    // Binds the edit handlers of the controls (at indexes 2082 and 2083).
    bool AttachEditHandlers();
    // How the window shows a source's values. Source numbers: 1 the primary display, 2 the
    // result, 3-6 channels 1-4, 7-8 totalisers 1-2; any other number means the primary
    // display. A position in a source list is a source number in Alder; Birch's lists hold
    // "Display 2" and "Display 3" at positions 2 and 3 (both shown as the primary display),
    // every later source two positions on.
    int SourceOfPosition(int position) const;
    // The item index of the source's format combo (-1: none selected).
    int DisplayFormat(int source) const;
    // The source's trailing character (its code, 0 for none).
    int TrailingChar(int source) const;
    // A register text in the source's display format, with its trailing character.
    QString FormatValue(const QString& text, int source) const;
    // The format code (rounding digit, then the two-digit code of the format combo's item)
    // of the source a source combo selects.
    QString FormatForSource(const platform::ComboBox* sourceCombo) const;
    // A scaling value padded to the display's width.
    QString PadFraction(const QString& text) const;

    // ---- code registers (code_registers.cpp, sources.cpp) --------------------------------
    int SourceCodeToIndex(const QString& code) const;
    void ShowActivationSource(int index, int position);
    void EnableSetpointControls(bool pid);
    void EnableProgramButtonLabels();
    void ShowClearTareOptions();
    void UpdateDigitalInputs();
    void SendSetpointSource(const QString& flagText, const QString& source);
    void RereadScaled();
    // The dispatcher's cases of the packed registers: the code registers (indexes 161-170),
    // the setpoint flag digits (174-179), the setpoint reset words (196-201), the source
    // selectors (202, 205-209, 211-222; Birch also 203, 204), the setpoint control words
    // (225-230), the display formats (231-237, 257) and the trailing characters (238-244,
    // 258). Runs the case of the index and returns true; false for any other index. Each case
    // keeps the meter's value in its cache (CodeTexts, SetpointReset, SetpointControl) before
    // it moves a control, so a handler raised by the move, or a later user edit, starts from
    // the meter's word.
    bool DispatchCodeCase(int index, const QString& value);
    void ShowCodeRegister(int index, const QString& value);       // 161-170
    void ShowSetpointFlags(int index, const QString& value);      // 174-179
    void ShowSetpointReset(int index, const QString& value);      // 196-201
    void ShowSetpointControl(int index, const QString& value);    // 225-230
    void ShowSource(int index, const QString& value);             // source selectors
    void ShowDisplayFormat(int index, const QString& value);      // 231-237, 257
    void ShowTrailingCharacter(int index, const QString& value);  // 238-244, 258
    // The cached text of a code register (129-138) or setpoint flag register (142-147).
    QString& CodeText(int reg);
    // Whether the setpoint source lists hold the digital-input items now.
    bool DigitalInputItemsShown() const;
    // Positions in the setpoint source lists: the first pin ("Lock Pin"; Birch 2 later).
    int FirstPinPosition() const {
        return Birch ? 16 : 14;
    }

    // ---- editing (editing.cpp, k_factor_rate.cpp) ---------------------------------------
    bool SetUpNumericEdit() override;
    void DblClickTextEdit(platform::Component* Sender);
    void KFactor(platform::Component* Sender);
    // The source number (1 display, 2 result, 3-8 channels and totalisers) of a position in
    // a source list.
    int sourceOfPosition(int position) const;
    // Enter in the text editor writes the name to its text register.
    void textLabelKeyPress(platform::Component* Sender, char& Key);

    // ---- page handlers (page_handlers.cpp, edit_bindings.cpp) ----------------------------
    // (SourceChange, SourceExit, CharacterSend, TrapDel and IgnoreKeys are FamilyChild's.)
    void RGroupOnClick(platform::Component* Sender);
    void SPSourceChange(platform::Component* Sender);
    void FormatDisplay(platform::Component* Sender);
    void ResultProcessing(platform::Component* Sender);
    void LogStampChange(platform::Component* Sender);
    void SPModeChange(platform::Component* Sender);
    void SPTrackingChange(platform::Component* Sender);
    void ResetValueChange(platform::Component* Sender);
    void SPTrackingResetClick(platform::Component* Sender);
    void SPPrintClick(platform::Component* Sender);
    // What an item of a setpoint source combo writes, read by the list as it stands: the
    // source code and the pin digit (digit 2 of the flag text); none for "Register: " and
    // for no item.
    struct SetpointSource {
        int code;
        QChar pin;
    };
    std::optional<SetpointSource> SetpointSourceOfItem(const platform::ComboBox* combo, int item) const;
    int SourceItemCode(int item) const override;
    // The handlers AttachEditHandlers binds, by control and event (the form's own bindings
    // are in the form description).
    static const std::vector<plugin::EditBinding>& EditBindings();
    // Handlers of the binding table that no code of the window publishes (left unbound).
    QStringList PendingEditHandlers() const;

    // ---- download and table choice (download.cpp) ---------------------------------------
    bool DownloadToMeter() override;

    // ---- data files (data_files.cpp) ----------------------------------------------------
    void SaveLog(int fileHandle);
    void SaveSource(int fileHandle);
    void SaveCompiled(int fileHandle);
    void SaveLoadedCode(int fileHandle);
    void LoadSource(const QString& text);
    void LoadCompiled(const QString& text);
    // A code file's text after its "DATA START" line into the memo of an inner page of
    // "Macro Control".
    void loadCode(const QString& text, int innerPage, platform::Memo* memo);

    // ---- core handlers (core_handlers_setpoints.cpp, core_handlers_inputs.cpp,
    //      core_handlers_tare_log.cpp) ---------------------------------------------------
    // Setpoints page: flag texts (142-147) and control words (193-198).
    void SPActivationChange(platform::Component* Sender);
    void SPInhibitClick(platform::Component* Sender);
    void SPLatchChange(platform::Component* Sender);
    void SPLatchClick(platform::Component* Sender);
    void SPDelayChange(platform::Component* Sender);
    void SPDelayInvertChange(platform::Component* Sender);
    void SPFlashClick(platform::Component* Sender);
    void ResetValueExit(platform::Component* Sender);
    // The "Setpoint Source" grid of the Digital Inputs page.
    void SPActivation(platform::Component* Sender);
    // Input pages.
    void Chnl1MeasurementChange(platform::Component* Sender);
    void Chnl2MeasurementChange(platform::Component* Sender);
    void Chnl3MeasurementChange(platform::Component* Sender);
    void Chnl4MeasurementChange(platform::Component* Sender);
    void Chnl1Processing(platform::Component* Sender);
    void Chnl2Processing(platform::Component* Sender);
    void Chnl3Processing(platform::Component* Sender);
    void Chnl4Processing(platform::Component* Sender);
    void ResultMathChange(platform::Component* Sender);
    void Annunciators(platform::Component* Sender);
    void SampleRateChange(platform::Component* Sender);
    void DisplayRounding(platform::Component* Sender);
    void CharacterChange(platform::Component* Sender);
    void LogRegister(platform::Component* Sender);
    void LinTableResult(platform::Component* Sender);
    void LinTableChnl1(platform::Component* Sender);
    void LinTableChnl2(platform::Component* Sender);
    void LinTableChnl3(platform::Component* Sender);
    void LinTableChnl4(platform::Component* Sender);
    // Tare groups, view mode, data logging.
    void TareOnDemand(platform::Component* Sender);
    void TareOnHold(platform::Component* Sender);
    void ClearTareHold(platform::Component* Sender);
    void ClearTareLock(platform::Component* Sender);
    void Reg707(platform::Component* Sender);
    void ChannelVisible(platform::Component* Sender);
    void PrintLogClick(platform::Component* Sender);
    void LogBufferChange(platform::Component* Sender);
    void LogTrigger(platform::Component* Sender);
    void ClickReadLog(platform::Component* Sender);
    bool setpointHasSource(int k) const override;
    // Publishes the handlers above for the form description and the run-time binding.
    void publishCoreHandlers();
    // The setpoint columns' controls, setpoint 1 to 6.
    std::array<platform::ComboBox*, 6> activationCombos() const;
    std::array<platform::CheckBox*, 6> inhibitBoxes() const;
    std::array<platform::ComboBox*, 6> latchCombos() const;
    std::array<platform::CheckBox*, 6> relayResetBoxes() const;
    std::array<platform::ComboBox*, 6> timerCombos() const;
    std::array<platform::CheckBox*, 6> invertedBoxes() const;
    std::array<platform::CheckBox*, 6> flashBoxes() const;
    std::array<platform::ComboBox*, 6> sourceCombos() const;

  protected:
    bool loadByKind(const QString& kind, const QString& text) override;
    QStringList startUpReads() const override {
        return InitialReadCommands();
    }
    int configurationHighest() const override {
        return 770;
    }

  private:
    // ---- frame ----
    void publishHandlers();
};

}  // namespace older_family
