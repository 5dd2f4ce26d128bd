/*
 * Checks the image scaler. It decodes a picture from a file or from bytes, turns it upright by its
 * EXIF orientation, and shrinks it so its longer side fits a maximum. It then writes a colour
 * JPEG, or another encoding on request, without replacing an existing file. scaleAndSave reports
 * whether it saved, the path it used and the longer side it wrote. With an empty target it
 * overwrites the given default path instead. Later tests pin the free-name rules, the
 * within-maximum check, the encoding chosen by extension, and the text formatSize gives for byte
 * counts.
 */
#include "core/imaging/ImageScaler.h"
#include "support/PhotoMaking.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <gtest/gtest.h>

#include <limits>

using namespace lyalbum;
using namespace lyalbum::imaging;
using namespace lyalbum::test;

namespace {

::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = 40) {
    // Passes when every channel is within the tolerance. On failure the message names both colours
    // in hex, so a wrong quadrant shows in the log.
    if (std::abs(actual.red() - expected.red()) <= tolerance &&
        std::abs(actual.green() - expected.green()) <= tolerance &&
        std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour " << actual.name().toStdString() << " is not near " << expected.name().toStdString();
}

// Samples the centre of each quarter and compares it with kTopLeft and the other quarter colours.
// A mirrored or rotated result therefore fails on at least one quarter.
void expectQuarters(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    EXPECT_TRUE(near(image.pixelColor(w / 4, h / 4), kTopLeft)) << "top left";
    EXPECT_TRUE(near(image.pixelColor(3 * w / 4, h / 4), kTopRight)) << "top right";
    EXPECT_TRUE(near(image.pixelColor(w / 4, 3 * h / 4), kBottomLeft)) << "bottom left";
    EXPECT_TRUE(near(image.pixelColor(3 * w / 4, 3 * h / 4), kBottomRight)) << "bottom right";
}

QString save(const QImage& image, const QString& path, const char* format) {
    EXPECT_TRUE(image.save(path, format, 95)) << path.toStdString();
    return path;
}

struct Written {
    QByteArray format;
    QImage image;
};

Written readBack(const QString& path) {
    QImageReader reader(path);
    // Auto-transform is off so the pixels are read as stored. This shows that the scaler itself
    // turned the picture upright, not the reader applying an EXIF tag.
    reader.setAutoTransform(false);
    Written written;
    // The format is detected from the contents, which shows whether a .jpg target really holds
    // JPEG data.
    written.format = reader.format();
    written.image = reader.read();
    return written;
}

QStringList entries(const QString& dir) {
    // Hidden entries are listed too, so a leftover temporary file from a save shows up in
    // comparisons. Sorting by name makes the lists comparable.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class ImageScalerTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Each test gets its own temporary folder, which is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageScalerTest, ScalesLongerSideDownAndKeepsThePictureUpright) {
    // The scale factor is maxSide over the longer side, and the shorter side is rounded to the
    // nearest pixel, never below 1. So 400x300 at 50 gives 37.5, rounded to 38, and 1000x2 at 10
    // gives 0.02, raised to 1. A picture already within the maximum keeps its size.
    const struct {
        const char* format;
        int width, height, maxSide;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"jpg", 4000, 3000, 500, 500, 375}, // decoded at 1/8 straight to the target
        {"jpg", 1600, 1200, 300, 300, 225}, // reduced decode, then smoothed down to size
        {"jpg", 600, 800, 500, 375, 500},   // portrait: height governs
        {"bmp", 300, 200, 500, 300, 200},   // smaller than the maximum: never enlarged
        {"bmp", 640, 640, 100, 100, 100},   // square: width governs
        {"png", 400, 300, 50, 50, 38},      // 37.5 rounds to the nearest pixel
        {"bmp", 1000, 2, 10, 10, 1},        // never a zero-pixel side
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2x%3 max %4")
                         .arg(c.format)
                         .arg(c.width)
                         .arg(c.height)
                         .arg(c.maxSide)
                         .toStdString());
        const QString source =
            save(quarters(c.width, c.height), path(QStringLiteral("src.") + c.format), c.format);
        const QString target = path(QStringLiteral("out_%1x%2.jpg").arg(c.width).arg(c.height));

        // A target is given, so the default path must stay unused. The end of each case checks
        // this.
        const ScaleResult result = scaleAndSave(source, c.maxSide, target, path("default.jpg"));

        ASSERT_TRUE(result.saved);
        EXPECT_EQ(result.writtenPath, target);
        // usedMaxSide reports the longer side actually written. It is below the maximum when the
        // picture was not enlarged: 300x200 at 500 gives 300.
        EXPECT_EQ(result.usedMaxSide, std::max(c.expectedWidth, c.expectedHeight));
        const Written written = readBack(target);
        EXPECT_EQ(written.format, "jpeg");
        ASSERT_EQ(written.image.size(), QSize(c.expectedWidth, c.expectedHeight));
        // Results under 16 pixels a side, like the 10x1 case, are checked for size only.
        if (c.expectedWidth >= 16 && c.expectedHeight >= 16)
            expectQuarters(written.image);
        EXPECT_FALSE(QFileInfo::exists(path("default.jpg")));
    }
}

TEST_F(ImageScalerTest, TurnsPhotosUprightByTheirExifOrientation) {
    // The stored pixels are the upright picture put through the inverse of what the tag says, so
    // a viewer that honours the tag shows the quarters in their places.
    const struct {
        int orientation;
        QTransform storedFromUpright;
        bool littleEndian = false;
    } cases[] = {
        {1, QTransform()},
        {2, QTransform::fromScale(-1, 1)},   // mirrored
        {3, QTransform().rotate(180)},       // upside down
        {3, QTransform().rotate(180), true}, // the same in an Intel-order block
        {4, QTransform::fromScale(1, -1)},   // flipped
        {5, QTransform(0, 1, 1, 0, 0, 0)},   // transposed
        {6, QTransform().rotate(-90)},       // to be turned clockwise
        {7, QTransform(0, -1, -1, 0, 0, 0)}, // transversed
        {8, QTransform().rotate(90)},        // to be turned anticlockwise
        {8, QTransform().rotate(90), true},
    };
    const QImage upright = quarters(320, 160);
    for (const auto& c : cases) {
        const QByteArray jpeg = withExifOrientation(encodePicture(upright.transformed(c.storedFromUpright)),
                                                    c.orientation, c.littleEndian);
        const QString source = path(QStringLiteral("turned%1.jpg").arg(c.orientation));
        test::writeAll(source, jpeg);
        // Scaled (from the file and from memory), and kept at its own size: the maximum bounds
        // the upright picture either way.
        const struct {
            int maxSide;
            QSize expected;
        } sizes[] = {{100, {100, 50}}, {240, {240, 120}}, {500, {320, 160}}};
        for (const auto& s : sizes) {
            SCOPED_TRACE(QStringLiteral("orientation %1%2, max %3")
                             .arg(c.orientation)
                             .arg(c.littleEndian ? " (II)" : "")
                             .arg(s.maxSide)
                             .toStdString());
            const ScaleResult fromFile = scaleAndSave(source, s.maxSide, path("out.jpg"), {});
            ASSERT_TRUE(fromFile.saved);
            EXPECT_EQ(fromFile.usedMaxSide, std::max(s.expected.width(), s.expected.height()));
            const QImage written = readBack(fromFile.writtenPath).image;
            ASSERT_EQ(written.size(), s.expected);
            expectQuarters(written);
            // Removing the output lets the next size write to out.jpg itself instead of a numbered
            // free name.
            QFile::remove(fromFile.writtenPath);

            // The same bytes through the in-memory path must give the same upright size and
            // quarters.
            const Result<ScaledImage> fromMemory = loadScaledFromBytes(jpeg, s.maxSide);
            ASSERT_TRUE(fromMemory.ok());
            ASSERT_EQ(fromMemory->image.size(), s.expected);
            expectQuarters(fromMemory->image);
        }
    }
}

TEST_F(ImageScalerTest, ATurnedPhotoIsAsSharpAsAnUprightOne) {
    // Squares of 16 pixels end up 5 pixels wide. Asking the decoder for the upright size of a
    // picture stored on its side would squeeze one direction to half and stretch it back,
    // leaving a grey smear where the squares were.
    QImage upright(320, 160, QImage::Format_RGB32);
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            upright.setPixelColor(x, y, (x / 16 + y / 16) % 2 ? Qt::black : Qt::white);
    // The reference is the same chequer stored upright, so any difference comes from how the
    // turned copy is decoded.
    const Result<ScaledImage> reference = loadScaledFromBytes(encodePicture(upright), 100);
    const Result<ScaledImage> turned = loadScaledFromBytes(
        withExifOrientation(encodePicture(upright.transformed(QTransform().rotate(-90))), 6), 100);
    ASSERT_TRUE(reference.ok());
    ASSERT_TRUE(turned.ok());
    ASSERT_EQ(turned->image.size(), QSize(100, 50));
    ASSERT_EQ(reference->image.size(), QSize(100, 50));

    // The mean absolute grey difference per pixel over the 100x50 result must stay under 12. The
    // chequer alternates black and white, so a smeared result would differ by far more.
    qint64 difference = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            difference += std::abs(qGray(turned->image.pixel(x, y)) - qGray(reference->image.pixel(x, y)));
    EXPECT_LT(difference / (100 * 50), 12) << "mean difference per pixel";
}

TEST_F(ImageScalerTest, ScalesPicturesHeldInMemory) {
    // The PNG is encoded into memory, so no source file exists. 600x800 at 200 is portrait, which
    // gives 150x200.
    const QByteArray png = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        quarters(600, 800).save(&buffer, "png");
        return bytes;
    }();
    const ScaleResult result = scaleAndSaveBytes(png, 200, path("member.jpg"), {});
    ASSERT_TRUE(result.saved);
    EXPECT_EQ(result.writtenPath, path("member.jpg"));
    EXPECT_EQ(result.usedMaxSide, 200);
    const Written written = readBack(result.writtenPath);
    EXPECT_EQ(written.format, "jpeg");
    ASSERT_EQ(written.image.size(), QSize(150, 200));
    expectQuarters(written.image);

    // Not a picture, or nothing at all: nothing written.
    for (const QByteArray& bytes : {QByteArray("这不是图片"), QByteArray()}) {
        EXPECT_FALSE(scaleAndSaveBytes(bytes, 200, path("bad.jpg"), {}).saved);
        // The empty array and the non-picture text are both reported as NotRecognised. The folder
        // check after the loop shows that no bad.jpg was left.
        EXPECT_EQ(loadScaledFromBytes(bytes, 200).error().kind, ErrorKind::NotRecognised);
    }
    EXPECT_EQ(entries(dir.path()), QStringList{"member.jpg"});
}

TEST_F(ImageScalerTest, WritesColourJpegOnWhite) {
    // Transparent all round, an opaque red square in the middle.
    QImage transparent(200, 100, QImage::Format_ARGB32);
    // JPEG has no alpha, so the transparent source must be flattened onto white. Halved to 100x50,
    // the square spans about 37 to 63 across and 12 to 38 down. So (50,25) lies inside it and the
    // corners are white.
    transparent.fill(Qt::transparent);
    QPainter(&transparent).fillRect(75, 25, 50, 50, kTopLeft);
    const ScaleResult fromPng =
        scaleAndSave(save(transparent, path("clear.png"), "png"), 100, path("clear.jpg"), {});
    ASSERT_TRUE(fromPng.saved);
    const QImage onWhite = readBack(fromPng.writtenPath).image;
    ASSERT_EQ(onWhite.size(), QSize(100, 50));
    EXPECT_TRUE(near(onWhite.pixelColor(3, 3), Qt::white, 8));
    EXPECT_TRUE(near(onWhite.pixelColor(96, 46), Qt::white, 8));
    EXPECT_TRUE(near(onWhite.pixelColor(50, 25), kTopLeft));

    // A grey picture is still saved with three colour channels.
    QImage grey(120, 90, QImage::Format_Grayscale8);
    // 120x90 at 60 gives 60x45.
    grey.fill(128);
    const ScaleResult fromGrey =
        scaleAndSave(save(grey, path("grey.jpg"), "jpeg"), 60, path("grey_small.jpg"), {});
    ASSERT_TRUE(fromGrey.saved);
    const QImage written = readBack(fromGrey.writtenPath).image;
    EXPECT_EQ(written.size(), QSize(60, 45));
    EXPECT_EQ(written.format(), QImage::Format_RGB32); // a one-channel JPEG reads back as Grayscale8
}

TEST_F(ImageScalerTest, ExistingTargetIsNeverReplaced) {
    const QString source = save(quarters(400, 300), path("photo.bmp"), "bmp");
    const QString target = path("name.jpg");

    // The first save takes the name, and later saves get the lowest free numbered name while the
    // first file's bytes stay unchanged. 400x300 at 50 gives 50x37.5, rounded to 38.
    EXPECT_EQ(scaleAndSave(source, 200, target, {}).writtenPath, target);
    const QByteArray first = test::readAll(target);
    EXPECT_EQ(scaleAndSave(source, 100, target, {}).writtenPath, path("name(1).jpg"));
    EXPECT_EQ(scaleAndSave(source, 50, target, {}).writtenPath, path("name(2).jpg"));

    EXPECT_EQ(test::readAll(target), first);
    EXPECT_EQ(readBack(path("name(1).jpg")).image.size(), QSize(100, 75));
    EXPECT_EQ(readBack(path("name(2).jpg")).image.size(), QSize(50, 38));
}

TEST_F(ImageScalerTest, EmptyTargetReplacesTheDefaultFile) {
    const QString source = save(quarters(400, 300), path("photo.bmp"), "bmp");
    const QString fallback = path("small_20121211.203000.jpg");
    test::writeAll(fallback, "an older picture");

    // With an empty target the default path is written even though a file is already there, and no
    // numbered copy is made. 400x300 at 80 gives 80x60.
    const ScaleResult result = scaleAndSave(source, 80, QString(), fallback);

    ASSERT_TRUE(result.saved);
    EXPECT_EQ(result.writtenPath, fallback);
    EXPECT_EQ(readBack(fallback).image.size(), QSize(80, 60));
    EXPECT_EQ(entries(dir.path()), (QStringList{"photo.bmp", "small_20121211.203000.jpg"}));
}

TEST_F(ImageScalerTest, WritesNothingWithoutAPictureOrAMaximum) {
    const QString text = path("notes.jpg");
    test::writeAll(text, "这不是图片");
    const QString empty = path("empty.bmp");
    test::writeAll(empty, {});
    const QString good = save(quarters(40, 30), path("good.bmp"), "bmp");
    const QStringList before = entries(dir.path());

    // Unreadable text, an empty file, a missing file, and a maximum of zero or below are each
    // refused, with or without a target. The result then carries no path and a used side of 0.
    const struct {
        QString source;
        int maxSide;
    } cases[] = {{text, 500}, {empty, 500}, {path("missing.jpg"), 500}, {good, 0}, {good, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString() + " max " + std::to_string(c.maxSide));
        for (const QString& target : {path("out.jpg"), QString()}) {
            const ScaleResult result = scaleAndSave(c.source, c.maxSide, target, path("default.jpg"));
            EXPECT_FALSE(result.saved);
            EXPECT_TRUE(result.writtenPath.isEmpty());
            EXPECT_EQ(result.usedMaxSide, 0);
        }
    }
    // The folder listing is unchanged, so neither the target nor the default file was created.
    EXPECT_EQ(entries(dir.path()), before);

    // The CLI tells a missing file from one that is not a picture.
    EXPECT_EQ(loadScaled(path("missing.jpg"), 10).error().kind, ErrorKind::Io);
    EXPECT_EQ(loadScaled(text, 10).error().kind, ErrorKind::NotRecognised);
}

TEST_F(ImageScalerTest, FailedSaveLeavesTheOldFileAsItWas) {
    const QString target = path("keep.jpg");
    test::writeAll(target, "old bytes");

    EXPECT_FALSE(saveJpeg(QImage(), target).ok()); // the encoder refuses a null picture

    // The old file keeps its bytes and no other entry appears, so a failed save leaves no partial
    // or temporary file behind.
    EXPECT_EQ(test::readAll(target), "old bytes");
    EXPECT_EQ(entries(dir.path()), QStringList{"keep.jpg"});
    // A folder that does not exist also makes the save fail; it is not created.
    EXPECT_FALSE(saveJpeg(quarters(8, 8), path("no/such/folder/x.jpg")).ok());
}

TEST(NextFreeJpegName, NumbersFromOneAfterTheNameWithoutItsExtension) {
    // The last four characters are always replaced by a lower-case .jpg, so photo.jpeg becomes
    // photo.(1).jpg. The stem never reaches past the last slash, so for ab in /d.e the stem is
    // empty. Numbers start at 1, and the lowest free one wins even when a higher one is taken.
    const struct {
        QString target;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"/d/photo.jpg", {}, "/d/photo.jpg"},
        {"/d/photo.jpg", {"/d/photo.jpg"}, "/d/photo(1).jpg"},
        {"/d/photo.jpg", {"/d/photo.jpg", "/d/photo(1).jpg", "/d/photo(2).jpg"}, "/d/photo(3).jpg"},
        {"/d/photo.jpg", {"/d/photo.jpg", "/d/photo(2).jpg"}, "/d/photo(1).jpg"}, // first free wins
        {"/d/photo.jpeg", {"/d/photo.jpeg"}, "/d/photo.(1).jpg"},                 // always four characters
        {"/d.e/ab", {"/d.e/ab"}, "/d.e/(1).jpg"},                                 // never into the folder
        {"/d/照片.JPG", {"/d/照片.JPG"}, "/d/照片(1).jpg"},
    };
    for (const auto& c : cases) {
        // A name counts as taken only if it is in the case's list, so no files are needed.
        const auto isTaken = [&](const QString& p) { return c.taken.contains(p); };
        EXPECT_EQ(nextFreeJpegName(c.target, isTaken), c.expected) << c.target.toStdString();
    }
}

TEST(NextFreeCopyName, KeepsTheCopysOwnExtension) {
    // Unlike nextFreeJpegName, the copy keeps its extension as written, case included. A file name
    // with no dot gets the number appended at the end.
    const struct {
        QString target;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"/d/photo.png", {}, "/d/photo.png"},
        {"/d/photo.png", {"/d/photo.png"}, "/d/photo(1).png"},
        {"/d/photo.jpeg", {"/d/photo.jpeg", "/d/photo(1).jpeg"}, "/d/photo(2).jpeg"},
        {"/d.e/ab", {"/d.e/ab"}, "/d.e/ab(1)"}, // no extension: never into the folder
        {"/d/照片.BMP", {"/d/照片.BMP"}, "/d/照片(1).BMP"},
    };
    for (const auto& c : cases) {
        const auto isTaken = [&](const QString& p) { return c.taken.contains(p); };
        EXPECT_EQ(nextFreeCopyName(c.target, isTaken), c.expected) << c.target.toStdString();
    }
}

TEST(ScalingRules, APhotoWithinTheMaximumIsLeftAloneAndAScaledOneKeepsItsEncoding) {
    // A side equal to the maximum still counts as within.
    EXPECT_TRUE(withinMaximum({500, 300}, 500));
    EXPECT_TRUE(withinMaximum({300, 500}, 500));
    EXPECT_FALSE(withinMaximum({501, 300}, 500));
    EXPECT_FALSE(withinMaximum({300, 501}, 500));
    EXPECT_FALSE(withinMaximum({}, 500)); // not measured: not known to be within
    // The encoding follows the extension regardless of case, and both .jpg and .jpeg give jpeg.
    const std::pair<const char*, const char*> encodings[] = {{"a.bmp", "bmp"},  {"A.BMP", "bmp"},
                                                             {"a.png", "png"},  {"a.PNG", "png"},
                                                             {"a.jpg", "jpeg"}, {"a.jpeg", "jpeg"}};
    for (const auto& [name, encoding] : encodings)
        EXPECT_EQ(encodingForName(QString::fromLatin1(name)), QByteArray(encoding)) << name;
}

TEST_F(ImageScalerTest, AScaledBmpIsWrittenAsABmp) {
    const QString source = save(quarters(400, 200), path("in.bmp"), "BMP");
    // The target is empty, so the default out.bmp is written. The fifth argument asks for bmp
    // encoding instead of JPEG. 400x200 at 100 gives 100x50.
    const ScaleResult result = scaleAndSave(source, 100, {}, path("out.bmp"), "bmp");
    ASSERT_TRUE(result.saved);
    QImageReader reader(result.writtenPath);
    EXPECT_EQ(reader.format(), "bmp");
    EXPECT_EQ(reader.size(), QSize(100, 50));
}

TEST(FormatSize, PicksTheUnitAndRoundsTwoDecimals) {
    // The unit is the largest power of 1024 not above the value, chosen before rounding to two
    // decimals half away from zero. So 1048575 stays in KB as 1024.00. Zero prints with no digit
    // before the point. Negative values are never at least 1024, so they stay in bytes. The qint64
    // maximum is just under 8 EB and rounds to 8.00.
    const struct {
        qint64 bytes;
        const char* expected;
    } cases[] = {
        {0, ".00 B"},
        {1, "1.00 B"},
        {1023, "1023.00 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1034, "1.01 KB"},       // 1.0097…
        {1152, "1.13 KB"},       // exactly 1.125: half away from zero
        {2432, "2.38 KB"},       // exactly 2.375
        {1048575, "1024.00 KB"}, // the unit is chosen before rounding
        {1048576, "1.00 MB"},
        {1073741824, "1.00 GB"},
        {5368709120LL, "5.00 GB"}, // past 32 bits
        {1099511627776LL, "1.00 TB"},
        {1125899906842624LL, "1.00 PB"},
        {1152921504606846976LL, "1.00 EB"},
        {std::numeric_limits<qint64>::max(), "8.00 EB"},
        {-1536, "-1536.00 B"}, // below 1024, so bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatSize(c.bytes), QString::fromUtf8(c.expected)) << c.bytes;
}
