/*
 * Checks which file names count as photos by their last extension, in any case. It also checks the
 * stem left before the last dot, the filter pattern of photo extensions, and the name that a
 * scaled copy is saved under.
 */
#include "core/names/PhotoNames.h"

#include <gtest/gtest.h>

using namespace lyalbum::names;

// The stem is everything before the last dot and is empty when there is no dot. A name that is
// only ".png" still counts as a photo. Only the last extension decides, so "a.jpeg.doc" and
// "a.heic.txt" are no photos.
TEST(PhotoNames, PhotosAndTheirStems) {
    const struct {
        const char* name;
        bool photo;
        const char* stem;
    } cases[] = {
        {"a.jpg", true, "a"},
        {"A.JPEG", true, "A"},
        {"截图.png", true, "截图"},
        {"x.Bmp", true, "x"},
        {"a.jpeg.doc", false, "a.jpeg"},
        {"jpeg", false, ""},
        {"song.mp3", false, "song"},
        {"合同", false, ""},
        {".png", true, ""},
        {"IMG_0001.HEIC", true, "IMG_0001"},
        {"a.heif", true, "a"},
        {"新.avif", true, "新"},
        {"web.WebP", true, "web"},
        {"scan.tif", true, "scan"},
        {"scan.tiff", true, "scan"},
        {"a.heic.txt", false, "a.heic"},
        {"tiff", false, ""},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isPhotoName(name), c.photo) << c.name;
        EXPECT_EQ(nameStem(name), QString::fromUtf8(c.stem)) << c.name;
    }
    // The pattern string is compared exactly, so adding an extension means changing both the list
    // and this order.
    EXPECT_EQ(photoPatterns(),
              QStringLiteral("*.jpg;*.jpeg;*.png;*.bmp;*.heic;*.heif;*.avif;*.webp;*.tif;*.tiff"));
}

// JPEG, PNG and BMP copies keep their names, case included. HEIC, HEIF, AVIF, WebP and TIFF copies
// get their last extension replaced by a lower-case ".jpg", as in "a.b.heic" to "a.b.jpg". A name
// that is no photo is returned unchanged.
TEST(PhotoNames, ScaledCopiesOfFormatsWithoutAWriterBecomeJpegs) {
    const struct {
        const char* name;
        const char* scaled;
    } cases[] = {
        {"a.jpg", "a.jpg"},        {"b.JPEG", "b.JPEG"}, {"c.png", "c.png"},      {"d.Bmp", "d.Bmp"},
        {"手机.HEIC", "手机.jpg"}, {"e.heif", "e.jpg"},  {"f.avif", "f.jpg"},     {"g.webp", "g.jpg"},
        {"h.tif", "h.jpg"},        {"i.tiff", "i.jpg"},  {"a.b.heic", "a.b.jpg"}, {"song.mp3", "song.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledPhotoName(QString::fromUtf8(c.name)), QString::fromUtf8(c.scaled)) << c.name;
}
