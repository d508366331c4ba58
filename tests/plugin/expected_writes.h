/*
 * Works out, for one deliverable, the SW writes that an action on one of its window's controls
 * should queue, so the read-back suite can compare them in order with the writes the window
 * queued. ExpectedWrites::of picks a rule set by family: series() for the series family; older()
 * for the older family, which covers its own controls and hands the rest to series(); and
 * generic() otherwise. onExit and ofEditor cover leaving a combo and confirming an in-place
 * editor. Every rule reads the meter's values from the simulator and the other controls' present
 * states from the form, then builds each write with sw() as "SW<register>,<value>*". An Expected
 * with known set carries the writes, possibly none, and the rule's name; with known clear, no rule
 * covered the action, and open marks an encoding left unchecked.
 */
#pragma once
// What a user's action on a control of a deliverable's window must write to the meter, worked
// out from the meter's values before the action and the state of the window's controls, by
// control kind and register family: the read-back suite compares these writes, in order, with
// the writes the action queued. The table is kept apart from the window's code: each rule
// states the encoding the meter's registers use, so a handler that writes a wrong code, a
// wrong digit or to another register differs from it.
#include <QChar>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "all_deliverables.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "tests/support/meter_sim.h"

namespace plugintest {

// The choice a user makes on a control: an item (combo box, radio group), a state (check
// box, radio button), a position (track bar) or a text (an edit or an in-place editor).
struct Choice {
    // Starts at -1, no item; several rules turn a negative item into a rule with no write.
    int item = -1;
    bool checked = false;
    // Read only by the brightness track bar rules, which write it as the value of register 148.
    int position = 0;
    // Only its first character counts, for a trailing-character edit, where an empty text writes
    // code 0.
    QString text = QString();
};

// The writes expected of an action, or none known: `rule` names the rule that gave them.
struct Expected {
    // Set by writes() and none(); a default Expected built from {} leaves it false, meaning that
    // no rule matched the control.
    bool known = false;
    QStringList writes;  // "SW<register>,<value>*" in the order sent
    QString rule;
    // Set only by leftOpen(), which also leaves known false, so a caller can tell an unchecked
    // encoding from an unknown control.
    bool open = false;  // the encoding of this choice is left open: not checked
};

// Keeps no state of its own past construction: every query reads the simulator and the form
// afresh, so results follow the registers' and controls' present values.
class ExpectedWrites {
  public:
    ExpectedWrites(const AnyDeliverable& d, platform::Form* form, const metersim::MeterSim& sim)
        : d_(d), form_(form), sim_(sim) {}

    // The writes of choosing `choice` on the control `c`.
    Expected of(platform::Control* c, const Choice& choice) const {
        // older() returns series() for every control it has no rule of its own for, while
        // generic() ends in an unknown result instead.
        if (d_.family == Family::Series) return series(c, choice);
        if (d_.family == Family::OlderFamily) return older(c, choice);
        return generic(c, choice);
    }

    // The writes of leaving the combo `c` after the user chose `item` in it: a "Register: "
    // item left with no number typed writes register 2 (and the reset constant's own rules).
    QStringList onExit(platform::ComboBox* c, int item) const {
        // The combo's Tag is the register it writes, and its last item is taken as the "Register:
        // " entry.
        const int tag = c->Tag();
        const bool last = item == c->ItemCount() - 1;
        const int n = nameNumber(c);
        const bool series = d_.family == Family::Series;
        // Which combos count as source lists differs by family: in the older family, any combo
        // with a Tag of 170-190 other than the six setpoint source combos.
        const bool sourceList = (series && (named(c, "ComboBox", {2, 92, 60, 86, 9, 10, 87, 88}) ||
                                            named(c, "ComboBox", 61, 66) || named(c, "ComboBox", 56, 59))) ||
                                (d_.family == Family::OlderFamily && tag >= 170 && tag <= 190 &&
                                 !named(c, "ComboBox", {31, 33, 34, 35, 36, 37})) ||
                                (d_.family == Family::Generic && named(c, "ComboBox", {2, 9, 10}));
        // Leaving the "Register: " item writes the value 2 to the combo's register; any other item
        // writes nothing on exit.
        if (sourceList) return last ? QStringList{sw(tag, QStringLiteral("2"))} : QStringList{};
        // A series setpoint source combo also clears the input digit of the flag register 37
        // below: for tag 179, register 142 "160" becomes "100".
        if (series && named(c, "ComboBox", {31, 33, 34, 35, 36, 37}))
            return last ? QStringList{sw(tag, QStringLiteral("2")),
                                      sw(tag - 37, digitSet(code3(tag - 37), 2, 0))}
                        : QStringList{};
        // For these four models the reset constant is also written on exit: items 0-12 give
        // resetCode, so item 2 writes 253.
        if (series && named(c, "ComboBox", 97, 102) && is("CedarB|CedarC|HazelB|HazelC") && item >= 0 &&
            item <= 12)
            return {sw(tag, long(resetCode(item)))};
        const bool variantA = is("CedarA|MapleA|HazelA|LarchA|Cedar|Hazel|Larch|Maple");
        // For variant A, the last item of a reset value combo writes 2 to the reset constant 115 +
        // k; k is the setpoint index, taken from the combo's name.
        if (variantA && named(c, "ComboBox", 80, 85) && last) {
            const int k = n - 80;
            QStringList w{sw(115 + k, QStringLiteral("2"))};
            const long word = this->word(775 + k);
            // The type field in bits 3-4 of register 775 + k is set to 3 unless it already is: a
            // word of 5 reads type 0 and gets (5 & 0xE7) + 24 = 29.
            if (((word >> 3) & 3) != 3) w << sw(775 + k, (word & 0xE7) + 24);
            return w;
        }
        return {};
    }

    // The writes of an in-place editor of `label` confirmed with `typed` in `editor`.
    Expected ofEditor(platform::Label* label, platform::Control* editor, const QString& typed) const;

  private:
    // Held by reference, so the deliverable and the simulator must outlive this object.
    const AnyDeliverable& d_;
    platform::Form* form_;
    const metersim::MeterSim& sim_;

    // Compares the deliverable's name exactly against each '|'-separated entry, so "Cedar" does
    // not match "CedarB".
    bool is(const char* names) const {
        return QString::fromLatin1(names).split(QLatin1Char('|')).contains(QLatin1String(d_.name));
    }
    // The trailing digits of the component's name: "ComboBox31" gives 31, while a name without
    // trailing digits gives -1.
    static int nameNumber(const platform::Component* c) {
        static const QRegularExpression digits(QStringLiteral("([0-9]+)$"));
        const auto m = digits.match(c->Name());
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    // The name must be `kind` followed by a whole number in range: "CheckBox12" matches kind
    // "CheckBox" with 12, while any text after the digits makes toInt fail and the name not match.
    static bool named(const platform::Component* c, const char* kind, int from, int to) {
        if (!c->Name().startsWith(QLatin1String(kind))) return false;
        const QString rest = c->Name().mid(int(qstrlen(kind)));
        bool ok = false;
        const int n = rest.toInt(&ok);
        return ok && n >= from && n <= to;
    }
    // True if the name matches any one of the listed numbers exactly.
    static bool named(const platform::Component* c, const char* kind, std::initializer_list<int> numbers) {
        for (int n : numbers)
            if (named(c, kind, n, n)) return true;
        return false;
    }
    // Null when the form has no component of that name, or when it has one of another type.
    template <class T>
    T* find(const QString& name) const {
        return dynamic_cast<T*>(form_->FindComponent(name));
    }
    // Gives -1 when the combo is not on the form.
    int comboItem(const QString& name) const {
        auto* c = find<platform::ComboBox>(name);
        return c ? c->ItemIndex() : -1;
    }
    int groupItem(const QString& name) const {
        auto* g = find<platform::RadioGroup>(name);
        return g ? g->ItemIndex() : -1;
    }
    bool ticked(const QString& name) const {
        auto* b = find<platform::CheckBox>(name);
        return b && b->Checked();
    }
    // A box's state once the user's click on `c` (going to `checked`) has happened.
    bool tickedAfter(const QString& name, const platform::Control* c, bool checked) const {
        // The clicked control counts as `checked` whatever it shows now; any other box is read as
        // it stands.
        return c->Name() == name ? checked : ticked(name);
    }

    // The meter's value of a register before the action; its three-digit code text.
    QString before(const QString& reg) const { return sim_.registerValue(reg); }
    QString before(int reg) const { return sim_.registerValue(reg); }
    // Left-pads with zeros to three characters: "7" becomes "007", while a longer text stays as it
    // is.
    QString code3(int reg) const {
        QString t = before(reg);
        while (t.size() < 3) t.prepend(QLatin1Char('0'));
        return t;
    }
    // The register value as a number; a text that is no integer counts as 0, QString::toLong's
    // failure value.
    long word(int reg) const { return before(reg).toLong(); }
    // `digit` counts from 1, and only the first character of `value` is used. digitSet("100", 2,
    // 6) gives "160"; a digit past the text's end leaves it unchanged.
    static QString digitSet(QString text, int digit, int value) {
        if (digit - 1 < text.size()) text[digit - 1] = QString::number(value).at(0);
        return text;
    }
    // sw("130", "12") gives "SW130,12*".
    static QString sw(const QString& reg, const QString& value) {
        return QStringLiteral("SW%1,%2*").arg(reg, value);
    }
    static QString sw(int reg, const QString& value) { return sw(QString::number(reg), value); }
    static QString sw(int reg, long value) { return sw(QString::number(reg), QString::number(value)); }
    static Expected writes(const QString& rule, QStringList w) { return {true, std::move(w), rule}; }
    static Expected none(const QString& rule) { return {true, {}, rule}; }
    // known stays false and open is set, so a caller skips the check instead of reporting an
    // unknown control.
    static Expected leftOpen(const QString& rule) { return {false, {}, rule, true}; }

    // The source codes of the general list by item ("OFF", "Primary Display" .. "PID 2").
    static int generalCode(int item) {
        // Item 3 gives 253, while items outside 0-19 give -1.
        static const int codes[] = {0,   255, 254, 253, 252, 251, 250, 249, 248, 247,
                                    246, 245, 6,   7,   8,   9,   10,  11,  50,  51};
        return item >= 0 && item < 20 ? codes[item] : -1;
    }
    // The codes of a reset-constant list ("Display" .. "PID 2").
    static int resetCode(int item) {
        // Item 0 gives 255 and item 12 gives 51, while anything outside 0-12 gives -1.
        static const int codes[] = {255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 50, 51};
        return item >= 0 && item < 13 ? codes[item] : -1;
    }

    // The view-mode mask of the access matrix, with the box `changed` in the state `state`.
    long viewMask(const QString& changed, bool state) const {
        // Each listed box sets one bit, and bit 7 has none: with only CheckBox112 and CheckBox99
        // on, the mask is 256 + 8 = 264.
        static const std::pair<int, int> viewBits[] = {{113, 0}, {115, 1}, {117, 2}, {99, 3},  {97, 4},
                                                       {93, 5},  {95, 6},  {112, 8}, {114, 9}, {116, 10},
                                                       {98, 11}, {96, 12}, {18, 13}, {94, 14}};
        long mask = 0;
        for (const auto& [b, bit] : viewBits) {
            const QString name = QStringLiteral("CheckBox%1").arg(b);
            // The changed box counts in its new state, every other box as the form shows it.
            if (name == changed ? state : ticked(name)) mask |= 1L << bit;
        }
        return mask;
    }

    // Each returns one family's rule for a control, or an unknown result when none matches.
    Expected series(platform::Control* c, const Choice& ch) const;
    Expected older(platform::Control* c, const Choice& ch) const;
    Expected generic(platform::Control* c, const Choice& ch) const;
    Expected setpointSource(int tag, int item, const QString& rule) const;
    Expected accessMatrix(platform::Control* c, bool checked) const;
};

// The register of a value label's in-place editor: the label's Tag, but for the name labels,
// which the text editor writes to the text register of the letter "A" + Tag.
inline bool isNameLabel(const platform::Label* label, Family family) {
    // Only the series and older families have name labels; every Generic label falls to the number
    // rules.
    if (family == Family::Generic) return false;  // its labels with Tags 7-11 are setpoint values
    static const QRegularExpression names(
        QStringLiteral("^Label([1-9]|10|11|20|21|30|31|32|33|34|41|46|118|131|16[6-9]|17[01])$"));
    // Both the Tag range 7-22 and the name list must match.
    return label->Tag() >= 7 && label->Tag() <= 22 && names.match(label->Name()).hasMatch();
}

// The tenths of seconds a time text "h:mm:ss.t" stands for (a blank counts 0).
inline QString timeInTenths(QString t) {
    // A blank counts as zero: "1:02:03.4" gives 36000 + 1200 + 30 + 4 = 37234.
    t.replace(QLatin1Char(' '), QLatin1Char('0'));
    // A text shorter than "h:mm:ss.t" gives an empty value, which the mask-edit rule still writes.
    if (t.size() < 9) return {};
    // A non-digit character at a digit position counts as 0.
    const auto at = [&](int i) { return t[i].isDigit() ? t[i].digitValue() : 0; };
    return QString::number(at(0) * 36000 + at(2) * 6000 + at(3) * 600 + at(5) * 100 + at(6) * 10 + at(8));
}

inline Expected ExpectedWrites::ofEditor(platform::Label* label, platform::Control* editor,
                                         const QString& typed) const {
    const int tag = label->Tag();
    // A memo writes its whole text to register X with every line break as CR LF: both "a\nb" and
    // "a\r\nb" give "a\r\nb".
    if (dynamic_cast<platform::Memo*>(editor)) {
        QString text = typed;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return writes("print string: the memo's text to register X", {sw(QStringLiteral("X"), text)});
    }
    if (dynamic_cast<platform::MaskEdit*>(editor))
        return writes("delay time: tenths of seconds", {sw(tag, timeInTenths(typed))});
    auto* edit = dynamic_cast<platform::Edit*>(editor);
    // Any other kind of editor gives an unknown result.
    if (!edit) return {};
    // Tag 7 writes text register H, and "AB" typed in an edit of MaxLength 5 becomes "   AB".
    if (isNameLabel(label, d_.family)) {
        QString text = typed;
        while (text.size() < edit->MaxLength()) text.prepend(QLatin1Char(' '));
        return writes("name: the text register of the letter A + Tag, padded to the display digits",
                      {sw(QString(QChar('A' + tag)), text)});
    }
    // A number: the text typed (its decimals as shown), or with one decimal for the PID,
    // windup and cycle-time registers, or the octal digits' value, or a week padded to four.
    bool ok = false;
    const QString digits = typed.trimmed();
    // Accepts an optional minus, digits, optional decimals and at most one trailing character that
    // is neither a digit nor a point: "12.5", "-3" and "40F" pass, while "1.2.3" and "abc" do not.
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?[^0-9.]?$"));
    if (!number.match(digits).hasMatch()) return none("an editor text that is no number writes nothing");
    const bool series = d_.family == Family::Series;
    // Setpoint 1 is in PID mode when bits 4-5 of register 193 read 3 in the series family and 2
    // elsewhere; only then does tag 65 take one decimal.
    const bool setpoint1Pid = ((word(193) >> 4) & 3) == (series ? 3 : 2);
    const bool oneDecimal =
        (tag == 65 && setpoint1Pid) || (tag >= 71 && tag <= 82) || (tag >= 754 && tag <= 757);
    if (oneDecimal) {
        float v = digits.toFloat(&ok);
        // Registers 754-755 are held to 0-100 before rounding, so "150" writes "100.0"; "12.34"
        // writes "12.3".
        if (tag >= 754 && tag <= 755) v = std::min(std::max(v, 0.f), 100.f);
        return writes("a PID, windup or cycle-time term with one decimal",
                      {sw(tag, QString::number(double(v), 'f', 1))});
    }
    if (series && tag == 220 && is("Maple|MapleA|MapleB|MapleC")) {
        // The bar's nominal point: the bar nearest the value, held to the bar's range.
        const float low = before(99).toFloat(), high = before(100).toFloat();
        // 50 bars when register 153's value contains "51", else 100.
        const int bars = before(153).contains(QLatin1String("51")) ? 50 : 100;
        float v = digits.toFloat();
        v = std::max(v, low);
        v = std::min(v, high);
        // With low 0, high 200 and 100 bars, 50 gives bar 25, while 250 is held to 200 and gives
        // bar 100.
        const float b = (v - low) * float(bars) / (high - low);
        return writes("bar nominal: the bar number", {sw(tag, long(std::floor(b + 0.5f)))});
    }
    if (series && tag >= 758 && tag <= 760) {
        const bool decimal = is("CedarC|MapleC|HazelC|LarchC");
        // Octal in every model outside the four C models: "17" writes 15 there and 17 in a C
        // model; either way the value is at most 255.
        const long v = decimal ? digits.toLong() : digits.toLong(&ok, 8);
        return writes("an octal value as its decimal number", {sw(tag, std::min(v, 255L))});
    }
    // "7" becomes "0007"; a text of four or more characters is written as typed.
    if (tag >= 711 && tag <= 714) {
        QString t = digits;
        while (t.size() < 4) t.prepend(QLatin1Char('0'));
        return writes("a table date: four digits", {sw(tag, t)});
    }
    // The registers whose values carry their source's trailing character: the editor keeps it
    // (its Tag, the character's code) out of the number and writes it after it. In any other
    // register a character after the digits makes the text no number.
    const auto within = [&](std::initializer_list<std::pair<int, int>> ranges) {
        for (const auto& [from, to] : ranges)
            if (tag >= from && tag <= to) return true;
        return false;
    };
    // The series family adds the ranges 99-100, 115-120, 734-748 and 761-770 to the three that all
    // families share.
    const bool carries =
        d_.family == Family::Series
            ? within({{6, 11}, {27, 29}, {104, 105}, {115, 120}, {734, 748}, {761, 770}, {99, 100}})
            : within({{6, 11}, {27, 29}, {104, 105}});
    // The older family's setpoint bands (65-70) take a value shown in octal as the octal digits
    // typed.
    static const QRegularExpression octalShown(QStringLiteral("^0[0-7]+$")),
        octalTyped(QStringLiteral("^[0-7]+$"));
    // A caption of "017" with "17" typed writes 15; a caption not starting with 0, or a typed 8 or
    // 9, falls to the rules below.
    if (d_.family == Family::OlderFamily && tag >= 65 && tag <= 70 &&
        octalShown.match(label->Caption().trimmed()).hasMatch() && octalTyped.match(digits).hasMatch())
        return writes("a value shown in octal: the number the octal digits spell",
                      {sw(tag, digits.toLong(nullptr, 8))});
    QString value = digits;
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    // Without a trailing character (the register does not carry one, or the editor's Tag is 0)
    // only a plain number is written, so "40F" writes nothing.
    if (!carries || editor->Tag() == 0) {
        if (!plain.match(value).hasMatch())
            return none("a text with a character after the number writes nothing");
    } else {
        // The low byte of the editor's Tag is the character, and the write is the same whether it
        // is typed or not: with the code of 'F', "12" and "12F" both write "12F".
        const QChar trailing = QChar(editor->Tag() & 0xFF);
        if (value.endsWith(trailing)) value.chop(1);
        value += trailing;
    }
    return writes("a value: the text typed, then its trailing character", {sw(tag, value)});
}

// The source register is tag, 179-184 for setpoints 1-6, and its flag register is tag - 37.
inline Expected ExpectedWrites::setpointSource(int tag, int item, const QString& rule) const {
    // Items 0-19 the general codes; then the pins and digital inputs, written as code 0 with the
    // input digit in the flag text's second character; "Register: " writes on exit only.
    static const int pinDigit[] = {7, 6, 2, 3, 4, 5};
    QString code;
    int input = 0;
    if (item >= 0 && item < 20) {
        code = QString::number(generalCode(item));
    } else if (item >= 20 && item < 26) {
        // Items 23-25 need CheckBox189 present and enabled; otherwise nothing is written.
        if (item >= 23) {
            auto* box = find<platform::CheckBox>(QStringLiteral("CheckBox189"));
            if (!box || !box->Enabled()) return none(rule + " (digital inputs not usable: nothing)");
        }
        code = QStringLiteral("0");
        input = pinDigit[item - 20];
    } else {
        return none(rule + " (\"Register: \" writes on exit)");
    }
    QStringList w;
    const int n = tag - 179;
    // Item 0 (general code 0) and every pin item take this path when the setpoint's box
    // CheckBox106 + n is ticked.
    if (code == QLatin1String("0") && ticked(QStringLiteral("CheckBox%1").arg(106 + n))) {
        // The setpoint's "Value Editable" box is cleared, which writes the editing rights.
        long mask = 0;
        // Bit 0 comes from CheckBox118, bits 1-6 from CheckBox106-111 with this setpoint's bit
        // left clear, and bits 7-12 from CheckBox100-105: with only CheckBox118 and CheckBox107
        // ticked and n 0, the mask is 1 + 4 = 5.
        if (ticked(QStringLiteral("CheckBox118"))) mask |= 1;
        for (int k = 0; k < 6; ++k) {
            if (k != n && ticked(QStringLiteral("CheckBox%1").arg(106 + k))) mask |= 1L << (1 + k);
            if (ticked(QStringLiteral("CheckBox%1").arg(100 + k))) mask |= 1L << (7 + k);
        }
        // Another editable setpoint whose source register reads 0 gets 255 first, before register
        // 706 is written.
        for (int k = 0; k < 6; ++k)
            if (k != n && ticked(QStringLiteral("CheckBox%1").arg(106 + k)) && word(179 + k) == 0)
                w << sw(179 + k, 255L);
        w << sw(706, mask);
    }
    // The code goes to the source register and the input digit to digit 2 of the flag: tag 180
    // with item 21 writes "SW180,0*", then register 143 with digit 2 set to 6.
    w << sw(tag, code) << sw(tag - 37, digitSet(code3(tag - 37), 2, input));
    return writes(rule, w);
}

inline Expected ExpectedWrites::accessMatrix(platform::Control* c, bool checked) const {
    const auto on = [&](int box) { return tickedAfter(QStringLiteral("CheckBox%1").arg(box), c, checked); };
    const int n = nameNumber(c);
    // Boxes 119-130 write register 705 with bits 0-1 set, so with only CheckBox119 on the value is
    // 3 + 8 = 11.
    if (n >= 119 && n <= 130) {
        long mask = 3;
        if (on(130)) mask |= 4;
        if (on(119)) mask |= 8;
        for (int k = 0; k < 9; ++k)
            if (on(120 + k)) mask |= 1L << (4 + k);
        if (on(129)) mask |= 1L << 13;
        return writes("visible menu items: 3 + the boxes' bits", {sw(705, mask)});
    }
    // Register 706 takes the same layout as in setpointSource, but with the click applied and no
    // setpoint's bit left out.
    if (n == 118 || (n >= 100 && n <= 111)) {
        long mask = on(118) ? 1 : 0;
        QStringList w;
        for (int k = 0; k < 6; ++k) {
            if (on(106 + k)) mask |= 1L << (1 + k);
            if (on(100 + k)) mask |= 1L << (7 + k);
        }
        // An editable setpoint whose source register reads 0 is given a source before 706 is
        // written: "1" in the Generic family, "255" in the others.
        const QString fill = d_.family == Family::Generic ? QStringLiteral("1") : QStringLiteral("255");
        for (int k = 0; k < 6; ++k)
            if (on(106 + k) && word(179 + k) == 0) w << sw(179 + k, fill);
        w << sw(706, mask);
        return writes("editing rights: the boxes' bits, a source for an editable setpoint without one", w);
    }
    // Other boxes, such as CheckBox112-117, get an unknown result, so callers go on to their next
    // rule.
    return {};
}

inline Expected ExpectedWrites::series(platform::Control* c, const Choice& ch) const {
    const int n = nameNumber(c);
    const int tag = c->Tag();
    const bool combo = dynamic_cast<platform::ComboBox*>(c) != nullptr;
    const bool box = dynamic_cast<platform::CheckBox*>(c) != nullptr;
    const bool variantA = is("CedarA|MapleA|HazelA|LarchA|Cedar|Hazel|Larch|Maple|Alder|Birch");
    const bool seriesM = is("Maple|MapleA|MapleB|MapleC");

    // A poll box only starts or stops polling, so its expected write list is empty.
    if (box && (named(c, "CheckBox", 7, 10) || named(c, "CheckBox", {12, 13, 14, 15, 207, 208})))
        return none("a live value's poll box: polling, no write");
    // Source lists.
    if (combo && (named(c, "ComboBox", {2, 92, 60, 86, 9, 10, 87, 88}) || named(c, "ComboBox", 61, 66))) {
        // Items 20 and up, and no item, write nothing when chosen.
        if (ch.item >= 20 || ch.item < 0) return none("general source list: \"Register: \" writes on exit");
        return writes("general source list: the source code", {sw(tag, long(generalCode(ch.item)))});
    }
    if (combo && named(c, "ComboBox", 56, 59)) {
        const int code = ch.item == 14 ? 8 : generalCode(ch.item);
        return writes("logging source list: the code of the general list's position", {sw(tag, long(code))});
    }
    if (combo && named(c, "ComboBox", {31, 33, 34, 35, 36, 37}))
        return setpointSource(tag, ch.item, QStringLiteral("setpoint source list: code and input digit"));
    // The variant A models and MapleB, MapleC, LarchB and LarchC are left to the other reset
    // rules.
    if (combo && named(c, "ComboBox", 97, 102) && !variantA && !is("MapleB|MapleC|LarchB|LarchC")) {
        if (ch.item < 0 || ch.item > 12) return none("reset constant: \"Register: \" writes on exit");
        return writes("reset constant: the source code", {sw(tag, long(resetCode(ch.item)))});
    }
    // Setpoint page.
    const int sp = tag >= 193 && tag <= 198   ? tag - 193
                   : tag >= 775 && tag <= 780 ? tag - 775
                   : tag >= 142 && tag <= 147 ? tag - 142
                                              : -1;
    if (combo && named(c, "ComboBox", 43, 48)) {
        // Bits 4-5 take the mode, and register tag + 582 is rewritten too (193 pairs with 775).
        // PID (item 3) also clears bits 0-2 of both: a word of 37 gives 5 | 48 = 53, then 48.
        long w = (word(tag) & 0xCF) | (ch.item * 16);
        long b = word(tag + 582);
        if (ch.item == 3) {
            w &= 248;
            b &= 0xF8;
        }
        return writes("setpoint mode: bits 4-5 of the control word, PID clears the timer and the triggers",
                      {sw(tag, w), sw(tag + 582, b)});
    }
    if (combo && named(c, "ComboBox", 67, 72)) {
        const bool inverted = ticked(QStringLiteral("CheckBox%1").arg(56 + (n - 67)));
        // Items 2 and up add 3 when the setpoint's inverted box (CheckBox56 plus the same offset)
        // is ticked: item 2 inverted writes 5 into bits 0-2, keeping bits 3-7.
        const long v = ch.item + (ch.item > 1 && inverted ? 3 : 0);
        return writes("setpoint timer: bits 0-2, inverted adds 3", {sw(tag, (word(tag) & 248) | v)});
    }
    if (box && named(c, "CheckBox", 56, 61)) {
        const int timer = comboItem(QStringLiteral("ComboBox%1").arg(67 + (n - 56)));
        // Taken from the setpoint's timer combo: with timer item 2, ticking writes 5 and unticking
        // writes 2, while timer items 0 and 1 write 0.
        const long v = timer > 1 ? (ch.checked ? 3 : 0) + timer : 0;
        return writes("timer inverted: bits 0-2", {sw(tag, (word(tag) & 248) | v)});
    }
    if (box && named(c, "CheckBox", 62, 67))
        return writes("display flash: bit 3", {sw(tag, (word(tag) & 247) | (ch.checked ? 8 : 0))});
    if (dynamic_cast<platform::RadioGroup*>(c) && named(c, "RadioGroup", 5, 10))
        return writes("timer resolution: bit 6", {sw(tag, (long(ch.item) * 64) | (word(tag) & 0xBF))});
    if (combo && named(c, "ComboBox", 49, 54)) {
        const QString f = code3(tag);
        // Only bit 0 of the first digit changes: "300" with item 0 becomes "200".
        const int d = (f[0].digitValue() & ~1) | (ch.item & 1);
        return writes("activation: bit 0 of the flag's first digit", {sw(tag, digitSet(f, 1, d))});
    }
    if (box && named(c, "CheckBox", {131, 141, 155, 156, 159, 160})) {
        const QString f = code3(tag);
        // Only bit 1 of the first digit changes: "100" ticked becomes "300".
        const int d = (f[0].digitValue() & ~2) | (ch.checked ? 2 : 0);
        return writes("startup inhibit: bit 1 of the flag's first digit", {sw(tag, digitSet(f, 1, d))});
    }
    // The manual relay reset box of each latching combo, ComboBox73-78 in order.
    static const int relayReset[] = {19, 20, 22, 23, 24, 25};
    if (combo && named(c, "ComboBox", 73, 78)) {
        const bool manual = ticked(QStringLiteral("CheckBox%1").arg(relayReset[n - 73]));
        // Item 2 gives 4; otherwise the digit is the item, plus 2 when the manual box is ticked,
        // so item 1 with manual reset writes 3 into the third digit.
        const int d = ch.item == 2 ? 4 : (manual ? 2 : 0) + ch.item;
        return writes("latching: the flag's third digit", {sw(tag, digitSet(code3(tag), 3, d))});
    }
    if (box && named(c, "CheckBox", {19, 20, 22, 23, 24, 25}) && sp >= 0) {
        // The latch combo of the box's setpoint (ComboBox73 + sp) supplies the item.
        const int latch = comboItem(QStringLiteral("ComboBox%1").arg(73 + sp));
        const int d = latch == 2 ? 4 : (ch.checked ? 2 : 0) + latch;
        return writes("manual relay reset: the flag's third digit", {sw(tag, digitSet(code3(tag), 3, d))});
    }
    if (combo && (named(c, "ComboBox", {32}) || named(c, "ComboBox", 38, 42)))
        return writes("tracking: the setpoint tracked", {sw(tag, long(ch.item))});
    if (box && named(c, "CheckBox", 26, 43) && sp >= 0) {
        // The setpoint's level, make and break boxes: for sp 1 these are CheckBox27, 33 and 39.
        const int level = 26 + sp, make = 32 + sp, brk = 38 + sp;
        bool lv = tickedAfter(QStringLiteral("CheckBox%1").arg(level), c, ch.checked);
        bool mk = tickedAfter(QStringLiteral("CheckBox%1").arg(make), c, ch.checked);
        bool bk = tickedAfter(QStringLiteral("CheckBox%1").arg(brk), c, ch.checked);
        // Ticking level clears make and break, and ticking make or break clears level; unticking
        // changes only the clicked box.
        if (ch.checked) {
            if (n == level)
                mk = bk = false;
            else
                lv = false;
        }
        // Bits 0-2 become make 1, break 2 and level 4 on top of the word's bits 3-7.
        long v = (word(tag) & 0xF8) + (mk ? 1 : 0) + (bk ? 2 : 0) + (lv ? 4 : 0);
        // For setpoints 1 and 2 in PID mode (bits 4-5 of 193 or 194 reading 3), the word is
        // written as 0.
        if (sp < 2 && ((word(193 + sp) >> 4) & 3) == 3) v = 0;
        return writes("reset triggers: bits 0-2, level excludes make and break", {sw(tag, v)});
    }
    if (box && named(c, "CheckBox", 44, 49))
        return writes("print on trigger: bit 7", {sw(tag, (word(tag) & 127) | (ch.checked ? 128 : 0))});
    if (box && named(c, "CheckBox", 50, 55))
        return writes("log on trigger: bit 6", {sw(tag, (word(tag) & 191) | (ch.checked ? 64 : 0))});
    if (combo && named(c, "ComboBox", 80, 85)) {
        if (variantA) {
            // Items 0-15 only; items past 2 also name a source for the reset constant.
            if (ch.item < 0 || ch.item >= 16) return none("reset value: \"Register: \" writes on exit");
            const int t = std::min(ch.item, 3);
            QStringList w;
            if (ch.item >= 3)
                w << sw(115 + sp, long(ch.item - 3 < 11 ? 255 - (ch.item - 3) : 50 + ch.item - 14));
            // The type in bits 3-4 is at most 3, so item 7 keeps the word's other bits and adds
            // 24.
            w << sw(tag, (word(tag) & 0xE7) + t * 8);
            return writes("reset value: type in bits 3-4, a source's code to the reset constant", w);
        }
        return writes("reset value type: bits 3-4", {sw(tag, (word(tag) & 0xE7) + long(ch.item) * 8)});
    }
    if (box && named(c, "CheckBox", 171, 206)) {
        // A pin of the "Setpoint Source" grid: the setpoint's source becomes that pin, or OFF.
        // Six boxes (setpoints 1-6) to a pin: Lock, Hold, Capture, Digital Input 1-3, the list's
        // items 20-25.
        const int setpoint = tag;
        // Six boxes make a row, one row for each pin: CheckBox178 with Tag 2 ticked chooses item
        // 21 for register 180, while unticked it chooses item 0.
        const int item = ch.checked ? 20 + (n - 171) / 6 : 0;
        return setpointSource(178 + setpoint, item, QStringLiteral("setpoint source from the pin grid"));
    }
    // Code registers.
    if (combo && named(c, "ComboBox", {79, 91})) {
        QString t = before(130);
        if (t.size() < 2) return none("annunciators: an image text too short to edit writes nothing");
        // Both digits first take the two combos' present items, then the changed combo's digit
        // takes the new item: "00" with ComboBox91 going to 3 writes "03".
        t = digitSet(digitSet(t, 1, comboItem("ComboBox79")), 2, comboItem("ComboBox91"));
        t = digitSet(t, n == 79 ? 1 : 2, ch.item);
        return writes("annunciators and display mode: digits 1 and 2 of 130", {sw(130, t)});
    }
    if (combo && named(c, "ComboBox", {1, 55})) {
        const int r = n == 1 ? ch.item : comboItem("ComboBox1");
        const int s = n == 55 ? ch.item : comboItem("ComboBox55");
        // Digit 1 is 1 for a nonzero rejection item, plus 2 for a nonzero rate item: rejection 2
        // with rate 1 writes 3.
        return writes("rejection and rate: digit 1 of 131",
                      {sw(131, digitSet(code3(131), 1, (r != 0) + 2 * (s != 0)))});
    }
    if (combo && named(c, "ComboBox", {11}))
        return writes("channel 1 input type: digit 2 of 131", {sw(131, digitSet(code3(131), 2, ch.item))});
    if (dynamic_cast<platform::RadioButton*>(c) && named(c, "RadioButton", 11, 18))
        return writes("channel 1 range: digit 3 of 131", {sw(131, digitSet(code3(131), 3, tag))});
    const auto processing = [&](int reg, int item) {
        // Item 1 or 2 sets the function digit with table 0; item 3 and up set function 0 and table
        // item - 2, so item 4 writes 0 and 2 into digits 1-2.
        const int fn = item == 1 ? 1 : item == 2 ? 2 : 0, table = item >= 3 ? item - 2 : 0;
        return sw(reg, digitSet(digitSet(code3(reg), 1, fn), 2, table));
    };
    if (combo && named(c, "ComboBox", {14}))
        return writes("channel 1 processing: digits 1-2 of 132", {processing(132, ch.item)});
    if (combo && named(c, "ComboBox", {30}))
        return writes("result processing: digits 1-2 of 136", {processing(136, ch.item)});
    // The two-character code that each channel 2 input type item puts into digits 1-2 of register
    // 133.
    static const char* pairs[] = {"00", "01", "10", "20", "30", "34", "36", "04"};
    if (combo && named(c, "ComboBox", {21})) {
        // Variant A models accept items 0-6 only.
        if (ch.item < 0 || ch.item > (variantA ? 6 : 7)) return none("channel 2 input type: no such item");
        QString t = code3(133);
        t[0] = QLatin1Char(pairs[ch.item][0]);
        t[1] = QLatin1Char(pairs[ch.item][1]);
        return writes("channel 2 input type: digits 1-2 of 133", {sw(133, t)});
    }
    if (dynamic_cast<platform::RadioButton*>(c) && named(c, "RadioButton", 21, 28)) {
        static const int offsets[] = {0, 1, 0, 0, 0, 4, 6, 4};
        const int type = comboItem("ComboBox21");
        // With type item 5, the button with Tag 2 writes 6 into digit 2; type item 0, or no type
        // chosen, writes 0.
        const int v = type <= 0 ? 0 : tag + offsets[type];
        return writes("channel 2 range: digit 2 of 133", {sw(133, digitSet(code3(133), 2, v))});
    }
    if (combo && named(c, "ComboBox", {24}))
        return writes("channel 2 processing: digit 3 of 133", {sw(133, digitSet(code3(133), 3, ch.item))});
    if (combo && named(c, "ComboBox", {18, 26})) {
        const int reg = n == 18 ? 134 : 135;
        return writes("channel 3/4 processing: digit 1", {sw(reg, digitSet(code3(reg), 1, ch.item))});
    }
    if (combo && named(c, "ComboBox", {15, 19})) {
        // The meter's code for a Smart Input Module on channels 3 and 4 is 7 (the digit its
        // read-back selects the item by); the base models take no module.
        const int reg = n == 15 ? 134 : 135;
        const bool base = is("Cedar|Hazel|Larch|Maple");
        // Item 5 writes 7 outside the four base models; any other item writes its own number.
        const int digit = ch.item == 5 && !base ? 7 : ch.item;
        return writes("channel 3/4 input type: digit 2", {sw(reg, digitSet(code3(reg), 2, digit))});
    }
    if (dynamic_cast<platform::RadioButton*>(c) &&
        (named(c, "RadioButton", 31, 38) || named(c, "RadioButton", 41, 48))) {
        // Buttons 31-38 write register 134 and buttons 41-48 write register 135.
        const int reg = n < 40 ? 134 : 135;
        return writes("channel 3/4 range: digit 3", {sw(reg, digitSet(code3(reg), 3, tag))});
    }
    if (combo && named(c, "ComboBox", {27})) {
        // The raw text, not padded, must have three characters.
        const QString t = before(136);
        if (t.size() < 3) return none("result math: an image text too short to edit writes nothing");
        return writes("result math: digit 3 of 136", {sw(136, digitSet(t, 3, ch.item))});
    }
    // Linearization page boxes.
    if (box && (named(c, "CheckBox", {133, 140, 147, 154, 142, 136, 2,   138, 145, 152, 148, 137, 134,
                                      144, 151, 158, 149, 150, 139, 146, 132, 153, 143, 135, 157}))) {
        // The boxes of each input, the register and the digit that holds its table.
        struct Input {
            std::vector<int> boxes;
            int reg;
            int digit;
        };
        // Each entry gives an input's boxes and the register and digit that hold its table: the
        // first input's six boxes put their table into digit 2 of register 136.
        static const Input inputs[] = {
            {{133, 140, 147, 154, 142, 136}, 136, 2}, {{2, 138, 145, 152, 148, 137}, 132, 2},
            {{134, 144, 151, 158, 149}, 133, 3},      {{150, 139, 146, 132}, 134, 1},
            {{153, 143, 135, 157}, 135, 1},
        };
        for (const Input& input : inputs) {
            const auto& members = input.boxes;
            if (std::find(members.begin(), members.end(), n) == members.end()) continue;
            if (is("CedarB|CedarC")) {
                // The box chooses an item of the input's processing combo.
                static const std::pair<int, int> items[] = {{133, 3}, {140, 4}, {147, 5}, {154, 6}, {142, 7},
                                                            {136, 8}, {2, 3},   {138, 4}, {145, 5}, {152, 6},
                                                            {148, 7}, {137, 8}, {134, 1}, {144, 2}, {151, 3},
                                                            {158, 4}, {149, 5}, {146, 3}, {157, 3}};
                // -2 marks a box with no item here, so CheckBox150, 139, 132, 153, 143 and 135
                // give an unknown result.
                int item = -2;
                for (const auto& [b, i] : items)
                    if (b == n) item = i;
                if (item == -2) return {};
                // Unticking chooses item 0, no processing.
                const int chosen = ch.checked ? item : 0;
                // Registers 136 and 132 take the processing item's two digits; the other inputs
                // take only their own table digit.
                if (input.reg == 136 || input.reg == 132)
                    return writes("table box: the processing item's digits", {processing(input.reg, chosen)});
                return writes("table box: the processing item's digit",
                              {sw(input.reg, digitSet(code3(input.reg), input.digit, chosen))});
            }
            // CheckBox139, 132, 143 and 135 put 0 even when ticked.
            static const std::pair<int, int> digits[] = {
                {133, 1}, {140, 2}, {147, 3}, {154, 4}, {142, 5}, {136, 6}, {2, 1},   {138, 2}, {145, 3},
                {152, 4}, {148, 5}, {137, 6}, {134, 1}, {144, 2}, {151, 3}, {158, 4}, {149, 5}, {150, 3},
                {139, 0}, {146, 3}, {132, 0}, {153, 3}, {143, 0}, {135, 0}, {157, 3}};
            int boxDigit = 0;
            for (const auto& [b, d] : digits)
                if (b == n) boxDigit = d;
            const int digit = ch.checked ? boxDigit : 0;
            return writes("table box: its table into the input's table digit",
                          {sw(input.reg, digitSet(code3(input.reg), input.digit, digit))});
        }
    }
    // Display formats, rounding, trailing characters.
    static const char* formatCodes[] = {"00", "06", "05", "04", "03", "02",
                                        "07", "25", "35", "11", "31", "70"};
    if (combo && named(c, "ComboBox", {5, 28, 12, 22, 16, 20, 4, 7}) && !(seriesM && n == 96)) {
        if (ch.item < 0 || ch.item > 11) return none("format: no item");
        // "100" with item 7 becomes "125"; digit 1, the rounding, is kept.
        QString t = code3(tag);
        t[1] = QLatin1Char(formatCodes[ch.item][0]);
        t[2] = QLatin1Char(formatCodes[ch.item][1]);
        return writes("display format: digits 2-3 of the format register", {sw(tag, t)});
    }
    if (combo && named(c, "ComboBox", {8, 29, 13, 23, 17, 25, 3, 6})) {
        // The raw text, not padded, is edited, so digit 1 of "5" with item 2 gives "2".
        const QString t = before(tag);
        if (t.isEmpty()) return none("rounding: an empty image text writes nothing");
        return writes("display rounding: digit 1 of the format register", {sw(tag, digitSet(t, 1, ch.item))});
    }
    if (auto* e = dynamic_cast<platform::Edit*>(c); e && e->kind() == QLatin1String("Edit")) {
        // The code of the first character typed, so "A" writes 65 and an empty text writes 0.
        const long code = ch.text.isEmpty() ? 0 : ch.text.at(0).unicode();
        return writes("trailing character: its character code", {sw(tag, code)});
    }
    if (box && named(c, "CheckBox", {5, 90, 91, 92, 209}))
        return writes("auto zero enabled: 10 or 0", {sw(tag, ch.checked ? 10L : 0L)});
    if (box && named(c, "CheckBox", 222, 226))
        return writes("manual capture: 255 or 10", {sw(tag, ch.checked ? 255L : 10L)});
    if ((combo && tag >= 803 && tag <= 804) || (box && named(c, "CheckBox", {220, 221}))) {
        // The period comes from the combo (named differently in the series M models), plus 16 when
        // the matching roll-over box is on: period 2 with roll over writes 18.
        const int reg = box ? (n == 220 ? 803 : 804) : tag;
        const QString period =
            seriesM ? (reg == 803 ? "ComboBox96" : "ComboBox97") : (reg == 803 ? "ComboBox95" : "ComboBox96");
        const QString roll = reg == 803 ? "CheckBox220" : "CheckBox221";
        const int p = combo ? ch.item : comboItem(period);
        const bool r = box ? ch.checked : ticked(roll);
        return writes("totaliser time base: period + 16 for roll over", {sw(reg, long(p + (r ? 16 : 0)))});
    }
    // Access matrix.
    if (box && (named(c, "CheckBox", 100, 130))) {
        // An unknown result (boxes 112-117) falls through to the view mode rule.
        Expected e = accessMatrix(c, ch.checked);
        if (e.known) return e;
    }
    if (box && (named(c, "CheckBox", 93, 99) || named(c, "CheckBox", 112, 117) || named(c, "CheckBox", {18})))
        return writes("view mode: the boxes' bits", {sw(707, viewMask(c->Name(), ch.checked))});
    if (box && named(c, "CheckBox", {11, 21, 16, 17, 3, 4})) {
        // Each page box mirrors a box of the view mode grid.
        static const std::pair<int, int> mirror[] = {{11, 18}, {21, 93}, {16, 94},
                                                     {17, 95}, {3, 96},  {4, 97}};
        for (const auto& [page, grid] : mirror) {
            if (page != n) continue;
            const QString g = QStringLiteral("CheckBox%1").arg(grid);
            if (ticked(g) == ch.checked) return none("view mode mirror: the grid box already shows it");
            // The older family, reaching this rule through its fallback to series(), also sets bit
            // 15.
            const long always = d_.family == Family::OlderFamily ? 1L << 15 : 0;
            return writes("view mode mirror: the grid box's bit",
                          {sw(707, viewMask(g, ch.checked) | always)});
        }
    }
    // Tare, pins and program button.
    // The pin functions a tare box chooses are written at once with the other pins' (test x 100
    // + hold x 10 + lock), as a click on the pin groups writes them: the groups show the
    // meter's functions.
    const auto pins = [&](int hold, int lock) {
        const int test = groupItem("RadioGroup3");
        if (hold < 0) hold = groupItem("RadioGroup1");
        if (lock < 0) lock = groupItem("RadioGroup2");
        return sw(138, long(test * 100 + hold * 10 + lock));
    };
    // Program button box and "Set Tare from" hold pin box of inputs 0-4, by index.
    static const int program[] = {68, 1, 71, 74, 77}, holdSet[] = {70, 6, 73, 76, 79};
    for (int i = 0; i < 5; ++i) {
        if (box && named(c, "CheckBox", {program[i]})) {
            bool any = false;
            for (int k = 0; k < 5; ++k)
                any |= tickedAfter(QStringLiteral("CheckBox%1").arg(program[k]), c, ch.checked);
            if (!any) {
                // With no program button left, the input's "Set Tare from:" hold pin box clears
                // with it, and the hold pin leaves "Set Tare".
                QStringList w;
                // If this input's hold box is on and the hold group shows item 6, the hold pin is
                // first set back to item 0.
                if (ticked(QStringLiteral("CheckBox%1").arg(holdSet[i])) && groupItem("RadioGroup1") == 6)
                    w << pins(0, -1);
                w << sw(129, QStringLiteral("000"));
                return writes("program button: no tare", w);
            }
            if (!ch.checked) return none("program button: another input keeps the tare");
            // Input 2 writes "012".
            return writes("program button: tare of the input", {sw(129, QStringLiteral("01%1").arg(i))});
        }
        if (box && named(c, "CheckBox", {holdSet[i]})) {
            // Unticking sets the hold pin's function to 0 in the pins word, keeping the test and
            // lock groups' present items.
            if (!ch.checked) {
                bool all = true;
                for (int k = 0; k < 5; ++k)
                    all &= tickedAfter(QStringLiteral("CheckBox%1").arg(holdSet[k]), c, false);
                if (all) return none("set tare from the hold pin: cleared while all five are set");
                return writes("set tare from the hold pin: cleared, the hold pin shows its first function",
                              {pins(0, -1)});
            }
            QStringList w;
            bool state[5];
            for (int k = 0; k < 5; ++k) state[k] = ticked(QStringLiteral("CheckBox%1").arg(program[k]));
            // Program boxes are switched one at a time so that only input i's stays on: with input
            // 0's on and input 2's box ticked, input 0 going off writes "000" and input 2 going on
            // writes "012".
            for (int k = 0; k < 5; ++k) {
                const bool want = k == i;
                if (state[k] == want) continue;
                state[k] = want;
                bool any = false;
                for (bool s : state) any |= s;
                if (!any)
                    w << sw(129, QStringLiteral("000"));
                else if (want)
                    w << sw(129, QStringLiteral("01%1").arg(k));
            }
            // The pins word with the hold pin at function 6 always comes last.
            w << pins(6, -1);
            return writes(
                "set tare from the hold pin: the program button follows, the hold pin sets the tare", w);
        }
    }
    if (box && named(c, "CheckBox", 161, 170)) {
        // Odd box numbers set the hold pin and even ones the lock pin, to function 5 or back to 0:
        // CheckBox162 ticked with test 0 and hold 1 writes 15.
        const bool hold = n % 2 == 1;
        const int function = ch.checked ? 5 : 0;
        return writes("clear tare from a pin: the pin's function",
                      {hold ? pins(function, -1) : pins(-1, function)});
    }
    if (dynamic_cast<platform::RadioGroup*>(c) && named(c, "RadioGroup", 1, 3)) {
        const int t = n == 3 ? ch.item : groupItem("RadioGroup3"),
                  h = n == 1 ? ch.item : groupItem("RadioGroup1"),
                  l = n == 2 ? ch.item : groupItem("RadioGroup2");
        // The clicked group counts with its new item and the other two as they stand.
        return writes("pin functions: test x 100 + hold x 10 + lock", {sw(138, long(t * 100 + h * 10 + l))});
    }
    {
        // The series M forms other than Maple's carry the function and input combos as
        // ComboBox104 and ComboBox105.
        const QString function = is("MapleA|MapleB|MapleC") ? "ComboBox104" : "ComboBox103";
        const QString input = is("MapleA|MapleB|MapleC") ? "ComboBox105" : "ComboBox104";
        if (combo && (c->Name() == function || c->Name() == input)) {
            const int f = c->Name() == function ? ch.item : comboItem(function);
            const int i = c->Name() == input ? ch.item : comboItem(input);
            // The register takes "0", then the function, then the input: function 1 with input 2
            // writes "012".
            return writes("program button function and input",
                          {sw(129, QStringLiteral("0%1%2").arg(f).arg(i))});
        }
    }
    // Logging and serial port.
    if (combo && named(c, "ComboBox", {89}))
        return writes("log buffer: digit 1 of 137", {sw(137, digitSet(code3(137), 1, ch.item))});
    if ((combo && named(c, "ComboBox", {90})) || (box && named(c, "CheckBox", {69}))) {
        const int stamp = combo ? ch.item : comboItem("ComboBox90");
        const bool single = box ? ch.checked : ticked("CheckBox69");
        // Adds 4 when CheckBox69 is on: stamp item 1 with it writes 5 into digit 2.
        return writes("time stamp: digit 2 of 137",
                      {sw(137, digitSet(code3(137), 2, stamp + (single ? 4 : 0)))});
    }
    if (dynamic_cast<platform::RadioButton*>(c) && named(c, "RadioButton", 1, 6))
        return writes("log trigger: digit 3 of 137", {sw(137, digitSet(code3(137), 3, tag))});
    if (box && named(c, "CheckBox", {86, 85, 84, 89, 88, 87, 72, 80, 81, 75, 78, 82})) {
        // Each page box mirrors a setpoint box: CheckBox44-49 hold the print bit 7 and
        // CheckBox50-55 the log bit 6, each written to the setpoint box's own Tag register.
        static const std::pair<int, int> mirror[] = {{86, 44}, {85, 45}, {84, 46}, {89, 47},
                                                     {88, 48}, {87, 49}, {72, 50}, {80, 51},
                                                     {81, 52}, {75, 53}, {78, 54}, {82, 55}};
        for (const auto& [page, setpoints] : mirror) {
            if (page != n) continue;
            const QString s = QStringLiteral("CheckBox%1").arg(setpoints);
            if (ticked(s) == ch.checked) return none("trigger grid: the setpoint's box already shows it");
            // The register of the setpoint's box (its reset word; the older family's print
            // bit is in the control word).
            auto* target = find<platform::CheckBox>(s);
            // With the setpoint box missing, register 0 is written.
            const int reg = target ? target->Tag() : 0;
            const long w = setpoints >= 50 ? (word(reg) & 191) | (ch.checked ? 64 : 0)
                                           : (word(reg) & 127) | (ch.checked ? 128 : 0);
            return writes("trigger grid: the setpoint's print or log bit", {sw(reg, w)});
        }
    }
    if (combo && named(c, "ComboBox", {93, 94})) {
        // The baud index of the rate the item names (with a macro option fitted the first item
        // names 600, as the second does): the meter and the host change to the same rate.
        auto* bauds = find<platform::ComboBox>("ComboBox93");
        const int item = n == 93 ? ch.item : comboItem("ComboBox93");
        static const QStringList rates = {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"};
        // The item's text is looked up among the standard rates, so an item reading "9600" gives 5
        // wherever it sits, while a text that is not among them uses the item number; parity 1
        // with 9600 writes 21.
        const int standard = bauds ? int(rates.indexOf(bauds->Items().value(item))) : -1;
        const int baud = standard >= 0 ? standard : item;
        const int parity = n == 94 ? ch.item : comboItem("ComboBox94");
        return writes("serial port: parity x 16 + baud", {sw(149, long(parity * 16 + baud))});
    }
    if (dynamic_cast<platform::RadioGroup*>(c) && named(c, "RadioGroup", {4}))
        return writes("serial mode: digit 3 of 132", {sw(132, digitSet(code3(132), 3, ch.item))});
    if (auto* bar = dynamic_cast<platform::TrackBar*>(c); bar && c->Name() == QLatin1String("TrackBar1"))
        return writes("brightness: the position", {sw(148, long(ch.position))});
    // Series M bargraph.
    if (seriesM && combo && named(c, "ComboBox", {95}) && tag == 139) {
        // Items 2 and up skip one digit, so item 2 writes 3.
        const int d = ch.item <= 1 ? ch.item : ch.item + 1;
        return writes("bar scale: digit 3 of 139", {sw(139, digitSet(code3(139), 3, d))});
    }
    if (seriesM && dynamic_cast<platform::RadioGroup*>(c) && named(c, "RadioGroup", {11, 12})) {
        const int shows = n == 12 ? ch.item : groupItem("RadioGroup12");
        const int ticks = n == 11 ? ch.item : groupItem("RadioGroup11");
        // A shows item of 1 gives 4; otherwise a ticks item of 0 gives 7, 1 gives 0, 2 gives 1,
        // and any other value gives 0.
        const int d = shows == 1 ? 4 : ticks == 0 ? 7 : ticks == 1 ? 0 : ticks == 2 ? 1 : 0;
        return writes("bar display: digit 2 of 139", {sw(139, digitSet(code3(139), 2, d))});
    }
    // No rule matched: the result is unknown.
    return {};
}

inline Expected ExpectedWrites::older(platform::Control* c, const Choice& ch) const {
    // The older family's own handlers; the others are those of the series window.
    const int n = nameNumber(c);
    const int tag = c->Tag();
    const bool combo = dynamic_cast<platform::ComboBox*>(c) != nullptr;
    const bool box = dynamic_cast<platform::CheckBox*>(c) != nullptr;
    const bool birch = is("Birch");
    // Birch inserts codes 171 and 172 as items 2 and 3 and shifts later items down by two: Birch
    // item 6 gives generalCode(4), 252.
    const auto olderCode = [&](int item) -> int {
        if (birch) {
            if (item == 2) return 171;
            if (item == 3) return 172;
            if (item >= 4) item -= 2;
        }
        if (item >= 0 && item <= 11) return generalCode(item);
        if (item == 12) return 50;
        if (item == 13) return 51;
        return -1;
    };
    const int sp = tag >= 193 && tag <= 198 ? tag - 193 : tag >= 164 && tag <= 169 ? tag - 164 : -1;
    if (combo && named(c, "ComboBox", {31, 33, 34, 35, 36, 37})) {
        // Items below `pins` are codes and the next six are pins: with 14 code items, item 15
        // gives code 0 and input digit 6.
        const int pins = birch ? 16 : 14;
        static const int pinDigit[] = {7, 6, 2, 3, 4, 5};
        int code = 0, input = 0;
        if (ch.item >= 0 && ch.item < pins)
            code = olderCode(ch.item);
        else if (ch.item >= pins && ch.item < pins + 6)
            input = pinDigit[ch.item - pins];
        else
            return none("setpoint source: no code for the item");
        // Unlike the series rule, this one writes no editing rights.
        return writes("setpoint source: code and input digit",
                      {sw(tag, long(code)), sw(tag - 37, digitSet(code3(tag - 37), 2, input))});
    }
    // Any other combo with a Tag of 170-190 is a source list here; an item with no code writes
    // nothing.
    if (combo && tag >= 170 && tag <= 190) {
        const int code = olderCode(ch.item);
        if (code < 0) return none("source list: \"Register: \" writes on exit");
        return writes("source list: the source code", {sw(tag, long(code))});
    }
    if (box && named(c, "CheckBox", 171, 206)) {
        // A pin of the "Setpoint Source" grid: source code 0 with the pin's input digit, or OFF.
        // Six boxes (setpoints 1-6) to a pin: Lock, Hold, Capture, Digital Input 1-3.
        static const int pinDigit[] = {7, 6, 2, 3, 4, 5};
        const int row = (n - 171) / 6;
        const int setpoint = tag;
        // Writes code 0 to 178 + setpoint and the digit into flag register 141 + setpoint:
        // CheckBox177 (row 1) ticked with Tag 1 writes SW179,0* and digit 2 of 142 as 6.
        const int input = ch.checked ? pinDigit[row] : 0;
        return writes(
            "setpoint source from the pin grid: code 0 and the pin's input digit",
            {sw(178 + setpoint, 0L), sw(141 + setpoint, digitSet(code3(141 + setpoint), 2, input))});
    }
    // Bits 4-5 take the item; no PID clearing of other bits or registers.
    if (combo && named(c, "ComboBox", 43, 48))
        return writes("setpoint mode: bits 4-5", {sw(tag, (word(tag) & ~0x30L) | (long(ch.item) << 4))});
    if (combo && (named(c, "ComboBox", {32}) || named(c, "ComboBox", 38, 42)))
        return writes("reset source: bits 0-2 of the reset word", {sw(tag, (word(tag) & ~7L) | ch.item)});
    if (combo && named(c, "ComboBox", 80, 85) && sp >= 0) {
        const int last = c ? dynamic_cast<platform::ComboBox*>(c)->ItemCount() - 1 : 0;
        // The combo's last item writes nothing here.
        if (ch.item < 0 || ch.item == last) return none("reset value: \"Register: \" writes on exit");
        const int t = std::min(ch.item, 3);
        QStringList w;
        if (ch.item >= 3) {
            // Item 4 writes resetCode(1), 254, to register 115 + sp, and type 3 into bits 5-6
            // (value 96).
            const int code = resetCode(ch.item - 3);
            if (code < 0) return none("reset value: no code for the item");
            w << sw(115 + sp, long(code));
        }
        w << sw(tag, (word(tag) & ~0x60L) | (long(t) << 5));
        return writes("reset value: type in bits 5-6, a source's code to the reset constant", w);
    }
    if (box && (named(c, "CheckBox", 26, 43) || named(c, "CheckBox", 50, 55)) && sp >= 0) {
        long w = word(tag);
        if (named(c, "CheckBox", 26, 31)) {
            // Ticking level clears bits 3 and 4 (make and break) and sets no bit of its own, so a
            // word of 0x18 writes 0.
            if (!ch.checked) return leftOpen("unticking 'Level': the encoding is left open");
            w &= ~0x18L;
        } else if (named(c, "CheckBox", 32, 37)) {
            // Make is bit 3, break bit 4, and the log boxes 50-55 bit 7.
            w = (w & ~0x08L) | (ch.checked ? 0x08 : 0);
        } else if (named(c, "CheckBox", 38, 43)) {
            w = (w & ~0x10L) | (ch.checked ? 0x10 : 0);
        } else {
            w = (w & ~0x80L) | (ch.checked ? 0x80 : 0);
        }
        return writes("reset triggers: bits 3, 4 and 7 of the reset word", {sw(tag, w)});
    }
    if (combo && named(c, "ComboBox", 67, 72)) {
        const bool inverted = ticked(QStringLiteral("CheckBox%1").arg(56 + (n - 67)));
        // Item 0 gives 0; any other item, item 1 included, adds 3 when inverted.
        const long v = ch.item == 0 ? 0 : ch.item + (inverted ? 3 : 0);
        return writes("setpoint timer: bits 0-2, inverted adds 3", {sw(tag, (word(tag) & 248) | v)});
    }
    if (box && named(c, "CheckBox", 56, 61)) {
        const int timer = comboItem(QStringLiteral("ComboBox%1").arg(67 + (n - 56)));
        // Timer item 0 gives 0; otherwise 3 is added when ticked.
        const long v = timer != 0 ? (ch.checked ? 3 : 0) + timer : 0;
        return writes("timer inverted: bits 0-2", {sw(tag, (word(tag) & 248) | v)});
    }
    // Digit 1 takes the item number itself.
    if (combo && named(c, "ComboBox", {1}))
        return writes("rejection: digit 1 of 131", {sw(131, digitSet(code3(131), 1, ch.item))});
    if (combo && named(c, "ComboBox", {30})) {
        const int d1 = ch.item == 1 ? 1 : ch.item == 2 ? 2 : 0, d2 = ch.item >= 3 ? ch.item - 2 : 0;
        return writes("result processing: digits 1-2 of 136",
                      {sw(136, digitSet(digitSet(code3(136), 1, d1), 2, d2))});
    }
    // The result's format register (225) holds its three digits as every other format register
    // does, the way the dispatcher reads it back: the series rules below.
    if (box && tag >= 723 && tag <= 726)
        return writes("logged register box: 2 or 0", {sw(tag, ch.checked ? 2L : 0L)});
    if (box && named(c, "CheckBox", {72, 80, 81, 75, 78, 82})) {
        // The trigger grid's "Log" box of a setpoint: bit 7 of its reset word 164-169.
        static const int order[] = {72, 80, 81, 75, 78, 82};
        // k is the box's position in `order`: CheckBox81 is setpoint 3, writing register 166 and
        // mirroring CheckBox52.
        const int k = int(std::find(std::begin(order), std::end(order), n) - std::begin(order));
        const QString mirrored = QStringLiteral("CheckBox%1").arg(50 + k);
        if (ticked(mirrored) == ch.checked) return none("trigger grid: the setpoint's box already shows it");
        return writes("trigger grid: the setpoint's log bit 7",
                      {sw(164 + k, (word(164 + k) & ~0x80L) | (ch.checked ? 0x80 : 0))});
    }
    // Bit 15 is set in every write here, so with no box on the value is 32768.
    if (box && (named(c, "CheckBox", 93, 99) || named(c, "CheckBox", 112, 117) || named(c, "CheckBox", {18})))
        return writes("view mode: the boxes' bits and bit 15",
                      {sw(707, viewMask(c->Name(), ch.checked) | (1L << 15))});
    if (combo && named(c, "ComboBox", {79})) {
        const QString t = before(130);
        // A text long enough goes on to the series rule for ComboBox79.
        if (t.size() < 2) return none("annunciators: an image text too short to edit writes nothing");
    }
    return series(c, ch);
}

inline Expected ExpectedWrites::generic(platform::Control* c, const Choice& ch) const {
    const int n = nameNumber(c);
    const int tag = c->Tag();
    const bool combo = dynamic_cast<platform::ComboBox*>(c) != nullptr;
    const bool box = dynamic_cast<platform::CheckBox*>(c) != nullptr;
    // The Generic family's poll boxes also include CheckBox1 and CheckBox3.
    if (box && (named(c, "CheckBox", 7, 10) || named(c, "CheckBox", {1, 3, 12, 13, 14, 15})))
        return none("a live value's poll box: polling, no write");
    if (combo && named(c, "ComboBox", {2, 9, 10})) {
        // Only items 0-11 are written, item 11 being general code 245.
        if (ch.item < 0 || ch.item > 11) return none("source list: items past \"Tare\" write nothing here");
        return writes("source list: the source code", {sw(tag, long(generalCode(ch.item)))});
    }
    if (combo && named(c, "ComboBox", {79})) {
        const QString t = before(130);
        if (t.isEmpty()) return none("annunciators: an empty image text");
        return writes("annunciators: digit 1 of 130", {sw(130, digitSet(t, 1, ch.item))});
    }
    if (box && named(c, "CheckBox", 112, 117)) {
        static const std::pair<int, int> bits[] = {{112, 0}, {114, 1}, {116, 2},
                                                   {113, 8}, {115, 9}, {117, 10}};
        // The base 30840 shares no bit with these six, so CheckBox112 and CheckBox113 on give
        // 30840 + 1 + 256 = 31097.
        long mask = 30840;
        for (const auto& [b, bit] : bits)
            if (tickedAfter(QStringLiteral("CheckBox%1").arg(b), c, ch.checked)) mask |= 1L << bit;
        return writes("view mode: 30840 + the boxes' bits", {sw(707, mask)});
    }
    if (box && (named(c, "CheckBox", 100, 130))) {
        Expected e = accessMatrix(c, ch.checked);
        // An unknown result falls through to the rules below.
        if (e.known) return e;
    }
    if (auto* e = dynamic_cast<platform::Edit*>(c); e && e->kind() == QLatin1String("Edit")) {
        const long code = ch.text.isEmpty() ? 0 : ch.text.at(0).unicode();
        return writes("trailing character: its character code", {sw(tag, code)});
    }
    // Only the track bar whose name ends in 1 writes the brightness.
    if (auto* bar = dynamic_cast<platform::TrackBar*>(c); bar && n == 1)
        return writes("brightness: the position", {sw(148, long(ch.position))});
    // Any other control gives an unknown result; unlike older(), there is no fallback here.
    return {};
}

}  // namespace plugintest
