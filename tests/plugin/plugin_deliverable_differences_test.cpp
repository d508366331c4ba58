// What sets each deliverable apart, one row each, through the real program window and the
// simulated meter: how many commands its initial read sends and which comes last, what a
// "Register: 250" typed in a source combo writes, where the configuration download's numeric
// sweep ends, page 12's caption, the brightness (or contrast) bar, what an octal register's
// editor makes of "300", and the setpoint "Reset Value" items. A second test saves the meter
// to a file, opens it with no port, saves it again byte for byte and downloads from the
// opened window exactly what the live window downloaded.
// A new deliverable is one more row in the table below.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <ostream>

#include "end_to_end_fixture.h"
#include "platform/application.h"
#include "tests/support/window_commands.h"

namespace {

using plugintest::sourcePath;

// How the deliverable's initial read runs: the text registers, then the numeric sweep (to
// 831 or 799, without 722 and 727), then, on the reference line, the macro entry table.
enum class Read { Reference, SeriesVariant, BaseModel };

// What an octal register's editor writes for the text "300".
enum class Octal {
    Octal,    // the digits read as octal: 192
    Decimal,  // the text read as a decimal number, at most 255
    None,     // no editor opens: nothing is written
};

struct Deliverable {
    const char* name;
    const char* map;
    Read read;
    int typedRegister;  // what "Register: 250" typed in a source combo writes
    int lastSwept;      // the download's last numeric register
    const char* page12;
    const char* brightnessCaption;
    int brightnessMax;
    Octal octal;
    int resetValueItems;
    const char* lastResetValueItem;
    bool rereadsNominal;  // reads its bar's nominal point (220) again after each range end it shows
};

void PrintTo(const Deliverable& d, std::ostream* os) {
    *os << d.name;
}

constexpr const char* kOutput = "Output && Scaling";
constexpr const char* kScaling = "Scaling && Communications";

// clang-format off
const Deliverable kDeliverables[] = {
    // name    map                              initial read        typed swept page 12  bar caption max octal        Reset Value items  nominal
    {"CedarB", "tests/support/maps/cedarb.map", Read::Reference,     250, 805, kOutput,  "Brightness", 7, Octal::Octal,   4,  "Register", false},
    {"CedarC", "tests/support/maps/cedarc.map", Read::Reference,     250, 805, kOutput,  "Brightness", 7, Octal::Decimal, 4,  "Register", false},
    {"CedarA", "tests/support/maps/cedara.map", Read::Reference,     244, 802, kOutput,  "Brightness", 7, Octal::Octal,   17, "Register: ", false},
    {"Cedar",  "tests/support/maps/cedar.map",  Read::BaseModel,     244, 802, kScaling, "Brightness", 7, Octal::None,    17, "Register: ", false},
    {"Hazel",  "tests/support/maps/hazel.map",  Read::BaseModel,     244, 802, kScaling, "Brightness", 3, Octal::None,    17, "Register: ", false},
    {"Larch",  "tests/support/maps/larch.map",  Read::BaseModel,     244, 802, kScaling, "Contrast",   7, Octal::None,    17, "Register: ", false},
    {"HazelA", "tests/support/maps/hazela.map", Read::SeriesVariant, 244, 802, kScaling, "Brightness", 3, Octal::Octal,   17, "Register: ", false},
    {"HazelB", "tests/support/maps/hazelb.map", Read::SeriesVariant, 244, 802, kScaling, "Brightness", 3, Octal::Octal,   4,  "Register", false},
    {"HazelC", "tests/support/maps/hazelc.map", Read::SeriesVariant, 244, 802, kScaling, "Brightness", 3, Octal::Decimal, 4,  "Register", false},
    {"LarchA", "tests/support/maps/larcha.map", Read::SeriesVariant, 244, 802, kScaling, "Contrast",   7, Octal::Octal,   17, "Register: ", false},
    {"LarchB", "tests/support/maps/larchb.map", Read::SeriesVariant, 244, 802, kScaling, "Contrast",   7, Octal::Octal,   4,  "Register: ", false},
    {"LarchC", "tests/support/maps/larchc.map", Read::SeriesVariant, 244, 802, kScaling, "Contrast",   7, Octal::Decimal, 4,  "Register: ", false},
    {"Maple",  "tests/support/maps/maple.map",  Read::BaseModel,     244, 802, kScaling, "Brightness", 3, Octal::None,    17, "Register: ", true},
    {"MapleA", "tests/support/maps/maplea.map", Read::SeriesVariant, 244, 802, kScaling, "Brightness", 3, Octal::Octal,   17, "Register: ", false},
    {"MapleB", "tests/support/maps/mapleb.map", Read::SeriesVariant, 244, 802, kScaling, "Brightness", 3, Octal::Octal,   4,  "Register: ", false},
    {"MapleC", "tests/support/maps/maplec.map", Read::SeriesVariant, 244, 802, kScaling, "Brightness", 3, Octal::Decimal, 4,  "Register: ", false},
};
// clang-format on

// The initial read's length and last command by line: 24 text registers, the sweep without
// 722 and 727, and on the reference line the 96 words of the macro entry table.
int readCommands(Read r) {
    switch (r) {
        case Read::Reference:
            return 24 + 829 + 96;
        case Read::SeriesVariant:
            return 24 + 829;
        case Read::BaseModel:
            return 24 + 797;
    }
    return 0;
}
QByteArray lastRead(Read r) {
    switch (r) {
        case Read::Reference:
            return "SR2144*";
        case Read::SeriesVariant:
            return "SR831*";
        case Read::BaseModel:
            return "SR799*";
    }
    return {};
}

// The clock a download writes, the same for every download of a test.
QDateTime fixedNow() {
    return QDateTime(QDate(2026, 3, 14), QTime(14, 25, 37));
}

// The register of a command "SR<r>*" or "SW<r>,...*"; -1 for a text register or another command.
int registerOf(const QByteArray& c) {
    if (!c.startsWith("SR") && !c.startsWith("SW")) return -1;
    int end = 2;
    while (end < c.size() && c[end] >= '0' && c[end] <= '9') ++end;
    return end == 2 ? -1 : c.mid(2, end - 2).toInt();
}

class PluginDeliverableDifferences : public plugintest::EndToEndTest,
                                     public ::testing::WithParamInterface<Deliverable> {
  protected:
    PluginDeliverableDifferences() {
        settings = Settings::BuildTree;
        mapFile = sourcePath(GetParam().map);
    }

    // Connects unless connected, uploads and waits until the meter has answered everything
    // the window asked: the initial read and whatever reads follow it.
    // The upload counts every command: a loaded machine's late reply must not be resent.
    void upload() {
        const plugintest::SlowTimers slow;
        if (!frame->PortOpen()) {
            ASSERT_NO_FATAL_FAILURE(connect());
        }
        frame->UpLoad(nullptr);
        ASSERT_TRUE(frame->PluginLoaded);
        ASSERT_TRUE(frame->LoadedPackage.endsWith(QStringLiteral("/lib%1.so").arg(GetParam().name)))
            << qPrintable(frame->LoadedPackage);
        ASSERT_NE(child(), nullptr);
        const int commands = 2 + readCommands(GetParam().read);
        const auto windowAsked = [&] { return int(testsupport::windowCommands(sim.commands()).size()); };
        ASSERT_TRUE(waitFor([&] { return windowAsked() >= commands && frame->SendQueueCount() == 0; }, 60000))
            << sim.commandCount() << " of " << commands << " commands";
        ASSERT_NO_FATAL_FAILURE(settle());
    }

    // A user's click on the tab of the page that holds the control.
    void showPageOf(platform::Control* c) {
        platform::PageControl* pages = child()->PageControl1;
        for (int i = 0; i < pages->PageCount(); ++i)
            for (platform::Control* p = c; p; p = p->Parent())
                if (p == pages->Pages(i)) {
                    pages->userSelect(i);
                    metersim::MeterSim::pump(20);
                    return;
                }
        ADD_FAILURE() << "on no page: " << qPrintable(c->Name());
    }

    template <class T>
    T* ctl(const char* name) const {
        T* c = control<T>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // The commands the meter receives for a user's action once everything is answered.
    QList<QByteArray> commandsFor(const std::function<void()>& act) {
        sim.clearTraffic();
        act();
        settle();
        return testsupport::windowCommands(sim.commands());
    }

    static QList<QByteArray> writes(const QList<QByteArray>& commands) {
        QList<QByteArray> out;
        for (const QByteArray& c : commands)
            if (c.startsWith("SW")) out << c;
        return out;
    }

    // The user's Download with the Display page shown: the commands the meter received.
    QList<QByteArray> download() {
        child()->PageControl1->userSelect(0);
        child()->Now = fixedNow;
        return commandsFor([this] { frame->Download(nullptr); });
    }

    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
        return f.readAll();
    }
};

TEST_P(PluginDeliverableDifferences, DiffersFromTheOthersAsItsRowSays) {
    const Deliverable& d = GetParam();
    ASSERT_NO_FATAL_FAILURE(upload());

    // The initial read: after the identification, its commands up to the first read of the
    // macro program that some meters are asked for next.
    QList<QByteArray> read;
    for (const QByteArray& c : testsupport::windowCommands(sim.commands()).mid(2)) {
        if (registerOf(c) >= 2145) break;
        if (d.rereadsNominal && c == "SR220*" && read.contains(c)) continue;
        read << c;
    }
    EXPECT_EQ(read.size(), readCommands(d.read));
    EXPECT_EQ(read.value(read.size() - 1), lastRead(d.read));
    EXPECT_EQ(read.value(0), "SRA*");

    // What the form shows.
    EXPECT_EQ(child()->PageControl1->Pages(12)->Caption(), d.page12);
    auto* bar = ctl<platform::TrackBar>("TrackBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Max(), d.brightnessMax);
    ASSERT_NE(bar->Parent(), nullptr);
    EXPECT_EQ(bar->Parent()->Caption(), d.brightnessCaption);
    for (const char* name :
         {"ComboBox80", "ComboBox81", "ComboBox82", "ComboBox83", "ComboBox84", "ComboBox85"}) {
        auto* combo = ctl<platform::ComboBox>(name);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->Items().size(), d.resetValueItems) << name;
        EXPECT_EQ(combo->Items().value(combo->Items().size() - 1), d.lastResetValueItem) << name;
        EXPECT_EQ(combo->Items().value(0), "Constant") << name;
    }

    // A register typed in the primary display's source combo.
    auto* source = ctl<platform::ComboBox>("ComboBox2");
    ASSERT_NE(source, nullptr);
    showPageOf(source);
    const QList<QByteArray> typed = commandsFor([&] {
        ASSERT_TRUE(child()->setActiveControl(source));
        source->userType(QStringLiteral("Register: 250"));
        child()->SelectNext();
    });
    EXPECT_EQ(writes(typed), QList<QByteArray>{"SW170," + QByteArray::number(d.typedRegister) + "*"});

    // "300" in the editor of an octal register (758, "Smart Module Setup 1").
    auto* octal = ctl<platform::Label>("Label254");
    ASSERT_NE(octal, nullptr);
    showPageOf(octal);
    const QList<QByteArray> edited = commandsFor([&] {
        octal->DblClick();
        if (d.octal == Octal::None) {
            EXPECT_FALSE(child()->Edit7->Visible()) << "an editor opened";
            return;
        }
        child()->Edit7->typeText(QStringLiteral("300"));
        child()->SelectNext();
    });
    const QList<QByteArray> octalWrites = d.octal == Octal::Octal     ? QList<QByteArray>{"SW758,192*"}
                                          : d.octal == Octal::Decimal ? QList<QByteArray>{"SW758,255*"}
                                                                      : QList<QByteArray>{};
    EXPECT_EQ(writes(edited), octalWrites);

    // The configuration download's numeric sweep, from a saved file whose registers 800-805
    // hold values (the base models' initial read stops at 799).
    const QString file = tmp.filePath("sweep.cfg");
    ASSERT_NO_FATAL_FAILURE(saveFile(file));
    std::map<int, QString> cells = plugintest::configurationCells(fileBytes(file));
    ASSERT_FALSE(cells.empty());
    for (int r = 800; r <= 805; ++r) cells[r + 32] = QStringLiteral("1");
    QFile rewritten(file);
    ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rewritten.write(plugintest::configurationFile(sim.registerValue(153), sim.registerValue(154), {}, cells));
    rewritten.close();
    ASSERT_NO_FATAL_FAILURE(openFileOffline(file));
    ASSERT_NO_FATAL_FAILURE(connect());
    const QList<QByteArray> sent = download();
    int lastSwept = 0;
    for (const QByteArray& c : writes(sent))
        if (registerOf(c) < 2049) lastSwept = std::max(lastSwept, registerOf(c));
    EXPECT_EQ(lastSwept, d.lastSwept);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

// File, Save from the meter's window; the file opens with no port and saves again byte for
// byte; a Download from the opened window sends what the live window's Download sent.
TEST_P(PluginDeliverableDifferences, ASavedFileOpensSavesAgainByteForByteAndDownloadsAsTheMeterImage) {
    ASSERT_NO_FATAL_FAILURE(upload());
    const QString first = tmp.filePath("meter.cfg");
    const QString second = tmp.filePath("again.cfg");
    ASSERT_NO_FATAL_FAILURE(saveFile(first));
    const QByteArray saved = fileBytes(first);
    EXPECT_TRUE(saved.startsWith("Quarnel " + sim.registerValue(153).toLatin1() + " " +
                                 sim.registerValue(154).toLatin1() + " Configuration\r\n"))
        << saved.left(120).constData();
    EXPECT_TRUE(saved.contains("\r\nDATA START\r\n"));

    const QList<QByteArray> live = download();
    // The sweep alone writes some 600 registers.
    EXPECT_GT(writes(live).size(), 600);

    ASSERT_NO_FATAL_FAILURE(openFileOffline(first));
    sim.clearTraffic();
    ASSERT_NO_FATAL_FAILURE(saveFile(second));
    EXPECT_EQ(fileBytes(second), saved);
    metersim::MeterSim::pump(50);
    EXPECT_EQ(sim.commandCount(), 0) << "nothing went to the meter";

    ASSERT_NO_FATAL_FAILURE(connect());
    const QList<QByteArray> reopened = download();
    EXPECT_EQ(reopened.size(), live.size());
    EXPECT_EQ(reopened, live);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Deliverables, PluginDeliverableDifferences, ::testing::ValuesIn(kDeliverables),
                         [](const ::testing::TestParamInfo<Deliverable>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
