// The edit and the mask edit: one line of text typed into, with a maximum length, key
// filters and, in the mask edit, a mask of literal and input positions.
#include <QLineEdit>
#include <algorithm>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// Edit

Edit::Edit(Component* owner) : Edit(owner, new QLineEdit) {}

Edit::Edit(Component* owner, QWidget* w) : WinControl(owner, w) {
    auto* le = static_cast<QLineEdit*>(w);
    le->resize(121, 21);
    // Changes Qt makes on its own (paste, cut, undo) are the user's.
    QObject::connect(le, &QLineEdit::textEdited, le, [this](const QString&) {
        // textEdited comes only from the user's side of the widget, not from setText, so changes
        // made from code never set modified_ here; their OnChange comes from changeText instead.
        guarded([this] {
            modified_ = true;
            if (OnChange) OnChange(this);
        });
    });
}

QString Edit::Text() const {
    return static_cast<QLineEdit*>(widget_)->text();
}

void Edit::setText(const QString& t) {
    // A value shown while the user is editing the edit: what they typed stays.
    if (KeepUserEdits::active() && Focused()) {
        // Once the user has changed the text since entering, the incoming value is dropped: it is
        // neither shown nor kept as focusText_.
        if (Modified()) return;
        // Otherwise the value replaces the text recorded on entry by entered().
        focusText_ = t;
    }
    changeText(t, 0);
}

// Sets text and caret together; OnChange is raised only when the text really differs, so setting
// the same text twice raises it once.
void Edit::changeText(const QString& text, int cursor) {
    auto* le = static_cast<QLineEdit*>(widget_);
    // Compared before setText, since afterwards the two are always equal.
    const bool changed = le->text() != text;
    le->setText(text);
    // The caret is clamped to the new text: cursor 9 on "abc" lands at 3.
    le->setCursorPosition(std::clamp(cursor, 0, int(text.size())));
    if (changed && OnChange) OnChange(this);
}

// Path for edits made through acceptChar: marks the edit modified only when the text differs, then
// shares changeText's OnChange rule.
void Edit::typedText(const QString& text, int cursor) {
    if (text != Text()) modified_ = true;
    changeText(text, cursor);
}

void Edit::setMaxLength(int m) {
    // A negative length becomes 0, which acceptChar treats as no limit.
    maxLength_ = std::max(0, m);
}

int Edit::SelStart() const {
    auto* le = static_cast<QLineEdit*>(widget_);
    // With a selection this is its left end, whichever side the caret is on.
    return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
}

void Edit::setSelStart(int s) {
    auto* le = static_cast<QLineEdit*>(widget_);
    le->setCursorPosition(std::clamp(s, 0, int(le->text().size())));
}

int Edit::SelLength() const {
    return int(static_cast<QLineEdit*>(widget_)->selectedText().size());
}

void Edit::setSelLength(int l) {
    // A negative length selects backwards from the start.
    auto* le = static_cast<QLineEdit*>(widget_);
    const int len = int(le->text().size());
    const int s = SelStart();
    // Keeps s+l inside 0..len: on "hello" with s at 3, l of 10 becomes 2 and l of -10 becomes -3.
    l = std::clamp(l, -s, len - s);
    if (l == 0)
        le->setCursorPosition(s);
    else
        le->setSelection(s, l);
}

void Edit::SelectAll() {
    static_cast<QLineEdit*>(widget_)->selectAll();
}

bool Edit::ReadOnly() const {
    return static_cast<QLineEdit*>(widget_)->isReadOnly();
}
void Edit::setReadOnly(bool r) {
    static_cast<QLineEdit*>(widget_)->setReadOnly(r);
}
bool Edit::BorderNone() const {
    return !static_cast<QLineEdit*>(widget_)->hasFrame();
}
void Edit::setBorderNone(bool b) {
    static_cast<QLineEdit*>(widget_)->setFrame(!b);
}

// Runs on entry into the edit: clears the modified flag so setText shows values again until the
// next keystroke, and records the text shown on entry.
void Edit::entered() {
    modified_ = false;
    focusText_ = Text();
    if (autoSelect_) SelectAll();
}

// Applies one key to the text by hand; ch 0 means a non-character key named by key, otherwise ch
// is the character, read as Latin-1.
void Edit::acceptChar(char ch, unsigned short key, unsigned) {
    QString t = Text();
    int s = SelStart();
    int l = SelLength();
    if (ch == 0) {
        // Caret keys collapse any selection: with s at 2 and 3 selected, Right goes to 6 and Left
        // to 1; setSelStart clamps, so Left at 0 stays at 0.
        if (key == Key::Left)
            setSelStart(s - 1);
        else if (key == Key::Right)
            setSelStart(s + l + 1);
        else if (key == Key::Home)
            setSelStart(0);
        else if (key == Key::End)
            setSelStart(int(t.size()));
        else if (key == Key::Delete && !ReadOnly()) {
            // Delete without a selection removes the character after the caret; at the end there
            // is nothing to remove.
            if (l == 0) {
                if (s >= t.size()) return;
                l = 1;
            }
            // remove changes t in place; the caret stays where the deleted text began.
            typedText(t.remove(s, l), s);
        }
        return;
    }
    // Read-only blocks only edits; the caret keys above still move.
    if (ReadOnly()) return;
    if (ch == '\b') {
        if (l == 0) {
            // Backspace without a selection takes the character before the caret and moves it back
            // one; at position 0 nothing happens.
            if (s == 0) return;
            --s;
            l = 1;
        }
        typedText(t.remove(s, l), s);
        return;
    }
    if (static_cast<unsigned char>(ch) < 32) return;  // Enter, Escape: nothing to insert
    // The typed character replaces the selection, so the length afterwards is size - l + 1: with a
    // maximum of 5 and "abcde", typing is refused, but with one character selected it replaces it.
    if (maxLength_ > 0 && t.size() - l + 1 > maxLength_) return;
    t.replace(s, l, QChar::fromLatin1(ch));
    typedText(t, s + 1);
}

// ---------------------------------------------------------------------------------------
// MaskEdit: a mask such as "!0:00:00.0;1;" - input positions take a character of their
// class, literals stay; typing overwrites and the caret skips the literals.

namespace {
// Parsed form of an edit mask: templ and classes have one entry per shown position, so index i
// means the same position in both and in the text.
struct Mask {
    QString templ;    // literals in place, blanks at input positions
    QString classes;  // per position: the mask character, or 0 for a literal
    QChar blank = QLatin1Char('_');
    // A mask whose body gives no positions, such as an empty mask, counts as no mask.
    bool valid() const { return !templ.isEmpty(); }
    bool input(int i) const { return classes[i] != QChar(0); }
    // Called only for input positions; 'C', 'c', '&' fall to the default and take any character.
    bool accepts(int i, QChar c) const {
        switch (classes[i].unicode()) {
            case '0':
            case '9':
                return c.isDigit();
            case '#':
                return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
            case 'L':
            case 'l':
            case '?':
                return c.isLetter();
            case 'A':
            case 'a':
                return c.isLetterOrNumber();
            default:
                return true;
        }
    }
};

Mask parseMask(const QString& editMask) {
    Mask m;
    const QStringList parts = editMask.split(QLatin1Char(';'));
    // Parts are body;second;blank. An empty third part means a space, so "!0:00:00.0;1;" blanks
    // with spaces, while a mask with no ';' keeps '_'.
    if (parts.size() >= 3) m.blank = parts[2].isEmpty() ? QLatin1Char(' ') : parts[2][0];
    const QString body = parts.value(0);
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // These take no position and are dropped.
        if (c == QLatin1Char('!') || c == QLatin1Char('>') || c == QLatin1Char('<')) continue;
        // A backslash makes the next character a literal, even a class character; a trailing
        // backslash falls through and is a literal itself.
        if (c == QLatin1Char('\\') && i + 1 < body.size()) {
            m.templ += body[++i];
            m.classes += QChar(0);
            continue;
        }
        // Example: "0:00" gives templ "_:__" with classes '0', 0, '0', '0'.
        if (QStringLiteral("09#LlAaCc?&").contains(c)) {
            m.templ += m.blank;
            m.classes += c;
        } else {
            m.templ += c;
            m.classes += QChar(0);
        }
    }
    return m;
}
}  // namespace

MaskEdit::MaskEdit(Component* owner) : Edit(owner) {}

void MaskEdit::setEditMask(const QString& m) {
    mask_ = m;
    const Mask mk = parseMask(m);
    // The template is shown only in an empty edit; existing text stays even if it doesn't fit the
    // mask.
    if (mk.valid() && Text().isEmpty()) setText(mk.templ);
}

void MaskEdit::acceptChar(char ch, unsigned short key, unsigned shift) {
    const Mask m = parseMask(mask_);
    // With no usable mask, a caret key or read-only, this acts as a plain edit, so the caret can
    // move onto literals.
    if (!m.valid() || (ch == 0 && key != Key::Delete) || ReadOnly()) {
        Edit::acceptChar(ch, key, shift);
        return;
    }
    const int n = int(m.templ.size());
    // Text is cut or padded from the template to exactly n positions, so indexing below stays in
    // range: template "_:__" and text "1" give "1:__".
    QString t = Text().left(n);
    while (t.size() < n) t += m.templ[t.size()];
    int s = std::min(SelStart(), n);
    const int l = SelLength();
    // Blanks input positions in [from, to) and leaves literals as they are.
    auto blankRange = [&](int from, int to) {
        for (int i = from; i < to && i < n; ++i)
            if (m.input(i)) t[i] = m.blank;
    };
    // Deleting never shortens the text: characters become blanks, so it keeps the template's
    // length.
    if (ch == 0 || ch == '\b') {  // Delete or Backspace
        if (l > 0)
            blankRange(s, s + l);
        else if (ch == '\b') {
            // Backspace steps back over literals to an input position, blanks it and puts the
            // caret there: on "12:3_" with the caret at 3, p goes from 2 to 1, clearing '2'.
            int p = s - 1;
            while (p >= 0 && !m.input(p)) --p;
            if (p < 0) return;
            t[p] = m.blank;
            s = p;
        } else {
            // Delete blanks the next input position at or after the caret but leaves the caret
            // where it is.
            int p = s;
            while (p < n && !m.input(p)) ++p;
            if (p >= n) return;
            t[p] = m.blank;
        }
        typedText(t, s);
        return;
    }
    if (static_cast<unsigned char>(ch) < 32) return;
    const QChar c = QChar::fromLatin1(ch);
    // The character goes into the first input position at or after the caret.
    int p = s;
    while (p < n && !m.input(p)) ++p;
    if (p >= n || !m.accepts(p, c)) {
        // Typing a literal of the mask: the one the caret just skipped is taken as typed,
        // another one ahead moves the caret past it.
        if (l == 0 && s > 0 && !m.input(s - 1) && m.templ[s - 1] == c) return;
        // Otherwise a matching literal further on moves the caret just past it without writing
        // anything; with no match the key is dropped.
        for (int i = s; i < n; ++i) {
            if (!m.input(i) && m.templ[i] == c) {
                if (l > 0) blankRange(s, s + l);
                typedText(t, i + 1);
                return;
            }
        }
        return;  // refused
    }
    if (l > 0) blankRange(s, s + l);
    t[p] = c;
    ++p;
    while (p < n && !m.input(p)) ++p;
    typedText(t, p);
}

}  // namespace platform
