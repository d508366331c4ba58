#pragma once
// Which line answers the command in flight, when the line carries more than one answer per
// command: an adapter that echoes what the program writes, a meter that answers twice, a line
// the meter sends unasked.
//
// The echo of what the program wrote (the command, the resynchronising bytes) is taken off the
// head of a line before the line is judged. A sign of lines beyond one answer per command (a
// line received before the command in flight was written, a line with nothing in flight, a
// line in the quiet gap after an identification answer) makes the link careful for the rest of
// the connection: after each answer it waits for a quiet gap before the next command, dropping
// what comes in it, and every few reads it asks for the model text, whose answer it knows. When
// that check gets another answer, or a line comes with nothing in flight, the reads since the
// last good check may have landed on the wrong register and are asked again.
//
// A meter that answers every command twice is known by the copy of an answer in the quiet gap
// after it: from then on the gap waits for each answer's copy (however late a loaded machine
// delivers it) before the next command goes; when no copy comes, the reads since the last good
// check are asked again. The gap itself grows with the time the meter's answers take to come.
//
// Printable noise ahead of a text cannot be told from the text by its shape: once the link has
// shown noise (two lines that differ where one answer was due, a line in the quiet gap after a
// text's answer that is no copy of it), a text read is taken only when two askings agree, and
// the texts read before at one asking are asked again. A plain meter pays no extra command.
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace host {

class RegisterKinds;

class LineAlignment {
  public:
    // The read whose answer is known: the model text the meter was identified by.
    static QString checkCommand() { return QStringLiteral("SR153*"); }
    // The quiet wait after an answer while careful, in milliseconds (before the timer scale).
    static constexpr int kQuietGapMs = 15;
    // The longest quiet gap, and the longest wait for the copy of an answer (milliseconds).
    static constexpr int kLongestGapMs = 200;
    static constexpr int kCopyWaitMs = 1000;
    // Reads between two checks while careful.
    static constexpr int kCheckEvery = 8;

    // A new connection: plain again, nothing read, nothing received.
    void reset();

    // The program wrote `text` to the port when `early` bytes had been received that no line
    // handed on so far holds: those came before it, and cannot answer it.
    void wrote(const QString& text, qsizetype early);
    // The command in flight has its answer `line`: its echo will not come any more.
    void answered(const QString& line);
    // What a line handed on by the packet collector (its end string `endLength` bytes long)
    // holds for the command in flight: nothing when all of it came before the program's last
    // write (Stale) or it is all echo of what the program wrote (Echo); else *line loses the
    // bytes that came before the write and the echo at its head.
    enum class Came { Line, Stale, Echo };
    Came take(QString* line, qsizetype endLength);

    bool careful() const { return careful_; }
    // A sign of lines beyond one answer per command. True when it makes the link careful now:
    // what was read since the last good check is then suspect.
    bool extraLine();

    // The quiet gap after an answer while careful: twice the time the slowest of the recent
    // answers took, at least kQuietGapMs, at most kLongestGapMs.
    int quietGapMs() const;
    // A line came in the quiet gap after an answer: true when it is a copy of that answer. The
    // meter then answers twice, and the gap after each answer waits for its copy.
    bool copyOfAnswer(const QString& line);
    bool answersTwice() const { return twice_; }
    bool awaitsCopy() const { return twice_ && !copySeen_; }
    // The gap ended without the copy of the answer: the meter answers once again.
    void copyMissed() { twice_ = false; }
    // The first line for a command that is the last answer over again, come after its quiet
    // gap: a late copy. True once for each command.
    bool lateCopy(const QString& line);

    // Noise was seen. The first time, the texts read at one asking since the last good check
    // (since the connection began while not careful), oldest first, to be asked again.
    QStringList noiseSeen(const RegisterKinds& kinds);
    // A text read's answer is taken only when a second asking agrees.
    bool confirmTexts() const { return noisy_; }

    // A read was answered (the check excepted).
    void readAnswered(const QString& command);
    // While careful, enough reads went since the last check.
    bool checkDue() const { return careful_ && readsSinceCheck_ >= kCheckEvery; }
    // The check was answered with the known text: the reads before it were aligned.
    void checked();
    // The reads since the last good check, oldest first, each once; they are forgotten here.
    QStringList takeSuspectReads();

  private:
    std::optional<QString> withoutEcho(const QString& line);
    qsizetype early_ = 0;  // bytes still to come in lines that came before the last write
    QStringList written_;  // written since the last answer, echo not yet seen
    bool careful_ = false;
    bool noisy_ = false;
    QString lastAnswer_;
    bool twice_ = false;
    bool copySeen_ = false;
    bool lateCopyTaken_ = false;
    QElapsedTimer sinceWrite_;
    qint64 slowestAnswerMs_ = 0;
    int readsSinceCheck_ = 0;
    QStringList reads_;
    QSet<QString> readSet_;
};

}  // namespace host
