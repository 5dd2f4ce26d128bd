/*
 * Checks how lyrics are found for a song stored inside an album file: which member counts as a
 * song's lyrics, and where those lyrics end up. Each test builds an album in a fresh temporary
 * folder that holds a "library" subfolder. It then calls lyrics::albumSongLyrics with the album
 * path, a song number, an optional key and the library path. For a plain album, the member's
 * lyrics are copied into the library once, and a library file of that name takes precedence
 * afterwards. For a password album, the lyrics are parsed in memory, and no file in the folder
 * gains their bytes.
 */
#include "core/lyrics/AlbumLyrics.h"

#include "support/AlbumMaking.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lyalbum;

namespace {

class AlbumLyricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary folder could not be made, every path below would point nowhere, so the
        // fixture stops the test here.
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("library");
    }
    // Ends in a slash because file names are joined straight onto it, as in library() + "夜曲.lrc".
    QString library() const { return dir_.filePath("library") + "/"; }
    QStringList libraryFiles() const { return QDir(library()).entryList(QDir::Files); }
    // Every file under the test folder holding bytes (the album itself and its sources aside).
    QStringList filesHolding(const QByteArray& bytes) const {
        QStringList found;
        // Walks every subfolder, so a copy written anywhere under the temporary folder is caught,
        // not only one in the library.
        QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Paths under src and the .alb album are skipped because they are expected to hold the
            // bytes; any other match counts as found.
            if (!path.contains("/src/") && !path.endsWith(".alb") && test::readAll(path).contains(bytes))
                found << path;
        }
        return found;
    }

    QTemporaryDir dir_;
    // The CR LF between the two lines lets the byte comparison after a copy tell a verbatim copy
    // from one rebuilt out of the parsed entries, which carry no line endings.
    const QByteArray lyric_ = "[00:01.00]member line\r\n[00:02.00]second";
};

} // namespace

TEST_F(AlbumLyricsTest, MemberOfTheSameNameIsFoundInAnyCase) {
    album::AlbumIndex index;
    // Members get indexes 0 to 6 in this order, so the 6 expected for a.mp3 is a.lrc, the name
    // whose case matches exactly, ahead of A.lrc and a.Lrc; a.lrcx does not count as a match.
    for (const char* name : {"a.mp3", "b.LRC", "b.txt", "a.lrcx", "A.lrc", "a.Lrc", "a.lrc"}) {
        index.members.append(QString::fromUtf8(name), {}, 0);
    }
    EXPECT_EQ(lyrics::lyricsMemberOf(index, u"a.mp3"), 6);
    EXPECT_EQ(lyrics::lyricsMemberOf(index, u"b.mp3"), 2);
    EXPECT_EQ(lyrics::lyricsMemberOf(index, u"c.mp3"), std::nullopt);
}

TEST_F(AlbumLyricsTest, PlainAlbumLyricsAreReadAndCopiedIntoTheLibraryOnce) {
    const QString albumPath = test::makeAlbumOfBytes(
        dir_.path(), "plain.alb",
        {{"夜曲.mp3", {}, "mp3 bytes"}, {"夜曲.lrc", {}, lyric_}, {"other.mp3", {}, "x"}});
    // The members are 夜曲.mp3, 夜曲.lrc and other.mp3, and song 1 is 夜曲.mp3 while song 3 below is
    // other.mp3, so this number counts from one, unlike the zero-based indexes above.
    const auto found = lyrics::albumSongLyrics(albumPath, 1, nullptr, library());
    ASSERT_TRUE(found) << found.error().message.toStdString();
    ASSERT_TRUE(found->has_value());
    // Each entry is a tag and its text without the line ending.
    EXPECT_EQ(found.value()->list.entries(), QStringList({"[00:01.00]member line", "[00:02.00]second"}));
    EXPECT_EQ(found.value()->file, library() + "夜曲.lrc");
    // The library copy keeps the member's bytes exactly, CR LF included.
    EXPECT_EQ(test::readAll(library() + "夜曲.lrc"), lyric_);

    // A library file of that name is kept, and it is what plays.
    test::writeAll(library() + "夜曲.lrc", "[00:05.00]mine");
    // Now that the library holds its own 夜曲.lrc, the album member is neither read nor copied over
    // it.
    const auto again = lyrics::albumSongLyrics(albumPath, 1, nullptr, library());
    ASSERT_TRUE(again && again->has_value());
    EXPECT_EQ(again.value()->list.entries(), QStringList({"[00:05.00]mine"}));

    // No member of that name: the library under the song's name, else nothing.
    const auto none = lyrics::albumSongLyrics(albumPath, 3, nullptr, library());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    // Until this file exists, other.mp3 gets an empty optional, which is not an error.
    test::writeAll(library() + "other.lrc", "[00:01.00]lib");
    const auto fromLibrary = lyrics::albumSongLyrics(albumPath, 3, nullptr, library());
    ASSERT_TRUE(fromLibrary && fromLibrary->has_value());
    EXPECT_EQ(fromLibrary.value()->file, library() + "other.lrc");
}

TEST_F(AlbumLyricsTest, PasswordAlbumLyricsNeverLeaveTheAlbum) {
    // makeAlbumOfBytes fills this key from the password "pw"; passing it back lets the lookup read
    // the protected members.
    album::AlbumKey key;
    const QString albumPath = test::makeAlbumOfBytes(
        dir_.path(), "secret.alb", {{"夜曲.mp3", {}, "mp3 bytes"}, {"夜曲.lrc", {}, lyric_}}, "pw", &key);
    const auto found = lyrics::albumSongLyrics(albumPath, 1, &key, library());
    ASSERT_TRUE(found) << found.error().message.toStdString();
    ASSERT_TRUE(found->has_value());
    EXPECT_EQ(found.value()->list.size(), 2);
    // An empty path means the lyrics were parsed in memory and no lyrics file was written
    // anywhere.
    EXPECT_EQ(found.value()->file, QString());
    EXPECT_TRUE(libraryFiles().isEmpty());
    // Scans the whole temporary folder, so a stray temporary or cache file holding the lyric text
    // would also fail here.
    EXPECT_TRUE(filesHolding("member line").isEmpty())
        << filesHolding("member line").join(", ").toStdString();

    // Without its key the album is not read, and nothing is written either.
    EXPECT_FALSE(lyrics::albumSongLyrics(albumPath, 1, nullptr, library()));
    EXPECT_TRUE(libraryFiles().isEmpty());
}
