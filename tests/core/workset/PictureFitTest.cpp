#include "core/workset/PictureFit.h"

#include <gtest/gtest.h>

using namespace lyalbum::workset;

TEST(PictureFit, FilePictureFillsHeightOrWidthAndCentres) {
    const struct {
        QSize picture;
        QSize box;
        QRect target;
    } cases[] = {
        {{400, 300}, {97, 97}, {0, 12, 97, 73}},      // 72.75 rounds up; (97 − 73) \ 2
        {{300, 400}, {97, 97}, {12, 0, 73, 97}},      // portrait fills the height
        {{40, 30}, {97, 97}, {0, 12, 97, 73}},        // small pictures are enlarged
        {{800, 600}, {600, 300}, {0, -75, 600, 450}}, // cut at top and bottom, truncating −150 \ 2
        {{100, 100}, {97, 97}, {0, 0, 97, 97}},       // a square counts as landscape
        {{0, 0}, {97, 97}, {0, 0, 97, 97}},           // no picture: the whole box
        {{1000, 10}, {97, 97}, {0, 48, 97, 1}},       // 0.97 rounds to 1; 96 \ 2
        {{200, 5}, {97, 97}, {0, 47, 97, 2}},         // 2.425 rounds to 2; 95 \ 2
        {{800, 600}, {600, 301}, {0, -74, 600, 450}}, // −149 \ 2 truncates toward zero
        {{8, 1}, {100, 101}, {0, 44, 100, 12}},       // 12.5 rounds to even 12; 89 \ 2
        {{8, 3}, {100, 99}, {0, 30, 100, 38}},        // 37.5 rounds to even 38; 61 \ 2
        {{3, 8}, {101, 100}, {31, 0, 38, 100}},       // portrait: 37.5 → 38; 63 \ 2
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filePictureTarget(c.picture, c.box), c.target)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.box.width() << "x"
            << c.box.height();
    }
}

TEST(PictureFit, WholePictureIsNeverCut) {
    const struct {
        QSize picture;
        QSize box;
        QRect target;
    } cases[] = {
        {{800, 600}, {600, 300}, {100, 0, 400, 300}},    // landscape in a wider box: the height decides
        {{4000, 3000}, {1000, 500}, {166, 0, 667, 500}}, // 666.67 → 667; 333 \ 2
        {{400, 300}, {97, 97}, {0, 12, 97, 73}},         // the width decides, as the file drawer does
        {{300, 400}, {97, 97}, {12, 0, 73, 97}},
        {{300, 1200}, {400, 300}, {162, 0, 75, 300}}, // portrait in a flat box
        {{40, 30}, {400, 300}, {0, 0, 400, 300}},     // small pictures are enlarged
        {{100, 100}, {200, 100}, {50, 0, 100, 100}},
        {{0, 0}, {97, 97}, {0, 0, 97, 97}},
    };
    for (const auto& c : cases) {
        const QRect target = wholePictureTarget(c.picture, c.box);
        EXPECT_EQ(target, c.target) << c.picture.width() << "x" << c.picture.height() << " in "
                                    << c.box.width() << "x" << c.box.height();
        EXPECT_TRUE(QRect(QPoint(0, 0), c.box).contains(target));
    }
}

TEST(PictureFit, FittedPictureOnlyShrinks) {
    const struct {
        QSize picture;
        QSize box;
        QRect target;
    } cases[] = {
        {{2000, 1000}, {400, 300}, {0, 50, 400, 200}},
        {{100, 80}, {400, 300}, {150, 110, 100, 80}}, // fits: its own size
        {{300, 900}, {97, 97}, {32, 0, 32, 97}},      // the height decides
        {{400, 300}, {97, 97}, {0, 12, 97, 73}},      // y = 12.125 → 12
        {{0, 0}, {97, 97}, {0, 0, 97, 97}},
        {{97, 97}, {97, 97}, {0, 0, 97, 97}},
        {{101, 100}, {100, 100}, {0, 0, 100, 99}}, // 99.0099…; y 0.495 → 0
        {{200, 50}, {100, 50}, {0, 12, 100, 25}},  // y = 12.5 rounds to even
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittedTarget(c.picture, c.box), c.target)
            << c.picture.width() << "x" << c.picture.height() << " in " << c.box.width() << "x"
            << c.box.height();
    }
}
