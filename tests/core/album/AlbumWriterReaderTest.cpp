/*
 * Checks the stored form of plain albums and reads it back. The layout is cover bytes, then member
 * bytes, then list record lines scrambled with kListKey, then a 24-byte trailer holding Z. Further
 * tests cover names, notes, progress calls, refusing bad input without touching an existing album,
 * replacing an album built from its own member, member kinds by extension, a stored fixture, and a
 * full disk.
 */
#include "AlbumTestSupport.h"
#include "core/album/AlbumReader.h"
#include "core/album/ListScrambler.h"

#include <QDir>

using namespace lyalbum;
using namespace lyalbum::album;
using namespace lyalbum::test;

namespace {

// Matches makeTestAlbum's naming of source files, src/<seed>.bin, where the seed is the member's
// 1-based position.
QString sourceOf(const QTemporaryDir& dir, int seed) {
    return dir.filePath(QStringLiteral("src/%1.bin").arg(seed));
}

} // namespace

TEST(AlbumWriter, OneMemberLayout) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{QStringLiteral("海边.jpg"), QString(), 1000}});
    const QByteArray bytes = readAll(path);
    // The 1-based start of the list record: 16 cover bytes + 1000 member bytes + 1 = 1017.
    const qint64 z = kTestCover.size() + 1000 + 1;

    // The trailer: type tag 8, length 20, then Z in twenty digits.
    const QByteArray trailer = bytes.right(24);
    EXPECT_EQ(trailer.left(4), QByteArray("\x08\x00\x14\x00", 4));
    // For z = 1017 this is "00000000000000001017".
    EXPECT_EQ(trailer.mid(4), QByteArray::number(z).rightJustified(20, '0'));

    EXPECT_TRUE(bytes.startsWith(kTestCover));
    EXPECT_EQ(bytes.mid(kTestCover.size(), 1000), patternBytes(1000, 1));
    // Takes the bytes from 0-based z − 1 up to the trailer. Each line split on '\n' keeps its
    // '\r', which chopped(1) drops.
    const QList<QByteArray> lines = bytes.mid(z - 1, bytes.size() - 24 - (z - 1)).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(unscramble(lines[0].chopped(1), kListKey), QByteArray("RWLYXC16 1000"));
    EXPECT_EQ(unscramble(lines[1].chopped(1), kListKey), QByteArray("1"));
    EXPECT_EQ(lines[2], QByteArray("\r")); // no password: an empty third line
    EXPECT_TRUE(bytes.mid(z - 1).contains("\r\n"));
}

TEST(AlbumWriter, RoundTripsNamesNotesAndBytes) {
    QTemporaryDir dir;
    // The sizes include an empty member, one of 70000 bytes and one of 1 MiB, and one note has
    // backticks and a CRLF.
    const QList<TestMember> layout{
        {QStringLiteral("海边.JPG"), QStringLiteral("夏天的海，2012年"), 70000},
        {QStringLiteral("歌.mp3"), QString(), 0},
        {QStringLiteral("歌.lrc"), QStringLiteral("a"), 3},
        {QStringLiteral("说明 (1).txt"), QStringLiteral("带`重音`符号\r\n和换行"), 1 << 20},
    };
    const QString path = makeTestAlbum(dir, layout);
    const auto index = readAlbumIndex(path);
    ASSERT_TRUE(index.ok()) << index.error().message.toStdString();
    ASSERT_EQ(index->members.size(), 4);
    EXPECT_EQ(index->coverLength, kTestCover.size());
    EXPECT_FALSE(index->hasPassword());
    // No item count was given, so the stored count equals the number of members.
    EXPECT_EQ(index->itemCountLine, QByteArray("4"));
    for (int m = 1; m <= 4; ++m) {
        EXPECT_EQ(index->members[m - 1].name, layout[m - 1].name);
        EXPECT_EQ(readMember(path, m).value(), readAll(sourceOf(dir, m))) << m;
    }
    EXPECT_EQ(index->members[0].note, layout[0].note);
    // Backticks, CR and LF in a note are each stored as a space.
    EXPECT_EQ(index->members[3].note, QStringLiteral("带 重音 符号  和换行"));
    // Member numbers are 1-based, so 0 and one past the last are refused.
    EXPECT_FALSE(readMember(path, 5).ok());
    EXPECT_FALSE(readMember(path, 0).ok());
}

TEST(AlbumWriter, ReportsProgressForEveryMemberAndTheListRecord) {
    QTemporaryDir dir;
    writeAll(dir.filePath("a"), "a");
    writeAll(dir.filePath("b"), "b");
    QList<std::pair<int, int>> calls;
    // Item count 7 is stored as given. The callback receives (done, member count): 1 and 2 for the
    // members, then 3 for the list record.
    AssembleRequest request{dir.filePath("x.alb"),
                            kTestCover,
                            {{dir.filePath("a"), "a", ""}, {dir.filePath("b"), "b", ""}},
                            7,
                            [&](int i, int n) {
                                calls.append({i, n});
                            }};
    ASSERT_TRUE(assembleAlbum(request).ok());
    EXPECT_EQ(calls, (QList<std::pair<int, int>>{{1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(readAlbumIndex(request.targetPath)->itemCountLine, QByteArray("7"));
}

TEST(AlbumWriter, RefusesBeforeWritingAndKeepsTheOldAlbum) {
    QTemporaryDir dir;
    const QString old = makeTestAlbum(dir, {{QStringLiteral("旧.jpg"), QString(), 10}});
    const QByteArray oldBytes = readAll(old);
    writeAll(dir.filePath("ok.jpg"), "fine");

    const struct {
        const char* what;
        MemberSource member;
    } cases[] = {
        {"missing source", {dir.filePath("gone.jpg"), QStringLiteral("gone.jpg"), {}}},
        {"name without GBK form", {dir.filePath("ok.jpg"), QStringLiteral("smile😀.jpg"), {}}},
        {"note without GBK form", {dir.filePath("ok.jpg"), QStringLiteral("ok.jpg"), QStringLiteral("😀")}},
    };
    for (const auto& c : cases) {
        // Each case pairs a valid member with one bad one, written over the existing album.
        AssembleRequest request{old, kTestCover, {{dir.filePath("ok.jpg"), "ok.jpg", ""}, c.member}, -1, {}};
        const auto made = assembleAlbum(request);
        ASSERT_FALSE(made.ok()) << c.what;
        EXPECT_EQ(made.error().kind, ErrorKind::InvalidInput) << c.what;
        // The error names either the bad member's name or its source path.
        EXPECT_TRUE(made.error().message.contains(c.member.name) ||
                    made.error().message.contains(c.member.sourcePath))
            << c.what;
        EXPECT_EQ(readAll(old), oldBytes) << c.what;
    }
    // Nothing half-written is left beside the album.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"ok.jpg", QStringLiteral("旅行.alb")}));
}

TEST(AlbumWriter, ReplacesAnOldAlbumEvenWhenMadeFromItsOwnMember) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{QStringLiteral("a.jpg"), QString(), 5000}});
    const QString copy = dir.filePath("a.jpg");
    writeAll(copy, readMember(path, 1).value());
    // Both sources are a file holding the old album's first member. The result is written over
    // that same album.
    AssembleRequest request{path, kTestCover, {{copy, "a.jpg", "again"}, {copy, "b.jpg", ""}}, -1, {}};
    ASSERT_TRUE(assembleAlbum(request).ok());
    const auto index = readAlbumIndex(path);
    ASSERT_EQ(index->members.size(), 2);
    // The second member equals the old first member's bytes, seed 1.
    EXPECT_EQ(readMember(path, 2).value(), patternBytes(5000, 1));
}

TEST(AlbumKinds, ByTheirNames) {
    const struct {
        const char* name;
        MemberKind kind;
    } cases[] = {{"a.mp3", MemberKind::Music},  {"A.MP3", MemberKind::Music},   {"b.lrc", MemberKind::Lyrics},
                 {"c.JPG", MemberKind::Photo},  {"d.bmp", MemberKind::Photo},   {"e.jpeg", MemberKind::Photo},
                 {"f.PNG", MemberKind::Photo},  {"g.jpegs", MemberKind::Other}, {"mp3", MemberKind::Other},
                 {"h.flac", MemberKind::Music}, {"i.Opus", MemberKind::Music},  {"j.wav", MemberKind::Music},
                 {"k.flacs", MemberKind::Other}};
    for (const auto& c : cases)
        EXPECT_EQ(memberKindOf(QString::fromUtf8(c.name)), c.kind) << c.name;
}

// A small album made by an earlier build, kept to catch any change of the stored form.
TEST(AlbumReader, ReadsTheStoredFixture) {
    // The fixture holds two members: "photo bytes", with the note 夏天, and "music".
    const QString path = QStringLiteral(LYALBUM_FIXTURES_DIR "/two-members.alb");
    const auto index = readAlbumIndex(path);
    ASSERT_TRUE(index.ok()) << index.error().message.toStdString();
    ASSERT_EQ(index->members.size(), 2);
    EXPECT_EQ(index->members[0].name, QStringLiteral("海边.jpg"));
    EXPECT_EQ(index->members[0].note, QStringLiteral("夏天"));
    EXPECT_EQ(index->members[1].name, QStringLiteral("歌.mp3"));
    EXPECT_EQ(readMember(path, 1).value(), QByteArray("photo bytes"));
    EXPECT_EQ(readMember(path, 2).value(), QByteArray("music"));
}

TEST(AlbumWriter, AFullDiskLeavesTheOldAlbumAndNoTemporaryFile) {
    QTemporaryDir dir;
    const QString path = makeTestAlbum(dir, {{QStringLiteral("旧.jpg"), QString(), 100}});
    const QByteArray before = readAll(path);
    writeAll(dir.filePath("big.bin"), patternBytes(300000, 9));
    {
        // Caps written files at 100000 bytes while the 300000-byte member is copied in.
        const ScopedFileSizeLimit full(100000);
        AssembleRequest request{path, kTestCover, {{dir.filePath("big.bin"), "big.bin", ""}}, -1, {}};
        const auto made = assembleAlbum(request);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error().kind, ErrorKind::Io);
    }
    EXPECT_EQ(readAll(path), before);
    // Only the source and the old album remain, with no temporary file beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"big.bin", QStringLiteral("旅行.alb")}));
}
