#include "core/player/PlayOrder.h"
#include "core/player/VolumeSetting.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace lyalbum;
using namespace lyalbum::player;

namespace {

// "MPM": a song, a photo, a song. Lower-case m is a song whose name is in capitals.
QStringList rowsOf(const char* pattern) {
    QStringList rows;
    for (const char* p = pattern; *p; ++p) {
        const int n = static_cast<int>(rows.size());
        rows << (*p == 'M'   ? QStringLiteral("(音乐)%1.mp3").arg(n)
                 : *p == 'm' ? QStringLiteral("(音乐)%1.MP3").arg(n)
                 : *p == 'L' ? QStringLiteral("(歌词)%1.lrc").arg(n)
                             : QStringLiteral("(640*480)%1.jpg").arg(n));
    }
    return rows;
}

} // namespace

TEST(PlayOrder, PreviousAndNextInListOrder) {
    const struct {
        const char* rows;
        int current;
        int previous;
        int next;
    } cases[] = {
        {"MMM", 1, 0, 2},   {"MMM", 2, 1, 0}, // next wraps from the last row
        {"MMM", 0, 2, 1},                     // previous wraps from the first row
        {"M", 0, 0, 0},                       // one song replays
        {"PMP", 1, 1, 1},                     // one song among photos replays
        {"PPP", 0, -1, -1}, {"", 0, -1, -1},    {"PMPMP", 1, 3, 3},
        {"PMPMP", 3, 1, 1}, {"MPPmL", 0, 3, 3}, // capitals are songs too; lyrics are not
        {"MPPM", 3, 0, 0},  {"PMM", -1, 2, 1},  // no current song yet
    };
    for (const auto& c : cases) {
        const QStringList rows = rowsOf(c.rows);
        EXPECT_EQ(previousSongRow(rows, c.current), c.previous) << c.rows << " from " << c.current;
        EXPECT_EQ(nextSongRow(rows, c.current), c.next) << c.rows << " from " << c.current;
    }
}

TEST(PlayOrder, RandomPickIsASongOfTheRange) {
    const struct {
        const char* rows;
        int from;
        int to;
        std::set<int> possible;
    } cases[] = {
        {"PPMPmL", 0, 5, {2, 4}}, {"MPPMPM", 2, 4, {3}},
        {"MPPPPM", 1, 4, {}}, // only photos in the range: nothing, and no endless search
        {"PPP", 0, 2, {}},        {"M", 0, 0, {0}}, // one song is always that song
        {"MMP", -3, 99, {0, 1}},                    // a range past the list is cut to it
    };
    QRandomGenerator random(12345);
    for (const auto& c : cases) {
        const QStringList rows = rowsOf(c.rows);
        std::set<int> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(randomSongRow(rows, c.from, c.to, random));
        EXPECT_EQ(seen, c.possible.empty() ? std::set<int>{-1} : c.possible) << c.rows;
    }
}

TEST(PlayOrder, TheRandomNextSongIsAnotherWhileThereIsOne) {
    const struct {
        const char* rows;
        int current;
        std::set<int> possible;
    } cases[] = {
        {"MPMM", 0, {2, 3}}, {"MPMM", 3, {0, 2}}, {"PMP", 1, {1}}, // the only song plays again
        {"MPM", -1, {0, 2}},                                       // none heard yet: any song
        {"PPP", 0, {-1}},
    };
    QRandomGenerator random(2468);
    for (const auto& c : cases) {
        const QStringList rows = rowsOf(c.rows);
        std::set<int> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(randomNextSongRow(rows, c.current, random));
        EXPECT_EQ(seen, c.possible) << c.rows << " from " << c.current;
    }
}

TEST(PlayOrder, RandomModeSetting) {
    QTemporaryDir dir;
    shell::SettingsFile settings(dir.filePath("LYalbum.ini"));
    EXPECT_FALSE(isRandomMode(settings)) << "a missing key means list order";
    ASSERT_TRUE(setRandomMode(settings, true));
    EXPECT_EQ(settings.read(u"音乐播放", u"随机模式"), QStringLiteral("Y"));
    EXPECT_TRUE(isRandomMode(shell::SettingsFile(dir.filePath("LYalbum.ini"))));
    ASSERT_TRUE(setRandomMode(settings, false));
    EXPECT_EQ(settings.read(u"音乐播放", u"随机模式"), QStringLiteral("N"));
    EXPECT_FALSE(isRandomMode(settings));
    ASSERT_TRUE(settings.write(u"音乐播放", u"随机模式", u"y"));
    EXPECT_FALSE(isRandomMode(settings));
}

TEST(PlayOrder, VolumeSurvivesInTheSettingsFile) {
    QTemporaryDir dir;
    shell::SettingsFile settings(dir.filePath("LYalbum.ini"));
    EXPECT_EQ(storedVolume(settings), 100) << "missing: full volume";
    const struct {
        int stored;
        int read;
    } cases[] = {{50, 50}, {0, 0}, {150, 100}, {-5, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(storeVolume(settings, c.stored));
        EXPECT_EQ(storedVolume(shell::SettingsFile(dir.filePath("LYalbum.ini"))), c.read) << c.stored;
    }
    ASSERT_TRUE(settings.write(u"音乐播放", u"音量", u"abc"));
    EXPECT_EQ(storedVolume(settings), 100);
}
