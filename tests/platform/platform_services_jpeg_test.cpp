// JPEG decoding through libjpeg. The pictures are made here with libjpeg's compressor.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/jpeg.h"

using namespace platform;

namespace {

// Compresses width x height pixels of `components` samples each in the given colour space.
QByteArray compress(int width, int height, int components, J_COLOR_SPACE space,
                    const std::function<std::vector<JSAMPLE>(int x, int y)>& pixel) {
    // jpeg_std_error installs libjpeg's standard handler, whose fatal-error path exits the process
    // instead of returning, so a failure while building a picture ends the run rather than giving
    // back an empty array.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and fills in buffer and size only when
    // compression finishes, which is why they are read after jpeg_finish_compress and the buffer
    // is released with std::free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so they must be set after it.
    jpeg_set_defaults(&cinfo);
    // Quality 95 keeps the loss small enough for the tolerances the tests use: 24 per channel in
    // expectNear and 12 for the grey levels.
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // One scanline is reused for every row; it holds width times components samples, e.g. 32 x 3 =
    // 96 for redBlue.
    std::vector<JSAMPLE> row(size_t(width) * size_t(components));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::vector<JSAMPLE> p = pixel(x, y);
            // Each callback here returns exactly `components` samples, placed at x * components;
            // for redBlue, x = 16 starts at sample 48.
            std::copy(p.begin(), p.end(), row.begin() + x * components);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied out before the libjpeg buffer is freed.
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// Red on the left half, blue on the right.
QByteArray redBlue() {
    return compress(32, 16, 3, JCS_RGB, [](int x, int) {
        // The colour changes at x = 16, where lossy compression blends the two colours; the tests
        // sample at x = 4 and x = 27, away from that edge.
        return x < 16 ? std::vector<JSAMPLE>{230, 20, 20} : std::vector<JSAMPLE>{20, 20, 230};
    });
}

// Only red, green and blue are compared; alpha is ignored.
void expectNear(QRgb actual, QRgb expected, int tolerance = 24) {
    EXPECT_NEAR(qRed(actual), qRed(expected), tolerance);
    EXPECT_NEAR(qGreen(actual), qGreen(expected), tolerance);
    EXPECT_NEAR(qBlue(actual), qBlue(expected), tolerance);
}

}  // namespace

TEST(ServicesJpeg, DecodesColourPictures) {
    // The error is preset to a non-empty text so the test shows that a successful decode clears
    // it.
    QString error = QStringLiteral("stale");
    const QImage image = decodeJpeg(redBlue(), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(image.size(), QSize(32, 16));
    // Three-component input decodes to 24-bit RGB.
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    expectNear(image.pixel(4, 8), qRgb(230, 20, 20));
    expectNear(image.pixel(27, 8), qRgb(20, 20, 230));
}

TEST(ServicesJpeg, DecodesGreyAndCmykPictures) {
    const QImage grey = decodeJpeg(compress(16, 16, 1, JCS_GRAYSCALE, [](int x, int) {
        return std::vector<JSAMPLE>{JSAMPLE(x < 8 ? 40 : 200)};
    }));
    ASSERT_FALSE(grey.isNull());
    // A single-component picture stays one channel instead of being expanded to RGB.
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_NEAR(qGray(grey.pixel(2, 5)), 40, 12);
    EXPECT_NEAR(qGray(grey.pixel(13, 5)), 200, 12);

    // Inverted CMYK as Adobe writes it: full magenta and yellow ink is red.
    const QImage cmyk = decodeJpeg(compress(16, 16, 4, JCS_CMYK, [](int, int) {
        // With inverted samples, 255 means no ink and 0 means full ink, so C = 255, M = 0, Y = 0,
        // K = 255 is full magenta and yellow with no cyan or black.
        return std::vector<JSAMPLE>{255, 0, 0, 255};
    }));
    ASSERT_FALSE(cmyk.isNull());
    // CMYK input is converted, so the result is RGB rather than a four-channel format.
    EXPECT_EQ(cmyk.format(), QImage::Format_RGB888);
    expectNear(cmyk.pixel(8, 8), qRgb(255, 0, 0));
}

TEST(ServicesJpeg, DamagedDataGivesAnErrorAndANullImage) {
    const QByteArray good = redBlue();
    QByteArray corrupted = good;
    // From the middle to two bytes before the end, every seventh byte becomes 0xFF; the first half
    // and the last two bytes stay as they were.
    for (qsizetype i = good.size() / 2; i < good.size() - 2; i += 7) corrupted[i] = char(0xFF);
    struct Case {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a JPEG", QByteArray("QUARNEL CR1000 1.0 CONFIGURATION\r\nDATA START\r\n")},
        {"header only", good.left(20)},
        {"truncated picture data", good.left(good.size() - 40)},
        {"scrambled picture data", corrupted},
        {"start marker alone", QByteArray("\xFF\xD8", 2)},
    };
    // Each case must give both a null image and a non-empty error text, and its name shows in the
    // failure output.
    for (const Case& c : cases) {
        QString error;
        const QImage image = decodeJpeg(c.data, &error);
        EXPECT_TRUE(image.isNull()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // When decodeJpeg is called without the error argument, a failure still shows as a null image.
    EXPECT_TRUE(decodeJpeg(good.left(good.size() / 3)).isNull());  // no error text wanted
}

TEST(ServicesJpeg, LoadsFromAFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("logo.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The inner scope closes the file, so its bytes are written before loadJpeg opens it.
        f.write(redBlue());
    }
    QString error;
    const QImage image = loadJpeg(path, &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    EXPECT_EQ(image.size(), QSize(32, 16));

    const QImage missing = loadJpeg(dir.filePath(QStringLiteral("missing.jpg")), &error);
    EXPECT_TRUE(missing.isNull());
    // For a file that cannot be read, the error text names the file.
    EXPECT_TRUE(error.contains(QStringLiteral("missing.jpg")));
}
