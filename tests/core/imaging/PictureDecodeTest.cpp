/*
 * Checks the picture decoder (decodePicture and decodePictureAt, on a file path or on bytes) and
 * readPictureSize. Pictures are made in memory by the support helpers and encoded as JPEG, BMP,
 * PNG or TIFF. Each result is judged by its reported full size, its image size and the colour in
 * each of its four quarters. The cases cover when a reduced decode is chosen, EXIF orientation,
 * one-bit and palette formats, palette transparency, and failures that come back as an error kind
 * in a Result.
 */
#include "core/imaging/PictureDecode.h"
#include "support/PhotoMaking.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::imaging;
using namespace lyalbum::test;

// The callback form hands over the stored full size and takes back the size wanted. A reduced
// image comes back only when both sides asked are smaller than the full ones. Every other answer
// yields the whole 800 × 600 picture, with fullSize still the original.
TEST(PictureDecode, DecodesReducedOnlyWhenSmallerInBothDirections) {
    const QByteArray jpeg = encodePicture(quarters(800, 600), "JPG");
    struct Case {
        QSize asked;
        QSize image;
    };
    // (400, 600) is smaller in width only, so it decodes whole; an empty QSize() and (0, 0) also
    // mean no reduction.
    const Case cases[] = {
        {QSize(), QSize(800, 600)},           // nothing asked: the full picture
        {QSize(200, 150), QSize(200, 150)},   // an eighth's worth: reduced while decoding
        {QSize(97, 73), QSize(97, 73)},       // a thumbnail
        {QSize(799, 599), QSize(799, 599)},   // just below full size
        {QSize(800, 600), QSize(800, 600)},   // full size asked
        {QSize(1600, 1200), QSize(800, 600)}, // larger: decoded whole, the caller stretches it
        {QSize(400, 600), QSize(800, 600)},   // not smaller in height: whole
        {QSize(0, 0), QSize(800, 600)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << "x" << c.asked.height());
        QSize seen;
        // The callback is given the full size before the pixels are decoded, so seen is 800 × 600
        // in every case, whatever was asked.
        const Result<DecodedPicture> decoded = decodePicture(jpeg, [&](QSize full) {
            seen = full;
            return c.asked;
        });
        ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
        EXPECT_EQ(seen, QSize(800, 600));
        EXPECT_EQ(decoded->fullSize, QSize(800, 600));
        EXPECT_EQ(decoded->image.size(), c.image);
        expectQuarters(decoded->image, {kTopLeft, kTopRight, kBottomLeft, kBottomRight});
    }
}

// EXIF orientation 1 is upright, 3 is a half turn, and 6 and 8 are quarter turns. For 6 and 8 the
// 80 × 40 picture is reported and decoded as 40 × 80. Each case lists which original quarter must
// appear at top left, top right, bottom left and bottom right.
TEST(PictureDecode, ExifOrientationComesUpUpright) {
    const QByteArray plain = encodePicture(quarters(80, 40), "JPG");
    struct Case {
        quint16 orientation;
        QSize upright;
        std::array<QColor, 4> colours;
    };
    const Case cases[] = {
        {1, QSize(80, 40), {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
        {3, QSize(80, 40), {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
        {6, QSize(40, 80), {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
        {8, QSize(40, 80), {kTopRight, kBottomRight, kTopLeft, kBottomLeft}},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        const QByteArray jpeg = withExifOrientation(plain, c.orientation);
        const QString path = folder.filePath(QStringLiteral("o%1.jpg").arg(c.orientation));
        test::writeAll(path, jpeg);

        const Result<QSize> size = readPictureSize(path);
        ASSERT_TRUE(size.ok());
        EXPECT_EQ(size.value(), c.upright);

        const Result<DecodedPicture> whole = decodePicture(path);
        ASSERT_TRUE(whole.ok());
        EXPECT_EQ(whole->fullSize, c.upright);
        EXPECT_EQ(whole->image.size(), c.upright);
        expectQuarters(whole->image, c.colours);

        // The size asked for is the upright one too, also when decoded reduced from bytes.
        const QSize half = c.upright / 2;
        // The size asked is in upright terms: for orientation 6, half is 20 × 40, and the image
        // must come back 20 × 40, not the stored half of 40 × 20.
        const Result<DecodedPicture> reduced = decodePictureAt(jpeg, half);
        ASSERT_TRUE(reduced.ok());
        EXPECT_EQ(reduced->fullSize, c.upright);
        EXPECT_EQ(reduced->image.size(), half);
        expectQuarters(reduced->image, c.colours);
    }
}

// Asking for half of a 120 × 90 BMP must give a 60 × 45 image with fullSize 120 × 90, whether the
// bytes are read from the file or passed in.
TEST(PictureDecode, BmpFromFileAndBytesAlike) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray bmp = encodePicture(quarters(120, 90), "BMP");
    const QString path = folder.filePath(QStringLiteral("a.bmp"));
    test::writeAll(path, bmp);
    for (const Result<DecodedPicture>& decoded :
         {decodePictureAt(path, QSize(60, 45)), decodePictureAt(bmp, QSize(60, 45))}) {
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded->fullSize, QSize(120, 90));
        EXPECT_EQ(decoded->image.size(), QSize(60, 45));
        expectQuarters(decoded->image, {kTopLeft, kTopRight, kBottomLeft, kBottomRight});
    }
}

// Failures come back as an error kind: Io when the file cannot be read, and NotRecognised when the
// contents are no picture, whatever the extension says.
TEST(PictureDecode, FailuresAreReportedNotThrown) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("missing.jpg"));
    EXPECT_EQ(decodePicture(missing).error().kind, ErrorKind::Io);
    EXPECT_EQ(readPictureSize(missing).error().kind, ErrorKind::Io);

    const QString notAPicture = folder.filePath(QStringLiteral("song.jpg"));
    test::writeAll(notAPicture, "ID3 not a picture at all");
    EXPECT_EQ(decodePicture(notAPicture).error().kind, ErrorKind::NotRecognised);
    // Empty bytes, and a three-byte header with nothing after it, count as unrecognised rather
    // than as read errors.
    EXPECT_EQ(decodePicture(QByteArray()).error().kind, ErrorKind::NotRecognised);
    EXPECT_EQ(readPictureSize(QByteArray("\xFF\xD8\xFF", 3)).error().kind, ErrorKind::NotRecognised);
}

namespace {

// A picture whose left half is palette entry 0 and right half entry 1, in a 1-bit or 8-bit format.
QImage paletteHalves(QImage::Format format, const QList<QRgb>& colours) {
    // The image is 300 × 300, so columns 0 to 149 take index 0 and columns 150 to 299 take index
    // 1. The two left quarters therefore share one colour and the two right quarters the other.
    QImage image(300, 300, format);
    image.setColorTable(colours);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < image.width() / 2 ? 0 : 1);
    }
    return image;
}

} // namespace

TEST(PictureDecode, OneBitAndPalettePicturesKeepTheirColours) {
    const QRgb green = qRgb(0, 160, 0);
    const QRgb purple = qRgb(150, 40, 190);
    struct Case {
        const char* name;
        QImage picture;
        const char* format;
    };
    const Case cases[] = {
        {"1-bit palette PNG", paletteHalves(QImage::Format_Mono, {green, purple}), "png"},
        {"1-bit black and white PNG",
         paletteHalves(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)}), "png"},
        {"1-bit LSB palette PNG", paletteHalves(QImage::Format_MonoLSB, {green, purple}), "png"},
        {"1-bit palette BMP", paletteHalves(QImage::Format_Mono, {green, purple}), "bmp"},
        // Qt writes a 1-bit TIFF in black and white only.
        {"1-bit TIFF", paletteHalves(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)}), "tiff"},
        {"8-bit palette PNG", paletteHalves(QImage::Format_Indexed8, {green, purple, qRgb(1, 2, 3)}), "png"},
        {"8-bit palette BMP", paletteHalves(QImage::Format_Indexed8, {green, purple}), "bmp"},
        {"4-colour quarters PNG", quarters(300, 300).convertToFormat(QImage::Format_Indexed8), "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = encodePicture(c.picture, c.format);
        // Expected colours come from the source converted to RGB32, sampled at (75, 75), (225,
        // 75), (75, 225) and (225, 225), the centre of each 150-pixel quarter.
        const QImage original = c.picture.convertToFormat(QImage::Format_RGB32);
        // Reduced for a thumbnail, and whole: a whole picture is scaled later by its users (the
        // thumbnail cache, the make's scaler), which must not see palette bytes either.
        const Result<DecodedPicture> reduced = decodePictureAt(bytes, QSize(97, 97));
        const Result<DecodedPicture> whole = decodePicture(bytes);
        ASSERT_TRUE(reduced.ok());
        ASSERT_TRUE(whole.ok());
        EXPECT_EQ(reduced->image.size(), QSize(97, 97));
        const QImage scaledLater =
            whole->image.scaled(97, 97, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const QImage& image : {reduced->image, scaledLater}) {
            expectQuarters(image, {original.pixelColor(75, 75), original.pixelColor(225, 75),
                                   original.pixelColor(75, 225), original.pixelColor(225, 225)});
        }
    }
}

// One palette entry with alpha 128 fills the whole picture. After the reduced decode to 97 × 97,
// the centre pixel (48, 48) must still be half transparent, within 2, and near the entry's green.
TEST(PictureDecode, APaletteEntrysTransparencySurvivesScaling) {
    QImage picture(300, 300, QImage::Format_Indexed8);
    picture.setColorTable({qRgba(0, 160, 0, 128), qRgb(0, 0, 0)});
    picture.fill(0);
    const Result<DecodedPicture> reduced = decodePictureAt(encodePicture(picture, "png"), QSize(97, 97));
    ASSERT_TRUE(reduced.ok());
    const QColor middle = reduced->image.pixelColor(48, 48);
    EXPECT_NEAR(middle.alpha(), 128, 2);
    EXPECT_TRUE(nearColour(middle, QColor(0, 160, 0)));
}
