#pragma once
// The MP4 writer and every conversion that needs FFmpeg: pictures to Y'CbCr, songs' PCM to 48 kHz,
// H.264 by libx264, AAC, a mov_text subtitle track. FFmpeg is the video plugin's
// (VideoPlugin.h), loaded the first time a video is made; without it nothing opens and the
// conversions give null pictures.

#include "VideoEncoderSettings.h"
#include "YuvPicture.h"

#include "core/common/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace lyalbum::video {

class Resampler;
class VideoWriter;

// A frame of the video (any QImage, drawn at the frame's size) as the video's pictures are.
YuvPicture yuvOf(const QImage& frame);
// A band drawn with transparency, to be laid over frames at row top (even).
YuvOverlay overlayOf(const QImage& band, int top);

// 16-bit stereo at a song's own rate to float stereo at kSoundRate, interleaved. One per song.
class SoundResampler {
public:
    explicit SoundResampler(int inputRate);
    ~SoundResampler();
    SoundResampler(const SoundResampler&) = delete;
    SoundResampler& operator=(const SoundResampler&) = delete;

    bool isValid() const;
    // Appends what the frames give to out; with no frames, what the resampler still holds.
    void convert(const qint16* stereo, int frames, std::vector<float>& out);
    void flush(std::vector<float>& out) { convert(nullptr, 0, out); }

private:
    std::unique_ptr<Resampler> resampler_;
};

class VideoEncoder {
public:
    // Creates nothing: path must name a file that may be written over (a temporary one).
    static Result<std::unique_ptr<VideoEncoder>> open(const QString& path, const EncoderSettings& settings);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // The picture as the next frames, count times: a still photo is converted and handed over once.
    Result<void> writePicture(const YuvPicture& picture, qint64 count = 1);
    // Interleaved stereo at kSoundRate, in order.
    Result<void> writeSound(const float* stereo, qint64 frames);
    // One subtitle, in time order.
    Result<void> writeCue(qint64 startMs, qint64 endMs, const QString& text);
    // Empties the encoders, writes the index at the front (+faststart) and closes the file.
    Result<void> finish();

    qint64 framesWritten() const;
    qint64 soundFramesWritten() const;

private:
    explicit VideoEncoder(std::unique_ptr<VideoWriter> writer);
    std::unique_ptr<VideoWriter> writer_;
};

} // namespace lyalbum::video
