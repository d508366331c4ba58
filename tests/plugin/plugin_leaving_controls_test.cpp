// Checks that hold for every deliverable, whatever its code family, end to end against its
// simulated meter: what leaving a control writes depends only on that control and on what the
// user did to it. The numeric editor writes by the limits of the register under it, never by
// those of the editor opened before it; a source or reset combo the focus merely passes
// through writes nothing. The controls are taken from each deliverable's own form
// description: every label whose double click opens the numeric editor, every combo whose
// exit handler writes a typed register.
#include <gtest/gtest.h>

#include <QSet>
#include <functional>
#include <map>
#include <vector>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/formdesc.h"
#include "tests/plugin/all_deliverables.h"
#include "tests/plugin/deliverable_fixture.h"

namespace {

using plugintest::AnyDeliverable;
using plugintest::kAllDeliverables;
using plugintest::sourcePath;

// The named controls of a form description whose property `event` names one of `handlers`.
QStringList controlsWithHandler(const platform::ControlDesc& desc, const QString& event,
                                const QSet<QString>& handlers) {
    QStringList out;
    if (const platform::DescValue* v = desc.prop(event);
        v && v->isScalar() && handlers.contains(v->scalar) && !desc.name.isEmpty())
        out << desc.name;
    for (const platform::ControlDesc& child : desc.children)
        out += controlsWithHandler(child, event, handlers);
    return out;
}

class PluginLeavingControls : public plugintest::DeliverableEndToEndTest {
  protected:
    // The deliverable's form description, as its module embeds it.
    platform::FormDescription description() const {
        return platform::loadFormDescription(
            sourcePath(QStringLiteral("plugins/%1/TChild.yaml").arg(QLatin1String(GetParam().name))));
    }

    // Connect and Upload; every command of the window's start-up read answered.
    void upload() {
        ASSERT_NO_FATAL_FAILURE(connect());
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_NO_FATAL_FAILURE(expectWindowOpened());
        ASSERT_TRUE(
            waitFor([&] { return sim.commandCount() >= 800 && frame->SendQueueCount() == 0; }, 120000));
        ASSERT_NO_FATAL_FAILURE(settle(300));
        ASSERT_NE(childForm(), nullptr);
        sim.clearTraffic();
    }

    // Shows the pages a control lies on (no page change event: nothing is read or written).
    static void showPageOf(platform::Control* c) {
        for (platform::Container* p = c->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p))
                sheet->pageControl()->setActivePage(sheet);
    }

    // Nothing has the focus afterwards, and nothing was raised for taking it away.
    void forgetFocus() {
        if (platform::WinControl* active = childForm()->ActiveControl()) childForm()->dropFocus(active);
    }

    // The commands the host queued for the meter while `act` ran: what goes onto the wire, in
    // order. The replies are not taken meanwhile (no events are handled), so nothing the
    // window shows changes between two actions.
    QStringList queuedBy(const std::function<void()>& act) {
        platform::StringList& queue = *frame->SendQueue;
        const int before = queue.Count();
        const QString head = before > 0 ? queue[0] : QString();
        act();
        EXPECT_TRUE(before == 0 || queue[0] == head) << "a reply was taken during the action";
        QStringList out;
        for (int i = before; i < queue.Count(); ++i) out << queue[i];
        return out;
    }

    // The meter's register `reg` now holds `value`, and its reply reaches the window while the
    // focus stays where it is, as a read-back of another write or a poll would.
    void replyArrives(int reg, const QString& value) {
        // The writes still queued reach the meter first: the register then keeps `value`.
        ASSERT_TRUE(waitFor([&] { return frame->SendQueueCount() == 0; }, 20000));
        sim.setRegister(reg, value);
        const int replies = sim.replyCount();
        frame->SendQueueAdd(QStringLiteral("SR%1*").arg(reg).toLatin1().constData());
        ASSERT_TRUE(
            waitFor([&] { return sim.replyCount() > replies && frame->SendQueueCount() == 0; }, 20000));
        metersim::MeterSim::pump(20);
    }

    // The user's edit of a value label: a double click, the number typed over the value
    // shown (its trailing character kept), and the focus moved on. No editor, no typing.
    void editValue(platform::Label* label) {
        auto* editor = control<platform::Edit>(QStringLiteral("Edit7"));
        label->DblClick();
        if (!editor->Visible() || childForm()->ActiveControl() != editor) return;
        const int number = int(editor->Text().size()) - (editor->Tag() != 0 ? 1 : 0);
        editor->setSelStart(0);
        editor->setSelLength(std::max(0, number));
        editor->typeText(QStringLiteral("123456789"));
        childForm()->SelectNext();
    }
};

// Opening editor B after editor A (A abandoned by the double click on B, as a user would)
// writes exactly what B writes after any other editor, and what it writes opened first of all
// right after Upload. Editors B: every label that opens the numeric editor. Editors A: one
// such label for each set-up the editor shows when opened over it (its length, its trailing
// character, the keys its filter takes), so that every kind of editor is opened before every
// label.
TEST_P(PluginLeavingControls, AnEditorWritesByItsOwnRegistersLimitsWhicheverEditorWasOpenedBefore) {
    ASSERT_NO_FATAL_FAILURE(upload());
    const QStringList names = controlsWithHandler(description().root, QStringLiteral("OnDblClick"),
                                                  {QStringLiteral("OnDblClickNumericEdit")});
    std::vector<platform::Label*> labels;
    for (const QString& name : names) {
        auto* label = control<platform::Label>(name);
        ASSERT_NE(label, nullptr) << qPrintable(name);
        labels.push_back(label);
    }
    ASSERT_GE(labels.size(), size_t(30)) << "the form's value labels";

    // The first editor after Upload: nothing was opened before it.
    platform::Label* first = labels.front();
    showPageOf(first);
    const QStringList alone = queuedBy([&] { editValue(first); });
    forgetFocus();

    // The editors A: the editor opened over each label, its set-up read and its key filter
    // tried on a probe text, then abandoned by the next double click (nothing is written).
    auto* editor = control<platform::Edit>(QStringLiteral("Edit7"));
    std::vector<platform::Label*> before;
    QSet<QString> setUps;
    for (platform::Label* a : labels) {
        const QStringList none = queuedBy([&] {
            a->DblClick();
            if (!editor->Visible()) return;
            editor->SelectAll();
            editor->typeText(QStringLiteral("-9.5e"));
        });
        EXPECT_EQ(none, QStringList()) << qPrintable(a->Name());
        if (!editor->Visible()) continue;
        const QString setUp =
            QStringLiteral("%1 %2 %3").arg(editor->MaxLength()).arg(editor->Tag()).arg(editor->Text());
        if (!setUps.contains(setUp)) {
            setUps.insert(setUp);
            before.push_back(a);
        }
    }
    forgetFocus();
    ASSERT_GE(before.size(), size_t(2)) << "kinds of editor";

    int mismatches = 0;
    int writing = 0;
    for (platform::Label* b : labels) {
        showPageOf(b);
        std::optional<QStringList> reference;
        platform::Label* referenceAfter = nullptr;
        for (platform::Label* a : before) {
            a->DblClick();
            const QStringList written = queuedBy([&] { editValue(b); });
            forgetFocus();
            if (!reference) {
                reference = written;
                referenceAfter = a;
                continue;
            }
            if (written != *reference && ++mismatches <= 20)
                ADD_FAILURE() << qPrintable(b->Name()) << " (register " << b->Tag() << ") after "
                              << qPrintable(a->Name()) << " (register " << a->Tag() << ") writes \""
                              << qPrintable(written.join(' ')) << "\", after "
                              << qPrintable(referenceAfter->Name()) << " (register " << referenceAfter->Tag()
                              << ") \"" << qPrintable(reference->join(' ')) << "\"";
        }
        if (reference && !reference->isEmpty()) ++writing;
        if (b == first) {
            EXPECT_EQ(*reference, alone)
                << qPrintable(b->Name()) << " opened first writes other than after an editor";
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(writing, 20) << "value labels whose edit writes";
}

// Giving a source or reset combo the focus and moving on, as Tab or Enter in the control
// before it does, writes nothing while the user changed neither its text nor its item, or
// changed it and put it back; the combo shows a typed register as the reply dispatcher shows
// one. Typing a register number after "Register: " and leaving still writes it, also when a
// reply for the combo's register arrives meanwhile: the combo keeps what the user typed.
TEST_P(PluginLeavingControls, PassingThroughACombotheUserDidNotChangeWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(upload());
    const QStringList names = controlsWithHandler(
        description().root, QStringLiteral("OnExit"),
        {QStringLiteral("SourceExit"), QStringLiteral("SPSourceExit"), QStringLiteral("ResetValueExit"),
         QStringLiteral("ResetConstChange"), QStringLiteral("ResetConstantChange")});
    ASSERT_FALSE(names.isEmpty());
    int passed = 0;
    int typed = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        auto* combo = control<platform::ComboBox>(name);
        ASSERT_NE(combo, nullptr);
        showPageOf(combo);
        combo->setText(QStringLiteral("Register: 100"));
        combo->SetFocus();
        if (!combo->Focused()) continue;  // hidden or disabled in this deliverable
        ++passed;
        const QStringList written = queuedBy([&] { childForm()->SelectNext(); });
        forgetFocus();
        EXPECT_EQ(written, QStringList()) << "passing through";

        // Changed and put back: nothing to write.
        combo->SetFocus();
        const QString atFocus = combo->Text();
        combo->userType(QStringLiteral("Register: 7"));
        combo->userType(atFocus);
        EXPECT_EQ(queuedBy([&] { childForm()->SelectNext(); }), QStringList()) << "changed and put back";
        forgetFocus();

        // The user types a register after the prefix and the meter's reply for the register
        // arrives meanwhile: the combo keeps the typed number, and leaving writes it.
        combo->SetFocus();
        combo->userType(QStringLiteral("Register: 12"));
        const bool typedIn = combo->Text() == QStringLiteral("Register: 12");  // not a list-only combo
        ASSERT_NO_FATAL_FAILURE(replyArrives(combo->Tag(), QStringLiteral("100")));
        if (typedIn) {
            EXPECT_EQ(combo->Text(), QStringLiteral("Register: 12"));
        }
        const QStringList typedWrites = queuedBy([&] { childForm()->SelectNext(); });
        forgetFocus();
        EXPECT_EQ(typedWrites.filter(QStringLiteral("SW%1,100*").arg(combo->Tag())), QStringList())
            << "the reply's value";
        if (typedWrites.filter(QStringLiteral(",12*")).size() > 0) ++typed;
    }
    ASSERT_NO_FATAL_FAILURE(settle(300));
    EXPECT_GT(passed, 0) << "combos the focus can pass through";
    EXPECT_GT(typed, 0) << "combos that write a typed register when left";
}

// A trailing-character edit the focus passes through writes nothing, nor does one changed and
// put back, nor one that shows the meter's reply while it has the focus; a character the user
// types into it is written when the focus leaves it, as its code, also when a reply for its
// register arrives meanwhile: the edit keeps the typed character.
TEST_P(PluginLeavingControls, PassingThroughATrailingCharacterEditTheUserDidNotChangeWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(upload());
    const QStringList names =
        controlsWithHandler(description().root, QStringLiteral("OnExit"), {QStringLiteral("CharacterSend")});
    int passed = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        auto* edit = control<platform::Edit>(name);
        ASSERT_NE(edit, nullptr);
        showPageOf(edit);
        edit->SetFocus();
        if (!edit->Focused()) continue;  // hidden or disabled in this deliverable
        ++passed;
        const QStringList written = queuedBy([&] { childForm()->SelectNext(); });
        forgetFocus();
        EXPECT_EQ(written, QStringList()) << "passing through";

        edit->SetFocus();
        edit->SelectAll();
        edit->typeText(QStringLiteral("K"));
        ASSERT_NO_FATAL_FAILURE(replyArrives(edit->Tag(), QStringLiteral("66")));
        EXPECT_EQ(edit->Text(), QStringLiteral("K"));
        const QStringList typed = queuedBy([&] { childForm()->SelectNext(); });
        forgetFocus();
        EXPECT_EQ(typed.filter(QStringLiteral("SW%1,75*").arg(edit->Tag())).size(), 1)
            << typed.join(' ').toStdString();

        // Changed and put back: nothing to write.
        edit->SetFocus();
        const QString atFocus = edit->Text();
        edit->SelectAll();
        edit->typeText(QStringLiteral("Z"));
        edit->SelectAll();
        edit->typeKey(platform::Key::Back, '\b');
        edit->typeText(atFocus);
        EXPECT_EQ(queuedBy([&] { childForm()->SelectNext(); }), QStringList()) << "changed and put back";
        forgetFocus();

        // A reply shown while the edit has the focus and is unchanged: shown, and nothing to
        // write.
        edit->SetFocus();
        ASSERT_NO_FATAL_FAILURE(replyArrives(edit->Tag(), QStringLiteral("66")));
        EXPECT_EQ(edit->Text(), QStringLiteral("B"));
        EXPECT_EQ(queuedBy([&] { childForm()->SelectNext(); }), QStringList()) << "the reply shown";
        forgetFocus();
    }
    ASSERT_NO_FATAL_FAILURE(settle(300));
    if (GetParam().family != plugintest::Family::Generic) {
        EXPECT_GT(passed, 0) << "trailing-character edits";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDeliverable, PluginLeavingControls, ::testing::ValuesIn(kAllDeliverables),
                         plugintest::deliverableRowName);

}  // namespace
