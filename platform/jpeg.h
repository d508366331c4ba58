#pragma once
// JPEG decoding through libjpeg. A damaged file gives an error text and a null image.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

QImage decodeJpeg(const QByteArray& data, QString* error = nullptr);
QImage loadJpeg(const QString& path, QString* error = nullptr);  // from a file or resource

}  // namespace platform
