/*
 * Tests extracting one member or a whole album to disk, and rewriting one member's name and note
 * in place. makeTestAlbum builds the album "旅行.alb" in a temporary folder, and member m's contents
 * are checked as patternBytes(size, m). extractMember writes one member straight into a chosen
 * folder. extractAll writes every member into a folder named after the album inside the target and
 * reports the paths it wrote and the names that failed. rewriteListRecord replaces one member's
 * line of the list record and leaves the blocks and the trailer as they were.
 */
#include "AlbumTestSupport.h"
#include "core/album/AlbumEdit.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"

#include <QDir>
#include <QFile>

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

// Five members numbered 1 to 5 with sizes 10 to 50, so member m holds patternBytes(m * 10, m);
// only member 3 has a note.
QList<TestMember> fiveMembers() {
    return {
        {"1.jpg", "", 10}, {"2.mp3", "", 20}, {"3.lrc", "第三", 30}, {"4.txt", "", 40}, {"5.bmp", "", 50}};
}

// Hidden entries are listed too, so a temporary file left behind with a leading dot would still
// show up in the checks.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(AlbumExtract, OneMemberIntoAFolder) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, fiveMembers());
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    // The older file is longer than the member, so its tail would survive if extraction wrote over
    // it in place instead of replacing it.
    writeAll(out + "/3.lrc", QByteArray(5000, 'x')); // an older, larger file of that name is replaced
    const auto written = extractMember(path, 3, out);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    EXPECT_EQ(written.value(), out + "/3.lrc");
    EXPECT_EQ(readAll(written.value()), patternBytes(30, 3));
    // Only the member's own file is left in the folder, with no temporary file beside it.
    EXPECT_EQ(filesIn(out), QStringList{"3.lrc"});
    // Members are numbered from 1, so with five members number 6 does not exist and extraction
    // fails.
    EXPECT_FALSE(extractMember(path, 6, out).ok());
}

TEST(AlbumExtract, AllMembersTwiceGivesTheSameFiles) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, fiveMembers());
    for (int round = 0; round < 2; ++round) {
        const auto report = extractAll(path, dir.filePath("out"));
        ASSERT_TRUE(report.ok());
        // The folder is the album's file name inside the target, returned with a trailing slash.
        EXPECT_EQ(report->folder, dir.filePath("out") + QStringLiteral("/旅行.alb/"));
        EXPECT_EQ(report->writtenPaths.size(), 5);
        EXPECT_TRUE(report->failedNames.isEmpty());
        for (int m = 1; m <= 5; ++m)
            EXPECT_EQ(readAll(report->writtenPaths[m - 1]), patternBytes(m * 10, m));
        if (round == 0) // grow one file: the second round must shrink it back
            writeAll(report->writtenPaths[0], QByteArray(100000, 'z'));
    }
    // The second round replaced the five files rather than adding numbered copies beside them.
    EXPECT_EQ(filesIn(dir.filePath(QStringLiteral("out/旅行.alb"))).size(), 5);
}

#ifdef Q_OS_UNIX
// Once the process is being ended (the signal handler's sweep), no extraction begins another
// temporary file: one opened on another thread just after the sweep stayed behind. Run in a
// child process, as the sweep is for good.
TEST(AlbumExtract, AfterTheEndingSweepNoTemporaryFileIsBegun) {
    // EXPECT_EXIT runs the block in a child process, which exits with 0 only if extraction failed
    // or wrote nothing and the album folder holds no entry at all, hidden and system ones
    // included.
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, fiveMembers());
    const QString out = dir.filePath("out");
    EXPECT_EXIT(
        {
            removeUnfinishedExtractions();
            const auto report = extractAll(path, out);
            const QStringList left =
                QDir(out + QStringLiteral("/旅行.alb")).entryList(QDir::Files | QDir::Hidden | QDir::System);
            const bool nothingWritten = !report.ok() || report->writtenPaths.isEmpty();
            std::exit(nothingWritten && left.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

// Separators, colons, backslashes and tabs become underscores, each "." of a name made only of
// dots becomes an underscore too, and other characters such as Chinese ones are kept.
TEST(AlbumExtract, NamesFromTheAlbumStayInsideTheFolder) {
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"a:b.jpg", "a_b.jpg"},
        {"../../evil.txt", ".._.._evil.txt"},
        {"/etc/passwd", "_etc_passwd"},
        {"..", "__"},
        {".", "_"},
        {"dir\\x.mp3", "dir_x.mp3"},
        {"tab\there.lrc", "tab_here.lrc"},
        {"海边.jpg", "海边.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeMemberFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.written)) << c.name;

    QTemporaryDir dir;
    // A name that climbs out of the folder, a bare "..", and an empty name: each written file must
    // sit directly in the album folder, and nothing may appear beside the album.
    const QString path = makeTestAlbum(dir, {{"../../escape.txt", "", 4}, {"..", "", 4}, {"", "", 4}});
    const auto report = extractAll(path, dir.filePath("out"));
    ASSERT_TRUE(report.ok());
    for (const QString& written : report->writtenPaths)
        EXPECT_TRUE(QFileInfo(written).absolutePath() == QFileInfo(report->folder).absolutePath() ||
                    QFileInfo(written).absolutePath() + "/" == report->folder)
            << written.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("escape.txt")));
    EXPECT_EQ(filesIn(report->folder).size(), 3);
}

TEST(AlbumExtract, SameNamesInOneAlbumAreAllKept) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(
        dir, {{"a.jpg", "", 1}, {"a.jpg", "", 2}, {"a:b", "", 3}, {"a_b", "", 4}, {"a.jpg", "", 5}});
    // The target is the album's own folder, where "旅行.alb" is already taken by the album file, so
    // the extraction folder takes "(1)".
    const auto report = extractAll(path, dir.path()); // beside the album: its name is taken
    ASSERT_TRUE(report.ok());
    EXPECT_EQ(report->folder, dir.filePath(QStringLiteral("旅行.alb(1)/")));
    // "a:b" is cleaned to "a_b" and so collides with the real "a_b". A repeat gets "(n)" before
    // its extension: the fifth member, the third "a.jpg", becomes "a(2).jpg", which is why it
    // holds patternBytes(5, 5).
    EXPECT_EQ(filesIn(report->folder), (QStringList{"a(1).jpg", "a(2).jpg", "a.jpg", "a_b", "a_b(1)"}));
    EXPECT_EQ(readAll(report->folder + "a(2).jpg"), patternBytes(5, 5));
}

TEST(AlbumExtract, RefusesFilesThatAreNotAlbums) {
    QTemporaryDir dir;
    writeAll(dir.filePath("x.alb"), "not an album at all, just some text");
    const auto report = extractAll(dir.filePath("x.alb"), dir.filePath("out"));
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(report.error().kind, ErrorKind::NotRecognised);
    // A file that is not an album is refused before any output folder is made.
    EXPECT_FALSE(QDir(dir.filePath("out")).exists());
}

TEST(AlbumEdit, RewritesOnlyTheMemberLine) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, fiveMembers());
    const QByteArray before = readAll(path);
    const auto oldIndex = readAlbumIndex(path).value();

    // The new name holds a backtick; the read-back below finds a space in its place.
    ASSERT_TRUE(rewriteListRecord(path, {2, QStringLiteral("新`名字.mp3"), QStringLiteral("新的说明")}).ok());
    const QByteArray after = readAll(path);
    const auto index = readAlbumIndex(path).value();

    // listRecordPosition is the record's one-based position, so the blocks fill exactly the first
    // position minus one bytes.
    const qint64 blocksEnd = oldIndex.listRecordPosition - 1;
    EXPECT_EQ(after.left(blocksEnd), before.left(blocksEnd)); // blocks untouched
    EXPECT_EQ(index.listRecordPosition, oldIndex.listRecordPosition);
    // The record starts at the same position, so the last 24 bytes, which end with the trailer,
    // are unchanged.
    EXPECT_EQ(after.right(24), before.right(24)); // same Z
    EXPECT_EQ(after.size() - before.size(), index.storedLines[4].size() - oldIndex.storedLines[4].size());
    for (qsizetype i = 0; i < index.storedLines.size(); ++i) {
        if (i != 4) {
            EXPECT_EQ(index.storedLines[i], oldIndex.storedLines[i]) << "line " << i + 1;
        }
    }
    EXPECT_EQ(index.members[1].name, QStringLiteral("新 名字.mp3"));
    EXPECT_EQ(index.members[1].note, QStringLiteral("新的说明"));
    EXPECT_EQ(index.members[2].note, QStringLiteral("第三"));
    EXPECT_EQ(readMember(path, 2).value(), patternBytes(20, 2));
}

TEST(AlbumEdit, FailsCleanlyAndLeavesTheAlbumAsItWas) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, fiveMembers());
    const QByteArray before = readAll(path);
    // Member 6 does not exist, and the emoji has no GBK form the member line can carry; both are
    // refused as invalid input.
    EXPECT_EQ(rewriteListRecord(path, {6, "x", ""}).error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(rewriteListRecord(path, {1, QStringLiteral("😀.jpg"), ""}).error().kind,
              ErrorKind::InvalidInput);

    // The disk fills up halfway through the new album: the old one must stay whole.
    {
        // Caps the size of any file written at half the album's size, so writing the new album
        // fails partway through.
        const ScopedFileSizeLimit full(before.size() / 2);
        const auto edited = rewriteListRecord(path, {1, "y.jpg", ""});
        ASSERT_FALSE(edited.ok());
        EXPECT_EQ(edited.error().kind, ErrorKind::Io);
    }
    EXPECT_EQ(readAll(path), before);
    // Only the album is left in the folder: the partly written new file is removed.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("旅行.alb")});
}
