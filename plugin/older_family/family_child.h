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
// click handler as a user's move would. A dispatcher case that must itself read (the clock's
// roll-over reads) sends through sendFromCase.
#include <QString>
#include <functional>
#include <memory>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/stringlist.h"

namespace host {
class HostInterface;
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
    // Sends a command on behalf of the dispatcher case that is running (its own reads).
    bool sendFromCase(const QString& text);
    // The dispatcher is showing a received line: handlers raised now were raised by it.
    bool ShowingReply() const { return dispatchDepth_ > 0; }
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

    // ---- entry-point work (family_child.cpp and the window classes) -----------------------
    // _Save: the writer of the active page; a page that writes nothing raises platform::Error.
    virtual void SaveFile(int fileHandle) = 0;
    // _LoadData: reads the named file as text and passes it to the reader its header's kind
    // word names; 1 when a reader was chosen, 0 otherwise (an unreadable file is named in a
    // warning).
    int LoadData(const QString& fileName);
    virtual bool UploadFromMeter() = 0;
    virtual bool DownloadToMeter() = 0;

    // ---- value editing shared with Default (editing.cpp) -----------------------------------
    void OnDblClickNumericEdit(platform::Component* Sender);
    virtual void SetUpNumericEdit();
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

    // ---- data files shared with Default (data_files.cpp) -----------------------------------
    // Writers raise platform::Error when they cannot write; readers take the file's text.
    void SaveConfiguration(int fileHandle);
    void SaveLinTable(int fileHandle);
    void LoadLinTable(const QString& text);
    // The file header: maker word, model, version and kind.
    QString FileHeader(const QString& kind) const;
    static bool CheckNumberText(const QString& text);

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
    // The reads of every value shown in a source's format, after a format or character write.
    void RereadScaled();
    // The source code of an item of the window's source lists; -1 for an item that writes
    // nothing on its own (no item, "Register: ").
    virtual int SourceItemCode(int item) const;

  protected:
    // Declares the shared controls and publishes the shared handlers; the window class
    // declares its own, publishes its own and loads its form.
    void declareShared();
    void publishShared();

    // The index whose reply completes the initial read (770 in the older family).
    virtual int completionIndex() const { return 770; }
    // Shows one received line: the window's reply dispatcher.
    virtual void DispatchReply(int index, const QString& value) = 0;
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
    host::HostInterface* host_ = nullptr;
    int dispatchDepth_ = 0;
    int caseSending_ = 0;  // sendFromCase is running
    static constexpr int BusyBacklog = 20;
};

}  // namespace older_family
