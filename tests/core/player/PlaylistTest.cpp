/*
 * Tests saving and reading .lylst and m3u playlists. savePlaylist writes the on-disk songs of a
 * working set as absolute paths, one per CRLF-ended line. readPlaylist and parsePlaylist turn such
 * bytes back into folder-and-name entries. The Songs fixture builds a working set inside a
 * temporary folder, so each test starts from an empty list and real files. Reading admits only
 * existing song files and counts what it refuses in skipped; it reports paths holding a line break
 * apart, and a limit on songs sets cutShort.
 */
#include "core/player/Playlist.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace lyalbum;
using namespace lyalbum::player;
using workset::Item;
using workset::rowTextFor;

namespace {

// Owns the temporary folder, a settings file inside it and a working set tied to that file. The
// members are declared in this order so each is built after what it uses.
struct Songs {
    QTemporaryDir dir;
    shell::SettingsFile settings{dir.filePath("LYalbum.ini")};
    workset::WorkingSet set{settings, QStringLiteral("选择的图片_20121030.091502")};

    QString folder() const { return dir.path() + u'/'; }
    // A file on disk (made unless missing) as the next item.
    void onDisk(const QString& name, bool exists = true) {
        if (exists)
            test::writeAll(folder() + name, "x");
        // Each item's last field is its position, taken as the count before appending, and its
        // folder is the temporary folder itself.
        set.append(Item{rowTextFor(name), true, folder(), set.count()});
    }
    void albumMember(const QString& name) {
        // A member's source is an album location built from index 0 and a.alb, which is never
        // created; saving leaves such items out.
        set.append(Item{rowTextFor(name), true, workset::albumSource(0, folder() + "a.alb"), set.count()});
    }
};

// A non-empty file must end with CRLF, which chop(2) removes before splitting so no empty last
// line appears. An empty file gives no lines.
QStringList linesOf(const QString& path) {
    QString text = QString::fromUtf8(test::readAll(path));
    EXPECT_TRUE(text.isEmpty() || text.endsWith(u"\r\n")) << text.toStdString();
    text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

} // namespace

TEST(Playlist, NameForAChosenFile) {
    const struct {
        const char* chosen;
        const char* file;
    } cases[] = {
        {"/m/mylist", "/m/mylist.lylst"},       {"/m/mylist.lylst", "/m/mylist.lylst"},
        {"/m/mylist.LYLST", "/m/mylist.LYLST"}, {"/m/my.list", "/m/my.list.lylst"},
        {"/m/清单", "/m/清单.lylst"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(playlistFileFor(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.file)) << c.chosen;
    // The one-key list's name is appended directly to the folder given, which carries its own
    // trailing slash.
    EXPECT_EQ(oneKeyPlaylistPath(QStringLiteral("/d/相册设置/")),
              QStringLiteral("/d/相册设置/.一键清单.lylst"));
}

TEST(Playlist, SavesTheSongsOnDiskInListOrder) {
    Songs s;
    s.onDisk(QStringLiteral("b 夜曲.mp3"));
    s.onDisk(QStringLiteral("photo.jpg"));
    s.albumMember(QStringLiteral("member.mp3"));
    s.onDisk(QStringLiteral("gone.mp3"), false);
    s.onDisk(QStringLiteral("A.MP3"));
    s.onDisk(QStringLiteral("notes.lrc"));
    const QString file = s.dir.filePath("list.lylst");
    ASSERT_EQ(savePlaylist(s.set, file), SaveOutcome::Saved);
    // Only songs that exist on disk are written, in list order. The photo, the lyrics, the album
    // member and the missing file are left out, and A.MP3 counts as a song despite its capitals.
    EXPECT_EQ(linesOf(file), (QStringList{s.folder() + QStringLiteral("b 夜曲.mp3"), s.folder() + "A.MP3"}));

    // Read back: the same songs, split into folder and name.
    const std::vector<PlaylistEntry> expected{{s.folder(), QStringLiteral("b 夜曲.mp3")},
                                              {s.folder(), "A.MP3"}};
    // Reading splits each path into its folder, with a trailing slash, and the file name.
    EXPECT_EQ(readPlaylist(file).songs, expected);
}

TEST(Playlist, EmptyListLeavesTheFileAloneAndOnlyMembersWriteAnEmptyFile) {
    Songs s;
    const QString file = s.dir.filePath("list.lylst");
    test::writeAll(file, "old\r\n");
    // With no items the save reports NothingToSave and does not touch the old file.
    EXPECT_EQ(savePlaylist(s.set, file), SaveOutcome::NothingToSave);
    EXPECT_EQ(test::readAll(file), "old\r\n");

    s.albumMember(QStringLiteral("member.mp3"));
    // A list holding only an album member has no line to write, yet counts as Saved and replaces
    // the file with an empty one.
    EXPECT_EQ(savePlaylist(s.set, file), SaveOutcome::Saved);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(test::readAll(file), "");
}

TEST(Playlist, AFailedSaveKeepsTheOldFile) {
    Songs s;
    for (int i = 0; i < 50; ++i)
        s.onDisk(QStringLiteral("a rather long song name number %1.mp3").arg(i));
    const QString file = s.dir.filePath("list.lylst");
    test::writeAll(file, "old\r\n");
    {
        // Fifty long names far exceed 100 bytes, so the write fails part way; the old contents
        // must still be there once the limit ends.
        test::ScopedFileSizeLimit limit(100);
        EXPECT_EQ(savePlaylist(s.set, file), SaveOutcome::Failed);
    }
    EXPECT_EQ(test::readAll(file), "old\r\n");
    // A target folder that does not exist also fails rather than being made.
    EXPECT_EQ(savePlaylist(s.set, s.dir.filePath("no such folder/list.lylst")), SaveOutcome::Failed);
}

TEST(Playlist, ReadingSkipsWhatIsNotAnExistingSong) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mp3");
    const QString b = dir.filePath("歌 b.mp3");
    test::writeAll(a, "x");
    test::writeAll(b, "x");
    QDir().mkpath(dir.filePath("folder.mp3"));
    // The lines are: an empty line, b, a missing song, another empty line, a folder named like a
    // song, a device and a relative name. Then a bare LF parts a from b, and the last line has no
    // ending.
    const QByteArray lines = "\r\n" + b.toUtf8() + "\r\n" + dir.filePath("missing.mp3").toUtf8() +
                             "\r\n\r\n" + dir.filePath("folder.mp3").toUtf8() +
                             "\r\n/dev/null\r\nrelative.mp3\r\n" + a.toUtf8() + "\n" + b.toUtf8();
    const QString list = dir.filePath("x.lylst");
    test::writeAll(list, lines);
    const std::vector<PlaylistEntry> expected{
        {dir.path() + u'/', QStringLiteral("歌 b.mp3")},
        {dir.path() + u'/', "a.mp3"},
        {dir.path() + u'/', QStringLiteral("歌 b.mp3")},
    };
    const PlaylistRead read = readPlaylist(list);
    // A lone LF ends a line too and the last line needs no ending, so b is read twice. Empty lines
    // are not counted as skipped.
    EXPECT_EQ(read.songs, expected);
    EXPECT_EQ(read.skipped, 3); // a folder, a device, a relative name; a missing song is no stranger
    // A list that does not exist and a folder given as the list both give no songs.
    EXPECT_TRUE(readPlaylist(dir.filePath("none.lylst")).songs.empty());
    EXPECT_TRUE(readPlaylist(dir.path()).songs.empty());
}

TEST(Playlist, ReadsOlderGbkListsAndBom) {
    QTemporaryDir dir;
    const QString song = dir.filePath("夜曲.mp3"); // 夜曲 in GBK: D2 B9 C7 FA
    test::writeAll(song, "x");
    const QByteArray folder = dir.path().toUtf8() + '/';
    const std::vector<PlaylistEntry> expected{{dir.path() + u'/', QStringLiteral("夜曲.mp3")}};
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"GBK", folder + "\xD2\xB9\xC7\xFA.mp3\r\n"},
        {"UTF-8", folder + QStringLiteral("夜曲.mp3").toUtf8() + "\r\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + folder + QStringLiteral("夜曲.mp3").toUtf8()},
    };
    // The same one entry must come from GBK bytes, from plain UTF-8 and from UTF-8 behind a BOM
    // with no line ending.
    for (const auto& c : cases)
        EXPECT_EQ(parsePlaylist(c.bytes, dir.filePath("x.lylst")).songs, expected) << c.what;
}

TEST(Playlist, M3uListsSkipCommentsAndResolveRelativeNames) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("lists"));
    QDir().mkpath(dir.filePath("music"));
    const QString song = dir.filePath("music/歌.mp3");
    const QString beside = dir.filePath("lists/beside.mp3");
    test::writeAll(song, "x");
    test::writeAll(beside, "x");
    // The #EXTM3U, #EXTINF and commented-path lines are all skipped. ../music and beside.mp3
    // resolve against the list's own folder, and a file URL is decoded to its path.
    const QByteArray text = "#EXTM3U\r\n#EXTINF:123,Someone - Song\r\n../music/" +
                            QStringLiteral("歌.mp3").toUtf8() + "\r\nbeside.mp3\r\n" +
                            QUrl::fromLocalFile(song).toEncoded() + "\r\n#" + song.toUtf8() + "\r\n" +
                            song.toUtf8() + "\r\n";
    const std::vector<PlaylistEntry> expected{
        {dir.filePath("music") + u'/', QStringLiteral("歌.mp3")},
        {dir.filePath("lists") + u'/', "beside.mp3"},
        {dir.filePath("music") + u'/', QStringLiteral("歌.mp3")},
        {dir.filePath("music") + u'/', QStringLiteral("歌.mp3")},
    };
    // Both the .m3u and the capitalised .M3U8 suffix are read as m3u.
    for (const char* name : {"lists/x.m3u", "lists/x.M3U8"}) {
        const QString list = dir.filePath(QString::fromLatin1(name));
        test::writeAll(list, text);
        EXPECT_EQ(readPlaylist(list).songs, expected) << name;
    }
}

// Lists someone sends: only songs come in; every other line is counted, a path with a line break
// is named, and nothing past the most songs asked for is looked at.
TEST(Playlist, HostileLinesAreSkippedAndCounted) {
    QTemporaryDir dir;
    const QString song = dir.filePath("歌.mp3");
    test::writeAll(song, "x");
    // An existing file that is not a song, to show that existing alone does not let a line in.
    test::writeAll(dir.filePath("secret.txt"), "x");
    // A real file whose name holds a CR, for the case where a .lylst line keeps its inner CR.
    test::writeAll(dir.filePath("a\rb.mp3"), "x");
    const QByteArray songLine = song.toUtf8() + "\r\n";
    const QString folder = dir.path() + u'/';
    const struct {
        const char* list;
        QByteArray lines;
        int skipped;
        QStringList lineBreakPaths;
    } cases[] = {
        {"x.m3u", "../../../../etc/passwd\r\n" + songLine, 1, {}},
        {"x.m3u", "file:///etc/hostname\r\n#file:///etc/passwd\r\n" + songLine, 1, {}},
        {"x.lylst",
         "/proc/self/mem\r\n/etc/passwd\r\n" + dir.filePath("secret.txt").toUtf8() + "\r\n" + songLine,
         3,
         {}},
        {"x.lylst", "/dev/zero\r\n/proc/self/fd/0\r\n" + songLine, 2, {}},
        // The middle of a line keeps its CR; an m3u address may spell a line break.
        {"x.lylst", dir.filePath("a").toUtf8() + "\rb.mp3\r\n" + songLine, 1, {dir.filePath("a\rb.mp3")}},
        {"x.m3u",
         "file://" + QUrl::toPercentEncoding(dir.filePath("a\nb.mp3"), "/") + "\r\n" + songLine,
         1,
         {dir.filePath("a\nb.mp3")}},
    };
    // Each list holds one good song after its other lines. skipped counts those other lines,
    // though not the #-commented one, and a long read must never be cut short.
    for (const auto& c : cases) {
        const QString list = dir.filePath(QString::fromLatin1(c.list));
        test::writeAll(list, c.lines);
        const PlaylistRead read = readPlaylist(list);
        EXPECT_EQ(read.songs, (std::vector<PlaylistEntry>{{folder, QStringLiteral("歌.mp3")}}))
            << c.lines.constData();
        EXPECT_EQ(read.skipped, c.skipped) << c.lines.constData();
        // Only lines naming a path with CR or LF in it land in lineBreakPaths; the rest are just
        // counted.
        EXPECT_EQ(read.lineBreakPaths, c.lineBreakPaths) << c.lines.constData();
        EXPECT_FALSE(read.cutShort);
    }

    // One song named a million times is read only as far as there is room.
    const QString many = dir.filePath("many.lylst");
    test::writeAll(many, songLine.repeated(1'000'000));
    // With a limit of 3, reading stops after three songs of the million lines and sets cutShort.
    const PlaylistRead read = readPlaylist(many, 3);
    EXPECT_EQ(read.songs.size(), 3u);
    EXPECT_TRUE(read.cutShort);
}
