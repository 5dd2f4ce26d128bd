// HEIC, AVIF, WebP and TIFF photos in the window as JPEGs are: row texts with their upright size,
// the picture upright, the slideshow, album members from memory, and the panel for one that does
// not decode.
#include "ViewerFixture.h"

#include "PhotoMaking.h"

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

// Upright, a picture stored as twoHalves and turned a quarter clockwise has its left half on top.
void expectTopAndBottom(const QImage& shown) {
    const int middle = shown.width() / 2;
    EXPECT_TRUE(near(shown.pixelColor(middle, shown.height() / 4), kLeftColour));
    EXPECT_TRUE(near(shown.pixelColor(middle, 3 * shown.height() / 4), kRightColour));
}

} // namespace

TEST_F(ViewerTest, PhotosOfPhonesTheWebAndScannersShowUprightAndPlayInTheSlideshow) {
    ui::FrmMain& window = startViewer();
    const QImage stored = twoHalves(QSize(400, 200));
    const QByteArray heic = encodeHeif(stored, HeifCodec::Hevc, 6, 160);
    const QString member = writeFile(QStringLiteral("册中.heic"), heic);
    const QString album = makeAlbum(QStringLiteral("手机.alb"), {member}, QStringLiteral("密码"));
    add({writeFile(QStringLiteral("手机.HEIC"), heic),
         writeFile(QStringLiteral("新.avif"), encodeHeif(stored, HeifCodec::Av1, 6)),
         writeFile(QStringLiteral("网.webp"), webpWithExifOrientation(stored, 6)),
         writeFile(QStringLiteral("扫描.tiff"), tiffWithOrientation(stored, 6)),
         writeFile(QStringLiteral("坏.heic"), heic.left(heic.size() - 60))});
    controller<ui::WorksetView>(window).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(window).settleAlbum();
    ASSERT_EQ(set().count(), 6);
    EXPECT_EQ(set().item(1).rowText, QStringLiteral("(200*400)手机.HEIC"));
    EXPECT_EQ(set().item(4).rowText, QStringLiteral("(200*400)扫描.tiff"));
    EXPECT_EQ(set().item(6).rowText, QStringLiteral("(200*400)册中.heic"));

    for (const int n : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(n);
        select(n);
        const QImage shown = picture();
        EXPECT_EQ(set().lastPictureSize(), QSize(200, 400));
        expectTopAndBottom(shown);
    }

    // Its head reads, its picture does not: the file panel says so, with the reason.
    select(5);
    (void)picture();
    const ui::PanelDrawing& panel = window.shownPanel();
    ASSERT_GE(panel.lines.size(), 3u);
    EXPECT_LE(panel.lines.size(), 6u) << "the reason wrapped into at most four lines";
    EXPECT_EQ(panel.lines[1].text, QStringLiteral("这张照片无法显示"));
    EXPECT_FALSE(panel.lines[2].text.isEmpty());
    EXPECT_TRUE(prompts_.messages().empty());

    // The slideshow takes every one of them.
    select(6);
    viewer().toggleSlideshow();
    ASSERT_TRUE(viewer().slideshowRunning());
    std::vector<int> shownRows;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(timer1().tick());
        shownRows.push_back(control<QListWidget>(window, "List_LST")->currentRow() + 1);
    }
    EXPECT_EQ(shownRows, (std::vector<int>{1, 2, 3, 4}));
    expectTopAndBottom(picture());
    viewer().toggleSlideshow();
}
