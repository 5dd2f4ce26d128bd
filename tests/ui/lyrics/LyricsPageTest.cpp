/*
 * Drives a lyrics page and its controller on a fake clock: each test sets now_, ticks the follower
 * by hand and reads back the labels, the "* line *" mark, the heard-line signals and the prompts.
 * The tests cover page turning and marking, the background, cutting of wide lines, the follower's
 * wait, folding the panel, copying, and finding lyrics beside the song, in the library, inside an
 * album or in the song's own ID3v2 tag. They also cover the web search. The helpers below build
 * page-name lists, songs that carry a USLT frame, and the horizontal ink extent of a drawing.
 */
#include "LyricsFixture.h"

#include "support/QtPrinters.h"

#include "core/album/AlbumReader.h"
#include "support/AlbumMaking.h"
#include "support/SongMaking.h"
#include "ui/lyrics/FrmLrc.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

using namespace lyalbum;
using lyalbum::test::LyricsTest;

namespace {

// Gives the names numberedLyrics uses for a run of entries, for example (8, 8) gives line8 through
// line15.
QStringList lineNames(int first, int count) {
    QStringList names;
    for (int i = first; i < first + count; ++i)
        names << QStringLiteral("line%1").arg(i);
    return names;
}

} // namespace

// numberedLyrics puts line i at (i + 1) s, so with 8 lines a page, page one holds line0–7, page
// two line8–15, and page three line16–19.
TEST_F(LyricsTest, PagesTurnWithTheHeardPositionAndTheFirstLineIsMarked) {
    makeController(8);
    // The fixture sizes the page so that exactly eight whole lines fit.
    ASSERT_EQ(page_->linesPerPage(), 8);
    controller_->loadLyrics(numberedLyrics(20), QStringLiteral("song.mp3"));
    EXPECT_TRUE(controller_->following());
    EXPECT_TRUE(page_->isVisible() || !page_->isHidden());
    EXPECT_EQ(shownLines(), lineNames(0, 8));
    EXPECT_EQ(title()->text(), QStringLiteral("song.mp3"));
    // The title stands above y 50, where shownLines starts counting, so it is never in the page
    // list.
    EXPECT_EQ(title()->y(), 15);
    EXPECT_EQ(markText(), QString()) << "before the first tag nothing is marked";

    struct Step {
        qint64 ms;
        QStringList page;
        QString mark;
        int markRow; // the row of the page the mark stands on
    };
    // Traced: 2500 ms falls in line1 (2000–2999 ms), 8999 ms is the last of line7, 9000 ms starts
    // line8 and turns the page, and 17000 ms starts line16 on a last page with four empty rows.
    // The last two steps go backwards, and 500 ms comes before the first tag.
    const Step steps[] = {
        {999, lineNames(0, 8), QString(), 0},
        {1000, lineNames(0, 8), "line0", 0}, // the first timed line, at its time
        {2500, lineNames(0, 8), "line1", 1},
        {8999, lineNames(0, 8), "line7", 7},
        {9000, lineNames(8, 8), "line8", 0}, // the page turns with line 8
        {17000,
         QStringList(lineNames(16, 4)) << ""
                                       << ""
                                       << ""
                                       << "",
         "line16", 0},
        {6000, lineNames(0, 8), "line5", 5}, // seeking back lays out the first page again
        {500, lineNames(0, 8), QString(), 0},
    };
    for (const Step& step : steps) {
        now_ = step.ms;
        follower().tick();
        EXPECT_EQ(shownLines(), step.page) << step.ms;
        // The mark reads "* text *"; it is hidden, and read as empty, while no line is heard yet.
        EXPECT_EQ(markText(), step.mark.isEmpty() ? QString() : "* " + step.mark + " *") << step.ms;
        // This only saves a picture when LYALBUM_GRAB_DIR is set; it checks nothing.
        if (step.ms == 2500 && !qEnvironmentVariableIsEmpty("LYALBUM_GRAB_DIR"))
            page_->grab().save(qEnvironmentVariable("LYALBUM_GRAB_DIR") + "/lyrics-page.png");
        if (!step.mark.isEmpty()) {
            // Index 0 of the labels is the title, so row r is label r + 1; the mark must stand
            // level with the marked line.
            EXPECT_EQ(mark()->y(), page_->findChildren<QLabel*>("lblShowLrc")[step.markRow + 1]->y())
                << step.ms;
        }
    }
}

// The background is stretched over the page once; every page turned shows it the same.
TEST_F(LyricsTest, EveryPageShowsTheBackgroundAsTheFirstDid) {
    // The gradient gives the corner and the centre different colours; 4 × 63 and 5 × 47 stay
    // within 0–255.
    QImage background(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x)
            background.setPixelColor(x, y, QColor(4 * x, 5 * y, 128));
    // The picture is saved before makeController, so the page made there can find it.
    ASSERT_TRUE(
        background.save(context_->folders().settings() + QStringLiteral("LYXC_background.jpg"), "JPEG"));
    makeController(8);
    controller_->loadLyrics(numberedLyrics(20), QStringLiteral("song.mp3"));
    const QImage first = page_->image();
    // A page drawn without the picture would fail here instead of passing by being uniform.
    ASSERT_NE(first.pixelColor(0, 0), first.pixelColor(first.width() / 2, first.height() / 2))
        << "a page with its background picture";
    // Page two, page three, then back to page one: each must draw exactly like the first page.
    for (const qint64 ms : {9000, 17000, 1000}) {
        now_ = ms;
        follower().tick();
        EXPECT_EQ(page_->image(), first) << ms;
    }
}

TEST_F(LyricsTest, ALineWiderThanThePageIsCutToItsWidth) {
    makeController(8);
    // 100000 characters is far wider than the 400-pixel page; the same text also becomes the
    // title.
    const QString longLine = QStringLiteral("长").repeated(100000);
    controller_->loadLyrics(
        lyrics::LrcList::fromText(QString(u"[00:01.00]" + longLine + u"\r\n[00:02.00]短\r\n")),
        longLine + u".mp3");
    now_ = 1000;
    follower().tick();
    const QStringList lines = shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u"长长长"));
    EXPECT_TRUE(lines[0].endsWith(u'…'));
    EXPECT_EQ(lines[1], u"短");
    EXPECT_TRUE(title()->text().startsWith(u"长长长"));
    EXPECT_TRUE(title()->text().endsWith(u'…'));
    EXPECT_TRUE(markText().startsWith(u"* 长长长"));
    EXPECT_TRUE(markText().endsWith(u"… *"));
    // Every visible label, title and mark included, must fit its text into its own width.
    for (const QLabel* label : page_->findChildren<QLabel*>()) {
        if (!label->isHidden()) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->objectName().toStdString();
        }
    }
    now_ = 2000;
    follower().tick();
    EXPECT_EQ(markText(), u"* 短 *");
}

TEST_F(LyricsTest, ALineIsSignalledOnceAndTicksBetweenChangesDoNothing) {
    makeController(8);
    controller_->loadLyrics(numberedLyrics(3), QStringLiteral("song.mp3"));
    lines_->clear();
    // 0 and 500 come before line0, 1000 starts line0, 1010–1990 stay on it, 2000 starts line1 and
    // 2001 stays there: two changes, so two signals.
    for (const qint64 ms : {0, 500, 1000, 1010, 1500, 1990, 2000, 2001}) {
        now_ = ms;
        follower().tick();
    }
    ASSERT_EQ(lines_->count(), 2);
    // Each signal carries (index, text); at(1) is the text.
    EXPECT_EQ(lines_->at(0).at(1).toString(), QStringLiteral("line0"));
    EXPECT_EQ(lines_->at(1).at(1).toString(), QStringLiteral("line1"));
    // The follower wakes just after the next line begins, and rarely when none can begin.
    now_ = 1200;
    follower().tick();
    // At 1200 ms the next line starts at 2000 ms, so the wait is 800 + 1 = 801, waking just after
    // it.
    EXPECT_EQ(follower().interval(), 801);
    now_ = 2999;
    follower().tick();
    // At 2999 ms, the 1 ms left before line2 gives way to kShortestFollowWaitMs.
    EXPECT_EQ(follower().interval(), ui::LyricsController::kShortestFollowWaitMs);
    now_ = 3500;
    follower().tick();
    EXPECT_EQ(follower().interval(), ui::LyricsController::kLongestFollowWaitMs) << "after the last line";
    controller_->seekTo(1500);
    // From 1500 ms the wait is 2000 − 1500 + 1 = 501.
    EXPECT_EQ(follower().interval(), 501) << "a seek sets the wait from the new place";

    controller_->pause();
    EXPECT_FALSE(follower().isActive());
    controller_->resume();
    EXPECT_TRUE(follower().isActive());
    // Stopping ends the follower, drops the lyrics, hides the page and publishes an empty heard
    // line.
    controller_->stop();
    EXPECT_FALSE(follower().isActive());
    EXPECT_TRUE(controller_->lyrics().isEmpty());
    EXPECT_TRUE(page_->isHidden());
    EXPECT_EQ(lines_->last().at(1).toString(), QString());
}

TEST_F(LyricsTest, ANewSongsLinesAreNeverDrawnOverTheOldOnes) {
    // No event loop runs in between, as while a message box is open.
    makeController(8);
    controller_->loadLyrics(numberedLyrics(8), QStringLiteral("old.mp3"));
    // stop and the next load run back to back, so any label left from the eight old lines would
    // still show in shownLines.
    controller_->stop();
    controller_->loadLyrics(lyrics::LrcList::fromText(u"[00:01.00]new0\r\n[00:02.00]new1\r\n"),
                            QStringLiteral("new.mp3"));
    EXPECT_EQ(shownLines(), (QStringList{"new0", "new1"}));
}

TEST_F(LyricsTest, TheDesktopWindowFollowsTheSameLines) {
    makeController(8);
    // The desktop window is linked only through NowPlaying's heardLineChanged, not to the
    // controller.
    ui::FrmLrc desktop(context_->settings(), tasks::manualTickers(), ui::FrmLrc::Transparency::Translucent);
    QObject::connect(&state_, &player::NowPlaying::heardLineChanged, &desktop,
                     [&desktop](int, const QString& line) { desktop.showLine(line); });
    controller_->loadLyrics(numberedLyrics(3), QStringLiteral("song.mp3"));
    for (const auto& [ms, line] :
         {std::pair<qint64, const char*>{1500, "line0"}, {2000, "line1"}, {3100, "line2"}}) {
        now_ = ms;
        follower().tick();
        EXPECT_EQ(desktop.text(), QString::fromUtf8(line)) << ms;
    }
}

TEST_F(LyricsTest, ASingleEntryFileShowsNeitherLinesNorTitle) {
    makeController(8);
    controller_->loadLyrics(lyrics::LrcList::fromText(u"[00:01.00]only"), QStringLiteral("song.mp3"));
    // 5000 ms is well past the only entry at 1 s.
    now_ = 5000;
    follower().tick();
    EXPECT_EQ(shownLines(), QStringList());
    EXPECT_EQ(title()->text(), QString());
    EXPECT_EQ(markText(), QString());
    // The line heard is the controller's to say, not the page's: the badge and the desktop
    // window still show it.
    EXPECT_EQ(state_.heardLineIndex(), 0);
    EXPECT_EQ(state_.heardLine(), QStringLiteral("only"));
}

TEST_F(LyricsTest, SeekingLaysOutTheNewPageAtOnce) {
    makeController(8);
    controller_->loadLyrics(numberedLyrics(20), QStringLiteral("song.mp3"));
    // 12500 ms falls in line11 (12000–12999 ms), on page two (line8–15), and the page is anchored
    // on it without a tick.
    controller_->seekTo(12500);
    EXPECT_EQ(shownLines(), lineNames(8, 8));
    EXPECT_EQ(markText(), QStringLiteral("* line11 *"));
    EXPECT_EQ(page_->pageAnchor(), 11);

    // A taller page after a layout change: laid out again around the same line.
    page_->resize(page_->width(), page_->height() * 2);
    now_ = 12500;
    controller_->redrawPage();
    EXPECT_GT(page_->linesPerPage(), 8);
    EXPECT_EQ(shownLines().mid(0, 12), lineNames(0, 12));
    EXPECT_EQ(markText(), QStringLiteral("* line11 *"));
}

TEST_F(LyricsTest, PanelSwitchFoldsThePageAndIsRemembered) {
    makeController(8);
    // The caption "-" means the lyrics are shown; toggling gives "+", writes "+" under Dis and
    // signals false.
    EXPECT_EQ(controller_->panelLyricsSwitch().caption, QStringLiteral("-"));
    QSignalSpy switched(controller_.get(), &ui::LyricsController::panelLyricsSwitched);
    const ui::SwitchFace folded = controller_->togglePanelLyrics();
    EXPECT_EQ(folded.caption, QStringLiteral("+"));
    EXPECT_EQ(folded.tooltip, QStringLiteral("显示歌词"));
    EXPECT_EQ(context_->settings().read(u"歌词窗口", u"Dis"), QStringLiteral("+"));
    ASSERT_EQ(switched.count(), 1);
    EXPECT_FALSE(switched.at(0).at(0).toBool());

    // Lyrics loaded while folded are followed but not shown.
    controller_->loadLyrics(numberedLyrics(4), QStringLiteral("song.mp3"));
    EXPECT_TRUE(page_->isHidden());
    now_ = 1000;
    follower().tick();
    EXPECT_EQ(lines_->last().at(1).toString(), QStringLiteral("line0"));

    const ui::SwitchFace shown = controller_->togglePanelLyrics();
    EXPECT_EQ(shown.caption, QStringLiteral("-"));
    EXPECT_EQ(shown.tooltip, QStringLiteral("隐藏歌词"));
    EXPECT_FALSE(page_->isHidden());

    // The next start reads it back.
    context_->settings().write(u"歌词窗口", u"Dis", u"+");
    makeController(8);
    EXPECT_TRUE(page_->folded());
}

TEST_F(LyricsTest, CopyingTheLyrics) {
    makeController(8);
    // Copying with no lyrics loaded gives the exclamation prompt, the first expected entry.
    controller_->copyLyrics(false);
    // The entries are given out of order; copying sorts them by time and puts CRLF before each
    // line, with true keeping the time tags.
    controller_->loadLyrics(lyrics::LrcList::fromText(u"[00:02.00]B\n[00:01.00]A\n"),
                            QStringLiteral("s.mp3"));
    controller_->copyLyrics(false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\r\nA\r\nB"));
    controller_->copyLyrics(true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("\r\n[00:01.00]A\r\n[00:02.00]B"));
    using Kind = test::FakePrompts::Kind;
    // The fixture's prompts are strict, so every prompt raised must be in this list, in order.
    const std::vector<test::FakePrompts::Entry> expected{
        {Kind::Exclamation, "暂没有这首歌的歌词！", "提示"},
        {Kind::Information, "歌词已被复制到剪切板，你可以粘贴至你需要的地方了！", "复制成功"},
        {Kind::Information, "歌词已被复制到剪切板，你可以粘贴至你需要的地方了！", "复制成功"},
    };
    EXPECT_EQ(prompts_.entries(), expected);
}

TEST_F(LyricsTest, LookupLoadsFromTheLibraryOrShowsThatThereAreNone) {
    makeController(8);
    QSignalSpy missing(controller_.get(), &ui::LyricsController::lyricsMissing);
    QSignalSpy loaded(controller_.get(), &ui::LyricsController::lyricsLoaded);
    const QString song = documents_.filePath("song.mp3");
    test::writeAll(song, "mp3");
    // false marks the panel timer's repeated lookup, which signals nothing; true signals
    // lyricsMissing once, hides the page and titles it with the no-lyrics text.
    EXPECT_FALSE(controller_->lookUpLyrics(song, "song.mp3", false));
    EXPECT_EQ(missing.count(), 0) << "the repeat of the panel timer shows nothing";
    QSignalSpy switched(controller_.get(), &ui::LyricsController::panelLyricsSwitched);
    EXPECT_FALSE(controller_->lookUpLyrics(song, "song.mp3", true));
    EXPECT_EQ(missing.count(), 1);
    EXPECT_TRUE(page_->isHidden());
    EXPECT_EQ(title()->text(), QStringLiteral("没有歌词文件哦~~"));
    // The switch folds the page away for this song only, the picture area comes back; the user's
    // choice is not written over.
    EXPECT_EQ(controller_->panelLyricsSwitch().caption, QStringLiteral("+"));
    EXPECT_EQ(context_->settings().read(u"歌词窗口", u"Dis"), QString());
    ASSERT_EQ(switched.count(), 1);
    EXPECT_FALSE(switched.at(0).at(0).toBool());

    // An .lrc beside the song is loaded and also copied into the lyrics library.
    test::writeAll(documents_.filePath("song.lrc"), "[00:01.00]a\r\n[00:02.00]b\r\n");
    EXPECT_TRUE(controller_->lookUpLyrics(song, "song.mp3", true));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(controller_->lyrics().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(context_->folders().lyricsLibrary() + "song.lrc"));
}

TEST_F(LyricsTest, TheWatcherPicksUpLyricsThatAppearLater) {
    makeController(8);
    player::SongTag tag;
    tag.title = "Night";
    tag.artist = "Jay";
    const lyrics::WatchedSong song{documents_.filePath("track.mp3"), tag};
    // With no lyrics yet, watch gives a search tooltip built from the tag's title and follows
    // nothing.
    lyrics::WatchResult result = controller_->watch(song, "track.mp3");
    EXPECT_EQ(result.searchTooltip, QStringLiteral("在网上找《Night》歌词"));
    EXPECT_FALSE(controller_->following());

    // A library file named "artist - title.lrc" is found by the next watch call, and the mark is
    // set at 1500 ms without a tick.
    test::writeAll(context_->folders().lyricsLibrary() + "Jay - Night.lrc", "[00:01.00]a\n[00:02.00]b\n");
    now_ = 1500;
    controller_->watch(song, "track.mp3");
    EXPECT_TRUE(controller_->following());
    EXPECT_EQ(markText(), QStringLiteral("* a *")) << "marked at once at the heard position";

    // While lyrics are followed the watcher leaves them alone.
    test::writeAll(context_->folders().lyricsLibrary() + "Jay - Night.lrc", "[00:01.00]changed\n");
    controller_->watch(song, "track.mp3");
    EXPECT_EQ(controller_->lyrics().size(), 2);
}

TEST_F(LyricsTest, AlbumSongLyricsComeFromTheAlbumWithTheKeyFromTheKeyring) {
    makeController(8);
    album::AlbumKey key;
    const QString albumPath = test::makeAlbumOfBytes(
        documents_.path(), "secret.alb",
        {{"夜曲.mp3", {}, "mp3"}, {"夜曲.lrc", {}, "[00:01.00]a\r\n[00:02.00]b\r\n"}}, "pw", &key);
    // Without the album's key in the keyring the lookup fails; remembering the key lets it
    // succeed.
    EXPECT_FALSE(controller_->lookUpAlbumLyrics(albumPath, 1, "夜曲.mp3", true)) << "locked without its key";
    context_->keyring().remember(albumPath, std::move(key), album::SecureBytes::fromText("pw"));
    EXPECT_TRUE(controller_->lookUpAlbumLyrics(albumPath, 1, "夜曲.mp3", true));
    EXPECT_EQ(controller_->lyrics().size(), 2);
    EXPECT_EQ(shownLines(), QStringList({"a", "b"}));
    // Lyrics from a password album are not copied into the library.
    EXPECT_TRUE(QDir(context_->folders().lyricsLibrary()).isEmpty())
        << "a password album's lyrics stay in it";
}

TEST_F(LyricsTest, WebSearchOpensTheSiteOrSaysTheBrowserFailed) {
    makeController(8);
    desktop_.allowOpen = true;
    controller_->searchWeb(QString());
    EXPECT_TRUE(desktop_.openedUrls.isEmpty()) << "no tooltip: nothing to search";

    // The text between 《 and 》 becomes the keyword, percent-encoded as UTF-8; with no site set,
    // lrclib.net is used.
    controller_->searchWeb(QStringLiteral("在网上找《歌》歌词"));
    ASSERT_EQ(desktop_.openedUrls.size(), 1);
    EXPECT_EQ(desktop_.openedUrls[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://lrclib.net/?keyword=%E6%AD%8C&field=lyrics"));

    // The 搜索网址 setting replaces the site; the space is encoded as %20.
    context_->settings().write(u"歌词窗口", u"搜索网址", u"https://lyrics.example");
    controller_->searchWeb(QStringLiteral("在网上找《a b》歌词"));
    ASSERT_EQ(desktop_.openedUrls.size(), 2);
    EXPECT_EQ(desktop_.openedUrls[1].toString(QUrl::FullyEncoded),
              QStringLiteral("https://lyrics.example/?keyword=a%20b&field=lyrics"));

    // The fake desktop now refuses to open, so both calls, even the tooltip without 《》, end in the
    // same critical prompt.
    desktop_.openAnswer = false;
    controller_->searchWeb(QStringLiteral("在网上找《歌》歌词"));
    controller_->searchWeb(QStringLiteral("在网络上寻找歌词"));
    using Kind = test::FakePrompts::Kind;
    const std::vector<test::FakePrompts::Entry> expected{{Kind::Critical, "调用浏览器出错", ""},
                                                         {Kind::Critical, "调用浏览器出错", ""}};
    EXPECT_EQ(prompts_.entries(), expected);
}

namespace {

// A song carrying lyrics in an ID3v2 USLT frame.
QString songWithLyrics(const QString& path, const QString& lyricsText) {
    // makeSong returns an empty string on success, otherwise the reason, which is passed on.
    if (const QString why = test::makeSong(path); !why.isEmpty())
        return why;
    // encodeName gives TagLib the path in the local 8-bit file-name encoding.
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    // The tag owns its frames.
    auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    // toStdString yields UTF-8, matching the frame's declared encoding, so the Chinese text
    // survives.
    frame->setText(TagLib::String(lyricsText.toStdString(), TagLib::String::UTF8));
    // ID3v2Tag(true) creates the tag when the file has none.
    file.ID3v2Tag(true)->addFrame(frame);
    return file.save() ? QString() : QStringLiteral("cannot tag ") + path;
}

} // namespace

TEST_F(LyricsTest, LyricsTheSongCarriesComeAfterTheFileBesideItAndTheLibrary) {
    makeController(8);
    const QString song = documents_.filePath("carried.mp3");
    const QString why = songWithLyrics(song, QStringLiteral("[00:01.00]唱一\n[00:02.00]唱二\n"));
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    // With nothing beside the song or in the library, the tag's lyrics are used and followed: 2100
    // ms marks the second line.
    EXPECT_TRUE(controller_->lookUpLyrics(song, "carried.mp3", true));
    EXPECT_TRUE(controller_->following());
    now_ = 2100;
    follower().tick();
    EXPECT_EQ(markText(), QStringLiteral("* 唱二 *")) << "followed as an .lrc is";
    EXPECT_TRUE(QDir(context_->folders().lyricsLibrary()).isEmpty()) << "nothing is written for them";

    // Once an .lrc appears beside the song it takes priority over the tag's lyrics.
    test::writeAll(documents_.filePath("carried.lrc"), "[00:01.00]beside\n");
    EXPECT_TRUE(controller_->lookUpLyrics(song, "carried.mp3", true));
    ASSERT_EQ(controller_->lyrics().size(), 1) << "the file beside the song comes first";
    EXPECT_EQ(controller_->lyrics().text(0), u"beside");
}

TEST_F(LyricsTest, UntimedLyricsTheSongCarriesAreShownAsAText) {
    makeController(8);
    const QString song = documents_.filePath("words.mp3");
    const QString why = songWithLyrics(song, QStringLiteral("只有歌词\n没有时间"));
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    QSignalSpy untimed(controller_.get(), &ui::LyricsController::lyricsUntimed);

    // Untimed lyrics make the lookup return false and follow nothing, yet the page stays shown
    // with the text, the switch stays "-" and lyricsUntimed fires once.
    EXPECT_FALSE(controller_->lookUpLyrics(song, "words.mp3", true));
    EXPECT_FALSE(controller_->following());
    EXPECT_FALSE(page_->isHidden()) << "the page shows the text";
    EXPECT_NE(title()->text(), QStringLiteral("没有歌词文件哦~~"));
    EXPECT_EQ(controller_->panelLyricsSwitch().caption, QStringLiteral("-"));
    EXPECT_EQ(untimed.count(), 1) << "the desktop window says why it floats no line";
    // The repeated lookup of the panel timer leaves the text as it is.
    EXPECT_FALSE(controller_->lookUpLyrics(song, "words.mp3", false));
    EXPECT_FALSE(page_->isHidden());
}

// The columns where the page's drawing has ink (anything but its white), left and right.
std::pair<int, int> inkColumns(const QImage& drawing) {
    // The extent starts out inverted, so an all-white drawing returns (width, −1), which the
    // caller's ASSERT_LT rejects.
    int left = drawing.width();
    int right = -1;
    for (int y = 0; y < drawing.height(); ++y) {
        for (int x = 0; x < drawing.width(); ++x) {
            if (drawing.pixelColor(x, y) != Qt::white) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST_F(LyricsTest, UntimedLyricsAreDrawnAgainForTheNewSizeAfterALayoutChange) {
    makeController(8);
    const QString song = documents_.filePath("words.mp3");
    const QString why = songWithLyrics(song, QStringLiteral("只有歌词\n没有时间\n第三行"));
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    ASSERT_FALSE(controller_->lookUpLyrics(song, "words.mp3", true));
    const auto [left, right] = inkColumns(page_->grab().toImage());
    ASSERT_LT(left, right);
    // The text must be centred within 3 pixels of the page's middle.
    EXPECT_NEAR((left + right) / 2.0, page_->width() / 2.0, 3);

    // At double width the redrawn text is centred again, with the same ink width, so it is moved
    // but not stretched.
    page_->resize(page_->width() * 2, page_->height());
    controller_->redrawPage();
    const auto [wideLeft, wideRight] = inkColumns(page_->grab().toImage());
    EXPECT_NEAR((wideLeft + wideRight) / 2.0, page_->width() / 2.0, 3) << "centred on the new width";
    EXPECT_EQ(wideRight - wideLeft, right - left);

    // A song with timed lyrics afterwards: its page, not the old text.
    controller_->loadLyrics(numberedLyrics(3), QStringLiteral("song.mp3"));
    page_->resize(page_->width() / 2, page_->height());
    controller_->redrawPage();
    EXPECT_EQ(shownLines(), lineNames(0, 3));
}

TEST_F(LyricsTest, APasswordAlbumSongsCarriedLyricsAreReadInMemory) {
    makeController(8);
    // The song is made in a subfolder, packed into the album and deleted, so only the album holds
    // its bytes.
    const QString song = documents_.filePath("made/夜曲.mp3");
    QDir().mkpath(documents_.filePath("made"));
    const QString why = songWithLyrics(song, QStringLiteral("[00:01.00]a\n[00:02.00]b\n"));
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    album::AlbumKey key;
    const QString albumPath = test::makeAlbumOfBytes(documents_.path(), "secret.alb",
                                                     {{"夜曲.mp3", {}, test::readAll(song)}}, "pw", &key);
    QFile::remove(song);
    context_->keyring().remember(albumPath, std::move(key), album::SecureBytes::fromText("pw"));
    // The listing taken before the lookup shows afterwards that no file was written beside the
    // album.
    const QStringList before = QDir(documents_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);

    EXPECT_TRUE(controller_->lookUpAlbumLyrics(albumPath, 1, "夜曲.mp3", true));
    EXPECT_EQ(shownLines(), QStringList({"a", "b"}));
    EXPECT_TRUE(QDir(context_->folders().lyricsLibrary()).isEmpty());
    EXPECT_TRUE(QDir(context_->folders().settings()).entryList({"*.lrc", "*.mp3"}, QDir::Files).isEmpty());
    EXPECT_EQ(QDir(documents_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), before);

    // The bytes the player read for the sound output serve the lyrics too: the member is not read
    // a second time (here the album cannot even be opened any more).
    const QByteArray played = album::readMember(albumPath, 1, context_->keyring().key(albumPath)).value();
    ASSERT_TRUE(QFile::resize(albumPath, 10));
    controller_->stop();
    EXPECT_TRUE(controller_->lookUpAlbumLyrics(albumPath, 1, "夜曲.mp3", true, played));
    EXPECT_EQ(shownLines(), QStringList({"a", "b"}));
}
