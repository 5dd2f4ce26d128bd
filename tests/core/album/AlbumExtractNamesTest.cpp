/*
 * Tests how extraction names its files. safeMemberFileName makes a member name fit for any file
 * system, numberedFileName and extractionNames give repeated names the next free "(n)", and
 * foldsCase probes whether a folder treats names that differ only in case as the same. The link
 * tests check that extraction replaces symbolic links rather than writing through them, whether
 * the link is a file inside the album folder or the album folder itself.
 */
#include "AlbumTestSupport.h"
#include "core/album/AlbumEdit.h"
#include "core/album/AlbumExtract.h"
#include "core/album/AlbumReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

QString repeated(const QString& piece, int times) {
    return piece.repeated(times);
}

// System is added to the Hidden filter, so more kinds of entry are listed than with Files and
// Hidden alone.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Reserved device names gain a leading underscore in any case, with or without an extension or a
// trailing space, but COM0, CONSOLE and PRN1 are left as they are. Trailing dots and spaces become
// underscores, a leading space stays, and each of the characters <>"|?* becomes one underscore.
TEST(AlbumExtractNames, NamesWindowsCannotHoldAreMadeSafe) {
    const struct {
        const char* name;
        const char* written;
    } cases[] = {
        {"CON", "_CON"},
        {"con.txt", "_con.txt"},
        {"Nul.tar.gz", "_Nul.tar.gz"},
        {"aux .mp3", "_aux .mp3"},
        {"COM1.jpg", "_COM1.jpg"},
        {"lpt9", "_lpt9"},
        {"COM0.jpg", "COM0.jpg"},
        {"CONSOLE.txt", "CONSOLE.txt"},
        {"PRN1.txt", "PRN1.txt"},
        {"a.", "a_"},
        {"a. .", "a___"},
        {"note ", "note_"},
        {" lead.txt", " lead.txt"},
        {"q<u>o\"t|e?s*.txt", "q_u_o_t_e_s_.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeMemberFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.written)) << c.name;
}

TEST(AlbumExtractNames, LongNamesAreCutToTheFileSystemLimit) {
    const QString han = QStringLiteral("汉"); // three bytes in UTF-8
    const struct {
        QString name;
        QString safe;
        QString numbered; // with "(1)"
    } cases[] = {
        {repeated(han, 83) + "a.jpg", repeated(han, 83) + "a.jpg", repeated(han, 82) + "(1).jpg"},   // 254
        {repeated(han, 83) + "ab.jpg", repeated(han, 83) + "ab.jpg", repeated(han, 82) + "(1).jpg"}, // 255
        {repeated(han, 84) + ".jpg", repeated(han, 83) + ".jpg", repeated(han, 82) + "(1).jpg"},     // 256
        {repeated(han, 100), repeated(han, 85), repeated(han, 84) + "(1)"},
        {"x." + repeated(han, 90), "x." + repeated(han, 84), "x." + repeated(han, 83) + "(1)"},
    };
    // Each "汉" is 3 bytes. With 83 of them, "a.jpg" makes 249 + 5 = 254 bytes and is kept; 84 of
    // them with ".jpg" make 256 bytes and are cut back to 83 whole characters before the
    // extension. Adding "(1)" to 83 "汉" and "a" with ".jpg" would make 257 bytes, so the name
    // drops to 82 "汉" (246 + 7 = 253 bytes). When the text after the dot is itself too long,
    // characters are cut from the end and "(1)" goes at the very end.
    for (const auto& c : cases) {
        const QString safe = safeMemberFileName(c.name);
        EXPECT_EQ(safe, c.safe) << c.name.toUtf8().size();
        EXPECT_LE(safe.toUtf8().size(), kMaxFileNameBytes);
        EXPECT_EQ(numberedFileName(safe, 1), c.numbered) << c.name.toUtf8().size();
    }
    // A name of exactly 255 bytes (249 + 6) is kept whole.
    EXPECT_EQ(safeMemberFileName(QString(repeated(han, 83) + "ab.jpg")).toUtf8().size(), 255);

    // A member renamed to a hundred characters can still be extracted, twice in one folder.
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{"a.jpg", "", 5}, {"b.jpg", "", 6}});
    const QString longName = repeated(QStringLiteral("长"), 100) + ".jpg";
    // A hundred "长" with ".jpg" make 304 bytes; the rewrite accepts the name, and only the
    // extracted file names are cut.
    ASSERT_TRUE(rewriteListRecord(path, {1, longName, ""}).ok());
    ASSERT_TRUE(rewriteListRecord(path, {2, longName, ""}).ok());
    const auto one = extractMember(path, 1, dir.path());
    ASSERT_TRUE(one.ok()) << one.error().message.toStdString();
    EXPECT_EQ(readAll(one.value()), patternBytes(5, 1));
    const auto all = extractAll(path, dir.filePath("out"));
    ASSERT_TRUE(all.ok());
    ASSERT_TRUE(all->failedNames.isEmpty()) << all->failedNames.join(",").toStdString();
    ASSERT_EQ(all->writtenPaths.size(), 2);
    EXPECT_EQ(QFileInfo(all->writtenPaths[0]).fileName(), repeated(QStringLiteral("长"), 83) + ".jpg");
    // The second member of the same name is cut one character further, so that "(1)" fits: 82 × 3
    // + 7 = 253 bytes.
    EXPECT_EQ(QFileInfo(all->writtenPaths[1]).fileName(), repeated(QStringLiteral("长"), 82) + "(1).jpg");
    EXPECT_EQ(readAll(all->writtenPaths[1]), patternBytes(6, 2));
}

// Without case folding, names that differ only in case stay as they are. With folding they are
// numbered, each keeping its own case and extension, and "Ä" and "ä" also count as the same. A
// name given as "a(1).jpg" takes that number, so the next repeat of "a.jpg" moves on to "(2)".
TEST(AlbumExtractNames, RepeatedNamesTakeTheNextFreeNumber) {
    const struct {
        QStringList names;
        bool foldCase;
        QStringList written;
    } cases[] = {
        {{"x", "x", "x"}, false, {"x", "x(1)", "x(2)"}},
        {{"a.jpg", "a(1).jpg", "a.jpg", "a.jpg"}, false, {"a.jpg", "a(1).jpg", "a(2).jpg", "a(3).jpg"}},
        {{"a:b", "a_b", "a/b"}, false, {"a_b", "a_b(1)", "a_b(2)"}},
        {{"A.jpg", "a.jpg", "a.JPG"}, false, {"A.jpg", "a.jpg", "a.JPG"}},
        {{"A.jpg", "a.jpg", "a.JPG", "b.jpg"}, true, {"A.jpg", "a(1).jpg", "a(2).JPG", "b.jpg"}},
        {{"Ärger", "ärger"}, true, {"Ärger", "ärger(1)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(extractionNames(c.names, c.foldCase), c.written) << c.names.join(' ').toStdString();

    // Twenty thousand members of one name: each takes the next number, not a search from "(1)".
    const QStringList many(20000, QStringLiteral("x.txt"));
    const QStringList written = extractionNames(many, true);
    EXPECT_EQ(written.first(), QStringLiteral("x.txt"));
    EXPECT_EQ(written.last(), QStringLiteral("x(19999).txt"));
    // All 20000 names come out distinct.
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()).size(), 20000);
}

TEST(AlbumExtractNames, CaseFoldingIsTheFileSystemsOwn) {
    QTemporaryDir dir;
    writeAll(dir.filePath("probe-a"), "x");
    // foldsCase must agree with whether the upper-case spelling of a file just written is found in
    // the same folder.
    EXPECT_EQ(foldsCase(dir.path()), QFileInfo::exists(dir.filePath("PROBE-A")));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"probe-a"}); // the probe leaves nothing behind
}

TEST(AlbumExtractLinks, AMemberNeverGoesThroughALink) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{"victim.txt", "", 7}, {"fresh.txt", "", 8}});
    const QString folder = dir.filePath(QStringLiteral("out/旅行.alb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(dir.filePath("own.txt"), "the user's own file");
    ASSERT_TRUE(QFile::link(dir.filePath("own.txt"), folder + "/victim.txt"));
    ASSERT_TRUE(QFile::link(dir.filePath("created.txt"), folder + "/fresh.txt")); // dangling

    const auto report = extractAll(path, dir.filePath("out"));
    ASSERT_TRUE(report.ok()) << report.error().message.toStdString();
    EXPECT_TRUE(report->failedNames.isEmpty());
    EXPECT_EQ(readAll(dir.filePath("own.txt")), QByteArray("the user's own file"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("created.txt")));
    for (const QString& name : {QStringLiteral("victim.txt"), QStringLiteral("fresh.txt")})
        EXPECT_FALSE(QFileInfo(folder + "/" + name).isSymLink()) << name.toStdString();
    EXPECT_EQ(readAll(folder + "/victim.txt"), patternBytes(7, 1));
    EXPECT_EQ(readAll(folder + "/fresh.txt"), patternBytes(8, 2));

    // One member into a chosen folder: the same.
    const QString copies = dir.filePath("copies");
    ASSERT_TRUE(QDir().mkpath(copies));
    ASSERT_TRUE(QFile::link(dir.filePath("own.txt"), copies + "/victim.txt"));
    ASSERT_TRUE(extractMember(path, 1, copies).ok());
    EXPECT_EQ(readAll(dir.filePath("own.txt")), QByteArray("the user's own file"));
    EXPECT_EQ(readAll(copies + "/victim.txt"), patternBytes(7, 1));
    EXPECT_EQ(filesIn(copies), QStringList{"victim.txt"}); // no temporary file left
}

TEST(AlbumExtractLinks, AnAlbumFolderThatIsALinkIsPassedOver) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{"a.txt", "", 3}});
    const QString elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    // The album folder's name is a link to another folder. Extraction passes it over for
    // "旅行.alb(1)" and writes nothing into the linked folder.
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath(QStringLiteral("out/旅行.alb"))));

    const auto report = extractAll(path, dir.filePath("out"));
    ASSERT_TRUE(report.ok()) << report.error().message.toStdString();
    EXPECT_EQ(report->folder, dir.filePath(QStringLiteral("out/旅行.alb(1)/")));
    EXPECT_TRUE(filesIn(elsewhere).isEmpty());
    EXPECT_EQ(readAll(report->folder + "a.txt"), patternBytes(3, 1));
}
