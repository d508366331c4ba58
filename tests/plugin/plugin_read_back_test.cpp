// What a control writes, it writes in the meter's encoding and reads back the same, on every
// deliverable: the real program window uploads the deliverable's simulated meter, then a user
// changes every control of the window that carries a handler (every item of each combo, each
// state of each check box, each radio button and each item of each radio group, the
// brightness bar, each trailing-character edit and each in-place editor with a value of its
// kind), page by page; under each choice of a control the other check boxes and radio groups
// of its register are tried too (a timer's "Inverted" box under each timer). The meter stores
// each write and answers each read-back; the test then checks that
//  - the action wrote exactly what the table of encodings (expected_writes.h) gives for that
//    control and choice, worked out from the meter's values before it: the register, the
//    code, the digit or bits changed and no other write;
//  - the control shows what the user chose (an editor's label the value written; for a value
//    shown in octal the digits typed, the value written being the number they spell; the bar's
//    nominal point of series M, which holds a bar number, the value typed as near as a bar
//    gives it);
//  - the other controls of the same register (the same Tag) show what they showed before,
//    unless the change is one the window makes on purpose (listed below with the reason);
//  - the meter holds the value written, and nothing was written after the user's action
//    (the read-backs write nothing);
//  - no box was shown but those listed (a question is confirmed).
// The controls are found by walking the form and taking those with a handler bound, so the
// handler tables and the form descriptions decide what is covered, not a list in this test.
// A control the test cannot drive (not usable on the meter's map, an editor that does not
// open or writes nothing, a control with no rule in the table of encodings) fails the test
// unless it is listed below with the reason; buttons (a command or a dialog, no setting) are
// listed with theirs.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "all_deliverables.h"
#include "end_to_end_fixture.h"
#include "expected_writes.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::AnyDeliverable;
using plugintest::Family;
using plugintest::sourcePath;

// What every setting of the window shows, by control name.
using SettingsShown = std::map<QString, QString>;

// A setting that another control's change moves on purpose. `who` is a deliverable's name, a
// family ("series", "older", "generic") or "all"; `changed` the control the user changed (a
// regular expression on its name), `moves` the control that follows it.
struct Coupling {
    const char* who;
    const char* changed;
    const char* moves;
    const char* reason;
};

const std::vector<Coupling> kCouplings = {
    {"all", "CheckBox(2[6-9]|3[0-9]|4[0-3]|5[0-5])", "CheckBox(2[6-9]|3[0-9]|4[0-3])",
     "a setpoint's 'Make', 'Break' and 'Level' boxes show one trigger: 'Level' is ticked exactly when "
     "neither "
     "edge is"},
    {"all", "CheckBox(1[7-9][0-9]|20[0-6])", "CheckBox(1[7-9][0-9]|20[0-6])",
     "the pin boxes of one setpoint on the 'Digital Inputs' page show one choice, the setpoint's source"},
    {"all", "CheckBox(5|9[0-2]|209|22[2-6])|Label(136|120|25|16|378)", "CheckBox(5|9[0-2]|209|22[2-6])",
     "a capture band's value, 'Enabled' and 'Manual Capture' boxes show one register: 0 is off, 255 manual"},
    {"all", "ComboBox43", "ComboBox67", "setpoint 1 in PID mode runs no timer: its timer shows no item"},
    {"series", "ComboBox(6[7-9]|7[0-2])", "CheckBox(5[6-9]|6[01])",
     "a timer that is 'OFF' or 'Normal' cannot be inverted: its 'Inverted' box is cleared"},
    {"series", "ComboBox(6[7-9]|7[0-2])", "RadioGroup([5-9]|10)",
     "a timer with no resolution ('OFF', 'Normal', 'One Shot') shows its 'Resolution' group on its first "
     "item, disabled; 'Pulse' and 'Repeat' show the resolution the meter holds"},
    {"all", "ComboBox7[3-8]", "CheckBox(19|2[0-5])",
     "'Latch OFF' clears the setpoint's 'Manual Relay Reset' box, which it cannot have"},
    {"series", "Label(209|21[0-2])", "ComboBox(99|10[0-3])",
     "a setpoint's reset constant is shown as a value and, for a reset from a register, as the register"},
    {"Maple|MapleA|MapleB|MapleC", "RadioGroup12", "RadioGroup11",
     "'Bar Shows' and 'Tick Marks' share one digit of the bar's word: the second 'Bar Shows' item "
     "leaves no tick marks"},
};

// Controls that do not read back what they show, with the reason.
struct NotReadBack {
    const char* who;
    const char* control;  // a regular expression on the control's name
    const char* reason;
};

const NotReadBack kNotReadBack[] = {
    {"all", "Button.*", "a button runs a command or opens a dialog: it shows no setting"},
};

// Controls that do not show what the meter holds after their write, by deliverable (as `who`
// above), the write (a regular expression that one of the commands the action sent matches)
// and what the control shows then (a regular expression on a label's caption or on the
// setting shown); each does so on purpose, for the reason given, and only in that case.
struct KnownNotShown {
    const char* who;
    const char* control;
    const char* sent;
    const char* shows;
    const char* reason;
};

const std::vector<KnownNotShown> kKnownNotShown = {
    {"all", "CheckBox(19|2[0-5])", "^SW14[2-7],[0-9][0-9]4\\*$", "clear",
     "with 'Latch OFF' chosen the 'Manual Relay Reset' box cannot be ticked: the handler clears it again"},
    {"all", "CheckBox22[2-6]", "^SW73[4-8],255\\*$", "ticked|clear",
     "'Manual Capture' starts a capture: the meter keeps a band, not the box"},
    {"Maple|MapleA|MapleB|MapleC", "RadioGroup11", "^SW139,[0-9]4[0-9]\\*$", "item [0-9]",
     "while 'Bar Shows' is on its second item (digit 2 of the bar's word is 4) the digit holds no tick "
     "marks: 'Tick Marks' shows what the digit gives"},
    {"all", "Label(136|120|25|16|378)", "^SW73[4-8],[0-9]+\\*$", "OFF",
     "a capture band shows \"OFF\" while its 'Enabled' box is clear, whatever band it holds"},
    {"all", "ComboBox(2|92|60|86|9|10|87|88|6[1-6]|5[5-9]|3[1-7])", "^SW(1[7-9][0-9]|72[3-6]),2\\*$",
     "item 1 \"(Primary Display|Display|Default Source)\"",
     "\"Register: \" left with no number typed writes register 2, the primary display's live value, which "
     "the list shows as \"Primary Display\""},
    {"series", "Label(209|21[0-2])", "^SW(11[7-9]|120),[0-9]+\\*$", "-+",
     "setpoints 3-6 have no PID mode: their span labels always show dashes"},
    {"series", "Label(22[3-6]|23[0-3])", "^SW(7[3-9]|8[0-2]),[0-9]+\\.[0-9]\\*$", "-+",
     "setpoints 3-6 have no PID mode: their integral and derivative labels always show dashes"},
    {"series", "ComboBox93", "^SW149,[0-9]*[13579]\\*$", "item 1 \"600\"",
     "with a macro option fitted the baud list's first item names 600, as the second does: the rate is "
     "written as 600's index and shown on the second item"},
    {"older", "CheckBox9[12]", "^SW72[56],", "clear",
     "the logged-register boxes are a chain: a box stays clear while the box before it is clear"},
};

// Controls the suite cannot drive on a deliverable's map, each with the reason: `what` is
// "not usable" (disabled or hidden when its page is shown), "no editor" (a double click opens
// no in-place editor), "writes nothing" (the editor closes without a write), "not tried" (a
// handler on a kind of control the suite does not drive) or "no encoding" (no rule of the
// table of encodings). Anything else of these kinds fails the suite.
struct OutOfReach {
    const char* who;
    const char* what;
    const char* control;
    const char* reason;
};

const std::vector<OutOfReach> kOutOfReach = {
    {"all", "not usable", "CheckBox129", "the \"Code 10\" box of the access matrix is hidden in the form"},
    {"all", "not usable", "RadioButton(1[1-8]|2[1-8]|3[1-8]|4[1-8])",
     "a channel shows only the range buttons of its input type; the others are hidden"},
    {"all", "not usable",
     "ComboBox(4[2-8]|5[0-4]|6[1-9]|7[0-8]|8[0-5]|9[7-9]|10[0-2])|RadioGroup([5-9]|10)|"
     "CheckBox(19|2[0-9]|3[0-9]|4[0-9]|5[0-9]|6[0-7]|131|141|155|156|159|160)|"
     "Label(16[5-9]|17[0-9]|18[0-8]|19[0-6]|20[0-9]|21[0-9]|22[0-9]|23[0-9]|24[0-3])",
     "the window enables a setpoint's controls by its source and mode: a setpoint without a source, the PID "
     "terms outside PID mode, the delay times in PID mode, the resolution of a timer without one, "
     "'Inverted' for a timer below 'One Shot'; each map holds one such state per setpoint"},
    {"all", "not usable", "CheckBox(72|75|78|8[0-9])|ComboBox(58|59|90)|CheckBox69",
     "the logging page enables its trigger grid and its third and fourth logged registers by the buffer "
     "mode, the time stamp and the setpoints' triggers"},
    {"all", "not usable", "CheckBox(13[2-9]|143|150|153)",
     "the linearization page's boxes for tables a channel cannot use are disabled in the form or by the "
     "option flags"},
    {"all", "not usable", "CheckBox(189|19[0-9]|20[0-6])",
     "the digital inputs are usable only while channel 1 measures \"Voltage / Current\" and channels 2-4 "
     "are \"Disabled\""},
    {"all", "not usable",
     "Label(8|12|14|16|19|23|25|28|44|45|47|88|120|123|125|136|138|254|255|256|264|324|326|327|363|378)",
     "a prescaler, module, capture-band or totaliser value is shown only for the input type, capture or "
     "source that uses it"},
    {"series", "not usable", "ComboBox(60|92|96)",
     "a display source or totaliser control the model does not have is disabled"},
    {"Cedar|Hazel|Larch|Alder|Birch", "no editor", "Label(40|45)",
     "a totaliser's K factor label opens the K factor dialog, not an in-place editor"},
    {"Cedar|Hazel|Larch|Alder|Birch", "no encoding", "Label(40|45)",
     "a totaliser's K factor label opens the K factor dialog, not an in-place editor"},
    {"Alder|Birch", "no editor", "Label20[0-5]",
     "the older family's reset constant labels open no in-place editor"},
    {"Alder|Birch", "no encoding", "Label20[0-5]",
     "the older family's reset constant labels open no in-place editor"},
    {"Hazel|HazelA", "not usable", "CheckBox(5|92|209)",
     "the auto zero 'Enabled' boxes of the result and channels 3 and 4 are disabled on these maps"},
    {"Maple|MapleA|MapleB|MapleC", "not tried", "Panel1[3-9]",
     "a bar colour panel cycles its band's colour on a click; the bargraph tests check its writes"},
    {"MapleB|MapleC", "not usable", "ComboBox103",
     "the 'Reset Constant' combo of setpoint 6 (ComboBox98-103 on these forms) follows the setpoint's state"},
};

bool concerns(const char* who, const AnyDeliverable& d) {
    const QString w = QLatin1String(who);
    if (w == "all") return true;
    if (w == "series") return d.family == Family::Series;
    if (w == "older") return d.family == Family::OlderFamily;
    if (w == "generic") return d.family == Family::Generic;
    return w.split(QLatin1Char('|')).contains(QLatin1String(d.name));
}

bool matches(const char* pattern, const QString& name) {
    return QRegularExpression(QStringLiteral("^(%1)$").arg(QLatin1String(pattern))).match(name).hasMatch();
}

// The page a control sits on (its tab sheet), or null for a control outside the pages.
platform::TabSheet* pageOf(const platform::Control* c) {
    for (platform::Container* p = c->Parent(); p; p = p->Parent())
        if (auto* sheet = dynamic_cast<platform::TabSheet*>(p)) return sheet;
    return nullptr;
}

// What a setting shows, as a text; empty for a component that shows no setting.
QString settingOf(const platform::Component* c) {
    if (auto* cb = dynamic_cast<const platform::ComboBox*>(c))
        return QStringLiteral("item %1 \"%2\"").arg(cb->ItemIndex()).arg(cb->Text());
    if (auto* b = dynamic_cast<const platform::CheckBox*>(c)) return b->Checked() ? "ticked" : "clear";
    if (auto* r = dynamic_cast<const platform::RadioButton*>(c))
        return r->Checked() ? "chosen" : "not chosen";
    if (auto* g = dynamic_cast<const platform::RadioGroup*>(c))
        return QStringLiteral("item %1").arg(g->ItemIndex());
    if (auto* t = dynamic_cast<const platform::TrackBar*>(c))
        return QStringLiteral("at %1").arg(t->Position());
    if (auto* e = dynamic_cast<const platform::Edit*>(c)) {
        if (e->kind() == QLatin1String("Edit") && e->Visible())
            return QStringLiteral("\"%1\"").arg(e->Text());
    }
    return {};
}

// Boxes a user's change shows on purpose: by deliverable (as `who` above) and the box's text
// (its start), with the reason. A question is answered Yes (or OK), as the user who made the
// change would.
struct ExpectedBox {
    const char* who;
    const char* text;
    const char* reason;
};

const ExpectedBox kExpectedBoxes[] = {
    {"all", "Setpoint source is currently",
     "choosing a pin as a setpoint's source asks before it replaces the source the setpoint has"},
    {"series", "Changing will cause program to terminate",
     "a new serial mode warns that the link to the meter will be lost"},
    {"all", "Digital Inputs from Input modules will",
     "an input type other than the first takes the digital inputs away from the setpoint sources"},
};

// A new text for an editor: its last digit one lower (0 becomes 1), or a short text where it
// holds no digit.
QString changedText(const QString& text) {
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (!text[i].isDigit()) continue;
        QString out = text;
        const int d = text[i].digitValue();
        out[i] = QChar('0' + (d == 0 ? 1 : d - 1));
        return out;
    }
    return QStringLiteral("1");
}

// Whether a label shows the value written: the same text (a print string's line breaks and
// a text's padding as the label shows them), or the same number with the same trailing
// character (leading zeros and the decimals the label shows aside).
bool showsValue(QString shown, QString written) {
    shown.remove(QLatin1Char('\r'));
    written.remove(QLatin1Char('\r'));
    if (shown.trimmed() == written.trimmed()) return true;
    static const QRegularExpression number(QStringLiteral("^(-?[0-9]+(?:\\.[0-9]+)?)([^0-9.]?)$"));
    const auto a = number.match(shown.trimmed()), b = number.match(written.trimmed());
    if (!a.hasMatch() || !b.hasMatch()) return false;
    return a.captured(1).toDouble() == b.captured(1).toDouble() && a.captured(2) == b.captured(2);
}

// Whether a label shows a value in octal as the user typed it: the label and the text typed
// are octal digits (the label's with its leading "0") that spell the same number, and that
// number is the value written.
bool showsOctalAsTyped(const QString& shown, const QString& typed, const QString& written) {
    static const QRegularExpression octal(QStringLiteral("^0[0-7]+$"));
    static const QRegularExpression octalDigits(QStringLiteral("^[0-7]+$"));
    if (!octal.match(shown.trimmed()).hasMatch() || !octalDigits.match(typed.trimmed()).hasMatch())
        return false;
    bool ok = false;
    const qlonglong value = written.toLongLong(&ok);
    return ok && shown.trimmed().toLongLong(nullptr, 8) == value &&
           typed.trimmed().toLongLong(nullptr, 8) == value;
}

// The value of the last write of a register among the commands, if any.
std::optional<QString> writtenTo(const QStringList& commands, const QString& reg) {
    std::optional<QString> out;
    for (const QString& q : commands)
        if (q.startsWith(QStringLiteral("SW%1,").arg(reg))) out = q.mid(reg.size() + 3).chopped(1);
    return out;
}

class PluginReadBack : public plugintest::EndToEndTest, public ::testing::WithParamInterface<AnyDeliverable> {
  protected:
    PluginReadBack() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }

    void SetUp() override {
        plugintest::EndToEndTest::SetUp();
        dialogs->onMessage =
            [this](const platform::ScriptedDialogs::Shown& shown) -> std::optional<platform::Answer> {
            bool expected = false;
            for (const ExpectedBox& b : kExpectedBoxes)
                if (concerns(b.who, GetParam()) && shown.text.startsWith(QLatin1String(b.text)))
                    expected = true;
            if (!expected) unexpectedBoxes << shown.text;
            if (shown.buttons == platform::Buttons::YesNo || shown.buttons == platform::Buttons::YesNoRetry)
                return platform::Answer::Yes;
            if (shown.buttons == platform::Buttons::OKCancel) return platform::Answer::OK;
            return std::nullopt;
        };
    }

    platform::Form* form() const { return childForm(); }

    // Connects, uploads and waits until the window has read everything and gone quiet.
    void upload() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NE(form(), nullptr);
        ASSERT_TRUE(settle(120000)) << "the upload never ended";
    }

    // Waits until the host's queue has stayed empty for a moment (the handlers' reads and the
    // dispatcher's reads after them are answered).
    bool settle(int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (!waitFor([&] { return frame->SendQueueCount() == 0; }, timeoutMs)) return false;
            metersim::MeterSim::pump(1);
            if (frame->SendQueueCount() == 0) return true;
        }
        return false;
    }

    // What the controls of a register (those with its Tag) show.
    SettingsShown settingsShown(int tag) {
        if (byTag.empty())
            for (const auto& c : form()->Components())
                if (c->Tag() != 0) byTag[c->Tag()].push_back(c.get());
        SettingsShown out;
        for (const platform::Component* c : byTag[tag]) {
            const QString s = settingOf(c);
            if (!s.isEmpty()) out[c->Name()] = s;
        }
        return out;
    }
    std::map<int, std::vector<const platform::Component*>> byTag;

    bool coupled(const QString& changed, const QString& moved) const {
        for (const Coupling& c : kCouplings)
            if (concerns(c.who, GetParam()) && matches(c.changed, changed) && matches(c.moves, moved))
                return true;
        return false;
    }

    QString notReadBack(const QString& name) const {
        for (const NotReadBack& n : kNotReadBack)
            if (concerns(n.who, GetParam()) && matches(n.control, name)) return QLatin1String(n.reason);
        return {};
    }

    bool knownNotShown(const platform::Control* c, const QStringList& sent) const {
        const auto* label = dynamic_cast<const platform::Label*>(c);
        const QString shown = label ? label->Caption() : settingOf(c);
        for (const KnownNotShown& k : kKnownNotShown) {
            if (!concerns(k.who, GetParam()) || !matches(k.control, c->Name()) ||
                !matches(k.shows, shown.trimmed()))
                continue;
            const QRegularExpression write(QLatin1String(k.sent));
            for (const QString& command : sent)
                if (write.match(command).hasMatch()) return true;
        }
        return false;
    }

    // The writes a choice on a control must make, by the table of encodings.
    plugintest::Expected expect(platform::Control* c, const plugintest::Choice& choice) {
        return plugintest::ExpectedWrites(GetParam(), form(), sim).of(c, choice);
    }

    // The reason a control is out of the suite's reach in the way named, or empty.
    QString outOfReach(const char* what, const QString& name) const {
        for (const OutOfReach& o : kOutOfReach)
            if (concerns(o.who, GetParam()) && QLatin1String(o.what) == QLatin1String(what) &&
                matches(o.control, name))
                return QLatin1String(o.reason);
        return {};
    }

    // Whether a user can change the control now.
    static bool usable(const platform::Control* c) { return c->Showing() && c->EnabledToForm(); }

    // The settings that differ between two views, but for the control changed and the
    // couplings listed.
    QStringList differences(const SettingsShown& before, const SettingsShown& after,
                            const QString& changed) const {
        QStringList out;
        for (const auto& [name, shown] : before) {
            if (name == changed) continue;
            const auto it = after.find(name);
            const QString now = it == after.end() ? QStringLiteral("<gone>") : it->second;
            if (now != shown && !coupled(changed, name))
                out << QStringLiteral("%1 showed %2, now %3").arg(name, shown, now);
        }
        return out;
    }

    // Runs a user's action on a control, waits until the meter has answered everything, and
    // checks what holds for every action: nothing written after what the action queued, the
    // meter holds the values written, no box shown but those listed, and every other control
    // of the same register (the same Tag) shows what it showed before. The caller checks what
    // the control itself shows.
    //
    // `expected` holds the writes the action must make, worked out before it from the meter's
    // values and the window's state (an editor's action fills it in once the text is typed);
    // the writes queued must be exactly those, in that order: a wrong code, a wrong digit or
    // a write to another register differs.
    void perform(platform::Control* c, const QString& does, const std::function<void()>& act,
                 plugintest::Expected* expected) {
        const QString what = c->Name() + ": " + does;
        ++actions;
        // The focus leaves what the action before put it on (a trailing-character edit steps on
        // to the next control), which writes nothing: the user changed nothing there.
        form()->setActiveControl(nullptr);
        for (const QString& q : frame->SendQueue->list())
            EXPECT_FALSE(q.startsWith(QLatin1String("SW")))
                << what.toStdString() << ": leaving the focus wrote " << q.toStdString();
        ASSERT_TRUE(settle(30000));
        const SettingsShown before = c->Tag() != 0 ? settingsShown(c->Tag()) : SettingsShown();
        sim.clearTraffic();
        unexpectedBoxes.clear();
        act();
        const QStringList queued = frame->SendQueue->list();
        QStringList sentWrites;
        for (const QString& q : queued)
            if (q.startsWith(QLatin1String("SW"))) sentWrites << q;
        if (expected && expected->known) {
            ++checkedActions;
            EXPECT_TRUE(sentWrites == expected->writes)
                << what.toStdString() << " (" << expected->rule.toStdString() << "): sent "
                << sentWrites.join(' ').toStdString() << ", expected "
                << expected->writes.join(' ').toStdString();
        } else if (expected && expected->open) {
            ++openActions;
        } else if (!notEncoded.contains(c->Name())) {
            notEncoded << c->Name();
        }
        ASSERT_TRUE(settle(30000)) << what.toStdString() << ": the meter never answered everything";
        // The meter received what the action queued and no more: a read-back writes nothing.
        QStringList writesAfter;
        for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
            if (command.startsWith("SW") && !queued.contains(QString::fromLatin1(command)))
                writesAfter << QString::fromLatin1(command);
        EXPECT_TRUE(writesAfter.isEmpty())
            << what.toStdString() << " (sent " << queued.join(' ').toStdString()
            << ") wrote after the read-back: " << writesAfter.join(' ').toStdString();
        // The meter holds the last value written to each register.
        std::map<QString, QString> written;
        for (const QString& q : queued) {
            if (!q.startsWith(QLatin1String("SW"))) continue;
            const qsizetype comma = q.indexOf(QLatin1Char(','));
            written[q.mid(2, comma - 2)] = q.mid(comma + 1).chopped(1);
            ++writes;
        }
        for (const auto& [reg, value] : written)
            EXPECT_EQ(sim.registerValue(reg), value)
                << what.toStdString() << ": register " << reg.toStdString();
        EXPECT_TRUE(unexpectedBoxes.isEmpty())
            << what.toStdString() << " showed: " << unexpectedBoxes.join('|').toStdString();
        // The other controls of the register keep what they showed.
        if (c->Tag() != 0) {
            const QStringList moved = differences(before, settingsShown(c->Tag()), c->Name());
            EXPECT_TRUE(moved.isEmpty()) << what.toStdString() << " (sent " << queued.join(' ').toStdString()
                                         << "): " << moved.join("; ").toStdString();
        }
        lastQueued = queued;
    }

    // Each choice a user has on the control, made in turn and checked; the control's own
    // setting is chosen again last. After each choice, `then` runs (the other controls of the
    // register are tried under it).
    void tryChoices(platform::Control* c, const std::function<void()>& then) {
        const std::string name = c->Name().toStdString();
        if (auto* combo = dynamic_cast<platform::ComboBox*>(c)) {
            const int original = combo->ItemIndex();
            QList<int> items;
            for (int i = 0; i < combo->ItemCount(); ++i)
                if (i != original) items << i;
            if (original >= 0) items << original;
            for (int i : items) {
                if (!usable(combo) || i >= combo->ItemCount()) break;
                const QString item = combo->Items().value(i);
                // The user clicks into the combo, chooses the item and clicks elsewhere: the
                // change's writes, then those of leaving the combo.
                plugintest::Expected e = expect(c, {.item = i});
                e.writes << plugintest::ExpectedWrites(GetParam(), form(), sim).onExit(combo, i);
                ASSERT_NO_FATAL_FAILURE(perform(
                    c, QStringLiteral("item %1 \"%2\"").arg(i).arg(item),
                    [&] {
                        form()->setActiveControl(combo);
                        combo->userSelect(i);
                        form()->setActiveControl(nullptr);
                    },
                    &e));
                if (!knownNotShown(c, lastQueued)) {
                    EXPECT_EQ(combo->ItemIndex(), i)
                        << name << " chose item " << i << " \"" << item.toStdString() << "\" (sent "
                        << lastQueued.join(' ').toStdString() << "), shows \"" << combo->Text().toStdString()
                        << "\"";
                }
                if (i != original && then) then();
            }
        } else if (auto* box = dynamic_cast<platform::CheckBox*>(c)) {
            for (int round = 0; round < 2; ++round) {
                if (!usable(box)) break;
                const bool want = !box->Checked();
                plugintest::Expected e = expect(c, {.checked = want});
                ASSERT_NO_FATAL_FAILURE(perform(
                    c, want ? "ticked" : "cleared", [&] { box->Click(); }, &e));
                if (!knownNotShown(c, lastQueued)) {
                    EXPECT_EQ(box->Checked(), want) << name << (want ? " ticked" : " cleared") << " (sent "
                                                    << lastQueued.join(' ').toStdString() << ")";
                }
                if (round == 0 && then) then();
            }
        } else if (auto* radio = dynamic_cast<platform::RadioButton*>(c)) {
            if (radio->Checked()) return;
            // The button chosen before is tried in its turn; the last of the group stays chosen.
            plugintest::Expected e = expect(c, {.checked = true});
            ASSERT_NO_FATAL_FAILURE(perform(
                c, "chosen", [&] { radio->Click(); }, &e));
            EXPECT_TRUE(radio->Checked())
                << name << " chosen (sent " << lastQueued.join(' ').toStdString() << ")";
        } else if (auto* group = dynamic_cast<platform::RadioGroup*>(c)) {
            const int original = group->ItemIndex();
            QList<int> items;
            for (int i = 0; i < group->Items().size(); ++i)
                if (i != original) items << i;
            if (original >= 0) items << original;
            for (int i : items) {
                if (!usable(group)) break;
                // Choosing the item a group already shows raises nothing.
                plugintest::Expected e = group->ItemIndex() == i
                                             ? plugintest::Expected{true, {}, "the item shown already"}
                                             : expect(c, {.item = i});
                ASSERT_NO_FATAL_FAILURE(perform(
                    c, QStringLiteral("item %1").arg(i), [&] { group->userSelect(i); }, &e));
                if (!knownNotShown(c, lastQueued)) {
                    EXPECT_EQ(group->ItemIndex(), i) << name << " chose item " << i << " (sent "
                                                     << lastQueued.join(' ').toStdString() << ")";
                }
                if (i != original && then) then();
            }
        } else if (auto* bar = dynamic_cast<platform::TrackBar*>(c)) {
            const int original = bar->Position();
            for (int p : {original == bar->Min() ? bar->Max() : bar->Min(), original}) {
                plugintest::Expected e = expect(c, {.position = p});
                ASSERT_NO_FATAL_FAILURE(perform(
                    c, QStringLiteral("moved to %1").arg(p), [&] { bar->setPosition(p); }, &e));
                EXPECT_EQ(bar->Position(), p) << name;
            }
        } else if (auto* edit = dynamic_cast<platform::Edit*>(c)) {
            // A trailing-character edit: the user types a character and leaves the edit.
            const QString original = edit->Text();
            for (const QString& text :
                 {original == QLatin1String("C") ? QStringLiteral("F") : QStringLiteral("C"), original}) {
                plugintest::Expected e = expect(c, {.text = text});
                ASSERT_NO_FATAL_FAILURE(perform(
                    c, "typed \"" + text + "\"",
                    [&] {
                        // The user selects what the edit holds and types over it (or deletes it).
                        form()->setActiveControl(edit);
                        edit->SelectAll();
                        if (text.isEmpty())
                            edit->typeKey(platform::Key::Delete, 0);
                        else
                            edit->typeKey(text.at(0).unicode(), text.at(0).toLatin1());
                        form()->SelectNext();
                    },
                    &e));
                EXPECT_EQ(edit->Text(), text)
                    << name << " (sent " << lastQueued.join(' ').toStdString() << ")";
            }
        } else if (auto* label = dynamic_cast<platform::Label*>(c)) {
            // An in-place editor: opened by a double click, given a new value, confirmed with
            // Enter; then the same again with the value it showed. The label then shows the
            // value written (a print string's line breaks as the label shows them).
            QString original;
            for (int round = 0; round < 2; ++round) {
                bool opened = false;
                QString typed;
                plugintest::Expected e;
                ASSERT_NO_FATAL_FAILURE(perform(
                    c, round == 0 ? "edited" : "edited back",
                    [&] {
                        label->DblClick();
                        auto* editor = form()->ActiveControl();
                        auto* edit = dynamic_cast<platform::Edit*>(editor);
                        auto* memo = dynamic_cast<platform::Memo*>(editor);
                        if (!editor || (!edit && !memo) || !editor->Visible()) return;
                        opened = true;
                        const QString text = edit ? edit->Text() : memo->Text();
                        if (round == 0) original = text;
                        typed = round == 0 ? changedText(text) : original;
                        if (edit)
                            edit->setText(typed);
                        else
                            memo->setText(typed);
                        e = plugintest::ExpectedWrites(GetParam(), form(), sim)
                                .ofEditor(label, editor, typed);
                        editor->typeKey(platform::Key::Return, '\r');
                    },
                    &e));
                if (!opened) {
                    editorsNotOpened << c->Name();
                    return;
                }
                ++edits;
                // The value of the editor's write (the register as the editor's rule gives it).
                std::optional<QString> written;
                if (!e.writes.isEmpty()) {
                    const QString w = e.writes.first();
                    written = writtenTo(lastQueued, w.mid(2, w.indexOf(QLatin1Char(',')) - 2));
                }
                if (!written) {
                    // A text that is no number (dashes, "OFF") typed back writes nothing, as the
                    // table says; an editor the table expects a write of is a failure.
                    if (!e.writes.isEmpty() || !e.known) editorsWritingNothing << c->Name();
                    continue;
                }
                if (label->Tag() == 220 && GetParam().family == Family::Series) {
                    EXPECT_TRUE(showsNominal(label->Caption(), typed, *written))
                        << name << (round == 0 ? " edited" : " edited back") << " to \""
                        << typed.toStdString() << "\" (sent " << lastQueued.join(' ').toStdString()
                        << "), shows \"" << label->Caption().toStdString() << "\"";
                } else if (!knownNotShown(c, lastQueued)) {
                    // The delay times of series C, H, L and M are written in tenths of a
                    // second and shown in seconds (the PID terms in the same registers are
                    // written with their point).
                    const int tag = label->Tag();
                    const bool tenths = GetParam().family == Family::Series && tag >= 71 && tag <= 82 &&
                                        !written->contains(QLatin1Char('.'));
                    const QString shown =
                        tenths ? QString::number(qRound(label->Caption().toDouble() * 10)) : label->Caption();
                    EXPECT_TRUE(showsValue(shown, *written) || showsOctalAsTyped(shown, typed, *written))
                        << name << (round == 0 ? " edited" : " edited back") << " (sent "
                        << lastQueued.join(' ').toStdString() << "), shows \""
                        << label->Caption().toStdString() << "\"";
                }
            }
        }
    }

    // The bar's nominal point (register 220 of series M) holds a bar number, 0 up to the
    // meter's bar count (50 for a model with "51" in its name, else 100), and its label shows
    // the value that bar stands for on the bar's range (registers 99 and 100). After an edit
    // the label shows the bar written, and that is the value typed, or the nearest to it
    // that a bar gives (within half a bar of the value typed, held to the range).
    bool showsNominal(const QString& shown, const QString& typed, const QString& written) const {
        const double low = sim.registerValue(99).toDouble(), high = sim.registerValue(100).toDouble();
        const int bars = sim.registerValue(153).contains(QLatin1String("51")) ? 50 : 100;
        bool ok = false;
        const int bar = written.toInt(&ok);
        if (!ok || bar < 0 || bar > bars || low == high) return false;
        const double label = shown.toDouble(&ok);
        if (!ok) return false;
        const double step = (high - low) / bars, tolerance = std::abs(step) * 1e-6;
        const double value = std::clamp(typed.toDouble(), std::min(low, high), std::max(low, high));
        return std::abs(label - (low + step * bar)) <= tolerance &&
               std::abs(label - value) <= std::abs(step) / 2 + tolerance;
    }

    int actions = 0;
    int writes = 0;
    int edits = 0;
    QStringList lastQueued;
    QStringList unexpectedBoxes;
    QStringList editorsNotOpened;
    QStringList notEncoded;
    int checkedActions = 0;
    int openActions = 0;  // choices whose encoding is left open
    QStringList editorsWritingNothing;
};

// Whether the test tries the control: a control a user can change that carries a handler.
bool changeable(const platform::Control* c) {
    if (auto* w = dynamic_cast<const platform::ComboBox*>(c)) return bool(w->OnChange);
    if (dynamic_cast<const platform::CheckBox*>(c) || dynamic_cast<const platform::RadioButton*>(c) ||
        dynamic_cast<const platform::RadioGroup*>(c))
        return bool(c->OnClick);
    if (auto* t = dynamic_cast<const platform::TrackBar*>(c)) return bool(t->OnChange);
    if (auto* e = dynamic_cast<const platform::Edit*>(c))
        return e->kind() == QLatin1String("Edit") && bool(e->OnExit);
    if (dynamic_cast<const platform::Label*>(c)) return bool(c->OnDblClick);
    return false;
}

TEST_P(PluginReadBack, WhatEachControlWritesItReadsBackTheSame) {
    ASSERT_NO_FATAL_FAILURE(upload());
    platform::Form* f = form();
    auto* pages = dynamic_cast<platform::PageControl*>(f->FindComponent(QStringLiteral("PageControl1")));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));

    // The controls of each page, in the form's order.
    std::map<int, std::vector<platform::Control*>> byPage;
    QStringList notTried;
    for (const auto& comp : f->Components()) {
        auto* c = dynamic_cast<platform::Control*>(comp.get());
        if (!c) continue;
        if (!changeable(c)) {
            if ((c->OnClick || c->OnDblClick) && !dynamic_cast<const platform::TabSheet*>(c) &&
                notReadBack(c->Name()).isEmpty())
                notTried << c->Name();
            continue;
        }
        if (!notReadBack(c->Name()).isEmpty()) continue;
        platform::TabSheet* sheet = pageOf(c);
        byPage[sheet ? sheet->PageIndex() : -1].push_back(c);
    }
    QStringList unusable;
    for (auto& [page, pageControls] : byPage) {
        // A name of its own for the page's controls: the lambda below cannot capture a
        // structured binding under every compiler.
        const std::vector<platform::Control*>& controls = pageControls;
        if (page >= 0) {
            pages->userSelect(page);
            ASSERT_TRUE(settle(30000));
        }
        for (platform::Control* c : controls) {
            if (!usable(c)) {
                unusable << c->Name();
                continue;
            }
            // Under each choice of the control, the other check boxes and radio groups of its
            // register are tried too (a timer's "Inverted" box under each timer).
            const auto others = [&] {
                if (c->Tag() == 0 || dynamic_cast<platform::Label*>(c)) return;
                for (platform::Control* o : controls) {
                    if (o != c && o->Tag() == c->Tag() && usable(o) &&
                        (dynamic_cast<platform::CheckBox*>(o) || dynamic_cast<platform::RadioGroup*>(o))) {
                        ASSERT_NO_FATAL_FAILURE(tryChoices(o, nullptr));
                    }
                }
            };
            ASSERT_NO_FATAL_FAILURE(tryChoices(c, others));
        }
    }
    RecordProperty("actions", actions);
    RecordProperty("writes", writes);
    std::cout << GetParam().name << ": " << actions << " actions (" << checkedActions
              << " checked against their encoding, " << openActions << " with an encoding left open), "
              << writes << " writes, " << edits << " edits" << std::endl;
    // Every control with a handler is driven, opens its editor, writes, and has its encoding
    // in the table, but those listed with their reason.
    const std::pair<const char*, const QStringList*> left[] = {
        {"not usable", &unusable},
        {"no editor", &editorsNotOpened},
        {"writes nothing", &editorsWritingNothing},
        {"not tried", &notTried},
        {"no encoding", &notEncoded},
    };
    for (const auto& [what, names] : left) {
        QStringList unexplained;
        for (const QString& name : *names)
            if (outOfReach(what, name).isEmpty()) unexplained << name;
        EXPECT_TRUE(unexplained.isEmpty()) << what << ": " << unexplained.join(' ').toStdString();
    }
    EXPECT_GT(writes, 0);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginReadBack, ::testing::ValuesIn(plugintest::kAllDeliverables),
                         [](const ::testing::TestParamInfo<AnyDeliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
