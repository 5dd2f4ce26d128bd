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

TEST(PictureDecode, DecodesReducedOnlyWhenSmallerInBothDirections) {
    const QByteArray jpeg = encodePicture(quarters(800, 600), "JPG");
    struct Case {
        QSize asked;
        QSize image;
    };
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
        const Result<DecodedPicture> reduced = decodePictureAt(jpeg, half);
        ASSERT_TRUE(reduced.ok());
        EXPECT_EQ(reduced->fullSize, c.upright);
        EXPECT_EQ(reduced->image.size(), half);
        expectQuarters(reduced->image, c.colours);
    }
}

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

TEST(PictureDecode, FailuresAreReportedNotThrown) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("missing.jpg"));
    EXPECT_EQ(decodePicture(missing).error().kind, ErrorKind::Io);
    EXPECT_EQ(readPictureSize(missing).error().kind, ErrorKind::Io);

    const QString notAPicture = folder.filePath(QStringLiteral("song.jpg"));
    test::writeAll(notAPicture, "ID3 not a picture at all");
    EXPECT_EQ(decodePicture(notAPicture).error().kind, ErrorKind::NotRecognised);
    EXPECT_EQ(decodePicture(QByteArray()).error().kind, ErrorKind::NotRecognised);
    EXPECT_EQ(readPictureSize(QByteArray("\xFF\xD8\xFF", 3)).error().kind, ErrorKind::NotRecognised);
}
