// The player's rules without a window: Playback drives the hand-stepped FakeSongPlayer on a manual
// Timer2, and everything is read back from NowPlaying, the output and Playback's own signals.

#include "playback/Playback.h"

#include "FakeSongPlayer.h"
#include "ManualTicker.h"
#include "support/TestSupport.h"

#include "core/player/NowPlaying.h"
#include "core/shell/AppContext.h"
#include "core/workset/ItemText.h"
#include "core/workset/WorkingSet.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using player::Transport;

namespace {

class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(context_.prepareDisk().ok());
        connect(&playback::Playback::songCouldNotPlay, [this](const QString& notice) { notices_ << notice; });
        connect(&playback::Playback::openItemRequested, [this](int row) { opened_ << row; });
        connect(&playback::Playback::noSoundOutput, [this] { ++noSoundOutput_; });
    }

    template <typename Signal, typename Slot> void connect(Signal signal, Slot slot) {
        QObject::connect(&playback_, signal, &playback_, slot);
    }

    // The rows of the working set by pattern: M a song, U a song that does not decode, X a song
    // whose file is gone, P a photo. The songs are named by their row: "0.mp3", "1.mp3" …
    void rows(const char* pattern) {
        for (const char* p = pattern; *p; ++p) {
            const int row = set_.count();
            const QString name =
                *p == 'P' ? QStringLiteral("%1.jpg").arg(row) : QStringLiteral("%1.mp3").arg(row);
            const QString path = dir_.filePath(name);
            if (*p != 'X')
                test::writeAll(path, "not decoded");
            if (*p == 'U')
                output_.undecodable << path;
            set_.append(workset::Item{workset::rowTextFor(name), true, dir_.path() + u'/', row});
        }
    }
    // The row of the song handed to the output last; -1 when none was.
    int lastPlayedRow() const {
        return output_.playedFiles.isEmpty() ? -1
                                             : QFileInfo(output_.playedFiles.constLast()).baseName().toInt();
    }
    tasks::ManualTicker& timer2() { return tasks::manual(playback_.Timer2()); }

    QTemporaryDir dir_;
    shell::AppContext context_{shell::Folders::forDocuments(dir_.path()),
                               QDateTime(QDate(2012, 10, 30), QTime(9, 15, 2))};
    workset::WorkingSet set_{context_.settings(), context_.runSection()};
    player::NowPlaying state_;
    test::FakeSongPlayer output_;
    bool soundOutput_ = true;
    playback::Playback playback_{
        playback::PlaybackParts{set_, context_, output_, state_, [this] { return soundOutput_; }},
        tasks::manualTickers()};
    QStringList notices_;
    QList<int> opened_;
    int noSoundOutput_ = 0;
};

TEST_F(PlaybackTest, TheEndOfATrackGoesOnInEachMode) {
    const struct {
        const char* rows;
        int first;
        bool random;
        bool loop;
        std::vector<int> then; // the rows played at each end, in order
    } cases[] = {
        {"MPMM", 0, false, false, {2, 3, 0, 2}}, // list order, past photos, round the list
        {"MPMM", 2, false, true, {2, 2, 2}},     // single loop: the same song, whatever is selected
        {"MPM", 2, true, true, {2, 2}},          // the loop wins over random
        {"PMP", 1, false, false, {1, 1}},        // one song plays again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows + std::string(" from ") + std::to_string(c.first));
        playback_.clear();
        set_.clear();
        output_.playedFiles.clear();
        rows(c.rows);
        if (c.random != state_.randomMode())
            playback_.toggleRandom();
        if (c.loop != state_.singleLoop())
            playback_.toggleLoop();
        playback_.playRow(c.first);
        for (const int expected : c.then) {
            output_.finish();
            EXPECT_EQ(lastPlayedRow(), expected);
            EXPECT_EQ(state_.row(), expected + 1);
            EXPECT_EQ(state_.transport(), Transport::Playing);
            EXPECT_TRUE(timer2().isActive());
        }
        EXPECT_FALSE(playback_.autoAdvancing());
    }
}

TEST_F(PlaybackTest, RandomNeverRepeatsTheSongJustHeard) {
    rows("MMPM");
    playback_.toggleRandom();
    playback_.playRow(0);
    QSet<int> heard{0};
    for (int i = 0; i < 40; ++i) {
        const int before = lastPlayedRow();
        i % 2 ? playback_.next() : output_.finish();
        EXPECT_NE(lastPlayedRow(), before);
        EXPECT_NE(lastPlayedRow(), 2) << "a photo is never played";
        heard << lastPlayedRow();
    }
    EXPECT_EQ(heard, (QSet<int>{0, 1, 3}));
}

TEST_F(PlaybackTest, PreviousAndNextWrapRoundTheList) {
    rows("PMMP");
    playback_.playRow(1);
    playback_.previous();
    EXPECT_EQ(lastPlayedRow(), 2) << "previous at the first song: the last";
    playback_.next();
    EXPECT_EQ(lastPlayedRow(), 1) << "next at the last song: the first";
    EXPECT_EQ(state_.songName(), QStringLiteral("(2/4)1.mp3"));
}

TEST_F(PlaybackTest, UnplayableSongsAreSkippedOnceRoundTheListThenItStops) {
    rows("XUMP");
    playback_.playRow(0);
    EXPECT_EQ(state_.transport(), Transport::Stopped);
    EXPECT_FALSE(state_.musicPlaying());
    ASSERT_EQ(notices_.size(), 1) << "told at once: the user asked for it";
    EXPECT_EQ(notices_[0], QStringLiteral("  0.mp3：找不到这个文件"));
    timer2().tick();
    EXPECT_EQ(notices_.last(), QStringLiteral("  1.mp3：不是能播放的歌曲文件，或文件已损坏"));
    timer2().tick();
    EXPECT_EQ(lastPlayedRow(), 2);
    EXPECT_EQ(state_.transport(), Transport::Playing);

    // Every song fails: each is tried once, then the player rests.
    playback_.clear();
    set_.clear();
    notices_.clear();
    rows("XUU");
    const int handedBefore = output_.playCount();
    playback_.playRow(0);
    while (timer2().tick()) {
    }
    EXPECT_EQ(output_.playCount() - handedBefore, 2) << "each existing file is handed over once";
    EXPECT_EQ(notices_.size(), 3);
    EXPECT_EQ(state_.transport(), Transport::Stopped);
    EXPECT_FALSE(timer2().isActive());
}

TEST_F(PlaybackTest, ASongThatCannotPlayKeepsNothingOfTheOneBefore) {
    rows("MU");
    output_.songLengthMs = 90'000;
    playback_.playRow(0);
    output_.advance(30'000);
    timer2().tick();
    ASSERT_EQ(state_.lengthMs(), 90'000);
    playback_.next();
    EXPECT_EQ(state_.transport(), Transport::Stopped);
    EXPECT_EQ(state_.row(), 2);
    EXPECT_EQ(state_.songName(), QStringLiteral("(2/2)1.mp3"));
    EXPECT_EQ(state_.positionMs(), 0);
    EXPECT_EQ(state_.lengthMs(), 0);
}

TEST_F(PlaybackTest, ASongRemovedWhileItPlaysStopsAndTheNextStartsFromTheTop) {
    rows("MMM");
    playback_.playRow(1);
    QSignalSpy stopped(&playback_, &playback::Playback::songStopped);
    set_.remove(2);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(state_.transport(), Transport::Stopped);
    EXPECT_EQ(output_.mode(), playback::SongMode::Stopped);
    EXPECT_EQ(state_.row(), 0);
    set_.remove(1); // another row: nothing to stop
    EXPECT_EQ(stopped.count(), 1);
    playback_.next();
    EXPECT_EQ(state_.row(), 1);
    EXPECT_EQ(state_.songName(), QStringLiteral("(1/1)2.mp3"));
}

TEST_F(PlaybackTest, AFailureWhilePausedStopsTellsAndGoesOn) {
    rows("MMM");
    playback_.playRow(0);
    playback_.pause();
    EXPECT_EQ(state_.transport(), Transport::Paused);
    Q_EMIT output_.failed(playback::SongFailure::NotPlayable);
    EXPECT_EQ(state_.transport(), Transport::Stopped);
    EXPECT_FALSE(state_.musicPlaying());
    ASSERT_EQ(notices_.size(), 1);
    EXPECT_TRUE(notices_[0].startsWith(QStringLiteral("  0.mp3："))) << notices_[0].toStdString();
    timer2().tick();
    EXPECT_EQ(lastPlayedRow(), 1);
    EXPECT_EQ(state_.transport(), Transport::Playing);
}

TEST_F(PlaybackTest, TheClockRestsWhileTheServerIsGone) {
    rows("MM");
    playback_.playRow(0);
    output_.advance(30'000);
    timer2().tick();
    EXPECT_EQ(state_.positionMs(), 30'000);
    output_.loseServer();
    EXPECT_TRUE(playback_.serverLost());
    EXPECT_FALSE(timer2().isActive());
    EXPECT_EQ(state_.transport(), Transport::Playing) << "the song waits, it is not stopped";
    output_.advance(10'000); // nothing is heard meanwhile
    playback_.pause();
    playback_.playPause(0);
    EXPECT_FALSE(timer2().isActive()) << "a resume does not wake the clock while the server is gone";
    output_.bringServerBack();
    EXPECT_TRUE(timer2().isActive());
    output_.finish();
    EXPECT_EQ(lastPlayedRow(), 1);
    EXPECT_FALSE(playback_.serverLost());
}

TEST_F(PlaybackTest, PlayOnAStoppedPlayerFollowsTheSelectedRow) {
    rows("MPM");
    playback_.playPause(1);
    EXPECT_EQ(opened_, QList<int>{}) << "nothing plays yet: no song to resume or open";
    playback_.playRow(0);
    playback_.stop();
    playback_.playPause(0);
    EXPECT_EQ(lastPlayedRow(), 0) << "the current song again";
    playback_.stop();
    playback_.playPause(1);
    EXPECT_EQ(opened_, QList<int>{1}) << "a photo row opens as itself";
    playback_.playPause(2);
    EXPECT_EQ(lastPlayedRow(), 2);

    soundOutput_ = false;
    playback_.stop();
    playback_.playRow(0);
    EXPECT_EQ(noSoundOutput_, 1);
    EXPECT_EQ(lastPlayedRow(), 2);
}

// The media keys and the desktop open no photo: a stopped player plays a song whatever is selected.
TEST_F(PlaybackTest, TheDesktopsPlayOnAStoppedPlayerPlaysASong) {
    const struct {
        const char* rows;
        int played;   // the song that played last
        int removed;  // a row taken out after it stopped, or -1
        int selected; // -1: no row
        int expected; // the row that plays, by its song's name
    } cases[] = {
        {"PMPM", 3, -1, 0, 3},  // a photo selected: the song played last
        {"PMPM", 3, -1, 2, 3},  //
        {"PMPM", 3, -1, -1, 3}, // nothing selected
        {"PMPM", 3, -1, 1, 1},  // a song selected: that one
        {"PMPM", 3, 3, 0, 1},   // the song played last left the list: the first song
        {"MPMP", 2, 2, 1, 0},   //
    };
    for (const bool toggle : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.rows + std::string(" played ") + std::to_string(c.played) + " selected " +
                         std::to_string(c.selected) + (toggle ? " play/pause" : " play"));
            playback_.clear();
            set_.clear();
            opened_.clear();
            rows(c.rows);
            playback_.playRow(c.played);
            playback_.stop();
            if (c.removed >= 0)
                set_.remove(c.removed + 1);
            output_.playedFiles.clear();
            toggle ? playback_.togglePlaying(c.selected) : playback_.play(c.selected);
            EXPECT_EQ(lastPlayedRow(), c.expected);
            EXPECT_EQ(state_.transport(), Transport::Playing);
            EXPECT_TRUE(opened_.isEmpty()) << "no row is opened as itself";
        }
    }

    // Playing, the one play key pauses and resumes; play alone only resumes.
    playback_.togglePlaying(0);
    EXPECT_EQ(state_.transport(), Transport::Paused);
    playback_.togglePlaying(0);
    EXPECT_EQ(state_.transport(), Transport::Playing);
    playback_.play(0);
    EXPECT_EQ(state_.transport(), Transport::Playing);
    EXPECT_EQ(output_.pauses, 1);
    EXPECT_EQ(output_.resumes, 1);

    // No song in the list: nothing plays and nothing opens.
    playback_.stop();
    while (set_.count() > 0)
        set_.remove(1);
    rows("P");
    const int handed = output_.playCount();
    playback_.togglePlaying(0);
    EXPECT_EQ(output_.playCount(), handed);
    EXPECT_TRUE(opened_.isEmpty());
}

} // namespace
