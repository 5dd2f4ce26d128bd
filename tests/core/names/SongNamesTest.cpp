/*
 * Checks song recognition by the last extension, in any case, along with the stem, the lower-cased
 * extension and the filter pattern. It also checks how a played album member's path is stamped
 * with a run's text and how that stamp is taken off again.
 */
#include "core/names/SongNames.h"

#include <gtest/gtest.h>

using namespace lyalbum::names;

TEST(SongNames, EverySongKindByName) {
    for (const char* name : {"a.mp3", "B.FLAC", "c.ogg", "d.oga", "e.Opus", "f.m4a", "g.wav", "七里香.mp3"})
        EXPECT_TRUE(isSongName(QString::fromUtf8(name))) << name;
    // Formats outside the list (mp4, aac, wma), a second extension after a song's, a name that is
    // only "flac", and the empty name are all refused.
    for (const char* name : {"a.mp4", "b.flac.lrc", "c.mp3x", "flac", "d.aac", "e.wma", ""})
        EXPECT_FALSE(isSongName(QString::fromUtf8(name))) << name;
    EXPECT_EQ(songStem(u"夜曲.flac"), u"夜曲");
    EXPECT_EQ(songStem(u"夜曲.lrc"), u"夜曲");
    // The extension comes back with its dot and in lower case.
    EXPECT_EQ(songExtension(u"X.OPUS"), u".opus");
    // A played album member: its own extension after the run stamp, ".mp3" exactly as before.
    EXPECT_EQ(albumSongPath(QStringLiteral("/s/"), QStringLiteral("A.MP3"), u"20121030"),
              u"/s/A.MP320121030.mp3");
    // The whole file name, old extension included, is kept before the stamp, and its own extension
    // is added again in lower case.
    EXPECT_EQ(albumSongPath(QStringLiteral("/s/"), QStringLiteral("b.flac"), u"2012"), u"/s/b.flac2012.flac");
    // This reverses albumSongPath for the same stamp: the stamp and the added extension are
    // stripped.
    EXPECT_EQ(withoutAlbumSongTail(QStringLiteral("/s/b.flac2012.flac"), u"2012"), u"/s/b.flac");
    EXPECT_EQ(songPatterns(), u"*.mp3;*.flac;*.ogg;*.oga;*.opus;*.m4a;*.wav");
}
