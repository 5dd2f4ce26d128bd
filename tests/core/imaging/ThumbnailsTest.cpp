/*
 * Checks thumbnailPicture, carriedThumbnail and thumbnailFromPicture, which give a photo's
 * thumbnail and report its source: the camera's EXIF preview, a decode, an already shown picture
 * or the shared cache. The fixture asks for a 97-pixel box with the photo fitted into it, backed
 * by a SharedThumbnails cache in the temporary folder. cachedFiles counts what lands in that
 * cache's "normal" folder. Tests follow a photo from first request to cached answer, then cover a
 * changed file, no cache, bad files, several threads and a one-bit palette picture.
 */
#include "core/imaging/Thumbnails.h"

#include "PhotoMaking.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace lyalbum;
using namespace lyalbum::imaging;

namespace {

struct ThumbnailFixture : ::testing::Test {
    QTemporaryDir dir;
    SharedThumbnails cache{dir.filePath("thumbnails")};

    // 97-pixel box; the target is the photo fitted into it.
    Result<ThumbnailPicture> thumbnail(const QString& path) {
        return thumbnailPicture(
            path, 97, [](QSize full) { return full.scaled(97, 97, Qt::KeepAspectRatio); }, &cache);
    }
    int cachedFiles() const {
        return int(QDir(dir.filePath("thumbnails/normal")).entryList(QDir::Files).size());
    }
};

} // namespace

TEST_F(ThumbnailFixture, TheCameraPreviewServesFirstAndFillsTheSharedCache) {
    const QString path = dir.filePath("camera.jpg");
    test::writeAll(path, test::withExifPreview(test::encodePicture(test::quarters(800, 600)),
                                               test::encodePicture(test::quarters(160, 120))));
    const auto first = thumbnail(path);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->source, ThumbnailSource::CameraPreview);
    // fullSize is the main picture's 800 × 600, not the 160 × 120 preview's, even though the
    // preview gave the pixels.
    EXPECT_EQ(first->picture.fullSize, QSize(800, 600));
    EXPECT_EQ(cachedFiles(), 1);

    const auto second = thumbnail(path);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->source, ThumbnailSource::SharedCache);
    EXPECT_EQ(second->picture.fullSize, QSize(800, 600));
    // From the cache, the picture is 800 × 600 fitted to the "normal" 128 a side.
    EXPECT_EQ(second->picture.image.size(), QSize(128, 96));
}

TEST_F(ThumbnailFixture, APhotoWithoutPreviewIsDecodedOnceThenComesFromTheCache) {
    const QString path = dir.filePath("scan.jpg");
    test::writeAll(path, test::encodePicture(test::quarters(800, 600)));
    const auto first = thumbnail(path);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->source, ThumbnailSource::Decoded);
    EXPECT_GE(first->picture.image.width(), 97);
    EXPECT_EQ(cachedFiles(), 1);
    EXPECT_EQ(thumbnail(path)->source, ThumbnailSource::SharedCache);

    // A new version of the file is decoded again, and its picture replaces the old one.
    test::writeAll(path, test::encodePicture(test::quarters(600, 800)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moving the time a minute ahead makes the modification time differ from the first write's,
    // even when both writes fall in the same second.
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    const auto changed = thumbnail(path);
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(changed->source, ThumbnailSource::Decoded);
    EXPECT_EQ(changed->picture.fullSize, QSize(600, 800));
    // There is still one file: the new picture replaced the old one under the same name.
    EXPECT_EQ(cachedFiles(), 1);
    EXPECT_EQ(thumbnail(path)->picture.fullSize, QSize(600, 800));
}

// The photo being shown gives its thumbnail without a decode of its own, and the cache keeps it
// for next time; carriedThumbnail never decodes.
TEST_F(ThumbnailFixture, AShownPictureMakesTheThumbnailAndFillsTheCache) {
    const QString path = dir.filePath("shown.jpg");
    test::writeAll(path, test::encodePicture(test::quarters(800, 600)));
    const auto fitted = [](QSize full) { return full.scaled(97, 97, Qt::KeepAspectRatio); };
    const std::uint64_t before = picturesDecoded();
    const auto carried = carriedThumbnail(path, 97, fitted, &cache);
    ASSERT_TRUE(carried.ok());
    // Before anything is stored, carriedThumbnail answers ok but empty, without decoding.
    EXPECT_FALSE(carried.value().has_value());
    EXPECT_EQ(cachedFiles(), 0);

    const auto shown = decodePictureAt(path, QSize(400, 300));
    ASSERT_TRUE(shown.ok());
    const ThumbnailPicture made = thumbnailFromPicture(path, shown.value(), 97, fitted, &cache);
    EXPECT_EQ(made.source, ThumbnailSource::ShownPicture);
    EXPECT_EQ(made.picture.fullSize, QSize(800, 600));
    EXPECT_EQ(made.picture.image.size(), QSize(128, 96)); // the cache's size covers the box
    // The scale is 128 / 400 = 0.32, so thumbnail pixel (16, 12) matches the shown picture near
    // (16 / 0.32, 12 / 0.32) = (50, 37.5). The quarters are plain colours, so this shows the
    // thumbnail came from the shown picture.
    EXPECT_EQ(made.picture.image.pixelColor(16, 12), shown->image.pixelColor(50, 37));
    EXPECT_EQ(cachedFiles(), 1);
    const auto again = carriedThumbnail(path, 97, fitted, &cache);
    ASSERT_TRUE(again.ok() && again.value().has_value());
    EXPECT_EQ(again.value()->source, ThumbnailSource::SharedCache);
    EXPECT_EQ(picturesDecoded() - before, 1u); // only the shown picture's
}

TEST_F(ThumbnailFixture, WithoutACacheNothingIsWrittenAndBadFilesAreErrors) {
    const QString path = dir.filePath("plain.jpg");
    test::writeAll(path, test::encodePicture(test::quarters(800, 600)));
    // An empty target function and a null cache still give a decoded thumbnail, and the cache
    // folder must not be made.
    const auto decoded = thumbnailPicture(path, 97, {}, nullptr);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->source, ThumbnailSource::Decoded);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("thumbnails")));

    test::writeAll(dir.filePath("text.jpg"), "not a picture");
    EXPECT_FALSE(thumbnail(dir.filePath("text.jpg")).ok());
    EXPECT_FALSE(thumbnail(dir.filePath("missing.jpg")).ok());
    EXPECT_EQ(cachedFiles(), 0);
}

TEST_F(ThumbnailFixture, SeveralThreadsAtOnceShareOneCache) {
    QStringList paths;
    QList<QSize> sizes;
    for (int i = 0; i < 7; ++i) {
        // Sizes run from 200 × 150 for i = 0 to 440 × 210 for i = 6, so every photo has its own
        // full size to check.
        const QSize size(200 + 40 * i, 150 + 10 * i);
        paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        test::writeAll(paths.back(), test::encodePicture(test::quarters(size.width(), size.height())));
        sizes << size;
    }
    paths << dir.filePath("missing.jpg");
    std::vector<std::optional<Result<ThumbnailPicture>>> answers(paths.size());
    {
        std::vector<std::jthread> threads;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            threads.emplace_back([&, i] {
                answers[i] = thumbnailPicture(
                    paths[i], 97, [](QSize full) { return full.scaled(97, 97, Qt::KeepAspectRatio); },
                    &cache);
            });
        }
    }
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(answers[i] && answers[i]->ok()) << i;
        EXPECT_EQ((*answers[i])->picture.fullSize, sizes[i]);
    }
    EXPECT_FALSE(answers.back()->ok());
    // The missing path fails and stores nothing, leaving one file per good photo.
    EXPECT_EQ(cachedFiles(), 7);
}

TEST_F(ThumbnailFixture, AOneBitPaletteScanStaysItsColourInTheThumbnailAndTheCache) {
    // A solid green 300 × 300 picture stored with one bit a pixel.
    QImage green(300, 300, QImage::Format_Mono);
    green.setColorTable({qRgb(0, 160, 0), qRgb(255, 255, 255)});
    // fill(0) makes every pixel palette entry 0, the green. The loop asks twice, first decoded and
    // then from the cache, checking two corners and the centre each time.
    green.fill(0);
    const QString path = dir.filePath("green.png");
    test::writeAll(path, test::encodePicture(green, "png"));
    for (const ThumbnailSource source : {ThumbnailSource::Decoded, ThumbnailSource::SharedCache}) {
        const auto found = thumbnail(path);
        ASSERT_TRUE(found.ok());
        EXPECT_EQ(found->source, source);
        const QImage& image = found->picture.image;
        for (const QPoint at : {QPoint(0, 0), QPoint(image.width() / 2, image.height() / 2),
                                QPoint(image.width() - 1, image.height() - 1)})
            EXPECT_TRUE(test::nearColour(image.pixelColor(at), QColor(0, 160, 0)));
    }
}
