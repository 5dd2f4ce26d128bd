#include "PhotoMaking.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <libexif/exif-data.h>

#include <cstdlib>
#include <cstring>

namespace lyalbum::test {

QImage quarters(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    QPainter painter(&image);
    const int halfW = width / 2;
    const int halfH = height / 2;
    painter.fillRect(0, 0, halfW, halfH, kTopLeft);
    painter.fillRect(halfW, 0, width - halfW, halfH, kTopRight);
    painter.fillRect(0, halfH, halfW, height - halfH, kBottomLeft);
    painter.fillRect(halfW, halfH, width - halfW, height - halfH, kBottomRight);
    return image;
}

QByteArray encodePicture(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation, bool littleEndian) {
    // TIFF header (byte order, 42, first IFD at 8); one IFD entry: tag 0x0112, type SHORT, count
    // 1, the value in the first two bytes of the value field; no next IFD.
    const char* intel = "49492a00 08000000 0100 1201 0300 01000000 00000000 00000000";
    const char* motorola = "4d4d002a 00000008 0001 0112 0003 00000001 00000000 00000000";
    QByteArray tiff = QByteArray::fromHex(QByteArray(littleEndian ? intel : motorola).replace(' ', ""));
    tiff[littleEndian ? 18 : 19] = static_cast<char>(orientation);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray withExifPreview(const QByteArray& jpeg, const QByteArray& previewJpeg, int orientation,
                           bool littleEndian) {
    ExifData* data = exif_data_new();
    const ExifByteOrder order = littleEndian ? EXIF_BYTE_ORDER_INTEL : EXIF_BYTE_ORDER_MOTOROLA;
    exif_data_set_byte_order(data, order);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, order, ExifShort(orientation));
    exif_entry_unref(entry);
    // libexif frees the preview with free() along with the data.
    data->data = static_cast<unsigned char*>(std::malloc(size_t(previewJpeg.size())));
    std::memcpy(data->data, previewJpeg.constData(), size_t(previewJpeg.size()));
    data->size = unsigned(previewJpeg.size());
    unsigned char* saved = nullptr;
    unsigned int savedSize = 0;
    exif_data_save_data(data, &saved, &savedSize);
    exif_data_unref(data);
    EXPECT_NE(saved, nullptr);
    const QByteArray payload(reinterpret_cast<const char*>(saved), qsizetype(savedSize));
    std::free(saved);
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace lyalbum::test
