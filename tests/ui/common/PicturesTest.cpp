// The main window's pictures: every one is compiled in at both scales with its published size,
// and the toolbar's icons sit in the zones that carry commands.

#include "ui/common/Pictures.h"

#include "QtPrinters.h"

#include <QColor>

#include <gtest/gtest.h>

#include <cmath>

namespace lyalbum::ui::pictures {
namespace {

// The 24 pictures the size and scale checks walk through.
constexpr Picture kAll[] = {
    Picture::Toolbar,         Picture::ToolbarFiller,   Picture::WindowButtons,   Picture::ResizeGrip,
    Picture::LayoutA,         Picture::LayoutB,         Picture::LayoutC,         Picture::LayoutD,
    Picture::LayoutASelected, Picture::LayoutBSelected, Picture::LayoutCSelected, Picture::LayoutDSelected,
    Picture::MoveTop,         Picture::MoveUp,          Picture::MoveDown,        Picture::MoveBottom,
    Picture::MusicIcon,       Picture::LyricsIcon,      Picture::OtherFileIcon,   Picture::TipBubble,
    Picture::AboutScroll,     Picture::TitleIcon,       Picture::PlayerStopped,   Picture::PlayerPlaying,
};

TEST(PicturesTest, EveryPictureExistsAtBothScalesWithItsSize) {
    for (const Picture picture : kAll) {
        const QSize size = pictureSize(picture);
        SCOPED_TRACE(picturePath(picture).toStdString());
        // The published size must be non-empty before the images are compared with it.
        ASSERT_FALSE(size.isEmpty());
        const QImage one = image(picture, 1.0);
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one.size(), size);
        EXPECT_EQ(one.devicePixelRatio(), 1.0);
        const QImage two = image(picture, 2.0);
        ASSERT_FALSE(two.isNull());
        // At scale 2 the file has twice the pixels, but its logical size is the published one.
        EXPECT_EQ(two.size(), size * 2);
        EXPECT_EQ(two.deviceIndependentSize(), QSizeF(size));
        // Any ratio above 1 takes the 2× file; the logical size stays.
        EXPECT_EQ(pixmap(picture, 1.5).deviceIndependentSize(), QSizeF(size));
    }
    // Two sizes are pinned by value so a changed asset is caught, not only a mismatch between
    // files.
    EXPECT_EQ(pictureSize(Picture::Toolbar), QSize(751, 50));
    EXPECT_EQ(pictureSize(Picture::TipBubble), QSize(151, 63));
}

// Dark outline pixels: only the icons use the dark purple ink.
int inkPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // A pixel counts as ink when even its brightest channel is below 130; each such pixel
            // adds one.
            count += std::max({c.red(), c.green(), c.blue()}) < 130;
        }
    return count;
}

TEST(PicturesTest, ToolbarIconsSitInTheCommandZones) {
    const QImage toolbar = image(Picture::Toolbar, 1.0);
    // Zones are kToolbarZones equal slices of the width, kept as a double so the int truncation at
    // each zone's left edge does not build up.
    const double zoneWidth = toolbar.width() / double(kToolbarZones);
    for (int zone = 0; zone < kToolbarZones; ++zone) {
        // The highlight frame's square in this zone.
        const QRect square(int(zone * zoneWidth) + 7, 5, kToolbarHighlightSize.width(),
                           kToolbarHighlightSize.height());
        // Zones 0 to 7 and zone 9 carry commands and need more than fifteen ink pixels; any other
        // zone must have none.
        const bool command = zone <= 7 || zone == 9;
        if (command)
            EXPECT_GT(inkPixels(toolbar, square), 15) << "zone " << zone;
        else
            EXPECT_EQ(inkPixels(toolbar, square.intersected(toolbar.rect())), 0) << "zone " << zone;
    }
}

TEST(PicturesTest, FillerContinuesTheToolbarSeamlessly) {
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage toolbar = image(Picture::Toolbar, ratio);
        const QImage filler = image(Picture::ToolbarFiller, ratio);
        // The heights must match so each filler row is compared with the same toolbar row.
        ASSERT_EQ(toolbar.height(), filler.height());
        for (int y = 0; y < filler.height(); ++y) {
            const QColor end(toolbar.pixel(toolbar.width() - 1, y));
            const QColor first(filler.pixel(0, y));
            const QColor last(filler.pixel(filler.width() - 1, y));
            // The filler's first and last columns match, so tiled copies meet without a seam.
            EXPECT_EQ(first, last) << "row " << y;
            // The toolbar's last column and the filler's first may differ by at most 6 in the
            // summed red, green and blue differences.
            EXPECT_LE(std::abs(end.red() - first.red()) + std::abs(end.green() - first.green()) +
                          std::abs(end.blue() - first.blue()),
                      6)
                << "row " << y;
        }
    }
}

TEST(PicturesTest, TheBubbleAndIconsHaveATransparentSurround) {
    for (const Picture picture : {Picture::TipBubble, Picture::MusicIcon, Picture::LyricsIcon,
                                  Picture::OtherFileIcon, Picture::TitleIcon}) {
        const QImage one = image(picture, 1.0);
        // Corner transparent, centre opaque: the picture has a clear surround around a solid body.
        EXPECT_EQ(qAlpha(one.pixel(0, 0)), 0) << picturePath(picture).toStdString();
        EXPECT_EQ(qAlpha(one.pixel(one.width() / 2, one.height() / 2)), 255)
            << picturePath(picture).toStdString();
    }
}

TEST(PicturesTest, LayoutButtonIconsShowTheSelectedPictureWhenOn) {
    for (const char letter : {'A', 'B', 'C', 'D'}) {
        const QIcon icon = layoutButtonIcon(letter);
        const QImage off = icon.pixmap(kLayoutButtonSize, 1.0, QIcon::Normal, QIcon::Off).toImage();
        // The On state is the checked look; the selected picture for each letter is taken at
        // LayoutASelected plus the letter's offset, so 'C' gives LayoutASelected + 2.
        const QImage on = icon.pixmap(kLayoutButtonSize, 1.0, QIcon::Normal, QIcon::On).toImage();
        // The checked and unchecked pixmaps must differ before the checked one is matched against
        // the selected picture.
        EXPECT_NE(off, on) << letter;
        // A pixmap keeps premultiplied pixels: compare in that form, so the rounding of
        // half-transparent edge pixels does not count as a different picture.
        EXPECT_TRUE(test::samePixels(on.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                     image(Picture(int(Picture::LayoutASelected) + (letter - 'A')), 1.0)
                                         .convertToFormat(QImage::Format_ARGB32_Premultiplied)))
            << letter;
    }
}

} // namespace
} // namespace lyalbum::ui::pictures
