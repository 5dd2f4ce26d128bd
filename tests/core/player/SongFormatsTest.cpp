// Songs FFmpeg plays that TagLib reads only in part, and songs that would make either read without
// bound: the player and the tag reader agree on them, and neither reads more than it must.
#include "SongFixtures.h"
#include "core/player/SongDecoder.h"
#include "core/player/SongTags.h"
#include "core/player/SongView.h"
#include "support/SongMaking.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/opusfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::player;

namespace {

// Runs ffmpeg with args; empty, or why it failed.
QString ffmpeg(const QStringList& args) {
    // Runs synchronously with a 60 s limit; -nostdin and -y keep ffmpeg from waiting on input or
    // asking before it overwrites. A timeout, crash or non-zero exit code returns the stderr text,
    // so callers assert on emptiness and print the reason.
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-y", "-loglevel", "error"} + args);
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return {};
    return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Four bytes of v, least significant first, the order in which RIFF stores its sizes.
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

// The length the player counts, in ms; -1 when it refuses the song.
qint64 playedMs(const QString& path) {
    // A null decoder means the file was refused. scan runs first so that lengthFrames holds the
    // counted length, which framesToMs turns into ms at the song's rate.
    const auto decoder = openSongFile(path);
    if (!decoder)
        return -1;
    decoder.value()->scan({});
    return SongDecoder::framesToMs(decoder.value()->lengthFrames(), decoder.value()->sampleRate());
}

// Gives the file in the ReadAt form that SongView::of and the counting reader below take.
ReadAt readerOfFile(QFile& file) {
    return readerOf(file);
}

// The comment fields TagLib reads of a FLAC, Ogg Vorbis or Opus file's bytes.
qint64 fieldsShown(const QByteArray& bytes, QByteArrayView name) {
    // The stream reads a ByteVector copied from the bytes, and false asks TagLib not to read audio
    // properties, so only the comment is parsed. The name's ending picks FLAC, Ogg Vorbis, or else
    // Opus.
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size())));
    if (name.endsWith("flac"))
        return TagLib::FLAC::File(&stream, TagLib::ID3v2::FrameFactory::instance(), false)
            .xiphComment()
            ->fieldCount();
    if (name.endsWith("ogg"))
        return TagLib::Ogg::Vorbis::File(&stream, false).tag()->fieldCount();
    return TagLib::Ogg::Opus::File(&stream, false).tag()->fieldCount();
}

// Every test starts with a 1.3 s, 44100 Hz tone WAV in its own temporary folder, which the cases
// encode from or edit.
class SongFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tone_ = dir_.filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(writeFile(tone_, test::toneWav(1.3, 44100)));
    }
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir_;
    QString tone_;
};

} // namespace

TEST_F(SongFormatsTest, WhatThePlayerPlaysHasItsTagsAndLength) {
    // The tone as a WAV edited by hand: a LIST chunk of no bytes before the sound, and a data chunk
    // that says it holds nothing (the sound runs to the end).
    const QByteArray wav = test::readAll(tone_);
    QByteArray emptyList = wav;
    // A LIST header with size 0 goes just before the data chunk. The RIFF size at offset 4 must
    // then be rewritten as the new file size minus 8, the bytes of RIFF and of the size field
    // itself.
    emptyList.insert(emptyList.indexOf("data"), QByteArray("LIST") + le32(0));
    emptyList.replace(4, 4, le32(quint32(emptyList.size() - 8)));
    QByteArray emptyData = wav;
    // The four bytes after data are its size; setting them to 0 claims an empty chunk although the
    // samples still follow.
    emptyData.replace(emptyData.indexOf("data") + 4, 4, le32(0));
    ASSERT_TRUE(writeFile(path("empty-list.wav"), emptyList));
    ASSERT_TRUE(writeFile(path("empty-data.wav"), emptyData));

    // A generated 1.3 s test picture, so that the Theora case has a video stream beside its sound.
    const QStringList video{"-f", "lavfi", "-i", "testsrc=d=1.3:s=32x24"};
    struct Case {
        const char* name;
        QStringList ffmpegArgs; // empty: made above
        const char* title;
    };
    const std::vector<Case> cases{
        {"flac.mp4", {"-i", tone_, "-c:a", "flac", "-strict", "-2", "-f", "mp4"}, "FLAC in MP4"},
        {"opus.mp4", {"-i", tone_, "-c:a", "libopus", "-f", "mp4"}, "Opus in MP4"},
        {"ac3.mp4", {"-i", tone_, "-c:a", "ac3", "-f", "mp4"}, "AC-3"},
        {"eac3.mp4", {"-i", tone_, "-c:a", "eac3", "-f", "mp4"}, "E-AC-3"},
        {"rf64.wav", {"-i", tone_, "-rf64", "always"}, "RF64"},
        {"theora.ogg", video + QStringList{"-i", tone_, "-c:v", "libtheora", "-c:a", "libvorbis"}, "Theora"},
        {"two.ogg", {"-i", tone_, "-i", tone_, "-map", "0", "-map", "1", "-c:a", "libvorbis"}, "两条声音"},
        {"empty-list.wav", {}, nullptr},
        {"empty-data.wav", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString song = path(c.name);
        if (!c.ffmpegArgs.isEmpty()) {
            // Each made file gets its case title as metadata, so the tag reader's result can be
            // checked; the output path goes last.
            const QString why =
                ffmpeg(c.ffmpegArgs +
                       QStringList{"-metadata", QStringLiteral("title=") + QString::fromUtf8(c.title), song});
            ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        }
        // The window and lyalbum-cli tags both: the player decodes it, the tag reader reads it.
        EXPECT_NEAR(playedMs(song), 1300, 30);
        const SongDetails details = readSong(song, WithLength | WithLyrics | WithCover);
        EXPECT_TRUE(details.readable);
        // The hand-edited WAVs carry no title and skip this check.
        if (c.title) {
            EXPECT_EQ(details.tag.title, QString::fromUtf8(c.title));
        }
        // An album member is read from its bytes as a file is.
        const QByteArray bytes = test::readAll(song);
        // Reading the bytes must give the very tag that reading the path gave, and the decoder
        // must accept the same bytes.
        EXPECT_EQ(readSongBytes(bytes, song).tag, details.tag);
        EXPECT_TRUE(openSongBytes(bytes).ok());
    }
}

// The first tag's TIT2 and TPE1 win over the second's. TYER and TRCK, which only the second tag
// holds, are taken from it.
TEST_F(SongFormatsTest, ASecondId3v2TagGivesWhatTheFirstLacks) {
    const auto text = [](const char* id, const char* value) {
        return test::id3v2Frame(3, id, test::textPayload(3, value));
    };
    const QByteArray first = test::id3v2Tag(3, text("TIT2", "第一") + text("TPE1", "歌手"));
    const QByteArray second =
        test::id3v2Tag(3, text("TIT2", "第二") + text("TYER", "1999") + text("TRCK", "7"));
    // Both an mp3 and a FLAC take the two tags in front, and each must still play its 1.3 s.
    for (const char* name : {"two-tags.mp3", "two-tags.flac"}) {
        SCOPED_TRACE(name);
        const QString song = path(name);
        ASSERT_TRUE(test::makeSong(song, 1.3).isEmpty());
        ASSERT_TRUE(test::prependToFile(song, first + second));
        const SongTag tag = readSong(song).tag;
        EXPECT_EQ(tag.title, QStringLiteral("第一"));
        EXPECT_EQ(tag.artist, QStringLiteral("歌手"));
        EXPECT_EQ(tag.year, QStringLiteral("1999"));
        EXPECT_EQ(tag.track, QStringLiteral("7"));
        EXPECT_NEAR(playedMs(song), 1300, 60);
    }
}

TEST_F(SongFormatsTest, ATagFrameOfManyMegabytesIsLeftOutUnread) {
    const auto text = [](const char* id, const char* value) {
        return test::id3v2Frame(3, id, test::textPayload(3, value));
    };
    // The USLT payload is an encoding byte 3, language eng and an empty NUL-ended descriptor, then
    // one byte more than kMostTagFrameBytes of text.
    const QByteArray lyrics = test::id3v2Frame(3, "USLT",
                                               QByteArray("\x03"
                                                          "eng\0",
                                                          5) +
                                                   QByteArray(kMostTagFrameBytes + 1, 'a'));
    // A 4 × 3 PNG cover follows the lyrics, so the reader must step past the dropped frame to find
    // it.
    const QByteArray cover = test::id3v2Frame(
        3, "APIC", QByteArray("\0image/png\0\x03\0", 13) + test::coverBytes(QSize(4, 3), Qt::red, "PNG"));
    const QString song = path("huge-lyrics.mp3");
    ASSERT_TRUE(test::makeSong(song, 1.3).isEmpty());
    ASSERT_TRUE(test::prependToFile(song, test::id3v2Tag(3, text("TIT2", "大歌词") + lyrics + cover)));

    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A Tags view over the file drops the oversized frame: exactly one frame is counted as left
    // out, and the view is shorter than the file by more than that frame's limit.
    const SongView view = SongView::of(readerOfFile(file), file.size(), SongView::Purpose::Tags);
    EXPECT_EQ(view.framesLeftOut(), 1);
    EXPECT_LT(view.size(), file.size() - kMostTagFrameBytes) << "the tag reader never sees the frame";

    const SongDetails details = readSong(song, WithLyrics | WithCover);
    EXPECT_EQ(details.tag.title, QStringLiteral("大歌词"));
    // The lyrics came only from the dropped frame, so none are found, while the title before it
    // and the cover after it still are.
    EXPECT_EQ(details.lyrics.kind, LyricsKind::None);
    EXPECT_EQ(coverSize(details.cover), QSize(4, 3)) << "the frames after it are read";
    EXPECT_NEAR(playedMs(song), 1300, 60);
}

TEST_F(SongFormatsTest, CommentsPastTheMostFieldsAreLeftOutAndTheSongStillPlays) {
    // Far more fields than kMostCommentFields; TITLE and DATE are added before the numbered fields
    // and must still be read.
    constexpr int kFields = 100000;
    for (const char* name : {"many.flac", "many.ogg", "many.opus"}) {
        SCOPED_TRACE(name);
        const QString song = path(name);
        ASSERT_TRUE(test::makeSong(song, 1.3).isEmpty());
        {
            // Written by TagLib: its Ogg pages carry their checksums.
            std::unique_ptr<TagLib::File> file;
            // comment points into the TagLib object that file owns, so it is used only inside this
            // block, while that object lives.
            TagLib::Ogg::XiphComment* comment = nullptr;
            const QByteArray encoded = QFile::encodeName(song);
            if (QByteArrayView(name).endsWith("flac")) {
                auto flac = std::make_unique<TagLib::FLAC::File>(encoded.constData());
                comment = flac->xiphComment(true);
                file = std::move(flac);
            } else if (QByteArrayView(name).endsWith("ogg")) {
                auto vorbis = std::make_unique<TagLib::Ogg::Vorbis::File>(encoded.constData());
                comment = vorbis->tag();
                file = std::move(vorbis);
            } else {
                auto opus = std::make_unique<TagLib::Ogg::Opus::File>(encoded.constData());
                comment = opus->tag();
                file = std::move(opus);
            }
            // true replaces any field of that name; the X fields pass false, so each call adds one
            // more field.
            comment->addField("TITLE", TagLib::String("多", TagLib::String::UTF8), true);
            comment->addField("DATE", "2001", true);
            for (int i = 0; i < kFields; ++i)
                comment->addField("X", TagLib::String::number(i), false);
            // save must succeed, and the TagLib file closes at the block's end, before QFile opens
            // the song below.
            ASSERT_TRUE(file->save());
        }
        QFile file(song);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Both the decoder's view and the tag reader's view must leave out at least the fields
        // past the limit.
        for (const SongView::Purpose purpose : {SongView::Purpose::Sound, SongView::Purpose::Tags}) {
            const ReadAt read = readerOfFile(file);
            const SongView view = SongView::of(read, file.size(), purpose);
            EXPECT_GE(view.commentsLeftOut(), kFields + 2 - kMostCommentFields);
            // What FFmpeg and TagLib are shown: the count lowered, and for Ogg pages that check.
            const QByteArray shown = view.read(read, 0, view.size());
            ASSERT_EQ(shown.size(), file.size());
            EXPECT_EQ(fieldsShown(shown, name), kMostCommentFields);
        }
        const SongDetails details = readSong(song, WithLength);
        EXPECT_EQ(details.tag.title, QStringLiteral("多"));
        EXPECT_EQ(details.tag.year, QStringLiteral("2001"));
        EXPECT_NEAR(playedMs(song), 1300, 60) << "FFmpeg plays the song through the lowered count";
    }
}

TEST_F(SongFormatsTest, GigabytesOfZerosAfterASongAreNotSearched) {
    // Each song is followed by zeros up to 4 GiB, and readSong must still find it readable without
    // reading through them.
    for (const char* name : {"cut.ogg", "cut.flac", "cut.mp3"}) {
        SCOPED_TRACE(name);
        const QString song = path(name);
        ASSERT_TRUE(test::makeSong(song, 1.3).isEmpty());
        QFile file(song);
        ASSERT_TRUE(file.resize(4LL << 30)); // sparse: no disk taken
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ReadAt read = readerOfFile(file);
        // The tag reader is shown no more than the decoder reads without a packet, and never
        // searches the zeros for a last page.
        qint64 bytesRead = 0;
        // Wraps the file reader to add up every byte it returns, so the view's reading can be
        // measured.
        const ReadAt counting = [&](qint64 offset, qint64 size) {
            QByteArray got = read(offset, size);
            bytesRead += got.size();
            return got;
        };
        // readSong opens the path itself rather than going through counting; only SongView::of
        // below is measured.
        const SongDetails details = readSong(song, WithLength);
        EXPECT_TRUE(details.readable);
        const SongView view = SongView::of(counting, file.size(), SongView::Purpose::Tags);
        // Less than 40 MiB read from a 4 GiB file shows that the zeros are not scanned through.
        EXPECT_LT(bytesRead, 40LL << 20);
        if (QByteArrayView(name).endsWith("ogg")) {
            // For Ogg the Tags view is also cut to under 1 MiB, far short of the file.
            EXPECT_LT(view.size(), 1LL << 20);
        }
        EXPECT_NEAR(playedMs(song), 1300, 60);
    }
}
