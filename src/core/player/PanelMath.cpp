/*
 * Turns player values into panel text and pixels and back, holding no state. Volume has three
 * forms: a text percent, a packed word with one 16-bit channel per half, and a thumb pixel.
 * Positions map between thumb or click pixels and seconds or milliseconds along fixed travels.
 * Rounding goes through roundHalfEven, so halves land on the even integer, except volumeAt and
 * volumeWord, which floor.
 */
#include "PanelMath.h"

#include "core/common/VbNumber.h"
#include "core/names/SongNames.h"

#include <algorithm>
#include <cmath>

namespace lyalbum::player {
namespace {

// The leading decimal number of a text (blanks first allowed), 0 when there is none.
double leadingNumber(QStringView text) {
    text = text.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text[end] == u'+' || text[end] == u'-'))
        ++end;
    bool digits = false;
    bool point = false;
    for (; end < text.size(); ++end) {
        const QChar c = text[end];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    return text.first(end).toString().toDouble();
}

QString twoDigits(qint64 value) {
    return QString::number(value).rightJustified(2, u'0');
}

qint64 nearest(double value) {
    return roundHalfEven(value);
}

} // namespace

QString secondsToClock(qint64 seconds) {
    const qint64 s = seconds % 60;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 hours = seconds / 3600;
    // The hour field appears only when nonzero: 3725 gives 1, 2 and 5, so "1:02:05".
    QString clock = hours != 0 ? QString::number(hours) + u':' : QString();
    return clock + twoDigits(minutes) + u':' + twoDigits(s);
}

QString secondsText(qint64 milliseconds) {
    // 'g' with 15 significant digits prints no trailing zeros: 83500 gives "83.5".
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'g', 15);
}

qint64 wholeSeconds(QStringView secondsText) {
    return parseWholeNumber(secondsText).value_or(0);
}

qint64 wholeSecondsOf(qint64 milliseconds) {
    // 2500 ms gives 2.5, which rounds to 2 (even); 3500 gives 4.
    return roundHalfEven(static_cast<double>(milliseconds) / 1000.0);
}

int volumePercent(QStringView text) {
    const double value = leadingNumber(text);
    // Clamping first keeps 150 at 100; 99.6 still reaches 100 through rounding.
    if (value >= 100)
        return 100;
    if (value <= 0)
        return 0;
    return static_cast<int>(nearest(value));
}

quint32 volumeWord(int percent) {
    percent = std::clamp(percent, 0, 100);
    // 50 gives floor(32767.5) = 32767 = 0x7FFF, copied into both halves.
    const auto level = static_cast<quint32>(std::floor(percent / 100.0 * 65535.0));
    return (level << 16) | level;
}

int percentOfWord(quint32 word) {
    // 0x40008000: low half 0x8000 = 32768 beats 0x4000, and 32768 / 65535 × 100 ≈ 50.0008 rounds
    // to 50.
    const quint32 louder = std::max(word & 0xFFFFu, word >> 16);
    return static_cast<int>(nearest(louder / 65535.0 * 100.0));
}

int progressThumbLeft(qint64 positionSeconds, qint64 lengthSeconds) {
    if (lengthSeconds <= 0)
        return kProgressLeftMin;
    // The clamp keeps a position past the length at the right end (135). 60 of 240 s: 0.25 × 126 =
    // 31.5, which rounds to 32, so the left edge is 41.
    const double fraction = std::clamp(static_cast<double>(positionSeconds) / lengthSeconds, 0.0, 1.0);
    return static_cast<int>(nearest(fraction * kProgressTravel)) + kProgressLeftMin;
}

qint64 thumbSeconds(qint64 lengthSeconds, int left) {
    // Inverse of the placement: left 41 of 240 s gives 240 × 32 / 126 ≈ 60.95, so 61. Left is not
    // clamped here.
    return nearest(static_cast<double>(lengthSeconds) * (left - kProgressLeftMin) / kProgressTravel);
}

qint64 thumbSeekTarget(qint64 lengthSeconds, int left) {
    // The product keeps its thousandths before rounding, so the seek lands to the millisecond
    // rather than on a whole second.
    return nearest(static_cast<double>(lengthSeconds) * 1000.0 * (left - kProgressLeftMin) / kProgressTravel);
}

qint64 clickSeconds(qint64 lengthSeconds, int x) {
    // A click at x 79 on a 258 s song gives 258 × 65 / 129 = 130 s.
    return nearest(static_cast<double>(lengthSeconds) * (x - kProgressClickMin) / kProgressClickSpan);
}

qint64 clickSeekTarget(qint64 lengthSeconds, int x) {
    return nearest(static_cast<double>(lengthSeconds) * 1000.0 * (x - kProgressClickMin) /
                   kProgressClickSpan);
}

int volumeAt(int x) {
    // x 144 gives floor(11 × 100 / 22) = 50; x below 133 or above 155 falls outside 0..100, since
    // nothing clamps it.
    return static_cast<int>(std::floor((x - kVolumeMiddleMin) * 100.0 / kVolumeTravel));
}

int volumeThumbLeft(int percent, int thumbWidth) {
    const double middle = percent / 100.0 * kVolumeTravel + kVolumeMiddleMin;
    // 50% puts the middle at 11 + 133 = 144; a 9-pixel thumb stands at 140, and
    // volumeThumbMiddle(140, 9) reads 144 back, which is 50.
    return static_cast<int>(nearest(middle)) - thumbWidth / 2;
}

int marqueeLeft(int left, int width, int panelWidth) {
    left -= 5;
    // Once the text's right edge is at or left of x 5, it restarts just past the panel's right
    // edge.
    return left + width <= 5 ? panelWidth + 5 : left;
}

QString songDisplayName(const QString& path, QStringView runStamp) {
    const QString name = names::withoutAlbumSongTail(path, runStamp);
    // With no '/' lastIndexOf gives -1, so the whole name is kept.
    return name.mid(name.lastIndexOf(u'/') + 1);
}

QString songNameCaption(int currentSongRow, int rowCount, const QString& path, QStringView runStamp) {
    return u'(' + QString::number(currentSongRow) + u'/' + QString::number(rowCount) + u')' +
           songDisplayName(path, runStamp);
}

} // namespace lyalbum::player
