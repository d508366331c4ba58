// The "Linearization" page: editing, sorting, filling and resetting the four table grids,
// the table selection dialog, and (end to end, through the real host and the simulated
// meter) the table upload it chooses, and that editing the grids sends nothing.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <set>
#include <vector>

#include "end_to_end_fixture.h"
#include "platform/dialogs.h"
#include "plugin/pages/lin_table_dialog.h"
#include "plugin/pages/linearization_page.h"
#include "plugin/series/entry_points.h"
#include "plugin_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using platform::StringGrid;

// One column of a table grid, rows 0-31.
QStringList column(const StringGrid* grid, int col) {
    QStringList out;
    for (int r = 0; r < 32; ++r) out << grid->Cell(col, r);
    return out;
}

// x0, x0 + step, ... as the 32 texts of a column.
QStringList series(int x0, int step) {
    QStringList out;
    for (int r = 0; r < 32; ++r) out << QString::number(x0 + r * step);
    return out;
}

bool sortedByX(const StringGrid* grid) {
    QList<int> xs;
    for (const QString& t : column(grid, 1)) xs << t.toInt();
    return std::is_sorted(xs.begin(), xs.end());
}

// The menu item of the grids' popup menu with the caption.
platform::MenuItem* menuItem(platform::PopupMenu* menu, const QString& caption) {
    for (platform::MenuItem* item : menu->items())
        if (item->Caption() == caption) return item;
    return nullptr;
}

class PluginLinearizationPage : public plugintest::ChildTest {
  protected:
    void SetUp() override {
        ChildTest::SetUp();
        completeRead();
        showPageOf(child->StringGrid3);
        host.sent.clear();
    }

    // A table holding x = r * 100 and y = r * 100 + 1 in row r.
    StringGrid* hundreds() {
        StringGrid* grid = child->StringGrid3;
        for (int r = 0; r < 32; ++r) {
            grid->setCell(1, r, QString::number(r * 100));
            grid->setCell(2, r, QString::number(r * 100 + 1));
        }
        return grid;
    }

    // A user's click on a cell; false when the grid keeps its current cell.
    static bool click(StringGrid* grid, int col, int row) { return grid->selectCell(col, row); }
    // A user's typing of a cell's whole text.
    static void type(StringGrid* grid, const QString& text) {
        grid->userEdit(grid->Col(), grid->Row(), text);
    }
    static void enter(StringGrid* grid) { grid->typeKey(platform::Key::Return, '\r'); }

    // A right click on the grid, then a choice in its menu.
    void chooseFromMenu(StringGrid* grid, const QString& caption) {
        platform::PopupMenu* menu = grid->getPopupMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu, child->PopupMenu1);
        menu->setPopupComponent(grid);
        platform::MenuItem* item = menuItem(menu, caption);
        ASSERT_NE(item, nullptr) << qPrintable(caption);
        item->Click();
    }
};

TEST_F(PluginLinearizationPage, ATableValueIsASignedWholeNumberInTheMetersRange) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0", true},
        {"7", true},
        {"007", true},
        {"-5", true},
        {"8388607", true},
        {"-8388608", true},
        {"8388608", false},
        {"-8388609", false},
        {"", false},
        {"-", false},
        {"+5", false},
        {" 5", false},
        {"5 ", false},
        {"1.5", false},
        {"12a", false},
        {"--1", false},
        {"99999999999999999999", false},
        {"0000000000000000000012", true},
    };
    for (const auto& c : cases) {
        child->NumberValid = !c.valid;
        EXPECT_EQ(plugin::ValidLinValue(*child, c.text), c.valid) << c.text;
        EXPECT_EQ(child->NumberValid, c.valid) << c.text;
    }
}

// Leaving an x that was changed moves its row to its place by x, its y with it; the rows
// passed move one place. A value typed below the first row's x goes to row 0, so the
// whole table stays sorted.
TEST_F(PluginLinearizationPage, LeavingAChangedXMovesItsRowToItsPlace) {
    const struct {
        const char* what;
        int row;
        const char* typed;
        int endsIn;
    } cases[] = {
        {"250 in row 10 goes between 200 and 300", 10, "250", 3},
        {"-5 in row 6 goes to row 0", 6, "-5", 0},
        {"a value below the first in row 31 goes to row 0", 31, "-100", 0},
        {"5000 in row 3 goes to the last row", 3, "5000", 31},
        {"1450 in row 2 goes between 1400 and 1500", 2, "1450", 14},
        {"an x equal to its neighbour's stays", 4, "300", 4},
        {"007 in row 0 stays and shows 7", 0, "007", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StringGrid* grid = hundreds();
        QStringList xs = series(0, 100), ys = series(1, 100);
        ASSERT_TRUE(click(grid, 1, c.row));
        type(grid, c.typed);
        // The row leaves its place and the rows between move up or down by one.
        const QString y = ys.takeAt(c.row);
        xs.removeAt(c.row);
        xs.insert(c.endsIn, QString::number(QString(c.typed).toInt()));
        ys.insert(c.endsIn, y);
        ASSERT_TRUE(click(grid, 2, c.row));
        EXPECT_EQ(column(grid, 1), xs);
        EXPECT_EQ(column(grid, 2), ys);
        EXPECT_TRUE(sortedByX(grid));
        EXPECT_EQ(grid->Row(), c.row) << "the selection goes where it was sent";
        click(grid, 1, 0);
    }
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
}

// Only a changed x sorts: an unchanged value leaves even an unsorted table alone, and a
// y never sorts.
TEST_F(PluginLinearizationPage, OnlyAChangedXSortsItsRow) {
    StringGrid* grid = hundreds();
    grid->setCell(1, 5, "9000");  // a file put an unsorted value here
    ASSERT_TRUE(click(grid, 1, 5));
    ASSERT_TRUE(click(grid, 2, 5));  // left unchanged: stays
    EXPECT_EQ(grid->Cell(1, 5), "9000");
    type(grid, "-3");  // a y is not sorted by
    ASSERT_TRUE(click(grid, 1, 6));
    EXPECT_EQ(grid->Cell(1, 5), "9000");
    EXPECT_EQ(grid->Cell(2, 5), "-3");
    ASSERT_TRUE(click(grid, 1, 5));
    type(grid, "9001");  // changed: goes to the end
    ASSERT_TRUE(click(grid, 2, 0));
    EXPECT_EQ(grid->Cell(1, 31), "9001");
    EXPECT_EQ(grid->Cell(2, 31), "-3");
    EXPECT_TRUE(sortedByX(grid));
}

// Each table keeps its own entered value: an edit in one grid does not decide whether
// another sorts.
TEST_F(PluginLinearizationPage, EachTableRemembersItsOwnEnteredValue) {
    StringGrid* one = hundreds();
    StringGrid* two = child->StringGrid4;
    two->setEnabled(true);
    for (int r = 0; r < 32; ++r) two->setCell(1, r, QString::number(r * 100));
    ASSERT_TRUE(click(one, 1, 3));  // entered 300 in table 1
    ASSERT_TRUE(click(two, 1, 8));  // entered 800 in table 2
    type(two, "300");
    ASSERT_TRUE(click(two, 2, 8));  // 300 differs from table 2's 800: sorted
    EXPECT_EQ(two->Cell(1, 3), "300");
    EXPECT_EQ(two->Cell(1, 4), "300");
    EXPECT_EQ(two->Cell(1, 8), "700");
}

// A click into another control leaves the table as well: a changed x is sorted then too.
TEST_F(PluginLinearizationPage, LeavingATableForAnotherControlSortsAChangedX) {
    StringGrid* grid = hundreds();
    child->StringGrid4->setEnabled(true);
    ASSERT_TRUE(child->setActiveControl(grid));
    ASSERT_TRUE(click(grid, 1, 10));
    type(grid, "250");
    ASSERT_TRUE(child->setActiveControl(child->StringGrid4));
    EXPECT_EQ(grid->Cell(1, 3), "250");
    EXPECT_EQ(grid->Cell(2, 3), "1001");
    EXPECT_TRUE(sortedByX(grid));

    // Unchanged since it was entered: an unsorted value a file put there stays.
    grid->setCell(1, 20, "-9");
    ASSERT_TRUE(child->setActiveControl(grid));
    ASSERT_TRUE(click(grid, 1, 20));
    ASSERT_TRUE(child->setActiveControl(child->StringGrid4));
    EXPECT_EQ(grid->Cell(1, 20), "-9");

    // A table only passed through, no cell entered: nothing moves.
    StringGrid* three = child->StringGrid5;
    three->setEnabled(true);
    three->setCell(1, 0, "500000");
    ASSERT_TRUE(child->setActiveControl(three));
    ASSERT_TRUE(child->setActiveControl(child->StringGrid4));
    EXPECT_EQ(three->Cell(1, 0), "500000");

    // A cell without a valid value keeps its text when the focus goes elsewhere.
    ASSERT_TRUE(child->setActiveControl(grid));
    type(grid, "x");
    ASSERT_TRUE(child->setActiveControl(child->StringGrid4));
    EXPECT_EQ(grid->Cell(1, 20), "x");
}

TEST_F(PluginLinearizationPage, ACellWithoutAValidValueCannotBeLeft) {
    for (const char* text : {"", "-", "abc", "12a", "1.5", "8388608", "-8388609", "+5"}) {
        SCOPED_TRACE(text);
        StringGrid* grid = hundreds();
        ASSERT_TRUE(click(grid, 1, 4));
        type(grid, text);
        EXPECT_FALSE(click(grid, 2, 4));
        EXPECT_FALSE(click(grid, 1, 20));
        enter(grid);
        EXPECT_EQ(grid->Col(), 1);
        EXPECT_EQ(grid->Row(), 4);
        EXPECT_FALSE(child->NumberValid);
        EXPECT_EQ(grid->Cell(1, 4), text) << "the text stays for the user to mend";
        type(grid, "400");
        EXPECT_TRUE(click(grid, 2, 4));
        EXPECT_TRUE(child->NumberValid);
    }
}

TEST_F(PluginLinearizationPage, EnterStepsFromXToYToTheNextRowsX) {
    const struct {
        int col, row;
        int toCol, toRow;
    } cases[] = {{1, 5, 2, 5}, {2, 5, 1, 6}, {1, 31, 2, 31}, {2, 31, 2, 31}, {2, 0, 1, 1}};
    StringGrid* grid = hundreds();
    for (const auto& c : cases) {
        ASSERT_TRUE(click(grid, c.col, c.row));
        enter(grid);
        EXPECT_EQ(grid->Col(), c.toCol) << c.col << "," << c.row;
        EXPECT_EQ(grid->Row(), c.toRow) << c.col << "," << c.row;
    }
    // Other keys move nothing; an Enter out of a changed x sorts as any move does.
    ASSERT_TRUE(click(grid, 1, 10));
    grid->typeKey(platform::Key::Down, 0);
    EXPECT_EQ(grid->Row(), 10);
    type(grid, "250");
    enter(grid);
    EXPECT_EQ(grid->Cell(1, 3), "250");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 10);

    // Tab moves between the cells the same way, and out of the table after its last y.
    ASSERT_TRUE(grid->TabsMoveCells());
    ASSERT_TRUE(click(grid, 1, 20));
    type(grid, "-1");
    EXPECT_TRUE(grid->tabToNextCell(true));
    EXPECT_EQ(grid->Cell(1, 0), "-1");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 20);
    ASSERT_TRUE(click(grid, 2, 31));
    EXPECT_FALSE(grid->tabToNextCell(true));
}

// Entering a row scrolls the tables' box so that the row shows.
TEST_F(PluginLinearizationPage, EnteringARowScrollsTheTablesToIt) {
    StringGrid* grid = hundreds();
    ASSERT_NE(child->ScrollBox2, nullptr);
    EXPECT_EQ(grid->Parent(), child->ScrollBox2);
    EXPECT_FALSE(grid->ScrollBars());
    ASSERT_TRUE(click(grid, 1, 6));
    EXPECT_EQ(child->ScrollBox2->VertScrollPosition(), 6 * grid->DefaultRowHeight());
    ASSERT_TRUE(click(grid, 1, 0));
    EXPECT_EQ(child->ScrollBox2->VertScrollPosition(), 0);
}

TEST_F(PluginLinearizationPage, FillDownCopiesTheSelectedRowToEveryRowBelow) {
    const struct {
        const char* what;
        int row;
        const char* x;  // typed into the row's x first (null: left as it is)
        bool fills;
    } cases[] = {
        {"from row 0 every row takes row 0's pair", 0, nullptr, true},
        {"from row 12 the rows below take its pair", 12, nullptr, true},
        {"from row 31 nothing changes", 31, nullptr, false},
        {"a row whose x is no number is not spread", 9, "9x", false},
        {"a row whose x is out of range is not spread", 9, "9999999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StringGrid* grid = hundreds();
        ASSERT_TRUE(click(grid, 1, c.row));
        if (c.x) type(grid, c.x);
        QStringList xs = column(grid, 1), ys = column(grid, 2);
        if (c.fills)
            for (int r = c.row + 1; r < 32; ++r) {
                xs[r] = xs[c.row];
                ys[r] = ys[c.row];
            }
        chooseFromMenu(grid, "Fill Down");
        EXPECT_EQ(column(grid, 1), xs);
        EXPECT_EQ(column(grid, 2), ys);
        if (c.x) type(grid, "900");
        click(grid, 1, 0);
    }
}

TEST_F(PluginLinearizationPage, DefaultsFollowTheDisplayDigits) {
    const struct {
        int digits;
        int step;
    } cases[] = {{5, 1000}, {6, 10000}};
    for (const auto& c : cases) {
        StringGrid* grid = child->StringGrid5;
        grid->setEnabled(true);
        grid->setCell(1, 7, "-3");
        child->DisplayDigits = c.digits;
        chooseFromMenu(grid, "Defaults");
        EXPECT_EQ(column(grid, 1), series(0, c.step)) << c.digits;
        EXPECT_EQ(column(grid, 2), series(0, c.step)) << c.digits;
        EXPECT_EQ(column(child->StringGrid3, 1), series(0, 10000)) << "only the menu's grid";
    }
    EXPECT_EQ(menuItem(child->PopupMenu1, "Fill Down")->Hint(), "Fill rest of Table with this value");
}

TEST_F(PluginLinearizationPage, EveryTableGridHasTheMenuTheEventsAndItsTableNumber) {
    const StringGrid* grids[] = {child->StringGrid3, child->StringGrid4, child->StringGrid5,
                                 child->StringGrid6};
    for (int t = 1; t <= 4; ++t) {
        const StringGrid* grid = grids[t - 1];
        EXPECT_EQ(plugin::linTableNumber(grid), t);
        EXPECT_EQ(plugin::linTableGrid(*child, t), grid);
        EXPECT_EQ(grid->getPopupMenu(), child->PopupMenu1);
        EXPECT_TRUE(grid->OnSelectCell);
        EXPECT_TRUE(grid->OnKeyUp);
        EXPECT_EQ(grid->ColCount(), 3);
        EXPECT_EQ(grid->RowCount(), 32);
        EXPECT_EQ(grid->FixedCols(), 1);
        EXPECT_EQ(grid->Parent(), child->ScrollBox2);
    }
    EXPECT_EQ(plugin::linTableNumber(child->StringGrid7), 0);
    EXPECT_EQ(plugin::linTableGrid(*child, 0), nullptr);
    EXPECT_EQ(plugin::linTableGrid(*child, 5), nullptr);
}

// ---- The table selection dialog ----

class PluginLinTableDialog : public plugintest::ChildTest {};

// The user ticks the boxes that can be ticked, then presses OK or closes the window.
TEST_F(PluginLinTableDialog, TheTicksChooseTheTablesAndAClosedDialogChoosesNone) {
    const struct {
        const char* what;
        bool tablesTwoToFour;
        std::set<int> ticked;  // boxes the user clicks (a disabled one takes no click)
        bool ok;
        int mask;
    } cases[] = {
        {"tables 1 and 3", true, {1, 3}, true, 5},
        {"nothing ticked", true, {}, true, 0},
        {"every table", true, {1, 2, 3, 4}, true, 15},
        {"tables 2 and 4", true, {2, 4}, true, 10},
        {"without tables 2-4 only table 1 can be ticked", false, {1, 2, 4}, true, 1},
        {"closed after ticking", true, {1, 2}, false, 0},
        {"closed at once", false, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ScopedScriptedDialogs dialogs;
        child->TablesTwoToFour = c.tablesTwoToFour;
        QStringList captions, enabled;
        platform::Form* shownForm = nullptr;
        dialogs->onModal = [&](platform::Form& form) {
            shownForm = _DLGForm;
            captions << form.Caption();
            for (int i = 1; i <= 4; ++i) {
                auto* box = dynamic_cast<platform::CheckBox*>(
                    form.FindComponent(QStringLiteral("CheckBox%1").arg(i)));
                if (!box) {
                    ADD_FAILURE() << "no CheckBox" << i;
                    return 0;
                }
                captions << box->Caption();
                enabled << (box->EnabledToForm() ? "1" : "0");
                if (c.ticked.count(i) && box->EnabledToForm()) box->Click();
            }
            auto* ok = dynamic_cast<platform::Button*>(form.FindComponent(QStringLiteral("Button1")));
            if (!ok) {
                ADD_FAILURE() << "no Button1";
                return 0;
            }
            captions << ok->Caption();
            if (c.ok) ok->Click();
            return 0;  // the result the form's own OK set, or a closed window
        };
        EXPECT_EQ(child->SelectLinTables(), c.mask);
        EXPECT_EQ(dialogs->modalForms, std::vector<QString>{"TDLGForm"});
        EXPECT_EQ(captions, QStringList({"Linearization Table Selection", "Linearization Table 1",
                                         "Linearization Table 2", "Linearization Table 3",
                                         "Linearization Table 4", "&OK"}));
        const QString others = c.tablesTwoToFour ? "1" : "0";
        EXPECT_EQ(enabled, QStringList({"1", others, others, others}));
        EXPECT_NE(shownForm, nullptr) << "the dialog is the plug-in's dialog object while shown";
        EXPECT_EQ(_DLGForm, nullptr) << "and no longer once it is gone";
    }
}

TEST_F(PluginLinTableDialog, OkEndsTheDialogWithSixteenPlusTheTicks) {
    plugin::TDLGForm dialog(nullptr, true);
    EXPECT_EQ(dialog.getModalResult(), 0);
    EXPECT_EQ(dialog.Width(), plugin::TDLGForm::ClientWidth);
    EXPECT_EQ(dialog.Height(), plugin::TDLGForm::ClientHeight);
    const std::vector<int> tags = {dialog.CheckBox1->Tag(), dialog.CheckBox2->Tag(), dialog.CheckBox3->Tag(),
                                   dialog.CheckBox4->Tag()};
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 4, 8}));
    dialog.CheckBox2->Click();
    dialog.CheckBox4->Click();
    dialog.Button1->Click();
    EXPECT_EQ(dialog.getModalResult(), 16 + 2 + 8);

    // Without tables 2 to 4 a box of theirs never counts, even ticked from code.
    plugin::TDLGForm single(nullptr, false);
    single.CheckBox3->setChecked(true);
    single.CheckBox1->Click();
    single.Button1->Click();
    EXPECT_EQ(single.getModalResult(), 16 + 1);
}

// On the linearization page an upload reads the tables chosen in the dialog.
TEST_F(PluginLinTableDialog, UploadOnTheLinearizationPageReadsTheChosenTables) {
    platform::ScopedScriptedDialogs dialogs;
    completeRead();
    child->TablesTwoToFour = true;
    child->PageControl1->setActivePageIndex(plugin::TChild::LinearizationPage);
    dialogs->onModal = [](platform::Form& form) {
        static_cast<platform::CheckBox*>(form.FindComponent("CheckBox4"))->Click();
        static_cast<platform::Button*>(form.FindComponent("Button1"))->Click();
        return 0;
    };
    host.sent.clear();
    child->UploadFromMeter();
    QStringList expected = {"SR714*", "SR718*"};
    for (int r = 449; r <= 512; ++r) expected << QStringLiteral("SR%1*").arg(r);
    EXPECT_EQ(host.sent, expected);

    dialogs->onModal = nullptr;  // closed: nothing is read
    host.sent.clear();
    child->UploadFromMeter();
    EXPECT_TRUE(host.sent.isEmpty()) << qPrintable(host.sent.join(' '));
}

// ---- End to end ----

class PluginLinearizationEndToEnd : public plugintest::EndToEndTest {
  protected:
    StringGrid* grid(int table) const {
        return control<StringGrid>(QStringLiteral("StringGrid%1").arg(table + 2));
    }

    void showLinearizationPage() {
        auto* pages = control<platform::PageControl>("PageControl1");
        ASSERT_NE(pages, nullptr);
        pages->userSelect(plugin::TChild::LinearizationPage);
        metersim::MeterSim::pump(20);
    }

    // Ticks the boxes of the tables and presses OK, or closes the dialog.
    void answerDialog(std::set<int> tables, bool ok) {
        dialogs->onModal = [tables, ok](platform::Form& form) {
            for (int t : tables)
                if (auto* box = dynamic_cast<platform::CheckBox*>(
                        form.FindComponent(QStringLiteral("CheckBox%1").arg(t))))
                    box->Click();
            if (auto* button = dynamic_cast<platform::Button*>(form.FindComponent("Button1")); button && ok)
                button->Click();
            return 0;
        };
    }
};

// The upload on the page asks which tables to read; the meter receives the reads of those
// tables (header registers, then x and y), and the grids and header labels show its values.
TEST_F(PluginLinearizationEndToEnd, UploadReadsTheTablesTickedInTheDialog) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    ASSERT_NO_FATAL_FAILURE(showLinearizationPage());
    ASSERT_TRUE(child()->TablesTwoToFour) << "the map's log memory holds tables 2 to 4";

    const auto tableReads = [](int t) {
        QList<QByteArray> out = {"SR" + QByteArray::number(710 + t) + '*',
                                 "SR" + QByteArray::number(714 + t) + '*'};
        return out + reads(193 + 64 * t, 256 + 64 * t);
    };
    struct Shown {
        const char* control;
        int col, row;  // a grid cell; col -1: the label's caption
        const char* text;
    };
    const struct {
        const char* what;
        std::set<int> ticked;
        bool ok;
        QList<QByteArray> commands;
        std::vector<Shown> shown;
    } cases[] = {
        {"tables 1 and 3",
         {1, 3},
         true,
         tableReads(1) + tableReads(3),
         {{"StringGrid3", 1, 2, "2222"},
          {"StringGrid3", 2, 31, "-31"},
          {"StringGrid5", 1, 0, "-7"},
          {"StringGrid5", 2, 1, "123456"},
          {"Label248", -1, 0, "2412"},
          {"Label458", -1, 0, "99"},
          {"StringGrid4", 1, 0, "-10.5"}}},
        {"table 4",
         {4},
         true,
         tableReads(4),
         {{"StringGrid6", 1, 0, "100"}, {"StringGrid6", 2, 0, "1"}, {"Label561", -1, 0, "65535"}}},
        {"nothing ticked", {}, true, {}, {}},
        {"the dialog closed", {2}, false, {}, {}},
    };
    // New values in the meter, which only a read of their table can show.
    sim.setRegister(259, "2222");
    sim.setRegister(320, "-31");
    sim.setRegister(385, "-7");
    sim.setRegister(418, "123456");
    sim.setRegister(711, "2412");
    sim.setRegister(717, "99");
    sim.setRegister(321, "-11");  // table 2, never read here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearTraffic();
        dialogs->modalForms.clear();
        answerDialog(c.ticked, c.ok);
        frame->UpLoad(nullptr);
        if (!c.commands.isEmpty()) {
            ASSERT_TRUE(
                waitFor([&] { return sim.replyCount() >= c.commands.size() && frame->SendQueueCount() == 0; },
                        20000));
        }
        metersim::MeterSim::pump(100);
        EXPECT_EQ(dialogs->modalForms, std::vector<QString>{"TDLGForm"});
        EXPECT_EQ(testsupport::windowCommands(sim.commands()), c.commands);
        for (const Shown& s : c.shown) {
            platform::Component* comp = childForm()->FindComponent(s.control);
            ASSERT_NE(comp, nullptr) << s.control;
            const QString text = s.col < 0 ? plugintest::readControl(comp, plugintest::Shown::Caption)
                                           : static_cast<StringGrid*>(comp)->Cell(s.col, s.row);
            EXPECT_EQ(text, s.text) << s.control << " " << s.col << "," << s.row;
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// Editing, sorting, filling and resetting the tables change the page only: nothing reaches
// the meter. The date and serial labels are edited in place and written at once.
TEST_F(PluginLinearizationEndToEnd, EditingTheTablesSendsNothingAndTheLabelsAreWritten) {
    ASSERT_NO_FATAL_FAILURE(uploadAll());
    ASSERT_NO_FATAL_FAILURE(showLinearizationPage());
    StringGrid* one = grid(1);
    StringGrid* two = grid(2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(one->Cell(1, 10), "10000");
    ASSERT_EQ(one->Cell(2, 10), "17750");
    sim.clearTraffic();

    // A user's edit of table 1: x of row 10 becomes 2500, Enter moves to its y; the row goes
    // between 2000 and 3000 with its y.
    ASSERT_TRUE(one->selectCell(1, 10));
    one->userEdit(1, 10, "2500");
    one->typeKey(platform::Key::Return, '\r');
    EXPECT_EQ(one->Cell(1, 3), "2500");
    EXPECT_EQ(one->Cell(2, 3), "17750");
    EXPECT_EQ(one->Cell(1, 4), "3000");
    EXPECT_EQ(one->Cell(1, 10), "9000");
    EXPECT_EQ(one->Col(), 2);
    EXPECT_EQ(one->Row(), 10);

    // Fill Down from row 28, Defaults on table 2.
    auto* menu = control<platform::PopupMenu>("PopupMenu1");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(one->selectCell(1, 28));
    menu->setPopupComponent(one);
    menuItem(menu, "Fill Down")->Click();
    EXPECT_EQ(one->Cell(1, 31), "28000");
    EXPECT_EQ(one->Cell(2, 31), one->Cell(2, 28));
    menu->setPopupComponent(two);
    menuItem(menu, "Defaults")->Click();
    EXPECT_EQ(two->Cell(1, 0), "0");
    EXPECT_EQ(two->Cell(2, 31), "31000") << "five display digits";
    metersim::MeterSim::pump(300);
    EXPECT_EQ(sim.commandCount(), 0) << testsupport::windowCommands(sim.commands()).join(' ').toStdString();

    // The date of table 1, edited in place.
    auto* date = control<platform::Label>("Label248");
    auto* editor = control<platform::Edit>("Edit7");
    ASSERT_NE(date, nullptr);
    ASSERT_NE(editor, nullptr);
    date->DblClick();
    ASSERT_TRUE(editor->Visible());
    editor->setText("2405");
    childForm()->SelectNext();
    ASSERT_TRUE(waitFor([&] { return sim.replyCount() >= 2 && frame->SendQueueCount() == 0; }, 5000));
    metersim::MeterSim::pump(50);
    EXPECT_EQ(testsupport::windowCommands(sim.commands()), QList<QByteArray>({"SW711,2405*", "SR711*"}));
    EXPECT_EQ(date->Caption(), "2405");
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

}  // namespace
