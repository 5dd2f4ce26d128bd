/*
 * Tests Mp3Decoder on mp3 files that lame encodes into a QTemporaryDir. It covers the length
 * before and after scan(), decoding with read() until it returns 0, exact seeking with seekFrame
 * and frame(), decoding from memory compared with decoding from a file, refusing input that is not
 * an mp3, and files whose sample rate changes partway or whose Xing header claims too many frames.
 * Output frames are two interleaved 16-bit samples, so byte counts divided by kBytesPerFrame (4
 * bytes) give frames. Every decoder comes from openFile or openBytes, and ok() is checked before
 * value() is used.
 */
#include "core/player/Mp3Decoder.h"
#include "Mp3Fixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::player;

namespace {

// One frame is the tolerance used for lengths and seeks throughout these tests.
constexpr qint64 kMp3Frame = 1152; // samples in one MPEG-1 layer III frame

// Reads into a 16 KiB buffer and appends exactly the bytes returned. It stops when read returns 0,
// so callers check ended() and failed() afterwards to tell whether the file ended or decoding
// failed.
QByteArray decodeAll(Mp3Decoder& decoder) {
    QByteArray pcm;
    QByteArray chunk(16384, Qt::Uninitialized);
    while (const qint64 got = decoder.read(chunk.data(), chunk.size()))
        pcm.append(chunk.constData(), got);
    return pcm;
}

// The fixture's directory is removed after each test. song() returns the path even when lame
// fails; the failed EXPECT records the reason.
class Mp3DecoderTest : public ::testing::Test {
protected:
    QString song(const QString& name, double seconds, test::Bitrate bitrate) {
        const QString path = dir.filePath(name);
        QString why;
        EXPECT_TRUE(test::makeMp3(path, seconds, bitrate, &why)) << why.toStdString();
        return path;
    }
    QTemporaryDir dir;
};

// The tone's frequency from its upward zero crossings, left channel.
double toneHz(QByteArrayView pcm, int sampleRate) {
    // Even sample indices are the left channel, so samples[2 * i] is the left sample of frame i.
    const auto* samples = reinterpret_cast<const qint16*>(pcm.data());
    const qsizetype frames = pcm.size() / Mp3Decoder::kBytesPerFrame;
    int crossings = 0;
    for (qsizetype i = 1; i < frames; ++i) {
        if (samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0)
            ++crossings;
    }
    // Frequency is crossings × rate / frames. For example, 0.5 s of 440 Hz at 44100 Hz is 22050
    // frames with about 220 crossings, so 220 × 44100 / 22050 = 440. An empty slice gives 0
    // instead of dividing by zero.
    return frames > 0 ? crossings * static_cast<double>(sampleRate) / frames : 0;
}

} // namespace

// The decoder reports one sample rate for the whole file. At that rate, the output must last as
// long as both parts together and each part must keep its pitch.
TEST_F(Mp3DecoderTest, AFormatChangeInsideTheSongKeepsItsSpeed) {
    const struct {
        const char* what;
        test::Tone first, second;
    } cases[] = {
        {"44.1 kHz then 22.05 kHz", {1.0, 44100, 440}, {1.0, 22050, 660}},
        {"22.05 kHz then 48 kHz", {1.0, 22050, 440}, {1.0, 48000, 660}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("joined.mp3");
        QString why;
        ASSERT_TRUE(test::makeJoinedMp3(path, {c.first, c.second}, &why)) << why.toStdString();
        auto decoder = Mp3Decoder::openFile(path);
        ASSERT_TRUE(decoder.ok()) << decoder.error().message.toStdString();
        Mp3Decoder& d = *decoder.value();
        const int rate = d.sampleRate();
        const QByteArray pcm = decodeAll(d);
        EXPECT_TRUE(d.ended());
        EXPECT_FALSE(d.failed());
        // Played at the rate the decoder gives, the song lasts as long as its parts together
        // (give or take the encoders' padding) and each part keeps its pitch.
        const double seconds = static_cast<double>(pcm.size() / Mp3Decoder::kBytesPerFrame) / rate;
        // The 0.12 s tolerance covers the encoder delay and padding of two headerless parts.
        EXPECT_NEAR(seconds, c.first.seconds + c.second.seconds, 0.12);
        EXPECT_EQ(d.sampleRate(), rate);
        // The number of bytes in 0.25 s. At 44100 Hz this is 11025 frames × 4 = 44100 bytes.
        const qsizetype quarter = static_cast<qsizetype>(0.25 * rate) * Mp3Decoder::kBytesPerFrame;
        const QByteArrayView all(pcm);
        // From 0.25 s to 0.75 s, well inside the first tone and away from the join. The next check
        // uses the stretch from 0.75 s to 0.25 s before the end, inside the second tone. Both
        // allow 3%.
        EXPECT_NEAR(toneHz(all.sliced(quarter, 2 * quarter), rate), c.first.hz, c.first.hz * 0.03);
        EXPECT_NEAR(toneHz(all.sliced(all.size() - 3 * quarter, 2 * quarter), rate), c.second.hz,
                    c.second.hz * 0.03);
    }
}

TEST_F(Mp3DecoderTest, LengthWithinOneFrameAndEveryFrameDecoded) {
    const struct {
        const char* name;
        double seconds;
        test::Bitrate bitrate;
        bool tagged;
    } cases[] = {
        {"cbr.mp3", 1.0, test::Bitrate::Cbr128, false},
        {"vbr.mp3", 2.5, test::Bitrate::Vbr, false},
        {"vbr tagged.mp3", 1.3, test::Bitrate::Vbr, true},
        {"vbr no header.mp3", 2.0, test::Bitrate::VbrNoHeader, false},
    };
    for (const auto& c : cases) {
        const QString path = song(QString::fromLatin1(c.name), c.seconds, c.bitrate);
        if (c.tagged) {
            // The appended ID3v1 block must not be decoded as audio or counted in the length.
            ASSERT_TRUE(test::appendToFile(path, test::id3v1Block({"Song", "Band", "", "", "", 17})));
        }
        auto decoder = Mp3Decoder::openFile(path);
        ASSERT_TRUE(decoder.ok()) << c.name << decoder.error().message.toStdString();
        Mp3Decoder& d = *decoder.value();
        EXPECT_EQ(d.sampleRate(), 44100) << c.name;
        // The length before scanning is an estimate. For a headerless VBR file it must differ from
        // the scanned length by more than one frame.
        const qint64 estimate = d.lengthFrames();
        d.scan();
        EXPECT_TRUE(d.scanned()) << c.name;
        if (c.bitrate == test::Bitrate::VbrNoHeader) {
            EXPECT_GT(std::abs(estimate - d.lengthFrames()), kMp3Frame)
                << "without a header only the scan knows";
        }
        // The exact sample count of the tone. For example, 1.3 s at 44100 Hz is 57330 frames.
        const qint64 truth = std::lround(c.seconds * 44100);
        // Without the LAME header the encoder's delay and padding are not known and are played.
        const qint64 slack = c.bitrate == test::Bitrate::VbrNoHeader ? 2 * kMp3Frame : kMp3Frame;
        EXPECT_NEAR(d.lengthFrames(), truth, slack) << c.name;
        const QByteArray pcm = decodeAll(d);
        EXPECT_TRUE(d.ended()) << c.name;
        EXPECT_FALSE(d.failed()) << c.name;
        // After the scan, the decoded frame count must equal lengthFrames exactly, not just be
        // close.
        EXPECT_EQ(pcm.size() / Mp3Decoder::kBytesPerFrame, d.lengthFrames()) << c.name;
        EXPECT_EQ(Mp3Decoder::framesToMs(d.lengthFrames(), 44100),
                  Mp3Decoder::framesToMs(pcm.size() / 4, 44100));
    }
}

TEST_F(Mp3DecoderTest, SeeksToTheSample) {
    const QString path = song("vbr.mp3", 2.0, test::Bitrate::Vbr);
    auto whole = Mp3Decoder::openFile(path);
    ASSERT_TRUE(whole.ok());
    // Decoding from the start gives the reference bytes for every seek below.
    const QByteArray all = decodeAll(*whole.value());

    const qint64 length = whole.value()->lengthFrames();
    // 44100 + 577 lands partway through an mp3 frame, because 577 is not a multiple of 1152.
    // length - 10 leaves only 10 frames to read.
    for (const qint64 target : {qint64{0}, qint64{1}, qint64{22050}, qint64{44100 + 577}, length - 10}) {
        auto decoder = Mp3Decoder::openFile(path);
        ASSERT_TRUE(decoder.ok());
        Mp3Decoder& d = *decoder.value();
        d.scan();
        // seekFrame returns the frame it landed on, which must equal the target, and frame() must
        // agree.
        EXPECT_EQ(d.seekFrame(target), target);
        EXPECT_EQ(d.frame(), target);
        const QByteArray rest = decodeAll(d);
        EXPECT_EQ(rest.size(), all.size() - target * 4) << target;
        // The same samples as decoding from the start; a frame of slack for the decoder's warm-up.
        const qint64 skip = std::min<qint64>(kMp3Frame * 4, rest.size());
        EXPECT_EQ(rest.mid(skip), all.mid(target * 4 + skip)) << target;
    }
    auto decoder = Mp3Decoder::openFile(path);
    ASSERT_TRUE(decoder.ok());
    // This decoder was not scanned. A negative target clamps to 0, and a target past the end
    // clamps to lengthFrames and leaves the decoder ended.
    EXPECT_EQ((*decoder.value()).seekFrame(-5), 0);
    EXPECT_EQ((*decoder.value()).seekFrame(10'000'000), (*decoder.value()).lengthFrames())
        << "past the end: the end";
    EXPECT_TRUE((*decoder.value()).ended());
}

TEST_F(Mp3DecoderTest, FromMemoryAsFromAFile) {
    const QString path = song("cbr.mp3", 1.2, test::Bitrate::Cbr128);
    auto fromFile = Mp3Decoder::openFile(path);
    auto fromBytes = Mp3Decoder::openBytes(test::readAll(path));
    ASSERT_TRUE(fromFile.ok());
    ASSERT_TRUE(fromBytes.ok());
    (*fromBytes.value()).scan();
    // For this CBR file, the unscanned file decoder's length must equal the scanned length of the
    // memory decoder.
    EXPECT_EQ((*fromBytes.value()).lengthFrames(), (*fromFile.value()).lengthFrames());
    EXPECT_EQ(decodeAll(*fromBytes.value()), decodeAll(*fromFile.value()));
}

TEST_F(Mp3DecoderTest, WhatIsNotAnMp3IsRefusedAndADamagedTailEnds) {
    const QString good = song("good.mp3", 1.0, test::Bitrate::Cbr128);
    const QByteArray bytes = test::readAll(good);
    const QString empty = dir.filePath("empty.mp3");
    test::writeAll(empty, {});
    const QString text = dir.filePath("text.mp3");
    test::writeAll(text, QByteArray("这不是音乐，只是一段文字。\n").repeated(200));
    const QString noise = dir.filePath("noise.mp3");
    test::writeAll(noise, test::patternBytes(50000, 7));
    QDir().mkpath(dir.filePath("folder.mp3"));
    // Each of these must be refused at open: an empty file, plain text, a directory, a missing
    // file and /dev/zero.
    for (const QString& path :
         {empty, text, dir.filePath("folder.mp3"), dir.filePath("missing.mp3"), QStringLiteral("/dev/zero")})
        EXPECT_FALSE(Mp3Decoder::openFile(path).ok()) << path.toStdString();
    // Noise may hold something that looks like a frame header: refused, or over quickly.
    if (auto decoder = Mp3Decoder::openFile(noise); decoder.ok()) {
        decodeAll(*decoder.value());
        EXPECT_TRUE((*decoder.value()).ended());
    }
    EXPECT_FALSE(Mp3Decoder::openBytes({}).ok());

    // Half a song plays its half and then ends.
    const QString cut = dir.filePath("cut.mp3");
    // The first half of a 1 s file's bytes must decode to more than 11025 frames (0.25 s) and
    // fewer than 44100, then end without stalling.
    test::writeAll(cut, bytes.left(bytes.size() / 2));
    auto decoder = Mp3Decoder::openFile(cut);
    ASSERT_TRUE(decoder.ok());
    const qint64 frames = decodeAll(*decoder.value()).size() / 4;
    EXPECT_TRUE((*decoder.value()).ended());
    EXPECT_GT(frames, 44100 / 4);
    EXPECT_LT(frames, 44100);
}

TEST_F(Mp3DecoderTest, AFormatChangeKeepsTheLengthAndSeeksExact) {
    const struct {
        const char* what;
        test::Tone first, second;
    } cases[] = {
        {"44.1 kHz then 22.05 kHz", {1.0, 44100, 440}, {1.5, 22050, 660}},
        {"22.05 kHz then 48 kHz", {1.2, 22050, 440}, {1.0, 48000, 660}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("joined.mp3");
        QString why;
        ASSERT_TRUE(test::makeJoinedMp3(path, {c.first, c.second}, &why)) << why.toStdString();
        auto whole = Mp3Decoder::openFile(path);
        ASSERT_TRUE(whole.ok());
        const int rate = whole.value()->sampleRate();
        const qint64 decoded = decodeAll(*whole.value()).size() / Mp3Decoder::kBytesPerFrame;

        auto decoder = Mp3Decoder::openFile(path);
        ASSERT_TRUE(decoder.ok());
        Mp3Decoder& d = *decoder.value();
        d.scan();
        ASSERT_TRUE(d.scanned());
        // The scanned length must agree with the reference frame count from a full decode within
        // one mp3 frame.
        EXPECT_NEAR(d.lengthFrames(), decoded, kMp3Frame) << "the time box ends with the sound";

        // Half a second into the second part: the rest is the second tone and as long as it is.
        const qint64 target = std::lround((c.first.seconds + 0.5) * rate);
        EXPECT_EQ(d.seekFrame(target), target);
        EXPECT_EQ(d.frame(), target);
        const QByteArray rest = decodeAll(d);
        const qint64 restFrames = rest.size() / Mp3Decoder::kBytesPerFrame;
        EXPECT_NEAR(restFrames, decoded - target, kMp3Frame) << "the seek does not land early";
        // Measures the tone over at most rate / 4 frames (0.25 s), or over all of rest if it is
        // shorter.
        EXPECT_NEAR(toneHz(QByteArrayView(rest).first(std::min<qsizetype>(rest.size(), rate / 4 * 4)), rate),
                    c.second.hz, c.second.hz * 0.03);
        // frame() must advance by exactly the frames read after the seek.
        EXPECT_EQ(d.frame(), target + restFrames);

        // Back into the first part, and past the end.
        const qint64 early = rate / 2 + 333;
        EXPECT_EQ(d.seekFrame(early), early);
        EXPECT_NEAR(decodeAll(d).size() / Mp3Decoder::kBytesPerFrame, decoded - early, kMp3Frame);
        // Twice the decoded length is past the end, so the seek clamps to lengthFrames and the
        // decoder is ended.
        EXPECT_EQ(d.seekFrame(decoded * 2), d.lengthFrames());
        EXPECT_TRUE(d.ended());
    }
}

TEST_F(Mp3DecoderTest, AHeaderClaimingMoreThanTheFileCouldHoldIsNotBelieved) {
    // A Xing header left from a longer file (a cut, junk before the frames): it claims the frames
    // of 40 minutes for 1.3 seconds.
    for (const bool junk : {false, true}) {
        SCOPED_TRACE(junk ? "junk before the frames" : "only the header");
        const QString path = song(QStringLiteral("claims.mp3"), 1.3, test::Bitrate::Vbr);
        QByteArray bytes = test::readAll(path);
        const qsizetype xing = bytes.indexOf("Xing");
        ASSERT_GE(xing, 0);
        // In a Xing header, bit 0 of the flag byte at offset 7 marks that a frame count follows at
        // offset 8.
        ASSERT_TRUE(quint8(bytes[xing + 7]) & 1) << "the header has its frame count";
        // Overwrites the header's frame count with a count far larger than 1.3 s of audio.
        bytes.replace(xing + 8, 4, QByteArray("\x00\x01\x1a\x33", 4));
        if (junk)
            bytes.prepend(QByteArray(333, '\x5a'));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();

        auto decoder = Mp3Decoder::openFile(path);
        ASSERT_TRUE(decoder.ok());
        Mp3Decoder& d = *decoder.value();
        // Before a scan, as the window first shows it: estimated from the file's size (the first
        // frame's bitrate is not the average), not the header's 40 minutes.
        EXPECT_GT(d.lengthFrames(), 1.3 * 44100 / 4);
        EXPECT_LT(d.lengthFrames(), 1.3 * 44100 * 4);
        const qint64 decoded = decodeAll(d).size() / SongDecoder::kBytesPerFrame;
        // With the header ignored, the encoder delay and padding are decoded too, hence the
        // tolerance of 3 frames.
        EXPECT_NEAR(decoded, 1.3 * 44100, 3 * 1152)
            << "the encoder's delay and padding are in, as the header is out";
        // A separate decoder is scanned so the first decoder's length is checked without a scan.
        // The scanned length must match the decoded count within one frame.
        auto scanner = Mp3Decoder::openFile(path);
        ASSERT_TRUE(scanner.ok());
        scanner.value()->scan();
        EXPECT_NEAR(scanner.value()->lengthFrames(), decoded, 1152);
    }
}
