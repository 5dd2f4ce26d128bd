// NowPlaying signals each change once and only when something changed; clearing leaves nothing.
#include "core/player/NowPlaying.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lyalbum::player;

// Each spy counts one signal, and several calls below repeat a value so that a repeat is seen to
// emit nothing.
TEST(NowPlaying, SignalsOnlyRealChanges) {
    NowPlaying state;
    QSignalSpy transport(&state, &NowPlaying::transportChanged);
    QSignalSpy song(&state, &NowPlaying::songChanged);
    QSignalSpy line(&state, &NowPlaying::heardLineChanged);
    QSignalSpy times(&state, &NowPlaying::timesChanged);

    // A fresh state is already Stopped, so this call emits nothing; of the four calls only Playing
    // and then Paused count, hence 2.
    state.setTransport(Transport::Stopped); // as it starts
    state.setTransport(Transport::Playing);
    state.setTransport(Transport::Playing);
    state.setTransport(Transport::Paused);
    EXPECT_EQ(transport.count(), 2);

    const SongSource disk{QStringLiteral("/music/a.mp3"), {}, 0};
    const SongSource member{QStringLiteral("/cfg/b20121030.mp3"), QStringLiteral("/x.alb"), 3};
    // Three changes count here: the disk song, the member, and the member again with its tag. The
    // second disk call adds none.
    state.setSong(disk, {});
    state.setSong(disk, {});
    state.setSong(member, {});
    SongTag tag;
    tag.title = QStringLiteral("夜曲");
    state.setSong(member, tag); // the same source with a tag read later is a change too
    EXPECT_EQ(song.count(), 3);
    // The member's source names an album file and an index, while the disk song's names none; only
    // the member reports isAlbumMember.
    EXPECT_TRUE(state.song().isAlbumMember());
    EXPECT_FALSE(disk.isAlbumMember());

    state.setHeardLine(0, QStringLiteral("第一句"));
    state.setHeardLine(0, QStringLiteral("第一句"));
    state.setHeardLine(1, QString()); // an empty line heard is still another line
    EXPECT_EQ(line.count(), 2);

    // Times change when either number differs: 1000 of 5000 twice counts once, and 1500 makes the
    // second.
    state.setTimes(1000, 5000);
    state.setTimes(1000, 5000);
    state.setTimes(1500, 5000);
    EXPECT_EQ(times.count(), 2);
}

TEST(NowPlaying, TheTitleIsTheNameAfterItsCountAndClearingLeavesNothing) {
    NowPlaying state;
    // The leading (3/12) count is dropped from the title, while the parenthesised live and the
    // suffix stay.
    state.setSongName(QStringLiteral("(3/12)晴天(live).mp3"));
    EXPECT_EQ(state.title(), QStringLiteral("晴天(live).mp3"));
    state.setSong({QStringLiteral("/m/晴天(live).mp3"), {}, 0}, {});
    state.setRow(3);
    state.setTransport(Transport::Playing);
    state.setMusicPlaying(true);
    state.setLyricsSearch(QStringLiteral("在网上找《晴天》歌词"));
    state.setHeardLine(2, QStringLiteral("刮风这天"));
    state.setRandomMode(true);

    // Spying only from here keeps the setup's signals out of the count, so clearSong must emit
    // musicPlayingChanged exactly once.
    QSignalSpy playing(&state, &NowPlaying::musicPlayingChanged);
    state.clearSong();
    EXPECT_EQ(playing.count(), 1);
    EXPECT_EQ(state.transport(), Transport::Stopped);
    EXPECT_FALSE(state.musicPlaying());
    EXPECT_FALSE(state.hasSong());
    EXPECT_EQ(state.row(), 0);
    EXPECT_TRUE(state.songName().isEmpty());
    EXPECT_TRUE(state.lyricsSearch().isEmpty());
    EXPECT_EQ(state.heardLineIndex(), -1);
    EXPECT_TRUE(state.heardLine().isEmpty());
    EXPECT_TRUE(state.randomMode()); // a mode is no part of the song
}

TEST(NowPlaying, TheTransportNamesTheNextClick) {
    // Each tooltip names what a click would do next: stopped offers play, playing offers pause,
    // and paused offers resume.
    EXPECT_EQ(transportToolTip(Transport::Stopped), QStringLiteral("播放"));
    EXPECT_EQ(transportToolTip(Transport::Playing), QStringLiteral("暂停"));
    EXPECT_EQ(transportToolTip(Transport::Paused), QStringLiteral("继续播放"));
}
