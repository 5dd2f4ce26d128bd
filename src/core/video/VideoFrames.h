#pragma once
// What the frames of an exported video are drawn from: each photo fitted whole into the frame on
// the dark ground (scaled once), or, with pan and zoom, drawn a little larger for each frame; and
// a lyrics line as a transparent band for the bottom of the frame.

#include "VideoExport.h"
#include "YuvPicture.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace lyalbum::video {

inline const QColor kGround(12, 12, 12);
// How much larger than fitted a photo grows (or shrinks from) over its span with pan and zoom.
inline constexpr double kMostZoom = 1.08;

// Where a picture of size goes in the frame: whole, as large as fits, centred.
QRect fittedRect(QSize picture, QSize frame);

// A photo ready for its frames.
class FramePhoto {
public:
    // decoded: upright, at least fittedRect's size (or as large as it was).
    FramePhoto(const QImage& decoded, QSize frame, bool panZoom, int number);

    // The size to decode a photo of fullSize at for these frames.
    static QSize decodeSize(QSize fullSize, QSize frame, bool panZoom);

    // The picture at a point of its span (0 at its first frame, 1 after its last).
    const YuvPicture& at(double along);
    bool isStill() const { return moving_.isNull(); }

private:
    QSize frame_;
    QImage moving_; // pan and zoom: the photo at kMostZoom times its fitted size
    int number_ = 0;
    YuvPicture picture_;
};

// A lyrics line as the desktop lyrics draw it (upper half of the letters in one colour, lower half
// in the other), in a band at the bottom of a frame of frameSize.
YuvOverlay lyricsOverlay(const QString& text, const LyricsLook& look, QSize frameSize);
// The band itself, before conversion (tests look at it).
QImage lyricsBand(const QString& text, const LyricsLook& look, QSize frameSize, int* top);

} // namespace lyalbum::video
