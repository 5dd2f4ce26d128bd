// The viewer's arithmetic and texts, without a window.
#include "ManualTicker.h"
#include "ui/viewer/DisplayText.h"
#include "ui/viewer/ZoomState.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::ui;

// Steps below zero go down by 0.2 each, from 0.8 at −1 to 0.2 at −4, and steps above zero go up by
// 0.5 each, so step 8 gives 1 + 8 × 0.5 = 5.0. The caption is the ratio as a whole percentage
// followed by a comma.
TEST(ZoomRules, RatiosAndCaptionsByStep) {
    struct Case {
        int step;
        double ratio;
        const char* caption;
    };
    const Case cases[] = {
        {-4, 0.2, "20%,"}, {-3, 0.4, "40%,"}, {-2, 0.6, "60%,"}, {-1, 0.8, "80%,"}, {0, 1.0, "100%,"},
        {1, 1.5, "150%,"}, {2, 2.0, "200%,"}, {3, 2.5, "250%,"}, {8, 5.0, "500%,"},
    };
    for (const Case& c : cases) {
        // Tags any failure inside the loop with the step of the case that failed.
        SCOPED_TRACE(c.step);
        EXPECT_DOUBLE_EQ(zoomRatio(c.step), c.ratio);
        // The caption is asked for from the computed ratio, so a wrong ratio also shows up as a
        // wrong caption.
        EXPECT_EQ(zoomCaption(zoomRatio(c.step)), QString::fromUtf8(c.caption));
    }
}

TEST(ZoomRules, DisplayBoxIsTheAreaScaledAboutItsCentre) {
    struct Case {
        QSize area;
        double ratio;
        QRect box;
    };
    const Case cases[] = {
        {QSize(500, 300), 0.6, QRect(100, 60, 300, 180)},
        {QSize(500, 300), 1.5, QRect(-125, -75, 750, 450)},
        {QSize(500, 300), 1.0, QRect(0, 0, 500, 300)},
        // 501 × 0.2 = 100.2: the difference 400.8 rounds to 401, halved truncating to 200.
        {QSize(501, 301), 0.2, QRect(200, 120, 100, 60)},
        // 101 − 151.5 = −50.5 rounds half to even to −50; −50 \ 2 = −25.
        {QSize(101, 101), 1.5, QRect(-25, -25, 152, 152)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(displayBox(c.area, c.ratio), c.box);
    }
    // A screen large enough for the picture: the box keeps the picture's own size and is centred
    // on the area, at ((800 − 1600) / 2, (500 − 1200) / 2) = (−400, −350).
    const QSize wide(2560, 1440);
    EXPECT_EQ(actualSizeBox(QSize(800, 500), QSize(1600, 1200), wide), QRect(-400, -350, 1600, 1200));
    // An odd difference is halved by truncation: (800 − 401) / 2 = 199.
    EXPECT_EQ(actualSizeBox(QSize(800, 500), QSize(401, 300), wide), QRect(199, 100, 401, 300));
    // Larger than the screen: fitted whole into it, never more pixels than it shows.
    const QSize screen(1920, 1080);
    // 1600 × 1200 is taller than the 1080 screen, so it is scaled by 1080 / 1200 = 0.9 to 1440 ×
    // 1080, giving offsets (800 − 1440) / 2 = −320 and (500 − 1080) / 2 = −290.
    EXPECT_EQ(actualSizeBox(QSize(800, 500), QSize(1600, 1200), screen), QRect(-320, -290, 1440, 1080));
    // A square far larger than the screen is limited by the screen's height, to 1080 × 1080,
    // centred at (−140, −290).
    EXPECT_EQ(actualSizeBox(QSize(800, 500), QSize(20000, 20000), screen), QRect(-140, -290, 1080, 1080));
    // A picture exactly the screen's size is kept as it is.
    EXPECT_EQ(actualSizeBox(QSize(800, 500), QSize(1920, 1080), screen), QRect(-560, -290, 1920, 1080));
}

// The step is (b − 1) × 2 rounded half to even, where b is the larger of the width and height
// ratios of picture to area. One formula covers both sides of 1, so b = 0.6 gives −0.8, which
// rounds to −1.
TEST(ZoomRules, ActualSizeLeavesTheStepOfItsRatio) {
    struct Case {
        QSize picture;
        QSize area;
        int step;
    };
    const Case cases[] = {
        {QSize(1600, 1200), QSize(800, 500), 3}, // b = max(2, 2.4): (2.4 − 1) × 2 = 2.8
        {QSize(400, 300), QSize(800, 500), -1},  // b = 0.6: −0.8
        {QSize(1200, 500), QSize(800, 500), 1},  // b = 1.5 by width: exactly 1
        {QSize(1000, 500), QSize(800, 500), 0},  // b = 1.25: 0.5 rounds half to even to 0
        {QSize(1400, 500), QSize(800, 500), 2},  // b = 1.75: 1.5 rounds to 2
        {QSize(0, 0), QSize(800, 500), -2},      // nothing measured
        {QSize(100, 100), QSize(0, 0), 0},       // no area
    };
    for (const Case& c : cases) {
        // Failures are labelled with the picture's size, because the area is the same in most
        // cases.
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        EXPECT_EQ(actualSizeStep(c.picture, c.area), c.step);
    }
}

// ZoomState is brace-initialised here as {step, keepZoom, actualSize}. Each Out lowers the step by
// one until step −4.
TEST(ZoomRules, ZoomOutStopsAtTheLowestStepWithoutRedrawing) {
    ZoomState state;
    const int expectedSteps[] = {-1, -2, -3, -4};
    for (int expected : expectedSteps) {
        const ZoomPlan plan = planZoom(state, ZoomCommand::Out, {}, {});
        EXPECT_TRUE(plan.redisplay);
        // keepZoom is set only for the redisplay that the command triggers, and is cleared in the
        // state that follows it.
        EXPECT_EQ(plan.during, (ZoomState{expected, true, false}));
        EXPECT_EQ(plan.after, (ZoomState{expected, false, false}));
        state = plan.after;
    }
    // At −4 a further Out changes nothing and asks for no redisplay.
    const ZoomPlan fifth = planZoom(state, ZoomCommand::Out, {}, {});
    EXPECT_FALSE(fifth.redisplay);
    EXPECT_EQ(fifth.after, (ZoomState{-4, false, false}));
}

// Each In raises the ratio by 0.5 from 1.0, starting from the default state.
TEST(ZoomRules, CommandsSetTheStateForTheirRedisplay) {
    ZoomState state;
    for (double ratio : {1.5, 2.0, 2.5}) {
        const ZoomPlan plan = planZoom(state, ZoomCommand::In, {}, {});
        EXPECT_TRUE(plan.redisplay);
        EXPECT_TRUE(plan.during.keepZoom);
        EXPECT_DOUBLE_EQ(zoomRatio(plan.during.step), ratio);
        EXPECT_FALSE(plan.after.keepZoom);
        state = plan.after;
    }

    // Fit keeps the zoom for the selections that follow.
    const ZoomPlan fit = planZoom(state, ZoomCommand::Fit, {}, {});
    // Unlike In and Out, Fit leaves keepZoom set afterwards as well.
    EXPECT_TRUE(fit.redisplay);
    EXPECT_EQ(fit.during, (ZoomState{0, true, false}));
    EXPECT_EQ(fit.after, (ZoomState{0, true, false}));

    // Actual size lasts one display; the next command steps on from its ratio.
    const ZoomPlan actual = planZoom(fit.after, ZoomCommand::ActualSize, QSize(1600, 1200), QSize(800, 500));
    // 1600 × 1200 in 800 × 500 gives step 3 (b = 2.4). The actualSize flag is set only during the
    // redisplay.
    EXPECT_TRUE(actual.redisplay);
    EXPECT_EQ(actual.during, (ZoomState{3, false, true}));
    EXPECT_EQ(actual.after, (ZoomState{3, false, false}));
    // In from step 3 goes to step 4: 1 + 4 × 0.5 = 3.0.
    EXPECT_DOUBLE_EQ(zoomRatio(planZoom(actual.after, ZoomCommand::In, {}, {}).during.step), 3.0);
    // An Out from a state still marked as actual size steps from that state's step: 0 goes to −1.
    EXPECT_EQ(planZoom(ZoomState{0, false, true}, ZoomCommand::Out, {}, {}).during,
              (ZoomState{-1, true, false}));
}

// For a folder path ending in a slash, the title shows only its last folder between slashes, and
// the album name is that folder's bare name. A path with no folder name, such as the root or an
// empty string, gives no title at all.
TEST(DisplayTexts, TitleAndAlbumNameFromTheFolder) {
    struct Case {
        const char* source;
        const char* title; // empty: neither changes
        const char* albumName;
    };
    const Case cases[] = {
        {"/home/u/照片/", "岚影音乐电子相册 - /照片/", "照片"},
        {"/照片/", "岚影音乐电子相册 - /照片/", "照片"},
        {"/home/u/a b/", "岚影音乐电子相册 - /a b/", "a b"},
        {"/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::optional<FolderTitle> title = folderTitle(QString::fromUtf8(c.source));
        // An empty title in the table stands for "no title expected".
        if (*c.title == '\0') {
            EXPECT_FALSE(title.has_value());
            continue;
        }
        ASSERT_TRUE(title.has_value());
        EXPECT_EQ(title->title, QString::fromUtf8(c.title));
        EXPECT_EQ(title->albumName, QString::fromUtf8(c.albumName));
    }
    // An album's title uses its file name only, not its folder.
    EXPECT_EQ(albumTitle(QStringLiteral("/home/u/我的音乐相册/夏天.alb")),
              QStringLiteral("岚影音乐电子相册 - 夏天.alb"));
    EXPECT_EQ(noteInvitation(QStringLiteral("海边.jpg")),
              QStringLiteral("在这里为照片(音乐)“海边.jpg”添加文字说明吧～～"));
    EXPECT_EQ(missingFileMessage(QStringLiteral("/a/b.jpg")),
              QStringLiteral("照片(音乐)不存在了\r\n/a/b.jpg"));
    EXPECT_EQ(missingAlbumMessage(QStringLiteral("/a/b.alb")),
              QStringLiteral("以下相册被移动或者删除了，不存在了\r\n/a/b.alb"));
    // The message for an album that cannot be read is chosen by the error's kind alone.
    EXPECT_EQ(unreadableAlbumMessage(Error{ErrorKind::Damaged, {}}),
              QStringLiteral("不认识的空文件或文件被破坏"));
    EXPECT_EQ(unreadableAlbumMessage(Error{ErrorKind::NotRecognised, {}}),
              QStringLiteral("不认识的文件，类型未识别。"));
}

TEST(DisplayTexts, LyricsLinesDropTheTimeTags) {
    const QString text =
        QStringLiteral("[ti:夜曲]\r\n[00:01.00]一群嗜血的蚂蚁\r\n\r\n[00:05.00][00:40.00]  被腐肉所吸引 \r\n"
                       "没有标签的一行\r\n[00:09.00]\r\n[01:00]a]b");
    // As the expected lines show, each line loses everything up to its last ']', is trimmed, and
    // is dropped if nothing is left. That removes the "[ti:…]" line, the blank line and the
    // tag-only line, keeps the line without a tag, and leaves "b" from "[01:00]a]b".
    EXPECT_EQ(lyricsDisplayLines(text),
              (QStringList{"一群嗜血的蚂蚁", "被腐肉所吸引", "没有标签的一行", "b"}));
    // Text with no lines gives an empty list.
    EXPECT_TRUE(lyricsDisplayLines(QString()).isEmpty());
}

// A UTF-8 mark, no mark, a UTF-16 little-endian mark (FF FE) and a UTF-16 big-endian mark (FE FF)
// must all decode to the same line.
TEST(DisplayTexts, LyricsFilesAreReadByTheirEncoding) {
    const QString line = QStringLiteral("[00:01.00]夜曲");
    EXPECT_EQ(decodeLyricsText(QByteArray("\xEF\xBB\xBF") + line.toUtf8()), line);
    EXPECT_EQ(decodeLyricsText(line.toUtf8()), line);
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
    EXPECT_EQ(decodeLyricsText(utf16), line);
    QByteArray utf16be("\xFE\xFF", 2);
    // Builds the big-endian form by hand, high byte first for each UTF-16 code unit.
    for (const QChar c : line)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    EXPECT_EQ(decodeLyricsText(utf16be), line);
    // "夜曲" in GBK is not valid UTF-8.
    EXPECT_EQ(decodeLyricsText(QByteArray("[00:01.00]\xD2\xB9\xC7\xFA")), line);
}

TEST(DisplayTexts, CopiesOfMembersCarryTheRunStamp) {
    // The stamp goes after the whole file name, and the suffix is then repeated, so the copy keeps
    // the member's file type.
    EXPECT_EQ(runCopyName(QStringLiteral("/s/合同.doc"), QStringLiteral("20121030.091502")),
              QStringLiteral("/s/合同.doc20121030.091502.doc"));
    // A dot in a folder name is not taken as a suffix: a file with no suffix gets only the stamp.
    EXPECT_EQ(runCopyName(QStringLiteral("/s.d/README"), QStringLiteral("20121030.091502")),
              QStringLiteral("/s.d/README20121030.091502"));
}

TEST(DisplayTexts, SlideshowTakesTheNextPhotoAndWraps) {
    // Only rows 1 (b.jpg) and 3 (D.BMP) are photos. A suffix in capitals still counts.
    const QStringList rows = {"(音乐)a.mp3", "(10*10)b.jpg", "(文件)c.doc", "(10*10)D.BMP", "(歌词)e.lrc"};
    // The function reads row texts through this callback, so no list widget is needed.
    const auto text = [&rows](int row) { return rows[row]; };
    struct Case {
        int selected;
        int next;
    };
    // The next photo is searched for after the selected row and wraps to the start. From row 3 or
    // 4 that gives row 1, and with no selection (−1) it gives row 1 as well.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 3}, {2, 3}, {3, 1}, {4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        EXPECT_EQ(nextSlideshowRow(static_cast<int>(rows.size()), c.selected, text), c.next);
    }
    // The only photo comes round again; a list without photos has no next photo.
    EXPECT_EQ(nextSlideshowRow(2, 1,
                               [](int row) {
                                   // A single photo that is already selected is its own next
                                   // photo.
                                   return row == 1 ? QStringLiteral("(1*1)x.jpg")
                                                   : QStringLiteral("(音乐)y.mp3");
                               }),
              1);
    // Neither a list without photos nor an empty list has a next row.
    EXPECT_EQ(nextSlideshowRow(3, 0, [](int) { return QStringLiteral("(音乐)y.mp3"); }), std::nullopt);
    EXPECT_EQ(nextSlideshowRow(0, -1, text), std::nullopt);
    EXPECT_TRUE(isPhotoRow(QStringLiteral("(1*1)PIC.JPG")));
    EXPECT_TRUE(isPhotoRow(QStringLiteral("(4*3)pic.jpeg")));
    EXPECT_TRUE(isPhotoRow(QStringLiteral("(4*3)shot.png")));
    EXPECT_FALSE(isPhotoRow(QStringLiteral("(文件)pic.jpegx")));
}

TEST(Tickers, ManualTickerTicksOnlyWhileStarted) {
    tasks::ManualTicker ticker(1000);
    int ticks = 0;
    ticker.onTick = [&ticks] { ++ticks; };
    // Before start, tick() returns false and does not call onTick, so ticks stays at 2 for the two
    // ticks made while started.
    EXPECT_FALSE(ticker.tick());
    ticker.start();
    EXPECT_TRUE(ticker.tick());
    EXPECT_TRUE(ticker.tick());
    ticker.stop();
    EXPECT_FALSE(ticker.tick());
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(ticker.interval(), 1000);
}
