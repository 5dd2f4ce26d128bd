// The information panels and the title band, drawn offscreen and checked by their lines and pixels.
#include "ui/common/Fonts.h"
#include "ui/mainwindow/InfoPanels.h"
#include "ui/mainwindow/TitleBand.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace lyalbum::ui {
namespace {

class Panels : public ::testing::Test {
protected:
    // Runs installFontSubstitutions before every test, so each drawing below starts from the fonts
    // it sets up.
    void SetUp() override { installFontSubstitutions(); }

    // A 560 by 480 surface. The empty default background makes the panel draw on its own plain
    // ground, which a test below checks is white.
    static PanelSurface surface(QImage background = {}) {
        return {QSize(560, 480), 1.0, std::move(background)};
    }

    // Keeps only the texts of the printed lines, in drawing order, so a whole panel can be
    // compared with one QStringList.
    static QStringList texts(const PanelDrawing& drawing) {
        QStringList result;
        for (const PrintedLine& line : drawing.lines)
            result.append(line.text);
        return result;
    }

    // Whether some pixel of the band of rows holds (about) the colour.
    static bool bandHolds(const QImage& image, const QRectF& band, const QColor& colour) {
        // The band's top and bottom are truncated to whole rows, so a band from 25.0 to 40.6 scans
        // rows 25 to 39. Every column of each row is scanned whatever the band's left and right
        // are.
        for (int y = int(band.top()); y < int(band.bottom()); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel matches when its three channel differences add up to less than 24. For
                // example, (250, 80, 250) against (255, 80, 255) differs by 10 and counts, so
                // antialiased letter edges still match.
                if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                        std::abs(pixel.blue() - colour.blue()) <
                    24)
                    return true;
            }
        }
        // An empty or inverted band never enters the loop and so holds nothing.
        return false;
    }
};

// For several starting lines, the title must sit exactly on the requested line. The panel must
// print twelve lines: the title, nine features and two more lines, the last of which carries the
// version.
TEST_F(Panels, WelcomeStartsAtTheGivenLineAndListsNineFeatures) {
    for (int firstLine : {25, 30, 70, 170}) {
        const PanelDrawing drawing =
            drawWelcomePanel(surface(), firstLine, welcomeContact(QStringLiteral("1.2.3")));
        // ASSERT leaves the whole test on failure, so the indexing below never runs over a shorter
        // list.
        ASSERT_EQ(drawing.lines.size(), 12u);
        const PrintedLine& title = drawing.lines.front();
        EXPECT_EQ(title.text, QStringLiteral("欢迎使用《岚影音乐电子相册》"));
        EXPECT_DOUBLE_EQ(title.rect.top(), firstLine);
        EXPECT_TRUE(title.font.bold());
        EXPECT_EQ(title.color, QColor(255, 80, 255));
        // Centred, and really drawn there in its colour.
        EXPECT_NEAR(title.rect.center().x(), 280, 1.0);
        EXPECT_TRUE(bandHolds(drawing.image, title.rect, QColor(255, 80, 255))) << firstLine;
        // Nothing in the title colour may appear above the title. With firstLine 25 the band ends
        // at 24 and rows 0 to 23 are scanned.
        EXPECT_FALSE(bandHolds(drawing.image, QRectF(0, 0, 560, firstLine - 1), QColor(255, 80, 255)));
    }

    const PanelDrawing drawing = drawWelcomePanel(surface(), 70, welcomeContact(QStringLiteral("1.2.3")));
    const QStringList lines = texts(drawing);
    // mid(1, 9) skips the title and takes the nine feature lines. The expected numbering is the
    // panel's own and goes from 5 straight to 7.
    EXPECT_EQ(lines.mid(1, 9),
              (QStringList{"1.轻轻松松 永久保存", "2.随时调整 顺序由心", "3.双重保护 高枕无忧",
                           "4.个性说明 浓情倾诉", "5.相册大小 自由控制", "7.册内改名 随心所欲",
                           "8.册内照片 随时抽取", "9.幻灯播放 解放双手", "10.四种窗口 想看就看"}));
    // The version string given to welcomeContact must end up in the last line.
    EXPECT_TRUE(lines[11].contains(QStringLiteral("1.2.3"))) << lines[11].toStdString();
    // The first feature is 30 below the title's line, the others 10 below the one before.
    EXPECT_DOUBLE_EQ(drawing.lines[1].rect.top(), drawing.lines[0].rect.bottom() + 30);
    EXPECT_DOUBLE_EQ(drawing.lines[2].rect.top(), drawing.lines[1].rect.bottom() + 10);
    // Only the title is bold; the feature lines use a plain font.
    EXPECT_FALSE(drawing.lines[1].font.bold());
}

// The roomy layout needs most of 480 rows. At 389, 300 and 150 rows the same twelve lines must
// still start at 30, stay in order and end inside the picture.
TEST_F(Panels, WelcomeFitsALowPictureDownToItsLastLine) {
    const WelcomeContact contact = welcomeContact(QStringLiteral("1.2.3"));
    // A reference drawing at the full 480 height, used after the loop to show that nothing is
    // squeezed when there is room.
    const PanelDrawing roomy = drawWelcomePanel(surface(), 30, contact);
    for (const int height : {389, 300, 150}) {
        SCOPED_TRACE(height);
        // Only the height changes; the width stays 560 and there is no background.
        const PanelDrawing drawing = drawWelcomePanel({QSize(560, height), 1.0, {}}, 30, contact);
        ASSERT_EQ(drawing.lines.size(), 12u);
        EXPECT_DOUBLE_EQ(drawing.lines.front().rect.top(), 30);
        // At a height of 150, for example, the version line must end at or above row 150.
        EXPECT_LE(drawing.lines.back().rect.bottom(), height);
        EXPECT_EQ(drawing.lines.back().text, contact.version);
        // In order, one under the other.
        for (std::size_t i = 1; i < drawing.lines.size(); ++i)
            EXPECT_GE(drawing.lines[i].rect.top(), drawing.lines[i - 1].rect.bottom() - 0.001) << i;
        if (height >= 300) { // the letters keep their size: only the gaps close
            // This checks that the last line is really painted in its colour inside its rect, not
            // just placed. At 150 rows only the geometry is checked.
            EXPECT_TRUE(bandHolds(drawing.image, drawing.lines.back().rect, drawing.lines.back().color));
        }
    }
    // Room enough: the gaps stay as they are.
    ASSERT_LE(roomy.lines.back().rect.bottom(), 480);
    // This is the same 30-row gap after the title as in the first test, which shows the roomy
    // layout is untouched.
    EXPECT_DOUBLE_EQ(roomy.lines[1].rect.top(), roomy.lines[0].rect.bottom() + 30);
}

TEST_F(Panels, PanelsAreDrawnOverTheBackgroundPicture) {
    QImage background(40, 30, QImage::Format_RGB32);
    background.fill(QColor(10, 200, 30));
    // The background is only 40 by 30. Finding its green at both (2, 2) and (557, 477) shows that
    // it covers the whole 560 by 480 panel.
    const PanelDrawing over = drawFilePanel(surface(background), 100, QStringLiteral("(文件)合同.doc"));
    EXPECT_EQ(over.image.pixelColor(2, 2), QColor(10, 200, 30));
    EXPECT_EQ(over.image.pixelColor(557, 477), QColor(10, 200, 30));

    const PanelDrawing plain = drawFilePanel(surface(), 100, QStringLiteral("(文件)合同.doc"));
    // With no background picture, the ground is white.
    EXPECT_EQ(plain.image.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(texts(plain),
              (QStringList{"(文件)合同.doc", "双击即可打开", "如文件打开后，您对它进行了改动，请重新打包"}));
    EXPECT_DOUBLE_EQ(plain.lines[0].rect.top(), 100);
    // Only the second line, the double-click hint, is underlined.
    EXPECT_TRUE(plain.lines[1].font.underline());
    EXPECT_FALSE(plain.lines[2].font.underline());
}

// When the name after the caption's ")" equals the playing file, the prefix comes before the
// caption. When another file plays, the suffix follows the caption. When the third argument is
// false, the double-click text is returned whatever the names are.
TEST_F(Panels, PlayLineNamesWhatIsPlaying) {
    const QString caption = QStringLiteral("(2/5)夜曲.mp3");
    EXPECT_EQ(musicPlayLine(caption, QStringLiteral("夜曲.mp3"), true),
              QStringLiteral("正在播放(2/5)夜曲.mp3..."));
    EXPECT_EQ(musicPlayLine(caption, QStringLiteral("晴天.mp3"), true),
              QStringLiteral("(2/5)夜曲.mp3 正在播放..."));
    EXPECT_EQ(musicPlayLine(caption, QStringLiteral("夜曲.mp3"), false), QStringLiteral("双击这里播放"));
    // A caption without ")" names no song.
    EXPECT_EQ(musicPlayLine(QStringLiteral("夜曲.mp3"), QStringLiteral("夜曲.mp3"), true),
              QStringLiteral("夜曲.mp3 正在播放..."));
}

TEST_F(Panels, MusicPanelShowsTagLinesOnlyForAUsableTag) {
    MusicPanelInput input;
    input.rowText = QStringLiteral("(音乐)夜曲.mp3");
    input.itemName = QStringLiteral("夜曲.mp3");
    // The lyrics library path must appear verbatim among the help lines.
    input.lyricsLibrary = QStringLiteral("/home/u/Documents/岚影音乐电子相册/岚影歌词库/");

    const MusicPanelDrawing untagged = drawMusicPanel(surface(), 60, input);
    QStringList lines = texts(untagged.panel);
    EXPECT_EQ(lines.front(), input.rowText);
    EXPECT_DOUBLE_EQ(untagged.panel.lines.front().rect.top(), 60);
    // QStringList::size returns an int, hence the plain 7.
    EXPECT_EQ(lines.size(), 7); // the title line and the six lines of lyrics help
    EXPECT_TRUE(lines.contains(input.lyricsLibrary));
    EXPECT_EQ(untagged.playLine, QStringLiteral("双击这里播放"));
    // The play line is not among the panel's lines. It is returned apart with its own colour,
    // underlined font and a rect spanning the full 560 width.
    EXPECT_EQ(untagged.playLineColor, QColor(250, 0, 2));
    EXPECT_TRUE(untagged.playLineFont.underline());
    EXPECT_DOUBLE_EQ(untagged.playLineRect.width(), 560);

    // This tag, with "?" as its first field and three empty fields, is not usable: the count stays
    // at seven.
    input.tag = MusicTag{QStringLiteral("?"), QStringLiteral("专辑"), QStringLiteral("夜曲"), {}, {}, {}};
    EXPECT_EQ(drawMusicPanel(surface(), 60, input).panel.lines.size(), 7u);

    // With a full tag, six labelled lines follow the title, making thirteen in all.
    input.tag = MusicTag{QStringLiteral("周"),   QStringLiteral("十一月"), QStringLiteral("夜曲"),
                         QStringLiteral("2005"), QStringLiteral("好听"),   QStringLiteral("Pop")};
    lines = texts(drawMusicPanel(surface(), 60, input).panel);
    EXPECT_EQ(lines.mid(1, 6), (QStringList{"歌手：周", "专辑：十一月", "音乐名：夜曲", "年份：2005",
                                            "说明：好听", "流派：Pop"}));
}

TEST_F(Panels, MusicPanelFitsALowPictureDownToItsLastHelpLine) {
    MusicPanelInput input;
    input.rowText = QStringLiteral("(音乐)夜曲.mp3");
    input.itemName = QStringLiteral("夜曲.mp3");
    input.lyricsLibrary = QStringLiteral("/home/u/Documents/岚影音乐电子相册/岚影歌词库/");
    input.tag = MusicTag{QStringLiteral("周"),   QStringLiteral("十一月"), QStringLiteral("夜曲"),
                         QStringLiteral("2005"), QStringLiteral("好听"),   QStringLiteral("Pop")};
    input.cover = QImage(30, 30, QImage::Format_RGB32);
    input.cover.fill(Qt::darkGreen);
    // At 700 rows with the first line at 70, there are thirteen lines: the title (0), six tag
    // lines (1 to 6) and six help lines (7 to 12).
    const MusicPanelDrawing roomy = drawMusicPanel({QSize(560, 700), 1.0, {}}, 70, input);
    const QString lastLine = roomy.panel.lines.back().text;
    ASSERT_EQ(roomy.panel.lines.size(), 13u);
    // This is the roomy gap between the first two help lines.
    const qreal gap = roomy.panel.lines[8].rect.top() - roomy.panel.lines[7].rect.bottom();
    for (const int height : {390, 300, 200}) { // the thumbnail layout is about 390 high
        SCOPED_TRACE(height);
        const MusicPanelDrawing drawing = drawMusicPanel({QSize(560, height), 1.0, {}}, 70, input);
        ASSERT_EQ(drawing.panel.lines.size(), 13u);
        EXPECT_DOUBLE_EQ(drawing.panel.lines.front().rect.top(), 70);
        EXPECT_EQ(drawing.panel.lines.back().text, lastLine);
        EXPECT_LE(drawing.panel.lines.back().rect.bottom(), height);
        for (std::size_t i = 1; i < drawing.panel.lines.size(); ++i)
            EXPECT_GE(drawing.panel.lines[i].rect.top(), drawing.panel.lines[i - 1].rect.bottom() - 0.001)
                << i;
        // Every lower height must shrink that gap strictly, even 390.
        EXPECT_LT(drawing.panel.lines[8].rect.top() - drawing.panel.lines[7].rect.bottom(), gap);
        if (height >= 300) { // the gaps close; the letters keep their size
            // The point sizes must match exactly, not approximately.
            EXPECT_EQ(drawing.panel.lines.back().font.pointSizeF(),
                      roomy.panel.lines.back().font.pointSizeF());
        }
    }
}

TEST_F(Panels, TheSongsCoverIsDrawnBesideTheTagLines) {
    MusicPanelInput input;
    input.rowText = QStringLiteral("(音乐)夜曲.flac");
    input.itemName = QStringLiteral("夜曲.flac");
    // A 300 by 200 cover has a width-to-height ratio of 1.5, which is checked below once it is
    // scaled.
    input.cover = QImage(300, 200, QImage::Format_RGB32);
    input.cover.fill(QColor(200, 30, 40));
    // Without tag lines, a cover picture is not placed at all.
    EXPECT_TRUE(drawMusicPanel(surface(), 60, input).coverRect.isEmpty()) << "no tag lines, no cover";

    input.tag = MusicTag{QStringLiteral("周"),   QStringLiteral("十一月"), QStringLiteral("夜曲"),
                         QStringLiteral("2005"), QStringLiteral("好听"),   QStringLiteral("Pop")};
    const MusicPanelDrawing drawing = drawMusicPanel(surface(), 60, input);
    const QRectF cover = drawing.coverRect;
    ASSERT_FALSE(cover.isEmpty());
    const std::vector<PrintedLine>& lines = drawing.panel.lines;
    // Left of every tag line, from the first one's top to the last one's bottom, its shape kept.
    for (std::size_t i = 1; i <= 6; ++i)
        EXPECT_LT(cover.right(), lines[i].rect.left()) << i;
    EXPECT_GE(cover.top(), lines[1].rect.top());
    // One pixel of slack allows for rounding of the scaled cover's height.
    EXPECT_LE(cover.bottom(), lines[6].rect.bottom() + 1);
    // 300 / 200 = 1.5; the scaled cover must keep that shape within 0.02.
    EXPECT_NEAR(cover.width() / cover.height(), 1.5, 0.02);
    // coverRect is in logical coordinates. Multiplying by the image's devicePixelRatio gives the
    // pixel to read.
    const QPoint middle = (cover.center() * drawing.panel.image.devicePixelRatio()).toPoint();
    EXPECT_EQ(drawing.panel.image.pixelColor(middle), QColor(200, 30, 40));

    // An empty cover image gives no cover rect even with a full tag.
    input.cover = QImage();
    EXPECT_TRUE(drawMusicPanel(surface(), 60, input).coverRect.isEmpty());
}

// The reason is over 600 characters long and includes a 400-letter run with no spaces and a
// 200-character CJK run, so it must wrap even without spaces to break at.
TEST_F(Panels, AnUnshownPhotosLongReasonIsWrappedInsideThePicture) {
    const QString reason = QStringLiteral("libheif: Invalid input: Unspecified: ") + QString(400, u'x') +
                           QStringLiteral(" 解码失败，") + QString(200, u'图');
    const PanelDrawing drawing =
        drawUnshownPhotoPanel(surface(), 100, QStringLiteral("(照片)坏.heic"), reason);
    // The panel has two fixed lines, then the reason lines. A long reason needs at least two of
    // them and gets at most four.
    ASSERT_GE(drawing.lines.size(), 4u);
    EXPECT_LE(drawing.lines.size(), 2u + 4u) << "at most four lines of reason";
    for (const PrintedLine& line : drawing.lines) {
        EXPECT_GE(line.rect.left(), 0) << line.text.toStdString();
        EXPECT_LE(line.rect.right(), 560) << line.text.toStdString();
    }
    // A reason cut short ends its last line with an ellipsis.
    EXPECT_TRUE(drawing.lines.back().text.endsWith(u"…"));
    // A short one stays one line, as it was.
    EXPECT_EQ(
        drawUnshownPhotoPanel(surface(), 100, QStringLiteral("(照片)坏.jpg"), QStringLiteral("文件已损坏"))
            .lines.size(),
        3u);
}

TEST_F(Panels, TitleBandIsAGradientWithIconAndTitle) {
    // A white 19 by 20 icon with a blue 9 by 9 square from (5, 5) to (13, 13). Its pixel (9, 9) is
    // blue and its pixel (1, 1) is white.
    QImage icon(19, 20, QImage::Format_RGB32);
    icon.fill(Qt::white);
    QPainter(&icon).fillRect(5, 5, 9, 9, QColor(20, 40, 200));
    const QImage band = drawTitleBand(400, QStringLiteral("岚影音乐电子相册"), heitiFont(7.5), icon);

    // The band may be taller than titleBandHeight, but never shorter.
    ASSERT_GE(band.height(), titleBandHeight());
    // Lines at y = 2i twips in RGB(250, i, 250): the last line on a row wins.
    EXPECT_EQ(band.pixelColor(390, 0), QColor(250, 6, 250));
    EXPECT_EQ(band.pixelColor(390, 26), QColor(250, 198, 250));
    // The icon's white is transparent; the rest of it is drawn at (2, 4).
    EXPECT_EQ(band.pixelColor(2 + 9, 4 + 9), QColor(20, 40, 200));
    // Row 5 holds the lines of i = 38 … 44; under the icon's white the band shows.
    EXPECT_EQ(band.pixelColor(2 + 1, 5), QColor(250, 44, 250));
}

} // namespace
} // namespace lyalbum::ui
