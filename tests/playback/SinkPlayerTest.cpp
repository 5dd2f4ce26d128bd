/*
 * Runs one set of playback checks against every sound output type through gtest typed tests, so
 * each test body is instantiated once per type in Outputs. The fixture writes generated songs into
 * a temporary directory and polls the player's mode or position with QTest::qWait, so the event
 * loop keeps delivering the output's signals while the test waits. Each test builds its own player
 * and drives it through the OutputCommands helpers, which wait for the output's thread to finish
 * each command and then deliver its posted events before anything is read. All players share one
 * sound server for the process.
 */
#include "playback/SinkPlayer.h"
#ifdef LYALBUM_HAS_PULSE
#include "playback/PulsePlayer.h"
#endif
#include "OutputCommands.h"
#include "SoundServer.h"
#include "core/player/Mp3Decoder.h"
#include "core/player/Mp3Fixtures.h"
#include "core/player/SongFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lyalbum;
using playback::SongMode;

namespace {

// 1152 samples / 44100 Hz ≈ 26.1 ms, rounded up to 27, so a length or position may be off by one
// whole frame and still pass.
constexpr qint64 kFrameMs = 27; // one mp3 frame: 1152 samples at 44.1 kHz

// Every sound output the program has passes the same tests.
template <class Player> class SinkPlayerTest : public ::testing::Test {
protected:
    // One server for the whole run of this process: starting one takes seconds.
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs and reports the server's reason.
        ASSERT_TRUE(test::sharedSoundServer().ready()) << test::sharedSoundServer().why();
    }

    // The path is returned even when generation failed; the EXPECT records the failure, and the
    // later play then fails on that path.
    QString song(const QString& name, double seconds, test::Bitrate bitrate) {
        const QString path = dir.filePath(name);
        QString why;
        EXPECT_TRUE(test::makeMp3(path, seconds, bitrate, &why)) << why.toStdString();
        return path;
    }
    // Lets time pass until the player reports the mode, or the limit runs out.
    static bool waitForMode(const Player& p, SongMode mode, int limitMs) {
        QElapsedTimer timer;
        timer.start();
        // The mode is read again after the loop, so a mode reached just as the limit runs out
        // still counts.
        while (p.mode() != mode && timer.elapsed() < limitMs)
            QTest::qWait(20);
        return p.mode() == mode;
    }

    // Lets time pass until the player has been heard past ms. A server may take a while to start
    // a stream (a null sink asks for a long queue), so this waits rather than sleeping a fixed time.
    static bool waitForPosition(const Player& p, qint64 ms, int limitMs) {
        QElapsedTimer timer;
        timer.start();
        // The position must be strictly greater than ms, so a limit of 0 means anything at all has
        // been heard.
        while (p.positionMs() <= ms && timer.elapsed() < limitMs)
            QTest::qWait(20);
        return p.positionMs() > ms;
    }

    QTemporaryDir dir;
};

#ifdef LYALBUM_HAS_PULSE
using Outputs = ::testing::Types<playback::SinkPlayer, playback::PulsePlayer>;
#else
using Outputs = ::testing::Types<playback::SinkPlayer>;
#endif
// PulsePlayer joins the types only when the build defines LYALBUM_HAS_PULSE; otherwise only
// SinkPlayer is tested.
TYPED_TEST_SUITE(SinkPlayerTest, Outputs);

} // namespace

TYPED_TEST(SinkPlayerTest, PlaysToTheEndAndSaysSo) {
    // The last one is shorter than the sound server's queue.
    for (const auto& [bitrate, seconds] :
         {std::pair{test::Bitrate::Cbr128, 1.5}, std::pair{test::Bitrate::Vbr, 1.5},
          std::pair{test::Bitrate::Cbr128, 0.3}}) {
        SCOPED_TRACE(seconds);
        // For example, 1.5 s gives 1500 ms and 0.3 s gives 300 ms, the values the length and
        // position are compared with.
        const qint64 lengthMs = qRound64(seconds * 1000);
        const QString path =
            this->song(QStringLiteral("歌 %1 %2.mp3").arg(int(bitrate)).arg(seconds), seconds, bitrate);
        TypeParam player;
        QSignalSpy started(&player, &playback::SongPlayer::started);
        QSignalSpy ended(&player, &playback::SongPlayer::ended);
        QElapsedTimer clock;
        // The clock starts before play is asked for, so its elapsed time covers the whole song;
        // the later check allows 100 ms of slack.
        clock.start();
        ASSERT_TRUE(test::playAndSettle(player, path));
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(player.mode(), SongMode::Playing);
        EXPECT_NEAR(player.lengthMs(), lengthMs, kFrameMs);
        EXPECT_TRUE(TestFixture::waitForPosition(player, 0, 5000)) << "something is heard";
        EXPECT_LT(player.positionMs(), lengthMs);
        ASSERT_TRUE(ended.wait(8000)) << "the end of the song is announced";
        EXPECT_EQ(player.mode(), SongMode::Stopped);
        EXPECT_GE(clock.elapsed(), lengthMs - 100) << "the song took its time to play";
        EXPECT_NEAR(player.positionMs(), player.lengthMs(), kFrameMs);
        EXPECT_EQ(playback::songModeText(player.mode()), QStringLiteral("stopped"));
        // Waiting 50 ms and counting again checks that the end is not announced a second time.
        QTest::qWait(50);
        EXPECT_EQ(ended.count(), 1);
    }
}

TYPED_TEST(SinkPlayerTest, PauseHoldsThePositionAndSeekLands) {
    TypeParam player;
    QSignalSpy paused(&player, &playback::SongPlayer::paused);
    QSignalSpy resumed(&player, &playback::SongPlayer::resumed);
    ASSERT_TRUE(test::playAndSettle(player, this->song("long.mp3", 4.0, test::Bitrate::Vbr)));
    ASSERT_TRUE(TestFixture::waitForPosition(player, 100, 5000));
    player.pause();
    // Each command runs on the output's own thread, so settle must come before the mode or signal
    // counts are read.
    test::settle(player);
    EXPECT_EQ(player.mode(), SongMode::Paused);
    EXPECT_EQ(paused.count(), 1);
    player.pause();
    test::settle(player);
    EXPECT_EQ(paused.count(), 1) << "a song paused already is not paused again";
    // The held position must not move at all over 400 ms while paused.
    const qint64 held = player.positionMs();
    QTest::qWait(400);
    EXPECT_EQ(player.positionMs(), held);
    player.resume();
    test::settle(player);
    EXPECT_EQ(player.mode(), SongMode::Playing);
    EXPECT_EQ(resumed.count(), 1);
    EXPECT_TRUE(TestFixture::waitForPosition(player, held, 5000));

    player.seek(2500);
    test::settle(player);
    // The position may land up to one frame before the target, or up to 150 ms after it, because
    // the song keeps playing during settle.
    EXPECT_GE(player.positionMs(), 2500 - kFrameMs);
    EXPECT_LE(player.positionMs(), 2500 + 150);
    EXPECT_TRUE(TestFixture::waitForPosition(player, 2500, 5000));
    EXPECT_EQ(player.mode(), SongMode::Playing);

    player.stop();
    test::settle(player);
    EXPECT_EQ(player.mode(), SongMode::Stopped);
    // stop keeps the song loaded in Stopped mode; close returns the player to NotReady and drops
    // its length to 0.
    player.close();
    test::settle(player);
    EXPECT_EQ(player.mode(), SongMode::NotReady);
    EXPECT_EQ(player.lengthMs(), 0);
}

TYPED_TEST(SinkPlayerTest, BadFilesNeverHangAndMissingOnesChangeNothing) {
    TypeParam player;
    QSignalSpy failed(&player, &playback::SongPlayer::failed);
    ASSERT_TRUE(test::playAndSettle(player, this->song("a.mp3", 2.0, test::Bitrate::Cbr128)));
    // A missing file emits no started signal, so the helper returns false while the earlier song
    // keeps playing.
    EXPECT_FALSE(test::playAndSettle(player, this->dir.filePath("missing.mp3")));
    EXPECT_EQ(player.mode(), SongMode::Playing) << "a missing file leaves the song playing";
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.takeFirst().at(0).value<playback::SongFailure>(), playback::SongFailure::Missing);

    const QString text = this->dir.filePath("text.mp3");
    test::writeAll(text, QByteArray("不是音乐\n").repeated(100));
    // A file that fails to decode, unlike a missing one, leaves no song: the mode is NotReady with
    // zero position and length.
    EXPECT_FALSE(test::playAndSettle(player, text));
    EXPECT_EQ(player.mode(), SongMode::NotReady);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.takeFirst().at(0).value<playback::SongFailure>(), playback::SongFailure::NotPlayable);
    EXPECT_EQ(player.positionMs(), 0);
    EXPECT_EQ(player.lengthMs(), 0);
    EXPECT_EQ(playback::songModeText(player.mode()), QString());
}

TYPED_TEST(SinkPlayerTest, PlaysFromMemory) {
    TypeParam player;
    ASSERT_TRUE(
        test::playBytesAndSettle(player, test::readAll(this->song("member.mp3", 1.0, test::Bitrate::Vbr))));
    EXPECT_EQ(player.mode(), SongMode::Playing);
    EXPECT_NEAR(player.lengthMs(), 1000, kFrameMs);
    EXPECT_TRUE(TestFixture::waitForMode(player, SongMode::Stopped, 8000));
    EXPECT_NEAR(player.positionMs(), player.lengthMs(), kFrameMs);
}

TYPED_TEST(SinkPlayerTest, EveryFormatPlaysSeeksAndEndsFromAFileAndFromMemory) {
    for (const test::SongFormat& format : test::songFormats()) {
        const QString suffix = QString::fromLatin1(format.suffix);
        const QString path = this->dir.filePath(QStringLiteral("歌.") + suffix);
        QString why;
        ASSERT_TRUE(test::makeSong(path, format, 1.5, &why)) << why.toStdString();
        // With 1024-sample frames, a 48000 Hz format gives 1024000 / 48000 = 21 by integer
        // division, plus 1 = 22 ms of tolerance.
        const qint64 frameMs = 1024 * 1000 / format.rate + 1;
        for (const bool fromMemory : {false, true}) {
            // An album of FLAC and Opus songs plays from memory.
            if (fromMemory && suffix != u"flac" && suffix != u"opus")
                continue;
            SCOPED_TRACE(std::string(format.suffix) + (fromMemory ? " from memory" : " from a file"));
            TypeParam player;
            if (fromMemory)
                ASSERT_TRUE(test::playBytesAndSettle(player, test::readAll(path)));
            else
                ASSERT_TRUE(test::playAndSettle(player, path));
            ASSERT_EQ(player.mode(), SongMode::Playing);
            EXPECT_NEAR(player.lengthMs(), 1500, frameMs);
            player.seek(700);
            test::settle(player);
            EXPECT_GE(player.positionMs(), 700 - frameMs);
            EXPECT_LE(player.positionMs(), 700 + 150);
            EXPECT_TRUE(TestFixture::waitForPosition(player, 700, 5000));
            ASSERT_TRUE(TestFixture::waitForMode(player, SongMode::Stopped, 8000))
                << "the end of the song is reported";
            EXPECT_NEAR(player.positionMs(), 1500, frameMs);
        }
    }
}

TYPED_TEST(SinkPlayerTest, TheScanGivesTheExactLengthOfAVbrFileWithoutHeader) {
    const QString path = this->song("noheader.mp3", 3.0, test::Bitrate::VbrNoHeader);
    auto decoder = player::Mp3Decoder::openFile(path);
    ASSERT_TRUE(decoder.ok());
    qint64 frames = 0;
    QByteArray chunk(16384, Qt::Uninitialized);
    // read returns a byte count and 0 at the end, which ends the loop; the bytes divided by
    // kBytesPerFrame give the decoded frames.
    while (const qint64 got = decoder.value()->read(chunk.data(), chunk.size()))
        frames += got / player::Mp3Decoder::kBytesPerFrame;
    const qint64 exact = player::Mp3Decoder::framesToMs(frames, 44100);

    TypeParam player;
    ASSERT_TRUE(test::playAndSettle(player, path));
    QElapsedTimer timer;
    timer.start();
    // The player's length is polled for up to 5 s until it equals the decoded count, since it need
    // not match right after playback starts.
    while (player.lengthMs() != exact && timer.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_EQ(player.lengthMs(), exact);
    // A seek 200 ms before the exact end must land there rather than being limited by a shorter
    // length.
    player.seek(exact - 200);
    test::settle(player);
    EXPECT_GE(player.positionMs(), exact - 200 - kFrameMs) << "a seek near the end is not cut short";
}

TYPED_TEST(SinkPlayerTest, VolumeKeepsTheChannelArithmetic) {
    TypeParam player;
    for (const int percent : {0, 1, 50, 99, 100}) {
        player.setVolume(percent);
        EXPECT_EQ(player.volume(), percent);
    }
    // Values above 100 are clamped: 150 reads back as 100.
    player.setVolume(150);
    EXPECT_EQ(player.volume(), 100);
}

namespace {

// The length scans running in this process, by their threads' name.
int runningScans() {
    int running = 0;
    // Linux lists each thread of the process under /proc/self/task, and each thread's comm file
    // holds its name followed by a newline, which trimmed() removes.
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "length scan")
            ++running;
    }
    return running;
}

} // namespace

TYPED_TEST(SinkPlayerTest, LengthScansDoNotPileUp) {
    // An hour of VBR frames without a header: only a scan of every frame finds its length, and
    // that scan takes a while.
    const QString piece = this->song(QStringLiteral("piece.mp3"), 10, test::Bitrate::VbrNoHeader);
    const QByteArray bytes = test::readAll(piece);
    const QString hour = this->dir.filePath(QStringLiteral("hour.mp3"));
    // A 10 s piece repeated 360 times gives 3600 s of frames with no header.
    test::writeAll(hour, bytes.repeated(360));
    {
        TypeParam p;
        int most = 0;
        // Starting the same hour-long file 12 times in a row and sampling the scan count after
        // each start shows whether earlier scans are left running.
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(test::playAndSettle(p, hour));
            most = std::max(most, runningScans());
        }
        EXPECT_LE(most, 1) << "a song change drops the scan of the song before";
    }
    // The player is destroyed at the end of the block, so any scan thread still counted here
    // belongs to no player.
    EXPECT_EQ(runningScans(), 0) << "no scan outlives the player";
}
