#pragma once
// How the video is written: what the program and the video plugin agree on.

#include <QSize>

namespace lyalbum::video {

inline constexpr int kSoundRate = 48000;

// How libx264 is run; bench/video.sh gives the ffmpeg program the same.
inline constexpr char kX264Preset[] = "veryfast";
inline constexpr char kX264Tune[] = "stillimage";
inline constexpr int kX264Crf = 20;

struct EncoderSettings {
    QSize frameSize;        // even in both directions
    bool withSound = false; // AAC, 48 kHz stereo
    bool withCues = false;  // a mov_text track, language Chinese
};

} // namespace lyalbum::video
