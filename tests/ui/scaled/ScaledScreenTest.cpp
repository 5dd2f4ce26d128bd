// The window at the screen scales desktops offer (1, 1.25, 1.5, 2: the runner is registered once
// per scale, QT_SCALE_FACTOR set): figures shown to the user are the screen's own pixels, and words
// are printed at the screen's pixels instead of being scaled with a picture.
#include "ui/common/Pictures.h"
#include "ui/common/ScreenPixels.h"
#include "ui/mainwindow/FrmAbout.h"
#include "ui/player/PlayerPanel.h"
#include "ui/workset/ThumbnailPainter.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

using namespace lyalbum;
using namespace lyalbum::ui;

namespace {

// Where the player's face has its words (random, loop, one-key, the player's name), in pixels.
const QRect kWordBoxes[] = {{78, 5, 18, 8}, {104, 5, 18, 8}, {130, 6, 16, 7}, {21, 70, 56, 8}};

// The strongest change of colour between two pixels side by side in box (device pixels of image):
// the edge of a letter is one, a gradient is not.
int strongestEdge(const QImage& image, const QRect& logicalBox) {
    const qreal ratio = image.devicePixelRatio();
    const QRect box(QPoint(int(logicalBox.left() * ratio), int(logicalBox.top() * ratio)),
                    QPoint(int(logicalBox.right() * ratio), int(logicalBox.bottom() * ratio)));
    int strongest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x < box.right(); ++x) {
            const QColor a = image.pixelColor(x, y);
            const QColor b = image.pixelColor(x + 1, y);
            strongest = std::max({strongest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
        }
    }
    return strongest;
}

} // namespace

TEST(ScaledScreen, TheScreensSizeIsItsOwnPixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Qt's offscreen screen is 800 × 800 pixels, whatever the scale makes of it (640 at 1.25,
    // 533.3 at 1.5).
    EXPECT_EQ(physicalScreenSize(*screen), QSize(800, 800)) << "scale " << screen->devicePixelRatio();
}

// The faces carry no words (a word scaled with the picture to 1.25 smears); the panel prints
// them, at the screen's pixels.
TEST(ScaledScreen, ThePlayersWordsArePrintedAtTheScreensPixels) {
    for (const pictures::Picture face :
         {pictures::Picture::PlayerStopped, pictures::Picture::PlayerPlaying}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage bare = pictures::image(face, ratio);
            for (const QRect& box : kWordBoxes)
                EXPECT_LT(strongestEdge(bare, box), 40) << "a word in the picture at " << ratio << "×";
        }
    }

    PlayerPanel panel;
    const QImage printed = panel.image();
    EXPECT_DOUBLE_EQ(printed.devicePixelRatio(), qApp->devicePixelRatio());
    EXPECT_EQ(printed.size(), (QSizeF(panel.size()) * qApp->devicePixelRatio()).toSize());
    for (const QRect& box : kWordBoxes)
        EXPECT_GT(strongestEdge(printed, box), 60) << "no word printed in " << box.x() << "," << box.y();
}

// The about window's scroll: scenes without words, the captions printed at the screen's pixels.
TEST(ScaledScreen, TheAboutScrollsCaptionsArePrintedAtTheScreensPixels) {
    // The title and the line of each of the three scenes, and the music scene's motto.
    const QRect captions[] = {{40, 136, 100, 12}, {40, 156, 100, 9}, {40, 316, 100, 12}, {40, 336, 100, 9},
                              {40, 496, 100, 12}, {40, 516, 100, 9}, {40, 287, 100, 12}};
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage bare = pictures::image(pictures::Picture::AboutScroll, ratio);
        for (const QRect& box : captions)
            EXPECT_LT(strongestEdge(bare, box), 40) << "a word in the picture at " << ratio << "×";
    }
    const QImage printed = aboutScroll(qApp->devicePixelRatio());
    EXPECT_EQ(printed.size(), (QSizeF(pictures::kAboutScrollSize) * qApp->devicePixelRatio()).toSize());
    for (const QRect& box : captions)
        EXPECT_GT(strongestEdge(printed, box), 60) << "no caption printed at " << box.y();
}

// The kind icons of songs, lyrics and other files: the bands' words printed at the screen's pixels.
TEST(ScaledScreen, TheKindIconsWordsArePrintedAtTheScreensPixels) {
    const QRect band(7, 31, 26, 7);
    for (const pictures::Picture icon :
         {pictures::Picture::MusicIcon, pictures::Picture::LyricsIcon, pictures::Picture::OtherFileIcon}) {
        for (const qreal ratio : {1.0, 2.0})
            EXPECT_LT(strongestEdge(pictures::image(icon, ratio), band), 40) << "a word in the picture";
    }
    const qreal ratio = qApp->devicePixelRatio();
    for (const auto& [kind, name] :
         {std::pair{workset::ItemKind::Music, u"歌.flac"}, std::pair{workset::ItemKind::Lyrics, u"歌.lrc"},
          std::pair{workset::ItemKind::Other, u"合同.doc"}}) {
        const QImage icon = kindIcon(kind, QStringView(name), ratio);
        EXPECT_DOUBLE_EQ(icon.devicePixelRatio(), ratio);
        EXPECT_EQ(icon.size(), (QSizeF(pictures::kKindIconSize) * ratio).toSize());
        EXPECT_GT(strongestEdge(icon, band), 60) << QString::fromUtf16(name).toStdString();
    }
}
