// The video writer plugin: everything of the exported video that needs FFmpeg.
#include "core/plugins/PluginLibrary.h"
#include "core/video/VideoPlugin.h"

#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace lyalbum::video {
namespace {

// The program's words for a file system error (a full disk says so), handed in by the program.
QString (*fileErrorCause)(int code) = nullptr;

// AAC bit rate in bits per second for both channels together; open hands it to the sound encoder.
constexpr int kSoundBitRate = 192000;
// Cue times arrive in milliseconds. writeCue stamps its packets in this base and then rescales
// them to the cue stream's own base, which the muxer may change when it writes the header.
constexpr AVRational kCueTimeBase{1, 1000};

// The buffer starts zeroed and av_strerror is given its full size, so the text is terminated even
// for a code FFmpeg has no words for.
QString ffmpegText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

// The file system's errors in the program's words (a full disk says so); the others as FFmpeg
// tells them.
Error writeError(int error) {
    // FFmpeg reports a system error as the negated errno, so negating it recovers the errno: -5
    // gives 5, which lies in 1..4095 and goes to the program's wording. FFmpeg's own tagged errors
    // are large negative numbers whose negation falls past 4096, so they get FFmpeg's text.
    // FFmpeg's text is also used while no handler has been handed in.
    const int code = -error;
    const QString cause =
        code > 0 && code < 4096 && fileErrorCause ? fileErrorCause(code) : ffmpegText(error);
    return Error{ErrorKind::Io, QStringLiteral("无法写入视频文件（%1）").arg(cause)};
}

// Both the step that failed and FFmpeg's own text go into the message. The kind is always Io, the
// same as for file errors.
Error encoderError(const char* what, int error) {
    return Error{ErrorKind::Io,
                 QStringLiteral("无法制作视频：%1（%2）").arg(QString::fromUtf8(what), ffmpegText(error))};
}

// Appends the low `bytes` bytes of value, most significant first. For example, 18 with 4 bytes
// gives 00 00 00 12, while 0x10005 with 2 bytes gives 00 05 and drops the higher byte.
void putBigEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The tx3g sample description a mov_text track needs: centred at the bottom, white, one font.
QByteArray textSampleDescription() {
    QByteArray d;
    putBigEndian(d, 0, 4);          // display flags
    d.append('\x01');               // centred
    d.append('\xFF');               // at the bottom
    putBigEndian(d, 0, 4);          // no background
    putBigEndian(d, 0, 8);          // default text box
    putBigEndian(d, 0, 4);          // style: first and last character
    putBigEndian(d, 1, 2);          // font 1
    d.append('\0');                 // plain face
    d.append('\x12');               // size
    putBigEndian(d, 0xFFFFFFFF, 4); // white, opaque
    // 18 is the whole box: 4 for this size, 4 for the tag, 2 for the entry count, 2 for the font
    // id, 1 for the name length and 5 for the name.
    putBigEndian(d, 18, 4);         // the font table box
    d.append("ftab", 4);
    // One entry in the font table.
    putBigEndian(d, 1, 2);
    // The entry's font id, 1, which is the font the style record above points at.
    putBigEndian(d, 1, 2);
    // The name's length, five bytes.
    d.append('\x05');
    d.append("Serif", 5);
    return d;
}

// Frees the scaler context when the thread-local cache in convertImage replaces it or its thread
// ends.
struct SwsDeleter {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};

// Converts a QImage of the frame's form to planar Y'CbCr (with alpha when asked).
bool convertImage(const QImage& image, AVPixelFormat to, uint8_t* const planes[4], const int strides[4]) {
    // The 32-bit QImage formats pass through unconverted. Any other format becomes ARGB32 when an
    // alpha plane is wanted, and RGB32 otherwise.
    const QImage source =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
            ? image
            : image.convertToFormat(to == AV_PIX_FMT_YUVA420P ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage's 32-bit formats are B, G, R, A in memory on a little-endian machine.
    const AVPixelFormat from = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    const int w = source.width();
    const int h = source.height();
    // Each thread keeps its own scaler. sws_getCachedContext reuses the context it is given when
    // sizes and formats match and builds another when they differ. release hands the old context
    // over, and reset takes back whatever comes out, null included.
    thread_local std::unique_ptr<SwsContext, SwsDeleter> cached;
    SwsContext* context =
        sws_getCachedContext(cached.release(), w, h, from, w, h, to,
                             SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr, nullptr, nullptr);
    cached.reset(context);
    if (!context)
        return false;
    // Studio range, BT.709: what HD players assume and what the stream says.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // The source table is marked full range (1), because QImage pixels span 0..255, and the
    // destination is marked studio range (0). Brightness is 0, and contrast and saturation are 1
    // << 16, which is 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(context, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
    // The source is packed, so it has one plane. bytesPerLine includes any padding QImage keeps at
    // the end of a row.
    const uint8_t* sourcePlanes[4] = {source.constBits(), nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {static_cast<int>(source.bytesPerLine()), 0, 0, 0};
    // The conversion counts as done only when all h rows came out.
    return sws_scale(context, sourcePlanes, sourceStrides, 0, h, planes, strides) == h;
}

struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPointer = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePointer = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPointer = std::unique_ptr<AVPacket, PacketDeleter>;

// Both sides are rounded down to even because each 4:2:0 chroma sample covers a 2×2 block. For
// example, 1919×1081 becomes 1918×1080, cropped from the top-left corner. A failed conversion
// gives an empty picture.
YuvPicture yuvOf(const QImage& frame) {
    YuvPicture picture(QSize(frame.width() & ~1, frame.height() & ~1));
    const QImage even = picture.size == frame.size() ? frame : frame.copy(QRect(QPoint(), picture.size));
    uint8_t* planes[4] = {picture.y.data(), picture.u.data(), picture.v.data(), nullptr};
    // The strides equal the plane widths, so the picture's vectors hold rows with no padding
    // between them.
    const int strides[4] = {picture.size.width(), picture.chromaWidth(), picture.chromaWidth(), 0};
    if (!convertImage(even, AV_PIX_FMT_YUV420P, planes, strides))
        return {};
    return picture;
}

YuvOverlay overlayOf(const QImage& band, int top) {
    YuvOverlay overlay;
    // Rounding the top down to even lines the band's chroma rows up with the frame's; for example,
    // 101 becomes 100.
    overlay.top = top & ~1;
    overlay.picture = YuvPicture(QSize(band.width() & ~1, band.height() & ~1));
    const QSize size = overlay.picture.size;
    // The alpha plane matches the luma plane in size.
    overlay.alpha.resize(overlay.picture.y.size());
    const QImage even = size == band.size() ? band : band.copy(QRect(QPoint(), size));
    uint8_t* planes[4] = {overlay.picture.y.data(), overlay.picture.u.data(), overlay.picture.v.data(),
                          overlay.alpha.data()};
    const int strides[4] = {size.width(), size.width() / 2, size.width() / 2, size.width()};
    // The band is always made ARGB32 so its alpha reaches the fourth plane, which YUVA420P fills.
    if (!convertImage(even.convertToFormat(QImage::Format_ARGB32), AV_PIX_FMT_YUVA420P, planes, strides))
        return {};
    // The colour planes are covered as much as the four pixels they stand for.
    const int cw = size.width() / 2;
    const int ch = size.height() / 2;
    overlay.chromaAlpha.resize(static_cast<std::size_t>(cw) * ch);
    for (int y = 0; y < ch; ++y) {
        const uint8_t* a0 = overlay.alpha.data() + static_cast<std::size_t>(2 * y) * size.width();
        const uint8_t* a1 = a0 + size.width();
        for (int x = 0; x < cw; ++x)
            overlay.chromaAlpha[static_cast<std::size_t>(y) * cw + x] =
                static_cast<uint8_t>((a0[2 * x] + a0[2 * x + 1] + a1[2 * x] + a1[2 * x + 1] + 2) / 4);
    }
    return overlay;
}

// ---- the resampler ----

class FfmpegResampler final : public Resampler {
public:
    // isValid is false when setup in the constructor failed. kTable then returns no resampler at
    // all.
    explicit FfmpegResampler(int inputRate);
    bool isValid() const { return context_->swr != nullptr; }
    void convert(const qint16* stereo, int frames, std::vector<float>& out) override;

private:
    struct Context {
        SwrContext* swr = nullptr;
        ~Context() { swr_free(&swr); }
    };
    std::unique_ptr<Context> context_;
};

FfmpegResampler::FfmpegResampler(int inputRate) : context_(std::make_unique<Context>()) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Converts interleaved 16-bit stereo at inputRate to interleaved float stereo at kSoundRate.
    // If either allocation or init fails, the context is freed and swr stays null, which convert
    // then treats as a no-op.
    if (swr_alloc_set_opts2(&context_->swr, &stereo, AV_SAMPLE_FMT_FLT, kSoundRate, &stereo,
                            AV_SAMPLE_FMT_S16, inputRate, 0, nullptr) < 0 ||
        swr_init(context_->swr) < 0)
        swr_free(&context_->swr);
}

void FfmpegResampler::convert(const qint16* stereo, int frames, std::vector<float>& out) {
    if (!context_->swr)
        return;
    // swr_get_out_samples bounds the output for this input plus whatever the resampler still
    // holds. out grows by that many stereo frames, two floats each, and then shrinks to what was
    // really made. For example, room 1100 and made 1088 leave out 2176 floats longer than before.
    const int room = swr_get_out_samples(context_->swr, frames);
    if (room <= 0)
        return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room) * 2);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(out.data() + at)};
    const uint8_t* inPlanes[1] = {reinterpret_cast<const uint8_t*>(stereo)};
    // A null input flushes what the resampler still holds in its delay.
    const int made = swr_convert(context_->swr, outPlanes, room, stereo ? inPlanes : nullptr, frames);
    // An error counts as nothing made, so out returns to its earlier size.
    out.resize(at + static_cast<std::size_t>(std::max(made, 0)) * 2);
}

// ---- the writer ----

class FfmpegWriter final : public VideoWriter {
public:
    struct State;
    static Result<std::unique_ptr<VideoWriter>> open(const QString& path, const EncoderSettings& settings);
    explicit FfmpegWriter(std::unique_ptr<State> state);
    ~FfmpegWriter() override;
    Result<void> writePicture(const YuvPicture& picture, qint64 count) override;
    Result<void> writeSound(const float* stereo, qint64 frames) override;
    Result<void> writeCue(qint64 startMs, qint64 endMs, const QString& text) override;
    Result<void> finish() override;
    qint64 framesWritten() const override;
    qint64 soundFramesWritten() const override;

private:
    std::unique_ptr<State> state_;
};

struct FfmpegWriter::State {
    AVFormatContext* format = nullptr;
    CodecPointer video;
    CodecPointer sound;
    AVStream* videoStream = nullptr;
    AVStream* soundStream = nullptr;
    AVStream* cueStream = nullptr;
    // One packet is reused by drain and by writeCue. Writing it hands its data to the muxer and
    // leaves it blank for the next use.
    PacketPointer packet{av_packet_alloc()};
    FramePointer soundFrame;
    // After each writeSound, fewer than 2 × frame_size floats remain here, in left, right order.
    std::vector<float> soundPending; // interleaved, less than one AAC frame
    // The count of pictures sent, which is also the next video pts in 1/30 s units.
    qint64 frames = 0;
    // The count of sound frames sent, which is also the next sound pts, since the sound time base
    // is one sample.
    qint64 soundFrames = 0;
    // The end in ms of the last cue accepted. writeCue drops any cue that starts before it, so
    // cues never overlap.
    qint64 lastCueEnd = 0;
    bool headerWritten = false;
    // Makes finish do its work only once.
    bool finished = false;

    // Closes the file if finish did not (avio_closep there leaves pb null) and frees the muxer
    // with its streams. A writer dropped before finish leaves a file with no trailer.
    ~State() {
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Pulls every packet the encoder has ready. EAGAIN (it wants more input) and EOF (fully
    // flushed) both end with success. Timestamps move from the codec's base to the stream's, which
    // the muxer may have changed, before the interleaved write.
    Result<void> drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return {};
            if (got < 0)
                return encoderError("编码失败", got);
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (const int written = av_interleaved_write_frame(format, packet.get()); written < 0)
                return writeError(written);
        }
    }

    // Moves the first count interleaved frames from pending into the planar frame, where count is
    // at most the frame_size the buffer was allocated for. av_frame_make_writable is needed
    // because the encoder may still hold a reference to the buffer from the previous send.
    Result<void> sendSound(int count) {
        AVFrame* frame = soundFrame.get();
        if (const int e = av_frame_make_writable(frame); e < 0)
            return encoderError("声音编码失败", e);
        frame->nb_samples = count;
        auto* left = reinterpret_cast<float*>(frame->data[0]);
        auto* right = reinterpret_cast<float*>(frame->data[1]);
        for (int i = 0; i < count; ++i) {
            left[i] = soundPending[2 * static_cast<std::size_t>(i)];
            right[i] = soundPending[2 * static_cast<std::size_t>(i) + 1];
        }
        // The pts is counted in samples. With a frame_size of 1024, the third frame gets pts 2048.
        frame->pts = soundFrames;
        soundFrames += count;
        // The frames just sent are erased, so any remainder moves to the front.
        soundPending.erase(soundPending.begin(),
                           soundPending.begin() + 2 * static_cast<std::ptrdiff_t>(count));
        if (const int e = avcodec_send_frame(sound.get(), frame); e < 0)
            return encoderError("声音编码失败", e);
        return drain(sound.get(), soundStream);
    }
};

FfmpegWriter::FfmpegWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}
FfmpegWriter::~FfmpegWriter() = default;

Result<std::unique_ptr<VideoWriter>> FfmpegWriter::open(const QString& path,
                                                        const EncoderSettings& settings) {
    // What goes wrong is told in the result, not printed (libx264 prints its statistics).
    static std::once_flag quiet;
    // The log level is process-wide, so it is set once for every writer.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    auto s = std::make_unique<State>();
    // The "file:" prefix makes FFmpeg read the path as a local file, even if it contains a colon.
    const QByteArray url = "file:" + path.toUtf8();
    // The container is named as mp4 rather than guessed from the file's extension. On any early
    // return, State's destructor frees what exists; pb is not opened yet.
    if (const int e = avformat_alloc_output_context2(&s->format, nullptr, "mp4", url.constData()); e < 0)
        return encoderError("不能建立 MP4 文件", e);

    // H.264 that phones play: High profile, level 4.0 for 1080p30 and 3.1 up to 720p30.
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264)
        return Error{ErrorKind::Io, QStringLiteral("无法制作视频：FFmpeg 中没有 libx264 编码器")};
    s->video.reset(avcodec_alloc_context3(h264));
    AVCodecContext* v = s->video.get();
    v->width = settings.frameSize.width();
    v->height = settings.frameSize.height();
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    // The frame rate is fixed at 30 per second, so each pts step is one frame.
    v->time_base = AVRational{1, 30};
    v->framerate = AVRational{30, 1};
    v->sample_aspect_ratio = AVRational{1, 1};
    v->color_range = AVCOL_RANGE_MPEG;
    v->colorspace = AVCOL_SPC_BT709;
    v->color_primaries = AVCOL_PRI_BT709;
    v->color_trc = AVCOL_TRC_BT709;
    // libx264 keeps frames for each of its threads: past a few threads the memory grows (tens of
    // megabytes each at 1080p) while still photos gain little speed.
    v->thread_count = std::clamp(QThread::idealThreadCount() * 3 / 2, 1, 4);
    // Only sizes above 1280×720 are large. 1280×720 itself gets level 3.1, and 1920×1080 gets 4.0.
    const bool large = v->width * v->height > 1280 * 720;
    v->level = large ? 40 : 31;
    // The level's largest rate and buffer (High profile), so no frame outgrows what it promises.
    v->rc_max_rate = large ? 20'000'000 : 14'000'000;
    v->rc_buffer_size = large ? 25'000'000 : 14'000'000;
    // When the muxer wants it, the codec header goes into extradata rather than in front of each
    // key frame.
    if (s->format->oformat->flags & AVFMT_GLOBALHEADER)
        v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* videoOptions = nullptr;
    av_dict_set(&videoOptions, "preset", kX264Preset, 0);
    av_dict_set(&videoOptions, "tune", kX264Tune, 0);
    av_dict_set(&videoOptions, "profile", "high", 0);
    av_dict_set(&videoOptions, "crf", QByteArray::number(kX264Crf).constData(), 0);
    // avcodec_open2 takes out the options it used. av_dict_free then frees whatever is left.
    const int opened = avcodec_open2(v, h264, &videoOptions);
    av_dict_free(&videoOptions);
    if (opened < 0)
        return encoderError("不能启动 H.264 编码器", opened);
    s->videoStream = avformat_new_stream(s->format, nullptr);
    if (!s->videoStream)
        return encoderError("不能建立视频轨", AVERROR(ENOMEM));
    s->videoStream->time_base = v->time_base;
    s->videoStream->avg_frame_rate = v->framerate;
    // The parameters are copied after the encoder opens, so the stream gets the encoder's
    // extradata.
    avcodec_parameters_from_context(s->videoStream->codecpar, v);

    if (settings.withSound) {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac)
            return Error{ErrorKind::Io, QStringLiteral("无法制作视频：FFmpeg 中没有 AAC 编码器")};
        s->sound.reset(avcodec_alloc_context3(aac));
        AVCodecContext* a = s->sound.get();
        a->sample_rate = kSoundRate;
        a->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        a->bit_rate = kSoundBitRate;
        // With a time base of one sample, sample counts serve directly as pts.
        a->time_base = AVRational{1, kSoundRate};
        if (s->format->oformat->flags & AVFMT_GLOBALHEADER)
            a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int e = avcodec_open2(a, aac, nullptr); e < 0)
            return encoderError("不能启动 AAC 编码器", e);
        s->soundStream = avformat_new_stream(s->format, nullptr);
        if (!s->soundStream)
            return encoderError("不能建立声音轨", AVERROR(ENOMEM));
        s->soundStream->time_base = a->time_base;
        avcodec_parameters_from_context(s->soundStream->codecpar, a);
        // One frame sized to the encoder's frame_size, which sendSound refills for every send.
        s->soundFrame.reset(av_frame_alloc());
        AVFrame* f = s->soundFrame.get();
        f->format = AV_SAMPLE_FMT_FLTP;
        f->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        f->sample_rate = kSoundRate;
        f->nb_samples = a->frame_size;
        if (const int e = av_frame_get_buffer(f, 0); e < 0)
            return encoderError("声音编码失败", e);
    }

    if (settings.withCues) {
        // The cue track has no encoder; writeCue hands ready-made tx3g samples to the muxer.
        s->cueStream = avformat_new_stream(s->format, nullptr);
        if (!s->cueStream)
            return encoderError("不能建立字幕轨", AVERROR(ENOMEM));
        AVCodecParameters* p = s->cueStream->codecpar;
        p->codec_type = AVMEDIA_TYPE_SUBTITLE;
        p->codec_id = AV_CODEC_ID_MOV_TEXT;
        const QByteArray description = textSampleDescription();
        // FFmpeg wants zeroed padding after extradata. The buffer belongs to codecpar from here
        // on.
        p->extradata = static_cast<uint8_t*>(av_mallocz(description.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(p->extradata, description.constData(), description.size());
        p->extradata_size = static_cast<int>(description.size());
        s->cueStream->time_base = kCueTimeBase;
        // An ISO 639-2 language code for the cue track.
        av_dict_set(&s->cueStream->metadata, "language", "chi", 0);
    }

    // The file is created only after every stream is set up, so a failure before this point leaves
    // nothing on disk.
    if (const int e = avio_open(&s->format->pb, url.constData(), AVIO_FLAG_WRITE); e < 0)
        return writeError(e);
    AVDictionary* muxOptions = nullptr;
    // faststart moves the index to the front of the file when the trailer is written.
    av_dict_set(&muxOptions, "movflags", "+faststart", 0);
    const int header = avformat_write_header(s->format, &muxOptions);
    av_dict_free(&muxOptions);
    if (header < 0)
        return writeError(header);
    s->headerWritten = true;
    return std::unique_ptr<VideoWriter>(std::make_unique<FfmpegWriter>(std::move(s)));
}

// One picture is sent count times with consecutive pts. For example, frames at 30 and count 90
// give pts 30..119, which is three seconds of a still. A count of 0 sends nothing.
Result<void> FfmpegWriter::writePicture(const YuvPicture& picture, qint64 count) {
    State& s = *state_;
    AVCodecContext* v = s.video.get();
    if (picture.size != QSize(v->width, v->height))
        return Error{ErrorKind::Io, QStringLiteral("无法制作视频：画面大小不对")};
    // av_frame_get_buffer may pad each row, so the tightly packed rows are copied one at a time.
    FramePointer frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = v->width;
    frame->height = v->height;
    if (const int e = av_frame_get_buffer(frame.get(), 0); e < 0)
        return encoderError("视频编码失败", e);
    const std::vector<uint8_t>* planes[3] = {&picture.y, &picture.u, &picture.v};
    for (int p = 0; p < 3; ++p) {
        const int w = p == 0 ? v->width : v->width / 2;
        const int h = p == 0 ? v->height : v->height / 2;
        for (int row = 0; row < h; ++row)
            std::memcpy(frame->data[p] + static_cast<std::ptrdiff_t>(row) * frame->linesize[p],
                        planes[p]->data() + static_cast<std::size_t>(row) * w, static_cast<std::size_t>(w));
    }
    // The encoder takes a reference and copies the planes in: one frame serves a still's run.
    for (qint64 i = 0; i < count; ++i) {
        frame->pts = s.frames++;
        if (const int e = avcodec_send_frame(v, frame.get()); e < 0)
            return encoderError("视频编码失败", e);
        if (Result<void> drained = s.drain(v, s.videoStream); !drained)
            return drained;
    }
    return {};
}

// Does nothing when the video has no sound. Only whole encoder frames are sent. For example, with
// frame_size 1024 and 2500 frames pending, two frames go out and 452 stay pending.
Result<void> FfmpegWriter::writeSound(const float* stereo, qint64 frames) {
    State& s = *state_;
    if (!s.sound)
        return {};
    s.soundPending.insert(s.soundPending.end(), stereo, stereo + 2 * frames);
    const int frameSize = s.sound->frame_size;
    while (s.soundPending.size() >= 2 * static_cast<std::size_t>(frameSize)) {
        if (Result<void> sent = s.sendSound(frameSize); !sent)
            return sent;
    }
    return {};
}

// Cues are dropped without an error when there is no cue track, when the span is empty or runs
// backwards, or when the cue overlaps the last one. For example, after a cue ending at 5000, a cue
// starting at 4900 is dropped and one starting at 5000 is kept.
Result<void> FfmpegWriter::writeCue(qint64 startMs, qint64 endMs, const QString& text) {
    State& s = *state_;
    if (!s.cueStream || endMs <= startMs || startMs < s.lastCueEnd)
        return {};
    // A tx3g sample: the text's length, then the text in UTF-8.
    QByteArray utf8 = text.toUtf8().left(0xFFFF);
    QByteArray sample;
    putBigEndian(sample, static_cast<quint32>(utf8.size()), 2);
    sample += utf8;
    AVPacket* p = s.packet.get();
    if (const int e = av_new_packet(p, static_cast<int>(sample.size())); e < 0)
        return encoderError("字幕写入失败", e);
    std::memcpy(p->data, sample.constData(), sample.size());
    // The pts and dts are still in ms here; the rescale below converts them.
    p->pts = p->dts = startMs;
    p->duration = endMs - startMs;
    // Every text sample stands alone, so every sample is a key sample.
    p->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(p, kCueTimeBase, s.cueStream->time_base);
    p->stream_index = s.cueStream->index;
    s.lastCueEnd = endMs;
    if (const int written = av_interleaved_write_frame(s.format, p); written < 0)
        return writeError(written);
    return {};
}

// The order is fixed: leftover sound goes out as a short last frame, then the AAC encoder is
// flushed, then the video encoder, then the trailer is written and the file closed. A second call
// returns success and does nothing.
Result<void> FfmpegWriter::finish() {
    State& s = *state_;
    if (s.finished)
        return {};
    s.finished = true;
    if (s.sound) {
        if (!s.soundPending.empty()) {
            if (Result<void> sent = s.sendSound(static_cast<int>(s.soundPending.size() / 2)); !sent)
                return sent;
        }
        // A null frame puts the encoder into draining, so drain then runs until EOF.
        avcodec_send_frame(s.sound.get(), nullptr);
        if (Result<void> drained = s.drain(s.sound.get(), s.soundStream); !drained)
            return drained;
    }
    avcodec_send_frame(s.video.get(), nullptr);
    if (Result<void> drained = s.drain(s.video.get(), s.videoStream); !drained)
        return drained;
    if (const int e = av_write_trailer(s.format); e < 0)
        return writeError(e);
    // Catches write errors the buffered output held back that the trailer did not report.
    if (s.format->pb->error < 0)
        return writeError(s.format->pb->error);
    // Closing flushes the last buffered bytes. avio_closep also nulls pb, so State's destructor
    // will not close it again.
    if (const int e = avio_closep(&s.format->pb); e < 0)
        return writeError(e);
    return {};
}

qint64 FfmpegWriter::framesWritten() const {
    return state_->frames;
}

qint64 FfmpegWriter::soundFramesWritten() const {
    return state_->soundFrames;
}

// The open entry stores the error-wording handler in the file-wide pointer before opening. Every
// writer then uses the handler given last.
const VideoPlugin kTable{
    [](const QString& path, const EncoderSettings& settings, QString (*cause)(int)) {
        fileErrorCause = cause;
        return FfmpegWriter::open(path, settings);
    },
    [](int inputRate) -> std::unique_ptr<Resampler> {
        // A resampler whose setup failed is never handed out; the caller gets null instead.
        auto resampler = std::make_unique<FfmpegResampler>(inputRate);
        if (!resampler->isValid())
            return nullptr;
        return resampler;
    },
    [](const QImage& frame, YuvPicture& out) { out = yuvOf(frame); },
    [](const QImage& band, int top, YuvOverlay& out) { out = overlayOf(band, top); },
};

} // namespace
} // namespace lyalbum::video

// The exported C entry point. It gives the caller's stamp and this file's table to tableFor and
// returns what tableFor returns.
extern "C" Q_DECL_EXPORT const void* lyalbumPluginTable(const char* stamp) {
    return lyalbum::plugins::tableFor(stamp, lyalbum::video::kTable);
}
