// Focus kept by the form: exit before enter, tab order, refusals, dropping the focus
// without events, and exit handlers that move the focus themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTableView>

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/formdesc.h"

using namespace platform;

namespace {

// A page with edits in a group, a panel with its own exit event, a hidden editor and a
// disabled edit. Every enter and exit is logged.
class FocusForm : public Form {
  public:
    Edit *E1 = nullptr, *E2 = nullptr, *E3 = nullptr, *E4 = nullptr, *Hidden = nullptr, *Off = nullptr;
    GroupBox* Group = nullptr;
    Panel* Box = nullptr;
    CheckBox* C1 = nullptr;
    Label* L1 = nullptr;
    std::vector<QString> log;
    std::function<void(Component*)> onExitE2;  // a test's own extra exit behaviour

    FocusForm() : Form("TFocus") {
        declare(E1, "E1");
        declare(E2, "E2");
        declare(E3, "E3");
        declare(E4, "E4");
        declare(Hidden, "Hidden");
        declare(Off, "Off");
        declare(Group, "Group");
        declare(Box, "Box");
        declare(C1, "C1");
        declare(L1, "L1");
        publish("Enter", [this](Component* s) { log.push_back("enter " + s->Name()); });
        publish("Exit", [this](Component* s) {
            log.push_back("exit " + s->Name());
            if (s == E2 && onExitE2) onExitE2(s);
        });
        load(parseFormDescription(R"(
class: TFocus
size: [400, 300]
layout: column
children:
  - Edit E3: {tabOrder: 2, OnEnter: Enter, OnExit: Exit}
  - Label L1: {caption: Not focusable}
  - GroupBox Group:
      caption: Group
      layout: column
      tabOrder: 0
      children:
        - Edit E1: {OnEnter: Enter, OnExit: Exit}
        - Edit Hidden: {visible: false, OnEnter: Enter, OnExit: Exit}
        - Edit E2: {OnEnter: Enter, OnExit: Exit}
  - Edit Off: {enabled: false, tabOrder: 1, OnEnter: Enter, OnExit: Exit}
  - Panel Box:
      tabOrder: 3
      layout: column
      OnEnter: Enter
      OnExit: Exit
      children:
        - CheckBox C1: {caption: Box, OnEnter: Enter, OnExit: Exit}
        - Edit E4: {OnEnter: Enter, OnExit: Exit}
)",
                                  "focus.yaml"));
    }
    QString active() const { return ActiveControl() ? ActiveControl()->Name() : QString("none"); }
};

}  // namespace

TEST(FormsFocus, SelectNextFollowsTabOrderSkipsWhatCannotTakeTheFocusAndWraps) {
    FocusForm f;
    // Tab order: Group (0: E1, Hidden, E2), Off (1, disabled), E3 (2), Box (3: C1, E4).
    QStringList visited;
    for (int i = 0; i < 7; ++i) {
        f.SelectNext();
        visited << f.active();
    }
    EXPECT_EQ(visited, (QStringList{"E1", "E2", "E3", "C1", "E4", "E1", "E2"}));
    visited.clear();
    for (int i = 0; i < 3; ++i) {
        f.SelectNext(false);
        visited << f.active();
    }
    EXPECT_EQ(visited, (QStringList{"E1", "E4", "C1"}));
}

TEST(FormsFocus, ExitRunsSynchronouslyBeforeTheNextControlsEnter) {
    FocusForm f;
    ASSERT_TRUE(f.setActiveControl(f.E1));
    f.log.clear();
    f.E1->OnExit = [&](Component*) {
        f.log.push_back("exit E1, active " + f.active());
        EXPECT_TRUE(f.log.size() == 1);  // nothing of E2 has run yet
    };
    f.SelectNext();
    EXPECT_EQ(f.log, (std::vector<QString>{"exit E1, active none", "enter E2"}));
    EXPECT_EQ(f.active(), "E2");
    EXPECT_TRUE(f.E2->Focused());
    EXPECT_FALSE(f.E1->Focused());
    // Focusing the control that has the focus raises nothing.
    f.log.clear();
    EXPECT_TRUE(f.setActiveControl(f.E2));
    EXPECT_TRUE(f.log.empty());
}

TEST(FormsFocus, ContainersGetExitAndEnterWhenTheFocusCrossesTheirEdge) {
    FocusForm f;
    f.setActiveControl(f.E3);
    f.log.clear();
    f.setActiveControl(f.C1);  // into the panel
    f.setActiveControl(f.E4);  // within it
    f.setActiveControl(f.E1);  // out of it
    EXPECT_EQ(f.log, (std::vector<QString>{"exit E3", "enter Box", "enter C1", "exit C1", "enter E4",
                                           "exit E4", "exit Box", "enter E1"}));
}

TEST(FormsFocus, ControlsThatCannotTakeTheFocusAreRefusedWithoutEvents) {
    FocusForm f;
    f.setActiveControl(f.E1);
    f.log.clear();
    EXPECT_FALSE(f.setActiveControl(f.Hidden));  // hidden
    EXPECT_FALSE(f.setActiveControl(f.Off));     // disabled
    f.Group->setEnabled(false);
    EXPECT_FALSE(f.setActiveControl(f.E2));  // its group is disabled
    f.Group->setEnabled(true);
    f.Box->setVisible(false);
    EXPECT_FALSE(f.setActiveControl(f.E4));  // its panel is hidden
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.active(), "E1");
    // SetFocus goes through the same tracking.
    f.E3->SetFocus();
    EXPECT_EQ(f.log, (std::vector<QString>{"exit E1", "enter E3"}));
}

TEST(FormsFocus, DroppingOrHidingTheFocusedEditorRaisesNothing) {
    FocusForm f;
    f.setActiveControl(f.E2);
    f.log.clear();
    f.dropFocus(f.E2);
    EXPECT_EQ(f.active(), "none");
    f.setActiveControl(f.E1);  // no exit for the dropped editor
    EXPECT_EQ(f.log, (std::vector<QString>{"enter E1"}));

    // Hiding the focused editor forgets it too; the next step goes on after it.
    f.log.clear();
    f.E1->Hide();
    EXPECT_EQ(f.active(), "none");
    f.SelectNext();
    EXPECT_EQ(f.log, (std::vector<QString>{"enter E2"}));
}

TEST(FormsFocus, SelectNextRaisesTheLeavingControlsExitOnce) {
    FocusForm f;
    f.setActiveControl(f.E1);
    int exits = 0;
    f.E1->OnExit = [&](Component*) { ++exits; };
    f.SelectNext();
    f.SelectNext();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(f.active(), "E3");
}

TEST(FormsFocus, AnExitHandlerThatMovesTheFocusItselfHasTheLastWord) {
    struct Case {
        const char* what;
        std::function<void(FocusForm&)> inExit;  // what E2's exit handler does
        std::function<void(FocusForm&)> move;    // how the focus leaves E2
        const char* active;
        std::vector<QString> log;
    };
    const std::vector<Case> cases = {
        // The editor closes itself and steps on, as an editor that commits on exit does:
        // the step goes on from the editor, whatever moved the focus away.
        {"hide and step on from a click elsewhere",
         [](FocusForm& f) {
             f.E2->Hide();
             f.SelectNext();
         },
         [](FocusForm& f) { f.setActiveControl(f.C1); },
         "E3",
         {"exit E2", "enter E3"}},
        {"hide and step on from SelectNext",
         [](FocusForm& f) {
             f.E2->Hide();
             f.SelectNext();
         },
         [](FocusForm& f) { f.SelectNext(); },
         "E3",
         {"exit E2", "enter E3"}},
        {"send the focus elsewhere",
         [](FocusForm& f) { f.setActiveControl(f.E4); },
         [](FocusForm& f) { f.SelectNext(); },
         "E4",
         {"exit E2", "enter Box", "enter E4"}},
        {"step back into itself",
         [](FocusForm& f) { f.setActiveControl(f.E2); },
         [](FocusForm& f) { f.setActiveControl(f.E1); },
         "E2",
         {"exit E2", "enter E2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FocusForm f;
        f.setActiveControl(f.E2);
        f.log.clear();
        bool inside = false;
        f.onExitE2 = [&](Component*) {
            if (inside) return;  // only the first exit acts
            inside = true;
            c.inExit(f);
        };
        c.move(f);
        EXPECT_EQ(f.active(), c.active);
        EXPECT_EQ(f.log, c.log);
    }
}

TEST(FormsFocus, ControlsOnAPageThatIsNotShownCannotTakeTheFocus) {
    struct Paged : Form {
        PageControl* Pages = nullptr;
        TabSheet *A = nullptr, *B = nullptr;
        Edit *EA = nullptr, *EB = nullptr;
        Paged() : Form("TPaged") {
            declare(Pages, "Pages");
            declare(A, "A");
            declare(B, "B");
            declare(EA, "EA");
            declare(EB, "EB");
            load(parseFormDescription(R"(
class: TPaged
children:
  - PageControl Pages:
      align: client
      activePage: 0
      children:
        - TabSheet A: {caption: A, children: [{Edit EA: {}}]}
        - TabSheet B: {caption: B, children: [{Edit EB: {}}]}
)",
                                      "paged.yaml"));
        }
    } f;
    EXPECT_TRUE(f.setActiveControl(f.EA));
    EXPECT_FALSE(f.setActiveControl(f.EB));
    f.SelectNext();
    EXPECT_EQ(f.ActiveControl(), f.Pages);  // the tabs, then back to the page's edit
    f.SelectNext();
    EXPECT_EQ(f.ActiveControl(), f.EA);
    f.Pages->setActivePageIndex(1);
    EXPECT_TRUE(f.setActiveControl(f.EB));
}

TEST(FormsFocus, UsersTabAndClickGoThroughTheSameTracking) {
    FocusForm f;
    f.setActiveControl(f.E1);
    f.log.clear();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(f.E1->widget(), &tab);
    EXPECT_EQ(f.active(), "E2");
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(f.E2->widget(), &backtab);
    EXPECT_EQ(f.active(), "E1");
    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(f.E4->widget(), &click);
    EXPECT_EQ(f.active(), "E4");
    // Qt moving its focus by itself (a focused widget was hidden) is not the user's move.
    QFocusEvent byQt(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f.E3->widget(), &byQt);
    EXPECT_EQ(f.active(), "E4");
    EXPECT_EQ(f.log, (std::vector<QString>{"exit E1", "enter E2", "exit E2", "enter E1", "exit E1",
                                           "enter Box", "enter E4"}));
}

TEST(FormsFocus, HandlersThatBounceTheFocusForeverAreStopped) {
    FocusForm f;
    int enters = 0;
    f.E1->OnEnter = [&](Component*) {
        ++enters;
        f.setActiveControl(f.E2);
    };
    f.E2->OnEnter = [&](Component*) {
        ++enters;
        f.setActiveControl(f.E1);
    };
    f.setActiveControl(f.E1);
    EXPECT_GT(enters, 2);
    EXPECT_LT(enters, 100);
    EXPECT_TRUE(f.ActiveControl() == f.E1 || f.ActiveControl() == f.E2);
}

// A grid whose Tab moves between its cells keeps the Tab key until its last cell (back:
// its first); a refused move keeps the cell and the focus.
TEST(FormsFocus, TabMovesBetweenTheCellsOfAGridThatAsksForIt) {
    struct TabForm : Form {
        StringGrid* Grid = nullptr;
        Edit *Before = nullptr, *After = nullptr;
        TabForm() : Form("TTabs") {
            declare(Grid, "Grid");
            declare(Before, "Before");
            declare(After, "After");
            load(parseFormDescription(R"(
class: TTabs
size: [300, 200]
layout: column
children:
  - Edit Before: {}
  - StringGrid Grid: {colCount: 3, rowCount: 2, fixedCols: 1, editable: true, tabs: true}
  - Edit After: {}
)",
                                      "tabs.yaml"));
        }
    } f;
    EXPECT_TRUE(f.Grid->TabsMoveCells());
    bool refuse = false;
    f.Grid->OnSelectCell = [&](Component*, int, int, bool& canSelect) { canSelect = !refuse; };
    const auto tab = [&](bool forward) {
        QKeyEvent key(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::sendEvent(f.Grid->view(), &key);
        return QString("%1 %2,%3")
            .arg(f.ActiveControl() ? f.ActiveControl()->Name() : "-")
            .arg(f.Grid->Col())
            .arg(f.Grid->Row());
    };
    ASSERT_TRUE(f.setActiveControl(f.Grid));
    EXPECT_EQ(tab(true), "Grid 2,0");
    EXPECT_EQ(tab(true), "Grid 1,1");  // on to the next row, past the fixed column
    refuse = true;
    EXPECT_EQ(tab(true), "Grid 1,1");  // refused: the cell and the focus stay
    refuse = false;
    EXPECT_EQ(tab(true), "Grid 2,1");
    EXPECT_EQ(tab(true), "After 2,1");  // from the last cell to the next control
    ASSERT_TRUE(f.setActiveControl(f.Grid));
    EXPECT_EQ(tab(false), "Grid 1,1");
    EXPECT_EQ(tab(false), "Grid 2,0");
    EXPECT_EQ(tab(false), "Grid 1,0");
    EXPECT_EQ(tab(false), "Before 1,0");  // back from the first cell to the control before

    f.Grid->setTabsMoveCells(false);  // a plain grid: Tab moves on at once
    ASSERT_TRUE(f.setActiveControl(f.Grid));
    EXPECT_EQ(tab(true), "After 1,0");
}

// A combo tells whether the user changed it since it got the focus: typing, a choice from the
// list, a whole typed text; text and items set from code do not count, and taking the focus
// again starts afresh. The handlers of leaving a combo write only then.
TEST(FormsFocus, AComboKnowsWhetherTheUserChangedItSinceItGotTheFocus) {
    struct Combos : Form {
        ComboBox *C1 = nullptr, *C2 = nullptr;
        std::vector<bool> modifiedOnExit;
        Combos() : Form("TCombos") {
            declare(C1, "C1");
            declare(C2, "C2");
            publish("Exit", [this](Component*) { modifiedOnExit.push_back(C1->Modified()); });
            load(parseFormDescription(R"(
class: TCombos
layout: column
children:
  - ComboBox C1: {items: ["One", "Two", "Register: "], OnExit: Exit}
  - ComboBox C2: {items: ["One", "Two"]}
)",
                                      "combos.yaml"));
        }
    } f;
    const auto passThrough = [&](const std::function<void()>& meanwhile) {
        EXPECT_TRUE(f.setActiveControl(f.C1));
        meanwhile();
        f.SelectNext();
        EXPECT_EQ(f.ActiveControl(), f.C2);
    };
    // Set from code before and while it has the focus: not the user's change.
    f.C1->setText("Register: 100");
    passThrough([&] {
        f.C1->setItemIndex(1);
        f.C1->setText("Register: 7");
    });
    passThrough([&] { f.C1->typeText("5"); });
    passThrough([] {});
    passThrough([&] { f.C1->userSelect(0); });
    passThrough([&] { f.C1->userType("Register: 12"); });
    passThrough([&] { f.C1->typeKey(Key::Back, '\b'); });
    EXPECT_EQ(f.modifiedOnExit, (std::vector<bool>{false, true, false, true, true, true}));
}

// What the user is editing stays theirs. A combo or edit changed and put back to the value it
// had when it got the focus is not modified. While the window shows what the meter sent
// (KeepUserEdits), a value set from code leaves the control the user has changed as they left
// it; a control that has the focus but is as it was takes the value, which becomes its value
// at the focus, so passing on from it is no change either. Outside such a scope, and for
// controls without the focus, code sets the value as always.
TEST(FormsFocus, TheUsersEditSurvivesAValueShownMeanwhileAndAChangePutBackIsNoChange) {
    struct Pair : Form {
        ComboBox* C1 = nullptr;
        Edit *E1 = nullptr, *E2 = nullptr;
        std::vector<QString> written;  // what leaving a modified control would write
        Pair() : Form("TPair") {
            declare(C1, "C1");
            declare(E1, "E1");
            declare(E2, "E2");
            publish("ExitC", [this](Component*) {
                if (C1->Modified()) written.push_back("C1 " + C1->Text());
            });
            publish("ExitE", [this](Component*) {
                if (E1->Modified()) written.push_back("E1 " + E1->Text());
            });
            load(parseFormDescription(R"(
class: TPair
layout: column
children:
  - ComboBox C1: {items: ["Off", "Tare", "Register: "], OnExit: ExitC}
  - Edit E1: {OnExit: ExitE}
  - Edit E2: {}
)",
                                      "pair.yaml"));
        }
    } f;
    const auto leave = [&](WinControl* c) {
        EXPECT_TRUE(f.setActiveControl(f.E2));
        EXPECT_TRUE(c->Focused() == false);
    };

    // Changed and put back, by typing and by a choice: nothing to write.
    f.C1->setText("Register: 100");
    ASSERT_TRUE(f.setActiveControl(f.C1));
    f.C1->userType("Register: 12");
    f.C1->userType("Register: 100");
    leave(f.C1);
    ASSERT_TRUE(f.setActiveControl(f.C1));
    f.C1->userSelect(1);
    f.C1->userType("Register: 100");
    leave(f.C1);
    f.E1->setText("B");
    ASSERT_TRUE(f.setActiveControl(f.E1));
    f.E1->SelectAll();
    f.E1->typeText("K");
    f.E1->typeKey(Key::Back, '\b');
    f.E1->typeText("B");
    leave(f.E1);
    EXPECT_EQ(f.written, std::vector<QString>{});

    // A value shown while the user edits: the typed text stays, and leaving writes it.
    ASSERT_TRUE(f.setActiveControl(f.C1));
    f.C1->userType("Register: 12");
    {
        KeepUserEdits shown;
        f.C1->setText("Register: 100");
        f.C1->setItemIndex(1);
        f.E2->setText("shown");  // not being edited: set as always
    }
    EXPECT_EQ(f.C1->Text(), "Register: 12");
    EXPECT_EQ(f.E2->Text(), "shown");
    leave(f.C1);
    ASSERT_TRUE(f.setActiveControl(f.E1));
    f.E1->SelectAll();
    f.E1->typeText("K");
    {
        KeepUserEdits shown;
        f.E1->setText("B");
    }
    EXPECT_EQ(f.E1->Text(), "K");
    leave(f.E1);
    EXPECT_EQ(f.written, (std::vector<QString>{"C1 Register: 12", "E1 K"}));

    // A value shown while the control has the focus but is unchanged: shown, and no change.
    f.written.clear();
    ASSERT_TRUE(f.setActiveControl(f.C1));
    {
        KeepUserEdits shown;
        f.C1->setItemIndex(1);
    }
    EXPECT_EQ(f.C1->Text(), "Tare");
    f.C1->userType("Register: 3");
    f.C1->userType("Tare");
    leave(f.C1);
    ASSERT_TRUE(f.setActiveControl(f.E1));
    {
        KeepUserEdits shown;
        f.E1->setText("B");
    }
    EXPECT_EQ(f.E1->Text(), "B");
    f.E1->SelectAll();
    f.E1->typeText("Z");
    f.E1->SelectAll();
    f.E1->typeText("B");
    leave(f.E1);
    EXPECT_EQ(f.written, std::vector<QString>{});

    // Outside a shown value, code sets the focused control's value as before.
    ASSERT_TRUE(f.setActiveControl(f.C1));
    f.C1->userType("Register: 12");
    f.C1->setText("Register: 7");
    EXPECT_EQ(f.C1->Text(), "Register: 7");
    leave(f.C1);
}
