// The About box: its lines with the release and the file versions, closing it with a
// click, and the help file opened afterwards when there is one.
#include <QDir>

#include "host_test_support.h"
#include "platform/fileversion.h"

namespace hosttest {
namespace {

using HostAboutBox = HostTest;

// Shows the box through the Help button; returns the memo's lines as the box showed them.
QStringList showAbout(platform::ScriptedDialogs& dialogs, host::TMainFrame& f) {
    QStringList lines;
    dialogs.onModal = [&](platform::Form& form) {
        auto& box = dynamic_cast<host::TForm2&>(form);
        lines = box.Memo1->Lines();
        return 0;
    };
    f.ToolButton10->Click();
    dialogs.onModal = nullptr;
    return lines;
}

TEST_F(HostAboutBox, ListsTheReleaseAndTheVersionsOfUtilityAndThePlugin) {
    host::TMainFrame& f = makeFrame();
    QStringList lines = showAbout(*dialogs, f);
    ASSERT_EQ(dialogs->modalForms, std::vector<QString>{QStringLiteral("TForm2")});
    ASSERT_GE(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("Quarnel Instruments Ltd"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Release: ") + kRelease));
    const int utility =
        lines.indexOf(QStringLiteral("Utility: ") + platform::fileVersion(platform::applicationFile()));
    EXPECT_EQ(utility, lines.indexOf(QStringLiteral("Release: ") + kRelease) + 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("Plugin:")).isEmpty());

    // A plug-in loaded for a file: no identification, so empty model and version texts.
    openFile(writeFile(QStringLiteral("one.cfg"), "Quarnel DP5-TEST V1.00 Configuration\r\nDATA START\r\n"));
    ASSERT_TRUE(f.PluginLoaded);
    const QString pluginVersion = platform::fileVersion(plugin.path());
    EXPECT_FALSE(pluginVersion.isEmpty());
    lines = showAbout(*dialogs, f);
    EXPECT_EQ(lines.value(utility + 1), QStringLiteral("Plugin:    : ") + pluginVersion);

    // After an identification the meter's texts come first.
    f.CloseChild(nullptr);
    ASSERT_NO_FATAL_FAILURE(connectAndUpload());
    lines = showAbout(*dialogs, f);
    EXPECT_EQ(lines.value(utility + 1), QStringLiteral("Plugin:  DP5-TEST V1.00 : ") + pluginVersion);
    EXPECT_EQ(lines.size(), utility + 3);
}

TEST_F(HostAboutBox, AClickAnywhereClosesItAndTheHelpFileOpensWhenItExists) {
    host::TMainFrame& f = makeFrame();
    QStringList helpCalls;
    f.OnShowHelp = [&](const QString& file, const QString& topic) {
        helpCalls << file + QLatin1Char('#') + topic;
    };
    host::TForm2* box = f.AboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption(), QStringLiteral("About..."));
    EXPECT_EQ(box->Image1->Width(), 401);
    EXPECT_FALSE(box->Image1->Picture().isNull());

    for (platform::Component* target :
         {static_cast<platform::Component*>(box->Image1), static_cast<platform::Component*>(box->Memo1),
          static_cast<platform::Component*>(box)}) {
        int result = -1;
        dialogs->onModal = [&](platform::Form& form) {
            EXPECT_TRUE(form.inModal());
            if (auto* c = dynamic_cast<platform::Control*>(target); c && target != box)
                c->OnClick(c);
            else
                box->OnClick(box);
            result = form.getModalResult();
            return 0;
        };
        f.About1->Click();
        EXPECT_EQ(result, int(platform::ModalResult::Cancel)) << qPrintable(target->Name());
    }
    EXPECT_TRUE(helpCalls.isEmpty());
    EXPECT_EQ(box->Width(), box->Image1->Width());

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmpPath(QString())));
    writeFile(QStringLiteral("Utility.hlp"), "help");
    dialogs->onModal = [](platform::Form&) { return int(platform::ModalResult::Cancel); };
    f.ClickAbout(nullptr);
    QDir::setCurrent(previous);
    EXPECT_EQ(helpCalls, QStringList{QStringLiteral("Utility.hlp#Welcome")});
}

}  // namespace
}  // namespace hosttest
