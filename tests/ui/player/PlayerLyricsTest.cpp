// The lyrics of the song the player plays, in the started main window: the page and the badge
// follow the heard position, the desktop window follows the line, a song without lyrics folds
// the page away, an album song's lyrics come from the album, the watcher's tooltips, stopping.

#include "PlayerFixture.h"

#include "support/SongMaking.h"

#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/LyricsController.h"
#include "ui/lyrics/PlayerLyrics.h"
#include "ui/viewer/PictureArea.h"

#include <QClipboard>
#include <QDirIterator>
#include <QGuiApplication>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

const QByteArray kLrc = "[ti:Song]\r\n[00:01.00]第一句\r\n[00:03.00]第二句\r\n[00:05.00]第三句\r\n"
                        "[00:07.00]第四句\r\n";

class SongLyrics : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The desktop window always shows, so that it can be followed.
        settings().write(u"歌词窗口", u"显示控制", u"2A");
        startPlayer();
    }

    ui::LyricsController& lyrics() { return controller<ui::LyricsController>(*window_); }
    ui::DesktopLyrics& desktop() { return controller<ui::DesktopLyrics>(*window_); }
    tasks::ManualTicker& timer3() { return static_cast<tasks::ManualTicker&>(lyrics().Timer3()); }
    tasks::ManualTicker& timer4() {
        return static_cast<tasks::ManualTicker&>(controller<ui::PlayerLyrics>(*window_).Timer4());
    }
    QWidget* page() { return control<QWidget>(*window_, "PicK_ShowLRC"); }
    QWidget* pictureArea() { return control<QWidget>(*window_, "PicK_ShowMe"); }
    QLabel* badge() { return label("lblLRC"); }
    QLabel* floatingLine() { return desktop().window().findChild<QLabel*>(QStringLiteral("lblLrc")); }

    QStringList shownLines() {
        QStringList texts;
        for (QLabel* line : page()->findChildren<QLabel*>(QStringLiteral("lblShowLrc"))) {
            if (!line->isHidden() && !line->text().isEmpty())
                texts << line->text();
        }
        return texts;
    }
    QString mark() {
        const auto* top = page()->findChild<QLabel*>(QStringLiteral("lblShowLrc_Top"));
        return top->isHidden() ? QString() : top->text();
    }
    // The song is heard up to ms; the follower takes a step.
    void hear(qint64 ms) {
        songPlayer_.advance(ms - songPlayer_.positionMs());
        timer3().tick();
    }
    QStringList documentsFilesNamed(const QString& part) {
        QStringList found;
        QDirIterator files(documents_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (file.contains(part))
                found << file;
        }
        return found;
    }
};

// An mp3 carrying lyrics without times in a USLT frame; empty, or why not.
QString songWithUntimedLyrics(const QString& path) {
    if (QString why = test::makeSong(path); !why.isEmpty())
        return why;
    const QByteArray uslt = QByteArray("\x03"
                                       "chi\0",
                                       5) +
                            QStringLiteral("只有歌词\n没有时间").toUtf8();
    return test::prependToFile(path, test::id3v2Tag(4, test::id3v2Frame(4, "USLT", uslt))) ? QString() : path;
}

} // namespace

TEST_F(SongLyrics, ASongWithLyricsBesideItIsFollowedInThePageTheBadgeAndTheDesktopWindow) {
    writeFile(QStringLiteral("晴天.lrc"), kLrc);
    add({song(QStringLiteral("晴天.mp3"))});
    doubleClick(1);

    ASSERT_EQ(lyrics().lyrics().size(), 4);
    EXPECT_TRUE(timer3().isActive());
    EXPECT_TRUE(page()->isVisible());
    EXPECT_TRUE(shownLines().contains(u"第二句"));
    EXPECT_TRUE(shownLines().contains(u"第四句"));
    // The file beside the song went into the library.
    EXPECT_TRUE(QFileInfo::exists(context_->folders().lyricsLibrary() + u"晴天.lrc"));
    // Before the first line is heard nothing is marked.
    hear(500);
    EXPECT_TRUE(mark().isEmpty()) << mark().toStdString();
    EXPECT_FALSE(badge()->isVisible()) << badge()->text().toStdString();

    struct Step {
        qint64 ms;
        const char16_t* line;
    };
    for (const Step step :
         {Step{1500, u"第一句"}, Step{3200, u"第二句"}, Step{5000, u"第三句"}, Step{7900, u"第四句"}}) {
        SCOPED_TRACE(step.ms);
        hear(step.ms);
        EXPECT_EQ(mark(), u"* " + QString::fromUtf16(step.line) + u" *");
        EXPECT_EQ(badge()->text(), QString::fromUtf16(step.line));
        EXPECT_TRUE(badge()->isVisible());
        // Centred between the player's name and the search label.
        const QRect search = label("lblFindLrc")->geometry();
        EXPECT_LE(std::abs(badge()->geometry().center().x() - (72 + search.left()) / 2), 1);
        EXPECT_TRUE(desktop().window().isVisible());
        EXPECT_EQ(floatingLine()->text(), QString::fromUtf16(step.line));
    }

    if (qEnvironmentVariableIsSet("LYALBUM_GRAB_DIR")) {
        window_->grab().save(qEnvironmentVariable("LYALBUM_GRAB_DIR") + "/playing-lyrics.png");
        desktop().window().grab().save(qEnvironmentVariable("LYALBUM_GRAB_DIR") +
                                       "/playing-lyrics-desktop.png");
    }

    // Pause stops following, resume goes on; a seek back marks the line at once.
    click(command(0));
    EXPECT_FALSE(timer3().isActive());
    click(command(0));
    EXPECT_TRUE(timer3().isActive());
    panel().seekRequested(3500);
    EXPECT_EQ(mark(), u"* 第二句 *");
    EXPECT_EQ(badge()->text(), u"第二句");

    // Stop clears the lyrics, the page and the badge.
    click(command(1));
    EXPECT_TRUE(lyrics().lyrics().isEmpty());
    EXPECT_FALSE(timer3().isActive());
    EXPECT_FALSE(page()->isVisible());
    EXPECT_FALSE(badge()->isVisible());
    EXPECT_TRUE(badge()->text().isEmpty());
    EXPECT_TRUE(label("lblFindLrc")->toolTip().isEmpty());
}

TEST_F(SongLyrics, TheDesktopWindowShowsTheHeardLineAfterAResumeNotTheSongsName) {
    writeFile(QStringLiteral("晴天.lrc"), kLrc);
    add({song(QStringLiteral("晴天.mp3"))});
    doubleClick(1);
    hear(3200);
    ASSERT_EQ(floatingLine()->text(), u"第二句");
    click(command(0));
    click(command(0));
    EXPECT_EQ(floatingLine()->text(), u"第二句");
    // Before the first line the song's name is shown.
    click(command(1));
    doubleClick(1);
    EXPECT_EQ(floatingLine()->text(), u"晴天.mp3");
}

TEST_F(SongLyrics, ThePlayLineSaysWhatPlaysUnderThePointer) {
    add({song(QStringLiteral("夜曲.mp3"))});
    doubleClick(1);
    auto* playLine = control<QLabel>(*window_, "lbl_playMp3");
    ASSERT_TRUE(playLine->isVisible());
    const auto hover = [playLine] {
        const QPointF at = playLine->rect().center();
        QMouseEvent move(QEvent::MouseMove, at, playLine->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(playLine, &move);
    };
    const QString before = playLine->text();
    // Before the watcher has named the song the pointer changes nothing.
    hover();
    EXPECT_EQ(playLine->text(), before);
    timer4().tick();
    hover();
    EXPECT_EQ(playLine->text(), u"正在播放..." + panel().songName());
    EXPECT_EQ(playLine->palette().color(QPalette::WindowText), QColor(250, 50, 72));
    EXPECT_EQ(playLine->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(SongLyrics, ASlideshowPutsThePanelLyricsAsideAndKeepsTheUsersSwitch) {
    writeFile(QStringLiteral("晴天.lrc"), kLrc);
    add({song(QStringLiteral("晴天.mp3")), writePhoto(QStringLiteral("a.jpg"), QSize(40, 30)),
         writePhoto(QStringLiteral("b.jpg"), QSize(40, 30))});
    settings().write(u"歌词窗口", u"Dis", u"-");
    doubleClick(1);
    ASSERT_TRUE(page()->isVisible());
    viewer().toggleSlideshow();
    EXPECT_FALSE(page()->isVisible());
    EXPECT_EQ(command(6)->text(), u"+");
    // The photos turn; the lyrics page does not come back over them.
    for (int i = 0; i < 3; ++i) {
        timer1().tick();
        EXPECT_FALSE(page()->isVisible()) << i;
    }
    EXPECT_TRUE(lyrics().following()); // the lines are still followed, for the badge and the window
    EXPECT_EQ(settings().read(u"歌词窗口", u"Dis"), u"-") << "the slideshow is not the user's choice";

    viewer().toggleSlideshow();
    EXPECT_TRUE(page()->isVisible()) << "the page is back as the switch says";
    EXPECT_EQ(command(6)->text(), u"-");
    EXPECT_EQ(settings().read(u"歌词窗口", u"Dis"), u"-");

    // Switched off by the user, a slideshow leaves it off.
    click(command(6));
    ASSERT_EQ(settings().read(u"歌词窗口", u"Dis"), u"+");
    viewer().toggleSlideshow();
    viewer().toggleSlideshow();
    EXPECT_FALSE(page()->isVisible());
    EXPECT_EQ(settings().read(u"歌词窗口", u"Dis"), u"+");
}

TEST_F(SongLyrics, ASongWithoutLyricsFoldsThePageForItselfOnly) {
    writeFile(QStringLiteral("有词.lrc"), kLrc);
    add({song(QStringLiteral("无词.mp3")), song(QStringLiteral("有词.mp3"))});
    doubleClick(1);
    EXPECT_TRUE(lyrics().lyrics().isEmpty());
    EXPECT_FALSE(timer3().isActive());
    EXPECT_FALSE(page()->isVisible());
    EXPECT_TRUE(pictureArea()->isVisible());
    EXPECT_EQ(command(6)->text(), u"+");
    EXPECT_EQ(command(6)->toolTip(), u"显示歌词");
    // The user's own choice (never set: shown) is not written over.
    EXPECT_NE(settings().read(u"歌词窗口", u"Dis"), u"+");
    EXPECT_FALSE(badge()->isVisible());
    EXPECT_TRUE(desktop().window().helpTextsWanted());

    // The next song with lyrics shows them, as the user's switch says.
    doubleClick(2);
    EXPECT_EQ(lyrics().lyrics().size(), 4);
    EXPECT_TRUE(page()->isVisible());
    EXPECT_EQ(command(6)->text(), u"-");

    // Lyrics saved into the library while a song without them plays are found by the next Timer2
    // tick, and shown.
    doubleClick(1);
    EXPECT_FALSE(page()->isVisible());
    QDir().mkpath(context_->folders().lyricsLibrary());
    writeAll(context_->folders().lyricsLibrary() + u"无词.lrc", kLrc);
    timer2().tick();
    EXPECT_EQ(lyrics().lyrics().size(), 4);
    EXPECT_TRUE(timer3().isActive());
    EXPECT_FALSE(desktop().window().helpTextsWanted());
    EXPECT_TRUE(page()->isVisible());
    EXPECT_EQ(command(6)->text(), u"-");
    // The switch folds and unfolds the page, in the picture's place.
    click(command(6));
    EXPECT_EQ(command(6)->text(), u"+");
    EXPECT_FALSE(page()->isVisible());
    EXPECT_TRUE(pictureArea()->isVisible());
    EXPECT_EQ(settings().read(u"歌词窗口", u"Dis"), u"+");
    click(command(6));
    EXPECT_EQ(command(6)->toolTip(), u"隐藏歌词");
    EXPECT_TRUE(page()->isVisible());
    EXPECT_FALSE(pictureArea()->isVisible());

    // Stop leaves the picture area in view, not a blank grey.
    click(command(1));
    EXPECT_FALSE(page()->isVisible());
    EXPECT_TRUE(pictureArea()->isVisible());
}

TEST_F(SongLyrics, UntimedLyricsShowWithoutAStaleTitleAndLeaveWithTheirSong) {
    writeFile(QStringLiteral("有词.lrc"), kLrc);
    writeFile(QStringLiteral("另一首.lrc"), kLrc);
    const QString untimed = documents_.filePath(QStringLiteral("纯文字.mp3"));
    ASSERT_EQ(songWithUntimedLyrics(untimed), QString());
    add({song(QStringLiteral("有词.mp3")), untimed, song(QStringLiteral("无词.wav")),
         song(QStringLiteral("另一首.mp3"))});
    QLabel* title = page()->findChild<QLabel*>(QStringLiteral("lblShowLrc"));

    for (const int previous : {1, 3}) { // after a song's title, and after "none"
        doubleClick(previous);
        doubleClick(2);
        EXPECT_TRUE(page()->isVisible()) << previous;
        EXPECT_TRUE(title->isHidden() || title->text().isEmpty())
            << previous << ": " << title->text().toStdString() << " over the first line";
        EXPECT_FALSE(desktop().window().helpTextsWanted()) << previous;
        EXPECT_EQ(floatingLine()->text(), ui::untimedLyricsLine()) << previous;
    }

    // A song without lyrics next: its page is folded, and no row clicked brings the old text back.
    doubleClick(3);
    for (const int row : {1, 2, 4, 3}) {
        select(row);
        EXPECT_FALSE(page()->isVisible()) << row;
    }
    EXPECT_TRUE(desktop().window().helpTextsWanted());
    EXPECT_NE(floatingLine()->text(), ui::untimedLyricsLine());

    // Stopping the untimed song leaves nothing of it floating.
    doubleClick(2);
    click(command(1));
    EXPECT_NE(floatingLine()->text(), ui::untimedLyricsLine());
}

TEST_F(SongLyrics, TheWatcherSetsTheSearchTooltipsWhileASongPlays) {
    timer4().tick(); // nothing plays: nothing is set
    EXPECT_EQ(label("lblFindLrc")->toolTip(), u"在网络上寻找歌词");
    add({song(QStringLiteral("夜曲.mp3"))});
    doubleClick(1);
    timer4().tick();
    EXPECT_EQ(label("lblFindLrc")->toolTip(), u"在网上找《夜曲》歌词");
    EXPECT_EQ(label("lblName")->toolTip(), u"单击可快速定位歌曲" + panel().songName());
    EXPECT_EQ(badge()->toolTip(), u"单击可快速复制歌词，CTRL+单击可快速复制带时间的歌词");
    // The watcher finds lyrics saved under the song's name.
    QDir().mkpath(context_->folders().lyricsLibrary());
    writeAll(context_->folders().lyricsLibrary() + u"夜曲.lrc", kLrc);
    timer4().tick();
    EXPECT_EQ(lyrics().lyrics().size(), 4);
    EXPECT_TRUE(timer3().isActive());
}

TEST_F(SongLyrics, TheSwitchesAndTheBadgeWork) {
    writeFile(QStringLiteral("晴天.lrc"), kLrc);
    add({song(QStringLiteral("晴天.mp3"))});
    doubleClick(1);
    hear(3200);
    // lblLRC copies the lyrics, with their times when Ctrl is held.
    QTest::mouseClick(badge(), Qt::LeftButton, Qt::ControlModifier, badge()->rect().center());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"[00:03.00]第二句"));
    QTest::mouseClick(badge(), Qt::LeftButton, {}, badge()->rect().center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"\r\n第一句\r\n第二句\r\n第三句\r\n第四句");

    // Manual mode: lblCmd(5) shows and hides the desktop window, as the tray entry does.
    settings().write(u"歌词窗口", u"显示控制", u"");
    settings().write(u"歌词窗口", u"DisFloat", u"+");
    window_->CSH();
    window_.reset();
    startPlayer();
    EXPECT_EQ(command(5)->text(), u"+");
    click(command(5));
    EXPECT_EQ(command(5)->text(), u"-");
    EXPECT_TRUE(desktop().windowShown());
    EXPECT_FALSE(desktop().window().isVisible()) << "no song, no text: nothing to float yet";
    window_->mainMenu().mDisLrc->trigger();
    EXPECT_EQ(command(5)->text(), u"+");
    EXPECT_FALSE(desktop().windowShown());
    EXPECT_FALSE(desktop().window().isVisible());
}

TEST_F(SongLyrics, AnAlbumSongTakesItsLyricsFromTheAlbumInMemory) {
    for (const QString& password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.toStdString());
        window_->CSH();
        const QString lrc = writeFile(QStringLiteral("专辑歌.lrc"), kLrc);
        const QString mp3 = song(QStringLiteral("专辑歌.mp3"));
        const QString album =
            makeAlbum(password.isEmpty() ? QStringLiteral("plain.alb") : QStringLiteral("locked.alb"),
                      {mp3, lrc}, password);
        QFile::remove(lrc);
        QFile::remove(mp3);
        QFile::remove(context_->folders().lyricsLibrary() + u"专辑歌.lrc");
        controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
        controller<ui::WorksetView>(*window_).settleAlbum();
        ASSERT_EQ(set().count(), 2);
        doubleClick(1);
        ASSERT_EQ(songPlayer_.playedBytes.size(), password.isEmpty() ? 1u : 2u);
        EXPECT_EQ(lyrics().lyrics().size(), 4);
        hear(5100);
        EXPECT_EQ(badge()->text(), u"第三句");
        timer4().tick();
        timer2().tick();
        if (!password.isEmpty()) {
            // A password album's lyrics never leave it.
            EXPECT_EQ(documentsFilesNamed(QStringLiteral("专辑歌")), QStringList());
        }
        click(command(1));
    }
}

TEST_F(SongLyrics, AnAlbumSongWithoutLyricsLooksOnlyInTheLibraryAgain) {
    const QString mp3 = song(QStringLiteral("无词歌.mp3"));
    const QString album = makeAlbum(QStringLiteral("songs.alb"), {mp3});
    QFile::remove(mp3);
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    doubleClick(1);
    ASSERT_TRUE(lyrics().lyrics().isEmpty());
    // The album holds no lyrics for the song: the repeat of each tick needs only the library, not
    // the album (here it has even gone).
    ASSERT_TRUE(QFile::rename(album, album + u".gone"));
    QDir().mkpath(context_->folders().lyricsLibrary());
    writeAll(context_->folders().lyricsLibrary() + u"无词歌.lrc", kLrc);
    timer2().tick();
    EXPECT_EQ(lyrics().lyrics().size(), 4);
}

// The badge keeps off the player's name that the faces print on the panel's foot, and off the
// search label, however long the line.
TEST(LyricsBadge, LeavesThePlayersNameAndTheSearchLabelUncovered) {
    ui::PlayerPanel panel;
    panel.show();
    // The name's letters: the purple ink left of the middle on the foot's rows.
    const QImage face = panel.grab().toImage();
    int nameRight = -1;
    for (int y = 68; y < 80; ++y) {
        for (int x = 0; x < face.width() / 2; ++x) {
            const QColor c = face.pixelColor(x, y);
            if (c.red() < 200 && c.green() < 130 && c.blue() > 140)
                nameRight = std::max(nameRight, x);
        }
    }
    ASSERT_GT(nameRight, 40) << "the faces print the player's name";
    const QRect search = panel.findChild<QWidget*>(QStringLiteral("lblFindLrc"))->geometry();

    panel.setLyricsBadgeShown(true);
    for (const QString& line :
         {QStringLiteral("晴"), QStringLiteral("故事的小黄花"),
          QStringLiteral("故事的小黄花从出生那年就飘着童年的荡秋千随记忆一直晃到现在")}) {
        SCOPED_TRACE(line.toStdString());
        panel.setLyricsLine(line);
        const QRect badge = panel.findChild<QLabel*>(QStringLiteral("lblLRC"))->geometry();
        EXPECT_GT(badge.width(), 0);
        EXPECT_GT(badge.left(), nameRight);
        EXPECT_LT(badge.right(), search.left());
    }
}

TEST_F(SongLyrics, UntimedLyricsOfASongStartedFromTheCommandLineAreDrawn) {
    const QString untimed = documents_.filePath(QStringLiteral("纯文字.mp3"));
    ASSERT_EQ(songWithUntimedLyrics(untimed), QString());
    window_.reset();
    window_ = std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, songPlayer_);
    window_->load({untimed});
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return page()->isVisible(); }, 5000));
    // The lines in their ink, not the page's background drawn over them.
    const QImage drawn = page()->grab().toImage();
    bool inked = false;
    for (int y = 0; y < drawn.height() / 3 && !inked; ++y) {
        for (int x = 0; x < drawn.width() && !inked; ++x) {
            const QColor c = drawn.pixelColor(x, y);
            inked = std::abs(c.red() - 200) + std::abs(c.green() - 90) + std::abs(c.blue() - 210) < 60;
        }
    }
    EXPECT_TRUE(inked);
}
