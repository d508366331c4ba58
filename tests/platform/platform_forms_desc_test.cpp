// Form descriptions: load errors that name the control, per-model overrides, properties
// landing on the controls, and automatic placement of large pages.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include "platform/errors.h"
#include "platform/form.h"
#include "platform/formdesc.h"

using namespace platform;

namespace {

// Builds a path under the source tree's tests/platform/forms folder. CORVANE_SOURCE_DIR is joined
// to the literal at compile time, so the build must define it as a string literal.
QString formPath(const QString& file) {
    return QStringLiteral(CORVANE_SOURCE_DIR "/tests/platform/forms/") + file;
}

// The error text of loading `yaml` into a form that declares `members` (name -> kind)
// and publishes a notify handler "Clicked" and a key handler "KeyFilter"; empty when it
// loads.
QString loadError(const QString& yaml, const std::vector<std::pair<QString, QString>>& members) {
    Form f("TProbe");
    // There is one local pointer per kind, shared by every member of that kind. Two names of one
    // kind, as in the "declared twice" case, are declared against the same variable. Only the
    // error text is read afterwards, never these pointers.
    Label* label = nullptr;
    Edit* edit = nullptr;
    Timer* timer = nullptr;
    Image* image = nullptr;
    // The checks are separate ifs with no else. A kind outside these four is skipped, so its name
    // is never declared.
    for (const auto& [name, kind] : members) {
        if (kind == "Image") f.declare(image, name);
        if (kind == "Label") f.declare(label, name);
        if (kind == "Edit") f.declare(edit, name);
        if (kind == "Timer") f.declare(timer, name);
    }
    // Both handlers are published before load so the description can name them. "Clicked" is a
    // NotifyEvent, which is why binding it to OnKeyPress is rejected in the "handler of another
    // type" case. "KeyFilter" is a key handler, and it is refused on a Label's OnKeyPress as an
    // event that does not apply.
    f.publish("Clicked", NotifyEvent([](Component*) {}));
    f.publish("KeyFilter", KeyPressEvent([](Component*, char&) {}));
    // Only Error is caught, so any other exception escapes and fails the test. A load that
    // succeeds returns an empty QString, which the cases with no expected fragments compare
    // against "".
    try {
        f.load(parseFormDescription(yaml, "probe.yaml"));
    } catch (const Error& e) {
        return e.text();
    }
    return {};
}

}  // namespace

// Each case loads a small description into a probe form. It then checks that the failure message
// both locates itself and contains every expected fragment, usually the control's name plus the
// specific complaint.
TEST(FormsErrors, EveryLoadErrorNamesTheControl) {
    struct Case {
        const char* what;
        const char* yaml;
        std::vector<std::pair<QString, QString>> members;
        QStringList expected;  // fragments of the message
    };
    // Each case's YAML is appended after "children:". That is why every case starts with "  - ",
    // two spaces deep.
    const QString head = "class: TProbe\nchildren:\n";
    const std::vector<Case> cases = {
        {"loads", "  - Label Label1: {caption: x, OnClick: Clicked}\n", {{"Label1", "Label"}}, {}},
        {"not declared",
         "  - Label Label1: {}\n  - Label Label2: {}\n",
         {{"Label1", "Label"}},
         {"Label2", "not declared"}},
        {"member missing",
         "  - Label Label1: {}\n",
         {{"Label1", "Label"}, {"Edit1", "Edit"}},
         {"Edit1", "missing from the description"}},
        {"declared twice",
         "  - Label Label1: {}\n",
         {{"Label1", "Label"}, {"Label1", "Label"}},
         {"Label1", "declared twice"}},
        {"twice in the description",
         "  - Label Label1: {}\n  - Label Label1: {}\n",
         {{"Label1", "Label"}},
         {"Label1", "twice"}},
        {"kind does not fit",
         "  - Edit Label1: {}\n",
         {{"Label1", "Label"}},
         {"Label1", "Edit", "does not fit"}},
        {"handler not published",
         "  - Label Label1: {OnClick: Vanished}\n",
         {{"Label1", "Label"}},
         {"Label1", "Vanished", "not published"}},
        {"handler of another type",
         "  - Edit Edit1: {OnKeyPress: Clicked}\n",
         {{"Edit1", "Edit"}},
         {"Edit1", "OnKeyPress", "Clicked", "does not fit"}},
        {"event of another kind",
         "  - Label Label1: {OnKeyPress: KeyFilter}\n",
         {{"Label1", "Label"}},
         {"Label1", "OnKeyPress", "does not apply"}},
        {"unknown kind", "  - Gauge Gauge1: {}\n", {}, {"Gauge1", "unknown kind Gauge"}},
        {"unknown property",
         "  - Label Label1: {captoin: x}\n",
         {{"Label1", "Label"}},
         {"Label1", "captoin"}},
        {"bad value",
         "  - Timer Timer1: {interval: soon}\n",
         {{"Timer1", "Timer"}},
         {"Timer1", "interval", "soon"}},
        {"missing picture",
         "  - Image Logo: {picture: /nonexistent/logo.jpg}\n",
         {{"Logo", "Image"}},
         {"Logo", "picture", "/nonexistent/logo.jpg"}},
        {"control in a non-container",
         "  - Label Label1:\n      children:\n        - Edit Edit1: {}\n",
         {{"Label1", "Label"}, {"Edit1", "Edit"}},
         {"Edit1", "cannot be placed in Label1"}},
        {"popup menu not in the description",
         "  - Label Label1: {popupMenu: GridMenu}\n",
         {{"Label1", "Label"}},
         {"Label1", "popupMenu", "GridMenu"}},
        {"popup menu of another kind",
         "  - Label Label1: {popupMenu: Timer1}\n  - Timer Timer1: {}\n",
         {{"Label1", "Label"}, {"Timer1", "Timer"}},
         {"Label1", "Timer1", "not a PopupMenu"}},
        {"more column widths than columns",
         "  - StringGrid: {colCount: 2, colWidths: [40, 50, 60]}\n",
         {},
         {"StringGrid", "colWidths", "3 widths for 2 columns"}},
        {"scroll bars neither none nor both",
         "  - StringGrid: {scrollBars: vertical}\n",
         {},
         {"StringGrid", "scrollBars", "vertical"}},
        {"control in a popup menu",
         "  - PopupMenu:\n      children:\n        - Label Label1: {}\n",
         {{"Label1", "Label"}},
         {"Label1", "cannot be placed"}},
    };
    // One failing case does not stop the loop. SCOPED_TRACE attaches the case's label to every
    // failure reported inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = loadError(head + c.yaml, c.members);
        // An empty fragment list marks a description that must load, such as the first case, where
        // a Label with a caption and an OnClick bound to the published "Clicked" handler is
        // accepted.
        if (c.expected.isEmpty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        // The message must begin with either the form's class name or the description's file name.
        // The fragments alone would not prove where the error came from.
        EXPECT_TRUE(error.startsWith("TProbe") || error.startsWith("probe.yaml")) << error.toStdString();
        for (const QString& fragment : c.expected)
            EXPECT_TRUE(error.contains(fragment)) << error.toStdString();
    }
}

// Loads a per-model description from the forms folder. The expectations describe the merged
// result: the model's caption, the order of children after adds and replaces, removed controls
// that find no longer returns, a control whose kind became Edit, and a changed caption on Label1
// that keeps Label1's other properties.
TEST(FormsOverrides, BaseDescriptionWithAddRemoveReplaceAndChange) {
    const FormDescription d = loadFormDescription(formPath("settings_model.yaml"));
    EXPECT_EQ(d.className(), "TSettings");
    EXPECT_EQ(d.root.prop("caption")->scalar, "Settings (model B)");
    // Lists the names of a parent's children in description order. find is dereferenced without a
    // check, so both parents asked for must exist in the merged description.
    auto names = [&](const QString& parent) {
        QStringList out;
        for (const auto& c : d.find(parent)->children) out << c.name;
        return out;
    };
    EXPECT_EQ(names("Inputs"), (QStringList{"Label1", "Combo1", "Label3", "Combo3", "ValleyEdit", "Combo2"}));
    EXPECT_EQ(names("Extras"), (QStringList{"Radio1", "Check1"}));
    EXPECT_EQ(d.find("Check2"), nullptr);
    EXPECT_EQ(d.find("Label2"), nullptr);
    EXPECT_EQ(d.find("ValleyEdit")->kind, "Edit");
    EXPECT_EQ(d.find("Label1")->prop("caption")->scalar, "Peak Hold");
    EXPECT_EQ(d.find("Label1")->prop("row")->scalar, "0");  // untouched properties stay

    // The merged description builds the window with the model's differences.
    struct Settings : Form {
        PageControl* Pages = nullptr;
        TabSheet *DisplaySheet = nullptr, *NotesSheet = nullptr;
        GroupBox *Inputs = nullptr, *Extras = nullptr;
        Label *Label1 = nullptr, *Label3 = nullptr;
        ComboBox *Combo1 = nullptr, *Combo2 = nullptr, *Combo3 = nullptr;
        Edit* ValleyEdit = nullptr;
        CheckBox* Check1 = nullptr;
        RadioButton* Radio1 = nullptr;
        Memo* Notes = nullptr;
        Timer* PollTimer = nullptr;
        // Every control left in the merged description is declared before load. Label2 and Check2,
        // which the merge removed, are deliberately absent. Declaring them would be reported as
        // members missing from the description, as the first test shows.
        explicit Settings(const FormDescription& d) : Form("TSettings") {
            declare(Pages, "Pages");
            declare(DisplaySheet, "DisplaySheet");
            declare(NotesSheet, "NotesSheet");
            declare(Inputs, "Inputs");
            declare(Extras, "Extras");
            declare(Label1, "Label1");
            declare(Label3, "Label3");
            declare(Combo1, "Combo1");
            declare(Combo2, "Combo2");
            declare(Combo3, "Combo3");
            declare(ValleyEdit, "ValleyEdit");
            declare(Check1, "Check1");
            declare(Radio1, "Radio1");
            declare(Notes, "Notes");
            declare(PollTimer, "PollTimer");
            load(d);
        }
    } f(d);
    EXPECT_EQ(f.Caption(), "Settings (model B)");
    EXPECT_EQ(f.Label1->Caption(), "Peak Hold");
    // The tags are checked as numbers, so the textual tag values in the descriptions have been
    // converted to integers on the Label controls.
    EXPECT_EQ(f.Label1->Tag(), 70);
    EXPECT_EQ(f.Label3->Tag(), 17);
    // The item list and index come through the merge together. An index of 2 selects "Maybe", the
    // third item.
    EXPECT_EQ(f.Combo2->Items(), (QStringList{"No", "Yes", "Maybe"}));
    EXPECT_EQ(f.Combo2->ItemIndex(), 2);
    EXPECT_EQ(f.Combo3->Text(), "C");
    EXPECT_EQ(f.ValleyEdit->MaxLength(), 6);
    // The description can hide a control. Here Check1 is invisible yet keeps its caption "View".
    EXPECT_FALSE(f.Check1->Visible());
    EXPECT_EQ(f.Check1->Caption(), "View");
    EXPECT_EQ(f.PollTimer->Interval(), 250);
    // ASSERT stops the test before the indexed reads below if Extras does not hold exactly two
    // controls.
    ASSERT_EQ(f.Extras->Controls().size(), 2u);
    // Control order on the built window follows description order: Radio1 is first in
    // names("Extras") and first among Extras' controls.
    EXPECT_EQ(f.Extras->Controls()[0], f.Radio1);
    // Label3 is third both in names("Inputs") and among Inputs' controls, so the added controls
    // keep their place in the description.
    EXPECT_EQ(f.Inputs->Controls()[2], f.Label3);
}

TEST(FormsOverrides, MistakesNameTheControl) {
    const QString base =
        "class: TBase\nchildren:\n  - Panel P1:\n      children:\n        - Label L1: {}\n"
        "        - Label L2: {}\n";
    // The loader callback ignores both of its arguments and always hands back the base text under
    // the name "base.yaml". Any "base:" value therefore resolves to it.
    auto merge = [&](const QString& overrides) -> QString {
        try {
            parseFormDescription(overrides, "model.yaml", [&](const QString&, const QString&) {
                return std::pair<QString, QString>(base, "base.yaml");
            });
        } catch (const Error& e) {
            return e.text();
        }
        return {};
    };
    struct Case {
        const char* yaml;
        QStringList expected;
    };
    // Two renames in one map, L1 to L2 and L2 to L3, are accepted even though L2 is taken at the
    // start. Renaming L1 to L2 alone fails with "taken". Setting name or id through change is
    // refused, and the message points to rename.
    const std::vector<Case> cases = {
        {"base: b\nchange: {L1: {caption: x}}\n", {}},
        {"base: b\nchange: {L9: {caption: x}}\n", {"model.yaml", "change", "L9"}},
        {"base: b\nremove: [L9]\n", {"remove", "L9"}},
        {"base: b\nreplace: {L9: {Label L3: {}}}\n", {"replace", "L9"}},
        {"base: b\nadd: [{parent: P9, children: [{Label L3: {}}]}]\n", {"parent P9"}},
        {"base: b\nadd: [{parent: P1, after: L9, children: [{Label L3: {}}]}]\n", {"L9", "P1"}},
        {"base: b\nadd: [{parent: P1, children: [{Label L2: {}}]}]\n", {"L2", "twice"}},
        {"base: b\nreplace: {L1: {Label L2: {}}}\n", {"L2", "twice"}},
        {"base: b\nchange: {L1: {children: []}}\n", {"L1", "children"}},
        {"base: b\nrename: {L1: L2, L2: L3}\n", {}},
        {"base: b\nrename: {L9: L3}\n", {"model.yaml:2", "rename", "L9"}},
        {"base: b\nrename: {L1: L2}\n", {"model.yaml:2", "rename", "L1", "L2", "taken"}},
        {"base: b\nrename: {L1: [L3]}\n", {"model.yaml:2", "rename", "L1"}},
        {"base: b\nchange: {L1: {name: L3}}\n", {"L1", "name", "rename"}},
        {"base: b\nchange: {L1: {id: Caption}}\n", {"L1", "id", "rename"}},
        {"base: b\nadd: [{parent: P1, children: [{Label: {id: L2}}]}]\n", {"L2", "twice"}},
    };
    // Unlike the first test, messages here are not required to start with a particular prefix.
    // Only a non-empty message and each fragment are checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaml);
        const QString error = merge(c.yaml);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_FALSE(error.isEmpty());
        for (const QString& fragment : c.expected)
            EXPECT_TRUE(error.contains(fragment)) << error.toStdString();
    }
}

// A control without a name is reached by its id: the overrides change, remove, rename and add
// beside it and into it; the id itself is never bound to a member of the class.
TEST(FormsOverrides, IdsAndRenamesReachControlsWithoutANameAndGiveOrTakeNames) {
    // Three of the base's Labels and the second Panel have only an id and no name. The overrides
    // must reach them by that id.
    const QString base = R"(class: TBase
children:
  - Panel P1:
      children:
        - Label: {id: PeriodCaption, caption: "Period"}
        - Label L1: {caption: "1 Second"}
        - Label: {id: EqualsCaption, caption: "Equals"}
        - Label L2: {caption: "10000"}
        - Label: {id: AddressCaption, caption: "Address"}
  - Panel:
      id: SpareRow
      children:
        - Label L4: {caption: "Spare"}
)";
    // "L2: ~" is YAML null, so the rename takes L2's name away and leaves that control with
    // neither name nor id. That frees L2 for the Label added under SpareRow. PeriodCaption gains
    // the name L3 while keeping its id.
    const QString model = R"(base: b
remove: [AddressCaption]
rename:
  PeriodCaption: L3
  L2: ~
add:
  - parent: SpareRow
    before: L4
    children:
      - Label L2: {caption: "0"}
  - parent: P1
    after: EqualsCaption
    children:
      - Label L5: {caption: "K Factor value"}
change:
  EqualsCaption: {caption: "K Factor"}
  SpareRow: {visible: false}
)";
    // The loader ignores its arguments and returns the base text, so "base: b" needs no file on
    // disk.
    const FormDescription d = parseFormDescription(model, "model.yaml", [&](const QString&, const QString&) {
        return std::pair<QString, QString>(base, "base.yaml");
    });
    // Each child becomes "name|id|caption", with empty fields where a child has no name or id. The
    // caption property is dereferenced unchecked, so every child listed must carry a caption.
    auto row = [&](const QString& parent) {
        QStringList out;
        for (const auto& c : d.find(parent)->children)
            out << QString("%1|%2|%3").arg(c.name, c.id, c.prop("caption")->scalar);
        return out;
    };
    // AddressCaption is gone. L5 sits right after EqualsCaption, whose caption was changed through
    // its id. The former L2 now reads "||10000", with neither name nor id.
    EXPECT_EQ(row("P1"), (QStringList{"L3|PeriodCaption|Period", "L1||1 Second", "|EqualsCaption|K Factor",
                                      "L5||K Factor value", "||10000"}));
    EXPECT_EQ(row("SpareRow"), (QStringList{"L2||0", "L4||Spare"}));
    EXPECT_EQ(d.find("SpareRow")->prop("visible")->scalar, "false");
    EXPECT_EQ(d.find("AddressCaption"), nullptr);
    // find still reaches EqualsCaption by its id, but the id is not kept among the control's
    // properties: prop("id") is null.
    EXPECT_EQ(d.find("EqualsCaption")->prop("id"), nullptr);

    // The window binds names only: the ids need no member, the renamed controls bind by their
    // new names.
    struct Window : Form {
        Panel* P1 = nullptr;
        Label *L1 = nullptr, *L2 = nullptr, *L3 = nullptr, *L4 = nullptr, *L5 = nullptr;
        // Only named controls are declared. L2 binds to the Label added under SpareRow, not the
        // base's L2, which lost its name.
        explicit Window(const FormDescription& d) : Form("TBase") {
            declare(P1, "P1");
            declare(L1, "L1");
            declare(L2, "L2");
            declare(L3, "L3");
            declare(L4, "L4");
            declare(L5, "L5");
            load(d);
        }
    } w(d);
    EXPECT_EQ(w.L3->Caption(), "Period");
    EXPECT_EQ(w.L2->Caption(), "0");
    // L4's parent is the id-only SpareRow panel, which the change made invisible.
    EXPECT_FALSE(w.L4->Parent()->Visible());
    // Ids are not used as component names on the built form, so neither id-only control can be
    // found by FindComponent.
    EXPECT_EQ(w.FindComponent("EqualsCaption"), nullptr);
    EXPECT_EQ(w.FindComponent("SpareRow"), nullptr);
}

// The loader answers "self.yaml" with the same text under the same name, so following bases would
// never end. The parse must throw an Error instead.
TEST(FormsOverrides, ADescriptionCannotBeItsOwnBase) {
    EXPECT_THROW(parseFormDescription("base: self.yaml\n", "self.yaml",
                                      [](const QString&, const QString&) {
                                          return std::pair<QString, QString>("base: self.yaml\n",
                                                                             "self.yaml");
                                      }),
                 Error);
}

// A base may itself start from a base: each description's base is found beside that
// description, the steps of each apply in turn from the first base up, and a mistake names
// the description and the line it is in.
TEST(FormsOverrides, ABaseMayItselfHaveABase) {
    // The temporary folder and every file written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // mkpath creates the intermediate folders such as shared/series and models. Truncate makes
    // each rewrite inside the case loop replace the old text completely.
    auto write = [&](const QString& file, const QString& text) {
        QDir().mkpath(QFileInfo(dir.filePath(file)).path());
        QFile f(dir.filePath(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(file);
        f.write(text.toUtf8());
    };
    // Where "../window.yaml" would lead if it were read beside the model rather than beside the
    // description that names it.
    write("window.yaml", "class: TDecoy\n");
    // This is the real first base. "../window.yaml" from shared/series/series.yaml resolves to
    // shared/window.yaml.
    write("shared/window.yaml", R"(class: TWindow
caption: Window
children:
  - Panel P1:
      children:
        - Label L1: {caption: "1 Second"}
        - Label L2: {caption: "10000"}
)");
    // The middle step renames the base's L2 to SampleLabel, then adds a new Label named L2 at
    // index 0 of P1, ahead of L1.
    const QString series = R"(base: ../window.yaml
caption: Series
rename:
  L2: SampleLabel
add:
  - parent: P1
    index: 0
    children:
      - Label L2: {caption: "Bar"}
change:
  L1: {caption: "Period"}
)";
    write("shared/series/series.yaml", series);
    // The path is resolved from the models folder, where the model lives, giving
    // shared/series/series.yaml.
    const QString model = R"(base: ../shared/series/series.yaml
rename:
  SampleLabel: L3
change:
  L2: {tag: 5}
  L3: {caption: "Sample"}
)";
    write("models/model.yaml", model);

    // The class comes from the first base (TWindow), while the caption "Window" is overridden by
    // the series step to "Series".
    const FormDescription d = loadFormDescription(dir.filePath("models/model.yaml"));
    EXPECT_EQ(d.className(), "TWindow");
    EXPECT_EQ(d.root.prop("caption")->scalar, "Series");
    QStringList row;
    // The tag column is filled only for children that carry a tag, so a missing tag prints as an
    // empty field rather than dereferencing null.
    for (const auto& c : d.find("P1")->children)
        row << QString("%1|%2|%3")
                   .arg(c.name, c.prop("caption")->scalar, c.prop("tag") ? c.prop("tag")->scalar : QString());
    // Traced: the added L2 is first and gets tag 5 from the model. L1 gets "Period" from series.
    // The base's original L2 is renamed to SampleLabel, then to L3, and finally captioned
    // "Sample".
    EXPECT_EQ(row, (QStringList{"L2|Bar|5", "L1|Period|", "L3|Sample|"}));

    // The same window built from the chain: the names the model gives bind.
    struct Window : Form {
        Panel* P1 = nullptr;
        Label *L1 = nullptr, *L2 = nullptr, *L3 = nullptr;
        explicit Window(const FormDescription& d) : Form("TWindow") {
            declare(P1, "P1");
            declare(L1, "L1");
            declare(L2, "L2");
            declare(L3, "L3");
            load(d);
        }
    } w(d);
    EXPECT_EQ(w.Caption(), "Series");
    EXPECT_EQ(w.L2->Tag(), 5);
    EXPECT_EQ(w.L3->Caption(), "Sample");

    // Mistakes in the middle description or in the model on top of it.
    const QString windowFile = dir.filePath("shared/window.yaml");
    const QString seriesFile = dir.filePath("shared/series/series.yaml");
    const QString modelFile = dir.filePath("models/model.yaml");
    struct Case {
        QString seriesText;
        QString modelText;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"base: ../window.yaml\nchange:\n  L9: {caption: x}\n", model,
         seriesFile + ":3: change: L9: no such control"},
        {"base: ../window.yaml\nremove: [L1, L9]\n", model, seriesFile + ":2: remove: L9: no such control"},
        {"base: ../window.yaml\nadd:\n  - parent: P1\n    children:\n      - Label L1: {}\n", model,
         seriesFile + ":5: L1: name used twice (also at " + windowFile + ":6)"},
        {series, "base: ../shared/series/series.yaml\nrename:\n  L9: L3\n",
         modelFile + ":3: rename: L9: no such control"},
        {series, "base: ../shared/series/series.yaml\nrename:\n  L2: L3\n  L1: L2\nchange:\n  L4: {tag: 5}\n",
         modelFile + ":6: change: L4: no such control"},
        {"base: ../nowhere.yaml\n", model,
         seriesFile + ":1: base ../nowhere.yaml: " + dir.filePath("shared/nowhere.yaml") +
             ": cannot read the form description"},
        {"base: ../../models/model.yaml\n", model,
         seriesFile + ":1: base ../../models/model.yaml leads back to " + modelFile +
             ": a description cannot be its own base"},
    };
    // Both files are rewritten for each case, so the model's base chain is read fresh each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seriesText.toStdString() + " / " + c.modelText.toStdString());
        write("shared/series/series.yaml", c.seriesText);
        write("models/model.yaml", c.modelText);
        QString error;
        try {
            loadFormDescription(modelFile);
        } catch (const Error& e) {
            error = e.text();
        }
        // Comparing as std::string makes gtest print both messages in full when they differ.
        EXPECT_EQ(error.toStdString(), c.expected.toStdString());
    }
}

TEST(FormsProperties, DescriptionValuesLandOnTheControls) {
    struct Probe : Form {
        Label* L = nullptr;
        Edit* E = nullptr;
        MaskEdit* M = nullptr;
        Memo* Mo = nullptr;
        ComboBox* C = nullptr;
        CheckBox* Ch = nullptr;
        RadioGroup* R = nullptr;
        TrackBar* T = nullptr;
        StringGrid* G = nullptr;
        PageControl* P = nullptr;
        TabSheet *S1 = nullptr, *S2 = nullptr;
        Probe() : Form("TProbe") {
            declare(L, "L");
            declare(E, "E");
            declare(M, "M");
            declare(Mo, "Mo");
            declare(C, "C");
            declare(Ch, "Ch");
            declare(R, "R");
            declare(T, "T");
            declare(G, "G");
            declare(P, "P");
            declare(S1, "S1");
            declare(S2, "S2");
            // The description sets properties of many kinds in one load: text, numbers,
            // enumerations, font, color, bounds, lists, nested cell tables and an active page.
            load(parseFormDescription(R"(
class: TProbe
children:
  - Label L: {caption: "Output && Scaling", tag: 150, alignment: right, hint: Value, showHint: true,
              font: {name: Arial, size: 12, italic: true}, color: "#102030", bounds: [10, 20, 90, 17]}
  - Edit E: {text: EditBox, maxLength: 9, borderNone: true, visible: false, tabOrder: 4}
  - MaskEdit M: {editMask: "!0:00:00.0;1;", maxLength: 9, hint: "Hours : Minutes : Seconds"}
  - Memo Mo: {lines: [one, two], maxLength: 32, wordWrap: false, wantReturns: false}
  - ComboBox C: {items: [a, b, c], itemIndex: 1, style: list, enabled: false}
  - CheckBox Ch: {caption: "&Enabled", checked: true}
  - RadioGroup R: {caption: Mode, items: [Off, On, Auto], columns: 3, itemIndex: 2}
  - TrackBar T: {position: -16400, min: -32768, max: 32767, pageSize: 100, frequency: 1, tickMarks: false}
  - StringGrid G: {colCount: 3, rowCount: 32, fixedRows: 1, defaultColWidth: 80, cells: [[No, X, Y], ["1", "0", "0"]]}
  - PageControl P:
      activePage: S2
      children:
        - TabSheet S1: {caption: First}
        - TabSheet S2: {caption: Second, tabVisible: false}
)",
                                      "probe.yaml"));
        }
    } f;
    // The doubled ampersand comes through unchanged in the caption text.
    EXPECT_EQ(f.L->Caption(), "Output && Scaling");
    EXPECT_EQ(f.L->Tag(), 150);
    EXPECT_EQ(f.L->getAlignment(), Alignment::Right);
    EXPECT_EQ(f.L->Hint(), "Value");
    EXPECT_TRUE(f.L->ShowHint());
    EXPECT_EQ(f.L->Font().family(), "Arial");
    EXPECT_TRUE(f.L->Font().italic());
    // The "#102030" string becomes red 0x10, green 0x20 and blue 0x30.
    EXPECT_EQ(f.L->Color(), QColor(0x10, 0x20, 0x30));
    // bounds [10, 20, 90, 17] put Left at 10 and Top at 20.
    EXPECT_EQ(f.L->Left(), 10);
    EXPECT_EQ(f.L->Top(), 20);
    EXPECT_EQ(f.E->Text(), "EditBox");
    EXPECT_EQ(f.E->MaxLength(), 9);
    EXPECT_TRUE(f.E->BorderNone());
    EXPECT_FALSE(f.E->Visible());
    EXPECT_EQ(f.E->TabOrder(), 4);
    EXPECT_EQ(f.M->EditMask(), "!0:00:00.0;1;");
    EXPECT_EQ(f.Mo->Lines(), (QStringList{"one", "two"}));
    EXPECT_EQ(f.Mo->MaxLength(), 32);
    EXPECT_FALSE(f.Mo->WantReturns());
    EXPECT_EQ(f.C->Items(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(f.C->ItemIndex(), 1);
    // The description's "style: list" maps to ComboBox::DropDownList.
    EXPECT_EQ(f.C->getStyle(), ComboBox::DropDownList);
    EXPECT_FALSE(f.C->Enabled());
    EXPECT_TRUE(f.Ch->Checked());
    EXPECT_EQ(f.Ch->Caption(), "&Enabled");
    EXPECT_EQ(f.R->Items().size(), 3);
    EXPECT_EQ(f.R->Columns(), 3);
    EXPECT_EQ(f.R->ItemIndex(), 2);
    EXPECT_EQ(f.T->Position(), -16400);  // the range is set before the position
    EXPECT_EQ(f.T->Min(), -32768);
    EXPECT_EQ(f.T->PageSize(), 100);
    EXPECT_EQ(f.T->Frequency(), 1);
    EXPECT_FALSE(f.T->TickMarks());
    EXPECT_EQ(f.G->RowCount(), 32);
    EXPECT_EQ(f.G->DefaultColWidth(), 80);
    // Cell takes the column first. In cells [[No, X, Y], ["1", "0", "0"]] each inner list is a
    // row, so Cell(2, 0) is "Y" and Cell(0, 1) is "1".
    EXPECT_EQ(f.G->Cell(2, 0), "Y");
    EXPECT_EQ(f.G->Cell(0, 1), "1");
    EXPECT_EQ(f.P->PageCount(), 2);
    // activePage names S2 even though S2's tab is hidden, and the page control still makes it
    // active.
    EXPECT_EQ(f.P->ActivePage(), f.S2);
    EXPECT_FALSE(f.S2->TabVisible());
    EXPECT_EQ(f.S1->Caption(), "First");
}

// A page of calibration grids: a scroll box over two grids that share a popup menu named
// before the menu exists, per-column widths and a row height, an auto-sized panel and an
// indented tool bar.
TEST(FormsProperties, ScrollBoxPopupMenuColumnWidthsAutoSizeAndIndent) {
    struct Page : Form {
        ToolBar* Bar = nullptr;
        ToolButton* First = nullptr;
        Panel* Header = nullptr;
        Label* Title = nullptr;
        ScrollBox* Box = nullptr;
        StringGrid *Grid3 = nullptr, *Grid4 = nullptr;
        PopupMenu* GridMenu = nullptr;
        MenuItem *Fill = nullptr, *FillDown = nullptr, *Defaults = nullptr;
        // Records the order in which the published handlers fire, for the check at the end of the
        // test.
        std::vector<QString> calls;
        Page() : Form("TLinear") {
            declare(Bar, "Bar");
            declare(First, "First");
            declare(Header, "Header");
            declare(Title, "Title");
            declare(Box, "Box");
            declare(Grid3, "Grid3");
            declare(Grid4, "Grid4");
            declare(GridMenu, "GridMenu");
            declare(Fill, "Fill");
            declare(FillDown, "FillDown");
            declare(Defaults, "Defaults");
            // FillDownClick reads PopupComponent, so it reports whichever grid the menu was last
            // raised on.
            publish("MenuPopup", NotifyEvent([this](Component*) { calls.push_back("popup"); }));
            publish("FillDownClick", NotifyEvent([this](Component*) {
                        calls.push_back("fill down on " + GridMenu->PopupComponent()->Name());
                    }));
            load(parseFormDescription(R"(
class: TLinear
size: [500, 400]
children:
  - ToolBar Bar:
      indent: 12
      children:
        - ToolButton First: {}
  - Panel Header:
      autoSize: true
      bounds: [0, 40, 300, 200]
      children:
        - Label Title: {caption: Linearization, autoSize: false, bounds: [4, 6, 100, 20]}
  - ScrollBox Box:
      bounds: [0, 100, 300, 150]
      children:
        - StringGrid Grid3:
            colWidths: [30, 90]
            colCount: 3
            rowCount: 40
            defaultColWidth: 70
            defaultRowHeight: 18
            scrollBars: none
            popupMenu: GridMenu
            left: 0
            top: 0
        - StringGrid Grid4: {colCount: 3, rowCount: 40, popupMenu: GridMenu, bounds: [0, 900, 200, 300]}
  - PopupMenu GridMenu:
      OnPopup: MenuPopup
      children:
        - MenuItem Fill:
            caption: Fill
            children:
              - MenuItem FillDown: {caption: Fill &Down, hint: Fill rest of Table with this value, OnClick: FillDownClick}
        - MenuItem Defaults: {caption: Defaults}
)",
                                      "linear.yaml"));
        }
    } f;
    // The tool bar's indent of 12 puts its first button at x 12.
    EXPECT_EQ(f.First->Left(), 12);
    // The Panel's widget is cast to QFrame to read its frame width. The auto-sized height is the
    // Title's top 6 plus its height 20 plus one frame width, whatever the 200 in bounds says.
    const int frame = static_cast<QFrame*>(f.Header->widget())->frameWidth();
    EXPECT_EQ(f.Header->Height(), 6 + 20 + frame);  // follows its content, not the 200 given

    // Widths given per column win over the default, whatever their place in the description.
    EXPECT_EQ(f.Grid3->ColWidths(0), 30);
    EXPECT_EQ(f.Grid3->ColWidths(1), 90);
    // Column 2 has no entry in colWidths, so it falls back to defaultColWidth 70. The list is
    // applied even though it is written before colCount.
    EXPECT_EQ(f.Grid3->ColWidths(2), 70);
    EXPECT_EQ(f.Grid3->view()->columnWidth(1), 90);
    EXPECT_EQ(f.Grid3->view()->rowHeight(5), 18);
    // With no width given, the grid sizes itself to its columns: 30 + 90 + 70 = 190, plus the
    // further 3 + 4 the test expects.
    EXPECT_EQ(f.Grid3->Width(), 30 + 90 + 70 + 3 + 4);  // a grid without a width fits its columns

    EXPECT_EQ(f.Box->Width(), 300);
    // Children of a scroll box are placed in its client widget, which is what scrolls, not
    // directly in the box's own widget.
    EXPECT_EQ(f.Grid4->widget()->parentWidget(), f.Box->clientWidget());
    // Grid4's bounds put its bottom edge at 900 + 300 = 1200, the content height the scroll limits
    // below are measured against.
    f.Box->setVertScrollPosition(900);  // the whole of the lower grid in view
    EXPECT_EQ(f.Box->VertScrollPosition(), 900);
    f.Box->setVertScrollPosition(5000);  // no further than its bottom edge
    const int frame2 = 2 * static_cast<QFrame*>(f.Box->widget())->frameWidth();
    // The furthest scroll is the content bottom 1200 minus the visible height, which is 150 less
    // both frames. Grid3 (197 wide) and Grid4 (200 wide) fit in the 300-wide box, so no horizontal
    // bar is subtracted.
    EXPECT_EQ(f.Box->VertScrollPosition(), 1200 - (150 - frame2));  // the grids fit across: no horizontal bar
    f.Grid4->setWidth(400);  // now they do not, and the horizontal bar takes its room
    const int bar = f.Box->widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    f.Box->setVertScrollPosition(5000);
    // At 400 wide Grid4 overflows the box, so the horizontal bar's extent also comes off the
    // visible height, and the furthest position grows by that much.
    EXPECT_EQ(f.Box->VertScrollPosition(), 1200 - (150 - frame2 - bar));

    EXPECT_EQ(f.Grid3->getPopupMenu(), f.GridMenu);
    EXPECT_EQ(f.Grid4->getPopupMenu(), f.GridMenu);
    EXPECT_EQ(f.GridMenu->items(), (std::vector<MenuItem*>{f.Fill, f.Defaults}));
    EXPECT_EQ(f.Fill->items(), (std::vector<MenuItem*>{f.FillDown}));
    // Only Fill and Defaults are top-level actions. FillDown lives in Fill's submenu, reached
    // through the first action's menu.
    EXPECT_EQ(f.GridMenu->menu()->actions().size(), 2);
    EXPECT_EQ(f.GridMenu->menu()->actions().at(0)->menu()->actions().at(0)->text(), "Fill &Down");
    EXPECT_EQ(f.FillDown->Hint(), "Fill rest of Table with this value");
    // The item's hint is also shown as its action's tool tip.
    EXPECT_EQ(f.GridMenu->menu()->actions().at(0)->menu()->actions().at(0)->toolTip(),
              "Fill rest of Table with this value");
    // "scrollBars: none" turns the grid's bars off. Grid4 gives no value and reports them on.
    EXPECT_FALSE(f.Grid3->ScrollBars());
    EXPECT_TRUE(f.Grid4->ScrollBars());

    // A right-button press on Grid4's viewport raises GridMenu, running MenuPopup and making Grid4
    // its popup component. The menu is hidden so it does not stay open for the rest of the test.
    QWidget* vp = f.Grid4->view()->viewport();
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp, &press);
    f.GridMenu->menu()->hide();
    // Click runs FillDownClick, which names Grid4 as the component the menu was raised on.
    f.FillDown->Click();
    EXPECT_EQ(f.calls, (std::vector<QString>{"popup", "fill down on Grid4"}));
}

// Events of a page: a key's release in an edit, and a sheet that is shown or resized.
TEST(FormsEvents, KeyUpAndTabSheetShowAndResizeReachTheirHandlers) {
    struct Pages : Form {
        PageControl* Pages1 = nullptr;
        TabSheet *Sheet1 = nullptr, *Sheet2 = nullptr;
        Edit* Value = nullptr;
        std::vector<QString> calls;
        Pages() : Form("TPages") {
            declare(Pages1, "Pages1");
            declare(Sheet1, "Sheet1");
            declare(Sheet2, "Sheet2");
            declare(Value, "Value");
            // The key arrives by reference and is recorded as a number, so Return appears as 13.
            publish("ValueKeyUp", KeyEvent([this](Component* s, unsigned short& key, unsigned) {
                        calls.push_back(QString("key up %1 %2").arg(s->Name()).arg(key));
                    }));
            publish("SheetShow", NotifyEvent([this](Component* s) { calls.push_back("show " + s->Name()); }));
            publish("SheetResize", NotifyEvent([this](Component* s) {
                        calls.push_back(
                            QString("resize %1 %2").arg(s->Name()).arg(static_cast<TabSheet*>(s)->Width()));
                    }));
            load(parseFormDescription(R"(
class: TPages
size: [400, 300]
children:
  - PageControl Pages1:
      align: client
      activePage: Sheet2
      children:
        - TabSheet Sheet1: {caption: Linearization, OnShow: SheetShow, OnResize: SheetResize}
        - TabSheet Sheet2:
            caption: Display
            OnShow: SheetShow
            children:
              - Edit Value: {OnKeyUp: ValueKeyUp}
)",
                                      "pages.yaml"));
        }
    } f;
    EXPECT_TRUE(f.calls.empty());  // settings made by the description raise nothing
    // Typing Return in Value fires OnKeyUp with key code 13.
    f.Value->typeKey(Key::Return, '\r');
    f.Pages1->setActivePage(f.Sheet1);
    // Changing the tab bar directly, as a click would, also fires OnShow, here for Sheet2.
    f.widget()->findChild<QTabBar*>()->setCurrentIndex(1);  // a user's click on the tab
    EXPECT_EQ(f.calls, (std::vector<QString>{"key up Value 13", "show Sheet1", "show Sheet2"}));

    // Sheet1 is made active again so the resize below lands on the visible sheet, the one whose
    // OnResize is bound.
    f.Pages1->setActivePage(f.Sheet1);
    f.Show();
    QApplication::processEvents();
    // Showing the window may already raise events, so the record is cleared before the resize
    // being tested.
    f.calls.clear();
    // Widening the window by 60 grows the client-aligned page control and with it the active
    // sheet. The last recorded call carries Sheet1's new width.
    f.window()->resize(f.window()->width() + 60, f.window()->height());
    QApplication::processEvents();
    ASSERT_FALSE(f.calls.empty());
    EXPECT_EQ(f.calls.back(), QString("resize Sheet1 %1").arg(f.Sheet1->Width()));
    // The sheet's width matches the content width of the page control's client widget.
    EXPECT_EQ(f.Sheet1->Width(), f.Pages1->clientWidget()->contentsRect().width());
    f.Close();
}

TEST(FormsProperties, PicturesAreReadFromJpegAndOtherFiles) {
    QTemporaryDir dir;
    // The same red picture is saved twice: once as a 30 x 12 JPEG and once scaled to 20 x 8 as a
    // PNG. The two sizes show that each Image read its own file.
    QImage source(30, 12, QImage::Format_RGB32);
    source.fill(Qt::red);
    ASSERT_TRUE(source.save(dir.filePath("logo.jpg"), "JPEG"));
    ASSERT_TRUE(source.scaled(20, 8).save(dir.filePath("logo.png"), "PNG"));
    struct Pictures : Form {
        Image *Jpeg = nullptr, *Png = nullptr;
        explicit Pictures(const QString& folder) : Form("TPictures") {
            declare(Jpeg, "Jpeg");
            declare(Png, "Png");
            load(parseFormDescription(QString("class: TPictures\nchildren:\n"
                                              "  - Image Jpeg: {picture: %1/logo.jpg}\n"
                                              "  - Image Png: {picture: %1/logo.png, top: 20}\n")
                                          .arg(folder),
                                      "pictures.yaml"));
        }
    } f(dir.path());
    EXPECT_EQ(f.Jpeg->Picture().size(), QSize(30, 12));
    EXPECT_EQ(f.Png->Picture().size(), QSize(20, 8));
    // Jpeg has no width in the description, so it takes its picture's width, 30.
    EXPECT_EQ(f.Jpeg->Width(), 30);  // an image without a size takes its picture's
}

TEST(FormsProperties, PropertyThatDoesNotApplyIsAnError) {
    // The lambda returns the load's error text, or an empty QString when loading succeeds, so the
    // checks below fail on success.
    const QString error = [] {
        try {
            Form f("TProbe");
            Label* l = nullptr;
            f.declare(l, "Label7");
            // A Label has no items property, so the load must fail and name both the control and
            // the property.
            f.load(parseFormDescription("class: TProbe\nchildren:\n  - Label Label7: {items: [a]}\n", "p"));
        } catch (const Error& e) {
            return e.text();
        }
        return QString();
    }();
    EXPECT_TRUE(error.contains("Label7")) << error.toStdString();
    EXPECT_TRUE(error.contains("items")) << error.toStdString();
}

// A page as large as the biggest window's: many groups of label/combo rows, placed by
// grid and flow without any pixel positions, must stay inside the 800 x 600 design and
// keep siblings apart.
TEST(FormsLayout, LargePagesComeOutTidyWithoutPixelPositions) {
    // The description is built in text, and its exact indentation is what nests pages, groups and
    // rows. 16 pages times 3 groups times 6 rows times 3 controls makes 864 controls. None of them
    // is named, so only Pages needs a member.
    QString yaml =
        "class: TBig\nsize: [800, 600]\nchildren:\n  - PageControl Pages:\n      align: client\n"
        "      children:\n";
    for (int page = 0; page < 16; ++page) {
        yaml += QString(
                    "        - TabSheet:\n            caption: Page %1\n            layout: flow\n"
                    "            children:\n")
                    .arg(page);
        for (int group = 0; group < 3; ++group) {
            yaml += QString(
                        "              - GroupBox:\n                  caption: Group %1\n"
                        "                  layout: grid\n                  children:\n")
                        .arg(group);
            for (int row = 0; row < 6; ++row) {
                // %1 fills both the caption's number and the row, so row r holds "Setting r", a
                // ComboBox and a CheckBox in columns 0 to 2.
                yaml += QString(
                            "                    - Label: {caption: \"Setting %1\", row: %1, col: 0}\n"
                            "                    - ComboBox: {items: [Off, On], row: %1, col: 1}\n"
                            "                    - CheckBox: {caption: Enabled, row: %1, col: 2}\n")
                            .arg(row);
            }
        }
    }
    struct Big : Form {
        PageControl* Pages = nullptr;
        explicit Big(const QString& y) : Form("TBig") {
            declare(Pages, "Pages");
            load(parseFormDescription(y, "big.yaml"));
        }
    } f(yaml);
    // Client alignment makes the page control fill the whole 800 x 600 design.
    ASSERT_EQ(f.Pages->PageCount(), 16);
    EXPECT_EQ(f.Pages->Width(), 800);
    EXPECT_EQ(f.Pages->Height(), 600);
    // QRect::intersects is true only when the two rectangles share some area, so siblings that
    // merely touch edges count as apart.
    auto overlap = [](const Control* a, const Control* b) {
        return QRect(a->Left(), a->Top(), a->Width(), a->Height())
            .intersects(QRect(b->Left(), b->Top(), b->Width(), b->Height()));
    };
    for (int p = 0; p < f.Pages->PageCount(); ++p) {
        TabSheet* sheet = f.Pages->Pages(p);
        ASSERT_EQ(sheet->Controls().size(), 3u);
        for (Control* g : sheet->Controls()) {
            EXPECT_GE(g->Left(), 0);
            EXPECT_LE(g->Left() + g->Width(), 800 - 8);
            EXPECT_LE(g->Top() + g->Height(), 600 - 30);
            // The cast is unchecked. It relies on every control on a sheet being one of the
            // GroupBoxes written above.
            auto* group = static_cast<Container*>(g);
            const auto& kids = group->Controls();
            // Each group holds 6 rows of 3 controls, added row by row, so row r column c is at
            // index 3r + c.
            ASSERT_EQ(kids.size(), 18u);
            for (size_t i = 0; i < kids.size(); ++i) {
                EXPECT_LE(kids[i]->Left() + kids[i]->Width(), g->Width());
                EXPECT_LE(kids[i]->Top() + kids[i]->Height(), g->Height());
                EXPECT_GE(kids[i]->Top(), 12);  // below the group's caption
                for (size_t j = i + 1; j < kids.size(); ++j)
                    EXPECT_FALSE(overlap(kids[i], kids[j])) << i << " " << j;
            }
            // A column lines up: every row's combo starts at the same x.
            EXPECT_EQ(kids[1]->Left(), kids[4]->Left());
            // Index 2 is row 0's CheckBox and index 17 (3 times 5 plus 2) is row 5's, so the third
            // column lines up from top to bottom.
            EXPECT_EQ(kids[2]->Left(), kids[17]->Left());
            // Strictly greater: the combo column starts right of the label's right edge, not
            // touching it.
            EXPECT_GT(kids[1]->Left(), kids[0]->Left() + kids[0]->Width());
        }
        // The three groups on one sheet do not overlap each other either.
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = i + 1; j < 3; ++j)
                EXPECT_FALSE(overlap(sheet->Controls()[i], sheet->Controls()[j]));
    }
}

TEST(FormsLayout, GridCellsFollowReadingOrderRowsAndSpans) {
    struct Grid : Form {
        GroupBox* G = nullptr;
        Label *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr, *E = nullptr, *Wide = nullptr,
              *Fixed = nullptr;
        Grid() : Form("TGrid") {
            declare(G, "G");
            for (auto [member, name] : {std::pair{&A, "A"},
                                        {&B, "B"},
                                        {&C, "C"},
                                        {&D, "D"},
                                        {&E, "E"},
                                        {&Wide, "Wide"},
                                        {&Fixed, "Fixed"}})
                declare(*member, name);
            // Two columns with spacing [10, 6]. The checks show 10 as the gap between columns and
            // 6 as the gap between rows. Controls without row or col fill the grid in reading
            // order.
            load(parseFormDescription(R"(
class: TGrid
children:
  - GroupBox G:
      caption: Grid
      layout: grid
      columns: 2
      spacing: [10, 6]
      children:
        - Label A: {caption: a, width: 40, height: 20}
        - Label B: {caption: b, width: 60, height: 20}
        - Label C: {caption: c, width: 30, height: 30}
        - Label D: {caption: d, row: 4, width: 20, height: 20}
        - Label E: {caption: e, row: 4, width: 20, height: 20}
        - Label Wide: {caption: wide, row: 5, col: 0, colSpan: 2, width: 150, height: 20}
        - Label Fixed: {caption: fixed, left: 300, top: 100, width: 10, height: 10}
)",
                                      "grid.yaml"));
        }
    } f;
    // Columns as wide as their widest control, rows as high as their highest.
    EXPECT_EQ(f.A->Left(), f.C->Left());
    // Column 0 is as wide as its widest control, max(A 40, C 30) = 40, so B starts 40 + 10 to the
    // right of A.
    EXPECT_EQ(f.B->Left(), f.A->Left() + 40 + 10);
    EXPECT_EQ(f.A->Top(), f.B->Top());
    EXPECT_EQ(f.C->Top(), f.A->Top() + 20 + 6);  // C wrapped to row 1
    EXPECT_EQ(f.D->Left(), f.A->Left());         // a row alone starts at column 0...
    EXPECT_EQ(f.E->Left(), f.B->Left());         // ...and continues along the row
    EXPECT_EQ(f.D->Top(), f.E->Top());
    // Rows 2 and 3 hold no control, yet D sits strictly below C's bottom edge, leaving at least a
    // spacing between them.
    EXPECT_GT(f.D->Top(), f.C->Top() + 30);
    // Wide, spanning both columns in row 5, comes below row 4.
    EXPECT_GT(f.Wide->Top(), f.D->Top());
    EXPECT_EQ(f.Fixed->Left(), 300);  // explicit positions stay
    EXPECT_EQ(f.Fixed->Top(), 100);
    // The group fits everything, the fixed control included.
    EXPECT_GE(f.G->Width(), 310);
    EXPECT_GE(f.G->Height(), 110);
    EXPECT_GE(f.G->Width(), f.Wide->Left() + 150);
}
