/*
 * Reads video and sound files back through FFmpeg for the tests. Input and Decoder each own an
 * opened context. decodeAll pushes one stream's packets through a decoder and hands each frame,
 * with that stream's time base, to a callback; probeVideo, decodedFrameAt and decodedSound all
 * build on it. probeVideo also collects subtitle packets and checks the order of the boxes in the
 * raw bytes. psnr and correlation compare decoded results with the expected ones.
 */
#include "VideoProbe.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <functional>
#include <memory>

namespace lyalbum::test {
namespace {

struct Input {
    AVFormatContext* format = nullptr;
    // Opens the file, then reads packets to fill in the stream parameters; if either step fails,
    // format is null, and every caller checks that first.
    explicit Input(const QString& path) {
        if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            format = nullptr;
        else if (avformat_find_stream_info(format, nullptr) < 0)
            avformat_close_input(&format);
    }
    ~Input() { avformat_close_input(&format); }
};

struct Decoder {
    AVCodecContext* codec = nullptr;
    // Copies the stream's parameters into a new codec context and opens it; on failure the context
    // is freed and codec is left null.
    explicit Decoder(const AVStream* stream) {
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        if (avcodec_parameters_to_context(codec, stream->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0)
            avcodec_free_context(&codec);
    }
    ~Decoder() { avcodec_free_context(&codec); }
};

// Every decoded frame of the stream of that type, in order.
void decodeAll(const QString& path, AVMediaType type,
               const std::function<void(const AVFrame&, AVRational)>& take) {
    Input input(path);
    if (!input.format)
        return;
    const int index = av_find_best_stream(input.format, type, -1, -1, nullptr, 0);
    if (index < 0)
        return;
    const AVStream* stream = input.format->streams[index];
    Decoder decoder(stream);
    if (!decoder.codec)
        return;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every frame the decoder has ready; the loop stops at the first negative result,
    // including the decoder asking for more input.
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.codec, frame) >= 0) {
            take(*frame, stream->time_base);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input.format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder.codec, packet) >= 0)
            receive();
        // The packet is unreferenced after each read, so the same AVPacket can be filled again.
        av_packet_unref(packet);
    }
    // A null packet puts the decoder into draining mode, so frames it still holds for reordering
    // come out in this last receive.
    avcodec_send_packet(decoder.codec, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&packet);
}

ProbedStream streamOf(const AVStream* stream) {
    const AVCodecParameters* p = stream->codecpar;
    ProbedStream s;
    s.codec = QString::fromUtf8(avcodec_get_name(p->codec_id));
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format)))
            s.format = QString::fromUtf8(name);
        s.frameRate = av_q2d(stream->avg_frame_rate);
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (const char* name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(p->format)))
            s.format = QString::fromUtf8(name);
    }
    if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0))
        s.language = QString::fromUtf8(language->value);
    s.width = p->width;
    s.height = p->height;
    s.profile = p->profile;
    s.level = p->level;
    s.sampleRate = p->sample_rate;
    s.channels = p->ch_layout.nb_channels;
    // Duration in stream ticks times the time base: 450000 ticks at 1/90000 give 5.0 s. A duration
    // that is not positive gives 0.
    s.seconds = stream->duration > 0 ? stream->duration * av_q2d(stream->time_base) : 0;
    return s;
}

} // namespace

ProbedVideo probeVideo(const QString& path) {
    ProbedVideo probed;
    {
        Input input(path);
        if (!input.format) {
            probed.error = QStringLiteral("FFmpeg cannot open ") + path;
            return probed;
        }
        for (unsigned i = 0; i < input.format->nb_streams; ++i) {
            const AVStream* stream = input.format->streams[i];
            // When a file has several streams of one type, the last of each type is the one kept.
            switch (stream->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                probed.video = streamOf(stream);
                break;
            case AVMEDIA_TYPE_AUDIO:
                probed.sound = streamOf(stream);
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                probed.cues = streamOf(stream);
                break;
            default:
                break;
            }
        }
        // Subtitle samples as the demuxer gives them: a 16-bit length, then the UTF-8 text.
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input.format, packet) >= 0) {
            const AVStream* stream = input.format->streams[packet->stream_index];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && packet->size >= 2) {
                // The first two bytes are the big-endian text length. Bytes 00 05 "hello" in a
                // 7-byte packet give a length of 5, and 5 + 2 ≤ 7, so the cue is kept; a zero
                // length or one that runs past the packet is dropped.
                const int length = (packet->data[0] << 8) | packet->data[1];
                if (length > 0 && length + 2 <= packet->size) {
                    // unit turns stream ticks into milliseconds: at a time base of 1/1000 it is 1,
                    // so pts 2000 with duration 1500 becomes a cue from 2000 to 3500 ms.
                    const double unit = av_q2d(stream->time_base) * 1000;
                    probed.cueList.push_back(
                        {std::llround(packet->pts * unit),
                         std::llround((packet->pts + packet->duration) * unit),
                         QString::fromUtf8(reinterpret_cast<const char*>(packet->data + 2), length)});
                }
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    // The input above is closed by now; decodeAll opens the file again and counts every frame the
    // decoder gives, including the frames drained at the end.
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame&, AVRational) { ++probed.videoFrames; });
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // The first occurrence of each box name in the raw bytes decides the order; indexFirst
        // stays false when either name is missing or the file cannot be read.
        const qsizetype moov = bytes.indexOf("moov");
        const qsizetype mdat = bytes.indexOf("mdat");
        probed.indexFirst = moov >= 0 && mdat >= 0 && moov < mdat;
    }
    return probed;
}

QImage decodedFrameAt(const QString& path, qint64 ms) {
    QImage shown;
    decodeAll(path, AVMEDIA_TYPE_VIDEO, [&](const AVFrame& frame, AVRational timeBase) {
        const qint64 at = frame.best_effort_timestamp;
        // Frames with no timestamp or later than ms are skipped, and each earlier frame replaces
        // shown, so the result is the last decoded frame at or before ms. At 25 fps and ms 100,
        // the frames at 0, 40 and 80 ms pass and the 80 ms one is kept. With no such frame the
        // image stays null.
        if (at == AV_NOPTS_VALUE || std::llround(at * av_q2d(timeBase) * 1000) > ms)
            return;
        QImage rgb(frame.width, frame.height, QImage::Format_RGB32);
        // On little-endian machines, BGRA bytes match Format_RGB32's layout. A scaler is made and
        // freed for each kept frame.
        SwsContext* sws = sws_getContext(
            frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
            AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        // An unspecified matrix falls back to swscale's default. The source is read as full range
        // when the frame says JPEG range, and the output is full range. Brightness 0 with contrast
        // and saturation at 1<<16 (1.0 in 16.16 fixed point) leave the picture as decoded.
        const int space = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame.colorspace;
        sws_setColorspaceDetails(sws, sws_getCoefficients(space), frame.color_range == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        uint8_t* planes[4] = {rgb.bits(), nullptr, nullptr, nullptr};
        const int strides[4] = {static_cast<int>(rgb.bytesPerLine()), 0, 0, 0};
        sws_scale(sws, frame.data, frame.linesize, 0, frame.height, planes, strides);
        sws_freeContext(sws);
        shown = rgb;
    });
    return shown;
}

std::vector<float> decodedSound(const QString& path) {
    std::vector<float> mono;
    SwrContext* swr = nullptr;
    decodeAll(path, AVMEDIA_TYPE_AUDIO, [&](const AVFrame& frame, AVRational) {
        // The resampler is built from the first frame's layout, format and rate, to mono float at
        // 48000 Hz, and every later frame goes through that same resampler.
        if (!swr) {
            AVChannelLayout out = AV_CHANNEL_LAYOUT_MONO;
            AVChannelLayout in{};
            av_channel_layout_copy(&in, &frame.ch_layout);
            swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, 48000, &in,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
            swr_init(swr);
            av_channel_layout_uninit(&in);
        }
        // room is the resampler's upper bound for this input plus what it has buffered; the vector
        // grows by that much, then shrinks to the count actually made, with a negative result
        // counted as 0.
        const int room = swr_get_out_samples(swr, frame.nb_samples);
        const std::size_t at = mono.size();
        mono.resize(at + static_cast<std::size_t>(room));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(mono.data() + at)};
        const int made =
            swr_convert(swr, out, room, const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        mono.resize(at + static_cast<std::size_t>(std::max(made, 0)));
    });
    // Converting with no input flushes the samples the resampler still holds; a file with no
    // decodable sound never makes one and returns an empty vector.
    if (swr) {
        const int room = swr_get_out_samples(swr, 0);
        const std::size_t at = mono.size();
        mono.resize(at + static_cast<std::size_t>(std::max(room, 0)));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(mono.data() + at)};
        const int made = swr_convert(swr, out, room, nullptr, 0);
        mono.resize(at + static_cast<std::size_t>(std::max(made, 0)));
        swr_free(&swr);
    }
    return mono;
}

double psnr(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = qRed(p[col]) - qRed(q[col]);
            const int dg = qGreen(p[col]) - qGreen(q[col]);
            const int db = qBlue(p[col]) - qBlue(q[col]);
            sum += dr * dr + dg * dg + db * db;
        }
    }
    // The mean is over every pixel and all three channels. Equal pictures give 100 instead of an
    // infinite ratio, and a mean squared error of 1 gives 10·log10(65025) ≈ 48.1 dB.
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse == 0 ? 100 : 10 * std::log10(255.0 * 255.0 / mse);
}

double correlation(const float* a, const float* b, std::size_t n) {
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    // No mean is subtracted, so this is the cosine between the two runs: b = 2·a gives 1 and b =
    // −a gives −1. An all-zero run or n of 0 gives 0.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

} // namespace lyalbum::test
