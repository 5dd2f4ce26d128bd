/*
 * Checks where a song's lyrics file is found. lookUpLyrics looks beside the song and in a library
 * folder, copying a file found beside it into the library under the song's name. watchLyrics looks
 * beside the song first, then in the library under an "artist - title" key taken from the song's
 * tag. Each test works in fresh temporary folders and sets file or folder modification times by
 * hand, to control what the lookups treat as changed. The last tests check that answers are kept
 * between looks and redone once a folder changes.
 */
#include "core/lyrics/LyricsLookup.h"

#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace lyalbum;

namespace {

class LyricsLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir(dir_.path()).mkpath("songs");
        QDir(dir_.path()).mkpath("library");
    }
    QString songs(const QString& name) const { return dir_.filePath("songs/" + name); }
    QString library() const { return dir_.filePath("library") + "/"; }

    QTemporaryDir dir_;
};

// Opens the file read-write because setting its time needs an open file; an ASSERT failing here
// returns only from this helper, not from the test.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

TEST_F(LyricsLookupTest, BesideIsCopiedIntoTheLibraryWhenTheLibraryHasNone) {
    const QString song = songs("happySong.mp3");
    test::writeAll(song, "mp3");
    // With no lyrics anywhere, the lookup gives nullopt rather than a path.
    EXPECT_EQ(lyrics::lookUpLyrics(song, library()), std::nullopt);

    test::writeAll(songs("happySong.lrc"), "[00:01.00]beside");
    // A file found beside the song is copied into the library, and the library path is returned,
    // not the path beside.
    EXPECT_EQ(lyrics::lookUpLyrics(song, library()), library() + "happySong.lrc");
    EXPECT_EQ(test::readAll(library() + "happySong.lrc"), QByteArray("[00:01.00]beside"));

    // Only in the library.
    test::writeAll(library() + "other.lrc", "[00:01.00]library");
    EXPECT_EQ(lyrics::lookUpLyrics(songs("other.mp3"), library()), library() + "other.lrc");
}

TEST_F(LyricsLookupTest, ACorrectedFileBesideReplacesTheLibraryCopy) {
    // Two days back, so every beside time in the cases, up to an hour either way, still lies in
    // the past.
    const QDateTime copied = QDateTime::currentDateTime().addDays(-2);
    const struct {
        const char* what;
        qint64 besideAfterCopySecs; // the file beside, modified this long after the library copy
        const char* loaded;
    } cases[] = {
        {"corrected since the copy", 3600, "[00:01.00]corrected"},
        {"a second later", 1, "[00:01.00]corrected"},
        {"as old as the copy", 0, "[00:01.00]library"},
        {"older than the copy", -3600, "[00:01.00]library"},
    };
    // Each round rewrites both files and resets both times, so no case depends on the copy left by
    // the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString song = songs("song.mp3");
        test::writeAll(library() + "song.lrc", "[00:01.00]library");
        setModified(library() + "song.lrc", copied);
        test::writeAll(songs("song.lrc"), "[00:01.00]corrected");
        setModified(songs("song.lrc"), copied.addSecs(c.besideAfterCopySecs));
        EXPECT_EQ(lyrics::lookUpLyrics(song, library()), library() + "song.lrc");
        EXPECT_EQ(test::readAll(library() + "song.lrc"), QByteArray(c.loaded));
        // Listing hidden files too catches a dot-named temporary left over from the replacement.
        EXPECT_EQ(QDir(library()).entryList(QDir::Files | QDir::Hidden), QStringList{"song.lrc"})
            << "nothing of the replacement is left behind";
    }
}

TEST_F(LyricsLookupTest, ALibraryThatRefusesTheCopyLeavesTheFileBeside) {
    const QString song = songs("song.mp3");
    test::writeAll(songs("song.lrc"), "[00:01.00]beside");
    const QString missingLibrary = dir_.filePath("no-such-folder") + "/";
    // The copy cannot be made into a missing library, so the path beside is returned, and the
    // library folder is not created.
    EXPECT_EQ(lyrics::lookUpLyrics(song, missingLibrary), songs("song.lrc"));
    EXPECT_FALSE(QFileInfo::exists(missingLibrary));
}

TEST_F(LyricsLookupTest, PlacesOfASong) {
    const lyrics::LyricsPlaces places = lyrics::lyricsPlaces("/music/歌/夜曲.mp3", "/lib/");
    EXPECT_EQ(places.name, QStringLiteral("夜曲"));
    EXPECT_EQ(places.beside, QStringLiteral("/music/歌/夜曲.lrc"));
    EXPECT_EQ(places.library, QStringLiteral("/lib/夜曲.lrc"));
    // A path without an extension gives an empty key, while a.mp3 gives a.
    EXPECT_EQ(lyrics::songNameKey(u"a.mp3"), QStringLiteral("a"));
    EXPECT_EQ(lyrics::songNameKey(u"/x/ab"), QString());
}

TEST_F(LyricsLookupTest, WatcherKeysAndTooltips) {
    struct Case {
        const char* name;
        player::SongTag tag;
        const char* key;
        const char* tooltip;
    };
    auto tag = [](const char* title, const char* artist) {
        player::SongTag t;
        t.title = QString::fromUtf8(title);
        t.artist = QString::fromUtf8(artist);
        return t;
    };
    const Case cases[] = {
        {"artist and title", tag("夜曲", "周杰伦"), "周杰伦 - 夜曲", "在网上找《夜曲》歌词"},
        {"separators replaced", tag("a/b:c", "d\\e"), "d_e - a_b_c", "在网上找《a/b:c》歌词"},
        {"no artist", tag("夜曲", "?"), "song", "在网上找《夜曲》歌词"},
        {"empty artist", tag("夜曲", ""), "song", "在网上找《夜曲》歌词"},
        {"blank title", tag("  ", "周杰伦"), "song", "在网上找《song》歌词"},
        {"no tag", player::SongTag{}, "song", "在网上找《song》歌词"},
    };
    for (const Case& c : cases) {
        const lyrics::WatchResult result =
            lyrics::watchLyrics({songs("song.mp3"), c.tag}, u"20121030.091502", library());
        EXPECT_EQ(result.key, QString::fromUtf8(c.key)) << c.name;
        EXPECT_EQ(result.searchTooltip, QString::fromUtf8(c.tooltip)) << c.name;
        EXPECT_EQ(result.lyricsFile, std::nullopt) << c.name;
    }
    EXPECT_EQ(lyrics::songNameTooltip("(3/12)song.mp3"), QStringLiteral("单击可快速定位歌曲(3/12)song.mp3"));
}

TEST_F(LyricsLookupTest, WatcherFindsBesideFirstThenTheLibraryUnderTheKey) {
    player::SongTag tag;
    tag.title = "Night";
    tag.artist = "Jay";
    const QString song = songs("track01.mp3");
    test::writeAll(library() + "Jay - Night.lrc", "[00:01.00]lib");
    // Only the library file under the key exists at first, so it is found; once a file appears
    // beside the song, that file wins.
    EXPECT_EQ(lyrics::watchLyrics({song, tag}, u"20121030.091502", library()).lyricsFile,
              library() + "Jay - Night.lrc");
    test::writeAll(songs("track01.lrc"), "[00:01.00]beside");
    EXPECT_EQ(lyrics::watchLyrics({song, tag}, u"20121030.091502", library()).lyricsFile,
              songs("track01.lrc"));

    // An album song's temporary copy is named by its member name.
    const QString albumCopy = songs("track01.mp3") + "20121030.091502.mp3";
    const lyrics::WatchResult album = lyrics::watchLyrics({albumCopy, {}}, u"20121030.091502", library());
    EXPECT_EQ(album.key, QStringLiteral("track01"));
    EXPECT_EQ(album.lyricsFile, songs("track01.lrc"));
}

TEST_F(LyricsLookupTest, BesideIsFoundWhenItsNameDiffersOnlyInCase) {
    struct Case {
        const char* song;
        QStringList besides; // files beside the song
        const char* found;   // the one taken, empty for none
    };
    // The exact name wins over a case variant, and names that only share a prefix with the song
    // are not matches.
    const Case cases[] = {
        {"Song.MP3", {"Song.LRC"}, "Song.LRC"},
        {"夜曲.mp3", {"夜曲.LRC"}, "夜曲.LRC"},
        {"Song.mp3", {"sOnG.lrc"}, "sOnG.lrc"},
        {"Song.mp3", {"song.LRC", "Song.lrc"}, "Song.lrc"}, // the exact name first
        {"Song.mp3", {"Songs.lrc", "Son.lrc"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("library");
        const QString lib = dir.filePath("library") + "/";
        const QString song = dir.filePath(QString::fromUtf8(c.song));
        test::writeAll(song, "mp3");
        for (const QString& beside : c.besides)
            test::writeAll(dir.filePath(beside), "[00:01.00]" + beside.toUtf8());
        const QString found = QString::fromUtf8(c.found);

        const std::optional<QString> watched =
            lyrics::watchLyrics({song, {}}, u"20121030.091502", lib).lyricsFile;
        EXPECT_EQ(watched, found.isEmpty() ? std::nullopt : std::optional(dir.filePath(found)));

        // The library copy takes the song's own name and case, as in Song.lrc, whatever case the
        // file beside it had.
        const std::optional<QString> looked = lyrics::lookUpLyrics(song, lib);
        if (found.isEmpty()) {
            EXPECT_EQ(looked, std::nullopt);
        } else {
            // Copied into the library under the song's name, as an exactly named file would be.
            ASSERT_EQ(looked, lib + lyrics::songNameKey(song) + ".lrc");
            EXPECT_EQ(test::readAll(*looked), "[00:01.00]" + found.toUtf8());
        }
    }
}

// The folder's names are kept between looks; a file saved beside the song meanwhile, or taken
// away, is still seen by the next look, also where the folder's clock is too coarse to show it.
TEST_F(LyricsLookupTest, LyricsSavedOrRemovedBesideAreSeenByTheNextLook) {
    namespace fs = std::filesystem;
    // With sameTick false, the folder is aged an hour, so any later change gives it a newer time.
    // With sameTick true, the old time is put back after each change, so the folder's time alone
    // cannot reveal the change.
    for (const bool sameTick : {false, true}) {
        SCOPED_TRACE(sameTick ? "a change in the listing's clock tick" : "a folder changed long ago");
        QTemporaryDir dir;
        const QString lib = dir.filePath("library") + "/";
        QDir(dir.path()).mkpath("library");
        const QString song = dir.filePath("Song.mp3");
        test::writeAll(song, "mp3");
        const fs::path folder = fs::path(dir.path().toStdU16String());
        if (!sameTick)
            fs::last_write_time(folder, fs::last_write_time(folder) - std::chrono::hours(1));
        // The folder's time after the song is written, restored after each change when sameTick is
        // true.
        const fs::file_time_type listed = fs::last_write_time(folder);
        const auto look = [&] { return lyrics::watchLyrics({song, {}}, u"20121030.091502", lib).lyricsFile; };

        EXPECT_EQ(look(), std::nullopt);
        test::writeAll(dir.filePath("SONG.LRC"), "[00:01.00]a");
        if (sameTick)
            fs::last_write_time(folder, listed);
        EXPECT_EQ(look(), std::optional(dir.filePath("SONG.LRC")));
        // The lookup copies the file beside into the library under the song's case, Song.lrc,
        // which the watcher falls back to once SONG.LRC is removed.
        EXPECT_EQ(lyrics::lookUpLyrics(song, lib), std::optional(lib + "Song.lrc"));

        ASSERT_TRUE(QFile::remove(dir.filePath("SONG.LRC")));
        if (sameTick)
            fs::last_write_time(folder, listed);
        EXPECT_EQ(look(), std::optional(lib + "Song.lrc")); // the library's copy remains
        ASSERT_TRUE(QFile::remove(lib + "Song.lrc"));
        // With both files gone, the watcher finds nothing.
        EXPECT_EQ(look(), std::nullopt);
    }
}

// A song without lyrics is looked up twice a second and watched every two seconds; what was found
// or not is not looked for again while neither folder changes, and the next look after either
// changes finds what is there.
TEST_F(LyricsLookupTest, AnAnswerStandsWhileNeitherFolderChanges) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        const char* folder; // "songs" or "library"
        const char* file;
        bool byWatch;  // the watcher looks in the library under "artist - title"
        bool byLookUp; // the lookup under the song's name
    };
    // The watcher does not see the library file under the song's name, since it looks under "Jay -
    // Night". The lookup does not see the file under that key.
    const Case cases[] = {
        {"beside under the song's name", "songs", "Song.lrc", true, true},
        {"beside in another case", "songs", "SONG.LRC", true, true},
        {"in the library under the song's name", "library", "Song.lrc", false, true},
        {"in the library under artist - title", "library", "Jay - Night.lrc", true, false},
    };
    player::SongTag tag;
    tag.title = "Night";
    tag.artist = "Jay";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("songs");
        QDir(dir.path()).mkpath("library");
        const QString lib = dir.filePath("library") + "/";
        const QString song = dir.filePath("songs/Song.mp3");
        test::writeAll(song, "mp3");
        // Folders changed long ago, as seen by looks more than a coarse clock's tick later.
        const auto age = [&](const char* folder, std::chrono::minutes ago) {
            const fs::path path(dir.filePath(QString::fromLatin1(folder)).toStdU16String());
            fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
        };
        // Sets each folder's time to now minus the age, so 60, then 30, then 20 minutes ago each
        // read as a newer change than the one before.
        age("songs", std::chrono::minutes(60));
        age("library", std::chrono::minutes(60));
        const auto watched = [&] {
            return lyrics::watchLyrics({song, tag}, u"20121030.091502", lib).lyricsFile;
        };
        // The second round asks again with no folder change, where the first answer of nothing
        // should stand.
        for (int look = 0; look < 2; ++look) {
            EXPECT_EQ(watched(), std::nullopt);
            EXPECT_EQ(lyrics::lookUpLyrics(song, lib), std::nullopt);
        }

        const QString saved =
            dir.filePath(QString::fromLatin1(c.folder) + u'/' + QString::fromLatin1(c.file));
        test::writeAll(saved, "[00:01.00]saved");
        // Moving the folder's time from 60 to 30 minutes ago marks it as changed, so the next look
        // sees the saved file.
        age(c.folder, std::chrono::minutes(30));
        for (int look = 0; look < 2; ++look)
            EXPECT_EQ(watched(), c.byWatch ? std::optional(saved) : std::nullopt);
        // A file found beside the song is copied into the library as Song.lrc, so the expected
        // path is the library one even for files saved beside it.
        EXPECT_EQ(lyrics::lookUpLyrics(song, lib),
                  c.byLookUp ? std::optional(lib + "Song.lrc") : std::nullopt);

        // Taken away, it is no longer found.
        ASSERT_TRUE(QFile::remove(saved));
        // 20 minutes ago is newer than 30, another change, so the removal is seen.
        age(c.folder, std::chrono::minutes(20));
        EXPECT_EQ(watched(), std::nullopt);
    }
}
