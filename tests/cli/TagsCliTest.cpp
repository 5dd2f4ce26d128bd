/*
 * Makes an MP3 and a FLAC, writes tags into them with TagLib, and checks that the tags command
 * prints one line of nine tab-separated fields per song. The fields are title, artist, album,
 * year, track, genre, length in milliseconds, lyrics kind and cover size. The tests also check the
 * errors for files that are not songs, and that the length matches one second for M4A, FLAC and
 * WAV.
 */
#include "support/SongMaking.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/xiphcomment.h>

#include <gtest/gtest.h>

using namespace lyalbum;

TEST(TagsCli, OneLinePerSongAndExitTwoForWhatIsNoSong) {
    QTemporaryDir dir;
    const QString mp3 = dir.filePath("七里香.mp3");
    const QString flac = dir.filePath("晴天.flac");
    for (const QString& path : {mp3, flac}) {
        const QString why = test::makeSong(path, 0.5);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    }
    {
        TagLib::MPEG::File file(QFile::encodeName(mp3).constData());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle(TagLib::String("七里香", TagLib::String::UTF8));
        tag->setArtist(TagLib::String("周杰伦", TagLib::String::UTF8));
        tag->setAlbum(TagLib::String("a\tb", TagLib::String::UTF8)); // escaped, never a new column
        tag->setYear(2004);
        tag->setTrack(1);
        tag->setGenre("Pop");
        // The tag owns its frames.
        auto* lyrics = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
        // A time tag in the lyrics makes the lyrics field read "timed".
        lyrics->setText("[00:00.10]line");
        tag->addFrame(lyrics);
        auto* cover = new TagLib::ID3v2::AttachedPictureFrame;
        // A 64x48 cover makes the last field read "64x48".
        const QByteArray jpeg = test::coverBytes({64, 48}, Qt::green);
        cover->setPicture(TagLib::ByteVector(jpeg.constData(), static_cast<unsigned>(jpeg.size())));
        tag->addFrame(cover);
        ASSERT_TRUE(file.save());
    }
    {
        TagLib::FLAC::File file(QFile::encodeName(flac).constData());
        // Only a title and untimed lyrics are written: the artist prints as ?, year, track and
        // genre are empty, the lyrics field reads "plain" and the cover field reads "-".
        file.xiphComment(true)->addField("TITLE", TagLib::String("晴天", TagLib::String::UTF8));
        file.xiphComment(true)->addField("LYRICS", "just words");
        ASSERT_TRUE(file.save());
    }

    const auto ok = test::runCli({"tags", mp3, flac});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    const QStringList lines = QString::fromUtf8(ok.out).split(u'\n');
    // Splitting output that ends in a newline leaves an empty last part, so three parts mean two
    // lines.
    ASSERT_EQ(lines.size(), 3) << ok.out.toStdString();
    QStringList first = lines[0].split(u'\t');
    ASSERT_EQ(first.size(), 9) << lines[0].toStdString();
    // The length is the file's own, about the half second encoded (the encoder adds its padding).
    const int ms = first.takeAt(6).toInt();
    EXPECT_GE(ms, 450);
    EXPECT_LE(ms, 600);
    EXPECT_EQ(first.join(u'|'), QStringLiteral("七里香|周杰伦|a\\tb|2004|1|Pop|timed|64x48"));
    QStringList second = lines[1].split(u'\t');
    ASSERT_EQ(second.size(), 9);
    // The FLAC length is exactly the half second written.
    EXPECT_EQ(second.takeAt(6).toInt(), 500) << "FLAC knows its samples";
    EXPECT_EQ(second.join(u'|'), QStringLiteral("晴天|?|||||plain|-"));

    QFile words(dir.filePath("words.mp3"));
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    // 4000 bytes of 'x' under an .mp3 name are not a song.
    words.write(QByteArray(4000, 'x'));
    words.close();
    // The fake MP3, the missing FLAC and the folder each add one error line, and the real FLAC
    // still gets its line.
    const auto bad = test::runCli({"tags", words.fileName(), dir.filePath("missing.flac"), dir.path(), flac});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(QString::fromUtf8(bad.out).count(u'\n'), 1) << "the readable song is still listed";
    EXPECT_EQ(QString::fromUtf8(bad.err).count(u'\n'), 3) << bad.err.toStdString();

    // No file exits with 1, the usage code.
    EXPECT_EQ(test::runCli({"tags"}).exitCode, 1);
    const auto help = test::runCli({"--help"});
    EXPECT_TRUE(help.out.contains("lyalbum-cli tags")) << "listed in --help";
}

TEST(TagsCli, TheLengthIsTheOneThePlayerShows) {
    // An M4A's header counts the encoder's priming too (1024 samples of AAC), so TagLib's length
    // is a little longer than the second encoded; the player plays and shows exactly one second.
    QTemporaryDir dir;
    // Each format is one second long, and the length field must read exactly 1000.
    for (const char* name : {"一秒.m4a", "一秒.flac", "一秒.wav"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        const QString why = test::makeSong(path, 1.0);
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        const auto run = test::runCli({"tags", path});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList fields = QString::fromUtf8(run.out).trimmed().split(u'\t');
        ASSERT_EQ(fields.size(), 9) << run.out.toStdString();
        EXPECT_EQ(fields[6], "1000") << name;
    }
}
