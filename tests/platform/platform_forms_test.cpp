// Forms built from descriptions: the main window and a dialog as the program has them,
// load errors, per-model overrides, handler binding, modal runs and layout.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/formdesc.h"

using namespace platform;

namespace {

// The source-directory macro is joined with the forms folder, and the file name is appended as
// given. For example, "about.yaml" becomes <source>/tests/platform/forms/about.yaml.
QString formPath(const QString& file) {
    return QStringLiteral(CORVANE_SOURCE_DIR "/tests/platform/forms/") + file;
}

// The main window's members, as the host program declares them.
class MainFrame : public Form {
  public:
    // Each member starts null. The tests read these members only after the constructor's load()
    // call, reaching each one through the name passed to declare().
    MainMenu* MainMenu1 = nullptr;
    MenuItem *File1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *N2 = nullptr, *Exit2 = nullptr,
             *Help1 = nullptr, *About1 = nullptr;
    ToolBar* ToolBar2 = nullptr;
    ToolButton *ToolButton9 = nullptr, *ToolButton1 = nullptr, *ToolButton10 = nullptr;
    ProgressBar* ProgressBar1 = nullptr;
    Panel* Panel1 = nullptr;
    Image* Image1 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    Timer* Timer2 = nullptr;

    // Each run of a published handler appends "Name(sender)" here, with "null" when no sender is
    // passed. The tests compare the whole vector, so both the order and the count of entries
    // matter.
    std::vector<QString> calls;

    // All declare() and publish() calls come before load(). The first test shows FormCreate
    // already recorded once the constructor returns, so handlers must be published by the time the
    // description is loaded.
    MainFrame() : Form("TMainFrame") {
        declare(MainMenu1, "MainMenu1");
        declare(File1, "File1");
        declare(Open1, "Open1");
        declare(Save1, "Save1");
        declare(N2, "N2");
        declare(Exit2, "Exit2");
        declare(Help1, "Help1");
        declare(About1, "About1");
        declare(ToolBar2, "ToolBar2");
        declare(ToolButton9, "ToolButton9");
        declare(ToolButton1, "ToolButton1");
        declare(ToolButton10, "ToolButton10");
        declare(ProgressBar1, "ProgressBar1");
        declare(Panel1, "Panel1");
        declare(Image1, "Image1");
        declare(StatusBar1, "StatusBar1");
        declare(Timer2, "Timer2");
        // One lambda is made per name. n is captured by value, so each handler reports its own
        // name. For example, a click on ToolButton9 that is bound to Open1Click logs
        // "Open1Click(ToolButton9)".
        for (const char* name :
             {"Open1Click", "Exit", "ClickAbout", "StatusBarResize", "TimeOut", "FormCreate"}) {
            QString n = name;
            publish(n, NotifyEvent([this, n](Component* sender) {
                        calls.push_back(n + "(" + (sender ? sender->Name() : QString("null")) + ")");
                    }));
        }
        load(formPath("mainframe.yaml"));
    }
};

class About : public Form {
  public:
    Image* Image1 = nullptr;
    Memo* Memo1 = nullptr;
    int closes = 0;
    About() : Form("TForm2") {
        declare(Image1, "Image1");
        declare(Memo1, "Memo1");
        // The handler counts the call before calling Close(). The modal test uses closes to check
        // that exactly one click ended the run.
        publish("CloseAbout", [this](Component*) {
            ++closes;
            Close();
        });
        // The memo is cleared before the line is added, so Lines() holds just {"Release: test"}
        // each time the form is shown.
        publish("FormShow", [this](Component*) {
            Memo1->clear();
            Memo1->addLine("Release: test");
        });
        load(formPath("about.yaml"));
    }
};

class Confirm : public Form {
  public:
    Panel* Buttons = nullptr;
    Button *OkButton = nullptr, *CancelButton = nullptr, *PlainButton = nullptr;
    // This counts Apply runs. The modal test expects 1 after one click on PlainButton, a button
    // that carries no modal result.
    int applied = 0;
    Confirm() : Form("TConfirm") {
        declare(Buttons, "Buttons");
        declare(OkButton, "OkButton");
        declare(CancelButton, "CancelButton");
        declare(PlainButton, "PlainButton");
        publish("Apply", [this](Component*) { ++applied; });
        load(formPath("confirm.yaml"));
    }
};

}  // namespace

TEST(FormsLoad, MainFrameIsAnMdiFrameWithItsMenuBarsAndTimer) {
    MainFrame f;
    EXPECT_EQ(f.FormStyle(), Form::Style::MdiFrame);
    ASSERT_NE(f.mdiArea(), nullptr);
    EXPECT_EQ(f.Caption(), "Quarnel Corvane");
    EXPECT_EQ(f.window()->windowTitle(), "Quarnel Corvane");
    // The same 800 shows up in the layout test as the width of the tool bar and of the MDI area.
    EXPECT_EQ(f.window()->maximumWidth(), 800);

    // Menus: captions, state, help context, nesting, and the window's menu bar.
    EXPECT_EQ(f.File1->Caption(), "&File");
    EXPECT_EQ(f.File1->HelpContext(), 1);
    ASSERT_EQ(f.File1->items().size(), 4u);
    EXPECT_EQ(f.File1->items()[3], f.Exit2);
    EXPECT_FALSE(f.Save1->Enabled());
    EXPECT_TRUE(f.Open1->Enabled());
    EXPECT_EQ(f.N2->Caption(), "-");
    ASSERT_EQ(f.MainMenu1->items().size(), 2u);
    EXPECT_EQ(f.MainMenu1->items()[1], f.Help1);
    // The main menu's two top items, File1 and Help1, appear as the two actions of the window's
    // menu bar.
    EXPECT_EQ(f.window()->menuBar()->actions().size(), 2);

    // Tool bar: buttons in order with the unnamed separator, images and hints.
    ASSERT_EQ(f.ToolBar2->ButtonCount(), 4);
    EXPECT_EQ(f.ToolBar2->Buttons(0), f.ToolButton9);
    EXPECT_TRUE(f.ToolBar2->Buttons(2)->Separator());
    EXPECT_EQ(f.ToolBar2->Buttons(2)->Name(), "");
    EXPECT_EQ(f.ToolBar2->Indent(), 5);
    EXPECT_EQ(f.ToolButton1->ImageIndex(), 1);
    EXPECT_EQ(f.ToolButton9->Hint(), "Open File from disk");
    EXPECT_FALSE(f.ToolButton1->Enabled());
    EXPECT_FALSE(f.ToolBar2->image(0).isNull());

    EXPECT_EQ(f.ProgressBar1->Max(), 10);
    EXPECT_EQ(f.ProgressBar1->Step(), 1);
    ASSERT_EQ(f.StatusBar1->PanelCount(), 2);
    EXPECT_EQ(f.StatusBar1->PanelText(0), "Open configuration file or Upload data");
    EXPECT_EQ(f.StatusBar1->PanelWidth(0), 500);
    EXPECT_EQ(f.StatusBar1->PanelText(1), "Disconnected");
    EXPECT_FALSE(f.Timer2->Enabled());
    EXPECT_EQ(f.Timer2->Interval(), 200);
    EXPECT_EQ(f.FindComponent("Image1"), f.Image1);
    EXPECT_EQ(f.Image1->Parent(), f.Panel1);
    // OnCreate ran once, at the end of loading.
    EXPECT_EQ(f.calls, std::vector<QString>{"FormCreate(TMainFrame)"});
}

TEST(FormsLoad, MainFrameStacksTopBarsAboveTheMdiAreaAndTheStatusBarBelow) {
    MainFrame f;
    EXPECT_EQ(f.ToolBar2->Top(), 0);
    EXPECT_EQ(f.ToolBar2->Width(), 800);
    EXPECT_EQ(f.ProgressBar1->Top(), f.ToolBar2->Top() + f.ToolBar2->Height());
    EXPECT_EQ(f.ProgressBar1->Height(), 7);
    // The bars stack with no gaps. With the tool bar at top 0 and height h, the progress bar sits
    // at h and Panel1 at h + 7.
    EXPECT_EQ(f.Panel1->Top(), f.ProgressBar1->Top() + 7);
    // The logo panel is as high as its picture.
    EXPECT_EQ(f.Image1->Height(), f.Image1->Picture().height());
    EXPECT_GE(f.Panel1->Height(), f.Image1->Height());
    EXPECT_EQ(f.StatusBar1->Top() + f.StatusBar1->Height(), 600);
    const QRect mdi = f.mdiArea()->geometry();
    EXPECT_EQ(mdi.top(), f.Panel1->Top() + f.Panel1->Height());
    // QRect::bottom() is top + height - 1, hence the + 1 when comparing with the status bar's top.
    EXPECT_EQ(mdi.bottom() + 1, f.StatusBar1->Top());
    EXPECT_EQ(mdi.width(), 800);
}

TEST(FormsLoad, ClicksReachThePublishedHandlers) {
    MainFrame f;
    f.calls.clear();
    f.ToolButton9->Click();
    f.Open1->Click();
    f.About1->Click();
    // fire() reaches the TimeOut handler even though the description leaves Timer2 disabled, as
    // the first test checks.
    f.Timer2->fire();
    f.Save1->Click();  // disabled: nothing
    EXPECT_EQ(f.calls, (std::vector<QString>{"Open1Click(ToolButton9)", "Open1Click(Open1)",
                                             "ClickAbout(About1)", "TimeOut(Timer2)"}));
}

TEST(FormsLoad, AHandlerPublishedByNameCanBeBoundInCodeAfterLoading) {
    MainFrame f;
    f.calls.clear();
    // PublishedHandler returns a pointer into the form's table of published handlers. It returns
    // null for an unknown name, as checked at the end of this test.
    const Handler* h = f.PublishedHandler(QStringLiteral("ClickAbout"));
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(std::holds_alternative<NotifyEvent>(*h));
    // Bound to a control the description left without a click handler.
    f.Save1->setEnabled(true);
    f.Save1->OnClick = std::get<NotifyEvent>(*h);
    f.Save1->Click();
    EXPECT_EQ(f.calls, (std::vector<QString>{"ClickAbout(Save1)"}));
    EXPECT_EQ(f.PublishedHandler(QStringLiteral("NoSuchHandler")), nullptr);
}

TEST(FormsLoad, AboutBoxIsADialogWithPictureAndMemo) {
    About a;
    EXPECT_EQ(a.FormStyle(), Form::Style::Dialog);
    EXPECT_EQ(a.Caption(), "About...");
    EXPECT_EQ(a.Hint(), "Click To Close");
    EXPECT_FALSE(a.Memo1->Enabled());
    EXPECT_TRUE(a.Memo1->Font().bold());
    EXPECT_EQ(a.Memo1->Font().pixelSize(), 15);
    EXPECT_EQ(a.Memo1->Height(), 209);
    // Memo1's top is 369 - 209 = 160, which matches the height of the left-aligned Image1.
    EXPECT_EQ(a.Memo1->Top() + 209, 369);
    EXPECT_EQ(a.Memo1->Width(), 405);
    EXPECT_EQ(a.Image1->Width(), 401);
    EXPECT_EQ(a.Image1->Height(), 369 - 209);
    EXPECT_EQ(a.Image1->getAlign(), Align::Left);
    EXPECT_FALSE(a.Image1->Picture().isNull());
}

TEST(FormsModal, ShowModalRaisesOnShowAndAClickClosesTheBox) {
    // While this object lives, onModal runs in place of the modal loop. Returning 0 from it leaves
    // the result the form set through CloseAbout's Close(), which is why Cancel is expected.
    ScopedScriptedDialogs scripted;
    About a;
    scripted->onModal = [&](Form& form) {
        EXPECT_TRUE(form.inModal());
        EXPECT_EQ(a.Memo1->Lines(), QStringList{"Release: test"});  // OnShow ran first
        a.Image1->Click();
        return 0;
    };
    EXPECT_EQ(a.ShowModal(), int(ModalResult::Cancel));
    EXPECT_EQ(a.closes, 1);
    // modalForms records the class name of each form that was run modally, here just one.
    EXPECT_EQ(scripted->modalForms, std::vector<QString>{"TForm2"});
    EXPECT_FALSE(a.isShown());
}

TEST(FormsModal, ButtonsWithAModalResultEndTheRun) {
    struct Case {
        const char* button;
        int result;
    };
    for (const Case& c :
         {Case{"OkButton", int(ModalResult::OK)}, Case{"CancelButton", int(ModalResult::Cancel)}}) {
        SCOPED_TRACE(c.button);
        // Each case gets a fresh scripted-dialogs scope and a fresh Confirm, so applied starts at
        // 0 and the expected 1 counts only this case's click.
        ScopedScriptedDialogs scripted;
        Confirm f;
        EXPECT_EQ(f.OkButton->ModalResult(), int(ModalResult::OK));
        // The caption is checked with its doubled ampersand, exactly as loaded.
        EXPECT_EQ(f.PlainButton->Caption(), "&&Apply");
        scripted->onModal = [&](Form& form) {
            f.PlainButton->Click();  // no modal result: the run goes on
            EXPECT_EQ(form.getModalResult(), 0);
            // The button is looked up by its declared name. Both names in the cases are Buttons in
            // confirm.yaml, so the cast holds.
            static_cast<Button*>(form.FindComponent(c.button))->Click();
            return 0;  // the form's own result stands
        };
        EXPECT_EQ(f.ShowModal(), c.result);
        EXPECT_EQ(f.getModalResult(), c.result);
        EXPECT_EQ(f.applied, 1);
    }
}

// A tool window centred on the screen: it comes up in the middle of the screen each time it
// is shown modally, wherever it was left.
TEST(FormsModal, AScreenCentredToolWindowOpensInTheMiddleOfTheScreen) {
    ScopedScriptedDialogs scripted;
    Form f("TCentred");
    f.load(parseFormDescription(R"(
class: TCentred
style: dialog
toolWindow: true
position: screenCenter
size: [616, 87]
)",
                                "centred.yaml"));
    EXPECT_TRUE(f.ScreenCentered());
    // Masking with Qt::WindowType_Mask drops the hint flags, so only the window type is compared
    // against Qt::Tool.
    EXPECT_EQ(f.window()->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QPoint middle = screen->availableGeometry().center();
    for (int run = 0; run < 2; ++run) {
        // The window is moved off-centre before each of the two runs. This checks that centring
        // happens on every ShowModal and not only the first.
        f.window()->move(3, 5);
        QPoint shownAt;
        scripted->onModal = [&](Form& form) {
            shownAt = form.window()->geometry().center();
            return int(ModalResult::OK);
        };
        EXPECT_EQ(f.ShowModal(), int(ModalResult::OK));
        // A Manhattan tolerance of 2 pixels allows for rounding when the centre of an odd-sized
        // area is taken.
        EXPECT_LE((shownAt - middle).manhattanLength(), 2) << run;
    }
    // A position value the loader does not know makes load() throw Error.
    EXPECT_THROW(Form("TBad").load(parseFormDescription("class: TBad\nposition: somewhere\n", "bad.yaml")),
                 Error);
}

TEST(FormsMdi, ChildFormGoesMaximizedIntoTheFrame) {
    MainFrame frame;
    Form child("TChildWindow");
    child.load(
        parseFormDescription("class: TChildWindow\nstyle: mdichild\nsize: [300, 200]\n"
                             "children:\n  - Label: {caption: Hello}\n",
                             "child"));
    EXPECT_EQ(child.FormStyle(), Form::Style::MdiChild);
    // addMdiChild places the child's window as the widget of a sub-window in the frame's MDI area.
    frame.addMdiChild(&child);
    ASSERT_EQ(frame.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame.mdiArea()->subWindowList().front()->widget(), child.window());
    EXPECT_TRUE(child.Maximized());
}

TEST(FormsMdi, EitherTheFrameOrTheChildMayGoFirst) {
    const char* childYaml = "class: TChildWindow\nstyle: mdichild\nchildren:\n  - Edit: {text: x}\n";
    {
        auto frame = std::make_unique<MainFrame>();
        auto child = std::make_unique<Form>("TChildWindow");
        child->load(parseFormDescription(childYaml, "child"));
        frame->addMdiChild(child.get());
        // When the child is destroyed first, its sub-window leaves the frame's list.
        child.reset();
        EXPECT_TRUE(frame->mdiArea()->subWindowList().isEmpty());
    }
    {
        auto frame = std::make_unique<MainFrame>();
        auto child = std::make_unique<Form>("TChildWindow");
        child->load(parseFormDescription(childYaml, "child"));
        frame->addMdiChild(child.get());
        // When the frame goes first, the child is left with a null window(). Show() is then still
        // called to check it does nothing harmful.
        frame.reset();
        EXPECT_EQ(child->window(), nullptr);  // its window went with the frame's MDI area
        child->Show();                        // harmless
    }
}

// A page that cannot be started is reported, not dropped in silence.
TEST(FormsPrint, APageThatCannotStartRaisesAnError) {
    QTemporaryDir dir;
    About a;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The "missing" folder is never created, so the page cannot start. Print is expected to throw
    // an Error whose text names the path, and no file may be left behind.
    printer.setOutputFileName(dir.filePath("missing/page.pdf"));
    try {
        a.Print(&printer);
        FAIL() << "no error raised";
    } catch (const platform::Error& e) {
        EXPECT_TRUE(e.text().contains("missing")) << qPrintable(e.text());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing/page.pdf")));
}

TEST(FormsPrint, ClientAreaGoesOntoAPdfPage) {
    QTemporaryDir dir;
    const QString file = dir.filePath("page.pdf");
    {
        About a;
        // The inner scope ends the form and the writer before the file is opened and read back.
        QPdfWriter pdf(file);
        a.Print(&pdf);
    }
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 1000);  // a page with a picture on it, not an empty document
}
