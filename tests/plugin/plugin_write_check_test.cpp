// What a Download writes into the meter, and what the user is told of it, through the real
// program window and the simulated meter, for a window of the series (CedarB) and the
// generic one (Default):
// - a meter that stores every write but answers it in a form of its own (an acknowledgement
//   "OK", tenths as an integer, a text without its blanks), or once with noise and then with
//   the value, raises no box;
// - a meter that keeps its own value for four registers, answering their writes as if
//   stored, is told in one box naming those four, from the read-back;
// - error texts the meter answered for registers 300-304 are not written back: one box
//   names them;
// - a meter that starts printing unasked lines during a Download is recognised: the user
//   is asked the system's question, nothing is written while it prints, and once it is
//   quiet the download ends with the meter holding what it held.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <map>

#include "all_deliverables.h"
#include "end_to_end_fixture.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

const QString kPrintQuestion = QStringLiteral(
    "Cannot contact meter.\r\nPlease ensure meter is NOT in PRINT mode.\r\n\r\nDo you want to Quit or Retry "
    "communications");

class WriteCheckTest : public plugintest::EndToEndTest {
  protected:
    void useWindow(const std::string& name) {
        settings = Settings::BuildTree;
        mapFile = sourcePath(QLatin1String(plugintest::deliverableNamed(name).map));
    }
};

// ---- A meter that answers writes in its own form -----------------------------------------

enum class WriteForm { Acknowledged, TenthsAsInteger, TrimmedText, NoiseThenValue };

struct FormCase {
    const char* window;
    WriteForm form;
};

class PluginWriteForms : public WriteCheckTest, public ::testing::WithParamInterface<FormCase> {
  protected:
    PluginWriteForms() { useWindow(GetParam().window); }
};

TEST_P(PluginWriteForms, AWriteTheMeterStoredRaisesNoBox) {
    sim.setRegister(400, QStringLiteral("12.5"));
    sim.setRegister(401, QStringLiteral("-7.5"));
    sim.setRegister(QStringLiteral("L"), QStringLiteral("  NAME"));
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    switch (GetParam().form) {
        case WriteForm::Acknowledged:
            sim.answerWritesWith("OK");
            break;
        case WriteForm::TenthsAsInteger:
            sim.keepTenthsAsInteger({"400", "401"});
            break;
        case WriteForm::TrimmedText:
            sim.trimWrittenTexts(true);
            break;
        case WriteForm::NoiseThenValue:
            sim.noiseWithReply("x7#\r\n", false, 1, "SW400,12.5*");
            sim.noiseWithReply("q\r\n", false, 1, "SWL,  NAME*");
            break;
    }
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    ASSERT_TRUE(wrote("SW400,12.5*"));
    ASSERT_TRUE(wrote("SWL,  NAME*"));

    EXPECT_EQ(messageTexts(), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    switch (GetParam().form) {
        case WriteForm::Acknowledged:
            EXPECT_EQ(sim.registerValue(400), "12.5");
            EXPECT_EQ(sim.registerValue(QStringLiteral("L")), "  NAME");
            break;
        case WriteForm::TenthsAsInteger:
            EXPECT_EQ(sim.registerValue(400), "125");
            EXPECT_EQ(sim.registerValue(401), "-75");
            break;
        case WriteForm::TrimmedText:
            EXPECT_EQ(sim.registerValue(QStringLiteral("L")), "NAME");
            break;
        case WriteForm::NoiseThenValue:
            EXPECT_EQ(sim.registerValue(400), "12.5");
            EXPECT_EQ(sim.registerValue(QStringLiteral("L")), "  NAME");
            break;
    }
}

const FormCase kFormCases[] = {
    {"CedarB", WriteForm::Acknowledged},  {"CedarB", WriteForm::TenthsAsInteger},
    {"CedarB", WriteForm::TrimmedText},   {"CedarB", WriteForm::NoiseThenValue},
    {"Default", WriteForm::Acknowledged}, {"Default", WriteForm::TenthsAsInteger},
    {"Default", WriteForm::TrimmedText},  {"Default", WriteForm::NoiseThenValue},
};

std::string formCaseName(const ::testing::TestParamInfo<FormCase>& info) {
    const char* forms[] = {"Acknowledged", "TenthsAsInteger", "TrimmedText", "NoiseThenValue"};
    return std::string(info.param.window) + forms[int(info.param.form)];
}

INSTANTIATE_TEST_SUITE_P(Windows, PluginWriteForms, ::testing::ValuesIn(kFormCases), formCaseName);

// ---- Refusals, error texts and print mode, in each window ---------------------------------

class PluginWriteCheck : public WriteCheckTest, public ::testing::WithParamInterface<const char*> {
  protected:
    PluginWriteCheck() { useWindow(GetParam()); }

    // The meter's values of four registers change behind the window's back, and the meter
    // keeps them whatever is written.
    void keepFourOwnValues() {
        sim.setRegister(125, QStringLiteral("4520"));
        sim.setRegister(140, QStringLiteral("1234"));
        sim.setRegister(210, QStringLiteral("987"));
        sim.setRegister(QStringLiteral("H"), QStringLiteral("Kept"));
        sim.keepOwnValues({"125", "140", "210", "H"});
    }
};

TEST_P(PluginWriteCheck, WritesTheMeterDidNotKeepAreNamedFromTheReadBackInOneBox) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    keepFourOwnValues();
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    for (const char* reg : {"SW125,", "SW140,", "SW210,", "SWH,"})
        ASSERT_TRUE(wrote(reg)) << "the download did not write " << reg;

    EXPECT_EQ(messageTexts(),
              QStringList{"The meter refused the writes to registers H, 125, 140, 210 and kept its own "
                          "values.\r\nThe window shows what the meter holds."});
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
    EXPECT_EQ(sim.registerValue(125), "4520");
    EXPECT_EQ(sim.registerValue(QStringLiteral("H")), "Kept");
}

TEST_P(PluginWriteCheck, ErrorTextsTheMeterAnsweredAreNotWrittenBackAndOneBoxSaysWhich) {
    const QStringList regs{"300", "301", "302", "303", "304"};
    for (const QString& r : regs) sim.setRegister(r, QStringLiteral("17"));
    sim.answerReadsWith(regs, "ERR 2 no such register");
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    ASSERT_TRUE(wrote("SW299,") || wrote("SW305,")) << "the download wrote nothing near the registers";

    for (const QString& r : regs) EXPECT_FALSE(wrote(("SW" + r + ",").toLatin1())) << qPrintable(r);
    for (const QString& r : regs) EXPECT_EQ(sim.registerValue(r), "17") << qPrintable(r);
    EXPECT_EQ(messageTexts(), QStringList{"The window holds no value registers 300, 301, 302, 303, 304 can "
                                          "take: they were not written and the meter keeps its own values."});
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// The meter starts printing a reading every 200 ms, while idle or in the middle of a
// Download. The user is asked; when asked a second time the meter has stopped printing and
// the user retries: the download ends, and the meter holds what it held, register 160 (the
// download's bracket) included.
struct PrintCase {
    const char* window;
    bool duringDownload;
};

class PluginPrintMode : public WriteCheckTest, public ::testing::WithParamInterface<PrintCase> {
  protected:
    PluginPrintMode() { useWindow(GetParam().window); }
};

TEST_P(PluginPrintMode, IsRecognisedAskedAboutAndNothingIsWrittenWhileItLasts) {
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    const std::map<QString, QString> before = meterRegisters();
    int asked = 0;
    qsizetype commandsWhenAsked = -1, commandsWhilePrinting = -1;
    std::atomic<bool> printStarted{false};
    dialogs->onMessage = [&](const platform::ScriptedDialogs::Shown& m) -> std::optional<platform::Answer> {
        if (m.text != kPrintQuestion) return std::nullopt;
        if (++asked == 1) commandsWhenAsked = testsupport::windowCommands(sim.commands()).size();
        if (asked == 2) {
            sim.printEvery(0);
            commandsWhilePrinting = testsupport::windowCommands(sim.commands()).size();
        }
        return platform::Answer::Retry;
    };
    dialogs->messages.clear();
    sim.clearTraffic();
    if (!GetParam().duringDownload) {
        sim.printEvery(200);
        ASSERT_TRUE(waitFor([&] { return asked >= 1; }, 60000)) << "print mode was not recognised";
    } else {
        // The meter starts printing once, at the download's read of register 125 (the link
        // may read it again once it is careful).
        sim.setTrafficHook([&](const metersim::Exchange& e) {
            if (e.command != "SR125*" || printStarted.exchange(true)) return;
            sim.printEvery(200);
        });
    }
    const int printedBefore = sim.printedLines();
    auto* pages = control<platform::PageControl>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    pages->setActivePageIndex(1);
    frame->Download(nullptr);
    // However slow the machine, for as long as the download goes on: a minute without a
    // command is a stall.
    ASSERT_TRUE(sim.waitWhileTalking([&] { return asked >= 2 && frame->SendQueueCount() == 0; }, 60000))
        << asked << " questions, " << frame->SendQueueCount() << " commands waiting";
    ASSERT_NO_FATAL_FAILURE(settle(300));
    sim.setTrafficHook(nullptr);

    EXPECT_GT(sim.printedLines(), printedBefore);
    // A line printed before print mode was recognised can still be taken for a text register's
    // answer; the download then holds that register back and names it, and writes nothing
    // printed (checked below). Every other box is the print question.
    QStringList boxes = messageTexts();
    boxes.removeIf(
        [](const QString& t) { return t.startsWith(QStringLiteral("The window holds no value register")); });
    EXPECT_EQ(boxes, QStringList(asked, kPrintQuestion));
    // Not one write went out from the first question until the meter stopped printing.
    ASSERT_GE(commandsWhenAsked, 0);
    ASSERT_GE(commandsWhilePrinting, commandsWhenAsked);
    const QList<QByteArray> commands = testsupport::windowCommands(sim.commands());
    for (qsizetype i = commandsWhenAsked; i < commandsWhilePrinting; ++i)
        EXPECT_FALSE(commands[i].startsWith("SW")) << commands[i].constData();
    ASSERT_TRUE(wrote("SW160,"));
    // No printed text went into the meter, and the download's bracket (bit 4 of register 160)
    // is not left set.
    const std::map<QString, QString> after = meterRegisters();
    for (const auto& [reg, value] : after) EXPECT_NE(value.trimmed(), "123.4") << qPrintable(reg);
    EXPECT_EQ(after.at(QStringLiteral("160")).toInt() & 16, 0)
        << qPrintable(before.at(QStringLiteral("160")));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// Lines nobody asked for, behind one answer of an upload: eight of them, and twelve, which make
// the meter's print mode recognised; the user retries and the upload ends with the meter's values. What the
// meter printed is forgotten with its print mode: a restore of the saved file onto another meter of the model
// writes every register a plain Download writes, whatever its value.
class PluginPrintedBurst : public WriteCheckTest, public ::testing::WithParamInterface<int> {
  protected:
    PluginPrintedBurst() { useWindow("CedarB"); }

    // The registers a Download writes, each with the last value written.
    std::map<QString, QString> downloaded() const {
        std::map<QString, QString> out;
        for (const QByteArray& c : testsupport::windowCommands(sim.commands())) {
            if (!c.startsWith("SW")) continue;
            const QString text = QString::fromLatin1(c.mid(2, c.size() - 3));
            out[text.section(',', 0, 0)] = text.section(',', 1);
        }
        return out;
    }
};

TEST_P(PluginPrintedBurst, AfterRetryARestoreOntoAnotherMeterWritesEveryRegisterTheWindowHolds) {
    const int lines = GetParam();
    dialogs->onMessage = [&](const platform::ScriptedDialogs::Shown& m) -> std::optional<platform::Answer> {
        if (m.text == kPrintQuestion) return platform::Answer::Retry;
        return std::nullopt;
    };
    // A plain Download first: the registers it writes.
    ASSERT_NO_FATAL_FAILURE(uploadStartUpRead());
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    const std::map<QString, QString> plain = downloaded();
    ASSERT_GT(plain.size(), 100u);

    for (int i = 0; i < lines; ++i) sim.strayLineAfter(150, "12", 2 + i);
    dialogs->messages.clear();
    sim.clearTraffic();
    frame->UpLoad(nullptr);
    ASSERT_TRUE(
        sim.waitWhileTalking([&] { return sim.commandCount() >= 800 && frame->SendQueueCount() == 0; }));
    ASSERT_NO_FATAL_FAILURE(settle(300));
    if (lines >= 12) EXPECT_TRUE(messageTexts().contains(kPrintQuestion)) << "print mode was recognised";
    const std::map<QString, QString> meter = meterRegisters();
    const QString path = tmp.filePath(QStringLiteral("restore.cfg"));
    saveFile(path);
    ASSERT_TRUE(QFile::exists(path));

    // Another meter of the model, each register holding something else.
    for (const auto& [reg, value] : plain) sim.setRegister(reg, value == QLatin1String("12") ? "13" : "12");
    ASSERT_NO_FATAL_FAILURE(openFileOffline(path));
    ASSERT_NO_FATAL_FAILURE(connect());
    dialogs->messages.clear();
    ASSERT_NO_FATAL_FAILURE(downloadFromPage());
    EXPECT_EQ(messageTexts(), QStringList());
    QStringList unwritten;
    for (const auto& [reg, value] : plain)
        if (!downloaded().count(reg)) unwritten << reg;
    EXPECT_EQ(unwritten, QStringList());
    QStringList wrong;
    for (const auto& [reg, value] : plain)
        if (!setByEveryDownload(reg) && sim.registerValue(reg) != meter.at(reg))
            wrong << QStringLiteral("%1: %2, first meter %3").arg(reg, sim.registerValue(reg), meter.at(reg));
    EXPECT_EQ(wrong, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Bursts, PluginPrintedBurst, ::testing::Values(8, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Lines";
                         });

const PrintCase kPrintCases[] = {{"CedarB", false}, {"CedarB", true}, {"Default", false}, {"Default", true}};

INSTANTIATE_TEST_SUITE_P(Windows, PluginPrintMode, ::testing::ValuesIn(kPrintCases),
                         [](const ::testing::TestParamInfo<PrintCase>& info) {
                             return std::string(info.param.window) +
                                    (info.param.duringDownload ? "DuringADownload" : "WhileIdle");
                         });

INSTANTIATE_TEST_SUITE_P(Windows, PluginWriteCheck, ::testing::Values("CedarB", "Default"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
