// HEIC, AVIF, WebP and TIFF photos through the same decode, thumbnail and scaling functions as
// JPEGs: upright as the file says, in the colours they were made from.
#include "core/imaging/HeifPictures.h"
#include "core/imaging/ImageScaler.h"
#include "core/imaging/PictureDecode.h"
#include "core/imaging/Thumbnails.h"

#include "PhotoMaking.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace lyalbum;
using namespace lyalbum::imaging;
using namespace lyalbum::test;

namespace {

// An extension names the written file, so it is the content and not the name that each decoder
// sees. make encodes an image with the given orientation tag, for example 6 for a quarter turn.
struct Format {
    const char* extension;
    std::function<QByteArray(const QImage&, int orientation)> make;
};

// The two HEIF kinds differ only in codec. WebP and TIFF carry the orientation through their own
// helpers, so all four formats face the same turns.
const Format kFormats[] = {
    {".heic", [](const QImage& image, int o) { return encodeHeif(image, HeifCodec::Hevc, o); }},
    {".avif", [](const QImage& image, int o) { return encodeHeif(image, HeifCodec::Av1, o); }},
    {".webp", [](const QImage& image, int o) { return webpWithExifOrientation(image, o); }},
    {".tif", [](const QImage& image, int o) { return tiffWithOrientation(image, o); }},
};

// The expected outcome of decoding a 96×48 quarters picture tagged with orientation. Orientations
// 6 and 8 swap the sides, giving 48×96 upright. colours lists the four quarters in the order
// expectQuarters checks them.
struct Turn {
    int orientation;
    QSize upright;
    std::array<QColor, 4> colours;
};

// The same turns the JPEG decoding is held to (PictureDecodeTest).
const Turn kTurns[] = {
    {1, QSize(96, 48), {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
    {3, QSize(96, 48), {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
    {6, QSize(48, 96), {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
    {8, QSize(48, 96), {kTopRight, kBottomRight, kTopLeft, kBottomLeft}},
};

} // namespace

// Every format is crossed with every turn, and each combination is read three ways: its size
// alone, its whole picture, and its picture at half the upright size. Each way is tried from the
// file path and from the raw bytes, so both overloads are held to the same answer.
TEST(PhotoFormats, DecodeUprightInTheirColoursWholeAndAtTheShownSize) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QImage plain = quarters(96, 48);
    for (const Format& format : kFormats) {
        for (const Turn& turn : kTurns) {
            SCOPED_TRACE(testing::Message() << format.extension << " orientation " << turn.orientation);
            const QByteArray bytes = format.make(plain, turn.orientation);
            ASSERT_FALSE(bytes.isEmpty());
            // A name such as "o6.heic" keeps each combination's file apart within the one
            // temporary folder.
            const QString path =
                folder.filePath(QStringLiteral("o%1%2").arg(turn.orientation).arg(format.extension));
            writeAll(path, bytes);

            for (const Result<QSize>& size : {readPictureSize(path), readPictureSize(bytes)}) {
                ASSERT_TRUE(size.ok()) << size.error().message.toStdString();
                EXPECT_EQ(size.value(), turn.upright);
            }
            // Half is taken from the upright size, so for orientation 6 the shown image must be
            // 24×48 while fullSize still reports 48×96.
            const QSize half = turn.upright / 2;
            for (const Result<DecodedPicture>& whole : {decodePicture(path), decodePicture(bytes)}) {
                ASSERT_TRUE(whole.ok()) << whole.error().message.toStdString();
                EXPECT_EQ(whole->fullSize, turn.upright);
                EXPECT_EQ(whole->image.size(), turn.upright);
                expectQuarters(whole->image, turn.colours);
            }
            for (const Result<DecodedPicture>& shown :
                 {decodePictureAt(path, half), decodePictureAt(bytes, half)}) {
                ASSERT_TRUE(shown.ok()) << shown.error().message.toStdString();
                EXPECT_EQ(shown->fullSize, turn.upright);
                EXPECT_EQ(shown->image.size(), half);
                expectQuarters(shown->image, turn.colours);
            }
        }
    }
}

// An upright 48×96 source (orientation 6) scaled to a longest side of 40 gives 20×40. The copy is
// read back explicitly as JPEG, so the test checks that the saved file is a rotated JPEG and not
// the source format.
TEST(PhotoFormats, ScaledCopiesAreUprightJpegsOfTheMaximum) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const QString source = folder.filePath(QStringLiteral("photo") + QLatin1String(format.extension));
        writeAll(source, format.make(quarters(96, 48), 6));
        const QString target = folder.filePath(QStringLiteral("small.jpg"));
        const ScaleResult scaled = scaleAndSave(source, 40, {}, target);
        ASSERT_TRUE(scaled.saved);
        EXPECT_EQ(scaled.usedMaxSide, 40);
        QImage copy(target, "JPEG");
        ASSERT_FALSE(copy.isNull());
        EXPECT_EQ(copy.size(), QSize(20, 40));
        // kTurns[2] is orientation 6, the turn the source was written with.
        expectQuarters(copy, kTurns[2].colours);
    }
}

// The first encoding embeds a thumbnail item and the second has none. heifThumbnail returns the
// item only when it can fill the requested size, so an 80×160 item serves 40×80 but not 100×200.
TEST(PhotoFormats, AHeifThumbnailItemServesThumbnailsWithoutDecodingThePhoto) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SharedThumbnails cache(folder.filePath(QStringLiteral("thumbnails")));
    const QImage photo = quarters(480, 240);
    for (const HeifCodec codec : {HeifCodec::Hevc, HeifCodec::Av1}) {
        SCOPED_TRACE(codec == HeifCodec::Hevc ? "heic" : "avif");
        // Turned a quarter: the thumbnail item carries its own transforms.
        const QByteArray withThumbnail = encodeHeif(photo, codec, 6, 160);
        const QByteArray without = encodeHeif(photo, codec, 6);

        const auto preview = heifThumbnail(withThumbnail, QSize(40, 80));
        ASSERT_TRUE(preview.has_value());
        EXPECT_EQ(preview->size(), QSize(80, 160));
        expectQuarters(*preview, kTurns[2].colours);
        EXPECT_FALSE(heifThumbnail(withThumbnail, QSize(100, 200)).has_value()); // too small for that
        EXPECT_FALSE(heifThumbnail(without, QSize(40, 80)).has_value());

        const QString path = folder.filePath(codec == HeifCodec::Hevc ? "t.heic" : "t.avif");
        const QString plain = folder.filePath(codec == HeifCodec::Hevc ? "p.heic" : "p.avif");
        writeAll(path, withThumbnail);
        writeAll(plain, without);
        // fitted fits the full size within 97×97. For 240×480 that is 48×97, well under the 80×160
        // item, so the item can be used.
        const auto fitted = [](QSize full) { return full.scaled(97, 97, Qt::KeepAspectRatio); };
        // With no cache the item must be the source, and fullSize must still be the photo's
        // upright size and not the item's size.
        const auto fromItem = thumbnailPicture(path, 97, fitted, nullptr);
        ASSERT_TRUE(fromItem.ok());
        EXPECT_EQ(fromItem->source, ThumbnailSource::CameraPreview);
        EXPECT_EQ(fromItem->picture.fullSize, QSize(240, 480));
        expectQuarters(fromItem->picture.image, kTurns[2].colours);

        // Without an item: decoded reduced, then from the desktop's cache.
        const auto decoded = thumbnailPicture(plain, 97, fitted, &cache);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded->source, ThumbnailSource::Decoded);
        expectQuarters(decoded->picture.image, kTurns[2].colours);
        const auto cached = thumbnailPicture(plain, 97, fitted, &cache);
        ASSERT_TRUE(cached.ok());
        EXPECT_EQ(cached->source, ThumbnailSource::SharedCache);
    }
}

TEST(PhotoFormats, DamagedFilesAreErrorsWithTheirReason) {
    const QByteArray heic = encodeHeif(quarters(96, 48), HeifCodec::Hevc);
    const QByteArray avif = encodeHeif(quarters(96, 48), HeifCodec::Av1);
    const QByteArray webp = encodePicture(quarters(96, 48), "webp");
    // Cut short, cut to its head, a HEIF brand before nothing.
    const QByteArray cases[] = {
        heic.left(heic.size() / 2),
        heic.left(40),
        avif.left(avif.size() - 30),
        QByteArray("\0\0\0\x18"
                   "ftypheic\0\0\0\0mif1heic",
                   24),
        webp.left(webp.size() / 2),
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    int n = 0;
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(n);
        // Every damaged file gets a ".heic" name, even the WebP one, so the refusal cannot come
        // from the extension.
        const QString path = folder.filePath(QStringLiteral("bad%1.heic").arg(n++));
        writeAll(path, bytes);
        // Each case must fail as NotRecognised from both path and bytes, with the fixed
        // user-facing text leading the message.
        for (const Result<DecodedPicture>& decoded : {decodePicture(path), decodePicture(bytes)}) {
            ASSERT_FALSE(decoded.ok());
            EXPECT_EQ(decoded.error().kind, ErrorKind::NotRecognised);
            EXPECT_TRUE(decoded.error().message.startsWith(QStringLiteral("不认识的图片，无法显示。")))
                << decoded.error().message.toStdString();
        }
        EXPECT_FALSE(embeddedPreview(bytes, QSize(10, 10)).has_value());
    }
    // Picture data overwritten: a picture of some sort or an error, never a crash or a hang.
    QByteArray scrambled = heic;
    // The last 200 bytes are overwritten with a pattern from i*37. The result is thrown away
    // because only returning at all is checked.
    for (qsizetype i = scrambled.size() - 200; i < scrambled.size(); ++i)
        scrambled[i] = char(i * 37);
    (void)decodePicture(scrambled);
    // A HEIF file's reason names what libheif found wrong.
    EXPECT_GT(decodePicture(heic.left(40)).error().message.size(),
              QStringLiteral("不认识的图片，无法显示。").size());
}

// Each mismatched file must decode at 48×24 with the upright colours. A JPEG named .heic and a
// HEIC named .jpg therefore take the decoder their bytes call for.
TEST(PhotoFormats, ContentDecidesNotTheName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A JPEG saved as ".heic" (some phones' exports do that) and a HEIC named ".jpg".
    const QString jpegNamedHeic = folder.filePath(QStringLiteral("a.heic"));
    const QString heicNamedJpeg = folder.filePath(QStringLiteral("b.jpg"));
    writeAll(jpegNamedHeic, encodePicture(quarters(96, 48), "jpeg"));
    writeAll(heicNamedJpeg, encodeHeif(quarters(96, 48), HeifCodec::Hevc));
    for (const QString& path : {jpegNamedHeic, heicNamedJpeg}) {
        const auto decoded = decodePictureAt(path, QSize(48, 24));
        ASSERT_TRUE(decoded.ok()) << path.toStdString();
        expectQuarters(decoded->image, kTurns[0].colours);
    }
}
