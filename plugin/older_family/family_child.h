#pragma once
// FamilyChild: what the configuration windows of the older meter family (Alder, Birch) and
// the generic plug-in (Default) share. The window keeps an image of every register it has
// read (the Data Table grid, 8 columns by 700 rows, never grown), sends its commands through
// the host's send queue (or answers them itself from the image while no port is open), and
// takes every received line through one intake that stores it and, once the initial read is
// complete, hands each line to the window's reply dispatcher exactly once, in arrival order.
//
// A reply never writes: while the dispatcher shows a line (ShowingReply), every command a
// handler asks for is dropped, since a control moved by the dispatcher raises its change or
// click handler as a user's move would (the window's ReplyGuard, as in every configuration
// window). A dispatcher case that must itself read (the clock's roll-over reads) sends
// through sendFromCase.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/stringlist.h"
#include "plugin/core/backlog_pages.h"
#include "plugin/core/config_file_feed.h"
#include "plugin/core/live_polling.h"
#include "plugin/core/reply_guard.h"
#include "plugin/pages/linearization_page.h"

namespace host {
class HostInterface;
}
namespace plugin {
struct NumericEditorRule;
}

namespace older_family {

class FamilyChild : public platform::Form {
  public:
    FamilyChild(host::HostInterface* host);
    ~FamilyChild() override;
    FamilyChild(const FamilyChild&) = delete;
    FamilyChild& operator=(const FamilyChild&) = delete;

    // Controls every window of the family has.
    platform::StringGrid* StringGrid1 = nullptr;  // the register image ("Data Table")
    platform::StringGrid* StringGrid3 = nullptr;  // linearization tables 1-4
    platform::StringGrid* StringGrid4 = nullptr;
    platform::StringGrid* StringGrid5 = nullptr;
    platform::StringGrid* StringGrid6 = nullptr;
    platform::PageControl* PageControl1 = nullptr;
    platform::TrackBar* TrackBar1 = nullptr;  // brightness 0-7 (register 148)
    platform::Memo* Memo1 = nullptr;          // notes
    platform::Memo* Memo2 = nullptr;          // log text
    platform::Edit* Edit7 = nullptr;          // the in-place numeric editor
    platform::Timer* Timer1 = nullptr;        // live-value polling

    // State.
    std::unique_ptr<platform::StringList> ReplyQueue;  // received lines waiting for the dispatcher
    bool DataLoaded = false;                           // the initial read is complete
    bool SingleTable = false;                          // the meter has one fixed linearization table
    bool Updating = false;  // set while a handler changes controls itself: other handlers send nothing
    int32_t DisplayDigits = 5;
    int32_t DisplayMax = 99999;
    int32_t DisplayMin = -19999;
    int32_t WorkValue = 0;  // handlers' scratch; dispatcher cases never use it
    QString WorkText;       // handlers' scratch; dispatcher cases never use it
    // The control a handler or editor works on; dispatcher cases never use these.
    platform::Label* EditedLabel = nullptr;
    // The value the label showed when the numeric editor opened over it: the edited number
    // takes its decimals, whatever a reply shows in the label meanwhile.
    struct OpenedCaption {
        const platform::Label* label = nullptr;
        QString caption;
    } EditedCaption;
    platform::ComboBox* ActiveComboBox = nullptr;
    platform::CheckBox* ActiveCheckBox = nullptr;
    platform::Edit* ActiveEdit = nullptr;

    // The table chooser: the mask of the linearization tables chosen (bit t - 1 for table t),
    // 0 when none. Tests replace it; the window installs the chooser dialog.
    std::function<int()> SelectLinTables;

    // ---- command channel and reply intake (family_child.cpp) ----------------------------
    host::HostInterface* host() const { return host_; }
    bool portOpen() const;
    bool meterLive() const;
    // Queues a command (without "*") for the meter, or answers it from the register image
    // while no port is open. False when it was not sent: a text that could not travel as one
    // command, or a command asked for while a reply is being shown.
    bool SendCommand(const QString& text);
    // Commands this window has added to the host's send queue since it opened.
    qint64 CommandsQueued() const { return commandsQueued_; }
    // Sends a command on behalf of the dispatcher case that is running (its own reads).
    bool sendFromCase(const QString& text);
    // The dispatcher is showing a received line: handlers raised now were raised by it.
    bool ShowingReply() const { return replyGuard_.showing(); }
    // The dispatcher is showing the backlog of the initial read (the meter's upload), which
    // the line that completes the read lets through in one go.
    bool ShowingUpload() const { return uploadDepth_ > 0; }
    // The reply intake: stores the line's value in the image and queues the line; from the
    // completion index on, every queued line is dispatched once, oldest first.
    virtual void ReceiveReply(const QString& line);
    // Answers a command while no port is open: a write is echoed into the intake at once, a
    // read is answered from the image once the data is loaded.
    void AnswerOffline(const QString& text);
    // The image cell of a register index (empty outside the image).
    QString imageCell(int index) const;
    void setImageCell(int index, const QString& value);
    static constexpr int ImageSize = 5600;  // 8 columns x 700 rows

    // ---- brightness (family_child.cpp) ----------------------------------------------------
    // OnChange of TrackBar1: a user's move writes the position once and reads it back; a move
    // made by the dispatcher writes nothing.
    void Brightness(platform::Component* Sender);

    // ---- the meter clock (family_child.cpp) ------------------------------------------------
    // On forms that hold the clock's timer ("Timer2") and the label of the PC's time
    // ("Label270"); each window sets them, null when its form has none. GetTime shows the PC's
    // time and reads the meter's seconds; SetClock writes the PC's date and time into
    // registers 213-219 and reads them back.
    void GetTime(platform::Component* Sender);
    void StopClock(platform::Component* Sender);
    void SetClock(platform::Component* Sender);
    platform::Timer* ClockTimer = nullptr;
    platform::Label* PcTimeLabel = nullptr;
    // The dispatcher's clock cases, the same in every window of the family: a clock register
    // at the value where the next one turns over reads that one (indexes 245-248, 250); the
    // seconds show the meter's time in MeterTimeLabel once the hours are known (245); the
    // year puts a day, month or year that is out of range right in the register image and
    // shows the meter's date in MeterDateLabel (251). A cell that holds no number of its
    // register makes no time or date: the label shows its placeholder.
    void ShowMeterClock(int index, const QString& value);
    platform::Label* MeterTimeLabel = nullptr;  // "Label272"
    platform::Label* MeterDateLabel = nullptr;  // "Label275"
    // The PC's clock (tests fix it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    // ---- entry-point work (family_child.cpp and the window classes) -----------------------
    // _Save: the writer of the active page; a page that writes nothing raises platform::Error.
    virtual void SaveFile(int fileHandle) = 0;
    // _LoadData: reads the named file as text and passes it to the reader its header's kind
    // word names; 1 when a reader was chosen, 0 otherwise (an unreadable file is named in a
    // warning).
    int LoadData(const QString& fileName);
    virtual bool UploadFromMeter() = 0;
    virtual bool DownloadToMeter() = 0;
    // The kind of file SaveFile writes on the page in view, as a dialog filter of one kind.
    virtual QString SaveKind() const = 0;
    // The tables changed on the page, whatever page is in view, as a linearization file (the
    // lowest of them: a file of the family holds one table).
    void SaveChangedTable(int fileHandle);
    // A download's commands still wait in the host's queue.
    bool DownloadPending() const;
    // The host dropped what the download had waiting. The family's downloads set no
    // temporary value in the meter: nothing is left to put back.
    void StopDownload() { downloadCommands_ = 0; }
    // The meter answered a write of the register at `index`: the image holds the value
    // written (a read-back, when one follows, corrects it).
    void KeepAnswered(int index, const QString& value);

    // The linearization tables changed on the page that neither the meter nor a file holds
    // (bit t - 1 for table t); the host hears whenever some are or none is left.
    int ChangedLinTables = 0;
    void LinTableEdited(platform::StringGrid* grid);
    // The table grids tell of every cell the user edits (the family's form binds no cell or
    // exit event to them): called once the form is loaded.
    void watchLinTableEdits();
    void LinTablesHeld(int mask);
    void RecheckChangedLinTables();

    // ---- value editing shared with Default (editing.cpp) -----------------------------------
    void OnDblClickNumericEdit(platform::Component* Sender);
    virtual bool SetUpNumericEdit();
    void ValidatePos(platform::Component* Sender, char& Key);
    void ValidateNeg(platform::Component* Sender, char& Key);
    void ValidateFloat(platform::Component* Sender, char& Key);
    void PadDecimals();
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
    // A word shown in octal: the octal digits typed, the number they spell written.
    void ConstrainOctalWord(platform::Component* Sender);
    // Repairs the editor's number (its trailing character apart) and matches its decimals to
    // the label's; false (and nothing changed) when the text is no number.
    bool NormaliseNumber();
    bool NumberValid = false;  // the result of the last NormaliseNumber
    // The key filter of the values typed in octal (Default's code registers, a band shown in
    // octal): Backspace, "." and the octal digits.
    void ValidateOctal(platform::Component* Sender, char& Key);
    // Sets the editor up by a row of the register table: limit handler, key filter, maximum
    // length and, for a source of 0 or more, that source's trailing character.
    void applyNumericEditor(const plugin::NumericEditorRule& rule, int source);
    // The character code of a source's trailing character (sources as the core numbers
    // them: 1 display, 2 result, 3-8 channels and totalisers); 0 for none.
    int trailingCharOf(int source) const;
    // Hides an open numeric editor without writing and shows its label again.
    void abandonNumericEditor();
    // Escape in an editor: it closes without writing (true, the key taken).
    bool escapeAbandons(char& key);

    // Hides the editor and shows the label it covered.
    void closeNumericEditor();

  private:
    // The steps the key filters and limit handlers share.
    bool keyFilterPrologue(char& key);
    int editedRegister() const;
    void writeEdited(const QString& value);
    void commitEdited(const QString& text);
    void constrainWhole(qint64 low, qint64 high, bool negativeAsAbsolute, bool emptyIsZero);
    void constrainReal(float low, float high);
    void constrainTerm(float low, float belowLow, float high);

  public:
    // ---- data files shared with Default (data_files.cpp) -----------------------------------
    // Writers raise platform::Error when they cannot write; readers take the file's text.
    void SaveConfiguration(int fileHandle);
    void SaveLinTable(int fileHandle);
    void LoadLinTable(const QString& text);
    // The file header: maker word, model, version and kind.
    QString FileHeader(const QString& kind) const;
    // A number text: an optional "-", digits, optionally a "." and at least one digit (".5"
    // counts as "0.5"), within smallest..largest.
    static bool CheckNumberText(const QString& text, double largest = LinMax, double smallest = LinMin);
    static constexpr double LinMax = 8388607;  // the range of a linearization table value
    static constexpr double LinMin = -8388608;
    // A table's date (YYWW) or serial number, as a file, the save and the meter take it: a
    // number from 0 to 65535 (registers 711-718 hold 16 bits).
    static bool linHeaderValue(const QString& text);
    static constexpr double LinHeaderMax = 65535;

    // ---- download and table choice shared with Default (download.cpp) ---------------------
    // Registers a configuration download never writes: the model and version, the log dump
    // and its trigger (153, 154, 722, 727), and the clock (213-219), which the download would
    // set back to the time of the upload.
    static bool neverDownloaded(int reg);
    // The configuration download: every text register (A-X, empty ones too), then every
    // register from 1 to highestRegister that the image holds, each with its read-back.
    QStringList configurationCommands(int highestRegister) const;
    // The tables a transfer moves: table 1 on a meter with one table, else those ticked in
    // the table dialog, ascending; none when nothing is ticked.
    std::vector<int> chosenLinTables();
    // Table t's date, serial number and 32 points, each written and read back.
    QStringList linTableCommands(int table) const;
    // Downloads the tables chosen; a table with a point that is no number is refused whole.
    // False when nothing was queued (no table chosen, or one refused).
    bool downloadLinTables();
    // Queues the commands when every one can travel; otherwise says which registers could
    // not and sends nothing.
    bool queueDownload(const QStringList& commands, const QString& what);
    // Downloads the configuration up to highestRegister once the meter's settings are all
    // read; before that it says so and sends nothing. False when nothing was queued.
    bool downloadConfiguration(int highestRegister);
    // The highest register a configuration download writes.
    virtual int configurationHighest() const = 0;
    // The register-image indexes of the model's settings: what the start-up read reads and a
    // configuration download writes.
    std::set<int> configurationSettings() const;
    // A line the host hands on, before the intake takes it. With the host's port closed the
    // lines come from a configuration file the host is feeding.
    void LineFromHost() {
        if (host_ && !portOpen()) fileFeed_.fileLine();
    }

    // A linearization table as it is written to a file or the meter: the date and serial
    // number of the register image and the points as the page's grid shows them.
    struct LinTable {
        QString date, serial;
        std::array<QString, 32> x, y;
    };
    LinTable linTableToWrite(int table) const;
    // Why the table cannot be written (a value that is no number); empty when it can.
    static QString linTableFault(int table, const LinTable& t);
    static int linTableStart(int table);  // the image index of its first x: 289, 353, 417, 481
    platform::StringGrid* linTableGrid(int table) const;
    // The date, serial number and 32 pairs of a linearization file's text, one line of two
    // values each after the "DATA START" line; empty when a line holds another number of
    // values, a value is no number, or the file holds other than 32 points.
    static std::optional<QStringList> linFileNumbers(const QString& text);
    // The page index of the "Linearization" page, which the table reader shows.
    virtual int linearizationPage() const { return 9; }

    // ---- source combos and trailing characters shared with Default (page_handlers.cpp) ----
    // A source combo's choice: the code of its item ("Register: " and a typed number wait for
    // the exit), written and read back.
    void SourceChange(platform::Component* Sender);
    // Leaving a source combo on "Register: " writes the typed register (0..244).
    void SourceExit(platform::Component* Sender);
    // Leaving a trailing-character edit writes its character's code (0 for none).
    void CharacterSend(platform::Component* Sender);
    // Typing into a source combo: the "Register: " prefix stays, only digits follow it.
    void TrapDel(platform::Component* Sender, unsigned short& Key, unsigned Shift);
    void IgnoreKeys(platform::Component* Sender, char& Key);
    // Shows in a source combo the source the meter holds (the image's value of its register)
    // again, without writing anything; refuseTypedSource beeps first (a text naming no
    // register was left).
    void ShowHeldSource(platform::ComboBox* combo);
    void refuseTypedSource(platform::ComboBox* combo);
    // The reads of every value shown in a source's format, after a format or character write.
    void RereadScaled();
    // The source code of an item of the window's source lists; -1 for an item that writes
    // nothing on its own (no item, "Register: ").
    virtual int SourceItemCode(int item) const;

    // ---- core handlers shared with Default (core_handlers_shared.cpp, core_handlers_editors.cpp)
    // Front-panel access matrix: registers 705 (visible menu items) and 706 (editing rights).
    void Reg705(platform::Component* Sender);
    void Reg706(platform::Component* Sender);
    // Focus colours of the access matrix's boxes; Enter in a trailing-character edit moves on.
    void EnterCheckBox(platform::Component* Sender);
    void ExitCheckBox(platform::Component* Sender);
    void Tab(platform::Component* Sender, char& Key);
    // The delay-time editor and the print-string memo.
    void DblClickPrintString(platform::Component* Sender);
    void MemoKeyPress(platform::Component* Sender, char& Key);
    void MemoExit(platform::Component* Sender);
    // The linearization table grids: a cell is left only with a table value, a changed x
    // moves its row, Enter steps on, the grids' menu fills down or resets a table.
    void OnChangeCell(platform::Component* Sender, int ACol, int ARow, bool& CanSelect);
    void LinTableExit(platform::Component* Sender);
    void OnKeyStringGrid(platform::Component* Sender, unsigned short& Key, unsigned Shift);
    void LinTableFillDown(platform::Component* Sender);
    void LinTableDefaults(platform::Component* Sender);
    // A press on the Data Table: the grid's hint names the register of the cell under the
    // mouse ("Register: A", "Register: 12"), as in the series window.
    void MouseDownHint(platform::Component* Sender, platform::MouseButton Button, unsigned Shift, int X,
                       int Y);
    // Whether setpoint k (0-5) has a source (Reg706 gives one to a setpoint made editable
    // without), and the source code it is given.
    virtual bool setpointHasSource(int k) const;
    virtual QString editableSetpointSource() const { return QStringLiteral("255"); }
    // OnClick of "Calibrate Analog Output" (Button1 output 1, Button2 output 2): the analog
    // output calibration dialog.
    void CalibrateAnalog(platform::Component* Sender);
    // Writes an analog output's source from its combo (ComboBox9, ComboBox10) after a
    // calibration, when the image held no source code.
    virtual void calibrationSourceChange(platform::ComboBox* combo);

  protected:
    // Publishes the handlers above for the form descriptions.
    void publishSharedCoreHandlers();

  private:
    platform::Memo* printStringEditor() const;
    void openLabelEditor(platform::WinControl* editor, platform::Label* label);
    void closeLabelEditor(platform::WinControl* editor);
    plugin::LinTableGridEvents gridEvents_;

  public:
  protected:
    // Declares the shared controls and publishes the shared handlers; the window class
    // declares its own, publishes its own and loads its form.
    void declareShared();
    void publishShared();

    // The Display page's live-value polling (Timer1).
    plugin::LivePolling livePolling;
    // The initial read has completed: DataLoaded is set, and polling that waited for the
    // meter goes on if the meter is live.
    void readCompleted();

    // The index whose reply completes the initial read (770 in the older family).
    virtual int completionIndex() const { return 770; }
    // Shows one received line: the window's reply dispatcher.
    virtual void DispatchReply(int index, const QString& value) = 0;
    // The reads of the window's start-up read.
    virtual QStringList startUpReads() const = 0;
    // Chooses the reader for a file's kind word; true when one was chosen.
    virtual bool loadByKind(const QString& kind, const QString& text) = 0;

    // Intake pieces the window classes share.
    // Splits "<index>*<value>"; false for a line without a decimal index before its first "*".
    static bool splitReply(const QString& line, int& index, QString& value);
    // Stores the value in the image cell of an index of 0 or more (an empty value clears it).
    void storeReply(int index, const QString& value);
    // Enables the pages while the host's backlog is short.
    void enablePagesByBacklog();
    // Queues the line and, when the data is loaded, dispatches the queue.
    void queueReply(const QString& line);
    void drainReplyQueue();

  private:
    bool transmit(const QString& text);
    void dispatchLine(const QString& line);
    host::HostInterface* host_ = nullptr;
    qint64 commandsQueued_ = 0;
    // The last download: how many commands it queued, and the window's count after them.
    int downloadCommands_ = 0;
    qint64 downloadQueuedAt_ = 0;
    void tellChangedLinTables();
    // Writes one table of the page into a linearization file; `mask` is what was asked for.
    void saveLinTableFile(int fileHandle, int table, int mask);
    plugin::ReplyGuard replyGuard_;
    int uploadDepth_ = 0;  // the initial read's backlog is being shown
    // Which of the model's settings a configuration file opened here held.
    plugin::ConfigFileFeed fileFeed_;
    plugin::BacklogPages backlogPages_;
};

}  // namespace older_family
