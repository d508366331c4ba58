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
#include <QSet>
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
    // Reads between two checks while careful.
    static constexpr int kCheckEvery = 8;

    // A new connection: plain again, nothing read, nothing received.
    void reset();

    // The program wrote `text` to the port when `early` bytes had been received that no line
    // handed on so far holds: those came before it, and cannot answer it.
    void wrote(const QString& text, qsizetype early);
    // The command in flight has its answer: its echo will not come any more.
    void answered();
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
    int readsSinceCheck_ = 0;
    QStringList reads_;
    QSet<QString> readSet_;
};

}  // namespace host
