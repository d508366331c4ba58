#include "platform/jpeg.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace platform {

namespace {

constexpr JDIMENSION kMaxSide = 32768;
constexpr quint64 kMaxPixels = 128ull * 1024 * 1024;

// libjpeg reports a fatal error by calling error_exit, which must not return; the
// default one ends the process. Ours keeps the message and jumps back to the decoder.
// Warnings about damaged data (a truncated file, a bad Huffman code) would otherwise give
// an image with grey filler and no error, so they are fatal here as well.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void failWithMessage(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

bool harmlessWarning(int code) {
    return code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC ||
           code == JWRN_EXTRANEOUS_DATA;
}

void onMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && !harmlessWarning(cinfo->err->msg_code)) failWithMessage(cinfo);
}

void noOutput(j_common_ptr) {}

// Decodes into image; returns false with the message in err when libjpeg fails. Kept free
// of objects with destructors between setjmp and the decoding calls, so that the longjmp
// skips nothing that needs cleaning up.
bool decode(const QByteArray& data, QImage& image, std::vector<JSAMPLE>& cmykRow, ErrorManager& err) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = failWithMessage;
    err.base.emit_message = onMessage;
    err.base.output_message = noOutput;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);

    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    if (cinfo.output_width == 0 || cinfo.output_height == 0 || cinfo.output_width > kMaxSide ||
        cinfo.output_height > kMaxSide || quint64(cinfo.output_width) * cinfo.output_height > kMaxPixels) {
        std::snprintf(err.message, sizeof err.message, "Image too large (%u x %u)", cinfo.output_width,
                      cinfo.output_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    image = QImage(int(cinfo.output_width), int(cinfo.output_height),
                   gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (image.isNull()) {
        std::snprintf(err.message, sizeof err.message, "Out of memory for the image");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cmyk) cmykRow.resize(size_t(cinfo.output_width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        uchar* line = image.scanLine(int(cinfo.output_scanline));
        JSAMPROW row = cmyk ? cmykRow.data() : line;
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        if (cmyk) {
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
                // CMYK JPEGs are written inverted (the Adobe convention): each sample is
                // 255 minus the ink, so the colour is the product with the black sample.
                const int c = cmykRow[x * 4], m = cmykRow[x * 4 + 1], y = cmykRow[x * 4 + 2],
                          k = cmykRow[x * 4 + 3];
                line[x * 3] = uchar(c * k / 255);
                line[x * 3 + 1] = uchar(m * k / 255);
                line[x * 3 + 2] = uchar(y * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

QImage decodeJpeg(const QByteArray& data, QString* error) {
    if (error) error->clear();
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("Empty JPEG data");
        return {};
    }
    ErrorManager err;
    QImage image;
    std::vector<JSAMPLE> scratch;
    if (!decode(data, image, scratch, err)) {
        if (error) *error = QString::fromLocal8Bit(err.message);
        if (error && error->isEmpty()) *error = QStringLiteral("Cannot decode the JPEG image");
        return {};
    }
    return image;
}

QImage loadJpeg(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return {};
    }
    return decodeJpeg(file.readAll(), error);
}

}  // namespace platform
