/*
 * Checks the plain arithmetic behind the player panel, each case going through a free function. It
 * covers clock and seconds texts, volume percentages packed into a two-channel word, and the pixel
 * positions of the progress and volume thumbs and of clicks on them. It also covers the scrolling
 * caption and song names stripped of a stamp. Most tests walk a table of inputs and expected
 * outputs, so a new case is one more row. The pixel numbers in the expectations fix the panel's
 * geometry.
 */
#include "core/player/PanelMath.h"

#include <gtest/gtest.h>

using namespace lyalbum::player;

TEST(PanelMath, SecondsToClock) {
    const struct {
        qint64 seconds;
        const char* clock;
    } cases[] = {
        {0, "00:00"},        {59, "00:59"},
        {60, "01:00"},       {83, "01:23"},
        {3599, "59:59"},     {3600, "1:00:00"},
        {3725, "1:02:05"},   {7200, "2:00:00"},
        {36000, "10:00:00"}, {216000 + 61, "60:01:01"}, // an hour or more: h:mm:ss, the hours whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(secondsToClock(c.seconds), QString::fromLatin1(c.clock)) << c.seconds;
}

// Texts show milliseconds as seconds with at most three decimals and no trailing zeros. Whole
// seconds round half to even, so 83.5 gives 84 but 82.5 gives 82, 0.5 gives 0 and -2.5 gives -2.
TEST(PanelMath, SecondsTexts) {
    const struct {
        qint64 ms;
        const char* text;
        qint64 whole;
    } cases[] = {
        {83500, "83.5", 84},  {82500, "82.5", 82},
        {214000, "214", 214}, {0, "0", 0},
        {1, "0.001", 0},      {499, "0.499", 0},
        {500, "0.5", 0},      {1500, "1.5", 2},
        {-2500, "-2.5", -2},  {123456789012, "123456789.012", 123456789},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(secondsText(c.ms), QString::fromLatin1(c.text)) << c.ms;
        EXPECT_EQ(wholeSeconds(secondsText(c.ms)), c.whole) << c.ms;
        EXPECT_EQ(wholeSecondsOf(c.ms), c.whole) << c.ms;
    }
    // Without the text, every millisecond of ten hours rounds as through it.
    for (qint64 ms = 0; ms < 36'000'000; ms += 97)
        ASSERT_EQ(wholeSecondsOf(ms), wholeSeconds(secondsText(ms))) << ms;
    // Empty or non-numeric text reads as zero seconds.
    EXPECT_EQ(wholeSeconds(u""), 0);
    EXPECT_EQ(wholeSeconds(u"abc"), 0);
}

TEST(PanelMath, VolumeWords) {
    const struct {
        const char* text;
        int percent;
        quint32 word;
    } cases[] = {
        {"50", 50, 0x7FFF7FFFu},
        {"100", 100, 0xFFFFFFFFu},
        {"150", 100, 0xFFFFFFFFu},
        {"-5", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {" 49.5", 50, 0x7FFF7FFFu},
        {"50.5", 50, 0x7FFF7FFFu},
        {"12abc", 12, 0x1EB81EB8u},
        {"1", 1, 0x028F028Fu},
    };
    // Percent text is read up to its first non-digit, rounded half to even and clamped to 0..100,
    // so " 49.5" gives 50, "50.5" gives 50 and "12abc" gives 12. Each 16-bit half of the word then
    // holds percent × 65535 / 100 rounded down: 50 gives 32767, 0x7FFF, in both halves.
    for (const auto& c : cases) {
        const int percent = volumePercent(QString::fromLatin1(c.text));
        EXPECT_EQ(percent, c.percent) << c.text;
        EXPECT_EQ(volumeWord(percent), c.word) << c.text;
    }
    // The word reads back as the louder half's share of 65535. Here 0x8000 in the low half gives
    // 32768 × 100 / 65535 = 50.0, so 50.
    EXPECT_EQ(percentOfWord(0x40008000u), 50) << "the louder channel counts";
    EXPECT_EQ(percentOfWord(0xFFFF0000u), 100);
    EXPECT_EQ(percentOfWord(0x0000FFFFu), 100);
    EXPECT_EQ(percentOfWord(0), 0);
    // The word is rounded down on the way in, so reading it back must round to nearest for every
    // percent from 0 to 100 to return unchanged.
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(percentOfWord(volumeWord(p)), p) << "a volume survives its word";
}

TEST(PanelMath, ProgressThumb) {
    // The thumb runs from left 9 (0 s) to 135 (the whole length), 126 pixels. Left 10 gives 200 /
    // 126 = 1.59 s, shown rounded as 2 but sought at 1587 ms, rounded down.
    const qint64 length = 200;
    const struct {
        int left;
        qint64 seconds;
        qint64 target;
    } cases[] = {
        {9, 0, 0},
        {135, 200, 200000},
        {72, 100, 100000},
        {10, 2, 1587},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(thumbSeconds(length, c.left), c.seconds) << c.left;
        EXPECT_EQ(thumbSeekTarget(length, c.left), c.target) << c.left;
    }
    // The thumb's left is 9 + 126 × position / length, clamped to 135 past the end: 100 of 200
    // gives 72.
    EXPECT_EQ(progressThumbLeft(0, length), 9);
    EXPECT_EQ(progressThumbLeft(100, length), 72);
    EXPECT_EQ(progressThumbLeft(length, length), 135);
    EXPECT_EQ(progressThumbLeft(length + 5, length), 135);
    EXPECT_EQ(progressThumbLeft(30, 0), 9) << "an unknown length leaves the thumb at the start";
}

TEST(PanelMath, ClicksOnTheRows) {
    const qint64 length = 129;
    // Clicks map x from 14 to 143 over 129 pixels, so x 15 is one pixel in: 129000 / 129 = 1000
    // ms.
    EXPECT_EQ(clickSeconds(length, 14), 0);
    EXPECT_EQ(clickSeconds(length, 143), 129);
    EXPECT_EQ(clickSeekTarget(length, 143), 129000);
    EXPECT_EQ(clickSeekTarget(length, 15), 1000);
    EXPECT_EQ(clickSeekTarget(200, 20), 9302); // 200000 × 6 / 129 = 9302.3
    const struct {
        int x;
        int volume;
    } volumes[] = {{133, 0}, {144, 50}, {155, 100}, {134, 4}, {150, 77}};
    // Volume x runs from 133 (0) to 155 (100) over 22 pixels, rounded down: 134 gives 100 / 22 =
    // 4.5, so 4, and 150 gives 1700 / 22 = 77.3, so 77.
    for (const auto& v : volumes)
        EXPECT_EQ(volumeAt(v.x), v.volume) << v.x;
    // A thumb of width 6 sits centred on that x: 144 − 3 = 141 for 50, 130 for 0 and 152 for 100.
    EXPECT_EQ(volumeThumbLeft(50, 6), 141);
    EXPECT_EQ(volumeThumbLeft(0, 6), 130);
    EXPECT_EQ(volumeThumbLeft(100, 6), 152);
}

TEST(PanelMath, Marquee) {
    // Each call moves the caption 5 pixels left. Once the moved left plus the width is 5 or less,
    // it comes back in at 182 for 177: from -10 the move gives -15, and -15 + 20 = 5.
    EXPECT_EQ(marqueeLeft(10, 20, 177), 5);
    EXPECT_EQ(marqueeLeft(-4, 20, 177), -9);
    EXPECT_EQ(marqueeLeft(-9, 20, 177), -14);
    EXPECT_EQ(marqueeLeft(-10, 20, 177), 182) << "left + width of exactly 5 counts as gone";
    EXPECT_EQ(marqueeLeft(-30, 20, 177), 182) << "gone by: back in from the right";
}

TEST(PanelMath, SongNames) {
    // A path ending in .mp3, then this stamp, then .mp3 sheds the stamp and its suffix, leaving
    // the song's own file name. A path with a different stamp is left whole.
    const QString stamp = QStringLiteral("20121030.091502");
    const struct {
        QString path;
        QString name;
    } cases[] = {
        {QStringLiteral("/d/相册设置/song.mp3") + stamp + ".mp3", QStringLiteral("song.mp3")},
        {QStringLiteral("/music/夜曲.mp3"), QStringLiteral("夜曲.mp3")},
        {QStringLiteral("/music/a.mp3") + "20991231.235959.mp3", QStringLiteral("a.mp320991231.235959.mp3")},
        {stamp + ".mp3", stamp + ".mp3"}, // exactly the tail: nothing is dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(songDisplayName(c.path, stamp), c.name) << c.path.toStdString();
    EXPECT_EQ(songNameCaption(3, 12, QStringLiteral("/d/song.mp3") + stamp + ".mp3", stamp),
              QStringLiteral("(3/12)song.mp3"));
}
