#pragma once
// The answers the link has taken since its last good alignment check, held until a check
// proves them.
//
// On a real line a meter's bytes come at the wire's speed, so a line nobody asked for (a stray
// value, a printed reading, a second copy of an answer) can arrive after the next command went
// out, and be taken for that command's answer; every answer behind it then lands one command
// late. Nothing in a number tells which command it answers, so no answer reaches the window,
// the write check or the unsaved-work record until a read whose answer is known (the model
// text) has been answered with it: the answers before it were then each their own command's.
// Any sign of a line too many (the check answered otherwise, a line with nothing in flight, an
// answer that cannot be its register's) sends everything held again, writes included and in
// their order, so that a Download's writes and read-backs are repeated as they went.
//
// A text's shape cannot tell printable noise glued to it from the text itself: a text read is
// held only once two askings in a row have given the same line.
#include <QString>
#include <QStringList>
#include <vector>

namespace host {

class AnswerProof {
  public:
    // Commands answered between two checks on a plain line, and while the link is careful.
    static constexpr int kCheckEvery = 36;
    static constexpr int kCheckEveryCareful = 8;
    // A text asked this often without two askings in a row agreeing keeps its latest answer.
    static constexpr int kMostTextAskings = 6;

    struct Held {
        QString command;
        QString answer;
    };

    // A new connection: nothing held.
    void reset();

    // The answer `answer` was taken for `command`; held until the next good check.
    void hold(const QString& command, const QString& answer);

    // A text read was answered `answer`. True when the text is confirmed and held: the asking
    // before agreed (or it was asked too often to wait longer); false when it must be asked
    // again first.
    bool holdText(const QString& command, const QString& answer);

    bool holding() const { return !held_.empty(); }
    int count() const { return int(held_.size()); }
    // A check is due before the next command.
    bool checkDue(bool careful) const {
        return int(held_.size()) >= (careful ? kCheckEveryCareful : kCheckEvery);
    }

    // The check was answered with the known text: what was held, oldest first, is proven.
    std::vector<Held> proven();
    // A sign of a line too many: what was held goes again, oldest first, with every asking
    // of a text still waiting for its confirmation.
    QStringList askAgain();

  private:
    std::vector<Held> held_;
    // The text read asked last, its answer and how often it was asked.
    QString textCommand_;
    QString textAnswer_;
    int textAskings_ = 0;
};

}  // namespace host
