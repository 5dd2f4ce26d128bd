/*
 * Tests the song reader on real songs. readSong reads a path, readSongBytes reads the same bytes
 * from memory under a file name, and readSongTag returns only the tag. Each case writes a song
 * through the support helpers or through TagLib, and every reader must then return the same tag.
 * The options WithLength, WithLyrics and WithCover ask for more than the tag; lyrics stay empty
 * unless asked for. Further tests pin decodeLatin1Field's choice between GBK and Latin-1, SYLT
 * lines turned into LRC text, cover shrinking, the lyrics cap and how several artists are joined.
 */
#include "core/player/SongTags.h"
#include "core/album/GbkText.h"
#include "core/names/SongNames.h"
#include "core/player/Id3v1.h"
#include "support/SongMaking.h"

#include <QDir>
#include <QTemporaryDir>

#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::player;
using namespace lyalbum::test;

namespace lyalbum::player {
// Lets gtest print a mismatched SongTag as its fields joined by '|', in the order title, artist,
// album, year, track, comment, genre. It sits in the type's own namespace so argument-dependent
// lookup finds it.
void PrintTo(const SongTag& tag, std::ostream* os) {
    *os << QStringList{tag.title, tag.artist, tag.album, tag.year, tag.track, tag.comment, tag.genre}
               .join(u'|')
               .toStdString();
}
} // namespace lyalbum::player

namespace {

// TagLib's String constructor from char* takes Latin-1 unless told otherwise, so the Chinese
// literals below need the UTF8 type.
TagLib::String tl(const char* utf8) {
    return TagLib::String(utf8, TagLib::String::UTF8);
}

// Copies Qt bytes into a TagLib ByteVector, whose length parameter is unsigned.
TagLib::ByteVector bytesOf(const QByteArray& bytes) {
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned>(bytes.size()));
}

// A text GBK cannot hold fails the current test, and empty bytes are returned so the remaining
// cases still run.
QByteArray gbk(const QString& text) {
    const std::optional<QByteArray> bytes = album::toGbk(text);
    EXPECT_TRUE(bytes) << text.toStdString();
    return bytes.value_or(QByteArray());
}

// Each test gets its own temporary folder, which is removed with the fixture.
class SongTagsTest : public ::testing::Test {
protected:
    // makeSong returns an empty string on success and otherwise the reason, which is printed with
    // the failure.
    QString song(const QString& name) {
        const QString path = dir_.filePath(name);
        const QString why = makeSong(path);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        return path;
    }
    QTemporaryDir dir_;
};

// The argument order differs from SongTag's field order: here genre comes before comment. So
// tag(t, a, "", "", "", "Pop", "note") sets genre "Pop" and comment "note".
SongTag tag(const char* title, const char* artist, const char* album = "", const char* year = "",
            const char* track = "", const char* genre = "", const char* comment = "") {
    return SongTag{QString::fromUtf8(title), QString::fromUtf8(artist), QString::fromUtf8(album),
                   QString::fromUtf8(year),  QString::fromUtf8(track),  QString::fromUtf8(comment),
                   QString::fromUtf8(genre)};
}

} // namespace

// Raw Latin-1 frame bytes must be decoded as GBK only when they read as Chinese. Accented Latin-1
// words, though often valid GBK byte pairs, must stay Latin-1.
TEST(SongTags, Latin1FramesAreGbkOnlyWhenTheyReadAsChinese) {
    // Chinese written as GBK, also beside Latin letters and with traditional characters.
    for (const char* text : {"七里香", "周杰伦 - 七里香 (Live)", "我們說好的", "《晴天》，2003年", "Jay 周"})
        EXPECT_EQ(decodeLatin1Field(gbk(QString::fromUtf8(text))), QString::fromUtf8(text)) << text;
    // Latin-1 with accents, much of which is valid GBK as bytes.
    for (const char* text : {"Café", "Café au lait", "Sigur Rós Hoppípolla", "Mötley Crüe", "Beyoncé",
                             "Blåbær", "Ñandú", "déjà vu", "Ça ira", "Æther", "¡Olé!"})
        EXPECT_EQ(decodeLatin1Field(QString::fromUtf8(text).toLatin1()), QString::fromUtf8(text)) << text;
    // Trailing NUL bytes are dropped: seven bytes ending in two zeros read as "plain".
    EXPECT_EQ(decodeLatin1Field(QByteArray("plain\0\0", 7)), u"plain");
}

// Each case writes a tag into a fresh song and reads the best tag back, from the file and from its
// bytes in memory (as an album member is read).
TEST_F(SongTagsTest, BestTagOfEveryKind) {
    using Write = std::function<void(const QString& path)>;
    // Builds a writer that prepends a whole ID3v2 tag of the given version holding the given
    // frames. ASSERT inside the lambda returns only from the lambda, but gtest still records the
    // failure.
    const auto v2 = [](int version, QByteArray frames) {
        return [version, frames](const QString& path) {
            ASSERT_TRUE(prependToFile(path, id3v2Tag(version, frames)));
        };
    };
    // This is 39 bytes. The ID3v1 title gets only cut30.left(30), while the ID3v2 title holds it
    // whole, so the full title in the expected tag shows ID3v2 was preferred.
    const QByteArray cut30 = "A Title Longer Than Thirty Bytes Is Cut";
    // Each case gives a label for SCOPED_TRACE, a file name, a writer run on the fresh song, and
    // the tag every reader must return.
    const struct {
        const char* what;
        const char* file;
        Write write;
        SongTag expected;
    } cases[] = {
        {"ID3v2.4 UTF-16", "utf16.mp3",
         v2(4, id3v2Frame(4, "TIT2", textPayload(1, utf16WithBom(QStringLiteral("七里香")))) +
                   id3v2Frame(4, "TPE1", textPayload(1, utf16WithBom(QStringLiteral("周杰伦")))) +
                   id3v2Frame(4, "TALB", textPayload(3, "Album \xE2\x99\xAA")) +
                   id3v2Frame(4, "TDRC", textPayload(0, "2004-08-03")) + id3v2Frame(4, "TRCK", textPayload(0, "3/10")) +
                   id3v2Frame(4, "TCON", textPayload(0, "Pop"))),
         tag("七里香", "周杰伦", "Album ♪", "2004", "3", "Pop")},
        {"ID3v2.3 GBK in Latin-1", "gbk.mp3",
         v2(3, id3v2Frame(3, "TIT2", textPayload(0, gbk(QStringLiteral("七里香")))) +
                   id3v2Frame(3, "TPE1", textPayload(0, gbk(QStringLiteral("周杰伦")))) +
                   id3v2Frame(3, "TYER", textPayload(0, "2004"))),
         tag("七里香", "周杰伦", "", "2004")},
        {"ID3v2.3 genuine Latin-1", "latin1.mp3",
         v2(3, id3v2Frame(3, "TIT2", textPayload(0, "Caf\xE9")) + id3v2Frame(3, "TPE1", textPayload(0, "Beyonc\xE9")) +
                   id3v2Frame(3, "TCON", textPayload(0, "(17)"))),
         tag("Café", "Beyoncé", "", "", "", "Rock")},
        {"ID3v2.2", "v22.mp3",
         v2(2, id3v2Frame(2, "TT2", textPayload(0, "Old")) + id3v2Frame(2, "TP1", textPayload(0, "Tagger"))),
         tag("Old", "Tagger")},
        {"ID3v1 only, as the ID3v1 reader shows it", "v1.mp3",
         [&](const QString& path) {
             // The GBK title and artist must decode as Chinese, and genre byte 13 must come back
             // as the name "Pop", as the ID3v1 reader shows it.
             ASSERT_TRUE(appendToFile(path, id3v1Block(RawTag{gbk(QStringLiteral("七里香")), gbk(QStringLiteral("周杰伦")), "Alb", "2004",
                                                              "note", 13})));
         },
         tag("七里香", "周杰伦", "Alb", "2004", "", "Pop", "note")},
        {"ID3v1 and ID3v2: ID3v2 first, uncut, ID3v1 for what it lacks", "both.mp3",
         [&](const QString& path) {
             // Genre byte 255 yields an empty genre. The album and year, missing from the ID3v2
             // tag, are filled from this block.
             ASSERT_TRUE(appendToFile(path, id3v1Block(RawTag{cut30.left(30), "v1 artist", "v1 album", "1999", "", 255})));
             ASSERT_TRUE(prependToFile(path, id3v2Tag(3, id3v2Frame(3, "TIT2", textPayload(0, cut30)) +
                                                             id3v2Frame(3, "TPE1", textPayload(0, "v2 artist")))));
         },
         tag("A Title Longer Than Thirty Bytes Is Cut", "v2 artist", "v1 album", "1999")},
        {"APE", "ape.mp3",
         [](const QString& path) {
             // The writers open the fresh song by its locally encoded path.
             TagLib::MPEG::File file(QFile::encodeName(path).constData());
             // APETag(true) creates the tag when the file has none.
             TagLib::APE::Tag* ape = file.APETag(true);
             ape->setTitle(tl("夜曲"));
             ape->setArtist(tl("周杰伦"));
             ape->setTrack(7);
             // Saving only the APE tag with StripNone leaves any other tags in place.
             ASSERT_TRUE(file.save(TagLib::MPEG::File::APE, TagLib::File::StripNone));
         },
         tag("夜曲", "周杰伦", "", "", "7")},
        {"Vorbis comment in FLAC", "a.flac",
         [](const QString& path) {
             TagLib::FLAC::File file(QFile::encodeName(path).constData());
             // xiphComment(true) creates the comment block when the FLAC file has none.
             TagLib::Ogg::XiphComment* xiph = file.xiphComment(true);
             xiph->addField("TITLE", tl("晴天"));
             xiph->addField("ARTIST", tl("周杰伦"));
             xiph->addField("ALBUM", tl("叶惠美"));
             // The DATE field is expected back as the year and TRACKNUMBER as the track.
             xiph->addField("DATE", tl("2003"));
             xiph->addField("TRACKNUMBER", tl("2"));
             ASSERT_TRUE(file.save());
         },
         tag("晴天", "周杰伦", "叶惠美", "2003", "2")},
        {"Vorbis comment in Ogg", "a.ogg",
         [](const QString& path) {
             TagLib::Ogg::Vorbis::File file(QFile::encodeName(path).constData());
             file.tag()->addField("TITLE", tl("稻香"));
             file.tag()->addField("ARTIST", tl("周杰伦"));
             ASSERT_TRUE(file.save());
         },
         tag("稻香", "周杰伦")},
        {"Vorbis comment in Opus", "a.opus",
         [](const QString& path) {
             TagLib::Ogg::Opus::File file(QFile::encodeName(path).constData());
             file.tag()->addField("TITLE", tl("青花瓷"));
             file.tag()->addField("ARTIST", tl("周杰伦"));
             // A genre outside Latin-1 passes through as written.
             file.tag()->addField("GENRE", tl("流行"));
             ASSERT_TRUE(file.save());
         },
         tag("青花瓷", "周杰伦", "", "", "", "流行")},
        {"MP4 atoms", "a.m4a",
         [](const QString& path) {
             TagLib::MP4::File file(QFile::encodeName(path).constData());
             file.tag()->setTitle(tl("告白气球"));
             file.tag()->setArtist(tl("周杰伦"));
             // The numeric year is expected back as the text "2004"-style "2016".
             file.tag()->setYear(2016);
             ASSERT_TRUE(file.save());
         },
         tag("告白气球", "周杰伦", "", "2016")},
        {"no tag at all", "bare.mp3", [](const QString&) {}, SongTag{}},
        {"an empty ID3v2 tag and blank fields", "empty.mp3",
         v2(3, id3v2Frame(3, "TIT2", textPayload(0, "   ")) + id3v2Frame(3, "TPE1", textPayload(1, QByteArray()))),
         SongTag{}},
        {"a damaged ID3v2 tag: its size runs past the file", "damaged.mp3",
         [](const QString& path) {
             // The prepended header claims more bytes than the file holds. The reader must still
             // fall back to the ID3v1 block appended after it.
             ASSERT_TRUE(prependToFile(path, "ID3\x03\x00\x00\x7F\x7F\x7F\x7FTIT2\xFF\xFF\xFF\xFF\x00\x00\x00junk"));
             ASSERT_TRUE(appendToFile(path, id3v1Block(RawTag{"v1 title", "v1 artist", "", "", "", 255})));
         },
         tag("v1 title", "v1 artist")},
        {"a frame whose size runs past its tag", "frame.mp3",
         v2(3, QByteArray("TIT2\x00\x00\x10\x00\x00\x00\x00Short", 15) + id3v2Frame(3, "TPE1", textPayload(0, "ok"))),
         SongTag{}},
    };
    // The file reader, the tag-only reader and the in-memory reader must all agree on each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = song(QString::fromUtf8(c.file));
        c.write(path);
        const SongDetails details = readSong(path, WithLength);
        EXPECT_EQ(details.tag, c.expected);
        EXPECT_EQ(readSongTag(path), c.expected);
        const SongDetails fromMemory = readSongBytes(readAll(path), QString::fromUtf8(c.file));
        EXPECT_EQ(fromMemory.tag, c.expected);
        // A tag that claims the whole file leaves no sound to measure.
        if (QByteArray(c.file) != "damaged.mp3") {
            // A missing length counts as 0 and fails. Every other song's length must lie strictly
            // between 200 and 400 ms.
            EXPECT_GT(details.lengthMs.value_or(0), 200);
            EXPECT_LT(details.lengthMs.value_or(0), 400);
        }
    }
}

// An ID3v1-only song's tag must equal songTagOf applied to readId3v1, so both paths share one set
// of rules.
TEST_F(SongTagsTest, AnId3v1OnlySongShowsExactlyWhatTheId3v1ReaderShows) {
    const QString path = song(QStringLiteral("v1.mp3"));
    // Cut inside its last GBK character, blanks around: the ID3v1 rules decide.
    ASSERT_TRUE(appendToFile(
        path, id3v1Block(RawTag{"  " + gbk(QStringLiteral("七里香")) + "\xC6", "", "x", "", "", 300 % 256})));
    EXPECT_EQ(readSongTag(path), songTagOf(readId3v1(path)));
    EXPECT_EQ(readSongTag(path).artist, u"?");
}

// Each input here must come back with readable false: a text file named as FLAC, a folder, a
// missing path and seven bytes starting with "OggS".
TEST_F(SongTagsTest, WhatIsNoReadableSong) {
    const QString text = dir_.filePath(QStringLiteral("notes.flac"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no song at all, only words");
    file.close();
    EXPECT_FALSE(readSong(text, WithLength).readable);
    EXPECT_FALSE(readSong(dir_.path(), WithLength).readable); // a folder
    EXPECT_FALSE(readSong(dir_.filePath(QStringLiteral("gone.mp3"))).readable);
    EXPECT_FALSE(readSongBytes(QByteArray("OggS\0\0\0", 7), u"x.ogg", WithLength).readable);
    // A file that is no song yields an empty SongTag, not an error.
    EXPECT_EQ(readSongTag(text), SongTag{});
    // A fuzzer's find: an Opus stream whose last page ends before its pre-skip.
    QFile opus(QStringLiteral(LYALBUM_SOURCE_DIR "/fuzz/regressions/tags/opus-granule-before-preskip"));
    ASSERT_TRUE(opus.open(QIODevice::ReadOnly));
    // mid(1) drops the first byte of the stored regression input. The only check is a non-negative
    // length: the read must finish.
    const SongDetails damaged = readSongBytes(opus.readAll().mid(1), u"a.opus", WithLength);
    EXPECT_GE(damaged.lengthMs.value_or(0), 0);
}

TEST_F(SongTagsTest, EmbeddedLyricsOfEveryKind) {
    const QString lrc = QStringLiteral("[00:01.00]第一行\n[00:02.50]第二行\n");
    // Adds one USLT frame holding the text in UTF-8 to the song's ID3v2 tag, creating the tag if
    // needed.
    const auto uslt = [](const QString& path, const QString& text) {
        TagLib::MPEG::File file(QFile::encodeName(path).constData());
        // The tag owns its frames.
        auto* frame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        frame->setText(TagLib::String(text.toStdString(), TagLib::String::UTF8));
        file.ID3v2Tag(true)->addFrame(frame);
        ASSERT_TRUE(file.save());
    };
    const struct {
        const char* what;
        const char* file;
        std::function<void(const QString&)> write;
        EmbeddedLyrics expected;
    } cases[] = {
        {"USLT with time tags",
         "timed.mp3",
         [&](const QString& p) { uslt(p, lrc); },
         {LyricsKind::Timed, lrc}},
        {"USLT without",
         "plain.mp3",
         [&](const QString& p) { uslt(p, QStringLiteral("只是歌词\n没有时间")); },
         {LyricsKind::Plain, QStringLiteral("只是歌词\n没有时间")}},
        {"SYLT in milliseconds",
         "sylt.mp3",
         [](const QString& path) {
             TagLib::MPEG::File file(QFile::encodeName(path).constData());
             // SYLT times are turned into LRC tags. For example, 62500 ms is 62.5 s, which is 1
             // minute 2.50 seconds, written [01:02.50].
             auto* frame = new TagLib::ID3v2::SynchronizedLyricsFrame(TagLib::String::UTF16);
             frame->setTimestampFormat(TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds);
             TagLib::ID3v2::SynchronizedLyricsFrame::SynchedTextList lines;
             lines.append({1000, tl("第一行")});
             lines.append({62500, tl("第二行")});
             frame->setSynchedText(lines);
             file.ID3v2Tag(true)->addFrame(frame);
             ASSERT_TRUE(file.save());
         },
         {LyricsKind::Timed, QStringLiteral("[00:01.00]第一行\n[01:02.50]第二行\n")}},
        {"Vorbis LYRICS",
         "a.flac",
         [&](const QString& path) {
             TagLib::FLAC::File file(QFile::encodeName(path).constData());
             file.xiphComment(true)->addField("LYRICS",
                                              TagLib::String(lrc.toStdString(), TagLib::String::UTF8));
             ASSERT_TRUE(file.save());
         },
         {LyricsKind::Timed, lrc}},
        {"Vorbis UNSYNCEDLYRICS",
         "a.ogg",
         [](const QString& path) {
             TagLib::Ogg::Vorbis::File file(QFile::encodeName(path).constData());
             file.tag()->addField("UNSYNCEDLYRICS", tl("一行"));
             ASSERT_TRUE(file.save());
         },
         {LyricsKind::Plain, QStringLiteral("一行")}},
        {"MP4 ©lyr",
         "a.m4a",
         [&](const QString& path) {
             TagLib::MP4::File file(QFile::encodeName(path).constData());
             file.tag()->setItem("\251lyr",
                                 TagLib::StringList(TagLib::String(lrc.toStdString(), TagLib::String::UTF8)));
             ASSERT_TRUE(file.save());
         },
         {LyricsKind::Timed, lrc}},
        {"none", "none.mp3", [](const QString&) {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = song(QString::fromUtf8(c.file));
        c.write(path);
        EXPECT_EQ(readSong(path, WithLyrics).lyrics, c.expected);
        EXPECT_EQ(readSongBytes(readAll(path), QString::fromUtf8(c.file), WithLyrics).lyrics, c.expected);
        // Without WithLyrics the lyrics stay empty even when the song carries them.
        EXPECT_EQ(readSong(path).lyrics, EmbeddedLyrics{}); // only when asked for
    }
}

TEST_F(SongTagsTest, CoverPicturesOfEveryKind) {
    // The two covers differ in size, 40 by 30 against 20 by 50, so the expected size tells which
    // picture was picked.
    const QByteArray jpeg = coverBytes({40, 30}, Qt::red);
    const QByteArray png = coverBytes({20, 50}, Qt::blue, "PNG");
    const auto flacPicture = [](const QByteArray& data, TagLib::FLAC::Picture::Type type) {
        // flacPicture labels every picture image/jpeg, PNG data included.
        auto* picture = new TagLib::FLAC::Picture; // the file or comment owns it
        picture->setType(type);
        picture->setMimeType("image/jpeg");
        picture->setData(bytesOf(data));
        return picture;
    };
    const struct {
        const char* what;
        const char* file;
        std::function<void(const QString&)> write;
        QSize expected;
    } cases[] = {
        {"ID3v2 APIC: the front cover before another picture",
         "apic.mp3",
         [&](const QString& path) {
             TagLib::MPEG::File file(QFile::encodeName(path).constData());
             // The Artist picture is added before the front cover, yet 40 by 30 is expected: the
             // front cover is chosen over an earlier picture.
             for (const auto& [data, type] :
                  {std::pair{png, TagLib::ID3v2::AttachedPictureFrame::Artist},
                   std::pair{jpeg, TagLib::ID3v2::AttachedPictureFrame::FrontCover}}) {
                 auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
                 frame->setPicture(bytesOf(data));
                 frame->setType(type);
                 file.ID3v2Tag(true)->addFrame(frame);
             }
             ASSERT_TRUE(file.save());
         },
         {40, 30}},
        {"FLAC PICTURE",
         "a.flac",
         [&](const QString& path) {
             TagLib::FLAC::File file(QFile::encodeName(path).constData());
             file.addPicture(flacPicture(png, TagLib::FLAC::Picture::FrontCover));
             ASSERT_TRUE(file.save());
         },
         {20, 50}},
        {"Vorbis METADATA_BLOCK_PICTURE",
         "a.opus",
         [&](const QString& path) {
             TagLib::Ogg::Opus::File file(QFile::encodeName(path).constData());
             // An Opus picture of type Other is still found as the cover.
             file.tag()->addPicture(flacPicture(jpeg, TagLib::FLAC::Picture::Other));
             ASSERT_TRUE(file.save());
         },
         {40, 30}},
        {"MP4 covr",
         "a.m4a",
         [&](const QString& path) {
             TagLib::MP4::File file(QFile::encodeName(path).constData());
             TagLib::MP4::CoverArtList covers;
             covers.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::PNG, bytesOf(png)));
             file.tag()->setItem("covr", covers);
             ASSERT_TRUE(file.save());
         },
         {20, 50}},
        {"none", "none.ogg", [](const QString&) {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = song(QString::fromUtf8(c.file));
        c.write(path);
        const SongDetails details = readSong(path, WithCover);
        EXPECT_EQ(coverSize(details.cover), c.expected);
        EXPECT_EQ(coverSize(readSongBytes(readAll(path), QString::fromUtf8(c.file), WithCover).cover),
                  c.expected);
        if (!c.expected.isEmpty()) {
            // Any found cover is shrunk to at most 10 pixels on its longer side, and the result
            // must not be null.
            const QImage small = coverPicture(details.cover, 10);
            EXPECT_LE(std::max(small.width(), small.height()), 10);
            EXPECT_FALSE(small.isNull());
        }
    }
}

TEST(SongTags, APaletteCoverKeepsItsColoursWhenMadeSmall) {
    // Each palette image is filled with colour-table index 0, the green entry, and saved as PNG.
    for (const QImage::Format format : {QImage::Format_Mono, QImage::Format_Indexed8}) {
        QImage cover(300, 300, format);
        cover.setColorTable({qRgb(20, 180, 40), qRgb(250, 250, 250)});
        cover.fill(0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(cover.save(&buffer, "PNG"));
        // A square 300 by 300 cover shrunk to 64 must be exactly 64 by 64, and its centre pixel
        // must keep the exact palette green.
        const QImage small = coverPicture(png, 64);
        ASSERT_EQ(small.size(), QSize(64, 64)) << format;
        EXPECT_EQ(small.pixelColor(32, 32), QColor(20, 180, 40)) << format;
    }
}

TEST(SongTags, SyltLinesAsLrc) {
    // 61234 ms gives [01:01.23], that is 1 minute, 1 second and 23 hundredths. 3600000 ms gives
    // [60:00.00], with minutes not wrapped into hours. A CR LF inside a line becomes two spaces,
    // and an empty text keeps its timed line.
    EXPECT_EQ(
        timedLinesAsLrc({{0, QStringLiteral("a")}, {61234, QStringLiteral("b\r\nc")}, {3600000, QString()}}),
        QStringLiteral("[00:00.00]a\n[01:01.23]b  c\n[60:00.00]\n"));
}

TEST_F(SongTagsTest, CarriedLyricsAreCappedAsALyricsFileIs) {
    // Each line is 23 UTF-8 bytes. So 1000 lines make 23,000 bytes, which are kept, and 200,000
    // lines make 4,600,000 bytes, which are dropped.
    const QByteArray line = "[00:01.00]一句歌词\n";
    for (const auto& [lines, kept] : {std::pair{1000, true}, std::pair{200000, false}}) {
        SCOPED_TRACE(lines);
        // The line count in the name gives each round its own song file.
        const QString path = song(QStringLiteral("词%1.mp3").arg(lines));
        // The frame payload starts with five fixed bytes, given with an explicit length because of
        // the embedded NUL.
        const QByteArray uslt = QByteArray("\x03"
                                           "chi\0",
                                           5) +
                                line.repeated(lines);
        ASSERT_TRUE(prependToFile(path, id3v2Tag(4, id3v2Frame(4, "USLT", uslt))));
        const SongDetails details = readSong(path, WithLyrics);
        // Lyrics over the cap are dropped whole: kind None and empty text, not a truncated text.
        EXPECT_EQ(details.lyrics.kind, kept ? LyricsKind::Timed : LyricsKind::None);
        EXPECT_EQ(details.lyrics.text.size() > 0, kept);
    }
}

TEST_F(SongTagsTest, SeveralArtistsAreJoinedAsTagEditorsShowThem) {
    const QString flac = song(QStringLiteral("合唱.flac"));
    {
        TagLib::FLAC::File file(QFile::encodeName(flac).constData());
        TagLib::Ogg::XiphComment* xiph = file.xiphComment(true);
        xiph->addField("TITLE", TagLib::String("合唱", TagLib::String::UTF8));
        // Passing false as the replace flag keeps both ARTIST fields instead of the second
        // overwriting the first.
        xiph->addField("ARTIST", TagLib::String("周杰伦", TagLib::String::UTF8), false);
        xiph->addField("ARTIST", TagLib::String("费玉清", TagLib::String::UTF8), false);
        ASSERT_TRUE(file.save());
    }
    const QString mp3 = song(QStringLiteral("合唱.mp3"));
    {
        TagLib::MPEG::File file(QFile::encodeName(mp3).constData());
        TagLib::ID3v2::Tag* id3 = file.ID3v2Tag(true);
        id3->setTitle(TagLib::String("合唱", TagLib::String::UTF8));
        TagLib::StringList artists;
        artists.append(TagLib::String("周杰伦", TagLib::String::UTF8));
        artists.append(TagLib::String("费玉清", TagLib::String::UTF8));
        // A single TPE1 frame holds both names as two strings of one text list.
        auto* frame =
            new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::UTF8); // the tag owns it
        frame->setText(artists);
        id3->addFrame(frame);
        // Only ID3v2, as version 4, is written, and any other tag is stripped.
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
    }
    for (const QString& path : {flac, mp3}) {
        SCOPED_TRACE(path.toStdString());
        // Two FLAC ARTIST fields and one TPE1 frame with two strings must both read as the names
        // joined by "; ".
        EXPECT_EQ(readSong(path).tag.artist, QStringLiteral("周杰伦; 费玉清"));
        EXPECT_EQ(readSong(path).tag.title, QStringLiteral("合唱"));
    }
    // One artist stays as it is.
    const QString single = song(QStringLiteral("独唱.mp3"));
    {
        TagLib::MPEG::File file(QFile::encodeName(single).constData());
        file.ID3v2Tag(true)->setArtist(TagLib::String("邓丽君", TagLib::String::UTF8));
        ASSERT_TRUE(file.save());
    }
    EXPECT_EQ(readSong(single).tag.artist, QStringLiteral("邓丽君"));
}
