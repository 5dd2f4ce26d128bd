// The program's side of the video writer: every call goes to the video plugin.
#include "VideoEncoder.h"

#include "VideoPlugin.h"

#include "core/common/FileErrors.h"
#include "core/plugins/PluginLibrary.h"

namespace lyalbum::video {

namespace {

// Null when the video plugin cannot be loaded; each function below then falls back to an empty
// result instead of calling it.
const VideoPlugin* writerPlugin() {
    return plugins::plugin<VideoPlugin>();
}

// Given to the plugin's open by address, turning an error code into the program's wording of its
// cause.
QString wordedFileError(int code) {
    return fileErrorCause(code);
}

} // namespace

// Without the plugin the picture stays default-constructed, the null picture the conversions give
// when FFmpeg is missing.
YuvPicture yuvOf(const QImage& frame) {
    YuvPicture picture;
    if (const VideoPlugin* plugin = writerPlugin())
        plugin->yuvOf(frame, picture);
    return picture;
}

YuvOverlay overlayOf(const QImage& band, int top) {
    YuvOverlay overlay;
    if (const VideoPlugin* plugin = writerPlugin())
        plugin->overlayOf(band, top, overlay);
    return overlay;
}

// Without the plugin, or when it gives no resampler, resampler_ stays null: isValid is then false
// and convert appends nothing to out.
SoundResampler::SoundResampler(int inputRate) {
    if (const VideoPlugin* plugin = writerPlugin())
        resampler_ = plugin->resampler(inputRate);
}

SoundResampler::~SoundResampler() = default;

bool SoundResampler::isValid() const {
    return resampler_ != nullptr;
}

void SoundResampler::convert(const qint16* stereo, int frames, std::vector<float>& out) {
    if (resampler_)
        resampler_->convert(stereo, frames, out);
}

VideoEncoder::VideoEncoder(std::unique_ptr<VideoWriter> writer) : writer_(std::move(writer)) {}

VideoEncoder::~VideoEncoder() = default;

// Fails with an Io error when the plugin is missing and passes on the plugin's own error when it
// cannot open path.
Result<std::unique_ptr<VideoEncoder>> VideoEncoder::open(const QString& path,
                                                         const EncoderSettings& settings) {
    const VideoPlugin* plugin = writerPlugin();
    if (!plugin)
        return Error{ErrorKind::Io,
                     QStringLiteral("无法制作视频：缺少视频组件 lyalbum_video，请重新安装本程序")};
    auto writer = plugin->open(path, settings, &wordedFileError);
    if (!writer)
        return writer.error();
    // The constructor is private, so open is the only way to an encoder, and every encoder it
    // returns holds a writer.
    return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(writer).value()));
}

// Each call below goes straight to writer_, which open always sets.
Result<void> VideoEncoder::writePicture(const YuvPicture& picture, qint64 count) {
    return writer_->writePicture(picture, count);
}

Result<void> VideoEncoder::writeSound(const float* stereo, qint64 frames) {
    return writer_->writeSound(stereo, frames);
}

Result<void> VideoEncoder::writeCue(qint64 startMs, qint64 endMs, const QString& text) {
    return writer_->writeCue(startMs, endMs, text);
}

Result<void> VideoEncoder::finish() {
    return writer_->finish();
}

qint64 VideoEncoder::framesWritten() const {
    return writer_->framesWritten();
}

qint64 VideoEncoder::soundFramesWritten() const {
    return writer_->soundFramesWritten();
}

} // namespace lyalbum::video
