/*
 * Tests the lrc command, which lists every tagged entry as milliseconds and text, and with --at
 * prints the index of the line that holds a position. Untimed tags are printed with "-" in place
 * of a time. Missing files, folders, oversized files and files that are not text exit with 2, and
 * bad usage exits with 1.
 */
#include "support/SongMaking.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;

TEST(LrcCli, EntriesInOrderAndTheLineAtAPosition) {
    QTemporaryDir dir;
    const QString path = dir.filePath("song.lrc");
    // GBK text, a tag without a readable time, a tab and an escape inside a line.
    test::writeAll(path,
                   "[ti:x]\r\n[00:30.00][00:05.5]\xD2\xB9\xC7\xFA\r\n[00:01.00]a\tb\x1b\r\n[1:00]odd\r\n");

    const auto all = test::runCli({"lrc", path});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    // The title tag makes no entry, and each time tag on a line makes one entry. GBK text comes
    // out as UTF-8, the tab and the escape byte are written as \t and \x1b, and untimed tags print
    // "-".
    EXPECT_EQ(QString::fromUtf8(all.out), QStringLiteral("1000\ta\\tb\\x1b\n-\t夜曲\n30000\t夜曲\n-\todd\n"));

    struct Case {
        const char* at;
        const char* line;
    };
    // Tags without a readable time ([00:05.5], [1:00] sorted last) are never the line at a position.
    for (const Case& c : {Case{"0", "0\n"}, Case{"29999", "0\n"}, Case{"999999", "2\n"}}) {
        const auto at = test::runCli({"lrc", path, "--at", c.at});
        EXPECT_EQ(at.exitCode, 0);
        EXPECT_EQ(at.out, QByteArray(c.line)) << c.at;
    }
    const QString junk = dir.filePath("junk.lrc");
    test::writeAll(junk, "[00:01.00]a\n[00:02.00]b\n[zz]junk\n");
    // The unreadable "[zz]" tag changes nothing: 1500 falls after 1000 and gives 0, and 2500 falls
    // after 2000 and gives 1.
    for (const Case& c : {Case{"1500", "0\n"}, Case{"2500", "1\n"}}) {
        const auto at = test::runCli({"lrc", junk, "--at", c.at});
        EXPECT_EQ(at.exitCode, 0);
        EXPECT_EQ(at.out, QByteArray(c.line)) << c.at;
    }
    const QString plain = dir.filePath("plain.lrc");
    test::writeAll(plain, "[00:05.00]a\n[00:10.00]b\n");
    for (const Case& c : {Case{"0", "0\n"}, Case{"9999", "0\n"}, Case{"10000", "1\n"}}) {
        const auto at = test::runCli({"lrc", "--at", c.at, plain});
        EXPECT_EQ(at.exitCode, 0);
        EXPECT_EQ(at.out, QByteArray(c.line)) << c.at;
    }
}

TEST(LrcCli, UnreadableFilesAndBadUsage) {
    QTemporaryDir dir;
    // A missing file prints nothing and writes exactly one error line.
    const auto missing = test::runCli({"lrc", dir.filePath("missing.lrc")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_EQ(missing.err.count('\n'), 1);
    EXPECT_EQ(test::runCli({"lrc", dir.path()}).exitCode, 2);

    const QString big = dir.filePath("big.lrc");
    // Three mebibytes of text are refused as unreadable, not as bad usage.
    test::writeAll(big, QByteArray(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(test::runCli({"lrc", big}).exitCode, 2);

    // No file, --at without a value, --at with a value that is not a number, and two files are all
    // usage errors.
    for (const QStringList& args : {QStringList{"lrc"}, QStringList{"lrc", "a.lrc", "--at"},
                                    QStringList{"lrc", "a.lrc", "--at", "x"}, QStringList{"lrc", "a", "b"}})
        EXPECT_EQ(test::runCli(args).exitCode, 1) << args.join(' ').toStdString();
    // The help text is in Chinese and exits with 0.
    const auto help = test::runCli({"lrc", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(QString::fromUtf8(help.out).contains("歌词文件"));
}

TEST(LrcCli, ASongIsNoLyricsFile) {
    QTemporaryDir dir;
    const QString song = dir.filePath("song.mp3");
    // makeSong returns an empty string on success, otherwise the reason.
    const QString why = test::makeSong(song);
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    const QString picture = dir.filePath("cover.lrc");
    // Real PNG bytes under a .lrc name.
    test::writeAll(picture, test::coverBytes({16, 16}, Qt::red, "PNG"));
    // Both the song and the picture are refused by content rather than by extension: nothing is
    // printed, the exact message names the path, and --at fails the same way.
    for (const QString& path : {song, picture}) {
        const auto run = test::runCli({"lrc", path});
        EXPECT_EQ(run.exitCode, 2) << path.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << "nothing of it is printed";
        EXPECT_EQ(QString::fromUtf8(run.err),
                  QStringLiteral("lyalbum-cli: 不是文本文件，不是歌词：%1\n").arg(path));
        EXPECT_EQ(test::runCli({"lrc", path, "--at", "1000"}).exitCode, 2);
    }
}
