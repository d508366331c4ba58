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
#include "plugin/core/backlog_pages.h"
#include "plugin/core/config_file_feed.h"
#include "plugin/core/live_polling.h"
#include "plugin/core/profile.h"

namespace host {
class HostInterface;
}

namespace plugin {

class CodeLine;
class DownloadWatch;
class ReplyDispatcher;

// The display format and trailing character values of a source are shown with.
struct ShownFormat {
    int format = -1;   // item index of the source's format combo
    int trailing = 0;  // character code, 0 for none
};

// What the values on the window were shown with just before an offline write changed a
// format, trailing-character or source register: read from the register image as it was.
struct ShownBefore {
    std::array<ShownFormat, 9> sources{};  // by source number 1..8
    std::map<int, int> sourceOf;           // source registers 174, 175, 179-190 -> source number
    ShownFormat ofSource(int source) const { return sources[source >= 1 && source <= 8 ? source : 1]; }
    // The format of the source a source register named before the write.
    ShownFormat ofSourceRegister(int reg) const {
        auto it = sourceOf.find(reg);
        return ofSource(it == sourceOf.end() ? 1 : it->second);
    }
};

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
    // The eighth front-panel button label, "Function 3" (Label482), on the forms of series L;
    // null elsewhere.
    platform::Label* FunctionThreeLabel = nullptr;
    // The caption of the memory row on the logging page (Label367), retitled "Logging
    // Capacity" by a memory in megabytes on the forms that name it; null elsewhere.
    platform::Label* MemoryRowLabel = nullptr;
    // The bargraph of series M (declared when the profile has the piece; null elsewhere).
    struct BargraphControls {
        platform::ProgressBar* ProgressBar1 = nullptr;  // the live bar in "Current Value"
        platform::Label* Label482 = nullptr;            // its top end (bar maximum)
        platform::Label* Label485 = nullptr;            // its bottom end (bar minimum)
        platform::Label* Label714 = nullptr;            // "Min" or "Reference"
        platform::Label* Label715 = nullptr;            // "Max"
        platform::Label* Label717 = nullptr;            // register 99
        platform::Label* Label718 = nullptr;            // register 100
        platform::Label* Label719 = nullptr;            // register 220, shown as a value
        platform::ComboBox* ComboBox95 = nullptr;       // the scale
        platform::RadioGroup* RadioGroup11 = nullptr;   // "Tick Marks"
        platform::RadioGroup* RadioGroup12 = nullptr;   // "Bar Shows"
        std::array<platform::Control*, 7> Bands{};      // Panel13 (lowest) .. Panel19
        std::array<platform::Label*, 6> Boundaries{};   // above Panel13 .. above Panel18
    } Bar;
    int32_t BarCount = 0;     // bar segments: 50 or 100 by the model text
    float BarMin = 0.0f;      // register 99
    float BarMax = 0.0f;      // register 100
    float BarNominal = 0.0f;  // register 220, a bar number
    int32_t BandCount = 1;    // bands shown in the colour preview

    // State shared by the window's handlers.
    // The value label under the in-place editor (kept after the editor closes); only the
    // editors set it, the reply dispatcher's cases never touch it.
    platform::Label* EditedLabel = nullptr;
    // The value the label showed when the numeric editor opened over it: the edited number
    // takes its decimals. A reply shown while the editor is open may change the label, not the
    // edit the user started.
    struct OpenedCaption {
        const platform::Label* label = nullptr;
        QString caption;
    } EditedCaption;
    std::unique_ptr<platform::StringList> ReplyQueue;  // received lines waiting for the dispatcher
    platform::CheckBox* ActiveCheckBox = nullptr;
    platform::ComboBox* ActiveComboBox = nullptr;
    platform::RadioButton* ActiveRadioButton = nullptr;
    platform::Edit* ActiveEdit = nullptr;
    platform::StringGrid* ActiveLinGrid = nullptr;  // grid of the table being transferred
    int32_t WorkValue = 0;                          // scratch; the intake leaves the log memory size here
    int32_t DisplayDigits = 0;                      // 5 or 6
    int32_t DisplayMax = 99999;                     // the largest value of DisplayDigits digits
    int32_t DisplayMin = -19999;                    // the smallest
    int32_t MacroLength = 0;
    int32_t CompiledLength = 0;
    std::array<int32_t, 6> SetpointControl{};  // registers 193-198
    std::array<int32_t, 6> SetpointMode{};     // bits 4-5 of SetpointControl
    std::array<int32_t, 6> SetpointReset{};    // registers 775-780
    std::array<int32_t, 6> ResetType{};        // bits 3-4 of SetpointReset
    int32_t OptionFlags = 0;                   // register 160
    QString WorkText;
    QString MeterAddress;                  // register 150 as a number text
    std::array<QString, 17> CodeTexts;     // registers 129-139 and 142-147, three digits at least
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
    // The linearization table selection dialog: the mask of the tables chosen (bit t - 1
    // for table t). While no dialog is installed, table 1 alone is read.
    std::function<int()> SelectLinTables;

    // Command channel.
    // Queues a command (without "*") for the meter, or answers it from the register image
    // while no port is open. False when it was not sent: a text that fails CommandSafe, or a
    // command that a control moved by the reply dispatcher asked for (a reply never writes).
    bool SendCommand(const QString& text);
    void AnswerOffline(const QString& text);
    // Downloads by the active page: the linearization tables (page 9), the macro program
    // (page 13) or the whole configuration up to the profile's download bound.
    bool DownloadToMeter();
    bool UploadFromMeter();

    // The page indexes that choose a file writer or a download.
    static constexpr int LinearizationPage = 9;
    static constexpr int LoggingPage = 10;
    static constexpr int CustomProgrammingPage = 13;

    // Bulk transfers. Each builds all of its commands first and queues them only when every
    // one of them can be sent to a live meter; otherwise it tells the user why (a warning
    // box) and sends nothing. False when nothing was queued.
    bool DownloadConfiguration(int bound);
    // The writes (each with its read-back) that a configuration download sends from the
    // register image: the macro areas, the text registers, the numeric settings below bound.
    // The save checks the same list, so that what it keeps can be downloaded.
    QStringList ConfigurationWrites(int bound) const;
    // The register-image indexes of the model's settings: what the start-up read reads and a
    // configuration download writes.
    std::set<int> ConfigurationSettings() const;
    // A line the host hands on, before the intake takes it. With the host's port closed the
    // lines come from a configuration file the host is feeding.
    void LineFromHost() {
        if (hostInterface() && !portOpen()) fileFeed_.fileLine();
    }
    bool DownloadLinTables();
    bool DownloadProgram();
    // The commands of one linearization table, taken from the page (table 1-4).
    QStringList DownloadLinTable(int table) const;
    // A queued download is watched until the meter has answered its last command; when the
    // port closes before that (disconnected, or the meter stayed silent and the host gave up)
    // the user is told how many of its commands the meter never answered.
    void CheckDownload();
    // A download's commands wait in the host's queue and no interruption was reported.
    bool DownloadPending() const;
    // The host dropped what a download had waiting (the user ended it): the writes that put
    // the meter's temporary settings back (bit 4 of register 160 cleared) are sent, and the
    // watch ends without a report.
    void StopDownload();
    // The meter answered a write of the register at `index`: the register image holds the
    // value written (a read-back, when one follows, corrects it).
    void KeepAnswered(int index, const QString& value);

    // The linearization tables changed on the page that neither the meter nor a file holds
    // (bit t - 1 for table t); the host hears whenever some are or none is left.
    int ChangedLinTables = 0;
    // A table's grid was edited: it is changed while it differs from the register image.
    void LinTableEdited(platform::StringGrid* grid);
    // The tables of the mask are held again (a file written from the page, a file read in).
    void LinTablesHeld(int mask);
    // After the meter took a table point: a table whose grid now matches the image is in the
    // meter.
    void RecheckChangedLinTables();
    // Commands this window has added to the host's send queue since it opened.
    qint64 CommandsQueued() const {
        return commandsQueued_;
    }

    // Data files. SaveFile writes into the file the host created, with the writer of the
    // active page (9 linearization tables, 10 the log, any other the configuration); a writer
    // that cannot write, or finds a value its file could not keep, throws platform::Error,
    // and the host then abandons the file and keeps the old one. LoadFile reads a
    // linearization table (a name containing ".csv") or a compiled macro file (".out"), by
    // case-sensitive substring; other names are ignored. A file the readers refuse is named
    // in a message box and changes nothing.
    void SaveFile(int fileHandle);
    void LoadFile(const QString& fileName);
    void SaveConfiguration(int fileHandle);
    void SaveLinTable(int fileHandle);
    void SaveLog(int fileHandle);
    // The kind of file SaveFile writes on the page in view, as a dialog filter of one kind.
    QString SaveKind() const;
    // The tables changed on the page, whatever page is in view, as a linearization file.
    void SaveChangedTable(int fileHandle);
    void LoadLinTable(const QString& fileName);
    void LoadCompiled(const QString& fileName);

    // Reply intake.
    void ReceiveReply(const QString& line);
    void MouseDownHint(platform::Component* Sender, platform::MouseButton Button, unsigned Shift, int X,
                       int Y);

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
    // The PC clock into registers 213-219 (seconds, minutes, hours, weekday, day, month,
    // year), then their read-backs: what SetClock sends.
    QStringList ClockCommands() const;

    // The reply dispatcher: the change event of ReplyQueue once the initial read is complete.
    void DispatchReply(platform::StringList* Sender);
    ReplyDispatcher& dispatcher() {
        return *dispatcher_;
    }

    // Value formatting (source numbers: 1 primary display, 2 result, 3-6 channels 1-4, 7-8
    // totalisers 1-2; any other number means the primary display).
    QString FormatValue(const QString& text, int source) const;
    QString FormatCode(platform::ComboBox* formatCombo);
    QString FormatForSource(platform::ComboBox* sourceCombo);
    int TrailingChar(int source) const;
    QString ConvertTime(const QString& text) const;
    QString FormatDaysHoursMins(const QString& minutes) const;
    QString PadFraction(const QString& text) const;
    QString DigitsOnly(const QString& text, bool strip, bool dropLast) const;
    void FitLabelFont(platform::Label* label);
    void ShowOnOff(platform::CheckBox* box, platform::Label* label);
    void ShowEdgeMode(int value, platform::Label* label);
    void ShowResetType(int type, platform::Label* label);
    // A source's format combo and registers (the primary display's for other numbers).
    platform::ComboBox* FormatCombo(int source) const;
    static int FormatRegister(int source);
    static int TrailingRegister(int source);
    // The item index of the source's format combo.
    int DisplayFormat(int source) const;

    // Source codes and source selectors.
    void SourceChange(platform::Component* Sender);
    void SourceExit(platform::Component* Sender);
    void SPSourceChange(platform::Component* Sender);
    void SPSourceExit(platform::Component* Sender);
    void SendSetpointSource(const QString& flag, const QString& code);
    void TrapDel(platform::Component* Sender, unsigned short& Key, unsigned Shift);
    void IgnoreKeys(platform::Component* Sender, char& Key);
    void SetSourceCombo(platform::ComboBox* combo, const QString& text);
    // Shows in a source combo the source the meter holds (the register image's value of its
    // register) again, as a reply of it would, without writing anything.
    void ShowHeldSource(platform::ComboBox* combo);
    void SetResetCombo(platform::ComboBox* combo, const QString& text);
    void SetResetComboVariant(platform::ComboBox* combo, const QString& text);
    int SourceCodeToIndex(const QString& text) const;
    void ShowSourceName(platform::Label* label, const QString& text);
    // Reads every register of a setpoint again (its source register 179..184 given).
    void ReadSetpointRegisters(int sourceRegister);

    // In-place editors.
    void OnDblClickNumericEdit(platform::Component* Sender);
    bool SetUpNumericEdit(platform::Label* label);
    void EditTrapDel(platform::Component* Sender, unsigned short& Key, unsigned Shift);
    void DblClickTextEdit(platform::Component* Sender);
    void TextLabelKeyPress(platform::Component* Sender, char& Key);
    void LabelEditExit(platform::Component* Sender);
    void DblClickDelayTime(platform::Component* Sender);
    void TimeLabelKeyDown(platform::Component* Sender, unsigned short& Key, unsigned Shift);
    void TimeLabelKeyPress(platform::Component* Sender, char& Key);
    void TimeLabelExit(platform::Component* Sender);
    void DblClickPrintString(platform::Component* Sender);
    void MemoKeyPress(platform::Component* Sender, char& Key);
    void MemoExit(platform::Component* Sender);
    void EnterCheckBox(platform::Component* Sender);
    void ExitCheckBox(platform::Component* Sender);
    void Tab(platform::Component* Sender, char& Key);
    // The numeric editor's table for this deliverable.
    const std::vector<NumericEditorRule>& numericEditors() const {
        return numericEditors_;
    }

    // Input validation and limits: the numeric editor's key filters and limit handlers.
    void ValidateOctal(platform::Component* Sender, char& Key);
    void ValidatePos(platform::Component* Sender, char& Key);
    void ValidateFloat(platform::Component* Sender, char& Key);
    void ConstrainByte(platform::Component* Sender);
    void ConstrainOctal(platform::Component* Sender);
    void ConstrainWord(platform::Component* Sender);
    void ConstrainLong(platform::Component* Sender);
    void ConstrainInt(platform::Component* Sender);
    void ConstrainFloat(platform::Component* Sender);
    void ConstrainWindup(platform::Component* Sender);
    void ConstrainCycleTime(platform::Component* Sender);
    void ConstrainPD(platform::Component* Sender);
    void ConstrainI(platform::Component* Sender);
    void ConstrainWeek(platform::Component* Sender);
    bool NormaliseNumber();
    void PadDecimals();
    static qint64 ParseBase(const QString& text, int base);
    // Limit handlers and key filters by name (a deliverable may add its own).
    void registerLimitHandler(const QString& name, platform::NotifyEvent handler);
    void registerKeyFilter(const QString& name, platform::KeyPressEvent filter);

    // Digital-input availability and brightness.
    void UpdateDigitalInputs();
    void Brightness(platform::Component* Sender);

    // Offline re-formatting: the image's format, trailing-character and source cells before
    // a write, and the steps after it. The rescale steps of the setpoint, reset, analog
    // output and totaliser values ("RescaleSetpointValues", "RescaleResetValues",
    // "RescaleAnalogOutputs", "RescaleTotals") are registered by their pages.
    using RescaleStep = std::function<void(int source, const ShownBefore& before)>;
    void registerRescaleStep(const QString& name, RescaleStep step);
    ShownBefore SnapshotShown() const;
    // Whether a write of the register changes how values are shown: the analog output,
    // setpoint and reset-destination sources, the format and trailing-character registers.
    static bool ReformatsAfterWrite(int reg);
    void ReformatAfterOfflineWrite(int reg, const ShownBefore& before);
    // Re-formats one value label's shown value from the format it was shown in into the
    // source's present format, and stores it in the image cell of the label's register;
    // a caption that is no value of that format leaves the cell alone (false).
    bool ReformatLabelIntoImage(platform::Label* label, int source, const ShownFormat& shownIn);
    // The format the source's values are shown in from now on (its format register's code,
    // else its combo) and its trailing character (0 when the cell holds no number).
    ShownFormat PresentFormat(int source) const;

    // Writes a register and reads it back; false when the write was not sent (see
    // SendCommand).
    bool WriteRegister(const QString& reg, const QString& value, bool readBack = true);
    // The write command of a register ("SW<reg>,<value>").
    static QString WriteCommand(const QString& reg, const QString& value);
    // Whether a command text travels as one command: no "*", no control character but the
    // CR LF line breaks of the print string (register X), and every character one byte.
    static bool CommandSafe(const QString& command);
    // True, after telling the user why, when a text typed for the meter holds a character
    // that no single byte holds (the meter keeps its texts one byte a character; the line
    // would carry "?" instead). Every text editor of every window asks this.
    static bool RefuseCharacters(const QString& text);
    // The same, and also for a comma, which a configuration file could not keep: the rule of
    // every editor of a meter text (names, the print string).
    static bool RefuseText(const QString& text);
    // The reply dispatcher is showing a value: a handler raised now was raised by a control
    // that the dispatcher moved, not by the user (it must ask nothing and write nothing).
    bool ShowingReply() const;

    // The shared code words (registers 129-139 and 142-147, the setpoint control words
    // 193-198 and the setpoint reset words 775-780) are edited from their cached value.
    // A reply to a read of such a word that was queued before a later write of the same
    // word is stale: the meter answered before it had the newer value, which the cache and
    // the controls already show. True (and the read is counted as answered) for such a
    // reply, by register index. The record is forgotten whenever nothing this window
    // queued can still be answered: the host's send queue is empty, the port is closed, an
    // upload starts or a file is loaded.
    bool StaleReadBack(int index);
    static bool SharedCodeWord(int index);
    void ForgetQueuedReads();

    // Edit handlers that AttachEditHandlers binds by name. A handler of the binding table
    // that is not registered (or that the deliverable does not publish) stays unbound.
    void registerEditHandler(const QString& name, platform::NotifyEvent handler);
    // Publishes a handler for the form description to bind by name, when the deliverable has
    // it (a description naming a handler the deliverable lacks then fails to load).
    void publishHandler(const QString& name, platform::Handler handler);
    bool hasEditHandler(const QString& name) const;
    // Handlers of the binding table that are not available yet, in table order.
    QStringList PendingEditHandlers() const;

    const ModelProfile& profile() const {
        return profile_;
    }
    const CodeLine& codeLine() const {
        return *codeLine_;
    }
    host::HostInterface* hostInterface() const {
        return host_;
    }
    // The commands of the initial read, in order, without the final "*".
    const QStringList& initialReadCommands() const {
        return initialRead_;
    }

    // The reply intake's cases run at intake time, by index (the code line's set).
    void IntakeNotesLine(int index, const QString& value);
    void IntakeCodeText(int index, const QString& value);
    void IntakeMeterAddress(int index, const QString& value);
    void IntakeVersion(int index, const QString& value);
    void IntakeMeterAddressNumber(int index, const QString& value);
    void IntakeModelDigits(int index, const QString& value);
    void IntakeVersionOrCaption(int index, const QString& value);
    // The display digits (and the largest and smallest value they show) from the model text
    // in the image, leaving the caption to the dispatcher.
    void IntakeDisplayDigits(int index, const QString& value);
    void IntakeOptionFlags(int index, const QString& value);
    // The option flags without touching the table check boxes.
    void IntakeOptionFlagsKeepTables(int index, const QString& value);
    void IntakeSetpointSource(int index, const QString& value);
    void IntakeSetpointControl(int index, const QString& value);
    void IntakeLogMemory(int index, const QString& value);
    void IntakeCutOff(int index, const QString& value);
    void IntakeSetpointReset(int index, const QString& value);
    void IntakeLogSource(int index, const QString& value);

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
    void drainReplyQueue();
    void publishHandlers();
    void checkNumericEditors() const;
    // Editors: hides an open editor without its exit handler and shows its label again.
    void abandonOpenEditor();
    // Escape in an editor: it closes without writing (true, the key taken).
    bool escapeAbandons(char& key);
    void openEditor(platform::WinControl* editor, platform::Label* label);
    void closeEditor(platform::WinControl* editor);
    void commitNumber(const QString& text);
    void constrainInteger(qint64 low, qint64 high, bool negativeAsAbsolute);
    void constrainReal(float low, float high);
    void constrainTerm(float low, float belowLow, float high);
    void keyFilterPrologue(char& key);
    int registerOfEditedLabel() const;
    QString typedRegister(platform::ComboBox* combo, bool* ok) const;
    void refuseTypedSource(platform::ComboBox* combo);

    const ModelProfile profile_;
    host::HostInterface* host_ = nullptr;
    std::unique_ptr<CodeLine> codeLine_;
    std::unique_ptr<ReplyDispatcher> dispatcher_;
    std::map<QString, platform::NotifyEvent> editHandlers_;
    std::vector<EditBinding> bindings_;
    QStringList initialRead_;
    std::vector<NumericEditorRule> numericEditors_;
    std::map<QString, platform::NotifyEvent> limitHandlers_;
    std::map<QString, platform::KeyPressEvent> keyFilters_;
    std::map<QString, RescaleStep> rescaleSteps_;
    qint64 commandsQueued_ = 0;
    LivePolling livePolling_;
    BacklogPages backlogPages_;
    // Which of the model's settings a configuration file opened here held.
    ConfigFileFeed fileFeed_;
    // Reads of the shared code words queued for the meter and not answered yet (the host
    // answers them in the order they were queued), and how many of the first of them were
    // queued before a later write of the same word; by register index.
    struct QueuedReads {
        int outstanding = 0;
        int stale = 0;
    };
    std::map<int, QueuedReads> queuedReads_;
    void noteQueued(const QString& command);
    std::unique_ptr<DownloadWatch> downloadWatch_;
    // The watch a newer download replaced: kept until the next one, since it may be the
    // watch whose report the user is reading while the newer download starts.
    std::unique_ptr<DownloadWatch> replacedWatch_;
    bool queueTransfer(const QStringList& commands, const QString& what);
    // The writes that end the download under way and put the meter's temporary settings
    // back: sent on their own when the user stops the download.
    QStringList downloadClosing_;
    // The tables a linearization file of the tables in `mask` holds, written from the page.
    void saveLinTables(int fileHandle, int mask);
    void tellChangedLinTables();
};

// Register index of a register text: "A".."Z" give 0..25, a number n gives n + 32.
int registerIndex(const QString& registerText);

}  // namespace plugin
