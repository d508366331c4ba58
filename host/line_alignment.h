#pragma once
// Which line answers the command in flight, when the line carries more than one answer per
// command: an adapter that echoes what the program writes, a meter that answers twice, a line
// the meter sends unasked.
//
// The echo of what the program wrote (the command, the resynchronising bytes) is taken off the
// head of a line before the line is judged. A sign of lines beyond one answer per command (a
// line received before the command in flight was written, a line with nothing in flight, a
// check answered otherwise) makes the link careful: after each answer it waits for a quiet gap
// before the next command, dropping what comes in it, and it checks its alignment more often
// (answer_proof.h). A run of clean checks makes it plain again.
//
// A meter that answers every command twice is known by the copy of an answer in the quiet gap
// after it: from then on the gap waits for each answer's copy (however late a loaded machine
// delivers it) before the next command goes, and the link stays careful. The gap itself grows
// with the time the meter's answers take to come.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <optional>

namespace host {

class LineAlignment {
  public:
    // The read whose answer is known: the model text the meter was identified by.
    static QString checkCommand() { return QStringLiteral("SR153*"); }
    // The quiet wait after an answer while careful, in milliseconds (before the timer scale).
    static constexpr int kQuietGapMs = 15;
    // The longest quiet gap, and the longest wait for the copy of an answer (milliseconds).
    static constexpr int kLongestGapMs = 200;
    static constexpr int kCopyWaitMs = 1000;
    // Clean checks in a row after which a careful link is plain again.
    static constexpr int kCleanChecks = 4;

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
    // A sign of lines beyond one answer per command: the link is careful from now on. True when
    // it was plain until now.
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

    // The check was answered with the known text: a careful link that has seen no copies of
    // answers is plain again after kCleanChecks such checks in a row.
    void checked();

  private:
    std::optional<QString> withoutEcho(const QString& line);
    qsizetype early_ = 0;  // bytes still to come in lines that came before the last write
    QStringList written_;  // written since the last answer, echo not yet seen
    bool careful_ = false;
    int cleanChecks_ = 0;
    QString lastAnswer_;
    bool twice_ = false;
    bool copySeen_ = false;
    bool lateCopyTaken_ = false;
    QElapsedTimer sinceWrite_;
    qint64 slowestAnswerMs_ = 0;
};

}  // namespace host
