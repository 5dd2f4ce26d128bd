#pragma once
// The table of the video writer plugin (lyalbum_video, src/plugins/video): the MP4 writer with
// libx264, AAC and mov_text, the resampler and the pictures' conversion to Y'CbCr, all FFmpeg.
// VideoEncoder.h is the program's side of it. Change kStamp whenever the table changes.

#include "VideoEncoderSettings.h"
#include "YuvPicture.h"

#include "core/common/Result.h"

#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace lyalbum::video {

// What the plugin makes; the program's VideoEncoder and SoundResampler drive them.
class VideoWriter {
public:
    virtual ~VideoWriter() = default;
    virtual Result<void> writePicture(const YuvPicture& picture, qint64 count) = 0;
    virtual Result<void> writeSound(const float* stereo, qint64 frames) = 0;
    virtual Result<void> writeCue(qint64 startMs, qint64 endMs, const QString& text) = 0;
    virtual Result<void> finish() = 0;
    virtual qint64 framesWritten() const = 0;
    virtual qint64 soundFramesWritten() const = 0;
};

class Resampler {
public:
    virtual ~Resampler() = default;
    virtual void convert(const qint16* stereo, int frames, std::vector<float>& out) = 0;
};

struct VideoPlugin {
    static constexpr char kFamily[] = "video";
    static constexpr char kStamp[] = "lyalbum video 1";

    // fileErrorCause words a file system error (errno) in the program's language.
    Result<std::unique_ptr<VideoWriter>> (*open)(const QString& path, const EncoderSettings& settings,
                                                 QString (*fileErrorCause)(int code));
    // Null when the rate cannot be converted.
    std::unique_ptr<Resampler> (*resampler)(int inputRate);
    void (*yuvOf)(const QImage& frame, YuvPicture& out);
    void (*overlayOf)(const QImage& band, int top, YuvOverlay& out);
};

} // namespace lyalbum::video
