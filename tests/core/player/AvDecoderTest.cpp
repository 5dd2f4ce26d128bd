/*
 * Runs the decoders that openSongFile, openSongBytes, openAvFile and openAvBytes return against
 * short songs the fixtures generate for each format. It checks exact lengths without encoder delay
 * or padding, exact seeking after scan(), equal output from memory and from a file, and choice of
 * decoder by content. It also checks refusal of bad input and behaviour on damaged, cut,
 * zero-padded, emptied and pipe files. Output is read as 16-bit samples, kBytesPerFrame bytes to a
 * frame. Lossless formats must match byte for byte; lossy ones must stay within a bound of 16-bit
 * steps.
 */
#include "SongFixtures.h"
#include "core/player/Mp3Decoder.h"
#include "core/player/SongDecoder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <mp4file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace lyalbum;
using namespace lyalbum::player;

namespace {

// This is the tolerance for the length a file reports before any scan.
constexpr qint64 kFrame = 1024; // the longest codec frame of these songs' (Vorbis short blocks aside)

// Reads until read() returns 0. The 16 KiB buffer can stay uninitialized because only the got
// bytes of each read are copied.
QByteArray decodeAll(SongDecoder& decoder) {
    QByteArray pcm;
    QByteArray chunk(16384, Qt::Uninitialized);
    while (const qint64 got = decoder.read(chunk.data(), chunk.size()))
        pcm.append(chunk.constData(), got);
    return pcm;
}

// The largest difference between two runs of samples, in 16-bit steps.
int largestDifference(QByteArrayView a, QByteArrayView b) {
    // Both views are read as qint16 samples. Only the whole samples of the shorter run are
    // compared, and empty input gives 0.
    const auto* x = reinterpret_cast<const qint16*>(a.data());
    const auto* y = reinterpret_cast<const qint16*>(b.data());
    int most = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()) / 2; ++i)
        most = std::max(most, std::abs(int(x[i]) - int(y[i])));
    return most;
}

class AvDecoderTest : public ::testing::Test {
protected:
    // Each song is written as "歌.<suffix>" in the temporary directory, so paths with non-ASCII
    // names are covered too. A failure to make one is reported, but the path is still returned.
    QString song(const test::SongFormat& format, double seconds) {
        const QString path = dir.filePath(QStringLiteral("歌.") + QString::fromLatin1(format.suffix));
        QString why;
        EXPECT_TRUE(test::makeSong(path, format, seconds, &why)) << why.toStdString();
        return path;
    }
    // The directory and every song in it are removed with the fixture after each test.
    QTemporaryDir dir;
};

} // namespace

TEST_F(AvDecoderTest, EveryFormatHasItsExactLengthWithoutDelayOrPadding) {
    for (const test::SongFormat& format : test::songFormats()) {
        SCOPED_TRACE(format.suffix);
        const double seconds = 1.3;
        const QString path = song(format, seconds);
        auto decoder = openSongFile(path);
        ASSERT_TRUE(decoder.ok()) << decoder.error().message.toStdString();
        SongDecoder& d = *decoder.value();
        EXPECT_EQ(d.sampleRate(), format.rate);
        // At 44100 Hz, 1.3 s gives 57,330 frames.
        const qint64 truth = std::lround(seconds * format.rate);
        // Before a scan, the header's length only has to be within one codec frame of the truth.
        EXPECT_NEAR(d.lengthFrames(), truth, kFrame) << "the file's own length, before a scan";
        const QByteArray pcm = decodeAll(d);
        EXPECT_TRUE(d.ended());
        EXPECT_FALSE(d.failed());
        const qint64 decoded = pcm.size() / SongDecoder::kBytesPerFrame;
        // The encoder's delay and padding are left out where the file says how long they are.
        EXPECT_NEAR(decoded, truth, format.lossless ? 0 : 2) << "gapless";
        // frame() counts the frames handed out so far, so after decoding everything it equals the
        // decoded count.
        EXPECT_EQ(d.frame(), decoded);

        auto scanner = openSongFile(path);
        ASSERT_TRUE(scanner.ok());
        // A second decoder is scanned before it reads anything. Its exact length must equal what
        // full decoding yielded.
        scanner.value()->scan({});
        EXPECT_TRUE(scanner.value()->scanned());
        EXPECT_EQ(scanner.value()->lengthFrames(), decoded);
        // A lossy decoder started again may differ in its last bit (noise filling).
        const QByteArray again = decodeAll(*scanner.value());
        EXPECT_EQ(again.size(), pcm.size()) << "a scan leaves the position where it was";
        EXPECT_LT(largestDifference(again, pcm), format.lossless ? 1 : 16);
    }
}

TEST_F(AvDecoderTest, SeeksToTheSample) {
    for (const test::SongFormat& format : test::songFormats()) {
        SCOPED_TRACE(format.suffix);
        const QString path = song(format, 2.0);
        auto whole = openSongFile(path);
        ASSERT_TRUE(whole.ok());
        const QByteArray all = decodeAll(*whole.value());
        const qint64 length = all.size() / SongDecoder::kBytesPerFrame;
        const int rate = format.rate;
        for (const qint64 target :
             {qint64{0}, qint64{1}, qint64{rate / 2 + 77}, qint64{rate + 1500}, length - 10}) {
            SCOPED_TRACE(target);
            auto decoder = openSongFile(path);
            ASSERT_TRUE(decoder.ok());
            SongDecoder& d = *decoder.value();
            d.scan({});
            // seekFrame returns the frame it reached, and that must be the target exactly.
            EXPECT_EQ(d.seekFrame(target), target);
            EXPECT_EQ(d.frame(), target);
            const QByteArray rest = decodeAll(d);
            EXPECT_EQ(rest.size(), all.size() - target * SongDecoder::kBytesPerFrame);
            const QByteArrayView expected = QByteArrayView(all).sliced(target * SongDecoder::kBytesPerFrame);
            if (format.lossless)
                EXPECT_EQ(QByteArrayView(rest), expected);
            else
                EXPECT_LT(largestDifference(rest, expected), 400)
                    << "the same sound as played from the start";
        }
        auto decoder = openSongFile(path);
        ASSERT_TRUE(decoder.ok());
        SongDecoder& d = *decoder.value();
        d.scan({});
        // A negative target is clamped to 0. A target past the end is clamped to the length, marks
        // the song ended, and makes read() return 0.
        EXPECT_EQ(d.seekFrame(-5), 0);
        EXPECT_EQ(d.seekFrame(10'000'000), length) << "past the end: the end";
        EXPECT_TRUE(d.ended());
        EXPECT_EQ(d.read(QByteArray(64, '\0').data(), 64), 0);
    }
}

TEST_F(AvDecoderTest, FromMemoryAsFromAFile) {
    for (const test::SongFormat& format : test::songFormats()) {
        SCOPED_TRACE(format.suffix);
        const QString path = song(format, 1.0);
        auto fromFile = openSongFile(path);
        auto fromBytes = openSongBytes(test::readAll(path));
        ASSERT_TRUE(fromFile.ok());
        ASSERT_TRUE(fromBytes.ok()) << fromBytes.error().message.toStdString();
        fromBytes.value()->scan({});
        const QByteArray memory = decodeAll(*fromBytes.value());
        const QByteArray file = decodeAll(*fromFile.value());
        EXPECT_EQ(memory.size(), file.size());
        EXPECT_LT(largestDifference(memory, file), format.lossless ? 1 : 16);
        // The scanned length of the in-memory song must equal the frames the file decoder handed
        // out.
        EXPECT_EQ(fromBytes.value()->lengthFrames(), fromFile.value()->frame());
        EXPECT_EQ(fromBytes.value()->seekFrame(format.rate / 3), format.rate / 3);
    }
}

TEST_F(AvDecoderTest, TheDecoderIsChosenByTheContentAndBadFilesAreRefused) {
    // The first fixture format is FLAC at 44100 Hz; the 44100 frames expected from a one-second
    // song rely on that.
    const test::SongFormat& flac = test::songFormats().front();
    const QByteArray flacBytes = test::readAll(song(flac, 1.0));
    // A FLAC named .mp3, and one behind an ID3v2 tag, play as FLAC.
    const QString misnamed = dir.filePath(QStringLiteral("misnamed.mp3"));
    test::writeAll(misnamed, flacBytes);
    // A ten-byte ID3v2 header whose tag body is 16 zero bytes. The decoder has to skip past it to
    // find the FLAC.
    QByteArray tagged("ID3\x04\x00\x00\x00\x00\x00\x10", 10);
    tagged += QByteArray(16, '\0') + flacBytes;
    const QString taggedPath = dir.filePath(QStringLiteral("tagged.flac"));
    test::writeAll(taggedPath, tagged);
    for (const QString& path : {misnamed, taggedPath}) {
        auto decoder = openSongFile(path);
        ASSERT_TRUE(decoder.ok()) << path.toStdString();
        // A null dynamic_cast means the mp3 decoder was not chosen, even for the name ending in
        // .mp3.
        EXPECT_EQ(dynamic_cast<Mp3Decoder*>(decoder.value().get()), nullptr);
        EXPECT_EQ(decodeAll(*decoder.value()).size() / SongDecoder::kBytesPerFrame, 44100);
    }
    const QString mp3 = dir.filePath(QStringLiteral("song.mp3"));
    QString why;
    ASSERT_TRUE(test::makeMp3(mp3, 1.0, test::Bitrate::Cbr128, &why)) << why.toStdString();
    auto decoder = openSongBytes(test::readAll(mp3));
    ASSERT_TRUE(decoder.ok());
    EXPECT_NE(dynamic_cast<Mp3Decoder*>(decoder.value().get()), nullptr) << "an mp3 stays with libmpg123";

    const QString text = dir.filePath(QStringLiteral("text.flac"));
    test::writeAll(text, QByteArray("这不是音乐\n").repeated(300));
    const QString empty = dir.filePath(QStringLiteral("empty.ogg"));
    test::writeAll(empty, {});
    const QString headOnly = dir.filePath(QStringLiteral("head.flac"));
    test::writeAll(headOnly, flacBytes.left(8));
    // Text, an empty file, only the first 8 bytes of a FLAC and a missing file are all refused
    // when opened.
    for (const QString& path : {text, empty, headOnly, dir.filePath(QStringLiteral("missing.opus"))})
        EXPECT_FALSE(openAvFile(path).ok()) << path.toStdString();
    EXPECT_FALSE(openAvBytes({}).ok());
    // A correct "OggS" magic followed by pattern bytes is still refused, so the magic alone is not
    // enough.
    EXPECT_FALSE(openAvBytes(QByteArray("OggS") + test::patternBytes(4000, 3)).ok());

    // Half a song plays its half and then ends; a FLAC cut inside a frame plays what decodes.
    const QByteArray wavBytes = test::readAll(song(test::songFormats().back(), 1.0));
    auto half = openAvBytes(wavBytes.left(wavBytes.size() / 2));
    ASSERT_TRUE(half.ok());
    const qint64 frames = decodeAll(*half.value()).size() / SongDecoder::kBytesPerFrame;
    EXPECT_TRUE(half.value()->ended());
    // Half of a one-second WAV is taken as about 11,025 frames. That assumes the last fixture
    // format plays at 22050 Hz, and allows 10 frames for the header's share of the bytes.
    EXPECT_NEAR(frames, 22050 / 2, 10);
    auto halfFlac = openAvBytes(flacBytes.left(flacBytes.size() / 2));
    ASSERT_TRUE(halfFlac.ok());
    EXPECT_GT(decodeAll(*halfFlac.value()).size(), 0);
    EXPECT_TRUE(halfFlac.value()->ended());
}

TEST_F(AvDecoderTest, AnM4aEndsWhereItsITunSmpbSays) {
    // iTunes and most encoders since mark the song's real length in iTunSMPB: priming, padding,
    // then the number of samples. 0x7530 = 30,000 of the file's 57,330.
    const test::SongFormat& m4a = test::songFormats().at(4);
    ASSERT_STREQ(m4a.suffix, "m4a");
    const QString path = song(m4a, 1.3);
    {
        TagLib::MP4::File file(QFile::encodeName(path).constData());
        ASSERT_TRUE(file.isValid());
        file.tag()->setItem("----:com.apple.iTunes:iTunSMPB",
                            TagLib::MP4::Item(TagLib::StringList(
                                " 00000000 00000800 00000000 0000000000007530 00000000 00000000")));
        ASSERT_TRUE(file.save());
    }
    auto decoder = openSongFile(path);
    ASSERT_TRUE(decoder.ok()) << decoder.error().message.toStdString();
    // Both the reported length and the decoded output follow the tag's 30,000 frames, not the
    // stream's 57,330.
    EXPECT_EQ(decoder.value()->lengthFrames(), 30000);
    EXPECT_EQ(decodeAll(*decoder.value()).size() / SongDecoder::kBytesPerFrame, 30000);
}

namespace {

// Runs ffmpeg with args; empty, or why it failed.
QString runFfmpeg(const QStringList& args) {
    QProcess ffmpeg;
    // -nostdin keeps ffmpeg from waiting on input, and -y overwrites existing outputs. A timeout
    // after 60 s, a crash or a non-zero exit counts as failure.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-y", "-loglevel", "error"} + args);
    if (ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
        ffmpeg.exitCode() == 0)
        return {};
    return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
}

// A FLAC's frames: what follows its "fLaC" and metadata blocks.
QByteArray flacFrames(const QByteArray& flac) {
    // Reading starts after the four bytes of "fLaC". In each block header, bit 7 of the first byte
    // marks the last block, and the next three bytes hold a big-endian length. For example, 0x80
    // 0x00 0x00 0x22 is the last block with 34 bytes, so at moves on by 38. The loop also stops
    // once fewer than four bytes remain.
    qsizetype at = 4;
    for (bool last = false; !last && at + 4 <= flac.size();) {
        last = (quint8(flac[at]) & 0x80) != 0;
        const qsizetype length = (qsizetype(quint8(flac[at + 1])) << 16) |
                                 (qsizetype(quint8(flac[at + 2])) << 8) | qsizetype(quint8(flac[at + 3]));
        at += 4 + length;
    }
    return flac.mid(at);
}

// Peak memory of the process so far, in MB.
qint64 peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MB.
    return usage.ru_maxrss / 1024;
}

} // namespace

TEST_F(AvDecoderTest, FramesThatClaimARateFarFromTheStreamsAreDamageNotMinutesOfSound) {
    // 0.2 s at 384 kHz, then frames that say 1 Hz: converted at the stream's rate, each of their
    // samples would become 384000.
    const QString good = dir.filePath("a.flac");
    const QString slow = dir.filePath("b.flac");
    QString why = runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=384000:duration=0.2", "-ac", "2", "-c:a",
                             "flac", "-frame_size", "4096", good});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QString raw = dir.filePath("noise.raw");
    // The raw input is 256 stereo 16-bit frames at 1 Hz. Converted to 384 kHz, they would become
    // about 98 million frames.
    test::writeAll(raw, test::patternBytes(2 * 2 * 256, 7));
    why = runFfmpeg(
        {"-f", "s16le", "-ar", "1", "-ac", "2", "-i", raw, "-c:a", "flac", "-frame_size", "64", slow});
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QString crafted = dir.filePath("crafted.flac");
    // The result keeps the 384 kHz header and frames of the first file and adds the second file's
    // frames without its header.
    test::writeAll(crafted, test::readAll(good) + flacFrames(test::readAll(slow)));

    auto decoder = openSongFile(crafted);
    ASSERT_TRUE(decoder.ok()) << decoder.error().message.toStdString();
    const QByteArray pcm = decodeAll(*decoder.value());
    const qint64 frames = pcm.size() / 4;
    // At least half of the 0.2 s of real sound must decode, and at most 0.5 s worth of frames in
    // all.
    EXPECT_GE(frames, 384000 / 10);
    EXPECT_LE(frames, 384000 / 2) << "the 1 Hz frames became sound";
}

TEST_F(AvDecoderTest, ASongFollowedByZerosEndsWhereItsSoundDoesWithoutHoldingTheZeros) {
    const QString path = song(test::songFormats().front(), 1.0); // FLAC
    ASSERT_EQ(test::songFormats().front().suffix, std::string_view("flac"));
    const qint64 sound = QFileInfo(path).size();
    // What a download cut short or a preallocated file looks like; sparse, so it costs no disk.
    ASSERT_TRUE(QFile::resize(path, sound + (400LL << 20)));
    const qint64 peakBefore = peakMegabytes();
    auto decoder = openSongFile(path);
    ASSERT_TRUE(decoder.ok()) << decoder.error().message.toStdString();
    SongDecoder& d = *decoder.value();
    d.scan({});
    const QByteArray pcm = decodeAll(d);
    // Only about the one second of sound plays, within 4096 frames.
    EXPECT_NEAR(pcm.size() / 4, 44100, 4096);
    // The peak memory is measured before and after. Growth under 200 MB shows the zeros were
    // passed over rather than buffered.
    EXPECT_LT(peakMegabytes() - peakBefore, 200) << "the zeros were held in memory";
}

TEST_F(AvDecoderTest, ASongThatBecameUnreadableStopsWithoutCrashingOnTheNextSeeks) {
    for (const char* suffix : {"ogg", "flac"}) {
        SCOPED_TRACE(suffix);
        // Both suffixes are assumed to be among the fixture formats; find_if's result is used
        // without a check.
        const auto format = std::find_if(
            test::songFormats().begin(), test::songFormats().end(),
            [suffix](const test::SongFormat& f) { return f.suffix == std::string_view(suffix); });
        const QString path = song(*format, 3.0);
        auto decoder = openSongFile(path);
        ASSERT_TRUE(decoder.ok());
        SongDecoder& d = *decoder.value();
        QByteArray chunk(4096, Qt::Uninitialized);
        d.read(chunk.data(), chunk.size());
        // After a first read the file is cut to nothing, and the two seeks that follow must not
        // crash the decoder.
        ASSERT_TRUE(QFile::resize(path, 0));
        d.seekFrame(44100);
        d.seekFrame(2 * 44100);
        // What was read ahead may still play; then it ends.
        EXPECT_LE(decodeAll(d).size(), 44100 * 4);
        EXPECT_TRUE(d.ended());
    }
}

TEST_F(AvDecoderTest, APipeNamedLikeASongIsNoSongAndNeverBlocks) {
    // One name for each path: ogg goes to the general decoder and mp3 to the mp3 one. Neither may
    // block on the pipe.
    for (const char* name : {"管道.ogg", "管道.mp3"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        // mkfifo makes a named pipe with mode 0600 under the song-like name.
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        EXPECT_FALSE(openSongFile(path).ok()) << name; // returns: no reader waits for a writer
    }
}
