// The older family's refresh, save and load by page and file kind: Refresh on the
// "Linearization" page reads the chosen tables, elsewhere it reads the meter again; Save
// never reports an empty file as saved; a file's header kind word chooses its reader.
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "older_family_fixture.h"
#include "platform/dialogs.h"
#include "platform/errors.h"

namespace {

using older_family::Model;
using olderfamilytest::WindowTest;

class OlderFamilyFiles : public WindowTest {
  protected:
    // Reads of one table: its date and serial registers, then its 64 points.
    static QStringList tableReads(int t) {
        QStringList out{QStringLiteral("SR%1*").arg(710 + t), QStringLiteral("SR%1*").arg(714 + t)};
        for (int r = 193 + 64 * t; r <= 256 + 64 * t; ++r) out << QStringLiteral("SR%1*").arg(r);
        return out;
    }
    // Saves through the window into a new file; the file's bytes, or the error raised.
    QByteArray save(QString* error = nullptr) {
        const QString path = dir.filePath(QStringLiteral("saved.txt"));
        QFile::remove(path);
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        try {
            window->SaveFile(fd);
        } catch (const platform::Error& e) {
            if (error) *error = e.text();
        }
        ::close(fd);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QString writeFile(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("input.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    platform::ScopedScriptedDialogs dialogs;
};

TEST_P(OlderFamilyFiles, RefreshOnTheLinearizationPageReadsEachChosenTableInTableOrder) {
    window->PageControl1->setActivePageIndex(9);
    window->SelectLinTables = [] { return 0b1010; };  // tables 2 and 4
    EXPECT_TRUE(window->UploadFromMeter());
    EXPECT_EQ(host.sent, tableReads(2) + tableReads(4));
}

TEST_P(OlderFamilyFiles, RefreshOfAMeterWithOneFixedTableReadsTableOneWithoutAsking) {
    window->PageControl1->setActivePageIndex(9);
    window->SingleTable = true;
    int asked = 0;
    window->SelectLinTables = [&] {
        ++asked;
        return 0b1000;
    };
    window->UploadFromMeter();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(host.sent, tableReads(1));
    EXPECT_EQ(host.sent.first(), "SR711*");
    EXPECT_EQ(host.sent[2], "SR257*");
    EXPECT_EQ(host.sent.last(), "SR320*");
}

TEST_P(OlderFamilyFiles, RefreshWithNoTableChosenReadsNothing) {
    window->PageControl1->setActivePageIndex(9);
    window->SelectLinTables = [] { return 0; };
    window->UploadFromMeter();
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_P(OlderFamilyFiles, RefreshOnAnyOtherPageReadsTheWholeMeterAgainAndWaitsForIndex770) {
    complete();
    EXPECT_TRUE(window->DataLoaded);
    window->PageControl1->setActivePageIndex(11);
    window->UploadFromMeter();
    EXPECT_FALSE(window->DataLoaded);
    ASSERT_EQ(host.sent.size(), 928);
    EXPECT_EQ(host.sent.first(), "SRA*");
    EXPECT_EQ(host.sent.last(), "SR2144*");
    window->dispatched.clear();
    receive({"0*Again"});
    EXPECT_TRUE(window->dispatched.empty());
}

TEST_P(OlderFamilyFiles, SavingTheLinearizationPageWithNoTableChosenRaisesAndWritesNothing) {
    window->PageControl1->setActivePageIndex(9);
    window->SelectLinTables = [] { return 0; };
    QString error;
    EXPECT_EQ(save(&error), QByteArray());
    EXPECT_FALSE(error.isEmpty()) << "the host must be told that nothing was saved";
}

TEST_P(OlderFamilyFiles, AnUnreadableFileIsNamedInAWarningAndLoadsNothing) {
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    EXPECT_EQ(window->LoadData(missing), 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, platform::MsgKind::Warning);
    EXPECT_TRUE(dialogs->messages[0].text.contains(missing)) << qPrintable(dialogs->messages[0].text);
}

// A file with bytes that no data file holds (the rule every writer keeps) is no file of
// ours: the user is told and nothing is loaded.
TEST_P(OlderFamilyFiles, AFileWithBytesNoDataFileHoldsIsRefusedAsNoTextFile) {
    const QString path = writeFile(
        "Quarnel A5-SIM  1.00  Linearization \r\nDATA START\r\n\x7f"
        "1,2\r\n");
    EXPECT_EQ(window->LoadData(path), 0);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text,
              QStringLiteral("The file \"%1\" was not loaded: it is not a text file.").arg(path));
}

struct KindCase {
    const char* header;
    bool alder;  // a reader is chosen in Alder
    bool birch;  // and in Birch
};

TEST_P(OlderFamilyFiles, TheHeadersFourthWordChoosesTheReaderWithoutRegardToCase) {
    const KindCase cases[] = {
        {"Quarnel A5-SIM  1.00  Linearization \r\nDATA START\r\n", true, true},
        {"Quarnel A5-SIM  1.00  LINEARIZATION \r\nDATA START\r\n", true, true},
        {"Quarnel A5-SIM  1.00  Source \r\nDATA START\r\n", true, false},
        {"Quarnel A5-SIM  1.00  compiled \r\nDATA START\r\n", true, false},
        {"Quarnel A5-SIM  1.00  Configuration \r\nDATA START\r\n", false, false},
        {"Quarnel A5-SIM  Linearization\r\n", false, false},
        {"", false, false},
    };
    for (const KindCase& c : cases) {
        const int expected = (GetParam() == Model::Alder ? c.alder : c.birch) ? 1 : 0;
        EXPECT_EQ(window->LoadData(writeFile(c.header)), expected) << c.header;
    }
}

OLDER_FAMILY_BOTH_MODELS(OlderFamilyFiles);

// Birch has no macro table and no macro program pages.
class OlderFamilyBirchFiles : public OlderFamilyFiles {};

TEST_P(OlderFamilyBirchFiles, SavingTheMacroControlPageRaisesAndWritesNothing) {
    window->PageControl1->setActivePageIndex(12);
    QString error;
    EXPECT_EQ(save(&error), QByteArray());
    EXPECT_EQ(error, "The \"Macro Control\" page has nothing to save.");
}

INSTANTIATE_TEST_SUITE_P(BirchOnly, OlderFamilyBirchFiles, ::testing::Values(Model::Birch),
                         olderfamilytest::testName);

}  // namespace
