#include "AvDecoder.h"

#include "core/player/AvPlugin.h"
#include "core/plugins/PluginLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

namespace lyalbum::player {

namespace {

constexpr int kIoBufferBytes = 64 * 1024;
constexpr qint64 kNoDrop = std::numeric_limits<qint64>::min();
// Past this much read without a packet the rest is no sound: a song followed by zeros (a download
// cut short, a preallocated file) would otherwise have the demuxer hold all of it.
constexpr qint64 kMostBytesWithoutAPacket = 32 * 1024 * 1024;
// A frame's rate this far from the stream's is damage: converted, a frame of a few samples at 1 Hz
// would become minutes of sound at the stream's rate.
constexpr int kMostRateRatio = 16;
// The most one frame may become once converted (FLAC's largest block at the largest ratio).
constexpr int kMostFramesOutOfOne = 65536 * kMostRateRatio;

} // namespace

struct AvDecoder::State {
    std::unique_ptr<QIODevice> device;
    std::stop_token stop; // a scan that is no longer wanted reads nothing more

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    AVRational timeBase{0, 1};
    int rate = 0;
    // What the converter was made for; a stream that changes (a chained Ogg) gets a new one.
    int inRate = 0;
    int inFormat = -1;
    AVChannelLayout inLayout{};

    QByteArray pending; // decoded and converted, not read yet
    qsizetype pendingAt = 0;
    qint64 pendingStart = 0; // the frame of pending's first sample
    qint64 position = 0;
    qint64 nextStart = 0;       // where the next decoded frame begins when it carries no time
    qint64 dropUntil = kNoDrop; // after a seek: the samples before the target are not given
    qint64 originPts = AV_NOPTS_VALUE;
    qint64 estimate = 0;
    qint64 exact = 0;
    qint64 endAt = 0; // where the file says its sound ends (0: where its last frame ends)
    bool scanned = false;
    bool draining = false;
    bool ended = false;
    bool failed = false;
    bool prerollNeeded = true; // lossy codecs need a little of the song before a seek target
    bool opened = false;       // the container's header is read: packets follow
    qint64 readWithoutAPacket = 0;
    // Ogg Vorbis times the packets after a seek from pages that can be far off: its seeks decode
    // from the start.
    bool seeksFromTheStart = false;
    int errorsInARow = 0;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        close();
        av_channel_layout_uninit(&inLayout);
    }
    // Everything of the opened file goes; a decoder without a codec reads nothing more.
    void close() {
        swr_free(&swr);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        opened = false;
    }
};

namespace {

int readPacket(void* opaque, uint8_t* buffer, int size) {
    auto* state = static_cast<AvDecoder::State*>(opaque);
    if (state->stop.stop_requested())
        return AVERROR_EXIT;
    if (state->opened && state->readWithoutAPacket > kMostBytesWithoutAPacket)
        return AVERROR_EOF;
    const qint64 got = state->device->read(reinterpret_cast<char*>(buffer), size);
    if (got < 0)
        return AVERROR(EIO);
    state->readWithoutAPacket += got;
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t seekPacket(void* opaque, int64_t offset, int whence) {
    auto* state = static_cast<AvDecoder::State*>(opaque);
    QIODevice* device = state->device.get();
    if (whence & AVSEEK_SIZE)
        return device->size();
    state->readWithoutAPacket = 0; // counted again from where the seek lands
    qint64 target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_CUR:
        target += device->pos();
        break;
    case SEEK_END:
        target += device->size();
        break;
    default:
        break;
    }
    if (target < 0 || !device->seek(target))
        return -1;
    return target;
}

Error damaged(const QString& name) {
    return Error{ErrorKind::Damaged, QStringLiteral("不是可以播放的音乐文件：%1").arg(name)};
}

} // namespace

AvDecoder::AvDecoder(std::unique_ptr<State> state) : s_(std::move(state)) {}

AvDecoder::~AvDecoder() = default;

namespace {

// Opens the container and the decoder of its sound, from the device's start.
Result<void> openStreams(AvDecoder::State& s, const QString& name) {
    // A damaged song is told through the player, not printed.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    // Read through our own reader, a file or bytes in memory alike: nothing is written out.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (!buffer)
        return damaged(name);
    s.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &s, readPacket, nullptr, seekPacket);
    if (!s.io) {
        av_free(buffer);
        return damaged(name);
    }
    s.format = avformat_alloc_context();
    if (!s.format)
        return damaged(name);
    s.format->pb = s.io;
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&s.format, nullptr, nullptr, nullptr) < 0 ||
        avformat_find_stream_info(s.format, nullptr) < 0)
        return damaged(name);
    // Only the containers of songs: probing guesses a format for nearly any bytes (text as AMR).
    const char* container = s.format->iformat->name;
    if (!std::strstr(container, "flac") && !std::strstr(container, "ogg") && !std::strstr(container, "mp4") &&
        !std::strstr(container, "wav") && !std::strstr(container, "mp3"))
        return damaged(name);
    const AVCodec* codec = nullptr;
    s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (s.stream < 0 || !codec)
        return damaged(name);
    // Only the sound is read: a cover picture is a stream of its own.
    for (unsigned i = 0; i < s.format->nb_streams; ++i) {
        if (static_cast<int>(i) != s.stream)
            s.format->streams[i]->discard = AVDISCARD_ALL;
    }
    const AVStream* stream = s.format->streams[s.stream];
    s.timeBase = stream->time_base;
    s.codec = avcodec_alloc_context3(codec);
    if (!s.codec || avcodec_parameters_to_context(s.codec, stream->codecpar) < 0)
        return damaged(name);
    s.codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(s.codec, codec, nullptr) < 0)
        return damaged(name);
    s.rate = stream->codecpar->sample_rate;
    s.seeksFromTheStart = codec->id == AV_CODEC_ID_VORBIS;
    if (s.rate <= 0)
        return damaged(name);
    // Frames of FLAC and PCM decode on their own; lossy ones need the frames before them.
    const AVCodecDescriptor* described = avcodec_descriptor_get(codec->id);
    s.prerollNeeded = !described || (described->props & AV_CODEC_PROP_LOSSY) ||
                      !(described->props & AV_CODEC_PROP_LOSSLESS);
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        s.estimate = av_rescale_q(stream->duration, stream->time_base, AVRational{1, s.rate});
    else if (s.format->duration > 0)
        s.estimate = av_rescale(s.format->duration, s.rate, AV_TIME_BASE);
    // An M4A marks the encoder's padding at the end by its edit list's length (or iTunSMPB), which
    // the decoder does not apply: the sound is cut there.
    if (std::strstr(s.format->iformat->name, "mp4") && s.estimate > 0)
        s.endAt = s.estimate;
    if (const AVDictionaryEntry* smpb = av_dict_get(s.format->metadata, "iTunSMPB", nullptr, 0)) {
        unsigned priming = 0, padding = 0;
        unsigned long long samples = 0;
        if (std::sscanf(smpb->value, " %*x %x %x %llx", &priming, &padding, &samples) == 3 && samples > 0)
            s.endAt = s.estimate = static_cast<qint64>(samples);
    }
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.packet || !s.frame)
        return damaged(name);
    s.opened = true;
    s.readWithoutAPacket = 0;
    return {};
}

} // namespace

Result<std::unique_ptr<AvDecoder>> AvDecoder::open(std::unique_ptr<QIODevice> song, const QString& name) {
    auto state = std::make_unique<State>();
    state->device = std::move(song);
    if (Result<void> opened = openStreams(*state, name); !opened)
        return opened.error();
    std::unique_ptr<AvDecoder> decoder(new AvDecoder(std::move(state)));
    // The first sound decides where the song begins; a file without any is no song.
    while (decoder->s_->pending.isEmpty() && decoder->decodeFrame()) {
    }
    if (decoder->s_->pending.isEmpty())
        return damaged(name);
    decoder->s_->position = decoder->s_->pendingStart;
    return decoder;
}

int AvDecoder::sampleRate() const {
    return s_->rate;
}

qint64 AvDecoder::lengthFrames() const {
    return s_->exact > 0 ? s_->exact : s_->estimate;
}

bool AvDecoder::scanned() const {
    return s_->scanned;
}

void AvDecoder::adopt(ScanResult scan) {
    s_->exact = scan.frames;
}

bool AvDecoder::ended() const {
    return s_->ended;
}

bool AvDecoder::failed() const {
    return s_->failed;
}

qint64 AvDecoder::frame() const {
    return s_->position;
}

bool AvDecoder::decodeFrame() {
    State& s = *s_;
    if (!s.codec) { // the file could not be opened again
        s.failed = true;
        return false;
    }
    for (;;) {
        const int received = avcodec_receive_frame(s.codec, s.frame);
        if (received == 0) {
            const bool converted = convert();
            av_frame_unref(s.frame);
            if (converted) {
                s.errorsInARow = 0;
                return true;
            }
            if (s.failed)
                return false;
            if (++s.errorsInARow > 50) {
                s.failed = true;
                return false;
            }
            continue;
        }
        if (received == AVERROR_EOF)
            return false;
        // A damaged frame is skipped: the rest of the song still plays, unless nothing does.
        if (received != AVERROR(EAGAIN)) {
            if (++s.errorsInARow > 50) {
                s.failed = true;
                return false;
            }
            continue;
        }
        if (s.draining)
            return false;
        const int got = av_read_frame(s.format, s.packet);
        if (got >= 0)
            s.readWithoutAPacket = 0;
        if (got < 0) {
            // The end of the file (or what could be read of it): the decoder gives what it holds.
            if (got != AVERROR_EOF && got != AVERROR_EXIT)
                s.failed = true;
            avcodec_send_packet(s.codec, nullptr);
            s.draining = true;
            continue;
        }
        // A damaged packet is skipped: the rest of the song still plays.
        if (s.packet->stream_index == s.stream)
            avcodec_send_packet(s.codec, s.packet);
        av_packet_unref(s.packet);
    }
}

bool AvDecoder::convert() {
    State& s = *s_;
    AVFrame* frame = s.frame;
    if (frame->sample_rate <= 0 || frame->sample_rate > s.rate * qint64(kMostRateRatio) ||
        s.rate > frame->sample_rate * qint64(kMostRateRatio))
        return false;
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&layout, &frame->ch_layout);
    if (!s.swr || s.inRate != frame->sample_rate || s.inFormat != frame->format ||
        av_channel_layout_compare(&s.inLayout, &layout) != 0) {
        swr_free(&s.swr);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&s.swr, &stereo, AV_SAMPLE_FMT_S16, s.rate, &layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(s.swr) < 0) {
            swr_free(&s.swr);
            av_channel_layout_uninit(&layout);
            s.failed = true;
            return false;
        }
        s.inRate = frame->sample_rate;
        s.inFormat = frame->format;
        av_channel_layout_uninit(&s.inLayout);
        av_channel_layout_copy(&s.inLayout, &layout);
    }
    av_channel_layout_uninit(&layout);

    // Where this frame begins, from the song's first sound.
    qint64 start = s.nextStart;
    if (const qint64 pts = frame->best_effort_timestamp; pts != AV_NOPTS_VALUE) {
        if (s.originPts == AV_NOPTS_VALUE)
            s.originPts = pts;
        start = av_rescale_q(pts - s.originPts, s.timeBase, AVRational{1, s.rate});
    }
    const int room = swr_get_out_samples(s.swr, frame->nb_samples);
    if (room <= 0)
        return true;
    if (room > kMostFramesOutOfOne)
        return false;
    if (s.pendingAt == s.pending.size()) {
        s.pending.clear();
        s.pendingAt = 0;
    }
    const qsizetype at = s.pending.size();
    s.pending.resize(at + static_cast<qsizetype>(room) * kBytesPerFrame);
    auto* out = reinterpret_cast<uint8_t*>(s.pending.data() + at);
    const int made =
        swr_convert(s.swr, &out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    int count = std::max(made, 0);
    if (s.endAt > 0)
        count = static_cast<int>(std::clamp<qint64>(s.endAt - start, 0, count));
    s.nextStart = start + count;
    // Before a seek's target: dropped.
    const qint64 drop = s.dropUntil > start ? std::min<qint64>(s.dropUntil - start, count) : 0;
    if (drop > 0)
        std::memmove(s.pending.data() + at, s.pending.data() + at + drop * kBytesPerFrame,
                     static_cast<size_t>((count - drop) * kBytesPerFrame));
    s.pending.resize(at + (count - drop) * kBytesPerFrame);
    if (at == s.pendingAt)
        s.pendingStart = start + drop;
    return true;
}

qint64 AvDecoder::read(char* out, qint64 maxBytes) {
    State& s = *s_;
    maxBytes -= maxBytes % kBytesPerFrame;
    qint64 total = 0;
    while (total < maxBytes) {
        if (s.pendingAt == s.pending.size()) {
            if (s.ended || !decodeFrame()) {
                s.ended = true;
                break;
            }
            continue;
        }
        const qint64 take = std::min<qint64>(maxBytes - total, s.pending.size() - s.pendingAt);
        std::memcpy(out + total, s.pending.constData() + s.pendingAt, static_cast<size_t>(take));
        s.pendingAt += take;
        total += take;
    }
    s.position += total / kBytesPerFrame;
    return total;
}

bool AvDecoder::restart() {
    State& s = *s_;
    s.close();
    if (s.device->seek(0) && openStreams(s, QString()).ok())
        return true;
    s.close(); // what was opened of it before it failed
    return false;
}

qint64 AvDecoder::seekFrame(qint64 target) {
    State& s = *s_;
    if (!s.codec) { // the file could not be opened again: nothing more comes of it
        s.ended = s.failed = true;
        return s.position;
    }
    const qint64 length = lengthFrames();
    target = std::clamp<qint64>(target, 0, length > 0 ? length : target);
    s.pending.clear();
    s.pendingAt = 0;
    s.failed = false;
    if (length > 0 && target >= length) {
        s.ended = true;
        s.position = length;
        return length;
    }
    // A lossy codec starts a little before the target (before the song's start too: the encoder's
    // delay primes it), so that what is heard from the target on is what playing from the start
    // gives. Where the container lands past that, it is asked again further back, at last from the
    // file opened afresh.
    qint64 preroll = s.prerollNeeded ? std::max<qint64>(s.codec->seek_preroll, s.rate / 10) : 0;
    const qint64 origin = s.originPts == AV_NOPTS_VALUE ? 0 : s.originPts;
    for (int attempt = 0;; ++attempt) {
        const bool fromTheStart = attempt == 3 || s.seeksFromTheStart;
        const qint64 from = fromTheStart ? 0 : target - preroll;
        const qint64 ts = origin + av_rescale_q(from, AVRational{1, s.rate}, s.timeBase);
        bool sought = false;
        if (fromTheStart)
            sought = restart();
        else
            sought =
                avformat_seek_file(s.format, s.stream, std::numeric_limits<int64_t>::min(), ts, ts, 0) >= 0 ||
                av_seek_frame(s.format, s.stream, ts, AVSEEK_FLAG_BACKWARD) >= 0;
        preroll = preroll * 4 + s.rate;
        if (!sought) {
            if (fromTheStart) {
                s.ended = s.failed = true;
                return s.position;
            }
            continue;
        }
        avcodec_flush_buffers(s.codec);
        s.pending.clear();
        s.pendingAt = 0;
        s.draining = false;
        s.ended = false;
        s.failed = false;
        s.dropUntil = target;
        s.nextStart = from;
        while (s.pending.isEmpty() && decodeFrame()) {
        }
        if (s.pending.isEmpty() || s.pendingStart <= target || fromTheStart)
            break;
    }
    s.dropUntil = kNoDrop;
    if (s.pending.isEmpty()) {
        s.ended = true;
        s.position = length > 0 ? length : target;
    } else {
        s.position = s.pendingStart;
    }
    return s.position;
}

void AvDecoder::scan(std::stop_token stop) {
    State& s = *s_;
    if (s.scanned)
        return;
    const qint64 was = s.position;
    if (was != 0)
        seekFrame(0);
    s.stop = std::move(stop);
    std::array<char, 64 * 1024> scratch{};
    while (read(scratch.data(), scratch.size()) > 0) {
    }
    const bool stopped = s.stop.stop_requested();
    s.stop = {};
    if (!stopped) {
        s.exact = s.position;
        s.scanned = s.exact > 0;
    }
    seekFrame(was);
}

namespace {

Result<std::unique_ptr<SongDecoder>> openSong(std::unique_ptr<QIODevice> song, const QString& name) {
    Result<std::unique_ptr<AvDecoder>> opened = AvDecoder::open(std::move(song), name);
    if (!opened)
        return opened.error();
    return std::unique_ptr<SongDecoder>(std::move(opened).value());
}

const AvPlugin kTable{openSong};

} // namespace

} // namespace lyalbum::player

extern "C" Q_DECL_EXPORT const void* lyalbumPluginTable(const char* stamp) {
    return lyalbum::plugins::tableFor(stamp, lyalbum::player::kTable);
}
