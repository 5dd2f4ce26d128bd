/*
 * Checks planVideo, which turns a photo count, songs with timed lyric lines and seconds per photo
 * into frame spans, song placements, subtitle cues and fades. One table covers photos sharing the
 * music, lengths that are not a whole frame, songs repeating when photos outlast them, silent
 * songs and no songs. Another table checks how lyric lines become cues at the point where their
 * song falls. The PrintTo overloads let gtest print failing spans, places and cues readably.
 */
#include "core/video/VideoPlan.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace lyalbum::video;

namespace lyalbum::video {
// gtest finds these through argument-dependent lookup, so they must sit in the types' own
// namespace; a span prints as a half-open frame range.
void PrintTo(const PhotoSpan& s, std::ostream* os) {
    *os << "[" << s.firstFrame << "," << s.endFrame << ") fade " << s.fadeInFrames;
}
void PrintTo(const SongPlace& p, std::ostream* os) {
    *os << "song " << p.song << " at " << p.startMs << " for " << p.heardMs;
}
void PrintTo(const Cue& c, std::ostream* os) {
    *os << c.startMs << "-" << c.endMs << " " << c.text.toStdString();
}
} // namespace lyalbum::video

namespace {

// Each song gets a length and no lyric lines, which is enough for the timing cases.
std::vector<PlannedSong> songsOf(std::initializer_list<qint64> lengths) {
    std::vector<PlannedSong> songs;
    for (const qint64 ms : lengths)
        songs.push_back({ms, {}});
    return songs;
}

} // namespace

TEST(VideoPlan, PhotosShareTheMusicOrTakeTheirSecondsWhileItRepeats) {
    const struct {
        const char* why;
        int photos;
        std::vector<PlannedSong> songs;
        int secondsPerPhoto;
        qint64 totalMs;
        qint64 totalFrames;
        std::vector<PhotoSpan> spans;
        // Frames run at 30 per second: 15000 ms is 450 frames, 150 for each of three photos, and
        // every photo after the first fades in over 30 frames. A place is song index, start in the
        // video and heard ms.
        std::vector<SongPlace> places;
    } cases[] = {
        {"spread over two songs",
         3,
         songsOf({10000, 5000}),
         3,
         15000,
         450,
         {{0, 150, 0}, {150, 300, 30}, {300, 450, 30}},
         {{0, 0, 10000}, {1, 10000, 5000}}},
        {"exactly two seconds each",
         3,
         songsOf({6000}),
         5,
         6000,
         180,
         {{0, 60, 0}, {60, 120, 30}, {120, 180, 30}},
         {{0, 0, 6000}}},
        {"a length that is no whole frame ends on the next frame",
         3,
         songsOf({10001}),
         3,
         10001,
         301,
         {{0, 100, 0}, {100, 200, 30}, {200, 301, 30}},
         {{0, 0, 10001}}},
        {"more photos than fit: their seconds, the song again from its start",
         10,
         songsOf({9000}),
         3,
         30000,
         900,
         {{0, 90, 0},
          {90, 180, 30},
          {180, 270, 30},
          {270, 360, 30},
          {360, 450, 30},
          {450, 540, 30},
          {540, 630, 30},
          {630, 720, 30},
          {720, 810, 30},
          {810, 900, 30}},
         {{0, 0, 9000}, {0, 9000, 9000}, {0, 18000, 9000}, {0, 27000, 3000}}},
        {"two songs repeat in their order, a silent one left out",
         3,
         songsOf({2500, 0, 1500}),
         4,
         12000,
         360,
         {{0, 120, 0}, {120, 240, 30}, {240, 360, 30}},
         {{0, 0, 2500},
          {2, 2500, 1500},
          {0, 4000, 2500},
          {2, 6500, 1500},
          {0, 8000, 2500},
          {2, 10500, 1500}}},
        {"no songs: the seconds per photo, no sound",
         2,
         {},
         5,
         10000,
         300,
         {{0, 150, 0}, {150, 300, 30}},
         {}},
        {"a second per photo is still two", 2, {}, 1, 4000, 120, {{0, 60, 0}, {60, 120, 30}}, {}},
        {"one photo has no fade in", 1, songsOf({4000}), 3, 4000, 120, {{0, 120, 0}}, {{0, 0, 4000}}},
    };
    // If the music gives each photo at least two seconds, the music decides the length (6000 ms
    // over three photos). Otherwise each photo takes its seconds, at least two, and the songs
    // repeat to fill: ten photos make 30000 ms, which is three 9000 ms plays plus 3000 ms.
    // Likewise 10001 ms rounds up to 301 frames, with the last photo getting the extra frame.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const VideoPlan plan = planVideo(c.photos, c.songs, c.secondsPerPhoto);
        EXPECT_EQ(plan.totalMs, c.totalMs);
        EXPECT_EQ(plan.totalFrames, c.totalFrames);
        EXPECT_EQ(plan.photos, c.spans);
        EXPECT_EQ(plan.songs, c.places);
        // The sound fade is 2000 ms, or half the video when that is shorter, and zero when no song
        // is placed.
        EXPECT_EQ(plan.soundFadeOutMs, c.places.empty() ? 0 : std::min<qint64>(2000, c.totalMs / 2));
        // The picture fade-out must exist and fit within a quarter of the last photo's span.
        EXPECT_GT(plan.pictureFadeOutFrames, 0);
        EXPECT_LE(plan.pictureFadeOutFrames,
                  (plan.photos.back().endFrame - plan.photos.back().firstFrame) / 4);
    }
}

// With no photos, nothing is planned, not even the songs.
TEST(VideoPlan, NoPhotosNoVideo) {
    const VideoPlan plan = planVideo(0, songsOf({5000}), 3);
    EXPECT_EQ(plan.totalFrames, 0);
    EXPECT_TRUE(plan.photos.empty());
    EXPECT_TRUE(plan.songs.empty());
}

TEST(VideoPlan, CuesRunFromTheirLineToTheNextOrTheSongsEndWhereTheSongFalls) {
    // Of the lines sharing 1500 ms, only the later becomes a cue. The blank line only ends 二, and
    // the line at 5000 falls past the 4000 ms song and is dropped.
    const std::vector<PlannedSong> songs{
        {4000,
         {{500, QStringLiteral("一")},
          {1500, QStringLiteral("doubled, not heard")},
          {1500, QStringLiteral("二")},
          {3000, QStringLiteral("  ")}, // a blank line only ends the one before
          {5000, QStringLiteral("after the song's end")}}},
        {3000, {{0, QStringLiteral("三")}, {2000, QStringLiteral("四")}}},
    };
    const struct {
        const char* why;
        int photos;
        int secondsPerPhoto;
        std::vector<Cue> cues;
    } cases[] = {
        {"each song once",
         2,
         3,
         {{500, 1500, "一"}, {1500, 3000, "二"}, {4000, 6000, "三"}, {6000, 7000, "四"}}},
        {"repeated, the last one cut by the video's end",
         5,
         3,
         {{500, 1500, "一"},
          {1500, 3000, "二"},
          {4000, 6000, "三"},
          {6000, 7000, "四"},
          {7500, 8500, "一"},
          {8500, 10000, "二"},
          {11000, 13000, "三"},
          {13000, 14000, "四"},
          {14500, 15000, "一"}}},
    };
    // Five photos at 3 s make 15000 ms, so the songs start again at 7000 and 14000. The second 一
    // then starts at 14500 and is cut at 15000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(planVideo(c.photos, songs, c.secondsPerPhoto).cues, c.cues);
    }
}
