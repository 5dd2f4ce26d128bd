#include "Mp3Decoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

namespace lyalbum::player {

// The bytes libmpg123 reads: a file or a buffer, behind one QIODevice.
struct Mp3Decoder::Source {
    QString path; // empty for bytes in memory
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
    source->path = path;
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

namespace {

// ID3v2 tags are read by the tag reader (a frame of hundreds of megabytes is not read whole there).
constexpr long kFlags = MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2;

// Whether the length a Xing, Info or VBRI header claims is more than the file could hold at the
// lowest bitrate there is (8 kbit/s), twice over: a header left from another file (a cut, a stream
// with junk before its frames) that claimed half an hour for less than a second.
bool claimsTooMuch(mpg123_handle* handle, qint64 fileBytes, long rate) {
    const off_t claimed = mpg123_length(handle);
    return claimed > 0 && rate > 0 && qint64(claimed) / rate > 2 * (fileBytes / 1000 + 1);
}

} // namespace

Result<void> Mp3Decoder::open() {
    initLibrary();
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (!handle_)
        return damaged(QString());
    // Resampling allowed: a song whose rate changes inside it keeps its first rate (below).
    mpg123_param(handle_, MPG123_FLAGS, kFlags | MPG123_AUTO_RESAMPLE, 0.0);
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
    if (claimsTooMuch(handle_, source_->device->size(), rate)) {
        // Opened again without the header: the length then comes from the frames themselves.
        ignoreInfoFrame_ = true;
        mpg123_close(handle_);
        mpg123_param(handle_, MPG123_FLAGS, kFlags | MPG123_AUTO_RESAMPLE | MPG123_IGNORE_INFOFRAME, 0.0);
        if (!source_->device->seek(0) || mpg123_open_handle(handle_, source_.get()) != MPG123_OK ||
            mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
            return damaged(QString());
    }
    rate_ = static_cast<int>(rate);
    // From here on only this rate: where the stream changes its rate (files cut together), the
    // library converts the rest to it, so that the sink, the length and the position keep one
    // clock and the rest does not play at the wrong speed.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return {};
}

qint64 Mp3Decoder::lengthFrames() const {
    if (!parts_.empty() || (exactLength_ > 0 && !scanned_))
        return exactLength_;
    const off_t length = mpg123_length(handle_);
    return length < 0 ? 0 : static_cast<qint64>(length);
}

void Mp3Decoder::adopt(ScanResult scan) {
    exactLength_ = scan.frames;
    parts_ = std::move(scan.parts);
}

qint64 Mp3Decoder::partFrameStart(const Part& part, qint64 mpegFrame) const {
    return part.start + (mpegFrame - part.firstFrame) * part.samplesPerFrame * rate_ / part.rate;
}

bool Mp3Decoder::mapParts(std::stop_token stop) {
    // A reader of its own, so that the decoding position stays where it is.
    Source other;
    other.stop = std::move(stop);
    if (source_->path.isEmpty()) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(source_->bytes);
        other.device = std::move(buffer);
    } else {
        other.device = std::make_unique<QFile>(source_->path);
    }
    if (!other.device->open(QIODevice::ReadOnly))
        return false;
    const std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> handle(mpg123_new(nullptr, nullptr),
                                                                          [](mpg123_handle* h) {
                                                                              mpg123_close(h);
                                                                              mpg123_delete(h);
                                                                          });
    if (!handle)
        return false;
    mpg123_param(handle.get(), MPG123_FLAGS,
                 MPG123_QUIET | MPG123_SKIP_ID3V2 | (ignoreInfoFrame_ ? MPG123_IGNORE_INFOFRAME : 0), 0.0);
    if (mpg123_replace_reader_handle(handle.get(), readSource, seekSource, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), &other) != MPG123_OK)
        return false;
    // Only the frame headers are read (nothing is decoded): each frame's rate and size.
    std::vector<Part> parts;
    qint64 frames = 0;
    for (;;) {
        const int rc = mpg123_framebyframe_next(handle.get());
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            break;
        mpg123_frameinfo2 info{};
        const int samples = mpg123_spf(handle.get());
        if (mpg123_info(handle.get(), &info) != MPG123_OK || info.rate <= 0 || samples <= 0)
            break;
        if (parts.empty() || parts.back().rate != info.rate || parts.back().samplesPerFrame != samples)
            parts.push_back({frames, parts.empty() ? 0 : partFrameStart(parts.back(), frames),
                             static_cast<int>(info.rate), samples});
        ++frames;
    }
    if (other.stop.stop_requested() || parts.size() < 2)
        return false;
    exactLength_ = partFrameStart(parts.back(), frames);
    parts_ = std::move(parts);
    return true;
}

void Mp3Decoder::scan(std::stop_token stop) {
    if (scanned_)
        return;
    if (mapParts(stop)) {
        scanned_ = true;
        return;
    }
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
        position_ += static_cast<qint64>(done) / kBytesPerFrame;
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
    return position_;
}

qint64 Mp3Decoder::seekFrame(qint64 target) {
    if (!parts_.empty())
        return seekInParts(target);
    const qint64 length = lengthFrames();
    target = std::clamp<qint64>(target, 0, length > 0 ? length : target);
    const off_t landed = mpg123_seek(handle_, static_cast<off_t>(target), SEEK_SET);
    if (landed < 0)
        return frame();
    ended_ = length > 0 && landed >= length;
    failed_ = false;
    position_ = static_cast<qint64>(landed);
    return position_;
}

qint64 Mp3Decoder::seekInParts(qint64 target) {
    target = std::clamp<qint64>(target, 0, exactLength_);
    failed_ = false;
    if (target >= exactLength_) {
        ended_ = true;
        position_ = exactLength_;
        return position_;
    }
    const auto part = std::prev(std::upper_bound(parts_.begin(), parts_.end(), target,
                                                 [](qint64 at, const Part& p) { return at < p.start; }));
    qint64 mpegFrame = part->firstFrame + (target - part->start) * part->rate /
                                              (static_cast<qint64>(part->samplesPerFrame) * rate_);
    while (mpegFrame > part->firstFrame && partFrameStart(*part, mpegFrame) > target)
        --mpegFrame;
    if (mpg123_seek_frame(handle_, static_cast<off_t>(mpegFrame), SEEK_SET) < 0)
        return position_;
    ended_ = false;
    position_ = partFrameStart(*part, mpegFrame);
    // From the frame's start to the sample wanted.
    std::array<char, 16384> scratch{};
    while (position_ < target && !ended_) {
        const qint64 want = std::min<qint64>(scratch.size(), (target - position_) * kBytesPerFrame);
        if (read(scratch.data(), want) == 0)
            break;
    }
    return position_;
}

} // namespace lyalbum::player
