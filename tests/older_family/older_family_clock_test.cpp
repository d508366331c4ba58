// The meter clock of the older family's "Clock && Data Logging" page, on a form that holds
// the clock's timer and the PC's time: the page starts the clock and reads the meter's, the
// timer shows the PC's time and reads the seconds, and Set Meter Time writes the PC's clock.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "older_family_fixture.h"

namespace {

using older_family::Model;
using olderfamilytest::formPath;
using plugintest::FakeHost;

class OlderFamilyClock : public ::testing::TestWithParam<Model> {
  protected:
    void SetUp() override {
        // The deliverable's form with the clock's timer and the PC's time label, where it
        // lacks them.
        QFile source(formPath(GetParam()));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QString form = QString::fromUtf8(source.readAll());
        QString added;
        if (!form.contains("Timer2"))
            added += "  - Timer Timer2: {\"enabled\": false, \"interval\": 500, \"OnTimer\": \"GetTime\"}\n";
        if (!form.contains("Label270")) added += "  - Label Label270: {\"caption\": \"\"}\n";
        form.replace(QRegularExpression("^children:\\n", QRegularExpression::MultilineOption),
                     "children:\n" + added);
        const QString path = dir.filePath("TChild.yaml");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(form.toUtf8());
        out.close();
        // The pictures the form names are found beside it.
        const QFileInfo formFile(formPath(GetParam()));
        for (const QFileInfo& picture : formFile.dir().entryInfoList({"*.png"}, QDir::Files))
            QFile::copy(picture.filePath(), dir.filePath(picture.fileName()));
        window = std::make_unique<older_family::TChild>(GetParam(), path, &host);
        window->Now = [] { return QDateTime(QDate(2024, 2, 28), QTime(9, 5, 7)); };
        host.sent.clear();
    }
    QTemporaryDir dir;
    FakeHost host;
    std::unique_ptr<older_family::TChild> window;
};

TEST_P(OlderFamilyClock, TheClockPageStartsTheClockAndReadsTheMetersClock) {
    window->PageControl1->userSelect(10);
    EXPECT_TRUE(window->ClockTimer->Enabled());
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_EQ(host.sent, (QStringList{"SR213*", "SR214*", "SR215*", "SR216*", "SR217*", "SR218*", "SR219*"}));
    host.sent.clear();
    window->PageControl1->userSelect(0);
    EXPECT_FALSE(window->ClockTimer->Enabled());
    EXPECT_TRUE(window->Timer1->Enabled());
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_P(OlderFamilyClock, WithNoMeterTheClockPageReadsNothing) {
    host.live = false;
    window->PageControl1->userSelect(10);
    EXPECT_TRUE(window->ClockTimer->Enabled());
    EXPECT_TRUE(host.sent.isEmpty());
}

TEST_P(OlderFamilyClock, EachTickShowsThePcsTimeAndReadsTheMetersSeconds) {
    window->GetTime(nullptr);
    EXPECT_EQ(window->PcTimeLabel->Caption(), "09:05:07 Wednesday, 28 Feb 2024");
    EXPECT_EQ(host.sent, QStringList{"SR213*"});
}

TEST_P(OlderFamilyClock, SetMeterTimeWritesThePcsClockThenReadsItBack) {
    window->SetClock(nullptr);
    EXPECT_EQ(host.sent, (QStringList{"SW213,7*", "SW214,5*", "SW215,9*", "SW216,4*", "SW217,28*", "SW218,2*",
                                      "SW219,24*", "SR213*", "SR214*", "SR215*", "SR216*", "SR217*", "SR218*",
                                      "SR219*"}));
}

OLDER_FAMILY_BOTH_MODELS(OlderFamilyClock);

}  // namespace
