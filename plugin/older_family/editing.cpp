// Value editing: the in-place numeric editor Edit7 laid over a value label (the label's tag
// is the register it shows), its register table, key filters, decimal padding and limit
// handlers. A limit handler runs when the editor loses the focus: it writes the number only
// when the text is one, clamped to the register's range, and reads the register back, so the
// label ends up showing the meter's own value.
#include <QFontMetrics>
#include <QRegularExpression>
#include <algorithm>

#include "platform/dialogs.h"
#include "plugin/core/child.h"
#include "plugin/core/name_editor.h"
#include "plugin/core/number_text.h"
#include "plugin/core/numeric_editors.h"
#include "plugin/core/register_value.h"
#include "plugin/core/value_format.h"
#include "plugin/older_family/older_child.h"

namespace older_family {

using platform::Component;

namespace {

int xWidth(const platform::Form& form) {
    return QFontMetrics(form.Font()).horizontalAdvance(QLatin1Char('X'));
}

}  // namespace

// ---- Opening the editor --------------------------------------------------------------------

void FamilyChild::abandonNumericEditor() {
    if (!Edit7 || !Edit7->Visible()) return;
    // Hidden without its exit handler: nothing is written for an abandoned edit.
    dropFocus(Edit7);
    Edit7->Hide();
    if (EditedLabel) EditedLabel->Show();
}

bool FamilyChild::escapeAbandons(char& key) {
    if (key != 27) return false;
    key = 0;
    bool open = false;
    for (platform::WinControl* editor : {static_cast<platform::WinControl*>(Edit7),
                                         static_cast<platform::WinControl*>(printStringEditor())}) {
        if (!editor || !editor->Visible()) continue;
        open = true;
        dropFocus(editor);
        editor->Hide();
    }
    if (open && EditedLabel) EditedLabel->Show();
    return true;
}

void FamilyChild::OnDblClickNumericEdit(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    if (!label || !Edit7 || ShowingReply()) return;
    abandonNumericEditor();
    EditedLabel = label;
    Edit7->setParent(label->Parent());
    Edit7->setTag(0);
    // A register the window's table does not serve opens no editor: it would write with the
    // limits of the editor opened before it. An editor still open was abandoned all the same.
    if (!SetUpNumericEdit()) return;
    const bool trailing = Edit7->Tag() != 0;
    // Delete cannot remove the trailing character at the end of the text.
    if (trailing)
        Edit7->OnKeyDown = [this](Component*, unsigned short& key, unsigned) {
            if (key == platform::Key::Delete &&
                Edit7->SelStart() + Edit7->SelLength() >= int(Edit7->Text().size()) - 1)
                key = 0;
        };
    else
        Edit7->OnKeyDown = nullptr;
    EditedCaption = {label, label->Caption()};
    plugin::showEditorOverLabel(*Edit7, *label, xWidth(*this) * (Edit7->MaxLength() + 1));
    // The number is selected without its trailing character, which typing cannot replace.
    if (trailing && !Edit7->Text().isEmpty()) {
        Edit7->setSelStart(0);
        Edit7->setSelLength(int(Edit7->Text().size()) - 1);
    }
}

// The window's own register table decides, and sets the limit handler, key filter, length
// and trailing character each time; false, with nothing set up, for a register it does not
// serve.
bool FamilyChild::SetUpNumericEdit() {
    return false;
}

void FamilyChild::applyNumericEditor(const plugin::NumericEditorRule& rule, int source) {
    static const std::map<QString, void (FamilyChild::*)(Component*)> limits = {
        {QStringLiteral("ConstrainByte"), &FamilyChild::ConstrainByte},
        {QStringLiteral("ConstrainOctal"), &FamilyChild::ConstrainOctal},
        {QStringLiteral("ConstrainWord"), &FamilyChild::ConstrainWord},
        {QStringLiteral("ConstrainLong"), &FamilyChild::ConstrainLong},
        {QStringLiteral("ConstrainInt"), &FamilyChild::ConstrainInt},
        {QStringLiteral("ConstrainFloat"), &FamilyChild::ConstrainFloat},
        {QStringLiteral("ConstrainWindup"), &FamilyChild::ConstrainWindup},
        {QStringLiteral("ConstrainCycleTime"), &FamilyChild::ConstrainCycleTime},
        {QStringLiteral("ConstrainPD"), &FamilyChild::ConstrainPD},
        {QStringLiteral("ConstrainI"), &FamilyChild::ConstrainI},
        {QStringLiteral("ConstrainWeek"), &FamilyChild::ConstrainWeek},
        {QStringLiteral("ConstrainOctalWord"), &FamilyChild::ConstrainOctalWord},
    };
    static const std::map<QString, void (FamilyChild::*)(Component*, char&)> filters = {
        {QStringLiteral("ValidatePos"), &FamilyChild::ValidatePos},
        {QStringLiteral("ValidateNeg"), &FamilyChild::ValidateNeg},
        {QStringLiteral("ValidateFloat"), &FamilyChild::ValidateFloat},
        {QStringLiteral("ValidateOctal"), &FamilyChild::ValidateOctal},
    };
    const auto limit = limits.at(rule.limit);
    const auto filter = filters.at(rule.filter);
    Edit7->OnExit = [this, limit](Component* s) { (this->*limit)(s); };
    Edit7->OnKeyPress = [this, filter](Component* s, char& k) { (this->*filter)(s, k); };
    Edit7->setMaxLength(rule.lengthFromDigits ? DisplayDigits + rule.length : rule.length);
    if (source >= 0) Edit7->setTag(trailingCharOf(source));
}

// The character code of a source's trailing character (register 206 for the display, 226
// for the result, 207-212 for channels 1-4 and totalisers 1-2); 0 when the meter reported
// none.
int FamilyChild::trailingCharOf(int source) const {
    // Read as the dispatcher reads it: a cell that holds no register word is no character.
    const auto code = plugin::trailingCharacterCode(imageCell(plugin::TChild::TrailingRegister(source) + 32));
    return code ? static_cast<signed char>(*code) : 0;
}

// ---- Key filters ---------------------------------------------------------------------------

// Before every key: Enter moves the focus on (which ends the edit through the limit
// handler), Escape closes the editor without it; while the value has a trailing character
// and the caret or the selection reaches the end of the text, every other key is refused, so
// the character stays.
bool FamilyChild::keyFilterPrologue(char& key) {
    if (escapeAbandons(key)) return false;
    if (key == '\r') {
        key = 0;
        SelectNext();
        return false;
    }
    if (Edit7->Tag() != 0 && Edit7->SelStart() + Edit7->SelLength() >= int(Edit7->Text().size())) {
        key = 0;
        return false;
    }
    return true;
}

void FamilyChild::ValidatePos(Component*, char& Key) {
    if (!keyFilterPrologue(Key)) return;
    if (Key == '\b' || Key == '.' || (Key >= '0' && Key <= '9')) return;
    Key = 0;
}

void FamilyChild::ValidateOctal(Component*, char& Key) {
    if (!keyFilterPrologue(Key)) return;
    if (Key == '\b' || Key == '.' || (Key >= '0' && Key <= '7')) return;
    Key = 0;
}

void FamilyChild::ValidateNeg(Component*, char& Key) {
    if (!keyFilterPrologue(Key)) return;
    const int caret = Edit7->SelStart();
    if (Key == '\b' || Key == '.') return;
    if (Key == '-') {
        if (caret != 0) Key = 0;
        return;
    }
    if (Key >= '0' && Key <= '9') {
        // Nothing may precede the minus.
        if (caret == 0 && Edit7->Text().startsWith(QLatin1Char('-'))) Key = 0;
        return;
    }
    Key = 0;
}

void FamilyChild::ValidateFloat(Component*, char& Key) {
    if (!keyFilterPrologue(Key)) return;
    if (Key == '\b' || (Key >= '0' && Key <= '9')) return;
    if (!plugin::floatSignOrPointAdmitted(Key, Edit7->Text(), Edit7->SelStart())) Key = 0;
}

// ---- Number repair -------------------------------------------------------------------------

bool FamilyChild::NormaliseNumber() {
    NumberValid = false;
    QString text = Edit7->Text();
    if (Edit7->Tag() != 0 && text.endsWith(QChar(Edit7->Tag() & 0xFF))) text.chop(1);
    const auto repaired = plugin::repairNumber(text);
    if (!repaired) return false;
    Edit7->setText(*repaired);
    PadDecimals();
    NumberValid = true;
    return true;
}

// The edited number gets as many decimals as the label showed when the editor opened; the
// label's trailing character is no decimal.
void FamilyChild::PadDecimals() {
    const QString caption = !EditedLabel                         ? QString()
                            : EditedLabel == EditedCaption.label ? EditedCaption.caption
                                                                 : EditedLabel->Caption();
    const int trailing = Edit7->Tag() & 0xFF;
    const bool hasTrailing = trailing != 0 && caption.endsWith(QChar(trailing));
    Edit7->setText(plugin::padDecimalsTo(Edit7->Text(), caption, hasTrailing));
}

// ---- Limit handlers ------------------------------------------------------------------------

int FamilyChild::editedRegister() const {
    return EditedLabel ? EditedLabel->Tag() : 0;
}

void FamilyChild::closeNumericEditor() {
    Edit7->Hide();
    if (EditedLabel) EditedLabel->Show();
}

void FamilyChild::writeEdited(const QString& value) {
    const QString reg = QString::number(editedRegister());
    if (SendCommand(QStringLiteral("SW") + reg + QLatin1Char(',') + value))
        SendCommand(QStringLiteral("SR") + reg);
}

// The number written: the repaired text, or the bound it was replaced by, then the
// trailing character.
void FamilyChild::commitEdited(const QString& text) {
    QString out = text;
    if (Edit7->Tag() != 0) out += QChar(Edit7->Tag() & 0xFF);
    Edit7->setText(out);
    writeEdited(out);
}

void FamilyChild::constrainWhole(qint64 low, qint64 high, bool negativeAsAbsolute, bool emptyIsZero) {
    // An empty byte value is 0; any other text must be a number, or nothing is written.
    if (emptyIsZero && Edit7->Text().isEmpty()) Edit7->setText(QStringLiteral("0"));
    if (NormaliseNumber())
        commitEdited(plugin::clampWholeNumber(Edit7->Text(), low, high, negativeAsAbsolute));
    closeNumericEditor();
}

void FamilyChild::constrainReal(float low, float high) {
    if (NormaliseNumber())
        if (const auto text = plugin::clampRealNumber(Edit7->Text(), low, high)) commitEdited(*text);
    closeNumericEditor();
}

void FamilyChild::constrainTerm(float low, float belowLow, float high) {
    if (NormaliseNumber())
        if (const auto text = plugin::clampTerm(Edit7->Text(), low, belowLow, high)) writeEdited(*text);
    closeNumericEditor();
}

void FamilyChild::ConstrainByte(Component*) {
    constrainWhole(0, 255, true, true);
}
// The code registers: their three octal digits as they are typed, at most 377.
void FamilyChild::ConstrainOctal(Component*) {
    constrainWhole(0, 377, true, true);
}
void FamilyChild::ConstrainWord(Component*) {
    constrainWhole(0, 65535, true, false);
}
void FamilyChild::ConstrainLong(Component*) {
    constrainWhole(-10000000, 10000000, false, false);
}
void FamilyChild::ConstrainInt(Component*) {
    constrainReal(-32768.0f, 32767.0f);
}
void FamilyChild::ConstrainFloat(Component*) {
    constrainReal(-10000000.0f, 10000000.0f);
}
void FamilyChild::ConstrainWindup(Component*) {
    constrainTerm(0.0f, 0.1f, 100.0f);
}
void FamilyChild::ConstrainCycleTime(Component*) {
    constrainTerm(0.0f, 0.0f, 1000.0f);
}
void FamilyChild::ConstrainPD(Component*) {
    constrainTerm(0.0f, 0.0f, 999.9f);
}
void FamilyChild::ConstrainI(Component*) {
    constrainTerm(0.0f, 0.0f, 9999.9f);
}

// A word the label shows in octal (a band whose source has the "Octal" format): the meter
// holds the plain number and shows it in octal, so the digits typed are octal digits, and the
// number they spell, at most 65535, is what the meter gets, in decimal as every register is
// written. A text with a digit that is not octal (pasted past the key filter) names no such
// number: nothing is written.
void FamilyChild::ConstrainOctalWord(Component*) {
    if (NormaliseNumber()) {
        const QString text = Edit7->Text();
        static const QRegularExpression octalDigits(QStringLiteral("^[0-7]+$"));
        if (octalDigits.match(text).hasMatch())
            writeEdited(QString::number(std::min<qint64>(plugin::parseBase(text, 8), 65535)));
    }
    closeNumericEditor();
}

// A table date YYWW, the week at most 52; then the focus moves on.
void FamilyChild::ConstrainWeek(Component*) {
    if (const auto text = plugin::weekText(Edit7->Text())) {
        Edit7->setText(*text);
        writeEdited(*text);
        closeNumericEditor();
        SelectNext();
        return;
    }
    closeNumericEditor();  // no date of four digits: nothing is written
}

// ---- The older family's register table -----------------------------------------------------

namespace {

std::set<int> range(int from, int to) {
    std::set<int> out;
    for (int i = from; i <= to; ++i) out.insert(i);
    return out;
}

std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

plugin::NumericEditorRule rule(std::set<int> tags, const char* limit, const char* filter, int length,
                               bool fromDigits = false) {
    plugin::NumericEditorRule r;
    r.tags = std::move(tags);
    r.limit = QLatin1String(limit);
    r.filter = QLatin1String(filter);
    r.length = length;
    r.lengthFromDigits = fromDigits;
    return r;
}

const std::vector<plugin::NumericEditorRule>& familyNumericEditors() {
    static const std::vector<plugin::NumericEditorRule> table = [] {
        std::vector<plugin::NumericEditorRule> t;
        // Setpoint values, offsets and the setpoint reset constants (these shown as the meter
        // sends them, with no trailing character).
        t.push_back(rule(range(6, 11) + range(27, 29) + std::set<int>{104, 105} + range(115, 120),
                         "ConstrainLong", "ValidateFloat", 3, true));
        t.push_back(
            rule(range(24, 26) + std::set<int>{102, 103}, "ConstrainFloat", "ValidateFloat", 3, true));
        t.push_back(rule(range(34, 37), "ConstrainInt", "ValidateFloat", 6));
        auto proportional = rule({65}, "ConstrainPD", "ValidateFloat", 4);
        proportional.whilePid = 1;
        t.push_back(proportional);
        t.push_back(rule(range(65, 70), "ConstrainWord", "ValidateFloat", 6));
        t.push_back(rule(range(71, 76), "ConstrainI", "ValidateFloat", 4));
        t.push_back(rule(range(77, 82), "ConstrainPD", "ValidateFloat", 4));
        t.push_back(rule(range(711, 714), "ConstrainWeek", "ValidatePos", 4));
        // The channel prescalers (97, 98) among the other words.
        t.push_back(rule(std::set<int>{97, 98} + range(715, 718) + range(744, 748) + std::set<int>{763, 764} +
                             range(766, 770),
                         "ConstrainWord", "ValidatePos", 5));
        t.push_back(
            rule(range(723, 726) + range(734, 743) + range(749, 753), "ConstrainByte", "ValidatePos", 3));
        t.push_back(rule({754, 755}, "ConstrainWindup", "ValidateFloat", 5));
        t.push_back(rule({756, 757}, "ConstrainCycleTime", "ValidateFloat", 6));
        return t;
    }();
    return table;
}

}  // namespace

// The source number of a position in a source list: Birch's lists hold "Display 2" and
// "Display 3" at positions 2 and 3 (shown with the display's trailing character) and every
// later source two positions further on.
int TChild::sourceOfPosition(int position) const {
    if (!Birch || position < 2) return position;
    if (position < 4) return 1;
    return position - 2;
}

bool TChild::SetUpNumericEdit() {
    if (!EditedLabel) return false;
    const int tag = EditedLabel->Tag();
    const auto* r =
        plugin::findNumericEditor(familyNumericEditors(), tag, [this](int) { return Setpoint1PID; });
    if (!r) return false;
    int source = -1;
    platform::ComboBox* setpointSources[] = {ComboBox31, ComboBox33, ComboBox34,
                                             ComboBox35, ComboBox36, ComboBox37};
    // A band (not setpoint 1's proportional term) is shown in its source's format; in octal
    // the editor takes octal digits: "0" and up to six digits for the largest word, 0177777.
    if (tag >= 65 && tag <= 70 && r->limit == QLatin1String("ConstrainWord")) {
        const platform::ComboBox* combo = setpointSources[tag - 65];
        if (DisplayFormat(SourceOfPosition(combo ? combo->ItemIndex() : -1)) == plugin::FormatOctal) {
            static const plugin::NumericEditorRule octalBand =
                rule({}, "ConstrainOctalWord", "ValidateOctal", 7);
            applyNumericEditor(octalBand, -1);
            return true;
        }
    }
    if (tag >= 6 && tag <= 11) {
        platform::ComboBox* combo = setpointSources[tag - 6];
        source = sourceOfPosition(combo ? combo->ItemIndex() : 0);
    } else if (tag >= 27 && tag <= 29) {
        source = tag - 25;  // the result, channels 1 and 2
    } else if (tag == 104 || tag == 105) {
        source = tag - 99;  // channels 3 and 4
    }
    applyNumericEditor(*r, source);
    return true;
}

}  // namespace older_family

namespace older_family {

// ---- The text editor of the name labels ----------------------------------------------------

void TChild::DblClickTextEdit(Component* Sender) {
    auto* label = dynamic_cast<platform::Label*>(Sender);
    if (!label || !Edit7 || ShowingReply()) return;
    abandonNumericEditor();
    EditedLabel = label;
    Edit7->setParent(label->Parent());
    plugin::showNameEditor(
        *Edit7, *label, DisplayDigits, [this](Component*) { closeNumericEditor(); },
        [this](Component* s, char& k) { textLabelKeyPress(s, k); });
}

void TChild::textLabelKeyPress(Component*, char& Key) {
    if (escapeAbandons(Key)) return;
    plugin::nameEditorKeyPress(
        *Edit7, EditedLabel, DisplayDigits, Key,
        [this](const QString& reg, const QString& name) {
            if (SendCommand(QStringLiteral("SW") + reg + QLatin1Char(',') + name))
                SendCommand(QStringLiteral("SR") + reg);
        },
        [this] { closeNumericEditor(); });
}

}  // namespace older_family
