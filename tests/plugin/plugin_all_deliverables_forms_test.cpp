// Every deliverable's module, one row each, builds its window as the program loads it: from the
// model profile and form description embedded in the module (with the pictures the form
// names), every control the window class declares found in the form, every handler the form
// names published by the deliverable. A module that cannot build its window fails its row at
// once with the loader's message: the file, the line and the control or key at fault.
// A new deliverable is one more row in tests/plugin/all_deliverables.h.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>

#include "all_deliverables.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/package.h"
#include "plugin_fixture.h"

namespace {

using plugintest::AnyDeliverable;
using plugintest::kAllDeliverables;

using ShowChild = bool (*)(host::HostInterface*, const char*, const char*);
using KillChild = void (*)();

class PluginAllDeliverablesForms : public ::testing::TestWithParam<AnyDeliverable> {
  protected:
    void SetUp() override {
        previous_ = platform::setErrorReporter([this](const QString& m) { errors << m; });
    }
    void TearDown() override { platform::setErrorReporter(previous_); }

    QStringList errors;

  private:
    platform::ErrorReporter previous_;
};

TEST_P(PluginAllDeliverablesForms, TheModuleBuildsItsWindowFromItsOwnFormWithoutALoadError) {
    const AnyDeliverable& d = GetParam();
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/lib%1.so").arg(QLatin1String(d.name));
    ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
    platform::Package module;
    ASSERT_TRUE(module.load(path)) << qPrintable(module.errorString());
    const auto show = module.lookup<ShowChild>("_ShowChild");
    const auto kill = module.lookup<KillChild>("_KillChild");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(kill, nullptr);

    plugintest::FakeHost host;
    EXPECT_TRUE(show(&host, "MODEL", "1.00"));
    // What the loader reported is the failure: nothing else says why a window is missing.
    EXPECT_EQ(errors, QStringList()) << qPrintable(errors.join('\n'));
    ASSERT_NE(host.childWindow, nullptr) << "no window: " << qPrintable(errors.join('\n'));
    EXPECT_EQ(host.childWindow->windowTitle(), QStringLiteral("MODEL  1.00"));
    // The window starts its read of the meter as soon as it is built.
    EXPECT_FALSE(host.sent.isEmpty());
    kill();
    module.unload();
}

// A press on a cell of the Data Table shows, as the grid's tool tip, the register the cell
// holds: the same in the window of every deliverable.
TEST_P(PluginAllDeliverablesForms, ThePressedDataTableCellsHintNamesItsRegister) {
    const AnyDeliverable& d = GetParam();
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/lib%1.so").arg(QLatin1String(d.name));
    platform::Package module;
    ASSERT_TRUE(module.load(path)) << qPrintable(module.errorString());
    const auto show = module.lookup<ShowChild>("_ShowChild");
    const auto kill = module.lookup<KillChild>("_KillChild");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(kill, nullptr);
    plugintest::FakeHost host;
    ASSERT_TRUE(show(&host, "MODEL", "1.00"));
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
    kill();
    module.unload();
}

// Every page of the window at its 800 x 600 design size: the controls of a page that reaches
// beyond its window come into view as the user scrolls to the page's end (the wheel, or the
// scroll bars the page shows then), the lowest and the rightmost of them included.
TEST_P(PluginAllDeliverablesForms, EveryControlOfEveryPageCanBeScrolledIntoView) {
    const AnyDeliverable& d = GetParam();
    const QString path =
        QCoreApplication::applicationDirPath() + QStringLiteral("/lib%1.so").arg(QLatin1String(d.name));
    platform::Package module;
    ASSERT_TRUE(module.load(path)) << qPrintable(module.errorString());
    const auto show = module.lookup<ShowChild>("_ShowChild");
    const auto kill = module.lookup<KillChild>("_KillChild");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(kill, nullptr);
    plugintest::FakeHost host;
    ASSERT_TRUE(show(&host, "MODEL", "1.00"));
    QWidget* window = host.childWindow;
    ASSERT_NE(window, nullptr) << qPrintable(errors.join('\n'));
    window->resize(800, 600);
    window->show();
    QApplication::processEvents();
    platform::PageControl* pages = nullptr;
    for (QTabBar* tabs : window->findChildren<QTabBar*>())
        if (auto* pc =
                dynamic_cast<platform::PageControl*>(platform::Control::ofWidget(tabs->parentWidget())))
            if (pc->Name() == QStringLiteral("PageControl1")) pages = pc;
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
    kill();
    module.unload();
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginAllDeliverablesForms, ::testing::ValuesIn(kAllDeliverables),
                         [](const ::testing::TestParamInfo<AnyDeliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
