/*
 * Runs the command-line tool end to end on small albums: making, listing, extracting, editing and
 * verifying; the exit codes and one-line errors of bad calls; photo scaling with --max-size;
 * password albums fed through standard input; damage found by verify; and photos of other formats
 * stored as JPEGs. The Album fixture writes a 3000-byte photo and a 5000-byte song into a
 * temporary folder, and make() builds the album with a note on the photo. Listings are compared as
 * tab-separated lines of ordinal, size, name and note.
 */
#include "PhotoMaking.h"
#include "TestSupport.h"
#include "core/album/AlbumReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum::test;

namespace {

struct Album {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("相册.alb"));
    QString photo = dir.filePath(QStringLiteral("海边.jpg"));
    QString song = dir.filePath(QStringLiteral("歌 1.mp3"));

    Album() {
        writeAll(photo, patternBytes(3000, 1));
        writeAll(song, patternBytes(5000, 2));
    }
    // --note takes name=text, naming the member by its file name. Members go in the order given,
    // so the photo is 1 and the song 2.
    CliRun make() {
        return runCli({"make", "-o", path, "--note", QStringLiteral("海边.jpg=夏天的海"), photo, song});
    }
};

} // namespace

TEST(AlbumCli, MakeListExtractEditVerify) {
    Album album;
    const CliRun made = album.make();
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    const CliRun listed = runCli({"list", album.path});
    EXPECT_EQ(listed.exitCode, 0);
    // The song has no note, so its line ends with an empty field after the last tab.
    EXPECT_EQ(QString::fromUtf8(listed.out),
              QStringLiteral("1\t3000\t海边.jpg\t夏天的海\n2\t5000\t歌 1.mp3\t\n"));

    // Extracting every member nests them under out/<album file name>/.
    const CliRun all = runCli({"extract", album.path, album.dir.filePath("out")});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    EXPECT_EQ(readAll(album.dir.filePath(QStringLiteral("out/相册.alb/歌 1.mp3"))), patternBytes(5000, 2));

    // With an ordinal, the one member lands directly in the target, with no album folder.
    const CliRun one = runCli({"extract", album.path, album.dir.filePath("one"), "1"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(readAll(album.dir.filePath(QStringLiteral("one/海边.jpg"))), patternBytes(3000, 1));

    // Renaming member 2 must keep its size and its empty note.
    const CliRun edited = runCli({"edit", album.path, "2", "--name", QStringLiteral("新歌.mp3")});
    EXPECT_EQ(edited.exitCode, 0) << edited.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(runCli({"list", album.path}).out)
                    .contains(QStringLiteral("2\t5000\t新歌.mp3\t\n")));

    const CliRun verified = runCli({"verify", album.path});
    EXPECT_EQ(verified.exitCode, 0);
    // Verify prints "ok" and then the member count, 2, as its first fields.
    EXPECT_TRUE(verified.out.startsWith("ok\t2\t"));
}

TEST(AlbumCli, ExitCodesAndOneLineErrors) {
    Album album;
    ASSERT_EQ(album.make().exitCode, 0);
    // Two broken inputs: a text file that is no album, and the real album with its last 30 bytes
    // cut off.
    writeAll(album.dir.filePath("text.alb"), "just some text, no album here at all");
    QByteArray cut = readAll(album.path);
    cut.chop(30);
    writeAll(album.dir.filePath("cut.alb"), cut);

    // Exit codes expected: 1 for bad arguments, 2 for a file that is not a whole album, 4 for a
    // missing input file.
    const struct {
        const char* what;
        QStringList args;
        int exitCode;
    } cases[] = {
        {"no command", {}, 1},
        {"unknown command", {"explode"}, 1},
        {"make without output", {"make", album.photo}, 1},
        {"make with a missing file",
         {"make", "-o", album.dir.filePath("x.alb"), album.dir.filePath("gone.jpg")},
         4},
        {"list of no album", {"list", album.dir.filePath("text.alb")}, 2},
        {"list of a cut album", {"list", album.dir.filePath("cut.alb")}, 2},
        {"verify of a cut album", {"verify", album.dir.filePath("cut.alb")}, 2},
        {"extract a member that is not there", {"extract", album.path, album.dir.filePath("o"), "3"}, 1},
        {"extract ordinal not a number", {"extract", album.path, album.dir.filePath("o"), "x"}, 1},
        {"edit with an empty name", {"edit", album.path, "1", "--name", " "}, 1},
        {"edit an unknown option", {"edit", album.path, "1", "--colour", "red"}, 1},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        // Every failure writes exactly one line to standard error.
        EXPECT_EQ(run.err.count('\n'), 1) << c.what << ": " << run.err.toStdString();
    }
    // The failed make left no album behind.
    EXPECT_FALSE(QFile::exists(album.dir.filePath("x.alb")));
}

TEST(AlbumCli, MakeScalesPhotosWhenAsked) {
    QTemporaryDir dir;
    QImage big(1200, 900, QImage::Format_RGB32);
    big.fill(Qt::magenta);
    ASSERT_TRUE(big.save(dir.filePath("big.JPG"), "JPEG"));
    writeAll(dir.filePath("keep.png"), patternBytes(100, 3));
    // Made with a maximum of 300: big.JPG at 1200×900, keep.png holding pattern bytes, wide.bmp at
    // 900×300 and small.jpg at 300×100 with quality 70.
    QImage wide(900, 300, QImage::Format_RGB32);
    wide.fill(Qt::cyan);
    ASSERT_TRUE(wide.save(dir.filePath("wide.bmp"), "BMP"));
    ASSERT_TRUE(wide.scaled(300, 100).save(dir.filePath("small.jpg"), "JPEG", 70));
    const QString albumPath = dir.filePath("a.alb");
    const CliRun made =
        runCli({"make", "-o", albumPath, "--max-size", "300", dir.filePath("big.JPG"),
                dir.filePath("keep.png"), dir.filePath("wide.bmp"), dir.filePath("small.jpg")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    ASSERT_EQ(runCli({"extract", albumPath, dir.filePath("out")}).exitCode, 0);
    // 1200×900 becomes 300×225: the longer side goes to 300, and the other is scaled by the same
    // quarter.
    EXPECT_EQ(QImage(dir.filePath("out/a.alb/big.JPG")).size(), QSize(300, 225));
    EXPECT_EQ(readAll(dir.filePath("out/a.alb/keep.png")), patternBytes(100, 3)); // other kinds unchanged
    // A scaled BMP stays a BMP; a photo within the maximum goes in byte for byte.
    EXPECT_TRUE(readAll(dir.filePath("out/a.alb/wide.bmp")).startsWith("BM"));
    // 900×300 becomes 300×100, a third each way.
    EXPECT_EQ(QImage(dir.filePath("out/a.alb/wide.bmp")).size(), QSize(300, 100));
    // small.jpg is already 300 wide, so its bytes must come out unchanged rather than re-encoded.
    EXPECT_EQ(readAll(dir.filePath("out/a.alb/small.jpg")), readAll(dir.filePath("small.jpg")));
}

TEST(AlbumCli, PasswordAlbumsThroughStandardInput) {
    Album album;
    // The password has a space inside it, which must count as part of it.
    const CliRun made =
        runCli({"make", "-o", album.path, "--password-stdin", album.photo, album.song}, "旧 密码\n");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // The photo's first 64 bytes must not appear anywhere in the file, so member data is not
    // stored as it was.
    EXPECT_FALSE(readAll(album.path).contains(patternBytes(3000, 1).left(64)));

    // Exit 3 both with no password and with the wrong one.
    EXPECT_EQ(runCli({"list", album.path}).exitCode, 3);
    EXPECT_EQ(runCli({"list", "--password-stdin", album.path}, "wrong\n").exitCode, 3);
    const CliRun listed = runCli({"list", "--password-stdin", album.path}, "旧 密码\n");
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(listed.out), QStringLiteral("1\t3000\t海边.jpg\t\n2\t5000\t歌 1.mp3\t\n"));
    // Verify with no password still passes on the structure alone.
    EXPECT_TRUE(runCli({"verify", album.path}).out.startsWith("ok\t2\t"));
    EXPECT_EQ(runCli({"verify", "--password-stdin", album.path}, "旧 密码\n").exitCode, 0);

    const CliRun extracted =
        runCli({"extract", "--password-stdin", album.path, album.dir.filePath("out"), "2"}, "旧 密码\r\n");
    EXPECT_EQ(extracted.exitCode, 0) << extracted.err.toStdString();
    EXPECT_EQ(readAll(album.dir.filePath(QStringLiteral("out/歌 1.mp3"))), patternBytes(5000, 2));

    const CliRun changed =
        runCli({"edit", "--password-stdin", "--new-password-stdin", album.path, "1", "--note", "n"},
               "旧 密码\n新\n");
    EXPECT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_EQ(runCli({"list", "--password-stdin", album.path}, "旧 密码\n").exitCode, 3);
    EXPECT_TRUE(
        runCli({"list", "--password-stdin", album.path}, "新\n").out.startsWith("1\t3000\t海边.jpg\tn\n"));

    // After removal, the album lists and extracts with no password.
    const CliRun removed = runCli({"edit", "--password-stdin", "--remove-password", album.path, "1"}, "新\n");
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_EQ(runCli({"list", album.path}).exitCode, 0);
    EXPECT_EQ(runCli({"extract", album.path, album.dir.filePath("plain")}).exitCode, 0);
    EXPECT_EQ(readAll(album.dir.filePath(QStringLiteral("plain/相册.alb/海边.jpg"))), patternBytes(3000, 1));
}

TEST(AlbumCli, VerifyFindsADamagedMember) {
    Album album;
    ASSERT_EQ(
        runCli({"make", "-o", album.path, "--password-stdin", album.photo, album.song}, "pw\n").exitCode, 0);
    QByteArray bytes = readAll(album.path);
    const auto index = lyalbum::album::readAlbumIndex(album.path);
    ASSERT_TRUE(index.ok()) << index.error().message.toStdString();
    // Flips bit 4 (0x10) of the byte 100 bytes into member 2's stored data.
    const qsizetype inSecondMember = index->members[1].offset + 100;
    bytes[inSecondMember] = static_cast<char>(bytes[inSecondMember] ^ 0x10);
    writeAll(album.path, bytes);
    EXPECT_EQ(runCli({"verify", album.path}).exitCode, 0); // the structure is still sound
    const CliRun verified = runCli({"verify", "--password-stdin", album.path}, "pw\n");
    // With the password, the damaged member is found: exit 2 and exactly the one message compared
    // here.
    EXPECT_EQ(verified.exitCode, 2);
    EXPECT_EQ(QString::fromUtf8(verified.err).trimmed(),
              QStringLiteral("lyalbum-cli: 不认识的空文件或文件被破坏。"));
    const CliRun extracted =
        runCli({"extract", "--password-stdin", album.path, album.dir.filePath("out")}, "pw\n");
    EXPECT_EQ(extracted.exitCode, 2);
    // Extraction stops with exit 2, and only one file is in the album folder.
    EXPECT_EQ(QDir(album.dir.filePath(QStringLiteral("out/相册.alb"))).entryList(QDir::Files).size(), 1);
}

TEST(AlbumCli, PhotosOfOtherFormatsAboveTheMaximumGoInAsJpegsNamedSo) {
    QTemporaryDir dir;
    // A 600×300 HEIC is over the maximum of 300 and goes in as a JPEG renamed to .jpg with its
    // note kept; the 200×100 WebP is within it and goes in unchanged.
    const QByteArray heic = encodeHeif(quarters(600, 300), HeifCodec::Hevc);
    const QByteArray smallWebp = encodePicture(quarters(200, 100), "webp");
    writeAll(dir.filePath("手机.HEIC"), heic);
    writeAll(dir.filePath("small.webp"), smallWebp);
    const QString albumPath = dir.filePath("a.alb");
    const CliRun made =
        runCli({"make", "-o", albumPath, "--max-size", "300", "--note", QStringLiteral("手机.HEIC=海"),
                dir.filePath("手机.HEIC"), dir.filePath("small.webp")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const CliRun listed = runCli({"list", albumPath});
    const QStringList rows = QString::fromUtf8(listed.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("\t手机.jpg\t海"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("\tsmall.webp\t"))) << rows[1].toStdString();
    ASSERT_EQ(runCli({"extract", albumPath, dir.filePath("out")}).exitCode, 0);
    const QByteArray scaled = readAll(dir.filePath(QStringLiteral("out/a.alb/手机.jpg")));
    // FF D8 is the JPEG start-of-image marker.
    EXPECT_TRUE(scaled.startsWith("\xFF\xD8"));
    // 600×300 halves to 300×150.
    EXPECT_EQ(QImage::fromData(scaled).size(), QSize(300, 150));
    EXPECT_EQ(readAll(dir.filePath("out/a.alb/small.webp")), smallWebp); // within the maximum: as it is

    // Without a maximum every photo goes in as it is, under its own name.
    ASSERT_EQ(runCli({"make", "-o", dir.filePath("b.alb"), dir.filePath("手机.HEIC")}).exitCode, 0);
    ASSERT_EQ(runCli({"extract", dir.filePath("b.alb"), dir.filePath("out")}).exitCode, 0);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("out/b.alb/手机.HEIC"))), heic);
}
