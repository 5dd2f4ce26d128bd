#pragma once
// What FFmpeg's own demuxer and decoders find in a video file, for the export tests: they check
// the file as a player reads it, not as the writer thinks it wrote it.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace lyalbum::test {

struct ProbedStream {
    QString codec;    // "h264", "aac", "mov_text"
    QString format;   // pixel or sample format: "yuv420p", "fltp"
    QString language; // the stream's language tag
    int width = 0;
    int height = 0;
    int profile = 0; // FFmpeg's number (FF_PROFILE_H264_HIGH is 100)
    int level = 0;
    int sampleRate = 0;
    int channels = 0;
    double frameRate = 0;
    double seconds = 0; // the stream's duration
};

struct ProbedCue {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;
};

struct ProbedVideo {
    QString error; // empty when the file opened
    std::optional<ProbedStream> video;
    std::optional<ProbedStream> sound;
    std::optional<ProbedStream> cues;
    std::vector<ProbedCue> cueList;
    qint64 videoFrames = 0;  // decoded
    bool indexFirst = false; // the moov box comes before mdat (+faststart)
};

ProbedVideo probeVideo(const QString& path);

// The decoded frame shown at ms, as RGB (the stream's own colour matrix applied).
QImage decodedFrameAt(const QString& path, qint64 ms);

// A song's or a video's sound decoded by FFmpeg, mixed to mono at 48 kHz.
std::vector<float> decodedSound(const QString& path);

// Peak signal to noise ratio of two pictures of one size over R, G and B, in dB.
double psnr(const QImage& a, const QImage& b);

// Normalised correlation of two runs of samples of one length (1: the same shape).
double correlation(const float* a, const float* b, std::size_t n);

} // namespace lyalbum::test
