// Every deliverable's module, one row each, builds its window as the program loads it: from the
// model profile and form description embedded in the module (with the pictures the form
// names), every control the window class declares found in the form, every handler the form
// names published by the deliverable. A module that cannot build its window fails its row at
// once with the loader's message: the file, the line and the control or key at fault.
// A new deliverable is one more row in tests/plugin/all_deliverables.h.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>

#include "all_deliverables.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/package.h"
#include "plugin_fixture.h"
#include "shown_captions.h"

namespace {

using plugintest::AnyDeliverable;
using plugintest::kAllDeliverables;

using ShowChild = bool (*)(host::HostInterface*, const char*, const char*);
using KillChild = void (*)();
using ReceiveData = void (*)(const char*);
using PrintPage = void (*)();

// The window's page control (PageControl1).
platform::PageControl* windowPages(QWidget* window) {
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (auto* pc =
                dynamic_cast<platform::PageControl*>(platform::Control::ofWidget(tabs->parentWidget())))
            if (pc->Name() == QStringLiteral("PageControl1")) return pc;
    return nullptr;
}

// A printer page that is an image: what a print paints lands in it, scaled to fit it as on
// paper.
class ImagePage : public QPdfWriter {
  public:
    ImagePage(QIODevice* out, QSize size) : QPdfWriter(out), image(size, QImage::Format_RGB32) {
        image.fill(Qt::white);
    }
    QImage image;

  protected:
    QPaintDevice* redirected(QPoint*) const override { return const_cast<QImage*>(&image); }
};

// A key pressed and released where the window's keys go.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = window->focusWidget();
    ASSERT_NE(to, nullptr) << "no widget has the focus";
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &up);
}

class PluginAllDeliverablesForms : public ::testing::TestWithParam<AnyDeliverable> {
  protected:
    void SetUp() override {
        previous_ = platform::setErrorReporter([this](const QString& m) { errors << m; });
    }
    void TearDown() override {
        if (shown_) kill_();
        module.unload();
        platform::setErrorReporter(previous_);
    }

    // Loads the row's module as the program does, with its entry points to show and to kill
    // its window.
    void loadModule() {
        const QString path = QCoreApplication::applicationDirPath() +
                             QStringLiteral("/lib%1.so").arg(QLatin1String(GetParam().name));
        ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
        ASSERT_TRUE(module.load(path)) << qPrintable(module.errorString());
        show_ = module.lookup<ShowChild>("_ShowChild");
        kill_ = module.lookup<KillChild>("_KillChild");
        ASSERT_NE(show_, nullptr);
        ASSERT_NE(kill_, nullptr);
    }

    // The module builds its window for a meter "MODEL" "1.00"; killed at the test's end.
    bool showWindow() {
        shown_ = true;
        return show_(&host, "MODEL", "1.00");
    }

    // The module's window, built as showWindow() builds it and shown at the given size.
    QWidget* windowShownAt(int width, int height) {
        if (!showWindow() || !host.childWindow) return nullptr;
        QWidget* window = host.childWindow;
        window->resize(width, height);
        window->show();
        QApplication::processEvents();
        return window;
    }

    QStringList errors;
    platform::Package module;
    plugintest::FakeHost host;

  private:
    platform::ErrorReporter previous_;
    ShowChild show_ = nullptr;
    KillChild kill_ = nullptr;
    bool shown_ = false;
};

TEST_P(PluginAllDeliverablesForms, TheModuleBuildsItsWindowFromItsOwnFormWithoutALoadError) {
    ASSERT_NO_FATAL_FAILURE(loadModule());

    EXPECT_TRUE(showWindow());
    // What the loader reported is the failure: nothing else says why a window is missing.
    EXPECT_EQ(errors, QStringList()) << qPrintable(errors.join('\n'));
    ASSERT_NE(host.childWindow, nullptr) << "no window: " << qPrintable(errors.join('\n'));
    EXPECT_EQ(host.childWindow->windowTitle(), QStringLiteral("MODEL  1.00"));
    // The window starts its read of the meter as soon as it is built.
    EXPECT_FALSE(host.sent.isEmpty());
}

// A press on a cell of the Data Table shows, as the grid's tool tip, the register the cell
// holds: the same in the window of every deliverable.
TEST_P(PluginAllDeliverablesForms, ThePressedDataTableCellsHintNamesItsRegister) {
    ASSERT_NO_FATAL_FAILURE(loadModule());
    ASSERT_TRUE(showWindow());
    ASSERT_NE(host.childWindow, nullptr) << qPrintable(errors.join('\n'));
    QTableView* table = nullptr;
    for (QTableView* view : host.childWindow->findChildren<QTableView*>())
        if (const platform::Control* c = platform::Control::ofWidget(view); c && c->Name() == "StringGrid1")
            table = view;
    ASSERT_NE(table, nullptr) << "no Data Table";
    host.childWindow->resize(800, 600);
    const struct {
        int row, col;
        const char* hint;
    } cases[] = {{0, 0, "Register: A"}, {0, 3, "Register: D"}, {3, 1, "Register: Z"}, {3, 4, ""},
                 {4, 0, "Register: 0"}, {5, 2, "Register: 10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        table->setToolTip(QStringLiteral("stale"));
        const QPoint at(table->columnViewportPosition(c.col) + 3, table->rowViewportPosition(c.row) + 3);
        // A press and release of the left button, as a click on the cell gives.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(table->viewport(), &event);
        }
        EXPECT_EQ(table->toolTip(), QString::fromLatin1(c.hint));
    }
}

// Every page of the window at its 800 x 600 design size: the controls of a page that reaches
// beyond its window come into view as the user scrolls to the page's end (the wheel, or the
// scroll bars the page shows then), the lowest and the rightmost of them included.
TEST_P(PluginAllDeliverablesForms, EveryControlOfEveryPageCanBeScrolledIntoView) {
    ASSERT_NO_FATAL_FAILURE(loadModule());
    QWidget* window = windowShownAt(800, 600);
    ASSERT_NE(window, nullptr) << qPrintable(errors.join('\n'));
    platform::PageControl* pages = windowPages(window);
    ASSERT_NE(pages, nullptr);
    QWidget* client = pages->clientWidget();
    int beyond = 0;  // pages that reach beyond the window
    for (int i = 0; i < pages->PageCount(); ++i) {
        platform::TabSheet* sheet = pages->Pages(i);
        if (!sheet->TabVisible()) continue;
        SCOPED_TRACE(sheet->Caption().toStdString());
        pages->userSelect(i);
        QApplication::processEvents();
        // The lowest and the rightmost control placed on the page.
        platform::Control* lowest = nullptr;
        platform::Control* rightmost = nullptr;
        for (platform::Control* c : sheet->Controls()) {
            if (!c->Visible() || c->getAlign() != platform::Align::None) continue;
            if (!lowest || c->Top() + c->Height() > lowest->Top() + lowest->Height()) lowest = c;
            if (!rightmost || c->Left() + c->Width() > rightmost->Left() + rightmost->Width()) rightmost = c;
        }
        if (!lowest) continue;
        const QRect view = client->contentsRect();
        const auto shownAt = [&](platform::Control* c) {
            return QRect(c->widget()->mapTo(client, QPoint(0, 0)), c->widget()->size());
        };
        if (view.contains(shownAt(lowest)) && view.contains(shownAt(rightmost))) continue;
        ++beyond;
        // To the end of the page, down and right, as the user drags the scroll bars there.
        for (QScrollBar* bar : client->findChildren<QScrollBar*>())
            if (bar->isVisible()) bar->setValue(bar->maximum());
        QApplication::processEvents();
        // The far ends come into view (a control wider or taller than the window shows its end).
        EXPECT_LE(shownAt(lowest).bottom(), view.bottom()) << qPrintable(lowest->Name());
        EXPECT_LE(shownAt(rightmost).right(), view.right()) << qPrintable(rightmost->Name());
    }
    RecordProperty("pages beyond the window", beyond);
}

// The keyboard reaches every page: Ctrl+Tab steps through every page that has a tab, from a
// control on the page or from the tab bar, round to the first; Shift+Tab from the page's
// first control reaches the tab bar, where the arrow keys turn the pages; Ctrl+Shift+Tab,
// Ctrl+PageDown and Ctrl+PageUp step as well.
TEST_P(PluginAllDeliverablesForms, CtrlTabReachesEveryPageAndShiftTabReachesTheTabBar) {
    ASSERT_NO_FATAL_FAILURE(loadModule());
    const auto receive = module.lookup<ReceiveData>("_ReceiveData");
    ASSERT_NE(receive, nullptr);
    QWidget* window = windowShownAt(800, 600);
    ASSERT_NE(window, nullptr) << qPrintable(errors.join('\n'));
    // A line from the meter with no backlog behind it: the pages can be switched.
    receive("?");
    platform::PageControl* pages = windowPages(window);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(pages->EnabledToForm());
    platform::Form* form = pages->form();
    ASSERT_NE(form, nullptr);
    QTabBar* tabs = pages->widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QStringList withTabs;
    for (int i = 0; i < pages->PageCount(); ++i)
        if (pages->Pages(i)->TabVisible()) withTabs << pages->Pages(i)->Caption();
    ASSERT_GT(withTabs.size(), 2);
    ASSERT_EQ(pages->ActivePage()->Caption(), withTabs.front());
    const auto onShownPage = [&] {
        const platform::Control* c = form->ActiveControl();
        while (c && c != pages->ActivePage()) c = c->Parent();
        return c != nullptr;
    };

    // Tab from the tab bar goes onto the first page; Shift+Tab comes back to the tab bar.
    form->SelectNext();
    ASSERT_EQ(form->ActiveControl(), pages);
    pressKey(window, Qt::Key_Tab);
    ASSERT_TRUE(onShownPage()) << "Tab stays off the page";
    pressKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl(), pages);
    EXPECT_EQ(window->focusWidget(), tabs);
    pressKey(window, Qt::Key_Right);
    EXPECT_EQ(pages->ActivePage()->Caption(), withTabs[1]);
    pressKey(window, Qt::Key_Left);
    EXPECT_EQ(pages->ActivePage()->Caption(), withTabs[0]);

    // Ctrl+Tab, first from a control on the page, then from the tab bar, round to the first.
    pressKey(window, Qt::Key_Tab);
    ASSERT_TRUE(onShownPage()) << "Tab stays off the page";
    QStringList visited;
    for (int i = 0; i < withTabs.size(); ++i) {
        pressKey(window, Qt::Key_Tab, Qt::ControlModifier);
        visited << pages->ActivePage()->Caption();
    }
    EXPECT_EQ(visited, withTabs.mid(1) << withTabs.front());
    EXPECT_EQ(window->focusWidget(), tabs);

    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString page;
    } steps[] = {
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, withTabs.back()},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, withTabs.front()},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, withTabs[1]},
        {"Ctrl+PageUp", Qt::Key_PageUp, Qt::ControlModifier, withTabs.front()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        pressKey(window, s.key, s.mods);
        EXPECT_EQ(pages->ActivePage()->Caption(), s.page);
    }
}

// Every caption of every page shows its whole text, apart from the others (shown_captions.h),
// those the window gives while it runs included.
TEST_P(PluginAllDeliverablesForms, EveryCaptionOfEveryPageIsShownWholeAndApartFromTheOthers) {
    ASSERT_NO_FATAL_FAILURE(loadModule());
    const auto receive = module.lookup<ReceiveData>("_ReceiveData");
    ASSERT_NE(receive, nullptr);
    QWidget* window = windowShownAt(800, 600);
    ASSERT_NE(window, nullptr) << qPrintable(errors.join('\n'));
    receive("?");
    platform::PageControl* pages = windowPages(window);
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->PageCount(); ++i) {
        platform::TabSheet* sheet = pages->Pages(i);
        if (!sheet->TabVisible()) continue;
        SCOPED_TRACE(sheet->Caption().toStdString());
        pages->userSelect(i);
        QApplication::processEvents();
        EXPECT_EQ(plugintest::captionFaults(sheet->widget()), QStringList());
    }
    // Captions the window gives while it runs (a macro file read offers to "Add" its macro or
    // to "Replace with" it).
    platform::Form* form = pages->form();
    ASSERT_NE(form, nullptr);
    const struct {
        const char* control;
        const char* caption;
    } givenLater[] = {{"CheckBox219", "Replace with"}, {"CheckBox219", "Add"}};
    for (const auto& later : givenLater)
        if (auto* box =
                dynamic_cast<platform::CheckBox*>(form->FindComponent(QLatin1String(later.control)))) {
            box->setCaption(QLatin1String(later.caption));
            EXPECT_LE(box->widget()->sizeHint().width(), box->widget()->width())
                << later.control << " \"" << later.caption << "\" is cut";
        }
}

// The summary of setpoints shows each setpoint's source in a column of its own: the longest
// source a meter gives ("Primary Display") in every column covers none of its neighbours.
TEST_P(PluginAllDeliverablesForms, TheSummarysLongestSourcesCoverNoNeighbour) {
    ASSERT_NO_FATAL_FAILURE(loadModule());
    QWidget* window = windowShownAt(800, 600);
    ASSERT_NE(window, nullptr) << qPrintable(errors.join('\n'));
    platform::PageControl* pages = windowPages(window);
    ASSERT_NE(pages, nullptr);
    platform::Form* form = pages->form();
    ASSERT_NE(form, nullptr);
    const char* sources[] = {"Label1064", "Label1101", "Label1142", "Label1157", "Label1194", "Label1235"};
    platform::TabSheet* sheet = nullptr;
    for (const char* name : sources)
        if (auto* label = dynamic_cast<platform::Label*>(form->FindComponent(QLatin1String(name)))) {
            label->setCaption(QStringLiteral("Primary Display"));
            for (platform::Control* c = label; c && !sheet; c = c->Parent())
                sheet = dynamic_cast<platform::TabSheet*>(c);
        }
    if (!sheet) return;  // a window without the summary
    for (int i = 0; i < pages->PageCount(); ++i)
        if (pages->Pages(i) == sheet) pages->userSelect(i);
    QApplication::processEvents();
    EXPECT_EQ(plugintest::captionFaults(sheet->widget()), QStringList());
}

// Print puts the page in view on paper whole, as large as its controls reach, also when the
// window is far smaller than the page and the page is scrolled: the print is the page as it
// is rendered at its full size. A module without a print entry point leaves Print to nobody.
TEST_P(PluginAllDeliverablesForms, APrintHoldsTheWholePageWhateverTheWindowShowsOfIt) {
    const AnyDeliverable& d = GetParam();
    ASSERT_NO_FATAL_FAILURE(loadModule());
    if (d.family != plugintest::Family::Series) {
        EXPECT_EQ(module.lookup<PrintPage>("_PrintPage"), nullptr);
        return;
    }
    ASSERT_NE(module.lookup<PrintPage>("_PrintPage"), nullptr);
    QWidget* window = windowShownAt(520, 360);
    ASSERT_NE(window, nullptr) << qPrintable(errors.join('\n'));
    platform::PageControl* pages = windowPages(window);
    ASSERT_NE(pages, nullptr);
    platform::Form* form = pages->form();
    ASSERT_NE(form, nullptr);
    QStringList larger;  // the pages larger than the window shows
    for (int i = 0; i < pages->PageCount(); ++i) {
        platform::TabSheet* sheet = pages->Pages(i);
        if (!sheet->TabVisible()) continue;
        SCOPED_TRACE(sheet->Caption().toStdString());
        pages->userSelect(i);
        QApplication::processEvents();
        QWidget* page = sheet->widget();
        // A page filled by a scroll box holds its controls in the box's content.
        const platform::Container* holder = sheet;
        for (platform::Control* c : sheet->Controls())
            if (auto* box = dynamic_cast<platform::ScrollBox*>(c);
                box && box->Visible() && box->getAlign() == platform::Align::Client)
                holder = box;
        QWidget* content = holder->clientWidget();
        auto* area = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        // Scrolled half way, as a user may leave it.
        for (QScrollArea* scrolled : {area, qobject_cast<QScrollArea*>(holder->widget())})
            if (scrolled)
                for (QScrollBar* bar : {scrolled->horizontalScrollBar(), scrolled->verticalScrollBar()})
                    bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
        // How far the page's placed controls reach.
        QSize reach;
        for (platform::Control* c : holder->Controls())
            if (c->Visible() && c->getAlign() == platform::Align::None)
                reach = reach.expandedTo(QSize(c->Left() + c->Width(), c->Top() + c->Height()));
        if (reach.width() > area->viewport()->width() || reach.height() > area->viewport()->height())
            larger << sheet->Caption();
        // The page rendered at its full size.
        const QImage whole = content->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_GE(whole.width(), reach.width());
        EXPECT_GE(whole.height(), reach.height());
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        ImagePage paper(&pdf, whole.size());
        form->Print(&paper);
        EXPECT_EQ(paper.image, whole);
    }
    if (d.name == std::string("CedarB")) {
        EXPECT_TRUE(larger.contains("Display Settings")) << qPrintable(larger.join(", "));
    }
    RecordProperty("pages larger than the window", larger.join(", ").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginAllDeliverablesForms, ::testing::ValuesIn(kAllDeliverables),
                         [](const ::testing::TestParamInfo<AnyDeliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
