// The window with the program's own sound output: songs of a password album play from memory
// through a real sound server, the end of one is noticed by Timer2 and the next one starts.
#include "PlayerFixture.h"
#include "playback/SoundServer.h"

#include "core/player/Mp3Fixtures.h"
#include "core/player/SongFixtures.h"
#include "playback/ProgramPlayer.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>

using namespace lyalbum;
using namespace lyalbum::test;

namespace {

class RealPlayback : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ASSERT_TRUE(sharedSoundServer().ready()) << sharedSoundServer().why();
        window_ = std::make_unique<ui::FrmMain>(*context_, prompts_, desktop_, sink_, tasks::manualTickers());
        window_->load({});
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // The window goes before the sound output it drives.
    void TearDown() override { window_.reset(); }

    QString mp3(const QString& name, double seconds) {
        const QString path = folder() + name;
        QString why;
        EXPECT_TRUE(makeMp3(path, seconds, Bitrate::Vbr, &why)) << why.toStdString();
        return path;
    }

    playback::ProgramPlayer sink_;
};

} // namespace

TEST_F(RealPlayback, AnAlbumsSongsPlayFromMemoryOneAfterTheOther) {
    const QString album = makeAlbum(QStringLiteral("songs.alb"),
                                    {mp3(QStringLiteral("一.mp3"), 1.0), mp3(QStringLiteral("二.mp3"), 1.0)},
                                    QStringLiteral("secret"));
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 2);
    doubleClick(1);
    // The song is read and opened off the window's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->musicPlaying(); }, 5000));
    EXPECT_EQ(panel().songName(), u"(1/2)一.mp3");
    EXPECT_NEAR(sink_.lengthMs(), 1000, 27);

    // Timer2 every 50 ms until the second song has taken over.
    QElapsedTimer clock;
    clock.start();
    while (set().currentSongRow() != 2 && clock.elapsed() < 10'000) {
        QTest::qWait(50);
        timer2().tick();
    }
    EXPECT_EQ(set().currentSongRow(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->musicPlaying(); }, 5000));
    EXPECT_EQ(panel().songName(), u"(2/2)二.mp3");
    EXPECT_EQ(sink_.mode(), playback::SongMode::Playing);
    EXPECT_GE(clock.elapsed(), 1000 - 200) << "the first song took its time";
}

TEST_F(RealPlayback, AnAlbumsFlacAndOpusSongsPlayFromMemoryLeavingNothingOnDisk) {
    QStringList sources;
    for (const SongFormat& format : songFormats()) {
        if (qstrcmp(format.suffix, "flac") != 0 && qstrcmp(format.suffix, "opus") != 0)
            continue;
        const QString path = folder() + QStringLiteral("歌.") + QString::fromLatin1(format.suffix);
        QString why;
        ASSERT_TRUE(makeSong(path, format, 1.0, &why)) << why.toStdString();
        sources << path;
    }
    const QString album = makeAlbum(QStringLiteral("formats.alb"), sources, QStringLiteral("secret"));
    for (const QString& source : sources)
        QFile::remove(source);
    controller<ui::WorksetView>(*window_).loadAlbum(album, context_->keyring().key(album));
    controller<ui::WorksetView>(*window_).settleAlbum();
    ASSERT_EQ(set().count(), 2);

    doubleClick(1);
    // The song is read and opened off the window's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->musicPlaying(); }, 5000));
    EXPECT_EQ(panel().songName(), u"(1/2)歌.flac");
    EXPECT_NEAR(sink_.lengthMs(), 1000, 30);
    QElapsedTimer clock;
    clock.start();
    while (set().currentSongRow() != 2 && clock.elapsed() < 10'000) {
        QTest::qWait(50);
        timer2().tick();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->musicPlaying(); }, 5000));
    EXPECT_EQ(panel().songName(), u"(2/2)歌.opus");
    EXPECT_EQ(sink_.mode(), playback::SongMode::Playing);
    EXPECT_NEAR(sink_.lengthMs(), 1000, 30);

    // Nothing of either song was written anywhere the program writes.
    for (const QString& root : {context_->folders().data(), folder()}) {
        QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            EXPECT_FALSE(file.endsWith(u".flac") || file.endsWith(u".opus") || file.contains(u"歌."))
                << file.toStdString();
        }
    }
}

// A named pipe that calls itself a song, which nothing ever writes into, is read and opened off the
// window's thread: the window goes on, says the song cannot play, and the next one plays.
TEST_F(RealPlayback, APipeNamedLikeASongNeverHoldsTheWindow) {
    const QString pipe = folder() + QStringLiteral("管道.mp3");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    add({pipe, mp3(QStringLiteral("一.mp3"), 1.0)});
    QSignalSpy couldNotPlay(&playback(), &playback::Playback::songCouldNotPlay);
    int ticks = 0;
    QTimer windowClock;
    windowClock.setInterval(50);
    QObject::connect(&windowClock, &QTimer::timeout, [&] { ++ticks; });
    windowClock.start();

    doubleClick(1);
    ASSERT_TRUE(couldNotPlay.wait(5000));
    EXPECT_TRUE(couldNotPlay.at(0).at(0).toString().contains(u"管道.mp3"));
    QTest::qWait(300);
    EXPECT_GE(ticks, 4) << "the window's clock stood still";
    timer2().tick(); // goes on as at the end of a track
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->musicPlaying(); }, 5000));
    EXPECT_EQ(panel().songName(), u"(2/2)一.mp3");
}
