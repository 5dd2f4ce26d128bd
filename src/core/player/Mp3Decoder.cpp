#include "Mp3Decoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace lyalbum::player {

// The bytes libmpg123 reads: a file or a buffer, behind one QIODevice.
struct Mp3Decoder::Source {
    QByteArray bytes;
    std::unique_ptr<QIODevice> device;
    std::stop_token stop; // a scan that is no longer wanted reads nothing more
};

namespace {

mpg123_ssize_t readSource(void* handle, void* buffer, size_t size) {
    auto* source = static_cast<Mp3Decoder::Source*>(handle);
    if (source->stop.stop_requested())
        return -1;
    const qint64 got = source->device->read(static_cast<char*>(buffer), static_cast<qint64>(size));
    return got < 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t seekSource(void* handle, off_t offset, int whence) {
    QIODevice* device = static_cast<Mp3Decoder::Source*>(handle)->device.get();
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += device->pos();
    else if (whence == SEEK_END)
        target += device->size();
    if (target < 0 || !device->seek(target))
        return -1;
    return static_cast<off_t>(target);
}

Error damaged(const QString& what) {
    return Error{ErrorKind::Damaged, QStringLiteral("不是可以播放的mp3文件：%1").arg(what)};
}

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

Mp3Decoder::Mp3Decoder(std::unique_ptr<Source> source) : source_(std::move(source)) {}

Mp3Decoder::~Mp3Decoder() {
    if (handle_) {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
}

Result<std::unique_ptr<Mp3Decoder>> Mp3Decoder::openFile(const QString& path) {
    // Only a regular file: a folder or a device named .mp3 is not a song.
    if (!QFileInfo(path).isFile())
        return Error{ErrorKind::Io, QStringLiteral("找不到文件：%1").arg(path)};
    auto source = std::make_unique<Source>();
    source->device = std::make_unique<QFile>(path);
    if (!source->device->open(QIODevice::ReadOnly))
        return Error{ErrorKind::Io, QStringLiteral("无法读取文件：%1").arg(path)};
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(source)));
    if (Result<void> opened = decoder->open(); !opened)
        return Error{opened.error().kind, opened.error().message + path};
    return decoder;
}

Result<std::unique_ptr<Mp3Decoder>> Mp3Decoder::openBytes(QByteArray bytes) {
    auto source = std::make_unique<Source>();
    source->bytes = std::move(bytes);
    auto buffer = std::make_unique<QBuffer>(&source->bytes);
    buffer->open(QIODevice::ReadOnly);
    source->device = std::move(buffer);
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(source)));
    if (Result<void> opened = decoder->open(); !opened)
        return opened.error();
    return decoder;
}

Result<void> Mp3Decoder::open() {
    initLibrary();
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (!handle_)
        return damaged(QString());
    // Resampling allowed: a song whose rate changes inside it keeps its first rate (below).
    mpg123_param(handle_, MPG123_FLAGS,
                 MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_GAPLESS | MPG123_AUTO_RESAMPLE, 0.0);
    // After a seek the bit reservoir of a low-rate VBR frame can reach several frames back; decode
    // enough of them first, or the first samples after the seek come out silent.
    mpg123_param(handle_, MPG123_PREFRAMES, 8, 0.0);
    // Every rate the library knows, always as 16-bit stereo: one format for the sink.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle_, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_replace_reader_handle(handle_, readSource, seekSource, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_, source_.get()) != MPG123_OK)
        return damaged(QString());
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return damaged(QString());
    rate_ = static_cast<int>(rate);
    // From here on only this rate: where the stream changes its rate (files cut together), the
    // library converts the rest to it, so that the sink, the length and the position keep one
    // clock and the rest does not play at the wrong speed.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return {};
}

qint64 Mp3Decoder::lengthFrames() const {
    if (exactLength_ > 0 && !scanned_)
        return exactLength_;
    const off_t length = mpg123_length(handle_);
    return length < 0 ? 0 : static_cast<qint64>(length);
}

void Mp3Decoder::scan(std::stop_token stop) {
    if (scanned_)
        return;
    source_->stop = std::move(stop);
    scanned_ = mpg123_scan(handle_) == MPG123_OK && !source_->stop.stop_requested();
    source_->stop = {};
}

qint64 Mp3Decoder::read(char* out, qint64 maxBytes) {
    maxBytes -= maxBytes % kBytesPerFrame;
    qint64 total = 0;
    while (!ended_ && total < maxBytes) {
        size_t done = 0;
        const int rc = mpg123_read(handle_, reinterpret_cast<unsigned char*>(out + total),
                                   static_cast<size_t>(maxBytes - total), &done);
        total += static_cast<qint64>(done);
        if (rc == MPG123_DONE) {
            ended_ = true;
        } else if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) {
            if (done == 0 && rc == MPG123_OK)
                break;
        } else if (rc != MPG123_NEED_MORE) {
            // A damaged tail, or the file vanished under us: what was decoded plays, then the end.
            ended_ = true;
            failed_ = true;
        } else {
            ended_ = true;
        }
    }
    return total;
}

qint64 Mp3Decoder::frame() const {
    const off_t at = mpg123_tell(handle_);
    return at < 0 ? 0 : static_cast<qint64>(at);
}

qint64 Mp3Decoder::seekFrame(qint64 target) {
    const qint64 length = lengthFrames();
    target = std::clamp<qint64>(target, 0, length > 0 ? length : target);
    const off_t landed = mpg123_seek(handle_, static_cast<off_t>(target), SEEK_SET);
    if (landed < 0)
        return frame();
    ended_ = length > 0 && landed >= length;
    failed_ = false;
    return static_cast<qint64>(landed);
}

} // namespace lyalbum::player
