// What only the libpulse output has to do: outlive its sound server.
#ifdef LYALBUM_HAS_PULSE
#include "playback/PulsePlayer.h"

#include "OutputCommands.h"
#include "SoundServer.h"
#include "core/player/Mp3Fixtures.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lyalbum;
using playback::SongMode;

namespace {

// PULSE_SERVER for the test's length: the player connects to the test's own server.
class ServerAddress {
public:
    explicit ServerAddress(const QString& address)
        : had_(qEnvironmentVariableIsSet("PULSE_SERVER")), before_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", address.toUtf8());
    }
    ~ServerAddress() {
        if (had_)
            qputenv("PULSE_SERVER", before_);
        else
            qunsetenv("PULSE_SERVER");
    }
    ServerAddress(const ServerAddress&) = delete;
    ServerAddress& operator=(const ServerAddress&) = delete;

private:
    bool had_;
    QByteArray before_;
};

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QTest::qWait(20);
    return done();
}

// A server of the test's own, the player pointed at it, and a 7 s song; why is empty when all is there.
struct OwnServerAndSong {
    test::OwnSoundServer server;
    ServerAddress address{server.address()};
    QTemporaryDir dir;
    QString song = dir.filePath(QStringLiteral("歌.mp3"));
    QString why = make();

private:
    QString make() {
        if (!server.ready())
            return QString::fromStdString(server.why());
        QString failed;
        return test::makeMp3(song, 7.0, test::Bitrate::Cbr128, &failed) ? QString() : failed;
    }
};

} // namespace

// A sound server restarted under a playing song (a desktop update restarts PipeWire's): the song
// waits where it was heard, in its mode, and goes on from there once the server is back, to its
// end. Paused while the server is gone, it comes back paused until resumed. Each loss, return and
// the end are announced once.
TEST(PulsePlayerTest, ASongWaitsWhileItsSoundServerIsGoneAndGoesOnWhenItIsBack) {
    OwnServerAndSong own;
    ASSERT_TRUE(own.why.isEmpty()) << own.why.toStdString();
    test::OwnSoundServer& server = own.server;
    const QString& song = own.song;

    playback::PulsePlayer player;
    QSignalSpy lost(&player, &playback::SongPlayer::serverLost);
    QSignalSpy back(&player, &playback::SongPlayer::serverBack);
    QSignalSpy ended(&player, &playback::SongPlayer::ended);
    ASSERT_TRUE(test::playAndSettle(player, song));
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > 1500; }, 10000));

    server.stop();
    ASSERT_TRUE(lost.wait(2000));
    QTest::qWait(300);
    const qint64 cut = player.positionMs();
    EXPECT_GE(cut, 1500);
    EXPECT_LT(cut, 3000); // where it was heard, not where the frames handed over end
    QTest::qWait(1300);   // the player looks for the server meanwhile and finds none
    EXPECT_EQ(player.mode(), SongMode::Playing);
    EXPECT_EQ(player.positionMs(), cut);
    EXPECT_EQ(back.count(), 0);

    ASSERT_TRUE(server.start()) << server.why();
    ASSERT_TRUE(back.wait(3000));
    qint64 resumedAt = cut;
    ASSERT_TRUE(waitUntil(
        [&] {
            resumedAt = player.positionMs();
            return resumedAt != cut;
        },
        5000));
    EXPECT_GT(resumedAt, cut);
    EXPECT_LT(resumedAt, cut + 1000); // from where it was cut, not from where the clock is now
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > cut + 800; }, 5000));
    EXPECT_EQ(player.mode(), SongMode::Playing);

    // Paused while the server is gone: it comes back paused, where it was cut.
    server.stop();
    ASSERT_TRUE(lost.wait(2000));
    const qint64 pausedAt = player.positionMs();
    player.pause();
    test::settle(player);
    EXPECT_EQ(player.mode(), SongMode::Paused);
    ASSERT_TRUE(server.start()) << server.why();
    ASSERT_TRUE(back.wait(3000));
    EXPECT_EQ(player.mode(), SongMode::Paused);
    QTest::qWait(300);
    EXPECT_NEAR(double(player.positionMs()), double(pausedAt), 30);
    player.resume();
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > pausedAt + 500; }, 5000));

    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(player.mode(), SongMode::Stopped);
    EXPECT_EQ(lost.count(), 2);
    EXPECT_EQ(back.count(), 2);
    EXPECT_NEAR(double(player.positionMs()), double(player.lengthMs()), 30);
    EXPECT_NEAR(double(player.lengthMs()), 7000, 30);
}

#endif

TEST(PulsePlayerClock, FramesOfLongStreamsDoNotOverflow) {
    constexpr qint64 kHour = 3'600'000'000'000;
    const struct {
        qint64 ns;
        int rate;
        qint64 frames;
    } cases[] = {
        {14 * kHour, 384000, 14LL * 3600 * 384000}, // 6.7 hours overflowed at this rate
        {27 * kHour, 192000, 27LL * 3600 * 192000},
        {1'500'000'000, 44100, 66150},
        {999'999'999, 48000, 47999},
        {0, 44100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playback::framesIn(c.ns, c.rate), c.frames) << c.ns << " ns at " << c.rate;
}

// A sound server that hangs (stopped under a debugger, a frozen session) never holds the window:
// every command returns at once, the window's clock keeps ticking and reading the position, the
// commands are carried out once the server answers, and a player that goes away does not wait.
TEST(PulsePlayerTest, NoCommandWaitsForAServerThatHangs) {
    OwnServerAndSong own;
    ASSERT_TRUE(own.why.isEmpty()) << own.why.toStdString();
    test::OwnSoundServer& server = own.server;
    const QString& song = own.song;

    auto player = std::make_unique<playback::PulsePlayer>();
    QSignalSpy started(player.get(), &playback::SongPlayer::started);
    ASSERT_TRUE(test::playAndSettle(*player, song));
    ASSERT_TRUE(waitUntil([&] { return player->positionMs() > 500; }, 10000));

    int ticks = 0;
    QTimer windowClock;
    windowClock.setInterval(50);
    QObject::connect(&windowClock, &QTimer::timeout, [&] {
        ++ticks;
        player->positionMs();
        player->lengthMs();
    });
    windowClock.start();

    server.freeze(true);
    QElapsedTimer clock;
    clock.start();
    player->pause();
    player->resume();
    player->seek(3000);     // a new stream: waits for the server's answer
    player->playFile(song); // the next song: the same
    const qint64 giving = clock.elapsed();
    QTest::qWait(1500);
    // Before, each of these held the window's thread until libpulse gave up (30 s).
    EXPECT_LT(giving, 500);
    EXPECT_GE(ticks, 12) << "the window's clock stood still";
    EXPECT_EQ(started.count(), 1) << "nothing started without the server";

    server.freeze(false);
    ASSERT_TRUE(started.wait(10000)) << "the song handed over starts once the server answers";
    EXPECT_EQ(player->mode(), SongMode::Playing);

    server.freeze(true);
    player->playFile(song);
    QTest::qWait(200);
    clock.restart();
    player.reset();
    const qint64 leaving = clock.elapsed();
    server.freeze(false);
    EXPECT_LT(leaving, 3000) << "the player waited for the server as it went away";
}
