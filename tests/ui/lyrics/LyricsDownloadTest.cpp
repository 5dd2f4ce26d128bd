// Downloading lyrics for the song playing, against a service played by a local server: where
// timed lyrics land and that they are followed, lyrics without times, songs that must never be
// sent, files that must never be replaced, and automatic mode asking once per song.
#include "LyricsFixture.h"

#include "support/AlbumMaking.h"
#include "support/LocalHttpServer.h"
#include "support/SongMaking.h"

#include "core/lyrics/LyricsLookup.h"
#include "core/lyrics/LyricsService.h"
#include "core/player/SongTags.h"
#include "ui/common/WindowServices.h"
#include "ui/lyrics/LyricsDownload.h"

#include <QNetworkProxyFactory>
#include <QTest>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

using namespace lyalbum;
using namespace lyalbum::test;
using namespace std::chrono_literals;

namespace {

// As LRCLIB writes them, with a blank after each time tag.
const QByteArray kSynced =
    R"({"syncedLyrics":"[00:01.00] 第一句\n[00:02.00] 第二句","plainLyrics":"第一句\n第二句"})";

// A JSON 404, as the service answers a song it does not know, unlike the HTML 404 of a web page in
// the AnswersWithoutTimedLyrics cases.
HttpAnswer notFound() {
    return {404, R"({"code":404})"};
}

// Stands in for the window's tips: each tip must carry the 下载歌词 title and no switch-off key, and
// its trimmed text is kept in order.
struct RecordedTips : ui::FloatTips {
    void showFloatTip(const QString& title, const QString& text, const QString& key) override {
        EXPECT_EQ(title, "下载歌词");
        EXPECT_TRUE(key.isEmpty()) << "a notice, with nothing to switch off";
        texts.append(text.trimmed());
    }
    bool floatTipShown() const override { return !texts.isEmpty(); }
    void hideFloatTip() override {}
    // QList::value gives an empty string for index -1, so last() is empty before any tip.
    QString last() const { return texts.value(texts.size() - 1); }
    QStringList texts;
};

class LyricsDownloadTest : public LyricsTest {
protected:
    // Turning off the system proxy makes requests to the local server go straight to it.
    void SetUp() override {
        LyricsTest::SetUp();
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        makeController(8);
        page_->show();
    }

    // Each call replaces the previous server and points the 歌词服务 setting at the new address, so
    // the download asks only this one.
    void serve(LocalHttpServer::Handler handler) {
        server_ = std::make_unique<LocalHttpServer>(std::move(handler));
        ASSERT_TRUE(server_->listening());
        context_->settings().write(u"歌词窗口", u"歌词服务", server_->base());
    }
    // Counts every request the current server has received; 0 when no server is running.
    int requests() const { return server_ ? static_cast<int>(server_->requests().size()) : 0; }

    // Each call builds a new download over the fixture's state, controller, context and tips,
    // replacing any earlier one; tests then use download_.
    ui::LyricsDownload& download(std::chrono::milliseconds timeout = 10s) {
        download_ = std::make_unique<ui::LyricsDownload>(
            ui::LyricsDownloadParts{state_, *controller_, *context_, tips_},
            lyrics::LyricsServiceOptions{.timeout = timeout});
        return *download_;
    }

    // A song on disk playing, with its tag.
    QString playDiskSong(const QString& fileName, const player::SongTag& tag, qint64 lengthMs = 200'400) {
        const QString path = documents_.path() + "/音乐/" + fileName;
        play({path, {}, 0}, tag, fileName, lengthMs);
        return path;
    }
    void play(const player::SongSource& source, const player::SongTag& tag, const QString& name,
              qint64 lengthMs) {
        // Song name is prefixed "(1/2)"; the length is sent as whole seconds, so 200400 ms is
        // asked as 200. A length of 0 stands for an unknown length in
        // AutomaticModeAsksOncePerSong.
        state_.setSong(source, tag);
        state_.setSongName("(1/2)" + name);
        state_.setTimes(0, lengthMs);
        state_.setMusicPlaying(true);
    }
    static player::SongTag tag(const QString& artist, const QString& title, const QString& album = {}) {
        player::SongTag tag;
        tag.artist = artist;
        tag.title = title;
        tag.album = album;
        return tag;
    }

    // Runs the download and waits for its answer to be applied.
    void downloadNowAndWait() {
        // The spy exists before downloadNow, so an answer emitted during the call is not missed.
        QSignalSpy answered(download_.get(), &ui::LyricsDownload::answered);
        download_->downloadNow();
        ASSERT_TRUE(answered.wait(8000));
    }

    QString library() const { return context_->folders().lyricsLibrary(); }
    QStringList libraryFiles() const { return QDir(library()).entryList(QDir::Files); }

    RecordedTips tips_;
    std::unique_ptr<LocalHttpServer> server_;
    std::unique_ptr<ui::LyricsDownload> download_;
};

} // namespace

TEST_F(LyricsDownloadTest, TimedLyricsLandWhereTheLookupFindsThemAndAreFollowed) {
    serve([](const HttpRequest& request) {
        // Only /api/get answers with timed lyrics; every other path gets the JSON 404.
        return request.path == u"/api/get" ? HttpAnswer{200, kSynced} : notFound();
    });
    download();
    const QString song = playDiskSong("夜曲.mp3", tag("周杰伦", "夜曲", "十一月的萧邦"));
    ASSERT_TRUE(download_->canDownload());
    downloadNowAndWait();

    ASSERT_EQ(requests(), 1);
    const HttpRequest& asked = server_->requests().front();
    EXPECT_EQ(asked.item("artist_name"), "周杰伦");
    EXPECT_EQ(asked.item("track_name"), "夜曲");
    EXPECT_EQ(asked.item("album_name"), "十一月的萧邦");
    EXPECT_EQ(asked.item("duration"), "200");

    const std::optional<QString> found = lyrics::lookUpLyrics(song, library());
    ASSERT_TRUE(found) << "the next lookup finds the download";
    EXPECT_EQ(*found, library() + "夜曲.lrc");
    // The blank after each time tag in kSynced is removed when the file is written.
    EXPECT_EQ(readAll(*found), QByteArray("[00:01.00]第一句\n[00:02.00]第二句"));
    EXPECT_EQ(libraryFiles(), QStringList{"夜曲.lrc"}) << "no temporary file left behind";

    EXPECT_EQ(controller_->lyrics().size(), 2);
    EXPECT_TRUE(controller_->following());
    // 1500 ms lies between the 1.00 and 2.00 second lines, so the first line is the one heard.
    now_ = 1500;
    controller_->follow();
    EXPECT_EQ(state_.heardLine(), "第一句");
    EXPECT_EQ(tips_.last(), "歌词已下载到岚影歌词库。");
}

TEST_F(LyricsDownloadTest, ASongWithoutTagIsAskedByItsFileName) {
    // "[]" is an empty list of search results, so the song counts as not found.
    serve([](const HttpRequest&) { return HttpAnswer{200, "[]"}; });
    download();
    playDiskSong("Night Song.mp3", player::SongTag{}, 0);
    downloadNowAndWait();
    ASSERT_EQ(server_->paths(), QStringList{"/api/search"}) << "no artist: only the search can match";
    // The track name is the file name without its extension.
    EXPECT_EQ(server_->requests().front().item("track_name"), "Night Song");
    EXPECT_EQ(tips_.last(), "歌词服务中没有找到这首歌的歌词。");
    EXPECT_TRUE(libraryFiles().isEmpty());
}

TEST_F(LyricsDownloadTest, AnExistingLyricsFileIsLeftAlone) {
    // The third value delays the answer by 300 ms, leaving time to write the file while the
    // request is still open.
    serve([](const HttpRequest&) { return HttpAnswer{200, kSynced, 300}; });
    download();
    const QByteArray mine = "[00:05.00]我自己的歌词\n";

    // There before: nothing is asked.
    writeAll(library() + "夜曲.lrc", mine);
    playDiskSong("夜曲.mp3", tag("周杰伦", "夜曲"));
    download_->downloadNow();
    QTest::qWait(100);
    EXPECT_EQ(requests(), 0);
    EXPECT_EQ(tips_.last(), "岚影歌词库中已有这首歌的歌词文件。");
    EXPECT_EQ(readAll(library() + "夜曲.lrc"), mine);

    // Saved while the answer is on its way: kept, and it is what is followed.
    playDiskSong("晴天.mp3", tag("周杰伦", "晴天"));
    QSignalSpy answered(download_.get(), &ui::LyricsDownload::answered);
    download_->downloadNow();
    // Waiting until the request has arrived puts the file on disk after the question and before
    // the answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests() == 1; }, 5000));
    writeAll(library() + "晴天.lrc", mine);
    ASSERT_TRUE(answered.wait(8000));
    EXPECT_EQ(readAll(library() + "晴天.lrc"), mine);
    EXPECT_EQ(libraryFiles(), (QStringList{"夜曲.lrc", "晴天.lrc"}));
    // The single line comes from the file written by hand, not from kSynced's two lines.
    ASSERT_EQ(controller_->lyrics().size(), 1);
    EXPECT_EQ(controller_->lyrics().text(0), u"我自己的歌词");
    EXPECT_EQ(tips_.last(), "岚影歌词库中已有这首歌的歌词文件，没有覆盖。");
}

TEST_F(LyricsDownloadTest, AnswersWithoutTimedLyrics) {
    struct Case {
        const char* name;
        HttpAnswer get;
        const char* tip;
        bool pageShown;
    };
    const Case cases[] = {
        {"instrumental", {200, R"({"instrumental":true})"}, "纯音乐，没有歌词", false},
        {"plain only",
         {200, R"({"plainLyrics":"只有文字\n\n没有时间"})"},
         "只找到不带时间的歌词，本次播放以文本显示。",
         true},
        {"404 everywhere", notFound(), "歌词服务中没有找到这首歌的歌词。", false},
        {"a web page at the address",
         {404, "<html><body><h1>404 Not Found</h1></body></html>"},
         "没能下载歌词：这个地址不是歌词服务（HTTP 404），请检查设置中的歌词服务地址。",
         false},
        {"malformed", {200, "{\"plainLyrics\":"}, "没能下载歌词：歌词服务的回答无法识别。", false},
    };
    for (const Case& c : cases) {
        serve([&c](const HttpRequest& request) { return request.path == u"/api/get" ? c.get : notFound(); });
        download();
        playDiskSong(QString::fromUtf8(c.name) + ".mp3", tag("歌手", c.name));
        // The song starts without lyrics: the page folds away for it.
        controller_->lookUpLyrics(state_.song().path, state_.title(), true);
        ASSERT_TRUE(page_->isHidden()) << c.name;
        QSignalSpy switched(controller_.get(), &ui::LyricsController::panelLyricsSwitched);
        downloadNowAndWait();
        EXPECT_EQ(tips_.last(), QString::fromUtf8(c.tip)) << c.name;
        EXPECT_TRUE(libraryFiles().isEmpty()) << c.name << ": nothing is written";
        EXPECT_TRUE(controller_->lyrics().isEmpty()) << c.name;
        // Only lyrics without times show the page again, by switching the panel to lyrics and not
        // following them.
        EXPECT_EQ(!page_->isHidden(), c.pageShown) << c.name;
        if (c.pageShown) {
            ASSERT_FALSE(switched.isEmpty()) << c.name;
            EXPECT_EQ(switched.last().at(0).toBool(), true) << c.name;
            EXPECT_FALSE(controller_->following()) << c.name;
        }
    }
}

TEST_F(LyricsDownloadTest, ASlowServiceIsToldAndTheSongKeepsPlaying) {
    // The answer is delayed by 5000 ms, far past the 200 ms timeout.
    serve([](const HttpRequest&) { return HttpAnswer{200, kSynced, 5000}; });
    download(200ms);
    playDiskSong("夜曲.mp3", tag("周杰伦", "夜曲"));
    downloadNowAndWait();
    EXPECT_EQ(tips_.last(), "没能下载歌词：歌词服务没有及时回答。");
    EXPECT_TRUE(libraryFiles().isEmpty());
    EXPECT_FALSE(download_->downloading());
}

TEST_F(LyricsDownloadTest, APasswordAlbumSongIsNeverSent) {
    serve([](const HttpRequest&) { return HttpAnswer{200, kSynced}; });
    download();
    album::AlbumKey key;
    const QString secret =
        makeAlbumOfBytes(documents_.path(), "secret.alb", {{"夜曲.mp3", {}, "mp3"}}, "pw", &key);
    const QString plain = makeAlbumOfBytes(documents_.path(), "plain.alb", {{"晴天.mp3", {}, "mp3"}});
    const player::SongSource secretSong{
        context_->folders().settings() + "夜曲.mp3" + context_->runStamp() + ".mp3", secret, 1};
    download_->setAutomatic(true);

    // Locked (its key not in this run's keyring), then unlocked: never asked, in either mode.
    for (const bool unlocked : {false, true}) {
        if (unlocked)
            context_->keyring().remember(secret, key.clone(), album::SecureBytes::fromText("pw"));
        play(secretSong, tag("周杰伦", "夜曲"), "夜曲.mp3", 200'000);
        EXPECT_FALSE(download_->canDownload()) << unlocked;
        download_->downloadNow();
        for (int tick = 0; tick < 5; ++tick)
            download_->ticked();
        QTest::qWait(100);
        EXPECT_EQ(requests(), 0) << unlocked;
        EXPECT_EQ(tips_.last(), "加密相册中的歌曲不会发送到歌词服务。") << unlocked;
    }

    // A plain album's song is asked, and its lyrics are saved under its member name.
    play({context_->folders().settings() + "晴天.mp3" + context_->runStamp() + ".mp3", plain, 1},
         tag("周杰伦", "晴天"), "晴天.mp3", 200'000);
    EXPECT_TRUE(download_->canDownload());
    downloadNowAndWait();
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(libraryFiles(), QStringList{"晴天.lrc"});
}

TEST_F(LyricsDownloadTest, AutomaticModeAsksOncePerSong) {
    // Every answer is a JSON 404 after 100 ms, so each download ends as not found.
    serve([](const HttpRequest&) { return HttpAnswer{404, R"({"code":404})", 100}; });
    download();
    // Six ticks 60 ms apart give an automatic download time to start and finish.
    const auto tickAWhile = [this] {
        for (int tick = 0; tick < 6; ++tick) {
            download_->ticked();
            QTest::qWait(60);
        }
    };

    // Off (the default): nothing leaves the computer.
    EXPECT_FALSE(download_->automatic());
    playDiskSong("a.mp3", tag("歌手", "甲"));
    tickAWhile();
    EXPECT_EQ(requests(), 0);

    download_->setAutomatic(true);
    EXPECT_EQ(context_->settings().read(u"歌词窗口", u"自动下载"), "Y");
    // The length is part of the question: none is asked before it is known.
    playDiskSong("a.mp3", tag("歌手", "甲"), 0);
    tickAWhile();
    EXPECT_EQ(requests(), 0);
    state_.setTimes(0, 200'000);
    tickAWhile();
    // One download of a tagged song is a get followed by a search: two requests.
    EXPECT_EQ(server_->paths(), (QStringList{"/api/get", "/api/search"})) << "one download for the song";

    playDiskSong("b.mp3", tag("歌手", "乙"));
    tickAWhile();
    EXPECT_EQ(requests(), 4);
    playDiskSong("a.mp3", tag("歌手", "甲"));
    tickAWhile();
    // a.mp3 was asked in this run already, so replaying it sends nothing.
    EXPECT_EQ(requests(), 4) << "a song already asked in this run is not asked again";

    // A song with lyrics is not asked for.
    playDiskSong("c.mp3", tag("歌手", "丙"));
    // Loaded lyrics count as having lyrics, so nothing is asked for this song.
    controller_->loadLyrics(numberedLyrics(2), "c.mp3");
    tickAWhile();
    EXPECT_EQ(requests(), 4);

    download_->setAutomatic(false);
    EXPECT_EQ(context_->settings().read(u"歌词窗口", u"自动下载"), "N");
}

namespace {

// A song carrying lyrics without times in an ID3v2 USLT frame.
QString songWithPlainLyrics(const QString& path) {
    // makeSong returns an empty string on success and a reason otherwise; the same convention is
    // returned here.
    if (const QString why = makeSong(path); !why.isEmpty())
        return why;
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    // The tag owns its frames.
    auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    frame->setText(TagLib::String("只有歌词\n没有时间", TagLib::String::UTF8));
    // ID3v2Tag(true) creates the tag when the file has none.
    file.ID3v2Tag(true)->addFrame(frame);
    return file.save() ? QString() : QStringLiteral("cannot tag ") + path;
}

} // namespace

TEST_F(LyricsDownloadTest, AutomaticModeLeavesASongCarryingPlainLyricsAlone) {
    serve([](const HttpRequest&) { return notFound(); });
    download();
    download_->setAutomatic(true);
    const auto startAndTick = [this](const QString& fileName) {
        const QString path = playDiskSong(fileName, tag("歌手", fileName));
        // As the player does when a song starts.
        controller_->lookUpLyrics(path, state_.title(), true);
        for (int tick = 0; tick < 6; ++tick) {
            download_->ticked();
            QTest::qWait(50);
        }
    };
    const QString words = documents_.path() + "/音乐/words.mp3";
    QDir().mkpath(documents_.path() + "/音乐");
    const QString why = songWithPlainLyrics(words);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();

    startAndTick("words.mp3");
    // The song's own plain lyrics are shown, so automatic mode asks nothing for it.
    EXPECT_EQ(requests(), 0) << "its own lyrics are shown: nothing is asked";
    // A song without any lyrics is asked for, also right after it.
    startAndTick("none.mp3");
    // A song with no lyrics is asked for with a get and a search, two requests in all.
    EXPECT_TRUE(QTest::qWaitFor([this] { return requests() == 2 && !download_->downloading(); }, 5000));
    // By hand the song with plain lyrics is still asked for.
    startAndTick("words.mp3");
    // By hand the same song is asked anyway, two requests more.
    downloadNowAndWait();
    EXPECT_EQ(requests(), 4);
    EXPECT_EQ(tips_.last(), "歌词服务中没有找到这首歌的歌词。");
}

TEST_F(LyricsDownloadTest, OfflineAutomaticDownloadsTellOnceUntilOneGetsThrough) {
    download();
    download_->setAutomatic(true);
    // Port 1 on this computer: nothing listens, every download fails at once.
    const auto offline = [this] {
        // Points the service at port 1, where nothing listens, so every download fails at once.
        context_->settings().write(u"歌词窗口", u"歌词服务", u"http://127.0.0.1:1");
    };
    const auto playAndAnswer = [this](const QString& fileName) {
        QSignalSpy answered(download_.get(), &ui::LyricsDownload::answered);
        playDiskSong(fileName, tag("歌手", fileName));
        download_->ticked();
        EXPECT_TRUE(answered.wait(8000)) << fileName.toStdString();
    };
    const auto failures = [this] {
        return static_cast<int>(tips_.texts.count("没能下载歌词：无法连接歌词服务，请检查网络。"));
    };

    offline();
    for (const char* song : {"a.mp3", "b.mp3", "c.mp3"})
        playAndAnswer(song);
    // Three failed automatic downloads in a row show the connection tip only once.
    EXPECT_EQ(failures(), 1) << tips_.texts.join(u'|').toStdString();

    // A download that gets through: the next failure is told again, once.
    serve([](const HttpRequest&) { return notFound(); });
    // A 404 still means the service was reached, so the next failure is told again.
    playAndAnswer("d.mp3");
    EXPECT_EQ(tips_.last(), "歌词服务中没有找到这首歌的歌词。");
    offline();
    for (const char* song : {"e.mp3", "f.mp3"})
        playAndAnswer(song);
    EXPECT_EQ(failures(), 2);

    // Asked by hand: always told, and the automatic ones after it are told once more.
    downloadNowAndWait();
    // A download asked by hand always tells its failure, and after it the automatic failures are
    // told once more.
    EXPECT_EQ(failures(), 3);
    for (const char* song : {"g.mp3", "h.mp3"})
        playAndAnswer(song);
    EXPECT_EQ(failures(), 4);
}
