// The combo box: items chosen from a list, or typed into the edit of a drop-down box;
// setting its item from code raises no change event, a user's choice does.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QValidator>
#include <algorithm>

#include "platform/controls.h"
#include "platform/errors.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// ComboBox

ComboBox::ComboBox(Component* owner) : WinControl(owner, new QComboBox) {
    auto* cb = static_cast<QComboBox*>(widget_);
    cb->setEditable(true);
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->resize(145, 21);
    hookLineEdit();
    // The activated signal comes only from a user's choice, not from setCurrentIndex in code, so
    // only a choice by the user raises OnChange and marks the box modified.
    QObject::connect(cb, &QComboBox::activated, cb, [this](int i) {
        guarded([this, i] {
            itemIndex_ = i;
            modified_ = true;
            if (OnChange) OnChange(this);
        });
    });
    // In a non-editable list the widget can move its own item (its keyboard search); the index
    // follows it here without raising OnChange.
    QObject::connect(cb, &QComboBox::currentIndexChanged, cb, [this](int i) {
        if (style_ == DropDownList) itemIndex_ = i;  // the list's own keyboard search
    });
}

void ComboBox::hookLineEdit() {
    auto* cb = static_cast<QComboBox*>(widget_);
    QLineEdit* le = cb->lineEdit();
    // The property marks an edit already connected, so calling this again, as setStyle does on
    // each switch to DropDown, never connects the same edit twice.
    if (!le || le->property("platformHooked").toBool()) return;
    le->setProperty("platformHooked", true);
    watch(le);
    applyTypingLimit();
    // Typing Qt handles itself (paste, undo) is the user's change.
    QObject::connect(le, &QLineEdit::textEdited, cb, [this](const QString& t) {
        guarded([this, t] {
            // The item follows the typed text: typing "apple" with "Apple" as item 2 selects 2,
            // and text matching no item gives -1.
            itemIndex_ = findExact(t);
            modified_ = true;
            if (OnChange) OnChange(this);
        });
    });
}

void ComboBox::setStyle(Style s) {
    style_ = s;
    auto* cb = static_cast<QComboBox*>(widget_);
    // The text is read before the switch, because a box that stops being editable loses its edit
    // text; a DropDown with no item shows that text again afterwards.
    const QString text = Text();
    {
        QSignalBlocker block(cb);
        cb->setEditable(s == DropDown);
        if (s == DropDown) {
            cb->setInsertPolicy(QComboBox::NoInsert);
            hookLineEdit();
        }
    }
    showIndex(itemIndex_);
    if (s == DropDown && itemIndex_ < 0) {
        QSignalBlocker block(cb);
        cb->setEditText(text);
    }
}

QStringList ComboBox::Items() const {
    auto* cb = static_cast<QComboBox*>(widget_);
    QStringList out;
    for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
    return out;
}

void ComboBox::setItems(const QStringList& items) {
    auto* cb = static_cast<QComboBox*>(widget_);
    const QString text = Text();
    {
        QSignalBlocker block(cb);
        cb->clear();
        cb->addItems(items);
    }
    // An index past the new list becomes -1: item 4 with three new items is none. An index still
    // in range is kept, though its item's text may differ.
    if (itemIndex_ >= int(items.size())) itemIndex_ = -1;
    showIndex(itemIndex_);
    if (style_ == DropDown && itemIndex_ < 0) {
        QSignalBlocker block(cb);
        cb->setEditText(text);
    }
}

void ComboBox::setItem(int index, const QString& text) {
    auto* cb = static_cast<QComboBox*>(widget_);
    if (index < 0 || index >= cb->count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
    QSignalBlocker block(cb);
    cb->setItemText(index, text);
    if (index == itemIndex_) showIndex(index);
}

void ComboBox::addItem(const QString& text) {
    auto* cb = static_cast<QComboBox*>(widget_);
    const QString t = Text();
    QSignalBlocker block(cb);
    cb->addItem(text);
    // Adding with signals blocked can still move the widget's current item; this restores a
    // DropDown's typed text when no item is chosen, or else reshows the stored index.
    if (itemIndex_ < 0 && style_ == DropDown)
        cb->setEditText(t);
    else
        showIndex(itemIndex_);
}

int ComboBox::ItemCount() const {
    return static_cast<QComboBox*>(widget_)->count();
}
int ComboBox::ItemIndex() const {
    return itemIndex_;
}

void ComboBox::showIndex(int i) {
    auto* cb = static_cast<QComboBox*>(widget_);
    QSignalBlocker block(cb);
    cb->setCurrentIndex(i);
    // Signals are blocked, so this raises no change event; an index of -1 leaves an editable box's
    // edit text as it stands.
    if (i >= 0 && cb->isEditable()) cb->setEditText(cb->itemText(i));
}

void ComboBox::setItemIndex(int i) {
    // An index out of range selects none: 5 in a list of three becomes -1.
    if (i < -1 || i >= ItemCount()) i = -1;
    if (keepsUserEdit()) return;
    applyIndex(i);
    // The value set from code becomes the focus baseline, so Modified reads false until the user
    // changes it again.
    if (focusValue_ && KeepUserEdits::active() && Focused()) focusValue_ = FocusValue{Text(), itemIndex_};
}

void ComboBox::applyIndex(int i) {
    itemIndex_ = i;
    showIndex(i);
}

// A value shown while the user is editing the combo leaves what they typed or chose.
bool ComboBox::keepsUserEdit() {
    return KeepUserEdits::active() && Focused() && Modified();
}

bool ComboBox::Modified() const {
    // A user change counts only while the value differs from the one held when focus came in, so
    // typing a letter and deleting it again reads as unmodified.
    if (!modified_) return false;
    if (!focusValue_) return true;
    return itemIndex_ != focusValue_->index || Text() != focusValue_->text;
}

int ComboBox::findExact(const QString& text) const {
    auto* cb = static_cast<QComboBox*>(widget_);
    // The whole text is compared, case ignored; among duplicate items the first wins.
    for (int i = 0; i < cb->count(); ++i)
        if (cb->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString ComboBox::Text() const {
    auto* cb = static_cast<QComboBox*>(widget_);
    if (cb->isEditable()) return cb->currentText();
    return itemIndex_ >= 0 ? cb->itemText(itemIndex_) : QString();
}

void ComboBox::setText(const QString& t) {
    if (keepsUserEdit()) return;
    auto* cb = static_cast<QComboBox*>(widget_);
    // Text matching no item leaves the index at -1; a non-editable box then shows no item and
    // keeps none of the text.
    const int i = findExact(t);
    itemIndex_ = i;
    {
        QSignalBlocker block(cb);
        cb->setCurrentIndex(i);
        if (cb->isEditable()) cb->setEditText(t);
    }
    if (focusValue_ && KeepUserEdits::active() && Focused()) focusValue_ = FocusValue{Text(), itemIndex_};
}

int ComboBox::SelStart() const {
    const QLineEdit* le = static_cast<QComboBox*>(widget_)->lineEdit();
    if (!le) return 0;
    return le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
}

int ComboBox::SelLength() const {
    const QLineEdit* le = static_cast<QComboBox*>(widget_)->lineEdit();
    return le ? int(le->selectedText().size()) : 0;
}

void ComboBox::setSelection(int start, int length) {
    QLineEdit* le = static_cast<QComboBox*>(widget_)->lineEdit();
    if (!le) return;
    const int size = int(le->text().size());
    // Out-of-range values are clamped: in "abc", start 5 and length 2 become start 3 and length 0,
    // which puts the cursor at the end.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (length == 0)
        le->setCursorPosition(start);
    else
        le->setSelection(start, length);
}

void ComboBox::setMaxLength(int m) {
    maxLength_ = std::max(0, m);
    applyTypingLimit();
}

namespace {
// Limits what the user types into an editable combo without cutting an item's text that
// is chosen from the list or set from code (QLineEdit's own maximum length would).
class TypingLimit : public QValidator {
  public:
    TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
    State validate(QString& input, int&) const override {
        return input.size() > limit_ ? Invalid : Acceptable;
    }

  private:
    int limit_;
};
}  // namespace

void ComboBox::applyTypingLimit() {
    auto* cb = static_cast<QComboBox*>(widget_);
    QLineEdit* le = cb->lineEdit();
    if (!le) return;
    // The edit's own limit is set high so that only the validator limits typing; a maximum of 0
    // sets no validator and so no limit.
    le->setMaxLength(32767);
    le->setValidator(maxLength_ > 0 ? new TypingLimit(maxLength_, le) : nullptr);
}

void ComboBox::entered() {
    modified_ = false;
    focusValue_ = FocusValue{Text(), itemIndex_};
}

void ComboBox::userSelect(int index) {
    if (!EnabledToForm()) return;
    // Unlike setItemIndex, this raises OnChange and marks the box modified even when the index is
    // unchanged; a disabled box ignores it.
    applyIndex(index < -1 || index >= ItemCount() ? -1 : index);
    modified_ = true;
    if (OnChange) OnChange(this);
}

void ComboBox::userType(const QString& text) {
    if (!EnabledToForm() || style_ != DropDown) return;
    auto* cb = static_cast<QComboBox*>(widget_);
    {
        QSignalBlocker block(cb);
        cb->setEditText(text);
    }
    itemIndex_ = findExact(text);
    modified_ = true;
    if (OnChange) OnChange(this);
}

void ComboBox::acceptChar(char ch, unsigned short key, unsigned) {
    auto* cb = static_cast<QComboBox*>(widget_);
    if (style_ == DropDownList) {
        // A letter picks the next item that starts with it.
        if (static_cast<unsigned char>(ch) < 32) return;
        const QChar c = QChar::fromLatin1(ch);
        const int n = cb->count();
        for (int k = 1; k <= n; ++k) {
            // The search starts after the current item and wraps: with four items, item 2 current
            // and the letter "b", items 3, 0, 1 and 2 are tried in turn.
            const int i = (std::max(itemIndex_, -1) + k) % n;
            if (cb->itemText(i).startsWith(c, Qt::CaseInsensitive)) {
                if (i != itemIndex_) {
                    applyIndex(i);
                    modified_ = true;
                    if (OnChange) OnChange(this);
                }
                return;
            }
        }
        return;
    }
    QLineEdit* le = cb->lineEdit();
    QString t = le->text();
    int s = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
    int l = int(le->selectedText().size());
    // With no character only the Delete key edits. Backspace removes the character before the
    // cursor and Delete the one after, or either removes the selection: "abcd" with the cursor at
    // 2 gives "acd" on Backspace.
    if (ch == 0 && key != Key::Delete) return;
    if (ch == 0 || ch == '\b') {
        if (l == 0) {
            if (ch == '\b') {
                if (s == 0) return;
                --s;
            } else if (s >= t.size()) {
                return;
            }
            l = 1;
        }
        t.remove(s, l);
    } else {
        if (static_cast<unsigned char>(ch) < 32) return;
        // The limit counts the text after the selection is replaced: with a maximum of 3, "abc"
        // with one letter selected still takes a character.
        if (maxLength_ > 0 && t.size() - l + 1 > maxLength_) return;
        t.replace(s, l, QChar::fromLatin1(ch));
        ++s;
    }
    {
        QSignalBlocker block(cb);
        le->setText(t);
        le->setCursorPosition(s);
    }
    itemIndex_ = findExact(t);
    modified_ = true;
    if (OnChange) OnChange(this);
}

}  // namespace platform
