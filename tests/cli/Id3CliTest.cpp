/*
 * Runs the command line's id3 command on two temporary MP3s, one with an appended ID3v1 block and
 * one without, and checks the tab-separated line printed for each file, the escaping inside
 * fields, and the exit codes for unreadable files and for bad usage.
 */
#include "core/player/Mp3Fixtures.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;

TEST(Id3Cli, OneLinePerFileAndExitTwoForAnUnreadableOne) {
    QTemporaryDir dir;
    const QString tagged = dir.filePath("夜曲.mp3");
    QString why;
    // makeMp3 fills why with the reason when it fails.
    ASSERT_TRUE(test::makeMp3(tagged, 0.3, test::Bitrate::Vbr, &why)) << why.toStdString();
    // 夜曲 and 周杰伦 in GBK, a tab inside the comment.
    ASSERT_TRUE(test::appendToFile(tagged, test::id3v1Block({"\xD2\xB9\xC7\xFA", "\xD6\xDC\xBD\xDC\xC2\xD7",
                                                             "Album", "2005", "a\tb", 17})));
    const QString untagged = dir.filePath("plain.mp3");
    ASSERT_TRUE(test::makeMp3(untagged, 0.3, test::Bitrate::Cbr128, &why)) << why.toStdString();

    const auto ok = test::runCli({"id3", tagged, untagged});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    // The tagged file gives title, artist, album, year, the comment with its tab written as \t,
    // and genre 17 printed as Rock; the untagged file gives ? for title and artist and leaves the
    // other four fields empty.
    EXPECT_EQ(QString::fromUtf8(ok.out),
              QStringLiteral("夜曲\t周杰伦\tAlbum\t2005\ta\\tb\tRock\n?\t?\t\t\t\t\n"));
    EXPECT_TRUE(ok.err.isEmpty());

    // The missing file and the folder each add one error line, while both readable files still get
    // their lines and the exit is 2.
    const auto bad = test::runCli({"id3", tagged, dir.filePath("missing.mp3"), dir.path(), untagged});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(QString::fromUtf8(bad.out).count(u'\n'), 2) << "the readable files are still listed";
    EXPECT_EQ(QString::fromUtf8(bad.err).count(u'\n'), 2) << bad.err.toStdString();

    const auto usage = test::runCli({"id3"});
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_TRUE(usage.out.isEmpty());
}
