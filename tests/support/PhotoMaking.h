#pragma once
// Pictures for the imaging tests: four coloured quarters (a picture turned or mirrored shows it at
// once), encoded in memory, and JPEGs given an EXIF orientation written by hand, so the tests do
// not lean on the code under test to make their input.

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace lyalbum::test {

inline const QColor kTopLeft(220, 20, 20);
inline const QColor kTopRight(20, 20, 220);
inline const QColor kBottomLeft(20, 170, 20);
inline const QColor kBottomRight(240, 220, 30);

QImage quarters(int width, int height, QImage::Format format = QImage::Format_RGB32);

// The picture in the given format ("jpeg", "bmp", …) at quality 95; a failure fails the test.
QByteArray encodePicture(const QImage& image, const char* format = "jpeg");

// jpeg with an EXIF block (APP1 right after SOI) holding only the Orientation tag, in Motorola
// (big-endian) or Intel byte order.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation, bool littleEndian = false);

// jpeg with an EXIF block holding the orientation and preview as the camera's preview (IFD1),
// written by libexif as a camera's firmware would.
QByteArray withExifPreview(const QByteArray& jpeg, const QByteArray& previewJpeg, int orientation = 1,
                           bool littleEndian = false);

// The picture as a HEIF file made by libheif's own encoders: HEVC (a ".heic" as phones write it)
// or AV1 (".avif"). orientation (EXIF's 1–8) goes into the file's transforms (irot/imir), the
// pixels stored as given; thumbnailSide > 0 adds a thumbnail item fitting a square of that side.
enum class HeifCodec { Hevc, Av1 };
QByteArray encodeHeif(const QImage& image, HeifCodec codec, int orientation = 1, int thumbnailSide = 0);

// The picture as a WebP in the extended form with an EXIF chunk holding the orientation, as
// cameras and editors write it (Qt's own writer writes no EXIF).
QByteArray webpWithExifOrientation(const QImage& image, int orientation);

// The picture as a TIFF whose orientation tag says orientation (1–8).
QByteArray tiffWithOrientation(const QImage& image, int orientation);

// Whether two colours are near enough for a lossy round trip.
::testing::AssertionResult nearColour(QColor actual, QColor expected);
// The colours in the middle of the four quarters: top left, top right, bottom left, bottom right.
void expectQuarters(const QImage& image, const std::array<QColor, 4>& expected);

} // namespace lyalbum::test
