// Every page of the CedarB window rendered to a picture in the build tree, for people to look
// at: <build>/pages/CedarB/<page index>-<caption>.png at the window's 800 x 600 design size.
// The test checks that each page renders, not what it looks like.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include "plugin_fixture.h"

using plugintest::ChildTest;

namespace {

// A caption as a file name: "Data Logging && Printing" gives "Data_Logging_and_Printing".
QString fileNameOf(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral(" and "));
    caption.remove(QLatin1Char('&'));
    caption.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    while (caption.startsWith(QLatin1Char('_'))) caption.remove(0, 1);
    while (caption.endsWith(QLatin1Char('_'))) caption.chop(1);
    return caption;
}

// The number of distinct colours in the picture, counted up to a few.
int colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height() && seen.size() < 8; y += 3)
        for (int x = 0; x < image.width() && seen.size() < 8; x += 3) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

class PluginRenderPages : public ChildTest {};

TEST_F(PluginRenderPages, EveryPageRendersToAPicture) {
    const QString build = qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR")
                              ? QDir::currentPath()
                              : qEnvironmentVariable("CORVANE_BUILD_DIR");
    QDir folder(build + QStringLiteral("/pages/CedarB"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const QFileInfo& old : folder.entryInfoList({QStringLiteral("*.png")}, QDir::Files))
        QFile::remove(old.filePath());

    const QSize designSize(800, 600);
    QWidget* window = child->widget();
    window->resize(designSize);
    window->show();
    QApplication::processEvents();
    // The page control lays its tab row out at its first page change: one is made first.
    child->PageControl1->setActivePageIndex(1);
    QApplication::processEvents();

    ASSERT_EQ(child->PageControl1->PageCount(), 16);
    for (int i = 0; i < child->PageControl1->PageCount(); ++i) {
        const QString caption = child->PageControl1->Pages(i)->Caption();
        SCOPED_TRACE(caption.toStdString());
        child->PageControl1->setActivePageIndex(i);
        QApplication::processEvents();
        const QString path = folder.filePath(QStringLiteral("%1-%2.png").arg(i).arg(fileNameOf(caption)));
        ASSERT_TRUE(window->grab().toImage().save(path));

        QImage written(path);
        ASSERT_FALSE(written.isNull()) << path.toStdString();
        EXPECT_EQ(written.size(), designSize);
        EXPECT_GT(colours(written), 1) << "a page of one flat colour: " << path.toStdString();
    }
    EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), 16);
    window->hide();
}

}  // namespace
