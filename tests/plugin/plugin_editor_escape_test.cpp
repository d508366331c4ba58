// Escape in an in-place editor closes it without writing, in every window family: the
// label under it shows again with the meter's value, and leaving the editor's place
// afterwards sends nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <ostream>
#include <vector>

#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

struct Editor {
    const char* label;  // the value label double-clicked
    const char* typed;
};

struct Deliverable {
    const char* name;
    const char* map;
    std::vector<Editor> editors;
};

void PrintTo(const Deliverable& d, std::ostream* os) {
    *os << d.name;
}

const Deliverable kDeliverables[] = {
    // Numeric, text, delay-time and print-string editors of the series window.
    {"CedarB",
     "tests/support/maps/cedarb.map",
     {{"Label156", "555"}, {"Label5", "ABC"}, {"Label183", "1"}, {"Label288", "XYZ"}}},
    // The older family's numeric and text editors.
    {"Alder", "tests/support/maps/alder.map", {{"Label156", "555"}, {"Label5", "ABC"}}},
    // The generic window's numeric editor and print-string memo.
    {"Default", "tests/support/maps/default.map", {{"Label63", "555"}, {"Label35", "XYZ"}}},
};

class PluginEditorEscape : public plugintest::EndToEndTest,
                           public ::testing::WithParamInterface<Deliverable> {
  protected:
    PluginEditorEscape() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }

    void showPageOf(platform::Control* c) {
        auto* pages = control<platform::PageControl>(QStringLiteral("PageControl1"));
        for (platform::Container* p = c->Parent(); p; p = p->Parent())
            if (auto* sheet = dynamic_cast<platform::TabSheet*>(p);
                sheet && pages && sheet->pageControl() == pages)
                pages->setActivePage(sheet);
    }

    // The in-place editor that is open, if any.
    platform::WinControl* openEditor() const {
        for (const char* name : {"Edit7", "MaskEdit1", "Memo6"})
            if (auto* e = control<platform::WinControl>(QString::fromLatin1(name)); e && e->Visible())
                return e;
        return nullptr;
    }
};

TEST_P(PluginEditorEscape, EscapeClosesTheEditorWithoutWriting) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    for (const Editor& e : GetParam().editors) {
        SCOPED_TRACE(e.label);
        auto* label = control<platform::Label>(QString::fromLatin1(e.label));
        ASSERT_NE(label, nullptr);
        showPageOf(label);
        const QString shown = label->Caption();
        sim.clearTraffic();
        label->DblClick();
        platform::WinControl* editor = openEditor();
        ASSERT_NE(editor, nullptr) << "no editor opened";
        editor->typeText(QString::fromLatin1(e.typed));

        // The key as the keyboard delivers it to the editor's widget.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QApplication::sendEvent(editor->widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        QApplication::sendEvent(editor->widget(), &release);

        EXPECT_FALSE(editor->Visible()) << "Escape closes the editor";
        EXPECT_TRUE(label->Visible());
        EXPECT_EQ(label->Caption(), shown);
        // The focus moving on afterwards writes nothing either.
        childForm()->SelectNext();
        ASSERT_NO_FATAL_FAILURE(settle());
        for (const QByteArray& command : testsupport::windowCommands(sim.commands()))
            EXPECT_FALSE(command.startsWith("SW")) << command.constData();
        EXPECT_EQ(label->Caption(), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, PluginEditorEscape, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<Deliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
