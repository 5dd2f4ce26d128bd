#pragma once
// The arithmetic of the player panel, apart from its widgets: times as clock text, the progress
// and volume thumbs at the panel's pixel constants, the output volume as the channel word the
// program has always exchanged, and the song name shown in the marquee.

#include <QString>
#include <QStringView>

namespace lyalbum::player {

// Progress thumb: its left edge travels 9 … 135 (126 pixels); a click row spans x 14 … 143.
inline constexpr int kProgressLeftMin = 9;
inline constexpr int kProgressLeftMax = 135;
inline constexpr int kProgressTravel = 126;
inline constexpr int kProgressClickMin = 14;
inline constexpr int kProgressClickMax = 143;
inline constexpr int kProgressClickSpan = 129;
// Volume thumb: its middle travels 133 … 155 (22 pixels), the span of the volume row. Placing the
// thumb and reading it both go by its middle, so a thumb placed for a volume reads that volume's
// pixel back.
inline constexpr int kVolumeMiddleMin = 133;
inline constexpr int kVolumeMiddleMax = 155;
inline constexpr int kVolumeTravel = 22;

// 83 -> "01:23"; an hour or more as h:mm:ss, 3725 -> "1:02:05".
QString secondsToClock(qint64 seconds);
// The text of a millisecond count in seconds: 83500 -> "83.5", 214000 -> "214".
QString secondsText(qint64 milliseconds);
// A seconds text as a whole number, halves to even; 0 for anything that is not a number.
qint64 wholeSeconds(QStringView secondsText);
// wholeSeconds(secondsText(milliseconds)) without the text (the panel asks twice a second).
qint64 wholeSecondsOf(qint64 milliseconds);

// The leading number of a text, as a volume 0..100: "150" -> 100, "-5" -> 0, "abc" -> 0,
// "49.5" -> 50 (halves to even).
int volumePercent(QStringView text);
// Both channels at floor(p / 100 × 65535), left in the low word: 50 -> 0x7FFF7FFF.
quint32 volumeWord(int percent);
// The louder channel of a word as a percentage, halves to even: 0x40008000 -> 50.
int percentOfWord(quint32 word);

// Where the progress thumb stands for a position; at the start when the length is not known.
int progressThumbLeft(qint64 positionSeconds, qint64 lengthSeconds);
// The seconds a thumb at left stands for, and the milliseconds its release seeks to.
qint64 thumbSeconds(qint64 lengthSeconds, int left);
qint64 thumbSeekTarget(qint64 lengthSeconds, int left);
// The seconds a click at x on the progress row stands for, and the milliseconds it seeks to.
qint64 clickSeconds(qint64 lengthSeconds, int x);
qint64 clickSeekTarget(qint64 lengthSeconds, int x);
// The volume the thumb's middle (or a click) at x on the volume row stands for; whole part.
int volumeAt(int x);
// Where the left edge of the volume thumb of this width stands for a volume, and its middle.
int volumeThumbLeft(int percent, int thumbWidth);
inline int volumeThumbMiddle(int left, int thumbWidth) {
    return left + thumbWidth / 2;
}
// The marquee one step further: 5 pixels left, back in from the right once it has gone by.
int marqueeLeft(int left, int width, int panelWidth);

// The name the panel shows for a song path: an album song's run-stamp tail (run stamp + ".mp3",
// 19 characters) is dropped, then the part after the last "/".
QString songDisplayName(const QString& path, QStringView runStamp);
// "(3/12)song.mp3": the current song's item number, the number of rows and the display name.
QString songNameCaption(int currentSongRow, int rowCount, const QString& path, QStringView runStamp);

} // namespace lyalbum::player
