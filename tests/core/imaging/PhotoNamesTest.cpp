/*
 * Checks that isPhotoName accepts names ending in jpg, jpeg, png or bmp in any letter case, even
 * with nothing before the dot. It also checks that nameStem cuts at the last dot and gives an
 * empty stem when there is no dot.
 */
#include "core/imaging/PhotoNames.h"

#include <gtest/gtest.h>

using namespace lyalbum::imaging;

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
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isPhotoName(name), c.photo) << c.name;
        EXPECT_EQ(nameStem(name), QString::fromUtf8(c.stem)) << c.name;
    }
    EXPECT_EQ(photoPatterns(), QStringLiteral("*.jpg;*.jpeg;*.png;*.bmp"));
}
