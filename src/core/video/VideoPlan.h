#pragma once
// When each photo, song and lyrics line falls in an exported video. Pure arithmetic on counts and
// lengths, so every rule of the timing is tested without a frame being drawn.
//
// Photos share the songs' total length evenly, each at least kShortestPhotoMs; when they do not
// fit, each gets the seconds per photo and the songs repeat from the first until the photos end.
// Without songs each photo gets the seconds per photo and there is no sound. Photo i+1 cross-fades
// in over the first fade frames of its own span; the picture fades out over the last frames.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace lyalbum::video {

inline constexpr int kFramesPerSecond = 30;
inline constexpr qint64 kShortestPhotoMs = 2000;
inline constexpr qint64 kCrossFadeMs = 1000;
inline constexpr qint64 kPictureFadeOutMs = 500;
inline constexpr qint64 kSoundFadeOutMs = 2000;
inline constexpr int kDefaultSecondsPerPhoto = 3;

// One timed line of a song's lyrics, its time from the song's start.
struct TimedLine {
    qint64 ms = 0;
    QString text;
    friend bool operator==(const TimedLine&, const TimedLine&) = default;
};

struct PlannedSong {
    qint64 lengthMs = 0;
    std::vector<TimedLine> lines; // in time order
};

struct PhotoSpan {
    qint64 firstFrame = 0;
    qint64 endFrame = 0;  // one past the last
    int fadeInFrames = 0; // the cross-fade from the photo before, at the span's start (0 for the first)
    friend bool operator==(const PhotoSpan&, const PhotoSpan&) = default;
};

// A song heard in the video: which one, where it begins and how much of it is heard (the last
// repetition may be cut short by the video's end).
struct SongPlace {
    int song = 0;
    qint64 startMs = 0;
    qint64 heardMs = 0;
    friend bool operator==(const SongPlace&, const SongPlace&) = default;
};

// A subtitle: a lyrics line from its time to the next line's, or to its song's end.
struct Cue {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;
    friend bool operator==(const Cue&, const Cue&) = default;
};

struct VideoPlan {
    qint64 totalMs = 0;
    qint64 totalFrames = 0;
    std::vector<PhotoSpan> photos;
    std::vector<SongPlace> songs; // empty: no sound track
    std::vector<Cue> cues;        // in time order, never overlapping
    int pictureFadeOutFrames = 0;
    qint64 soundFadeOutMs = 0;
};

// secondsPerPhoto below kShortestPhotoMs counts as that. No photos gives an empty plan.
VideoPlan planVideo(int photoCount, const std::vector<PlannedSong>& songs, int secondsPerPhoto);

inline qint64 frameAtMs(qint64 ms) {
    return ms * kFramesPerSecond / 1000;
}
inline qint64 msOfFrame(qint64 frame) {
    return frame * 1000 / kFramesPerSecond;
}

} // namespace lyalbum::video
