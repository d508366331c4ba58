// The memo: lines of text, as typed or as added from code.
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platform {

namespace {

// The memo's text with its line breaks as LF, every other character as it was typed or added:
// the widget's own plain text would turn a no-break space into a blank.
QString memoText(const QPlainTextEdit* ed) {
    QString t = ed->document()->toRawText();
    // Replaced one for one, so the string keeps the document's length.
    for (QChar& c : t) {
        switch (c.unicode()) {
            case 0xfdd0:  // the beginning and end of a text frame
            case 0xfdd1:
            case QChar::ParagraphSeparator:
            case QChar::LineSeparator:
                c = QLatin1Char('\n');
                break;
            default:
                break;
        }
    }
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Memo

Memo::Memo(Component* owner) : WinControl(owner, new QPlainTextEdit) {
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    ed->resize(185, 89);
    // Tab moves focus instead of inserting a tab.
    ed->setTabChangesFocus(true);
    QObject::connect(ed, &QPlainTextEdit::textChanged, ed, [this] {
        // silent_ mutes this while code changes the text; changes the widget makes itself raise
        // both events.
        if (silent_) return;
        guarded([this] {
            if (OnChange) OnChange(this);
            if (OnUserChange) OnUserChange(this);
        });
    });
    watch(ed->viewport());
    clicksFromMouse_ = true;
}

void Memo::changed() {
    if (OnChange) OnChange(this);
}

void Memo::userChanged() {
    if (OnUserChange) OnUserChange(this);
}

QString Memo::Text() const {
    QString t = memoText(static_cast<QPlainTextEdit*>(widget_));
    // Line breaks come out as CR LF.
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void Memo::setText(const QString& t) {
    QString plain = t;
    // CR LF and a lone CR both become LF, so "a\r\nb\rc" gives three lines.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    // The same text again changes nothing and raises no OnChange.
    if (memoText(ed) == plain) return;
    // Muted, so only OnChange follows through changed(), and OnUserChange is not raised.
    silent_ = true;
    ed->setPlainText(plain);
    silent_ = false;
    changed();
}

QStringList Memo::Lines() const {
    const QString t = memoText(static_cast<QPlainTextEdit*>(widget_));
    if (t.isEmpty()) return {};
    QStringList lines = t.split(QLatin1Char('\n'));
    // A trailing break makes no empty last line: "a\nb\n" gives a and b, while "\n" alone gives
    // one empty line.
    if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void Memo::addLine(const QString& line) {
    // As the edit control does: every added line ends with a line break.
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    const QString t = memoText(ed);
    QString add = line;
    add.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // After an empty text or a final break the line gets a break after it; otherwise a break goes
    // before it, so "a" plus "b" gives "a\nb" with no final break.
    add = (t.isEmpty() || t.endsWith(QLatin1Char('\n'))) ? add + QLatin1Char('\n') : QLatin1Char('\n') + add;
    QTextCursor cur(ed->document());
    cur.movePosition(QTextCursor::End);
    silent_ = true;
    cur.insertText(add);
    silent_ = false;
    changed();
}

void Memo::clear() {
    setText(QString());
}

bool Memo::WordWrap() const {
    return static_cast<QPlainTextEdit*>(widget_)->lineWrapMode() != QPlainTextEdit::NoWrap;
}
void Memo::setWordWrap(bool w) {
    static_cast<QPlainTextEdit*>(widget_)->setLineWrapMode(w ? QPlainTextEdit::WidgetWidth
                                                             : QPlainTextEdit::NoWrap);
}
bool Memo::ReadOnly() const {
    return static_cast<QPlainTextEdit*>(widget_)->isReadOnly();
}
void Memo::setReadOnly(bool r) {
    static_cast<QPlainTextEdit*>(widget_)->setReadOnly(r);
}

int Memo::textLength() const {
    const QString t = memoText(static_cast<QPlainTextEdit*>(widget_));
    // Each line break counts twice, as in Text()'s CR LF form: "a\nb" is 4.
    return int(t.size() + t.count(QLatin1Char('\n')));
}

void Memo::acceptChar(char ch, unsigned short key, unsigned) {
    auto* ed = static_cast<QPlainTextEdit*>(widget_);
    QTextCursor cur = ed->textCursor();
    if (ch == 0 && key != Key::Delete) return;  // caret keys: the widget's own business
    if (ReadOnly()) return;
    const QString plain = memoText(ed);
    // a..b is the range to replace; without a selection, Delete widens it one forward and
    // Backspace one back.
    int a = cur.selectionStart(), b = cur.selectionEnd();
    QString ins;
    if (ch == 0) {  // Delete
        if (a == b) {
            if (b >= plain.size()) return;
            ++b;
        }
    } else if (ch == '\b') {
        if (a == b) {
            if (a == 0) return;
            --a;
        }
    } else if (ch == '\r') {
        // Enter adds a line only while wantReturns_ is set.
        if (!wantReturns_) return;
        ins = QStringLiteral("\n");
    } else if (ch == '\n') {
        ins = QStringLiteral("\n");  // Ctrl+Enter breaks the line whatever WantReturns says
    } else if (static_cast<unsigned char>(ch) >= 32) {
        ins = QChar::fromLatin1(ch);
    } else {
        return;
    }
    // Counted with breaks as two, as textLength does; only insertions are checked, so deletions
    // are never refused. With a maximum of 5 and "abc\n" (5), typing 'x' would make 6 and is
    // refused.
    if (!ins.isEmpty() && maxLength_ > 0) {
        const QString removed = plain.mid(a, b - a);
        const int after = textLength() - int(removed.size() + removed.count(QLatin1Char('\n'))) +
                          int(ins.size() + ins.count(QLatin1Char('\n')));
        if (after > maxLength_) return;
    }
    cur.setPosition(a);
    cur.setPosition(b, QTextCursor::KeepAnchor);
    silent_ = true;
    if (ins.isEmpty())
        cur.removeSelectedText();
    else
        cur.insertText(ins);
    silent_ = false;
    // Puts the widget's caret after the insertion or at the point of deletion.
    ed->setTextCursor(cur);
    // Raises both events, as edits the widget makes itself do.
    changed();
    userChanged();
}

}  // namespace platform
