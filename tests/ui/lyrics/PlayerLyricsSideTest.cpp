// The lyrics' side of a playing song, on its own: the events of the player reach it as slots.
#include "LyricsFixture.h"

#include "ui/lyrics/DesktopLyrics.h"
#include "ui/lyrics/PlayerLyrics.h"

#include <QDialog>
#include <QFile>

using namespace lyalbum;
using namespace lyalbum::test;

TEST_F(LyricsTest, TheAppearanceDialogStaysOpenWhenTheSongEnds) {
    makeController(8);
    ui::PlayerLyrics* side = nullptr;
    bool stayedOpen = false;
    // The callback is how the test sees the appearance dialog, and it runs inside
    // floating.openSettings(). It reads side through the reference capture, and side stays null
    // until it is set below, so openSettings() has to be called after that assignment.
    ui::DesktopLyrics floating(context_->settings(), prompts_, tasks::manualTickers(),
                               ui::FrmLrc::Transparency::Translucent, nullptr, [&](QDialog& dialog) {
                                   dialog.show();
                                   // A track ends (or the user stops) while the colours are chosen.
                                   side->songStopped();
                                   // The dialog passes only if, right after songStopped(), it is
                                   // still shown and has no result yet: not hidden, not accepted
                                   // and not yet rejected.
                                   stayedOpen = dialog.isVisible() && dialog.result() == QDialog::Rejected &&
                                                !dialog.isHidden();
                                   // Rejecting the dialog here closes it, so openSettings() can
                                   // return and the expectation below can run.
                                   dialog.reject();
                               });
    ui::PlayerLyrics lyricsSide(ui::PlayerLyricsParts{state_, *controller_, floating},
                                tasks::manualTickers());
    side = &lyricsSide;
    floating.openSettings();
    EXPECT_TRUE(stayedOpen);
}

namespace {

// A song with the lyrics side of the player around it, stepped by hand.
class LyricsTimers : public LyricsTest {
protected:
    void SetUp() override {
        LyricsTest::SetUp();
        makeController(8);
        // The song file holds bytes that are not audio. The path is what matters: writeLyrics()
        // puts 歌.lrc beside it in the same folder, and the lookup finds it there.
        song_ = documents_.filePath(QStringLiteral("歌.mp3"));
        QFile file(song_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not decoded") > 0);
        floating_ = std::make_unique<ui::DesktopLyrics>(
            context_->settings(), prompts_, tasks::manualTickers(), ui::FrmLrc::Transparency::Translucent,
            nullptr, [](QDialog&) {});
        side_ = std::make_unique<ui::PlayerLyrics>(ui::PlayerLyricsParts{state_, *controller_, *floating_},
                                                   tasks::manualTickers());
    }
    void writeLyrics() {
        QFile lrc(documents_.filePath(QStringLiteral("歌.lrc")));
        ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
        // Two timed lines, at 1.00 s and 3.00 s. A clock at 1200 ms lies between them and hears
        // 第一句. A clock at 3500 ms is past the second mark and hears 第二句.
        lrc.write("[00:01.00]第一句\r\n[00:03.00]第二句\r\n");
    }
    // As Playback tells it: the song started, paused, resumed, stopped.
    void start() {
        player::SongSource source;
        source.path = song_;
        state_.setSong(source, player::SongTag{});
        state_.setMusicPlaying(true);
        side_->songStarted();
        state_.setTransport(player::Transport::Playing);
    }
    void pause() {
        state_.setTransport(player::Transport::Paused);
        side_->songPaused();
    }
    void resume() {
        state_.setTransport(player::Transport::Playing);
        side_->songResumed();
    }
    // The ticker behind side_->Timer4(), reached through tasks::manual so its state can be read
    // and it can be stepped by hand. follower() comes from the fixture.
    tasks::ManualTicker& watcher() { return tasks::manual(side_->Timer4()); }

    QString song_;
    std::unique_ptr<ui::DesktopLyrics> floating_;
    std::unique_ptr<ui::PlayerLyrics> side_;
};

} // namespace

TEST_F(LyricsTimers, NoTimerOfTheLyricsRunsWhileTheSongIsPausedOrStopped) {
    writeLyrics();
    // Lyrics exist on disk, but no song has started, so nothing polls yet.
    EXPECT_FALSE(watcher().isActive()) << "nothing plays yet";
    start();
    // Starting the song loads both lines of the .lrc written above, and both tickers start with
    // it.
    ASSERT_EQ(controller_->lyrics().size(), 2);
    EXPECT_TRUE(watcher().isActive());
    EXPECT_TRUE(follower().isActive());

    pause();
    EXPECT_FALSE(watcher().isActive());
    EXPECT_FALSE(follower().isActive());
    // What a watcher's look and the player's ticks do meanwhile wakes neither.
    side_->watch();
    side_->ticked();
    EXPECT_FALSE(follower().isActive());
    EXPECT_FALSE(watcher().isActive());

    // The clock is moved to 3500 ms before resuming, so resuming looks up the line at that moment,
    // which is the second one.
    now_ = 3500;
    resume();
    EXPECT_TRUE(watcher().isActive());
    EXPECT_TRUE(follower().isActive());
    EXPECT_EQ(state_.heardLine(), u"第二句");

    // The state is set to stopped first, as Playback would do, and only then does the side hear
    // songStopped().
    state_.setMusicPlaying(false);
    state_.setTransport(player::Transport::Stopped);
    side_->songStopped();
    EXPECT_FALSE(watcher().isActive());
    EXPECT_FALSE(follower().isActive());
}

TEST_F(LyricsTimers, LyricsSavedWhilePausedWaitForTheSongToGoOn) {
    start();
    // When the song started there was no .lrc yet, so nothing was loaded.
    ASSERT_TRUE(controller_->lyrics().isEmpty());
    pause();
    writeLyrics();
    side_->ticked(); // the player's clock runs on while paused and repeats the lookup
    EXPECT_EQ(controller_->lyrics().size(), 2) << "found at once";
    // The lyrics were loaded, but the follower stays off until the transport plays again.
    EXPECT_FALSE(follower().isActive()) << "but not followed while nothing is heard";
    // 1200 ms is past 00:01.00 and before 00:03.00, so resuming shows 第一句.
    now_ = 1200;
    resume();
    EXPECT_TRUE(follower().isActive());
    EXPECT_EQ(state_.heardLine(), u"第一句");
}
