/*
 * Makes test pictures with known content and orientation metadata, and checks decoded ones.
 * quarters paints four solid blocks, which Qt or libheif then encode. The EXIF helpers splice an
 * APP1 segment right after a JPEG's start marker, and the WebP helper lifts that segment's block
 * into a RIFF container. nearColour and expectQuarters compare quarter centres with a tolerance
 * for lossy codecs.
 */
#include "PhotoMaking.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <libexif/exif-data.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lyalbum::test {

QImage quarters(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    QPainter painter(&image);
    // Odd sizes give the extra pixel to the right and bottom blocks: width 5 makes the left blocks
    // 2 wide and the right ones 3.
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
    // A failed write is a non-fatal failure, and whatever bytes were written, possibly none, are
    // still returned.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation, bool littleEndian) {
    // TIFF header (byte order, 42, first IFD at 8); one IFD entry: tag 0x0112, type SHORT, count
    // 1, the value in the first two bytes of the value field; no next IFD.
    const char* intel = "49492a00 08000000 0100 1201 0300 01000000 00000000 00000000";
    const char* motorola = "4d4d002a 00000008 0001 0112 0003 00000001 00000000 00000000";
    QByteArray tiff = QByteArray::fromHex(QByteArray(littleEndian ? intel : motorola).replace(' ', ""));
    // The 16-bit orientation is written as one byte. Little-endian order puts that low byte first
    // in the value field and big-endian puts it second, so the two indexes differ by one.
    tiff[littleEndian ? 18 : 19] = static_cast<char>(orientation);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two bytes but not the marker, and is stored big-endian:
    // a 300-byte payload gives 302, written as 0x01 0x2e.
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    // Inserted right after the two-byte start-of-image marker, ahead of every other segment.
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
    // The IFD holds its own reference to the entry, so this drops only the local one.
    exif_entry_unref(entry);
    // libexif frees the preview with free() along with the data.
    data->data = static_cast<unsigned char*>(std::malloc(size_t(previewJpeg.size())));
    std::memcpy(data->data, previewJpeg.constData(), size_t(previewJpeg.size()));
    data->size = unsigned(previewJpeg.size());
    unsigned char* saved = nullptr;
    unsigned int savedSize = 0;
    // The saved block becomes the whole APP1 payload, with the same length rule as above.
    exif_data_save_data(data, &saved, &savedSize);
    exif_data_unref(data);
    EXPECT_NE(saved, nullptr);
    const QByteArray payload(reinterpret_cast<const char*>(saved), qsizetype(savedSize));
    // The block comes from libexif's allocator, so it is released with free.
    std::free(saved);
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

namespace {

heif_error appendTo(heif_context*, const void* data, size_t size, void* bytes) {
    // Appends whatever libheif writes to the QByteArray given as user data to heif_context_write.
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void expectOk(const heif_error& error) {
    EXPECT_EQ(error.code, heif_error_Ok) << error.message;
}

void appendLittleEndian(QByteArray& bytes, quint32 value, int count) {
    for (int i = 0; i < count; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

void appendChunk(QByteArray& riff, const char* name, const QByteArray& data) {
    riff.append(name, 4);
    appendLittleEndian(riff, quint32(data.size()), 4);
    riff.append(data);
    // RIFF chunks start on even offsets, so an odd payload gets one pad byte that its size field
    // does not count.
    if (data.size() % 2)
        riff.append('\0');
}

} // namespace

QByteArray encodeHeif(const QImage& image, HeifCodec codec, int orientation, int thumbnailSide) {
    heif_init(nullptr);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    expectOk(heif_context_get_encoder_for_format(
        context, codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1, &encoder));
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image* picture = nullptr;
    expectOk(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                               &picture));
    expectOk(heif_image_add_plane(picture, heif_channel_interleaved, rgb.width(), rgb.height(), 8));
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // EXIF orientations 1 to 8 are used directly as libheif orientation values.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    heif_image_handle* handle = nullptr;
    expectOk(heif_context_encode_image(context, picture, encoder, options, &handle));
    if (thumbnailSide > 0) {
        heif_image_handle* thumbnail = nullptr;
        // Adds a thumbnail fitting within thumbnailSide. The context keeps it, so the local handle
        // is released at once.
        expectOk(heif_context_encode_thumbnail(context, picture, handle, encoder, options, thumbnailSide,
                                               &thumbnail));
        if (thumbnail)
            heif_image_handle_release(thumbnail);
    }
    QByteArray bytes;
    heif_writer writer{1, appendTo};
    expectOk(heif_context_write(context, &writer, &bytes));
    heif_image_handle_release(handle);
    heif_encoding_options_free(options);
    heif_image_release(picture);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

QByteArray webpWithExifOrientation(const QImage& image, int orientation) {
    const QByteArray simple = encodePicture(image, "webp");
    EXPECT_TRUE(simple.startsWith("RIFF") && simple.mid(8, 4) == "WEBP");
    // The orientation's EXIF block as a JPEG carries it, without the JPEG's "Exif\0\0".
    const QByteArray jpeg =
        withExifOrientation(encodePicture(QImage(8, 8, QImage::Format_RGB32), "jpeg"), orientation);
    // The APP1 length follows the start marker and the segment marker, big-endian, as
    // withExifOrientation wrote it.
    const int app1Length = (uchar(jpeg[4]) << 8) | uchar(jpeg[5]);
    // The block starts after those 4 bytes, the 2 length bytes and the 6-byte "Exif\0\0". The
    // length covers its own 2 bytes and that header, so both are subtracted.
    const QByteArray tiff = jpeg.mid(6 + 6, app1Length - 2 - 6);

    QByteArray vp8x(10, '\0');
    vp8x[0] = 0x08; // an EXIF chunk follows
    for (int i = 0; i < 3; ++i) {
        // Width and height are stored minus one, in 3 little-endian bytes each: 640 wide gives
        // 639, written 7f 02 00.
        vp8x[4 + i] = char(((image.width() - 1) >> (8 * i)) & 0xff);
        vp8x[7 + i] = char(((image.height() - 1) >> (8 * i)) & 0xff);
    }
    QByteArray riff("RIFF\0\0\0\0WEBP", 12);
    appendChunk(riff, "VP8X", vp8x);
    // Skips the simple file's 12-byte RIFF header and keeps its chunks as they are.
    riff.append(simple.mid(12)); // the picture's own chunk
    appendChunk(riff, "EXIF", tiff);
    // The RIFF size covers everything after the "RIFF" tag and the size field itself.
    const quint32 length = quint32(riff.size() - 8);
    for (int i = 0; i < 4; ++i)
        riff[4 + i] = char((length >> (8 * i)) & 0xff);
    return riff;
}

QByteArray tiffWithOrientation(const QImage& image, int orientation) {
    static const QImageIOHandler::Transformations turns[] = {
        QImageIOHandler::TransformationNone,      QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,    QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,      QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,  QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270,
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    // Index 0 only pads the table, so orientation indexes it directly. Clamping sends 0 to 1 (no
    // turn) and 9 to 8 (Rotate270).
    writer.setTransformation(turns[std::clamp(orientation, 1, 8)]);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

::testing::AssertionResult nearColour(QColor actual, QColor expected) {
    const int d = std::abs(actual.red() - expected.red()) + std::abs(actual.green() - expected.green()) +
                  std::abs(actual.blue() - expected.blue());
    // Sums the three channel differences: #c80000 against #b40a05 gives 20 + 10 + 5 = 35, within
    // 60.
    if (d <= 60)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour " << actual.name().toStdString() << " is not near " << expected.name().toStdString();
}

void expectQuarters(const QImage& image, const std::array<QColor, 4>& expected) {
    const int w = image.width();
    const int h = image.height();
    // Samples each quarter's centre, away from the edges that lossy coding and scaling blur. A 100
    // × 60 image is read at (25,15), (75,15), (25,45) and (75,45), matching expected's order:
    // top-left, top-right, bottom-left, bottom-right.
    EXPECT_TRUE(nearColour(image.pixelColor(w / 4, h / 4), expected[0]));
    EXPECT_TRUE(nearColour(image.pixelColor(3 * w / 4, h / 4), expected[1]));
    EXPECT_TRUE(nearColour(image.pixelColor(w / 4, 3 * h / 4), expected[2]));
    EXPECT_TRUE(nearColour(image.pixelColor(3 * w / 4, 3 * h / 4), expected[3]));
}

} // namespace lyalbum::test
